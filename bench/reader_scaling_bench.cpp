// How the readers' cost grows with the one dimension of an input that a
// crafted file can make large, each at doubling sizes so that the time ratio
// of one size to the last (about 2 when linear, 4 when quadratic) and the
// fitted complexity can be read off one run:
//  - BM_DataHeader/N: ZUN_dataset::ReadFile of a data file whose header names
//    N columns, over one record;
//  - BM_XmlAttribute/N: ZUN_network::ReadString of the own XML format holding
//    one attribute of N KiB;
//  - BM_XmlNesting/N: ReadString of a document whose extension holds N nested
//    unknown elements; counter peak_bytes_per_input_byte is the peak resident
//    memory of a child process that reads it, beyond that of an idle child,
//    over the document's length;
//  - BM_BkWrite/N: ZUN_bkKnowledge::WriteFile of a record without variables
//    whose forced arcs join index i to i + 1 up to N, so N + 1 variables are
//    made and placed.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "learning/data/dataset.h"
#include "learning/structure/bkKnowledge.h"
#include "network/network.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velom_bench_" + name)).string();
}

const char* const kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velom version=\"1.0\" id=\"N\">\n<nodes>\n"
    "<cpt id=\"A\"><state id=\"s0\" /><state id=\"s1\" /><probabilities>0.5 0.5</probabilities></cpt>\n"
    "</nodes>\n";

void BM_DataHeader(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const std::string path = TempPath("header_" + std::to_string(columns) + ".txt");
    {
        std::ofstream out(path);
        for (int c = 0; c < columns; ++c) out << (c == 0 ? "" : "\t") << 'c' << c;
        out << '\n';
        for (int c = 0; c < columns; ++c) out << (c == 0 ? "" : "\t") << c % 2;
        out << '\n';
    }
    for (auto _ : state) {
        ZUN_dataset data;
        if (data.ReadFile(path, nullptr, nullptr) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.GetNumberOfVariables());
    }
    std::filesystem::remove(path);
    state.SetComplexityN(columns);
}

void BM_XmlAttribute(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
    std::string text = kXmlHead;
    text.replace(text.find("<cpt id=\"A\""), 11, "<cpt id=\"A\" note=\"" + std::string(bytes, 'a') + "\"");
    text += "</velom>\n";
    for (auto _ : state) {
        ZUN_network network;
        benchmark::DoNotOptimize(network.ReadString(text.c_str()));
    }
    state.SetComplexityN(static_cast<int64_t>(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

std::string NestedDocument(int depth) {
    std::string text = kXmlHead;
    text += "<extensions>";
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    text += "</extensions>\n</velom>\n";
    return text;
}

// Peak resident kilobytes of a child that runs read (nothing when null).
long ChildPeakKilobytes(const std::string* text) {
    const pid_t child = fork();
    if (child == 0) {
        if (text != nullptr) {
            ZUN_network network;
            network.ReadString(text->c_str());
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
    return usage.ru_maxrss;
}

void BM_XmlNesting(benchmark::State& state) {
    const std::string text = NestedDocument(static_cast<int>(state.range(0)));
    long above = 0;
    for (auto _ : state) above = ChildPeakKilobytes(&text) - ChildPeakKilobytes(nullptr);
    state.counters["peak_bytes_per_input_byte"] =
        static_cast<double>(above) * 1024.0 / static_cast<double>(text.size());
    state.SetComplexityN(state.range(0));
}

void BM_BkWrite(benchmark::State& state) {
    const int last = static_cast<int>(state.range(0));
    const std::string path = TempPath("bk_" + std::to_string(last) + ".xml");
    for (auto _ : state) {
        state.PauseTiming();
        ZUN_bkKnowledge bk;
        for (int i = 0; i < last; ++i) bk.forcedArcs.push_back({i, i + 1});
        state.ResumeTiming();
        if (bk.WriteFile(path) != 0) state.SkipWithError("write failed");
    }
    std::filesystem::remove(path);
    state.SetComplexityN(last);
}

}  // namespace

BENCHMARK(BM_DataHeader)->RangeMultiplier(2)->Range(10000, 80000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_XmlAttribute)->RangeMultiplier(2)->Range(1024, 16384)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_XmlNesting)->RangeMultiplier(2)->Range(50000, 400000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BkWrite)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
