/*
 * Scores one node's family. The constructor fixes q, the product of the parents' state counts, and
 * the per-cell prior. GetScore adds the structure prior to GetDataScore once and caches the sum.
 * GetDataScore takes sorted counts from GetCounts, which reads every cell of the family's table
 * from the counting tree in the variable order BuildQuery sets. Sorting lets AscendingLogSums
 * carry one running log sum from each count to the next.
 */
#include "learning/structure/bayesianSearchFamily.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/status.h"
#include "learning/structure/countsTree.h"

namespace {

// Sum of ln (prior + i) over i = 0 .. n - 1 for ascending counts n, each sum
// continuing from the previous one; four terms share one logarithm.
double AscendingLogSums(const int* counts, size_t size, double prior) {
    // running holds ln(prior) + ... + ln(prior + n - 1) for the current count, which is ln G(prior
    // + n) - ln G(prior), and total adds it once per count. Counts must be ascending, or running
    // would already be past n. Example: counts {1, 3} give 2 ln a + ln(a + 1) + ln(a + 2).
    double total = 0.0;
    double running = 0.0;
    int reached = 0;
    for (size_t k = 0; k < size; ++k) {
        const int n = counts[k];
        while (reached + 4 <= n) {
            const double t = prior + reached;
            running += std::log(t * (t + 1.0) * (t + 2.0) * (t + 3.0));
            reached += 4;
        }
        // The remaining 0 to 3 terms that do not fill a group of four.
        while (reached < n) {
            running += std::log(prior + reached);
            ++reached;
        }
        total += running;
    }
    return total;
}

}  // namespace

ZUN_bayesianSearchFamily::ZUN_bayesianSearchFamily(int node, int nodeCount, std::set<int>& parents,
                                                   const std::vector<std::int16_t>* outcomeCounts,
                                                   ZUN_countsTree* tree, int priorSampleSize,
                                                   double priorLinkProbability)
    : nodeCount_(nodeCount),
      node_(node),
      parents_(std::move(parents)),
      outcomeCounts_(outcomeCounts),
      sampleSize_(static_cast<double>(priorSampleSize)),
      x_(priorLinkProbability),
      r_((*outcomeCounts)[static_cast<size_t>(node)]),
      q_(1),
      tree_(tree) {
    // Cleared so the caller always sees the argument empty, whatever the move left in it.
    parents.clear();
    // Example: parents with 2 and 3 states and r = 4 give q = 6 and 24 cells, so cellPrior is ess
    // / 24; with no parents q stays 1.
    for (const int p : parents_) q_ = ZUN_countsTree::CellProduct(q_, (*outcomeCounts_)[static_cast<size_t>(p)]);
    cellPrior_ = sampleSize_ / (static_cast<double>(q_) * r_);
}

double ZUN_bayesianSearchFamily::GetScore() {
    if (dirty_) {
        const double c = static_cast<double>(parents_.size());
        // Example: V = 5, two parents and x = 0.001 add 2 ln 0.001 + 2 ln 0.999.
        score_ = GetDataScore() + c * std::log(x_) + (nodeCount_ - 1 - c) * std::log(1.0 - x_);
        dirty_ = false;
    }
    return score_;
}

void ZUN_bayesianSearchFamily::BuildQuery(std::vector<std::pair<int, int>>& query) const {
    query.clear();
    bool placed = false;
    for (const int p : parents_) {
        // The node goes before the first larger parent so the query stays ascending; node 2 with
        // parents {1, 4} gives (1,0), (2,0), (4,0).
        if (!placed && node_ < p) {
            query.emplace_back(node_, 0);
            placed = true;
        }
        query.emplace_back(p, 0);
    }
    if (!placed) query.emplace_back(node_, 0);
}

int ZUN_bayesianSearchFamily::GetCounts(std::vector<int>& counts) {
    // The q r cells and the q totals, refused before they are made when they
    // would pass the counting tree's limit.
    if (ZUN_countsTree::CellProduct(q_, std::int64_t{r_} + 1) > ZUN_countsTree::TableLimit(tree_->sizeLimit)) {
        counts.clear();
        return ZUN_OUT_OF_MEMORY;
    }
    std::vector<std::pair<int, int>> query;
    BuildQuery(query);
    size_t own = 0;
    while (query[own].first != node_) ++own;
    const size_t cells = static_cast<size_t>(q_) * static_cast<size_t>(r_);
    counts.assign(cells, 0);
    counts.reserve(cells + static_cast<size_t>(q_));
    int total = 0;
    // The node's own state advances fastest, so each run of r cells is one parent configuration,
    // and its total is appended after the cells. The other entries then advance like an odometer,
    // lowest variable first.
    for (size_t cell = 0; cell < cells; ++cell) {
        const int n = tree_->GetCount(query);
        counts[cell] = n;
        total += n;
        if (++query[own].second < r_) continue;
        query[own].second = 0;
        counts.push_back(total);
        total = 0;
        for (size_t k = 0; k < query.size(); ++k) {
            if (k == own) continue;
            if (++query[k].second < (*outcomeCounts_)[static_cast<size_t>(query[k].first)]) break;
            query[k].second = 0;
        }
    }
    // Each part is sorted on its own so the cells stay before the totals; the sums need each part
    // only as an ascending multiset.
    std::sort(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(cells));
    std::sort(counts.begin() + static_cast<std::ptrdiff_t>(cells), counts.end());
    return static_cast<int>(cells);
}

double ZUN_bayesianSearchFamily::GetDataScore() {
    std::vector<int> counts;
    const int counted = GetCounts(counts);
    // A family whose table is too large to count is never worth a move.
    if (counted < 0) return -std::numeric_limits<double>::infinity();
    const size_t cells = static_cast<size_t>(counted);
    // A = ess / q for the configuration totals; the cells use a = ess / (q r) from the
    // constructor.
    const double configurationPrior = sampleSize_ / static_cast<double>(q_);
    return AscendingLogSums(counts.data(), cells, cellPrior_) -
           AscendingLogSums(counts.data() + cells, counts.size() - cells, configurationPrior);
}
