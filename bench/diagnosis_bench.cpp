// Observation ranking of a diagnostic network, against its yardstick: one
// belief update of the engine's trial network in a ranking state (the same
// evidence and targets, one candidate observed), timed in the same run. The
// method implies R = T_rank / T_update of about 1 + the sum of the
// candidates' outcome counts (times 3 for the exact joint of two binary
// fault nodes). Generated three-layer networks: 10 binary faults, 20
// auxiliary nodes, N binary observations, 10% of them performed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "decision/diagNetwork.h"
#include "decision/diagSession.h"
#include "defs/discDef.h"
#include "bench/bench_support.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

void BuildThreeLayers(ZUN_network& net, int observations) {
    std::mt19937 random(777u + static_cast<std::uint32_t>(observations));
    std::vector<int> faults, auxiliaries, tests, all;
    for (int i = 0; i < 10; ++i) {
        faults.push_back(net.AddNode(ZUN_CPT, ("F" + std::to_string(i)).c_str()));
        net.GetNode(faults.back())->SetDiagType(ZUN_DIAG_TARGET);
        dynamic_cast<ZUN_discDef&>(*net.GetNode(faults.back())->GetDefinition()).SetFaultOutcome(1, true);
    }
    for (int i = 0; i < 20; ++i) {
        auxiliaries.push_back(net.AddNode(ZUN_CPT, ("A" + std::to_string(i)).c_str()));
        for (int k = 0; k < 2; ++k) net.AddArc(faults[random() % faults.size()], auxiliaries.back());
    }
    for (int i = 0; i < observations; ++i) {
        tests.push_back(net.AddNode(ZUN_CPT, ("T" + std::to_string(i)).c_str()));
        for (int k = 0; k < 2; ++k) net.AddArc(auxiliaries[random() % auxiliaries.size()], tests.back());
        net.GetNode(tests.back())->SetDiagType(ZUN_DIAG_OBSERVATION);
        net.GetNode(tests.back())->SetRanked(1);
        net.GetNode(tests.back())->SetCost(std::vector<double>{0.01 * static_cast<double>(random() % 10)});
    }
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) all.push_back(h);
    bench_support::FillRandomTables(net, all, random);
    for (int i = 0; i < observations / 10; ++i) net.GetNode(tests[static_cast<std::size_t>(i)])->GetValue()->SetEvidence(0);
}

template <typename Work>
double SecondsPer(int repeats, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void BM_Ranking(benchmark::State& state) {
    const int observations = static_cast<int>(state.range(0));
    const int code = static_cast<int>(state.range(1));
    ZUN_network net;
    BuildThreeLayers(net, observations);
    ZUN_diagNetwork diagnosis(net);
    const bool multi = code < 512;
    if (multi) {
        ZUN_intArray two;
        two.Add(0);
        two.Add(1);
        diagnosis.SetPursuedFaults(two);
        diagnosis.SetMultiFaultAlgorithm(code);
    } else {
        diagnosis.SetPursuedFault(0);
        diagnosis.SetSingleFaultAlgorithm(code);
    }
    if (diagnosis.UpdateTestStrengths() != 0) {
        state.SkipWithError("ranking failed");
        return;
    }
    // The yardstick: the trial network as a ranking leaves it, one candidate
    // observed, averaged over the candidates and their outcomes (the
    // evidence each brings decides how much of the network an update touches).
    ZUN_network& trial = diagnosis.GetEngine()->TrialNetwork();
    const ZUN_intArray candidates = diagnosis.GetUnperformed();
    int updates = 0;
    const double update = SecondsPer(3, [&] {
        for (int c : candidates) {
            for (int j = 0; j < trial.GetNode(c)->GetDefinition()->GetNumberOfOutcomes(); ++j, ++updates) {
                trial.GetNode(c)->GetValue()->SetEvidence(j);
                trial.UpdateBeliefs();
            }
            trial.GetNode(c)->GetValue()->ClearEvidence();
        }
    }) * 3 / updates;
    ZUN_network& prior = diagnosis.GetEngine()->PriorNetwork();
    const double priorUpdate = SecondsPer(3, [&] { prior.UpdateBeliefs(); });
    double outcomes = 0.0;
    for (int c : diagnosis.GetUnperformed()) outcomes += net.GetNode(c)->GetDefinition()->GetNumberOfOutcomes();
    for (auto _ : state) diagnosis.UpdateTestStrengths();
    const double rank = SecondsPer(3, [&] { diagnosis.UpdateTestStrengths(); });
    state.counters["T_update_us"] = update * 1e6;
    state.counters["T_rank_us"] = rank * 1e6;
    state.counters["T_prior_us"] = priorUpdate * 1e6;
    state.counters["R"] = rank / update;
    state.counters["predicted"] = (code == 12 ? 3.0 : 1.0) * (1.0 + outcomes);
}

void Grid(benchmark::internal::Benchmark* b) {
    for (int n : {10, 25, 50, 100, 200})
        for (int code : {2048, 512, 257, 65, 10, 12}) b->Args({n, code});
    b->ArgNames({"N", "code"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(1);
}

BENCHMARK(BM_Ranking)->Apply(Grid);

}  // namespace

BENCHMARK_MAIN();
