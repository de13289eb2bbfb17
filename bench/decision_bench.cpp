// Influence-diagram solves against their yardsticks, timed in the same run:
// the best policy (algorithm 1) over one update of its converted working
// copy (the method implies about one per decision), and value of
// information over one policy evaluation (about 2, plus the extra scenarios
// of the observed node). A seeded random network of 30 chance nodes with
// three decisions inside it and one utility node.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "decision/utilityChance.h"
#include "decision/valueOfInfo.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

struct Diagram {
    ZUN_network net;
    std::vector<int> chance, decisions;
    int utility = -1;
};

void BuildDiagram(Diagram& d) {
    std::mt19937 random(4242u);
    d.chance = bench_support::BuildRandomNetwork(d.net, 30, random);
    for (int k = 0; k < 3; ++k) {
        const int h = d.net.AddNode(ZUN_LIST, ("D" + std::to_string(k)).c_str());
        d.net.AddArc(d.chance[static_cast<std::size_t>(10 * k)], h);
        d.net.AddArc(h, d.chance[static_cast<std::size_t>(10 * k + 5)]);
        d.decisions.push_back(h);
    }
    bench_support::FillRandomTables(d.net, d.chance, random);
    d.utility = d.net.AddNode(ZUN_TABLE, "U");
    for (int h : {d.chance[29], d.chance[28], d.decisions[2]}) d.net.AddArc(h, d.utility);
    std::vector<double> utilities(static_cast<std::size_t>(d.net.GetNode(d.utility)->GetDefinition()->GetDefinition()->GetSize()));
    for (double& u : utilities) u = static_cast<double>(random() % 100);
    d.net.GetNode(d.utility)->GetDefinition()->SetDefinition(utilities);
    d.net.GetNode(d.chance[0])->GetValue()->SetEvidence(0);
}

template <typename Work>
double SecondsPer(int repeats, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void BM_BestPolicy(benchmark::State& state) {
    Diagram d;
    BuildDiagram(d);
    d.net.SetDefaultIDAlgorithm(1);
    // The yardstick: the converted copy (decisions and utility as chance
    // nodes, the utility observed satisfied), one update.
    ZUN_network converted(d.net);
    for (int h : d.decisions) converted.GetNode(h)->ChangeType(ZUN_CPT);
    ZUN_ConvertUtilityToChance(*converted.GetNode(d.utility));
    converted.GetNode(d.utility)->GetValue()->SetEvidence(0);
    const double update = SecondsPer(20, [&] { converted.UpdateBeliefsByAlgorithm(); });
    for (auto _ : state) d.net.UpdateBeliefs();
    const double solve = SecondsPer(10, [&] { d.net.UpdateBeliefs(); });
    state.counters["T_update_us"] = update * 1e6;
    state.counters["T_solve_us"] = solve * 1e6;
    state.counters["ratio"] = solve / update;
    state.counters["decisions"] = static_cast<double>(d.decisions.size());
}

void BM_ValueOfInformation(benchmark::State& state) {
    Diagram d;
    BuildDiagram(d);
    const double solve = SecondsPer(5, [&] { d.net.UpdateBeliefs(); });
    ZUN_valueOfInfo voi(&d.net);
    voi.AddNode(d.chance[12]);
    voi.SetDecision(d.decisions[2]);
    voi.SetPointOfView(d.decisions[1]);
    for (auto _ : state) voi.Update();
    const double value = SecondsPer(5, [&] { voi.Update(); });
    state.counters["T_policy_evaluation_us"] = solve * 1e6;
    state.counters["T_value_of_info_us"] = value * 1e6;
    state.counters["ratio"] = value / solve;
}

BENCHMARK(BM_BestPolicy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ValueOfInformation)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
