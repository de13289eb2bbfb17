#include "decision/shachterSolver.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"

int ZUN_ShachterSolver::Solve(ZUN_network& network) {
    return network.Logger().LogError(ZUN_WRONG_NODE_TYPE,
                                     "Influence diagram algorithm 1 (best policy) is not available yet", nullptr);
}
