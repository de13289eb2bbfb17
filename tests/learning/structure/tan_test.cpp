// Kruskal's spanning tree on hand graphs; TAN against a separate Chow-Liu
// (mutual information counted from the records, Prim's algorithm), its
// layout and checkpoints. Its refusals: naiveBayes_test.cpp.

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "core/status.h"
#include "learning/structure/spanningTree.h"
#include "learning/structure/tan.h"
#include "structure_data.h"
#include "support/pc_oracles.h"

namespace {

using Edges = std::vector<std::tuple<double, int, int>>;

Edges AsTuples(const std::vector<ZUN_mstEdge>& edges) {
    Edges out;
    for (const ZUN_mstEdge& e : edges) out.emplace_back(e.weight, e.a, e.b);
    return out;
}

TEST(SpanningTree, KruskalOnHandGraphs) {
    const struct {
        const char* name;
        std::vector<ZUN_mstEdge> edges;
        bool minimize;
        Edges expected;
    } cases[] = {
        {"empty", {}, false, {}},
        // Equal weights leave the queue by the larger a, then the larger b.
        {"ties", {{1.0, 0, 1}, {1.0, 0, 2}, {1.0, 1, 2}}, false, {{1.0, 1, 2}, {1.0, 0, 2}}},
        {"selfLoop", {{5.0, 3, 3}, {1.0, 3, 4}}, false, {{1.0, 3, 4}}},
        {"maximum", {{1.0, 10, 20}, {3.0, 20, 30}, {2.0, 10, 30}, {0.5, 40, 50}}, false,
         {{3.0, 20, 30}, {2.0, 10, 30}, {0.5, 40, 50}}},
        {"minimum", {{1.0, 10, 20}, {3.0, 20, 30}, {2.0, 10, 30}}, true, {{1.0, 10, 20}, {2.0, 10, 30}}},
    };
    for (const auto& c : cases) {
        std::vector<ZUN_mstEdge> edges = c.edges;
        std::vector<ZUN_mstEdge> result{{9.0, 9, 9}};
        ZUN_mst_kruskal kruskal;
        ZUN_mst& mst = kruskal;
        EXPECT_EQ(&mst.Run(result, edges, c.minimize), &result);
        EXPECT_EQ(AsTuples(result), c.expected) << c.name;
        for (size_t k = 0; k < edges.size(); ++k)
            EXPECT_EQ(edges[k].weight, c.minimize ? -c.edges[k].weight : c.edges[k].weight) << c.name;
    }
}

// ---- The Chow-Liu oracle ----

// N times the conditional mutual information of i and j given the class, in
// bits: the G2 statistic of the records over 2 ln 2.
double DirectCmi(const velom_test::SampledNetwork& s, int i, int j, int c) {
    return velom_test::GSquareStatistic(s.records, i, j, {c}) / (2.0 * std::log(2.0));
}

// Prim's algorithm for the maximum-weight tree over the non-class variables:
// the undirected edges {low, high} and the total weight.
std::pair<std::set<std::pair<int, int>>, double> PrimTree(const velom_test::SampledNetwork& s, int classIndex) {
    const int n = static_cast<int>(s.states.size());
    std::set<int> in = {classIndex == 0 ? 1 : 0};
    std::set<std::pair<int, int>> edges;
    double total = 0.0;
    while (static_cast<int>(in.size()) < n - 1) {
        double best = -1e300;
        std::pair<int, int> chosen{-1, -1};
        for (const int a : in)
            for (int b = 0; b < n; ++b) {
                if (b == classIndex || in.count(b)) continue;
                const double w = DirectCmi(s, a, b, classIndex);
                if (w > best) {
                    best = w;
                    chosen = {std::min(a, b), std::max(a, b)};
                }
            }
        edges.insert(chosen);
        in.insert(in.count(chosen.first) ? chosen.second : chosen.first);
        total += best;
    }
    return {edges, total};
}

TEST(Tan, TreeWeightArcsAndTablesAgreeWithChowLiuAndTheCounts) {
    for (std::uint64_t seed = 51; seed <= 56; ++seed) {
        const int nodes = 4 + static_cast<int>(seed % 4);
        const velom_test::SampledNetwork s = velom_test::SampleRandomNetwork(seed, nodes, 4000);
        const ZUN_dataset& data = s.data;
        const int classIndex = static_cast<int>(seed % static_cast<std::uint64_t>(nodes));
        ZUN_tan tan;
        tan.classVariableId = "V" + std::to_string(classIndex);
        tan.randSeed = static_cast<int>(seed);
        ZUN_network net;
        ASSERT_EQ(tan.Learn(data, net, nullptr, nullptr), 0) << net.Logger().GetLastErrorMessage();
        const std::string what = "seed " + std::to_string(seed);

        // Arcs: every other node has the class last; one root has it alone.
        std::set<std::pair<int, int>> treeEdges;
        int roots = 0;
        for (int v = 0; v < nodes; ++v) {
            const ZUN_intArray& parents = net.GetNode(v)->GetParents();
            if (v == classIndex) {
                EXPECT_EQ(parents.GetSize(), 0) << what;
                continue;
            }
            ASSERT_GE(parents.GetSize(), 1) << what;
            ASSERT_LE(parents.GetSize(), 2) << what;
            EXPECT_EQ(parents[parents.GetSize() - 1], classIndex) << what;
            if (parents.GetSize() == 1) ++roots;
            else treeEdges.insert({std::min(v, parents[0]), std::max(v, parents[0])});
        }
        EXPECT_EQ(roots, 1) << what;
        const auto [primEdges, primWeight] = PrimTree(s, classIndex);
        EXPECT_EQ(treeEdges, primEdges) << what;
        double weight = 0.0;
        for (const auto& [a, b] : treeEdges) weight += DirectCmi(s, a, b, classIndex);
        EXPECT_NEAR(weight, primWeight, 1e-9 * std::max(1.0, primWeight)) << what;
        std::vector<ZUN_mstEdge> edges;
        ZUN_dataset recoded(data);
        tan.ComputeMutualInformation(recoded, classIndex, edges);
        EXPECT_EQ(edges.size(), static_cast<size_t>((nodes - 1) * (nodes - 2)));
        for (const ZUN_mstEdge& e : edges)
            EXPECT_NEAR(e.weight, DirectCmi(s, e.a, e.b, classIndex), 1e-9 * std::max(1.0, std::fabs(e.weight)));

        ZUN_network again;
        ASSERT_EQ(tan.Learn(data, again, nullptr, nullptr), 0);
        EXPECT_EQ(velom_test::LearnedMasks(again), velom_test::LearnedMasks(net)) << what;
        // The nodes are laid out around the class node: where laying out a
        // copy again puts them, and apart.
        ZUN_network relaid(net);
        ASSERT_EQ(relaid.LayoutLearnedNodes(classIndex), 0);
        std::set<std::pair<int, int>> centres;
        for (int h = 0; h < nodes; ++h) {
            const ZUN_visualAttributes& screen = net.GetNode(h)->Header().ScreenAttributes();
            const ZUN_visualAttributes& moved = relaid.GetNode(h)->Header().ScreenAttributes();
            EXPECT_EQ(std::make_pair(moved.centerX, moved.centerY), std::make_pair(screen.centerX, screen.centerY));
            centres.emplace(screen.centerX, screen.centerY);
        }
        EXPECT_EQ(centres.size(), static_cast<size_t>(nodes)) << what;
    }
}

TEST(Tan, CheckpointsCancelAndTimeOutWithTheNodesMade) {
    const ZUN_dataset data = velom_test::SampleRandomNetwork(60, 5, 500).data;
    ZUN_tan tan;
    tan.classVariableId = "V2";
    tan.randSeed = 1;
    // Cancelled at the checkpoints after node creation, weights, tree and arcs.
    for (const int at : {1, 2, 3, 4}) {
        ZUN_network net;
        velom_test::CountingProgress cancelling(at);
        EXPECT_EQ(tan.Learn(data, net, &cancelling, nullptr), ZUN_CANCELLED) << at;
        EXPECT_EQ(cancelling.values, std::vector<double>(static_cast<size_t>(at), -1.0)) << at;
        EXPECT_EQ(net.GetNumberOfNodes(), 5);
        EXPECT_EQ(velom_test::ArcCount(net), at == 4 ? 7 : 0) << at;
    }
    // The clock steps by one second a reading: 2 - 0 > 1 at the second checkpoint.
    tan.maxSearchTime = 1;
    tan.clock = velom_test::SteppingClock;
    velom_test::steppingTime = 0;
    ZUN_network net;
    EXPECT_EQ(tan.Learn(data, net, nullptr, nullptr), ZUN_CANCELLED);
    EXPECT_EQ(velom_test::steppingTime, 3);
    EXPECT_EQ(net.GetNumberOfNodes(), 5);
}

}  // namespace
