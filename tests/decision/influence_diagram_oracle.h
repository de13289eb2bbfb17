// A small influence diagram written once and built two ways: as an engine
// network, and as a brute-force reference that enumerates the joint of the
// chance and decision nodes (decisions as free root variables) and solves the
// policies by backward induction over a given information order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "network/network.h"

namespace decision_test {

enum class Kind { Chance, Decision, Utility };

struct NodeSpec {
    std::string id;
    Kind kind;
    int states;  // ignored for utility nodes
    std::vector<std::string> parents;
    // Row-major over the parents in order, the node's own outcome last
    // (utility nodes: one entry per parent configuration).
    std::vector<double> table;
};

struct DiagramSpec {
    std::vector<NodeSpec> nodes;
    // (node id, outcome)
    std::vector<std::pair<std::string, int>> evidence;
};

// Adds the nodes, arcs, tables and evidence; the handles by node index.
std::vector<int> BuildNetwork(const DiagramSpec& spec, ZUN_network& net);

class InfluenceDiagramOracle {
public:
    // order: the informational node ids, earliest first.
    InfluenceDiagramOracle(const DiagramSpec& spec, std::vector<std::string> order);

    // Probability of the evidence and the listed assignments (decisions free).
    double Mass(const std::vector<std::pair<std::string, int>>& fixed) const;
    // Posterior of node id given the evidence and fixed.
    std::vector<double> Belief(const std::string& id, const std::vector<std::pair<std::string, int>>& fixed) const;
    // Expected value of utility node id given the evidence and fixed.
    double ExpectedUtility(const std::string& id, const std::vector<std::pair<std::string, int>>& fixed) const;
    // The value of having assigned the first prefix.size() informational
    // nodes, later chance nodes averaged, later decisions maximised.
    double Value(const std::string& utility, const std::vector<int>& prefix) const;

private:
    int Index(const std::string& id) const;
    struct Row {
        std::vector<int> assignment;  // by node index, -1 for utility nodes
        double weight;
    };
    bool Matches(const Row& row, const std::vector<std::pair<std::string, int>>& fixed) const;
    double Utility(int node, const std::vector<int>& assignment) const;
    std::vector<std::pair<std::string, int>> Fixed(const std::vector<int>& prefix) const;

    DiagramSpec spec_;
    std::vector<std::string> order_;
    std::vector<Row> rows_;
};

}  // namespace decision_test
