// The diagnostic network: faults, pursued faults, observations performed and
// released, fault probabilities (with the d-separation pruning against an
// independent reachability) and every record field and result-data double of
// the rankings against the joint oracle on generated diagnostic networks, for
// each code, and the refusals and the cases a comparison cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "decision/diagNetwork.h"
#include "decision/diagSession.h"
#include "diag_ranking_oracle.h"
#include "defs/discDef.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_diagnosis.h"
#include "support/random_networks.h"
#include "support/sanitizer_scale.h"

using namespace decision_test;
using velom_test::ToVector;

namespace {

using Fault = std::pair<int, int>;

// The faults FindFaultsInRange lists against the oracle's probabilities p:
// those in [low, high] (strict: in (0, 1)), the most likely first, then by
// node and outcome.
void ExpectFaultsInRange(ZUN_diagNetwork& diagnosis, const std::vector<double>& p, double low, double high,
                         bool strict) {
    std::vector<ZUN_diagFaultInRange> found;
    ASSERT_EQ(0, strict ? diagnosis.FindFaultsInRange(found, true) : diagnosis.FindFaultsInRange(found, low, high));
    const std::vector<Fault>& faults = diagnosis.GetFaults();
    std::vector<int> expected;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (strict ? p[i] > low && p[i] < high : p[i] >= low && p[i] <= high) expected.push_back(static_cast<int>(i));
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return p[a] != p[b] ? p[a] > p[b] : faults[a] < faults[b];
    });
    ASSERT_EQ(expected.size(), found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Fault& fault = faults[static_cast<std::size_t>(expected[k])];
        EXPECT_EQ((std::vector<int>{expected[k], fault.first, fault.second}),
                  (std::vector<int>{found[k].index, found[k].node, found[k].outcome}))
            << k;
        EXPECT_NEAR(p[static_cast<std::size_t>(expected[k])], found[k].probability, 1e-10) << k;
    }
}

// Pursues the faults at the given indices and returns the request that
// names them to the oracle.
RankingRequest Pursue(ZUN_diagNetwork& diagnosis, const ZUN_intArray& pursued, double alpha, bool dSep, int code) {
    RankingRequest request{velom_test::ToVector(diagnosis.GetUnperformed()), {}, code, dSep, alpha};
    diagnosis.SetDSep(dSep);
    EXPECT_EQ(0, diagnosis.SetPursuedFaults(pursued));
    for (int index : pursued) request.pursued.push_back(diagnosis.GetFaults()[static_cast<std::size_t>(index)]);
    return request;
}

class UpdateCounter : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++updates; }
    int updates = 0;
};

}  // namespace

// Fault probabilities, then the ranking of one pursued fault under each
// single-fault code, or of every fault of its node (always code 512), with and
// without d-separation.
TEST(DiagNetwork, GeneratedNetworksFaultProbabilitiesAgainstTheJoint) {
    int compared = 0, ranked = 0, excluded[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const velom_test::RandomDiagnosis made = velom_test::BuildRandomDiagnosticNetwork(net, {}, seed);
        ZUN_diagNetwork diagnosis(net);
        const std::vector<Fault> faults = ExpectedFaults(net);
        ASSERT_EQ(faults, diagnosis.GetFaults());
        // Default outcomes are evidence now; the ranked observations without
        // evidence are unperformed, in handle order.
        std::vector<int> unperformed;
        for (int h : made.observations) {
            const ZUN_node& node = *net.GetNode(h);
            const int defaultOutcome = dynamic_cast<const ZUN_discDef&>(*node.GetDefinition()).GetDefaultOutcome();
            EXPECT_EQ(defaultOutcome >= 0 ? defaultOutcome : -2, node.GetValue()->GetEvidence());
            if (defaultOutcome < 0 && node.IsRanked()) unperformed.push_back(h);
        }
        std::sort(unperformed.begin(), unperformed.end());
        EXPECT_EQ(unperformed, ToVector(diagnosis.GetUnperformed()));

        // An observation made when there is one to make (its sampled state).
        velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        if (!unperformed.empty()) {
            const velom_test::OracleEvidence sample =
                velom_test::PickRandomEvidence(oracle, {static_cast<int>(oracle.Nodes().size()), 0, 0}, seed);
            const int h = unperformed[seed % unperformed.size()];
            ASSERT_EQ(0, diagnosis.InstantiateObservation(h, sample.states.at(h)));
        }
        const velom_test::OracleEvidence evidence = velom_test::EvidenceFromNetwork(net);
        if (oracle.ProbabilityOfEvidence(evidence) <= 0.0) continue;
        std::vector<double> p;
        for (const Fault& fault : faults) p.push_back(oracle.Marginal(fault.first, evidence)[fault.second]);

        for (bool dSep : {false, true}) {
            diagnosis.SetDSep(dSep);
            ASSERT_EQ(0, diagnosis.UpdateFaultBeliefs());
            // With d-separation, only faults with an observation made below them.
            bool anyObserved = false;
            for (int h : made.observations) anyObserved |= net.GetNode(h)->GetValue()->HasEvidenceOrPropagated();
            for (std::size_t i = 0; i < faults.size(); ++i) {
                bool reached = !dSep || !anyObserved;
                const std::vector<int> below = Descendants(net, faults[i].first);
                for (int h : made.observations)
                    reached |= net.GetNode(h)->GetValue()->HasEvidenceOrPropagated() &&
                               std::find(below.begin(), below.end(), h) != below.end();
                double probability = -1.0;
                const int status = diagnosis.GetFaultProbability(static_cast<int>(i), probability);
                EXPECT_EQ(reached ? 0 : ZUN_INVALID_VALUE, status) << i << " dsep " << dSep;
                if (reached) {
                    EXPECT_NEAR(p[i], probability, 1e-10) << i;
                }
                ++compared;
            }
        }
        diagnosis.SetDSep(false);
        ASSERT_EQ(0, diagnosis.UpdateFaultBeliefs());
        if (p.size() < 2 || TopGap(p) > 1e-12) {
            EXPECT_EQ(std::max_element(p.begin(), p.end()) - p.begin(), diagnosis.FindMostLikelyFault());
        }
        ExpectFaultsInRange(diagnosis, p, 0.0, 1.0, true);
        ExpectFaultsInRange(diagnosis, p, 0.2, 0.7, false);

        const int first = static_cast<int>(seed % faults.size());
        ZUN_intArray pursued;
        for (int i = 0; i < static_cast<int>(faults.size()); ++i)
            if (i == first || (seed % 4 == 3 && faults[static_cast<std::size_t>(i)].first == faults[first].first))
                pursued.Add(i);
        RankingRequest request = Pursue(diagnosis, pursued, made.alpha, seed % 2 == 0, 512);
        for (int code : pursued.GetSize() > 1 ? std::vector<int>{512} : std::vector<int>{512, 1024, 2048}) {
            SCOPED_TRACE("code " + std::to_string(code));
            // The multi-fault code is ignored on one node.
            ASSERT_EQ(0, pursued.GetSize() > 1 ? diagnosis.SetMultiFaultAlgorithm(260)
                                               : diagnosis.SetSingleFaultAlgorithm(code));
            request.code = code;
            ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
            const ExpectedRanking expected = ExpectedSingleFaultRanking(net, request);
            ExpectRanking(expected, diagnosis);
            for (const ZUN_diagObservationRecord& record : expected.records)
                ++(record.node >= 0 ? ranked : excluded[-record.node - 1]);
        }
    }
    EXPECT_GE(compared, 500);
    EXPECT_GE(ranked, 400);
    EXPECT_GE(excluded[0], 50);  // cost not available
    EXPECT_GE(excluded[1], 50);  // d-separated
}

TEST(DiagNetwork, OperationsAndRefusals) {
    // Fault -> Light (ranked observation), Fault -> Noise (mandatory, unranked).
    ZUN_network net;
    const int fault = AddDiagNode(net, "Fault", {}, 3, {0.5, 0.3, 0.2}, {1, 2});
    const int light = AddDiagNode(net, "Light", {fault}, 2, {});
    const int noise = AddDiagNode(net, "Noise", {fault}, 2, {}, {}, false);
    net.GetNode(noise)->SetMandatory(1);
    auto& faultDef = dynamic_cast<ZUN_discDef&>(*net.GetNode(fault)->GetDefinition());
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    {
        ZUN_diagNetwork diagnosis(net);
        EXPECT_FALSE(net.IsAutoUpdate());
        EXPECT_EQ((std::vector<Fault>{{fault, 1}, {fault, 2}}), diagnosis.GetFaults());
        EXPECT_EQ((std::vector<int>{light}), ToVector(diagnosis.GetUnperformed()));
        ASSERT_EQ(0, diagnosis.UpdateFaultBeliefs());
        const struct {
            const char* what;
            int status, expected;
        } rows[] = {
            {"most likely", diagnosis.FindMostLikelyFault(), 0},
            {"find", diagnosis.FindFault(fault, 2), 1},
            {"find absent", diagnosis.FindFault(fault, 0), ZUN_OUT_OF_RANGE},
            {"single code", diagnosis.SetSingleFaultAlgorithm(1024), 0},
            {"bad single code", diagnosis.SetSingleFaultAlgorithm(257), ZUN_OUT_OF_RANGE},
            {"bad multi code", diagnosis.SetMultiFaultAlgorithm(11), ZUN_OUT_OF_RANGE},
            {"nothing pursued", diagnosis.GetPursuedFault(), ZUN_OUT_OF_RANGE},
            {"pursue bad", diagnosis.SetPursuedFault(2), ZUN_OUT_OF_RANGE},
            {"pursue", diagnosis.SetPursuedFault(0), 0},
            {"pursued", diagnosis.GetPursuedFault(), 0},
            {"add again", diagnosis.AddPursuedFault(0), ZUN_OUT_OF_RANGE},
            {"add", diagnosis.AddPursuedFault(1), 0},
            {"two pursued", diagnosis.GetPursuedFault(), ZUN_OUT_OF_RANGE},
            {"remove unpursued bad", diagnosis.RemovePursuedFault(5), ZUN_OUT_OF_RANGE},
            {"remove", diagnosis.RemovePursuedFault(0), 0},
            {"remove again", diagnosis.RemovePursuedFault(0), ZUN_OUT_OF_RANGE},
            {"set empty", diagnosis.SetPursuedFaults(ZUN_intArray()), ZUN_OUT_OF_RANGE},
            {"set bad", diagnosis.SetPursuedFaults(velom_test::ToIntArray({0, 2})), ZUN_OUT_OF_RANGE},
            {"set duplicates", diagnosis.SetPursuedFaults(velom_test::ToIntArray({1, 0, 1})), 0},
            {"mandatory missing", diagnosis.UpdateTestStrengths(), ZUN_OUT_OF_RANGE},
            {"mandatories", diagnosis.MandatoriesInstantiated(), 0},
            {"equation value form", diagnosis.InstantiateObservation(noise, 1.5), ZUN_WRONG_NODE_TYPE},
            {"bad outcome", diagnosis.InstantiateObservation(noise, 7), ZUN_OUT_OF_RANGE},
            {"mandatory made", diagnosis.InstantiateObservation(noise, 1), 0},
            {"mandatories now", diagnosis.MandatoriesInstantiated(), 1},
        };
        for (const auto& row : rows) EXPECT_EQ(row.expected, row.status) << row.what;
        EXPECT_EQ(1024, diagnosis.GetSingleFaultAlgorithm());
        EXPECT_EQ(257, diagnosis.GetMultiFaultAlgorithm());
        EXPECT_EQ((std::vector<int>{1, 0, 1}), ToVector(diagnosis.GetPursuedFaults()));
        double p = 0.0;
        EXPECT_EQ(ZUN_OUT_OF_RANGE, diagnosis.GetFaultProbability(2, p));

        // Performing and releasing the ranked observation; propagated evidence is refused.
        ASSERT_EQ(0, diagnosis.InstantiateObservation(light, 0));
        EXPECT_EQ(0, diagnosis.GetUnperformed().GetSize());
        ASSERT_EQ(0, diagnosis.ReleaseObservation(light));
        ASSERT_EQ(0, diagnosis.ReleaseObservation(noise));  // unranked: not listed
        EXPECT_EQ((std::vector<int>{light}), ToVector(diagnosis.GetUnperformed()));
        ASSERT_EQ(0, net.GetNode(light)->GetValue()->SetPropagatedEvidence(1));
        EXPECT_EQ(ZUN_INVALID_VALUE, diagnosis.InstantiateObservation(light, 1));

        // Restart clears the evidence and keeps the pursued list.
        ASSERT_EQ(0, diagnosis.Restart());
        EXPECT_FALSE(net.GetNode(light)->GetValue()->HasEvidenceOrPropagated());
        EXPECT_EQ((std::vector<int>{1, 0, 1}), ToVector(diagnosis.GetPursuedFaults()));
        EXPECT_EQ((std::vector<int>{light}), ToVector(diagnosis.GetUnperformed()));

        // A fault list rebuilt shorter: the pursued index beyond it is refused
        // at ranking; a node added to the model since construction (unknown to
        // the working copies) is passed over.
        ASSERT_EQ(0, diagnosis.SetPursuedFault(1));
        ASSERT_EQ(0, faultDef.SetFaultOutcome(2, false));
        ASSERT_EQ(0, diagnosis.Restart());
        ASSERT_EQ(0, diagnosis.InstantiateObservation(noise, 0));
        EXPECT_EQ(1u, diagnosis.GetFaults().size());
        EXPECT_EQ(ZUN_OUT_OF_RANGE, diagnosis.UpdateTestStrengths());
        EXPECT_STREQ("Pursued fault 1 is not in the fault list", net.Logger().GetLastErrorMessage());
        const int extra = net.AddNode(ZUN_CPT, "Extra");
        ASSERT_EQ(0, net.GetNode(extra)->GetValue()->SetEvidence(1));
        ASSERT_EQ(0, diagnosis.SetPursuedFault(0));
        EXPECT_EQ(0, diagnosis.UpdateTestStrengths());
        EXPECT_EQ(1u, diagnosis.GetResults().size());

        // Alpha properties are created with their default text.
        EXPECT_EQ(1.0, diagnosis.GetAlphaValue());
        EXPECT_STREQ("1", net.Properties().GetPropertyValue(net.Properties().FindProperty("DIAG_alphaValue")));
        EXPECT_EQ(10.0, diagnosis.GetMaxAlphaValue());
        ASSERT_EQ(0, diagnosis.SetAlphaValues(0.25, 4));
        EXPECT_STREQ("4", net.Properties().GetPropertyValue(net.Properties().FindProperty("DIAG_maxAlphaValue")));
    }
    EXPECT_TRUE(net.IsAutoUpdate());

    // Without faults nothing can be pursued.
    ZUN_network plain;
    plain.AddNode(ZUN_CPT, "A");
    ZUN_diagNetwork none(plain);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, none.FindMostLikelyFault());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, none.SetPursuedFault(none.FindMostLikelyFault()));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, none.UpdateTestStrengths());
    EXPECT_EQ(1, none.MandatoriesInstantiated());
}

// Code 2048 (the default): the largest change is 0.3; alpha 1 and cost 0.5
// give -0.2, a negative cost counts as 0. Code 512: the impossible outcome
// adds exactly nothing; a certain fault leaves nothing to learn, so the score
// is minus the weighted cost.
TEST(DiagRanking, ScoresAndEdgeCases) {
    const double learnt = 1.0 + 0.8 * std::log2(0.8) + 0.2 * std::log2(0.2);
    const struct {
        int code;
        double fault, cost, alpha, strength, costAfter, gain;
    } rows[] = {{2048, 0.5, 0.5, 1.0, -0.2, 0.5, -1.0}, {2048, 0.5, -1.0, 1.0, 0.3, 0.0, -1.0},
                {2048, 0.5, 0.5, 0.0, 0.3, 0.5, -1.0},  {2048, 0.5, 0.0, 2.0, 0.3, 0.0, -1.0},
                {512, 0.5, 0.0, 1.0, learnt, 0.0, learnt}, {512, 1.0, 0.5, 1.0, -0.5, 0.5, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " cost " + std::to_string(row.cost));
        // Fault (1 the fault) -> Test (three outcomes, the last impossible): a
        // positive test raises a fault of 0.5 to 0.8.
        ZUN_network net;
        const int fault = AddDiagNode(net, "Fault", {}, 2, {1.0 - row.fault, row.fault}, {1});
        const int test = AddDiagNode(net, "Test", {fault}, 3, {0.2, 0.8, 0.0, 0.8, 0.2, 0.0});
        net.GetNode(test)->SetCost(std::vector<double>{row.cost});
        ZUN_diagNetwork diagnosis(net);
        ASSERT_EQ(0, diagnosis.SetAlphaValues(row.alpha, 10));
        if (row.code != 2048) {
            ASSERT_EQ(0, diagnosis.SetSingleFaultAlgorithm(row.code));
        }
        ASSERT_EQ(0, diagnosis.SetPursuedFault(0));
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        ASSERT_EQ(1u, diagnosis.GetResults().size());
        const ZUN_diagObservationRecord& record = diagnosis.GetResults()[0];
        EXPECT_NEAR(row.strength, record.strength, 1e-12);
        EXPECT_EQ(row.costAfter, record.cost);
        EXPECT_NEAR(row.gain, record.gain, 1e-12);
        // The impossible outcome: probability 0.
        EXPECT_EQ(0.0, diagnosis.GetResultData()[2]);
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
            for (int target : made.targets)
                for (int i = 0; i < static_cast<int>(faults.size()); ++i)
                    if (faults[static_cast<std::size_t>(i)].first == target && pursued.GetSize() < 3) {
                        pursued.Add(i);
                        break;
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

// The exact joint of m fault nodes costs 1 + sum over i < m of the products
// of the outcome counts of the first i entering nodes per evaluation: 3 for
// two binary nodes, 7 for three; a ranking evaluates it once without and
// once per outcome of the (binary) candidate.
TEST(DiagRanking, ExactJointUpdateCount) {
    for (const auto& [faults, perEvaluation] : std::vector<std::pair<int, int>>{{2, 3}, {3, 7}}) {
        ZUN_network net;
        ZUN_intArray pursued;
        const int test = AddDiagNode(net, "Test", {}, 2, {});
        for (int i = 0; i < faults; ++i) {
            EXPECT_EQ(0, net.AddArc(AddDiagNode(net, "F" + std::to_string(i), {}, 2, {}, {1}), test));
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
