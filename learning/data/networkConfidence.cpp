// Confidence intervals of beliefs: networks whose conditional tables are
// Dirichlet draws around the learned ones (each column's draw as strong as the
// instance count behind it) are updated on a private copy, and each target
// outcome's interval is read from the order statistics of its sampled beliefs.
//
// Only CPT and truth-table nodes are sampled: the other classes either have no
// table of probabilities (decisions, utility, MAU and equation nodes) or a
// writable table of another shape than the table they compute (noisy-MAX,
// noisy-adder, CAST, DeMorgan), and keep their parameters in every sample.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "expr/randomVariates.h"
#include "learning/data/instanceCounts.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

bool IsSampledType(int type) { return type == ZUN_CPT || type == ZUN_TRUTHTABLE; }

// Draws every column with a positive count and no entry of exactly 1.0 from
// the Dirichlet of the saved column times the count.
void SampleTable(ZUN_doubleMatrix& table, const ZUN_doubleMatrix& saved, const ZUN_instanceCounts& counts, int h,
                 ZUN_random& generator) {
    const int dimensions = table.GetNumberOfDimensions();
    if (dimensions == 0) return;
    const int n = table.GetSizeOfDimension(dimensions - 1);
    const int columns = table.GetSize() / n;
    for (int j = 0; j < columns; ++j) {
        const int count = counts.GetCount(h, j);
        const double* source = saved.GetItems() + j * n;
        if (count <= 0 || std::find(source, source + n, 1.0) != source + n) continue;
        double* target = table.GetItems() + j * n;
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            target[k] = source[k] == 0.0 ? 0.0 : SampleGamma(generator, source[k] * count, 1.0);
            sum += target[k];
        }
        // Draws that all underflowed leave the column as learned.
        if (sum > 0.0) {
            for (int k = 0; k < n; ++k) target[k] /= sum;
        } else {
            std::copy(source, source + n, target);
        }
    }
}

}  // namespace

int ZUN_network::CalcConfidenceIntervals(const std::vector<int>& targets, const ZUN_instanceCounts& counts,
                                         int sampleCount, std::vector<std::vector<std::pair<double, double>>>& intervals,
                                         double confidence) {
    if (sampleCount < 1 || !(confidence >= 0.0 && confidence <= 1.0))
        return log_->LogFormat(ZUN_OUT_OF_RANGE, "Invalid sample count %d or confidence %g", sampleCount, confidence);
    for (size_t t = 0; t < targets.size(); ++t) {
        const int h = targets[t];
        if (!IsValidNodeHandle(h)) return log_->LogFormat(ZUN_OUT_OF_RANGE, "Invalid target node handle %d", h);
        if (std::find(targets.begin(), targets.begin() + static_cast<long>(t), h) != targets.begin() + static_cast<long>(t))
            return log_->LogFormat(ZUN_INVALID_VALUE, "Target node [%s] listed twice", GetNode(h)->GetId());
    }
    // Counts too short for a sampled node's columns are refused before anything is copied.
    for (int h = GetFirstNode(); h >= 0; h = GetNextNode(h)) {
        ZUN_nodeDef& definition = *GetNode(h)->GetDefinition();
        if (!IsSampledType(definition.GetType())) continue;
        const ZUN_doubleMatrix* table = definition.GetDefinition();
        if (table == nullptr || table->GetNumberOfDimensions() == 0) continue;
        const int columns = table->GetSize() / table->GetSizeOfDimension(table->GetNumberOfDimensions() - 1);
        if (h >= counts.GetNumberOfHandles() || static_cast<int>(counts.GetNodeCounts(h).size()) < columns)
            return log_->LogFormat(ZUN_OUT_OF_RANGE, "Instance counts do not cover the columns of node [%s]",
                                   GetNode(h)->GetId());
    }

    ZUN_network copy(*this);
    copy.SetOptions(copy.GetOptions() & ~OPTION_RELEVANCE);
    ZUN_changeGuard scope(copy, false);
    copy.ClearAllTargets();
    for (int h : targets) copy.SetTarget(h, true);

    std::vector<int> sampled;
    std::vector<ZUN_doubleMatrix> saved(static_cast<size_t>(copy.GetNodeSlotCount()));
    for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
        ZUN_nodeDef& definition = *copy.GetNode(h)->GetDefinition();
        if (!IsSampledType(definition.GetType())) continue;
        saved[static_cast<size_t>(h)] = *definition.GetDefinition();
        sampled.push_back(h);
    }

    // beliefs[t][k][s]: sample s of outcome k of target t.
    std::vector<std::vector<std::vector<double>>> beliefs(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        const int outcomes = std::max(1, copy.GetNode(targets[t])->GetDefinition()->GetNumberOfOutcomes());
        beliefs[t].assign(static_cast<size_t>(outcomes), std::vector<double>());
        for (auto& samples : beliefs[t]) samples.reserve(static_cast<size_t>(sampleCount));
    }

    ZUN_random& generator = GetRandomGenerator();
    for (int s = 0; s < sampleCount; ++s) {
        for (int h : sampled) {
            ZUN_doubleMatrix* table = nullptr;
            if (copy.GetNode(h)->GetDefinition()->GetDefinitionMatrix(table) != 0) continue;
            SampleTable(*table, saved[static_cast<size_t>(h)], counts, h, generator);
        }
        copy.InvalidateAllBeliefs();
        const int status = copy.UpdateBeliefs();
        if (status != 0) return status;
        for (size_t t = 0; t < targets.size(); ++t) {
            const ZUN_doubleMatrix& matrix = *copy.GetNode(targets[t])->GetValue()->GetMatrix();
            for (size_t k = 0; k < beliefs[t].size(); ++k)
                beliefs[t][k].push_back(static_cast<int>(k) < matrix.GetSize() ? matrix[static_cast<int>(k)] : 0.0);
        }
    }

    const int lo = std::max(0, static_cast<int>(std::trunc((1.0 - confidence) * sampleCount * 0.5)));
    // Confidence 0 leaves both bounds at the median.
    const int hi = std::max(lo, sampleCount - 1 - lo);
    std::vector<std::vector<std::pair<double, double>>> result(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        for (std::vector<double>& samples : beliefs[t]) {
            std::nth_element(samples.begin(), samples.begin() + lo, samples.end());
            const double lower = samples[static_cast<size_t>(lo)];
            if (hi > lo) std::nth_element(samples.begin() + lo + 1, samples.begin() + hi, samples.end());
            result[t].emplace_back(lower, samples[static_cast<size_t>(hi)]);
        }
    }
    intervals = std::move(result);
    return 0;
}
