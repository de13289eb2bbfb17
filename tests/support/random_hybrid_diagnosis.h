// Seeded random diagnostic networks with equation nodes, for comparing
// diagnosis against the ranking oracle on the discretised model: a random
// hybrid network (see random_hybrid.h) whose first CPT node and first
// equation node are targets (the equation's nominal range at inner interval
// bounds, so that its faults cover whole intervals), the other nodes
// observations or auxiliaries, equation observations sometimes with a
// default value, and one cost per observation (some "not available", some
// negative), a cost parent now and then among the discrete observations.
#pragma once

#include <cstdint>
#include <vector>

class ZUN_network;

namespace velom_test {

struct RandomHybridDiagnosis {
    std::vector<int> targets;       // discrete targets, each with a fault outcome
    int equationTarget = -1;        // its nominal range is finite at both ends
    std::vector<int> observations;  // discrete and equation handles
    double alpha = 1.0;             // written as "DIAG_alphaValue"
};

// Builds into an empty network, whose random seed it sets (non-zero) so that
// every discretisation of it samples alike.
RandomHybridDiagnosis BuildRandomHybridDiagnosticNetwork(ZUN_network& network, std::uint64_t seed);

}  // namespace velom_test
