// Building and reading long chains, whose cost per node should not grow with
// the chain:
//  - BM_BuildChain: AddNode and AddArc for a chain of two-state nodes;
//  - BM_ReadChain/hugin, BM_ReadChain/xml, BM_ReadChain/xmlbif: ReadFile of
//    the same chain written by the engine as a Hugin, own-XML and XMLBIF file;
//  - BM_ReadStates: ReadFile of an own-XML file with one node of that many
//    states.
// Each runs at 10,000 and 100,000 (nodes or states). Counter per_node_vs_10k:
// the time per node (or state) of the run over the time per node of the same
// work at 10,000, both measured in the same run (the best of three for the
// 10,000 case); linear work gives about 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaseSize = 10000;

std::string ScratchPath(const char* extension) {
    return "/tmp/velom_chain_bench_" + std::to_string(getpid()) + "." + extension;
}

void BuildChain(ZUN_network& net, int nodeCount) {
    int previous = -1;
    for (int i = 0; i < nodeCount; ++i) {
        const int h = net.AddNode(ZUN_CPT, ("n" + std::to_string(i)).c_str());
        if (previous >= 0) net.AddArc(previous, h);
        previous = h;
    }
}

void WriteChain(int nodeCount, const std::string& path) {
    ZUN_network net;
    BuildChain(net, nodeCount);
    net.WriteFile(path.c_str());
}

void WriteStates(int stateCount, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velom version=\"1.0\" id=\"Unnamed\">\n<nodes>\n"
               "<cpt id=\"wide\">\n",
               file);
    for (int s = 0; s < stateCount; ++s) std::fprintf(file, "<state id=\"s%d\" />\n", s);
    std::fputs("<probabilities>1", file);
    for (int s = 1; s < stateCount; ++s) std::fputs(" 0", file);
    std::fputs("</probabilities>\n</cpt>\n</nodes>\n</velom>\n", file);
    std::fclose(file);
}

double Seconds(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs work(size) under the benchmark's manual timer and reports the time
// per unit against work(kBaseSize).
void RunScaled(benchmark::State& state, const std::function<void(int)>& work) {
    const int size = static_cast<int>(state.range(0));
    double base = 1e30;
    for (int k = 0; k < 3; ++k) base = std::min(base, Seconds([&] { work(kBaseSize); }));
    double total = 0.0;
    for (auto _ : state) {
        const double seconds = Seconds([&] { work(size); });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perUnit = total / static_cast<double>(state.iterations()) / size;
    state.counters["per_node_vs_10k"] = perUnit / (base / kBaseSize);
    state.SetItemsProcessed(state.iterations() * size);
}

void BM_BuildChain(benchmark::State& state) {
    RunScaled(state, [](int size) {
        ZUN_network net;
        BuildChain(net, size);
        benchmark::DoNotOptimize(net.GetNumberOfNodes());
    });
}

// Reads the file the writer made for each size, written before timing.
void RunRead(benchmark::State& state, const char* extension, void (*write)(int, const std::string&)) {
    const int size = static_cast<int>(state.range(0));
    const std::string base = ScratchPath((std::string("base.") + extension).c_str());
    const std::string full = ScratchPath(extension);
    write(kBaseSize, base);
    write(size, full);
    bool failed = false;
    RunScaled(state, [&](int n) {
        ZUN_network net;
        if (net.ReadFile((n == kBaseSize ? base : full).c_str()) != ZUN_OK) failed = true;
    });
    std::remove(base.c_str());
    std::remove(full.c_str());
    if (failed) state.SkipWithError("the file did not read back");
}

void BM_ReadChain(benchmark::State& state, const char* extension) { RunRead(state, extension, WriteChain); }

void BM_ReadStates(benchmark::State& state) { RunRead(state, "xzun", WriteStates); }

}  // namespace

BENCHMARK(BM_BuildChain)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, hugin, "net")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, xml, "xzun")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, xmlbif, "bif")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStates)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
