// Seeded random networks with noisy-MAX nodes, built through the engine's
// public model API, for the noisy-MAX decomposition tests: root causes with
// random CPTs, then noisy-MAX effects over random subsets of the nodes before
// them, with random parameters (the last row of each parent block the unit
// row the definition demands) and random strength orders.
#pragma once

#include <cstdint>
#include <vector>

class ZUN_network;

namespace velom_test {

struct NoisyNetworkOptions {
    int causes = 8;
    int effects = 2;
    int minParents = 3;
    int maxParents = 12;
    int minStates = 2;
    int maxStates = 3;
    // Share of an effect's parents drawn among the earlier effects (the
    // others among the causes).
    double effectParentShare = 0.0;
};

// Handles of the causes, then of the effects. Throws std::runtime_error
// naming the engine call and its status when one fails.
std::vector<int> BuildNoisyMaxNetwork(ZUN_network& network, const NoisyNetworkOptions& options, std::uint64_t seed);

}  // namespace velom_test
