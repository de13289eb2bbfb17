// A small influence diagram written once and built two ways: as an engine
// network, and as a brute-force reference that enumerates the joint of the
// chance and decision nodes (decisions as free root variables) and solves the
// policies by backward induction over a given information order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "network/network.h"
#include "support/random_diagrams.h"

namespace decision_test {

enum class Kind { Chance, Decision, Utility };

struct NodePlan {
    std::string id;
    Kind kind;
    int states;  // ignored for utility nodes
    std::vector<std::string> parents;
    // Row-major over the parents in order, the node's own outcome last
    // (utility nodes: one entry per parent configuration).
    std::vector<double> table;
};

// (node id, outcome) pairs the oracle conditions on.
using Assignments = std::vector<std::pair<std::string, int>>;

struct DiagramPlan {
    std::vector<NodePlan> nodes;
};

// Adds the nodes, arcs and tables.
void BuildNetwork(const DiagramPlan& plan, ZUN_network& net);

// The plan of a generated diagram.
DiagramPlan PlanOf(const velom_test::RandomDiagram& diagram);

class InfluenceDiagramOracle {
public:
    // order: the informational node ids, earliest first. Every result is
    // conditioned on the evidence as well.
    InfluenceDiagramOracle(const DiagramPlan& plan, std::vector<std::string> order, const Assignments& evidence = {});

    // Probability of the given assignments (decisions free).
    double Mass(const Assignments& fixed) const;
    // Posterior of node id given fixed.
    std::vector<double> Belief(const std::string& id, const Assignments& fixed) const;
    // Expected value of utility node id given fixed.
    double ExpectedUtility(const std::string& id, const Assignments& fixed) const;
    // The value of having assigned the first prefix.size() informational
    // nodes, later chance nodes averaged, later decisions maximised.
    double Value(const std::string& utility, const std::vector<int>& prefix) const;

private:
    struct Row {
        std::vector<int> assignment;  // by node index, -1 for utility nodes
        double weight;
    };
    int Index(const std::string& id) const;
    // The entry of node's table at the assignment (its own outcome last unless a utility).
    double Entry(int node, const std::vector<int>& assignment) const;
    // Sum over the rows that agree with fixed of weight times term(row).
    template <typename Term>
    double Sum(const Assignments& fixed, Term term) const;
    Assignments Fixed(const std::vector<int>& prefix) const;

    DiagramPlan plan_;
    std::vector<std::string> order_;
    std::vector<Row> rows_;
};

}  // namespace decision_test
