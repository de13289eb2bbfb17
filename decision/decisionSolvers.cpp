/*
 * Wraps each influence-diagram solver in a free function that builds, runs and destroys it, and
 * registers the two functions in the built-ins table under their algorithm ids.
 */
#include "decision/decisionSolvers.h"

#include "decision/cooperSolver.h"
#include "decision/shachterSolver.h"
#include "network/builtins.h"

int SolveByPolicyEvaluation(ZUN_network& network) {
    ZUN_CooperSolver solver;
    return solver.Solve(network);
}

int SolveByBestPolicy(ZUN_network& network) {
    ZUN_ShachterSolver solver;
    return solver.Solve(network);
}

void RegisterDecisionSolvers(ZUN_engineBuiltins& builtins) {
    builtins.influenceDiagramSolvers[ZUN_ID_POLICY_EVALUATION] = SolveByPolicyEvaluation;
    builtins.influenceDiagramSolvers[ZUN_ID_BEST_POLICY] = SolveByBestPolicy;
}
