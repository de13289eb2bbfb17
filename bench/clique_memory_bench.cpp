// Peak heap of one belief update against the clique tables it builds, for
// clustering (algorithm 0) and the clique tree (algorithm 10):
//  - BM_CompleteRoots: k binary roots married pairwise by one observed child
//    per pair, so the clique of all roots holds 2^k entries and the children
//    add C(k, 2) small cliques;
//  - BM_RandomNetwork: the seeded random networks of the other benchmarks,
//    a tenth of the nodes observed.
// Counters: total_clique_entries (clustering: the join trees' total table
// size; clique tree: its cliques' entries as first made, observed variables
// at full size), peak_bytes (most heap bytes live at once during the update,
// beyond those live before it) and peak_over_tables = peak_bytes / (8 x
// total_clique_entries). The heap is counted by the inference tests' allocation
// meter, which replaces the global operator new and delete of this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/inference/allocationMeter.h"
#include "inference/cliqueTree.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// ---- the networks ----

void BuildCompleteRoots(ZUN_network& net, int k) {
    std::mt19937 random(1000u + static_cast<std::uint32_t>(k));
    std::vector<int> handles;
    for (int i = 0; i < k; ++i) {
        handles.push_back(net.AddNode(ZUN_CPT, ("r" + std::to_string(i)).c_str()));
        net.GetNode(handles.back())->GetDefinition()->SetNumberOfOutcomes(2);
    }
    for (int a = 0; a < k; ++a)
        for (int b = a + 1; b < k; ++b) {
            const int h = net.AddNode(ZUN_CPT, ("c" + std::to_string(a) + "_" + std::to_string(b)).c_str());
            net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(2);
            net.AddArc(handles[static_cast<std::size_t>(a)], h);
            net.AddArc(handles[static_cast<std::size_t>(b)], h);
            handles.push_back(h);
        }
    bench_support::FillRandomTables(net, handles, random);
    net.SetOptions(0);
    for (std::size_t i = static_cast<std::size_t>(k); i < handles.size(); ++i)
        net.GetNode(handles[i])->GetValue()->SetEvidence(0);
}

void BuildRandom(ZUN_network& net, int nodeCount) {
    std::mt19937 random(20240u + static_cast<std::uint32_t>(nodeCount));
    const std::vector<int> handles = bench_support::BuildRandomNetwork(net, nodeCount, random);
    for (std::size_t k = 0; k < handles.size(); k += 10) {
        const int states = net.GetNode(handles[k])->GetDefinition()->GetNumberOfOutcomes();
        net.GetNode(handles[k])->GetValue()->SetEvidence(static_cast<int>(random() % static_cast<unsigned>(states)));
    }
}

// The clique entries the algorithm builds on the network's relevant components.
double CliqueEntries(ZUN_network& net, int algorithm) {
    const int flags = algorithm == 10 ? ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC
                                      : ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION;
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, flags);
    double total = 0.0;
    for (int c = 0; list && c < list->GetCount(); ++c) {
        ZUN_rnet* component = list->GetComponent(c);
        if (component == nullptr || component->GetNumberOfNodes() < 2) continue;
        if (algorithm == 10) {
            const ZUN_cliqueTree tree(*component);
            for (int k = 0; k < tree.GetNumberOfCliques(); ++k) total += tree.GetClique(k).entryCount;
        } else {
            ZUN_jtModel model(component, nullptr);
            ZUN_joinTree tree(model);
            if (tree.BuildCliques(0)) total += static_cast<double>(tree.GetTotalTableSize());
        }
    }
    return total;
}

void MeasureUpdate(benchmark::State& state, ZUN_network& net, int algorithm) {
    const double entries = CliqueEntries(net, algorithm);
    net.SetDefaultBNAlgorithm(algorithm);
    std::size_t peak = 0;
    for (auto _ : state) {
        const allocation_meter::Scope meter(0);
        if (net.UpdateBeliefs() != 0) {
            state.SkipWithError("the update failed");
            return;
        }
        peak = std::max(peak, meter.PeakAboveStart());
    }
    state.counters["total_clique_entries"] = entries;
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_over_tables"] = static_cast<double>(peak) / (8.0 * entries);
}

void BM_CompleteRoots(benchmark::State& state) {
    ZUN_network net;
    BuildCompleteRoots(net, static_cast<int>(state.range(1)));
    MeasureUpdate(state, net, static_cast<int>(state.range(0)));
}

void BM_RandomNetwork(benchmark::State& state) {
    ZUN_network net;
    BuildRandom(net, static_cast<int>(state.range(1)));
    MeasureUpdate(state, net, static_cast<int>(state.range(0)));
}

BENCHMARK(BM_CompleteRoots)
    ->ArgsProduct({{0, 10}, {10, 12, 14, 16, 18}})
    ->ArgNames({"algorithm", "k"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomNetwork)
    ->ArgsProduct({{0, 10}, {200, 1000}})
    ->ArgNames({"algorithm", "nodes"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
