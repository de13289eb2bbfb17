#include "network/solverTable.h"

#include "network/builtins.h"
#include "network/node.h"
#include "network/nodeDef.h"

bool ZUN_updateKind::AddNode(int temporalType, int definitionType) {
    if (temporalType == ZUN_TEMPORAL_PLATE) {
        dynamic_ = true;
        return false;
    }
    if (definitionType == ZUN_EQUATION) hasEquations_ = true;
    if (definitionType == ZUN_TABLE || definitionType == ZUN_LIST || definitionType == ZUN_MAU)
        hasDecisionNodes_ = true;
    return true;
}

ZUN_updateKind::Kind ZUN_updateKind::Get() const {
    if (dynamic_) return DYNAMIC_NETWORK;
    if (hasDecisionNodes_) return hasEquations_ ? INFLUENCE_DIAGRAM_WITH_EQUATIONS : INFLUENCE_DIAGRAM;
    return hasEquations_ ? EQUATION_NETWORK : BAYESIAN_NETWORK;
}

ZUN_solverTable::ZUN_solverTable()
    : bayesian_(EngineBuiltins().bayesianSolvers), influenceDiagram_(EngineBuiltins().influenceDiagramSolvers) {}

ZUN_networkSolver ZUN_solverTable::GetBayesianSolver(int id) const {
    if (id < 0 || id >= kBayesianAlgorithmCount) return nullptr;
    return bayesian_[static_cast<size_t>(id)];
}

ZUN_networkSolver ZUN_solverTable::GetInfluenceDiagramSolver(int id) const {
    if (id < 0 || id >= kInfluenceDiagramAlgorithmCount) return nullptr;
    return influenceDiagram_[static_cast<size_t>(id)];
}

bool ZUN_solverTable::SetBayesianSolver(int id, ZUN_networkSolver solver) {
    if (id < 0 || id >= kBayesianAlgorithmCount || solver == nullptr) return false;
    bayesian_[static_cast<size_t>(id)] = solver;
    return true;
}

bool ZUN_solverTable::SetInfluenceDiagramSolver(int id, ZUN_networkSolver solver) {
    if (id < 0 || id >= kInfluenceDiagramAlgorithmCount || solver == nullptr) return false;
    influenceDiagram_[static_cast<size_t>(id)] = solver;
    return true;
}
