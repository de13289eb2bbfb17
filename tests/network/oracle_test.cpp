// The shared inference oracles: enumeration and variable elimination against
// hand-worked numbers, against each other on random networks, and the random
// network and evidence generators they are fed with.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "network_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

using namespace network_test;
using namespace velom_test;

namespace {

// A -> B -> C, two states each, built through the engine:
//   P(A)      = [0.6, 0.4]
//   P(B | A0) = [0.5, 0.5]   P(B | A1) = [0.1, 0.9]
//   P(C | B0) = [0.6, 0.4]   P(C | B1) = [0.3, 0.7]
// The joint P(A, B, C):
//   A0 B0 C0 0.18    A0 B0 C1 0.12    A0 B1 C0 0.09    A0 B1 C1 0.21
//   A1 B0 C0 0.024   A1 B0 C1 0.016   A1 B1 C0 0.108   A1 B1 C1 0.252
struct Chain {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.6, 0.4}), b = AddCpt(net, "B", 2, {a}, {0.5, 0.5, 0.1, 0.9});
    const int c = AddCpt(net, "C", 2, {b}, {0.6, 0.4, 0.3, 0.7});
};

void ExpectSameResult(const OracleResult& expected, const OracleResult& actual, double tolerance) {
    EXPECT_NEAR(actual.probabilityOfEvidence / expected.probabilityOfEvidence, 1.0, tolerance);
    EXPECT_TRUE(PosteriorsNear(expected.posteriors, actual.posteriors, tolerance));
}

void ExpectAssignment(const OracleAssignment& found, const std::map<int, int>& states, double p, double runnerUp) {
    EXPECT_EQ(found.states, states);
    EXPECT_NEAR(found.probability, p, 1e-15);
    if (runnerUp >= 0) {
        EXPECT_NEAR(found.runnerUpProbability, runnerUp, 1e-15);
    }
}

}  // namespace

TEST(Oracles, HandWorkedChainWithEveryEvidenceKind) {
    const Chain chain;
    const int a = chain.a, b = chain.b, c = chain.c;
    const struct {
        OracleEvidence evidence;
        OracleResult expected;
    } cases[] = {
        // No evidence: P(B0) = 0.6 * 0.5 + 0.4 * 0.1 = 0.34, P(C0) = 0.34 * 0.6 + 0.66 * 0.3 = 0.402.
        {{}, {1.0, {{a, {0.6, 0.4}}, {b, {0.34, 0.66}}, {c, {0.402, 0.598}}}}},
        // C = 1: P(e) = 0.12 + 0.21 + 0.016 + 0.252 = 0.598; A0 gets 0.12 + 0.21, B0 gets 0.12 + 0.016.
        {{{{c, 1}}, {}, {}},
         {0.598, {{a, {0.33 / 0.598, 0.268 / 0.598}}, {b, {0.136 / 0.598, 0.462 / 0.598}}, {c, {0.0, 1.0}}}}},
        // C = 1 and likelihoods [0.2, 0.8] on A: the C1 column weighted by 0.2 (A0) and 0.8 (A1):
        // 0.024, 0.042, 0.0128, 0.2016, sum 0.2804.
        {{{{c, 1}}, {{a, {0.2, 0.8}}}, {}},
         {0.2804, {{a, {0.066 / 0.2804, 0.2144 / 0.2804}}, {b, {0.0368 / 0.2804, 0.2436 / 0.2804}}, {c, {0.0, 1.0}}}}},
        // B observed in state 1 with the same likelihoods on A: 0.6 * 0.2 * 0.5 = 0.06 and
        // 0.4 * 0.8 * 0.9 = 0.288, P(e) = 0.348; C follows P(C | B1).
        {{{{b, 1}}, {{a, {0.2, 0.8}}}, {}}, {0.348, {{a, {0.06 / 0.348, 0.288 / 0.348}}, {b, {0.0, 1.0}}, {c, {0.3, 0.7}}}}},
        // B controlled to 1 instead: P(B | A) drops out, so A keeps its prior times the
        // likelihoods, 0.12 and 0.32, P(e) = 0.44; C again follows P(C | B1).
        {{{}, {{a, {0.2, 0.8}}}, {{b, 1}}}, {0.44, {{a, {0.12 / 0.44, 0.32 / 0.44}}, {b, {0.0, 1.0}}, {c, {0.3, 0.7}}}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected.probabilityOfEvidence);
        Chain fresh;
        ASSERT_EQ(ApplyEvidence(fresh.net, row.evidence), ZUN_OK);
        const OracleEvidence read = EvidenceFromNetwork(fresh.net);
        EXPECT_TRUE(read == row.evidence);
        ExpectSameResult(row.expected, JointOracleFromNetwork(fresh.net).Solve(read), 1e-14);
        ExpectSameResult(row.expected, VeOracleFromNetwork(fresh.net).Solve(read), 1e-14);
        EXPECT_NEAR(VeOracleFromNetwork(fresh.net).ProbabilityOfEvidence(read), row.expected.probabilityOfEvidence, 1e-15);
    }
    // Given C, A and B tie on fill-in (none) and weight (2 x 2), so A, the
    // earlier, goes first; its bucket P(A) P(B | A) spans 4 entries.
    Chain fresh;
    const VeOracle ve = VeOracleFromNetwork(fresh.net);
    EXPECT_EQ(ve.EliminationOrder({{{c, 1}}}), (std::vector<int>{a, b}));
    EXPECT_EQ(ve.LargestFactorSize({{{c, 1}}}), 4.0);
}

TEST(Oracles, HandWorkedMpeAndMap) {
    Chain chain;
    const JointOracle oracle = JointOracleFromNetwork(chain.net);
    const int a = chain.a, b = chain.b, c = chain.c;
    const OracleEvidence c1{{{c, 1}}, {}, {}};
    // The joint's largest entry is A1 B1 C1 = 0.252, then A0 B1 C1 = 0.21 ...
    ExpectAssignment(oracle.Mpe(), {{a, 1}, {b, 1}, {c, 1}}, 0.252, 0.21);
    // ... but A alone is more likely 0 (0.6): MAP and MPE disagree on A.
    ExpectAssignment(oracle.Map({a}), {{a, 0}}, 0.6, 0.4);
    // (A, B), C summed out: A0 B0 0.3, A0 B1 0.3, A1 B0 0.04, A1 B1 0.36.
    ExpectAssignment(oracle.Map({b, a}), {{a, 1}, {b, 1}}, 0.36, 0.3);
    // Given C = 1 the observed node is not searched; A: 0.33 against 0.268.
    ExpectAssignment(oracle.Mpe(c1), {{a, 1}, {b, 1}}, 0.252, -1);
    ExpectAssignment(oracle.Map({a}, c1), {{a, 0}}, 0.33, -1);
    // B controlled to 1, likelihoods [0.2, 0.8] on A (searched like any free node):
    // A0 C0 0.6*0.2*0.3 = 0.036, A0 C1 0.084, A1 C0 0.4*0.8*0.3 = 0.096, A1 C1 0.224.
    ExpectAssignment(oracle.Mpe(OracleEvidence{{}, {{a, {0.2, 0.8}}}, {{b, 1}}}), {{a, 1}, {c, 1}}, 0.224, 0.096);

    // A tie goes to the first assignment, and shows as runner-up == winner.
    JointOracle flat;
    flat.AddNode(5, 3, {}, {0.25, 0.5, 0.25});
    flat.AddNode(6, 2, {}, {0.5, 0.5});
    const OracleAssignment tie = flat.Map({6});
    EXPECT_EQ(tie.states.at(6), 0);
    EXPECT_EQ(tie.probability, tie.runnerUpProbability);
    EXPECT_EQ(flat.Mpe().states, (std::map<int, int>{{5, 1}, {6, 0}}));
    EXPECT_THROW(oracle.Map({c}, c1), std::invalid_argument);
    EXPECT_THROW(oracle.Map({a, a}), std::invalid_argument);
}

TEST(Oracles, RandomNetworksFollowTheirOptions) {
    RandomNetworkOptions options;
    options.nodeCount = 12;
    options.maxParents = 3;
    options.minStates = 2;
    options.maxStates = 4;
    int backwardArcs = 0;
    for (double share : {0.0, 1.0}) {
        options.deterministicShare = share;
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(seed);
            ZUN_network net, again, other;
            ASSERT_EQ(BuildRandomNetwork(net, options, seed).size(), 12u);
            ASSERT_EQ(net.GetNumberOfNodes(), 12);
            BuildRandomNetwork(again, options, seed);
            BuildRandomNetwork(other, options, seed + 100);
            const OracleModel model = OracleModelFromNetwork(net), same = OracleModelFromNetwork(again);
            const OracleModel different = OracleModelFromNetwork(other);
            bool differs = false;
            for (std::size_t i = 0; i < model.Nodes().size(); ++i) {
                const OracleNode& node = model.Nodes()[i];
                EXPECT_LE(node.parents.size(), 3u);
                EXPECT_TRUE(node.states >= 2 && node.states <= 4);
                for (int parent : node.parents) backwardArcs += parent > node.key ? 1 : 0;
                for (std::size_t row = 0; row < node.table.size(); row += static_cast<std::size_t>(node.states)) {
                    double sum = 0.0;
                    int ones = 0, zeros = 0;
                    for (int s = 0; s < node.states; ++s) {
                        const double p = node.table[row + static_cast<std::size_t>(s)];
                        sum += p, ones += p == 1.0, zeros += p == 0.0;
                    }
                    EXPECT_NEAR(sum, 1.0, 1e-12);
                    // Deterministic rows have a single 1; the others no zero.
                    EXPECT_EQ(ones == 1 && zeros == node.states - 1, share == 1.0);
                    EXPECT_EQ(zeros == 0, share == 0.0);
                }
                // The same seed gives the same network; another seed another one.
                EXPECT_EQ(node.table, same.Nodes()[i].table);
                EXPECT_EQ(node.parents, same.Nodes()[i].parents);
                differs = differs || node.table != different.Nodes()[i].table;
            }
            EXPECT_TRUE(differs);
        }
    }
    EXPECT_GT(backwardArcs, 0);  // parents are not simply the earlier handles

    // Evidence: the asked counts, positive probability, nothing observed below a controlled node.
    ZUN_network net;
    options.deterministicShare = 0.5;
    BuildRandomNetwork(net, options, 7);
    const JointOracle oracle = JointOracleFromNetwork(net);
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const OracleEvidence evidence = PickRandomEvidence(oracle, RandomEvidenceOptions{3, 2, 1}, seed);
        EXPECT_EQ(evidence.controlled.size(), 1u);
        EXPECT_LE(evidence.states.size() + evidence.likelihoods.size(), 5u);
        EXPECT_GT(oracle.ProbabilityOfEvidence(evidence), 0.0);
        for (const auto& soft : evidence.likelihoods) {
            double sum = 0.0;
            for (double l : soft.second) sum += l;
            EXPECT_NEAR(sum, 1.0, 1e-15);
        }
        ZUN_intArray below;
        ASSERT_EQ(net.GetDescendants(evidence.controlled.begin()->first, below), ZUN_OK);
        for (int h : below) EXPECT_EQ(evidence.states.count(h) + evidence.likelihoods.count(h), 0u);
    }
}

TEST(Oracles, EnumerationAndEliminationAgreeOnRandomNetworks) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        RandomNetworkOptions options;
        options.nodeCount = 5 + static_cast<int>(seed % 6);
        options.maxParents = 1 + static_cast<int>(seed % 4);
        options.maxStates = 2 + static_cast<int>(seed % 3);
        options.deterministicShare = 0.25 * static_cast<double>(seed % 4);
        ZUN_network net;
        BuildRandomNetwork(net, options, seed);
        const RandomEvidenceOptions kinds{static_cast<int>(seed % 4), static_cast<int>(seed % 3),
                                          static_cast<int>(seed % 5 == 0 ? 2 : seed % 2)};
        const OracleEvidence picked = PickRandomEvidence(OracleModelFromNetwork(net), kinds, seed * 31);
        ASSERT_EQ(ApplyEvidence(net, picked), ZUN_OK);
        const OracleEvidence evidence = EvidenceFromNetwork(net);
        EXPECT_TRUE(evidence == picked);
        ExpectSameResult(JointOracleFromNetwork(net).Solve(evidence), VeOracleFromNetwork(net).Solve(evidence), 1e-12);
    }
}

TEST(Oracles, EliminationReachesNetworksTooLargeToEnumerate) {
    RandomNetworkOptions options;
    options.nodeCount = 200;
    options.maxParents = 3;
    options.parentWindow = 8;
    options.maxStates = 4;
    options.deterministicShare = 0.2;
    ZUN_network net;
    BuildRandomNetwork(net, options, 2024);
    const VeOracle oracle = VeOracleFromNetwork(net);
    OracleEvidence evidence = PickRandomEvidence(oracle, RandomEvidenceOptions{12, 4, 2}, 5);
    const OracleResult result = oracle.Solve(evidence);
    EXPECT_EQ(result.posteriors.size(), 200u);
    for (const auto& entry : result.posteriors) {
        double sum = 0.0;
        for (double p : entry.second) sum += p;
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
    // Chain rule: taking the observations away one at a time, each step's
    // P(e) is the next one's times the posterior of the observed state.
    double chained = result.probabilityOfEvidence;
    while (!evidence.states.empty()) {
        const auto last = *evidence.states.rbegin();
        evidence.states.erase(last.first);
        const double without = oracle.ProbabilityOfEvidence(evidence);
        EXPECT_NEAR(without * oracle.Marginal(last.first, evidence)[static_cast<std::size_t>(last.second)] / chained, 1.0,
                    1e-11);
        chained = without;
    }
    EXPECT_THROW(JointOracleFromNetwork(net).Solve(evidence), std::length_error);
}
