// Reading and writing XMLBIF on the bnlearn networks of
// networks/xmlbif-bnlearn/, against two yardsticks measured in the same run:
//  - BM_XmlbifRead: ReadFile of a ".bif" copy into a fresh network; counter
//    ratio_to_expat: its time over one expat pass with empty handlers over
//    the same bytes in memory, in 4096-byte chunks;
//  - BM_XmlbifWrite: WriteFile of the network read; counter
//    ratio_to_format: its time over formatting every table number with
//    "%.16g" into a buffer;
//  - BM_XzunWrite / BM_XzunRead: the same network in the own XML format,
//    written to and read from text and files (argument 0 text, 1 file), with
//    the same two yardsticks over the own format's bytes.
// Bytes processed give MB/s. A file that is absent or fails to read is
// skipped with an error.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each name is registered below as four benchmarks, and each must have a matching file
// networks/xmlbif-bnlearn/NAME.xml, or that benchmark is skipped.
const char* const kNetworks[] = {"alarm",  "andes", "asia",   "barley", "child",  "diabetes",   "hailfinder",
                                 "hepar2", "insurance", "link", "mildew", "munin", "munin1",   "munin2",
                                 "munin3", "munin4", "pathfinder", "pigs", "water", "win95pts"};

// The whole file as raw bytes. The result is empty when the file cannot be opened, and
// BM_XmlbifRead takes that as "file not found".
std::string Slurp(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

// Callers pass different suffixes (".bif", "_source.bif", "_out.bif", "_load.bif", ".xzun"), so
// the copies and outputs made for one network do not overwrite each other.
std::string TempPath(const std::string& name, const char* extension) {
    return (std::filesystem::temp_directory_path() / ("velom_bench_" + name + extension)).string();
}

// The handlers do nothing, so the time measured is the parser's own tokenising of the text. The
// result of XML_Parse is not checked.
void ExpatPass(const std::string& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, [](void*, const char*, const char**) {}, [](void*, const char*) {});
    XML_SetCharacterDataHandler(parser, [](void*, const char*, int) {});
    // at is capped at text.size() so the subtraction cannot wrap. For a 10,000-byte text the
    // chunks are 4096, 4096 and 1808, and the last one is marked final. For exactly 8192 bytes, a
    // third call with 0 bytes is the final one.
    for (size_t at = 0;; at += 4096) {
        const size_t count = std::min<size_t>(4096, text.size() - std::min(at, text.size()));
        const bool final = count < 4096;
        XML_Parse(parser, text.data() + at, static_cast<int>(count), final);
        if (final) break;
    }
    XML_ParserFree(parser);
}

// Seconds of the fastest of several runs of work.
template <typename Work>
double Fastest(Work work, int runs = 5) {
    // It starts far above any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_XmlbifRead(benchmark::State& state, const std::string& name) {
    const std::string text = Slurp(std::string(VELOM_SHARED_DATA_DIR) + "/networks/xmlbif-bnlearn/" + name + ".xml");
    if (text.empty()) return state.SkipWithError("file not found");
    // The reader is chosen by the file's extension, so the XML text is copied to a path ending in
    // .bif before ReadFile is timed.
    const std::string path = TempPath(name, ".bif");
    std::ofstream(path, std::ios::binary) << text;
    // The yardstick is measured once, before the loop, as the best of five runs, so noise in it
    // does not scale every ratio.
    const double expat = Fastest([&] { ExpatPass(text); });
    double total = 0;
    for (auto _ : state) {
        // Constructing the network is inside the timed span. Its destructor runs after total is
        // updated, so destruction counts only in the framework's own time.
        const Clock::time_point start = Clock::now();
        ZUN_network network;
        if (network.ReadFile(path.c_str()) != 0) return state.SkipWithError("read failed");
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Mean read time over the fastest expat pass. For example, 0.5 s over 10 iterations is 50 ms;
    // against a 5 ms pass the counter is 10.
    state.counters["ratio_to_expat"] = total / static_cast<double>(state.iterations()) / expat;
    std::remove(path.c_str());
}

void BM_XmlbifWrite(benchmark::State& state, const std::string& name) {
    const std::string source = TempPath(name, "_source.bif"), target = TempPath(name, "_out.bif");
    std::ofstream(source, std::ios::binary)
        << Slurp(std::string(VELOM_SHARED_DATA_DIR) + "/networks/xmlbif-bnlearn/" + name + ".xml");
    ZUN_network network;
    if (network.ReadFile(source.c_str()) != 0) return state.SkipWithError("read failed");
    std::vector<double> numbers;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        // The network's table for the node, whose numbers are what the format yardstick prints.
        const ZUN_doubleMatrix& table = *network.GetNode(h)->GetDefinition()->GetDefinition();
        numbers.insert(numbers.end(), table.GetItems(), table.GetItems() + table.GetSize());
    }
    // "%.16g " gives at most 24 characters per number (sign, 17 digits, point, a five-character
    // exponent and the space). So 26 bytes per number leaves room for the terminator of the last
    // snprintf call.
    std::string buffer(numbers.size() * 26, '\0');
    const double format = Fastest([&] {
        char* at = buffer.data();
        for (const double value : numbers) at += std::snprintf(at, 26, "%.16g ", value);
        benchmark::DoNotOptimize(at);
    });
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (network.WriteFile(target.c_str()) != 0) return state.SkipWithError("write failed");
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The bytes per iteration are the size of the file left by the last write.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(target)));
    state.counters["ratio_to_format"] = total / static_cast<double>(state.iterations()) / format;
    std::remove(source.c_str());
    std::remove(target.c_str());
}

// The network of the bnlearn XMLBIF copy, or false.
bool LoadNetwork(ZUN_network& network, const std::string& name) {
    const std::string source = TempPath(name, "_load.bif");
    std::ofstream(source, std::ios::binary)
        << Slurp(std::string(VELOM_SHARED_DATA_DIR) + "/networks/xmlbif-bnlearn/" + name + ".xml");
    const bool read = network.ReadFile(source.c_str()) == 0;
    std::remove(source.c_str());
    return read;
}

// The same yardstick as in BM_XmlbifWrite: the fastest of five passes that print every table
// number with "%.16g " into a buffer.
double FormatTime(ZUN_network& network) {
    std::vector<double> numbers;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_doubleMatrix& table = *network.GetNode(h)->GetDefinition()->GetDefinition();
        numbers.insert(numbers.end(), table.GetItems(), table.GetItems() + table.GetSize());
    }
    std::string buffer(numbers.size() * 26, '\0');
    return Fastest([&] {
        char* at = buffer.data();
        for (const double value : numbers) at += std::snprintf(at, 26, "%.16g ", value);
        benchmark::DoNotOptimize(at);
    });
}

void BM_XzunWrite(benchmark::State& state, const std::string& name) {
    ZUN_network network;
    if (!LoadNetwork(network, name)) return state.SkipWithError("read failed");
    // Argument 0 writes to a string in memory, and argument 1 writes to a file.
    const bool toFile = state.range(0) == 1;
    const std::string path = TempPath(name, ".xzun");
    const double format = FormatTime(network);
    std::string text;
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int status = toFile ? network.WriteFile(path.c_str()) : network.WriteString(text);
        if (status != 0) return state.SkipWithError("write failed");
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The bytes are measured after the loop, from whichever output the argument chose.
    const size_t bytes = toFile ? static_cast<size_t>(std::filesystem::file_size(path)) : text.size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["ratio_to_format"] = total / static_cast<double>(state.iterations()) / format;
    std::remove(path.c_str());
}

void BM_XzunRead(benchmark::State& state, const std::string& name) {
    ZUN_network network;
    if (!LoadNetwork(network, name)) return state.SkipWithError("read failed");
    const bool fromFile = state.range(0) == 1;
    const std::string path = TempPath(name, ".xzun");
    std::string text;
    // Both forms are written once before timing, so the loop times only the read. The expat
    // yardstick and the byte count use the text form, even when reading from the file.
    network.WriteString(text);
    network.WriteFile(path.c_str());
    const double expat = Fastest([&] { ExpatPass(text); });
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ZUN_network read;
        const int status = fromFile ? read.ReadFile(path.c_str()) : read.ReadString(text.c_str());
        if (status != 0) return state.SkipWithError("read failed");
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["ratio_to_expat"] = total / static_cast<double>(state.iterations()) / expat;
    std::remove(path.c_str());
}

// Registration runs during static initialisation, before BENCHMARK_MAIN parses flags. This lets
// each benchmark name carry its network's name. The value 0 exists only to trigger the loop.
const int kRegistered = [] {
    for (const char* name : kNetworks) {
        benchmark::RegisterBenchmark((std::string("BM_XmlbifRead/") + name).c_str(), BM_XmlbifRead, std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_XmlbifWrite/") + name).c_str(), BM_XmlbifWrite,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_XzunWrite/") + name).c_str(), BM_XzunWrite, std::string(name))
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_XzunRead/") + name).c_str(), BM_XzunRead, std::string(name))
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
