// The value of an equation node: the samples drawn for it by belief updating
// and their statistics, or, when the network was updated in discretised form,
// one probability per interval of the node's discretisation; and the node's
// continuous evidence.
#pragma once

#include <memory>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/nodeVal.h"

class ZUN_equation;

class ZUN_equationEvaluation : public ZUN_nodeVal {
public:
    ZUN_equationEvaluation(ZUN_network* network, int handle);
    // Restores continuous evidence (kind 2).
    explicit ZUN_equationEvaluation(const ZUN_evidenceRecord& record);
    ZUN_equationEvaluation(const ZUN_equationEvaluation& other, ZUN_network* target);
    ~ZUN_equationEvaluation() override;

    std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_EQUATIONEVALUATION; }
    int AddIndexingParent(int h) override;
    // The discretised matrix.
    const ZUN_doubleMatrix* GetMatrix() const override { return &discretized_; }
    ZUN_doubleMatrix* GetMatrix() override { return &discretized_; }
    int GetEvidence(double& value) const override;
    using ZUN_nodeVal::GetEvidence;
    int SetEvidence(double value) override;
    int SetEvidence(int outcome) override;
    using ZUN_nodeVal::SetEvidence;
    int ClearEvidence() override;
    int ClearPropagatedEvidence() override;
    int SetPropagatedEvidence(double value) override;
    using ZUN_nodeVal::SetPropagatedEvidence;
    int GetMean(double& mean) const override;
    int GetStdDev(double& deviation) const override;
    int GetTemporalMeanStdDev(std::vector<double>& means, std::vector<double>& deviations) const override;
    int GetTemporalMeanStdDev(ZUN_doubleArray& means, ZUN_doubleArray& deviations) const override;
    int ValidateTemporalEvidence(const std::vector<std::pair<int, int>>& outcomes,
                                 const std::vector<std::pair<int, double>>& values,
                                 const std::vector<std::pair<int, std::vector<double>>>& virtuals) const override;
    int GetEvidenceRecord(ZUN_evidenceRecord& record) const override;

    // ---- Samples ----
    void SetSamples(std::vector<double> samples);
    void SetWeights(std::vector<int> sliceCounts);
    // Empties the matrix, samples and slice counts, reserves room for n samples.
    void ResizeSamples(int n);
    void AddSample(double x) { samples_.push_back(x); }
    // Recomputes the statistics; valid only when the mean is finite, else ZUN_NO_USEFUL_SAMPLES.
    int Validate();
    // mean = minimum = maximum = x, deviation 0, valid.
    void SetConstant(double x);
    const std::vector<double>& GetSamples() const { return samples_; }
    const std::vector<int>& GetSliceCounts() const { return sliceCounts_; }

    // ---- Statistics (recomputed when stale) ----
    double GetSampleMean() const;
    double GetSampleStdDev() const;
    // The moment of the discretised beliefs over the intervals, or of the samples.
    int GetMoment(double& out, double (*discrete)(int, const double*, const double*),
                  double (ZUN_equationEvaluation::*sampled)() const) const;
    void GetStats(double& mean, double& deviation, double& minimum, double& maximum) const;
    // Evidence; else the mean of a valid, undiscretised value with deviation 0; ZUN_INVALID_VALUE otherwise.
    int GetValue(double& value) const;
    // Counts of the finite samples in n bins over [low, high].
    int GetHistogram(int binCount, std::vector<int>& counts, double low, double high) const;
    bool IsOutOfBounds() const;

    // The value holds a distribution over the discretisation intervals.
    bool IsDiscretized() const { return discretized_.GetNumberOfDimensions() > 0 && discretized_.GetSize() > 0; }

private:
    void ComputeStats() const;
    void EnsureStats() const {
        if (!statsValid_) ComputeStats();
    }
    // Drops the discretisation caches of the node's equation children when
    // the node has no parents (a root's evidence shapes their tables).
    void ClearChildrenCaches() const;
    const ZUN_equation* GetEquation() const;

    double evidence_ = 0.0;
    std::vector<double> samples_;
    std::vector<int> sliceCounts_;
    mutable double mean_ = 0.0, deviation_ = 0.0, minimum_ = 0.0, maximum_ = 0.0;
    mutable std::vector<double> sliceMeans_, sliceDeviations_;
    mutable bool statsValid_ = false;
    ZUN_doubleMatrix discretized_;
};
