// Dynamic networks over one fixed slice structure: 8 plate nodes with 2 or 3
// states, in-slice arcs, temporal arcs of orders 1 and 2, one anchor and one
// terminal node. For S = 10, 100, 1,000 and 5,000 slices:
//  - BM_Unroll: unrolling into a static network;
//  - BM_JoinTreeBuild: relevance split and join trees of the unrolled network;
//  - BM_Propagate: potentials, collect, distribute and marginals on them;
//  - BM_UnrolledUpdate: an ordinary update of the network unrolled beforehand;
//  - BM_DynamicUpdate: the dynamic update (unrolling, update, copy-back);
//  - BM_DynamicUpdateWithEvidence: the same with findings in every third slice.
// The copy-back is the dynamic update less the unrolling and the unrolled
// update. Each reports the time per slice; after the runs the program prints
// the per-slice ratio (t(S)/S)/(t(10)/10) of every phase and the unrolling
// overhead (dynamic update / unrolled update) measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/status.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

void BuildDynamicNetwork(ZUN_network& net, int slices, bool evidence = false) {
    std::mt19937 random(2027u);
    const int anchor = bench_support::AddRandomStatesNode(net, "Start", random);
    net.SetTemporalType(anchor, ZUN_TEMPORAL_ANCHOR);
    std::vector<int> plate;
    for (int i = 0; i < 8; ++i) {
        const int h = net.AddNode(ZUN_CPT, ("P" + std::to_string(i)).c_str());
        net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(2 + static_cast<int>(random() % 2));
        net.SetTemporalType(h, ZUN_TEMPORAL_PLATE);
        plate.push_back(h);
    }
    const int terminal = net.AddNode(ZUN_CPT, "End");
    net.SetTemporalType(terminal, ZUN_TEMPORAL_TERMINAL);
    const int arcs[][2] = {{0, 1}, {1, 2}, {0, 3}, {2, 4}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
    for (const auto& arc : arcs) net.AddArc(plate[arc[0]], plate[arc[1]]);
    net.AddArc(anchor, plate[0]);
    net.AddArc(anchor, plate[1]);
    net.AddArc(plate[7], terminal);
    net.AddArc(plate[6], terminal);
    std::vector<int> all{anchor, terminal};
    all.insert(all.end(), plate.begin(), plate.end());
    bench_support::FillRandomTables(net, all, random);
    const int temporal[][3] = {{0, 0, 1}, {1, 1, 1}, {4, 4, 1}, {5, 5, 1}, {2, 0, 2}, {7, 3, 2}};
    for (const auto& arc : temporal) net.AddTemporalArc(plate[arc[0]], plate[arc[1]], arc[2]);
    for (int order : {1, 2}) {
        for (int h : plate) {
            ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition()->GetTemporalDefinition(order);
            if (definition == nullptr) continue;
            std::uniform_real_distribution<double> uniform(0.05, 1.0);
            const ZUN_doubleMatrix& table = *definition->GetDefinition();
            const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
            std::vector<double> values(static_cast<std::size_t>(table.GetSize()));
            for (std::size_t row = 0; row < values.size(); row += static_cast<std::size_t>(states)) {
                double sum = 0.0;
                for (int s = 0; s < states; ++s) sum += values[row + static_cast<std::size_t>(s)] = uniform(random);
                for (int s = 0; s < states; ++s) values[row + static_cast<std::size_t>(s)] /= sum;
            }
            net.GetNode(h)->GetDefinition()->SetTemporalDefinition(order, values);
        }
    }
    net.SetSliceCount(slices);
    if (!evidence) return;
    for (int s = 0; s < slices; s += 3) net.GetNode(plate[7])->GetValue()->SetTemporalEvidence(s, s % 2);
}

void Slices(benchmark::State& state) {
    state.counters["slices"] = static_cast<double>(state.range(0));
    state.counters["per_slice"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Unroll(benchmark::State& state) {
    ZUN_network net;
    BuildDynamicNetwork(net, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZUN_network out;
        std::vector<int> map;
        net.UnrollNetwork(out, map);
        benchmark::DoNotOptimize(map.data());
    }
    Slices(state);
}

struct Unrolled {
    explicit Unrolled(int slices) {
        BuildDynamicNetwork(net, slices);
        net.UnrollNetwork(out, map);
    }
    ZUN_network net, out;
    std::vector<int> map;
};

void BM_JoinTreeBuild(benchmark::State& state) {
    Unrolled work(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ZUN_rnetList> components = SplitIntoRelevantComponents(work.out, 7);
        const std::vector<std::unique_ptr<ZUN_jtModel>> models = bench_support::ModelsOf(components.get());
        auto trees = bench_support::BuildTrees(models);
        if (trees.empty()) {
            state.SkipWithError("join tree over the limit");
            return;
        }
        benchmark::DoNotOptimize(trees.data());
    }
    Slices(state);
}

void BM_Propagate(benchmark::State& state) {
    Unrolled work(static_cast<int>(state.range(0)));
    std::unique_ptr<ZUN_rnetList> components = SplitIntoRelevantComponents(work.out, 7);
    const std::vector<std::unique_ptr<ZUN_jtModel>> models = bench_support::ModelsOf(components.get());
    auto trees = bench_support::BuildTrees(models);
    if (trees.empty()) {
        state.SkipWithError("join tree over the limit");
        return;
    }
    for (auto _ : state) bench_support::Propagate(trees);
    Slices(state);
}

// Times UpdateBeliefs of net, reporting a failed update as the run's error.
void TimeUpdates(benchmark::State& state, ZUN_network& net) {
    for (auto _ : state) {
        const int status = net.UpdateBeliefs();
        if (status != 0) {
            const std::string message = "update failed with " + std::to_string(status);
            state.SkipWithError(message.c_str());
            return;
        }
    }
    Slices(state);
}

void BM_UnrolledUpdate(benchmark::State& state) {
    Unrolled work(static_cast<int>(state.range(0)));
    TimeUpdates(state, work.out);
}

void BM_DynamicUpdate(benchmark::State& state) {
    ZUN_network net;
    BuildDynamicNetwork(net, static_cast<int>(state.range(0)));
    TimeUpdates(state, net);
}

// The same with every third slice of the last plate node observed: with
// relevance reasoning on, each finding set again in the unrolled network
// walks that network once.
void BM_DynamicUpdateWithEvidence(benchmark::State& state) {
    ZUN_network net;
    BuildDynamicNetwork(net, static_cast<int>(state.range(0)), true);
    TimeUpdates(state, net);
}

void SliceCounts(benchmark::internal::Benchmark* b) {
    for (int s : {10, 100, 1000, 5000}) b->Arg(s);
    b->ArgNames({"slices"});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Unroll)->Apply(SliceCounts);
BENCHMARK(BM_JoinTreeBuild)->Apply(SliceCounts);
BENCHMARK(BM_Propagate)->Apply(SliceCounts);
BENCHMARK(BM_UnrolledUpdate)->Apply(SliceCounts);
BENCHMARK(BM_DynamicUpdate)->Apply(SliceCounts);
BENCHMARK(BM_DynamicUpdateWithEvidence)->Arg(10)->Arg(100)->Arg(1000)->ArgNames({"slices"})->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration (seconds) by name, as it reports it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        const char* phases[] = {"BM_Unroll", "BM_JoinTreeBuild", "BM_Propagate", "BM_UnrolledUpdate",
                                "BM_DynamicUpdate", "BM_DynamicUpdateWithEvidence"};
        std::printf("\nper-slice ratio (t(S)/S)/(t(10)/10):\n");
        for (const char* phase : phases) {
            const double base = Time(phase, 10) / 10;
            std::printf("  %-18s", phase);
            for (int s : {100, 1000, 5000})
                if (Time(phase, s) > 0 && base > 0) std::printf("  S=%d: %.2f", s, Time(phase, s) / s / base);
            std::printf("\n");
        }
        std::printf("unrolling overhead (dynamic update / unrolled update):\n ");
        for (int s : {10, 100, 1000, 5000}) {
            const double dynamic = Time("BM_DynamicUpdate", s), plain = Time("BM_UnrolledUpdate", s);
            const double unroll = Time("BM_Unroll", s);
            if (dynamic > 0 && plain > 0)
                std::printf(" S=%d: %.2f (copy-back %.1f%%)", s, dynamic / plain,
                            100.0 * (dynamic - plain - unroll) / dynamic);
        }
        std::printf("\n");
    }

private:
    double Time(const std::string& phase, int slices) const {
        const auto it = seconds_.find(phase + "/slices:" + std::to_string(slices));
        return it == seconds_.end() ? -1.0 : it->second;
    }
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
