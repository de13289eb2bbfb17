// Helpers of the join-tree tests: building small CPT networks by structure,
// and checking the invariants every join tree must meet.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "inference/joinTree.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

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
    if (n > 0 && m == 0) return ::testing::AssertionFailure() << "no cliques";
    std::set<const ZUN_clique*> all;
    for (int k = 0; k < m; ++k) all.insert(tree.GetClique(k));
    int roots = 0;
    std::vector<int> assignedTo(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < m; ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        const std::vector<int> members = Members(c);
        const std::vector<int> separator = Separator(c);
        if (!std::is_sorted(members.begin(), members.end()) ||
            std::adjacent_find(members.begin(), members.end()) != members.end() || members.size() > 30)
            return ::testing::AssertionFailure() << "clique " << k << ": members not ascending and unique";
        std::int64_t size = 1;
        for (int v : members) size *= tree.GetEffectiveStates(v);
        if (size != c.tableSize) return ::testing::AssertionFailure() << "clique " << k << ": table size " << c.tableSize;
        if (k > 0) {
            const ZUN_clique& previous = *tree.GetClique(k - 1);
            if (previous.tableSize > c.tableSize ||
                (previous.tableSize == c.tableSize && previous.memberCount > c.memberCount))
                return ::testing::AssertionFailure() << "clique list not sorted at " << k;
        }
        if (c.parent == nullptr) {
            ++roots;
            if (&c != tree.GetRoot()) return ::testing::AssertionFailure() << "parentless clique is not the root";
            if (!separator.empty()) return ::testing::AssertionFailure() << "root has a separator";
        } else {
            if (all.count(c.parent) == 0) return ::testing::AssertionFailure() << "parent outside the tree";
            const auto& siblings = c.parent->children;
            if (std::count(siblings.begin(), siblings.end(), &c) != 1)
                return ::testing::AssertionFailure() << "clique " << k << " not listed once by its parent";
            std::vector<int> common;
            const std::vector<int> parentMembers = Members(*c.parent);
            std::set_intersection(members.begin(), members.end(), parentMembers.begin(), parentMembers.end(),
                                  std::back_inserter(common));
            if (common != separator)
                return ::testing::AssertionFailure() << "clique " << k << ": separator is not the intersection";
            const ZUN_clique* walk = &c;
            for (int steps = 0; walk != nullptr && steps <= m; ++steps) walk = walk->parent;
            if (walk != nullptr) return ::testing::AssertionFailure() << "parent links loop";
        }
        for (const ZUN_clique* child : c.children)
            if (child->parent != &c) return ::testing::AssertionFailure() << "child with another parent";
        for (int node : c.assigned) {
            ++assignedTo[static_cast<std::size_t>(node)];
            int count = 0;
            const int* family = tree.GetFamily(node, count);
            if (!std::binary_search(members.begin(), members.end(), node))
                return ::testing::AssertionFailure() << "node " << node << " assigned to a clique without it";
            for (int f = 0; f < count; ++f)
                if (family[f] >= 0 && !std::binary_search(members.begin(), members.end(), family[f]))
                    return ::testing::AssertionFailure() << "family of node " << node << " not covered";
        }
    }
    if (m > 0 && roots != 1) return ::testing::AssertionFailure() << roots << " roots";
    for (int v = 0; v < n; ++v) {
        if (assignedTo[static_cast<std::size_t>(v)] != 1)
            return ::testing::AssertionFailure() << "node " << v << " assigned " << assignedTo[static_cast<std::size_t>(v)]
                                                 << " times";
        int holding = 0, links = 0;
        for (int k = 0; k < m; ++k) {
            const ZUN_clique& c = *tree.GetClique(k);
            const std::vector<int> members = Members(c);
            if (!std::binary_search(members.begin(), members.end(), v)) continue;
            ++holding;
            if (c.parent != nullptr) {
                const std::vector<int> parentMembers = Members(*c.parent);
                if (std::binary_search(parentMembers.begin(), parentMembers.end(), v)) ++links;
            }
        }
        if (holding == 0 || links != holding - 1)
            return ::testing::AssertionFailure() << "running intersection broken for node " << v;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace jointree_test
