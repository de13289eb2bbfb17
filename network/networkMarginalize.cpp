// Node marginalisation. The transformation (arc reversal with tables computed
// by belief updating) is not in the engine yet: the entry logs that and
// returns -51, leaving the network unchanged.
#include "core/logger.h"
#include "network/network.h"

int ZUN_network::MarginalizeNode(int h, ZUN_progress* /*progress*/) {
    return log_->LogFormat(-51, "Node marginalisation is not available yet (node %d)", h);
}
