// Full belief updates (ZUN_network::UpdateBeliefs: relevance split, one join
// tree per component, marginals written to the nodes) on seeded random
// networks of 50, 200 and 1,000 nodes (in-degree up to 3, 2 to 4 states,
// parents drawn from the 14 nodes before each node), without evidence and
// with 10% of the nodes observed, by clustering (algorithm 0) and by the two
// relevance decompositions (11: batches of 32 needed nodes; 12: one batch).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// The seeded random network of the benchmarks, with 10% of the nodes observed
// on request.
void BuildNetwork(ZUN_network& net, int nodeCount, bool withEvidence) {
    std::mt19937 random(20240u + static_cast<std::uint32_t>(nodeCount));
    std::vector<int> handles = bench_support::BuildRandomNetwork(net, nodeCount, random);
    if (!withEvidence) return;
    std::shuffle(handles.begin(), handles.end(), random);
    for (std::size_t k = 0; k < handles.size() / 10; ++k) {
        const int states = net.GetNode(handles[k])->GetDefinition()->GetNumberOfOutcomes();
        net.GetNode(handles[k])->GetValue()->SetEvidence(static_cast<int>(random() % static_cast<unsigned>(states)));
    }
}

void BM_UpdateBeliefs(benchmark::State& state) {
    ZUN_network net;
    BuildNetwork(net, static_cast<int>(state.range(0)), state.range(1) != 0);
    net.SetDefaultBNAlgorithm(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        const int status = net.UpdateBeliefs();
        if (status != 0) {
            state.SkipWithError(("update failed with status " + std::to_string(status)).c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * net.GetNumberOfNodes());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int algorithm : {0, 11, 12})
        for (int n : {50, 200, 1000})
            for (int evidence : {0, 1}) b->Args({n, evidence, algorithm});
    b->ArgNames({"nodes", "evidence", "algorithm"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_UpdateBeliefs)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
