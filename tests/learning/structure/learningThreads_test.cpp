// Learning on several threads gives the bits of learning on one: for EM the
// learned tables, the score, the log and the progress reports; for the
// validator the probabilities, confusion counts, record folds and the log;
// for Bayesian Search the arcs, score, best restart and reports; a
// cancellation ends at the same report with the same state.
// Each run is made at 1 thread (the records or restarts one after the other
// on the calling thread) and at 4 threads inside one process, and everything
// is compared exactly.
#include <cstring>
#include <functional>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "learning/data/dataset_text.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/validator.h"
#include "structure_data.h"

namespace {

using velom_test::CountingProgress;

// Everything a run leaves that must not depend on the thread count.
struct Outcome {
    int status = 0;
    std::vector<std::uint64_t> bits;
    std::vector<std::string> log;
    std::vector<std::string> reports;

    void Add(double x) {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        bits.push_back(b);
    }
    void AddTables(ZUN_network& net) {
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
            const ZUN_doubleMatrix& table = *net.GetNode(h)->GetDefinition()->GetDefinition();
            for (int i = 0; i < table.GetSize(); ++i) Add(table[i]);
        }
    }
    void AddLog(const ZUN_logger& logger) {
        for (int i = 0; i < logger.GetNumberOfErrors(); ++i)
            log.push_back(std::to_string(logger.GetErrorCode(i)) + " " + logger.GetErrorMessage(i));
    }
    void AddReports(const CountingProgress& progress) {
        for (size_t i = 0; i < progress.values.size(); ++i)
            reports.push_back(progress.texts[i] + " " + std::to_string(progress.values[i]));
    }
};

// The run at 1 and at 4 threads: the same status, bits, log and reports.
void ExpectSameAtOneAndFourThreads(const std::function<Outcome()>& run, const std::string& what) {
    std::vector<Outcome> outcomes;
    for (const int threads : {1, 4}) {
#if defined(_OPENMP)
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
#endif
        outcomes.push_back(run());
#if defined(_OPENMP)
        omp_set_num_threads(before);
#endif
    }
    EXPECT_EQ(outcomes[0].status, outcomes[1].status) << what;
    EXPECT_EQ(outcomes[0].bits, outcomes[1].bits) << what;
    EXPECT_EQ(outcomes[0].log, outcomes[1].log) << what;
    EXPECT_EQ(outcomes[0].reports, outcomes[1].reports) << what;
    EXPECT_FALSE(outcomes[0].bits.empty()) << what;
}

// 1,500 records of a seeded 12-node network (more than 20 chunks), a quarter
// of the cells missing and a few cells no node has: EM logs them and goes
// on, the validator skips their records.
struct BlankedSample : dataset_test::SampledNetwork {
    ZUN_dataset blanked;

    explicit BlankedSample(std::uint64_t seed) : SampledNetwork(12, seed, 1500, seed + 1, 0.25), blanked(data) {
        for (const int r : {5, 300, 301, 1200}) blanked.SetIntValue(r % 12, r, 7);
    }
};

TEST(LearningThreads, EmLearnsTheSameBitsAndTellsTheSameLogAndReports) {
    const BlankedSample sample(41);
    for (const int cancelAt : {-1, 700, 1501}) {  // not at all, within the first iteration, in the second
        ExpectSameAtOneAndFourThreads(
            [&] {
                ZUN_network net(sample.net);
                ZUN_em em;
                em.seed = 9;
                double score = 0.0;
                CountingProgress progress(cancelAt);
                Outcome outcome;
                outcome.status = em.Learn(sample.blanked, net, sample.matching, &score, &progress);
                outcome.Add(score);
                outcome.AddTables(net);
                outcome.AddLog(net.Logger());
                outcome.AddReports(progress);
                return outcome;
            },
            "EM, cancelled at report " + std::to_string(cancelAt));
    }
}

// Test and KFold (5 folds of seed 3) on the blanked records, each cancelled
// at the given report or (-1) not at all.
TEST(LearningThreads, ValidationGivesTheSameProbabilitiesCountsFoldsAndLog) {
    const BlankedSample sample(42);
    const int classNode = sample.matching[3].node;
    const auto run = [&](bool folds, int cancelAt) {
        ZUN_network net(sample.net);
        ZUN_dataset data(sample.blanked);
        ZUN_validator validator(data, net, sample.matching);
        EXPECT_EQ(validator.AddClassNode(classNode), 0);
        ZUN_em em;
        em.SetUniformizeParameters(true);
        CountingProgress progress(cancelAt);
        Outcome outcome;
        outcome.status = folds ? validator.KFold(em, 5, 3, &progress) : validator.Test(&progress);
        for (int r = 0; r < validator.GetRecordCount(); ++r) {
            std::vector<double> p;
            validator.GetProbabilities(classNode, r, p);
            for (const double x : p) outcome.Add(x);
            outcome.Add(validator.GetRecordFold(r));
        }
        std::vector<std::vector<int>> matrix;
        validator.GetConfusionMatrix(classNode, matrix);
        for (const auto& row : matrix)
            for (const int count : row) outcome.Add(count);
        outcome.AddLog(net.Logger());
        outcome.AddReports(progress);
        return outcome;
    };
    const std::pair<bool, int> runs[] = {{false, -1}, {true, -1}, {false, 400}, {true, 30000}};
    for (const std::pair<bool, int>& r : runs) {
        ExpectSameAtOneAndFourThreads([&] { return run(r.first, r.second); },
                                      std::string(r.first ? "KFold" : "Test") + ", cancelled at report " +
                                          std::to_string(r.second));
    }
}

TEST(LearningThreads, BayesianSearchKeepsTheRestartsOfOneThread) {
    const ZUN_dataset data = velom_test::SampleRandomNetwork(43, 12, 1500).data;
    struct Case {
        const char* name;
        bool greedy;
        bool tiers;
        int cancelAt;
        int timeLimit;
    };
    const Case cases[] = {{"plain", false, false, -1, 0},
                          {"greedy thick thinning", true, false, -1, 0},
                          {"tiers", false, true, -1, 0},
                          {"cancelled at restart 5", false, false, 6, 0},
                          {"time limit of 4 s", false, false, -1, 4}};
    for (const Case& c : cases) {
        ExpectSameAtOneAndFourThreads(
            [&] {
                ZUN_bayesianSearch options;
                options.iterationCount = 12;
                options.randSeed = 7;
                options.greedyThickThinning = c.greedy;
                if (c.tiers)
                    for (int v = 0; v < 12; ++v) options.bkKnowledge.tierEntries.push_back({v, v % 3});
                options.maxSearchTime = c.timeLimit;
                options.clock = velom_test::SteppingClock;
                velom_test::steppingTime = 0;
                ZUN_network net;
                CountingProgress progress(c.cancelAt);
                double score = 0.0;
                int best = -1;
                Outcome outcome;
                outcome.status = ZUN_bs::Learn(options, data, net, &progress, &score, &best, nullptr);
                outcome.Add(score);
                outcome.Add(best);
                for (const std::uint32_t parents : velom_test::LearnedMasks(net)) outcome.Add(parents);
                outcome.AddTables(net);
                outcome.AddReports(progress);
                return outcome;
            },
            std::string("Bayesian Search, ") + c.name);
    }
}

}  // namespace
