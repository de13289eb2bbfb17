// The abstract node value: a node's current results together with the evidence
// put on it, the flags word telling whether results are valid, the indexing
// nodes of the value matrix, and the per-slice evidence of plate nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"

class ZUN_network;
class ZUN_nodeDef;

// Value type codes.
constexpr int ZUN_BELIEFVECTOR = 3;
constexpr int ZUN_EXPECTEDUTILITY = 4;
constexpr int ZUN_POLICYVALUES = 6;
constexpr int ZUN_MAUEXPECTEDUTILITY = 7;
constexpr int ZUN_EQUATIONEVALUATION = 8;

// Bits of the value flags word.
constexpr int ZUN_VALUE_EVIDENCE = 1;
constexpr int ZUN_VALUE_VALID = 2;
constexpr int ZUN_VALUE_PROPAGATED = 4;
constexpr int ZUN_VALUE_CONTROLLED = 8;
constexpr int ZUN_VALUE_VIRTUAL = 16;

// Kinds of evidence an evidence record carries.
constexpr int ZUN_EVIDENCE_NONE = 0;
constexpr int ZUN_EVIDENCE_OUTCOME = 1;
constexpr int ZUN_EVIDENCE_VALUE = 2;
constexpr int ZUN_EVIDENCE_VIRTUAL = 3;

// One node's evidence, carried into the value of the node's new definition when
// the node's type changes.
struct ZUN_evidenceRecord {
    ZUN_evidenceRecord(ZUN_network* net, int nodeHandle) : network(net), handle(nodeHandle) {}

    ZUN_network* network;
    int handle;
    int kind = ZUN_EVIDENCE_NONE;
    int outcome = -1;
    double value = 0.0;
    std::vector<double> virtualEvidence;
};

class ZUN_nodeVal {
public:
    ZUN_nodeVal(ZUN_network* network, int handle);
    explicit ZUN_nodeVal(const ZUN_evidenceRecord& record);
    // Target network; the other's handle, flags, indexing list and validity mark.
    ZUN_nodeVal(const ZUN_nodeVal& other, ZUN_network* target);
    ZUN_nodeVal(const ZUN_nodeVal&) = delete;
    ZUN_nodeVal& operator=(const ZUN_nodeVal&) = delete;

    // ---- Virtual operations, in slot order (int status unless stated; ZUN_WRONG_NODE_TYPE means
    // the operation does not apply to the class). ----
    virtual ~ZUN_nodeVal();

    virtual std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const = 0;
    virtual int GetType() const = 0;
    virtual int AddIndexingParent(int h);
    // Forgets results and indexing nodes (flags 0, indexing list emptied).
    virtual int ClearValue();
    virtual const ZUN_doubleMatrix* GetMatrix() const = 0;
    virtual ZUN_doubleMatrix* GetMatrix() = 0;
    // Evidence outcome, ZUN_OUT_OF_RANGE when none.
    virtual int GetEvidence() const;
    virtual int GetEvidence(double& value) const;
    // Id of the evidence outcome, null when none.
    virtual const char* GetEvidenceId() const;
    virtual int SetEvidence(double value);
    virtual int SetEvidence(int outcome);
    // ZUN_ILLEGAL_IDENTIFIER for an id that is not among the outcomes.
    virtual int SetEvidence(const char* id);
    virtual int ClearEvidence();
    virtual int ClearPropagatedEvidence();
    virtual int SetPropagatedEvidence(int outcome);
    virtual int SetPropagatedEvidence(double value);
    virtual int GetVirtualEvidence(std::vector<double>& likelihoods) const;
    virtual int GetVirtualEvidence(ZUN_doubleArray& likelihoods) const;
    virtual int SetVirtualEvidence(const std::vector<double>& likelihoods);
    virtual int SetVirtualEvidence(const ZUN_doubleArray& likelihoods);
    virtual int ClearVirtualEvidence();
    virtual int GetMean(double& mean) const;
    virtual int GetStdDev(double& deviation) const;
    virtual int GetTemporalMeanStdDev(std::vector<double>& means, std::vector<double>& deviations) const;
    virtual int GetTemporalMeanStdDev(ZUN_doubleArray& means, ZUN_doubleArray& deviations) const;
    virtual int ValidateTemporalEvidence(const std::vector<std::pair<int, int>>& outcomes,
                                         const std::vector<std::pair<int, double>>& values,
                                         const std::vector<std::pair<int, std::vector<double>>>& virtuals) const;
    virtual int GetEvidenceRecord(ZUN_evidenceRecord& record) const = 0;

    // ---- Non-virtual operations. ----
    ZUN_network* GetNetwork() const { return network_; }
    int GetHandle() const { return handle_; }

    int GetFlags() const { return flags_; }
    bool HasFlags(int mask) const { return (flags_ & mask) != 0; }
    // Setting the evidence or propagated-evidence bit tells the network.
    void SetFlags(int mask);
    void ClearFlags(int mask) { flags_ &= ~mask; }
    bool IsValueValid() const { return HasFlags(ZUN_VALUE_VALID); }
    // Evidence or propagated evidence.
    bool HasEvidenceOrPropagated() const { return HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED); }
    // Marks the results stale: clears the valid flag and the validity mark.
    void Invalidate() {
        ClearFlags(ZUN_VALUE_VALID);
        validityMark_ = 0;
    }
    std::uint64_t GetValidityMark() const { return validityMark_; }
    void SetValidityMark(std::uint64_t mark) { validityMark_ = mark; }

    const ZUN_intArray& GetIndexingParents() const { return indexingParents_; }
    // Empties the indexing list (flags and matrix untouched); whether it held any.
    bool ClearIndexingParents() {
        const bool had = indexingParents_.GetSize() > 0;
        indexingParents_.Flush();
        return had;
    }

    // Definition of the own node; definition / value of node h (no checks).
    ZUN_nodeDef* GetDefinition() const;
    ZUN_nodeDef* GetNodeDefinition(int h) const;
    ZUN_nodeVal* GetNodeValue(int h) const;

    // One dimension with one entry per outcome of the own node, filled with 0.0.
    void PrepareOutcomeVector(ZUN_doubleMatrix& matrix) const;

    // Per-slice evidence of plate nodes: slice 0 lives in this value, later
    // slices in the network's temporal structure.
    bool HasTemporalEvidence() const;
    bool IsTemporalEvidence(int slice) const;
    int GetTemporalEvidence(int slice) const;
    bool IsTemporalContEvidence(int slice) const;
    int GetTemporalEvidence(int slice, double& value) const;
    bool IsTemporalVirtualEvidence(int slice) const;
    int GetTemporalEvidence(int slice, std::vector<double>& likelihoods) const;
    int SetTemporalEvidence(int slice, int outcome);
    int SetTemporalEvidence(int slice, double value);
    int SetTemporalEvidence(int slice, const std::vector<double>& likelihoods);
    int ClearTemporalEvidence(int slice);
    int ClearAllTemporalEvidence();
    // ZUN_WRONG_NODE_TYPE unless the node is a plate node; else 0 when valid, ZUN_INVALID_VALUE otherwise.
    int CheckTemporalPlate() const;

private:
    bool IsPlateNode() const;

    ZUN_network* network_;
    int handle_;
    int flags_ = 0;
    ZUN_intArray indexingParents_;
    std::uint64_t validityMark_ = 0;
};
