// Reading delimited data files: MB/s of ZUN_dataset::ReadFile on two shared
// files, beside the yardstick of a plain pass that reads the same file's lines
// with fgets and splits them at the separator without converting anything.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "learning/data/dataset.h"

namespace {

std::string DatasetPath(const char* name) { return std::string(VELOM_SHARED_DATA_DIR) + "/datasets/" + name; }

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void ReadDataset(benchmark::State& state, const char* name) {
    const std::string path = DatasetPath(name);
    const long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError("shared data file not found");
        return;
    }
    for (auto _ : state) {
        ZUN_dataset data;
        const int status = data.ReadFile(path, nullptr, nullptr);
        if (status != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.GetNumberOfRecords());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The yardstick: lines by fgets, fields counted at the separator.
void FgetsSplit(benchmark::State& state, const char* name) {
    const std::string path = DatasetPath(name);
    const long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError("shared data file not found");
        return;
    }
    char line[1 << 16];
    for (auto _ : state) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
        long fields = 0;
        while (std::fgets(line, sizeof line, file.get()) != nullptr) {
            for (char* p = line; (p = std::strchr(p, ',')) != nullptr; ++p) {
                *p = 0;
                ++fields;
            }
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK_CAPTURE(FgetsSplit, census, "census_adult_discretised.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDataset, census, "census_adult_discretised.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FgetsSplit, alarm10k, "alarm_agrum_10k.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDataset, alarm10k, "alarm_agrum_10k.csv")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
