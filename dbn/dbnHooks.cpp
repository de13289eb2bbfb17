// The edit hooks: every structural edit of the owner network is followed
// here, so that temporal definitions and proxies keep the owner nodes'
// parents, definition types and outcomes, and temporal equations their
// references and identifiers.
#include <algorithm>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "dbn/equationPatchers.h"
#include "defs/equation.h"
#include "network/node.h"
#include "network/nodeDef.h"

template <typename F>
void ZUN_dbnImpl::ForEachCopyOf(int node, F f) {
    std::vector<int> handles;
    for (auto it = parentNodes_.lower_bound({node, 0}); it != parentNodes_.end() && it->first == node; ++it)
        handles.push_back(it->second);
    for (const auto& [order, handle] : DefinitionsOf(node)) handles.push_back(handle);
    for (int handle : handles) f(*defNetwork_.GetNode(handle));
}

void ZUN_dbnImpl::OnNodeDeleted(int node) {
    temporalEquations_.erase(node);
    std::vector<int> referencing;
    for (const auto& [child, record] : temporalEquations_)
        if (record.IsReferenced(node)) referencing.push_back(child);
    for (int child : referencing) RemoveEquationReference(child, node, -1);
    for (const auto& [order, handle] : DefinitionsOf(node)) {
        DeleteDefNode(handle);
        temporalDefs_.erase({node, order});
    }
    for (auto it = parentNodes_.lower_bound({node, 0}); it != parentNodes_.end() && it->first == node;) {
        DeleteDefNode(it->second);
        it = parentNodes_.erase(it);
    }
    // The node is still listed among its children's parents: it must not
    // count as a contemporaneous parent any more.
    Prune(node);
    ClearNodeTemporalEvidence(node);
    maxOrder_ = -1;
}

void ZUN_dbnImpl::OnArcAdded(int parent, int child) {
    if (!IsPlate(child)) return;
    const int type = network_->GetTemporalType(parent);
    if (IsEquation(child)) {
        // An equation in subscripted form names a new plate parent in the same slice.
        if (type == ZUN_TEMPORAL_PLATE && TakesPartInTemporalArcs(child)) {
            ZUN_patchZeroOrderParent zeroOrder(IdOf(parent));
            EquationOf(child).ApplyPatcher(zeroOrder);
        }
        return;
    }
    if (type != ZUN_TEMPORAL_NORMAL && type != ZUN_TEMPORAL_PLATE) return;
    const int position = ContemporaneousCount(child) - 1;
    for (const auto& [order, handle] : DefinitionsOf(child)) InsertParent(handle, parent, position);
}

void ZUN_dbnImpl::OnArcRemovedFromDefinitions(int parent, int child) {
    if (!IsPlate(child)) return;
    if (IsEquation(child)) {
        const auto record = temporalEquations_.find(child);
        if (record == temporalEquations_.end()) return;
        record->second.RemoveReference(parent, IdOf(parent), 0);
        // The definition is about to rewrite its equation as the sum of its
        // remaining parents; the second hook restores it less this parent.
        savedEquation_ = EquationOf(child).GetEquation();
        return;
    }
    const int contemporaneous = ContemporaneousCount(child);
    bool any = false;
    for (const auto& [order, handle] : DefinitionsOf(child)) {
        const ZUN_intArray& parents = DefParents(handle);
        for (int i = 0; i < std::min(contemporaneous, parents.GetSize()); ++i) {
            if (OwnerOf(parents[i]) != parent) continue;
            defNetwork_.RemoveArc(parents[i], handle);
            any = true;
            break;
        }
    }
    if (any) Prune(parent);
}

void ZUN_dbnImpl::OnArcRemovedFromEquations(int parent, int child) {
    if (!IsPlate(child) || !IsEquation(child) || temporalEquations_.count(child) == 0) return;
    ZUN_patchRemoveVariable removed(IdOf(parent), 0);
    savedEquation_.ApplyPatcher(removed);
    // With the saved equation's flags, not those of the sum it replaces.
    EquationOf(child).SetParsedEquation(savedEquation_);
    savedEquation_ = ZUN_parsedEquation("");
}

void ZUN_dbnImpl::RenameInTemporalEquations(const char* oldId, const char* newId) {
    if (oldId == nullptr || newId == nullptr) return;
    for (auto& entry : temporalEquations_) entry.second.Rename(oldId, newId);
}

// Proxies of an equation node see it through its intervals; equation nodes
// have no temporal definitions.
void ZUN_dbnImpl::OnDiscretizationChanged(int node) {
    if (!network_->IsValidNodeHandle(node) || !IsEquation(node)) return;
    const ZUN_equation& source = EquationOf(node);
    for (auto it = parentNodes_.lower_bound({node, 0}); it != parentNodes_.end() && it->first == node; ++it) {
        ZUN_nodeDef* proxy = defNetwork_.GetNode(it->second)->GetDefinition();
        if (proxy->GetType() != ZUN_EQUATION) continue;
        static_cast<ZUN_equation*>(proxy)->SetDiscIntervals(source.GetDiscIntervals(), source.GetLowerBound(),
                                                            source.GetUpperBound());
    }
}

void ZUN_dbnImpl::OnNodeTypeChanged(int node) {
    if (!network_->IsValidNodeHandle(node)) return;
    const int type = network_->GetNode(node)->GetDefinition()->GetType();
    // Equation nodes keep temporal equations and other nodes temporal
    // definitions: a node crossing that line keeps its temporal arcs in the
    // other form.
    std::vector<std::pair<int, int>> arcs;  // (parent, order)
    if (type == ZUN_EQUATION && !DefinitionsOf(node).empty()) {
        for (const auto& [order, handle] : DefinitionsOf(node)) {
            const ZUN_intArray& parents = DefParents(handle);
            for (int i = GroupStart(node, order); i < parents.GetSize(); ++i)
                arcs.emplace_back(OwnerOf(parents[i]), order);
        }
        for (const auto& [order, handle] : DefinitionsOf(node)) {
            DeleteDefNode(handle);
            temporalDefs_.erase({node, order});
        }
        Prune(-1);
    } else if (type != ZUN_EQUATION) {
        const auto record = temporalEquations_.find(node);
        if (record != temporalEquations_.end()) {
            for (const auto& [delta, parent] : record->second.AllReferences())
                if (delta > 0) arcs.emplace_back(parent, delta);
            temporalEquations_.erase(record);
        }
    }
    ForEachCopyOf(node, [type](ZUN_node& copy) { copy.ChangeType(type); });
    for (const auto& [parent, order] : arcs) AddTemporalArc(parent, node, order);
    if (!arcs.empty()) maxOrder_ = -1;
}

void ZUN_dbnImpl::OnOutcomeInserted(int node, int pos) {
    if (!network_->IsValidNodeHandle(node)) return;
    const bool last = pos == network_->GetNode(node)->GetDefinition()->GetNumberOfOutcomes() - 1;
    ForEachCopyOf(node, [&](ZUN_node& copy) {
        if (last) copy.GetDefinition()->AddOutcome(nullptr);
        else copy.GetDefinition()->InsertOutcome(pos, nullptr);
    });
}

void ZUN_dbnImpl::OnOutcomeDeleted(int node, int pos) {
    ForEachCopyOf(node, [pos](ZUN_node& copy) { copy.GetDefinition()->RemoveOutcome(pos); });
}

void ZUN_dbnImpl::OnOutcomesReordered(int node, const ZUN_intArray& order) {
    ForEachCopyOf(node, [&order](ZUN_node& copy) { copy.GetDefinition()->ChangeOrderOfOutcomes(order); });
}
