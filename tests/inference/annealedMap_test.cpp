// The annealed MAP and MPE search against the enumeration oracle on small
// random networks, its determinism under a seed, and how the tuning block
// steers the number of node visits and the progress callback stops them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/status.h"
#include "inference/annealedMapSolver.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using velom_test::OracleEvidence;
using Pairs = std::vector<std::pair<int, int>>;

// A generous search for networks of a handful of nodes.
ZUN_annealedMapTuning ThoroughTuning() {
    ZUN_annealedMapTuning tuning;
    tuning.numCycle = 4;
    tuning.iReheatSteps = 5;
    tuning.iStopSteps = 30;
    return tuning;
}

class UpdateCounter : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++count; }
    int count = 0;
};

// Counts the reports and what they carry; answers false at report refuseAt
// (never when refuseAt is 0).
class RefusingProgress : public ZUN_progress {
public:
    explicit RefusingProgress(int refuseAt) : refuseAt_(refuseAt) {}
    bool Report(const char* text, double percentage) override {
        ++calls;
        if (text != nullptr) ++withText;
        if (percentage != -1.0) ++withPercentage;
        return calls != refuseAt_;
    }
    int calls = 0;
    int withText = 0;
    int withPercentage = 0;

private:
    int refuseAt_;
};

// MPE on 6- and 7-node networks with 1 to 3 observations (seeds 1 .. 40), and
// MAP of two or three unobserved nodes on 7-node networks (seeds 501 .. 540,
// evidence seeds 701 .. 740) with the rest summed out. Near ties, which the
// search's tolerance could decide either way, are left out.
TEST(AnnealedMapTest, MatchesOracleOnRandomNetworks) {
    for (const bool map : {false, true}) {
        int compared = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(::testing::Message() << (map ? "MAP" : "MPE") << " seed " << seed);
            ZUN_network net;
            velom_test::RandomNetworkOptions options;
            options.nodeCount = map ? 7 : 6 + static_cast<int>(seed % 2);
            options.maxStates = 4;
            const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, map ? seed + 500 : seed);
            const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
            velom_test::RandomEvidenceOptions kinds;
            kinds.observed = map ? static_cast<int>(seed % 2) : 1 + static_cast<int>(seed % 3);
            const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, kinds, seed + (map ? 700 : 100));
            ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
            std::vector<int> mapNodes;
            for (size_t i = seed % 2; map && i < handles.size() && mapNodes.size() < 3 + seed % 2; ++i)
                if (evidence.states.count(handles[i]) == 0) mapNodes.push_back(handles[i]);
            const velom_test::OracleAssignment expected = map ? oracle.Map(mapNodes, evidence) : oracle.Mpe(evidence);
            const double pe = oracle.ProbabilityOfEvidence(evidence);
            if (expected.runnerUpProbability > 0.999 * expected.probability) continue;
            ++compared;
            const int searchSeed = static_cast<int>(seed) + (map ? 0 : 3);
            Pairs assignment;
            double first = -1.0, second = -1.0;
            ASSERT_EQ(ZUN_OK, map ? net.AnnealedMAP(mapNodes, assignment, first, second, ThoroughTuning(), searchSeed)
                                  : net.AnnealedMPE(assignment, first, second, ThoroughTuning(), searchSeed));
            // Observed nodes are not searched, the pairs come sorted, and the caller's evidence stays.
            EXPECT_EQ(expected.states, (std::map<int, int>(assignment.begin(), assignment.end())));
            EXPECT_TRUE(std::is_sorted(assignment.begin(), assignment.end()));
            EXPECT_NEAR(expected.probability / pe, first, 1e-9 * first);
            EXPECT_NEAR(pe, second, 1e-9 * pe);
            EXPECT_EQ(evidence, velom_test::EvidenceFromNetwork(net));
        }
        EXPECT_GE(compared, 30);
    }
}

// The score the search reports is the probability of the assignment it
// reports, whatever the tuning, also with deterministic rows (where single-node
// moves need not reach the optimum), and a seed repeats the search exactly,
// also on a second call of the same solver.
TEST(AnnealedMapTest, SeedRepeatsTheSearchAndScoresMatchAssignments) {
    // A short search, which need not find the optimum.
    ZUN_annealedMapTuning quick;
    quick.iReheatSteps = 1;
    quick.iStopSteps = 1;
    quick.speed = 0.5;
    for (const auto& [deterministicShare, networkSeed] :
         {std::pair<double, std::uint64_t>{0.0, 42}, {0.4, 43}, {0.4, 44}}) {
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 7;
        options.deterministicShare = deterministicShare;
        velom_test::BuildRandomNetwork(net, options, networkSeed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, {}, networkSeed + 1);
        const Pairs pairs(evidence.states.begin(), evidence.states.end());
        const double pe = oracle.ProbabilityOfEvidence(evidence);
        std::vector<int> searchNodes;
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
            if (evidence.states.count(h) == 0) searchNodes.push_back(h);
        for (const ZUN_annealedMapTuning& tuning : {quick, ThoroughTuning()}) {
            for (std::uint32_t seed : {1u, 77u, 123456u}) {
                SCOPED_TRACE(::testing::Message() << "network " << networkSeed << " seed " << seed);
                std::vector<int> outcomes[3];
                double first[3], second[3];
                ZUN_annealedMapSolver solver(seed);
                for (int run = 0; run < 3; ++run) {
                    ZUN_network working(net);
                    ZUN_annealedMapSolver fresh(seed);
                    ASSERT_EQ(ZUN_OK,
                              (run == 1 ? fresh : solver)
                                  .Solve(working, searchNodes, pairs, tuning, outcomes[run], first[run], second[run]));
                }
                for (int run = 1; run < 3; ++run) {
                    EXPECT_EQ(outcomes[0], outcomes[run]);
                    EXPECT_EQ(first[0], first[run]);
                    EXPECT_EQ(second[0], second[run]);
                }
                ASSERT_EQ(searchNodes.size(), outcomes[0].size());
                std::map<int, int> full(evidence.states);
                for (size_t i = 0; i < searchNodes.size(); ++i) full[searchNodes[i]] = outcomes[0][i];
                EXPECT_GT(first[0], 0.0);
                EXPECT_NEAR(oracle.JointProbability(full) / pe, first[0], 1e-9 * first[0]);
                EXPECT_NEAR(pe, second[0], 1e-9 * pe);
            }
        }
    }
}

// With one MAP node the greedy start is already the best assignment, so no
// temperature step improves it and the search runs iStopSteps + 1 steps of
// numCycle visits, each visit one belief update.
TEST(AnnealedMapTest, TuningSetsTheNumberOfVisits) {
    // A -> B with P(A) = (0.6, 0.4), P(B | a0) = (0.5, 0.5), P(B | a1) = (0.9, 0.1):
    // the MAP of A alone is a0 (0.6 against 0.4).
    ZUN_network net;
    jointree_test::BuildCptNetwork(net, {2, 2}, {{}, {0}});
    ASSERT_EQ(0, net.GetNode(0)->GetDefinition()->SetDefinition(std::vector<double>{0.6, 0.4}));
    ASSERT_EQ(0, net.GetNode(1)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5, 0.9, 0.1}));
    auto updatesFor = [&net](int numCycle, int iReheatSteps, int iStopSteps) {
        ZUN_network working(net);
        UpdateCounter counter;
        working.SetUpdateListener(&counter);
        ZUN_annealedMapTuning tuning;
        tuning.numCycle = numCycle;
        tuning.iReheatSteps = iReheatSteps;
        tuning.iStopSteps = iStopSteps;
        ZUN_annealedMapSolver solver(3);
        std::vector<int> outcomes;
        double first = 0.0, second = 0.0;
        EXPECT_EQ(ZUN_OK, solver.Solve(working, {0}, {}, tuning, outcomes, first, second));
        working.SetUpdateListener(nullptr);
        return counter.count;
    };
    // iStopSteps = iReheatSteps = 1: two temperature steps, reheating after each.
    const int base = updatesFor(1, 1, 1);
    EXPECT_EQ(2 * 3 - 2, updatesFor(3, 1, 1) - base);  // 3 x 2 visits against 2
    EXPECT_EQ(2 * 5 - 2, updatesFor(2, 2, 4) - base);  // 2 x 5 visits
    EXPECT_EQ(21 - 2, updatesFor(1, 10, 20) - base);   // the defaults' 21 steps
    // Set-up (entropy pass, greedy start, probability of evidence) plus the visits.
    EXPECT_GE(base, 2 + 2);
}

// The progress callback is asked before every node visit: one that refuses at
// its k-th report stops the search there with ZUN_CANCELLED, leaving the
// assignment and the first score as they were and the second score the
// probability of the evidence; one that never refuses changes nothing.
TEST(AnnealedMapTest, ProgressCallbackCancelsBeforeANodeVisit) {
    // B <- A -> C with P(A) = (0.6, 0.4), P(B | A) = (0.5, 0.5 | 0.9, 0.1),
    // P(C | A) = (0.8, 0.2 | 0.3, 0.7), B observed in b1:
    // P(b1) = 0.6 x 0.5 + 0.4 x 0.1 = 0.34. The MPE over A, C is (a0, c0) at
    // 0.24 / 0.34 (against 0.06, 0.028 and 0.012 over 0.34); the MAP of C is
    // c0 at (0.24 + 0.012) / 0.34. The greedy start is that optimum in both, so
    // no step improves and the loop runs iStopSteps + 1 temperature steps.
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(jointree_test::BuildCptNetwork(
        net, {2, 2, 2}, {{}, {0}, {0}}, {{0.6, 0.4}, {0.5, 0.5, 0.9, 0.1}, {0.8, 0.2, 0.3, 0.7}}));
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    const double pe = 0.34;
    ZUN_annealedMapTuning tuning;
    tuning.numCycle = 2;
    tuning.iReheatSteps = 2;
    tuning.iStopSteps = 3;
    constexpr int kSteps = 3 + 1;
    constexpr int kSeed = 11;

    struct Row {
        bool map;
        int refuseAt;  // 0: never
    };
    // MPE visits 2 nodes x 2 cycles x 4 steps = 16 times, MAP 1 x 2 x 4 = 8.
    for (const Row row : {Row{false, 1}, Row{false, 2}, Row{false, 9}, Row{false, 16}, Row{false, 0},
                          Row{true, 1}, Row{true, 5}, Row{true, 8}, Row{true, 0}}) {
        SCOPED_TRACE(::testing::Message() << (row.map ? "MAP" : "MPE") << " refusing at " << row.refuseAt);
        const std::vector<int> mapNodes{2};
        const int visits = (row.map ? 1 : 2) * tuning.numCycle * kSteps;
        const Pairs expected = row.map ? Pairs{{2, 0}} : Pairs{{0, 0}, {2, 0}};
        const double expectedScore = (row.map ? 0.252 : 0.24) / pe;
        auto search = [&](Pairs& assignment, double& first, double& second, ZUN_progress* progress) {
            return row.map ? net.AnnealedMAP(mapNodes, assignment, first, second, tuning, kSeed, progress)
                           : net.AnnealedMPE(assignment, first, second, tuning, kSeed, progress);
        };

        RefusingProgress progress(row.refuseAt);
        const Pairs untouched{{7, 7}};
        Pairs assignment = untouched;
        double first = -5.0, second = -5.0;
        const int status = search(assignment, first, second, &progress);
        EXPECT_EQ(0, progress.withText);
        EXPECT_EQ(0, progress.withPercentage);
        EXPECT_NEAR(pe, second, 1e-12);
        EXPECT_EQ(OracleEvidence(std::map<int, int>{{1, 1}}), velom_test::EvidenceFromNetwork(net));
        if (row.refuseAt != 0) {
            EXPECT_EQ(ZUN_CANCELLED, status);
            EXPECT_EQ(row.refuseAt, progress.calls);
            EXPECT_EQ(untouched, assignment);
            EXPECT_EQ(-5.0, first);
            continue;
        }
        ASSERT_EQ(ZUN_OK, status);
        EXPECT_EQ(visits, progress.calls);
        EXPECT_EQ(expected, assignment);
        EXPECT_NEAR(expectedScore, first, 1e-12);
        Pairs plainAssignment;
        double plainFirst = 0.0, plainSecond = 0.0;
        ASSERT_EQ(ZUN_OK, search(plainAssignment, plainFirst, plainSecond, nullptr));
        EXPECT_EQ(plainAssignment, assignment);
        EXPECT_EQ(plainFirst, first);
        EXPECT_EQ(plainSecond, second);
    }
}

}  // namespace
