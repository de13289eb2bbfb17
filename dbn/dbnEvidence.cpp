// Evidence of plate nodes in the slices after the first: one record per
// (node, slice), of one kind at a time.
#include <limits>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/discDef.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

using Record = ZUN_temporalEvidenceRecord;
// The smallest int, so a lower_bound from (node, kFirstSlice) reaches the node's first record
// whatever its slice, negative slices included.
constexpr int kFirstSlice = std::numeric_limits<int>::min();

}  // namespace

// Evidence is kept for plate nodes only: ZUN_OUT_OF_RANGE for a handle that names no node,
// ZUN_WRONG_NODE_TYPE for a node outside the plate.
int ZUN_dbnImpl::CheckEvidenceNode(int node) const {
    if (!network_->IsValidNodeHandle(node)) return ZUN_OUT_OF_RANGE;
    return IsPlate(node) ? 0 : ZUN_WRONG_NODE_TYPE;
}

int ZUN_dbnImpl::SetTemporalEvidence(int node, int slice, int outcome) {
    if (const int status = CheckEvidenceNode(node)) return status;
    // State evidence suits non-equation nodes only. The outcome is stored as a double without a
    // range check, and any earlier record for the slice, of whatever kind, is replaced.
    if (IsEquation(node)) return ZUN_WRONG_NODE_TYPE;
    temporalEvidence_[{node, slice}] = Record{Record::STATE, {static_cast<double>(outcome)}};
    return 0;
}

int ZUN_dbnImpl::SetTemporalContEvidence(int node, int slice, double value) {
    if (const int status = CheckEvidenceNode(node)) return status;
    // Equation nodes take values; a discrete node needs interval bounds.
    const auto* discrete = dynamic_cast<const ZUN_discDef*>(network_->GetNode(node)->GetDefinition());
    // A continuous value is taken by an equation node or by a discrete node that has intervals;
    // every other node is refused.
    if (!IsEquation(node) && (discrete == nullptr || !discrete->HasIntervals())) return ZUN_WRONG_NODE_TYPE;
    temporalEvidence_[{node, slice}] = Record{Record::VALUE, {value}};
    return 0;
}

int ZUN_dbnImpl::SetTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods) {
    if (const int status = CheckEvidenceNode(node)) return status;
    if (IsEquation(node)) return ZUN_WRONG_NODE_TYPE;
    // The likelihoods are stored as given, with no check of their count here.
    temporalEvidence_[{node, slice}] = Record{Record::VIRTUAL, likelihoods};
    return 0;
}

int ZUN_dbnImpl::GetTemporalEvidence(int node, int slice) const {
    const auto it = temporalEvidence_.find({node, slice});
    // The result is either the outcome or ZUN_OUT_OF_RANGE, which also covers a record of another
    // kind.
    if (it == temporalEvidence_.end() || it->second.kind != Record::STATE) return ZUN_OUT_OF_RANGE;
    return static_cast<int>(it->second.data[0]);
}

int ZUN_dbnImpl::GetTemporalContEvidence(int node, int slice, double& value) const {
    const auto it = temporalEvidence_.find({node, slice});
    if (it == temporalEvidence_.end() || it->second.kind != Record::VALUE) return ZUN_OUT_OF_RANGE;
    // value is written only on success.
    value = it->second.data[0];
    return 0;
}

int ZUN_dbnImpl::GetTemporalVirtualEvidence(int node, int slice, std::vector<double>& likelihoods) const {
    const auto it = temporalEvidence_.find({node, slice});
    if (it == temporalEvidence_.end() || it->second.kind != Record::VIRTUAL) return ZUN_OUT_OF_RANGE;
    likelihoods = it->second.data;
    return 0;
}

int ZUN_dbnImpl::GetTemporalVirtualEvidence(int node, int slice, ZUN_doubleArray& likelihoods) const {
    std::vector<double> values;
    const int status = GetTemporalVirtualEvidence(node, slice, values);
    if (status != 0) return status;
    // The caller's array is flushed only after the lookup succeeds, so a failure leaves it
    // untouched.
    likelihoods.Flush();
    for (double value : values) likelihoods.Add(value);
    return 0;
}

bool ZUN_dbnImpl::IsTemporalEvidence(int node, int slice) const {
    // A record of any kind counts.
    return temporalEvidence_.count({node, slice}) != 0;
}

bool ZUN_dbnImpl::IsTemporalContEvidence(int node, int slice) const {
    const auto it = temporalEvidence_.find({node, slice});
    return it != temporalEvidence_.end() && it->second.kind == Record::VALUE;
}

bool ZUN_dbnImpl::IsTemporalVirtualEvidence(int node, int slice) const {
    const auto it = temporalEvidence_.find({node, slice});
    return it != temporalEvidence_.end() && it->second.kind == Record::VIRTUAL;
}

bool ZUN_dbnImpl::HasTemporalEvidence(int node) const {
    const auto it = temporalEvidence_.lower_bound({node, kFirstSlice});
    // lower_bound lands on the node's first record or on the next node's, hence the owner test.
    return it != temporalEvidence_.end() && it->first.first == node;
}

int ZUN_dbnImpl::ClearTemporalEvidence(int node, int slice) {
    // Erasing a slice with no record gives ZUN_OUT_OF_RANGE.
    return temporalEvidence_.erase({node, slice}) != 0 ? 0 : ZUN_OUT_OF_RANGE;
}

void ZUN_dbnImpl::ClearNodeTemporalEvidence(int node) {
    // The range from (node, smallest int) up to past (node, largest int) covers every slice of the
    // node and no other node's records.
    temporalEvidence_.erase(temporalEvidence_.lower_bound({node, kFirstSlice}), temporalEvidence_.upper_bound({node, std::numeric_limits<int>::max()}));
}

void ZUN_dbnImpl::ClearAllTemporalEvidence() { temporalEvidence_.clear(); }
