// Join trees and clique trees (their posteriors are checked for every
// algorithm in exactUpdating_test): the invariants of the join trees of the
// random cases, a silent separator, the matrix cache; triangulation on
// hand-worked graphs (the elimination orders of every heuristic and scan
// direction, the cliques, their links and family assignment, the clique-size
// and table-size limits); and the clique tree of algorithm 10: its
// elimination heap, the cliques, separators, orientation, family homes and
// table layout, the propagation steps with evidence, and the refusal of a
// table beyond int indexing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "exactCases.h"
#include "inference/cliqueTree.h"
#include "inference/drivers.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "inference/stepTables.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::JoinTreeIsValid;
using jointree_test::Members;
using jointree_test::PoisonBeliefs;
using jointree_test::RandomizeTables;
using jointree_test::Separator;
using velom_test::OracleEvidence;
using Groups = std::vector<std::vector<int>>;

TEST(StepTables, SizesOfNoVariableAndOfTooManyEntries) {
    ZUN_potentialTable table;
    EXPECT_EQ(0u, table.GetSize());
    EXPECT_EQ(0.0, SumPotentialTable(table));
    ResizePotentialTable(table, 0, nullptr, nullptr);
    EXPECT_EQ(1u, table.GetSize());
    const int vars[4] = {0, 1, 2, 3}, huge[4] = {1 << 30, 1 << 30, 1 << 30, 1 << 30};
    EXPECT_THROW(ResizePotentialTable(table, 4, vars, huge), std::bad_alloc);  // 2^120 entries
}

// Index in the table over `subset` of every entry of the table over `vars`
// (both ascending, the first variable fastest), by decoding coordinates.
std::vector<std::size_t> NaiveMap(const std::vector<int>& vars, const std::vector<int>& states,
                                  const std::vector<int>& subset) {
    std::size_t size = 1;
    for (int s : states) size *= static_cast<std::size_t>(s);
    std::vector<std::size_t> map(size);
    for (std::size_t index = 0; index < size; ++index) {
        std::size_t rest = index, target = 0, stride = 1;
        for (std::size_t k = 0; k < vars.size(); ++k) {
            const std::size_t coordinate = rest % static_cast<std::size_t>(states[k]);
            rest /= static_cast<std::size_t>(states[k]);
            if (std::find(subset.begin(), subset.end(), vars[k]) != subset.end()) {
                target += coordinate * stride;
                stride *= static_cast<std::size_t>(states[k]);
            }
        }
        map[index] = target;
    }
    return map;
}

TEST(StepTables, KernelsMatchCoordinateLoops) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<int> vars, states, subset, subsetStates;
        for (int v = 0; v < 9; ++v) {
            if (random() % 3 == 0) continue;
            vars.push_back(v);
            states.push_back(1 + static_cast<int>(random() % 4));
            if (random() % 2 == 0 || trial % 50 == 1) {  // trial 1, 51, ...: the full subset
                subset.push_back(v);
                subsetStates.push_back(states.back());
            }
        }
        if (trial % 50 == 0) subset.clear(), subsetStates.clear();  // the empty subset
        ZUN_potentialTable large, small;
        ResizePotentialTable(large, static_cast<int>(vars.size()), vars.data(), states.data());
        ResizePotentialTable(small, static_cast<int>(subset.size()), subset.data(), subsetStates.data());
        const std::vector<std::size_t> map = NaiveMap(vars, states, subset);
        ASSERT_EQ(map.size(), large.GetSize());
        ZUN_stepTable steps;
        BuildSubsetStepTable(large, steps, vars.data(), static_cast<int>(vars.size()), subset.data(),
                             static_cast<int>(subset.size()));
        ASSERT_FALSE(steps.IsEmpty());

        std::vector<double> a(large.GetSize()), b(small.GetSize());
        for (double& x : a) x = 0.25 + static_cast<double>(random() % 1000) / 100.0;
        for (double& x : b) x = 0.5 + static_cast<double>(random() % 1000) / 100.0;
        const auto load = [](ZUN_potentialTable& t, const std::vector<double>& v) {
            std::copy(v.begin(), v.end(), t.GetItems());
        };

        std::vector<double> sums(b.size(), 0.0), scaled(b.size(), 1.0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            sums[map[i]] += a[i];
            scaled[map[i]] += a[i] * (1.0 / 3.0);
        }
        load(large, a);
        small.Fill(0.0);
        AddIntoSubsetTable(large, small, steps);
        for (std::size_t j = 0; j < b.size(); ++j) ASSERT_NEAR(sums[j], small.GetItems()[j], 1e-12 * sums[j]);
        small.Fill(1.0);
        AddScaledIntoSubsetTable(large, small, steps, 3.0);
        for (std::size_t j = 0; j < b.size(); ++j) ASSERT_NEAR(scaled[j], small.GetItems()[j], 1e-12 * scaled[j]);

        load(small, b);
        MultiplyThroughSteps(large, small, steps);
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i] * b[map[i]], large.GetItems()[i]);
        CopyThroughSteps(large, small, steps);
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(b[map[i]], large.GetItems()[i]);
        double total = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) total += b[map[i]];
        EXPECT_NEAR(total, SumPotentialTable(large), 1e-12 * total);
    }
}

// Solves every component of the split as clustering does (one-record
// components copy their table), checking the invariants of each tree on an
// extra build.
void SolveByJoinTrees(ZUN_network& net, int* zeroCounter, unsigned char* need = nullptr) {
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, 7);
    for (int c = 0; list && c < list->GetCount(); ++c) {
        ZUN_rnet* component = list->GetComponent(c);
        if (component->GetNumberOfNodes() == 1) {
            component->GetNode(0)->CopyBeliefsToNode();
            continue;
        }
        {
            ZUN_jtModel model(component, nullptr);
            ZUN_joinTree tree(model);
            ASSERT_TRUE(tree.BuildCliques(0));
            tree.AssignNodesToCliques();
            EXPECT_TRUE(JoinTreeIsValid(tree));
            tree.InitializePotentials();
            for (int k = 0; k < tree.GetNumberOfCliques(); ++k)  // no family: still all ones
                EXPECT_EQ(!tree.GetClique(k)->assigned.GetSize(), !tree.GetClique(k)->initialised);
        }
        ZUN_jtModel model(component, zeroCounter);
        ZUN_joinTree tree(model);
        EXPECT_TRUE(tree.Run(need, 0));
    }
}

// The random DAG cases (every triangulation heuristic, interventions) and
// the wide narrow networks.
TEST(JoinTreePropagation, RandomTreesKeepTheirInvariants) {
    for (std::uint64_t seed = 1; seed <= 105; seed = seed == 40 ? 100 : seed + 1) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        if (seed < 100) {
            exact_cases::BuildRandomDag(net, seed);
        } else {
            exact_cases::BuildNarrowNetwork(net, seed);
        }
        net.ClearAllTargets();
        int zeros = 0;
        SolveByJoinTrees(net, &zeros);
        EXPECT_EQ(0, zeros);
    }
}

TEST(JoinTreePropagation, ObservedSeparatorPassesNothing) {
    // A -> E -> B with E observed and its arcs kept: the clique {A, E} meets
    // the rest only in E, so its separator carries no message.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 2}, {{}, {0}, {1}});
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    ZUN_rnet rnet;
    ASSERT_EQ(0, rnet.Build(net, false, false));
    ZUN_jtModel model(&rnet, nullptr);
    ZUN_joinTree tree(model);
    ASSERT_TRUE(tree.BuildCliques(0));
    tree.AssignNodesToCliques();
    ASSERT_TRUE(JoinTreeIsValid(tree));
    tree.InitializePotentials();
    int silent = 0;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        if (c.parent == nullptr || c.separatorCount != 0) continue;
        ++silent;
        EXPECT_TRUE(c.toSeparator.IsEmpty());
        EXPECT_TRUE(c.parentToSeparator.IsEmpty());
    }
    EXPECT_EQ(1, silent);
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
    SolveByJoinTrees(net, nullptr, need.data());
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
    SolveByJoinTrees(net, nullptr);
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

bool Builds(ZUN_network& net, int heuristic, std::uint64_t limit) {
    return Triangulated(net, heuristic, limit).built;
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

// Nodes 0 .. m-1 pairwise married by one two-parent child per pair: once the
// children are gone the moral graph is the complete graph on m nodes.
void BuildComplete(ZUN_network& net, int m) {
    std::vector<int> states(static_cast<std::size_t>(m), 2);
    std::vector<std::vector<int>> parents(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b) states.push_back(2), parents.push_back({a, b});
    BuildCptNetwork(net, states, parents);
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
    // Evidence on node 2 of the bipartite graph: 1, 3 and 4 now weigh 4 and
    // lead rule 1 where 0 (16) led before. Tables {5,2,3}: 2*1*2, then 4 each.
    ZUN_network net;
    BuildBipartite(net);
    ASSERT_EQ(0, net.GetNode(2)->GetValue()->SetEvidence(1));
    Triangulated t(net, 1, 0);
    ASSERT_TRUE(t.built);
    EXPECT_EQ((Groups{{5}, {6}, {1}, {3}, {4, 0, 2}}), EliminationGroups(t.tree));
    EXPECT_EQ(20, t.tree.GetTotalTableSize());
    t.tree.AssignNodesToCliques();
    EXPECT_TRUE(JoinTreeIsValid(t.tree));
}

TEST(Triangulation, CliquesLinksAndFamilies) {
    ZUN_network net;
    BuildBipartite(net);
    Triangulated t(net, 1, 0);
    ASSERT_TRUE(t.built);
    ZUN_joinTree& tree = t.tree;
    // Creation order: {2,3,5} (2*5*2), {2,4,6} (2*5*2), {0,1,3,4} (16), {1,2,3,4} (40).
    ASSERT_EQ(4, tree.GetNumberOfCliques());
    const struct {
        std::vector<int> members, separator;
        std::int64_t size;
        std::vector<int> assigned;  // families go to the first sorted clique holding them
    } expected[] = {{{2, 3, 5}, {2, 3}, 20, {5}},
                    {{2, 4, 6}, {2, 4}, 20, {6}},
                    {{0, 1, 3, 4}, {1, 3, 4}, 16, {0, 1, 3, 4}},
                    {{1, 2, 3, 4}, {}, 40, {2}}};
    ZUN_clique* created[4];
    for (int k = 0; k < 4; ++k) {
        created[k] = tree.GetClique(k);
        EXPECT_EQ(expected[k].members, Members(*created[k]));
        EXPECT_EQ(expected[k].separator, Separator(*created[k]));
        EXPECT_EQ(expected[k].size, created[k]->tableSize);
        // Each clique hangs under the first later clique holding its separator.
        EXPECT_EQ(k < 3 ? tree.GetClique(3) : nullptr, created[k]->parent);
    }
    EXPECT_EQ(96, tree.GetTotalTableSize());
    tree.AssignNodesToCliques();
    EXPECT_EQ(created[3], tree.GetRoot());
    EXPECT_EQ(created[2], tree.GetClique(0));  // sorted by (table size, member count)
    EXPECT_EQ(created[3], tree.GetClique(3));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(expected[k].assigned, std::vector<int>(created[k]->assigned.begin(), created[k]->assigned.end()));
    EXPECT_TRUE(JoinTreeIsValid(tree));
}

TEST(Triangulation, HeuristicsWithoutRule) {
    // A chordal moral graph is finished by simplicial passes alone, whatever
    // the heuristic; a cycle needs a rule, so 4, 7 and -5 fail on it.
    for (int heuristic : {4, 7, -5}) {
        ZUN_network chordal, cycle;
        BuildCptNetwork(chordal, {2, 3, 2, 2, 3}, {{}, {0}, {0, 1}, {2}, {2, 3}});
        Triangulated c(chordal, heuristic, 0);
        EXPECT_TRUE(c.built) << heuristic;
        c.tree.AssignNodesToCliques();
        EXPECT_TRUE(JoinTreeIsValid(c.tree));
        BuildChordedCycle(cycle);
        EXPECT_FALSE(Builds(cycle, heuristic, 0)) << heuristic;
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
    EXPECT_FALSE(Builds(k30, 1, 0));  // over the default limit
    // A node eliminated with 30 neighbours fails whatever the limit.
    ZUN_network k31;
    BuildComplete(k31, 31);
    for (std::uint64_t limit : {std::uint64_t{0}, ZUN_UNLIMITED_CLIQUES})
        for (int heuristic : {1, -2, 3}) EXPECT_FALSE(Builds(k31, heuristic, limit));
}

TEST(Triangulation, TableSizeLimit) {
    ZUN_network net;
    BuildBipartite(net);  // total 96
    EXPECT_TRUE(Builds(net, 1, 96));
    EXPECT_FALSE(Builds(net, 1, 95));
    EXPECT_TRUE(Builds(net, 1, 0));
    EXPECT_TRUE(Builds(net, 1, ZUN_UNLIMITED_CLIQUES));
    // Negative limits other than all ones fail everything.
    for (std::int64_t negative : {std::int64_t{-2}, std::int64_t{-96}, INT64_MIN})
        EXPECT_FALSE(Builds(net, 1, static_cast<std::uint64_t>(negative))) << negative;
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
        EXPECT_TRUE(Builds(big, 1, static_cast<std::uint64_t>(total)));
        EXPECT_FALSE(Builds(big, 1, static_cast<std::uint64_t>(total - 1)));
    }
}

// ---- the clique tree ----

using Tree = ZUN_cliqueTree;
using Lists = std::vector<std::vector<int>>;

std::vector<int> Variables(const Tree::Clique& clique) {
    return {clique.variables.begin(), clique.variables.begin() + clique.variableCount};
}

std::vector<int> Variables(const Tree::Separator& separator) {
    std::vector<int> nodes;
    for (int k = 0; k < separator.GetVariableCount(); ++k) nodes.push_back(separator.GetNode(k));
    return nodes;
}

std::vector<double> Items(const ZUN_doubleMatrix& m) { return {m.GetItems(), m.GetItems() + m.GetSize()}; }

// Every node holds its posterior given the evidence (hard evidence by handle).
void ExpectOraclePosteriors(ZUN_network& net, const std::map<int, int>& observed = {}) {
    const velom_test::OracleResult expected = velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(observed));
    jointree_test::ExpectPosteriors(net, expected, jointree_test::Targets(net), 1e-12, false);
}

// The reduced network of the whole network without any pruning: record i is
// node i, every arc kept, observed records keep their children.
struct Unpruned : ZUN_rnet {
    explicit Unpruned(ZUN_network& net) { EXPECT_EQ(0, Build(net, true, false)); }
};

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
        EXPECT_EQ((std::pair<int, std::int64_t>{0, 4}),
                  std::make_pair(heap.GetEntry(0).fillIn, heap.GetEntry(0).weight));
        EXPECT_EQ((std::pair<int, std::int64_t>{1, 8}),
                  std::make_pair(heap.GetEntry(1).fillIn, heap.GetEntry(1).weight));
        std::vector<int> order;
        Lists cliques;
        while (heap.GetHeapSize() > 1) order.push_back(heap.PopAndEliminate(members)), cliques.push_back(list());
        EXPECT_EQ((std::vector<int>{0, 3, 1}), order);
        EXPECT_EQ((Lists{{0, 1}, {3, 2}, {1, 2}}), cliques);
        // Eliminating 1 joined nothing (one neighbour) and cut 1 - 2; 2 keeps its weight.
        EXPECT_EQ(0, adjacency[1 * 4 + 2]);
        EXPECT_EQ(ZUN_ISOLATED_FILL_IN, heap.GetEntry(2).fillIn);
        EXPECT_EQ(4, heap.GetEntry(2).weight);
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

TEST(CliqueTreeBuild, CliquesSeparatorsHomesAndLayout) {
    struct Case {
        const char* label;
        std::vector<int> states;
        Lists parents;
        int firstEliminated, orderSize;  // -1: not checked
        int rootChildren;  // separators leading from the root
        Lists cliques;     // variables in layout order, the root first; the others in any order
        Lists separators;  // in any order
        Lists homes;       // the variables of the clique that holds each node's family
        std::vector<int> holders;  // where each node's beliefs are read (~k: clique k, k + 1: separator k)
    };
    const Case cases[] = {
        {"two adjacent nodes", {3, 2}, {{}, {0}}, -1, -1, 0, {{0, 1}}, {}, {{0, 1}, {0, 1}}, {~0, ~0}},
        // A(2) has the smaller weight of the two ends; the smaller clique {A, B}
        // is the root, and the child keeps B, its separator, last. B is read
        // from the separator (2 entries).
        {"chain of three", {2, 2, 3}, {{}, {0}, {1}}, 0, 2, 1, {{0, 1}, {2, 1}}, {{1}}, {{0, 1}, {0, 1}, {2, 1}},
         {~0, 1, ~1}},
        // Cliques {0, 2, 4} (8 entries, the root) and {1, 3, 2, 4}, joined by
        // {2, 4}; P(x2) goes to the smaller root.
        {"child lays its parent separator last", {2, 2, 2, 2, 2}, {{2, 4}, {}, {}, {}, {1, 2, 3}}, 0, -1, 1,
         {{0, 2, 4}, {1, 3, 2, 4}}, {{2, 4}}, {{0, 2, 4}, {1, 3, 2, 4}, {0, 2, 4}, {1, 3, 2, 4}, {1, 3, 2, 4}}, {}},
        // X(2) -> a(2), b(3), c(4): cliques of 4, 6 and 8 entries all share
        // {X}; the spanning tree takes the pairs of totals 10 and 12 and leaves
        // {X, b} - {X, c} (14) out.
        {"smaller clique pairs joined first", {2, 2, 3, 4}, {{}, {0}, {0}, {0}}, -1, -1, 2, {{0, 1}, {2, 0}, {3, 0}},
         {{0}, {0}}, {{0, 1}, {0, 1}, {2, 0}, {3, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZUN_network net;
        BuildCptNetwork(net, c.states, c.parents);
        RandomizeTables(net, c.states.size());
        Unpruned unpruned(net);
        Tree tree(unpruned);
        if (c.firstEliminated >= 0) {
            EXPECT_EQ(c.firstEliminated, tree.GetEliminationOrder()[0]);
        }
        if (c.orderSize >= 0) {
            EXPECT_EQ(c.orderSize, tree.GetEliminationOrder().GetSize());
        }
        ASSERT_EQ(static_cast<int>(c.cliques.size()), tree.GetNumberOfCliques());
        ASSERT_EQ(static_cast<int>(c.separators.size()), tree.GetNumberOfSeparators());
        EXPECT_EQ(c.cliques[0], Variables(tree.GetClique(0)));
        EXPECT_EQ(nullptr, tree.GetClique(0).parentSeparator);
        EXPECT_EQ(c.rootChildren, tree.GetClique(0).separatorCount);
        std::multiset<std::vector<int>> children, separators;
        for (int k = 1; k < tree.GetNumberOfCliques(); ++k) {
            children.insert(Variables(tree.GetClique(k)));
            ASSERT_NE(nullptr, tree.GetClique(k).parentSeparator);
            EXPECT_EQ(&tree.GetClique(k), tree.GetClique(k).parentSeparator->second);
        }
        EXPECT_EQ(std::multiset<std::vector<int>>(c.cliques.begin() + 1, c.cliques.end()), children);
        for (int s = 0; s < tree.GetNumberOfSeparators(); ++s) {
            const Tree::Separator& separator = tree.GetSeparator(s);
            separators.insert(Variables(separator));
            std::int64_t weight = 1;
            for (int v = 0; v < separator.GetVariableCount(); ++v) {
                EXPECT_EQ(c.states[static_cast<std::size_t>(separator.GetNode(v))], separator.GetSize(v));
                weight *= separator.GetSize(v);
            }
            EXPECT_EQ(weight, separator.weight);
        }
        EXPECT_EQ(std::multiset<std::vector<int>>(c.separators.begin(), c.separators.end()), separators);
        for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
            const Tree::Clique& clique = tree.GetClique(k);
            int led = 0;  // separators leading from the clique to a child
            for (int s = 0; s < tree.GetNumberOfSeparators(); ++s) led += tree.GetSeparator(s).first == &clique;
            EXPECT_EQ(led, clique.separatorCount) << k;
            // The table is the product of the families it is home to, laid out
            // over its variables with the last one fastest.
            const std::vector<int> vars = Variables(clique);
            const auto states = [&c](int node) { return c.states[static_cast<std::size_t>(node)]; };
            int entries = 1;
            for (int v = 0; v < clique.variableCount; ++v) {
                EXPECT_EQ(states(clique.variables[v]), clique.sizes[v]);
                entries *= states(clique.variables[v]);
            }
            ASSERT_EQ(entries, clique.entryCount);
            for (int e = 0; e < entries; ++e) {
                std::map<int, int> state;
                for (int v = clique.variableCount - 1, rest = e; v >= 0; rest /= states(clique.variables[v--]))
                    state[clique.variables[v]] = rest % states(clique.variables[v]);
                double product = 1.0;
                for (int node = 0; node < static_cast<int>(c.states.size()); ++node) {
                    if (c.homes[static_cast<std::size_t>(node)] != vars) continue;
                    EXPECT_EQ(k, tree.GetFamilyHome(node)) << "node " << node;
                    int index = 0;
                    for (int p : c.parents[static_cast<std::size_t>(node)]) index = index * states(p) + state[p];
                    product *=
                        (*net.GetNode(node)->GetDefinition()->GetDefinition())[index * states(node) + state[node]];
                }
                EXPECT_DOUBLE_EQ(product, clique.table[e]) << "clique " << k << " entry " << e;
            }
        }
        PoisonBeliefs(net);
        EXPECT_EQ(0, tree.Propagate());
        for (std::size_t node = 0; node < c.holders.size(); ++node)
            EXPECT_EQ(c.holders[node], tree.GetBeliefHolder(static_cast<int>(node))) << "node " << node;
        ExpectOraclePosteriors(net);
    }
}

TEST(CliqueTreePropagation, ObservedSeparatorIsPassedOver) {
    // A(3) -> B(2) -> C(3) with B observed and kept in both cliques: the
    // separator {B} keeps one entry; neither pass touches it or its cliques.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 3}, {{}, {0}, {1}});
    RandomizeTables(net, 6);
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    net.GetNode(1)->GetValue()->GetMatrix()->FillWith(0.25);  // the value with evidence is left as it is
    Unpruned unpruned(net);
    Tree tree(unpruned);
    ASSERT_EQ(2, tree.GetNumberOfCliques());
    ASSERT_EQ(1, tree.GetNumberOfSeparators());
    tree.ReduceByEvidence();
    const Tree::Separator& separator = tree.GetSeparator(0);
    EXPECT_EQ(0, separator.GetVariableCount());
    EXPECT_EQ(1, separator.table.GetSize());
    EXPECT_EQ(1, separator.weight);
    const double before = separator.table[0];
    for (int k = 0; k < 2; ++k) EXPECT_EQ(3, tree.GetClique(k).entryCount);
    tree.Collect();
    tree.Distribute();
    EXPECT_EQ(before, separator.table[0]);
    EXPECT_TRUE(separator.projection.empty());
    // Each clique still holds its own side: P(A) P(B=1 | A) and P(C | B=1).
    const auto cpt = [&net](int h) { return Items(*net.GetNode(h)->GetDefinition()->GetDefinition()); };
    for (int k = 0; k < 2; ++k) {
        const Tree::Clique& clique = tree.GetClique(k);
        ASSERT_EQ(1, clique.variableCount);
        for (int s = 0; s < 3; ++s)
            EXPECT_DOUBLE_EQ(clique.variables[0] == 0 ? cpt(0)[s] * cpt(1)[2 * s + 1] : cpt(2)[3 + s], clique.table[s]);
    }
    tree.ChooseBeliefHolders();
    EXPECT_EQ(0, tree.GetBeliefHolder(1));
    EXPECT_EQ(0, tree.ReadBeliefs());
    velom_test::OracleResult expected =
        velom_test::JointOracleFromNetwork(net).Solve(OracleEvidence(std::map<int, int>{{1, 1}}));
    expected.posteriors.erase(1);
    jointree_test::ExpectPosteriors(net, expected, {}, 1e-12, false);
    EXPECT_TRUE(net.GetNode(1)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ((std::vector<double>{0.25, 0.25}), Items(*net.GetNode(1)->GetValue()->GetMatrix()));
}

TEST(CliqueTreePropagation, ForcedStateBecomesAPointMass) {
    // A record observed by the reduction alone (its value has no evidence)
    // gets one-hot beliefs; the rest is conditioned on it.
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 2}, {{}, {0}, {1}});
    RandomizeTables(net, 8);
    PoisonBeliefs(net);
    Unpruned unpruned(net);
    unpruned.GetNode(1)->StoreEvidence(0);
    Tree tree(unpruned);
    EXPECT_EQ(0, tree.Propagate());
    const ZUN_nodeVal& forced = *net.GetNode(1)->GetValue();
    EXPECT_TRUE(forced.IsValueValid());
    EXPECT_FALSE(forced.HasEvidenceOrPropagated());
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), Items(*forced.GetMatrix()));
    ExpectOraclePosteriors(net, {{1, 0}});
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
    EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsCliqueTree(big));
    EXPECT_EQ(0, big.Logger().GetNumberOfErrors());
    EXPECT_FALSE(big.GetNode(0)->GetValue()->IsValueValid());
}

}  // namespace
