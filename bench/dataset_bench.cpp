// Reading delimited data files: MB/s of ZUN_dataset::ReadFile on two shared
// files and on a made file of integer cells, beside the yardstick of a plain
// pass that reads the same file's lines with fgets and splits them at the
// separator without converting anything. `dataset_bench --read-once PATH`
// reads one file once, outside any benchmark, for counting its instructions
// under callgrind: the same work on every run, where a benchmark's number of
// iterations varies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "learning/data/dataset.h"

namespace {

// The made file: a header of ten names, then 1,000,000 lines of ten
// single-digit integers drawn by a fixed generator; written once into the
// temporary folder and removed when the program ends.
class IntegerFile {
public:
    IntegerFile()
        : path_((std::filesystem::temp_directory_path() /
                 ("velom_dataset_bench_" + std::to_string(getpid()) + "_ints.csv"))
                    .string()) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path_.c_str(), "w"), &std::fclose);
        if (!file) return;
        std::fputs("c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n", file.get());
        std::uint64_t state = 56;
        char line[32];
        for (int r = 0; r < 1000000; ++r) {
            for (int c = 0; c < 10; ++c) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                line[2 * c] = static_cast<char>('0' + (state >> 33) % 10);
                line[2 * c + 1] = c < 9 ? ',' : '\n';
            }
            std::fwrite(line, 1, 20, file.get());
        }
    }
    ~IntegerFile() { std::remove(path_.c_str()); }
    IntegerFile(const IntegerFile&) = delete;
    IntegerFile& operator=(const IntegerFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string DatasetPath(const char* name) {
    if (std::strcmp(name, "integers") == 0) {
        static const IntegerFile made;
        return made.Path();
    }
    return std::string(VELOM_SHARED_DATA_DIR) + "/datasets/" + name;
}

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
BENCHMARK_CAPTURE(FgetsSplit, integers1m, "integers")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDataset, integers1m, "integers")->Unit(benchmark::kMillisecond);

// One ReadFile of the file at path; its records and columns are printed.
int ReadOnce(const char* path) {
    ZUN_dataset data;
    std::string error;
    if (data.ReadFile(path, nullptr, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%d records, %d columns\n", data.GetNumberOfRecords(), data.GetNumberOfVariables());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0) return ReadOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
