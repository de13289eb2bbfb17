// Ranking of the unperformed observations: every record field and every
// result-data double against the ranking computed from the joint oracle on
// generated diagnostic networks, for each code, and the cases a comparison
// cannot reach.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decision/diagNetwork.h"
#include "decision/diagSession.h"
#include "diag_ranking_oracle.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/random_diagnosis.h"
#include "support/sanitizer_scale.h"

using namespace decision_test;

namespace {

// Pursues the faults at the given indices and returns the request that
// names them to the oracle.
RankingRequest Pursue(ZUN_diagNetwork& diagnosis, const ZUN_intArray& pursued, double alpha, bool dSep, int code) {
    RankingRequest request{velom_test::ToVector(diagnosis.GetUnperformed()), {}, code, dSep, alpha};
    diagnosis.SetDSep(dSep);
    EXPECT_EQ(0, diagnosis.SetPursuedFaults(pursued));
    for (int index : pursued) request.pursued.push_back(diagnosis.GetFaults()[static_cast<std::size_t>(index)]);
    return request;
}

}  // namespace

// One pursued fault under each single-fault code, and several on one node
// (always code 512), with and without d-separation.
TEST(DiagRanking, SingleFaultCodesAgainstTheJoint) {
    int ranked = 0, excluded[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const velom_test::RandomDiagnosis made = velom_test::BuildRandomDiagnosticNetwork(net, {}, seed);
        ZUN_diagNetwork diagnosis(net);
        const auto& faults = diagnosis.GetFaults();
        const int first = static_cast<int>(seed % faults.size());
        // Every pursued outcome of the first fault's node when seed % 4 == 3.
        ZUN_intArray pursued;
        for (int i = 0; i < static_cast<int>(faults.size()); ++i)
            if (i == first || (seed % 4 == 3 && faults[static_cast<std::size_t>(i)].first == faults[first].first))
                pursued.Add(i);
        RankingRequest request = Pursue(diagnosis, pursued, made.alpha, seed % 2 == 0, 512);
        const std::vector<int> codes = pursued.GetSize() > 1 ? std::vector<int>{512} : std::vector<int>{512, 1024, 2048};
        for (int code : codes) {
            SCOPED_TRACE("code " + std::to_string(code));
            if (pursued.GetSize() == 1) {
                ASSERT_EQ(0, diagnosis.SetSingleFaultAlgorithm(code));
            } else {
                ASSERT_EQ(0, diagnosis.SetMultiFaultAlgorithm(260));  // ignored on one node
            }
            request.code = code;
            ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
            const ExpectedRanking expected = ExpectedSingleFaultRanking(net, request);
            ExpectRanking(expected, diagnosis);
            for (const ZUN_diagObservationRecord& record : expected.records)
                ++(record.node >= 0 ? ranked : excluded[-record.node - 1]);
        }
    }
    EXPECT_GE(ranked, 450);
    EXPECT_GE(excluded[0], 50);  // cost not available
    EXPECT_GE(excluded[1], 50);  // d-separated
}

namespace {

// Fault (two outcomes, 1 the fault) -> Test (three outcomes, the last
// impossible): a positive test raises the fault from 0.5 to 0.8.
struct TwoNodeDiagnosis {
    explicit TwoNodeDiagnosis(const std::vector<double>& prior = {0.5, 0.5})
        : fault(AddFaultNode(net, "Fault", 2, prior, {1})),
          test(AddObservation(net, "Test", {fault}, 3, {0.2, 0.8, 0.0, 0.8, 0.2, 0.0})) {}
    ZUN_network net;
    int fault, test;
};

}  // namespace

TEST(DiagRanking, ScoresAndEdgeCases) {
    // Code 2048: the largest change is 0.3; alpha 1 and cost 0.5 give -0.2,
    // a negative cost counts as 0.
    const struct {
        double cost, alpha, strength, cost_after;
    } rows[] = {{0.5, 1.0, -0.2, 0.5}, {-1.0, 1.0, 0.3, 0.0}, {0.5, 0.0, 0.3, 0.5}, {0.0, 2.0, 0.3, 0.0}};
    for (const auto& row : rows) {
        TwoNodeDiagnosis built;
        built.net.GetNode(built.test)->SetCost(std::vector<double>{row.cost});
        ZUN_diagNetwork diagnosis(built.net);
        ASSERT_EQ(0, diagnosis.SetAlphaValues(row.alpha, 10));
        ASSERT_EQ(0, diagnosis.SetPursuedFault(0));
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        ASSERT_EQ(1u, diagnosis.GetResults().size());
        const ZUN_diagObservationRecord& record = diagnosis.GetResults()[0];
        EXPECT_NEAR(row.strength, record.strength, 1e-12) << row.cost;
        EXPECT_EQ(row.cost_after, record.cost);
        EXPECT_EQ(-1.0, record.gain);
        // The impossible outcome: probability 0, its change the last pursued one's.
        EXPECT_EQ(0.0, diagnosis.GetResultData()[2]);
    }
    // Code 512: the impossible outcome adds exactly nothing; a certain fault
    // leaves nothing to learn, so the score is minus the weighted cost.
    for (const auto& [prior, strength] : std::vector<std::pair<std::vector<double>, double>>{
             {{0.5, 0.5}, 1.0 - (-(0.8 * std::log2(0.8) + 0.2 * std::log2(0.2)))}, {{0.0, 1.0}, -0.5}}) {
        TwoNodeDiagnosis built(prior);
        built.net.GetNode(built.test)->SetCost(std::vector<double>{prior[0] == 0.0 ? 0.5 : 0.0});
        ZUN_diagNetwork diagnosis(built.net);
        ASSERT_EQ(0, diagnosis.SetSingleFaultAlgorithm(512));
        ASSERT_EQ(0, diagnosis.SetPursuedFault(0));
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        EXPECT_NEAR(strength, diagnosis.GetResults()[0].strength, 1e-12) << prior[0];
    }
}

// Pursued faults on two or three nodes (a duplicate now and then) under
// every multi-fault code.
TEST(DiagRanking, MultiFaultCodesAgainstTheJoint) {
    const int codes[] = {257, 258, 259, 260, 261, 65, 129, 12, 20, 36, 10, 18, 34};
    int ranked = 0;
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(80)); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const velom_test::RandomDiagnosis made = velom_test::BuildRandomDiagnosticNetwork(net, {}, seed);
        if (made.targets.size() < 2) continue;
        for (int code : codes) {
            SCOPED_TRACE("code " + std::to_string(code));
            ZUN_diagNetwork diagnosis(net);  // fresh: trial costs as in the model
            const auto& faults = diagnosis.GetFaults();
            // One fault of each target node, the first one again when seed % 5 == 0.
            ZUN_intArray pursued;
            for (int target : made.targets) {
                for (int i = 0; i < static_cast<int>(faults.size()); ++i)
                    if (faults[static_cast<std::size_t>(i)].first == target && pursued.GetSize() < 3) {
                        pursued.Add(i);
                        break;
                    }
            }
            if (seed % 5 == 0) pursued.Add(pursued[0]);
            const RankingRequest request =
                Pursue(diagnosis, pursued, made.alpha, (seed + static_cast<std::uint64_t>(code)) % 3 == 0, code);
            ASSERT_EQ(0, diagnosis.SetMultiFaultAlgorithm(code));
            ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
            ExpectRanking(ExpectedMultiFaultRanking(net, request), diagnosis);
            ranked += static_cast<int>(diagnosis.GetResults().size());
        }
    }
    EXPECT_GE(ranked, velom_test::SweepCount(500));
}

// Independent fault roots, each with its fault at outcome 1, and a test that
// reveals all of them: every measure falls to its value for certain faults,
// so the strength is the prior measure's distance from it.
TEST(DiagRanking, MultiFaultMeasuresByHand) {
    const double h = [] {
        double sum = 0.0;
        for (double p : {0.02, 0.08, 0.18, 0.72}) sum -= p * std::log2(p);
        return sum;
    }();
    const struct {
        std::vector<double> faults;
        int code;
        double strength;
    } rows[] = {
        {{0.1, 0.2}, 10, h},              // selected 0.02, 0.08, 0.18; the rest 0.72
        {{0.5, 0.5}, 65, 1.0},            // M0 = -1, certain faults give 0
        {{0.5, 0.5}, 129, 1.0},           // t = 0.5
        {{0.75, 0.75, 0.75, 0.75}, 129, 1.0},  // t = 0.75
        {{0.1, 0.2}, 34, -(0.02 * std::log2(0.02) + 0.98 * std::log2(0.98))},
    };
    for (const auto& row : rows) {
        ZUN_network net;
        std::vector<int> roots;
        ZUN_intArray all;
        for (std::size_t i = 0; i < row.faults.size(); ++i) {
            all.Add(static_cast<int>(i));
            roots.push_back(AddFaultNode(net, "F" + std::to_string(i), 2, {1 - row.faults[i], row.faults[i]}, {1}));
        }
        const int states = 1 << row.faults.size();
        std::vector<double> reveal(static_cast<std::size_t>(states * states), 0.0);
        for (int r = 0; r < states; ++r) reveal[static_cast<std::size_t>(r * states + r)] = 1.0;
        AddObservation(net, "Test", roots, states, reveal);
        ZUN_diagNetwork diagnosis(net);
        ASSERT_EQ(0, diagnosis.SetPursuedFaults(all));
        ASSERT_EQ(0, diagnosis.SetMultiFaultAlgorithm(row.code));
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        ASSERT_EQ(1u, diagnosis.GetResults().size());
        EXPECT_NEAR(row.strength, diagnosis.GetResults()[0].strength, 1e-12) << row.code;
        EXPECT_EQ(-1.0, diagnosis.GetResults()[0].gain);
        EXPECT_TRUE(diagnosis.GetResultData().empty());
    }
}

namespace {

class UpdateCounter : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++updates; }
    int updates = 0;
};

}  // namespace

// The exact joint of m fault nodes costs 1 + sum over i < m of the products
// of the outcome counts of the first i entering nodes per evaluation: 3 for
// two binary nodes, 7 for three; a ranking evaluates it once without and
// once per outcome of the (binary) candidate.
TEST(DiagRanking, ExactJointUpdateCount) {
    for (const auto& [faults, perEvaluation] : std::vector<std::pair<int, int>>{{2, 3}, {3, 7}}) {
        ZUN_network net;
        ZUN_intArray pursued;
        const int test = AddObservation(net, "Test", {}, 2, {});
        for (int i = 0; i < faults; ++i) {
            EXPECT_EQ(0, net.AddArc(AddFaultNode(net, "F" + std::to_string(i), 2, {}, {1}), test));
            pursued.Add(i);
        }
        ZUN_diagNetwork diagnosis(net);
        ASSERT_EQ(0, diagnosis.SetPursuedFaults(pursued));
        ASSERT_EQ(0, diagnosis.SetMultiFaultAlgorithm(12));
        UpdateCounter counter;
        diagnosis.GetEngine()->TrialNetwork().SetUpdateListener(&counter);
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        EXPECT_EQ(perEvaluation * 3, counter.updates) << faults;
        diagnosis.GetEngine()->TrialNetwork().SetUpdateListener(nullptr);
    }
}
