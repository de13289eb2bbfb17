// The temporal structure's construction, slice count, orders, definition
// look-ups, and the refusals of the temporal equations not built yet.
#include "dbn/dbnImpl.h"

#include <algorithm>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "network/node.h"
#include "network/nodeDef.h"

ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network) : network_(network) {}

ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network, const ZUN_dbnImpl& other)
    : network_(network),
      defNetwork_(other.defNetwork_),
      ownerOfDefNode_(other.ownerOfDefNode_),
      parentNodes_(other.parentNodes_),
      temporalDefs_(other.temporalDefs_),
      temporalEvidence_(other.temporalEvidence_),
      sliceCount_(other.sliceCount_),
      maxOrder_(other.maxOrder_),
      layout_(other.layout_) {}

ZUN_dbnImpl::~ZUN_dbnImpl() = default;

// ---- Small look-ups ----

bool ZUN_dbnImpl::IsPlate(int node) const {
    return network_->IsValidNodeHandle(node) && network_->GetTemporalType(node) == ZUN_TEMPORAL_PLATE;
}

bool ZUN_dbnImpl::IsEquation(int node) const {
    return network_->GetNode(node)->GetDefinition()->GetType() == ZUN_EQUATION;
}

int ZUN_dbnImpl::RefuseEquation(const char* operation) const {
    const std::string message = std::string("Temporal equations are not available yet: ") + operation +
                                " was refused for an equation node and the network is unchanged.";
    return network_->Logger().LogError(ZUN_WRONG_NODE_TYPE, message.c_str(), nullptr);
}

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
    for (auto it = temporalDefs_.lower_bound({node, 0}); it != temporalDefs_.end() && it->first.first == node; ++it)
        out.emplace_back(it->first.second, it->second);
    return out;
}

int ZUN_dbnImpl::GroupStart(int node, int order) const {
    auto it = temporalDefs_.find({node, order});
    if (it == temporalDefs_.end() || it == temporalDefs_.begin()) return ContemporaneousCount(node);
    --it;
    if (it->first.first != node) return ContemporaneousCount(node);
    return DefParents(it->second).GetSize();
}

const ZUN_intArray& ZUN_dbnImpl::DefParents(int defHandle) const {
    return defNetwork_.GetNode(defHandle)->GetParents();
}

int ZUN_dbnImpl::OwnerOf(int defHandle) const {
    const auto it = ownerOfDefNode_.find(defHandle);
    return it == ownerOfDefNode_.end() ? -1 : it->second;
}

// ---- Slices and orders ----

int ZUN_dbnImpl::SetSliceCount(int count) {
    if (count < 1) return ZUN_INVALID_VALUE;
    sliceCount_ = count;
    for (auto it = temporalEvidence_.begin(); it != temporalEvidence_.end();) {
        if (it->first.second >= count) it = temporalEvidence_.erase(it);
        else ++it;
    }
    return 0;
}

int ZUN_dbnImpl::GetMaxTemporalOrder() const {
    if (maxOrder_ < 0) {
        maxOrder_ = -1;
        for (const auto& entry : temporalDefs_) maxOrder_ = std::max(maxOrder_, entry.first.second);
    }
    return maxOrder_;
}

int ZUN_dbnImpl::GetMaxNodeTemporalOrder(int node) const {
    if (!IsPlate(node)) return ZUN_OUT_OF_RANGE;
    const auto definitions = DefinitionsOf(node);
    return definitions.empty() ? 0 : definitions.back().first;
}

// ---- Definitions ----

ZUN_nodeDef* ZUN_dbnImpl::GetTemporalDefinition(int node, int order) const {
    const auto it = temporalDefs_.find({node, order});
    if (it == temporalDefs_.end()) return nullptr;
    // The definition network is private; its definitions are handed out for editing.
    return const_cast<ZUN_network&>(defNetwork_).GetNode(it->second)->GetDefinition();
}

ZUN_nodeDef* ZUN_dbnImpl::GetNodeTemporalDefinition(const ZUN_nodeDef* definition, int order) const {
    if (definition == nullptr) return nullptr;
    const ZUN_dbnImpl* temporal = definition->GetNetwork()->FindTemporalStructure();
    return temporal == nullptr ? nullptr : temporal->GetTemporalDefinition(definition->GetHandle(), order);
}

int ZUN_dbnImpl::RandomizeTemporalDefinitions(int node, ZUN_random& generator) {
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

// ---- Temporal equations: not built yet ----

int ZUN_dbnImpl::SetTemporalEquations(ZUN_equation& /*definition*/, const std::vector<std::string>& /*equations*/,
                                      int& errorIndex, int& errorPosition, std::string& errorText) {
    errorIndex = -1;
    errorPosition = 0;
    errorText = "Temporal equations are not available yet.";
    return RefuseEquation("SetTemporalEquations");
}

bool ZUN_dbnImpl::HasTemporalEquations(const ZUN_equation& /*definition*/) const { return false; }

int ZUN_dbnImpl::GetTemporalEquations(const ZUN_equation& /*definition*/,
                                      std::vector<std::pair<const ZUN_parsedEquation*, int>>& equations) const {
    equations.clear();
    return ZUN_NO_ITEM;
}

int ZUN_dbnImpl::CheckTemporalExtFunctions(const ZUN_equation& /*definition*/,
                                           const ZUN_extFunctionContainer& /*functions*/, int& /*errorIndex*/,
                                           std::string& /*errorText*/) const {
    return 0;
}

void ZUN_dbnImpl::RebindTemporalExtFunctions(ZUN_equation& /*definition*/,
                                             const ZUN_extFunctionContainer& /*functions*/) {}

// ---- Node copies ----

int ZUN_AddNodeLike(ZUN_network& target, const ZUN_network& source, int sourceHandle, const char* id,
                    bool copyOutcomeIds) {
    const ZUN_nodeDef& from = *source.GetNode(sourceHandle)->GetDefinition();
    const int handle = target.AddNode(from.GetType(), id);
    if (handle < 0) return handle;
    ZUN_nodeDef& to = *target.GetNode(handle)->GetDefinition();
    const int count = from.GetNumberOfOutcomes();
    // Equation sources (bounds and discretisation) are not built yet; other
    // definitions without outcomes have nothing more to copy.
    if (count < 2) return handle;
    if (!copyOutcomeIds) {
        to.SetNumberOfOutcomes(count);
        return handle;
    }
    to.SetNumberOfOutcomes(*from.GetOutcomeIds());
    const auto* fromDiscrete = dynamic_cast<const ZUN_discDef*>(&from);
    auto* toDiscrete = dynamic_cast<ZUN_discDef*>(&to);
    if (fromDiscrete == nullptr || toDiscrete == nullptr) return handle;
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
