/*
 * Computes a maximum- or minimum-weight spanning forest by Kruskal's method. All edges go into a
 * priority queue ordered by Lower. Each popped edge is kept when the union-find Forest finds its
 * ends in different trees, and those trees are then merged.
 */
#include "learning/structure/spanningTree.h"

#include <map>
#include <queue>
#include <tuple>

namespace {

struct Lower {
    bool operator()(const ZUN_mstEdge& x, const ZUN_mstEdge& y) const {
        // Ties in weight fall back to a, then b, so the pop order is fully determined by the edge
        // values.
        return std::tie(x.weight, x.a, x.b) < std::tie(y.weight, y.a, y.b);
    }
};

struct Member {
    int rank;
    int parent;
};

class Forest {
public:
    // emplace leaves a vertex that is already present untouched, so calling it for each edge end
    // does not reset that vertex's set.
    void MakeSet(int v) { members_.emplace(v, Member{0, v}); }
    int Find(int v) {
        int root = v;
        while (members_.at(root).parent != root) root = members_.at(root).parent;
        // Path compression: every node passed on the way up now points straight at the root.
        while (v != root) {
            Member& m = members_.at(v);
            v = m.parent;
            m.parent = root;
        }
        return root;
    }
    // ra and rb are roots.
    void Unite(int ra, int rb) {
        Member& x = members_.at(ra);
        Member& y = members_.at(rb);
        if (x.rank < y.rank) {
            x.parent = rb;
        } else if (y.rank < x.rank) {
            y.parent = ra;
        } else {
            y.parent = ra;
            ++x.rank;
        }
    }

private:
    std::map<int, Member> members_;
};

}  // namespace

std::vector<ZUN_mstEdge>& ZUN_mst_kruskal::Run(std::vector<ZUN_mstEdge>& result, std::vector<ZUN_mstEdge>& edges,
                                               bool minimize) {
    result.clear();
    std::priority_queue<ZUN_mstEdge, std::vector<ZUN_mstEdge>, Lower> queue;
    for (ZUN_mstEdge& edge : edges) {
        // Negation turns the largest-first queue into smallest-first; each kept edge is negated
        // back before it is stored.
        if (minimize) edge.weight = -edge.weight;
        queue.push(edge);
    }
    Forest forest;
    while (!queue.empty()) {
        ZUN_mstEdge edge = queue.top();
        queue.pop();
        forest.MakeSet(edge.a);
        forest.MakeSet(edge.b);
        const int ra = forest.Find(edge.a);
        const int rb = forest.Find(edge.b);
        if (ra == rb) continue;
        if (minimize) edge.weight = -edge.weight;
        result.push_back(edge);
        forest.Unite(ra, rb);
    }
    return result;
}
