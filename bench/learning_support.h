// Set-up shared by the learning benchmarks: state names for integer columns,
// and the yardstick of one counting pass over a data set.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "learning/data/dataset.h"

namespace learning_bench {

// Integer cells are state indices: the discrete columns without state names
// get s0 .. s<max>, so that node creation and matching keep every value apart.
inline void NameIntegerStates(ZUN_dataset& data) {
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        if (!data.IsDiscrete(v) || !data.GetStateNames(v).empty()) continue;
        int low = 0, high = 0;
        data.GetValueRange(v, low, high);
        std::vector<std::string> names;
        for (int k = 0; k <= high; ++k) names.push_back("s" + std::to_string(k));
        data.SetStateNames(v, names);
    }
}

// Median processor seconds of one counting pass: for every record and
// variable, 1 added to that variable's count of the cell's state.
inline double CountingPassSeconds(const ZUN_dataset& data) {
    std::vector<std::vector<double>> counts(static_cast<size_t>(data.GetNumberOfVariables()),
                                            std::vector<double>(64, 0.0));
    std::vector<double> times;
    for (int run = 0; run < 25; ++run) {
        const std::clock_t start = std::clock();
        for (int r = 0; r < data.GetNumberOfRecords(); ++r)
            for (int v = 0; v < data.GetNumberOfVariables(); ++v)
                counts[static_cast<size_t>(v)][static_cast<size_t>(data.GetIntValue(v, r) & 63)] += 1.0;
        benchmark::DoNotOptimize(counts.data());
        times.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace learning_bench
