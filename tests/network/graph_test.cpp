// Node iteration, targets, the topological order, reachability and the
// singly-connected test, checked against reference computations written here
// over a plain copy of the graph.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "inference/dispatch.h"
#include "network_test_util.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

// The graph as plain parent lists indexed by handle (empty and unused for
// free handles).
struct PlainGraph {
    // Slots are sized from the network's slot count, so deleted handles stay as holes with used
    // false and an empty parent list, and handles index both vectors directly.
    explicit PlainGraph(const ZUN_network& net) : used(net.GetNodeSlotCount()), parents(used.size()) {
        for (int h : NodesOf(net)) used[h] = true, parents[h] = Parents(net, h);
    }
    int Size() const { return static_cast<int>(used.size()); }

    // Depth-first placement: every parent, in parent-list order, before the node.
    void Place(int n, std::vector<bool>& placed, std::vector<int>& order) const {
        // The placed check stops a node with several children from being pushed twice.
        if (placed[n]) return;
        // Recursing into each parent first puts every ancestor before the node; for example, with
        // node 0 having parent 2 and node 1 having none, the order comes out as {2, 0, 1}.
        for (int p : parents[n]) Place(p, placed, order);
        placed[n] = true;
        order.push_back(n);
    }
    std::vector<int> Order() const {
        std::vector<bool> placed(used.size());
        std::vector<int> order;
        // Starting points are taken in handle order, so among unrelated nodes the lower handle
        // comes first; the network's ordering must match this exactly, not just be some valid
        // order.
        for (int h = 0; h < Size(); ++h)
            if (used[h]) Place(h, placed, order);
        return order;
    }
    // reach[a][b]: a directed path of at least one arc leads from a to b.
    std::vector<std::vector<bool>> Reachability() const {
        // No arc points to or from a free handle, so its row and column stay all false.
        std::vector<std::vector<bool>> reach(used.size(), std::vector<bool>(used.size()));
        for (int c = 0; c < Size(); ++c)
            for (int p : parents[c]) reach[p][c] = true;
        // Warshall's closure: after pass k, a path may pass through any intermediate node up to k.
        // In an acyclic graph the diagonal stays false, so a node is never its own ancestor or
        // descendant.
        for (int k = 0; k < Size(); ++k)
            for (int i = 0; i < Size(); ++i)
                for (int j = 0; j < Size(); ++j) reach[i][j] = reach[i][j] || (reach[i][k] && reach[k][j]);
        return reach;
    }
    // Union-find over the skeleton: no loop exactly when arcs = nodes - components.
    bool SinglyConnected() const {
        std::vector<int> root(used.size());
        std::iota(root.begin(), root.end(), 0);
        // Path halving: each step links x to its grandparent, which keeps later finds short.
        auto find = [&](int x) {
            while (root[x] != x) x = root[x] = root[root[x]];
            return x;
        };
        int nodes = 0, arcs = 0, components = 0;
        for (int c = 0; c < Size(); ++c) {
            nodes += used[c];
            // Each arc joins the components of its two ends, ignoring direction. An arc that lands
            // inside an existing component closes an undirected loop.
            for (int p : parents[c]) ++arcs, root[find(p)] = find(c);
        }
        // Only used handles count as roots, so free slots do not inflate the component count. For
        // example, arcs 0→2 and 1→2 give 3 nodes, 1 component and 2 arcs, which is singly
        // connected; adding 0→1 makes 3 arcs, which is not.
        for (int h = 0; h < Size(); ++h) components += used[h] && find(h) == h;
        return arcs == nodes - components;
    }
    std::vector<bool> used;
    std::vector<std::vector<int>> parents;
};

}  // namespace

TEST(NodeIteration, HolesTargetsAndLookup) {
    ZUN_network net;
    EXPECT_EQ(net.GetFirstNode(), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.GetLastNode(), ZUN_OUT_OF_RANGE);
    for (const char* id : {"A", "B", "C"}) AddCpt(net, id);
    // Deleting handle 1 leaves a hole between 0 and 2 for the iteration checks below.
    ASSERT_EQ(net.DeleteNode(1), ZUN_OK);
    ZUN_intArray all = ToIntArray({7});  // appended to, not emptied
    EXPECT_EQ(net.GetAllNodes(all), ZUN_OK);
    EXPECT_EQ(ToVector(all), (std::vector<int>{7, 0, 2}));
    // The rows run in order, so the target count and the clearing of targets depend on the earlier
    // SetTarget rows.
    ExpectCodes({{"first", net.GetFirstNode(), 0}, {"after 0", net.GetNextNode(0), 2}, {"after hole", net.GetNextNode(1), 2},
                 {"after last", net.GetNextNode(2), ZUN_OUT_OF_RANGE}, {"after -1", net.GetNextNode(-1), ZUN_OUT_OF_RANGE},
                 {"last", net.GetLastNode(), 2}, {"find C", net.FindNode("C"), 2},
                 {"case-sensitive", net.FindNode("c"), ZUN_OUT_OF_RANGE}, {"deleted", net.FindNode("B"), ZUN_OUT_OF_RANGE},
                 {"target", net.SetTarget(2, true), ZUN_OK}, {"twice", net.SetTarget(2, true), ZUN_INVALID_VALUE},
                 {"count", net.GetTargetCount(), 1}, {"is target", net.IsTarget(2), 1}, {"is not", net.IsTarget(0), 0},
                 {"hole", net.IsTarget(1), ZUN_OUT_OF_RANGE}, {"set on hole", net.SetTarget(1, true), ZUN_OUT_OF_RANGE},
                 {"clear a non-target", net.SetTarget(0, false), ZUN_INVALID_VALUE}, {"second", net.SetTarget(0, true), ZUN_OK},
                 {"count 2", net.GetTargetCount(), 2}, {"clear all", net.ClearAllTargets(), ZUN_OK},
                 {"none", net.GetTargetCount() + net.IsTarget(0) + net.IsTarget(2), 0}});
}

TEST(NodeIteration, ClearAllEvidenceUpdatesOnceWithRelevanceBack) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a}, {1, 0, 0, 1});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    ASSERT_TRUE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED));
    // The values are forced to valid so the last loop can show that clearing the evidence
    // invalidates them.
    for (int h : {a, b}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    // The stub solver returns 0 without inference, so the automatic update completes and the
    // listener can count its calls.
    net.Solvers().SetBayesianSolver(0, [](ZUN_network&) { return 0; });
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    EXPECT_EQ(net.ClearAllEvidence(), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 1);
    EXPECT_TRUE(listener.relevanceOn);
    EXPECT_EQ(net.GetOptions(), 3 | ZUN_network::OPTION_AUTO_UPDATE);  // the relevance bit is back
    EXPECT_EQ(net.HasEvidence(), 0);
    for (int h : {a, b}) EXPECT_FALSE(Value(net, h).IsValueValid()) << h;
}

TEST(TopologicalOrder, ParentListOrderAndRandomDags) {
    OracleRandom random(77);
    int seenLoops = 0, seenTrees = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        ZUN_network net;
        RandomNetworkOptions options;
        options.nodeCount = random.Between(1, 14);
        options.maxParents = random.Between(1, 3);
        options.maxStates = 2;
        BuildRandomNetwork(net, options, 1000 + round);
        // Holes in the handle range, then a few more arcs where allowed.
        for (int k = random.Index(3); k > 0; --k) net.DeleteNode(random.Index(options.nodeCount));
        for (int k = random.Index(4); k > 0; --k)
            net.AddArc(random.Index(options.nodeCount), random.Index(options.nodeCount));
        const PlainGraph graph(net);
        EXPECT_EQ(ToVector(net.PartialOrdering()), graph.Order());
        EXPECT_TRUE(net.IsOrderValid());
        // Equal addresses show that the ordering is kept and reused, not rebuilt on each call.
        EXPECT_EQ(&net.PartialOrdering(), &net.PartialOrdering());
        const auto reach = graph.Reachability();
        ZUN_intArray out;
        for (int h = 0; h < graph.Size(); ++h) {
            // Free handles must be refused for both queries, not answered with empty lists.
            if (!graph.used[h]) {
                EXPECT_EQ(net.GetAncestors(h, out), ZUN_OUT_OF_RANGE);
                EXPECT_EQ(net.GetDescendants(h, out), ZUN_OUT_OF_RANGE);
                continue;
            }
            std::vector<int> ancestors, descendants;
            for (int n = 0; n < graph.Size(); ++n) {
                if (reach[n][h]) ancestors.push_back(n);
                if (reach[h][n]) descendants.push_back(n);
            }
            ASSERT_EQ(net.GetAncestors(h, out), ZUN_OK);
            EXPECT_EQ(ToVector(out), ancestors) << "node " << h;
            ASSERT_EQ(net.GetDescendants(h, out), ZUN_OK);
            EXPECT_EQ(ToVector(out), descendants) << "node " << h;
        }
        const bool singly = graph.SinglyConnected();
        EXPECT_EQ(net.IsSinglyConnected(), singly ? 1 : 0);
        (singly ? seenTrees : seenLoops) += 1;
    }
    // Both branches of the singly-connected check must be exercised often enough to count.
    EXPECT_GT(seenLoops, 5);
    EXPECT_GT(seenTrees, 5);
}
