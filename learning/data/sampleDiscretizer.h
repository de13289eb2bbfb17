// ZUN_sampleDiscretizer: interval edges for a list of samples by one of three
// methods, and the interval of each sample. It does not own its samples.
//
// An interval count n >= 2 gives n - 1 ascending edges e1 <= ... (equal only
// where the data make them so). Interval 0 holds the values below e1,
// interval k those from e(k) up to below e(k+1), interval n - 1 those from
// e(n-1) upward: a sample equal to an edge belongs to the interval above it.
#pragma once

#include <vector>

// Method codes.
constexpr int ZUN_DISCRETIZE_CLUSTERS = 0;         // midpoints between merged clusters of equal values
constexpr int ZUN_DISCRETIZE_EQUAL_WIDTH = 1;      // evenly spaced between the extremes
constexpr int ZUN_DISCRETIZE_EQUAL_FREQUENCY = 2;  // sample values at evenly spaced ranks

class ZUN_sampleDiscretizer {
public:
    explicit ZUN_sampleDiscretizer(const std::vector<float>& samples) : floats_(&samples) {}
    explicit ZUN_sampleDiscretizer(const std::vector<int>& samples) : ints_(&samples) {}

    void SetFloatSamples(const std::vector<float>& samples) {
        floats_ = &samples;
        ints_ = nullptr;
    }
    void SetIntSamples(const std::vector<int>& samples) {
        ints_ = &samples;
        floats_ = nullptr;
    }

    // 0 with the edges appended to edges and, when given, one interval index
    // per sample in indices (resized to the sample count). ZUN_NO_ITEM fewer than 2
    // samples; ZUN_WRONG_NUM_STATES an interval count below 2; ZUN_OUT_OF_RANGE samples that cannot be split
    // (all equal for methods 1 and 2, fewer distinct values than intervals for
    // method 0); ZUN_ILLEGAL_IDENTIFIER another method code. Nothing is written on a failure.
    int Discretize(int method, int intervals, std::vector<double>* edges, std::vector<int>* indices) const;

private:
    int SampleCount() const;
    std::vector<double> SortedSamples() const;

    const std::vector<float>* floats_ = nullptr;
    const std::vector<int>* ints_ = nullptr;
};

// The cluster merging of method 0 over ascending values: every run of equal
// values starts as one cluster (value sum and count); while there are more
// than `intervals` clusters, the neighbouring pair whose means differ least
// (the leftmost of equal pairs) merges. On 0, counts[p] is the size of the
// cluster starting at position p and 0 elsewhere; ZUN_OUT_OF_RANGE when there are fewer
// distinct values than intervals.
int MergeAdjacentClusters(const std::vector<double>& sorted, std::vector<int>& counts, int intervals);
