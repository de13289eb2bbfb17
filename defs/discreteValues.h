// The values of discrete nodes: outcome evidence, the value matrix and the
// rules for setting and clearing evidence (ZUN_discVal); beliefs with virtual
// evidence and controlled values for chance nodes (ZUN_beliefVector); policy
// values of decision nodes (ZUN_policyValues).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/nodeVal.h"

class ZUN_discDef;

class ZUN_discVal : public ZUN_nodeVal {
public:
    ZUN_discVal(ZUN_network* network, int handle);
    // Restores outcome evidence (kinds 1 and 2) within the definition's outcomes,
    // and the value of kind 2 when the definition has intervals.
    ZUN_discVal(const ZUN_evidenceRecord& record, const ZUN_discDef& definition);
    ZUN_discVal(const ZUN_discVal& other, ZUN_network* target);
    ~ZUN_discVal() override;

    int ClearValue() override;
    const ZUN_doubleMatrix* GetMatrix() const override { return &matrix_; }
    ZUN_doubleMatrix* GetMatrix() override { return &matrix_; }
    int GetEvidence() const override;
    int GetEvidence(double& value) const override;
    const char* GetEvidenceId() const override;
    int SetEvidence(double value) override;
    int SetEvidence(int outcome) override;
    int SetEvidence(const char* id) override;
    int ClearEvidence() override;
    int ClearPropagatedEvidence() override;
    int SetPropagatedEvidence(int outcome) override;
    using ZUN_nodeVal::SetPropagatedEvidence;
    int GetMean(double& mean) const override;
    int GetStdDev(double& deviation) const override;
    int GetTemporalMeanStdDev(std::vector<double>& means, std::vector<double>& deviations) const override;
    int GetTemporalMeanStdDev(ZUN_doubleArray& means, ZUN_doubleArray& deviations) const override;
    int ValidateTemporalEvidence(const std::vector<std::pair<int, int>>& outcomes,
                                 const std::vector<std::pair<int, double>>& values,
                                 const std::vector<std::pair<int, std::vector<double>>>& virtuals) const override;
    int GetEvidenceRecord(ZUN_evidenceRecord& record) const override;

protected:
    // The own definition as a discrete one; null when the node is not discrete.
    const ZUN_discDef* GetDiscreteDefinition() const;
    int GetOutcomeCount() const;

private:
    int SetOutcomeEvidence(int outcome, bool fromValue, double value);
    // Logs the conflict of a new finding with propagated evidence; ZUN_CONFLICTING_EVIDENCE.
    int ReportConflict() const;
    template <typename Output>
    int FillTemporalMeanStdDev(Output& means, Output& deviations) const;

    int evidence_ = -1;
    double evidenceValue_ = 0.0;
    bool fromValue_ = false;
    ZUN_doubleMatrix matrix_;
};

class ZUN_beliefVector : public ZUN_discVal {
public:
    ZUN_beliefVector(ZUN_network* network, int handle);
    // Also restores virtual evidence (kind 3) whose length equals the outcome count.
    ZUN_beliefVector(const ZUN_evidenceRecord& record, const ZUN_discDef& definition);
    ZUN_beliefVector(const ZUN_beliefVector& other, ZUN_network* target);
    ~ZUN_beliefVector() override;

    std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_BELIEFVECTOR; }
    int GetVirtualEvidence(std::vector<double>& likelihoods) const override;
    int GetVirtualEvidence(ZUN_doubleArray& likelihoods) const override;
    int SetVirtualEvidence(const std::vector<double>& likelihoods) override;
    int SetVirtualEvidence(const ZUN_doubleArray& likelihoods) override;
    int ClearVirtualEvidence() override;
    int GetEvidenceRecord(ZUN_evidenceRecord& record) const override;

    // An intervention: the node is set to the outcome without evidence
    // reaching its ancestors. ZUN_OUT_OF_RANGE when a descendant blocks it.
    int ControlValue(int outcome);
    int ClearControlledValue();
    // 0 when every descendant has no evidence or is itself controlled, else
    // ZUN_OUT_OF_RANGE, the refusal of ControlValue; the reason, naming the
    // first descendant in the way, is written to why when given; nothing is logged.
    int CheckControlValue(std::string* why = nullptr) const;

private:
    int StoreVirtualEvidence(const double* likelihoods, int n);

    std::unique_ptr<std::vector<double>> virtualEvidence_;
};

class ZUN_policyValues : public ZUN_discVal {
public:
    ZUN_policyValues(ZUN_network* network, int handle);
    ZUN_policyValues(const ZUN_evidenceRecord& record, const ZUN_discDef& definition);
    ZUN_policyValues(const ZUN_policyValues& other, ZUN_network* target);
    ~ZUN_policyValues() override;

    std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_POLICYVALUES; }
};
