// Helpers shared by the join-tree benchmarks: building the trees of a set of
// component models, measuring their sizes, reporting them as counters, and
// the streaming pass a full propagation is compared with.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "inference/joinTree.h"

namespace bench_support {

struct TreeSizes {
    double cliques = 0, largest = 0, total = 0;
};

inline TreeSizes Measure(const std::vector<std::unique_ptr<ZUN_joinTree>>& trees) {
    TreeSizes sizes;
    for (const auto& tree : trees) {
        sizes.cliques += tree->GetNumberOfCliques();
        for (int k = 0; k < tree->GetNumberOfCliques(); ++k)
            sizes.largest = std::max(sizes.largest, static_cast<double>(tree->GetClique(k)->tableSize));
        sizes.total += static_cast<double>(tree->GetTotalTableSize());
    }
    return sizes;
}

// One built tree per model, under the default clique limit; empty when any
// of them does not fit.
inline std::vector<std::unique_ptr<ZUN_joinTree>> BuildTrees(
    const std::vector<std::unique_ptr<ZUN_jtModel>>& models) {
    std::vector<std::unique_ptr<ZUN_joinTree>> trees;
    for (const auto& model : models) {
        trees.push_back(std::make_unique<ZUN_joinTree>(*model));
        if (!trees.back()->BuildCliques(0)) return {};
        trees.back()->AssignNodesToCliques();
    }
    return trees;
}

// Potentials, collect, distribute and marginals: what an update repeats on
// built trees.
inline void Propagate(std::vector<std::unique_ptr<ZUN_joinTree>>& trees) {
    for (auto& tree : trees) {
        tree->InitializePotentials();
        tree->CollectEvidence();
        tree->DistributeEvidence();
        tree->ComputeMarginals(nullptr);
    }
}

inline void Report(benchmark::State& state, const TreeSizes& sizes) {
    state.counters["cliques"] = sizes.cliques;
    state.counters["largest_clique"] = sizes.largest;
    state.counters["clique_entries"] = sizes.total;
}

// One multiply-add pass of in into out (same length).
inline void StreamingPass(std::vector<double>& out, const std::vector<double>& in) {
    const double factor = 1.0000001;
    double* target = out.data();
    const double* source = in.data();
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) target[i] += source[i] * factor;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

}  // namespace bench_support
