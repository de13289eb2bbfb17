/*
 * Decides whether the skeleton edge x–y can be removed. TestEdge runs TestIndependence from each
 * end of the edge. TestIndependence conditions on every level-sized subset of that end's
 * undirected neighbours and keeps the largest p-value above significance, together with its
 * subset. From level 2 on, MarkPathNodes narrows the neighbours to those on some path to the other
 * end once the edge itself is lifted out. The tester supplies the tests and all scratch vectors,
 * and the chosen subsets stay in tester.sideX and tester.sideY until the next call clears them.
 */
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/pcTests.h"

namespace {

bool Marked(const ZUN_pc::Marks& marks, int x, int y) {
    // An empty marks table disables marking, so every pair then counts as unmarked.
    return !marks.empty() && marks[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

}  // namespace

bool ZUN_pc::TestEdge(double significance, ZUN_pattern& pattern, ZUN_pcTester& tester, int level,
                      const std::vector<char>& excluded, int x, int y, std::vector<int>& separatingSet,
                      double& strength, Marks& marks) {
    // All p-values start at 0, so a side that is skipped or finds no subset above significance
    // counts as not separating.
    double p1 = 0.0, p2 = 0.0, s1 = 0.0, s2 = 0.0;
    tester.sideX.clear();
    tester.sideY.clear();
    if (!Marked(marks, x, y))
        TestIndependence(pattern, tester, level, excluded, x, y, p1, tester.sideX, s1, marks, significance);
    // At level 0 both sides would condition on the same empty set, so the reverse side is tested
    // only from level 1 on.
    if (!Marked(marks, y, x) && level >= 1)
        TestIndependence(pattern, tester, level, excluded, y, x, p2, tester.sideY, s2, marks, significance);
    // Each side's strength is whatever its last counted test wrote, not necessarily the strength
    // of the best subset.
    strength = s1 > s2 ? s1 : s2;
    const bool independent = p1 > 0.0 || p2 > 0.0;
    // On equal p-values the y side's set is taken.
    if (independent) separatingSet = p1 > p2 ? tester.sideX : tester.sideY;
    return independent;
}

void ZUN_pc::TestIndependence(ZUN_pattern& pattern, ZUN_pcTester& tester, int level, const std::vector<char>& excluded,
                              int x, int y, double& bestP, std::vector<int>& separatingSet, double& strength,
                              Marks& marks, double significance) {
    const int n = tester.GetNumberOfVariables();
    if (level >= 2) {
        // Only variables on a path from x to y other than the edge itself.
        const bool adjacent = pattern.GetEdge(x, y) != ZUN_pattern::None;
        // Lifting the edge out keeps the path search from reaching y straight from x. The edge is
        // put back as undirected both ways, whatever it held before.
        if (adjacent) {
            pattern.SetEdge(x, y, ZUN_pattern::None);
            pattern.SetEdge(y, x, ZUN_pattern::None);
        }
        tester.visited.assign(static_cast<size_t>(pattern.GetSize()), 0);
        tester.reaching.assign(static_cast<size_t>(pattern.GetSize()), 0);
        MarkPathNodes(pattern, tester.visited, tester.reaching, x, y, x);
        if (adjacent) {
            pattern.SetEdge(x, y, ZUN_pattern::Undirected);
            pattern.SetEdge(y, x, ZUN_pattern::Undirected);
        }
    }
    std::vector<int>& candidates = tester.candidates;
    candidates.clear();
    for (int k = 0; k < n; ++k) {
        if (k == x || k == y || pattern.GetEdge(x, k) != ZUN_pattern::Undirected) continue;
        if (k < static_cast<int>(excluded.size()) && excluded[static_cast<size_t>(k)]) continue;
        const size_t sk = static_cast<size_t>(k);
        // Neighbours the search visited but found no way to y from are dropped. At levels 0 and 1
        // every undirected neighbour stays.
        if (level >= 2 && tester.visited[sk] && !tester.reaching[sk]) continue;
        candidates.push_back(k);
    }
    const int m = static_cast<int>(candidates.size());
    // There are too few neighbours for a subset of this size, so nothing is tested, bestP stays as
    // it was and no mark is set.
    if (m < level) return;

    // Every level-element subset, positions in lexicographic order.
    std::vector<int>& positions = tester.positions;
    std::vector<int>& subset = tester.subset;
    positions.clear();
    for (int i = 0; i < level; ++i) positions.push_back(i);
    subset.resize(static_cast<size_t>(level));
    bool untestable = true;
    int degreesOfFreedom = 0;
    for (;;) {
        for (int i = 0; i < level; ++i)
            subset[static_cast<size_t>(i)] = candidates[static_cast<size_t>(positions[static_cast<size_t>(i)])];
        const double p = tester.Test(x, y, subset, strength, degreesOfFreedom);
        // Test returns -1 when it cannot test, so a single usable subset keeps the pair unmarked.
        if (p > -1.0) untestable = false;
        // Only a strictly larger p-value replaces the set, so among equal p-values the earliest
        // subset stays.
        if (p > significance && p > bestP) {
            bestP = p;
            separatingSet = subset;
        }
        // Finds the rightmost position that can still move. With m = 4 and level 2 the positions
        // run (0,1), (0,2), (0,3), (1,2), (1,3), (2,3). At (0,3), position 1 sits at its limit 3,
        // so position 0 moves to 1 and position 1 follows at 2. At level 0, i starts at -1, so the
        // empty set is tested exactly once.
        int i = level - 1;
        while (i >= 0 && positions[static_cast<size_t>(i)] == m - level + i) --i;
        if (i < 0) break;
        ++positions[static_cast<size_t>(i)];
        for (int j = i + 1; j < level; ++j)
            positions[static_cast<size_t>(j)] = positions[static_cast<size_t>(j - 1)] + 1;
    }
    // The mark makes later TestEdge calls skip the x side of this pair.
    if (!marks.empty() && untestable) marks[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
}

// A depth-first search from v toward t that never steps straight back to u, the node it came from.
// It sets reaching on each node that has an edge to t, either directly or through a child. A node
// that was already visited returns what it has stored so far.
bool ZUN_pc::MarkPathNodes(const ZUN_pattern& pattern, std::vector<char>& visited, std::vector<char>& reaching, int v,
                           int t, int u) {
    const size_t sv = static_cast<size_t>(v);
    if (visited[sv]) return reaching[sv] != 0;
    visited[sv] = 1;
    if (pattern.GetEdge(v, t) != ZUN_pattern::None) {
        reaching[sv] = 1;
        return true;
    }
    bool any = false;
    for (int k = 0; k < pattern.GetSize(); ++k) {
        if (k == u || pattern.GetEdge(v, k) == ZUN_pattern::None) continue;
        if (MarkPathNodes(pattern, visited, reaching, k, t, v)) {
            reaching[sv] = 1;
            any = true;
        }
    }
    return any;
}
