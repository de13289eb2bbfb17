// Helpers of the sampling tests: the Student-t bound over seeds of the
// convergence checks and the comparison of sampled beliefs under it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace sampling_test {

// The false-alarm rate of one check, shared by a union bound among the
// numbers it compares.
constexpr double kFalseAlarmRate = 1e-6;
// A bound wider than this tests nothing.
constexpr double kWidestUsefulBound = 0.05;

inline int Update(ZUN_network& net, int algorithm) {
    net.SetDefaultBNAlgorithm(algorithm);
    net.Logger().Flush();
    return net.UpdateBeliefs();
}

// Two-sided tail P(|T| > t) of Student's t with nu degrees of freedom, by
// the finite series of Abramowitz and Stegun 26.7.3 (odd nu) and 26.7.4
// (even nu) in theta = atan(t / sqrt(nu)).
inline double StudentTail(double t, int nu) {
    const double theta = std::atan(t / std::sqrt(nu)), c = std::cos(theta);
    const bool odd = nu % 2 == 1;
    double term = odd ? c : 1.0, sum = nu == 1 ? 0.0 : term;
    for (int k = odd ? 3 : 2; k <= nu - 2; k += 2) {
        term *= c * c * (k - 1) / k;
        sum += term;
    }
    return 1.0 - (odd ? 2.0 / std::acos(-1.0) * (theta + std::sin(theta) * sum) : std::sin(theta) * sum);
}

// The t with StudentTail(t, nu) = rate, by bisection.
inline double StudentQuantile(double rate, int nu) {
    double low = 0.0, high = 1e6;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (StudentTail(mid, nu) > rate ? low : high) = mid;
    }
    return high;
}

// The beliefs of the nodes that must hold posteriors (the targets, every
// node when there are none), keyed by handle; fails when one is not valid.
inline std::map<int, std::vector<double>> ReadBeliefs(const ZUN_network& net) {
    const bool targets = net.GetTargetCount() > 0;
    std::map<int, std::vector<double>> beliefs;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_node& node = *net.GetNode(h);
        if (targets && !node.IsTarget()) continue;
        const ZUN_nodeVal& value = *node.GetValue();
        EXPECT_TRUE(value.IsValueValid()) << "node " << h;
        const ZUN_doubleMatrix& matrix = *value.GetMatrix();
        beliefs[h].assign(matrix.GetItems(), matrix.GetItems() + matrix.GetSize());
    }
    return beliefs;
}

// Number of posterior entries a check compares.
inline int CountEntries(const std::map<int, std::vector<double>>& beliefs) {
    int m = 0;
    for (const auto& entry : beliefs) m += static_cast<int>(entry.second.size());
    return std::max(m, 1);
}

// The nodes of `beliefs` within the bound of the oracle's posteriors.
inline void ExpectWithin(const std::map<int, std::vector<double>>& expected,
                         const std::map<int, std::vector<double>>& beliefs, double bound, const std::string& label) {
    for (const auto& [h, values] : beliefs) {
        const std::vector<double>& exact = expected.at(h);
        ASSERT_EQ(exact.size(), values.size()) << label << " node " << h;
        for (std::size_t s = 0; s < values.size(); ++s)
            EXPECT_NEAR(exact[s], values[s], bound) << label << " node " << h << " state " << s;
    }
}

// Runs the update K times (the callback sets the seed k and returns the
// beliefs) and expects the mean of every posterior within the Student-t
// bound of the runs' spread (K - 1 degrees of freedom, two-sided rate
// kFalseAlarmRate over the M numbers), that bound at most kWidestUsefulBound.
inline void ExpectMeanWithinStudentBound(const std::map<int, std::vector<double>>& exact, int k,
                                         const std::function<std::map<int, std::vector<double>>(int)>& run) {
    std::map<int, std::vector<double>> sum, squares;
    for (int i = 0; i < k; ++i)
        for (const auto& [h, beliefs] : run(i)) {
            sum[h].resize(beliefs.size());
            squares[h].resize(beliefs.size());
            for (std::size_t s = 0; s < beliefs.size(); ++s) {
                sum[h][s] += beliefs[s];
                squares[h][s] += beliefs[s] * beliefs[s];
            }
        }
    const double t = StudentQuantile(kFalseAlarmRate / CountEntries(sum), k - 1);
    for (const auto& [h, totals] : sum)
        for (std::size_t s = 0; s < totals.size(); ++s) {
            const double mean = totals[s] / k;
            const double variance = std::max(0.0, (squares[h][s] - k * mean * mean) / (k - 1));
            // A floor for runs that agree to the last bit.
            const double bound = t * std::sqrt(variance / k) + 1e-12;
            EXPECT_LE(bound, kWidestUsefulBound) << "node " << h << " state " << s;
            EXPECT_NEAR(exact.at(h)[s], mean, bound) << "node " << h << " state " << s;
        }
}

}  // namespace sampling_test
