// Questions about temporal arcs: whether one exists, a node's temporal
// parents, children and orders, and the parents of a node's slice copy.
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "network/node.h"

// Answers questions about temporal arcs from two stores. For ordinary plate nodes, the store is
// the parent lists of their definition-network definitions: each order's parents sit at or after
// GroupStart and are mapped back to owner nodes through OwnerOf. For equation plate nodes, it is
// the references in their temporal equation set, keyed by time delta. Most queries empty their
// output before rejecting a bad or non-plate node with ZUN_OUT_OF_RANGE, while TemporalArcExists
// answers false instead. GetUnrolledParents merges the definitions that apply up to a slice into
// one parent list tagged with orders.
bool ZUN_dbnImpl::TemporalArcExists(int parent, int child, int order) const {
    // Order 0 arcs are ordinary arcs, so they are never temporal ones.
    if (order < 1 || !IsPlate(parent) || !IsPlate(child)) return false;
    // Equation children keep the arcs as references of their temporal equations.
    if (IsEquation(child)) {
        const ZUN_temporalEquationSet* record = FindTemporalEquations(child);
        return record != nullptr && record->IsReferenced(parent, order);
    }
    return FindTemporalParentPosition(parent, child, order) >= 0;
}

int ZUN_dbnImpl::FindTemporalParentPosition(int parent, int child, int order) const {
    const auto it = temporalDefs_.find({child, order});
    if (it == temporalDefs_.end()) return -1;
    const ZUN_intArray& parents = DefParents(it->second);
    // Starting at GroupStart skips the contemporaneous and lower-order parents. Example: with
    // parents [a, b, p at order 1, p at order 2], order 2 starts at 3, so the result is 3, not 2.
    for (int i = GroupStart(child, order); i < parents.GetSize(); ++i)
        if (OwnerOf(parents[i]) == parent) return i;
    return -1;
}

int ZUN_dbnImpl::GetTemporalOrders(int node, ZUN_intArray& orders) const {
    orders.Flush();
    if (!IsPlate(node)) return ZUN_OUT_OF_RANGE;
    if (IsEquation(node)) {
        // Temporal orders start at 1: the order-0 equation is the node's own.
        if (const ZUN_temporalEquationSet* record = FindTemporalEquations(node))
            for (const auto& entry : record->equations)
                if (entry.first > 0) orders.Add(entry.first);
        // A node without a record gets an empty array and status 0.
        return 0;
    }
    for (const auto& [order, handle] : DefinitionsOf(node)) orders.Add(order);
    return 0;
}

int ZUN_dbnImpl::GetTemporalParents(int node, int order, ZUN_intArray& parents) const {
    parents.Flush();
    if (order < 1 || !IsPlate(node)) return ZUN_OUT_OF_RANGE;
    if (IsEquation(node)) {
        if (const ZUN_temporalEquationSet* record = FindTemporalEquations(node))
            for (int parent : record->ReferencedAt(order)) parents.Add(parent);
        return 0;
    }
    const auto it = temporalDefs_.find({node, order});
    // An order without a definition gives no parents and status 0.
    if (it == temporalDefs_.end()) return 0;
    const ZUN_intArray& all = DefParents(it->second);
    for (int i = GroupStart(node, order); i < all.GetSize(); ++i) parents.Add(OwnerOf(all[i]));
    return 0;
}

int ZUN_dbnImpl::GetTemporalChildren(int node, std::vector<std::pair<int, int>>& childrenWithOrders) const {
    childrenWithOrders.clear();
    if (!IsPlate(node)) return ZUN_OUT_OF_RANGE;
    for (auto proxy = parentNodes_.lower_bound({node, 0}); proxy != parentNodes_.end() && proxy->first == node;
         ++proxy) {
        for (const auto& [key, handle] : temporalDefs_) {
            // IndexOf returns the proxy's first position. A proxy carried into a higher definition
            // from a lower group therefore lies below that order's group start and counts only for
            // its own order.
            const int index = DefParents(handle).IndexOf(proxy->second);
            if (index >= 0 && index >= GroupStart(key.first, key.second)) childrenWithOrders.push_back(key);
        }
    }
    for (const auto& [child, record] : temporalEquations_)
        for (const auto& [delta, handles] : record.references)
            if (delta > 0 && handles.count(node) != 0) childrenWithOrders.emplace_back(child, delta);
    return 0;
}

int ZUN_dbnImpl::GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents,
                                    int& definition) const {
    // This check runs before the outputs are reset, so a rejected call leaves parents and
    // definition as the caller passed them.
    if (slice < 1 || !IsPlate(node)) return ZUN_OUT_OF_RANGE;
    definition = -1;
    parents.clear();
    if (IsEquation(node)) {
        const ZUN_temporalEquationSet* record = FindTemporalEquations(node);
        // Equation nodes answer only for ALL_SLICES; any other slice gives an empty list,
        // definition -1 and status 0.
        if (record == nullptr || slice != ALL_SLICES) return 0;
        for (int parent : network_->GetNode(node)->GetParents())
            if (network_->GetTemporalType(parent) != ZUN_TEMPORAL_ANCHOR) parents.emplace_back(parent, 0);
        for (const auto& [delta, handle] : record->AllReferences())
            if (delta > 0) parents.emplace_back(handle, delta);
        return 0;
    }
    int appended = 0;
    // The node's definitions by ascending order, read in place: unrolling asks
    // this for every copy.
    for (auto it = temporalDefs_.lower_bound({node, 0}); it != temporalDefs_.end() && it->first.first == node; ++it) {
        const int order = it->first.second;
        const int handle = it->second;
        // In slice s, only orders up to s reach back to slices that exist.
        if (order > slice) break;
        const ZUN_intArray& all = DefParents(handle);
        // The first definition that applies supplies the contemporaneous prefix with order 0.
        if (definition < 0) {
            appended = ContemporaneousCount(node);
            for (int i = 0; i < appended && i < all.GetSize(); ++i) parents.emplace_back(all[i], 0);
        }
        definition = handle;
        // Each later definition adds only the entries beyond those already appended. Example:
        // order 1 with 3 parents (1 contemporaneous) and order 2 with 4, at slice 2, gives one
        // order-0 entry, two order-1 entries and one order-2 entry.
        for (int i = appended; i < all.GetSize(); ++i) parents.emplace_back(all[i], order);
        appended = all.GetSize();
    }
    // Proxies become owners only here, because the loop above indexes proxy handles.
    for (auto& entry : parents) entry.first = OwnerOf(entry.first);
    return 0;
}

int ZUN_dbnImpl::GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents) const {
    int definition = -1;
    return GetUnrolledParents(node, slice, parents, definition);
}
