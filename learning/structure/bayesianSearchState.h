// ZUN_bayesianSearchState: one run of Bayesian Search or Greedy Thick
// Thinning: restarts of a hill climbing over single-arc moves (add, reverse,
// delete) scored by the decomposable family score, the best structure over
// all restarts written into the network as arcs. Greedy Thick Thinning climbs
// by additions only, then by deletions only.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "core/arrays.h"
#include "learning/data/dataMatch.h"
#include "learning/structure/bayesianSearchClimb.h"
#include "learning/structure/bayesianSearchGraph.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/learningClock.h"
#include "core/random.h"

class ZUN_dataset;
class ZUN_network;
class ZUN_progress;

// Random starting structures: arcs from earlier to later nodes of a random order.
class ZUN_bayesianSearchRandomizer {
public:
    ZUN_bayesianSearchRandomizer(int seed, int maxParents);
    // structure: empty (no constraints) or the V x V constraint seed (1
    // forced, 2 forbidden); on return it holds only 0 and 1.
    void RandomStructure(double linkProbability, int nodeCount, ZUN_structureMatrix& structure);

private:
    ZUN_random random_;
    int maxParents_;
};

struct ZUN_bayesianSearchSettings {
    int iterationCount = 20;
    int maxParents = 5;
    int priorSampleSize = 50;
    int randSeed = 0;
    int maxSearchTime = 0;
    std::uint64_t sizeLimit = 2048;
    double linkProbability = 0.1;
    double priorLinkProbability = 0.001;
    ZUN_learningClock clock = nullptr;
};

class ZUN_bayesianSearchState {
public:
    // constraints: the learner's V x V matrix, or empty (copied). The network
    // holds one node per data set variable, node i at position i of its
    // handles; it, the data set and the matching must outlive the state.
    ZUN_bayesianSearchState(ZUN_network& network, const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching,
                            const std::vector<std::uint8_t>& constraints, const ZUN_bayesianSearchSettings& settings);
    ZUN_bayesianSearchState(const ZUN_bayesianSearchState&) = delete;
    ZUN_bayesianSearchState& operator=(const ZUN_bayesianSearchState&) = delete;
    ~ZUN_bayesianSearchState();

    // 0 with the best structure's arcs added to the network, or ZUN_CANCELLED when the
    // progress callback cancels (no arcs added).
    //
    // The restarts climb on several threads (learning/data/learningThreads.h):
    // every restart's start is drawn from the one random stream in restart
    // order, and the climbs' results are told on the calling thread in
    // restart order (best score, ties to the earlier restart, progress, time
    // limit), so the result is that of the restarts one after the other.
    // Each thread counts on its own counting tree; the trees share the size
    // limit (each gets its thread's share), so memory stays what one thread
    // would take.
    int Run(ZUN_progress* progress, bool greedyThickThinning);

    double GetBestScore() const { return bestScore_; }
    int GetBestRestart() const { return bestRestart_; }
    // Moves applied over the run, by type (add, reverse, delete).
    const std::int64_t* GetAppliedMoves() const { return applied_; }

private:
    // What telling a restart's result decides.
    enum class Next { GO_ON, STOP, CANCEL };

    // The start of restart k, drawn from the random stream (restart order).
    void DrawStart(int k, const ZUN_structureMatrix& seed, ZUN_structureMatrix& start);
    // The result of restart k: best so far, progress and time limit.
    Next Tell(int k, double score, const ZUN_structureMatrix& structure, const std::int64_t* applied,
              ZUN_progress* progress, std::time_t start);
    int RunOnThreads(int threads, const ZUN_structureMatrix& seed, ZUN_progress* progress, bool greedyThickThinning,
                     std::time_t start);
    size_t Cell(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(nodeCount_) + static_cast<size_t>(column);
    }

    ZUN_network* network_;
    const ZUN_dataset* data_;
    ZUN_bayesianSearchSettings settings_;
    int nodeCount_;
    std::vector<std::uint8_t> constraints_;
    double bestScore_;
    int bestRestart_ = -1;
    ZUN_intArray handles_;
    ZUN_bayesianSearchRandomizer randomizer_;
    ZUN_structureMatrix best_;
    std::vector<std::int16_t> outcomeCounts_;
    ZUN_countsTree tree_;
    ZUN_bayesianSearchScores scores_;
    std::int64_t applied_[3] = {0, 0, 0};
};
