// Annealed search for the most probable joint assignment of a set of search
// nodes given the evidence (MPE when every unobserved node is searched, MAP
// when only some are and the others are summed out).
//
// The search itself is not in the engine yet: Solve logs that it is missing
// and returns -51 (annealedMapSeam.cpp). When the search lands, it replaces
// that body and keeps this interface.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/random.h"

class ZUN_network;
struct ZUN_annealedMapTuning;

class ZUN_annealedMapSolver {
public:
    // The solver's own generator starts from the seed (0 = from the clock).
    explicit ZUN_annealedMapSolver(std::uint32_t seed) : random_(seed) {}
    ZUN_annealedMapSolver(const ZUN_annealedMapSolver&) = delete;
    ZUN_annealedMapSolver& operator=(const ZUN_annealedMapSolver&) = delete;

    // Searches the network (a working copy the caller may let it change) for
    // the best outcomes of searchNodes given the (node, outcome) evidence
    // pairs. On 0, bestOutcomes holds one outcome index per search node, in
    // the order of searchNodes, and the two scores of that assignment are in
    // firstScore and secondScore. Else a negative status, logged on the
    // network's log.
    int Solve(ZUN_network& network, const std::vector<int>& searchNodes,
              const std::vector<std::pair<int, int>>& evidence, const ZUN_annealedMapTuning& tuning,
              std::vector<int>& bestOutcomes, double& firstScore, double& secondScore);

private:
    ZUN_random random_;
};
