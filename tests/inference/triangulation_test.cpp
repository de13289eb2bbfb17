// Triangulation and join-tree construction on hand-worked graphs: the
// elimination orders of every heuristic and scan direction, the cliques,
// their links and family assignment, the clique-size and table-size limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::JoinTreeIsValid;
using jointree_test::Members;
using jointree_test::Separator;
using Groups = std::vector<std::vector<int>>;

// The whole network as one reduced network (records in handle order, no
// pruning) and its join tree, built with the given limit.
struct Triangulated {
    Triangulated(ZUN_network& net, std::uint64_t limit) : model(&rnet, nullptr), tree(model) {
        EXPECT_EQ(0, rnet.Build(net, false, false));
        built = tree.BuildCliques(limit);
    }
    ZUN_rnet rnet;
    ZUN_jtModel model;
    ZUN_joinTree tree;
    bool built = false;
};

std::unique_ptr<Triangulated> Triangulate(ZUN_network& net, int heuristic, std::uint64_t limit = 0) {
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", std::to_string(heuristic).c_str());
    return std::make_unique<Triangulated>(net, limit);
}

// The elimination order cut into one group per clique (creation order): the
// node whose elimination made the clique, then the neighbours eliminated with
// it (ascending, since their order is the neighbour lists' business).
Groups EliminationGroups(const ZUN_joinTree& tree) {
    Groups groups;
    const ZUN_intArray& order = tree.GetEliminationOrder();
    int position = 0;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        const int size = c.memberCount - c.separatorCount;
        std::vector<int> group(order.begin() + position, order.begin() + position + size);
        position += size;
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
    struct Case {
        int heuristic;
        Groups chordedCycle;
        Groups bipartite;
    };
    // Hand-worked: after the simplicial children, rule 1 takes the lightest
    // node, rule 2 the least fill-in (then the lightest), rule 3 the lightest
    // (then the least fill-in); ties go to the first node in scan order, which
    // runs downwards for negative values. Simplicial passes always scan upwards.
    const std::vector<Case> cases = {
        {0, {{6}, {7}, {0}, {2}, {4}, {5, 1, 3}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {1, {{6}, {7}, {0}, {2}, {4}, {5, 1, 3}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {2, {{6}, {7}, {1}, {2}, {0}, {3, 4, 5}}, {{5}, {6}, {1}, {3}, {4, 0, 2}}},
        {3, {{6}, {7}, {1}, {2}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {-1, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
        {-2, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {4}, {1}, {2, 0, 3}}},
        {-3, {{6}, {7}, {2}, {1}, {0}, {3, 4, 5}}, {{5}, {6}, {0}, {1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ZUN_TRIANG_HEUR " + std::to_string(c.heuristic));
        for (const auto& [build, groups] :
             {std::make_pair(BuildChordedCycle, c.chordedCycle), std::make_pair(BuildBipartite, c.bipartite)}) {
            ZUN_network net;
            build(net);
            auto t = Triangulate(net, c.heuristic);
            ASSERT_TRUE(t->built);
            EXPECT_EQ(groups, EliminationGroups(t->tree));
            t->tree.AssignNodesToCliques();
            EXPECT_TRUE(JoinTreeIsValid(t->tree));
        }
    }
}

TEST(Triangulation, CliquesLinksAndFamilies) {
    ZUN_network net;
    BuildBipartite(net);
    auto t = Triangulate(net, 1);
    ASSERT_TRUE(t->built);
    ZUN_joinTree& tree = t->tree;
    // Creation order: {2,3,5} (2*5*2), {2,4,6} (2*5*2), {0,1,3,4} (16), {1,2,3,4} (40).
    ASSERT_EQ(4, tree.GetNumberOfCliques());
    const std::vector<std::vector<int>> members = {{2, 3, 5}, {2, 4, 6}, {0, 1, 3, 4}, {1, 2, 3, 4}};
    const std::vector<std::vector<int>> separators = {{2, 3}, {2, 4}, {1, 3, 4}, {}};
    const std::vector<std::int64_t> sizes = {20, 20, 16, 40};
    ZUN_clique* created[4];
    for (int k = 0; k < 4; ++k) {
        created[k] = tree.GetClique(k);
        EXPECT_EQ(members[static_cast<std::size_t>(k)], Members(*created[k]));
        EXPECT_EQ(separators[static_cast<std::size_t>(k)], Separator(*created[k]));
        EXPECT_EQ(sizes[static_cast<std::size_t>(k)], created[k]->tableSize);
        // Each clique hangs under the first later clique holding its separator.
        EXPECT_EQ(k < 3 ? tree.GetClique(3) : nullptr, created[k]->parent);
    }
    EXPECT_EQ(96, tree.GetTotalTableSize());

    tree.AssignNodesToCliques();
    EXPECT_EQ(created[3], tree.GetRoot());
    EXPECT_EQ(created[2], tree.GetClique(0));  // sorted by (table size, member count)
    EXPECT_EQ(created[3], tree.GetClique(3));
    // Families go to the first sorted clique holding them.
    const Groups assigned = {{5}, {6}, {0, 1, 3, 4}, {2}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(assigned[static_cast<std::size_t>(k)],
                  std::vector<int>(created[k]->assigned.begin(), created[k]->assigned.end()));
    EXPECT_TRUE(JoinTreeIsValid(tree));
}

TEST(Triangulation, ObservedNodesCountOneState) {
    // Evidence on node 2 of the bipartite graph: 1, 3 and 4 now weigh 4 and
    // lead rule 1 where 0 (16) led before.
    ZUN_network net;
    BuildBipartite(net);
    ASSERT_EQ(0, net.GetNode(2)->GetValue()->SetEvidence(1));
    auto t = Triangulate(net, 1);
    ASSERT_TRUE(t->built);
    EXPECT_EQ((Groups{{5}, {6}, {1}, {3}, {4, 0, 2}}), EliminationGroups(t->tree));
    // {5,2,3}: 2*1*2, {6,2,4}: 4, {1,0,2}: 4, {3,0,2}: 4, {4,0,2}: 4.
    EXPECT_EQ(20, t->tree.GetTotalTableSize());
    t->tree.AssignNodesToCliques();
    EXPECT_TRUE(JoinTreeIsValid(t->tree));
}

TEST(Triangulation, HeuristicsWithoutRule) {
    // A chordal moral graph is finished by simplicial passes alone, whatever
    // the heuristic; a cycle needs a rule, so 4, 7 and -5 fail on it.
    for (int heuristic : {4, 7, -5}) {
        ZUN_network chordal;
        BuildCptNetwork(chordal, {2, 3, 2, 2, 3}, {{}, {0}, {0, 1}, {2}, {2, 3}});
        auto c = Triangulate(chordal, heuristic);
        EXPECT_TRUE(c->built) << heuristic;
        c->tree.AssignNodesToCliques();
        EXPECT_TRUE(JoinTreeIsValid(c->tree));

        ZUN_network cycle;
        BuildChordedCycle(cycle);
        EXPECT_FALSE(Triangulate(cycle, heuristic)->built) << heuristic;
    }
}

// Nodes 0 .. m-1 pairwise married by one two-parent child per pair: once the
// children are gone the moral graph is the complete graph on m nodes.
void BuildComplete(ZUN_network& net, int m) {
    std::vector<int> states(static_cast<std::size_t>(m), 2);
    std::vector<std::vector<int>> parents(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b) {
            states.push_back(2);
            parents.push_back({a, b});
        }
    BuildCptNetwork(net, states, parents);
}

TEST(Triangulation, ThirtyMembersAtMost) {
    ZUN_network k30;
    BuildComplete(k30, 30);
    auto ok = Triangulate(k30, 1, ZUN_UNLIMITED_CLIQUES);
    ASSERT_TRUE(ok->built);
    int largest = 0;
    for (int k = 0; k < ok->tree.GetNumberOfCliques(); ++k)
        largest = std::max(largest, ok->tree.GetClique(k)->memberCount);
    EXPECT_EQ(30, largest);
    // 435 children of 8 entries and the clique of 2^30 entries.
    EXPECT_EQ(435 * 8 + (std::int64_t{1} << 30), ok->tree.GetTotalTableSize());
    ok->tree.AssignNodesToCliques();
    EXPECT_TRUE(JoinTreeIsValid(ok->tree));
    EXPECT_FALSE(Triangulate(k30, 1, 0)->built);  // over the default limit

    // A node eliminated with 30 neighbours fails whatever the limit.
    ZUN_network k31;
    BuildComplete(k31, 31);
    for (std::uint64_t limit : {std::uint64_t{0}, ZUN_UNLIMITED_CLIQUES}) {
        for (int heuristic : {1, -2, 3}) EXPECT_FALSE(Triangulate(k31, heuristic, limit)->built);
    }
}

TEST(Triangulation, TableSizeLimit) {
    ZUN_network net;
    BuildBipartite(net);  // total 96
    EXPECT_TRUE(Triangulate(net, 1, 96)->built);
    EXPECT_FALSE(Triangulate(net, 1, 95)->built);
    EXPECT_TRUE(Triangulate(net, 1, 0)->built);
    EXPECT_TRUE(Triangulate(net, 1, ZUN_UNLIMITED_CLIQUES)->built);
    // Negative limits other than all ones fail everything.
    for (std::int64_t negative : {std::int64_t{-2}, std::int64_t{-96}, INT64_MIN})
        EXPECT_FALSE(Triangulate(net, 1, static_cast<std::uint64_t>(negative))->built) << negative;

    // Three large nodes a, b, c pairwise married by binary children and a leaf
    // child d of a or b: the cliques are {child, x, y} (2xy each), {d, x} and
    // {a, b, c}. A limit of 0 admits exactly 268,435,456 entries.
    struct Shape {
        int a, b, c, d;
        bool leafOnA;
    };
    for (const Shape& s : {Shape{536, 691, 718, 4, false}, Shape{499, 726, 734, 7, true}}) {
        const std::int64_t a = s.a, b = s.b, c = s.c;
        const std::int64_t total = 2 * (a * b + a * c + b * c) + a * b * c + s.d * (s.leafOnA ? a : b);
        ZUN_network big;
        BuildCptNetwork(big, {s.a, s.b, s.c, 2, 2, 2, s.d}, {{}, {}, {}, {0, 1}, {0, 2}, {1, 2}, {s.leafOnA ? 0 : 1}});
        auto t = Triangulate(big, 1, 0);
        EXPECT_EQ(total, t->tree.GetTotalTableSize());
        EXPECT_EQ(total <= 268435456, t->built) << total;
        EXPECT_TRUE(Triangulate(big, 1, static_cast<std::uint64_t>(total))->built);
        EXPECT_FALSE(Triangulate(big, 1, static_cast<std::uint64_t>(total - 1))->built);
    }
}

}  // namespace
