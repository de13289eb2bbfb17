// ZUN_layering: the topological layering of an arc list over nodes 0 .. n-1.
// Layer 0 holds the nodes without incoming arcs, each further layer the nodes
// whose incoming arcs all come from earlier layers; inside a layer the nodes
// are ranked in node order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class ZUN_layering {
public:
    explicit ZUN_layering(int nodeCount);

    // Records the arc a -> b: false when a or b is out of range, a == b, or
    // the pair {a, b} was already recorded in either direction.
    bool AddArc(int a, int b);
    // Places every node layer by layer; false when a layer places nothing
    // while nodes remain (the arcs hold a cycle).
    bool Place();

    // (layer, index in layer) of the node, after a successful Place.
    const std::pair<int, int>& GetPlacement(int node) const { return placement_[static_cast<std::size_t>(node)]; }

private:
    int nodeCount_;
    // The recorded pairs {a, b}, smaller end in the high half.
    std::unordered_set<std::uint64_t> pairs_;
    std::vector<std::vector<int>> outgoing_;
    std::vector<int> incoming_;
    std::vector<std::pair<int, int>> placement_;
};
