/*
 * Keeps the tables that decide single-arc moves. SetConstraints builds the V x V constraint codes.
 * SetStructure rebuilds the parent counts and the longest-path table from a structure, taking the
 * nodes in topological order. IsMoveLegal combines the constraint bit table with those tables.
 * IsReachable is a separate depth-first search over a bare structure matrix that needs no graph
 * object.
 */
#include "learning/structure/bayesianSearchGraph.h"

#include <algorithm>

ZUN_bayesianSearchGraph::ZUN_bayesianSearchGraph(int nodeCount, int maxParents)
    : nodeCount_(nodeCount),
      maxParents_(maxParents),
      legalMoves_{0x7, 0x0, 0x5, 0x1, 0x1, 0x1, 0x4, 0x4, 0x4} {
    // Rows F[b][a] + 3 F[a][b]; type 3 (bit 3) is allowed here and refused later.
    for (std::uint8_t& row : legalMoves_) row |= 0x8;
}

void ZUN_bayesianSearchGraph::SetConstraints(const std::vector<std::uint8_t>& constraints) {
    constraints_.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), FREE);
    // The diagonal is forbidden so that no node becomes its own parent.
    for (int v = 0; v < nodeCount_; ++v) constraints_[Cell(v, v)] = FORBIDDEN;
    for (size_t k = 0; k < constraints_.size() && k < constraints.size(); ++k) {
        // Example: own 2 with given 1 merges to 3, so the given 1 is kept; own 0 takes the given
        // code as it is. A given matrix shorter than V x V leaves the rest free.
        const int merged = constraints_[k] | constraints[k];
        constraints_[k] = static_cast<std::uint8_t>(merged < 3 ? merged : constraints[k]);
    }
}

void ZUN_bayesianSearchGraph::SetStructure(const ZUN_structureMatrix& structure) {
    adjacency_ = structure;
    const size_t n = static_cast<size_t>(nodeCount_);
    longest_.assign(n * n, -1);
    // Every node reaches itself with 0 arcs; -1 marks unreachable.
    for (int v = 0; v < nodeCount_; ++v) longest_[Cell(v, v)] = 0;
    parentCounts_.assign(n, 0);
    for (int i = 0; i < nodeCount_; ++i)
        for (int v = 0; v < nodeCount_; ++v)
            if (adjacency_[Cell(i, v)] > 0) ++parentCounts_[static_cast<size_t>(v)];
    remaining_ = parentCounts_;
    std::vector<bool> taken(n, false);
    int takenCount = 0;
    // The lowest-index untaken node with no unprocessed parents is taken, and the scan restarts at
    // 0. By the time a node is taken, all its parents have been, so its longest-path row is final
    // and can be pushed one arc further to each child.
    for (int v = 0; v < nodeCount_;) {
        if (taken[static_cast<size_t>(v)] || remaining_[static_cast<size_t>(v)] != 0) {
            ++v;
            continue;
        }
        taken[static_cast<size_t>(v)] = true;
        ++takenCount;
        for (int c = 0; c < nodeCount_; ++c) {
            if (c == v || adjacency_[Cell(v, c)] <= 0) continue;
            --remaining_[static_cast<size_t>(c)];
            // longest[c][k] becomes the maximum over parents v of longest[v][k] + 1. Example: arcs
            // 0->1 and 1->2 give longest[1][0] = 1, then longest[2][1] = 1 and longest[2][0] = 2.
            for (int k = 0; k < nodeCount_; ++k) {
                if (k == c || longest_[Cell(v, k)] < 0) continue;
                const std::int16_t through = static_cast<std::int16_t>(longest_[Cell(v, k)] + 1);
                longest_[Cell(c, k)] = std::max(longest_[Cell(c, k)], through);
            }
        }
        v = 0;
    }
    // Nodes on a cycle keep unprocessed parents, so fewer than V nodes are taken.
    acyclic_ = takenCount == nodeCount_;
}

bool ZUN_bayesianSearchGraph::IsMoveLegal(int a, int b, int type) const {
    if (!acyclic_ || a < 0 || a >= nodeCount_ || b < 0 || b >= nodeCount_) return false;
    if (!constraints_.empty() && type >= 0 && type <= 3) {
        // The codes of both directions pick one of the 9 rows, and bit `type` of that row permits
        // the move.
        const int row = constraints_[Cell(b, a)] + 3 * constraints_[Cell(a, b)];
        if (!(legalMoves_[row] & (1u << type))) return false;
    }
    switch (type) {
        case DELETE:
            return true;
        case REVERSE:
            // REVERSE tolerates a longest path from b to a of one arc and ADD of at most 0; both
            // also need b below maxParents parents.
            return LongestPath(a, b) <= 1 && GetParentCount(b) < maxParents_;
        case ADD:
            return LongestPath(a, b) <= 0 && GetParentCount(b) < maxParents_;
        default:
            return false;
    }
}

namespace {

bool Reach(const ZUN_structureMatrix& s, int n, int from, int to, std::vector<bool>& visited) {
    if (from == to) return true;
    visited[static_cast<size_t>(from)] = true;
    for (int j = 0; j < n; ++j) {
        const size_t forward = static_cast<size_t>(from) * static_cast<size_t>(n) + static_cast<size_t>(j);
        const size_t backward = static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(from);
        // Pairs set to 1 in both directions are not followed, and visited expands each node at
        // most once.
        if (visited[static_cast<size_t>(j)] || s[forward] != 1 || s[backward] == 1) continue;
        if (Reach(s, n, j, to, visited)) return true;
    }
    return false;
}

}  // namespace

bool IsReachable(const ZUN_structureMatrix& structure, int nodeCount, int from, int to) {
    std::vector<bool> visited(static_cast<size_t>(nodeCount), false);
    return Reach(structure, nodeCount, from, to, visited);
}
