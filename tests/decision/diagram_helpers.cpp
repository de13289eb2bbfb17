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

}  // namespace decision_test
