// The join tree's construction on seeded random networks against a plain
// reference written from the rules alone: a dense adjacency matrix, weights
// and simpliciality recomputed from scratch whenever asked, full index scans,
// and the parent and family searches over every clique. Elimination order,
// cliques with their separators, sizes and parents, the sorted clique order
// and the family assignment must all come out the same, for every heuristic
// and scan direction, with evidence, and under limits that stop the build.
// A chain longer than 16-bit node indices reach is clustered whole and agrees
// with the forward-backward recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/random_networks.h"

namespace {

// One clique of the reference in creation order: the node whose elimination made it, its members
// and separator (sorted once Link runs), its table size, the creation index of its parent (-1 for
// none) and the nodes whose families it holds.
struct RefClique {
    int eliminated = -1;
    std::vector<int> members, separator;
    std::int64_t tableSize = 0;
    int parent = -1;  // creation index
    std::vector<int> assigned;
};

// Result of one Reference::Build; when `built` is false, `order` and `cliques` hold what was made
// before the stop, and `sorted` is empty.
struct RefTree {
    bool built = false;
    std::vector<int> order;
    std::vector<RefClique> cliques;  // creation order
    std::int64_t total = 0;
    std::vector<int> sorted;  // creation indices in the sorted clique order
};

// Triangulates the moral graph of a network given as per-node state counts and parent lists. Build
// consumes the graph through Remove, so each Reference object serves one build.
class Reference {
public:
    Reference(std::vector<int> states, std::vector<std::vector<int>> families)
        : n_(static_cast<int>(states.size())),
          states_(std::move(states)),
          families_(std::move(families)),
          adjacent_(static_cast<std::size_t>(n_), std::vector<char>(static_cast<std::size_t>(n_), 0)),
          lists_(static_cast<std::size_t>(n_)),
          gone_(static_cast<std::size_t>(n_), false) {}

    // Moralizes, then alternates passes that eliminate simplicial nodes with one heuristic pick,
    // stopping unbuilt on weight overflow, a clique of 30 members or a running total above
    // `limit`. Only a full elimination links the cliques and assigns the families.
    RefTree Build(int heuristic, std::int64_t limit) {
        // Heuristic 0 is treated as 1; the sign picks the scan direction and the magnitude the
        // rule.
        if (heuristic == 0) heuristic = 1;
        const int rule = heuristic < 0 ? -heuristic : heuristic;
        for (int v = 0; v < n_; ++v) {
            const std::vector<int>& f = families_[static_cast<std::size_t>(v)];
            for (std::size_t a = 0; a < f.size(); ++a) {
                // Negative parent entries are skipped everywhere, here and in Link.
                if (f[a] < 0) continue;
                Join(v, f[a]);
                for (std::size_t b = a + 1; b < f.size(); ++b)
                    if (f[b] >= 0) Join(f[a], f[b]);
            }
        }
        RefTree tree;
        int left = n_;
        while (left > 0) {
            // Simplicial nodes are taken in ascending index order, rescanning until a pass removes
            // none, since each removal can make another node simplicial.
            for (bool changed = true; changed && left > 0;) {
                changed = false;
                for (int v = 0; v < n_; ++v) {
                    if (gone_[static_cast<std::size_t>(v)] || !Simplicial(v)) continue;
                    const std::int64_t w = Weight(v);
                    if (w <= 0 || !Eliminate(v, w, tree, left) || tree.total > limit) return tree;
                    changed = true;
                }
            }
            if (left == 0) break;
            int best = -1;
            std::int64_t bestWeight = 0, bestFill = 0;
            // A rule outside 1..3 picks no node, so such a heuristic builds only when the
            // simplicial passes alone clear the graph. Ties keep the first node scanned, because
            // every comparison is strict.
            for (int k = 0; k < n_ && rule >= 1 && rule <= 3; ++k) {
                const int v = heuristic > 0 ? k : n_ - 1 - k;
                if (gone_[static_cast<std::size_t>(v)] || Weight(v) < 0) continue;
                const std::int64_t w = Weight(v), fill = Fill(v);
                const bool better = best < 0 || (rule == 1 && w < bestWeight) ||
                                    (rule == 2 && (fill < bestFill || (fill == bestFill && w < bestWeight))) ||
                                    (rule == 3 && (w < bestWeight || (w == bestWeight && fill < bestFill)));
                if (better) best = v, bestWeight = w, bestFill = fill;
            }
            if (best < 0) return tree;
            // Fill-in pairs are joined from the end of the list backward; each Join appends to
            // both lists, so this order fixes the neighbor order that Eliminate later walks.
            const std::vector<int> list = lists_[static_cast<std::size_t>(best)];
            for (int a = static_cast<int>(list.size()) - 1; a >= 0; --a)
                for (int b = a - 1; b >= 0; --b) Join(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
            // The weight is read after fill-in; it equals the product of the states of `best` and
            // its neighbors, which fill-in does not change.
            const std::int64_t w = Weight(best);
            if (w <= 0 || !Eliminate(best, w, tree, left) || tree.total > limit) return tree;
        }
        tree.built = true;
        Link(tree);
        return tree;
    }

private:
    // Ignores self-loops and edges already present, so each neighbor appears once in each list.
    void Join(int a, int b) {
        if (a == b || adjacent_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]) return;
        adjacent_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = 1;
        adjacent_[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = 1;
        lists_[static_cast<std::size_t>(a)].push_back(b);
        lists_[static_cast<std::size_t>(b)].push_back(a);
    }
    // -1 on overflow.
    std::int64_t Weight(int v) const {
        // Accumulated in 128 bits so one product past INT64_MAX is caught; e.g. states 2 with
        // neighbors of 3 and 4 give 24. Observed nodes count one state and never grow a weight.
        __int128 w = states_[static_cast<std::size_t>(v)];
        for (int u : lists_[static_cast<std::size_t>(v)]) {
            w *= states_[static_cast<std::size_t>(u)];
            if (w > INT64_MAX) return -1;
        }
        return static_cast<std::int64_t>(w);
    }
    // Counts the neighbor pairs that are not adjacent, i.e. the edges eliminating v would add.
    std::int64_t Fill(int v) const {
        const std::vector<int>& l = lists_[static_cast<std::size_t>(v)];
        std::int64_t missing = 0;
        for (std::size_t a = 0; a < l.size(); ++a)
            for (std::size_t b = a + 1; b < l.size(); ++b)
                missing += adjacent_[static_cast<std::size_t>(l[a])][static_cast<std::size_t>(l[b])] ? 0 : 1;
        return missing;
    }
    bool Simplicial(int v) const { return Fill(v) == 0; }
    // Swap-with-last removal reorders each neighbor's list, which changes later scans in Eliminate
    // and fill-in.
    void Remove(int v, int& left) {
        for (int u : lists_[static_cast<std::size_t>(v)]) {
            std::vector<int>& l = lists_[static_cast<std::size_t>(u)];
            *std::find(l.begin(), l.end(), v) = l.back();  // the last one takes v's place
            l.pop_back();
            adjacent_[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] = 0;
            adjacent_[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)] = 0;
        }
        lists_[static_cast<std::size_t>(v)].clear();
        gone_[static_cast<std::size_t>(v)] = true;
        --left;
    }
    bool Eliminate(int v, std::int64_t w, RefTree& tree, int& left) {
        tree.order.push_back(v);
        RefClique c;
        c.eliminated = v;
        c.members = {v};
        c.tableSize = w;
        // Copied because Remove clears v's list.
        const std::vector<int> former = lists_[static_cast<std::size_t>(v)];
        Remove(v, left);
        int notMerged = static_cast<int>(former.size());
        // Former neighbors are visited last to first. A neighbor whose remaining degree equals
        // notMerged - 1 has no neighbor outside the clique and is eliminated with it instead of
        // entering the separator. E.g. in the graph 0 - 1, eliminating 1 leaves 0 with degree 0 =
        // 1 - 1, so the order becomes 1, 0 and one clique covers both.
        for (int k = notMerged - 1; k >= 0; --k) {
            const int u = former[static_cast<std::size_t>(k)];
            // More than 29 neighbors stops the build before the clique is recorded.
            if (c.members.size() == 30) return false;
            c.members.push_back(u);
            if (static_cast<int>(lists_[static_cast<std::size_t>(u)].size()) == notMerged - 1) {
                tree.order.push_back(u);
                Remove(u, left);
                --notMerged;
            } else {
                c.separator.push_back(u);
            }
        }
        tree.cliques.push_back(c);
        tree.total += w;
        return true;
    }
    static bool Contains(const std::vector<int>& list, int node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    }
    void Link(RefTree& tree) const {
        std::vector<RefClique>& cs = tree.cliques;
        for (std::size_t i = 0; i < cs.size(); ++i) {
            // The parent is the first later clique holding the whole separator; an empty separator
            // makes it the next clique, and the last clique keeps -1.
            for (std::size_t j = i + 1; j < cs.size() && cs[i].parent < 0; ++j) {
                bool holds = true;
                for (int s : cs[i].separator) holds = holds && Contains(cs[j].members, s);
                if (holds) cs[i].parent = static_cast<int>(j);
            }
            std::sort(cs[i].members.begin(), cs[i].members.end());
            std::sort(cs[i].separator.begin(), cs[i].separator.end());
        }
        for (std::size_t k = 0; k < cs.size(); ++k) tree.sorted.push_back(static_cast<int>(k));
        // Cliques are ordered by table size, then member count, with creation order breaking the
        // remaining ties.
        std::stable_sort(tree.sorted.begin(), tree.sorted.end(), [&cs](int a, int b) {
            const RefClique& x = cs[static_cast<std::size_t>(a)];
            const RefClique& y = cs[static_cast<std::size_t>(b)];
            if (x.tableSize != y.tableSize) return x.tableSize < y.tableSize;
            return x.members.size() < y.members.size();
        });
        // Each node goes to the first clique in sorted order holding it and all its parents, so
        // small cliques receive families first.
        for (int v = 0; v < n_; ++v) {
            for (int k : tree.sorted) {
                RefClique& c = cs[static_cast<std::size_t>(k)];
                bool holds = Contains(c.members, v);
                for (int p : families_[static_cast<std::size_t>(v)]) holds = holds && (p < 0 || Contains(c.members, p));
                if (holds) {
                    c.assigned.push_back(v);
                    break;
                }
            }
        }
    }

    int n_;
    std::vector<int> states_;
    std::vector<std::vector<int>> families_;
    // Dense symmetric adjacency for O(1) edge tests, while `lists_` keeps the neighbors in the
    // order the code relies on.
    std::vector<std::vector<char>> adjacent_;
    std::vector<std::vector<int>> lists_;
    std::vector<bool> gone_;
};

// Copies and sorts so the engine's assignment order does not matter to the comparison.
std::vector<int> Sorted(const int* list, int count) {
    std::vector<int> v(list, list + count);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(TriangulationReference, SeededRandomNetworksBuildTheSameTreeAsThePlainReference) {
    velom_test::OracleRandom random(20261207);
    int built = 0, stopped = 0;
    for (int seed = 1; seed <= 120; ++seed) {
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = random.Between(2, 60);
        options.maxParents = random.Between(1, 4);
        options.parentWindow = seed % 3 == 0 ? 0 : random.Between(2, 8);
        options.maxStates = random.Between(2, 4);
        velom_test::BuildRandomNetwork(net, options, static_cast<std::uint64_t>(seed));
        const int n = net.GetNumberOfNodes();
        // Observed nodes enter the reference with one state, as the join tree sees them.
        for (int k = random.Index(4); k > 0; --k) net.GetNode(random.Index(n))->GetValue()->SetEvidence(0);
        std::vector<int> states(static_cast<std::size_t>(n));
        std::vector<std::vector<int>> families(static_cast<std::size_t>(n));
        for (int h = 0; h < n; ++h) {
            const ZUN_node& node = *net.GetNode(h);
            states[static_cast<std::size_t>(h)] =
                node.GetValue()->GetEvidence() >= 0 ? 1 : node.GetDefinition()->GetNumberOfOutcomes();
            const ZUN_intArray& parents = node.GetParents();
            families[static_cast<std::size_t>(h)].assign(parents.begin(), parents.end());
        }
        const int heuristics[] = {0, 1, 2, 3, -1, -2, -3, 4};
        const int heuristic = heuristics[seed % 8];
        // Every fifth network under a limit of about half its total.
        std::int64_t limit = ZUN_DEFAULT_CLIQUE_LIMIT;
        // A fresh Reference, since Build consumes its graph; the limit is half the unlimited
        // total, at least 1, so these builds usually stop.
        if (seed % 5 == 0) limit = std::max<std::int64_t>(1, Reference(states, families).Build(heuristic, limit).total / 2);
        const RefTree expected = Reference(states, families).Build(heuristic, limit);

        SCOPED_TRACE("seed " + std::to_string(seed) + " heuristic " + std::to_string(heuristic));
        // The join tree reads the heuristic from the network's properties.
        net.Properties().SetProperty("ZUN_TRIANG_HEUR", std::to_string(heuristic).c_str());
        ZUN_rnet rnet;
        ASSERT_EQ(0, rnet.Build(net, false, false));
        ASSERT_EQ(n, rnet.GetNumberOfNodes());
        ZUN_jtModel model(&rnet, nullptr);
        ZUN_joinTree tree(model);
        const bool ok = tree.BuildCliques(static_cast<std::uint64_t>(limit));
        ASSERT_EQ(expected.built, ok);
        const ZUN_intArray& order = tree.GetEliminationOrder();
        // The order is compared even for a stopped build, covering the eliminations made before
        // the stop.
        EXPECT_EQ(expected.order, std::vector<int>(order.begin(), order.end()));
        if (!ok) {
            ++stopped;
            continue;
        }
        ++built;
        EXPECT_EQ(expected.total, tree.GetTotalTableSize());
        const int m = tree.GetNumberOfCliques();
        ASSERT_EQ(static_cast<int>(expected.cliques.size()), m);
        std::vector<const ZUN_clique*> created;
        for (int k = 0; k < m; ++k) created.push_back(tree.GetClique(k));
        // Maps a clique pointer to its creation index, with null giving -1 like a reference clique
        // without a parent.
        const auto creationIndex = [&created](const ZUN_clique* c) {
            return c == nullptr ? -1 : static_cast<int>(std::find(created.begin(), created.end(), c) - created.begin());
        };
        for (int k = 0; k < m; ++k) {
            const ZUN_clique& c = *created[static_cast<std::size_t>(k)];
            const RefClique& e = expected.cliques[static_cast<std::size_t>(k)];
            EXPECT_EQ(e.eliminated, c.eliminatedNode) << k;
            EXPECT_EQ(e.members, std::vector<int>(c.members, c.members + c.memberCount)) << k;
            EXPECT_EQ(e.separator, std::vector<int>(c.separator, c.separator + c.separatorCount)) << k;
            EXPECT_EQ(e.tableSize, c.tableSize) << k;
            EXPECT_EQ(e.parent, creationIndex(c.parent)) << k;
        }
        // After the assignment, GetClique(k) follows the sorted order, while `created` keeps the
        // creation order.
        tree.AssignNodesToCliques();
        EXPECT_EQ(created.back(), tree.GetRoot());
        for (int k = 0; k < m; ++k) {
            const int index = expected.sorted[static_cast<std::size_t>(k)];
            EXPECT_EQ(index, creationIndex(tree.GetClique(k))) << k;
            const ZUN_intArray& assigned = tree.GetClique(k)->assigned;
            EXPECT_EQ(expected.cliques[static_cast<std::size_t>(index)].assigned,
                      Sorted(assigned.begin(), assigned.GetSize()))
                << k;
        }
    }
    // Both outcomes are met often enough to matter.
    EXPECT_GT(built, 60);
    EXPECT_GT(stopped, 10);
}

TEST(TriangulationReference, ChainBeyondSixteenBitIndicesIsClusteredWhole) {
    // One component of 40,000 two-state nodes (the last observed); with the
    // fallback to relevance decomposition switched off a refused join tree
    // would give -42.
    const int n = 40000;
    const double prior[2] = {0.6, 0.4};
    const double move[2][2] = {{0.9, 0.1}, {0.2, 0.8}};
    ZUN_network net;
    for (int i = 0; i < n; ++i) {
        const int h = net.AddNode(ZUN_CPT, ("c" + std::to_string(i)).c_str());
        ASSERT_EQ(i, h);
        if (i > 0) {
            ASSERT_EQ(0, net.AddArc(i - 1, i));
        }
        // Rows are indexed by the parent's state, matching move[from][to].
        const std::vector<double> table = i == 0 ? std::vector<double>{prior[0], prior[1]}
                                                 : std::vector<double>{move[0][0], move[0][1], move[1][0], move[1][1]};
        ASSERT_EQ(0, net.GetNode(h)->GetDefinition()->SetDefinition(table));
    }
    ASSERT_EQ(0, net.GetNode(n - 1)->GetValue()->SetEvidence(1));
    // With the fallback off, only the join tree can produce these beliefs.
    net.Properties().SetProperty("ZUN_REL_DECOMP_DISABLE_FALLBACK", "1");
    ASSERT_EQ(0, net.UpdateBeliefs());
    // Forward: P(x_i); backward: P(x_last = 1 | x_i).
    std::vector<std::array<double, 2>> forward(n), backward(n);
    forward[0] = {prior[0], prior[1]};
    // E.g. forward[1] = 0.6 * 0.9 + 0.4 * 0.2 = 0.62 for state 0 and 0.38 for state 1.
    for (int i = 1; i < n; ++i)
        for (int s = 0; s < 2; ++s)
            forward[i][s] = forward[i - 1][0] * move[0][s] + forward[i - 1][1] * move[1][s];
    backward[n - 1] = {0.0, 1.0};
    for (int i = n - 2; i >= 0; --i)
        for (int s = 0; s < 2; ++s) backward[i][s] = move[s][0] * backward[i + 1][0] + move[s][1] * backward[i + 1][1];
    // Every 997th node up to the observed last one, spreading roughly forty checks over the chain.
    for (int i = 0; i < n - 1; i += 997) {
        const double joint0 = forward[i][0] * backward[i][0], joint1 = forward[i][1] * backward[i][1];
        const ZUN_nodeVal& value = *net.GetNode(i)->GetValue();
        ASSERT_TRUE(value.IsValueValid()) << i;
        EXPECT_NEAR(joint0 / (joint0 + joint1), (*value.GetMatrix())[0], 1e-9) << i;
    }
}

}  // namespace
