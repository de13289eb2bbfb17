// Join-tree clustering on seeded random networks of 50, 200 and 1,000 nodes
// (in-degree up to 3, 2 to 4 states, parents drawn from the nodes just before
// each node so that the tree stays tractable), without evidence and with 10%
// of the nodes observed:
//  - BM_JoinTreeBuild: triangulation, linking and family assignment of every
//    component of the relevance split;
//  - BM_JoinTreePropagate: potentials, collect, distribute and marginals on
//    the built trees (what an update repeats);
//  - BM_StreamingFloor: one multiply-add pass over as many doubles as the
//    trees have clique entries, the floor a full propagation is measured
//    against.
// Counters: cliques, largest clique (entries), total clique entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

using bench_support::Measure;
using bench_support::Report;
using bench_support::TreeSizes;

// The seeded random network of the benchmarks.
void BuildNetwork(ZUN_network& net, int nodeCount, std::uint32_t seed) {
    std::mt19937 random(seed);
    bench_support::BuildRandomNetwork(net, nodeCount, random);
}

// A network, its relevance split and one model per component of two or more
// records.
struct Workload {
    Workload(int nodeCount, bool withEvidence) {
        BuildNetwork(net, nodeCount, 20240u + static_cast<std::uint32_t>(nodeCount));
        if (withEvidence) {
            std::mt19937 random(99u + static_cast<std::uint32_t>(nodeCount));
            std::vector<int> handles;
            net.GetAllNodes(scratch);
            for (int h : scratch) handles.push_back(h);
            std::shuffle(handles.begin(), handles.end(), random);
            for (std::size_t k = 0; k < handles.size() / 10; ++k) {
                ZUN_nodeVal& value = *net.GetNode(handles[k])->GetValue();
                const int states = net.GetNode(handles[k])->GetDefinition()->GetNumberOfOutcomes();
                value.SetEvidence(static_cast<int>(random() % static_cast<unsigned>(states)));
            }
        }
        components = SplitIntoRelevantComponents(net, 7);
        models = bench_support::ModelsOf(components.get());
    }

    ZUN_network net;
    ZUN_intArray scratch;
    std::unique_ptr<ZUN_rnetList> components;
    std::vector<std::unique_ptr<ZUN_jtModel>> models;
};

void BM_JoinTreeBuild(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    TreeSizes sizes;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ZUN_joinTree>> trees = bench_support::BuildTrees(work.models);
        if (trees.empty() && !work.models.empty()) {
            state.SkipWithError("join tree over the limit");
            return;
        }
        sizes = Measure(trees);
        benchmark::DoNotOptimize(trees.data());
    }
    Report(state, sizes);
}

void BM_JoinTreePropagate(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<std::unique_ptr<ZUN_joinTree>> trees = bench_support::BuildTrees(work.models);
    if (trees.empty() && !work.models.empty()) {
        state.SkipWithError("join tree over the limit");
        return;
    }
    const TreeSizes sizes = Measure(trees);
    for (auto _ : state) {
        bench_support::Propagate(trees);
    }
    Report(state, sizes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sizes.total));
}

void BM_StreamingFloor(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    const TreeSizes sizes = Measure(bench_support::BuildTrees(work.models));
    const std::size_t n = static_cast<std::size_t>(sizes.total);
    std::vector<double> x(n, 0.5), y(n, 0.25);
    for (auto _ : state) {
        bench_support::StreamingPass(y, x);
    }
    Report(state, sizes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void Sizes(benchmark::internal::Benchmark* b) { bench_support::NodesAndEvidence(b, {50, 200, 1000}, benchmark::kMicrosecond); }

BENCHMARK(BM_JoinTreeBuild)->Apply(Sizes);
BENCHMARK(BM_JoinTreePropagate)->Apply(Sizes);
BENCHMARK(BM_StreamingFloor)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
