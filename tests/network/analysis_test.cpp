// Whole-network analysis: decision and cost orders, the longest path, parent
// reordering and the arc layering against hand-worked graphs and references
// written here over plain copies of random DAGs; the probability of evidence
// against the brute-force oracle; the two layouts against their integer
// arithmetic worked by hand; the annealing entries' node choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "defs/cpt.h"
#include "network_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

// A CPT that reports another definition type (decision, utility, ...), for
// the rules that read only the type.
class RetypedCpt : public ZUN_cpt {
public:
    RetypedCpt(ZUN_network* network, int handle, int type) : ZUN_cpt(network, handle), type_(type) {}
    int GetType() const override { return type_; }
    const char* GetTypeName() const override { return NodeTypeName(type_); }

private:
    int type_;
};

void Retype(ZUN_network& net, int h, int type) {
    net.GetNode(h)->ReplaceDefinition(std::make_unique<RetypedCpt>(&net, h, type));
}

void AddNodes(ZUN_network& net, int count) {
    for (int i = 0; i < count; ++i) AddCpt(net, ("N" + std::to_string(i)).c_str());
}

// Layer of every node of a DAG without holes: 0 without parents, else one
// more than its deepest parent.
std::vector<int> Depths(const ZUN_network& net) {
    std::vector<int> depth(static_cast<size_t>(net.GetNodeSlotCount()), 0);
    for (size_t round = 0; round < depth.size(); ++round)
        for (size_t c = 0; c < depth.size(); ++c)
            for (int p : net.GetNode(static_cast<int>(c))->GetParents()) depth[c] = std::max(depth[c], depth[p] + 1);
    return depth;
}

// Centre x, centre y, width, height.
using Shape = std::array<int, 4>;
Shape ShapeOf(ZUN_network& net, int h) {
    const ZUN_visualAttributes& a = net.GetNode(h)->Header().ScreenAttributes();
    return {a.centerX, a.centerY, a.width, a.height};
}
void ExpectShapes(ZUN_network& net, const std::vector<std::pair<int, Shape>>& rows) {
    for (const auto& [h, shape] : rows) EXPECT_EQ(ShapeOf(net, h), shape) << "node " << h;
}

}  // namespace

TEST(Analysis, DecisionAndCostOrdersOnRandomDags) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        RandomNetworkOptions options;
        options.nodeCount = 14;
        BuildRandomNetwork(net, options, seed);
        OracleRandom random(seed);
        for (int h = 0; h < 14; ++h)
            if (random.Chance(0.3)) Retype(net, h, ZUN_LIST);
        // Reference: before each decision, in topological order, its parents
        // not listed yet, in topological order; then everything else.
        const std::vector<int> topo = ToVector(net.PartialOrdering());
        std::vector<int> expected;
        const auto listed = [&](int h) { return std::count(expected.begin(), expected.end(), h) > 0; };
        for (int d : topo) {
            if (Def(net, d).GetType() != ZUN_LIST) continue;
            const std::vector<int> parents = Parents(net, d);
            for (int h : topo)
                if (!listed(h) && std::count(parents.begin(), parents.end(), h)) expected.push_back(h);
            expected.push_back(d);
        }
        for (int h : topo)
            if (!listed(h)) expected.push_back(h);
        ZUN_intArray order = ToIntArray({99});  // emptied first
        EXPECT_EQ(net.GetDecisionOrder(order), ZUN_OK);
        EXPECT_EQ(ToVector(order), expected);
        // Sorting a list with repeats and bad handles: each node once, in the order.
        std::vector<int> some, sortedByDecision, sortedByTopology;
        for (int k = 0; k < 8; ++k) some.push_back(random.Index(17) - 1);
        using Sorting = std::pair<std::vector<int>*, const std::vector<int>*>;
        for (const auto& [sorted, reference] : {Sorting{&sortedByDecision, &expected}, Sorting{&sortedByTopology, &topo}})
            for (int h : *reference)
                if (std::count(some.begin(), some.end(), h)) sorted->push_back(h);
        ZUN_intArray list = ToIntArray(some);
        EXPECT_EQ(net.SortByDecisionOrder(list), ZUN_OK);
        EXPECT_EQ(ToVector(list), sortedByDecision);
        list = ToIntArray(some);
        EXPECT_EQ(net.SortByTopologicalOrder(list), ZUN_OK);
        EXPECT_EQ(ToVector(list), sortedByTopology);

        // Cost arcs go forward in a random permutation, so they form no cycle.
        std::vector<int> rank(14);
        for (int h = 0; h < 14; ++h) rank[h] = h;
        for (int h = 13; h > 0; --h) std::swap(rank[h], rank[random.Index(h + 1)]);
        std::vector<std::vector<int>> costParents(14);
        std::vector<std::vector<bool>> reach(14, std::vector<bool>(14));
        for (int a = 0; a < 14; ++a)
            for (int b = 0; b < 14; ++b)
                if (rank[a] < rank[b] && random.Chance(0.2)) {
                    ASSERT_EQ(net.AddArc(a, b, ZUN_network::ARC_LAYER_COST), ZUN_OK);
                    costParents[b].push_back(a);
                    reach[a][b] = true;
                }
        std::vector<int> costOrder;
        std::function<void(int)> place = [&](int h) {
            if (std::count(costOrder.begin(), costOrder.end(), h)) return;
            for (int p : costParents[h]) place(p);
            costOrder.push_back(h);
        };
        for (int h = 0; h < 14; ++h) place(h);
        net.GetCostOrder(order);
        EXPECT_EQ(ToVector(order), costOrder);
        for (int k = 0; k < 14; ++k)  // Warshall closure of the cost arcs
            for (int a = 0; a < 14; ++a)
                for (int b = 0; b < 14; ++b) reach[a][b] = reach[a][b] || (reach[a][k] && reach[k][b]);
        for (int h = 0; h < 14; ++h) {
            ASSERT_EQ(net.GetCostDescendants(h, order), ZUN_OK);
            std::vector<int> want;
            for (int b = 0; b < 14; ++b)
                if (reach[h][b]) want.push_back(b);
            EXPECT_EQ(ToVector(order), want) << "node " << h;
        }
        EXPECT_EQ(net.GetCostDescendants(14, order), ZUN_OUT_OF_RANGE);
    }
}

TEST(Analysis, ChangeOrderOfParentsKeepsTheDistribution) {
    ZUN_network net;
    RandomNetworkOptions options;
    options.nodeCount = 6;
    options.maxParents = 4;
    options.maxStates = 3;
    int tried = 0;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        net.DeleteAllNodes();
        BuildRandomNetwork(net, options, seed);
        int child = -1;
        for (int h = 0; h < 6; ++h)
            if (net.GetNode(h)->GetParents().GetSize() >= 2) child = h;
        if (child < 0) continue;
        ++tried;
        const JointOracle before = JointOracleFromNetwork(net);
        std::vector<int> order = Parents(net, child);
        std::rotate(order.begin(), order.begin() + 1, order.end());
        net.PartialOrdering();
        ASSERT_EQ(net.ChangeOrderOfParents(child, ToIntArray(order)), ZUN_OK);
        EXPECT_EQ(Parents(net, child), order);
        EXPECT_TRUE(net.IsOrderValid());
        // Same joint probability for every assignment: the table followed its parents.
        const JointOracle after = JointOracleFromNetwork(net);
        std::map<int, int> assignment;
        for (int h = 0; h < 6; ++h) assignment[h] = 0;
        for (int h = 0; h < 6;) {
            EXPECT_DOUBLE_EQ(after.JointProbability(assignment), before.JointProbability(assignment));
            for (h = 0; h < 6 && ++assignment[h] == before.GetStateCount(h); ++h) assignment[h] = 0;
        }
        // Refusals leave the list alone.
        std::vector<int> bad = order;
        bad[0] = bad[1];
        EXPECT_EQ(net.ChangeOrderOfParents(child, ToIntArray(bad)), ZUN_OUT_OF_RANGE);
        bad.pop_back();
        EXPECT_EQ(net.ChangeOrderOfParents(child, ToIntArray(bad)), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(Parents(net, child), order);
    }
    EXPECT_GE(tried, 5);
    EXPECT_EQ(net.ChangeOrderOfParents(-1, ZUN_intArray()), ZUN_OUT_OF_RANGE);
}

TEST(Analysis, LongestPathAndLayering) {
    ZUN_network chain;
    AddNodes(chain, 4);
    EXPECT_EQ(chain.GetMaxPathLength(), 0);
    for (int h = 0; h < 3; ++h) chain.AddArc(h, h + 1);
    EXPECT_EQ(chain.GetMaxPathLength(), 3);

    std::vector<std::pair<int, int>> placement;
    EXPECT_FALSE(ZUN_network::TopologicalOrderFromArcs(2, {{0, 1}, {1, 0}}, placement));
    EXPECT_FALSE(ZUN_network::TopologicalOrderFromArcs(3, {{0, 1}, {1, 2}, {2, 0}}, placement));
    // 0 -> 2 <- 1, 2 -> 3, 0 -> 3, 4 alone.
    ASSERT_TRUE(ZUN_network::TopologicalOrderFromArcs(5, {{0, 2}, {1, 2}, {2, 3}, {0, 3}}, placement));
    EXPECT_EQ(placement, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {2, 0}, {0, 2}}));

    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        RandomNetworkOptions options;
        options.nodeCount = 15;
        BuildRandomNetwork(net, options, seed);
        const std::vector<int> depth = Depths(net);
        EXPECT_EQ(net.GetMaxPathLength(), *std::max_element(depth.begin(), depth.end()));
        std::vector<std::pair<int, int>> arcs;
        for (int c = 0; c < 15; ++c)
            for (int p : Parents(net, c)) arcs.emplace_back(p, c);
        ASSERT_TRUE(ZUN_network::TopologicalOrderFromArcs(15, arcs, placement));
        std::map<int, int> seen;  // nodes met so far per layer
        for (int h = 0; h < 15; ++h) EXPECT_EQ(placement[h], std::make_pair(depth[h], seen[depth[h]]++));
        // An arc from a node of depth 2 or more back to a root on its path closes a cycle.
        const auto deep = std::find_if(depth.begin(), depth.end(), [](int d) { return d >= 2; });
        if (deep == depth.end()) continue;
        const int c = static_cast<int>(deep - depth.begin());
        int p = Parents(net, c)[0];
        while (depth[p] > 0) p = Parents(net, p)[0];
        arcs.emplace_back(c, p);
        EXPECT_FALSE(ZUN_network::TopologicalOrderFromArcs(15, arcs, placement));
    }
}

TEST(Analysis, RingLayoutOfALearnedClassifier) {
    // Class node 0 with eight children (one ring of capacity 8, radius
    // 42 / sin(pi / 8) = 109.75 -> 109) and two unconnected nodes.
    ZUN_network net;
    AddNodes(net, 11);
    for (int h = 1; h <= 8; ++h) net.AddArc(0, h);
    EXPECT_EQ(net.LayoutLearnedNodes(0), ZUN_OK);
    // Before the shift: node j at (trunc(109 cos a), trunc(109 sin a * 48/72)),
    // a = 2 pi j / 8; the smallest x is -109, the smallest y -72, so every node
    // moves by (46 + 109, 34 + 72) = (155, 106). The two others: a grid of
    // ceil(sqrt(2)) = 2 columns, x = 84 k - 109, y = 4800 / 72 + 48 + 72 = 186.
    ExpectShapes(net, {{0, {155, 106, 72, 48}},
                       {1, {264, 106, 72, 48}},   // (109, 0)
                       {2, {232, 157, 72, 48}},   // (77.07, 51.38)
                       {3, {155, 178, 72, 48}},   // (0, 72.67)
                       {5, {46, 106, 72, 48}},    // (-109, 0)
                       {7, {155, 34, 72, 48}},    // (0, -72.67)
                       {9, {46, 292, 72, 48}},
                       {10, {130, 292, 72, 48}}});
    EXPECT_EQ(net.GetNode(0)->Header().ScreenAttributes().color, 0x80ffff);
    EXPECT_EQ(net.GetNode(10)->Header().ScreenAttributes().color, 0xffffff);
    EXPECT_EQ(net.LayoutLearnedNodes(11), ZUN_OUT_OF_RANGE);

    // 30 connected nodes: first capacity 12 wastes nothing (rings of 12 and
    // 18); radius 42 / sin(pi / 12) = 162.27 -> 162, then 246. Smallest x
    // -246, smallest y trunc(246 sin(280 deg) * 48 / 72) = -161.
    ZUN_network wide;
    AddNodes(wide, 31);
    for (int h = 1; h <= 30; ++h) wide.AddArc(0, h);
    wide.LayoutLearnedNodes(0);
    ExpectShapes(wide, {{0, {292, 195, 72, 48}},
                        {1, {292 + 162, 195, 72, 48}},
                        {10, {292, 195 - 108, 72, 48}},  // j = 9 of 12: (0, -108)
                        {13, {292 + 246, 195, 72, 48}},  // first of the outer ring
                        {22, {292 - 246, 195, 72, 48}}});  // j = 9 of 18
}

TEST(Analysis, GridLayout) {
    // Handles 0, 1, 3, 4 (2 deleted): 0 -> 1 -> 3, 0 -> 3, 4 alone; layers {0, 4}, {1}, {3}.
    ZUN_network net;
    AddNodes(net, 5);
    net.DeleteNode(2);
    for (auto arc : {std::pair{0, 1}, {1, 3}, {0, 3}}) net.AddArc(arc.first, arc.second);
    for (int h : {0, 1, 3, 4}) {
        net.GetNode(h)->Header().ScreenAttributes().width = h == 1 ? 80 : 60;
        net.GetNode(h)->Header().ScreenAttributes().height = 40;
    }
    // Cells 80 * 130% = 104 by 40 * 130% = 52; centre = cell + half box + 10.
    net.LayoutLearnedNodesInGrid(nullptr);
    ExpectShapes(net, {{0, {40, 30, 60, 40}}, {4, {40, 82, 60, 40}}, {1, {154, 30, 80, 40}}, {3, {248, 30, 60, 40}}});
    ZUN_gridLayoutParams params;
    params.SetDefaults();
    params.swapAxes = 1;
    net.LayoutLearnedNodesInGrid(&params);
    ExpectShapes(net, {{4, {144, 30, 60, 40}}, {3, {40, 134, 60, 40}}});
    params.swapAxes = 0, params.fixedSize = 1, params.spacing = 50, params.width = 100, params.height = 20;
    net.LayoutLearnedNodesInGrid(&params);
    ExpectShapes(net, {{3, {300 + 60, 20, 100, 20}}, {4, {60, 50, 100, 20}}});
}

namespace {

// What ProbEvidence must hand back unchanged: targets, evidence outcomes and
// which findings are propagated.
std::vector<int> EvidenceState(ZUN_network& net) {
    std::vector<int> state;
    for (int h : NodesOf(net)) {
        const ZUN_nodeVal& value = Value(net, h);
        state.insert(state.end(), {net.IsTarget(h), value.GetEvidence(),
                                   value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)});
    }
    return state;
}

// Stand-ins for the clustering computation: one that declines, one that
// answers a fixed number; both record the targets they were called with.
std::vector<int> g_targetsSeen;
double Declining(ZUN_network& net) {
    g_targetsSeen = Targets(net);
    return -1.0;
}
double Fixed(ZUN_network& net) {
    g_targetsSeen = Targets(net);
    return 0.125;
}

}  // namespace

TEST(Analysis, ProbEvidenceAgreesWithTheOracle) {
    ZUN_network empty;
    AddNodes(empty, 3);
    empty.AddArc(0, 1);
    for (bool chainRule : {false, true}) {
        double p = 0.0;
        EXPECT_EQ(empty.ProbEvidence(p, chainRule), ZUN_OK);
        EXPECT_DOUBLE_EQ(p, 1.0);
    }
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        RandomNetworkOptions options;
        options.nodeCount = 9;
        options.deterministicShare = seed % 3 == 0 ? 0.5 : 0.0;  // propagated evidence appears
        BuildRandomNetwork(net, options, seed);
        RandomEvidenceOptions evidenceOptions;
        evidenceOptions.observed = 1 + static_cast<int>(seed % 4);
        evidenceOptions.controlled = seed % 4 == 1 ? 1 : 0;
        ASSERT_EQ(ApplyEvidence(net, PickRandomEvidence(OracleModelFromNetwork(net), evidenceOptions, seed)), ZUN_OK);
        net.SetTarget(static_cast<int>(seed % 9), true);
        if (seed % 2 == 0) net.EnableRelevance(false);
        const bool relevance = net.IsRelevanceEnabled();
        const double expected = JointOracleFromNetwork(net).ProbabilityOfEvidence(EvidenceFromNetwork(net));
        const std::vector<int> before = EvidenceState(net);
        // The clustering path sets exactly the parents of the observed nodes
        // as targets; when it declines, the chain rule gives the answer.
        std::set<int> parentsOfObserved;
        for (int h = 0; h < 9; ++h)
            if (Value(net, h).HasFlags(ZUN_VALUE_EVIDENCE))
                for (int parent : net.GetNode(h)->GetParents()) parentsOfObserved.insert(parent);
        for (int path = 0; path < 3; ++path) {
            SCOPED_TRACE(path);
            if (path == 2) net.SetEvidenceProbabilityFunction(Declining);
            double p = -5.0;
            EXPECT_EQ(net.ProbEvidence(p, path == 1), ZUN_OK) << net.Logger().GetLastErrorMessage();
            EXPECT_NEAR(p, expected, 1e-12 * expected);
            EXPECT_EQ(EvidenceState(net), before);
            EXPECT_EQ(net.IsRelevanceEnabled(), relevance);
        }
        EXPECT_EQ(g_targetsSeen, std::vector<int>(parentsOfObserved.begin(), parentsOfObserved.end()));
        net.SetEvidenceProbabilityFunction(Fixed);
        double p = -5.0;
        EXPECT_EQ(net.ProbEvidence(p, false), ZUN_OK);
        EXPECT_EQ(p, 0.125);
    }
}

TEST(Analysis, ProbEvidenceRefusesDecisionNetworks) {
    for (int type : {ZUN_EQUATION, ZUN_TABLE, ZUN_LIST, ZUN_MAU}) {
        SCOPED_TRACE(type);
        ZUN_network net;
        AddNodes(net, 3);
        Value(net, 0).SetEvidence(1);
        Retype(net, 2, type);
        double p = 0.5;
        EXPECT_EQ(net.ProbEvidence(p, false), ZUN_WRONG_NODE_TYPE);
        EXPECT_EQ(net.ProbEvidence(p, true), ZUN_WRONG_NODE_TYPE);
        EXPECT_EQ(p, 0.5);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_WRONG_NODE_TYPE);
        EXPECT_NE(std::strstr(net.Logger().GetLastErrorMessage(), "N2"), nullptr);
    }
}

TEST(Analysis, AnnealedEntriesSearchTheNodesWithoutEvidenceInHandleOrder) {
    ZUN_network net;
    AddNodes(net, 3);
    Value(net, 0).SetEvidence(1);
    std::vector<std::pair<int, int>> assignment{{7, 7}};
    double first = 2.0, second = 3.0;
    ZUN_annealedMapTuning tuning;
    const auto nodesOf = [&] { return std::vector<int>{assignment[0].first, assignment.back().first}; };
    ASSERT_EQ(net.AnnealedMPE(assignment, first, second, tuning), ZUN_OK);
    ASSERT_EQ(assignment.size(), 2u);
    EXPECT_EQ(nodesOf(), (std::vector<int>{1, 2}));
    ASSERT_EQ(net.AnnealedMAP({2, 1}, assignment, first, second, tuning), ZUN_OK);
    ASSERT_EQ(assignment.size(), 2u);
    EXPECT_EQ(nodesOf(), (std::vector<int>{1, 2}));
    // A MAP node that is no node is refused and the results stay as they were.
    const std::vector<std::pair<int, int>> before = assignment;
    first = 2.0, second = 3.0;
    EXPECT_EQ(net.AnnealedMAP({1, 5}, assignment, first, second, tuning), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(assignment, before);
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(2.0, 3.0));
    EXPECT_EQ(Value(net, 0).GetEvidence(), 1);  // untouched by the search on its working copy
}
