/*
 * Computes interval edges for borrowed float or int samples by clustering, equal width or equal
 * frequency, then places each sample among the edges by binary search. Clustering and equal
 * frequency work on a sorted double copy from SortedSamples, while equal width reads the extremes
 * straight from the borrowed vector. MergeAdjacentClusters keeps its clusters as a doubly linked
 * list over the first position of each run of equal values. An ordered set of neighbour gaps makes
 * the closest pair always the set's first entry.
 */
#include "learning/data/sampleDiscretizer.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/status.h"

int MergeAdjacentClusters(const std::vector<double>& sorted, std::vector<int>& counts, int intervals) {
    const int m = static_cast<int>(sorted.size());
    // The clusters as a list over their first positions, with sums and counts.
    std::vector<double> sums(static_cast<size_t>(m), 0.0);
    // counts is nonzero only at a cluster's first position, which is how Discretize later finds
    // where each cluster begins.
    counts.assign(static_cast<size_t>(m), 0);
    std::vector<int> next(static_cast<size_t>(m), -1);
    std::vector<int> previous(static_cast<size_t>(m), -1);
    int clusters = 0;
    int last = -1;
    for (int p = 0; p < m; ++p) {
        // A new cluster starts wherever the value differs from its predecessor; for example,
        // 1,1,2,5 gives cluster starts at positions 0, 2 and 3, so 3 clusters.
        if (p == 0 || sorted[static_cast<size_t>(p)] != sorted[static_cast<size_t>(p) - 1]) {
            if (last >= 0) next[static_cast<size_t>(last)] = p;
            previous[static_cast<size_t>(p)] = last;
            last = p;
            ++clusters;
        }
        sums[static_cast<size_t>(last)] += sorted[static_cast<size_t>(p)];
        ++counts[static_cast<size_t>(last)];
    }
    // Equal values never split, so fewer runs than intervals cannot be served.
    if (clusters < intervals) return ZUN_OUT_OF_RANGE;
    auto mean = [&](int p) { return sums[static_cast<size_t>(p)] / counts[static_cast<size_t>(p)]; };
    // Neighbouring pairs by (difference of means, position of the left one):
    // the first entry is the least difference, the leftmost among equals.
    std::set<std::pair<double, int>> gaps;
    auto gapOf = [&](int p) { return std::make_pair(mean(next[static_cast<size_t>(p)]) - mean(p), p); };
    for (int p = 0; p >= 0 && next[static_cast<size_t>(p)] >= 0; p = next[static_cast<size_t>(p)]) gaps.insert(gapOf(p));
    while (clusters > intervals) {
        const int left = gaps.begin()->second;
        const int right = next[static_cast<size_t>(left)];
        const int before = previous[static_cast<size_t>(left)];
        const int after = next[static_cast<size_t>(right)];
        gaps.erase(gaps.begin());
        // Both gaps beside the merged pair are keyed by the old means, so they must be erased
        // before the sums change, or the set would keep stale keys that no later erase matches.
        if (before >= 0) gaps.erase(gapOf(before));
        if (after >= 0) gaps.erase(gapOf(right));
        sums[static_cast<size_t>(left)] += sums[static_cast<size_t>(right)];
        counts[static_cast<size_t>(left)] += counts[static_cast<size_t>(right)];
        counts[static_cast<size_t>(right)] = 0;
        next[static_cast<size_t>(left)] = after;
        if (after >= 0) previous[static_cast<size_t>(after)] = left;
        // Trace 1,2,10 with 2 intervals: gaps (1,0) and (8,1); the pair at 0 merges (mean 1.5),
        // counts[1] becomes 0 and the gap (8.5,0) is inserted, leaving 2 clusters.
        if (before >= 0) gaps.insert(gapOf(before));
        if (after >= 0) gaps.insert(gapOf(left));
        --clusters;
    }
    return ZUN_OK;
}

int ZUN_sampleDiscretizer::SampleCount() const {
    if (floats_ != nullptr) return static_cast<int>(floats_->size());
    return ints_ != nullptr ? static_cast<int>(ints_->size()) : 0;
}

std::vector<double> ZUN_sampleDiscretizer::SortedSamples() const {
    std::vector<double> sorted;
    if (floats_ != nullptr) {
        // The samples are borrowed and const, so sorting happens on a copy.
        std::vector<float> copy(*floats_);
        std::sort(copy.begin(), copy.end());
        sorted.assign(copy.begin(), copy.end());
    } else {
        std::vector<int> copy(*ints_);
        std::sort(copy.begin(), copy.end());
        sorted.assign(copy.begin(), copy.end());
    }
    return sorted;
}

int ZUN_sampleDiscretizer::Discretize(int method, int intervals, std::vector<double>* edges,
                                      std::vector<int>* indices) const {
    const int m = SampleCount();
    if (m < 2) return ZUN_NO_ITEM;
    if (intervals < 2) return ZUN_WRONG_NUM_STATES;
    std::vector<double> found;
    found.reserve(static_cast<size_t>(intervals) - 1);
    if (method == ZUN_DISCRETIZE_CLUSTERS) {
        const std::vector<double> sorted = SortedSamples();
        std::vector<int> counts;
        const int status = MergeAdjacentClusters(sorted, counts, intervals);
        if (status != ZUN_OK) return status;
        // Each cluster after the first starts at p: the edge lies halfway
        // between the lower cluster's last value and this one's first.
        for (int p = 1; p < m; ++p)
            if (counts[static_cast<size_t>(p)] != 0)
                found.push_back((sorted[static_cast<size_t>(p) - 1] + sorted[static_cast<size_t>(p)]) * 0.5);
    } else if (method == ZUN_DISCRETIZE_EQUAL_WIDTH) {
        double low = 0.0;
        double width = 0.0;
        if (floats_ != nullptr) {
            const auto [a, b] = std::minmax_element(floats_->begin(), floats_->end());
            // Equal extremes would give zero width and edges all equal to the minimum.
            if (*a == *b) return ZUN_OUT_OF_RANGE;
            low = *a;
            width = static_cast<double>(*b - *a);  // the difference in single precision
        } else {
            const auto [a, b] = std::minmax_element(ints_->begin(), ints_->end());
            if (*a == *b) return ZUN_OUT_OF_RANGE;
            low = *a;
            width = static_cast<double>(*b) - static_cast<double>(*a);
        }
        // For example, low 0, width 10 and 4 intervals give the edges 2.5, 5 and 7.5.
        for (int k = 1; k < intervals; ++k) found.push_back(k * width * (1.0 / intervals) + low);
    } else if (method == ZUN_DISCRETIZE_EQUAL_FREQUENCY) {
        const std::vector<double> sorted = SortedSamples();
        if (sorted.front() == sorted.back()) return ZUN_OUT_OF_RANGE;
        // Edge k is the sample at rank floor(k*m/intervals), with the product formed in 64 bits;
        // for example, m = 10 and 3 intervals pick ranks 3 and 6. Repeated values can make
        // neighbouring edges equal.
        for (int k = 1; k < intervals; ++k)
            found.push_back(sorted[static_cast<size_t>(static_cast<long long>(k) * m / intervals)]);
    } else {
        return ZUN_ILLEGAL_IDENTIFIER;  // no such method
    }
    if (indices != nullptr) {
        indices->resize(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            const double sample = floats_ != nullptr ? (*floats_)[static_cast<size_t>(i)] : (*ints_)[static_cast<size_t>(i)];
            (*indices)[static_cast<size_t>(i)] =
                static_cast<int>(std::upper_bound(found.begin(), found.end(), sample) - found.begin());
        }
    }
    // Every failure returns before this point, so edges is touched only on success and only by
    // appending.
    if (edges != nullptr) edges->insert(edges->end(), found.begin(), found.end());
    return ZUN_OK;
}
