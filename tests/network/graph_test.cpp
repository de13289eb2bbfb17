// Node iteration, targets, the topological order, reachability and the
// singly-connected test, checked against reference computations written here
// over a plain copy of the graph.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "inference/dispatch.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/random_networks.h"

using namespace velom_test;

namespace {

// The graph as plain parent lists indexed by handle (empty and unused for
// free handles).
struct PlainGraph {
    explicit PlainGraph(const ZUN_network& net) : used(net.GetNodeSlotCount()), parents(used.size()) {
        for (int h = 0; h < net.GetNodeSlotCount(); ++h) {
            if (!net.IsValidNodeHandle(h)) continue;
            used[h] = true;
            parents[h] = ToVector(net.GetNode(h)->GetParents());
        }
    }
    int Size() const { return static_cast<int>(used.size()); }

    // Depth-first placement: every parent, in parent-list order, before the node.
    void Place(int n, std::vector<bool>& placed, std::vector<int>& order) const {
        if (placed[n]) return;
        for (int p : parents[n]) Place(p, placed, order);
        placed[n] = true;
        order.push_back(n);
    }
    std::vector<int> Order() const {
        std::vector<bool> placed(used.size());
        std::vector<int> order;
        for (int h = 0; h < Size(); ++h)
            if (used[h]) Place(h, placed, order);
        return order;
    }

    // reach[a][b]: a directed path of at least one arc leads from a to b.
    std::vector<std::vector<bool>> Reachability() const {
        std::vector<std::vector<bool>> reach(used.size(), std::vector<bool>(used.size()));
        for (int c = 0; c < Size(); ++c)
            for (int p : parents[c]) reach[p][c] = true;
        for (int k = 0; k < Size(); ++k)
            for (int i = 0; i < Size(); ++i)
                if (reach[i][k])
                    for (int j = 0; j < Size(); ++j)
                        if (reach[k][j]) reach[i][j] = true;
        return reach;
    }

    // Union-find over the skeleton: no loop exactly when arcs = nodes - components.
    bool SinglyConnected() const {
        std::vector<int> root(used.size());
        std::iota(root.begin(), root.end(), 0);
        auto find = [&](int x) {
            while (root[x] != x) x = root[x] = root[root[x]];
            return x;
        };
        int nodes = 0, arcs = 0, components = 0;
        for (int c = 0; c < Size(); ++c) {
            if (!used[c]) continue;
            ++nodes;
            for (int p : parents[c]) {
                ++arcs;
                root[find(p)] = find(c);
            }
        }
        for (int h = 0; h < Size(); ++h)
            if (used[h] && find(h) == h) ++components;
        return arcs == nodes - components;
    }

    std::vector<bool> used;
    std::vector<std::vector<int>> parents;
};

class CountingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network& network, int) override {
        ++calls;
        relevanceOn = network.IsRelevanceEnabled();
    }
    int calls = 0;
    bool relevanceOn = false;
};

}  // namespace

TEST(NodeIteration, HolesTargetsAndLookup) {
    ZUN_network net;
    EXPECT_EQ(net.GetFirstNode(), -2);
    EXPECT_EQ(net.GetLastNode(), -2);
    for (const char* id : {"A", "B", "C"}) ASSERT_GE(net.AddNode(ZUN_CPT, id), 0);
    ASSERT_EQ(net.DeleteNode(1), 0);
    EXPECT_EQ(net.GetFirstNode(), 0);
    EXPECT_EQ(net.GetNextNode(0), 2);
    EXPECT_EQ(net.GetNextNode(1), 2);
    EXPECT_EQ(net.GetNextNode(2), -2);
    EXPECT_EQ(net.GetNextNode(-1), -2);
    EXPECT_EQ(net.GetLastNode(), 2);
    ZUN_intArray all;
    all.Add(7);  // appended to, not emptied
    EXPECT_EQ(net.GetAllNodes(all), 0);
    EXPECT_EQ(ToVector(all), (std::vector<int>{7, 0, 2}));
    EXPECT_EQ(net.FindNode("C"), 2);
    EXPECT_EQ(net.FindNode("c"), -2);
    EXPECT_EQ(net.FindNode("B"), -2);

    EXPECT_EQ(net.SetTarget(2, true), 0);
    EXPECT_EQ(net.SetTarget(2, true), -4);
    EXPECT_EQ(net.GetTargetCount(), 1);
    EXPECT_EQ(net.IsTarget(2), 1);
    EXPECT_EQ(net.IsTarget(0), 0);
    EXPECT_EQ(net.IsTarget(1), -2);
    EXPECT_EQ(net.SetTarget(1, true), -2);
    EXPECT_EQ(net.SetTarget(0, false), -4);
    EXPECT_EQ(net.SetTarget(0, true), 0);
    EXPECT_EQ(net.GetTargetCount(), 2);
    EXPECT_EQ(net.ClearAllTargets(), 0);
    EXPECT_EQ(net.GetTargetCount(), 0);
    EXPECT_EQ(net.IsTarget(0) + net.IsTarget(2), 0);
}

TEST(NodeIteration, ClearAllEvidenceUpdatesOnceWithRelevanceBack) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{1, 0, 0, 1}), 0);
    ASSERT_EQ(net.GetNode(a)->GetValue()->SetEvidence(1), 0);
    ASSERT_TRUE(net.GetNode(b)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    net.GetNode(a)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    net.GetNode(b)->GetValue()->SetFlags(ZUN_VALUE_VALID);

    CountingListener listener;
    net.SetUpdateListener(&listener);
    net.Solvers().SetBayesianSolver(0, [](ZUN_network&) { return 0; });
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    EXPECT_EQ(net.ClearAllEvidence(), 0);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.relevanceOn);
    EXPECT_EQ(net.GetOptions(), 3 | ZUN_network::OPTION_AUTO_UPDATE);  // the relevance bit is back
    EXPECT_EQ(net.HasEvidence(), 0);
    for (int h : {a, b}) EXPECT_FALSE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
}

TEST(TopologicalOrder, ParentListOrderAndRandomDags) {
    ZUN_network small;
    for (const char* id : {"N0", "N1", "N2"}) small.AddNode(ZUN_CPT, id);
    ASSERT_EQ(small.AddArc(2, 0), 0);
    ASSERT_EQ(small.AddArc(1, 0), 0);
    EXPECT_EQ(ToVector(small.PartialOrdering()), (std::vector<int>{2, 1, 0}));

    OracleRandom random(77);
    int seenLoops = 0, seenTrees = 0;
    for (int round = 0; round < 60; ++round) {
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

        const std::vector<int> order = ToVector(net.PartialOrdering());
        EXPECT_EQ(order, graph.Order()) << "round " << round;
        EXPECT_TRUE(net.IsOrderValid());
        EXPECT_EQ(&net.PartialOrdering(), &net.PartialOrdering());

        const auto reach = graph.Reachability();
        ZUN_intArray out;
        for (int h = 0; h < graph.Size(); ++h) {
            if (!graph.used[h]) {
                EXPECT_EQ(net.GetAncestors(h, out), -2);
                EXPECT_EQ(net.GetDescendants(h, out), -2);
                continue;
            }
            std::vector<int> ancestors, descendants;
            for (int n = 0; n < graph.Size(); ++n) {
                if (reach[n][h]) ancestors.push_back(n);
                if (reach[h][n]) descendants.push_back(n);
            }
            ASSERT_EQ(net.GetAncestors(h, out), 0);
            EXPECT_EQ(ToVector(out), ancestors) << "round " << round << " node " << h;
            ASSERT_EQ(net.GetDescendants(h, out), 0);
            EXPECT_EQ(ToVector(out), descendants) << "round " << round << " node " << h;
        }

        const bool singly = graph.SinglyConnected();
        EXPECT_EQ(net.IsSinglyConnected(), singly ? 1 : 0) << "round " << round;
        (singly ? seenTrees : seenLoops) += 1;
    }
    EXPECT_GT(seenLoops, 5);
    EXPECT_GT(seenTrees, 5);
}
