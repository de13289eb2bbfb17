// Policy evaluation with multi-attribute utility nodes: a user MAU node as the
// overall utility, a MAU node over another, and several childless utility
// nodes summed by a temporary MAU node, against backward induction over the
// oracle's expected utilities combined the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/status.h"
#include "defs/mau.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "support/random_diagrams.h"
#include "support/sanitizer_scale.h"

using namespace decision_test;
using velom_test::InfluenceDiagramOracle;
using velom_test::MauNode;

namespace {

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

// Generated diagrams with two or three utility nodes: solved with a user MAU
// node summing them by random weights, and without one (a temporary node sums
// them, which is gone afterwards with every handle as before; the policies
// indexed as the summing twin's).
TEST(CooperMau, GeneratedDiagramsWithSeveralUtilities) {
    int cells = 0;
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(60)); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const velom_test::RandomDiagram diagram = velom_test::MakeRandomDiagram(SeveralUtilityOptions(), seed);
        const std::vector<std::string> utilities = IdsOf(diagram.nodes, Kind::Utility);
        MauNode sum{"Sum", {}, utilities, std::vector<double>(utilities.size(), 1.0), {}};
        MauNode scaled = sum;
        for (std::size_t i = 0; i < scaled.weights.size(); ++i) scaled.weights[i] = std::sin(seed + 3.0 * i) * 2;
        ZUN_network net;
        BuildNetwork(diagram.nodes, net);
        const Assignments evidence = AboveDecisions(net, diagram.evidence);
        Observe(net, evidence);

        // The summing user node (the twin), then one with random weights.
        std::vector<std::string> order;
        for (const MauNode* mau : {&sum, &scaled}) {
            ZUN_network user;
            BuildNetwork(diagram.nodes, user, evidence);
            AddMau(user, *mau);
            ASSERT_EQ(ZUN_OK, user.UpdateBeliefs());
            cells += CheckAgainstBackwardInduction(diagram.nodes, user, evidence, "Sum", {*mau});
            if (mau == &sum) order = IndexingIds(user, "Sum");
        }

        // Without one; solved a second time each tenth seed, finding the same.
        const std::vector<int> before = Handles(net);
        for (int solves = seed % 10 == 0 ? 2 : 1; solves > 0; --solves) {
            ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
            EXPECT_EQ(before, Handles(net));
            cells += CheckAgainstBackwardInduction(diagram.nodes, net, evidence, "Sum", {sum}, order);
        }
    }
    EXPECT_GE(cells, 300);
}
