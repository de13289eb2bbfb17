// The sampling algorithms on the bnlearn networks of networks/hugin-bnlearn/,
// without evidence and with NAME.evid (from xmlbif-bnlearn/), for ids 1, 3,
// 4, 6, 7 and 8, against clustering (id 0). Printed per case:
//  - samples per second at 10^4 samples, and its ratio to the floor: drawing
//    nodes x samples NextDouble values from ZUN_random, timed in the same run;
//  - the largest and the mean |p - exact| over the unobserved states, each the
//    median of 5 seeds, at 10^3 .. 10^6 samples (10^6 only where one run at
//    10^5 took under 6 s, so 10^6 stays under a minute);
//  - the log-log slope of the largest error against N (near -0.5; flatter
//    than -0.35 means bias);
//  - id 7's 25,000-sample learning phase, timed as a run with one final
//    sample;
//  - id 9's time and error.
// Pathfinder's Hugin copy has tables left uniform by a line split: its
// figures are printed but marked.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bnlearn_evidence.h"
#include "core/random.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kNetworks = std::string(VELOM_SHARED_DATA_DIR) + "/networks/";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::vector<std::vector<double>> Beliefs(const ZUN_network& net) {
    std::vector<std::vector<double>> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        if (value.HasEvidenceOrPropagated()) {
            out.emplace_back();
            continue;
        }
        const ZUN_doubleMatrix& m = *value.GetMatrix();
        out.emplace_back(m.GetItems(), m.GetItems() + m.GetSize());
    }
    return out;
}

struct Errors {
    double largest = 0.0, mean = 0.0;
};

Errors Compare(const std::vector<std::vector<double>>& exact, const std::vector<std::vector<double>>& got) {
    Errors e;
    int count = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        for (std::size_t s = 0; s < exact[i].size() && s < got[i].size(); ++s) {
            const double d = std::fabs(exact[i][s] - got[i][s]);
            e.largest = std::max(e.largest, d);
            e.mean += d;
            ++count;
        }
    if (count > 0) e.mean /= count;
    return e;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds to draw n uniform numbers.
double FloorSeconds(double n) {
    ZUN_random random(12345);
    double sink = 0.0;
    const auto start = Clock::now();
    for (double i = 0; i < n; ++i) sink += random.NextDouble();
    const double seconds = Seconds(start);
    if (sink < 0) std::printf("%g", sink);
    return seconds;
}

void RunCase(const std::string& name, bool evidence) {
    ZUN_network net;
    if (net.ReadFile((kNetworks + "hugin-bnlearn/" + name + ".net").c_str()) != 0 || net.GetNumberOfNodes() == 0) {
        std::printf("%-12s skipped: does not read cleanly\n", name.c_str());
        return;
    }
    std::string reason;
    if (evidence && !bench_support::SetBnlearnEvidence(kNetworks, name, net, reason)) {
        std::printf("%-12s skipped: no usable %s.evid\n", name.c_str(), name.c_str());
        return;
    }
    net.SetDefaultBNAlgorithm(0);
    auto start = Clock::now();
    if (net.UpdateBeliefs() != 0) {
        std::printf("%-12s skipped: clustering failed\n", name.c_str());
        return;
    }
    const double exactSeconds = Seconds(start);
    const auto exact = Beliefs(net);
    const char* mark = name == "pathfinder" ? " (not comparable: uniform tables)" : "";
    std::printf("%-12s %-8s nodes %d, clustering %.3f s%s\n", name.c_str(), evidence ? "evid" : "prior",
                net.GetNumberOfNodes(), exactSeconds, mark);
    const double floorPerDraw = FloorSeconds(1e7) / 1e7;
    for (const int id : {1, 3, 4, 6, 7, 8}) {
        net.SetDefaultBNAlgorithm(id);
        std::vector<double> ns, largest, mean;
        double samplesPerSecond = 0.0, lastRun = 0.0;
        for (double n = 1e3; n <= 1e6; n *= 10) {
            if (n == 1e6 && lastRun * 10 > 60.0) break;
            std::vector<double> big, avg;
            double seconds = 0.0;
            bool failed = false;
            for (int seed = 1; seed <= 5; ++seed) {
                net.SetNumberOfSamples(static_cast<int>(n));
                net.SetRandomSeed(seed);
                start = Clock::now();
                failed = failed || net.UpdateBeliefs() != 0;
                seconds += Seconds(start);
                const Errors e = Compare(exact, Beliefs(net));
                big.push_back(e.largest);
                avg.push_back(e.mean);
            }
            lastRun = seconds / 5;
            if (n == 1e4) samplesPerSecond = n / lastRun;
            ns.push_back(n);
            largest.push_back(failed ? NAN : Median(big));
            mean.push_back(failed ? NAN : Median(avg));
        }
        // Least-squares slope of log(largest error) over log(N).
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < ns.size(); ++i) {
            const double x = std::log(ns[i]), y = std::log(largest[i]);
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double k = static_cast<double>(ns.size());
        const double slope = (k * sxy - sx * sy) / (k * sxx - sx * sx);
        const double floorRatio = (1.0 / samplesPerSecond) / (floorPerDraw * net.GetNumberOfNodes());
        std::printf("  id %d  %10.0f samples/s  %6.1f x floor  slope %5.2f |", id, samplesPerSecond, floorRatio, slope);
        for (std::size_t i = 0; i < ns.size(); ++i)
            std::printf("  1e%d: max %.4f mean %.5f", static_cast<int>(std::lround(std::log10(ns[i]))), largest[i],
                        mean[i]);
        std::printf("\n");
    }
    // Id 7's learning phase: a run with a single final-phase sample.
    net.SetDefaultBNAlgorithm(7);
    net.SetNumberOfSamples(1);
    start = Clock::now();
    net.UpdateBeliefs();
    std::printf("  id 7 learning phase (25,000 samples): %.3f s\n", Seconds(start));
    net.SetDefaultBNAlgorithm(9);
    start = Clock::now();
    const int status = net.UpdateBeliefs();
    const double seconds = Seconds(start);
    const Errors e = Compare(exact, Beliefs(net));
    std::printf("  id 9  status %d, %.4f s, max %.4f mean %.5f\n", status, seconds, e.largest, e.mean);
}

}  // namespace

// Network names on the command line restrict the run (other arguments are
// ignored, so scripts/bench may pass benchmark flags).
int main(int argc, char** argv) {
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') chosen.push_back(argv[i]);
    const char* names[] = {"asia",   "alarm",    "child",      "insurance", "hailfinder", "win95pts",
                           "hepar2", "andes",    "water",      "pathfinder", "barley",    "mildew",
                           "diabetes", "link",   "pigs",       "munin1",     "munin"};
    for (const char* name : names) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
        for (const bool evidence : {false, true}) RunCase(name, evidence);
    }
    return 0;
}
