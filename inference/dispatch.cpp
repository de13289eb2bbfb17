/*
 * Fills the built-in Bayesian solver table with the belief-updating drivers, keyed by algorithm
 * id, and classifies a network from the types of its nodes. ZUN_updateKind collects three flags
 * over successive AddNode calls. Get reads them in a fixed order: a plate node wins over
 * everything else, then decision-type definitions make an influence diagram, and equation
 * definitions split each case in two.
 */
#include "inference/dispatch.h"

#include "inference/drivers.h"
#include "network/builtins.h"
#include "network/node.h"
#include "network/nodeDef.h"

void RegisterInferenceDrivers(ZUN_engineBuiltins& builtins) {
    auto& bayesian = builtins.bayesianSolvers;
    bayesian[ZUN_BN_CLUSTERING] = UpdateBeliefsClustering;
    bayesian[ZUN_BN_LOGIC_SAMPLING] = UpdateBeliefsLogicSampling;
    bayesian[ZUN_BN_POLYTREE] = UpdateBeliefsPolytree;
    bayesian[ZUN_BN_LIKELIHOOD_WEIGHTING] = UpdateBeliefsLikelihoodWeighting;
    bayesian[ZUN_BN_ADAPTIVE_IMPORTANCE] = UpdateBeliefsAdaptiveImportance;
    // Both likelihood-weighting ids get the same function, so either id runs identical code.
    bayesian[ZUN_BN_LIKELIHOOD_WEIGHTING_2] = UpdateBeliefsLikelihoodWeighting;
    bayesian[ZUN_BN_EVIDENCE_IMPORTANCE] = UpdateBeliefsEvidenceImportance;
    bayesian[ZUN_BN_LEARNED_IMPORTANCE] = UpdateBeliefsLearnedImportance;
    bayesian[ZUN_BN_PROPAGATED_IMPORTANCE] = UpdateBeliefsPropagatedImportance;
    // The second propagated-importance id runs the propagation alone, without the sampling phase.
    bayesian[ZUN_BN_PROPAGATED_IMPORTANCE_2] = UpdateBeliefsPropagationOnly;
    bayesian[ZUN_BN_CLIQUE_TREE] = UpdateBeliefsCliqueTree;
    bayesian[ZUN_BN_RELEVANCE_DECOMPOSITION] = UpdateBeliefsRelevanceDecomposition;
    bayesian[ZUN_BN_RELEVANCE_DECOMPOSITION_2] = UpdateBeliefsRelevanceDecomposition2;
}

bool ZUN_updateKind::AddNode(int temporalType, int definitionType) {
    // A plate node sets dynamic_ and returns false, so the caller stops visiting. Flags from later
    // nodes are never set, but Get returns DYNAMIC_NETWORK first anyway.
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
