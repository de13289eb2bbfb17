#include "decision/cooperSolver.h"

#include "core/logger.h"
#include "network/network.h"

int ZUN_CooperSolver::Solve(ZUN_network& network) {
    return network.Logger().LogError(
        -51, "Influence diagram algorithm 0 (policy evaluation) is not available yet", nullptr);
}
