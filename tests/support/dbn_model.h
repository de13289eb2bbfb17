// Small dynamic networks described in plain data, the same network built in
// the engine through its public temporal API, and a hand unroller that
// builds the static network of all slices with the ordinary network API from
// what the slices mean, never through the engine's unrolling:
//  - slice s of a plate node uses its definition of the highest order <= s;
//  - a slice >= 1 without such a definition uses the node's own table, with
//    its anchor parents fixed at their first state;
//  - an order-k parent is taken from slice s - k;
//  - terminal nodes hang on the last slice.
// Random descriptions are drawn with OracleRandom (std::mt19937_64).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ZUN_network;

namespace velom_test {

struct DbnNode {
    std::string id;
    int type = 0;  // 0 normal, 1 anchor, 2 terminal, 3 plate
    int states = 2;
    std::vector<int> parents;   // indices into DbnDescription::nodes, in parent order
    std::vector<double> table;  // parents' states (in order), own states last
};

struct DbnArc {
    int parent, child, order;
    bool operator==(const DbnArc& o) const { return parent == o.parent && child == o.child && order == o.order; }
};

struct DbnDescription {
    int slices = 10;
    std::vector<DbnNode> nodes;
    std::vector<DbnArc> arcs;  // temporal arcs, in the order they are added
    // (node, order) -> table over the definition's parents; a definition
    // without an entry keeps what the engine gives it.
    std::map<std::pair<int, int>, std::vector<double>> temporalTables;
    std::map<std::pair<int, int>, int> states;                        // (node, slice) -> outcome
    std::map<std::pair<int, int>, std::vector<double>> likelihoods;  // (node, slice) -> likelihoods
    std::vector<int> targets;
};

// The orders at which the node has temporal parents, ascending.
std::vector<int> TemporalOrders(const DbnDescription& model, int node);
// The parents of the node's definition of order k as (node index, order):
// the contemporaneous parents (order 0), then each order's temporal parents
// up to k, each group in arc order.
std::vector<std::pair<int, int>> DefinitionParents(const DbnDescription& model, int node, int order);
// The table a definition of that order has when none was set: the node's own
// table with anchor parents at state 0, the same for every temporal parent state.
std::vector<double> DefaultTemporalTable(const DbnDescription& model, int node, int order);
// The highest temporal order of the model, 0 when it has no temporal arcs.
int MaxOrder(const DbnDescription& model);

struct RandomDbnOptions {
    int minPlates = 1, maxPlates = 4;
    int minSlices = 1, maxSlices = 6;
    int maxOrder = 3;
    int maxArcs = 4;
    // Chance that a node of each kind exists (at most one of each).
    double normalChance = 0.5, anchorChance = 0.5, terminalChance = 0.5;
    int evidenceCount = 3;
};

DbnDescription RandomDbn(std::uint64_t seed, const RandomDbnOptions& options);

// Builds the model in an empty engine network (node handles equal node
// indices). Throws std::runtime_error naming the failing call.
void BuildDbn(ZUN_network& network, const DbnDescription& model);

// Builds the unrolled static network into an empty network: slice 0 first
// (every node, with its own id), then the plate copies of slice 1, 2, ...
// (id + "_" + slice). expectedMap gets the ids of the unroll map's entries.
void HandUnroll(const DbnDescription& model, ZUN_network& out, std::vector<std::string>& expectedMap);

}  // namespace velom_test
