// Policy evaluation of influence diagrams (influence-diagram algorithm 0):
// expected utilities, beliefs and policy values indexed by the informational
// nodes, against a brute-force enumeration and backward induction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "decision/cooperSolver.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/array_conversions.h"

using namespace decision_test;
using velom_test::InfluenceDiagramOracle;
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

// Generated diagrams with one utility node and the findings above every
// decision, against backward induction over the same informational order.
TEST(CooperSolver, GeneratedDiagramsAgainstBackwardInduction) {
    velom_test::RandomDiagramOptions options;
    options.maxUtilities = 1;
    int cells = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const velom_test::RandomDiagram diagram = velom_test::MakeRandomDiagram(options, seed);
        ZUN_network net;
        BuildNetwork(diagram.nodes, net);
        const Assignments evidence = AboveDecisions(net, diagram.evidence);
        Observe(net, evidence);
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        cells += CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "U0");
    }
    EXPECT_GE(cells, 1000);
}
