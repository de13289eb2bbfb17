// Exact updating on the 20 bnlearn networks of networks/hugin-bnlearn/, with
// no evidence and with the observations of NAME.evid, printed as one table:
//  - update: median milliseconds of one full UpdateBeliefs giving every node's
//    posterior (the default algorithm, id 0, on all threads);
//  - x floor: that time over one streaming multiply-add pass over as many
//    doubles as the join trees of the relevant components have clique
//    entries, both measured in this run;
//  - faults: minor page faults (getrusage) per update, in steady state;
//  - 1 thr and x2, x4, xN: the update time (ms) on one thread and the speed-up
//    over it on 2, 4 and all threads (omp_set_num_threads; without OpenMP
//    the columns show "-");
//  - id 11, id 12: with no evidence, the median milliseconds of the two
//    relevance decompositions beside id 0.
// Network names on the command line restrict the run; other arguments are
// ignored, so scripts/bench may pass benchmark flags. munin1 and link take
// most of a run of a few minutes.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "bench/bench_support.h"
#include "bench/bnlearn_evidence.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kNetworksDir = std::string(VELOM_SHARED_DATA_DIR) + "/networks/";
// Reduction flags the clustering update uses.
constexpr int kSplitFlags = ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION;
// Repeats of a timed update: as many as fit in kBudgetSeconds, at most
// kMaxRepeats, and at least kMinRepeats for the update time of the table (at
// least one for the thread counts and the decompositions, so that the large
// networks take minutes, not tens of them).
constexpr double kBudgetSeconds = 1.0;
constexpr int kMinRepeats = 3;
constexpr int kMaxRepeats = 21;

struct Timing {
    double seconds = 0.0;  // median
    double faults = 0.0;   // minor page faults per update
    int status = 0;
};

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times UpdateBeliefs with the given algorithm id after one warm-up update.
Timing TimeUpdates(ZUN_network& net, int algorithm, int minRepeats) {
    net.SetDefaultBNAlgorithm(algorithm);
    Timing timing;
    Clock::time_point start = Clock::now();
    timing.status = net.UpdateBeliefs();
    const double first = Seconds(start);
    if (timing.status != 0) return timing;
    const int repeats =
        std::max(minRepeats, std::min(kMaxRepeats, static_cast<int>(kBudgetSeconds / std::max(first, 1e-6))));
    std::vector<double> times;
    const long faultsBefore = MinorFaults();
    for (int r = 0; r < repeats; ++r) {
        start = Clock::now();
        timing.status = net.UpdateBeliefs();
        times.push_back(Seconds(start));
        if (timing.status != 0) return timing;
    }
    timing.faults = static_cast<double>(MinorFaults() - faultsBefore) / repeats;
    std::nth_element(times.begin(), times.begin() + repeats / 2, times.end());
    timing.seconds = times[static_cast<std::size_t>(repeats / 2)];
    return timing;
}

// The total clique entries of the join trees of the network's relevant
// components under its current evidence; -1 when a tree does not fit.
double TotalCliqueEntries(ZUN_network& net) {
    const std::unique_ptr<ZUN_rnetList> components = SplitIntoRelevantComponents(net, kSplitFlags);
    const std::vector<std::unique_ptr<ZUN_jtModel>> models = bench_support::ModelsOf(components.get());
    const std::vector<std::unique_ptr<ZUN_joinTree>> trees = bench_support::BuildTrees(models);
    if (trees.empty() && !models.empty()) return -1.0;
    return bench_support::Measure(trees).total;
}

std::string Figure(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string TimeOrStatus(const Timing& timing) {
    return timing.status == 0 ? Figure(timing.seconds * 1e3, "%.3f") : "fail " + std::to_string(timing.status);
}

void PrintHeader(int allThreads) {
    std::printf("Exact updating, bnlearn networks (hugin-bnlearn/NAME.net, evidence xmlbif-bnlearn/NAME.evid).\n");
    std::printf("update: median ms of one UpdateBeliefs (id 0, %d threads); x floor: update / one streaming pass\n",
                allThreads);
    std::printf("over the total clique entries; faults: minor page faults per update; x2 x4 x%d: speed-up over\n",
                allThreads);
    std::printf("1 thread (1 thr: ms); id 11, id 12: median ms of the relevance decompositions, no evidence.\n\n");
    std::printf("%-11s %-5s %10s %10s %8s %10s %10s %6s %6s %6s %10s %10s\n", "network", "evid", "entries", "update",
                "x floor", "faults", "1 thr", "x2", "x4", ("x" + std::to_string(allThreads)).c_str(), "id 11",
                "id 12");
}

void RunCase(const std::string& name, bool withEvidence, [[maybe_unused]] int allThreads) {
    const char* label = withEvidence ? "file" : "none";
    ZUN_network net;
    const std::string path = kNetworksDir + "hugin-bnlearn/" + name + ".net";
    if (!bench_support::FileExists(path) || net.ReadFile(path.c_str()) != 0) {
        std::printf("%-11s %-5s cannot read %s\n", name.c_str(), label, path.c_str());
        return;
    }
    std::string reason;
    if (withEvidence && !bench_support::SetBnlearnEvidence(kNetworksDir, name, net, reason)) {
        std::printf("%-11s %-5s %s\n", name.c_str(), label, reason.c_str());
        return;
    }
    const double entries = TotalCliqueEntries(net);
    // Speed-ups over one thread at 2, 4 and all threads; the update time of
    // the table is the one on all threads.
    std::vector<std::string> speedUps(3, "-");
    std::string oneThread = "-";
    std::vector<double> seconds;
#ifdef _OPENMP
    for (const int threads : {1, 2, 4}) {
        omp_set_num_threads(threads);
        const Timing timing = TimeUpdates(net, 0, 1);
        if (timing.status != 0) break;
        seconds.push_back(timing.seconds);
    }
    omp_set_num_threads(allThreads);
#endif
    const Timing update = TimeUpdates(net, 0, kMinRepeats);
    if (update.status == 0 && !seconds.empty()) {
        seconds.push_back(update.seconds);
        oneThread = Figure(seconds[0] * 1e3, "%.3f");
        for (std::size_t k = 1; k < seconds.size(); ++k) speedUps[k - 1] = Figure(seconds[0] / seconds[k], "%.2f");
    }
    const double floorSeconds = entries > 0 ? bench_support::StreamingSeconds(static_cast<std::size_t>(entries)) : 0.0;
    std::string decompositions[2] = {"", ""};
    if (!withEvidence)
        for (int k = 0; k < 2; ++k) {
            const int id = 11 + k;
            const Timing timing = TimeUpdates(net, id, 1);
            decompositions[k] = TimeOrStatus(timing);
        }
    std::printf("%-11s %-5s %10s %10s %8s %10s %10s %6s %6s %6s %10s %10s\n", name.c_str(), label,
                entries > 0 ? Figure(entries, "%.3g").c_str() : "over limit", TimeOrStatus(update).c_str(),
                update.status == 0 && floorSeconds > 0 ? Figure(update.seconds / floorSeconds, "%.1f").c_str() : "-",
                update.status == 0 ? Figure(update.faults, "%.0f").c_str() : "-", oneThread.c_str(),
                speedUps[0].c_str(), speedUps[1].c_str(), speedUps[2].c_str(), decompositions[0].c_str(),
                decompositions[1].c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') chosen.push_back(argv[i]);
    int allThreads = 1;
#ifdef _OPENMP
    allThreads = omp_get_max_threads();
#endif
    PrintHeader(allThreads);
    const char* names[] = {"asia",   "child",    "alarm",      "insurance", "water",  "hailfinder", "hepar2",
                           "win95pts", "barley", "mildew",     "andes",     "diabetes", "pathfinder", "pigs",
                           "link",   "munin1",   "munin2",     "munin3",    "munin4", "munin"};
    for (const char* name : names) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        for (const bool evidence : {false, true}) RunCase(name, evidence, allThreads);
    }
    return 0;
}
