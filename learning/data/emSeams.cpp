/*
 * Refuses dynamic-network EM: it logs ZUN_WRONG_NODE_TYPE through the network's logger and returns
 * LogError's result.
 */
#include "learning/data/emSeams.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"

int DynamicNetworksSeam(ZUN_network& network) {
    return network.Logger().LogError(ZUN_WRONG_NODE_TYPE, "EM: dynamic networks are not available yet", nullptr);
}
