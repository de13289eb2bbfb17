#include "diagram_helpers.h"

#include <gtest/gtest.h>

#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace decision_test {

namespace {

bool IsDecision(ZUN_network& net, int h) { return net.GetNode(h)->GetDefinition()->GetType() == ZUN_LIST; }

}  // namespace

void BuildWithEvidence(const velom_test::RandomDiagram& diagram, const Assignments& evidence, ZUN_network& net) {
    BuildNetwork(PlanOf(diagram), net);
    for (const auto& [id, outcome] : evidence)
        EXPECT_EQ(0, net.GetNode(net.FindNode(id.c_str()))->GetValue()->SetEvidence(outcome)) << id;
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

Assignments WithFirstDecisionParentsObserved(const velom_test::RandomDiagram& diagram, ZUN_network& net) {
    Assignments evidence = diagram.evidence;
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    for (int h : order) {
        if (!IsDecision(net, h)) continue;
        for (int parent : net.GetNode(h)->GetParents()) {
            const std::string id = net.GetNode(parent)->GetId();
            bool known = false;
            for (const auto& finding : evidence) known |= finding.first == id;
            for (const auto& [name, state] : diagram.sample)
                if (!known && name == id) evidence.emplace_back(id, state);
        }
        break;
    }
    return evidence;
}

bool BelowADecision(ZUN_network& net, const std::string& id) {
    const int h = net.FindNode(id.c_str());
    ZUN_intArray ancestors;
    net.GetAncestors(h, ancestors);
    for (int a : ancestors)
        if (IsDecision(net, a)) return true;
    return false;
}

namespace {

double At(ZUN_network& net, const std::string& id, const std::vector<int>& coordinates) {
    ZUN_intArray at;
    for (int c : coordinates) at.Add(c);
    return net.GetNode(net.FindNode(id.c_str()))->GetValue()->GetMatrix()->Subscript(at);
}

int StatesOf(const DiagramPlan& plan, const std::string& id) {
    for (const NodePlan& node : plan.nodes)
        if (node.id == id) return node.states;
    return 0;
}

}  // namespace

int CheckAgainstBackwardInduction(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence,
                                  const std::string& utility) {
    using Indices = std::vector<int>;
    int cells = 0;
    std::vector<std::string> order;
    for (int h : net.GetNode(net.FindNode(utility.c_str()))->GetValue()->GetIndexingParents())
        order.push_back(net.GetNode(h)->GetId());
    const InfluenceDiagramOracle oracle(plan, order, evidence);
    const auto fixed = [&](const Indices& prefix) {
        Assignments assignments;
        for (std::size_t i = 0; i < prefix.size(); ++i) assignments.emplace_back(order[i], prefix[i]);
        return assignments;
    };
    // Every prefix of the order ending at a decision, and the whole order.
    for (std::size_t length = 1; length <= order.size(); ++length) {
        const std::string& last = order[length - 1];
        bool decision = false;
        for (const NodePlan& node : plan.nodes) decision |= node.id == last && node.kind == Kind::Decision;
        const bool full = length == order.size();
        if (!decision && !full) continue;
        Indices prefix(length, 0);
        for (bool more = true; more;) {
            if (oracle.Mass(fixed(Indices(prefix.begin(), prefix.end() - 1))) > 0.0) {
                if (decision) {
                    EXPECT_NEAR(oracle.Value(utility, prefix), At(net, last, prefix), 1e-10) << last;
                    ++cells;
                }
                if (full && oracle.Mass(fixed(prefix)) > 0.0) {
                    Indices at = prefix;
                    at.push_back(0);
                    EXPECT_NEAR(oracle.ExpectedUtility(utility, fixed(prefix)), At(net, utility, at), 1e-10);
                    ++cells;
                }
            }
            std::size_t k = prefix.size();
            while (k-- > 0 && ++prefix[k] == StatesOf(plan, order[k])) prefix[k] = 0;
            more = k != static_cast<std::size_t>(-1);
        }
    }
    if (order.empty()) {
        EXPECT_NEAR(oracle.ExpectedUtility(utility, {}), At(net, utility, {0}), 1e-10);
        ++cells;
    }
    return cells;
}

}  // namespace decision_test
