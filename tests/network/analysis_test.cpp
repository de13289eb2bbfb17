// Whole-network analysis, arc reversal and marginalisation against the
// brute-force oracle and hand-worked numbers, and the oracles themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "support/ve_oracle.h"

using namespace network_test;
using namespace velom_test;

namespace {

// A CPT that reports another definition type, for the rules that read only the type.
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

// A stand-in for the clustering computation that declines, recording the targets it was called with.
std::vector<int> g_targetsSeen;
double Declining(ZUN_network& net) {
    g_targetsSeen = Targets(net);
    return -1.0;
}

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-9) << what << " " << i;
}

// Everything a refused or stopped operation, or ProbEvidence, must leave as
// it was; values: each node's evidence outcome and evidence/propagated flags.
struct NetworkState {
    std::map<int, std::vector<int>> parents;
    std::map<int, std::vector<double>> tables;
    std::map<int, int> types;
    std::map<int, std::pair<int, int>> values;
    OracleEvidence evidence;
    std::vector<int> targets;
    bool operator==(const NetworkState& o) const {
        return parents == o.parents && tables == o.tables && types == o.types && values == o.values &&
               evidence == o.evidence && targets == o.targets;
    }
};

NetworkState StateOf(ZUN_network& net) {
    NetworkState state;
    for (int h : NodesOf(net)) {
        state.parents[h] = Parents(net, h);
        state.types[h] = Def(net, h).GetType();
        if (Def(net, h).GetDefinition() != nullptr) state.tables[h] = Table(net, h);
        const ZUN_nodeVal& value = Value(net, h);
        state.values[h] = {value.GetEvidence(), value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)};
    }
    state.evidence = EvidenceFromNetwork(net);
    state.targets = Targets(net);
    return state;
}

// P(the kept nodes in each joint state), the other nodes summed out, by the
// oracle; the states of keep run like an odometer, the first fastest.
std::vector<double> MarginalJoint(ZUN_network& net, const std::vector<int>& keep) {
    const JointOracle oracle = JointOracleFromNetwork(net);
    std::map<int, int> states;
    for (int k : keep) states[k] = 0;
    std::vector<double> out;
    for (;;) {
        out.push_back(oracle.ProbabilityOfEvidence(OracleEvidence(states)));
        size_t i = 0;
        for (; i < keep.size() && ++states[keep[i]] == oracle.GetStateCount(keep[i]); ++i) states[keep[i]] = 0;
        if (i == keep.size()) return out;
    }
}

// Whether b can be reached from a along a directed path other than the arc a -> b.
bool HasLongerPath(const ZUN_network& net, int a, int b) {
    const std::vector<std::vector<bool>> reach = Reachability(ParentLists(net));
    for (int c : net.GetNode(a)->GetChildren())
        if (c != b && reach[c][b]) return true;
    return false;
}

void BuildWithEvidence(ZUN_network& net, int nodeCount, std::uint64_t seed) {
    BuildRandomNetwork(net, RandomNetworkOptions{nodeCount, 2}, seed);  // at most 2 parents
    const RandomEvidenceOptions evidence{1 + static_cast<int>(seed % 2)};  // observed nodes
    ASSERT_EQ(ApplyEvidence(net, PickRandomEvidence(OracleModelFromNetwork(net), evidence, seed)), ZUN_OK);
    OracleRandom random(seed * 7 + 1);
    const std::vector<int> nodes = NodesOf(net);
    ASSERT_EQ(net.SetTarget(nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))], true), ZUN_OK);
}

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

void ExpectAssignment(const OracleAssignment& found, const std::map<int, int>& states, double p, double runnerUp) {
    EXPECT_EQ(found.states, states);
    EXPECT_NEAR(found.probability, p, 1e-15);
    if (runnerUp >= 0) {
        EXPECT_NEAR(found.runnerUpProbability, runnerUp, 1e-15);
    }
}

void ExpectSameResult(const OracleResult& expected, const OracleResult& actual, double tolerance) {
    EXPECT_NEAR(actual.probabilityOfEvidence / expected.probabilityOfEvidence, 1.0, tolerance);
    EXPECT_TRUE(PosteriorsNear(expected.posteriors, actual.posteriors, tolerance));
}

}  // namespace

TEST(Analysis, DecisionAndCostOrdersOnRandomDags) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildRandomNetwork(net, RandomNetworkOptions{14}, seed);  // 14 nodes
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
        std::vector<int> rank = NodesOf(net);
        for (int h = 13; h > 0; --h) std::swap(rank[h], rank[random.Index(h + 1)]);
        std::vector<std::vector<int>> costParents(14);
        for (int a = 0; a < 14; ++a)
            for (int b = 0; b < 14; ++b)
                if (rank[a] < rank[b] && random.Chance(0.2)) {
                    ASSERT_EQ(net.AddArc(a, b, ZUN_network::ARC_LAYER_COST), ZUN_OK);
                    costParents[b].push_back(a);
                }
        net.GetCostOrder(order);
        EXPECT_EQ(ToVector(order), DepthFirstOrder(costParents, NodesOf(net)));
        const std::vector<std::vector<bool>> reach = Reachability(costParents);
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

TEST(Analysis, LongestPathAndLayering) {
    ZUN_network chain;
    AddNodes(chain, 4);
    EXPECT_EQ(chain.GetMaxPathLength(), 0);
    for (int h = 0; h < 3; ++h) chain.AddArc(h, h + 1);
    EXPECT_EQ(chain.GetMaxPathLength(), 3);

    std::vector<std::pair<int, int>> placement;
    // 0 -> 2 <- 1, 2 -> 3, 0 -> 3, 4 alone.
    ASSERT_TRUE(ZUN_network::TopologicalOrderFromArcs(5, {{0, 2}, {1, 2}, {2, 3}, {0, 3}}, placement));
    EXPECT_EQ(placement, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {2, 0}, {0, 2}}));
    // A repeated pair, in either direction, a loop and a node out of range are refused.
    for (const auto& bad : {std::pair{0, 2}, {2, 0}, {1, 1}, {5, 0}, {-1, 0}}) {
        const std::vector<std::pair<int, int>> arcs = {{0, 2}, bad};
        EXPECT_FALSE(ZUN_network::TopologicalOrderFromArcs(5, arcs, placement)) << bad.first << " " << bad.second;
    }

    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildRandomNetwork(net, RandomNetworkOptions{15}, seed);  // 15 nodes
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
        const RandomEvidenceOptions evidenceOptions{1 + static_cast<int>(seed % 4), 0, seed % 4 == 1 ? 1 : 0};
        ASSERT_EQ(ApplyEvidence(net, PickRandomEvidence(OracleModelFromNetwork(net), evidenceOptions, seed)), ZUN_OK);
        net.SetTarget(static_cast<int>(seed % 9), true);
        if (seed % 2 == 0) net.EnableRelevance(false);
        const bool relevance = net.IsRelevanceEnabled();
        const double expected = JointOracleFromNetwork(net).ProbabilityOfEvidence(EvidenceFromNetwork(net));
        const NetworkState before = StateOf(net);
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
            EXPECT_TRUE(StateOf(net) == before);
            EXPECT_EQ(net.IsRelevanceEnabled(), relevance);
        }
        EXPECT_EQ(g_targetsSeen, std::vector<int>(parentsOfObserved.begin(), parentsOfObserved.end()));
        net.SetEvidenceProbabilityFunction([](ZUN_network&) { return 0.125; });
        double p = -5.0;
        EXPECT_EQ(net.ProbEvidence(p, false), ZUN_OK);
        EXPECT_EQ(p, 0.125);
    }
}

TEST(ArcReversal, RandomNetworksKeepTheJoint) {
    int reversed = 0, refused = 0;
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildWithEvidence(net, 5, seed);
        OracleRandom random(seed);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::pair<int, int>> arcs;
            for (int h : NodesOf(net))
                for (int child : Children(net, h)) arcs.emplace_back(h, child);
            if (arcs.empty()) break;
            const auto [a, b] = arcs[static_cast<size_t>(random.Index(static_cast<int>(arcs.size())))];
            const NetworkState before = StateOf(net);
            const std::vector<int> keys = NodesOf(net);
            const std::vector<double> jointBefore = MarginalJoint(net, keys);
            if (HasLongerPath(net, a, b)) {
                EXPECT_EQ(net.ReverseArc(a, b), ZUN_CYCLE);
                EXPECT_TRUE(before == StateOf(net));
                ++refused;
                continue;
            }
            ASSERT_EQ(net.ReverseArc(a, b), ZUN_OK);
            ++reversed;
            // b: its parents without a, then a's it lacked; a: its own, then
            // b's others it lacked, then b.
            std::vector<int> parentsOfB, parentsOfA = before.parents.at(a);
            for (int p : before.parents.at(b))
                if (p != a) parentsOfB.push_back(p);
            for (int p : before.parents.at(a))
                if (!std::count(parentsOfB.begin(), parentsOfB.end(), p)) parentsOfB.push_back(p);
            for (int p : before.parents.at(b))
                if (p != a && !std::count(parentsOfA.begin(), parentsOfA.end(), p)) parentsOfA.push_back(p);
            parentsOfA.push_back(b);
            EXPECT_EQ(Parents(net, a), parentsOfA);
            EXPECT_EQ(Parents(net, b), parentsOfB);
            for (int h : keys) {
                if (h != a && h != b) {
                    EXPECT_EQ(Parents(net, h), before.parents.at(h));
                }
            }
            ExpectNear(jointBefore, MarginalJoint(net, keys), "joint");
            EXPECT_TRUE(before.evidence == EvidenceFromNetwork(net));
            EXPECT_EQ(Targets(net), before.targets);
        }
    }
    EXPECT_GT(reversed, 20);
    EXPECT_GT(refused, 0);
}

TEST(Marginalization, RandomNetworksKeepTheJoint) {
    for (std::uint64_t seed = 101; seed <= 125; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildWithEvidence(net, 6, seed);
        OracleRandom random(seed);
        const std::vector<int> nodes = NodesOf(net);
        // The node with most children, so that several reversals are sequenced.
        int h = nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))];
        for (int n : nodes)
            if (net.GetNode(n)->GetChildren().GetSize() > net.GetNode(h)->GetChildren().GetSize()) h = n;
        std::vector<int> keep;
        for (int n : nodes)
            if (n != h) keep.push_back(n);
        const std::vector<double> jointBefore = MarginalJoint(net, keep);
        OracleEvidence evidence = EvidenceFromNetwork(net);
        evidence.states.erase(h);
        std::vector<int> targets = Targets(net);
        targets.erase(std::remove(targets.begin(), targets.end(), h), targets.end());

        ASSERT_EQ(net.MarginalizeNode(h), ZUN_OK);
        EXPECT_EQ(NodesOf(net), keep);
        EXPECT_EQ(net.GetNumberOfNodes(), static_cast<int>(keep.size()));
        ExpectNear(jointBefore, MarginalJoint(net, keep), "joint");
        EXPECT_TRUE(evidence == EvidenceFromNetwork(net));
        EXPECT_EQ(Targets(net), targets);
        EXPECT_EQ(net.GetTargetCount(), static_cast<int>(targets.size()));
    }
}

TEST(Marginalization, ChildrenOfOtherTypes) {
    // A -> B -> N with N noisy-MAX: N becomes a CPT child of A.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3, {}, {0.2, 0.5, 0.3}), b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.4, 0.6, 0.25, 0.75});
    const int n = net.AddNode(ZUN_NOISY_MAX, "N");
    ASSERT_EQ(net.AddArc(b, n), ZUN_OK);
    const std::vector<double> tableN = Table(net, n);  // P(N | B) of the noisy-MAX parameters
    ASSERT_EQ(tableN.size(), 4u);
    ASSERT_EQ(net.MarginalizeNode(b), ZUN_OK);
    EXPECT_EQ(Def(net, n).GetType(), ZUN_CPT);
    EXPECT_EQ(Parents(net, n), std::vector<int>{a});
    std::vector<double> expected;
    for (double pB0 : {0.9, 0.4, 0.25})
        for (int k = 0; k < 2; ++k) expected.push_back(pB0 * tableN[k] + (1 - pB0) * tableN[2 + k]);
    ExpectNear(expected, Table(net, n), "P(N | A)");

    // A utility child has no conditional table: refused, nothing changed.
    ZUN_network id;
    const int p = AddCpt(id, "P"), q = AddCpt(id, "Q", 2, {p});
    const int u = id.AddNode(ZUN_TABLE, "U");
    ASSERT_TRUE(AllOk({id.AddArc(q, u), Value(id, p).SetEvidence(1)}));
    const NetworkState before = StateOf(id);
    EXPECT_EQ(id.MarginalizeNode(q), ZUN_WRONG_NODE_TYPE);
    EXPECT_EQ(id.GetNumberOfNodes(), 3);
    EXPECT_TRUE(before == StateOf(id));
}

TEST(Oracles, HandWorkedChainWithEveryEvidenceKindMpeAndMap) {
    Chain chain;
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
    const VeOracle ve = VeOracleFromNetwork(chain.net);
    EXPECT_EQ(ve.EliminationOrder({{{c, 1}}}), (std::vector<int>{a, b}));
    EXPECT_EQ(ve.LargestFactorSize({{{c, 1}}}), 4.0);

    const JointOracle oracle = JointOracleFromNetwork(chain.net);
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
