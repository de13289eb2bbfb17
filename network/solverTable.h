// The choice of solver for a belief update: what kind of network the update
// faces, and the table of solvers by algorithm id that the network calls.
//
// Every network holds its own table, filled with the engine's built-in solvers
// (network/builtins.h); a caller may put another solver under an id (tests
// install recording ones).
#pragma once

#include <array>

#include "network/algorithmIds.h"

class ZUN_network;

// A solver of a whole network: 0, or a negative status with its own message
// logged.
using ZUN_networkSolver = int (*)(ZUN_network&);

class ZUN_solverTable {
public:
    static constexpr int kBayesianAlgorithmCount = ZUN_BN_ALGORITHM_COUNT;
    static constexpr int kInfluenceDiagramAlgorithmCount = ZUN_ID_ALGORITHM_COUNT;

    // The engine's built-in solvers: a belief-updating driver for every
    // Bayesian id, policy evaluation and best policy for influence diagrams.
    ZUN_solverTable();

    // Null for an id outside the table.
    ZUN_networkSolver GetBayesianSolver(int id) const;
    ZUN_networkSolver GetInfluenceDiagramSolver(int id) const;
    // False (table unchanged) for an id outside the table or a null solver.
    bool SetBayesianSolver(int id, ZUN_networkSolver solver);
    bool SetInfluenceDiagramSolver(int id, ZUN_networkSolver solver);

private:
    std::array<ZUN_networkSolver, kBayesianAlgorithmCount> bayesian_;
    std::array<ZUN_networkSolver, kInfluenceDiagramAlgorithmCount> influenceDiagram_;
};
