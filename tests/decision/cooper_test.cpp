// Policy evaluation of influence diagrams (influence-diagram algorithm 0):
// expected utilities, beliefs and policy values indexed by the informational
// nodes, checked against a brute-force enumeration of the joint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/numbers.h"
#include "decision/cooperSolver.h"
#include "influence_diagram_oracle.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

using namespace decision_test;
using velom_test::ToVector;

namespace {

constexpr double kTolerance = 1e-9;

using Fixed = std::vector<std::pair<std::string, int>>;

struct Built {
    ZUN_network net;
    int Handle(const char* id) const { return net.FindNode(id); }
    ZUN_nodeVal& Value(const char* id) { return *net.GetNode(Handle(id))->GetValue(); }
    std::vector<int> Indexing(const char* id) { return ToVector(Value(id).GetIndexingParents()); }
    std::vector<int> Handles(const std::vector<const char*>& ids) const {
        std::vector<int> handles;
        for (const char* id : ids) handles.push_back(Handle(id));
        return handles;
    }
    std::vector<int> Sizes(const char* id) { return ToVector(Value(id).GetMatrix()->GetSizes()); }
    double At(const char* id, const std::vector<int>& coordinates) {
        return Value(id).GetMatrix()->Subscript(velom_test::ToIntArray(coordinates));
    }
};

bool LogHas(const ZUN_network& net, int code, const std::string& text) {
    for (int i = 0; i < net.Logger().GetNumberOfErrors(); ++i)
        if (net.Logger().GetErrorCode(i) == code && text == net.Logger().GetErrorMessage(i)) return true;
    return false;
}

// Weather, a three-way forecast of it, the umbrella decision made on the
// forecast, and the utility of weather and decision.
DiagramSpec Umbrella() {
    DiagramSpec spec;
    spec.nodes = {
        {"Weather", Kind::Chance, 2, {}, {0.7, 0.3}},
        {"Forecast", Kind::Chance, 3, {"Weather"}, {0.7, 0.2, 0.1, 0.15, 0.25, 0.6}},
        {"Umbrella", Kind::Decision, 2, {"Forecast"}, {}},
        {"Satisfaction", Kind::Utility, 0, {"Weather", "Umbrella"}, {20, 100, 70, 0}},
    };
    return spec;
}

// Checks every result of the umbrella diagram against the oracle.
void CheckUmbrella(Built& built, const InfluenceDiagramOracle& oracle) {
    // The utility is indexed by both informational nodes.
    EXPECT_EQ(built.Handles({"Forecast", "Umbrella"}), built.Indexing("Satisfaction"));
    EXPECT_EQ((std::vector<int>{3, 2, 1}), built.Sizes("Satisfaction"));
    EXPECT_TRUE(built.Value("Satisfaction").IsValueValid());
    for (int f = 0; f < 3; ++f)
        for (int d = 0; d < 2; ++d)
            EXPECT_NEAR(oracle.ExpectedUtility("Satisfaction", {{"Forecast", f}, {"Umbrella", d}}),
                        built.At("Satisfaction", {f, d, 0}), kTolerance)
                << f << " " << d;

    // The weather depends on the forecast only; the forecast on nothing.
    EXPECT_EQ(built.Handles({"Forecast"}), built.Indexing("Weather"));
    for (int f = 0; f < 3; ++f) {
        const std::vector<double> expected = oracle.Belief("Weather", {{"Forecast", f}});
        for (int w = 0; w < 2; ++w) EXPECT_NEAR(expected[w], built.At("Weather", {f, w}), kTolerance);
    }
    EXPECT_TRUE(built.Indexing("Forecast").empty());
    const std::vector<double> forecast = oracle.Belief("Forecast", {});
    for (int f = 0; f < 3; ++f) EXPECT_NEAR(forecast[f], built.At("Forecast", {f}), kTolerance);

    // Policy values: for each forecast, the expected utility of each choice.
    ZUN_nodeVal& policy = built.Value("Umbrella");
    EXPECT_EQ(ZUN_POLICYVALUES, policy.GetType());
    EXPECT_TRUE(policy.IsValueValid());
    EXPECT_EQ(built.Handles({"Forecast"}), built.Indexing("Umbrella"));
    EXPECT_EQ((std::vector<int>{3, 2}), built.Sizes("Umbrella"));
    for (int f = 0; f < 3; ++f)
        for (int d = 0; d < 2; ++d)
            EXPECT_NEAR(oracle.Value("Satisfaction", {f, d}), built.At("Umbrella", {f, d}), kTolerance);
}

// Counts the solver's hooks: one update per complete scenario, one per
// closed chance level.
class CountingSolver : public ZUN_CooperSolver {
public:
    int converted = 0;
    int scenarioUpdates = 0;
    int levelUpdates = 0;
    int unbalanced = 0;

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
    const DiagramSpec spec = Umbrella();
    Built built;
    BuildNetwork(spec, built.net);
    built.net.SetOptions(built.net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    ASSERT_EQ(0, built.net.UpdateBeliefs());
    EXPECT_TRUE(built.net.IsAutoUpdate());
    CheckUmbrella(built, InfluenceDiagramOracle(spec, {"Forecast", "Umbrella"}));
    // The best choice flips with the forecast: leave it on sun, take it on rain.
    EXPECT_GT(built.At("Umbrella", {0, 1}), built.At("Umbrella", {0, 0}));
    EXPECT_GT(built.At("Umbrella", {2, 0}), built.At("Umbrella", {2, 1}));

    // Solving again gives the same tables (the indexing is rebuilt, not stacked).
    ASSERT_EQ(0, built.net.UpdateBeliefs());
    CheckUmbrella(built, InfluenceDiagramOracle(spec, {"Forecast", "Umbrella"}));

    // With a target, the decisions and utilities are computed beside it.
    Built targeted;
    BuildNetwork(spec, targeted.net);
    ASSERT_EQ(0, targeted.net.SetTarget(targeted.Handle("Weather"), true));
    ASSERT_EQ(0, targeted.net.UpdateBeliefs());
    const InfluenceDiagramOracle oracle(spec, {"Forecast", "Umbrella"});
    for (int f = 0; f < 3; ++f) {
        EXPECT_NEAR(oracle.Belief("Weather", {{"Forecast", f}})[0], targeted.At("Weather", {f, 0}), kTolerance);
        for (int d = 0; d < 2; ++d)
            EXPECT_NEAR(oracle.Value("Satisfaction", {f, d}), targeted.At("Umbrella", {f, d}), kTolerance);
    }
    EXPECT_EQ(1, targeted.net.GetTargetCount());

    // The work: 3 x 2 complete scenarios and one closed chance level.
    Built counted;
    BuildNetwork(spec, counted.net);
    CountingSolver solver;
    ASSERT_EQ(0, solver.Solve(counted.net));
    EXPECT_EQ(1, solver.converted);
    EXPECT_EQ(6, solver.scenarioUpdates);
    EXPECT_EQ(1, solver.levelUpdates);
    EXPECT_EQ(0, solver.unbalanced);
    CheckUmbrella(counted, InfluenceDiagramOracle(spec, {"Forecast", "Umbrella"}));
}

TEST(CooperSolver, EvidenceConditionsEveryResult) {
    // A barometer reading of the weather is observed but not known when deciding.
    DiagramSpec spec = Umbrella();
    spec.nodes.push_back({"Barometer", Kind::Chance, 2, {"Weather"}, {0.8, 0.2, 0.3, 0.7}});
    spec.evidence = {{"Barometer", 1}};
    Built built;
    BuildNetwork(spec, built.net);
    ASSERT_EQ(0, built.net.UpdateBeliefs());
    const InfluenceDiagramOracle oracle(spec, {"Forecast", "Umbrella"});
    CheckUmbrella(built, oracle);

    // The observed node keeps its evidence, unindexed and valid.
    ZUN_nodeVal& barometer = built.Value("Barometer");
    EXPECT_EQ(1, barometer.GetEvidence());
    EXPECT_TRUE(barometer.IsValueValid());
    EXPECT_TRUE(built.Indexing("Barometer").empty());
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), velom_test::ValuesOf(*barometer.GetMatrix()));

    // Evidence on the forecast removes it from the informational nodes.
    DiagramSpec known = Umbrella();
    known.evidence = {{"Forecast", 2}};
    Built decided;
    BuildNetwork(known, decided.net);
    ASSERT_EQ(0, decided.net.UpdateBeliefs());
    const InfluenceDiagramOracle knownOracle(known, {"Umbrella"});
    EXPECT_EQ(decided.Handles({"Umbrella"}), decided.Indexing("Satisfaction"));
    EXPECT_TRUE(decided.Indexing("Umbrella").empty());
    EXPECT_TRUE(decided.Indexing("Weather").empty());
    for (int d = 0; d < 2; ++d) {
        EXPECT_NEAR(knownOracle.Value("Satisfaction", {d}), decided.At("Umbrella", {d}), kTolerance);
        EXPECT_NEAR(knownOracle.ExpectedUtility("Satisfaction", {{"Umbrella", d}}),
                    decided.At("Satisfaction", {d, 0}), kTolerance);
    }
    const std::vector<double> weather = knownOracle.Belief("Weather", {});
    for (int w = 0; w < 2; ++w) EXPECT_NEAR(weather[w], decided.At("Weather", {w}), kTolerance);
}

TEST(CooperSolver, TwoDecisionsWithImpossibleScenarios) {
    // Test or skip; the test reports positive or negative, skipping reports
    // nothing; then act or wait. Testing costs 10.
    DiagramSpec spec;
    spec.nodes = {
        {"Test", Kind::Decision, 2, {}, {}},
        {"Fault", Kind::Chance, 2, {}, {0.4, 0.6}},
        {"Report", Kind::Chance, 3, {"Fault", "Test"},
         {0.9, 0.1, 0.0, 0.0, 0.0, 1.0, 0.2, 0.8, 0.0, 0.0, 0.0, 1.0}},
        {"Act", Kind::Decision, 2, {"Report"}, {}},
        {"Value", Kind::Utility, 0, {"Fault", "Test", "Act"}, {90, -10, 100, 0, -60, -10, -50, 0}},
    };
    Built built;
    BuildNetwork(spec, built.net);
    ASSERT_EQ(0, built.net.UpdateBeliefs());
    EXPECT_FALSE(LogHas(built.net, -2, "Temporal order assumed: node [Test] before node [Act]"));
    const InfluenceDiagramOracle oracle(spec, {"Test", "Report", "Act"});

    EXPECT_EQ(built.Handles({"Test", "Report", "Act"}), built.Indexing("Value"));
    for (int t = 0; t < 2; ++t) {
        for (int r = 0; r < 3; ++r) {
            const bool possible = oracle.Mass({{"Test", t}, {"Report", r}}) > 0.0;
            for (int a = 0; a < 2; ++a) {
                const double eu = built.At("Value", {t, r, a, 0});
                if (possible) {
                    EXPECT_NEAR(oracle.ExpectedUtility("Value", {{"Test", t}, {"Report", r}, {"Act", a}}), eu,
                                kTolerance);
                    EXPECT_NEAR(oracle.Value("Value", {t, r, a}), built.At("Act", {t, r, a}), kTolerance);
                } else {
                    // The impossible scenarios are skipped and keep the marker.
                    EXPECT_EQ(ZUN_UNDEFINED_MARKER, eu) << t << r << a;
                }
            }
        }
    }
    // The report's belief given the first decision only.
    EXPECT_EQ(built.Handles({"Test"}), built.Indexing("Report"));
    for (int t = 0; t < 2; ++t) {
        const std::vector<double> expected = oracle.Belief("Report", {{"Test", t}});
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(expected[r], built.At("Report", {t, r}), kTolerance);
    }
    // The first decision: testing is worth its cost here.
    EXPECT_TRUE(built.Indexing("Test").empty());
    EXPECT_EQ((std::vector<int>{2}), built.Sizes("Test"));
    for (int t = 0; t < 2; ++t) EXPECT_NEAR(oracle.Value("Value", {t}), built.At("Test", {t}), kTolerance);
    // Testing: act on a positive report, wait on a negative one; skipping: act.
    EXPECT_NEAR(0.4 * (0.9 * 90 + 0.1 * -10) + 0.6 * (0.2 * -60 + 0.8 * -10), built.At("Test", {0}), kTolerance);
    EXPECT_NEAR(0.4 * 100 + 0.6 * -50, built.At("Test", {1}), kTolerance);
    EXPECT_TRUE(built.Value("Test").IsValueValid());
    EXPECT_TRUE(built.Value("Act").IsValueValid());
    EXPECT_FALSE(LogHas(built.net, -5, "The following scenario could not be evaluated:"));
}

TEST(CooperSolver, UnorderedDecisionsGetAnAssumedArc) {
    DiagramSpec spec;
    spec.nodes = {
        {"First", Kind::Decision, 2, {}, {}},
        {"Second", Kind::Decision, 2, {}, {}},
        {"State", Kind::Chance, 2, {}, {0.25, 0.75}},
        {"Payoff", Kind::Utility, 0, {"State", "First", "Second"}, {5, 1, 3, 8, 2, 6, 4, 0}},
    };
    Built built;
    BuildNetwork(spec, built.net);
    ASSERT_EQ(0, built.net.UpdateBeliefs());
    EXPECT_TRUE(LogHas(built.net, -2, "Temporal order assumed: node [First] before node [Second]"));
    EXPECT_EQ(built.Handles({"First"}), ToVector(built.net.GetNode(built.Handle("Second"))->GetParents()));

    const InfluenceDiagramOracle oracle(spec, {"First", "Second"});
    EXPECT_EQ(built.Handles({"First"}), built.Indexing("Second"));
    for (int f = 0; f < 2; ++f) {
        EXPECT_NEAR(oracle.Value("Payoff", {f}), built.At("First", {f}), kTolerance);
        for (int s = 0; s < 2; ++s)
            EXPECT_NEAR(oracle.Value("Payoff", {f, s}), built.At("Second", {f, s}), kTolerance);
    }
    // Expected payoff of (First 0, Second 1): 0.25 * 1 + 0.75 * 6.
    EXPECT_NEAR(4.75, built.At("Second", {0, 1}), kTolerance);
    // The state is not informational: its beliefs are its prior, unindexed.
    EXPECT_TRUE(built.Indexing("State").empty());
    EXPECT_NEAR(0.25, built.At("State", {0}), kTolerance);
}

TEST(CooperSolver, ConstantUtilityAndMissingUtility) {
    // Every expected utility of a constant table is that constant.
    DiagramSpec constant = Umbrella();
    constant.nodes[3].table = {7, 7, 7, 7};
    Built flat;
    BuildNetwork(constant, flat.net);
    ASSERT_EQ(0, flat.net.UpdateBeliefs());
    for (int f = 0; f < 3; ++f)
        for (int d = 0; d < 2; ++d) {
            EXPECT_DOUBLE_EQ(7.0, flat.At("Satisfaction", {f, d, 0}));
            EXPECT_DOUBLE_EQ(7.0, flat.At("Umbrella", {f, d}));
        }

    // Without a utility node: logged, beliefs computed, decisions not valid.
    DiagramSpec none = Umbrella();
    none.nodes.pop_back();
    Built bare;
    BuildNetwork(none, bare.net);
    ASSERT_EQ(0, bare.net.UpdateBeliefs());
    EXPECT_TRUE(LogHas(bare.net, -2, "Utilities not specified. Policies cannot be evaluated"));
    EXPECT_FALSE(bare.Value("Umbrella").IsValueValid());
    EXPECT_TRUE(bare.Value("Weather").IsValueValid());
    EXPECT_TRUE(bare.Indexing("Weather").empty());
    EXPECT_NEAR(0.7, bare.At("Weather", {0}), kTolerance);
    const std::vector<double> forecast = InfluenceDiagramOracle(none, {}).Belief("Forecast", {});
    for (int f = 0; f < 3; ++f) EXPECT_NEAR(forecast[f], bare.At("Forecast", {f}), kTolerance);
}

TEST(CooperSolver, SeveralChildlessUtilitiesNeedAnUnavailableCombiner) {
    // Two utilities would be combined by a multi-attribute utility node, which
    // the engine cannot create: the solve fails and nothing is valid.
    DiagramSpec spec = Umbrella();
    spec.nodes.push_back({"Cost", Kind::Utility, 0, {"Umbrella"}, {-5, 0}});
    Built built;
    BuildNetwork(spec, built.net);
    const int nodes = built.net.GetNumberOfNodes();
    EXPECT_EQ(-51, built.net.UpdateBeliefs());
    EXPECT_EQ(-51, built.net.Logger().GetLastErrorCode());
    EXPECT_STREQ("Error when running Cooper's algorithm", built.net.Logger().GetLastErrorMessage());
    EXPECT_EQ(nodes, built.net.GetNumberOfNodes());
    for (const char* id : {"Weather", "Forecast", "Umbrella", "Satisfaction", "Cost"})
        EXPECT_FALSE(built.Value(id).IsValueValid()) << id;
}
