// Temporal types and temporal arcs: the rules a type change must keep, the
// temporal definitions made, extended, shrunk and pruned as temporal arcs
// come and go, and the parent proxies they use.
#include <algorithm>
#include <string>
#include <utility>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "dbn/equationPatchers.h"
#include "defs/equation.h"
#include "network/changeGuard.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Stores the text in why when given; returns the status.
int Refuse(std::string* why, int status, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return status;
}

// The temporal type as refusal texts name it.
const char* TemporalTypeName(int type) {
    switch (type) {
        case ZUN_TEMPORAL_NORMAL:
            return "a normal node";
        case ZUN_TEMPORAL_ANCHOR:
            return "an anchor node";
        case ZUN_TEMPORAL_TERMINAL:
            return "a terminal node";
        // Any type not listed, ZUN_TEMPORAL_PLATE among them, reads as "in the plate".
        default:
            return "in the plate";
    }
}

}  // namespace

// ---- Definition-network nodes ----

int ZUN_dbnImpl::AddDefNode(int owner) {
    // The owner is recorded only for a real handle; a negative result goes back to the caller as a
    // status, and no map entry is made for it.
    const int handle = ZUN_AddNodeLike(defNetwork_, *network_, owner, nullptr, false);
    if (handle >= 0) ownerOfDefNode_[handle] = owner;
    return handle;
}

void ZUN_dbnImpl::DeleteDefNode(int defHandle) {
    defNetwork_.DeleteNode(defHandle);
    // The definition network and ownerOfDefNode_ change together, so no map entry outlives its
    // node.
    ownerOfDefNode_.erase(defHandle);
}

int ZUN_dbnImpl::FreeProxy(int owner, int defHandle) {
    const ZUN_intArray& parents = DefParents(defHandle);
    // Proxies of one owner are found by scanning parentNodes_ from (owner, 0) while the owner
    // matches. A proxy is reused only if it is not yet a parent of defHandle. A node cannot be a
    // parent twice, so a definition that needs the same owner twice (for two orders) gets a second
    // proxy: if P1 already feeds D, a new P2 is made.
    for (auto it = parentNodes_.lower_bound({owner, 0}); it != parentNodes_.end() && it->first == owner; ++it)
        if (parents.IndexOf(it->second) < 0) return it->second;
    const int proxy = AddDefNode(owner);
    if (proxy >= 0) parentNodes_.insert({owner, proxy});
    return proxy;
}

void ZUN_dbnImpl::InsertParent(int defHandle, int owner, int position) {
    const int proxy = FreeProxy(owner, defHandle);
    // When no proxy can be had or the arc is refused, the definition is left unchanged.
    if (proxy < 0 || defNetwork_.AddArc(proxy, defHandle) != 0) return;
    ZUN_intArray order = DefParents(defHandle);
    const int last = order.GetSize() - 1;
    // AddArc appends the proxy, so it sits at index last. A position at or past last, or a
    // negative one, leaves it there. For example, with [A,B,C,P] and position 1, the loop gives
    // [A,P,B,C].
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
    // lower ends as the handle of the last definition met whose order is below order, or -1 when
    // none is.
    for (const auto& [k, handle] : DefinitionsOf(node))
        if (k < order) lower = handle;
    const int handle = AddDefNode(node);
    if (handle < 0) return handle;
    temporalDefs_[{node, order}] = handle;
    ZUN_nodeDef& definition = *defNetwork_.GetNode(handle)->GetDefinition();

    if (lower >= 0) {
        // The lower order's parents (the same proxies, in order) and parameters.
        const ZUN_intArray parents = DefParents(lower);
        // The new definition repeats the lower one's proxies in their order, so both share one
        // parent layout and the lower parameters fit it as they are.
        for (int proxy : parents) defNetwork_.AddArc(proxy, handle);
        defNetwork_.GetNode(lower)->GetDefinition()->CopyParametersTo(definition);
        return handle;
    }

    ZUN_node& owner = *network_->GetNode(node);
    const ZUN_intArray parents = owner.GetParents();
    for (int parent : parents) {
        const int type = network_->GetTemporalType(parent);
        // Only normal and plate parents get proxies; anchor and terminal parents are left out of
        // every temporal definition.
        if (type != ZUN_TEMPORAL_NORMAL && type != ZUN_TEMPORAL_PLATE) continue;
        const int proxy = FreeProxy(parent, handle);
        if (proxy >= 0) defNetwork_.AddArc(proxy, handle);
    }
    // When every parent counts as contemporaneous, none was left out, so the owner's table fits
    // the new parent list unchanged.
    if (ContemporaneousCount(node) == parents.GetSize()) {
        owner.GetDefinition()->CopyParametersTo(definition);
        return handle;
    }
    // The node's table without its anchor parents, as its definition class
    // reduces a table when a parent leaves, worked out on scratch copies.
    ZUN_network scratch;
    // The scratch network holds a copy of the node and of each parent, with the arcs in the
    // owner's order and the owner's parameters. Each arc removal then lets the definition class
    // shrink the table as it would for a leaving parent. The scratch network is dropped on return.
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
    // temporalDefs_ is walked one node at a time. groupStart starts as the node's contemporaneous
    // count, with excluded not counted, and then becomes each kept definition's parent count. For
    // example, with 2 contemporaneous parents, an order-1 definition with 3 parents is kept and an
    // order-2 definition with 3 is deleted. A deleted definition leaves groupStart as it was, so
    // the next one is compared with the last kept.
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
        // A proxy with no children feeds no definition any more and is deleted.
        if (defNetwork_.GetNode(it->second)->GetChildren().GetSize() == 0) {
            DeleteDefNode(it->second);
            it = parentNodes_.erase(it);
        } else {
            ++it;
        }
    }
    // maxOrder_ is reset only when a definition went.
    if (deleted) maxOrder_ = -1;
}

// ---- Temporal arcs ----

int ZUN_dbnImpl::CheckTemporalArc(int parent, int child, int order, bool adding, std::string* why) const {
    // The order must be at least 1 and both ends must be plate nodes. Adding refuses an arc that
    // exists and removing refuses one that does not. The reason text goes to why when why is
    // given, and 0 means the edit may go ahead.
    if (order < 1)
        return Refuse(why, ZUN_OUT_OF_RANGE,
                      "Invalid temporal order " + std::to_string(order) + ": it must be 1 or more");
    for (const int node : {parent, child})
        if (!IsPlate(node))
            return Refuse(why, ZUN_OUT_OF_RANGE, NotInPlateText(*network_, node) + ": temporal arcs join plate nodes");
    if (TemporalArcExists(parent, child, order) == adding) {
        const std::string arc = "temporal arc from " + QuotedNode(*network_, parent) + " to " +
                                QuotedNode(*network_, child) + " of order " + std::to_string(order);
        return Refuse(why, ZUN_OUT_OF_RANGE, adding ? "The " + arc + " is there already" : "There is no " + arc);
    }
    return 0;
}

int ZUN_dbnImpl::AddTemporalArc(int parent, int child, int order) {
    const int status = CheckTemporalArc(parent, child, order, true);
    if (status != 0) return status;
    ZUN_changeGuard guard(*network_, true);
    // Any temporal arc edit resets maxOrder_ to -1, as the other edits here do.
    maxOrder_ = -1;
    if (IsEquation(child)) {
        auto record = temporalEquations_.find(child);
        // On the first temporal arc into an equation child, the equation set is created and the
        // node's equation is rewritten once; later arcs only add references.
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
    // The new parent goes at the end of the order's own definition. It goes at that same index in
    // every definition of that order or higher, the one just made included. For example, with 3
    // parents at order 1 and 4 at order 2, adding an order-1 arc puts the new proxy at index 3 in
    // both, and the order-2 parent moves to index 4.
    const int position = DefParents(definition).GetSize();
    for (const auto& [k, handle] : DefinitionsOf(child))
        if (k >= order) InsertParent(handle, parent, position);
    return 0;
}

int ZUN_dbnImpl::RemoveTemporalArc(int parent, int child, int order) {
    const int status = CheckTemporalArc(parent, child, order, false);
    if (status != 0) return status;
    ZUN_changeGuard guard(*network_, true);
    maxOrder_ = -1;
    if (IsEquation(child)) {
        RemoveEquationReference(child, parent, order);
        return 0;
    }
    // This relies on the shared layout made by AddTemporalArc: the parent sits at the same index
    // in every definition of this order or higher. The position check skips definitions too short
    // to hold it.
    const int position = FindTemporalParentPosition(parent, child, order);
    for (const auto& [k, handle] : DefinitionsOf(child)) {
        if (k < order) continue;
        const ZUN_intArray& parents = DefParents(handle);
        if (position < parents.GetSize()) defNetwork_.RemoveArc(parents[position], handle);
    }
    // Definitions left with no parent of their own order, and proxies left without children, are
    // removed.
    Prune(-1);
    return 0;
}

// ---- Temporal types ----

bool ZUN_dbnImpl::TakesPartInTemporalArcs(int node) const {
    // The node takes part when it has temporal definitions, temporal equations or temporal
    // children.
    if (!DefinitionsOf(node).empty() || temporalEquations_.count(node) != 0) return true;
    std::vector<std::pair<int, int>> children;
    GetTemporalChildren(node, children);
    return !children.empty();
}

void ZUN_dbnImpl::AddFormerAnchor(int node) {
    const ZUN_intArray children = network_->GetNode(node)->GetChildren();
    for (int child : children) {
        if (network_->GetTemporalType(child) != ZUN_TEMPORAL_PLATE) continue;
        // position counts the non-anchor parents listed before the node. For example, with parents
        // [A (anchor), B (normal), node, C], position is 1, which is the node's index once anchors
        // are left out.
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
            // Only the contemporaneous slots are searched, and only the first match in each
            // definition is removed, so a proxy standing for a temporal arc of the same owner
            // stays.
            for (int i = 0; i < std::min(contemporaneous, parents.GetSize()); ++i) {
                if (OwnerOf(parents[i]) != node) continue;
                defNetwork_.RemoveArc(parents[i], handle);
                removed = true;
                break;
            }
        }
    }
    // Prune runs with the node excluded from the contemporaneous counts, as it is an anchor from
    // now on.
    if (removed) Prune(node);
}

int ZUN_dbnImpl::CheckNodeTemporalType(int node, int type, std::string* why) const {
    // An invalid handle is refused without a reason text.
    if (!network_->IsValidNodeHandle(node)) return ZUN_OUT_OF_RANGE;
    const ZUN_node& record = *network_->GetNode(node);
    const int oldType = record.GetTemporalType();
    if (oldType == type) return 0;
    const auto name = [&] { return "Node " + QuotedId(record); };
    // A plate node with temporal arcs is refused before the type is range-checked.
    if (oldType == ZUN_TEMPORAL_PLATE && TakesPartInTemporalArcs(node))
        return Refuse(why, ZUN_OUT_OF_RANGE, name() + " has temporal arcs, so it stays in the plate");
    if (type < ZUN_TEMPORAL_NORMAL || type > ZUN_TEMPORAL_PLATE)
        return Refuse(why, ZUN_INVALID_VALUE, "Invalid temporal type " + std::to_string(type));

    // The first parent, or child, whose type the arc between them does not
    // allow with the new type; -1 when none.
    const auto firstOf = [&](const ZUN_intArray& nodes, auto refused) {
        for (const int other : nodes)
            if (refused(network_->GetTemporalType(other))) return other;
        return -1;
    };
    int parent = -1;
    int child = -1;
    // Normal and anchor nodes may have no terminal or plate parents. A terminal node's children
    // must all be terminal. A plate node may have no terminal parent and no normal or anchor
    // child, and the children are looked at only when no parent is refused.
    switch (type) {
        case ZUN_TEMPORAL_NORMAL:
        case ZUN_TEMPORAL_ANCHOR:
            parent = firstOf(record.GetParents(),
                             [](int t) { return t == ZUN_TEMPORAL_TERMINAL || t == ZUN_TEMPORAL_PLATE; });
            break;
        case ZUN_TEMPORAL_TERMINAL:
            child = firstOf(record.GetChildren(), [](int t) { return t != ZUN_TEMPORAL_TERMINAL; });
            break;
        default:
            parent = firstOf(record.GetParents(), [](int t) { return t == ZUN_TEMPORAL_TERMINAL; });
            if (parent < 0)
                child = firstOf(record.GetChildren(),
                                [](int t) { return t == ZUN_TEMPORAL_NORMAL || t == ZUN_TEMPORAL_ANCHOR; });
            break;
    }
    const auto refusedBy = [&](const char* relation, int other) {
        return Refuse(why, ZUN_OUT_OF_RANGE,
                      name() + " cannot be " + TemporalTypeName(type) + ": its " + relation + " " +
                          QuotedNode(*network_, other) + " is " + TemporalTypeName(network_->GetTemporalType(other)));
    };
    // A refused parent is reported before a refused child.
    if (parent >= 0) return refusedBy("parent", parent);
    return child >= 0 ? refusedBy("child", child) : 0;
}

int ZUN_dbnImpl::SetNodeTemporalType(int node, int type) {
    const int status = CheckNodeTemporalType(node, type);
    if (status != 0) return status;
    const int oldType = network_->GetTemporalType(node);
    if (oldType == type) return 0;
    const ZUN_node& record = *network_->GetNode(node);

    ZUN_changeGuard guard(*network_, true);
    // Becoming an anchor removes the node's proxies from its plate children's definitions. Leaving
    // anchor for normal or plate puts them back. Anchor to terminal changes no definition, as
    // neither type has proxies.
    if (type == ZUN_TEMPORAL_ANCHOR) RemoveNewAnchor(node);
    else if (oldType == ZUN_TEMPORAL_ANCHOR && type != ZUN_TEMPORAL_TERMINAL) AddFormerAnchor(node);
    // Evidence of later slices belongs to plate nodes only.
    if (oldType == ZUN_TEMPORAL_PLATE) ClearNodeTemporalEvidence(node);
    // The children are patched here, after any evidence of the node has been cleared.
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
