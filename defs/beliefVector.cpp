// Beliefs of discrete chance nodes: virtual (soft) evidence and controlled values.
#include <cmath>
#include <string>

#include "core/status.h"
#include "defs/discDef.h"
#include "defs/discreteValues.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/tableValues.h"

ZUN_beliefVector::ZUN_beliefVector(ZUN_network* network, int handle) : ZUN_discVal(network, handle) {}

ZUN_beliefVector::ZUN_beliefVector(const ZUN_evidenceRecord& record, const ZUN_discDef& definition)
    : ZUN_discVal(record, definition) {
    // Virtual evidence in the record is kept only when it has one likelihood per outcome; a record
    // of any other length leaves this value without it.
    if (record.kind == ZUN_EVIDENCE_VIRTUAL &&
        static_cast<int>(record.virtualEvidence.size()) == definition.GetNumberOfOutcomes()) {
        virtualEvidence_ = std::make_unique<std::vector<double>>(record.virtualEvidence);
        SetFlags(ZUN_VALUE_VIRTUAL);
    }
}

// Each copy owns its own likelihood vector, so changing one does not touch the other.
ZUN_beliefVector::ZUN_beliefVector(const ZUN_beliefVector& other, ZUN_network* target) : ZUN_discVal(other, target) {
    if (other.virtualEvidence_) virtualEvidence_ = std::make_unique<std::vector<double>>(*other.virtualEvidence_);
}

ZUN_beliefVector::~ZUN_beliefVector() = default;

std::unique_ptr<ZUN_nodeVal> ZUN_beliefVector::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_beliefVector>(*this, target);
}

// ZUN_OUT_OF_RANGE when no virtual evidence is set; the output is then left as it was.
int ZUN_beliefVector::GetVirtualEvidence(std::vector<double>& likelihoods) const {
    if (!virtualEvidence_) return ZUN_OUT_OF_RANGE;
    likelihoods = *virtualEvidence_;
    return 0;
}

int ZUN_beliefVector::GetVirtualEvidence(ZUN_doubleArray& likelihoods) const {
    if (!virtualEvidence_) return ZUN_OUT_OF_RANGE;
    likelihoods.Assign(virtualEvidence_->data(), static_cast<int>(virtualEvidence_->size()));
    return 0;
}

int ZUN_beliefVector::SetVirtualEvidence(const std::vector<double>& likelihoods) {
    return StoreVirtualEvidence(likelihoods.data(), static_cast<int>(likelihoods.size()));
}

int ZUN_beliefVector::SetVirtualEvidence(const ZUN_doubleArray& likelihoods) {
    return StoreVirtualEvidence(likelihoods.Items(), likelihoods.GetSize());
}

int ZUN_beliefVector::StoreVirtualEvidence(const double* likelihoods, int n) {
    // The checks run in this order: a length other than the outcome count, then a node with no
    // outcomes, then any entry outside [0, 1], then the logged value check, then an all-zero sum.
    if (n != GetOutcomeCount()) return ZUN_OUT_OF_RANGE;
    if (n < 1) return ZUN_NO_ITEM;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (likelihoods[i] < 0.0 || likelihoods[i] > 1.0) return ZUN_INVALID_VALUE;
        sum += likelihoods[i];
    }
    // NaN is neither below 0 nor above 1: refused on its own, logged.
    const int refused = CheckNodeValues(*GetNetwork(), GetHandle(), likelihoods, n, ZUN_valueRule::kLikelihood);
    if (refused != 0) return refused;
    if (sum == 0.0) return ZUN_NO_ITEM;

    // Any hard evidence or propagated state is cleared before the virtual evidence is set, so the
    // two are never held together.
    ZUN_changeGuard guard(*GetNetwork(), true);
    if (HasEvidenceOrPropagated()) ClearEvidence();
    SetFlags(ZUN_VALUE_VIRTUAL);
    SetValidityMark(0);  // the evidence changed
    auto stored = std::make_unique<std::vector<double>>(likelihoods, likelihoods + n);
    // Stored likelihoods always sum to 1 within the tolerance.
    if (std::fabs(sum - 1.0) > 5e-6) {
        for (double& entry : *stored) entry /= sum;
    }
    virtualEvidence_ = std::move(stored);
    return GetNetwork()->OnVirtualEvidenceSet(GetHandle());
}

int ZUN_beliefVector::ClearVirtualEvidence() {
    // ZUN_NO_ITEM when there is nothing to clear.
    if (!virtualEvidence_) return ZUN_NO_ITEM;
    ZUN_changeGuard guard(*GetNetwork(), true);
    virtualEvidence_.reset();
    ClearFlags(ZUN_VALUE_VIRTUAL);
    Invalidate();
    return 0;
}

int ZUN_beliefVector::GetEvidenceRecord(ZUN_evidenceRecord& record) const {
    // The base record is filled first; virtual evidence, if there is any, then overrides its kind.
    ZUN_discVal::GetEvidenceRecord(record);
    if (virtualEvidence_) {
        record.kind = ZUN_EVIDENCE_VIRTUAL;
        record.virtualEvidence = *virtualEvidence_;
    }
    return 0;
}

int ZUN_beliefVector::CheckControlValue(std::string* why) const {
    ZUN_network& network = *GetNetwork();
    ZUN_intArray descendants;
    if (network.GetDescendants(GetHandle(), descendants) != 0) return ZUN_OUT_OF_RANGE;
    // A descendant that holds evidence or was propagated blocks control unless it is itself
    // controlled; a failing descendant query also refuses.
    for (int h : descendants) {
        const ZUN_nodeVal* value = network.GetNode(h)->GetValue();
        if (!value->HasEvidenceOrPropagated() || value->HasFlags(ZUN_VALUE_CONTROLLED)) continue;
        if (why != nullptr)
            *why = "Node " + QuotedNode(network, GetHandle()) + " cannot be controlled while its descendant " +
                   QuotedNode(network, h) + " holds evidence";
        return ZUN_OUT_OF_RANGE;
    }
    return 0;
}

int ZUN_beliefVector::ControlValue(int outcome) {
    // A refusal here returns before anything is changed.
    const int refused = CheckControlValue();
    if (refused != 0) return refused;
    ZUN_network& network = *GetNetwork();
    ZUN_changeGuard guard(network, true);
    // An earlier controlled value is cleared under its own guard and reported as cleared before
    // the new one is set.
    if (HasFlags(ZUN_VALUE_CONTROLLED)) {
        ZUN_changeGuard nested(network, true);
        ClearFlags(ZUN_VALUE_CONTROLLED);
        ClearEvidence();
        network.OnControlledValueCleared(GetHandle());
    }
    if (HasFlags(ZUN_VALUE_EVIDENCE)) ClearEvidence();
    const int status = SetEvidence(outcome);
    if (status != 0) return status;
    // The node is flagged controlled only after SetEvidence succeeds; by that point the earlier
    // evidence and controlled value are already gone.
    SetFlags(ZUN_VALUE_CONTROLLED);
    // An intervention changes what every other node's results mean.
    for (int h = 0; h < network.GetNodeSlotCount(); ++h) {
        ZUN_node* node = network.GetNode(h);
        if (node == nullptr || h == GetHandle()) continue;
        ZUN_nodeVal* value = node->GetValue();
        if (value->HasFlags(ZUN_VALUE_EVIDENCE)) continue;
        value->ClearFlags(ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
        value->SetValidityMark(0);
    }
    return network.OnValueControlled(GetHandle());
}

int ZUN_beliefVector::ClearControlledValue() {
    // When the node is not controlled there is nothing to undo, and 0 is returned.
    if (!HasFlags(ZUN_VALUE_CONTROLLED)) return 0;
    ZUN_changeGuard guard(*GetNetwork(), true);
    ClearFlags(ZUN_VALUE_CONTROLLED);
    ClearEvidence();
    return GetNetwork()->OnControlledValueCleared(GetHandle());
}
