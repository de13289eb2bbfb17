// Reading network files, against a plain fgets pass over the same file.
//  - BM_ReadFile: ReadFile of msbn/barley.dsc, msbn/pathfinder.dsc,
//    hugin-bnlearn/mildew.net and hugin/barley.net into a fresh network;
//    counter ratio_to_fgets: the read time over the time of reading the same
//    file line by line with fgets into a 32,000-byte buffer, both measured in
//    the same run (the lexer reads its lines into a buffer of that size);
//    counter ratio_to_strtod: the read time over an fgets pass that also
//    converts every number of the file with strtod, the floor of any reader
//    that converts its numbers with the C library.
//  - BM_WriteFile: WriteFile of munin and pigs (read once from their Hugin
//    files in hugin-bnlearn/) to .zun, .dne and .dsc, the formats that
//    continue long texts over lines; counter bytes_per_second of the file
//    written.
// A file that is absent or fails to read is skipped with an error.
// `text_formats_bench --write-once NETWORK OUTPUT` reads the network file
// once, then writes it once with WriteFile to OUTPUT, whose extension chooses
// the format (.xzun, .zun, .dne, .dsc, ...), outside any benchmark, for
// counting the instructions of that one write under callgrind (the overload
// named is the one that does the write; the others hand on to it):
//   valgrind --tool=callgrind \
//       --toggle-collect='ZUN_network::WriteFile(char const*, int, void*, ZUN_speakerFactory const&)' \
//       text_formats_bench --write-once munin.net /tmp/munin.xzun
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "network/network.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kNetworksDir = std::string(VELOM_SHARED_DATA_DIR) + "/networks/";
const char* const kFiles[] = {"msbn/barley.dsc", "msbn/pathfinder.dsc", "hugin-bnlearn/mildew.net",
                              "hugin/barley.net"};

// Seconds of one fgets pass over the file, with every number (a digit, '.'
// or '-' starts one) converted by strtod when convert is set; negative when
// it cannot be opened.
double FgetsSeconds(const std::string& path, long long& bytes, bool convert = false) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return -1.0;
    std::vector<char> line(32000);
    bytes = 0;
    const Clock::time_point start = Clock::now();
    double sum = 0.0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
        bytes += static_cast<long long>(std::char_traits<char>::length(line.data()));
        for (char* p = line.data(); convert && *p != '\0';) {
            if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-') {
                char* end = p;
                sum += std::strtod(p, &end);
                p = end > p ? end : p + 1;
            } else {
                ++p;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(file);
    return seconds;
}

void BM_ReadFile(benchmark::State& state) {
    const std::string path = kNetworksDir + kFiles[state.range(0)];
    state.SetLabel(kFiles[state.range(0)]);
    long long bytes = 0;
    if (FgetsSeconds(path, bytes) < 0) {
        state.SkipWithError("file absent");
        return;
    }
    double readSeconds = 0.0, fgetsSeconds = 0.0, strtodSeconds = 0.0;
    for (auto _ : state) {
        ZUN_network network;
        const Clock::time_point start = Clock::now();
        const int status = network.ReadFile(path.c_str());
        readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        fgetsSeconds += FgetsSeconds(path, bytes);
        strtodSeconds += FgetsSeconds(path, bytes, true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * bytes);
    state.counters["ratio_to_fgets"] = fgetsSeconds > 0 ? readSeconds / fgetsSeconds : 0.0;
    state.counters["ratio_to_strtod"] = strtodSeconds > 0 ? readSeconds / strtodSeconds : 0.0;
}

BENCHMARK(BM_ReadFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

const char* const kWrittenNetworks[] = {"hugin-bnlearn/munin.net", "hugin-bnlearn/pigs.net"};
const char* const kWrittenFormats[] = {".zun", ".dne", ".dsc"};

void BM_WriteFile(benchmark::State& state) {
    const char* const source = kWrittenNetworks[state.range(0)];
    const char* const extension = kWrittenFormats[state.range(1)];
    state.SetLabel(std::string(source) + " to " + extension);
    ZUN_network network;
    if (network.ReadFile((kNetworksDir + source).c_str()) != 0) {
        state.SkipWithError("file absent or not read");
        return;
    }
    const std::string written = "/tmp/velom_text_formats_bench_" + std::to_string(getpid()) + extension;
    long long bytes = 0;
    for (auto _ : state) {
        if (network.WriteFile(written.c_str()) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    if (FgetsSeconds(written, bytes) >= 0)
        state.SetBytesProcessed(static_cast<long long>(state.iterations()) * bytes);
    std::remove(written.c_str());
}

BENCHMARK(BM_WriteFile)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// One ReadFile of the network at source, then one WriteFile of it to target.
int WriteOnce(const char* source, const char* target) {
    ZUN_network network;
    if (network.ReadFile(source) != 0) {
        std::fprintf(stderr, "cannot read %s\n", source);
        return 1;
    }
    if (network.WriteFile(target) != 0) {
        std::fprintf(stderr, "cannot write %s\n", target);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-once") == 0) return WriteOnce(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
