// The brute-force reference of the project for small discrete networks: it
// enumerates every joint assignment and multiplies the conditional tables, so
// posteriors, the probability of evidence and the most probable assignments
// come straight from the definition of a Bayesian network, with no inference
// algorithm in between. Meant for a handful of nodes (the joint space of the
// nodes without hard evidence is enumerated in full).
//
// This header also holds what every oracle shares: the plain description of a
// network (OracleModel), the evidence kinds (OracleEvidence) and the readers
// that take both from a ZUN_network through its public model API.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class ZUN_network;

namespace velom_test {

// Findings, all keyed by node key (the node handle for networks read from the
// engine). Any of them may be empty.
//  - states: hard evidence, the node is observed in that state; its table
//    still weighs the observation (P(e) includes P(state | parents)).
//  - likelihoods: virtual evidence, one non-negative factor per state that
//    multiplies the joint.
//  - controlled: an intervention (do-operation): the node's own table is
//    replaced by the point mass on the given state, so nothing flows from it
//    to its ancestors and P(e) carries no factor for it.
// A node may not be both observed and controlled.
struct OracleEvidence {
    OracleEvidence() = default;
    OracleEvidence(std::map<int, int> observed, std::map<int, std::vector<double>> soft = {},
                   std::map<int, int> interventions = {})
        : states(std::move(observed)), likelihoods(std::move(soft)), controlled(std::move(interventions)) {}

    std::map<int, int> states;
    std::map<int, std::vector<double>> likelihoods;
    std::map<int, int> controlled;

    bool operator==(const OracleEvidence& other) const {
        return states == other.states && likelihoods == other.likelihoods && controlled == other.controlled;
    }
};

// One node: its key, state count, parent keys and table. The table has one
// dimension per parent in the given order and the node's own states last
// (row-major, last dimension fastest): product(parent states) * states entries.
struct OracleNode {
    int key;
    int states;
    std::vector<int> parents;
    std::vector<double> table;
};

// A discrete network described by its tables alone.
class OracleModel {
public:
    // Adds a node under a caller-chosen key; parents may be added before or
    // after. Throws std::invalid_argument for a duplicate key or a
    // non-positive state count; shape errors are found by Check().
    void AddNode(int key, int states, std::vector<int> parents, std::vector<double> table);

    // Throws std::invalid_argument when a parent key is unknown, a table has
    // the wrong length, or the graph has a cycle.
    void Check() const;
    // Throws std::invalid_argument when the evidence names an unknown key, a
    // state out of range, a likelihood vector of the wrong length or with a
    // negative or non-finite entry, or a node both observed and controlled.
    void CheckEvidence(const OracleEvidence& evidence) const;

    int GetStateCount(int key) const;
    // The keys in the order they were added.
    std::vector<int> GetKeys() const;
    const std::vector<OracleNode>& Nodes() const { return nodes_; }
    // Position of key in Nodes(); throws std::invalid_argument when unknown.
    std::size_t IndexOf(int key) const;
    // Positions in Nodes(), parents before children (ties in insertion
    // order). Throws like Check().
    std::vector<std::size_t> TopologicalOrder() const;

private:
    std::vector<OracleNode> nodes_;
    std::map<int, std::size_t> index_;
};

// Posteriors of every node (keyed like the model) and the probability of the
// evidence. An observed or controlled node has the point mass on its state.
struct OracleResult {
    double probabilityOfEvidence = 0.0;
    std::map<int, std::vector<double>> posteriors;
};

// A most probable assignment: the states of the searched nodes, its
// probability jointly with the evidence, P(assignment, e), and the largest
// such probability among all other assignments of the same nodes (-1 when
// there is no other), which tells whether the winner is unique.
struct OracleAssignment {
    std::map<int, int> states;
    double probability = 0.0;
    double runnerUpProbability = -1.0;
};

class JointOracle : public OracleModel {
public:
    // P(assignment) without evidence; the map must give a state for every node.
    double JointProbability(const std::map<int, int>& assignment) const;
    // Sum of the joint (times the likelihoods, with controlled nodes'
    // tables replaced by their point masses) over the assignments that agree
    // with the evidence. 1 without evidence.
    double ProbabilityOfEvidence(const OracleEvidence& evidence = {}) const;
    // P(node = s | evidence) for every state s; throws std::domain_error when
    // the evidence has probability 0.
    std::vector<double> Marginal(int key, const OracleEvidence& evidence = {}) const;
    // Every node's posterior and P(e) in one pass; throws std::domain_error
    // when P(e) is 0.
    OracleResult Solve(const OracleEvidence& evidence = {}) const;

    // The most probable explanation: the assignment of every node without
    // hard or controlled evidence (virtually observed nodes are searched too)
    // that maximises P(assignment, e). Of equally probable assignments the
    // one first in lexicographic order (nodes in insertion order) wins.
    // Throws std::domain_error when P(e) is 0.
    OracleAssignment Mpe(const OracleEvidence& evidence = {}) const;
    // Maximum a posteriori over mapKeys: the nodes not named are summed out.
    // Ties go to the lexicographically first assignment, mapKeys in the given
    // order. Throws std::invalid_argument when a MAP node is repeated or has
    // hard or controlled evidence, std::domain_error when P(e) is 0.
    OracleAssignment Map(const std::vector<int>& mapKeys, const OracleEvidence& evidence = {}) const;

private:
    // Visits every assignment (indexed like Nodes()) that agrees with the
    // hard and controlled evidence, with its weight.
    template <typename Visitor>
    void Enumerate(const OracleEvidence& evidence, Visitor&& visit) const;
};

// The network's discrete chance nodes keyed by node handle, each with its
// current table (GetDefinition) as its conditional distribution. Throws
// std::invalid_argument for a node without a table (equation, utility,
// decision).
OracleModel OracleModelFromNetwork(ZUN_network& network);
JointOracle JointOracleFromNetwork(ZUN_network& network);

// The evidence the network's values hold: observations, virtual evidence and
// controlled values, keyed by handle. Propagated evidence (implied by the
// other findings) is left out: it changes neither P(e) nor any posterior.
OracleEvidence EvidenceFromNetwork(const ZUN_network& network);

// Compares two posterior maps node by node: same keys, same lengths, every
// entry within tolerance.
::testing::AssertionResult PosteriorsNear(const std::map<int, std::vector<double>>& expected,
                                          const std::map<int, std::vector<double>>& actual, double tolerance);

}  // namespace velom_test
