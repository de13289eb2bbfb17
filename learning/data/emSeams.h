// Where EM reaches parts of the engine that are not available yet: each
// logs why and returns -51.
#pragma once

#include <string>

class ZUN_network;

// Learning of dynamic networks (plate nodes, unrolling per record).
int DynamicNetworksSeam(ZUN_network& network);
// Setting a fitted equation on an equation node (not available yet).
int SetEquationSeam(ZUN_network& network, int node, const std::string& equation);
