#include "learning/data/emSeams.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"

int DynamicNetworksSeam(ZUN_network& network) {
    return network.Logger().LogError(ZUN_WRONG_NODE_TYPE, "EM: dynamic networks are not available yet", nullptr);
}

int SetEquationSeam(ZUN_network& network, int node, const std::string& equation) {
    (void)node;
    (void)equation;
    return network.Logger().LogError(ZUN_WRONG_NODE_TYPE, "EM: equation nodes are not available yet", nullptr);
}
