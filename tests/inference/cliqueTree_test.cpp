// The clique tree of algorithm 10: its elimination heap, cliques, separators,
// orientation and table layout on hand-made graphs, the propagation steps on
// trees built from unpruned reduced networks, and the driver against the
// enumeration oracle on random networks with evidence, virtual evidence,
// interventions and targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "inference/cliqueTree.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::PoisonBeliefs;
using jointree_test::RandomizeTables;
using velom_test::OracleEvidence;
using Tree = ZUN_cliqueTree;

constexpr int kCliqueTree = 10;
constexpr double kTolerance = 1e-12;

std::vector<int> Variables(const Tree::Clique& clique) {
    return {clique.variables.begin(), clique.variables.begin() + clique.variableCount};
}

std::vector<int> Variables(const Tree::Separator& separator) {
    std::vector<int> nodes;
    for (int k = 0; k < separator.GetVariableCount(); ++k) nodes.push_back(separator.GetNode(k));
    return nodes;
}


std::vector<double> Items(const ZUN_doubleMatrix& m) { return {m.GetItems(), m.GetItems() + m.GetSize()}; }

const ZUN_doubleMatrix& Cpt(ZUN_network& net, int h) { return *net.GetNode(h)->GetDefinition()->GetDefinition(); }

// Targets (every node when there are none) hold their posteriors; any other
// node holds its posterior too when it is valid, else its poisoned beliefs.
void ExpectPosteriors(const ZUN_network& net, const velom_test::OracleResult& expected) {
    jointree_test::ExpectPosteriors(net, expected, jointree_test::Targets(net), kTolerance, false);
}

TEST(CliqueTreeDriver, RandomNetworksMatchEnumeration) {
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 1 + static_cast<int>(seed / 4 % 14);
        options.maxParents = seed % 5 == 0 ? 4 : 3;
        options.maxStates = options.nodeCount <= 7 ? 4 : options.nodeCount <= 10 ? 3 : 2;
        options.deterministicShare = seed % 3 == 0 ? 0.3 : 0.0;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        velom_test::OracleRandom random(seed * 7 + 1);
        const int scenario = static_cast<int>(seed % 4);  // none, hard, hard and virtual, targets
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = scenario == 0 ? 0 : random.Between(1, 3);
        kinds.soft = scenario >= 2 ? random.Between(1, 2) : 0;
        kinds.controlled = seed % 10 == 7 ? 1 : 0;
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, kinds, seed);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        if (scenario == 3)
            for (int h : handles)
                if (random.Chance(0.3)) net.SetTarget(h, true);
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        net.SetDefaultBNAlgorithm(kCliqueTree);
        PoisonBeliefs(net);
        net.Logger().Flush();
        EXPECT_EQ(0, net.UpdateBeliefs());
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        ExpectPosteriors(net, expected);
    }
}

TEST(CliqueTreeDriver, LargerNetworksMatchVariableElimination) {
    // Narrow networks of 25 to 60 nodes: many cliques and separators of
    // several variables, checked against variable elimination.
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 25 + static_cast<int>(seed * 13 % 36);
        options.maxParents = 3;
        options.parentWindow = 5;
        options.maxStates = 3;
        options.deterministicShare = seed % 4 == 0 ? 0.25 : 0.0;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, seed + 1000);
        const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(net);
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = static_cast<int>(seed % 6);
        kinds.soft = static_cast<int>(seed % 3);
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, kinds, seed + 1000);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        velom_test::OracleRandom random(seed);
        if (seed % 2 == 0)
            for (int h : handles)
                if (random.Chance(0.2)) net.SetTarget(h, true);
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        net.SetDefaultBNAlgorithm(kCliqueTree);
        PoisonBeliefs(net);
        EXPECT_EQ(0, net.UpdateBeliefs());
        ExpectPosteriors(net, expected);
    }
}

TEST(CliqueTreeDriver, NothingToDoIsSuccess) {
    ZUN_network empty;
    empty.SetDefaultBNAlgorithm(kCliqueTree);
    EXPECT_EQ(0, empty.UpdateBeliefs());

    // A -> B with B observed: B's observation is cut from A, which is left
    // alone in a component of one record with its prior.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2}, {{}, {0}});
    RandomizeTables(net, 3);
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    net.SetTarget(0, true);
    PoisonBeliefs(net);
    EXPECT_EQ(0, UpdateBeliefsCliqueTree(net));
    const velom_test::OracleResult expected =
        velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(std::map<int, int>{{1, 1}}));
    ExpectPosteriors(net, expected);
}

// The reduced network of the whole network without any pruning: record i is
// node i, every arc kept, observed records keep their children.
struct Unpruned {
    explicit Unpruned(ZUN_network& net) { EXPECT_EQ(0, reduced.Build(net, true, false)); }
    ZUN_rnet reduced;
};

TEST(CliqueTreeElimination, HeapOrderAndFillIn) {
    // Path 0 - 1 - 2 - 3, all binary: the ends go first (fill-in 0, weight
    // 4); node 3 was sifted above node 1 by the construction, and when node 1
    // drops to (0, 4) it does not rise past the equal node 3.
    {
        const int n = 4;
        std::vector<unsigned char> adjacency(n * n, 0);
        for (int a = 0; a + 1 < n; ++a) adjacency[a * n + a + 1] = adjacency[(a + 1) * n + a] = 1;
        const std::vector<int> sizes(n, 2);
        ZUN_eliminationHeap heap(adjacency, sizes);
        EXPECT_EQ(0, heap.GetEntry(0).fillIn);
        EXPECT_EQ(4, heap.GetEntry(0).weight);
        EXPECT_EQ(1, heap.GetEntry(1).fillIn);
        EXPECT_EQ(8, heap.GetEntry(1).weight);
        ZUN_intArray members;
        std::vector<int> order;
        std::vector<std::vector<int>> cliques;
        while (heap.GetHeapSize() > 1) {
            order.push_back(heap.PopAndEliminate(members));
            cliques.emplace_back(members.begin(), members.end());
        }
        EXPECT_EQ((std::vector<int>{0, 3, 1}), order);
        EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}, {3, 2}, {1, 2}}), cliques);
        // Eliminating 1 joined nothing (one neighbour) and cut 1 - 2.
        EXPECT_EQ(0, adjacency[1 * n + 2]);
        EXPECT_EQ(ZUN_ISOLATED_FILL_IN, heap.GetEntry(2).fillIn);
        EXPECT_EQ(4, heap.GetEntry(2).weight);  // kept from before
    }
    // Star around 0 with leaves 1, 2, 3 and an isolated node 4: the isolated
    // node waits until every node that has neighbours is gone.
    {
        const int n = 5;
        std::vector<unsigned char> adjacency(n * n, 0);
        for (int leaf = 1; leaf <= 3; ++leaf) adjacency[leaf] = adjacency[leaf * n] = 1;
        const std::vector<int> sizes{5, 2, 3, 2, 2};
        ZUN_eliminationHeap heap(adjacency, sizes);
        EXPECT_EQ(ZUN_ISOLATED_FILL_IN, heap.GetEntry(4).fillIn);
        EXPECT_EQ(3, heap.GetEntry(0).fillIn);
        EXPECT_EQ(5 * 2 * 3 * 2, heap.GetEntry(0).weight);
        EXPECT_EQ(10, heap.GetEntry(1).weight);
        EXPECT_EQ(15, heap.GetEntry(2).weight);
        ZUN_intArray members;
        std::vector<int> order;
        for (int k = 0; k < 3; ++k) order.push_back(heap.PopAndEliminate(members));
        // The two leaves of weight 10 first, then one of the pair left with
        // (0, 15); the other has lost its last neighbour.
        EXPECT_EQ((std::set<int>{1, 3}), std::set<int>(order.begin(), order.begin() + 2));
        EXPECT_TRUE(order[2] == 0 || order[2] == 2);
        EXPECT_EQ(2, heap.GetHeapSize());
        EXPECT_EQ(ZUN_ISOLATED_FILL_IN, heap.GetEntry(order[2] == 0 ? 2 : 0).fillIn);
    }
    {
        // A 4-cycle: every node has fill-in 1 and weight 8, so the built heap
        // keeps node 0 on top; popping it joins its neighbours 1 and 3.
        const int n = 4;
        std::vector<unsigned char> adjacency(n * n, 0);
        for (int a = 0; a < n; ++a) adjacency[a * n + (a + 1) % n] = adjacency[((a + 1) % n) * n + a] = 1;
        const std::vector<int> sizes(n, 2);
        ZUN_eliminationHeap heap(adjacency, sizes);
        ZUN_intArray members;
        EXPECT_EQ(0, heap.PopAndEliminate(members));
        EXPECT_EQ((std::vector<int>{0, 1, 3}), std::vector<int>(members.begin(), members.end()));
        EXPECT_EQ(1, adjacency[1 * n + 3]);
        EXPECT_EQ(1, adjacency[3 * n + 1]);
        EXPECT_EQ(0, adjacency[0 * n + 1]);
        EXPECT_EQ(0, adjacency[3 * n + 0]);
        EXPECT_EQ(0, heap.GetEntry(1).fillIn);  // 1 and 3 now see each other and 2
        EXPECT_EQ(1, heap.GetEntry(2).fillIn);  // not a neighbour of 0: not recomputed
    }
}

TEST(CliqueTreeBuild, TwoAdjacentNodesGiveOneClique) {
    ZUN_network net;
    BuildCptNetwork(net, {3, 2}, {{}, {0}});
    RandomizeTables(net, 1);
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    ASSERT_EQ(1, tree.GetNumberOfCliques());
    EXPECT_EQ(0, tree.GetNumberOfSeparators());
    EXPECT_EQ((std::vector<int>{0, 1}), Variables(tree.GetClique(0)));
    EXPECT_EQ(6, tree.GetClique(0).entryCount);
    EXPECT_EQ(0, tree.GetClique(0).separatorCount);
    EXPECT_EQ(nullptr, tree.GetClique(0).parentSeparator);
    EXPECT_EQ(0, tree.GetFamilyHome(0));
    EXPECT_EQ(0, tree.GetFamilyHome(1));
    // The initial table is P(A) P(B | A), B fastest.
    const ZUN_doubleMatrix& a = Cpt(net, 0);
    const ZUN_doubleMatrix& b = Cpt(net, 1);
    const std::vector<double> joint = Items(tree.GetClique(0).table);
    ASSERT_EQ(6u, joint.size());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(a[i] * b[2 * i + j], joint[static_cast<std::size_t>(2 * i + j)]);

    PoisonBeliefs(net);
    EXPECT_EQ(0, tree.Propagate());
    EXPECT_EQ(~0, tree.GetBeliefHolder(0));
    EXPECT_EQ(~0, tree.GetBeliefHolder(1));
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve());
}

TEST(CliqueTreeBuild, ChainOfThree) {
    // A(2) -> B(2) -> C(3): A has the smaller weight of the two ends.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 3}, {{}, {0}, {1}});
    RandomizeTables(net, 2);
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    ASSERT_GE(tree.GetEliminationOrder().GetSize(), 1);
    EXPECT_EQ(0, tree.GetEliminationOrder()[0]);
    EXPECT_EQ(2, tree.GetEliminationOrder().GetSize());
    ASSERT_EQ(2, tree.GetNumberOfCliques());
    ASSERT_EQ(1, tree.GetNumberOfSeparators());
    // The smaller clique {A, B} is the root; the child keeps B last.
    const Tree::Clique& root = tree.GetClique(0);
    const Tree::Clique& child = tree.GetClique(1);
    EXPECT_EQ((std::vector<int>{0, 1}), Variables(root));
    EXPECT_EQ((std::vector<int>{2, 1}), Variables(child));
    EXPECT_EQ((std::vector<int>{3, 2}), std::vector<int>(child.sizes.begin(), child.sizes.end()));
    const Tree::Separator& separator = tree.GetSeparator(0);
    EXPECT_EQ((std::vector<int>{1}), Variables(separator));
    EXPECT_EQ(2, separator.GetSize(0));
    EXPECT_EQ(2, separator.weight);
    EXPECT_EQ(&root, separator.first);
    EXPECT_EQ(&child, separator.second);
    EXPECT_EQ(&separator, child.parentSeparator);
    EXPECT_EQ(0, child.separatorCount);
    EXPECT_EQ(1, root.separatorCount);
    EXPECT_EQ(0, tree.GetFamilyHome(0));
    EXPECT_EQ(0, tree.GetFamilyHome(1));
    EXPECT_EQ(1, tree.GetFamilyHome(2));
    // The child's table is P(C | B) laid out as (C, B).
    const ZUN_doubleMatrix& c = Cpt(net, 2);
    for (int cs = 0; cs < 3; ++cs)
        for (int bs = 0; bs < 2; ++bs) EXPECT_EQ(c[3 * bs + cs], child.table[2 * cs + bs]);

    PoisonBeliefs(net);
    EXPECT_EQ(0, tree.Propagate());
    EXPECT_EQ(1, tree.GetBeliefHolder(1));  // the separator, 2 entries
    EXPECT_EQ(~0, tree.GetBeliefHolder(0));
    EXPECT_EQ(~1, tree.GetBeliefHolder(2));
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve());
}

TEST(CliqueTreeBuild, ChildLaysItsParentSeparatorLast) {
    // 1, 2, 3 -> 4 and 2, 4 -> 0: cliques {0, 2, 4} (8 entries, the root)
    // and {1, 2, 3, 4}, joined by {2, 4}.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 2, 2, 2}, {{2, 4}, {}, {}, {}, {1, 2, 3}});
    RandomizeTables(net, 4);
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    EXPECT_EQ(0, tree.GetEliminationOrder()[0]);
    ASSERT_EQ(2, tree.GetNumberOfCliques());
    ASSERT_EQ(1, tree.GetNumberOfSeparators());
    EXPECT_EQ((std::vector<int>{0, 2, 4}), Variables(tree.GetClique(0)));
    EXPECT_EQ((std::vector<int>{1, 3, 2, 4}), Variables(tree.GetClique(1)));
    EXPECT_EQ((std::vector<int>{2, 4}), Variables(tree.GetSeparator(0)));
    EXPECT_EQ(1, tree.GetFamilyHome(4));
    EXPECT_EQ(0, tree.GetFamilyHome(0));
    EXPECT_EQ(0, tree.GetFamilyHome(2));
    // The layout: entry (x1, x3, x2, x4) of the child, x4 fastest, is
    // P(x1) P(x3) P(x4 | x1, x2, x3); P(x2) went to the smaller root.
    const Tree::Clique& child = tree.GetClique(1);
    const ZUN_doubleMatrix& four = Cpt(net, 4);
    for (int x1 = 0; x1 < 2; ++x1)
        for (int x3 = 0; x3 < 2; ++x3)
            for (int x2 = 0; x2 < 2; ++x2)
                for (int x4 = 0; x4 < 2; ++x4) {
                    const double expected =
                        Cpt(net, 1)[x1] * Cpt(net, 3)[x3] * four[8 * x1 + 4 * x2 + 2 * x3 + x4];
                    EXPECT_DOUBLE_EQ(expected, child.table[8 * x1 + 4 * x3 + 2 * x2 + x4]);
                }
    PoisonBeliefs(net);
    EXPECT_EQ(0, tree.Propagate());
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve());
}

TEST(CliqueTreeBuild, SmallerCliquePairsAreJoinedFirst) {
    // X(2) -> a(2), b(3), c(4): cliques {X, a}, {X, b}, {X, c} of 4, 6 and 8
    // entries all share {X}; the spanning tree takes the pairs of totals 10
    // and 12 and leaves {X, b} - {X, c} (14) out.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 3, 4}, {{}, {0}, {0}, {0}});
    RandomizeTables(net, 5);
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    ASSERT_EQ(3, tree.GetNumberOfCliques());
    ASSERT_EQ(2, tree.GetNumberOfSeparators());
    // Root {X, a}: both separators lead from it.
    EXPECT_EQ((std::vector<int>{0, 1}), Variables(tree.GetClique(0)));
    EXPECT_EQ(2, tree.GetClique(0).separatorCount);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(&tree.GetClique(0), tree.GetSeparator(s).first);
        EXPECT_EQ((std::vector<int>{0}), Variables(tree.GetSeparator(s)));
    }
    std::set<std::vector<int>> children{Variables(tree.GetClique(1)), Variables(tree.GetClique(2))};
    EXPECT_EQ((std::set<std::vector<int>>{{2, 0}, {3, 0}}), children);
    PoisonBeliefs(net);
    EXPECT_EQ(0, tree.Propagate());
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve());
}

TEST(CliqueTreePropagation, ObservedSeparatorIsPassedOver) {
    // A(3) -> B(2) -> C(3) with B observed and kept in both cliques: the
    // separator {B} keeps one entry; neither pass touches it or its cliques.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 3}, {{}, {0}, {1}});
    RandomizeTables(net, 6);
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    // The value with evidence is left as it is.
    net.GetNode(1)->GetValue()->GetMatrix()->FillWith(0.25);
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    ASSERT_EQ(2, tree.GetNumberOfCliques());
    ASSERT_EQ(1, tree.GetNumberOfSeparators());
    tree.ReduceByEvidence();
    const Tree::Separator& separator = tree.GetSeparator(0);
    EXPECT_EQ(0, separator.GetVariableCount());
    EXPECT_EQ(1, separator.table.GetSize());
    EXPECT_EQ(1, separator.weight);
    const double before = separator.table[0];
    for (int k = 0; k < 2; ++k) {
        const std::vector<int> vars = Variables(tree.GetClique(k));
        EXPECT_EQ(0, std::count(vars.begin(), vars.end(), 1));
        EXPECT_EQ(3, tree.GetClique(k).entryCount);
        EXPECT_EQ(1, tree.GetClique(k).variableCount);
    }
    tree.Collect();
    tree.Distribute();
    EXPECT_EQ(before, separator.table[0]);
    EXPECT_TRUE(separator.projection.empty());
    // Each clique still holds its own side: P(A) P(B=1 | A) and P(C | B=1).
    const ZUN_doubleMatrix& a = Cpt(net, 0);
    const ZUN_doubleMatrix& b = Cpt(net, 1);
    const ZUN_doubleMatrix& c = Cpt(net, 2);
    for (int k = 0; k < 2; ++k) {
        const Tree::Clique& clique = tree.GetClique(k);
        for (int s = 0; s < 3; ++s) {
            const double expected = clique.variables[0] == 0 ? a[s] * b[2 * s + 1] : c[3 + s];
            EXPECT_DOUBLE_EQ(expected, clique.table[s]);
        }
    }
    tree.ChooseBeliefHolders();
    EXPECT_EQ(0, tree.GetBeliefHolder(1));
    EXPECT_EQ(0, tree.ReadBeliefs());
    const velom_test::OracleResult expected =
        velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(std::map<int, int>{{1, 1}}));
    for (int h : {0, 2}) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        ASSERT_TRUE(value.IsValueValid());
        const std::vector<double> beliefs = Items(*value.GetMatrix());
        ASSERT_EQ(3u, beliefs.size());
        for (std::size_t s = 0; s < 3; ++s) EXPECT_NEAR(expected.posteriors.at(h)[s], beliefs[s], kTolerance);
    }
    EXPECT_TRUE(net.GetNode(1)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ((std::vector<double>{0.25, 0.25}), Items(*net.GetNode(1)->GetValue()->GetMatrix()));
}

TEST(CliqueTreePropagation, EvidenceDropsDimensionsEverywhere) {
    // A diamond A -> B, C -> D with C observed: every table holding C loses
    // that dimension and its entry count is divided by C's size.
    ZUN_network net;
    BuildCptNetwork(net, {2, 3, 3, 2}, {{}, {0}, {0}, {1, 2}});
    RandomizeTables(net, 7);
    ASSERT_EQ(0, net.GetNode(2)->GetValue()->SetEvidence(2));
    Unpruned unpruned(net);
    Tree tree(unpruned.reduced);
    std::vector<int> counts;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) counts.push_back(tree.GetClique(k).entryCount);
    std::vector<int> separatorCounts;
    for (int k = 0; k < tree.GetNumberOfSeparators(); ++k)
        separatorCounts.push_back(tree.GetSeparator(k).table.GetSize());
    std::vector<bool> heldC;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const std::vector<int> vars = Variables(tree.GetClique(k));
        heldC.push_back(std::count(vars.begin(), vars.end(), 2) > 0);
    }
    tree.ReduceByEvidence();
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const Tree::Clique& clique = tree.GetClique(k);
        const std::vector<int> vars = Variables(clique);
        EXPECT_EQ(0, std::count(vars.begin(), vars.end(), 2));
        EXPECT_EQ(counts[static_cast<std::size_t>(k)] / (heldC[static_cast<std::size_t>(k)] ? 3 : 1),
                  clique.entryCount);
        EXPECT_EQ(clique.entryCount, clique.table.GetSize());
    }
    for (int k = 0; k < tree.GetNumberOfSeparators(); ++k) {
        const Tree::Separator& separator = tree.GetSeparator(k);
        const std::vector<int> vars = Variables(separator);
        EXPECT_EQ(0, std::count(vars.begin(), vars.end(), 2));
        EXPECT_EQ(separator.table.GetSize(), separator.weight);
        EXPECT_LE(separator.weight, separatorCounts[static_cast<std::size_t>(k)]);
    }
    tree.Collect();
    tree.Distribute();
    tree.ChooseBeliefHolders();
    PoisonBeliefs(net);
    EXPECT_EQ(0, tree.ReadBeliefs());
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(std::map<int, int>{{2, 2}})));
}

TEST(CliqueTreePropagation, ForcedStateBecomesAPointMass) {
    // A record observed by the reduction alone (its value has no evidence)
    // gets one-hot beliefs; the rest is conditioned on it.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 2}, {{}, {0}, {1}});
    RandomizeTables(net, 8);
    PoisonBeliefs(net);
    Unpruned unpruned(net);
    unpruned.reduced.GetNode(1)->StoreEvidence(0);
    Tree tree(unpruned.reduced);
    EXPECT_EQ(0, tree.Propagate());
    const ZUN_nodeVal& forced = *net.GetNode(1)->GetValue();
    EXPECT_TRUE(forced.IsValueValid());
    EXPECT_FALSE(forced.HasEvidenceOrPropagated());
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), Items(*forced.GetMatrix()));
    ExpectPosteriors(net, velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(std::map<int, int>{{1, 0}})));
}

TEST(CliqueTreeDriver, ImpossibleEvidenceIsReported) {
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(jointree_test::BuildImpossibleEvidence(net));
    PoisonBeliefs(net);
    net.Logger().Flush();
    net.SetDefaultBNAlgorithm(kCliqueTree);
    EXPECT_EQ(-43, net.UpdateBeliefs());
    EXPECT_EQ(jointree_test::ImpossibleEvidenceMessages(), jointree_test::LoggedErrors(net, -43));
    EXPECT_FALSE(net.GetNode(0)->GetValue()->IsValueValid());
    EXPECT_FALSE(net.GetNode(3)->GetValue()->IsValueValid());
}

TEST(CliqueTreeDriver, TableBeyondIntIndexingGivesMinus42) {
    // Thirty 3-state roots pairwise married by observed children: eliminating
    // the roots needs a clique of 3^30 entries.
    ZUN_network big;
    jointree_test::BuildMarriedRoots(big);
    big.SetOptions(0);
    for (int h = 30; h < big.GetNumberOfNodes(); ++h) ASSERT_EQ(0, big.GetNode(h)->GetValue()->SetEvidence(0));
    big.SetTarget(0, true);
    big.GetNode(0)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    big.Logger().Flush();
    EXPECT_EQ(-42, UpdateBeliefsCliqueTree(big));
    EXPECT_EQ(0, big.Logger().GetNumberOfErrors());
    EXPECT_FALSE(big.GetNode(0)->GetValue()->IsValueValid());
}

}  // namespace
