// Learning on several threads gives the bits of learning on one: for the
// validator (and the EM of its folds) the probabilities, confusion counts,
// record folds and the log; for Bayesian Search the arcs, score, best restart
// and reports; a cancellation ends at the same report with the same state.
// Each run is made at 1 thread (the records or restarts one after the other
// on the calling thread) and at 4 threads inside one process, and everything
// is compared exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/validator.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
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

// A seeded random network of 12 nodes and 1,500 of its forward samples
// (more than 20 chunks of records); the matching pairs column i with the
// oracle's node i.
struct Sample {
    ZUN_network net;
    ZUN_dataset complete;
    ZUN_dataset blanked;  // a quarter of the cells missing, a few out of range
    std::vector<ZUN_dataMatch> matching;

    explicit Sample(std::uint64_t seed) {
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 12;
        velom_test::BuildRandomNetwork(net, options, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        const std::vector<std::vector<int>> records = velom_test::ForwardSample(oracle, 1500, seed + 1);
        std::vector<int> states;
        for (const velom_test::OracleNode& node : oracle.Nodes()) {
            matching.push_back({node.key, 0, static_cast<int>(states.size())});
            states.push_back(node.states);
        }
        complete = velom_test::DiscreteDataset(records, states);
        blanked = complete;
        velom_test::OracleRandom random(seed + 2);
        for (int r = 0; r < blanked.GetNumberOfRecords(); ++r)
            for (int v = 0; v < blanked.GetNumberOfVariables(); ++v)
                if (random.Chance(0.25)) blanked.SetIntValue(v, r, -1);
        // Cells no node has: EM logs them and goes on, the validator skips their records.
        for (const int r : {5, 300, 301, 1200}) blanked.SetIntValue(r % 12, r, 7);
    }
};

// Test and KFold (5 folds of seed 3) on the blanked records, each cancelled
// at the given report or (-1) not at all.
TEST(LearningThreads, ValidationGivesTheSameProbabilitiesCountsFoldsAndLog) {
    const Sample sample(42);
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
    for (const auto& [kFold, cancel] : {std::pair(false, -1), std::pair(true, -1), std::pair(false, 400),
                                        std::pair(true, 30000)}) {
        // A lambda may not capture a structured binding before C++20: copy them.
        const bool folds = kFold;
        const int cancelAt = cancel;
        ExpectSameAtOneAndFourThreads([&] { return run(folds, cancelAt); },
                                      std::string(folds ? "KFold" : "Test") + ", cancelled at report " +
                                          std::to_string(cancelAt));
    }
}

TEST(LearningThreads, BayesianSearchKeepsTheRestartsOfOneThread) {
    const Sample sample(43);
    struct Case {
        const char* name;
        bool greedy;
        bool tiers;
        int cancelAt;
        int timeLimit;
    };
    const Case cases[] = {{"plain", false, false, -1, 0},     {"greedy thick thinning", true, false, -1, 0},
                          {"tiers", false, true, -1, 0},      {"cancelled at restart 5", false, false, 6, 0},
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
                outcome.status = ZUN_bs::Learn(options, sample.complete, net, &progress, &score, &best, nullptr);
                outcome.Add(score);
                outcome.Add(best);
                outcome.Add(velom_test::ArcCount(net));
                for (int h = 0; h < net.GetNumberOfNodes(); ++h) {
                    const ZUN_intArray& parents = net.GetNode(h)->GetParents();
                    for (int k = 0; k < parents.GetSize(); ++k) outcome.Add(h * 100 + parents[k]);
                }
                outcome.AddTables(net);
                outcome.AddReports(progress);
                return outcome;
            },
            std::string("Bayesian Search, ") + c.name);
    }
}

}  // namespace
