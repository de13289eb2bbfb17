// Policy evaluation of influence diagrams (influence-diagram algorithm 0):
// beliefs, expected utilities and policy values indexed by the informational
// nodes, against a brute-force enumeration and backward induction; with
// multi-attribute utility nodes (a user MAU node as the overall utility, a MAU
// node over another, several childless utility nodes summed by a temporary
// MAU node) against the oracle's expected utilities combined the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "decision/cooperSolver.h"
#include "defs/mau.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/matrix_reference.h"
#include "support/sanitizer_scale.h"

using namespace decision_test;
using velom_test::InfluenceDiagramOracle;
using velom_test::MauNode;

namespace {

std::vector<std::string> IndexingIds(ZUN_network& net, const std::string& id) {
    std::vector<std::string> ids;
    for (int h : ValueOf(net, id).GetIndexingParents()) ids.emplace_back(net.GetNode(h)->GetId());
    return ids;
}

// Every entry of the value of id, over the configurations of its indexing
// nodes and its own states, against expected(the indexing nodes'
// assignments, the entry's coordinates); NaN skips the entry. The number of
// entries compared.
int ExpectValues(ZUN_network& net, const std::string& id,
                 const std::function<double(const Assignments&, const std::vector<int>&)>& expected) {
    const std::vector<std::string> by = IndexingIds(net, id);
    const std::vector<int> sizes = velom_test::ToVector(ValueOf(net, id).GetMatrix()->GetSizes());
    EXPECT_EQ(by.size() + 1, sizes.size()) << id;
    int cells = 0;
    matrix_reference::ForEachCoords(sizes, [&](const std::vector<int>& index) {
        Assignments fixed;
        for (std::size_t i = 0; i < by.size(); ++i) fixed.emplace_back(by[i], index[i]);
        const double value = expected(fixed, index);
        if (!std::isnan(value)) {
            EXPECT_NEAR(value, At(net, id, index), 1e-10) << id;
            ++cells;
        }
    });
    return cells;
}

// The same against the oracle: a chance node's belief, else an expected
// utility; an impossible configuration keeps the marker.
int ExpectValues(ZUN_network& net, const InfluenceDiagramOracle& oracle, const std::string& id,
                 bool chance) {
    return ExpectValues(net, id, [&](const Assignments& fixed, const std::vector<int>& index) {
        if (oracle.Mass(fixed) <= 0.0) return ZUN_UNDEFINED_MARKER;
        return chance ? oracle.Belief(id, fixed)[index.back()] : oracle.ExpectedUtility(id, fixed);
    });
}

// After policy evaluation of net (built from plan, with the evidence): the
// expected utilities of the utility node, indexed by its informational
// nodes, and every decision's policy values over those before it, against
// backward induction over that order. Returns the number of cells checked.
// MAU nodes of the network, described in maus, are known to the oracle. With
// an order given, utility is a MAU of maus the network lacks: only the policy
// values are checked, over that order.
int CheckAgainstBackwardInduction(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence,
                                  const std::string& utility, const std::vector<MauNode>& maus = {},
                                  std::vector<std::string> order = {}) {
    const bool inNetwork = order.empty();
    if (inNetwork) order = IndexingIds(net, utility);
    InfluenceDiagramOracle oracle(plan, order, evidence);
    for (const MauNode& mau : maus) oracle.AddMau(mau);
    int cells = inNetwork ? ExpectValues(net, oracle, utility, false) : 0;
    // Each decision indexed by the informational nodes before it.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto node = std::find_if(plan.begin(), plan.end(), [&](const auto& n) { return n.id == order[k]; });
        if (node->kind != Kind::Decision) continue;
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + k), IndexingIds(net, order[k]));
        cells += ExpectValues(net, order[k], [&](const Assignments& fixed, const std::vector<int>& index) {
            return oracle.Mass(fixed) > 0.0 ? oracle.Value(utility, index) : std::nan("");
        });
    }
    return cells;
}

// Counts the solver's hooks: one update per complete scenario, one per
// closed chance level.
class CountingSolver : public ZUN_CooperSolver {
public:
    int converted = 0, scenarioUpdates = 0, levelUpdates = 0, unbalanced = 0;

protected:
    void OnWorkingCopyConverted() override { ++converted; }
    void BeforeWorkingUpdate(int kind) override {
        ++unbalanced;
        (kind == 0 ? scenarioUpdates : levelUpdates)++;
    }
    void AfterWorkingUpdate(int) override { --unbalanced; }
};

}  // namespace

// The weather is indexed by the forecast, the satisfaction by the forecast and
// the choice, the forecast by nothing. Solved with automatic updating on (and
// it back on afterwards), with the weather the only target (the decision is
// computed beside it), and by a solver that counts its work: 3 x 2 complete
// scenarios and one closed chance level.
TEST(CooperSolver, UmbrellaAgainstEnumeration) {
    const DiagramPlan plan = Umbrella();
    const InfluenceDiagramOracle oracle(plan, {"Forecast", "Umbrella"});
    const std::vector<std::string> weatherBy{"Forecast"};
    ZUN_network net;
    BuildNetwork(plan, net);
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_TRUE(net.IsAutoUpdate());
    EXPECT_EQ(weatherBy, IndexingIds(net, "Weather"));
    EXPECT_EQ((std::vector<std::string>{"Forecast", "Umbrella"}), IndexingIds(net, "Satisfaction"));
    EXPECT_EQ(6, ExpectValues(net, oracle, "Weather", true));
    EXPECT_EQ(3, ExpectValues(net, oracle, "Forecast", true));
    EXPECT_EQ(ZUN_POLICYVALUES, ValueOf(net, "Umbrella").GetType());
    EXPECT_EQ(12, CheckAgainstBackwardInduction(plan, net, {}, "Satisfaction"));

    ZUN_network targeted;
    BuildNetwork(plan, targeted);
    ASSERT_EQ(0, targeted.SetTarget(targeted.FindNode("Weather"), true));
    ASSERT_EQ(ZUN_OK, targeted.UpdateBeliefs());
    EXPECT_EQ(1, targeted.GetTargetCount());
    EXPECT_EQ(weatherBy, IndexingIds(targeted, "Weather"));
    EXPECT_EQ(6, ExpectValues(targeted, oracle, "Weather", true));
    EXPECT_TRUE(ValueOf(targeted, "Umbrella").IsValueValid());
    EXPECT_EQ(ValuesAt(net, "Umbrella"), ValuesAt(targeted, "Umbrella"));

    ZUN_network counted;
    BuildNetwork(plan, counted);
    CountingSolver solver;
    ASSERT_EQ(ZUN_OK, solver.Solve(counted));
    EXPECT_EQ((std::vector<int>{1, 6, 1, 0}),
              (std::vector<int>{solver.converted, solver.scenarioUpdates, solver.levelUpdates, solver.unbalanced}));
    EXPECT_EQ(12, CheckAgainstBackwardInduction(plan, counted, {}, "Satisfaction"));
}

TEST(CooperSolver, TwoDecisionsWithImpossibleScenarios) {
    // Test or skip; the test reports positive or negative, skipping reports
    // nothing; then act or wait. Testing costs 10.
    const DiagramPlan plan = {
        {"Test", Kind::Decision, 2, {}, {}},
        {"Fault", Kind::Chance, 2, {}, {0.4, 0.6}},
        {"Report", Kind::Chance, 3, {"Fault", "Test"}, {0.9, 0.1, 0.0, 0.0, 0.0, 1.0, 0.2, 0.8, 0.0, 0.0, 0.0, 1.0}},
        {"Act", Kind::Decision, 2, {"Report"}, {}},
        {"Value", Kind::Utility, 0, {"Fault", "Test", "Act"}, {90, -10, 100, 0, -60, -10, -50, 0}},
    };
    ZUN_network net;
    BuildNetwork(plan, net);
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_FALSE(LogHas(net, ZUN_OUT_OF_RANGE, "Temporal order assumed: node [Test] before node [Act]"));
    EXPECT_FALSE(LogHas(net, ZUN_NO_USEFUL_SAMPLES, "The following scenario could not be evaluated:"));
    const InfluenceDiagramOracle oracle(plan, {"Test", "Report", "Act"});
    EXPECT_EQ((std::vector<std::string>{"Test", "Report", "Act"}), IndexingIds(net, "Value"));
    EXPECT_EQ(12, ExpectValues(net, oracle, "Value", false));
    EXPECT_EQ(std::vector<std::string>{"Test"}, IndexingIds(net, "Report"));
    EXPECT_EQ(6, ExpectValues(net, oracle, "Report", true));
    EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {}, "Value"), 10);
}

// A decision with evidence is no longer chosen: its value is the chosen
// outcome with certainty, indexed by nothing, and the utility follows that
// choice, indexed by e (e is still informational for d).
TEST(CooperSolver, ADecisionWithEvidenceHoldsItsChoice) {
    const DiagramPlan plan = {
        {"c", Kind::Chance, 2, {}, {0.6, 0.4}},
        {"e", Kind::Chance, 2, {"c"}, {0.8, 0.2, 0.3, 0.7}},
        {"d", Kind::Decision, 2, {"e"}, {}},
        {"u", Kind::Utility, 0, {"c", "d"}, {10, 0, 2, 8}},
    };
    ZUN_network net;
    BuildNetwork(plan, net, {{"d", 1}});
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), ValuesAt(net, "d"));
    // The same choice made after a solve that indexed d's policy by e.
    ZUN_network solvedFirst;
    BuildNetwork(plan, solvedFirst, {});
    ASSERT_EQ(ZUN_OK, solvedFirst.UpdateBeliefs());
    ASSERT_EQ(std::vector<std::string>{"e"}, IndexingIds(solvedFirst, "d"));
    const int d = solvedFirst.FindNode("d");
    ASSERT_EQ(ZUN_OK, solvedFirst.GetNode(d)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, solvedFirst.UpdateBeliefs());
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), ValuesAt(solvedFirst, "d"));
    EXPECT_EQ(ValuesAt(net, "u"), ValuesAt(solvedFirst, "u"));
    EXPECT_TRUE(IndexingIds(net, "d").empty());
    // u given d = 1 is 8 P(c = 1 | e): P(c = 1 | e = 0) = 0.12 / 0.6, P(c = 1 | e = 1) = 0.28 / 0.4.
    EXPECT_EQ(std::vector<std::string>{"e"}, IndexingIds(net, "u"));
    const std::vector<double> u = ValuesAt(net, "u");
    ASSERT_EQ(2u, u.size());
    EXPECT_NEAR(8 * 0.12 / 0.6, u[0], 1e-12);
    EXPECT_NEAR(8 * 0.28 / 0.4, u[1], 1e-12);
}

// The umbrella diagram with a utility on the choice alone (carrying it costs)
// and one on the forecast, under MAU nodes: M with weights by choice; M with
// one formula per choice that is not linear in the expected utilities (its
// attributes then in byte order); Inner = Satisfaction + 2 Cost under Outer,
// with a formula per choice. The overall utility and every attribute, each at
// its own indexing, then with the forecast observed (the umbrella the only
// scenario node).
TEST(CooperMau, UserMauNodes) {
    DiagramPlan plan = Umbrella();
    plan.push_back({"Cost", Kind::Utility, 0, {"Umbrella"}, {-15, 0}});
    plan.push_back({"Mood", Kind::Utility, 0, {"Forecast"}, {5, 1, -3}});
    MauNode byFormula{"M", {"Umbrella"}, {"Cost", "Mood", "Satisfaction"}, {}, {}};
    byFormula.formulas = {[](const std::vector<double>& u) { return u[2] * u[2] / 100 + u[0]; },
                          [](const std::vector<double>& u) { return u[1] - u[0] + u[2] / 2; }};
    MauNode outer{"Outer", {"Umbrella"}, {"Inner", "Mood"}, {}, {}};
    outer.formulas = {[](const std::vector<double>& u) { return u[0] + u[1] * u[1]; },
                      [](const std::vector<double>& u) { return u[0] / 2 - u[1]; }};
    const struct {
        std::vector<MauNode> maus;
        std::vector<std::string> expressions;  // of the last one
    } rows[] = {
        {{{"M", {"Umbrella"}, {"Satisfaction", "Cost", "Mood"}, {1.0, 0.5, 2.0, 0.25, 3.0, -1.0}, {}}}, {}},
        {{byFormula}, {"Satisfaction*Satisfaction/100+Cost", "Mood-Cost+Satisfaction/2"}},
        {{{"Inner", {}, {"Satisfaction", "Cost"}, {1.0, 2.0}, {}}, outer}, {"Inner+Mood*Mood", "Inner/2-Mood"}},
    };
    for (const auto& row : rows) {
        const std::string& top = row.maus.back().id;
        SCOPED_TRACE(top + " of " + std::to_string(row.maus.size()));
        ZUN_network net;
        BuildNetwork(plan, net);
        InfluenceDiagramOracle oracle(plan, {"Forecast", "Umbrella"});
        for (const MauNode& mau : row.maus) {
            AddMau(net, mau);
            oracle.AddMau(mau);
        }
        if (!row.expressions.empty()) {
            auto& mau = dynamic_cast<ZUN_mau&>(*net.GetNode(net.FindNode(top.c_str()))->GetDefinition());
            ASSERT_EQ(ZUN_OK, mau.SetExpressions(row.expressions, nullptr));
        }
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        EXPECT_EQ((std::vector<std::string>{"Forecast", "Umbrella"}), IndexingIds(net, top));
        EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {}, top, row.maus), 12);
        int attributes = 0;
        for (const MauNode& mau : row.maus)
            for (const std::string& id : mau.attributes) attributes += ExpectValues(net, oracle, id, false);
        EXPECT_GE(attributes, 9);
        ASSERT_EQ(ZUN_OK, ValueOf(net, "Forecast").SetEvidence(2));
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {{"Forecast", 2}}, top, row.maus), 2);
    }
}

// Generated diagrams with the findings above every decision: each sixth with
// two or three utility nodes, the others with one. Solved with a user MAU node
// over the utilities (the summing twin, then random weights) and without one
// (several are summed by a temporary node, which is gone afterwards with every
// handle as before; the policies indexed as the summing twin's), against
// backward induction over the informational order.
TEST(CooperMau, GeneratedDiagramsWithSeveralUtilities) {
    velom_test::RandomDiagramOptions single;
    single.maxUtilities = 1;
    int cells[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(360)); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const bool several = seed % 6 == 0;
        const velom_test::RandomDiagram diagram =
            velom_test::MakeRandomDiagram(several ? SeveralUtilityOptions() : single, seed);
        const std::vector<std::string> utilities = IdsOf(diagram.nodes, Kind::Utility);
        MauNode sum{"Sum", {}, utilities, std::vector<double>(utilities.size(), 1.0), {}};
        MauNode scaled = sum;
        for (std::size_t i = 0; i < scaled.weights.size(); ++i) scaled.weights[i] = std::sin(seed + 3.0 * i) * 2;
        ZUN_network net;
        BuildNetwork(diagram.nodes, net);
        const Assignments evidence = AboveDecisions(net, diagram.evidence);
        Observe(net, evidence);

        std::vector<std::string> order;
        for (const MauNode* mau : {&sum, &scaled}) {
            ZUN_network user;
            BuildNetwork(diagram.nodes, user, evidence);
            AddMau(user, *mau);
            ASSERT_EQ(ZUN_OK, user.UpdateBeliefs());
            cells[several] += CheckAgainstBackwardInduction(diagram.nodes, user, evidence, "Sum", {*mau});
            if (mau == &sum) order = IndexingIds(user, "Sum");
        }

        // Without one; solved a second time each tenth seed, finding the same.
        const std::string before = Fingerprint(net, false);
        for (int solves = seed % 10 == 0 ? 2 : 1; solves > 0; --solves) {
            ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
            EXPECT_EQ(before, Fingerprint(net, false));
            cells[several] += several ? CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "Sum", {sum}, order)
                                      : CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "U0");
        }
    }
    EXPECT_GE(cells[0], velom_test::SweepCount(1000));
    EXPECT_GE(cells[1], velom_test::SweepCount(300));
}
