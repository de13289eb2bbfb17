// The network's operations on its temporal structure: its creation on first
// use, forwarders (most of them creating the structure) and the change of a
// node's temporal type.
#include <memory>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "network/cases.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

// The structure is created on the first call, bound to this network, and kept in temporal_. Later
// calls return the same object, so every forwarder that goes through here creates it as a side
// effect, even for plain queries such as TemporalArcExists.
ZUN_temporalStructure& ZUN_network::TemporalStructure() {
    if (!temporal_) temporal_ = std::make_unique<ZUN_dbnImpl>(this);
    return *temporal_;
}

// The downcast relies on temporal_ holding a ZUN_dbnImpl, which is the type TemporalStructure
// creates.
ZUN_dbnImpl& ZUN_network::GetTemporalStructure() { return static_cast<ZUN_dbnImpl&>(TemporalStructure()); }

bool ZUN_network::TakesPartInTemporalArcs(int h) const {
    // This const query, like GetSliceCount and GetMaxTemporalOrder, only looks the structure up
    // and never creates it. Without a structure the answer is false, or 0 for those two.
    const ZUN_dbnImpl* temporal = ZUN_FindDbnImpl(*this);
    return temporal != nullptr && IsValidNodeHandle(h) && temporal->TakesPartInTemporalArcs(h);
}

bool ZUN_network::HasTemporalNodes() const {
    // The node records are read directly, with empty slots skipped, so this works whether or not a
    // structure exists.
    for (const auto& node : nodes_)
        if (node && node->GetTemporalType() != ZUN_TEMPORAL_NORMAL) return true;
    return false;
}

int ZUN_network::UnrollNetwork(ZUN_network& out, std::vector<int>& mapping) {
    // With no structure there is nothing to unroll, and out and mapping are not touched.
    if (!temporal_) return ZUN_OUT_OF_RANGE;
    const int status = temporal_->UnrollNetwork(out, mapping);
    if (status != 0) return status;
    // The unrolling's messages went to this log; the network handed over may
    // outlive this one, so it keeps its own log from now on.
    if (&out != this) out.Logger().RedirectToLogger(nullptr);
    return 0;
}

int ZUN_network::SetSliceCount(int count) {
    // The structure validates and stores the count first. The matrix cache and the evidence-free
    // values are dropped only on success, so a refused count leaves them as they were.
    const int status = GetTemporalStructure().SetSliceCount(count);
    if (status != 0) return status;
    ClearMatrixCache();
    InvalidateValuesWithoutEvidence();
    return 0;
}

int ZUN_network::GetSliceCount() const {
    const ZUN_dbnImpl* temporal = ZUN_FindDbnImpl(*this);
    return temporal ? temporal->GetSliceCount() : 0;
}

int ZUN_network::GetMaxTemporalOrder() const {
    const ZUN_dbnImpl* temporal = ZUN_FindDbnImpl(*this);
    return temporal ? temporal->GetMaxTemporalOrder() : 0;
}

// Unlike the const getters, this one creates the structure when it is missing.
int ZUN_network::GetMaxNodeTemporalOrder(int h) { return GetTemporalStructure().GetMaxNodeTemporalOrder(h); }

int ZUN_network::AddTemporalArc(int parent, int child, int order) {
    return GetTemporalStructure().AddTemporalArc(parent, child, order);
}

int ZUN_network::RemoveTemporalArc(int parent, int child, int order) {
    return GetTemporalStructure().RemoveTemporalArc(parent, child, order);
}

int ZUN_network::CheckTemporalArc(int parent, int child, int order, bool adding, std::string* why) {
    return GetTemporalStructure().CheckTemporalArc(parent, child, order, adding, why);
}

int ZUN_network::CheckTemporalType(int h, int type, std::string* why) {
    return GetTemporalStructure().CheckNodeTemporalType(h, type, why);
}

int ZUN_network::GetTemporalParents(int h, int order, ZUN_intArray& parents) {
    return GetTemporalStructure().GetTemporalParents(h, order, parents);
}

int ZUN_network::GetTemporalChildren(int h, std::vector<std::pair<int, int>>& children) {
    return GetTemporalStructure().GetTemporalChildren(h, children);
}

int ZUN_network::FindTemporalParentPosition(int parent, int child, int order) {
    return GetTemporalStructure().FindTemporalParentPosition(parent, child, order);
}

bool ZUN_network::TemporalArcExists(int parent, int child, int order) {
    return GetTemporalStructure().TemporalArcExists(parent, child, order);
}

int ZUN_network::GetTemporalOrders(int node, ZUN_intArray& orders) {
    return GetTemporalStructure().GetTemporalOrders(node, orders);
}

int ZUN_network::GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents) {
    return GetTemporalStructure().GetUnrolledParents(node, slice, parents);
}

int ZUN_network::GetUnrolledParents(int node, std::vector<std::pair<int, int>>& parents) {
    // Same as the overload above with a slice, but ZUN_dbnImpl::ALL_SLICES asks for the parents in
    // every slice.
    return GetTemporalStructure().GetUnrolledParents(node, ZUN_dbnImpl::ALL_SLICES, parents);
}

int ZUN_network::SetTemporalType(int h, int type) {
    // An invalid handle is refused before the structure is created. An unchanged type returns 0
    // without asking the structure anything.
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    ZUN_node& node = *nodes_[static_cast<size_t>(h)];
    if (node.GetTemporalType() == type) return 0;
    // The structure adjusts its arcs and equations first; the record follows
    // only when it agrees.
    const int status = GetTemporalStructure().SetNodeTemporalType(h, type);
    if (status != 0) return status;
    // The guard is taken only after the structure has accepted the type, so a refusal leaves the
    // record untouched.
    ZUN_changeGuard guard(*this, true);
    // The old type is saved before the overwrite so that cases_ can be told what the node was.
    const int oldType = node.temporalType_;
    node.temporalType_ = type;
    cases_->OnTemporalTypeChanged(h, oldType);
    return 0;
}
