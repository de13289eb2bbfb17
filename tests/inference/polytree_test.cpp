// Polytree propagation: posteriors on random singly connected networks
// against the enumeration oracle, hand-worked chains, the refusal of networks
// with loops, and the degenerate cases (one node, impossible evidence,
// messages that look unsent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/logger.h"
#include "inference/drivers.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

namespace {

using velom_test::OracleEvidence;
using velom_test::OracleRandom;

constexpr int kPolytreeAlgorithm = 2;
constexpr std::uint64_t kRandomSeeds = 400;
constexpr std::uint64_t kLargeSeeds = 30;
constexpr const char* kRefusal =
    "PolyTree algorithm can not be applied to this network, because it is not singly connected.";

int FindRoot(std::vector<int>& component, int i) {
    while (component[static_cast<size_t>(i)] != i) i = component[static_cast<size_t>(i)];
    return i;
}

// A random polytree (a forest when some nodes stay apart): each node, in a
// random topological order, takes 0 .. maxParents parents among the earlier
// nodes, at most one from each of their connected pieces, so the skeleton
// never closes a loop. Handles are created in another random order. Rows are
// random points of the simplex, a deterministicShare of them a single 1.0.
std::vector<int> BuildRandomPolytree(ZUN_network& net, int nodeCount, int maxParents, double deterministicShare,
                                     std::uint64_t seed) {
    OracleRandom random(seed);
    std::vector<int> states(static_cast<size_t>(nodeCount));
    for (int& s : states) s = random.Between(2, 3);
    std::vector<int> creation(static_cast<size_t>(nodeCount));
    std::iota(creation.begin(), creation.end(), 0);
    for (size_t i = creation.size(); i > 1; --i)
        std::swap(creation[i - 1], creation[static_cast<size_t>(random.Index(static_cast<int>(i)))]);

    std::vector<int> handles(static_cast<size_t>(nodeCount));
    for (int position : creation) {
        const std::string id = "P" + std::to_string(position);
        const int h = net.AddNode(ZUN_CPT, id.c_str());
        EXPECT_GE(h, 0);
        handles[static_cast<size_t>(position)] = h;
        if (states[static_cast<size_t>(position)] != 2) {
            EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states[static_cast<size_t>(position)]));
        }
    }
    std::vector<int> component(static_cast<size_t>(nodeCount));
    std::iota(component.begin(), component.end(), 0);
    for (int t = 1; t < nodeCount; ++t) {
        const int wanted = random.Between(0, std::min(maxParents, t));
        int taken = 0;
        for (int attempt = 0; attempt < 3 * t && taken < wanted; ++attempt) {
            const int parent = random.Index(t);
            const int parentPiece = FindRoot(component, parent);
            if (parentPiece == FindRoot(component, t)) continue;
            component[static_cast<size_t>(parentPiece)] = FindRoot(component, t);
            EXPECT_EQ(0, net.AddArc(handles[static_cast<size_t>(parent)], handles[static_cast<size_t>(t)]));
            ++taken;
        }
    }
    for (int h : handles) {
        ZUN_node& node = *net.GetNode(h);
        const int outcomes = node.GetDefinition()->GetNumberOfOutcomes();
        int rows = 1;
        for (int parent : node.GetParents()) rows *= net.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes();
        std::vector<double> table;
        for (int r = 0; r < rows; ++r) {
            if (random.Chance(deterministicShare)) {
                const int hot = random.Index(outcomes);
                for (int s = 0; s < outcomes; ++s) table.push_back(s == hot ? 1.0 : 0.0);
                continue;
            }
            std::vector<double> row(static_cast<size_t>(outcomes));
            for (double& p : row) p = 0.05 + random.Uniform();
            const double sum = std::accumulate(row.begin(), row.end(), 0.0);
            for (double p : row) table.push_back(p / sum);
        }
        EXPECT_EQ(0, node.GetDefinition()->SetDefinition(table));
    }
    return handles;
}

// Every node that is not observed gets -1 beliefs and loses its valid flag.
void PoisonBeliefs(ZUN_network& net) {
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        value.GetMatrix()->SetSize(net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes());
        value.GetMatrix()->FillWith(-1.0);
        value.Invalidate();
    }
}

void ExpectBeliefs(ZUN_network& net, int h, const std::vector<double>& expected, double tolerance) {
    const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
    ASSERT_TRUE(value.IsValueValid()) << "node " << net.GetNode(h)->GetId();
    const ZUN_doubleMatrix& beliefs = *value.GetMatrix();
    ASSERT_EQ(1, beliefs.GetNumberOfDimensions());
    ASSERT_EQ(static_cast<int>(expected.size()), beliefs.GetSize()) << "node " << net.GetNode(h)->GetId();
    for (size_t s = 0; s < expected.size(); ++s)
        EXPECT_NEAR(expected[s], beliefs[static_cast<int>(s)], tolerance)
            << "node " << net.GetNode(h)->GetId() << " outcome " << s;
}

// Every node of the network (targets or not) holds the oracle's posterior.
void ExpectOraclePosteriors(ZUN_network& net, const OracleEvidence& evidence) {
    const velom_test::OracleResult expected = velom_test::JointOracleFromNetwork(net).Solve(evidence);
    ASSERT_EQ(static_cast<size_t>(net.GetNumberOfNodes()), expected.posteriors.size());
    for (const auto& entry : expected.posteriors) ExpectBeliefs(net, entry.first, entry.second, 1e-12);
}

// Nodes named "A", "B", ... with the given outcome counts, tables and arcs.
struct SmallNet {
    ZUN_network net;
    std::vector<int> h;
    SmallNet(const std::vector<int>& outcomes, const std::vector<std::pair<int, int>>& arcs,
             const std::vector<std::vector<double>>& tables) {
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const std::string id(1, static_cast<char>('A' + i));
            h.push_back(net.AddNode(ZUN_CPT, id.c_str()));
            EXPECT_GE(h.back(), 0);
            if (outcomes[i] != 2) {
                EXPECT_EQ(0, net.GetNode(h.back())->GetDefinition()->SetNumberOfOutcomes(outcomes[i]));
            }
        }
        for (const auto& arc : arcs)
            EXPECT_EQ(0, net.AddArc(h[static_cast<size_t>(arc.first)], h[static_cast<size_t>(arc.second)]));
        for (size_t i = 0; i < tables.size(); ++i)
            EXPECT_EQ(0, net.GetNode(h[i])->GetDefinition()->SetDefinition(tables[i]));
    }
};

TEST(PolytreeTest, RandomPolytreesWithEvidenceMatchTheOracle) {
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= kRandomSeeds; ++seed) {
        ZUN_network net;
        const int nodeCount = 2 + static_cast<int>(seed % 9);
        const int maxParents = 1 + static_cast<int>(seed % 3);
        const double deterministicShare = seed % 4 == 0 ? 0.3 : 0.0;
        BuildRandomPolytree(net, nodeCount, maxParents, deterministicShare, seed);
        ASSERT_EQ(1, net.IsSinglyConnected()) << "seed " << seed;
        velom_test::RandomEvidenceOptions options;
        options.observed = static_cast<int>(seed % 5);
        options.soft = static_cast<int>((seed / 5) % 4);
        const OracleEvidence evidence =
            velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), options, seed * 7919);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        PoisonBeliefs(net);
        ASSERT_EQ(0, UpdateBeliefsPolytree(net)) << "seed " << seed;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectOraclePosteriors(net, evidence);
        checked += options.observed + options.soft > 0;
    }
    EXPECT_GT(checked, static_cast<int>(kRandomSeeds / 2));
}

TEST(PolytreeTest, LargerPolytreesMatchVariableElimination) {
    for (std::uint64_t seed = 500; seed < 500 + kLargeSeeds; ++seed) {
        ZUN_network net;
        BuildRandomPolytree(net, 40 + static_cast<int>(seed % 30), 1 + static_cast<int>(seed % 4),
                            seed % 3 == 0 ? 0.2 : 0.0, seed);
        velom_test::RandomEvidenceOptions options;
        options.observed = static_cast<int>(seed % 12);
        options.soft = static_cast<int>(seed % 7);
        const OracleEvidence evidence =
            velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), options, seed * 31);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        PoisonBeliefs(net);
        ASSERT_EQ(0, UpdateBeliefsPolytree(net)) << "seed " << seed;
        const velom_test::OracleResult expected = velom_test::VeOracleFromNetwork(net).Solve(evidence);
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const auto& entry : expected.posteriors) ExpectBeliefs(net, entry.first, entry.second, 1e-12);
    }
}

TEST(PolytreeTest, UpdateThroughTheNetworkIgnoresTargetsAndRepeats) {
    ZUN_network net;
    const std::vector<int> handles = BuildRandomPolytree(net, 9, 2, 0.0, 4242);
    net.SetDefaultBNAlgorithm(kPolytreeAlgorithm);
    ASSERT_EQ(0, net.SetTarget(handles[3], true));
    ASSERT_EQ(0, net.SetTarget(handles[7], true));
    OracleEvidence applied;
    applied.states = {{handles[8], 1}, {handles[2], 0}};
    const int outcomes5 = net.GetNode(handles[5])->GetDefinition()->GetNumberOfOutcomes();
    std::vector<double> likelihoods(static_cast<size_t>(outcomes5), 0.25);
    likelihoods[0] = 0.75 - 0.25 * (outcomes5 - 2);
    applied.likelihoods[handles[5]] = likelihoods;
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, applied));
    PoisonBeliefs(net);
    ASSERT_EQ(0, net.UpdateBeliefs());
    // The whole network is solved, targets or not.
    ExpectOraclePosteriors(net, applied);
    // A second update after a change of evidence starts from fresh records.
    ASSERT_EQ(0, net.GetNode(handles[8])->GetValue()->ClearEvidence());
    applied.states.erase(handles[8]);
    PoisonBeliefs(net);
    ASSERT_EQ(0, net.UpdateBeliefs());
    ExpectOraclePosteriors(net, applied);
}

TEST(PolytreeTest, NetworksWithLoopsAreRefused) {
    // A diamond (a directed loop-free network with two paths from A to D) and
    // a triangle: both have an undirected loop.
    const std::vector<std::vector<std::pair<int, int>>> loopy = {{{0, 1}, {0, 2}, {1, 3}, {2, 3}},
                                                                 {{0, 1}, {0, 2}, {1, 2}}};
    for (const auto& arcs : loopy) {
        SmallNet small({2, 2, 2, 2}, arcs, {});
        ZUN_network& net = small.net;
        ASSERT_EQ(0, net.GetNode(small.h[1])->GetValue()->SetEvidence(0));
        PoisonBeliefs(net);
        const int errorsBefore = net.Logger().GetNumberOfErrors();
        EXPECT_EQ(-1, UpdateBeliefsPolytree(net));
        EXPECT_EQ(errorsBefore + 1, net.Logger().GetNumberOfErrors());
        EXPECT_EQ(-1, net.Logger().GetLastErrorCode());
        EXPECT_STREQ(kRefusal, net.Logger().GetLastErrorMessage());
        for (int h : small.h) {
            const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
            EXPECT_FALSE(value.IsValueValid());
            for (int s = 0; s < value.GetMatrix()->GetSize(); ++s) EXPECT_EQ(-1.0, (*value.GetMatrix())[s]);
        }
        // The dispatch of algorithm id 2 reaches the same refusal.
        net.SetDefaultBNAlgorithm(kPolytreeAlgorithm);
        EXPECT_EQ(-1, net.UpdateBeliefs());
        EXPECT_STREQ(kRefusal, net.Logger().GetLastErrorMessage());
    }
    // A random network with many parents per node closes loops; the join
    // tree handles it, polytree propagation does not.
    ZUN_network dense;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 7;
    options.maxParents = 3;
    velom_test::BuildRandomNetwork(dense, options, 99);
    ASSERT_EQ(0, dense.IsSinglyConnected());
    EXPECT_EQ(-1, UpdateBeliefsPolytree(dense));
    EXPECT_STREQ(kRefusal, dense.Logger().GetLastErrorMessage());
    EXPECT_EQ(0, UpdateBeliefsClustering(dense));
}

TEST(PolytreeTest, HandWorkedChainWithEvidenceAtTheEnd) {
    // A -> B -> C, C observed in its second outcome.
    SmallNet small({2, 2, 2}, {{0, 1}, {1, 2}}, {{0.6, 0.4}, {0.7, 0.3, 0.2, 0.8}, {0.9, 0.1, 0.4, 0.6}});
    ZUN_network& net = small.net;
    ASSERT_EQ(0, net.GetNode(small.h[2])->GetValue()->SetEvidence(1));
    PoisonBeliefs(net);
    ASSERT_EQ(0, UpdateBeliefsPolytree(net));
    // P(A, C=1) = 0.6 * (0.7 * 0.1 + 0.3 * 0.6) = 0.15 and 0.4 * (0.2 * 0.1 + 0.8 * 0.6) = 0.2;
    // P(B, C=1) = 0.5 * 0.1 and 0.5 * 0.6.
    ExpectBeliefs(net, small.h[0], {3.0 / 7.0, 4.0 / 7.0}, 1e-14);
    ExpectBeliefs(net, small.h[1], {1.0 / 7.0, 6.0 / 7.0}, 1e-14);
    ExpectBeliefs(net, small.h[2], {0.0, 1.0}, 0.0);

    // Virtual evidence (0.25, 0.75) on A instead: P(A) becomes (0.15, 0.3) / 0.45.
    ASSERT_EQ(0, net.GetNode(small.h[2])->GetValue()->ClearEvidence());
    ASSERT_EQ(0, net.GetNode(small.h[0])->GetValue()->SetVirtualEvidence(std::vector<double>{0.25, 0.75}));
    PoisonBeliefs(net);
    ASSERT_EQ(0, UpdateBeliefsPolytree(net));
    const double a0 = 1.0 / 3.0;
    const double a1 = 2.0 / 3.0;
    ExpectBeliefs(net, small.h[0], {a0, a1}, 1e-14);
    const double b0 = a0 * 0.7 + a1 * 0.2;
    ExpectBeliefs(net, small.h[1], {b0, 1.0 - b0}, 1e-14);
    ExpectBeliefs(net, small.h[2], {b0 * 0.9 + (1.0 - b0) * 0.4, b0 * 0.1 + (1.0 - b0) * 0.6}, 1e-14);
}

TEST(PolytreeTest, OneNodeAndSeparateChains) {
    SmallNet single({3}, {}, {{0.2, 0.3, 0.5}});
    PoisonBeliefs(single.net);
    ASSERT_EQ(0, UpdateBeliefsPolytree(single.net));
    ExpectBeliefs(single.net, single.h[0], {0.2, 0.3, 0.5}, 0.0);

    // A -> B and C -> D, unconnected, evidence in each.
    SmallNet chains({2, 2, 2, 2}, {{0, 1}, {2, 3}},
                    {{0.1, 0.9}, {0.5, 0.5, 0.25, 0.75}, {0.8, 0.2}, {0.3, 0.7, 0.6, 0.4}});
    ZUN_network& net = chains.net;
    ASSERT_EQ(0, net.GetNode(chains.h[1])->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, net.GetNode(chains.h[3])->GetValue()->SetEvidence(1));
    PoisonBeliefs(net);
    ASSERT_EQ(0, UpdateBeliefsPolytree(net));
    // P(A, B=0) = (0.05, 0.225); P(C, D=1) = (0.56, 0.08).
    ExpectBeliefs(net, chains.h[0], {0.05 / 0.275, 0.225 / 0.275}, 1e-14);
    ExpectBeliefs(net, chains.h[2], {0.56 / 0.64, 0.08 / 0.64}, 1e-14);
    ExpectBeliefs(net, chains.h[1], {1.0, 0.0}, 0.0);
    ExpectBeliefs(net, chains.h[3], {0.0, 1.0}, 0.0);
}

TEST(PolytreeTest, ImpossibleEvidenceGivesUniformBeliefs) {
    // B is always in its first outcome; observing the second one is impossible.
    SmallNet small({3, 2}, {{0, 1}}, {{0.2, 0.3, 0.5}, {1, 0, 1, 0, 1, 0}});
    ZUN_network& net = small.net;
    net.SetOptions(0);  // no consistency checks or evidence propagation to refuse the finding
    ASSERT_EQ(0, net.GetNode(small.h[1])->GetValue()->SetEvidence(1));
    PoisonBeliefs(net);
    EXPECT_EQ(0, UpdateBeliefsPolytree(net));
    ExpectBeliefs(net, small.h[0], {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, 0.0);
    ExpectBeliefs(net, small.h[1], {0.0, 1.0}, 0.0);
}

TEST(PolytreeTest, MessagesThatLookUnsentDoNotStallThePropagation) {
    // E's table is flat, so E's and B's lambda messages are (0.5, 0.5) and the
    // pi message from A to B is exactly (1, 1): a sent message that looks
    // like an untouched one. C is a second child of A that is re-propagated.
    SmallNet small({2, 2, 2, 2}, {{0, 1}, {1, 3}, {0, 2}},
                   {{0.5, 0.5}, {0.3, 0.7, 0.6, 0.4}, {0.9, 0.1, 0.2, 0.8}, {0.5, 0.5, 0.5, 0.5}});
    ZUN_network& net = small.net;
    ASSERT_EQ(0, net.GetNode(small.h[3])->GetValue()->SetEvidence(0));
    PoisonBeliefs(net);
    ASSERT_EQ(0, UpdateBeliefsPolytree(net));
    // The observation carries no information: every other node keeps its prior.
    ExpectBeliefs(net, small.h[0], {0.5, 0.5}, 1e-15);
    ExpectBeliefs(net, small.h[1], {0.45, 0.55}, 1e-15);
    ExpectBeliefs(net, small.h[2], {0.55, 0.45}, 1e-15);
    ExpectBeliefs(net, small.h[3], {1.0, 0.0}, 0.0);
}

}  // namespace
