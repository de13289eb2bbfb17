// One EM iteration on alarm.net with the 10,000-record alarm sample, a fifth
// of its cells hidden, beside the yardstick of one clustering belief update
// per distinct record pattern.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/emDiscrete.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

struct HiddenAlarm {
    ZUN_network network;
    ZUN_dataset data;
    std::vector<ZUN_dataMatch> matching;
    bool ok = false;

    HiddenAlarm() {
        const std::string root = VELOM_SHARED_DATA_DIR;
        std::string error;
        ok = network.ReadFile((root + "/networks/hugin/alarm.net").c_str()) == 0 &&
             data.ReadFile(root + "/datasets/alarm_agrum_10k.csv", nullptr, &error) == 0 &&
             data.MatchNetwork(network, matching, error) == 0;
        // The fixed seed hides the same cells, about a fifth of them, on every run.
        std::mt19937 random(20);
        std::bernoulli_distribution hide(0.2);
        // Checking ok inside the loop condition means no cell is touched when loading failed. A
        // value of -1 marks a cell as hidden.
        for (const ZUN_dataMatch& m : matching)
            for (int r = 0; ok && r < data.GetNumberOfRecords(); ++r)
                if (hide(random)) data.SetIntValue(m.column, r, -1);
    }
};

HiddenAlarm& SharedAlarm() {
    static HiddenAlarm alarm;
    return alarm;
}

void EmIteration(benchmark::State& state) {
    HiddenAlarm& alarm = SharedAlarm();
    if (!alarm.ok) {
        state.SkipWithError("alarm network or sample not found");
        return;
    }
    ZUN_em em;
    // Parameters are not randomized before iterating.
    em.SetRandomizeParameters(false);
    ZUN_emDiscreteRun run(em, alarm.data, alarm.network, alarm.matching, {}, nullptr);
    // Prepare must succeed before Iterate may be called.
    if (run.Prepare() != 0) {
        state.SkipWithError("EM could not start");
        return;
    }
    for (auto _ : state) {
        bool done = false;
        // done is ignored, so iterations keep running after convergence.
        const int status = run.Iterate(done, nullptr);
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations() * alarm.data.GetNumberOfRecords());
}

// The yardstick: one belief update per distinct pattern of present cells.
void UpdatePerPattern(benchmark::State& state) {
    HiddenAlarm& alarm = SharedAlarm();
    if (!alarm.ok) {
        state.SkipWithError("alarm network or sample not found");
        return;
    }
    // The set merges duplicate patterns, so records such as {1,-1,0} and {1,-1,0} cost a single
    // update.
    std::set<std::vector<int>> patterns;
    for (int r = 0; r < alarm.data.GetNumberOfRecords(); ++r) {
        std::vector<int> cells;
        for (const ZUN_dataMatch& m : alarm.matching) cells.push_back(alarm.data.GetIntValue(m.column, r));
        patterns.insert(cells);
    }
    // A copy keeps evidence off the shared network; relevance is turned off for the whole run.
    ZUN_network copy(alarm.network);
    copy.EnableRelevance(false);
    for (auto _ : state) {
        for (const std::vector<int>& cells : patterns) {
            // Each pattern starts from no evidence, and only non-negative cells become findings.
            copy.ClearAllEvidence();
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i] >= 0) copy.GetNode(alarm.matching[i].node)->GetValue()->SetEvidence(cells[i]);
            benchmark::DoNotOptimize(copy.UpdateBeliefs());
        }
    }
    state.counters["patterns"] = static_cast<double>(patterns.size());
}

BENCHMARK(EmIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdatePerPattern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
