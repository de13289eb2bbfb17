// Random hybrid networks for the equation tests: discrete CPT nodes (some with
// point values, some with intervals), linear-Gaussian equation nodes over
// them, and discrete children of the equation nodes; and the discrete model
// the Bayesian algorithms solve after discretisation, for the oracles.
#pragma once

#include <cstdint>
#include <vector>

#include "support/joint_oracle.h"

class ZUN_network;

namespace velom_test {

struct RandomHybridOptions {
    int discreteCount = 4;   // CPT roots and their descendants, built first
    int equationCount = 3;   // linear-Gaussian equation nodes, after them
    int childCount = 2;      // CPT nodes with at least one equation parent, last
    int maxParents = 2;
    int maxStates = 3;       // of CPT nodes and of equation intervals (at least 2)
};

struct RandomHybridNetwork {
    std::vector<int> discrete;   // CPT handles, the first group
    std::vector<int> equations;  // equation handles
    std::vector<int> children;   // CPT handles with equation parents
};

// Equations read "Ek = c0 + c1*P1 + ... + Normal(0, s)" over earlier nodes;
// each equation has bounds [-b, b] wide enough for its samples and 2 ..
// maxStates uniform intervals. Throws std::runtime_error on an engine failure.
RandomHybridNetwork BuildRandomHybridNetwork(ZUN_network& network, const RandomHybridOptions& options,
                                             std::uint64_t seed);

// The discrete model the reduction solves: CPT nodes with their tables, each
// equation node with its discretised table (GetDiscretizedDefinition) over
// the parents that table has dimensions for. Keys are handles.
JointOracle DiscretizedOracle(ZUN_network& network);
// The network's evidence with continuous evidence on an equation node turned
// into the state of its interval.
OracleEvidence DiscretizedEvidence(ZUN_network& network);

}  // namespace velom_test
