// The equation value: samples and their statistics, the discretised view,
// continuous evidence.
#include "defs/equationEvaluation.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "core/numbers.h"
#include "core/status.h"
#include "defs/equation.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// False for infinities and NaN. Such samples are skipped by the statistics and the histogram.
bool IsFiniteSample(double x) { return x >= -DBL_MAX && x <= DBL_MAX; }

// Marks a statistic that has no finite samples behind it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Welford's running mean and squared deviations over the finite samples.
struct RunningStats {
    // Counts finite samples only.
    long long k = 0;
    double mean = kNaN, m2 = 0.0, minimum = kNaN, maximum = kNaN;

    void Add(double x) {
        if (!IsFiniteSample(x)) return;
        if (++k == 1) {
            mean = minimum = maximum = x;
            return;
        }
        const double d = x - mean;
        mean += d / static_cast<double>(k);
        // Uses the updated mean times the old deviation. Example: samples 2, 4, 6 give mean 4 and
        // m2 8.
        m2 += (x - mean) * d;
        if (x < minimum) minimum = x;
        if (x > maximum) maximum = x;
    }
    // Sample standard deviation with k-1: the example above gives sqrt(8/2) = 2. One sample gives
    // 0, and none gives NaN.
    double Deviation() const {
        if (k == 0) return kNaN;
        return k >= 2 ? std::sqrt(m2 / static_cast<double>(k - 1)) : 0.0;
    }
};

}  // namespace

ZUN_equationEvaluation::ZUN_equationEvaluation(ZUN_network* network, int handle) : ZUN_nodeVal(network, handle) {}

// Only a ZUN_EVIDENCE_VALUE record copies a value and raises the evidence flag here.
ZUN_equationEvaluation::ZUN_equationEvaluation(const ZUN_evidenceRecord& record) : ZUN_nodeVal(record) {
    if (record.kind == ZUN_EVIDENCE_VALUE) {
        evidence_ = record.value;
        SetFlags(ZUN_VALUE_EVIDENCE);
    }
}

// Copies samples, slice counts and every cached statistic together with statsValid_, so the copy
// needs no recomputation.
ZUN_equationEvaluation::ZUN_equationEvaluation(const ZUN_equationEvaluation& other, ZUN_network* target)
    : ZUN_nodeVal(other, target),
      evidence_(other.evidence_),
      samples_(other.samples_),
      sliceCounts_(other.sliceCounts_),
      mean_(other.mean_),
      deviation_(other.deviation_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      sliceMeans_(other.sliceMeans_),
      sliceDeviations_(other.sliceDeviations_),
      statsValid_(other.statsValid_),
      discretized_(other.discretized_) {}

ZUN_equationEvaluation::~ZUN_equationEvaluation() = default;

std::unique_ptr<ZUN_nodeVal> ZUN_equationEvaluation::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_equationEvaluation>(*this, target);
}

// Equation values never take indexing parents, whatever handle is given.
int ZUN_equationEvaluation::AddIndexingParent(int) { return ZUN_WRONG_NODE_TYPE; }

// Returns nullptr when there is no definition or it is not an equation. Callers check this before
// reading bounds.
const ZUN_equation* ZUN_equationEvaluation::GetEquation() const {
    const ZUN_nodeDef* definition = GetDefinition();
    return definition != nullptr && definition->GetType() == ZUN_EQUATION
               ? static_cast<const ZUN_equation*>(definition)
               : nullptr;
}

// Reads the same field for direct and propagated evidence.
int ZUN_equationEvaluation::GetEvidence(double& value) const {
    if (!HasEvidenceOrPropagated()) return ZUN_OUT_OF_RANGE;
    value = evidence_;
    return 0;
}

// Acts only for a node with no parents. It drops the cached discretisation of each equation child,
// so that child's next Discretize rebuilds it against the new evidence.
void ZUN_equationEvaluation::ClearChildrenCaches() const {
    const ZUN_node* node = GetNetwork()->GetNode(GetHandle());
    if (node == nullptr || node->GetParents().GetSize() != 0) return;
    for (int child : node->GetChildren()) {
        ZUN_nodeDef* definition = GetNodeDefinition(child);
        if (definition->GetType() == ZUN_EQUATION) static_cast<ZUN_equation*>(definition)->ClearDiscretizationCache();
    }
}

int ZUN_equationEvaluation::SetEvidence(double value) {
    // Setting the same value again returns without a network notice.
    if (HasFlags(ZUN_VALUE_EVIDENCE) && evidence_ == value) return 0;
    ZUN_changeGuard guard(*GetNetwork(), true);
    // Clearing the propagated flag turns an earlier propagated value into direct evidence.
    ClearFlags(ZUN_VALUE_PROPAGATED);
    SetFlags(ZUN_VALUE_EVIDENCE);
    evidence_ = value;
    ClearChildrenCaches();
    SetFlags(ZUN_VALUE_VALID);
    return GetNetwork()->OnEvidenceSet(GetHandle());
}

// The outcome index is stored as a number, so outcome 2 becomes evidence 2.0.
int ZUN_equationEvaluation::SetEvidence(int outcome) { return SetEvidence(static_cast<double>(outcome)); }

// Refuses when there is neither direct nor propagated evidence. Children caches are dropped before
// the three flags are cleared.
int ZUN_equationEvaluation::ClearEvidence() {
    if (!HasEvidenceOrPropagated()) return ZUN_OUT_OF_RANGE;
    ZUN_changeGuard guard(*GetNetwork(), true);
    ClearChildrenCaches();
    ClearFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
    return GetNetwork()->OnEvidenceCleared(GetHandle());
}

// Works only on propagated evidence. Unlike ClearEvidence it takes no change guard and leaves
// children caches alone.
int ZUN_equationEvaluation::ClearPropagatedEvidence() {
    if (!HasFlags(ZUN_VALUE_PROPAGATED)) return ZUN_OUT_OF_RANGE;
    ClearFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
    SetValidityMark(0);
    return GetNetwork()->OnPropagatedEvidenceCleared(GetHandle());
}

// Raises all three flags at once and resets the validity mark, without comparing against the
// current value.
int ZUN_equationEvaluation::SetPropagatedEvidence(double value) {
    SetFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED);
    SetValidityMark(0);
    evidence_ = value;
    return GetNetwork()->OnPropagatedEvidenceSet(GetHandle());
}

// Leaves record untouched when there is no evidence, and returns 0 in both cases.
int ZUN_equationEvaluation::GetEvidenceRecord(ZUN_evidenceRecord& record) const {
    if (HasEvidenceOrPropagated()) {
        record.kind = ZUN_EVIDENCE_VALUE;
        record.value = evidence_;
    }
    return 0;
}

// New samples invalidate the discretised view and the statistics, which are recomputed when next
// asked for.
void ZUN_equationEvaluation::SetSamples(std::vector<double> samples) {
    discretized_.CleanUp();
    statsValid_ = false;
    samples_ = std::move(samples);
    SetFlags(ZUN_VALUE_VALID);
}

// Slice counts split samples_ in order: the first sliceCounts_[0] samples form slice 0, and so on.
// The valid flag is not touched.
void ZUN_equationEvaluation::SetWeights(std::vector<int> sliceCounts) {
    sliceCounts_ = std::move(sliceCounts);
    statsValid_ = false;
}

// Empties samples and slices and marks the value invalid until samples are set again.
void ZUN_equationEvaluation::ResizeSamples(int n) {
    discretized_.CleanUp();
    samples_.clear();
    sliceCounts_.clear();
    if (n > 0) samples_.reserve(static_cast<size_t>(n));
    statsValid_ = false;
    ClearFlags(ZUN_VALUE_VALID);
}

// The value becomes valid only when the mean is finite, that is, when at least one sample is
// finite.
int ZUN_equationEvaluation::Validate() {
    ComputeStats();
    if (!IsFiniteSample(mean_)) return ZUN_NO_USEFUL_SAMPLES;
    SetFlags(ZUN_VALUE_VALID);
    return 0;
}

void ZUN_equationEvaluation::SetConstant(double x) {
    samples_.clear();
    sliceCounts_.clear();
    discretized_.CleanUp();
    // Statistics are set directly and marked current, so ComputeStats never replaces them with NaN
    // from the empty sample list.
    mean_ = minimum_ = maximum_ = x;
    deviation_ = 0.0;
    sliceMeans_.clear();
    sliceDeviations_.clear();
    statsValid_ = true;
    SetFlags(ZUN_VALUE_VALID);
}

// Recomputes the overall and per-slice statistics from samples_. Slices are consumed in order, and
// a slice that starts past the end gets NaN. Example: samples {1,2,3,4,5} with counts {2,2} give
// slice means 1.5 and 3.5, and sample 5 counts only in the overall statistics.
void ZUN_equationEvaluation::ComputeStats() const {
    RunningStats all;
    for (double x : samples_) all.Add(x);
    mean_ = all.mean;
    deviation_ = all.Deviation();
    minimum_ = all.minimum;
    maximum_ = all.maximum;
    sliceMeans_.assign(sliceCounts_.size(), kNaN);
    sliceDeviations_.assign(sliceCounts_.size(), kNaN);
    size_t next = 0;
    for (size_t s = 0; s < sliceCounts_.size(); ++s) {
        RunningStats slice;
        for (int i = 0; i < sliceCounts_[s] && next < samples_.size(); ++i) slice.Add(samples_[next++]);
        sliceMeans_[s] = slice.mean;
        sliceDeviations_[s] = slice.Deviation();
    }
    statsValid_ = true;
}

double ZUN_equationEvaluation::GetSampleMean() const {
    EnsureStats();
    return mean_;
}

double ZUN_equationEvaluation::GetSampleStdDev() const {
    EnsureStats();
    return deviation_;
}

void ZUN_equationEvaluation::GetStats(double& mean, double& deviation, double& minimum, double& maximum) const {
    EnsureStats();
    mean = mean_;
    deviation = deviation_;
    minimum = minimum_;
    maximum = maximum_;
}

// Requires a valid value. A discretised value is summarised from its probabilities and the
// interval edges through the discrete callback. Otherwise the sample-based getter is called
// through the member pointer.
int ZUN_equationEvaluation::GetMoment(double& out, double (*discrete)(int, const double*, const double*),
                                      double (ZUN_equationEvaluation::*sampled)() const) const {
    if (!IsValueValid()) return ZUN_INVALID_VALUE;
    if (IsDiscretized()) {
        const ZUN_equation* equation = GetEquation();
        if (equation == nullptr) return ZUN_WRONG_NODE_TYPE;
        std::vector<double> bounds;
        equation->GetIntervalBounds(bounds);
        out = discrete(discretized_.GetSize(), bounds.data(), discretized_.GetItems());
        return 0;
    }
    out = (this->*sampled)();
    return 0;
}

int ZUN_equationEvaluation::GetMean(double& mean) const {
    return GetMoment(mean, DiscreteMean, &ZUN_equationEvaluation::GetSampleMean);
}

int ZUN_equationEvaluation::GetStdDev(double& deviation) const {
    return GetMoment(deviation, DiscreteStdDev, &ZUN_equationEvaluation::GetSampleStdDev);
}

// The plate check comes first. A discretised value is read as consecutive rows of n probabilities,
// one row per slice: 3 intervals and 12 entries give 4 slices. Otherwise the per-slice sample
// statistics are returned.
int ZUN_equationEvaluation::GetTemporalMeanStdDev(std::vector<double>& means, std::vector<double>& deviations) const {
    const int plate = CheckTemporalPlate();
    if (plate != 0) return plate;
    if (IsDiscretized()) {
        const ZUN_equation* equation = GetEquation();
        if (equation == nullptr) return ZUN_WRONG_NODE_TYPE;
        std::vector<double> bounds;
        equation->GetIntervalBounds(bounds);
        const int n = static_cast<int>(bounds.size()) - 1;
        const int slices = n > 0 ? discretized_.GetSize() / n : 0;
        means.resize(static_cast<size_t>(slices));
        deviations.resize(static_cast<size_t>(slices));
        for (int t = 0; t < slices; ++t) {
            const double* row = discretized_.GetItems() + static_cast<std::ptrdiff_t>(t) * n;
            means[static_cast<size_t>(t)] = DiscreteMean(n, bounds.data(), row);
            deviations[static_cast<size_t>(t)] = DiscreteStdDev(n, bounds.data(), row);
        }
        return 0;
    }
    EnsureStats();
    means = sliceMeans_;
    deviations = sliceDeviations_;
    return 0;
}

// The outputs are left untouched when the vector overload fails.
int ZUN_equationEvaluation::GetTemporalMeanStdDev(ZUN_doubleArray& means, ZUN_doubleArray& deviations) const {
    std::vector<double> m, d;
    const int status = GetTemporalMeanStdDev(m, d);
    if (status != 0) return status;
    means.SetSize(static_cast<int>(m.size()));
    deviations.SetSize(static_cast<int>(d.size()));
    for (size_t i = 0; i < m.size(); ++i) {
        means[static_cast<int>(i)] = m[i];
        deviations[static_cast<int>(i)] = d[i];
    }
    return 0;
}

// Accepted only for temporal-plate nodes. Outcome and virtual evidence are refused, at least one
// numeric value is required, and every slice index must be non-negative.
int ZUN_equationEvaluation::ValidateTemporalEvidence(
    const std::vector<std::pair<int, int>>& outcomes, const std::vector<std::pair<int, double>>& values,
    const std::vector<std::pair<int, std::vector<double>>>& virtuals) const {
    const ZUN_node* node = GetNetwork()->GetNode(GetHandle());
    if (node == nullptr || node->GetTemporalType() != ZUN_TEMPORAL_PLATE) return ZUN_WRONG_NODE_TYPE;
    if (!outcomes.empty() || !virtuals.empty()) return ZUN_WRONG_NODE_TYPE;
    if (values.empty()) return ZUN_NO_ITEM;
    for (const auto& entry : values)
        if (entry.first < 0) return ZUN_OUT_OF_RANGE;
    return 0;
}

// Evidence takes precedence. Without it, a value exists only for undiscretised samples with zero
// deviation, meaning one finite sample or all equal. With no finite samples the deviation is NaN,
// which is not 0, so ZUN_INVALID_VALUE is returned.
int ZUN_equationEvaluation::GetValue(double& value) const {
    if (HasEvidenceOrPropagated()) {
        value = evidence_;
        return 0;
    }
    if (!IsValueValid() || IsDiscretized()) return ZUN_INVALID_VALUE;
    EnsureStats();
    if (deviation_ != 0.0) return ZUN_INVALID_VALUE;
    value = mean_;
    return 0;
}

// Uses binCount equal bins over [low, high]. Each finite sample goes to the first bin whose upper
// edge is at or above it. Values below low land in bin 0 and values above high in the last bin.
// Example with 0 to 10 and 5 bins: 4 gives bin 1, -3 gives bin 0, 15 gives bin 4.
int ZUN_equationEvaluation::GetHistogram(int binCount, std::vector<int>& counts, double low, double high) const {
    if (!IsValueValid() || IsDiscretized()) return ZUN_INVALID_VALUE;
    if (!(low < high)) return ZUN_OUT_OF_RANGE;
    if (binCount < 2) return ZUN_NO_ITEM;
    counts.assign(static_cast<size_t>(binCount), 0);
    const double width = high - low;
    for (double x : samples_) {
        if (!IsFiniteSample(x)) continue;
        int bin = binCount - 1;
        for (int k = 1; k <= binCount; ++k) {
            if (low + k * width / binCount >= x) {
                bin = k - 1;
                break;
            }
        }
        ++counts[static_cast<size_t>(bin)];
    }
    return 0;
}

// Compares the sample extremes with the equation's bounds. With no finite samples both extremes
// are NaN, so the result is false.
bool ZUN_equationEvaluation::IsOutOfBounds() const {
    const ZUN_equation* equation = GetEquation();
    if (equation == nullptr) return false;
    EnsureStats();
    return minimum_ < equation->GetLowerBound() || maximum_ > equation->GetUpperBound();
}
