// Join trees and clique trees beyond the posteriors of exactUpdating_test:
// need flags, the matrix cache; triangulation of hand-worked graphs (every
// heuristic and scan direction, the clique and table limits); the clique
// tree's elimination heap and its refusal of a table beyond int indexing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "inference/cliqueTree.h"
#include "inference/drivers.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using jointree_test::BuildComplete;
using jointree_test::BuildCptNetwork;
using jointree_test::JoinTreeIsValid;
using jointree_test::RandomizeTables;
using velom_test::OracleEvidence;
using Groups = std::vector<std::vector<int>>;

// Solves every component of the split as clustering does (one-record
// components copy their table).
void SolveByJoinTrees(ZUN_network& net, unsigned char* need = nullptr) {
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, 7);
    for (int c = 0; list && c < list->GetCount(); ++c) {
        ZUN_rnet* component = list->GetComponent(c);
        if (component->GetNumberOfNodes() == 1) {
            component->GetNode(0)->CopyBeliefsToNode();
            continue;
        }
        ZUN_jtModel model(component, nullptr);
        ZUN_joinTree tree(model);
        EXPECT_TRUE(tree.Run(need, 0));
    }
}

TEST(JoinTreeRun, NeedFlagsAndTargets) {
    // A -> B, A -> C, B and C -> D -> E, E observed, D the only target and B
    // flagged as needed: both are computed (B's flag cleared), A and C keep
    // their old beliefs.
    ZUN_network net;
    BuildCptNetwork(net, {2, 3, 2, 3, 2}, {{}, {0}, {0}, {1, 2}, {3}});
    RandomizeTables(net, 3);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    OracleEvidence evidence;
    evidence.states[4] = 1;
    ASSERT_EQ(ZUN_OK, velom_test::ApplyEvidence(net, evidence));
    ASSERT_EQ(ZUN_OK, net.SetTarget(3, true));
    net.InvalidateAllBeliefs();
    std::vector<unsigned char> need(5, 0);
    need[1] = 1;
    SolveByJoinTrees(net, need.data());
    const velom_test::OracleResult expected = oracle.Solve(evidence);
    for (int h : {1, 3}) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        ASSERT_TRUE(value.IsValueValid()) << h;
        for (int s = 0; s < 3; ++s)
            EXPECT_NEAR(expected.posteriors.at(h)[static_cast<std::size_t>(s)], (*value.GetMatrix())[s], 1e-12);
    }
    EXPECT_EQ(0, need[1]);
    EXPECT_FALSE(net.GetNode(2)->GetValue()->IsValueValid());
    EXPECT_FALSE(net.GetNode(0)->GetValue()->IsValueValid());
}

TEST(JoinTreeRun, MatrixCacheHoldsNormalisedCliqueJoints) {
    ZUN_network net;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 6;
    velom_test::BuildRandomNetwork(net, options, 77);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    const OracleEvidence evidence(std::map<int, int>{{5, 0}});
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    net.EnableMatrixCache(true);
    SolveByJoinTrees(net);
    // Each entry is the joint of its nodes given the evidence: P(nodes = x, e) / P(e).
    const double pe = oracle.ProbabilityOfEvidence(evidence);
    int checked = 0;
    for (int h : oracle.GetKeys()) {
        std::vector<const ZUN_matrixCacheEntry*> entries;
        ASSERT_EQ(0, net.GetCachedMatrices(h, entries));
        for (const ZUN_matrixCacheEntry* entry : entries) {
            ASSERT_TRUE(std::is_sorted(entry->nodes.rbegin(), entry->nodes.rend()));
            const ZUN_doubleMatrix& matrix = *entry->matrix;
            ASSERT_EQ(static_cast<int>(entry->nodes.size()), matrix.GetNumberOfDimensions());
            ZUN_intArray x;
            for (std::size_t k = 0; k < entry->nodes.size(); ++k) x.Add(0);
            for (int e = 0; e < matrix.GetSize(); ++e) {
                OracleEvidence joint = evidence;
                bool possible = true;
                for (std::size_t k = 0; k < entry->nodes.size(); ++k) {
                    const int node = entry->nodes[k], state = x[static_cast<int>(k)];
                    possible &= evidence.states.count(node) == 0 || evidence.states.at(node) == state;
                    joint.states[node] = state;
                }
                EXPECT_NEAR(possible ? oracle.ProbabilityOfEvidence(joint) / pe : 0.0, matrix.Subscript(x), 1e-12);
                for (int k = x.GetSize() - 1; k >= 0 && ++x[k] == matrix.GetSizeOfDimension(k); --k) x[k] = 0;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// ---- triangulation ----

// The whole network as one reduced network (records in handle order, no
// pruning) and its join tree, built with the given heuristic and limit.
struct Triangulated {
    Triangulated(ZUN_network& net, int heuristic, std::uint64_t limit) : model(&rnet, nullptr), tree(model) {
        net.Properties().SetProperty("ZUN_TRIANG_HEUR", std::to_string(heuristic).c_str());
        EXPECT_EQ(0, rnet.Build(net, false, false));
        built = tree.BuildCliques(limit);
    }
    ZUN_rnet rnet;
    ZUN_jtModel model;
    ZUN_joinTree tree;
    bool built = false;
};

// The elimination order cut into one group per clique (creation order): the
// node whose elimination made the clique, then the neighbours eliminated with
// it (ascending, since their order is the neighbour lists' business).
Groups EliminationGroups(const ZUN_joinTree& tree) {
    Groups groups;
    const ZUN_intArray& order = tree.GetEliminationOrder();
    int position = 0;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        std::vector<int> group(order.begin() + position, order.begin() + position + c.memberCount - c.separatorCount);
        position += static_cast<int>(group.size());
        EXPECT_EQ(c.eliminatedNode, group[0]);
        std::sort(group.begin() + 1, group.end());
        groups.push_back(group);
    }
    EXPECT_EQ(order.GetSize(), position);
    return groups;
}

// Moral graph: the 6-cycle 0-1-2-3-4-5 with the chord 0-3; the closing edge
// 0-5 and the chord come from the two-parent children 6 and 7, which are
// simplicial and go first. Weights then: 0, 1, 2 weigh 16, 4 and 5 weigh 20,
// 3 weighs 80; the fill-in of 0 and 3 is 3, of the others 1.
void BuildChordedCycle(ZUN_network& net) {
    BuildCptNetwork(net, {2, 2, 4, 2, 5, 2, 2, 2}, {{}, {0}, {1}, {2}, {3}, {4}, {0, 5}, {0, 3}});
}

// Moral graph K(2,3) between {0, 2} and {1, 3, 4}: 0 has parent-free children
// 1, 3, 4, node 2 is a child of 1, and children 5 and 6 marry 2 to 3 and 4.
// After 5 and 6: 0 weighs 16 with fill-in 3, 2 weighs 40, 1, 3, 4 weigh 20
// with fill-in 1.
void BuildBipartite(ZUN_network& net) {
    BuildCptNetwork(net, {2, 2, 5, 2, 2, 2, 2}, {{}, {0}, {1}, {0}, {0}, {2, 3}, {2, 4}});
}

TEST(Triangulation, EliminationOrdersOfEveryHeuristic) {
    // Hand-worked: after the simplicial children, rule 1 takes the lightest
    // node, rule 2 the least fill-in (then the lightest), rule 3 the lightest
    // (then the least fill-in); ties go to the first node in scan order, which
    // runs downwards for negative values. Simplicial passes always scan upwards.
    const struct {
        int heuristic;
        Groups chordedCycle, bipartite;
    } cases[] = {
        {0, {{6}, {7}, {0}, {2}, {4}, {5, 1, 3}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {1, {{6}, {7}, {0}, {2}, {4}, {5, 1, 3}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {2, {{6}, {7}, {1}, {2}, {0}, {3, 4, 5}}, {{5}, {6}, {1}, {3}, {4, 0, 2}}},
        {3, {{6}, {7}, {1}, {2}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {-1, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {-2, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {4}, {1}, {2, 0, 3}}},
        {-3, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ZUN_TRIANG_HEUR " + std::to_string(c.heuristic));
        for (const auto& [build, groups] :
             {std::make_pair(BuildChordedCycle, c.chordedCycle), std::make_pair(BuildBipartite, c.bipartite)}) {
            ZUN_network net;
            build(net);
            Triangulated t(net, c.heuristic, 0);
            ASSERT_TRUE(t.built);
            EXPECT_EQ(groups, EliminationGroups(t.tree));
            t.tree.AssignNodesToCliques();
            EXPECT_TRUE(JoinTreeIsValid(t.tree));
        }
    }
}

TEST(Triangulation, FillInOverEveryNeighbourPairAndObservedWeightsOfOne) {
    // Hand-worked. Fill graph: child 6 marries 4 and 5 and goes first; then 0
    // (neighbours 1, 2, 3 in that order; only 2-3 adjacent) has fill-in 2 and
    // weighs 16, 1 weighs 20 with fill-in 1, 2 and 3 weigh 40 with fill-in 1.
    // Rule 2 takes 1, then 2 (with 3), then the triangle 0, 4, 5; counting
    // only the pairs after the first neighbour would give 0 fill-in 0 first.
    // Observed cycle: 0-1-2-3 closed by child 4, all of 0..3 observed, so every
    // weight but 4's is 1; a weight of 1 is a clique of one cell, not a failure.
    // Evidence on node 2 of the bipartite graph: 1, 3 and 4 now weigh 4 and
    // lead rule 1 where 0 (16) led before. Tables {5,2,3}: 2*1*2, then 4 each.
    const struct {
        const char* what;
        std::vector<int> sizes;
        std::vector<std::vector<int>> parents;
        std::vector<int> observed;
        int heuristic;
        Groups groups;
        std::int64_t total;
    } cases[] = {
        {"fill graph", {2, 2, 2, 2, 5, 5, 2}, {{}, {0}, {0}, {0, 2}, {1}, {3, 2}, {4, 5}}, {}, 2,
         {{6}, {1}, {2, 3}, {0, 4, 5}}, 2 * 5 * 5 + 20 + 40 + 50},
        {"observed cycle", {2, 2, 2, 2, 2}, {{}, {0}, {1}, {2}, {0, 3}}, {0, 1, 2, 3}, 1, {{4}, {0}, {1, 2, 3}},
         2 + 1 + 1},
        {"observed bipartite", {2, 2, 5, 2, 2, 2, 2}, {{}, {0}, {1}, {0}, {0}, {2, 3}, {2, 4}}, {2}, 1,
         {{5}, {6}, {1}, {3}, {4, 0, 2}}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZUN_network net;
        BuildCptNetwork(net, c.sizes, c.parents);
        for (int h : c.observed) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(0));
        Triangulated t(net, c.heuristic, 0);
        ASSERT_TRUE(t.built);
        EXPECT_EQ(c.groups, EliminationGroups(t.tree));
        EXPECT_EQ(c.total, t.tree.GetTotalTableSize());
        t.tree.AssignNodesToCliques();
        EXPECT_TRUE(JoinTreeIsValid(t.tree));
    }
}

TEST(Triangulation, ThirtyMembersAtMost) {
    ZUN_network k30;
    BuildComplete(k30, 30);
    Triangulated ok(k30, 1, ZUN_UNLIMITED_CLIQUES);
    ASSERT_TRUE(ok.built);
    int largest = 0;
    for (int k = 0; k < ok.tree.GetNumberOfCliques(); ++k)
        largest = std::max(largest, ok.tree.GetClique(k)->memberCount);
    EXPECT_EQ(30, largest);
    // 435 children of 8 entries and the clique of 2^30 entries.
    EXPECT_EQ(435 * 8 + (std::int64_t{1} << 30), ok.tree.GetTotalTableSize());
    ok.tree.AssignNodesToCliques();
    EXPECT_TRUE(JoinTreeIsValid(ok.tree));
    EXPECT_FALSE(Triangulated(k30, 1, 0).built);  // over the default limit
    // A node eliminated with 30 neighbours fails whatever the limit.
    ZUN_network k31;
    BuildComplete(k31, 31);
    for (std::uint64_t limit : {std::uint64_t{0}, ZUN_UNLIMITED_CLIQUES})
        for (int heuristic : {1, -2, 3}) EXPECT_FALSE(Triangulated(k31, heuristic, limit).built);
}

TEST(Triangulation, TableSizeLimit) {
    ZUN_network net;
    BuildBipartite(net);  // total 96
    EXPECT_TRUE(Triangulated(net, 1, 96).built);
    EXPECT_FALSE(Triangulated(net, 1, 95).built);
    EXPECT_TRUE(Triangulated(net, 1, 0).built);
    EXPECT_TRUE(Triangulated(net, 1, ZUN_UNLIMITED_CLIQUES).built);
    // Negative limits other than all ones fail everything.
    for (std::int64_t negative : {std::int64_t{-2}, std::int64_t{-96}, INT64_MIN})
        EXPECT_FALSE(Triangulated(net, 1, static_cast<std::uint64_t>(negative)).built) << negative;
    // Three large nodes a, b, c pairwise married by binary children and a leaf
    // child d of a or b: the cliques are {child, x, y} (2xy each), {d, x} and
    // {a, b, c}. A limit of 0 admits exactly 268,435,456 entries.
    const struct {
        int a, b, c, d;
        bool leafOnA;
    } shapes[] = {{536, 691, 718, 4, false}, {499, 726, 734, 7, true}};
    for (const auto& s : shapes) {
        const std::int64_t a = s.a, b = s.b, c = s.c;
        const std::int64_t total = 2 * (a * b + a * c + b * c) + a * b * c + s.d * (s.leafOnA ? a : b);
        ZUN_network big;
        BuildCptNetwork(big, {s.a, s.b, s.c, 2, 2, 2, s.d}, {{}, {}, {}, {0, 1}, {0, 2}, {1, 2}, {s.leafOnA ? 0 : 1}});
        Triangulated t(big, 1, 0);
        EXPECT_EQ(total, t.tree.GetTotalTableSize());
        EXPECT_EQ(total <= 268435456, t.built) << total;
        EXPECT_TRUE(Triangulated(big, 1, static_cast<std::uint64_t>(total)).built);
        EXPECT_FALSE(Triangulated(big, 1, static_cast<std::uint64_t>(total - 1)).built);
    }
}

// ---- the clique tree ----

// A graph of n nodes with the given undirected edges, as the heap takes it.
std::vector<unsigned char> Adjacency(int n, const std::vector<std::pair<int, int>>& edges) {
    std::vector<unsigned char> adjacency(static_cast<std::size_t>(n * n), 0);
    for (const auto& [a, b] : edges)
        adjacency[static_cast<std::size_t>(a * n + b)] = adjacency[static_cast<std::size_t>(b * n + a)] = 1;
    return adjacency;
}

TEST(CliqueTreeElimination, HeapOrderAndFillIn) {
    ZUN_intArray members;
    const auto list = [&members] { return std::vector<int>(members.begin(), members.end()); };
    {
        // Path 0 - 1 - 2 - 3, all binary: the ends go first (fill-in 0, weight
        // 4); node 3 was sifted above node 1 by the construction, and when node
        // 1 drops to (0, 4) it does not rise past the equal node 3.
        std::vector<unsigned char> adjacency = Adjacency(4, {{0, 1}, {1, 2}, {2, 3}});
        const std::vector<int> sizes(4, 2);
        ZUN_eliminationHeap heap(adjacency, sizes);
        const auto entry = [&heap](int k) { return std::make_pair(heap.GetEntry(k).fillIn, heap.GetEntry(k).weight); };
        EXPECT_EQ((std::pair<int, std::int64_t>{0, 4}), entry(0));
        EXPECT_EQ((std::pair<int, std::int64_t>{1, 8}), entry(1));
        std::vector<int> order;
        Groups cliques;
        while (heap.GetHeapSize() > 1) order.push_back(heap.PopAndEliminate(members)), cliques.push_back(list());
        EXPECT_EQ((std::vector<int>{0, 3, 1}), order);
        EXPECT_EQ((Groups{{0, 1}, {3, 2}, {1, 2}}), cliques);
        // Eliminating 1 joined nothing (one neighbour) and cut 1 - 2; 2 keeps its weight.
        EXPECT_EQ(0, adjacency[1 * 4 + 2]);
        EXPECT_EQ((std::pair<int, std::int64_t>{ZUN_ISOLATED_FILL_IN, 4}), entry(2));
    }
    {
        // Star around 0 with leaves 1, 2, 3 and an isolated node 4: the isolated
        // node waits until every node that has neighbours is gone.
        std::vector<unsigned char> adjacency = Adjacency(5, {{0, 1}, {0, 2}, {0, 3}});
        const std::vector<int> sizes{5, 2, 3, 2, 2};
        ZUN_eliminationHeap heap(adjacency, sizes);
        EXPECT_EQ(ZUN_ISOLATED_FILL_IN, heap.GetEntry(4).fillIn);
        EXPECT_EQ(3, heap.GetEntry(0).fillIn);
        EXPECT_EQ(
            (std::vector<std::int64_t>{5 * 2 * 3 * 2, 10, 15}),
            (std::vector<std::int64_t>{heap.GetEntry(0).weight, heap.GetEntry(1).weight, heap.GetEntry(2).weight}));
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
        std::vector<unsigned char> adjacency = Adjacency(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
        const std::vector<int> sizes(4, 2);
        ZUN_eliminationHeap heap(adjacency, sizes);
        EXPECT_EQ(0, heap.PopAndEliminate(members));
        EXPECT_EQ((std::vector<int>{0, 1, 3}), list());
        EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), (std::vector<int>{adjacency[1 * 4 + 3], adjacency[3 * 4 + 1],
                                                                    adjacency[0 * 4 + 1], adjacency[3 * 4 + 0]}));
        EXPECT_EQ(0, heap.GetEntry(1).fillIn);  // 1 and 3 now see each other and 2
        EXPECT_EQ(1, heap.GetEntry(2).fillIn);  // not a neighbour of 0: not recomputed
    }
}

TEST(CliqueTreeBuild, EliminationCliquesInsideAnotherAreDropped) {
    // A, B -> C: eliminating the first node gives {0, 1, 2}; the pair left is inside it.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 2}, {{}, {}, {0, 1}});
    ZUN_rnet reduced;
    ASSERT_EQ(0, reduced.Build(net, true, false));
    ZUN_cliqueTree tree(reduced);
    ASSERT_EQ(1, tree.GetNumberOfCliques());
    EXPECT_EQ(3, tree.GetClique(0).variableCount);
}

TEST(CliqueTreeDriver, TableBeyondIntIndexingGivesMinus42) {
    // Thirty 3-state roots pairwise married: eliminating them needs a clique of 3^30 entries.
    ZUN_network big;
    BuildComplete(big, 30, 3);
    big.SetOptions(0);
    for (int h = 30; h < big.GetNumberOfNodes(); ++h) ASSERT_EQ(0, big.GetNode(h)->GetValue()->SetEvidence(0));
    big.SetTarget(0, true);
    big.GetNode(0)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    big.Logger().Flush();
    EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsCliqueTree(big));
    EXPECT_EQ(std::multiset<std::string>{"OUT OF MEMORY"},
              jointree_test::LoggedErrors(big, ZUN_OUT_OF_MEMORY));
    EXPECT_FALSE(big.GetNode(0)->GetValue()->IsValueValid());
}

}  // namespace
