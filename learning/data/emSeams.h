// Where EM reaches parts of the engine that are not available yet: each
// logs why and returns -51.
#pragma once

class ZUN_network;

// Learning of dynamic networks (plate nodes, unrolling per record).
int DynamicNetworksSeam(ZUN_network& network);
