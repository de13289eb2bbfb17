// The temporal structure's construction, slice count, orders, definition
// look-ups, and the node copies made for definitions and slices.
#include "dbn/dbnImpl.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "network/node.h"
#include "network/nodeDef.h"

// Builds and copies the temporal structure bound to a network and answers small look-ups over its
// maps: temporalDefs_ is keyed by (node, order), so a node's definitions sit together in ascending
// order, and ownerOfDefNode_ maps definition-network handles back to owner nodes. A definition's
// parent list starts with the node's contemporaneous parents, followed by the temporal parents
// grouped by ascending order; GroupStart finds where one order's group begins. The highest order
// is cached in a mutable field, and any negative value means it must be recomputed.
// ZUN_AddNodeLike makes a node in another network that matches a given node's type and outcomes.
ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network) : network_(network) {}

// The copy is bound to the given network rather than to other's. savedEquation_ is not taken over
// and starts from its default initializer.
ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network, const ZUN_dbnImpl& other)
    : network_(network),
      defNetwork_(other.defNetwork_),
      ownerOfDefNode_(other.ownerOfDefNode_),
      parentNodes_(other.parentNodes_),
      temporalDefs_(other.temporalDefs_),
      temporalEquations_(other.temporalEquations_),
      temporalEvidence_(other.temporalEvidence_),
      sliceCount_(other.sliceCount_),
      maxOrder_(other.maxOrder_),
      layout_(other.layout_) {}

ZUN_dbnImpl::~ZUN_dbnImpl() = default;

std::unique_ptr<ZUN_temporalStructure> ZUN_dbnImpl::Clone(ZUN_network* network) const {
    return std::make_unique<ZUN_dbnImpl>(network, *this);
}

// ---- Small look-ups ----

bool ZUN_dbnImpl::IsPlate(int node) const {
    // The handle is checked first, so GetTemporalType is reached only for valid nodes.
    return network_->IsValidNodeHandle(node) && network_->GetTemporalType(node) == ZUN_TEMPORAL_PLATE;
}

// The handle must be valid, because the node is dereferenced without a check.
bool ZUN_dbnImpl::IsEquation(int node) const {
    return network_->GetNode(node)->GetDefinition()->GetType() == ZUN_EQUATION;
}

// The static_cast holds only when IsEquation is true for the node.
ZUN_equation& ZUN_dbnImpl::EquationOf(int node) const {
    return static_cast<ZUN_equation&>(*network_->GetNode(node)->GetDefinition());
}

const char* ZUN_dbnImpl::IdOf(int node) const { return network_->GetNode(node)->GetId(); }

// These parents form the leading prefix of every temporal definition's parents. Example: with
// parents of types normal, anchor and plate, and the plate parent excluded, the count is 1.
int ZUN_dbnImpl::ContemporaneousCount(int node, int excluded) const {
    int count = 0;
    for (int parent : network_->GetNode(node)->GetParents()) {
        const int type = network_->GetTemporalType(parent);
        if ((type == ZUN_TEMPORAL_NORMAL || type == ZUN_TEMPORAL_PLATE) && parent != excluded) ++count;
    }
    return count;
}

std::vector<std::pair<int, int>> ZUN_dbnImpl::DefinitionsOf(int node) const {
    std::vector<std::pair<int, int>> out;
    // Temporal orders start at 1, so lower_bound lands on the node's first entry. The loop stops
    // once the key's node changes.
    for (auto it = temporalDefs_.lower_bound({node, 0}); it != temporalDefs_.end() && it->first.first == node; ++it)
        out.emplace_back(it->first.second, it->second);
    return out;
}

// Each definition holds its predecessors' parents, so an order's group starts after the whole
// parent list of the node's next lower definition. Example: definitions at orders 1 and 3, where
// order 1 has 4 parents; GroupStart(node, 3) is 4.
int ZUN_dbnImpl::GroupStart(int node, int order) const {
    auto it = temporalDefs_.find({node, order});
    // If the entry is missing or has no predecessor, the group begins right after the
    // contemporaneous prefix.
    if (it == temporalDefs_.end() || it == temporalDefs_.begin()) return ContemporaneousCount(node);
    --it;
    // The predecessor belongs to another node, so this is the node's lowest order.
    if (it->first.first != node) return ContemporaneousCount(node);
    return DefParents(it->second).GetSize();
}

const ZUN_intArray& ZUN_dbnImpl::DefParents(int defHandle) const {
    return defNetwork_.GetNode(defHandle)->GetParents();
}

int ZUN_dbnImpl::OwnerOf(int defHandle) const {
    const auto it = ownerOfDefNode_.find(defHandle);
    // The result is -1 for a handle that was never entered as a definition node.
    return it == ownerOfDefNode_.end() ? -1 : it->second;
}

// ---- Slices and orders ----

int ZUN_dbnImpl::SetSliceCount(int count) {
    if (count < 1) return ZUN_INVALID_VALUE;
    sliceCount_ = count;
    // Slices run from 0 to count-1, so a count of 4 drops evidence for slice 4 and above and keeps
    // slices 1 to 3.
    for (auto it = temporalEvidence_.begin(); it != temporalEvidence_.end();) {
        if (it->first.second >= count) it = temporalEvidence_.erase(it);
        else ++it;
    }
    return 0;
}

int ZUN_dbnImpl::GetMaxTemporalOrder() const {
    // The result -1 also means there is nothing, so an empty structure repeats this scan on every
    // call.
    if (maxOrder_ < 0) {
        maxOrder_ = -1;
        for (const auto& entry : temporalDefs_) maxOrder_ = std::max(maxOrder_, entry.first.second);
        // Equation records add their own highest order.
        for (const auto& entry : temporalEquations_) maxOrder_ = std::max(maxOrder_, entry.second.MaxOrder());
    }
    return maxOrder_;
}

int ZUN_dbnImpl::GetMaxNodeTemporalOrder(int node) const {
    // IsPlate also rejects invalid handles.
    if (!IsPlate(node)) return ZUN_OUT_OF_RANGE;
    const auto definitions = DefinitionsOf(node);
    // DefinitionsOf is ascending, so its last entry holds the highest order.
    return definitions.empty() ? 0 : definitions.back().first;
}

// ---- Definitions ----

ZUN_nodeDef* ZUN_dbnImpl::GetTemporalDefinition(int node, int order) const {
    const auto it = temporalDefs_.find({node, order});
    if (it == temporalDefs_.end()) return nullptr;
    // The definition network is private; its definitions are handed out for editing.
    return const_cast<ZUN_network&>(defNetwork_).GetNode(it->second)->GetDefinition();
}

int ZUN_dbnImpl::RandomizeTemporalDefinitions(int node, ZUN_random& generator) {
    // A failure stops the loop, and definitions of lower orders stay randomized.
    for (const auto& [order, handle] : DefinitionsOf(node)) {
        const int status = defNetwork_.GetNode(handle)->GetDefinition()->Randomize(generator);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_dbnImpl::UniformizeTemporalDefinitions(int node) {
    for (const auto& [order, handle] : DefinitionsOf(node)) {
        const int status = defNetwork_.GetNode(handle)->GetDefinition()->MakeUniform();
        if (status != 0) return status;
    }
    return 0;
}

// ---- Node copies ----

int ZUN_AddNodeLike(ZUN_network& target, const ZUN_network& source, int sourceHandle, const char* id,
                    bool copyOutcomeIds) {
    const ZUN_nodeDef& from = *source.GetNode(sourceHandle)->GetDefinition();
    // A negative status from AddNode is passed back as it is.
    const int handle = target.AddNode(from.GetType(), id);
    if (handle < 0) return handle;
    ZUN_nodeDef& to = *target.GetNode(handle)->GetDefinition();
    const int count = from.GetNumberOfOutcomes();
    if (count < 2) {
        // Equations: the bounds and the discretisation; other definitions
        // without outcomes have nothing more to copy.
        if (from.GetType() != ZUN_EQUATION || to.GetType() != ZUN_EQUATION) return handle;
        const auto& source = static_cast<const ZUN_equation&>(from);
        auto& copy = static_cast<ZUN_equation&>(to);
        copy.SetBounds(source.GetLowerBound(), source.GetUpperBound());
        // The intervals are set against the bounds read from the source.
        if (source.HasDiscIntervals())
            copy.SetDiscIntervals(source.GetDiscIntervals(), source.GetLowerBound(), source.GetUpperBound());
        return handle;
    }
    if (!copyOutcomeIds) {
        // Only the count is set, without the source's ids.
        to.SetNumberOfOutcomes(count);
        return handle;
    }
    to.SetNumberOfOutcomes(*from.GetOutcomeIds());
    // Only discrete definitions carry intervals or point values. When both are present, the
    // intervals win.
    const auto* fromDiscrete = dynamic_cast<const ZUN_discDef*>(&from);
    if (fromDiscrete == nullptr || (!fromDiscrete->HasIntervals() && !fromDiscrete->HasPointValues())) return handle;
    auto* toDiscrete = dynamic_cast<ZUN_discDef*>(&to);
    if (toDiscrete == nullptr) return handle;
    ZUN_doubleArray values;
    if (fromDiscrete->HasIntervals()) {
        fromDiscrete->GetIntervals(values);
        toDiscrete->SetIntervals(values, false);
    } else if (fromDiscrete->HasPointValues()) {
        fromDiscrete->GetPointValues(values);
        toDiscrete->SetPointValues(values);
    }
    return handle;
}
