/*
 * Turns plain diagram tables into engine networks and reads results back for the decision tests.
 * BuildNetwork adds every node first, then arcs and tables, then evidence through Observe.
 * ValueOf, ValuesAt and At find a node by id and read its value. Fingerprint writes each node's
 * handle, id, type, target flag, parents, table, equation data, evidence and two flag bits as
 * text, so that two calls can be compared as strings. AddMau and AddDiagNode add one node to a
 * network that already holds its parents.
 */
#include "diagram_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/logger.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"

namespace decision_test {

// Forecast's six entries are two rows of three, one row for each Weather outcome. Satisfaction has
// one entry for each pair of Weather and Umbrella outcomes, so 2 × 2 = 4.
DiagramPlan Umbrella() {
    return {
        {"Weather", Kind::Chance, 2, {}, {0.7, 0.3}},
        {"Forecast", Kind::Chance, 3, {"Weather"}, {0.7, 0.2, 0.1, 0.15, 0.25, 0.6}},
        {"Umbrella", Kind::Decision, 2, {"Forecast"}, {}},
        {"Satisfaction", Kind::Utility, 0, {"Weather", "Umbrella"}, {20, 100, 70, 0}},
    };
}

void BuildNetwork(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence) {
    // handles[i] is the handle of plan[i], so the second pass reaches each node without a lookup.
    std::vector<int> handles;
    for (const velom_test::DiagramNode& node : plan) {
        // Chance nodes become CPTs, decisions become lists and utilities become tables; IsDecision
        // recognises decisions by the list type.
        const int type = node.kind == Kind::Chance ? ZUN_CPT : node.kind == Kind::Decision ? ZUN_LIST : ZUN_TABLE;
        handles.push_back(net.AddNode(type, node.id.c_str()));
        EXPECT_GE(handles.back(), 0) << node.id;
        // Utility nodes take no outcome count, and a count of two is not set. Outcome counts are
        // applied before any arc or table.
        if (node.kind != Kind::Utility && node.states != 2) {
            EXPECT_EQ(0, net.GetNode(handles.back())->GetDefinition()->SetNumberOfOutcomes(node.states)) << node.id;
        }
    }
    // Arcs come in a second pass because a parent may stand later in the plan than its child, and
    // FindNode only finds it once it exists.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        for (const std::string& parent : plan[i].parents)
            EXPECT_EQ(0, net.AddArc(net.FindNode(parent.c_str()), handles[i])) << parent << " -> " << plan[i].id;
        // An empty table leaves the definition as the engine made it. A given table is set only
        // after all of the node's arcs.
        if (!plan[i].table.empty()) {
            EXPECT_EQ(0, net.GetNode(handles[i])->GetDefinition()->SetDefinition(plan[i].table)) << plan[i].id;
        }
    }
    // Evidence comes last, after every table, and each finding is expected to be accepted.
    Observe(net, evidence);
}

std::vector<std::string> IdsOf(const DiagramPlan& plan, Kind kind) {
    std::vector<std::string> ids;
    for (const velom_test::DiagramNode& node : plan)
        if (node.kind == kind) ids.push_back(node.id);
    return ids;
}

velom_test::RandomDiagramOptions SeveralUtilityOptions() {
    velom_test::RandomDiagramOptions options;
    options.minUtilities = 2;
    options.maxUtilities = 3;
    options.maxJoint = 1024;
    return options;
}

int AddMau(ZUN_network& net, const velom_test::MauNode& plan) {
    const int m = net.AddNode(ZUN_MAU, plan.id.c_str());
    EXPECT_GE(m, 0);
    // Decision arcs go in before attribute arcs, so the weights, set after all arcs, are laid over
    // the parents in that order.
    for (const std::string& id : plan.decisions) EXPECT_EQ(0, net.AddArc(net.FindNode(id.c_str()), m)) << id;
    for (const std::string& id : plan.attributes) EXPECT_EQ(0, net.AddArc(net.FindNode(id.c_str()), m)) << id;
    if (!plan.weights.empty()) {
        EXPECT_EQ(0, net.GetNode(m)->GetDefinition()->SetDefinition(plan.weights));
    }
    return m;
}

void Observe(ZUN_network& net, const Assignments& evidence) {
    for (const auto& [id, outcome] : evidence) EXPECT_EQ(0, ValueOf(net, id).SetEvidence(outcome)) << id;
}

ZUN_nodeVal& ValueOf(ZUN_network& net, const std::string& id) {
    return *net.GetNode(net.FindNode(id.c_str()))->GetValue();
}

std::vector<double> ValuesAt(ZUN_network& net, const std::string& id) {
    return velom_test::ValuesOf(*ValueOf(net, id).GetMatrix());
}

double At(ZUN_network& net, const std::string& id, const std::vector<int>& coordinates) {
    return ValueOf(net, id).GetMatrix()->Subscript(velom_test::ToIntArray(coordinates));
}

bool LogHas(const ZUN_network& net, int code, const std::string& text) {
    // Returns true only when one logged entry has both the code and exactly the message; the whole
    // log is searched, not just the last error.
    for (int i = 0; i < net.Logger().GetNumberOfErrors(); ++i)
        if (net.Logger().GetErrorCode(i) == code && text == net.Logger().GetErrorMessage(i)) return true;
    return false;
}

bool IsDecision(ZUN_network& net, int h) { return net.GetNode(h)->GetDefinition()->GetType() == ZUN_LIST; }

double TopGap(std::vector<double> values) {
    // Reverse iterators sort the entries in descending order: {3, 7, 5} becomes 7, 5, 3 and gives
    // 2.
    std::sort(values.rbegin(), values.rend());
    return values.size() < 2 ? values[0] : values[0] - values[1];
}

std::string Fingerprint(ZUN_network& net, bool withParents) {
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so a change in the last
    // bit of an entry shows in the text.
    out.precision(17);
    out << net.GetNumberOfNodes() << " nodes\n";
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        ZUN_node& node = *net.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        out << h << ' ' << node.GetId() << " type " << definition.GetType() << " target " << net.IsTarget(h);
        if (withParents) {
            out << " parents";
            for (int p : node.GetParents()) out << ' ' << p;
        }
        out << " table";
        if (const ZUN_doubleMatrix* table = definition.GetTable())
            for (int k = 0; k < table->GetSize(); ++k) out << ' ' << (*table)[k];
        const ZUN_nodeVal& value = *node.GetValue();
        // Equation definitions also print their text, nominal range and bounds, and print evidence
        // only when GetEvidence returns zero.
        if (const auto* equation = dynamic_cast<const ZUN_equation*>(&definition)) {
            std::vector<double> bounds;
            equation->GetIntervalBounds(bounds);
            double low = 0, high = 0, x = 0;
            equation->GetNominalRange(low, high);
            out << ' ' << equation->GetEquationText() << " nominal " << low << ' ' << high << " bounds";
            for (double b : bounds) out << ' ' << b;
            if (value.GetEvidence(x) == 0) out << " evidence " << x;
        } else {
            out << " evidence " << value.GetEvidence();
        }
        // Only the evidence and propagated bits are kept, so other value flags leave the string
        // unchanged.
        out << " flags " << (value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)) << '\n';
    }
    return out.str();
}

Assignments AboveDecisions(ZUN_network& net, const Assignments& findings) {
    Assignments above;
    for (const auto& finding : findings) {
        ZUN_intArray ancestors;
        net.GetAncestors(net.FindNode(finding.first.c_str()), ancestors);
        // A finding is kept only when no ancestor of its node is a decision; kept findings stay in
        // their input order.
        if (std::none_of(ancestors.begin(), ancestors.end(), [&](int a) { return IsDecision(net, a); }))
            above.push_back(finding);
    }
    return above;
}

std::vector<std::pair<int, int>> ExpectedFaults(ZUN_network& net, int equationTarget) {
    std::vector<std::pair<int, int>> faults;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        // The equation target's two sides come before any discrete faults of that handle. The
        // default -1 matches no handle, since the loop visits only handles of zero or more.
        if (h == equationTarget) faults.insert(faults.end(), {{h, -1}, {h, 1}});
        const auto* definition = dynamic_cast<const ZUN_discDef*>(net.GetNode(h)->GetDefinition());
        // Only diagnostic targets with a discrete definition contribute fault outcomes.
        if (net.GetNode(h)->GetDiagType() != ZUN_DIAG_TARGET || definition == nullptr) continue;
        for (int o = 0; o < definition->GetNumberOfOutcomes(); ++o)
            if (definition->IsFaultOutcome(o)) faults.emplace_back(h, o);
    }
    return faults;
}

int AddDiagNode(ZUN_network& net, const std::string& id, const std::vector<int>& parents, int states,
                const std::vector<double>& table, const std::vector<int>& faults, bool ranked) {
    const int h = net.AddNode(ZUN_CPT, id.c_str());
    // Arcs go in before the outcome count and the table, so both are set over the final parents.
    for (int parent : parents) EXPECT_EQ(0, net.AddArc(parent, h)) << id;
    auto& definition = dynamic_cast<ZUN_discDef&>(*net.GetNode(h)->GetDefinition());
    if (states != 2) {
        EXPECT_EQ(0, definition.SetNumberOfOutcomes(states)) << id;
    }
    if (!table.empty()) {
        EXPECT_EQ(0, definition.SetDefinition(table)) << id;
    }
    for (int o : faults) EXPECT_EQ(0, definition.SetFaultOutcome(o, true)) << id;
    // Any fault outcome makes the node a target, and no fault outcome makes it an observation. The
    // ranked flag is set only for observations.
    EXPECT_EQ(0, net.GetNode(h)->SetDiagType(faults.empty() ? ZUN_DIAG_OBSERVATION : ZUN_DIAG_TARGET)) << id;
    if (faults.empty()) net.GetNode(h)->SetRanked(ranked ? 1 : 0);
    return h;
}

}  // namespace decision_test
