#include "inference/dispatch.h"

#include "decision/cooperSolver.h"
#include "decision/shachterSolver.h"
#include "inference/drivers.h"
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

ZUN_solverTable::ZUN_solverTable() : bayesian_{}, influenceDiagram_{} {
    bayesian_[ZUN_BN_CLUSTERING] = UpdateBeliefsClustering;
    bayesian_[ZUN_BN_LOGIC_SAMPLING] = UpdateBeliefsLogicSampling;
    bayesian_[ZUN_BN_POLYTREE] = UpdateBeliefsPolytree;
    bayesian_[ZUN_BN_LIKELIHOOD_WEIGHTING] = UpdateBeliefsLikelihoodWeighting;
    bayesian_[ZUN_BN_ADAPTIVE_IMPORTANCE] = UpdateBeliefsAdaptiveImportance;
    bayesian_[ZUN_BN_LIKELIHOOD_WEIGHTING_2] = UpdateBeliefsLikelihoodWeighting;
    bayesian_[ZUN_BN_EVIDENCE_IMPORTANCE] = UpdateBeliefsEvidenceImportance;
    bayesian_[ZUN_BN_LEARNED_IMPORTANCE] = UpdateBeliefsLearnedImportance;
    bayesian_[ZUN_BN_PROPAGATED_IMPORTANCE] = UpdateBeliefsPropagatedImportance;
    bayesian_[ZUN_BN_PROPAGATED_IMPORTANCE_2] = UpdateBeliefsPropagationOnly;
    bayesian_[ZUN_BN_CLIQUE_TREE] = UpdateBeliefsCliqueTree;
    bayesian_[ZUN_BN_RELEVANCE_DECOMPOSITION] = UpdateBeliefsRelevanceDecomposition;
    bayesian_[ZUN_BN_RELEVANCE_DECOMPOSITION_2] = UpdateBeliefsRelevanceDecomposition2;
    influenceDiagram_[ZUN_ID_POLICY_EVALUATION] = SolveByPolicyEvaluation;
    influenceDiagram_[ZUN_ID_BEST_POLICY] = SolveByBestPolicy;
}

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

int SolveByPolicyEvaluation(ZUN_network& network) {
    ZUN_CooperSolver solver;
    return solver.Solve(network);
}

int SolveByBestPolicy(ZUN_network& network) {
    ZUN_ShachterSolver solver;
    return solver.Solve(network);
}
