// Unrolling and updating dynamic networks, against the hand unroller of
// tests/support and the enumeration and elimination oracles on its network.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/dbn_model.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"
#include "dbn_test_util.h"

using dbn_test::ExpectSameUnrolling;
using velom_test::DbnDescription;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

// Posteriors per slice and P(e) of the dynamic update against an oracle on
// the hand-unrolled network.
template <typename Oracle>
void ExpectSameBeliefs(const DbnDescription& model, const Oracle& oracle, ZUN_network& expected,
                       const std::vector<std::string>& expectedMap, const std::string& label, double tolerance) {
    ZUN_network dbn;
    velom_test::BuildDbn(dbn, model);
    const auto evidence = velom_test::EvidenceFromNetwork(expected);
    const velom_test::OracleResult result = oracle.Solve(evidence);
    ASSERT_EQ(ZUN_OK, dbn.UpdateBeliefs()) << label << " " << dbn.Logger().GetLastErrorMessage();
    const int plates = static_cast<int>(expectedMap.size()) / model.slices;
    int plateIndex = 0;
    for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) {
        const bool plate = model.nodes[static_cast<std::size_t>(i)].type == ZUN_TEMPORAL_PLATE;
        const ZUN_nodeVal& value = *dbn.GetNode(i)->GetValue();
        const bool target = model.targets.empty() ||
                            std::find(model.targets.begin(), model.targets.end(), i) != model.targets.end();
        if (target) {
            EXPECT_TRUE(value.IsValueValid()) << label << " " << model.nodes[static_cast<std::size_t>(i)].id;
        }
        if (!value.IsValueValid()) {
            if (plate) ++plateIndex;
            continue;
        }
        const std::vector<double> got = ValuesOf(*value.GetMatrix());
        const int states = model.nodes[static_cast<std::size_t>(i)].states;
        const int rows = plate ? model.slices : 1;
        ASSERT_EQ(static_cast<std::size_t>(rows * states), got.size()) << label;
        for (int s = 0; s < rows; ++s) {
            const std::string id = plate ? expectedMap[static_cast<std::size_t>(s * plates + plateIndex)]
                                         : model.nodes[static_cast<std::size_t>(i)].id;
            const std::vector<double>& want = result.posteriors.at(expected.FindNode(id.c_str()));
            for (int k = 0; k < states; ++k)
                EXPECT_NEAR(want[static_cast<std::size_t>(k)], got[static_cast<std::size_t>(s * states + k)],
                            tolerance)
                    << label << " " << id << " state " << k;
        }
        if (plate) ++plateIndex;
    }
    // With virtual evidence the static network's own computation is the
    // reference (its reading of likelihoods is not the oracle's); else the oracle.
    double want = result.probabilityOfEvidence;
    if (!evidence.likelihoods.empty()) {
        ASSERT_EQ(ZUN_OK, expected.ProbEvidence(want)) << label;
    }
    double p = -1.0;
    ASSERT_EQ(ZUN_OK, dbn.ProbEvidence(p)) << label;
    EXPECT_NEAR(want, p, tolerance * std::max(1.0, want)) << label;
}

double JointSize(ZUN_network& net) {
    double size = 1.0;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.GetNode(h)->GetValue()->GetEvidence() < 0) size *= net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
    return size;
}

}  // namespace

TEST(DbnUnroll, RandomDynamicNetworksUnrollLikeTheHandUnrollerAndAgreeWithTheOracles) {
    int joint = 0, eliminated = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        const DbnDescription model = velom_test::RandomDbn(seed, {});
        const std::string label = "seed " + std::to_string(seed);
        ExpectSameUnrolling(model, label);
        ZUN_network expected;
        std::vector<std::string> expectedMap;
        velom_test::HandUnroll(model, expected, expectedMap);
        if (JointSize(expected) <= 65536.0) {
            ++joint;
            ExpectSameBeliefs(model, velom_test::JointOracleFromNetwork(expected), expected, expectedMap, label, 1e-10);
        } else {
            ++eliminated;
            ExpectSameBeliefs(model, velom_test::VeOracleFromNetwork(expected), expected, expectedMap, label, 1e-10);
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(joint, 100) << "most cases are small enough to enumerate";
    EXPECT_GT(eliminated, 10);
}

TEST(DbnUnroll, WideDynamicNetworksAgreeWithVariableElimination) {
    velom_test::RandomDbnOptions options;
    options.minSlices = 10;
    options.maxSlices = 30;
    options.maxPlates = 3;
    options.maxArcs = 3;
    options.evidenceCount = 8;
    for (std::uint64_t seed = 1000; seed < 1020; ++seed) {
        const DbnDescription model = velom_test::RandomDbn(seed, options);
        const std::string label = "seed " + std::to_string(seed);
        ExpectSameUnrolling(model, label);
        ZUN_network expected;
        std::vector<std::string> expectedMap;
        velom_test::HandUnroll(model, expected, expectedMap);
        ExpectSameBeliefs(model, velom_test::VeOracleFromNetwork(expected), expected, expectedMap, label, 1e-9);
        if (HasFailure()) break;
    }
}

// A hidden two-state chain with one observed child per slice, against the
// forward-backward recursion.
TEST(DbnUnroll, LongHiddenChainAgreesWithForwardBackward) {
    const int slices = 500;
    const double prior[2] = {0.6, 0.4};
    const double move[2][2] = {{0.9, 0.1}, {0.25, 0.75}};
    const double emit[2][3] = {{0.7, 0.2, 0.1}, {0.1, 0.3, 0.6}};
    ZUN_network net;
    const int h = net.AddNode(ZUN_CPT, "Hidden"), o = net.AddNode(ZUN_CPT, "Seen");
    ASSERT_EQ(ZUN_OK, net.GetNode(o)->GetDefinition()->SetNumberOfOutcomes(3));
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(o, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, net.AddArc(h, o));
    ASSERT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetDefinition(std::vector<double>{prior[0], prior[1]}));
    ASSERT_EQ(ZUN_OK, net.GetNode(o)->GetDefinition()->SetDefinition(
                          std::vector<double>{emit[0][0], emit[0][1], emit[0][2], emit[1][0], emit[1][1], emit[1][2]}));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(h, h, 1));
    ASSERT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetTemporalDefinition(
                          1, std::vector<double>{move[0][0], move[0][1], move[1][0], move[1][1]}));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
    std::vector<int> seen(slices, -1);
    velom_test::OracleRandom random(77);
    for (int s = 0; s < slices; ++s) {
        if (random.Chance(0.2)) continue;  // some slices unobserved
        seen[static_cast<std::size_t>(s)] = random.Index(3);
        ASSERT_EQ(ZUN_OK, net.GetNode(o)->GetValue()->SetTemporalEvidence(s, seen[static_cast<std::size_t>(s)]));
    }
    // Scaled forward and backward messages.
    std::vector<std::array<double, 2>> alpha(slices), beta(slices);
    double logEvidence = 0.0;
    for (int s = 0; s < slices; ++s) {
        for (int x = 0; x < 2; ++x) {
            double a = s == 0 ? prior[x] : alpha[s - 1][0] * move[0][x] + alpha[s - 1][1] * move[1][x];
            if (seen[static_cast<std::size_t>(s)] >= 0) a *= emit[x][seen[static_cast<std::size_t>(s)]];
            alpha[s][x] = a;
        }
        const double norm = alpha[s][0] + alpha[s][1];
        logEvidence += std::log(norm);
        alpha[s][0] /= norm;
        alpha[s][1] /= norm;
    }
    beta[slices - 1] = {1.0, 1.0};
    for (int s = slices - 2; s >= 0; --s) {
        for (int x = 0; x < 2; ++x) {
            double b = 0.0;
            for (int y = 0; y < 2; ++y) {
                const double e = seen[static_cast<std::size_t>(s + 1)] >= 0 ? emit[y][seen[static_cast<std::size_t>(s + 1)]] : 1.0;
                b += move[x][y] * e * beta[s + 1][y];
            }
            beta[s][x] = b;
        }
        const double norm = beta[s][0] + beta[s][1];
        beta[s][0] /= norm;
        beta[s][1] /= norm;
    }
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
    const std::vector<double> rows = ValuesOf(*net.GetNode(h)->GetValue()->GetMatrix());
    ASSERT_EQ(static_cast<std::size_t>(2 * slices), rows.size());
    for (int s = 0; s < slices; ++s) {
        const double p0 = alpha[s][0] * beta[s][0], p1 = alpha[s][1] * beta[s][1];
        EXPECT_NEAR(p0 / (p0 + p1), rows[static_cast<std::size_t>(2 * s)], 1e-9) << "slice " << s;
    }
    double p = 0.0;
    ASSERT_EQ(ZUN_OK, net.ProbEvidence(p));
    EXPECT_NEAR(logEvidence, std::log(p), 1e-8);
}
