// Outcome evidence of discrete values: setting, clearing, propagated evidence,
// means over outcome values and the evidence record.
#include "defs/discreteValues.h"

#include "core/logger.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

ZUN_discVal::ZUN_discVal(ZUN_network* network, int handle) : ZUN_nodeVal(network, handle) {}

// Rebuilds evidence from a saved record. It only accepts outcome or value kinds whose index lies
// within a definition of two or more outcomes. Otherwise the object stays as the base constructor
// left it. A value record keeps its number only while the definition has intervals, and otherwise
// loads as plain outcome evidence.
ZUN_discVal::ZUN_discVal(const ZUN_evidenceRecord& record, const ZUN_discDef& definition)
    : ZUN_nodeVal(record) {
    const int count = definition.GetNumberOfOutcomes();
    const bool outcomeKind = record.kind == ZUN_EVIDENCE_OUTCOME || record.kind == ZUN_EVIDENCE_VALUE;
    if (!outcomeKind || count < 2 || record.outcome < 0 || record.outcome >= count) return;
    evidence_ = record.outcome;
    if (record.kind == ZUN_EVIDENCE_VALUE && definition.HasIntervals()) {
        evidenceValue_ = record.value;
        fromValue_ = true;
    }
    // The matrix becomes one-hot. For example, 3 outcomes with outcome 2 give {0, 0, 1}.
    matrix_.SetSize(count);
    matrix_.FillWith(0.0);
    matrix_[evidence_] = 1.0;
    SetFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID);
}

// Copies the evidence state and the matrix for a value that belongs to the target network.
ZUN_discVal::ZUN_discVal(const ZUN_discVal& other, ZUN_network* target)
    : ZUN_nodeVal(other, target),
      evidence_(other.evidence_),
      evidenceValue_(other.evidenceValue_),
      fromValue_(other.fromValue_),
      matrix_(other.matrix_) {}

ZUN_discVal::~ZUN_discVal() = default;

const ZUN_discDef* ZUN_discVal::GetDiscreteDefinition() const {
    return dynamic_cast<const ZUN_discDef*>(GetDefinition());
}

// Reads the count through the base definition, with no cast to a discrete definition.
int ZUN_discVal::GetOutcomeCount() const { return GetDefinition()->GetNumberOfOutcomes(); }

// The virtual-evidence flag is read before the base clear and put back afterwards. The matrix is
// rebuilt by PrepareOutcomeVector.
int ZUN_discVal::ClearValue() {
    const bool hadVirtualEvidence = HasFlags(ZUN_VALUE_VIRTUAL);
    ZUN_nodeVal::ClearValue();
    PrepareOutcomeVector(matrix_);
    if (hadVirtualEvidence) SetFlags(ZUN_VALUE_VIRTUAL);
    return 0;
}

// ZUN_OUT_OF_RANGE stands for "no evidence". Entered and propagated evidence both count as
// evidence here.
int ZUN_discVal::GetEvidence() const {
    if (!HasEvidenceOrPropagated()) return ZUN_OUT_OF_RANGE;
    return evidence_;
}

// Only evidence set from a number, through SetEvidence(double) or a value record, reports that
// number. All other evidence gives ZUN_WRONG_NODE_TYPE.
int ZUN_discVal::GetEvidence(double& value) const {
    if (!HasEvidenceOrPropagated() || !fromValue_) return ZUN_WRONG_NODE_TYPE;
    value = evidenceValue_;
    return 0;
}

// Returns null when there is no evidence or the definition has no id array.
const char* ZUN_discVal::GetEvidenceId() const {
    const int outcome = GetEvidence();
    if (outcome < 0) return nullptr;
    const ZUN_idArray* ids = GetDefinition()->GetOutcomeIds();
    return ids == nullptr ? nullptr : ids->GetString(outcome);
}

// The number is mapped to its interval. A negative result from FindInterval is passed back as the
// status, and evidence is then set with the number kept.
int ZUN_discVal::SetEvidence(double value) {
    const ZUN_discDef* definition = GetDiscreteDefinition();
    if (definition == nullptr) return ZUN_WRONG_NODE_TYPE;
    const int outcome = definition->FindInterval(value);
    if (outcome < 0) return outcome;
    return SetOutcomeEvidence(outcome, true, value);
}

int ZUN_discVal::SetEvidence(int outcome) { return SetOutcomeEvidence(outcome, false, 0.0); }

// A missing id array or an unknown id both give ZUN_ILLEGAL_IDENTIFIER.
int ZUN_discVal::SetEvidence(const char* id) {
    const ZUN_idArray* ids = GetDefinition()->GetOutcomeIds();
    const int outcome = ids == nullptr ? -2 : ids->FindString(id);
    if (outcome < 0) return ZUN_ILLEGAL_IDENTIFIER;
    return SetEvidence(outcome);
}

// If no parent or child holds evidence, the message names this node twice. The status returned by
// LogFormat is what SetOutcomeEvidence hands back to its caller.
int ZUN_discVal::ReportConflict() const {
    // The other party is the first neighbour (parents, then children) that holds a finding.
    const ZUN_network& network = *GetNetwork();
    const ZUN_node& node = *network.GetNode(GetHandle());
    const char* other = node.GetId();
    auto firstHolder = [&network](const ZUN_intArray& handles) -> const char* {
        for (int h : handles) {
            const ZUN_node* neighbour = network.GetNode(h);
            if (neighbour != nullptr && neighbour->GetValue()->HasEvidenceOrPropagated()) return neighbour->GetId();
        }
        return nullptr;
    };
    if (const char* parent = firstHolder(node.GetParents())) {
        other = parent;
    } else if (const char* child = firstHolder(node.GetChildren())) {
        other = child;
    }
    return GetNetwork()->Logger().LogFormat(
        ZUN_CONFLICTING_EVIDENCE, "ERROR: conficting evidence between nodes [%s] and [%s]", node.GetId(), other);
}

// One change guard covers the whole update. Entered evidence is cleared first, so a new
// observation replaces it. Propagated evidence for another outcome is then refused, while
// propagated evidence for the same outcome is overwritten. The range check comes after these
// clears.
int ZUN_discVal::SetOutcomeEvidence(int outcome, bool fromValue, double value) {
    ZUN_changeGuard guard(*GetNetwork(), true);
    if (HasFlags(ZUN_VALUE_EVIDENCE)) ClearEvidence();
    // Propagated evidence for another outcome blocks the observation.
    if (HasEvidenceOrPropagated() && evidence_ != outcome) return ReportConflict();
    if (HasFlags(ZUN_VALUE_VIRTUAL)) ClearVirtualEvidence();
    if (outcome < 0 || outcome >= GetOutcomeCount()) return ZUN_OUT_OF_RANGE;

    // The matrix is reset first, then only the observed outcome is set to 1.
    PrepareOutcomeVector(matrix_);
    evidence_ = outcome;
    fromValue_ = fromValue;
    evidenceValue_ = fromValue ? value : 0.0;
    matrix_[outcome] = 1.0;
    SetValidityMark(0);
    // Clearing before setting drops the propagated flag while leaving exactly the evidence and
    // valid flags set.
    ClearFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
    SetFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID);

    // If the network rejects the change, the new evidence is withdrawn through ClearEvidence and
    // the network's status is returned. Evidence cleared earlier is not restored.
    const int status = GetNetwork()->OnEvidenceSet(GetHandle());
    if (status != 0) {
        ClearEvidence();
        return status;
    }
    return 0;
}

// Entered evidence is handled first. Virtual evidence is cleared only when there is no entered
// evidence. With neither, the result is ZUN_OUT_OF_RANGE. Propagated evidence is left to
// ClearPropagatedEvidence.
int ZUN_discVal::ClearEvidence() {
    if (HasFlags(ZUN_VALUE_EVIDENCE)) {
        ZUN_changeGuard guard(*GetNetwork(), true);
        // A controlled value ends with its evidence.
        ClearFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_CONTROLLED);
        Invalidate();
        GetNetwork()->OnEvidenceCleared(GetHandle());
        return 0;
    }
    if (HasFlags(ZUN_VALUE_VIRTUAL)) {
        ZUN_changeGuard guard(*GetNetwork(), true);
        ClearVirtualEvidence();
        GetNetwork()->OnVirtualEvidenceCleared(GetHandle());
        return 0;
    }
    return ZUN_OUT_OF_RANGE;
}

// Unlike ClearEvidence, this opens no change guard before telling the network.
int ZUN_discVal::ClearPropagatedEvidence() {
    if (!HasFlags(ZUN_VALUE_PROPAGATED)) return ZUN_OUT_OF_RANGE;
    ClearFlags(ZUN_VALUE_PROPAGATED);
    Invalidate();
    GetNetwork()->OnPropagatedEvidenceCleared(GetHandle());
    return 0;
}

// Refuses whenever any evidence, entered or propagated, is present. The network is told through
// OnPropagatedEvidenceSet, not OnEvidenceSet.
int ZUN_discVal::SetPropagatedEvidence(int outcome) {
    if (HasEvidenceOrPropagated()) return ZUN_OUT_OF_RANGE;
    if (HasFlags(ZUN_VALUE_VIRTUAL)) ClearVirtualEvidence();
    if (outcome < 0 || outcome >= GetOutcomeCount()) return ZUN_OUT_OF_RANGE;
    PrepareOutcomeVector(matrix_);
    evidence_ = outcome;
    fromValue_ = false;
    matrix_[outcome] = 1.0;
    SetValidityMark(0);  // the evidence changed
    SetFlags(ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
    // Plate nodes hold results of every slice; one slice's finding does not make them valid.
    if (GetNetwork()->GetNode(GetHandle())->GetTemporalType() == ZUN_TEMPORAL_PLATE) ClearFlags(ZUN_VALUE_VALID);
    GetNetwork()->OnPropagatedEvidenceSet(GetHandle());
    return 0;
}

// The value must be valid. The current matrix, which is one-hot under evidence, is handed to the
// definition's mean.
int ZUN_discVal::GetMean(double& mean) const {
    if (!IsValueValid()) return ZUN_INVALID_VALUE;
    const ZUN_discDef* definition = GetDiscreteDefinition();
    if (definition == nullptr) return ZUN_WRONG_NODE_TYPE;
    return definition->GetMean(matrix_, mean);
}

int ZUN_discVal::GetStdDev(double& deviation) const {
    if (!IsValueValid()) return ZUN_INVALID_VALUE;
    const ZUN_discDef* definition = GetDiscreteDefinition();
    if (definition == nullptr) return ZUN_WRONG_NODE_TYPE;
    return definition->GetStdDev(matrix_, deviation);
}

// Serves both std::vector outputs and ZUN_doubleArray outputs (through ArrayOutput), needing only
// resize and operator[]. The matrix is laid out slice by slice: row t starts at t * outcomes, so
// with 2 outcomes, slice 2 starts at item 4. The loop stops at the first slice that fails, leaving
// the outputs resized and the earlier slices filled.
template <typename Output>
int ZUN_discVal::FillTemporalMeanStdDev(Output& means, Output& deviations) const {
    const int plate = CheckTemporalPlate();
    if (plate != 0) return plate;
    const ZUN_discDef* definition = GetDiscreteDefinition();
    // Checked once up front, so a node with neither intervals nor point values fails before any
    // output is resized.
    if (definition == nullptr || (!definition->HasIntervals() && !definition->HasPointValues())) return ZUN_NO_ITEM;
    if (matrix_.GetNumberOfDimensions() < 2) return ZUN_OUT_OF_RANGE;
    const int slices = matrix_.GetSizeOfDimension(0);
    const int outcomes = matrix_.GetSizeOfDimension(1);
    means.resize(static_cast<size_t>(slices));
    deviations.resize(static_cast<size_t>(slices));
    for (int t = 0; t < slices; ++t) {
        const double* row = matrix_.GetItems() + t * outcomes;
        double mean = 0.0;
        double deviation = 0.0;
        int status = definition->GetMean(row, outcomes, mean);
        if (status == 0) status = definition->GetStdDev(row, outcomes, deviation);
        if (status != 0) return status;
        means[static_cast<size_t>(t)] = mean;
        deviations[static_cast<size_t>(t)] = deviation;
    }
    return 0;
}

int ZUN_discVal::GetTemporalMeanStdDev(std::vector<double>& means, std::vector<double>& deviations) const {
    return FillTemporalMeanStdDev(means, deviations);
}

namespace {
// ZUN_doubleArray with the resize/index interface the shared loop uses.
struct ArrayOutput {
    // Holds a reference, so resize and indexing write straight into the caller's array.
    ZUN_doubleArray& array;
    void resize(size_t n) { array.SetSize(static_cast<int>(n)); }
    double& operator[](size_t i) { return array[static_cast<int>(i)]; }
};
}  // namespace

int ZUN_discVal::GetTemporalMeanStdDev(ZUN_doubleArray& means, ZUN_doubleArray& deviations) const {
    ArrayOutput meanOut{means};
    ArrayOutput deviationOut{deviations};
    return FillTemporalMeanStdDev(meanOut, deviationOut);
}

// Only checks the input and changes nothing. Slice indices must be non-negative, outcomes must be
// within range, and each virtual vector needs one entry per outcome. Values require intervals, but
// are not checked against the bounds here. All three lists empty gives ZUN_NO_ITEM.
int ZUN_discVal::ValidateTemporalEvidence(const std::vector<std::pair<int, int>>& outcomes,
                                          const std::vector<std::pair<int, double>>& values,
                                          const std::vector<std::pair<int, std::vector<double>>>& virtuals) const {
    const ZUN_node* node = GetNetwork()->GetNode(GetHandle());
    if (node == nullptr || node->GetTemporalType() != ZUN_TEMPORAL_PLATE) return ZUN_WRONG_NODE_TYPE;
    if (outcomes.empty() && values.empty() && virtuals.empty()) return ZUN_NO_ITEM;
    const ZUN_discDef* definition = GetDiscreteDefinition();
    if (!values.empty() && (definition == nullptr || !definition->HasIntervals())) return ZUN_WRONG_NODE_TYPE;
    const int count = GetOutcomeCount();
    for (const auto& entry : outcomes) {
        if (entry.first < 0 || entry.second < 0 || entry.second >= count) return ZUN_OUT_OF_RANGE;
    }
    for (const auto& entry : values) {
        if (entry.first < 0) return ZUN_OUT_OF_RANGE;
    }
    for (const auto& entry : virtuals) {
        if (entry.first < 0 || static_cast<int>(entry.second.size()) != count) return ZUN_OUT_OF_RANGE;
    }
    return 0;
}

// With no evidence this returns 0 and leaves the record as the caller passed it.
int ZUN_discVal::GetEvidenceRecord(ZUN_evidenceRecord& record) const {
    if (!HasEvidenceOrPropagated()) return 0;
    record.outcome = evidence_;
    if (fromValue_) {
        record.kind = ZUN_EVIDENCE_VALUE;
        record.value = evidenceValue_;
    } else {
        record.kind = ZUN_EVIDENCE_OUTCOME;
    }
    return 0;
}

// ---- ZUN_policyValues ----

ZUN_policyValues::ZUN_policyValues(ZUN_network* network, int handle) : ZUN_discVal(network, handle) {}

ZUN_policyValues::ZUN_policyValues(const ZUN_evidenceRecord& record, const ZUN_discDef& definition)
    : ZUN_discVal(record, definition) {}

ZUN_policyValues::ZUN_policyValues(const ZUN_policyValues& other, ZUN_network* target) : ZUN_discVal(other, target) {}

ZUN_policyValues::~ZUN_policyValues() = default;

// Cloning keeps the policy type rather than producing a plain discrete value.
std::unique_ptr<ZUN_nodeVal> ZUN_policyValues::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_policyValues>(*this, target);
}
