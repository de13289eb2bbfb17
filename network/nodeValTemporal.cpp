// Per-slice evidence of plate nodes: slice 0 is the value's own evidence, the
// later slices live in the network's temporal structure.
#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "network/temporalStructure.h"

namespace {

// The body of the SetTemporalEvidence forms: slice 0 is set by setOwn (the
// value's own evidence), a later slice by setLater in the temporal structure;
// the value is invalidated when the setter succeeds.
template <typename SetOwn, typename SetLater>
int SetSliceEvidence(ZUN_nodeVal& value, bool plateNode, int slice, SetOwn setOwn, SetLater setLater) {
    // The node type is checked before the slice, so a non-plate node gives ZUN_WRONG_NODE_TYPE
    // even for a negative slice.
    if (!plateNode) return ZUN_WRONG_NODE_TYPE;
    if (slice < 0) return ZUN_OUT_OF_RANGE;
    if (slice == 0) {
        // Slice 0 needs no temporal structure. The own setter's status is returned as it is, and
        // only a 0 marks the results stale.
        const int status = setOwn();
        if (status == 0) value.Invalidate();
        return status;
    }
    ZUN_network& network = *value.GetNetwork();
    ZUN_temporalStructure* temporal = network.FindTemporalStructure();
    // A later slice in a network without a temporal structure fails the same way as a negative
    // slice.
    if (temporal == nullptr) return ZUN_OUT_OF_RANGE;
    // Invalidated before the batch closes, so that an update it runs is not undone.
    ZUN_changeGuard guard(network, true);
    const int status = setLater(*temporal);
    if (status == 0) value.Invalidate();
    return status;
}

}  // namespace

// False whenever the network has no temporal structure. With one, slice 0 counts through this
// value's evidence, propagated or virtual flag, and later slices through the structure's record
// for this handle.
bool ZUN_nodeVal::HasTemporalEvidence() const {
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr) return false;
    if (HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED | ZUN_VALUE_VIRTUAL)) return true;
    return temporal->HasTemporalEvidence(handle_);
}

bool ZUN_nodeVal::IsTemporalEvidence(int slice) const {
    // GetEvidence gives the evidence outcome, so only an outcome of 0 or above counts as evidence.
    if (slice == 0) return GetEvidence() >= 0;
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    return temporal != nullptr && temporal->GetTemporalEvidence(handle_, slice) >= 0;
}

int ZUN_nodeVal::GetTemporalEvidence(int slice) const {
    if (slice == 0) return GetEvidence();
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr) return ZUN_OUT_OF_RANGE;
    return temporal->GetTemporalEvidence(handle_, slice);
}

bool ZUN_nodeVal::IsTemporalContEvidence(int slice) const {
    double value = 0.0;
    // The continuous value is read into a local and dropped; only a status of 0 counts.
    if (slice == 0) return GetEvidence(value) == 0;
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    return temporal != nullptr && temporal->GetTemporalContEvidence(handle_, slice, value) == 0;
}

int ZUN_nodeVal::GetTemporalEvidence(int slice, double& value) const {
    if (slice == 0) return GetEvidence(value);
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr) return ZUN_OUT_OF_RANGE;
    return temporal->GetTemporalContEvidence(handle_, slice, value);
}

bool ZUN_nodeVal::IsTemporalVirtualEvidence(int slice) const {
    // At slice 0 the virtual flag settles a true answer. When it is not set, or for a later slice,
    // the temporal structure is asked about this handle and slice.
    if (slice == 0 && HasFlags(ZUN_VALUE_VIRTUAL)) return true;
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    return temporal != nullptr && temporal->IsTemporalVirtualEvidence(handle_, slice);
}

int ZUN_nodeVal::GetTemporalEvidence(int slice, std::vector<double>& likelihoods) const {
    if (slice == 0) return GetVirtualEvidence(likelihoods);
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr) return ZUN_OUT_OF_RANGE;
    return temporal->GetTemporalVirtualEvidence(handle_, slice, likelihoods);
}

// The three setter forms differ only in the two lambdas they hand to SetSliceEvidence. Both
// lambdas capture by reference and run before the call returns.
int ZUN_nodeVal::SetTemporalEvidence(int slice, int outcome) {
    return SetSliceEvidence(
        *this, IsPlateNode(), slice, [&] { return SetEvidence(outcome); },
        [&](ZUN_temporalStructure& temporal) { return temporal.SetTemporalEvidence(handle_, slice, outcome); });
}

int ZUN_nodeVal::SetTemporalEvidence(int slice, double value) {
    return SetSliceEvidence(
        *this, IsPlateNode(), slice, [&] { return SetEvidence(value); },
        [&](ZUN_temporalStructure& temporal) { return temporal.SetTemporalContEvidence(handle_, slice, value); });
}

int ZUN_nodeVal::SetTemporalEvidence(int slice, const std::vector<double>& likelihoods) {
    return SetSliceEvidence(
        *this, IsPlateNode(), slice, [&] { return SetVirtualEvidence(likelihoods); },
        [&](ZUN_temporalStructure& temporal) {
            return temporal.SetTemporalVirtualEvidence(handle_, slice, likelihoods);
        });
}

// Unlike the setters, a later slice fails with ZUN_INVALID_VALUE when the structure is missing or
// holds no evidence there.
int ZUN_nodeVal::ClearTemporalEvidence(int slice) {
    if (!IsPlateNode()) return ZUN_WRONG_NODE_TYPE;
    if (slice < 0) return ZUN_OUT_OF_RANGE;
    // Slice 0 returns ClearEvidence's own status, and this method adds no Invalidate call for it.
    if (slice == 0) return ClearEvidence();
    ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr || !temporal->IsTemporalEvidence(handle_, slice)) return ZUN_INVALID_VALUE;
    temporal->ClearTemporalEvidence(handle_, slice);
    Invalidate();
    return 0;
}

// Fails only when neither slice 0 nor any later slice holds evidence. Otherwise it clears both and
// returns 0 whatever ClearEvidence reports.
int ZUN_nodeVal::ClearAllTemporalEvidence() {
    if (!IsPlateNode()) return ZUN_WRONG_NODE_TYPE;
    ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    // Slice 0 is counted here through the evidence and propagated flags only.
    const bool sliceZero = HasEvidenceOrPropagated();
    const bool laterSlices = temporal != nullptr && temporal->HasTemporalEvidence(handle_);
    if (!sliceZero && !laterSlices) return ZUN_INVALID_VALUE;
    ClearEvidence();
    if (temporal != nullptr) temporal->ClearNodeTemporalEvidence(handle_);
    return 0;
}
