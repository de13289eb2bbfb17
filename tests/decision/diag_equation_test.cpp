// Diagnosis of networks with equation nodes: fault probabilities, every
// ranking record field and result datum against the ranking oracle on a
// discretised model built by hand (each equation node a CPT over its
// intervals with the table its own discretisation gives, before any
// evidence), on generated hybrid diagnostic networks; and the cases a
// comparison cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/status.h"
#include "decision/diagNetwork.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "diag_ranking_oracle.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_hybrid_diagnosis.h"
#include "support/random_networks.h"

using namespace decision_test;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

using Fault = std::pair<int, int>;
using Tables = std::map<int, std::vector<double>>;

ZUN_equation* EquationOf(ZUN_network& net, int h) {
    ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition();
    return definition->GetType() == ZUN_EQUATION ? static_cast<ZUN_equation*>(definition) : nullptr;
}

// Each equation node's discretised table over all its parents.
Tables EquationTables(ZUN_network& net) {
    Tables tables;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (ZUN_equation* equation = EquationOf(net, h)) tables[h] = ValuesOf(*equation->GetDiscretizedDefinition());
    return tables;
}

// The intervals an equation fault stands for: below the nominal range, the
// intervals ending at or under its lower end; above it, those starting at or
// over its upper end (both ends finite, so all of them are fault intervals).
std::vector<int> FaultIntervals(ZUN_network& net, const Fault& fault) {
    const ZUN_equation& equation = *EquationOf(net, fault.first);
    std::vector<double> bounds;
    equation.GetIntervalBounds(bounds);
    double low = 0, high = 0;
    equation.GetNominalRange(low, high);
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        if (fault.second == -1 ? bounds[i + 1] <= low : bounds[i] >= high) out.push_back(static_cast<int>(i));
    return out;
}

// The CPT network the inner diagnosis should see: same handles, ids, arcs,
// diagnosis attributes, costs and evidence (continuous evidence as the state
// of its interval).
void BuildDiscretisedModel(ZUN_network& net, const Tables& tables, ZUN_network& model) {
    for (int h = 0; h <= net.GetLastNode(); ++h) {
        ASSERT_EQ(h, model.AddNode(ZUN_CPT, net.GetNode(h)->GetId()));
        const ZUN_equation* equation = EquationOf(net, h);
        const int states = equation != nullptr ? static_cast<int>(equation->GetDiscIntervals().size())
                                               : net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
        ASSERT_EQ(0, model.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states));
    }
    for (int h = 0; h <= net.GetLastNode(); ++h) {
        ZUN_node& node = *net.GetNode(h);
        ZUN_node& copy = *model.GetNode(h);
        for (int parent : node.GetParents()) ASSERT_EQ(0, model.AddArc(parent, h));
        for (int parent : node.GetCostParents()) ASSERT_EQ(0, model.AddArc(parent, h, ZUN_network::ARC_LAYER_COST));
        const auto table = tables.find(h);
        ASSERT_EQ(0, copy.GetDefinition()->SetDefinition(
                         table != tables.end() ? table->second : ValuesOf(*node.GetDefinition()->GetDefinition())));
        ASSERT_EQ(0, copy.SetDiagType(node.GetDiagType()));
        copy.SetRanked(node.IsRanked());
        copy.SetMandatory(node.IsMandatory());
        if (node.GetDiagType() == ZUN_DIAG_OBSERVATION) {
            ASSERT_EQ(0, copy.SetCost(ValuesOf(node.GetCost())));
        }
        const ZUN_nodeVal& value = *node.GetValue();
        if (!value.HasEvidenceOrPropagated()) continue;
        double x = 0;
        if (const ZUN_equation* equation = EquationOf(net, h)) {
            ASSERT_EQ(0, value.GetEvidence(x));
            ASSERT_EQ(0, copy.GetValue()->SetEvidence(equation->FindInterval(x)));
        } else {
            ASSERT_EQ(0, copy.GetValue()->SetEvidence(value.GetEvidence()));
        }
    }
}

int AddEquation(ZUN_network& net, const char* id, const std::string& text, int diagType) {
    const int h = net.AddNode(ZUN_EQUATION, id);
    EXPECT_EQ(0, EquationOf(net, h)->SetEquation(text, nullptr, nullptr)) << text;
    EXPECT_EQ(0, net.GetNode(h)->SetDiagType(diagType));
    return h;
}

std::vector<ZUN_discInterval> Intervals(const std::vector<double>& bounds) {
    std::vector<ZUN_discInterval> out;
    for (double b : bounds) out.push_back({"s" + std::to_string(out.size()), b});
    return out;
}

}  // namespace

TEST(DiagEquations, GeneratedHybridNetworksAgainstTheDiscretisedModel) {
    int ranked = 0, compared = 0, multiFault = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const velom_test::RandomHybridDiagnosis made = velom_test::BuildRandomHybridDiagnosticNetwork(net, seed);
        const Tables tables = EquationTables(net);
        ZUN_diagNetwork diagnosis(net);
        // A cost weight set after construction reaches the copy too.
        const double alpha = made.alpha + 0.5;
        ASSERT_EQ(0, diagnosis.SetAlphaValues(alpha, 10.0));

        const std::vector<Fault> faults = ExpectedFaults(net, made.equationTarget);
        ASSERT_EQ(faults, diagnosis.GetFaults());

        // Default values are evidence now; then one discrete observation and
        // one equation observation (on an interval bound now and then) are made.
        std::vector<int> unperformed, open[2];  // open[1]: the equation observations
        for (int h : made.observations) {
            const ZUN_node& node = *net.GetNode(h);
            const ZUN_equation* equation = EquationOf(net, h);
            const bool defaulted = equation != nullptr
                                       ? equation->HasDefaultValue()
                                       : dynamic_cast<const ZUN_discDef&>(*node.GetDefinition()).GetDefaultOutcome() >= 0;
            EXPECT_EQ(defaulted, node.GetValue()->HasEvidenceOrPropagated()) << h;
            if (defaulted || !node.IsRanked()) continue;
            unperformed.push_back(h);
            open[equation != nullptr].push_back(h);
        }
        std::sort(unperformed.begin(), unperformed.end());
        EXPECT_EQ(unperformed, ToVector(diagnosis.GetUnperformed()));
        velom_test::OracleRandom random(seed);
        for (const bool equation : {false, true}) {
            const std::vector<int>& candidates = open[equation];
            if (candidates.empty() || (!equation && !random.Chance(0.7))) continue;
            const int h = candidates[static_cast<std::size_t>(random.Index(static_cast<int>(candidates.size())))];
            if (equation) {
                std::vector<double> bounds;
                EquationOf(net, h)->GetIntervalBounds(bounds);
                const std::size_t i = static_cast<std::size_t>(random.Index(static_cast<int>(bounds.size()) - 1));
                const double x = i > 0 && random.Chance(0.4) ? bounds[i] : 0.5 * (bounds[i] + bounds[i + 1]);
                ASSERT_EQ(0, diagnosis.InstantiateObservation(h, x));
            } else {
                const int outcomes = net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
                ASSERT_EQ(0, diagnosis.InstantiateObservation(h, random.Index(outcomes)));
            }
            unperformed.erase(std::find(unperformed.begin(), unperformed.end(), h));
        }
        EXPECT_EQ(unperformed, ToVector(diagnosis.GetUnperformed()));

        ZUN_network model;
        BuildDiscretisedModel(net, tables, model);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(model);
        const velom_test::OracleEvidence evidence = velom_test::EvidenceFromNetwork(model);
        if (oracle.ProbabilityOfEvidence(evidence) <= 0.0) continue;

        // Fault probabilities: an equation fault sums its intervals.
        std::vector<std::vector<Fault>> mapped;  // each fault as (node, outcome) pairs of the model
        ASSERT_EQ(0, diagnosis.UpdateFaultBeliefs());
        for (std::size_t i = 0; i < faults.size(); ++i) {
            std::vector<Fault> pairs{faults[i]};
            if (faults[i].first == made.equationTarget) {
                pairs.clear();
                for (int interval : FaultIntervals(net, faults[i])) pairs.emplace_back(faults[i].first, interval);
            }
            double expected = 0.0, p = -1.0;
            for (const Fault& pair : pairs) expected += oracle.Marginal(pair.first, evidence)[static_cast<std::size_t>(pair.second)];
            ASSERT_EQ(0, diagnosis.GetFaultProbability(static_cast<int>(i), p)) << i;
            EXPECT_NEAR(expected, p, 1e-10) << i;
            mapped.push_back(pairs);
            ++compared;
        }

        // One pursued fault (an equation fault standing for several intervals
        // ranks with 512), then an equation fault with a discrete one.
        const int equationFault = diagnosis.FindFault(made.equationTarget, seed % 2 == 0 ? -1 : 1);
        std::vector<int> discreteFaults;
        for (std::size_t i = 0; i < faults.size(); ++i)
            if (faults[i].first != made.equationTarget) discreteFaults.push_back(static_cast<int>(i));
        const int discreteFault = discreteFaults[seed % discreteFaults.size()];
        const bool dSep = seed % 3 == 0;
        diagnosis.SetDSep(dSep);
        for (int index : {equationFault, discreteFault}) {
            SCOPED_TRACE("pursued " + std::to_string(index));
            ASSERT_EQ(0, diagnosis.SetPursuedFault(index));
            const std::vector<Fault>& pursued = mapped[static_cast<std::size_t>(index)];
            for (int code : {512, 1024, 2048}) {
                SCOPED_TRACE("code " + std::to_string(code));
                ASSERT_EQ(0, diagnosis.SetSingleFaultAlgorithm(code));
                ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
                const RankingRequest request{unperformed, pursued, pursued.size() > 1 ? 512 : code, dSep, alpha};
                ExpectRanking(ExpectedSingleFaultRanking(model, request), diagnosis);
                ranked += static_cast<int>(diagnosis.GetResults().size());
            }
        }
        ASSERT_EQ(0, diagnosis.SetPursuedFaults(velom_test::ToIntArray({equationFault, discreteFault})));
        std::vector<Fault> pursued = mapped[static_cast<std::size_t>(equationFault)];
        pursued.push_back(faults[static_cast<std::size_t>(discreteFault)]);
        for (int code : {257, 260, 65, 12, 10}) {
            SCOPED_TRACE("code " + std::to_string(code));
            ASSERT_EQ(0, diagnosis.SetMultiFaultAlgorithm(code));
            ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
            ExpectRanking(ExpectedMultiFaultRanking(model, {unperformed, pursued, code, dSep, alpha}), diagnosis);
            multiFault += static_cast<int>(diagnosis.GetResults().size());
        }
    }
    EXPECT_GE(compared, 60);
    EXPECT_GE(ranked, 150);
    EXPECT_GE(multiFault, 100);
}

// T ~ N(0, 1) over [-4, 6) cut at 0, 2, 4 with nominal range [2, 4]; U ~ N(0, 1)
// with nominal range [2, infinity); O = T + N(0, 0.5); D a discrete child of
// T; K = 3 a constant observation with a default value.
TEST(DiagEquations, EdgeCasesOfTheDiscretisedCopy) {
    ZUN_network net;
    net.SetRandomSeed(11);
    const int t = AddEquation(net, "T", "T = Normal(0, 1)", ZUN_DIAG_TARGET);
    ASSERT_EQ(0, EquationOf(net, t)->SetDiscIntervals(Intervals({0, 2, 4, 6}), -4, 6));
    ASSERT_EQ(0, EquationOf(net, t)->SetNominalRange(2, 4));
    const int u = AddEquation(net, "U", "U = Normal(0, 1)", ZUN_DIAG_TARGET);
    ASSERT_EQ(0, EquationOf(net, u)->SetDiscIntervals(Intervals({0, 2, 4}), -4, 4));
    ASSERT_EQ(0, EquationOf(net, u)->SetNominalRange(2, HUGE_VAL));
    const int o = AddEquation(net, "O", "O = T + Normal(0, 0.5)", ZUN_DIAG_OBSERVATION);
    ASSERT_EQ(0, EquationOf(net, o)->SetBounds(-7, 9));
    ASSERT_EQ(0, EquationOf(net, o)->SetUniformDiscIntervals(4));
    const int d = AddDiagNode(net, "D", {t}, 2, {0.9, 0.1, 0.7, 0.3, 0.2, 0.8, 0.1, 0.9});
    const int k = AddEquation(net, "K", "K = 3", ZUN_DIAG_OBSERVATION);
    EquationOf(net, k)->SetDefaultValue(1.0);
    for (int h : {o, k}) net.GetNode(h)->SetRanked(1);
    // Automatic updating stays off: switched back on it would update (and so
    // discretise) the network itself.
    std::string before;
    {
        ZUN_diagNetwork diagnosis(net);
        // [2, infinity) has no upper fault; the constant K takes no default value.
        EXPECT_EQ((std::vector<Fault>{{t, -1}, {t, 1}, {u, -1}}), diagnosis.GetFaults());
        EXPECT_FALSE(net.GetNode(k)->GetValue()->HasEvidenceOrPropagated());
        EXPECT_EQ((std::vector<int>{o, d, k}), ToVector(diagnosis.GetUnperformed()));
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, diagnosis.InstantiateObservation(o, 1));

        // Beliefs of the copy come back; an equation fault sums its intervals:
        // P(T < 2) and P(T >= 4) of the standard normal, to sampling accuracy.
        // U's intervals carry no fault flag (its nominal range is open above),
        // so (U, -1) stands for none and U is no fault node inside: -4.
        ASSERT_EQ(0, diagnosis.UpdateFaultBeliefs());
        const ZUN_nodeVal& beliefs = *net.GetNode(t)->GetValue();
        ASSERT_TRUE(beliefs.IsValueValid());
        ASSERT_EQ(4, beliefs.GetMatrix()->GetSize());
        const struct {
            int index;
            std::vector<int> intervals;
            double hand, tolerance;
            int status;
        } faults[] = {{0, {0, 1}, 0.9772498680518208, 0.01, 0},
                      {1, {3}, 3.167e-5, 0.002, 0},
                      {2, {}, 0.0, 0.0, ZUN_INVALID_VALUE},
                      {3, {}, 0.0, 0.0, ZUN_OUT_OF_RANGE},
                      {-1, {}, 0.0, 0.0, ZUN_OUT_OF_RANGE}};
        for (const auto& row : faults) {
            ZUN_intArray intervals;
            diagnosis.EquationFaultIntervals(row.index, intervals);
            EXPECT_EQ(row.intervals, ToVector(intervals)) << row.index;
            double p = -1.0;
            ASSERT_EQ(row.status, diagnosis.GetFaultProbability(row.index, p)) << row.index;
            if (row.status != 0) continue;
            double sum = 0.0;
            const int node = diagnosis.GetFaults()[static_cast<std::size_t>(row.index)].first;
            for (int i : row.intervals) sum += (*net.GetNode(node)->GetValue()->GetMatrix())[i];
            EXPECT_DOUBLE_EQ(sum, p) << row.index;
            EXPECT_NEAR(row.hand, p, row.tolerance) << row.index;
        }
        EXPECT_EQ(0, diagnosis.FindMostLikelyFault());

        // O observed through the value form; D's evidence set on the network
        // itself, so D stays unperformed here but is no candidate inside.
        ASSERT_EQ(0, diagnosis.InstantiateObservation(o, 1.0));
        EXPECT_EQ((std::vector<int>{d, k}), ToVector(diagnosis.GetUnperformed()));
        ASSERT_EQ(0, net.GetNode(d)->GetValue()->SetEvidence(0));
        before = Fingerprint(net);
        ASSERT_EQ(0, diagnosis.SetPursuedFault(0));
        ASSERT_EQ(0, diagnosis.UpdateTestStrengths());
        ASSERT_EQ(2u, diagnosis.GetResults().size());
        const ZUN_diagObservationRecord& absent = diagnosis.GetResults()[0];
        EXPECT_EQ((std::vector<double>{-1.0, -1.0, -1.0}), (std::vector<double>{absent.gain, absent.cost, absent.strength}));
        EXPECT_EQ((std::vector<int>{0, -1, -1, -1}),
                  (std::vector<int>{absent.node, absent.outcomeProbIndex, absent.faultProbIndex, absent.outcomeGainIndex}));
        const ZUN_diagObservationRecord& copied = diagnosis.GetResults()[1];
        EXPECT_EQ((std::vector<int>{k, 0}), (std::vector<int>{copied.node, copied.outcomeProbIndex}));
        EXPECT_EQ(diagnosis.GetInnerNetwork()->GetResultData(), diagnosis.GetResultData());

        // A pursued fault standing for no interval leaves nothing to rank.
        ASSERT_EQ(0, diagnosis.SetPursuedFault(2));
        EXPECT_EQ(ZUN_OUT_OF_RANGE, diagnosis.UpdateTestStrengths());
    }
    EXPECT_EQ(before, Fingerprint(net));
}
