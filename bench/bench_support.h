// Helpers shared by the benchmarks: building the trees of a set of component
// models, measuring their sizes, reporting them as counters, the streaming
// pass a full propagation is compared with, and seeded random networks.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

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

// One join-tree model per component of more than one node.
inline std::vector<std::unique_ptr<ZUN_jtModel>> ModelsOf(const ZUN_rnetList* components) {
    std::vector<std::unique_ptr<ZUN_jtModel>> models;
    for (int c = 0; components != nullptr && c < components->GetCount(); ++c) {
        ZUN_rnet* component = components->GetComponent(c);
        if (component != nullptr && component->GetNumberOfNodes() > 1)
            models.push_back(std::make_unique<ZUN_jtModel>(component, nullptr));
    }
    return models;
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

// Seconds of one streaming pass over n doubles, the best of passes run for
// at least a few milliseconds: the floor a full propagation over n clique
// entries is compared with.
inline double StreamingSeconds(std::size_t n) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> x(n, 0.5), y(n, 0.25);
    StreamingPass(y, x);
    double best = 1e30;
    const Clock::time_point start = Clock::now();
    int passes = 0;
    while (passes < 3 || std::chrono::duration<double>(Clock::now() - start).count() < 0.02) {
        const Clock::time_point before = Clock::now();
        StreamingPass(y, x);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - before).count());
        ++passes;
    }
    return best;
}

// Gives every listed node a seeded random table: each row drawn from
// [0.05, 1) and normalised, so no entry is zero.
inline void FillRandomTables(ZUN_network& net, const std::vector<int>& handles, std::mt19937& random) {
    std::uniform_real_distribution<double> uniform(0.05, 1.0);
    for (int h : handles) {
        ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
        const ZUN_doubleMatrix& table = *definition.GetDefinition();
        const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
        std::vector<double> values(static_cast<std::size_t>(table.GetSize()));
        for (std::size_t row = 0; row < values.size(); row += static_cast<std::size_t>(states)) {
            double sum = 0.0;
            for (int s = 0; s < states; ++s) sum += values[row + static_cast<std::size_t>(s)] = uniform(random);
            for (int s = 0; s < states; ++s) values[row + static_cast<std::size_t>(s)] /= sum;
        }
        definition.SetDefinition(values);
    }
}

// Adds a CPT node with 2 to 4 states, drawn from random; returns its handle.
inline int AddRandomStatesNode(ZUN_network& net, const std::string& id, std::mt19937& random) {
    const int h = net.AddNode(ZUN_CPT, id.c_str());
    net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(2 + static_cast<int>(random() % 3));
    return h;
}

// The argument grid of the updating benchmarks: each node count without and
// with evidence.
inline void NodesAndEvidence(benchmark::internal::Benchmark* b, std::initializer_list<int> nodeCounts,
                             benchmark::TimeUnit unit) {
    for (int n : nodeCounts)
        for (int evidence : {0, 1}) b->Args({n, evidence});
    b->ArgNames({"nodes", "evidence"});
    b->Unit(unit);
}

constexpr int kRandomParentWindow = 14;

// Seeded random network: node i takes up to 3 parents among the
// kRandomParentWindow nodes before it, 2 to 4 states and a row-normalised table
// with no zeros. Returns the node handles in creation order.
inline std::vector<int> BuildRandomNetwork(ZUN_network& net, int nodeCount, std::mt19937& random) {
    std::vector<int> handles;
    for (int i = 0; i < nodeCount; ++i) {
        const int h = AddRandomStatesNode(net, "x" + std::to_string(i), random);
        handles.push_back(h);
        const int wanted = std::min(i, static_cast<int>(random() % 4));
        std::vector<int> window;
        for (int p = std::max(0, i - kRandomParentWindow); p < i; ++p) window.push_back(p);
        std::shuffle(window.begin(), window.end(), random);
        for (int k = 0; k < wanted; ++k)
            net.AddArc(handles[static_cast<std::size_t>(window[static_cast<std::size_t>(k)])], h);
    }
    FillRandomTables(net, handles, random);
    return handles;
}

}  // namespace bench_support
