// The value base: constructors, base behaviour of the optional operations,
// indexing nodes and the outcome-vector helper.
#include "network/nodeVal.h"

#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

ZUN_nodeVal::ZUN_nodeVal(ZUN_network* network, int handle) : network_(network), handle_(handle) {}

ZUN_nodeVal::ZUN_nodeVal(const ZUN_evidenceRecord& record) : network_(record.network), handle_(record.handle) {}

// The copy keeps the flags, the indexing parents and the validity mark. When it carries evidence
// or propagated values, the target network is told through NoteEvidence.
ZUN_nodeVal::ZUN_nodeVal(const ZUN_nodeVal& other, ZUN_network* target)
    : network_(target),
      handle_(other.handle_),
      flags_(other.flags_),
      indexingParents_(other.indexingParents_),
      validityMark_(other.validityMark_) {
    if (network_ != nullptr && HasEvidenceOrPropagated()) network_->NoteEvidence();
}

ZUN_nodeVal::~ZUN_nodeVal() = default;

// Flags are only ever added here. The network is notified only when the mask contains an evidence
// or propagated bit.
void ZUN_nodeVal::SetFlags(int mask) {
    flags_ |= mask;
    if (network_ != nullptr && (mask & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)) != 0) network_->NoteEvidence();
}

// An unknown h gives ZUN_OUT_OF_RANGE. A parent already listed, or a node that already lists this
// node, gives 0 with nothing added, so two values never index each other.
int ZUN_nodeVal::AddIndexingParent(int h) {
    const ZUN_node* node = network_->GetNode(h);
    if (node == nullptr) return ZUN_OUT_OF_RANGE;
    for (int listed : indexingParents_) {
        if (listed == h) return 0;
    }
    for (int listed : node->GetValue()->GetIndexingParents()) {
        if (listed == handle_) return 0;
    }
    indexingParents_.Add(h);
    const int states = node->GetDefinition()->GetSize();
    // The new dimension goes in at the new parent's position in the list. For example, a third
    // parent with 3 states inserts dimension 2 of size 3. A count below 1 grows the list but
    // leaves the matrix unchanged.
    if (states >= 1) return GetMatrix()->InsertDimension(indexingParents_.GetSize() - 1, states);
    return 0;
}

// Flags, indexing parents and the validity mark are reset without telling the network.
int ZUN_nodeVal::ClearValue() {
    flags_ = 0;
    indexingParents_.Flush();
    validityMark_ = 0;  // the results are no longer valid
    return 0;
}

// Evidence and statistics operations answer ZUN_WRONG_NODE_TYPE unless a value class overrides
// them.
int ZUN_nodeVal::GetEvidence() const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetEvidence(double&) const { return ZUN_WRONG_NODE_TYPE; }
const char* ZUN_nodeVal::GetEvidenceId() const { return nullptr; }
int ZUN_nodeVal::SetEvidence(double) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetEvidence(int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetEvidence(const char*) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::ClearEvidence() { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::ClearPropagatedEvidence() { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetPropagatedEvidence(int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetPropagatedEvidence(double) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetVirtualEvidence(std::vector<double>&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetVirtualEvidence(ZUN_doubleArray&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetVirtualEvidence(const std::vector<double>&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::SetVirtualEvidence(const ZUN_doubleArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::ClearVirtualEvidence() { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetMean(double&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetStdDev(double&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetTemporalMeanStdDev(std::vector<double>&, std::vector<double>&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::GetTemporalMeanStdDev(ZUN_doubleArray&, ZUN_doubleArray&) const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeVal::ValidateTemporalEvidence(const std::vector<std::pair<int, int>>&,
                                          const std::vector<std::pair<int, double>>&,
                                          const std::vector<std::pair<int, std::vector<double>>>&) const {
    return ZUN_WRONG_NODE_TYPE;
}

ZUN_nodeDef* ZUN_nodeVal::GetDefinition() const { return GetNodeDefinition(handle_); }

ZUN_nodeDef* ZUN_nodeVal::GetNodeDefinition(int h) const { return network_->GetNode(h)->GetDefinition(); }

ZUN_nodeVal* ZUN_nodeVal::GetNodeValue(int h) const { return network_->GetNode(h)->GetValue(); }

void ZUN_nodeVal::PrepareOutcomeVector(ZUN_doubleMatrix& matrix) const {
    const int count = GetDefinition()->GetNumberOfOutcomes();
    // Below 1 also covers the negative ZUN_WRONG_NODE_TYPE of definitions without outcomes.
    if (count < 1) {
        matrix.CleanUp();
        return;
    }
    // The matrix is resized only when it is not already a vector of count entries. For example, a
    // 2 by 3 matrix for 3 outcomes becomes size 3; either way every entry is set to zero.
    if (matrix.GetNumberOfDimensions() != 1 || matrix.GetSizeOfDimension(0) != count) matrix.SetSize(count);
    matrix.FillWith(0.0);
}

bool ZUN_nodeVal::IsPlateNode() const {
    const ZUN_node* node = network_->GetNode(handle_);
    return node != nullptr && node->GetTemporalType() == ZUN_TEMPORAL_PLATE;
}

// A node that is not a plate gives ZUN_WRONG_NODE_TYPE. A plate whose value is not valid gives
// ZUN_INVALID_VALUE.
int ZUN_nodeVal::CheckTemporalPlate() const {
    if (!IsPlateNode()) return ZUN_WRONG_NODE_TYPE;
    return IsValueValid() ? ZUN_OK : ZUN_INVALID_VALUE;
}
