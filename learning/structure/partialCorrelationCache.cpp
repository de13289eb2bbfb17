/*
 * Keeps the Pearson correlation of every column pair of an all-continuous data set. From these it
 * derives partial correlations on demand. The constructor fills the matrix in a single pass per
 * pair. GetPartialCorrelation answers from the matrix, from memoized values, or by recursion that
 * memoizes through Store. Store keeps a running byte estimate and empties every map through Clear
 * once the limit is passed.
 */
#include "learning/structure/partialCorrelationCache.h"

#include <cmath>
#include <new>

#include "learning/data/dataset.h"

ZUN_partialCorrelationCache::ZUN_partialCorrelationCache(const ZUN_dataset& data)
    : variableCount_(data.GetNumberOfVariables()), recordCount_(data.GetNumberOfVisibleRecords()) {
    // A single discrete column leaves both tables empty, so any later query would index empty
    // vectors.
    for (int v = 0; v < variableCount_; ++v)
        if (data.IsDiscrete(v)) return;
    const size_t n = static_cast<size_t>(variableCount_);
    correlation_.assign(n, std::vector<double>(n, 0.0));
    values_.assign(n, std::vector<ValueMap>(n));
    const int records = recordCount_;
    for (int i = 0; i < variableCount_; ++i) {
        // The diagonal is 1 by definition; only pairs with j > i are computed, and each is
        // mirrored.
        correlation_[static_cast<size_t>(i)][static_cast<size_t>(i)] = 1.0;
        for (int j = i + 1; j < variableCount_; ++j) {
            // One pass with running means and co-moments (Welford).
            double meanI = records > 0 ? data.GetFloatValue(i, 0) : 0.0;
            double meanJ = records > 0 ? data.GetFloatValue(j, 0) : 0.0;
            double sii = 0.0, sjj = 0.0, sij = 0.0;
            for (int k = 2; k <= records; ++k) {
                const double di = data.GetFloatValue(i, k - 1) - meanI;
                const double dj = data.GetFloatValue(j, k - 1) - meanJ;
                // The weight is (k-1)/k, which makes sii the sum of squared deviations. For
                // example, with values 1 and 3: meanI is 1, di is 2, sii becomes 0.5*4 = 2, and
                // meanI becomes 2. That matches (1-2)^2 + (3-2)^2.
                const double w = static_cast<double>(k - 1) / k;
                sii += w * di * di;
                sjj += w * dj * dj;
                sij += w * di * dj;
                meanI += di / k;
                meanJ += dj / k;
            }
            const double total = records;
            // The record counts cancel, giving r = sij / sqrt(sii*sjj).
            const double r = sij / (std::sqrt(sjj / total) * std::sqrt(sii / total) * total);
            correlation_[static_cast<size_t>(i)][static_cast<size_t>(j)] = r;
            correlation_[static_cast<size_t>(j)][static_cast<size_t>(i)] = r;
        }
    }
}

double ZUN_partialCorrelationCache::GetPartialCorrelation(int x, int y, const std::vector<int>& z) {
    const size_t sx = static_cast<size_t>(x), sy = static_cast<size_t>(y);
    if (z.empty()) return correlation_[sx][sy];
    // Values are stored under (x, y) only, so both orders of the pair are searched before
    // computing.
    const ValueMap& forward = values_[sx][sy];
    auto found = forward.find(z);
    if (found != forward.end()) return found->second;
    const ValueMap& backward = values_[sy][sx];
    found = backward.find(z);
    if (found != backward.end()) return found->second;

    // The last entry of the ascending set is removed. r(x,y|Z) then follows from r(x,y|Z'),
    // r(x,w|Z') and r(y,w|Z'), where Z' is Z without w. Each of these is found in the same way,
    // down to the matrix.
    const int w = z.back();
    const std::vector<int> rest(z.begin(), z.end() - 1);
    const double a = GetPartialCorrelation(x, y, rest);
    const double b = GetPartialCorrelation(x, w, rest);
    const double c = GetPartialCorrelation(y, w, rest);
    const double r = (a - b * c) / (std::sqrt(1.0 - b * b) * std::sqrt(1.0 - c * c));
    Store(x, y, z, r);
    return r;
}

void ZUN_partialCorrelationCache::Store(int x, int y, const std::vector<int>& z, double r) {
    try {
        const auto placed = values_[static_cast<size_t>(x)][static_cast<size_t>(y)].emplace(z, r);
        // Each kept value adds 16 bytes plus 4 per int of key capacity. Shifting by 18 expresses
        // the total in 256 KiB units. With the default limit of 2048, the maps are cleared once
        // the estimate exceeds about 512 MiB.
        sizeCounter_ += 4 * static_cast<std::uint64_t>(placed.first->first.capacity()) + 16;
        // Clear also drops the value just stored; the caller still gets it as the return value.
        if ((sizeCounter_ >> 18) > sizeLimit) Clear();
    } catch (const std::bad_alloc&) {
        // The value is returned without being kept.
        Clear();
    }
}

void ZUN_partialCorrelationCache::Clear() {
    // Emptying the maps in place allocates nothing, so it cannot fail.
    for (std::vector<ValueMap>& row : values_)
        for (ValueMap& map : row) map.clear();
    sizeCounter_ = 0;
}
