/*
 * Builds a plan into an engine network, converts generated diagrams into plans, and computes
 * reference answers by brute force. The oracle's constructor lists every joint assignment of the
 * chance and decision nodes once. It weights each assignment by the product of the chance nodes'
 * table entries, with no factor for decisions, and keeps only rows that agree with the evidence.
 * Mass, Belief and ExpectedUtility sum over those stored rows through Sum. Value recurses over the
 * information order, averaging chance nodes by conditional mass and maximising over decisions.
 */
#include "influence_diagram_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "network/node.h"
#include "network/nodeDef.h"

namespace decision_test {

void BuildNetwork(const DiagramPlan& plan, ZUN_network& net) {
    std::vector<int> handles;
    for (const NodePlan& node : plan.nodes) {
        const int type = node.kind == Kind::Chance ? ZUN_CPT : node.kind == Kind::Decision ? ZUN_LIST : ZUN_TABLE;
        handles.push_back(net.AddNode(type, node.id.c_str()));
        EXPECT_GE(handles.back(), 0) << node.id;
        if (node.kind != Kind::Utility && node.states != 2) {
            EXPECT_EQ(0, net.GetNode(handles.back())->GetDefinition()->SetNumberOfOutcomes(node.states)) << node.id;
        }
    }
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const NodePlan& node = plan.nodes[i];
        for (const std::string& parent : node.parents)
            EXPECT_EQ(0, net.AddArc(net.FindNode(parent.c_str()), handles[i])) << parent << " -> " << node.id;
        if (!node.table.empty()) {
            EXPECT_EQ(0, net.GetNode(handles[i])->GetDefinition()->SetDefinition(node.table)) << node.id;
        }
    }
}

DiagramPlan PlanOf(const velom_test::RandomDiagram& diagram) {
    DiagramPlan plan;
    for (const velom_test::DiagramNode& node : diagram.nodes) {
        // Chance and decision map to the kinds of the same name; any other kind becomes a utility.
        const Kind kind = node.kind == velom_test::DiagramKind::Chance     ? Kind::Chance
                          : node.kind == velom_test::DiagramKind::Decision ? Kind::Decision
                                                                           : Kind::Utility;
        plan.nodes.push_back({node.id, kind, node.states, node.parents, node.table});
    }
    return plan;
}

InfluenceDiagramOracle::InfluenceDiagramOracle(const DiagramPlan& plan, std::vector<std::string> order,
                                               const Assignments& evidence)
    : plan_(plan), order_(std::move(order)) {
    // Evidence ids are resolved to node indices once, before the enumeration.
    std::vector<std::pair<std::size_t, int>> observed;
    for (const auto& [id, outcome] : evidence) observed.emplace_back(static_cast<std::size_t>(Index(id)), outcome);
    const std::size_t n = plan_.nodes.size();
    std::vector<int> assignment(n, 0);
    // Utility nodes are marked -1 and the odometer skips them, so they add no rows.
    for (std::size_t i = 0; i < n; ++i)
        if (plan_.nodes[i].kind == Kind::Utility) assignment[i] = -1;
    while (true) {
        double weight = 1.0;
        for (std::size_t i = 0; i < n; ++i)
            if (plan_.nodes[i].kind == Kind::Chance) weight *= Entry(static_cast<int>(i), assignment);
        bool agrees = true;
        for (const auto& [node, outcome] : observed) agrees &= assignment[node] == outcome;
        if (agrees) rows_.push_back({assignment, weight});
        // Next assignment (odometer over the non-utility nodes).
        std::size_t i = n;
        // Counts from the last node: two binary nodes give 00, 01, 10, 11. On 11 both reset and i
        // passes below zero, wrapping to the largest size_t, which ends the loop.
        for (; i-- > 0;) {
            if (assignment[i] < 0) continue;
            if (++assignment[i] < plan_.nodes[i].states) break;
            assignment[i] = 0;
        }
        if (i == static_cast<std::size_t>(-1)) break;
    }
}

int InfluenceDiagramOracle::Index(const std::string& id) const {
    for (std::size_t i = 0; i < plan_.nodes.size(); ++i)
        if (plan_.nodes[i].id == id) return static_cast<int>(i);
    // An unknown id is reported as a test failure and mapped to node 0, so the caller can
    // continue.
    ADD_FAILURE() << "no node " << id;
    return 0;
}

double InfluenceDiagramOracle::Entry(int node, const std::vector<int>& assignment) const {
    const NodePlan& plan = plan_.nodes[static_cast<std::size_t>(node)];
    // Builds a mixed-radix index over the parents in order, then the node's own outcome. Forecast
    // (3 states) with Weather 1 and outcome 2 gives (0·2 + 1)·3 + 2 = 5.
    std::size_t index = 0;
    for (const std::string& parent : plan.parents) {
        const std::size_t p = static_cast<std::size_t>(Index(parent));
        index = index * static_cast<std::size_t>(plan_.nodes[p].states) + static_cast<std::size_t>(assignment[p]);
    }
    if (plan.kind != Kind::Utility)
        index = index * static_cast<std::size_t>(plan.states) +
                static_cast<std::size_t>(assignment[static_cast<std::size_t>(node)]);
    return plan.table[index];
}

template <typename Term>
double InfluenceDiagramOracle::Sum(const Assignments& fixed, Term term) const {
    std::vector<std::pair<std::size_t, int>> resolved;
    // Ids are resolved once per call, and a row counts only if it matches every fixed pair.
    for (const auto& [id, outcome] : fixed) resolved.emplace_back(static_cast<std::size_t>(Index(id)), outcome);
    double sum = 0.0;
    for (const Row& row : rows_) {
        bool matches = true;
        for (const auto& [node, outcome] : resolved) matches &= row.assignment[node] == outcome;
        if (matches) sum += row.weight * term(row);
    }
    return sum;
}

double InfluenceDiagramOracle::Mass(const Assignments& fixed) const {
    return Sum(fixed, [](const Row&) { return 1.0; });
}

std::vector<double> InfluenceDiagramOracle::Belief(const std::string& id, const Assignments& fixed) const {
    const int node = Index(id);
    std::vector<double> belief(static_cast<std::size_t>(plan_.nodes[static_cast<std::size_t>(node)].states));
    for (std::size_t s = 0; s < belief.size(); ++s) {
        Assignments with = fixed;
        with.emplace_back(id, static_cast<int>(s));
        // Each outcome's mass is divided by the mass of fixed, so the entries are conditional on
        // fixed.
        belief[s] = Mass(with) / Mass(fixed);
    }
    return belief;
}

double InfluenceDiagramOracle::ExpectedUtility(const std::string& id, const Assignments& fixed) const {
    const int node = Index(id);
    const double mass = Mass(fixed);
    // Dividing by the mass makes the result conditional on fixed; a fixed set with no mass gives
    // 0.
    return mass > 0.0 ? Sum(fixed, [&](const Row& row) { return Entry(node, row.assignment); }) / mass : 0.0;
}

Assignments InfluenceDiagramOracle::Fixed(const std::vector<int>& prefix) const {
    Assignments fixed;
    // Pairs the i-th prefix value with the i-th id of the order.
    for (std::size_t i = 0; i < prefix.size(); ++i) fixed.emplace_back(order_[i], prefix[i]);
    return fixed;
}

double InfluenceDiagramOracle::Value(const std::string& utility, const std::vector<int>& prefix) const {
    // Once every informational node is assigned, ExpectedUtility averages over all the remaining
    // nodes.
    if (prefix.size() == order_.size()) return ExpectedUtility(utility, Fixed(prefix));
    const NodePlan& next = plan_.nodes[static_cast<std::size_t>(Index(order_[prefix.size()]))];
    std::vector<int> longer = prefix;
    longer.push_back(0);
    // A decision takes the best of its branches, starting from the lowest double. A chance node
    // sums its branches weighted by Mass(longer) / Mass(prefix): masses 0.3 and 0.7 of 1.0 with
    // values 10 and 20 give 17.
    double value = next.kind == Kind::Decision ? -DBL_MAX : 0.0;
    const double mass = Mass(Fixed(prefix));
    for (int o = 0; o < next.states; ++o) {
        longer.back() = o;
        if (next.kind == Kind::Decision) {
            value = std::max(value, Value(utility, longer));
        } else if (const double weight = Mass(Fixed(longer)); weight > 0.0) {
            value += weight / mass * Value(utility, longer);
        }
    }
    return value;
}

}  // namespace decision_test
