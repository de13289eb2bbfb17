#include "dbn/dbnImpl.h"

#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Re-sets the evidence of every node of out from the node of the same handle
// of source, through the value operations, so that relevance-based
// propagation runs again in out.
void ReapplyEvidence(ZUN_network& source, ZUN_network& out) {
    for (int h = source.GetFirstNode(); h >= 0; h = source.GetNextNode(h)) {
        const ZUN_nodeVal* from = source.GetNode(h)->GetValue();
        ZUN_node* target = out.GetNode(h);
        if (from == nullptr || target == nullptr || target->GetValue() == nullptr) continue;
        ZUN_nodeVal& to = *target->GetValue();
        if (from->HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)) {
            if (from->GetType() == ZUN_EQUATIONEVALUATION) {
                double value = 0.0;
                if (from->GetEvidence(value) == 0) to.SetEvidence(value);
            } else if (!from->HasFlags(ZUN_VALUE_PROPAGATED)) {
                ZUN_evidenceRecord record(&source, h);
                from->GetEvidenceRecord(record);
                if (record.kind == ZUN_EVIDENCE_VALUE) {
                    to.SetEvidence(record.value);
                } else {
                    to.SetEvidence(from->GetEvidence());
                }
            }
        } else if (from->HasFlags(ZUN_VALUE_VIRTUAL)) {
            std::vector<double> likelihoods;
            if (from->GetVirtualEvidence(likelihoods) == 0) to.SetVirtualEvidence(likelihoods);
        }
    }
}

}  // namespace

ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network) : network_(network) {}

// There is no temporal content to copy; the plate layout is copied.
ZUN_dbnImpl::ZUN_dbnImpl(ZUN_network* network, const ZUN_dbnImpl& other)
    : network_(network), plate_(other.plate_), plateLeftWidth_(other.plateLeftWidth_),
      plateRightWidth_(other.plateRightWidth_) {}

void ZUN_dbnImpl::GetPlateLayout(ZUN_screenRect& rectangle, int& leftWidth, int& rightWidth) const {
    rectangle = plate_;
    leftWidth = plateLeftWidth_;
    rightWidth = plateRightWidth_;
}

void ZUN_dbnImpl::SetPlateLayout(const ZUN_screenRect& rectangle, int leftWidth, int rightWidth) {
    plate_ = rectangle;
    plateLeftWidth_ = leftWidth;
    plateRightWidth_ = rightWidth;
}

ZUN_dbnImpl::~ZUN_dbnImpl() = default;

int ZUN_dbnImpl::RefuseUnavailable(const char* operation) const {
    const std::string message =
        std::string("Dynamic networks are not available yet: ") + operation + " was refused and the network is unchanged.";
    if (network_ != nullptr) network_->Logger().LogError(ZUN_WRONG_NODE_TYPE, message.c_str(), nullptr);
    return ZUN_WRONG_NODE_TYPE;
}

int ZUN_dbnImpl::UpdateBeliefs() { return RefuseUnavailable("UpdateBeliefs"); }

void ZUN_dbnImpl::UnrollNetwork(ZUN_network& out, std::vector<std::pair<int, int>>& map) {
    // No node can be a plate, anchor or terminal node, so the unrolled network
    // is the network itself: every node stands for itself in slice 0. The
    // copy keeps a log of its own, since it may outlive this network.
    map.clear();
    if (network_ == nullptr || &out == network_) return;
    out.CopyFrom(*network_, ZUN_network::COPY_NO_TEMPORAL | ZUN_network::COPY_NO_LISTENER);
    map.assign(static_cast<size_t>(out.GetNodeSlotCount()), std::make_pair(-1, -1));
    for (int h = out.GetFirstNode(); h >= 0; h = out.GetNextNode(h)) map[static_cast<size_t>(h)] = std::make_pair(h, 0);
    out.SetAutoUpdate(false);
    out.EnableRelevance(false);
    out.InvalidateAllBeliefs();
    if (network_->IsRelevanceEnabled()) {
        out.ClearAllEvidence();
        out.EnableRelevance(true);
        ReapplyEvidence(*network_, out);
    }
}

int ZUN_dbnImpl::SetSliceCount(int /*count*/) { return RefuseUnavailable("SetSliceCount"); }

int ZUN_dbnImpl::GetSliceCount() const { return 0; }

int ZUN_dbnImpl::SetNodeTemporalType(int /*node*/, int /*type*/) { return RefuseUnavailable("SetTemporalType"); }

int ZUN_dbnImpl::AddTemporalArc(int /*parent*/, int /*child*/, int /*order*/) {
    return RefuseUnavailable("AddTemporalArc");
}

int ZUN_dbnImpl::RemoveTemporalArc(int /*parent*/, int /*child*/, int /*order*/) {
    return RefuseUnavailable("RemoveTemporalArc");
}

bool ZUN_dbnImpl::TemporalArcExists(int /*parent*/, int /*child*/, int /*order*/) const { return false; }

int ZUN_dbnImpl::FindTemporalParentPosition(int /*parent*/, int /*child*/, int /*order*/) const { return -1; }

int ZUN_dbnImpl::GetTemporalOrders(int /*node*/, ZUN_intArray& orders) const {
    orders.Flush();
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetTemporalParents(int /*node*/, std::vector<std::pair<int, int>>& parentsWithOrders) const {
    parentsWithOrders.clear();
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetTemporalChildren(int /*node*/, std::vector<std::pair<int, int>>& childrenWithOrders) const {
    childrenWithOrders.clear();
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetUnrolledParents(int /*node*/, int /*order*/, std::vector<std::pair<int, int>>& parents,
                                    int& definition) const {
    parents.clear();
    definition = -1;
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetUnrolledParents(int node, int order, std::vector<std::pair<int, int>>& parents) const {
    int definition = -1;
    return GetUnrolledParents(node, order, parents, definition);
}

int ZUN_dbnImpl::GetMaxTemporalOrder() const { return 0; }

int ZUN_dbnImpl::GetMaxNodeTemporalOrder(int /*node*/) const { return ZUN_OUT_OF_RANGE; }

ZUN_nodeDef* ZUN_dbnImpl::GetNodeTemporalDefinition(const ZUN_nodeDef* /*definition*/, int /*order*/) const {
    return nullptr;
}

ZUN_nodeDef* ZUN_dbnImpl::GetTemporalDefinition(int /*node*/, int /*order*/) const { return nullptr; }

int ZUN_dbnImpl::RandomizeTemporalDefinitions(int /*node*/, ZUN_random& /*generator*/) { return 0; }

int ZUN_dbnImpl::UniformizeTemporalDefinitions(int /*node*/) { return 0; }

int ZUN_dbnImpl::SetTemporalEvidence(int /*node*/, int /*slice*/, int /*outcome*/) {
    return RefuseUnavailable("SetTemporalEvidence");
}

int ZUN_dbnImpl::SetTemporalContEvidence(int /*node*/, int /*slice*/, double /*value*/) {
    return RefuseUnavailable("SetTemporalContEvidence");
}

int ZUN_dbnImpl::SetTemporalVirtualEvidence(int /*node*/, int /*slice*/, const std::vector<double>& /*likelihoods*/) {
    return RefuseUnavailable("SetTemporalVirtualEvidence");
}

int ZUN_dbnImpl::GetTemporalEvidence(int /*node*/, int /*slice*/) const { return ZUN_OUT_OF_RANGE; }

int ZUN_dbnImpl::GetTemporalContEvidence(int /*node*/, int /*slice*/, double& /*value*/) const {
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetTemporalVirtualEvidence(int /*node*/, int /*slice*/, std::vector<double>& /*likelihoods*/) const {
    return ZUN_OUT_OF_RANGE;
}

int ZUN_dbnImpl::GetTemporalVirtualEvidence(int /*node*/, int /*slice*/, ZUN_doubleArray& /*likelihoods*/) const {
    return ZUN_OUT_OF_RANGE;
}

bool ZUN_dbnImpl::IsTemporalEvidence(int /*node*/, int /*slice*/) const { return false; }

bool ZUN_dbnImpl::IsTemporalVirtualEvidence(int /*node*/, int /*slice*/) const { return false; }

bool ZUN_dbnImpl::HasTemporalEvidence(int /*node*/) const { return false; }

int ZUN_dbnImpl::ClearTemporalEvidence(int /*node*/, int /*slice*/) { return ZUN_OUT_OF_RANGE; }

void ZUN_dbnImpl::ClearNodeTemporalEvidence(int /*node*/) {}

void ZUN_dbnImpl::ClearAllTemporalEvidence() {}

int ZUN_dbnImpl::SetTemporalEquations(ZUN_equation& /*definition*/, const std::vector<std::string>& /*equations*/,
                                      int& errorIndex, int& errorPosition, std::string& errorText) {
    errorIndex = -1;
    errorPosition = 0;
    errorText = "Dynamic networks are not available yet: temporal equations cannot be set.";
    return RefuseUnavailable("SetTemporalEquations");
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

// Without temporal definitions, arcs or equations the edits of the network
// leave nothing here to keep in step.
void ZUN_dbnImpl::OnNodeDeleted(int /*node*/) {}
void ZUN_dbnImpl::OnArcAdded(int /*parent*/, int /*child*/) {}
void ZUN_dbnImpl::OnArcRemovedFromDefinitions(int /*parent*/, int /*child*/) {}
void ZUN_dbnImpl::OnArcRemovedFromEquations(int /*parent*/, int /*child*/) {}
void ZUN_dbnImpl::RenameInTemporalEquations(const char* /*oldId*/, const char* /*newId*/) {}
void ZUN_dbnImpl::OnNodeTypeChanged(int /*node*/) {}
void ZUN_dbnImpl::OnOutcomeInserted(int /*node*/, int /*pos*/) {}
void ZUN_dbnImpl::OnOutcomeDeleted(int /*node*/, int /*pos*/) {}
void ZUN_dbnImpl::OnOutcomesReordered(int /*node*/, const ZUN_intArray& /*order*/) {}
void ZUN_dbnImpl::OnDiscretizationChanged(int /*node*/) {}
