// Annealed search for the most probable joint assignment of a set of search
// nodes given the evidence (MPE when every unobserved node is searched, MAP
// when only some are and the others are summed out).
//
// The search is simulated annealing over single-node moves: each visit clears
// the node's own finding, updates the network with that node as the only
// target and proposes another outcome drawn from its belief vector, which is
// the node's distribution given the evidence and every other search node's
// current outcome. The score of an assignment is its probability given the
// evidence; the start is the greedy chain-rule assignment.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/random.h"

class ZUN_network;
class ZUN_progress;
struct ZUN_annealedMapTuning;

class ZUN_annealedMapSolver {
public:
    // The solver's own generator starts from the seed (0 = from the clock).
    explicit ZUN_annealedMapSolver(std::uint32_t seed) : seed_(seed), random_(seed) {}
    ZUN_annealedMapSolver(const ZUN_annealedMapSolver&) = delete;
    ZUN_annealedMapSolver& operator=(const ZUN_annealedMapSolver&) = delete;

    // Searches the network (a working copy the caller lets it change: its
    // evidence, targets and beliefs are rewritten) for the best outcomes of
    // searchNodes given the (node, outcome) evidence pairs, which replace the
    // network's own evidence. On 0, bestOutcomes holds one outcome index per
    // search node, in the order of searchNodes, firstScore the probability of
    // that assignment given the evidence and secondScore the probability of
    // the evidence. The statuses of the belief updates made on the way are
    // not used. A non-null progress is asked (no text, no percentage) before
    // every node visit of the annealing loop; when it answers false the search
    // stops at once with ZUN_CANCELLED, leaving bestOutcomes and firstScore as
    // they were and secondScore already set. 0 otherwise. Every call restarts
    // the generator from the seed.
    int Solve(ZUN_network& network, const std::vector<int>& searchNodes,
              const std::vector<std::pair<int, int>>& evidence, const ZUN_annealedMapTuning& tuning,
              std::vector<int>& bestOutcomes, double& firstScore, double& secondScore,
              ZUN_progress* progress = nullptr);

private:
    // Puts the evidence on the network and returns its probability.
    double ApplyEvidence(ZUN_network& network, const std::vector<std::pair<int, int>>& evidence) const;
    // The search nodes in ascending entropy of their beliefs (ties in the
    // given order).
    std::vector<int> OrderByEntropy(ZUN_network& network, const std::vector<int>& searchNodes);
    // The greedy chain-rule start; leaves each node's outcome as its evidence.
    void GreedyStart(ZUN_network& network, const std::vector<int>& searchNodes);
    // One visit of search node i at exponent e of the acceptance test.
    void Visit(ZUN_network& network, const std::vector<int>& searchNodes, int i, double exponent);
    // The specific heat of the scores of the last temperature step at T.
    double SpecificHeat(double temperature) const;
    // Frees the per-search working storage of a search that stops early.
    void ReleaseWorkingData();

    std::uint32_t seed_;
    ZUN_random random_;

    double bestScore_ = 0.0;
    ZUN_intArray bestStates_;
    std::vector<double> scoreHistory_;
    double bestHeat_ = 0.0;
    double bestHeatTemperature_ = 0.0;

    // The assignment being walked, its score, and the improvement mark of the
    // current temperature step.
    ZUN_intArray states_;
    double currentScore_ = 0.0;
    bool improved_ = false;
    // Per search node, the belief vector of its last visit.
    std::vector<std::vector<double>> beliefs_;
};
