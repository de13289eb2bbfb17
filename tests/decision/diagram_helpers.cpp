#include "diagram_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/logger.h"
#include "core/numbers.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"

namespace decision_test {

DiagramPlan Umbrella() {
    return {
        {"Weather", Kind::Chance, 2, {}, {0.7, 0.3}},
        {"Forecast", Kind::Chance, 3, {"Weather"}, {0.7, 0.2, 0.1, 0.15, 0.25, 0.6}},
        {"Umbrella", Kind::Decision, 2, {"Forecast"}, {}},
        {"Satisfaction", Kind::Utility, 0, {"Weather", "Umbrella"}, {20, 100, 70, 0}},
    };
}

void BuildNetwork(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence) {
    std::vector<int> handles;
    for (const velom_test::DiagramNode& node : plan) {
        const int type = node.kind == Kind::Chance ? ZUN_CPT : node.kind == Kind::Decision ? ZUN_LIST : ZUN_TABLE;
        handles.push_back(net.AddNode(type, node.id.c_str()));
        EXPECT_GE(handles.back(), 0) << node.id;
        if (node.kind != Kind::Utility && node.states != 2) {
            EXPECT_EQ(0, net.GetNode(handles.back())->GetDefinition()->SetNumberOfOutcomes(node.states)) << node.id;
        }
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        for (const std::string& parent : plan[i].parents)
            EXPECT_EQ(0, net.AddArc(net.FindNode(parent.c_str()), handles[i])) << parent << " -> " << plan[i].id;
        if (!plan[i].table.empty()) {
            EXPECT_EQ(0, net.GetNode(handles[i])->GetDefinition()->SetDefinition(plan[i].table)) << plan[i].id;
        }
    }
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

std::vector<double> Indicator(int states, int choice) {
    std::vector<double> indicator(static_cast<std::size_t>(states), 0.0);
    indicator[static_cast<std::size_t>(choice)] = 1.0;
    return indicator;
}

bool LogHas(const ZUN_network& net, int code, const std::string& text) {
    for (int i = 0; i < net.Logger().GetNumberOfErrors(); ++i)
        if (net.Logger().GetErrorCode(i) == code && text == net.Logger().GetErrorMessage(i)) return true;
    return false;
}

bool IsDecision(ZUN_network& net, int h) { return net.GetNode(h)->GetDefinition()->GetType() == ZUN_LIST; }

std::string Fingerprint(ZUN_network& net, bool withParents) {
    std::ostringstream out;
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
        out << " flags " << (value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)) << '\n';
    }
    return out.str();
}

std::vector<std::string> UndecidedDecisions(ZUN_network& net) {
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    std::vector<std::string> ids;
    for (int h : order)
        if (IsDecision(net, h) && !net.GetNode(h)->GetValue()->HasEvidenceOrPropagated())
            ids.push_back(net.GetNode(h)->GetId());
    return ids;
}

Assignments WithFirstDecisionParentsObserved(ZUN_network& net, Assignments evidence, const Assignments& sample) {
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    const auto first = std::find_if(order.begin(), order.end(), [&](int h) { return IsDecision(net, h); });
    if (first == order.end()) return evidence;
    for (int parent : net.GetNode(*first)->GetParents()) {
        const std::string id = net.GetNode(parent)->GetId();
        const auto has = [&](const auto& finding) { return finding.first == id; };
        if (std::any_of(evidence.begin(), evidence.end(), has)) continue;
        const auto sampled = std::find_if(sample.begin(), sample.end(), has);
        evidence.emplace_back(id, sampled == sample.end() ? 0 : sampled->second);
    }
    return evidence;
}

Assignments AboveDecisions(ZUN_network& net, const Assignments& findings) {
    Assignments above;
    for (const auto& finding : findings) {
        ZUN_intArray ancestors;
        net.GetAncestors(net.FindNode(finding.first.c_str()), ancestors);
        if (std::none_of(ancestors.begin(), ancestors.end(), [&](int a) { return IsDecision(net, a); }))
            above.push_back(finding);
    }
    return above;
}

std::vector<std::string> IndexingIds(ZUN_network& net, const std::string& id) {
    std::vector<std::string> ids;
    for (int h : ValueOf(net, id).GetIndexingParents()) ids.emplace_back(net.GetNode(h)->GetId());
    return ids;
}

int ExpectValues(ZUN_network& net, const std::string& id,
                 const std::function<double(const Assignments&, const std::vector<int>&)>& expected) {
    const std::vector<std::string> by = IndexingIds(net, id);
    const std::vector<int> sizes = velom_test::ToVector(ValueOf(net, id).GetMatrix()->GetSizes());
    EXPECT_EQ(by.size() + 1, sizes.size()) << id;
    std::vector<int> index(sizes.size(), 0);
    int cells = 0;
    for (bool more = true; more;) {
        Assignments fixed;
        for (std::size_t i = 0; i < by.size(); ++i) fixed.emplace_back(by[i], index[i]);
        const double value = expected(fixed, index);
        if (!std::isnan(value)) {
            EXPECT_NEAR(value, At(net, id, index), 1e-10) << id;
            ++cells;
        }
        std::size_t k = index.size();
        while (k-- > 0 && ++index[k] == sizes[k]) index[k] = 0;
        more = k != static_cast<std::size_t>(-1);
    }
    return cells;
}

int ExpectValues(ZUN_network& net, const velom_test::InfluenceDiagramOracle& oracle, const std::string& id,
                 bool chance) {
    return ExpectValues(net, id, [&](const Assignments& fixed, const std::vector<int>& index) {
        if (oracle.Mass(fixed) <= 0.0) return ZUN_UNDEFINED_MARKER;
        return chance ? oracle.Belief(id, fixed)[index.back()] : oracle.ExpectedUtility(id, fixed);
    });
}

int CheckAgainstBackwardInduction(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence,
                                  const std::string& utility, const std::vector<velom_test::MauNode>& maus,
                                  std::vector<std::string> order) {
    const bool inNetwork = order.empty();
    if (inNetwork) order = IndexingIds(net, utility);
    velom_test::InfluenceDiagramOracle oracle(plan, order, evidence);
    for (const velom_test::MauNode& mau : maus) oracle.AddMau(mau);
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

std::vector<std::pair<int, int>> ExpectedFaults(ZUN_network& net, int equationTarget) {
    std::vector<std::pair<int, int>> faults;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        if (h == equationTarget) faults.insert(faults.end(), {{h, -1}, {h, 1}});
        const auto* definition = dynamic_cast<const ZUN_discDef*>(net.GetNode(h)->GetDefinition());
        if (net.GetNode(h)->GetDiagType() != ZUN_DIAG_TARGET || definition == nullptr) continue;
        for (int o = 0; o < definition->GetNumberOfOutcomes(); ++o)
            if (definition->IsFaultOutcome(o)) faults.emplace_back(h, o);
    }
    return faults;
}

int AddDiagNode(ZUN_network& net, const std::string& id, const std::vector<int>& parents, int states,
                const std::vector<double>& table, const std::vector<int>& faults, bool ranked) {
    const int h = net.AddNode(ZUN_CPT, id.c_str());
    for (int parent : parents) EXPECT_EQ(0, net.AddArc(parent, h)) << id;
    auto& definition = dynamic_cast<ZUN_discDef&>(*net.GetNode(h)->GetDefinition());
    if (states != 2) {
        EXPECT_EQ(0, definition.SetNumberOfOutcomes(states)) << id;
    }
    if (!table.empty()) {
        EXPECT_EQ(0, definition.SetDefinition(table)) << id;
    }
    for (int o : faults) EXPECT_EQ(0, definition.SetFaultOutcome(o, true)) << id;
    EXPECT_EQ(0, net.GetNode(h)->SetDiagType(faults.empty() ? ZUN_DIAG_OBSERVATION : ZUN_DIAG_TARGET)) << id;
    if (faults.empty()) net.GetNode(h)->SetRanked(ranked ? 1 : 0);
    return h;
}

}  // namespace decision_test
