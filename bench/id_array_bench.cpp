// Identifier arrays: renaming every entry of an n-entry array, each rename
// checked against the other entries for a duplicate. With the array's text
// index the time per rename stays flat as n grows; a linear look-up would
// make it grow with n.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/stringArrays.h"

namespace {

void BM_RenameEveryEntry(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> first, second;
    for (int k = 0; k < count; ++k) {
        first.push_back("s" + std::to_string(k));
        second.push_back("t" + std::to_string(k));
    }
    ZUN_idArray ids;
    for (const std::string& id : first) ids.Add(id.c_str());
    bool toSecond = true;
    for (auto _ : state) {
        const std::vector<std::string>& names = toSecond ? second : first;
        for (int k = 0; k < count; ++k)
            if (ids.SetString(k, names[static_cast<std::size_t>(k)].c_str()) != 0) state.SkipWithError("rename refused");
        toSecond = !toSecond;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenameEveryEntry)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
