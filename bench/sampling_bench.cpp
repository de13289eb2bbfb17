// The sampling algorithms on the bnlearn networks with their evidence
// (networks/xmlbif-bnlearn/NAME.xml and NAME.evid), against clustering (id 0):
// ids 1 and 3 to 8 at 10^4, 10^5 and 10^6 samples, seed 1. Printed per case:
// the time of the update, the largest and the mean |p - exact| over the
// unobserved states of the nodes that got a valid belief, and how many
// unobserved nodes were left without one (a component without a useful
// sample). Id 7 always draws its 25,000 learning samples first.
//
//   sampling_bench [NAME...]     the table, for the named networks only
//   sampling_bench --exact NAME  the exact posteriors of NAME with its
//                                evidence, one "node<TAB>p0<TAB>p1..." line
//                                per unobserved node, for comparing other
//                                models of the samplers with the same yardstick
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bnlearn_evidence.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kNetworks = std::string(VELOM_SHARED_DATA_DIR) + "/networks/";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Every node's belief; empty for an observed node or one without a valid belief.
std::vector<std::vector<double>> Beliefs(const ZUN_network& net) {
    std::vector<std::vector<double>> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        out.emplace_back();
        if (value.HasEvidenceOrPropagated() || !value.IsValueValid()) continue;
        const ZUN_doubleMatrix& m = *value.GetMatrix();
        out.back().assign(m.GetItems(), m.GetItems() + m.GetSize());
    }
    return out;
}

struct Errors {
    double largest = 0.0, mean = 0.0;
    int invalid = 0;  // unobserved nodes left without a valid belief
};

Errors Compare(const std::vector<std::vector<double>>& exact, const std::vector<std::vector<double>>& got) {
    Errors e;
    int count = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        if (exact[i].empty()) continue;
        if (got[i].size() != exact[i].size()) {
            ++e.invalid;
            continue;
        }
        for (std::size_t s = 0; s < exact[i].size(); ++s) {
            const double d = std::fabs(exact[i][s] - got[i][s]);
            e.largest = std::max(e.largest, d);
            e.mean += d;
            ++count;
        }
    }
    if (count > 0) e.mean /= count;
    return e;
}

// The network with its evidence, updated by clustering; false, with the
// reason printed, when any step fails.
bool ReadObserved(const std::string& name, ZUN_network& net) {
    // The reader is chosen by extension, and XMLBIF's is .bif: read the
    // public .xml file through a link of that name.
    const std::string path = kNetworks + "xmlbif-bnlearn/" + name + ".xml";
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("velom_sampling_bench_" + std::to_string(getpid()) + ".bif");
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(path, link, ignored);
    const int status = net.ReadFile(link.c_str());
    std::filesystem::remove(link, ignored);
    if (status != 0 || net.GetNumberOfNodes() == 0) {
        std::printf("%-11s skipped: %s does not read cleanly\n", name.c_str(), path.c_str());
        return false;
    }
    std::string reason;
    if (!bench_support::SetBnlearnEvidence(kNetworks, name, net, reason)) {
        std::printf("%-11s skipped: %s\n", name.c_str(), reason.c_str());
        return false;
    }
    net.SetDefaultBNAlgorithm(0);
    if (net.UpdateBeliefs() != 0) {
        std::printf("%-11s skipped: clustering failed\n", name.c_str());
        return false;
    }
    return true;
}

void PrintExact(const std::string& name) {
    ZUN_network net;
    if (!ReadObserved(name, net)) return;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        if (value.HasEvidenceOrPropagated()) continue;
        std::printf("%s", net.GetNode(h)->GetId());
        const ZUN_doubleMatrix& m = *value.GetMatrix();
        for (int s = 0; s < m.GetSize(); ++s) std::printf("\t%.17g", m[s]);
        std::printf("\n");
    }
}

void RunCase(const std::string& name) {
    ZUN_network net;
    const auto read = Clock::now();
    if (!ReadObserved(name, net)) return;
    const double exactSeconds = Seconds(read);
    const auto exact = Beliefs(net);
    int observed = 0;
    for (const auto& belief : exact) observed += belief.empty() ? 1 : 0;
    std::printf("%-11s %d nodes, %d observed; read and clustering %.2f s\n", name.c_str(), net.GetNumberOfNodes(),
                observed, exactSeconds);
    std::printf("  %-3s %8s %8s %9s %7s\n", "id", "samples", "seconds", "max err", "mean err");
    for (const int id : {1, 3, 4, 5, 6, 7, 8}) {
        net.SetDefaultBNAlgorithm(id);
        for (const int samples : {10000, 100000, 1000000}) {
            net.SetNumberOfSamples(samples);
            net.SetRandomSeed(1);
            const auto start = Clock::now();
            const int status = net.UpdateBeliefs();
            const double seconds = Seconds(start);
            const Errors e = Compare(exact, Beliefs(net));
            std::printf("  %-3d %8d %8.3f %9.4f %8.5f", id, samples, seconds, e.largest, e.mean);
            if (e.invalid > 0) std::printf("  %d nodes without a valid belief (status %d)", e.invalid, status);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--exact") == 0) {
        PrintExact(argv[2]);
        return 0;
    }
    // Other arguments that start with '-' are benchmark flags scripts/bench may pass.
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') chosen.push_back(argv[i]);
    for (const char* name : {"alarm", "hailfinder", "win95pts", "pathfinder", "andes", "pigs", "munin"}) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        RunCase(name);
    }
    return 0;
}
