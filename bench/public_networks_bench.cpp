// Reading and exact updating on the public networks of the shared data
// folder: the Hugin files of networks/hugin/ with at least 20 nodes and the
// bnlearn networks of networks/hugin-bnlearn/.
//  - BM_Read: ReadFile of the .net file into a fresh network (bytes
//    processed give the read throughput);
//  - BM_JoinTreeBuild: triangulation, linking and family assignment of every
//    component of the relevance split, no evidence;
//  - BM_Propagate: potentials, collect, distribute and marginals on the built
//    trees, without evidence and with evidence (the bnlearn networks take
//    their seeded NAME.evid file, the Hugin files 10% of their nodes by a
//    fixed seeded choice). Counter ratio_to_streaming: propagation time over
//    the time of one multiply-add pass over as many doubles as the trees have
//    clique entries, both measured in the same run.
// A network whose file is absent, fails to read, or whose join tree does not
// fit the default clique limit is skipped with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bnlearn_evidence.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

using bench_support::TreeSizes;
using Clock = std::chrono::steady_clock;

// Reduction flags the clustering update uses.
constexpr int kSplitFlags = ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION;
constexpr int kMinimumHuginNodes = 20;
constexpr std::uint32_t kEvidenceSeed = 2024u;

const std::string kNetworksDir = std::string(VELOM_SHARED_DATA_DIR) + "/networks/";

enum class Source { Hugin, Bnlearn };

struct NetworkCase {
    Source source;
    std::string name;

    std::string Folder() const { return source == Source::Hugin ? "hugin" : "hugin-bnlearn"; }
    std::string Path() const { return kNetworksDir + Folder() + "/" + name + ".net"; }
};

using bench_support::FileExists;

// Reads the case's file; false (with the reason) when it is absent, fails to
// read, or is a Hugin file under kMinimumHuginNodes nodes.
bool Load(const NetworkCase& which, ZUN_network& net, std::string& reason) {
    const std::string path = which.Path();
    if (!FileExists(path)) {
        reason = "missing " + path;
        return false;
    }
    const int status = net.ReadFile(path.c_str());
    if (status != 0) {
        reason = "read failed (" + std::to_string(status) + ") " + path;
        return false;
    }
    if (which.source == Source::Hugin && net.GetNumberOfNodes() < kMinimumHuginNodes) {
        reason = "fewer than 20 nodes";
        return false;
    }
    return true;
}

bool SetEvidenceFromFile(const NetworkCase& which, ZUN_network& net, std::string& reason) {
    return bench_support::SetBnlearnEvidence(kNetworksDir, which.name, net, reason);
}

// A tenth of the nodes, chosen and given states by a fixed seed; a node whose
// evidence is refused is left unobserved.
void SetSeededEvidence(ZUN_network& net) {
    ZUN_intArray all;
    net.GetAllNodes(all);
    std::vector<int> handles;
    for (int h : all) handles.push_back(h);
    std::mt19937 random(kEvidenceSeed);
    std::shuffle(handles.begin(), handles.end(), random);
    for (std::size_t k = 0; k < handles.size() / 10; ++k) {
        ZUN_node& node = *net.GetNode(handles[k]);
        const int states = node.GetDefinition()->GetNumberOfOutcomes();
        node.GetValue()->SetEvidence(static_cast<int>(random() % static_cast<unsigned>(states)));
    }
}

// A read network, optionally with evidence, its relevance split, one model
// per component of two or more records and the built trees.
struct Workload {
    bool Prepare(const NetworkCase& which, bool withEvidence, std::string& reason) {
        if (!Load(which, net, reason)) return false;
        if (withEvidence) {
            if (which.source == Source::Bnlearn) {
                if (!SetEvidenceFromFile(which, net, reason)) return false;
            } else {
                SetSeededEvidence(net);
            }
        }
        components = SplitIntoRelevantComponents(net, kSplitFlags);
        models = bench_support::ModelsOf(components.get());
        return true;
    }

    bool BuildTrees(std::string& reason) {
        trees = bench_support::BuildTrees(models);
        if (trees.empty() && !models.empty()) {
            reason = "join tree over the default limit";
            return false;
        }
        return true;
    }

    ZUN_network net;
    std::unique_ptr<ZUN_rnetList> components;
    std::vector<std::unique_ptr<ZUN_jtModel>> models;
    std::vector<std::unique_ptr<ZUN_joinTree>> trees;
};

void ReportSizes(benchmark::State& state, const Workload& work, const TreeSizes& sizes) {
    bench_support::Report(state, sizes);
    state.counters["nodes"] = work.net.GetNumberOfNodes();
}

void BM_Read(benchmark::State& state, const NetworkCase& which) {
    const std::string path = which.Path();
    std::string reason;
    {
        ZUN_network probe;
        if (!Load(which, probe, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        state.counters["nodes"] = probe.GetNumberOfNodes();
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::int64_t bytes = static_cast<std::int64_t>(file.tellg());
    for (auto _ : state) {
        ZUN_network net;
        if (net.ReadFile(path.c_str()) != 0) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(net.GetNumberOfNodes());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_JoinTreeBuild(benchmark::State& state, const NetworkCase& which) {
    Workload work;
    std::string reason;
    if (!work.Prepare(which, false, reason) || !work.BuildTrees(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const TreeSizes sizes = bench_support::Measure(work.trees);
    work.trees.clear();
    for (auto _ : state) {
        std::vector<std::unique_ptr<ZUN_joinTree>> trees = bench_support::BuildTrees(work.models);
        benchmark::DoNotOptimize(trees.data());
    }
    ReportSizes(state, work, sizes);
}

void BM_Propagate(benchmark::State& state, const NetworkCase& which, bool withEvidence) {
    Workload work;
    std::string reason;
    if (!work.Prepare(which, withEvidence, reason) || !work.BuildTrees(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const TreeSizes sizes = bench_support::Measure(work.trees);
    double seconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point before = Clock::now();
        bench_support::Propagate(work.trees);
        seconds += std::chrono::duration<double>(Clock::now() - before).count();
    }
    const double streaming = bench_support::StreamingSeconds(static_cast<std::size_t>(sizes.total));
    ReportSizes(state, work, sizes);
    state.counters["streaming_ms"] = streaming * 1e3;
    if (state.iterations() > 0 && streaming > 0.0)
        state.counters["ratio_to_streaming"] = seconds / static_cast<double>(state.iterations()) / streaming;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sizes.total));
}

std::vector<NetworkCase> Cases() {
    std::vector<NetworkCase> cases;
    for (const char* name : {"alarm", "insurance", "water", "hailfinder", "hepar2", "win95pts", "andes_binary", "barley"})
        cases.push_back({Source::Hugin, name});
    for (const char* name : {"asia", "child", "alarm", "insurance", "water", "hailfinder", "hepar2", "win95pts",
                             "barley", "mildew", "andes", "diabetes", "pathfinder", "pigs", "link", "munin1",
                             "munin2", "munin3", "munin4", "munin"})
        cases.push_back({Source::Bnlearn, name});
    return cases;
}

void RegisterAll() {
    for (const NetworkCase& which : Cases()) {
        const std::string tag = which.Folder() + "/" + which.name;
        benchmark::RegisterBenchmark(("BM_Read/" + tag).c_str(), BM_Read, which)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_JoinTreeBuild/" + tag).c_str(), BM_JoinTreeBuild, which)
            ->Unit(benchmark::kMillisecond);
        for (bool evidence : {false, true})
            benchmark::RegisterBenchmark(("BM_Propagate/" + tag + (evidence ? "/evidence" : "/none")).c_str(),
                                         BM_Propagate, which, evidence)
                ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
