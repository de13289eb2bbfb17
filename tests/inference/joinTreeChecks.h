// Helpers of the join-tree tests: building small CPT networks by structure,
// randomising their tables, poisoning and checking beliefs against the
// enumeration oracle, and checking the invariants every join tree must meet.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "inference/joinTree.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace jointree_test {

// Node i gets states[i] outcomes and the parents parents[i] (creation
// indices, which are the handles in an empty network); tables stay at the
// definition's default.
inline std::vector<int> BuildCptNetwork(ZUN_network& net, const std::vector<int>& states,
                                        const std::vector<std::vector<int>>& parents) {
    std::vector<int> handles;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string id = "n" + std::to_string(i);
        const int h = net.AddNode(ZUN_CPT, id.c_str());
        EXPECT_GE(h, 0);
        EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states[i]));
        handles.push_back(h);
    }
    for (std::size_t i = 0; i < parents.size(); ++i)
        for (int p : parents[i]) EXPECT_EQ(0, net.AddArc(handles[static_cast<std::size_t>(p)], handles[i]));
    return handles;
}

// The same network with tables[i] the table of node i (wrap the call in
// ASSERT_NO_FATAL_FAILURE: a table that does not fit stops the test).
inline void BuildCptNetwork(ZUN_network& net, const std::vector<int>& states,
                            const std::vector<std::vector<int>>& parents,
                            const std::vector<std::vector<double>>& tables) {
    BuildCptNetwork(net, states, parents);
    for (std::size_t i = 0; i < tables.size(); ++i)
        ASSERT_EQ(0, net.GetNode(static_cast<int>(i))->GetDefinition()->SetDefinition(tables[i]));
}

// Nodes 0 .. m-1 of rootStates states pairwise married by one binary child per
// pair: once the children are gone the moral graph is the complete graph on m nodes.
inline void BuildComplete(ZUN_network& net, int m, int rootStates = 2) {
    std::vector<int> states(static_cast<std::size_t>(m), rootStates);
    std::vector<std::vector<int>> parents(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b) states.push_back(2), parents.push_back({a, b});
    BuildCptNetwork(net, states, parents);
}

// Random rows (no zero entry) for every table of the network.
inline void RandomizeTables(ZUN_network& net, std::uint64_t seed) {
    velom_test::OracleRandom random(seed);
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_doubleMatrix& table = *net.GetNode(h)->GetDefinition()->GetDefinition();
        const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
        std::vector<double> values;
        for (int row = 0; row < table.GetSize() / states; ++row) {
            double sum = 0.0;
            for (int s = 0; s < states; ++s) values.push_back(0.1 + random.Uniform()), sum += values.back();
            for (int s = 0; s < states; ++s) values[values.size() - 1 - static_cast<std::size_t>(s)] /= sum;
        }
        ASSERT_EQ(0, net.GetNode(h)->GetDefinition()->SetDefinition(values));
    }
}

// The logged error messages, each of which must carry the given code.
inline std::multiset<std::string> LoggedErrors(const ZUN_network& net, int code) {
    std::multiset<std::string> messages;
    for (int i = 0; i < net.Logger().GetNumberOfErrors(); ++i) {
        EXPECT_EQ(code, net.Logger().GetErrorCode(i));
        messages.insert(net.Logger().GetErrorMessage(i));
    }
    return messages;
}

inline std::vector<int> Targets(const ZUN_network& net) {
    std::vector<int> targets;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.GetNode(h)->IsTarget()) targets.push_back(h);
    return targets;
}

// Every unobserved node gets beliefs no algorithm would write (-1
// everywhere) and loses its valid flag.
inline void PoisonBeliefs(ZUN_network& net) {
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        if (value.HasEvidenceOrPropagated()) continue;
        value.GetMatrix()->SetSize(net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes());
        value.GetMatrix()->FillWith(-1.0);
        value.Invalidate();
    }
}

// Targets (every node when there are none) hold their posteriors within the
// tolerance. Any other node either kept its poisoned beliefs or is valid and
// holds its posterior too; with othersArePointMasses such a node must also
// have been forced to a single state.
inline void ExpectPosteriors(const ZUN_network& net, const velom_test::OracleResult& expected,
                             const std::vector<int>& targets, double tolerance, bool othersArePointMasses) {
    for (const auto& entry : expected.posteriors) {
        const int h = entry.first;
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        const ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        const bool wanted = targets.empty() || std::count(targets.begin(), targets.end(), h) > 0;
        if (!wanted && !value.IsValueValid()) {
            for (int s = 0; s < beliefs.GetSize(); ++s) EXPECT_EQ(-1.0, beliefs[s]) << "node " << h;
            continue;
        }
        ASSERT_TRUE(value.IsValueValid()) << "node " << h;
        ASSERT_EQ(static_cast<int>(entry.second.size()), beliefs.GetSize()) << "node " << h;
        int ones = 0;
        for (std::size_t s = 0; s < entry.second.size(); ++s) {
            EXPECT_NEAR(entry.second[s], beliefs[static_cast<int>(s)], tolerance) << "node " << h << " state " << s;
            ones += beliefs[static_cast<int>(s)] == 1.0;
        }
        if (!wanted && othersArePointMasses) {
            EXPECT_EQ(1, ones) << "node " << h << " is neither a target nor forced";
        }
    }
}

inline std::vector<int> Members(const ZUN_clique& c) { return {c.members, c.members + c.memberCount}; }
inline std::vector<int> Separator(const ZUN_clique& c) { return {c.separator, c.separator + c.separatorCount}; }

// The invariants of a tree right after AssignNodesToCliques (member lists
// still complete): one root, parent and child links agreeing, sorted member
// lists, separators equal to the intersection with the parent, table sizes
// equal to the product of the members' states, the clique list sorted by
// (table size, member count), the running intersection property, and every
// node's family assigned to exactly one clique that holds it.
inline ::testing::AssertionResult JoinTreeIsValid(const ZUN_joinTree& tree) {
    const int m = tree.GetNumberOfCliques();
    const int n = tree.GetNodeCount();
    const auto fail = [] { return ::testing::AssertionFailure(); };
    if (n > 0 && m == 0) return fail() << "no cliques";
    std::set<const ZUN_clique*> all;
    for (int k = 0; k < m; ++k) all.insert(tree.GetClique(k));
    const auto holds = [](const ZUN_clique& c, int v) {
        return std::binary_search(c.members, c.members + c.memberCount, v);
    };
    int roots = 0;
    std::vector<int> assignedTo(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < m; ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        const std::vector<int> members = Members(c);
        if (!std::is_sorted(members.begin(), members.end()) ||
            std::adjacent_find(members.begin(), members.end()) != members.end() || members.size() > 30)
            return fail() << "clique " << k << ": members not ascending and unique";
        std::int64_t size = 1;
        for (int v : members) size *= tree.GetEffectiveStates(v);
        if (size != c.tableSize) return fail() << "clique " << k << ": table size " << c.tableSize;
        const ZUN_clique* previous = k > 0 ? tree.GetClique(k - 1) : nullptr;
        if (previous && (previous->tableSize > c.tableSize ||
                         (previous->tableSize == c.tableSize && previous->memberCount > c.memberCount)))
            return fail() << "clique list not sorted at " << k;
        if (c.parent == nullptr) {
            ++roots;
            if (&c != tree.GetRoot()) return fail() << "parentless clique is not the root";
            if (c.separatorCount != 0) return fail() << "root has a separator";
        } else {
            if (all.count(c.parent) == 0) return fail() << "parent outside the tree";
            if (std::count(c.parent->children.begin(), c.parent->children.end(), &c) != 1)
                return fail() << "clique " << k << " not listed once by its parent";
            std::vector<int> common;
            const std::vector<int> parentMembers = Members(*c.parent);
            std::set_intersection(members.begin(), members.end(), parentMembers.begin(), parentMembers.end(),
                                  std::back_inserter(common));
            if (common != Separator(c)) return fail() << "clique " << k << ": separator is not the intersection";
            const ZUN_clique* walk = &c;
            for (int steps = 0; walk != nullptr && steps <= m; ++steps) walk = walk->parent;
            if (walk != nullptr) return fail() << "parent links loop";
        }
        for (const ZUN_clique* child : c.children)
            if (child->parent != &c) return fail() << "child with another parent";
        for (int node : c.assigned) {
            ++assignedTo[static_cast<std::size_t>(node)];
            int count = 0;
            const int* family = tree.GetFamily(node, count);
            if (!holds(c, node)) return fail() << "node " << node << " assigned to a clique without it";
            for (int f = 0; f < count; ++f)
                if (family[f] >= 0 && !holds(c, family[f]))
                    return fail() << "family of node " << node << " not covered";
        }
    }
    if (m > 0 && roots != 1) return fail() << roots << " roots";
    for (int v = 0; v < n; ++v) {
        if (assignedTo[static_cast<std::size_t>(v)] != 1)
            return fail() << "node " << v << " assigned " << assignedTo[static_cast<std::size_t>(v)] << " times";
        int holding = 0, links = 0;
        for (int k = 0; k < m; ++k) {
            const ZUN_clique& c = *tree.GetClique(k);
            if (!holds(c, v)) continue;
            ++holding;
            links += c.parent != nullptr && holds(*c.parent, v);
        }
        if (holding == 0 || links != holding - 1) return fail() << "running intersection broken for node " << v;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace jointree_test
