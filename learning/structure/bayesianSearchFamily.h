// ZUN_bayesianSearchFamily: one node with one parent set, scored once by the
// BDeu log marginal likelihood of the node's column given its parents'
// columns plus the log of a structure prior in which each of the V - 1
// possible arcs into the node is present with probability x. A different
// parent set is a new family.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class ZUN_countsTree;

class ZUN_bayesianSearchFamily {
public:
    // The parent set is moved in (the argument is left empty). outcomeCounts
    // and tree are not owned and must outlive the family.
    ZUN_bayesianSearchFamily(int node, int nodeCount, std::set<int>& parents,
                             const std::vector<std::int16_t>* outcomeCounts, ZUN_countsTree* tree,
                             int priorSampleSize, double priorLinkProbability);
    ZUN_bayesianSearchFamily(const ZUN_bayesianSearchFamily&) = default;
    ZUN_bayesianSearchFamily& operator=(const ZUN_bayesianSearchFamily&) = delete;

    int GetNode() const { return node_; }
    const std::set<int>& GetParents() const { return parents_; }
    // Data score + c ln x + (V - 1 - c) ln (1 - x), computed once; minus
    // infinity for a family whose table is too large to count.
    double GetScore();
    // Installs a score computed earlier for the same node and parent set.
    void SetScore(double score) {
        score_ = score;
        dirty_ = false;
    }
    // The BDeu part: sum over cells of ln G(a + n) - ln G(a) minus sum over
    // parent configurations of ln G(A + m) - ln G(A), a = ess / (q r), A = ess / q.
    double GetDataScore();
    // The q r cell counts sorted ascending, then the q configuration totals
    // sorted ascending; returns q r. ZUN_OUT_OF_MEMORY (OUT OF MEMORY) with counts empty,
    // before anything is counted, when the q (r + 1) counts would pass the
    // counting tree's table limit (ZUN_countsTree::TableLimit).
    int GetCounts(std::vector<int>& counts);
    // One pair per parent and one for the node, ascending by variable, states 0.
    void BuildQuery(std::vector<std::pair<int, int>>& query) const;

private:
    int nodeCount_;
    int node_;
    std::set<int> parents_;
    const std::vector<std::int16_t>* outcomeCounts_;
    double sampleSize_;
    double x_;
    int r_;
    std::int64_t q_;
    double cellPrior_;
    double score_ = 0.0;
    bool dirty_ = true;
    ZUN_countsTree* tree_;
};
