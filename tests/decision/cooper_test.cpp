// Policy evaluation of influence diagrams (influence-diagram algorithm 0):
// expected utilities, beliefs and policy values indexed by the informational
// nodes, against a brute-force enumeration and backward induction; with
// multi-attribute utility nodes (a user MAU node as the overall utility, a MAU
// node over another, several childless utility nodes summed by a temporary
// MAU node) against the oracle's expected utilities combined the same way.
#include <gtest/gtest.h>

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
#include "support/sanitizer_scale.h"

using namespace decision_test;
using velom_test::InfluenceDiagramOracle;
using velom_test::MauNode;
using velom_test::ToVector;

namespace {

constexpr double kTolerance = 1e-9;
using Indices = std::vector<int>;

struct Built {
    explicit Built(const DiagramPlan& plan) { BuildNetwork(plan, net); }
    ZUN_network net;
    std::vector<int> Handles(const std::vector<const char*>& ids) const {
        std::vector<int> handles;
        for (const char* id : ids) handles.push_back(net.FindNode(id));
        return handles;
    }
    double At(const char* id, const Indices& coordinates) { return decision_test::At(net, id, coordinates); }
    // Every entry of the value of id, indexed by the outcomes of the
    // informational nodes `by` (counts given) and then its own `last`
    // outcomes, equals expected(indices).
    void ExpectTable(const char* id, const std::vector<const char*>& by, Indices sizes, int last,
                     const std::function<double(const Indices&)>& expected) {
        EXPECT_EQ(Handles(by), ToVector(ValueOf(net, id).GetIndexingParents())) << id;
        sizes.push_back(last);
        EXPECT_EQ(sizes, ToVector(ValueOf(net, id).GetMatrix()->GetSizes())) << id;
        Indices index(sizes.size(), 0);
        for (bool more = true; more;) {
            EXPECT_NEAR(expected(index), At(id, index), kTolerance) << id;
            std::size_t k = index.size();
            while (k-- > 0 && ++index[k] == sizes[k]) index[k] = 0;
            more = k != static_cast<std::size_t>(-1);
        }
    }
};

// Every result of the umbrella diagram against the oracle: the weather
// indexed by the forecast only, the policy values of each choice for each
// forecast and, unless only the weather is a target, the utility indexed by
// both informational nodes and the forecast by nothing.
void CheckUmbrella(Built& built, const InfluenceDiagramOracle& oracle, bool weatherTargeted = false) {
    built.ExpectTable("Weather", {"Forecast"}, {3}, 2,
                      [&](const Indices& i) { return oracle.Belief("Weather", {{"Forecast", i[0]}})[i[1]]; });
    if (!weatherTargeted) {
        EXPECT_TRUE(ValueOf(built.net, "Satisfaction").IsValueValid());
        built.ExpectTable("Satisfaction", {"Forecast", "Umbrella"}, {3, 2}, 1, [&](const Indices& i) {
            return oracle.ExpectedUtility("Satisfaction", {{"Forecast", i[0]}, {"Umbrella", i[1]}});
        });
        built.ExpectTable("Forecast", {}, {}, 3, [&](const Indices& i) { return oracle.Belief("Forecast", {})[i[0]]; });
    }
    EXPECT_EQ(ZUN_POLICYVALUES, ValueOf(built.net, "Umbrella").GetType());
    EXPECT_TRUE(ValueOf(built.net, "Umbrella").IsValueValid());
    built.ExpectTable("Umbrella", {"Forecast"}, {3}, 2,
                      [&](const Indices& i) { return oracle.Value("Satisfaction", i); });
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

// The umbrella diagram with a second utility on the choice alone (carrying it costs).
DiagramPlan UmbrellaWithCost() {
    DiagramPlan plan = Umbrella();
    plan.push_back({"Cost", Kind::Utility, 0, {"Umbrella"}, {-15, 0}});
    plan.push_back({"Mood", Kind::Utility, 0, {"Forecast"}, {5, 1, -3}});
    return plan;
}

ZUN_mau& MauOf(ZUN_network& net, const std::string& id) {
    return dynamic_cast<ZUN_mau&>(*net.GetNode(net.FindNode(id.c_str()))->GetDefinition());
}

std::vector<int> Handles(const ZUN_network& net) {
    std::vector<int> handles;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) handles.push_back(h);
    return handles;
}

std::vector<std::string> IndexingIds(ZUN_network& net, const std::string& id) {
    std::vector<std::string> ids;
    for (int h : ValueOf(net, id).GetIndexingParents()) ids.emplace_back(net.GetNode(h)->GetId());
    return ids;
}

}  // namespace

TEST(CooperSolver, UmbrellaAgainstEnumeration) {
    const InfluenceDiagramOracle oracle(Umbrella(), {"Forecast", "Umbrella"});
    Built built(Umbrella());
    built.net.SetOptions(built.net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    ASSERT_EQ(ZUN_OK, built.net.UpdateBeliefs());
    EXPECT_TRUE(built.net.IsAutoUpdate());
    CheckUmbrella(built, oracle);
    // Solving again gives the same tables (the indexing is rebuilt, not stacked).
    ASSERT_EQ(ZUN_OK, built.net.UpdateBeliefs());
    CheckUmbrella(built, oracle);

    // With a target, the decisions and utilities are computed beside it.
    Built targeted(Umbrella());
    ASSERT_EQ(0, targeted.net.SetTarget(targeted.net.FindNode("Weather"), true));
    ASSERT_EQ(ZUN_OK, targeted.net.UpdateBeliefs());
    CheckUmbrella(targeted, oracle, true);
    EXPECT_EQ(1, targeted.net.GetTargetCount());

    // The work: 3 x 2 complete scenarios and one closed chance level.
    Built counted(Umbrella());
    CountingSolver solver;
    ASSERT_EQ(ZUN_OK, solver.Solve(counted.net));
    EXPECT_EQ((std::vector<int>{1, 6, 1, 0}),
              (std::vector<int>{solver.converted, solver.scenarioUpdates, solver.levelUpdates, solver.unbalanced}));
    CheckUmbrella(counted, oracle);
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
    Built built(plan);
    ASSERT_EQ(ZUN_OK, built.net.UpdateBeliefs());
    EXPECT_FALSE(LogHas(built.net, ZUN_OUT_OF_RANGE, "Temporal order assumed: node [Test] before node [Act]"));
    EXPECT_FALSE(LogHas(built.net, ZUN_NO_USEFUL_SAMPLES, "The following scenario could not be evaluated:"));
    const InfluenceDiagramOracle oracle(plan, {"Test", "Report", "Act"});
    // The impossible scenarios are skipped and keep the marker.
    const auto possible = [&](const Indices& i) { return oracle.Mass({{"Test", i[0]}, {"Report", i[1]}}) > 0.0; };
    built.ExpectTable("Value", {"Test", "Report", "Act"}, {2, 3, 2}, 1, [&](const Indices& i) {
        return possible(i) ? oracle.ExpectedUtility("Value", {{"Test", i[0]}, {"Report", i[1]}, {"Act", i[2]}})
                           : ZUN_UNDEFINED_MARKER;
    });
    EXPECT_GE(CheckAgainstBackwardInduction(plan, built.net, {}, "Value"), 10);
    // The report's belief given the first decision only.
    built.ExpectTable("Report", {"Test"}, {2}, 3,
                      [&](const Indices& i) { return oracle.Belief("Report", {{"Test", i[0]}})[i[1]]; });
    EXPECT_TRUE(ValueOf(built.net, "Test").IsValueValid());
    EXPECT_TRUE(ValueOf(built.net, "Act").IsValueValid());
}

// M over the umbrella choice and three utilities: weights by choice, then one
// formula per choice that is not linear in the expected utilities.
TEST(CooperMau, UserMauIsTheOverallUtility) {
    const DiagramPlan plan = UmbrellaWithCost();
    MauNode mau{"M", {"Umbrella"}, {"Satisfaction", "Cost", "Mood"}, {1.0, 0.5, 2.0, 0.25, 3.0, -1.0}, {}};
    {
        ZUN_network net;
        BuildNetwork(plan, net);
        AddMau(net, mau);
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        EXPECT_EQ((std::vector<std::string>{"Forecast", "Umbrella"}), IndexingIds(net, "M"));
        EXPECT_TRUE(ValueOf(net, "M").IsValueValid());
        EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {}, "M", {mau}), 12);
        // The attributes keep their own expected utilities, in their own units.
        const InfluenceDiagramOracle oracle(plan, {"Forecast", "Umbrella"});
        for (int f = 0; f < 3; ++f)
            EXPECT_NEAR(oracle.ExpectedUtility("Mood", {{"Forecast", f}}), At(net, "Mood", {f, 0}), 1e-10);
        EXPECT_NEAR(-15.0, At(net, "Cost", {0, 0}), 1e-10);
    }
    ZUN_network net;
    BuildNetwork(plan, net);
    AddMau(net, mau);
    ASSERT_EQ(ZUN_OK,
              MauOf(net, "M").SetExpressions({"Satisfaction*Satisfaction/100+Cost", "Mood-Cost+Satisfaction/2"}, nullptr));
    mau.attributes = {"Cost", "Mood", "Satisfaction"};  // now in byte order
    mau.formulas = {[](const std::vector<double>& u) { return u[2] * u[2] / 100 + u[0]; },
                    [](const std::vector<double>& u) { return u[1] - u[0] + u[2] / 2; }};
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {}, "M", {mau}), 12);
    // With the forecast observed the umbrella is the only scenario node.
    ASSERT_EQ(ZUN_OK, ValueOf(net, "Forecast").SetEvidence(2));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {{"Forecast", 2}}, "M", {mau}), 2);
}

// Inner = Satisfaction + 2 Cost; Outer by choice: Inner x Mood-free formula,
// then a weighted sum of Inner and Mood.
TEST(CooperMau, MauOfMau) {
    const DiagramPlan plan = UmbrellaWithCost();
    const MauNode inner{"Inner", {}, {"Satisfaction", "Cost"}, {1.0, 2.0}, {}};
    MauNode outer{"Outer", {"Umbrella"}, {"Inner", "Mood"}, {}, {}};
    ZUN_network net;
    BuildNetwork(plan, net);
    AddMau(net, inner);
    AddMau(net, outer);
    ASSERT_EQ(ZUN_OK, MauOf(net, "Outer").SetExpressions({"Inner+Mood*Mood", "Inner/2-Mood"}, nullptr));
    outer.formulas = {[](const std::vector<double>& u) { return u[0] + u[1] * u[1]; },
                      [](const std::vector<double>& u) { return u[0] / 2 - u[1]; }};
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_GE(CheckAgainstBackwardInduction(plan, net, {}, "Outer", {inner, outer}), 12);
    // The inner node is combined too, at its own indexing.
    InfluenceDiagramOracle oracle(plan, {"Forecast", "Umbrella"});
    oracle.AddMau(inner);
    EXPECT_EQ((std::vector<std::string>{"Forecast", "Umbrella"}), IndexingIds(net, "Inner"));
    for (int f = 0; f < 3; ++f)
        for (int u = 0; u < 2; ++u)
            EXPECT_NEAR(oracle.ExpectedUtility("Inner", {{"Forecast", f}, {"Umbrella", u}}), At(net, "Inner", {f, u, 0}),
                        1e-10);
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
        const std::vector<int> before = Handles(net);
        for (int solves = seed % 10 == 0 ? 2 : 1; solves > 0; --solves) {
            ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
            EXPECT_EQ(before, Handles(net));
            cells[several] += several ? CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "Sum", {sum}, order)
                                      : CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "U0");
        }
    }
    EXPECT_GE(cells[0], velom_test::SweepCount(1000));
    EXPECT_GE(cells[1], velom_test::SweepCount(300));
}
