// Patterns: orientation of the patterns of random DAGs (skeleton and
// v-structures kept), the hand cases of the orientation rules, and the
// conversion to and from networks.
#include <tuple>

#include "core/status.h"
#include "learning/data/dataset_text.h"
#include "learning/structure/pattern.h"
#include "network/nodeDef.h"
#include "pc_data.h"
#include "structure_data.h"
#include "support/structure_oracles.h"

namespace {

using velom_test::Cells;
using velom_test::MakePattern;

// The v-structures (a, c, b) of a fully directed pattern.
std::vector<std::tuple<int, int, int>> VStructures(const ZUN_pattern& p) {
    // Converts the helper's VStructure records to (a, c, b) tuples, so that whole lists can be
    // compared with EXPECT_EQ in the order the helper gives.
    std::vector<std::tuple<int, int, int>> out;
    for (const velom_test::VStructure& v : velom_test::VStructures(velom_test::PatternArcs(p)))
        out.emplace_back(v.a, v.c, v.b);
    return out;
}

TEST(Pattern, OrientingThePatternOfARandomDagKeepsItsEquivalenceClass) {
    velom_test::OracleRandom random(314);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = random.Between(2, 8);
        const velom_test::ArcMatrix arcs = velom_test::RandomDag(n, n - 1, static_cast<std::uint64_t>(trial) + 1);
        // Its pattern: the skeleton, the v-structures directed, the rest undirected.
        ZUN_pattern dag, pattern;
        // Cell codes, as Print shows: 0 none, 1 undirected, 2 directed. The dag holds each arc a
        // -> b as cell (a, b) = 2, and the pattern holds it as 1 in both directions.
        dag.SetSize(n);
        pattern.SetSize(n);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (arcs[static_cast<size_t>(a)][static_cast<size_t>(b)]) {
                    dag.SetEdge(a, b, 2);
                    pattern.SetEdge(a, b, 1);
                    pattern.SetEdge(b, a, 1);
                }
        ASSERT_TRUE(dag.IsDAG());
        const auto v = VStructures(dag);
        // Each v-structure a -> c <- b is written back as directed, with the reverse cells
        // cleared, so only the edges outside v-structures stay undirected.
        for (const auto& [a, c, b] : v) {
            pattern.SetEdge(a, c, 2);
            pattern.SetEdge(c, a, 0);
            pattern.SetEdge(b, c, 2);
            pattern.SetEdge(c, b, 0);
        }
        ZUN_pattern out;
        ASSERT_EQ(ZUN_pattern::Orient(pattern, out), 0) << trial;
        EXPECT_TRUE(out.IsDAG()) << trial;
        // Orienting may direct the undirected edges either way, but it must add no v-structure and
        // drop none, and it must keep the skeleton.
        EXPECT_EQ(VStructures(out), v) << trial;
        const velom_test::ArcMatrix skeleton = velom_test::Skeleton(velom_test::PatternArcs(dag));
        EXPECT_EQ(velom_test::Skeleton(velom_test::PatternArcs(out)), skeleton) << trial;
        // Passing one object as both input and output checks that an in-place Orient gives the
        // same cells as orienting into a separate pattern.
        ZUN_pattern same = pattern;
        ASSERT_EQ(ZUN_pattern::Orient(same, same), 0);
        EXPECT_EQ(Cells(same), Cells(out)) << trial;
    }
}

TEST(Pattern, HandCasesOfTheOrientation) {
    const struct {
        const char* name;
        int n;
        std::vector<std::tuple<int, int, int>> cells;
        // The expected list holds only cells equal to 2, so every other cell, including the
        // reverse of each arc, must end as 0; in "single" the pair 0 - 1 becomes 1 -> 0 with cell
        // (0, 1) cleared.
        std::vector<std::tuple<int, int, int>> expected;  // the directed cells of the result
    } cases[] = {
        {"single", 2, {{0, 1, 1}, {1, 0, 1}}, {{1, 0, 2}}},
        {"chain", 3, {{0, 1, 1}, {1, 0, 1}, {1, 2, 1}, {2, 1, 1}}, {{2, 1, 2}, {1, 0, 2}}},
        {"withArc", 3, {{0, 1, 1}, {1, 0, 1}, {1, 2, 1}, {2, 1, 1}, {2, 0, 2}}, {{2, 0, 2}, {1, 0, 2}, {2, 1, 2}}},
        // Bidirected: both nodes in layer 0, rank 0 before rank 1.
        {"bidirected", 2, {{0, 1, 2}, {1, 0, 2}}, {{0, 1, 2}}},
        // Layers {1, 2}, {0}: node 1 ranks first, so the pair becomes 1 -> 0.
        {"bidirectedUnder", 3, {{2, 0, 2}, {0, 1, 2}, {1, 0, 2}}, {{2, 0, 2}, {1, 0, 2}}},
    };
    for (const auto& c : cases) {
        const ZUN_pattern in = MakePattern(c.n, c.cells);
        ZUN_pattern out;
        ASSERT_EQ(ZUN_pattern::Orient(in, out), 0) << c.name;
        EXPECT_EQ(Cells(out), Cells(MakePattern(c.n, c.expected))) << c.name;
        EXPECT_TRUE(out.IsDAG()) << c.name;
    }

    // A directed 3-cycle 0 -> 1 -> 2 -> 0 cannot be oriented; Orient reports ZUN_CYCLE, and every
    // node has a directed path back to itself.
    const ZUN_pattern cycle = MakePattern(3, {{0, 1, 2}, {1, 2, 2}, {2, 0, 2}});
    EXPECT_TRUE(cycle.HasCycle());
    EXPECT_FALSE(cycle.IsDAG());
    ZUN_pattern out;
    EXPECT_EQ(ZUN_pattern::Orient(cycle, out), ZUN_CYCLE);
    for (int a = 0; a < 3; ++a) EXPECT_TRUE(cycle.HasDirectedPath(a, a));
    // A bidirected pair is no path.
    EXPECT_FALSE(MakePattern(2, {{0, 1, 2}, {1, 0, 2}}).HasDirectedPath(0, 1));

    // A default-constructed pattern counts as a DAG with no cycle.
    const ZUN_pattern empty;
    EXPECT_TRUE(empty.IsDAG());
    EXPECT_FALSE(empty.HasCycle());
}

// The network a pattern makes has the arcs of the orientation written from
// the rule in tests/support: the hand case 0 - 1, 0 <-> 2, 1 -> 2 (a
// bidirected pair placed by the layers) and random 5-node patterns of every
// kind of pair, cyclic ones refused with the pattern unchanged.
TEST(Pattern, MakeNetworkOrientsAsTheLayersSay) {
    // Two records of five binary variables, one variable per pattern node, so MakeNetwork has a
    // column for each node.
    const ZUN_dataset data = velom_test::DiscreteDataset({{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}}, {2, 2, 2, 2, 2});
    // Turns oriented cells into parent bitmasks. For i < j, cell (i, j) = 2 sets bit i of
    // masks[j], and it is checked before (j, i). In the hand case, {2, 0, 3} means 1 -> 0, 0 -> 2
    // and 1 -> 2.
    const auto masksOf = [](const velom_test::PatternCells& cells) {
        velom_test::ParentMasks masks(cells.size(), 0);
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j) {
                if (cells[i][j] == 2) {
                    masks[j] |= 1u << i;
                } else if (cells[j][i] == 2) {
                    masks[i] |= 1u << j;
                }
            }
        return masks;
    };
    ZUN_pattern hand = MakePattern(3, {{0, 1, 1}, {1, 0, 1}, {0, 2, 2}, {2, 0, 2}, {1, 2, 2}});
    ZUN_network handNet;
    ASSERT_TRUE(hand.MakeNetwork(data, handNet));
    EXPECT_EQ(velom_test::LearnedMasks(handNet), (velom_test::ParentMasks{2u, 0u, 3u}));

    // Pair kinds (cell i j, cell j i): none, undirected, either arc, bidirected, mixed.
    const int kinds[][2] = {{0, 0}, {1, 1}, {2, 0}, {0, 2}, {2, 2}, {1, 2}};
    velom_test::OracleRandom random(122);
    int refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        ZUN_pattern pattern;
        pattern.SetSize(5);
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j) {
                // Each of the 10 pairs of the 5 nodes draws one of the six kinds, so a trial can
                // mix bidirected, mixed and undirected pairs and may contain a directed cycle.
                const int* kind = kinds[random.Index(6)];
                pattern.SetEdge(i, j, kind[0]);
                pattern.SetEdge(j, i, kind[1]);
            }
        const velom_test::PatternCells before = Cells(pattern);
        velom_test::PatternCells expected;
        // The oracle in tests/support returns whether the cells can be oriented and, if so, fills
        // expected with the result.
        const bool oriented = velom_test::OrientPatternCells(before, expected);
        ZUN_network net;
        ASSERT_EQ(pattern.MakeNetwork(data, net), oriented) << trial;
        if (!oriented) {
            ++refused;
            // A refused pattern must keep every cell as it was before the call.
            EXPECT_EQ(Cells(pattern), before) << trial;
            continue;
        }
        // On success, MakeNetwork leaves the oriented cells in the pattern itself, and the
        // network's parents match them.
        EXPECT_EQ(Cells(pattern), expected) << trial;
        EXPECT_EQ(velom_test::LearnedMasks(net), masksOf(expected)) << trial;
    }
    // At least one refusal and fewer than 300 of 400 show that both branches ran with this seed.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 300);
}

TEST(Pattern, NeighboursPrintAndNetworks) {
    const ZUN_pattern p = MakePattern(4, {{0, 1, 1}, {1, 0, 1}, {0, 2, 2}, {3, 0, 2}, {2, 3, 0}});
    // The list starts non-empty, so the three getters must replace its contents, not append to
    // them. Node 1, joined to 0 by an undirected edge, is adjacent but neither a parent nor a
    // child.
    std::vector<int> list{9};
    p.GetAdjacent(0, list);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    p.GetParents(0, list);
    EXPECT_EQ(list, (std::vector<int>{3}));
    p.GetChildren(0, list);
    EXPECT_EQ(list, (std::vector<int>{2}));
    EXPECT_TRUE(p.HasParents(0));
    EXPECT_FALSE(p.HasParents(1));
    EXPECT_FALSE(p.HasChildren(2));
    testing::internal::CaptureStdout();
    MakePattern(2, {{0, 1, 2}}).Print();
    // Print writes the code legend, then one row of cells per node: row 0 is "0 2" for the arc 0
    // -> 1, and row 1 is all zeros.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "None: 0\nUndirected: 1\nDirected: 2\n0 2\n0 0\n");

    // One discrete variable makes every node a CPT node; ids repaired with 'x',
    // names unrepaired; integer cells without state names give x0 .. x<max>.
    ZUN_dataset data = velom_test::DiscreteDataset({{0, 1, 0}, {1, 0, 2}}, {2, 2, 3});
    data.SetVariableId(0, "1st");
    data.SetStateNames(1, {"lo w", "high"});
    data.ReplaceWithFloatColumn(2, std::numeric_limits<float>::quiet_NaN(), {0.5f, 1.5f});
    data.AddIntVariable("I", -1);
    data.SetIntValue(3, 0, 0);
    data.SetIntValue(3, 1, 4);
    // The undirected pair 0 - 1 is oriented as 1 -> 0 and the arc 3 -> 2 is kept, giving masks {2,
    // 0, 8, 0}: node 0 has parent 1 and node 2 has parent 3.
    ZUN_pattern chain = MakePattern(4, {{0, 1, 1}, {1, 0, 1}, {3, 2, 2}});
    ZUN_network net;
    ASSERT_TRUE(chain.MakeNetwork(data, net));
    EXPECT_TRUE(chain.IsDAG());  // oriented in place
    EXPECT_EQ(chain.GetEdge(1, 0), 2);
    const struct {
        const char* id;
        const char* name;
        std::vector<std::string> outcomes;
    } nodes[] = {{"x1st", "1st", {"s0", "s1"}},
                 {"V1", "V1", {"lo_w", "high"}},
                 {"V2", "V2", {}},
                 {"I", "I", {"x0", "x1", "x2", "x3", "x4"}}};
    for (int h = 0; h < 4; ++h) {
        const ZUN_node& node = *net.GetNode(h);
        EXPECT_STREQ(node.GetId(), nodes[h].id);
        EXPECT_STREQ(node.GetName(), nodes[h].name);
        EXPECT_EQ(node.GetDefinition()->GetType(), ZUN_CPT);
        if (!nodes[h].outcomes.empty()) {
            EXPECT_EQ(dataset_test::Outcomes(net, h), nodes[h].outcomes) << h;
        }
    }
    EXPECT_EQ(velom_test::LearnedMasks(net), (velom_test::ParentMasks{2u, 0u, 8u, 0u}));
    ZUN_pattern back;
    // FromNetwork reads the arcs back from the network, and they must equal the pattern that
    // MakeNetwork oriented in place.
    back.FromNetwork(net);
    EXPECT_EQ(Cells(back), Cells(chain));

    // All continuous: equation nodes (refused where this build has none).
    ZUN_dataset floats;
    floats.AddFloatVariable("a b", std::numeric_limits<float>::quiet_NaN());
    floats.AddFloatVariable("c", std::numeric_limits<float>::quiet_NaN());
    ZUN_pattern two = MakePattern(2, {});
    ZUN_network continuous;
    if (two.MakeNetwork(floats, continuous)) {
        EXPECT_EQ(continuous.GetNode(0)->GetDefinition()->GetType(), ZUN_EQUATION);
        EXPECT_STREQ(continuous.GetNode(0)->GetId(), "a_b");
    } else {
        EXPECT_EQ(continuous.Logger().GetLastErrorCode(), ZUN_WRONG_NODE_TYPE);
    }
    // A repaired id that clashes, or too few variables: false.
    ZUN_dataset clashing = velom_test::DiscreteDataset({{0, 1}, {1, 0}}, {2, 2});
    clashing.SetVariableId(0, "a b");
    clashing.SetVariableId(1, "a_b");
    ZUN_network clash;
    // Both ids repair to "a_b", so the second node fails. The first node has already been added
    // and stays, which leaves one node.
    EXPECT_FALSE(two.MakeNetwork(clashing, clash));
    EXPECT_EQ(clash.GetNumberOfNodes(), 1);
    ZUN_network small;
    ZUN_pattern three = MakePattern(3, {});
    // Three pattern nodes but only two variables in floats: refused before any node is made.
    EXPECT_FALSE(three.MakeNetwork(floats, small));
    EXPECT_EQ(small.GetNumberOfNodes(), 0);
    ZUN_network none;
    // The directed cycle is refused with no nodes made and the pattern's cells unchanged.
    ZUN_pattern looped = MakePattern(3, {{0, 1, 2}, {1, 2, 2}, {2, 0, 2}});
    const std::vector<std::vector<int>> before = Cells(looped);
    EXPECT_FALSE(looped.MakeNetwork(data, none));
    EXPECT_EQ(none.GetNumberOfNodes(), 0);
    EXPECT_EQ(Cells(looped), before);
}

}  // namespace
