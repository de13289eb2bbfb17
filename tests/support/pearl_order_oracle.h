// Pearl's message passing on a singly connected network in its recursive
// message order, written plainly over an OracleModel: what polytree
// propagation must give when the evidence has probability 0. Then some
// beliefs sum to 0 and become uniform, and which ones do, and what their
// neighbours get from them, depends on the order in which the messages are
// sent; with evidence of positive probability the beliefs are the posteriors.
//
// The order: every tree starts at its first node in the network's
// topological order. Propagating a node reached from a neighbour first
// propagates each parent whose pi message has not come yet; an observed node
// then sends its lambda messages to its parents and pi messages to its
// children and updates its parents from below, while any other node computes
// pi and its belief, sends pi messages to all its children and, when its
// lambda is not all 1, lambda messages to the parents other than the one it
// came from; last its other children are propagated, from the last to the
// first. Updating a node from below recomputes its lambda and belief, sends
// lambda messages to all its parents and pi messages to its other children,
// updates its parents from below and propagates its other children. An
// observed node is propagated once and never updated from below. A pi message
// is the belief divided by the child's lambda message, 0 where that is 0.
#pragma once

#include <map>
#include <vector>

#include "support/joint_oracle.h"

class ZUN_network;

namespace velom_test {

// The model with the two orders the message order depends on: the nodes'
// topological order and each node's children in the network's child order.
struct PearlOrderModel {
    OracleModel model;
    std::vector<int> order;                   // keys, parents first
    std::map<int, std::vector<int>> children;  // by key
};

PearlOrderModel PearlOrderModelFromNetwork(ZUN_network& network);

// Every node's beliefs after the propagation, with hard evidence only (the
// observed nodes hold point masses). Throws std::invalid_argument when the
// skeleton has a loop or the evidence names an unknown key or state.
std::map<int, std::vector<double>> PearlOrderBeliefs(const PearlOrderModel& model, const std::map<int, int>& observed);

}  // namespace velom_test
