// The learning table of `scripts/bench learning`: wall-clock seconds at one
// thread, at four and at all threads (OpenMP), the speed-ups, the processor
// time at four threads over that at one (the work the threads add: on a busy
// machine the speed-up falls short of threads / this ratio), and whether the
// results are the same bits at every count, for
//  - one EM iteration (the fastest of three, of two at 100,000 records) on
//    alarm.net over 1,000, 10,000 and 100,000 records (the 10,000-record
//    alarm sample, its first tenth, and ten copies of it), a quarter of the
//    cells blanked by a seeded draw;
//  - ten-fold cross validation (the fastest of three) of naive Bayes and TAN
//    on the alarm sample (class BP), the whole run and its prediction side
//    (the time between each fold's "testing..." report and the next report
//    of a fold or the end);
//  - Bayesian Search with its defaults (seed 1) on the alarm sample.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "bench/learning_support.h"
#include "core/doubleMatrix.h"
#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/emDiscrete.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "learning/structure/validator.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace learning_threads {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline int AllThreads() {
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

inline void SetThreads(int threads) {
#ifdef _OPENMP
    omp_set_num_threads(threads);
#else
    (void)threads;
#endif
}

// FNV-1a over the bits of the values: equal results give equal digests.
class Digest {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    void Add(double x) { Add(&x, sizeof x); }
    void Add(int x) { Add(&x, sizeof x); }
    void AddTables(ZUN_network& net) {
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
            const ZUN_doubleMatrix& table = *net.GetNode(h)->GetDefinition()->GetDefinition();
            for (int i = 0; i < table.GetSize(); ++i) Add(table[i]);
        }
    }
    std::uint64_t Get() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// One measured case (the fastest of its repeats, the machine being shared):
// seconds and digest per thread count, and a second time
// (the prediction side of cross validation) where it has one.
struct Timing {
    double seconds = 0.0;
    double processor = 0.0;  // processor seconds of all threads
    double part = -1.0;
    std::uint64_t digest = 0;
    bool ok = false;
};

inline void PrintRow(const std::string& name, const std::vector<Timing>& timings, bool withPart) {
    bool same = true;
    for (const Timing& t : timings) same = same && t.ok && t.digest == timings[0].digest;
    std::printf("%-34s", name.c_str());
    for (std::size_t k = 0; k < timings.size(); ++k) {
        const double s = withPart ? timings[k].part : timings[k].seconds;
        if (timings[k].ok) std::printf(" %9.3f", s);
        else std::printf(" %9s", "failed");
    }
    const double one = withPart ? timings[0].part : timings[0].seconds;
    for (std::size_t k = 1; k < timings.size(); ++k) {
        const double s = withPart ? timings[k].part : timings[k].seconds;
        if (timings[0].ok && timings[k].ok && s > 0) std::printf(" %6.2fx", one / s);
        else std::printf(" %7s", "-");
    }
    if (!withPart && timings[0].ok && timings[1].ok && timings[0].processor > 0)
        std::printf(" %6.2f", timings[1].processor / timings[0].processor);
    else
        std::printf(" %6s", "");
    std::printf("  %s\n", withPart ? "" : (same ? "yes" : "NO"));
    std::fflush(stdout);
}

inline std::vector<Timing> AtEachCount(const std::vector<int>& counts, const std::function<Timing()>& measure) {
    std::vector<Timing> timings;
    const int before = AllThreads();
    for (const int threads : counts) {
        SetThreads(threads);
        const std::clock_t start = std::clock();
        timings.push_back(measure());
        timings.back().processor = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    SetThreads(before);
    return timings;
}

// ---- EM ----

struct EmCase {
    ZUN_network network;
    ZUN_dataset data;
    std::vector<ZUN_dataMatch> matching;
    bool ok = false;

    // records: 1,000 (the sample's first records), 10,000 (the sample) or a
    // multiple of 10,000 (copies of the sample).
    explicit EmCase(int records) {
        const std::string root = VELOM_SHARED_DATA_DIR;
        ZUN_dataset sample;
        std::string error;
        if (network.ReadFile((root + "/networks/hugin/alarm.net").c_str()) != 0 ||
            sample.ReadFile(root + "/datasets/alarm_agrum_10k.csv", nullptr, &error) != 0)
            return;
        data = sample;
        data.SetNumberOfRecords(records);
        const int n = sample.GetNumberOfRecords();
        for (int r = n; r < records; ++r)
            for (int v = 0; v < data.GetNumberOfVariables(); ++v) data.CopyCell(sample, v, r % n, v, r);
        if (data.MatchNetwork(network, matching, error) != 0) return;
        std::mt19937 random(25);
        std::bernoulli_distribution blank(0.25);
        for (int r = 0; r < records; ++r)
            for (const ZUN_dataMatch& m : matching)
                if (blank(random)) data.SetIntValue(m.column, r, -1);
        ok = true;
    }
};

inline Timing TimeEmIteration(EmCase& em, int iterations) {
    Timing timing;
    ZUN_em options;
    options.SetRandomizeParameters(false);
    ZUN_network net(em.network);
    ZUN_emDiscreteRun run(options, em.data, net, em.matching, {}, nullptr);
    if (run.Prepare() != 0) return timing;
    Digest digest;
    timing.seconds = 1e300;
    for (int i = 0; i < iterations; ++i) {
        const Clock::time_point start = Clock::now();
        bool done = false;
        if (run.Iterate(done, nullptr) != 0) return timing;
        timing.seconds = std::min(timing.seconds, SecondsSince(start));
        digest.Add(run.GetScore());
    }
    digest.AddTables(run.WorkingCopy());
    timing.digest = digest.Get();
    timing.ok = true;
    return timing;
}

// ---- cross validation ----

// Adds up the time from each fold's "testing..." report to the next fold's
// report or the final one.
class PredictionClock : public ZUN_progress {
public:
    bool Report(const char* text, double value) override {
        const bool foldReport = text != nullptr;
        const bool last = text == nullptr && value == 100.0;
        if ((foldReport || last) && testing_) {
            seconds += SecondsSince(since_);
            testing_ = false;
        }
        if (foldReport && std::strstr(text, "testing...") != nullptr) {
            testing_ = true;
            since_ = Clock::now();
        }
        return true;
    }
    double seconds = 0.0;

private:
    bool testing_ = false;
    Clock::time_point since_;
};

struct ValidationCase {
    ZUN_dataset data;
    bool ok = false;
    ValidationCase() {
        std::string error;
        ok = data.ReadFile(std::string(VELOM_SHARED_DATA_DIR) + "/datasets/alarm_agrum_10k.csv", nullptr, &error) == 0;
        if (ok) learning_bench::NameIntegerStates(data);
    }
};

template <typename Learner>
Timing TimeCrossValidation(ValidationCase& sample, const char* classId) {
    Timing timing;
    ZUN_network net;
    Learner learner;
    learner.classVariableId = classId;
    if constexpr (std::is_same_v<Learner, ZUN_tan>) learner.randSeed = 1;
    if (learner.Learn(sample.data, net, nullptr, nullptr) != 0) return timing;
    // The learner's repairs of ids and cells, made again on a copy that the matching pairs with the nodes.
    ZUN_dataset data(sample.data);
    ZUN_network scratch;
    data.CreateNetworkNodes(scratch);
    std::vector<ZUN_dataMatch> matching;
    std::string error;
    const int classNode = net.FindNode(data.GetVariableId(data.FindVariable(classId)).c_str());
    if (data.MatchNetwork(net, matching, error) != 0 || classNode < 0) return timing;
    ZUN_em em;
    em.SetUniformizeParameters(true);
    ZUN_validator validator(data, net, matching);
    validator.AddClassNode(classNode);
    timing.seconds = timing.part = 1e300;
    for (int repeat = 0; repeat < 3; ++repeat) {
        PredictionClock clock;
        const Clock::time_point start = Clock::now();
        if (validator.KFold(em, 10, 1, &clock) != 0) return timing;
        timing.seconds = std::min(timing.seconds, SecondsSince(start));
        timing.part = std::min(timing.part, clock.seconds);
    }
    Digest digest;
    std::vector<double> probabilities;
    for (int r = 0; r < validator.GetRecordCount(); ++r) {
        validator.GetProbabilities(classNode, r, probabilities);
        for (const double p : probabilities) digest.Add(p);
    }
    timing.digest = digest.Get();
    timing.ok = true;
    return timing;
}

// ---- Bayesian Search ----

inline Timing TimeBayesianSearch(ValidationCase& sample) {
    Timing timing;
    ZUN_bayesianSearch options;
    options.randSeed = 1;
    ZUN_network net;
    double score = 0.0;
    int restart = -1;
    const Clock::time_point start = Clock::now();
    if (ZUN_bs::Learn(options, sample.data, net, nullptr, &score, &restart, nullptr) != 0) return timing;
    timing.seconds = SecondsSince(start);
    Digest digest;
    digest.Add(score);
    digest.Add(restart);
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_intArray& parents = net.GetNode(h)->GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) digest.Add(parents[k]);
        digest.Add(-1);
    }
    digest.AddTables(net);
    timing.digest = digest.Get();
    timing.ok = true;
    return timing;
}

// The table; chosen rows by name ("em", "validation", "search"), all when
// none is chosen.
inline void PrintTable(const std::vector<std::string>& chosen) {
    const auto wanted = [&chosen](const char* row) {
        if (chosen.empty()) return true;
        for (const std::string& c : chosen)
            if (c == row) return true;
        return false;
    };
    const int all = AllThreads();
    const std::vector<int> counts = {1, 4, all};
    std::printf("Learning at 1, 4 and %d threads: wall-clock seconds, speed-ups over 1 thread, same bits\n", all);
    std::printf("%-34s %9s %9s %9s %7s %7s %6s  %s\n", "case", "1 thread", "4", std::to_string(all).c_str(), "x4",
                ("x" + std::to_string(all)).c_str(), "work4", "same");
    if (wanted("em")) {
        for (const int records : {1000, 10000, 100000}) {
            EmCase em(records);
            if (!em.ok) {
                std::printf("EM: alarm network or sample not found\n");
                break;
            }
            const int iterations = records >= 100000 ? 2 : 3;
            PrintRow("EM iteration, " + std::to_string(records) + " records",
                     AtEachCount(counts, [&] { return TimeEmIteration(em, iterations); }), false);
        }
    }
    if (wanted("validation") || wanted("search")) {
        ValidationCase sample;
        if (!sample.ok) {
            std::printf("alarm sample not found\n");
            return;
        }
        if (wanted("validation")) {
            const std::vector<Timing> nb =
                AtEachCount(counts, [&] { return TimeCrossValidation<ZUN_naiveBayes>(sample, "BP"); });
            PrintRow("10-fold naive Bayes, alarm10k", nb, false);
            PrintRow("  of which prediction", nb, true);
            const std::vector<Timing> tan =
                AtEachCount(counts, [&] { return TimeCrossValidation<ZUN_tan>(sample, "BP"); });
            PrintRow("10-fold TAN, alarm10k", tan, false);
            PrintRow("  of which prediction", tan, true);
        }
        if (wanted("search"))
            PrintRow("Bayesian Search defaults, alarm10k",
                     AtEachCount(counts, [&] { return TimeBayesianSearch(sample); }), false);
    }
}

}  // namespace learning_threads
