// Orders over a network for decision analysis and diagnosis: the decision
// order of an influence diagram, the order over cost arcs and the cost
// descendants, sorting a node list by these orders, the longest directed path
// and the reordering of a node's parents.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Replaces nodes by those of its members that appear in reference, in the
// order of reference.
void KeepInReferenceOrder(const ZUN_intArray& reference, ZUN_intArray& nodes, int slotCount) {
    std::vector<unsigned char> member(static_cast<size_t>(slotCount), 0);
    for (const int h : nodes)
        if (h >= 0 && h < slotCount) member[static_cast<size_t>(h)] = 1;
    nodes.Flush();
    for (const int h : reference)
        if (member[static_cast<size_t>(h)] != 0) nodes.Add(h);
}

}  // namespace

// ---- Decision order ----

int ZUN_network::GetDecisionOrder(ZUN_intArray& out) {
    out.Flush();
    const ZUN_intArray& order = PartialOrdering();
    std::vector<unsigned char> listed(nodes_.size(), 0);
    std::vector<unsigned char> isParent(nodes_.size(), 0);
    for (const int d : order) {
        const ZUN_node& decision = *nodes_[static_cast<size_t>(d)];
        if ((decision.GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) == 0) continue;
        // The information the decision is made with, in topological order.
        for (const int parent : decision.GetParents()) isParent[static_cast<size_t>(parent)] = 1;
        for (const int h : order) {
            if (isParent[static_cast<size_t>(h)] == 0 || listed[static_cast<size_t>(h)] != 0) continue;
            listed[static_cast<size_t>(h)] = 1;
            out.Add(h);
        }
        for (const int parent : decision.GetParents()) isParent[static_cast<size_t>(parent)] = 0;
        listed[static_cast<size_t>(d)] = 1;
        out.Add(d);
    }
    for (const int h : order)
        if (listed[static_cast<size_t>(h)] == 0) out.Add(h);
    return 0;
}

int ZUN_network::SortByDecisionOrder(ZUN_intArray& nodes) {
    ZUN_intArray order;
    GetDecisionOrder(order);
    KeepInReferenceOrder(order, nodes, GetNodeSlotCount());
    return 0;
}

int ZUN_network::SortByTopologicalOrder(ZUN_intArray& nodes) {
    KeepInReferenceOrder(PartialOrdering(), nodes, GetNodeSlotCount());
    return 0;
}

// ---- Cost order ----

// Appends to out every cost ancestor of h not placed yet, cost parents in list order
// before their children, then h. Cost arcs are not checked for cycles when
// they are added, so a parent still on the walk's path counts as placed.
void ZUN_network::PlaceInCostOrder(int h, ZUN_intArray& out) {
    std::vector<std::pair<int, int>> stack;  // (node, next cost parent index)
    nodes_[static_cast<size_t>(h)]->AddMarks(MARK_ON_PATH);
    stack.emplace_back(h, 0);
    while (!stack.empty()) {
        ZUN_node& node = *nodes_[static_cast<size_t>(stack.back().first)];
        const ZUN_intArray& costParents = node.GetCostParents();
        const int next = stack.back().second;
        if (next < costParents.GetSize()) {
            ++stack.back().second;
            ZUN_node& parent = *nodes_[static_cast<size_t>(costParents[next])];
            if (parent.HasMarks(MARK_ORDERED | MARK_ON_PATH)) continue;
            parent.AddMarks(MARK_ON_PATH);
            stack.emplace_back(parent.GetHandle(), 0);
            continue;
        }
        stack.pop_back();
        node.RemoveMarks(MARK_ON_PATH);
        node.AddMarks(MARK_ORDERED);
        out.Add(node.GetHandle());
    }
}

int ZUN_network::GetCostOrder(ZUN_intArray& out) {
    out.Flush();
    ClearMarks(MARK_ORDERED | MARK_ON_PATH);
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h] && !nodes_[h]->HasMarks(MARK_ORDERED)) PlaceInCostOrder(static_cast<int>(h), out);
    return 0;
}

int ZUN_network::SortByCostOrder(ZUN_intArray& nodes) {
    ZUN_intArray order;
    GetCostOrder(order);
    KeepInReferenceOrder(order, nodes, GetNodeSlotCount());
    return 0;
}

int ZUN_network::GetCostDescendants(int h, ZUN_intArray& out) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    out.Flush();
    ClearMarks(MARK_DESCENDANT);
    std::vector<int> stack{h};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        for (const int child : nodes_[static_cast<size_t>(current)]->GetCostChildren()) {
            ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
            if (childNode.HasMarks(MARK_DESCENDANT)) continue;
            childNode.AddMarks(MARK_DESCENDANT);
            stack.push_back(child);
        }
    }
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (nodes_[n] && nodes_[n]->HasMarks(MARK_DESCENDANT)) out.Add(static_cast<int>(n));
    return 0;
}

// ---- Longest path ----

int ZUN_network::GetMaxPathLength() {
    const ZUN_intArray& order = PartialOrdering();
    // Children come after their parents, so walking backwards every child's
    // height is known when its parent is reached.
    std::vector<int> height(nodes_.size(), 0);
    int longest = 0;
    for (int i = order.GetSize() - 1; i >= 0; --i) {
        const int h = order[i];
        int best = 0;
        for (const int child : nodes_[static_cast<size_t>(h)]->GetChildren())
            best = std::max(best, 1 + height[static_cast<size_t>(child)]);
        height[static_cast<size_t>(h)] = best;
        longest = std::max(longest, best);
    }
    return longest;
}

// ---- Parent order ----

int ZUN_network::ChangeOrderOfParents(int h, const ZUN_intArray& newOrder) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    ZUN_node& node = *nodes_[static_cast<size_t>(h)];
    const int count = node.parents_.GetSize();
    if (newOrder.GetSize() != count) return ZUN_OUT_OF_RANGE;
    try {
        // The definitions take the order as old positions: entry i is where
        // the parent now at i used to be.
        ZUN_intArray oldPositions;
        oldPositions.SetSize(count);
        std::vector<unsigned char> used(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            const int position = node.parents_.IndexOf(newOrder[i]);
            if (position < 0 || used[static_cast<size_t>(position)] != 0) return ZUN_OUT_OF_RANGE;
            used[static_cast<size_t>(position)] = 1;
            oldPositions[i] = position;
        }
        ZUN_changeGuard guard(*this, true);
        ZUN_intArray oldParents = node.parents_;
        node.parents_ = newOrder;
        const int status = node.GetDefinition()->ReorderParents(oldPositions);
        if (status != 0) swap(node.parents_, oldParents);
        return status;
    } catch (const std::bad_alloc&) {
        return ZUN_OUT_OF_MEMORY;
    }
}
