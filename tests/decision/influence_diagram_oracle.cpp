#include "influence_diagram_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace decision_test {

std::vector<int> BuildNetwork(const DiagramSpec& spec, ZUN_network& net) {
    std::vector<int> handles;
    for (const NodeSpec& node : spec.nodes) {
        const int type = node.kind == Kind::Chance ? ZUN_CPT : node.kind == Kind::Decision ? ZUN_LIST : ZUN_TABLE;
        const int h = net.AddNode(type, node.id.c_str());
        EXPECT_GE(h, 0) << node.id;
        if (node.kind != Kind::Utility && node.states != 2) {
            EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(node.states)) << node.id;
        }
        handles.push_back(h);
    }
    for (size_t i = 0; i < spec.nodes.size(); ++i) {
        for (const std::string& parent : spec.nodes[i].parents) {
            EXPECT_EQ(0, net.AddArc(net.FindNode(parent.c_str()), handles[i])) << parent << " -> " << spec.nodes[i].id;
        }
        if (!spec.nodes[i].table.empty()) {
            EXPECT_EQ(0, net.GetNode(handles[i])->GetDefinition()->SetDefinition(spec.nodes[i].table))
                << spec.nodes[i].id;
        }
    }
    for (const auto& [id, outcome] : spec.evidence) {
        EXPECT_EQ(0, net.GetNode(net.FindNode(id.c_str()))->GetValue()->SetEvidence(outcome)) << id;
    }
    return handles;
}

InfluenceDiagramOracle::InfluenceDiagramOracle(const DiagramSpec& spec, std::vector<std::string> order)
    : spec_(spec), order_(std::move(order)) {
    const int n = static_cast<int>(spec_.nodes.size());
    std::vector<int> assignment(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        if (spec_.nodes[static_cast<size_t>(i)].kind == Kind::Utility) assignment[static_cast<size_t>(i)] = -1;
    while (true) {
        double weight = 1.0;
        for (int i = 0; i < n; ++i) {
            const NodeSpec& node = spec_.nodes[static_cast<size_t>(i)];
            if (node.kind != Kind::Chance) continue;
            int index = 0;
            for (const std::string& parent : node.parents) {
                const int p = Index(parent);
                index = index * spec_.nodes[static_cast<size_t>(p)].states + assignment[static_cast<size_t>(p)];
            }
            index = index * node.states + assignment[static_cast<size_t>(i)];
            weight *= node.table[static_cast<size_t>(index)];
        }
        for (const auto& [id, outcome] : spec_.evidence)
            if (assignment[static_cast<size_t>(Index(id))] != outcome) weight = 0.0;
        rows_.push_back({assignment, weight});
        // Next assignment (odometer over the non-utility nodes).
        int i = n - 1;
        for (; i >= 0; --i) {
            auto& digit = assignment[static_cast<size_t>(i)];
            if (digit < 0) continue;
            if (++digit < spec_.nodes[static_cast<size_t>(i)].states) break;
            digit = 0;
        }
        if (i < 0) break;
    }
}

int InfluenceDiagramOracle::Index(const std::string& id) const {
    for (size_t i = 0; i < spec_.nodes.size(); ++i)
        if (spec_.nodes[i].id == id) return static_cast<int>(i);
    ADD_FAILURE() << "no node " << id;
    return 0;
}

bool InfluenceDiagramOracle::Matches(const Row& row, const std::vector<std::pair<std::string, int>>& fixed) const {
    for (const auto& [id, outcome] : fixed)
        if (row.assignment[static_cast<size_t>(Index(id))] != outcome) return false;
    return true;
}

double InfluenceDiagramOracle::Utility(int node, const std::vector<int>& assignment) const {
    const NodeSpec& spec = spec_.nodes[static_cast<size_t>(node)];
    int index = 0;
    for (const std::string& parent : spec.parents) {
        const int p = Index(parent);
        index = index * spec_.nodes[static_cast<size_t>(p)].states + assignment[static_cast<size_t>(p)];
    }
    return spec.table[static_cast<size_t>(index)];
}

double InfluenceDiagramOracle::Mass(const std::vector<std::pair<std::string, int>>& fixed) const {
    double mass = 0.0;
    for (const Row& row : rows_)
        if (Matches(row, fixed)) mass += row.weight;
    return mass;
}

std::vector<double> InfluenceDiagramOracle::Belief(const std::string& id,
                                                   const std::vector<std::pair<std::string, int>>& fixed) const {
    const int node = Index(id);
    std::vector<double> belief(static_cast<size_t>(spec_.nodes[static_cast<size_t>(node)].states), 0.0);
    double total = 0.0;
    for (const Row& row : rows_) {
        if (!Matches(row, fixed)) continue;
        belief[static_cast<size_t>(row.assignment[static_cast<size_t>(node)])] += row.weight;
        total += row.weight;
    }
    for (double& p : belief) p /= total;
    return belief;
}

double InfluenceDiagramOracle::ExpectedUtility(const std::string& id,
                                               const std::vector<std::pair<std::string, int>>& fixed) const {
    const int node = Index(id);
    double sum = 0.0;
    double total = 0.0;
    for (const Row& row : rows_) {
        if (!Matches(row, fixed)) continue;
        sum += row.weight * Utility(node, row.assignment);
        total += row.weight;
    }
    return total > 0.0 ? sum / total : 0.0;
}

std::vector<std::pair<std::string, int>> InfluenceDiagramOracle::Fixed(const std::vector<int>& prefix) const {
    std::vector<std::pair<std::string, int>> fixed;
    for (size_t i = 0; i < prefix.size(); ++i) fixed.emplace_back(order_[i], prefix[i]);
    return fixed;
}

double InfluenceDiagramOracle::Value(const std::string& utility, const std::vector<int>& prefix) const {
    if (prefix.size() == order_.size()) return ExpectedUtility(utility, Fixed(prefix));
    const NodeSpec& next = spec_.nodes[static_cast<size_t>(Index(order_[prefix.size()]))];
    std::vector<int> longer = prefix;
    longer.push_back(0);
    if (next.kind == Kind::Decision) {
        double best = -DBL_MAX;
        for (int o = 0; o < next.states; ++o) {
            longer.back() = o;
            best = std::max(best, Value(utility, longer));
        }
        return best;
    }
    const double mass = Mass(Fixed(prefix));
    double value = 0.0;
    for (int o = 0; o < next.states; ++o) {
        longer.back() = o;
        const double weight = Mass(Fixed(longer));
        if (weight > 0.0) value += weight / mass * Value(utility, longer);
    }
    return value;
}

}  // namespace decision_test
