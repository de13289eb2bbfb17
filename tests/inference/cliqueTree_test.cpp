// The clique tree of algorithm 10 (its posteriors are checked with every
// algorithm in exactUpdating_test): the elimination heap, the cliques,
// separators, orientation, family homes and table layout on hand-made graphs,
// the propagation steps with evidence, and the refusal of a table beyond int
// indexing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "inference/cliqueTree.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::PoisonBeliefs;
using jointree_test::RandomizeTables;
using velom_test::OracleEvidence;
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
