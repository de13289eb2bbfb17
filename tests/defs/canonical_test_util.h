// Helpers shared by the tests of the canonical definitions (noisy-MAX,
// noisy-adder, CAST, DeMorgan): the computed CPT as a plain vector, parameter
// matrices as rows, and element-wise comparisons with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace canonical_test {

using Rows = std::vector<std::vector<double>>;

// The node's computed CPT, flat in storage order.
inline std::vector<double> CptOf(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*net.GetNode(h)->GetDefinition()->GetDefinition());
}

inline void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, double tolerance) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "entry " << i;
}

// Two-outcome columns (p, 1 - p) for the given probabilities of the first outcome.
inline std::vector<double> Columns(const std::vector<double>& trueProbabilities) {
    std::vector<double> cpt;
    for (double p : trueProbabilities) {
        cpt.push_back(p);
        cpt.push_back(1.0 - p);
    }
    return cpt;
}

inline std::vector<double> Flatten(const Rows& rows) {
    std::vector<double> flat;
    for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}

inline Rows RowsOf(const ZUN_doubleMatrix& matrix) {
    Rows rows;
    const int n = matrix.GetSizeOfDimension(1);
    for (int r = 0; r < matrix.GetSizeOfDimension(0); ++r)
        rows.emplace_back(matrix.GetItems() + r * n, matrix.GetItems() + (r + 1) * n);
    return rows;
}

inline ZUN_doubleMatrix MatrixOf(const Rows& rows) {
    const int sizes[2] = {static_cast<int>(rows.size()), static_cast<int>(rows[0].size())};
    ZUN_doubleMatrix matrix;
    matrix.Setup(sizes, 2);
    EXPECT_EQ(0, matrix.SetData(Flatten(rows)));
    return matrix;
}

inline void ExpectRowsNear(const Rows& expected, const Rows& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ExpectNear(expected[r], actual[r], 1e-15);
    }
}

// For each set of observations, on a copy of the network, the posteriors of
// the listed nodes under the default solvers 0 and 11 match the oracle's.
inline void ExpectPosteriorsMatchOracle(const ZUN_network& model, const velom_test::JointOracle& oracle,
                                        const std::vector<std::map<int, int>>& observations,
                                        const std::vector<int>& nodes) {
    for (const std::map<int, int>& observed : observations) {
        const velom_test::OracleEvidence evidence(observed);
        ZUN_network net(model);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        for (int algorithm : {0, 11}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm));
            net.SetDefaultBNAlgorithm(algorithm);
            ASSERT_EQ(0, net.UpdateBeliefs());
            std::map<int, std::vector<double>> actual;
            for (int h : nodes) actual[h] = velom_test::ValuesOf(*net.GetNode(h)->GetValue()->GetMatrix());
            EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, actual, 1e-12));
        }
    }
}

}  // namespace canonical_test
