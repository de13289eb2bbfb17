// ZUN_bayesianSearchGraph: the structure of a Bayesian Search step: the
// current arcs, the longest directed path between every two nodes, every
// node's parent count and the background-knowledge constraints, so that the
// legality of adding, reversing or deleting one arc is a few table look-ups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A V x V structure matrix, [parent][child], flat row-major.
using ZUN_structureMatrix = std::vector<std::int16_t>;

class ZUN_bayesianSearchGraph {
public:
    // Move types for a node b and another node a.
    enum MoveType { ADD = 0, REVERSE = 1, DELETE = 2, NONE = 3 };
    // Constraint codes of an arc a -> b.
    enum Constraint : std::uint8_t { FREE = 0, FORCED = 1, FORBIDDEN = 2 };

    ZUN_bayesianSearchGraph(int nodeCount, int maxParents);

    // constraints: V x V codes or empty. The graph's own matrix is 2 on the
    // diagonal, each entry merged as (own | given) when that is below 3, else
    // the given code.
    void SetConstraints(const std::vector<std::uint8_t>& constraints);
    const std::vector<std::uint8_t>& GetConstraints() const { return constraints_; }
    // Loads the arcs (entries > 0) and recomputes the longest paths and the
    // parent counts; a cyclic structure allows no move until the next load.
    void SetStructure(const ZUN_structureMatrix& structure);
    bool IsMoveLegal(int a, int b, int type) const;
    bool IsAcyclic() const { return acyclic_; }
    // Arcs of the longest directed path from y to x; 0 for x = y, -1 when y does not reach x.
    int LongestPath(int x, int y) const { return longest_[Cell(x, y)]; }
    int GetParentCount(int node) const { return parentCounts_[static_cast<size_t>(node)]; }

private:
    size_t Cell(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(nodeCount_) + static_cast<size_t>(column);
    }

    int nodeCount_;
    int maxParents_;
    bool acyclic_ = false;
    ZUN_structureMatrix adjacency_;
    ZUN_structureMatrix longest_;
    std::vector<std::uint8_t> constraints_;
    std::uint8_t legalMoves_[9];
    std::vector<std::int16_t> remaining_;
    std::vector<std::int16_t> parentCounts_;
};

// Depth-first search over the entries equal to 1 whose reverse entry is not 1.
bool IsReachable(const ZUN_structureMatrix& structure, int nodeCount, int from, int to);
