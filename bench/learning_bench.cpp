// First the learning table at 1, 4 and all threads (bench/learning_threads.h;
// `learning_bench em|validation|search` prints only those rows and runs
// nothing else; Google Benchmark flags leave the table out), then structure
// learning on the 10,000-record alarm sample:
// each learner's
// processor time as a multiple of the yardstick's (one counting pass: for
// every record and variable, 1 added to that variable's count of the cell's
// state), measured in the same run, and the structural Hamming distance of
// the learned network to alarm.net.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "bench/learning_support.h"
#include "bench/learning_threads.h"
#include "learning/data/dataset.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/tan.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Loaded once and shared: the reference network, the 10,000-record sample and the counting-pass
// yardstick; ok stays false when either file fails to read, and then the state names and yardstick
// are left unset.
struct Alarm {
    ZUN_network truth;
    ZUN_dataset data;
    double yardstick = 0.0;  // seconds of one counting pass
    bool ok = false;

    Alarm() {
        const std::string root = VELOM_SHARED_DATA_DIR;
        std::string error;
        // The && short-circuits, so the sample is not read when the network fails, and both reads
        // must return 0.
        ok = truth.ReadFile((root + "/networks/hugin-bnlearn/alarm.net").c_str()) == 0 &&
             data.ReadFile(root + "/datasets/alarm_agrum_10k.csv", nullptr, &error) == 0;
        if (!ok) return;
        // State names are given before the yardstick is measured, so the counting pass runs over
        // the data as the learners see it.
        learning_bench::NameIntegerStates(data);
        yardstick = learning_bench::CountingPassSeconds(data);
    }

    // Extra + missing + reversed arcs of a network over the same ids.
    int Shd(const ZUN_network& learned) const {
        // True when the node named to has the node named from among its parents; an id missing
        // from either network counts as no arc.
        const auto arc = [](const ZUN_network& net, const char* from, const char* to) {
            const int f = net.FindNode(from), t = net.FindNode(to);
            if (f < 0 || t < 0) return false;
            const ZUN_intArray& parents = net.GetNode(t)->GetParents();
            for (int k = 0; k < parents.GetSize(); ++k)
                if (parents[k] == f) return true;
            return false;
        };
        int distance = 0;
        const int n = data.GetNumberOfVariables();
        // Each unordered pair of data variables adds at most 1: truth a to b with learned b to a
        // differs in direction (tab true, lab false), truth a to b with nothing learned differs in
        // adjacency, and no arc in either adds nothing.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const char* a = data.GetVariableId(i).c_str();
                const char* b = data.GetVariableId(j).c_str();
                const bool tab = arc(truth, a, b), tba = arc(truth, b, a);
                const bool lab = arc(learned, a, b), lba = arc(learned, b, a);
                if ((tab || tba) != (lab || lba) || tab != lab) ++distance;
            }
        return distance;
    }
};

// A function-local static, built on first use and shared by every benchmark, so file reading and
// the yardstick pass stay outside every learner's timing.
Alarm& SharedAlarm() {
    static Alarm alarm;
    return alarm;
}

// learn must return 0 on success; any other status skips the benchmark. Time is std::clock
// processor time, summed over iterations.
template <typename LearnFn>
void RunLearner(benchmark::State& state, LearnFn learn) {
    Alarm& alarm = SharedAlarm();
    if (!alarm.ok) {
        state.SkipWithError("alarm network or sample not found");
        return;
    }
    // Only the last iteration's distance is reported.
    int shd = 0;
    double seconds = 0.0;
    // A fresh network each iteration, so no learner starts from the previous result; its
    // construction and destruction fall outside the clock.
    for (auto _ : state) {
        ZUN_network net;
        const std::clock_t start = std::clock();
        const int status = learn(alarm.data, net);
        seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        if (status != 0) {
            state.SkipWithError("learning failed");
            return;
        }
        shd = alarm.Shd(net);
    }
    // Mean learner seconds over the yardstick: a learner taking 0.5 s against a 2 ms pass reports
    // 250 passes.
    state.counters["passes"] = seconds / static_cast<double>(state.iterations()) / alarm.yardstick;
    state.counters["SHD"] = shd;
    state.counters["yardstick_ms"] = alarm.yardstick * 1e3;
}

// One restart with a fixed seed, so repeated runs learn the same network.
void BayesianSearchOneRestart(benchmark::State& state) {
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_bayesianSearch options;
        options.iterationCount = 1;
        options.randSeed = 1;
        return ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr);
    });
}

// The search's own iteration count, with only the seed fixed.
void BayesianSearchDefaults(benchmark::State& state) {
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_bayesianSearch options;
        options.randSeed = 1;
        return ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr);
    });
}

void GreedyThickThinning(benchmark::State& state) {
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_bayesianSearch options;
        options.greedyThickThinning = true;
        options.iterationCount = 1;
        options.randSeed = 1;
        return ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr);
    });
}

// Tree-augmented naive Bayes with BP as the class variable.
void TanClassBP(benchmark::State& state) {
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_tan tan;
        tan.classVariableId = "BP";
        tan.randSeed = 1;
        return tan.Learn(data, net, nullptr, nullptr);
    });
}

void NaiveBayesClassBP(benchmark::State& state) {
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_naiveBayes nb;
        nb.classVariableId = "BP";
        return nb.Learn(data, net, nullptr, nullptr);
    });
}

// PC with its defaults, the pattern made into a network.
void PcMakeNetwork(benchmark::State& state) {
    // A failed PC run passes its status through; a pattern that cannot become a network maps to
    // -1, which RunLearner reports as a learning failure.
    RunLearner(state, [](const ZUN_dataset& data, ZUN_network& net) {
        ZUN_pattern pattern;
        const int status = ZUN_pc().Learn(data, pattern, nullptr, nullptr);
        if (status != 0) return status;
        return pattern.MakeNetwork(data, net) ? 0 : -1;
    });
}

// The searches run once each; the quicker learners average over three iterations.
BENCHMARK(BayesianSearchOneRestart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BayesianSearchDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GreedyThickThinning)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TanClassBP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NaiveBayesClassBP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PcMakeNetwork)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Arguments not starting with "-" choose table rows, and any argument starting with "--benchmark"
// leaves the table out; "learning_bench em" prints the em rows and returns before any benchmark
// runs.
int main(int argc, char** argv) {
    std::vector<std::string> chosen;
    bool benchmarkFlags = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') chosen.push_back(argv[i]);
        if (std::string(argv[i]).rfind("--benchmark", 0) == 0) benchmarkFlags = true;
    }
    if (!benchmarkFlags) learning_threads::PrintTable(chosen);
    if (!chosen.empty()) return 0;
    // Initialize takes its own flags out of argv before the registered benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
