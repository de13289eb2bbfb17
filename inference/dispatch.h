// The choice of solver for a belief update: what kind of network the update
// faces, and the table of solvers by algorithm id that the network calls.
//
// Every network holds its own table, filled with the engine's solvers; a
// caller may put another solver under an id (tests install recording ones).
#pragma once

#include <array>

#include "network/algorithmIds.h"

class ZUN_network;

// A solver of a whole network: 0, or a negative status with its own message
// logged.
using ZUN_networkSolver = int (*)(ZUN_network&);

// What kind of update a network needs, read from its nodes in handle order.
class ZUN_updateKind {
public:
    enum Kind {
        BAYESIAN_NETWORK,
        EQUATION_NETWORK,
        INFLUENCE_DIAGRAM,
        INFLUENCE_DIAGRAM_WITH_EQUATIONS,
        DYNAMIC_NETWORK,
    };

    // Takes the next node; false when the node ends the visit (a plate node
    // hands the whole update to the temporal structure).
    bool AddNode(int temporalType, int definitionType);
    Kind Get() const;

private:
    bool dynamic_ = false;
    bool hasEquations_ = false;
    bool hasDecisionNodes_ = false;
};

class ZUN_solverTable {
public:
    static constexpr int kBayesianAlgorithmCount = ZUN_BN_ALGORITHM_COUNT;
    static constexpr int kInfluenceDiagramAlgorithmCount = ZUN_ID_ALGORITHM_COUNT;

    // The engine's solvers: a belief-updating driver for every Bayesian id
    // (ZUN_BN_LIKELIHOOD_WEIGHTING and ZUN_BN_LIKELIHOOD_WEIGHTING_2 share
    // one), policy evaluation and best policy for influence diagrams.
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

// The engine's influence-diagram solvers as table entries: each builds its
// solver on the stack, solves the network and destroys the solver.
int SolveByPolicyEvaluation(ZUN_network& network);
int SolveByBestPolicy(ZUN_network& network);
