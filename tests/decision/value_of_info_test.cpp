// Value of information: the rise of expected utility at the point of view
// when a decision is taken knowing chosen nodes, against backward induction
// with and without the nodes placed just before the decision on generated
// diagrams, and the request setters' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "decision/valueOfInfo.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"
#include "support/sanitizer_scale.h"

using namespace decision_test;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

int Handle(ZUN_network& net, const std::string& id) { return net.FindNode(id.c_str()); }

}  // namespace

TEST(ValueOfInfo, RequestRefusalsLeaveTheObjectUnchanged) {
    // Two decisions: Test (on nothing) then Act (on the report).
    const DiagramPlan plan = {
        {"Test", Kind::Decision, 2, {}, {}},
        {"Fault", Kind::Chance, 2, {}, {0.4, 0.6}},
        {"Report", Kind::Chance, 2, {"Fault", "Test"}, {0.9, 0.1, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5}},
        {"Act", Kind::Decision, 2, {"Report"}, {}},
        {"Value", Kind::Utility, 0, {"Fault", "Test", "Act"}, {90, -10, 100, 0, -60, -10, -50, 0}},
    };
    ZUN_network net;
    BuildNetwork(plan, net);
    const int test = Handle(net, "Test"), fault = Handle(net, "Fault"), report = Handle(net, "Report"),
              act = Handle(net, "Act"), value = Handle(net, "Value");
    ZUN_valueOfInfo voi(nullptr);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, voi.SetNetwork(nullptr));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, voi.AddNode(fault));  // no network yet
    EXPECT_EQ(ZUN_OUT_OF_RANGE, voi.Update());
    ASSERT_EQ(0, voi.SetNetwork(&net));
    EXPECT_EQ((std::vector<int>{test, act}), ToVector(voi.GetAllDecisions()));
    EXPECT_EQ((std::vector<int>{test, report, act}), ToVector(voi.GetAllActions()));
    const struct {
        const char* what;
        int status, expected;
    } rows[] = {
        {"add", voi.AddNode(fault), ZUN_OK},
        {"add again", voi.AddNode(fault), ZUN_OUT_OF_RANGE},
        {"add a free handle", voi.AddNode(99), ZUN_OUT_OF_RANGE},
        {"remove unlisted", voi.RemoveNode(report), ZUN_OUT_OF_RANGE},
        {"remove", voi.RemoveNode(fault), ZUN_OK},
        {"add back", voi.AddNode(fault), ZUN_OK},
        {"decision not a decision", voi.SetDecision(fault), ZUN_OUT_OF_RANGE},
        {"point of view not in the order", voi.SetPointOfView(value), ZUN_OUT_OF_RANGE},
        {"decision, point of view with it", voi.SetDecision(act), ZUN_OK},
        {"point of view earlier", voi.SetPointOfView(test), ZUN_OK},
        {"decision before the point of view", (voi.SetPointOfView(report), voi.SetDecision(test)), ZUN_OUT_OF_RANGE},
        {"point of view after the decision", (voi.SetDecision(act), voi.SetPointOfView(act)), ZUN_OK},
        {"point of view a free handle", voi.SetPointOfView(99), ZUN_OUT_OF_RANGE},
    };
    for (const auto& row : rows) EXPECT_EQ(row.expected, row.status) << row.what;
    EXPECT_EQ(act, voi.GetDecision());
    EXPECT_EQ(act, voi.GetPointOfView());
    EXPECT_EQ((std::vector<int>{fault}), ToVector(voi.GetNodes()));
    ASSERT_EQ(0, voi.Update());

    // The report follows the test: it cannot be known before it; the
    // refusal is logged and nothing is gained.
    ZUN_valueOfInfo follows(&net);
    ASSERT_EQ(0, follows.AddNode(report));
    ASSERT_EQ(0, follows.SetDecision(test));
    ASSERT_EQ(0, follows.Update());
    EXPECT_EQ("Value of information: node Report cannot be observed before Test",
              std::string(net.Logger().GetLastErrorMessage()));
    for (double r : ValuesOf(follows.GetValues())) EXPECT_EQ(0.0, r);

    // Without a utility node (the only one deleted): refused, results kept.
    const std::vector<double> kept = ValuesOf(voi.GetValues());
    ASSERT_EQ(0, net.DeleteNode(value));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, voi.Update());
    EXPECT_EQ("Value of information can't be computed without utility nodes",
              std::string(net.Logger().GetLastErrorMessage()));
    EXPECT_EQ(kept, ValuesOf(voi.GetValues()));
    // A listed node deleted: refused, naming the handle.
    ASSERT_EQ(0, net.DeleteNode(fault));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, voi.Update());
    EXPECT_EQ("Value of information: node handle " + std::to_string(fault) + " is not in the network",
              std::string(net.Logger().GetLastErrorMessage()));
    // Clear forgets the network and the decision, not the point of view.
    voi.Clear();
    EXPECT_EQ(nullptr, voi.GetNetwork());
    EXPECT_EQ(-1, voi.GetDecision());
    EXPECT_EQ(act, voi.GetPointOfView());
    EXPECT_EQ(0, voi.GetValues().GetNumberOfDimensions());
}

// Generated diagrams with one utility node: each cell is the backward-induction value with the
// observed nodes placed just before the decision minus the value without, at
// the cell's configuration of the indexing nodes.
TEST(ValueOfInfo, GeneratedDiagramsAgainstBackwardInduction) {
    velom_test::RandomDiagramOptions options;
    options.maxUtilities = 1;
    options.maxChance = 7;
    int updates = 0, cells = 0;
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(200)); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const velom_test::RandomDiagram diagram = velom_test::MakeRandomDiagram(options, seed);
        const DiagramPlan& plan = diagram.nodes;
        ZUN_network net;
        BuildNetwork(plan, net);
        const Assignments evidence = AboveDecisions(net, diagram.evidence);
        Observe(net, evidence);
        // Every other seed the network asks for the best policy: the copy is
        // evaluated by policy evaluation all the same.
        net.SetDefaultIDAlgorithm(static_cast<int>(seed % 2));
        ZUN_valueOfInfo voi(&net);
        const std::vector<int> actions = ToVector(voi.GetAllActions());
        // The last decision; the point of view by seed: the decision, an
        // earlier chance node or an earlier decision.
        const int decision = voi.GetAllDecisions()[voi.GetAllDecisions().GetSize() - 1];
        const auto decisionAt = std::find(actions.begin(), actions.end(), decision) - actions.begin();
        std::vector<int> earlierChance, earlierDecisions;
        for (long i = 0; i < decisionAt; ++i)
            if (!net.GetNode(actions[i])->GetValue()->HasEvidenceOrPropagated())
                (IsDecision(net, actions[i]) ? earlierDecisions : earlierChance).push_back(actions[i]);
        const std::vector<int>* pick = seed % 3 == 1 ? &earlierChance : seed % 3 == 2 ? &earlierDecisions : nullptr;
        const int pointOfView = pick != nullptr && !pick->empty() ? pick->back() : decision;
        // One to three chance nodes that are neither descendants of the
        // decision nor findings; informational ones give 0.
        ZUN_intArray below;
        net.GetDescendants(decision, below);
        std::vector<std::string> observed;
        for (const velom_test::DiagramNode& node : plan) {
            const int h = Handle(net, node.id);
            if (node.kind == Kind::Chance && below.IndexOf(h) < 0 &&
                !net.GetNode(h)->GetValue()->HasEvidenceOrPropagated() && observed.size() < 1 + seed % 3)
                observed.push_back(node.id);
        }
        if (observed.empty()) continue;
        for (const std::string& id : observed) EXPECT_EQ(0, voi.AddNode(Handle(net, id)));
        EXPECT_EQ(0, voi.SetDecision(decision));
        // Without a point of view of its own the decision is one.
        if (pointOfView != decision) {
            EXPECT_EQ(0, voi.SetPointOfView(pointOfView));
        }
        EXPECT_EQ(pointOfView, voi.GetPointOfView());
        const std::string before = Fingerprint(net);
        EXPECT_EQ(0, voi.Update());
        ++updates;
        EXPECT_EQ(before, Fingerprint(net));

        // Informational nodes of the diagram in decision order.
        std::vector<std::string> informational;
        for (int h : actions) {
            if (net.GetNode(h)->GetValue()->HasEvidenceOrPropagated()) continue;
            bool informs = IsDecision(net, h);
            for (int child : net.GetNode(h)->GetChildren()) informs |= IsDecision(net, child);
            if (informs) informational.push_back(net.GetNode(h)->GetId());
        }
        std::vector<std::string> indexing;
        for (int h : voi.GetIndexingNodes()) indexing.push_back(net.GetNode(h)->GetId());
        const std::string decisionId = net.GetNode(decision)->GetId();
        // The indexing nodes first, the other informational nodes in their
        // order after them; with the observations, those not informational
        // yet just before the decision.
        std::vector<std::string> without = indexing, with = indexing;
        for (const std::string& id : informational) {
            if (std::find(indexing.begin(), indexing.end(), id) != indexing.end()) continue;
            if (id == decisionId)
                for (const std::string& o : observed)
                    if (std::find(with.begin(), with.end(), o) == with.end()) with.push_back(o);
            without.push_back(id);
            if (std::find(with.begin(), with.end(), id) == with.end()) with.push_back(id);
        }
        velom_test::InfluenceDiagramOracle oracleWithout(plan, without, evidence), oracleWith(plan, with, evidence);
        const ZUN_doubleMatrix& values = voi.GetValues();
        ASSERT_EQ(static_cast<int>(indexing.size()) + 1, values.GetNumberOfDimensions());
        for (int index = 0; index < values.GetSize(); ++index) {
            ZUN_intArray coordinates;
            values.IndexToCoordinates(index, coordinates);
            const std::vector<int> prefix(coordinates.Items(), coordinates.Items() + indexing.size());
            Assignments fixed;
            for (std::size_t i = 0; i < indexing.size(); ++i) fixed.emplace_back(indexing[i], prefix[i]);
            if (oracleWithout.Mass(fixed) <= 0.0) continue;
            const double expected = oracleWith.Value("U0", prefix) - oracleWithout.Value("U0", prefix);
            EXPECT_NEAR(expected, values[index], 1e-10) << index;
            EXPECT_GE(values[index], -1e-12);
            ++cells;
        }
    }
    EXPECT_GE(updates, velom_test::SweepCount(150));
    EXPECT_GE(cells, velom_test::SweepCount(300));
}
