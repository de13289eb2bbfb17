// ZUN_parentGraph: a working copy of a network's parent lists that the arc
// reversals of ReverseArc and MarginalizeNode are first tried on. It is built
// from the network and then edited freely; the network itself is not touched.
#pragma once

#include <vector>

#include "core/arrays.h"

class ZUN_network;

class ZUN_parentGraph {
public:
    // One parent list per handle up to the highest used handle (empty for
    // free handles).
    explicit ZUN_parentGraph(const ZUN_network& network);

    // Appends to y's list each parent of x that is neither y nor already there,
    // in x's order.
    void MergeParents(int x, int y);
    // Turns a -> b into b -> a, each node taking the other's parents; true when
    // the graph is still acyclic (the edit is kept either way).
    bool ReverseArc(int a, int b);
    // Depth-first walk along the parent lists looking for a directed cycle.
    bool IsAcyclic();

    void SetParents(int h, const ZUN_intArray& parents) { parents_[static_cast<size_t>(h)] = parents; }
    const ZUN_intArray& GetParents(int h) const { return parents_[static_cast<size_t>(h)]; }

private:
    static constexpr int kUnvisited = 0;
    static constexpr int kOnPath = 1;
    static constexpr int kDone = 2;

    // Walks from start; false when a parent on the current path is met.
    bool WalkFrom(int start);

    std::vector<ZUN_intArray> parents_;
    std::vector<int> marks_;
};
