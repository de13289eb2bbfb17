// Polytree propagation on seeded random polytrees of 1,000, 5,000 and 20,000
// nodes (one connected tree, in-degree up to 3, 2 to 4 states), without
// evidence and with 10% of the nodes observed:
//  - BM_PolytreeUpdate: one full update (records, messages, beliefs);
//  - BM_StreamingFloor: one multiply-add pass over as many doubles as the
//    node tables hold, the floor a linear propagation is measured against.
// Counters: nodes, table entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/doubleMatrix.h"
#include "inference/drivers.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

constexpr int kMaxParents = 3;

// Node i joins the tree through one random earlier node: as that node's child,
// or as its parent while it has fewer than kMaxParents parents. The skeleton
// is a tree, so the network is singly connected.
void BuildRandomPolytree(ZUN_network& net, int nodeCount, std::mt19937& random) {
    std::vector<int> handles;
    std::vector<int> parentCounts;
    for (int i = 0; i < nodeCount; ++i) {
        const int h = bench_support::AddRandomStatesNode(net, "p" + std::to_string(i), random);
        handles.push_back(h);
        parentCounts.push_back(0);
        if (i == 0) continue;
        const std::size_t other = random() % static_cast<unsigned>(i);
        if (random() % 2 == 0 && parentCounts[other] < kMaxParents) {
            net.AddArc(h, handles[other]);
            ++parentCounts[other];
        } else {
            net.AddArc(handles[other], h);
            ++parentCounts.back();
        }
    }
    bench_support::FillRandomTables(net, handles, random);
}

struct Workload {
    Workload(int nodeCount, bool withEvidence) {
        std::mt19937 random(31337u + static_cast<std::uint32_t>(nodeCount));
        BuildRandomPolytree(net, nodeCount, random);
        net.GetAllNodes(handles);
        for (int k = 0; k < handles.GetSize(); ++k)
            tableEntries += net.GetNode(handles[k])->GetDefinition()->GetDefinition()->GetSize();
        if (!withEvidence) return;
        std::vector<int> shuffled;
        for (int k = 0; k < handles.GetSize(); ++k) shuffled.push_back(handles[k]);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (std::size_t k = 0; k < shuffled.size() / 10; ++k) {
            ZUN_node& node = *net.GetNode(shuffled[k]);
            const int states = node.GetDefinition()->GetNumberOfOutcomes();
            node.GetValue()->SetEvidence(static_cast<int>(random() % static_cast<unsigned>(states)));
        }
    }

    ZUN_network net;
    ZUN_intArray handles;
    std::int64_t tableEntries = 0;
};

void Report(benchmark::State& state, const Workload& work) {
    state.counters["nodes"] = static_cast<double>(work.handles.GetSize());
    state.counters["table_entries"] = static_cast<double>(work.tableEntries);
}

void BM_PolytreeUpdate(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        if (UpdateBeliefsPolytree(work.net) != 0) {
            state.SkipWithError("polytree update failed");
            return;
        }
    }
    Report(state, work);
    state.SetItemsProcessed(state.iterations() * work.tableEntries);
}

void BM_StreamingFloor(benchmark::State& state) {
    Workload work(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::size_t n = static_cast<std::size_t>(work.tableEntries);
    std::vector<double> x(n, 0.5), y(n, 0.25);
    for (auto _ : state) {
        bench_support::StreamingPass(y, x);
    }
    Report(state, work);
    state.SetItemsProcessed(state.iterations() * work.tableEntries);
}

void Sizes(benchmark::internal::Benchmark* b) { bench_support::NodesAndEvidence(b, {1000, 5000, 20000}, benchmark::kMillisecond); }

BENCHMARK(BM_PolytreeUpdate)->Apply(Sizes);
BENCHMARK(BM_StreamingFloor)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
