// Seeded random diagnostic networks for comparing diagnosis against the
// joint oracle: a random network of CPT nodes (see random_networks.h) whose
// nodes are made targets with fault outcomes, observations (ranked or not,
// some mandatory, some with a default outcome) or auxiliaries, with
// observation costs over cost parents (some cells "not available", some
// negative), sometimes a test-group root charging its set-up cost to the
// tests that depend on it, and a random cost weight alpha.
#pragma once

#include <cstdint>
#include <vector>

class ZUN_network;

namespace velom_test {

class OracleRandom;

struct RandomDiagnosisOptions {
    int minNodes = 5, maxNodes = 10;
    int maxStates = 3;
};

struct RandomDiagnosis {
    std::vector<int> targets;       // handles, each with at least one fault outcome
    std::vector<int> observations;  // handles
    int groupRoot = -1;             // the test-group root, -1 when none
    double alpha = 1.0;             // written as "DIAG_alphaValue"
};

// Builds into an empty network. Mandatory observations always have a
// default outcome, so a diagnostic network over it can rank at once.
RandomDiagnosis BuildRandomDiagnosticNetwork(ZUN_network& network, const RandomDiagnosisOptions& options,
                                             std::uint64_t seed);

// Makes an earlier entry of costParents the cost parent of a later one now
// and then, gives each observation a cost table over its cost parents (some
// cells "not available", some negative), and writes a random alpha as
// "DIAG_alphaValue". The alpha.
double AddRandomCosts(ZUN_network& network, const std::vector<int>& costParents, const std::vector<int>& observations,
                      OracleRandom& random);

}  // namespace velom_test
