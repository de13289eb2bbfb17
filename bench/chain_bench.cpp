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
// Clustering on long networks:
//  - BM_ClusterChain: UpdateBeliefs by clustering on a chain of two-state
//    nodes with random tables and a finding at its end, at 10,000 and
//    100,000 nodes;
//  - BM_ClusterDynamic: the same on a dynamic network of two plate nodes
//    (X -> Y in a slice, X -> X and Y -> Y from slice to slice) over 5,000
//    and 50,000 slices, 10,000 and 100,000 nodes once unrolled: the whole
//    dynamic update (unrolling, clustering, copy-back);
//  - BM_ClusterUnrolled: clustering alone on that network unrolled
//    beforehand (an ordinary network of as many nodes).
// These run each update in a child process of its own and report, besides the
// time, the growth of the child's peak resident memory over the update:
// us_per_node and bytes_per_node, and time_vs_10k and memory_vs_10k, the two
// per node over those of the 10,000-node chain (the best of three), measured
// in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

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

// ---- clustering ----

struct UpdateCost {
    double seconds = 0.0;
    double peakGrowthBytes = 0.0;
    int status = -1;
};

// Random rows for a table whose last dimension has `states` entries.
std::vector<double> RandomRows(std::size_t size, int states, std::mt19937& random) {
    std::uniform_real_distribution<double> uniform(0.05, 1.0);
    std::vector<double> values(size);
    for (std::size_t row = 0; row < size; row += static_cast<std::size_t>(states)) {
        double sum = 0.0;
        for (int s = 0; s < states; ++s) sum += values[row + static_cast<std::size_t>(s)] = uniform(random);
        for (int s = 0; s < states; ++s) values[row + static_cast<std::size_t>(s)] /= sum;
    }
    return values;
}

void RandomizeDefinition(ZUN_network& net, int h, std::mt19937& random) {
    ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition();
    const ZUN_doubleMatrix& table = *definition->GetDefinition();
    const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
    definition->SetDefinition(RandomRows(static_cast<std::size_t>(table.GetSize()), states, random));
}

void BuildClusteringChain(ZUN_network& net, int nodeCount) {
    BuildChain(net, nodeCount);
    std::mt19937 random(2029u);
    for (int h = 0; h < nodeCount; ++h) RandomizeDefinition(net, h, random);
    net.GetNode(nodeCount - 1)->GetValue()->SetEvidence(1);
}

void BuildTwoNodeDynamic(ZUN_network& net, int slices) {
    std::mt19937 random(2031u);
    const int x = net.AddNode(ZUN_CPT, "X");
    const int y = net.AddNode(ZUN_CPT, "Y");
    for (int h : {x, y}) net.SetTemporalType(h, ZUN_TEMPORAL_PLATE);
    net.AddArc(x, y);
    for (int h : {x, y}) RandomizeDefinition(net, h, random);
    net.AddTemporalArc(x, x, 1);
    net.AddTemporalArc(y, y, 1);
    net.SetSliceCount(slices);
    for (int h : {x, y}) {
        ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition();
        ZUN_nodeDef* temporal = definition->GetTemporalDefinition(1);
        if (temporal == nullptr) continue;
        const ZUN_doubleMatrix& table = *temporal->GetDefinition();
        const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
        definition->SetTemporalDefinition(1, RandomRows(static_cast<std::size_t>(table.GetSize()), states, random));
    }
}

long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// Builds the network in a child process and times its update there, so that
// the child's peak resident memory tells the update's own footprint.
UpdateCost CostInChild(const std::function<void(ZUN_network&)>& build) {
    int channel[2];
    UpdateCost cost;
    if (pipe(channel) != 0) return cost;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        UpdateCost measured;
        {
            ZUN_network net;
            build(net);
            net.SetDefaultBNAlgorithm(ZUN_BN_CLUSTERING);
            const long before = PeakResidentBytes();
            const Clock::time_point start = Clock::now();
            measured.status = net.UpdateBeliefs();
            measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            measured.peakGrowthBytes = static_cast<double>(PeakResidentBytes() - before);
            if (measured.status != 0) std::fprintf(stderr, "clustering update: %s\n", net.Logger().GetLastErrorMessage());
        }
        const ssize_t written = write(channel[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0) {
        if (read(channel[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost)) cost.status = -1;
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    return cost;
}

// The 10,000-node chain: best time of three, the memory of the first.
const UpdateCost& BaseChainCost() {
    static const UpdateCost base = [] {
        UpdateCost best;
        for (int k = 0; k < 3; ++k) {
            const UpdateCost cost = CostInChild([](ZUN_network& net) { BuildClusteringChain(net, kBaseSize); });
            if (k == 0) best = cost;
            best.seconds = std::min(best.seconds, cost.seconds);
        }
        return best;
    }();
    return base;
}

void RunClustering(benchmark::State& state, int nodeCount, const std::function<void(ZUN_network&)>& build) {
    const UpdateCost& base = BaseChainCost();
    UpdateCost last;
    double total = 0.0;
    for (auto _ : state) {
        last = CostInChild(build);
        state.SetIterationTime(last.seconds);
        total += last.seconds;
    }
    if (last.status != 0 || base.status != 0) {
        const std::string message = "the clustering update failed with status " + std::to_string(last.status);
        state.SkipWithError(message.c_str());
        return;
    }
    const double perNode = total / static_cast<double>(state.iterations()) / nodeCount;
    const double bytesPerNode = last.peakGrowthBytes / nodeCount;
    state.counters["us_per_node"] = perNode * 1e6;
    state.counters["bytes_per_node"] = bytesPerNode;
    state.counters["time_vs_10k"] = perNode / (base.seconds / kBaseSize);
    state.counters["memory_vs_10k"] = bytesPerNode / (base.peakGrowthBytes / kBaseSize);
}

void BM_ClusterChain(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    RunClustering(state, size, [size](ZUN_network& net) { BuildClusteringChain(net, size); });
}

void BM_ClusterDynamic(benchmark::State& state) {
    const int slices = static_cast<int>(state.range(0));
    RunClustering(state, 2 * slices, [slices](ZUN_network& net) { BuildTwoNodeDynamic(net, slices); });
}

void BM_ClusterUnrolled(benchmark::State& state) {
    const int slices = static_cast<int>(state.range(0));
    RunClustering(state, 2 * slices, [slices](ZUN_network& net) {
        ZUN_network dynamic;
        BuildTwoNodeDynamic(dynamic, slices);
        std::vector<int> map;
        dynamic.UnrollNetwork(net, map);
    });
}

}  // namespace

BENCHMARK(BM_ClusterChain)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterDynamic)->Arg(5000)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterUnrolled)->Arg(5000)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChain)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, hugin, "net")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, xml, "xzun")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadChain, xmlbif, "bif")->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStates)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
