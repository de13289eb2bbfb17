/*
 * Carries one PC run over a pattern that starts as the complete undirected graph. SearchSkeleton
 * deletes edges level by level through ZUN_pc::TestEdge and stores the separating set of each
 * deleted pair. Orient then turns the skeleton into a pattern using background knowledge,
 * v-structures and the propagation rules in ApplyRules. Degrees and level-0 strengths carry over
 * between levels. Degrees decide which pairs are still worth testing, and for discrete data the
 * summed strengths reorder the variables. Orient reads the separating sets, so it must follow
 * SearchSkeleton or SetSeparatingSet.
 */
#include "learning/structure/pcRun.h"

#include <algorithm>
#include <cmath>

#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pcTests.h"
#include "network/network.h"

namespace {

constexpr int kNone = ZUN_pattern::None;
constexpr int kUndirected = ZUN_pattern::Undirected;
constexpr int kDirected = ZUN_pattern::Directed;

}  // namespace

ZUN_pcRun::ZUN_pcRun(const ZUN_pc& options, ZUN_pattern& pattern, ZUN_pcTester& tester, ZUN_progress* progress)
    : options_(options), pattern_(pattern), tester_(tester), progress_(progress), n_(pattern.GetSize()) {
    const size_t n = static_cast<size_t>(n_);
    order_.resize(n);
    for (int v = 0; v < n_; ++v) order_[static_cast<size_t>(v)] = v;
    // Degrees start as in the complete graph on n variables.
    degree_.assign(n, n_ - 1);
    strength_.assign(n, std::vector<double>(n, 0.0));
    strengthSum_.assign(n, 0.0);
    separatingSets_.assign(n, std::vector<std::vector<int>>(n));
    marks_.assign(n, std::vector<bool>(n, false));
    excluded_.assign(n, 0);
    // Excluded variables outside 0..n-1 are ignored.
    for (const int v : options.excludedVariables)
        if (v >= 0 && v < n_) excluded_[static_cast<size_t>(v)] = 1;
    tiers_.assign(n, 0);
    for (const ZUN_bkTierEntry& entry : options.bkKnowledge.tierEntries)
        tiers_[static_cast<size_t>(entry.variable)] = entry.tier;
    clock_ = options.clock ? options.clock : TimeNow;
    // start_ is read only by TimedOut, which applies the same maxSearchTime > 0 condition.
    if (options.maxSearchTime > 0) start_ = clock_();
}

int ZUN_pcRun::LevelLimit(bool discrete, int records, int maxAdjacency) {
    if (!discrete) return maxAdjacency;
    // Example: 1000 records give log2(200) - 2 ≈ 5.64, so the limit is level 5. 10 records give
    // log2(2) - 2 = -1, so the search stops after level 0.
    return static_cast<int>(std::log(records * 0.2) * 1.4426950408889634 - 2.0);
}

void ZUN_pcRun::SetSeparatingSet(int x, int y, const std::vector<int>& set) {
    separatingSets_[static_cast<size_t>(x)][static_cast<size_t>(y)] = set;
    separatingSets_[static_cast<size_t>(y)][static_cast<size_t>(x)] = set;
}

// Without a progress object the run never cancels; otherwise Report returning false stops it.
bool ZUN_pcRun::Continue() const { return !progress_ || progress_->Report(nullptr, -1.0); }

bool ZUN_pcRun::TimedOut() const {
    return options_.maxSearchTime > 0 && std::difftime(clock_(), start_) > options_.maxSearchTime;
}

bool ZUN_pcRun::Adjacent(int a, int b) const {
    // A non-None mark in either direction counts as adjacent.
    return pattern_.GetEdge(a, b) != kNone || pattern_.GetEdge(b, a) != kNone;
}

int ZUN_pcRun::SearchSkeleton() {
    const bool discrete = tester_.IsDiscrete();
    const int limit = LevelLimit(discrete, tester_.GetNumberOfRecords(), options_.maxAdjacency);
    std::vector<int> separatingSet;
    separatingSet.reserve(static_cast<size_t>(n_));
    for (int level = 0;; ++level) {
        bool timedOut = false;
        // A timeout ends both pair loops at once, but the level still does its sort before
        // returning.
        for (int i = 0; i < n_ - 1 && !timedOut; ++i) {
            for (int j = i + 1; j < n_ && !timedOut; ++j) {
                const int x = order_[static_cast<size_t>(i)], y = order_[static_cast<size_t>(j)];
                const size_t sx = static_cast<size_t>(x), sy = static_cast<size_t>(y);
                // Each side's candidates exclude the other end, so when both degrees are at most
                // level, neither side can offer a conditioning set of that size.
                if (!Adjacent(x, y) || (degree_[sx] <= level && degree_[sy] <= level)) continue;
                double strength = 0.0;
                const bool independent = ZUN_pc::TestEdge(options_.significance, pattern_, tester_, level, excluded_, x,
                                                          y, separatingSet, strength, marks_);
                if (!independent) {
                    // Strengths are recorded only for pairs found dependent at level 0; later
                    // levels only take them back out when an edge goes.
                    if (level == 0) {
                        strength_[sx][sy] = strength;
                        strength_[sy][sx] = strength;
                        strengthSum_[sx] += strength;
                        strengthSum_[sy] += strength;
                    }
                } else {
                    pattern_.SetEdge(x, y, kNone);
                    pattern_.SetEdge(y, x, kNone);
                    separatingSets_[sx][sy] = separatingSet;
                    separatingSets_[sy][sx] = separatingSet;
                    // A level-0 deletion never added its strength, so only deletions at later
                    // levels subtract from the sums.
                    if (level > 0) {
                        strengthSum_[sx] -= strength_[sx][sy];
                        strengthSum_[sy] -= strength_[sy][sx];
                    }
                    strength_[sx][sy] = 0.0;
                    strength_[sy][sx] = 0.0;
                    --degree_[sx];
                    --degree_[sy];
                }
                timedOut = TimedOut();
                // Cancellation returns at once and leaves the pattern only partly thinned.
                if (!Continue()) return ZUN_CANCELLED;
            }
        }
        // For discrete data the next level visits the variables in ascending order of summed
        // strength. std::sort leaves ties in unspecified order.
        if (discrete)
            std::sort(order_.begin(), order_.end(), [this](int a, int b) {
                return strengthSum_[static_cast<size_t>(a)] < strengthSum_[static_cast<size_t>(b)];
            });
        // The conditioning set can hold at most n - 2 variables. For example, with 3 variables the
        // run ends after level 1.
        if (level >= n_ - 2 || level >= options_.maxAdjacency || timedOut || level >= limit) return ZUN_OK;
    }
}

int ZUN_pcRun::Orient() {
    ZUN_pattern& p = pattern_;
    const ZUN_bkKnowledge& bk = options_.bkKnowledge;
    // Forced arcs are set whatever the pair held, before any other orientation, and the reverse
    // mark is cleared.
    for (const ZUN_bkArc& arc : bk.forcedArcs) {
        p.SetEdge(arc.from, arc.to, kDirected);
        p.SetEdge(arc.to, arc.from, kNone);
    }
    for (const ZUN_bkArc& arc : bk.forbiddenArcs) {
        p.SetEdge(arc.from, arc.to, kNone);
        // Forbidding one direction of an undirected edge leaves the other direction as an arc.
        if (p.GetEdge(arc.to, arc.from) == kUndirected) p.SetEdge(arc.to, arc.from, kDirected);
    }
    // Undirected edges from an earlier tier to a later one become arcs.
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j)
            if (i != j && p.GetEdge(i, j) == kUndirected && p.GetEdge(j, i) == kUndirected && Tier(i) < Tier(j)) {
                p.SetEdge(i, j, kDirected);
                p.SetEdge(j, i, kNone);
            }
    // V-structures x -> z <- y where z does not separate x and y.
    for (int z = 0; z < n_; ++z) {
        for (int x = 0; x < n_; ++x) {
            for (int y = x + 1; y < n_; ++y) {
                if (z == x || z == y || !Adjacent(x, z) || !Adjacent(y, z)) continue;
                // Only non-adjacent x and y qualify. A pair with no stored set has an empty one,
                // so then every common neighbour z becomes a collider.
                if (p.GetEdge(x, y) != kNone || p.GetEdge(y, x) != kNone) continue;
                const std::vector<int>& set = separatingSets_[static_cast<size_t>(x)][static_cast<size_t>(y)];
                if (std::find(set.begin(), set.end(), z) != set.end()) continue;
                p.SetEdge(x, z, kDirected);
                p.SetEdge(y, z, kDirected);
                // Only undirected reverse marks are cleared; a reverse mark that is already
                // directed is left as it is.
                if (p.GetEdge(z, x) == kUndirected) p.SetEdge(z, x, kNone);
                if (p.GetEdge(z, y) == kUndirected) p.SetEdge(z, y, kNone);
            }
            // Cancellation is checked once per (z, x).
            if (!Continue()) return ZUN_CANCELLED;
        }
    }
    // Arcs against the tiers are deleted, not reversed.
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j)
            if (i != j && p.GetEdge(i, j) == kDirected && Tier(j) < Tier(i)) p.SetEdge(i, j, kNone);
    // A pair on a directed cycle becomes undirected.
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_; ++j)
            if (i != j && p.GetEdge(i, j) != kNone && p.HasDirectedPath(i, j) && p.HasDirectedPath(j, i)) {
                p.SetEdge(i, j, kUndirected);
                p.SetEdge(j, i, kUndirected);
            }
    for (;;) {
        if (!Continue()) return ZUN_CANCELLED;
        // Each change in ApplyRules removes an undirected mark, so this loop ends.
        if (!ApplyRules()) return ZUN_OK;
    }
}

// Returns whether this pass oriented anything. Later rules in the same pass already see the
// orientations made earlier in it.
bool ZUN_pcRun::ApplyRules() {
    ZUN_pattern& p = pattern_;
    bool changed = false;
    // Every call turns a mark that the rules checked as undirected into None, so the count of
    // undirected marks falls with each call.
    const auto orient = [&p, &changed](int from, int to) {
        p.SetEdge(from, to, kDirected);
        p.SetEdge(to, from, kNone);
        changed = true;
    };
    // Rule A: j -> i - k with j and k not adjacent gives i -> k, unless k
    // already reaches i; then the mirror image.
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < n_ - 1; ++j) {
            if (j == i) continue;
            for (int k = j + 1; k < n_; ++k) {
                if (k == i) continue;
                // apart means j and k have no mark in either direction.
                const bool apart = p.GetEdge(j, k) == kNone && p.GetEdge(k, j) == kNone;
                if (p.GetEdge(j, i) == kDirected && p.GetEdge(k, i) == kUndirected && apart && !p.HasDirectedPath(k, i))
                    orient(i, k);
                else if (p.GetEdge(k, i) == kDirected && p.GetEdge(j, i) == kUndirected && apart &&
                         !p.HasDirectedPath(j, i))
                    orient(i, j);
            }
        }
    // Rule B: an undirected edge along an existing directed path follows it.
    for (int i = 0; i < n_; ++i)
        for (int j = i + 1; j < n_; ++j) {
            // Only the i -> j mark is checked for being undirected.
            if (p.GetEdge(i, j) != kUndirected) continue;
            const bool a = p.HasDirectedPath(i, j), b = p.HasDirectedPath(j, i);
            // Paths in both directions leave the edge undirected.
            if (a && b) continue;
            if (a)
                orient(i, j);
            else if (b)
                orient(j, i);
        }
    return changed;
}
