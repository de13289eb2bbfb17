/*
 * Copies each node's parent list, indexed by handle, into a working graph. MergeParents and
 * ReverseArc edit those lists, and IsAcyclic looks for directed cycles with an iterative
 * depth-first walk over them. marks_ holds the walk's state for the handles and is reset at the
 * start of every IsAcyclic call.
 */
#include "network/parentGraph.h"

#include <algorithm>
#include <utility>

#include "network/network.h"
#include "network/node.h"

ZUN_parentGraph::ZUN_parentGraph(const ZUN_network& network)
    : parents_(static_cast<size_t>(network.GetNodeHandleLimit())), marks_(parents_.size(), kUnvisited) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        parents_[static_cast<size_t>(h)] = network.GetNode(h)->GetParents();
}

void ZUN_parentGraph::MergeParents(int x, int y) {
    const ZUN_intArray& from = parents_[static_cast<size_t>(x)];
    ZUN_intArray& into = parents_[static_cast<size_t>(y)];
    for (const int p : from)
        if (p != y && into.IndexOf(p) < 0) into.Add(p);
}

bool ZUN_parentGraph::ReverseArc(int a, int b) {
    // The order matters. Example: a has parents {p} and b has {a, q}. The first merge gives b {a,
    // q, p}. The second adds only q to a, since a and p are skipped, giving {p, q}. Removing a
    // from b leaves {q, p}, and adding b makes a {p, q, b}.
    MergeParents(a, b);
    MergeParents(b, a);
    ZUN_intArray& ofB = parents_[static_cast<size_t>(b)];
    const int position = ofB.IndexOf(a);
    if (position >= 0) ofB.RemoveAt(position);
    parents_[static_cast<size_t>(a)].Add(b);
    return IsAcyclic();
}

bool ZUN_parentGraph::IsAcyclic() {
    // Every mark is reset, so results left by an earlier call cannot hide a cycle made since.
    std::fill(marks_.begin(), marks_.end(), kUnvisited);
    for (size_t h = 0; h < parents_.size(); ++h)
        if (marks_[h] == kUnvisited && !WalkFrom(static_cast<int>(h))) return false;
    return true;
}

bool ZUN_parentGraph::WalkFrom(int start) {
    // An explicit stack of (node, index of the next parent to visit), so that
    // long chains do not exhaust the call stack.
    std::vector<std::pair<int, int>> path;
    path.emplace_back(start, 0);
    marks_[static_cast<size_t>(start)] = kOnPath;
    while (!path.empty()) {
        // node and next refer into path's last element. next is advanced before emplace_back can
        // reallocate, and both are bound again on the next pass.
        auto& [node, next] = path.back();
        const ZUN_intArray& parents = parents_[static_cast<size_t>(node)];
        if (next == parents.GetSize()) {
            marks_[static_cast<size_t>(node)] = kDone;
            path.pop_back();
            continue;
        }
        const int parent = parents[next++];
        const int mark = marks_[static_cast<size_t>(parent)];
        // A parent still on the current path closes a directed cycle. A kDone parent was already
        // fully walked, so it is skipped.
        if (mark == kOnPath) return false;
        if (mark == kUnvisited) {
            marks_[static_cast<size_t>(parent)] = kOnPath;
            path.emplace_back(parent, 0);
        }
    }
    return true;
}
