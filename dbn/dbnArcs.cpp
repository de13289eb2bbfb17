// Temporal types and temporal arcs: the rules a type change must keep, the
// temporal definitions made, extended, shrunk and pruned as temporal arcs
// come and go, and the parent proxies they use.
#include <algorithm>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "dbn/equationPatchers.h"
#include "defs/equation.h"
#include "network/changeGuard.h"
#include "network/node.h"
#include "network/nodeDef.h"

// ---- Definition-network nodes ----

int ZUN_dbnImpl::AddDefNode(int owner) {
    const int handle = ZUN_AddNodeLike(defNetwork_, *network_, owner, nullptr, false);
    if (handle >= 0) ownerOfDefNode_[handle] = owner;
    return handle;
}

void ZUN_dbnImpl::DeleteDefNode(int defHandle) {
    defNetwork_.DeleteNode(defHandle);
    ownerOfDefNode_.erase(defHandle);
}

int ZUN_dbnImpl::FreeProxy(int owner, int defHandle) {
    const ZUN_intArray& parents = DefParents(defHandle);
    for (auto it = parentNodes_.lower_bound({owner, 0}); it != parentNodes_.end() && it->first == owner; ++it)
        if (parents.IndexOf(it->second) < 0) return it->second;
    const int proxy = AddDefNode(owner);
    if (proxy >= 0) parentNodes_.insert({owner, proxy});
    return proxy;
}

void ZUN_dbnImpl::InsertParent(int defHandle, int owner, int position) {
    const int proxy = FreeProxy(owner, defHandle);
    if (proxy < 0 || defNetwork_.AddArc(proxy, defHandle) != 0) return;
    ZUN_intArray order = DefParents(defHandle);
    const int last = order.GetSize() - 1;
    if (position < 0 || position >= last) return;
    // The new parent moves from the end to its position; the others keep their order.
    for (int i = last; i > position; --i) order[i] = order[i - 1];
    order[position] = proxy;
    defNetwork_.ChangeOrderOfParents(defHandle, order);
}

int ZUN_dbnImpl::GetOrCreateDefinition(int node, int order) {
    const auto found = temporalDefs_.find({node, order});
    if (found != temporalDefs_.end()) return found->second;

    int lower = -1;
    for (const auto& [k, handle] : DefinitionsOf(node))
        if (k < order) lower = handle;
    const int handle = AddDefNode(node);
    if (handle < 0) return handle;
    temporalDefs_[{node, order}] = handle;
    ZUN_nodeDef& definition = *defNetwork_.GetNode(handle)->GetDefinition();

    if (lower >= 0) {
        // The lower order's parents (the same proxies, in order) and parameters.
        const ZUN_intArray parents = DefParents(lower);
        for (int proxy : parents) defNetwork_.AddArc(proxy, handle);
        defNetwork_.GetNode(lower)->GetDefinition()->CopyParametersTo(definition);
        return handle;
    }

    ZUN_node& owner = *network_->GetNode(node);
    const ZUN_intArray parents = owner.GetParents();
    for (int parent : parents) {
        const int type = network_->GetTemporalType(parent);
        if (type != ZUN_TEMPORAL_NORMAL && type != ZUN_TEMPORAL_PLATE) continue;
        const int proxy = FreeProxy(parent, handle);
        if (proxy >= 0) defNetwork_.AddArc(proxy, handle);
    }
    if (ContemporaneousCount(node) == parents.GetSize()) {
        owner.GetDefinition()->CopyParametersTo(definition);
        return handle;
    }
    // The node's table without its anchor parents, as its definition class
    // reduces a table when a parent leaves, worked out on scratch copies.
    ZUN_network scratch;
    const int copy = ZUN_AddNodeLike(scratch, *network_, node, nullptr, false);
    std::vector<int> parentCopies;
    for (int parent : parents) {
        parentCopies.push_back(ZUN_AddNodeLike(scratch, *network_, parent, nullptr, false));
        scratch.AddArc(parentCopies.back(), copy);
    }
    owner.GetDefinition()->CopyParametersTo(*scratch.GetNode(copy)->GetDefinition());
    for (int i = parents.GetSize() - 1; i >= 0; --i) {
        const int type = network_->GetTemporalType(parents[i]);
        if (type == ZUN_TEMPORAL_ANCHOR || type == ZUN_TEMPORAL_TERMINAL)
            scratch.RemoveArc(parentCopies[static_cast<size_t>(i)], copy);
    }
    scratch.GetNode(copy)->GetDefinition()->CopyParametersTo(definition);
    return handle;
}

void ZUN_dbnImpl::Prune(int excluded) {
    // A definition whose own order's group is empty has no temporal parent
    // of that order left: the definition below it (or the node's own) serves.
    bool deleted = false;
    int node = -1, groupStart = 0;
    for (auto it = temporalDefs_.begin(); it != temporalDefs_.end();) {
        if (it->first.first != node) {
            node = it->first.first;
            groupStart = ContemporaneousCount(node, excluded);
        }
        const int count = DefParents(it->second).GetSize();
        if (count == groupStart) {
            DeleteDefNode(it->second);
            it = temporalDefs_.erase(it);
            deleted = true;
        } else {
            groupStart = count;
            ++it;
        }
    }
    for (auto it = parentNodes_.begin(); it != parentNodes_.end();) {
        if (defNetwork_.GetNode(it->second)->GetChildren().GetSize() == 0) {
            DeleteDefNode(it->second);
            it = parentNodes_.erase(it);
        } else {
            ++it;
        }
    }
    if (deleted) maxOrder_ = -1;
}

// ---- Temporal arcs ----

int ZUN_dbnImpl::AddTemporalArc(int parent, int child, int order) {
    if (order < 1 || !IsPlate(parent) || !IsPlate(child) || TemporalArcExists(parent, child, order))
        return ZUN_OUT_OF_RANGE;
    ZUN_changeGuard guard(*network_, true);
    maxOrder_ = -1;
    if (IsEquation(child)) {
        auto record = temporalEquations_.find(child);
        if (record == temporalEquations_.end()) {
            // The node's own equation becomes its slice-0 form.
            ZUN_patchZeroOrder zeroOrder(*network_);
            EquationOf(child).ApplyPatcher(zeroOrder);
            record = temporalEquations_.emplace(child, ZUN_temporalEquationSet()).first;
        }
        record->second.AddReference(IdOf(child), parent, IdOf(parent), order);
        return 0;
    }
    // A discrete child sees an equation parent through its intervals.
    if (IsEquation(parent)) EquationOf(parent).EnsureDiscretization();
    const int definition = GetOrCreateDefinition(child, order);
    if (definition < 0) return definition;
    const int position = DefParents(definition).GetSize();
    for (const auto& [k, handle] : DefinitionsOf(child))
        if (k >= order) InsertParent(handle, parent, position);
    return 0;
}

int ZUN_dbnImpl::RemoveTemporalArc(int parent, int child, int order) {
    if (order < 1 || !IsPlate(parent) || !IsPlate(child) || !TemporalArcExists(parent, child, order))
        return ZUN_OUT_OF_RANGE;
    ZUN_changeGuard guard(*network_, true);
    maxOrder_ = -1;
    if (IsEquation(child)) {
        RemoveEquationReference(child, parent, order);
        return 0;
    }
    const int position = FindTemporalParentPosition(parent, child, order);
    for (const auto& [k, handle] : DefinitionsOf(child)) {
        if (k < order) continue;
        const ZUN_intArray& parents = DefParents(handle);
        if (position < parents.GetSize()) defNetwork_.RemoveArc(parents[position], handle);
    }
    Prune(-1);
    return 0;
}

// ---- Temporal types ----

bool ZUN_dbnImpl::TakesPartInTemporalArcs(int node) const {
    if (!DefinitionsOf(node).empty() || temporalEquations_.count(node) != 0) return true;
    std::vector<std::pair<int, int>> children;
    GetTemporalChildren(node, children);
    return !children.empty();
}

void ZUN_dbnImpl::AddFormerAnchor(int node) {
    const ZUN_intArray children = network_->GetNode(node)->GetChildren();
    for (int child : children) {
        if (network_->GetTemporalType(child) != ZUN_TEMPORAL_PLATE) continue;
        int position = 0;
        for (int parent : network_->GetNode(child)->GetParents()) {
            if (parent == node) break;
            if (network_->GetTemporalType(parent) != ZUN_TEMPORAL_ANCHOR) ++position;
        }
        for (const auto& [k, handle] : DefinitionsOf(child)) InsertParent(handle, node, position);
    }
}

void ZUN_dbnImpl::RemoveNewAnchor(int node) {
    bool removed = false;
    const ZUN_intArray children = network_->GetNode(node)->GetChildren();
    for (int child : children) {
        if (network_->GetTemporalType(child) != ZUN_TEMPORAL_PLATE) continue;
        // The node's old type still counts it among the contemporaneous parents.
        const int contemporaneous = ContemporaneousCount(child);
        for (const auto& [k, handle] : DefinitionsOf(child)) {
            const ZUN_intArray& parents = DefParents(handle);
            for (int i = 0; i < std::min(contemporaneous, parents.GetSize()); ++i) {
                if (OwnerOf(parents[i]) != node) continue;
                defNetwork_.RemoveArc(parents[i], handle);
                removed = true;
                break;
            }
        }
    }
    if (removed) Prune(node);
}

int ZUN_dbnImpl::SetNodeTemporalType(int node, int type) {
    if (!network_->IsValidNodeHandle(node)) return ZUN_OUT_OF_RANGE;
    const int oldType = network_->GetTemporalType(node);
    if (oldType == type) return 0;
    if (oldType == ZUN_TEMPORAL_PLATE && TakesPartInTemporalArcs(node)) return ZUN_OUT_OF_RANGE;
    if (type < ZUN_TEMPORAL_NORMAL || type > ZUN_TEMPORAL_PLATE) return ZUN_INVALID_VALUE;

    const ZUN_node& record = *network_->GetNode(node);
    const auto anyParent = [&](auto test) {
        for (int parent : record.GetParents())
            if (test(network_->GetTemporalType(parent))) return true;
        return false;
    };
    const auto anyChild = [&](auto test) {
        for (int child : record.GetChildren())
            if (test(network_->GetTemporalType(child))) return true;
        return false;
    };
    const auto terminalOrPlate = [](int t) { return t == ZUN_TEMPORAL_TERMINAL || t == ZUN_TEMPORAL_PLATE; };
    switch (type) {
        case ZUN_TEMPORAL_NORMAL:
        case ZUN_TEMPORAL_ANCHOR:
            if (anyParent(terminalOrPlate)) return ZUN_OUT_OF_RANGE;
            break;
        case ZUN_TEMPORAL_TERMINAL:
            if (anyChild([](int t) { return t == ZUN_TEMPORAL_PLATE || t == ZUN_TEMPORAL_NORMAL; }))
                return ZUN_OUT_OF_RANGE;
            if (anyChild([](int t) { return t == ZUN_TEMPORAL_ANCHOR; })) return ZUN_OUT_OF_RANGE;
            break;
        default:
            if (anyParent([](int t) { return t == ZUN_TEMPORAL_TERMINAL; })) return ZUN_OUT_OF_RANGE;
            if (anyChild([](int t) { return t == ZUN_TEMPORAL_NORMAL || t == ZUN_TEMPORAL_ANCHOR; }))
                return ZUN_OUT_OF_RANGE;
            break;
    }

    ZUN_changeGuard guard(*network_, true);
    if (type == ZUN_TEMPORAL_ANCHOR) RemoveNewAnchor(node);
    else if (oldType == ZUN_TEMPORAL_ANCHOR && type != ZUN_TEMPORAL_TERMINAL) AddFormerAnchor(node);
    // Evidence of later slices belongs to plate nodes only.
    if (oldType == ZUN_TEMPORAL_PLATE) ClearNodeTemporalEvidence(node);
    if (type == ZUN_TEMPORAL_PLATE) {
        // References of the children's temporal equations to the node take
        // their left sides' subscripts.
        ZUN_patchAfterParentMovedIntoPlate moved(IdOf(node));
        for (int child : record.GetChildren()) {
            const auto equations = temporalEquations_.find(child);
            if (equations != temporalEquations_.end()) equations->second.ApplyPatcher(moved);
        }
    }
    return 0;
}
