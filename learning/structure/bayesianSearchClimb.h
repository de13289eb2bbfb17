// One restart of Bayesian Search or Greedy Thick Thinning: the hill climbing
// over single-arc moves (add, reverse, delete) from a starting structure, with
// its own search graph, families and per-node cache of the best move. The
// restarts of a search share one table of family scores, so that each node
// and parent set is scored once per search whichever restart meets it first;
// a family's score depends on its node and parents alone, so sharing it
// changes no result. Climbs may run on several threads, each with its own
// counting tree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "learning/structure/bayesianSearchFamily.h"
#include "learning/structure/bayesianSearchGraph.h"

class ZUN_countsTree;

// The family scores of one search: safe to use from several threads.
class ZUN_bayesianSearchScores {
public:
    // outcomeCounts: one state count per node; not owned, must outlive the families.
    ZUN_bayesianSearchScores(int nodeCount, const std::vector<std::int16_t>* outcomeCounts, int priorSampleSize,
                             double priorLinkProbability);
    // A family of node with parents (moved in), its score known: from the
    // table, or counted on tree and entered.
    std::unique_ptr<ZUN_bayesianSearchFamily> NewFamily(ZUN_countsTree& tree, int node, std::set<int> parents);

private:
    int nodeCount_;
    const std::vector<std::int16_t>* outcomeCounts_;
    int priorSampleSize_;
    double priorLinkProbability_;
    std::mutex mutex_;
    // Keyed by node, then the parents ascending.
    std::map<std::vector<int>, double> scores_;
};

class ZUN_bayesianSearchClimb {
public:
    // constraints: the search's V x V constraint matrix (empty without);
    // scores and tree must outlive the climb.
    ZUN_bayesianSearchClimb(int nodeCount, int maxParents, const std::vector<std::uint8_t>& constraints,
                            ZUN_bayesianSearchScores& scores, ZUN_countsTree& tree);

    // Climbs from start: one climb, or for Greedy Thick Thinning additions
    // then deletions.
    void Run(const ZUN_structureMatrix& start, bool greedyThickThinning);

    double GetScore() const { return currentScore_; }
    const ZUN_structureMatrix& GetStructure() const { return current_; }
    // Moves applied by the last Run, by type (add, reverse, delete).
    const std::int64_t* GetAppliedMoves() const { return applied_; }

private:
    struct MoveCache {
        std::unique_ptr<ZUN_bayesianSearchFamily> candidate;
        std::unique_ptr<ZUN_bayesianSearchFamily> otherCandidate;
        bool valid = false;
        int other = -1;
        double gain = 0.0;
        int type = ZUN_bayesianSearchGraph::NONE;
    };

    void SetStructure(const ZUN_structureMatrix& start);
    void ResetMoveCache();
    void HillClimb(const std::set<int>& excluded);
    bool EvaluateMove(int a, int b);
    void ApplyMove(int b);
    std::unique_ptr<ZUN_bayesianSearchFamily> NewFamily(int node, std::set<int> parents) {
        return scores_.NewFamily(tree_, node, std::move(parents));
    }
    size_t Cell(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(nodeCount_) + static_cast<size_t>(column);
    }

    int nodeCount_;
    bool unconstrained_;
    ZUN_bayesianSearchScores& scores_;
    ZUN_countsTree& tree_;
    ZUN_bayesianSearchGraph graph_;
    double currentScore_ = 0.0;
    ZUN_structureMatrix current_;
    std::vector<std::unique_ptr<ZUN_bayesianSearchFamily>> families_;
    std::vector<MoveCache> cache_;
    std::vector<bool> legalPairs_;
    std::int64_t applied_[3] = {0, 0, 0};
};
