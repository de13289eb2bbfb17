/*
 * Keeps one solver pointer per algorithm id, copied from the engine built-ins when the table is
 * made. Every id is range-checked before it is read or written.
 */
#include "network/solverTable.h"

#include "network/builtins.h"

ZUN_solverTable::ZUN_solverTable()
    : bayesian_(EngineBuiltins().bayesianSolvers), influenceDiagram_(EngineBuiltins().influenceDiagramSolvers) {}

ZUN_networkSolver ZUN_solverTable::GetBayesianSolver(int id) const {
    // Negative ids, or ids at or past the count, give null instead of indexing the array.
    if (id < 0 || id >= kBayesianAlgorithmCount) return nullptr;
    return bayesian_[static_cast<size_t>(id)];
}

ZUN_networkSolver ZUN_solverTable::GetInfluenceDiagramSolver(int id) const {
    if (id < 0 || id >= kInfluenceDiagramAlgorithmCount) return nullptr;
    return influenceDiagram_[static_cast<size_t>(id)];
}

bool ZUN_solverTable::SetBayesianSolver(int id, ZUN_networkSolver solver) {
    // A rejected call leaves the solver already under that id in place.
    if (id < 0 || id >= kBayesianAlgorithmCount || solver == nullptr) return false;
    bayesian_[static_cast<size_t>(id)] = solver;
    return true;
}

bool ZUN_solverTable::SetInfluenceDiagramSolver(int id, ZUN_networkSolver solver) {
    if (id < 0 || id >= kInfluenceDiagramAlgorithmCount || solver == nullptr) return false;
    influenceDiagram_[static_cast<size_t>(id)] = solver;
    return true;
}
