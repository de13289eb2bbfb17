// Brute-force reference for small influence diagrams: it enumerates the joint
// of the chance and decision nodes (decisions as free uniform roots) and
// solves policies by backward induction over a given information order, and
// the best-policy procedure of influence-diagram algorithm 1: the utilities'
// sum normalised onto [0, 1] is the probability of a "satisfied" event, and
// from the last decision to the first each one's posterior P(D = d |
// satisfied, evidence) (later decisions fixed at their choice) picks the last
// of its largest entries.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "random_diagrams.h"

namespace velom_test {

// (node id, outcome) pairs.
using Assignments = std::vector<std::pair<std::string, int>>;

// A multi-attribute utility node over utility nodes of the diagram or MAU
// nodes added before it. Its expected utility given some assignments is
// combined from its attributes' expected utilities given the same
// assignments, and its value at one assignment of every chance and decision
// node from its attributes' values there: the weighted sum with the weight
// row of its decisions' choices, or that row's formula applied to them.
struct MauNode {
    std::string id;
    std::vector<std::string> decisions;   // decision parents, in parent order
    std::vector<std::string> attributes;  // utility or MAU parents, in parent order
    // Row-major over the decisions' choices, the attributes last.
    std::vector<double> weights;
    // When not empty: one formula per decision combination (row-major) over
    // the attributes' expected utilities, in attribute order.
    std::vector<std::function<double(const std::vector<double>&)>> formulas;
};

struct BestPolicyResult {
    // By decision, in the given order: the posterior and the choice.
    std::vector<std::vector<double>> posteriors;
    std::vector<int> choices;
};

class InfluenceDiagramOracle {
public:
    // order: the informational node ids, earliest first. Every result is
    // conditioned on the evidence as well.
    InfluenceDiagramOracle(const std::vector<DiagramNode>& nodes, std::vector<std::string> order = {},
                           const Assignments& evidence = {});

    // Probability of the given assignments (decisions free).
    double Mass(const Assignments& fixed) const;
    std::vector<double> Belief(const std::string& id, const Assignments& fixed) const;
    // For a MAU node every decision parent must be among the fixed
    // assignments or the evidence.
    double ExpectedUtility(const std::string& utility, const Assignments& fixed) const;
    // Makes the MAU node known to ExpectedUtility, Value and
    // BestPolicyFoldingMau.
    void AddMau(MauNode mau);
    // The value of having assigned the first prefix.size() informational
    // nodes, later chance nodes averaged, later decisions maximised.
    double Value(const std::string& utility, const std::vector<int>& prefix) const;
    // The best policy of the undecided decisions, in the order the solver
    // takes them, over the total utility of each assignment: the sum of the
    // values there of the utility and MAU nodes that no MAU node given to
    // AddMau lists (none: the plain utility sum). A node listed by two MAU
    // nodes, or reached through two paths, counts once on each.
    BestPolicyResult BestPolicyFoldingMau(const std::vector<std::string>& decisions) const;

private:
    struct Row {
        std::vector<int> assignment;  // by node index, -1 for utility nodes
        double weight;                // chance tables times 1/|D| per decision
        double utility;               // sum of the utility tables
    };
    // visit(assignment) for every assignment of the chance and decision
    // nodes, the last node varying fastest (utility nodes at -1).
    template <typename Visit>
    void ForEachAssignment(Visit visit) const;
    std::size_t Index(const std::string& id) const;
    // The entry of the node's table at the assignment (its own outcome last unless a utility).
    double Entry(std::size_t node, const std::vector<int>& assignment) const;
    // Sum over the rows that agree with fixed of weight times term(row).
    template <typename Term>
    double Sum(const Assignments& fixed, Term term) const;
    Assignments Fixed(const std::vector<int>& prefix) const;

    double MauExpectedUtility(const MauNode& mau, const Assignments& fixed) const;
    // The row's formula, or its weights, applied to the attributes' values.
    static double Combine(const MauNode& mau, std::size_t row, const std::vector<double>& values);
    const MauNode* FindMau(const std::string& id) const;
    // The value of the utility or MAU node at an assignment of the chance
    // and decision nodes.
    double UtilityAt(const std::string& id, const std::vector<int>& assignment) const;
    double TotalUtilityAt(const std::vector<int>& assignment) const;
    // satisfied(row): the row's normalised utility.
    template <typename Satisfied>
    BestPolicyResult BestPolicyOver(const std::vector<std::string>& decisions, Satisfied satisfied) const;

    std::vector<DiagramNode> nodes_;
    std::vector<MauNode> maus_;
    Assignments evidence_;
    std::vector<std::string> order_;
    std::vector<Row> rows_;  // those that agree with the evidence
};

}  // namespace velom_test
