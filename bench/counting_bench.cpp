// Parameter estimation by counting on alarm.net with the 10,000-record alarm
// sample: records x columns per second of EstimateCptParameters, beside the
// yardstick of a plain pass that adds 1 into one flat count array through
// strides computed beforehand.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/estimateCpt.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Holds alarm.net, the 10,000-record sample and the column-to-node matching; ok turns true only if
// all three calls return 0, and the && chain stops at the first failure.
struct Alarm {
    ZUN_network network;
    ZUN_dataset data;
    std::vector<ZUN_dataMatch> matching;
    bool ok = false;

    Alarm() {
        const std::string root = VELOM_SHARED_DATA_DIR;
        std::string error;
        ok = network.ReadFile((root + "/networks/hugin/alarm.net").c_str()) == 0 &&
             data.ReadFile(root + "/datasets/alarm_agrum_10k.csv", nullptr, &error) == 0 &&
             data.MatchNetwork(network, matching, error) == 0;
    }
    // Counted as a double so the product cannot overflow int: 10,000 records and 10 columns give
    // 100,000 cells.
    double Cells() const { return static_cast<double>(data.GetNumberOfRecords()) * data.GetNumberOfVariables(); }
};

// The function-local static builds once, on first call, so both benchmarks share one load and its
// file reading stays out of their timed loops.
Alarm& SharedAlarm() {
    static Alarm alarm;
    return alarm;
}

void EstimateCpt(benchmark::State& state) {
    Alarm& alarm = SharedAlarm();
    if (!alarm.ok) {
        state.SkipWithError("alarm network or sample not found");
        return;
    }
    for (auto _ : state) {
        const int status = EstimateCptParameters(alarm.network, alarm.data, alarm.matching, nullptr, 0.0);
        benchmark::DoNotOptimize(status);
    }
    // Items are iterations times cells, so the reported rate is records times columns per second.
    state.SetItemsProcessed(static_cast<long>(state.iterations() * alarm.Cells()));
}

// The yardstick: per record the matched cells into one array of current
// outcomes, then per node the flat index of its family cell by strides
// computed beforehand, and 1 added there.
void FlatCounting(benchmark::State& state) {
    Alarm& alarm = SharedAlarm();
    if (!alarm.ok) {
        state.SkipWithError("alarm network or sample not found");
        return;
    }
    ZUN_network& net = alarm.network;
    // A family member's node handle and the stride its outcome index is multiplied by.
    struct Term {
        int node;
        int stride;
    };
    std::vector<std::vector<Term>> terms;
    std::vector<int> offsets;
    int total = 0;
    // Each family lists the parents first and the node last. Strides are built from the back, so
    // for parents A(3), B(2) and node X(4), X gets 1, B gets 4 and A gets 8, giving a block of 24.
    // Offsets place each block end to end in counts.
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_node& node = *net.GetNode(h);
        std::vector<int> family;
        for (int p = 0; p < node.GetParents().GetSize(); ++p) family.push_back(node.GetParents()[p]);
        family.push_back(h);
        std::vector<Term> list(family.size());
        int stride = 1;
        for (size_t k = family.size(); k-- > 0;) {
            list[k] = {family[k], stride};
            stride *= net.GetNode(family[k])->GetDefinition()->GetNumberOfOutcomes();
        }
        terms.push_back(list);
        offsets.push_back(total);
        total += stride;
    }
    std::vector<const int*> columns;
    std::vector<int> nodes;
    for (const ZUN_dataMatch& m : alarm.matching) {
        columns.push_back(alarm.data.IntColumn(m.column).data());
        nodes.push_back(m.node);
    }
    // Sized by the node slot count so that any node handle can index it; unmatched nodes stay at
    // outcome 0.
    std::vector<int> current(static_cast<size_t>(net.GetNodeSlotCount()), 0);
    std::vector<double> counts(static_cast<size_t>(total));
    const int records = alarm.data.GetNumberOfRecords();
    for (auto _ : state) {
        // Counts are reset on every iteration so that each pass counts the sample from zero.
        std::fill(counts.begin(), counts.end(), 0.0);
        for (int r = 0; r < records; ++r) {
            for (size_t k = 0; k < nodes.size(); ++k) current[static_cast<size_t>(nodes[k])] = columns[k][r];
            for (size_t f = 0; f < terms.size(); ++f) {
                int index = offsets[f];
                // With A=2, B=1 and X=3, the index is offset + 2·8 + 1·4 + 3·1 = offset + 23.
                for (const Term& t : terms[f]) index += current[static_cast<size_t>(t.node)] * t.stride;
                counts[static_cast<size_t>(index)] += 1.0;
            }
        }
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations() * alarm.Cells()));
}

BENCHMARK(FlatCounting)->Unit(benchmark::kMillisecond);
BENCHMARK(EstimateCpt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
