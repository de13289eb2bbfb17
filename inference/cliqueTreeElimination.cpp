// The elimination heap of the clique tree: a plain binary min-heap whose
// entries know their position, so that a changed entry is restored in place.
#include <cstdint>
#include <limits>

#include "inference/cliqueTree.h"

namespace {

// Returns the largest int64 when MulNoOverflow reports failure, so an overflowing weight still
// sorts after every smaller one instead of wrapping.
std::int64_t SaturatingProduct(std::int64_t x, int factor) {
    if (MulNoOverflow(x, factor)) return x;
    return std::numeric_limits<std::int64_t>::max();
}

}  // namespace

ZUN_eliminationHeap::ZUN_eliminationHeap(std::vector<unsigned char>& adjacency, const std::vector<int>& sizes)
    : adjacency_(adjacency), sizes_(sizes), nodeCount_(static_cast<int>(sizes.size())) {
    // Every node first takes heap position equal to its index. The bottom-up sinks then order the
    // heap in linear time, starting from the last parent at heapSize_ / 2 - 1.
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    entries_.resize(n);
    heap_.resize(n);
    for (int v = 0; v < nodeCount_; ++v) {
        ZUN_eliminationEntry& entry = entries_[static_cast<std::size_t>(v)];
        entry.node = v;
        Recompute(entry);
        Place(v, v);
    }
    heapSize_ = nodeCount_;
    // Floyd's bottom-up construction.
    for (int position = heapSize_ / 2 - 1; position >= 0; --position) Sink(position);
}

// Both mirrored cells are written, so the matrix stays symmetric and Adjacent gives the same
// answer in either direction.
void ZUN_eliminationHeap::SetEdge(int a, int b, unsigned char edge) {
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    adjacency_[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = edge;
    adjacency_[static_cast<std::size_t>(b) * n + static_cast<std::size_t>(a)] = edge;
}

// Neighbours are found by scanning the matrix row in index order, which keeps them ascending. For
// example, a node of size 2 with neighbours of sizes 3 and 4, where only one of the three pairs is
// adjacent, gets weight 24 and fillIn 2.
void ZUN_eliminationHeap::Recompute(ZUN_eliminationEntry& entry) {
    const int v = entry.node;
    entry.neighbours.Flush();
    for (int u = 0; u < nodeCount_; ++u)
        if (u != v && Adjacent(v, u)) entry.neighbours.Add(u);
    const int count = entry.neighbours.GetSize();
    if (count == 0) {
        // Nothing left to join: last in line; the weight stays as it was.
        entry.fillIn = ZUN_ISOLATED_FILL_IN;
        return;
    }
    int fillIn = 0;
    std::int64_t weight = sizes_[static_cast<std::size_t>(v)];
    for (int a = 0; a < count; ++a) {
        const int u = entry.neighbours[a];
        weight = SaturatingProduct(weight, sizes_[static_cast<std::size_t>(u)]);
        for (int b = a + 1; b < count; ++b)
            if (!Adjacent(u, entry.neighbours[b])) ++fillIn;
    }
    entry.fillIn = fillIn;
    entry.weight = weight;
}

// Entries equal in both fill-in and weight compare as not greater, so neither Sink nor Rise swaps
// them.
bool ZUN_eliminationHeap::Greater(int positionA, int positionB) const {
    const ZUN_eliminationEntry& a = entries_[static_cast<std::size_t>(heap_[static_cast<std::size_t>(positionA)])];
    const ZUN_eliminationEntry& b = entries_[static_cast<std::size_t>(heap_[static_cast<std::size_t>(positionB)])];
    if (a.fillIn != b.fillIn) return a.fillIn > b.fillIn;
    return a.weight > b.weight;
}

void ZUN_eliminationHeap::Place(int position, int node) {
    heap_[static_cast<std::size_t>(position)] = node;
    entries_[static_cast<std::size_t>(node)].heapPosition = position;
}

void ZUN_eliminationHeap::Sink(int position) {
    for (;;) {
        const int left = 2 * position + 1;
        if (left >= heapSize_) return;
        const int right = left + 1;
        // The left child unless it is greater than the right one.
        const int child = right < heapSize_ && Greater(left, right) ? right : left;
        if (!Greater(position, child)) return;
        const int node = heap_[static_cast<std::size_t>(position)];
        Place(position, heap_[static_cast<std::size_t>(child)]);
        Place(child, node);
        position = child;
    }
}

void ZUN_eliminationHeap::Rise(int position) {
    while (position > 0) {
        const int parent = (position - 1) / 2;
        if (!Greater(parent, position)) return;  // rises only while strictly smaller
        const int node = heap_[static_cast<std::size_t>(position)];
        Place(position, heap_[static_cast<std::size_t>(parent)]);
        Place(parent, node);
        position = parent;
    }
}

int ZUN_eliminationHeap::PopAndEliminate(ZUN_intArray& members) {
    members.Flush();
    if (heapSize_ == 0) return -1;
    // The root is saved before the last heap entry overwrites position 0 and sinks.
    const int v = heap_[0];
    --heapSize_;
    if (heapSize_ > 0) {
        Place(0, heap_[static_cast<std::size_t>(heapSize_)]);
        Sink(0);
    }
    ZUN_eliminationEntry& popped = entries_[static_cast<std::size_t>(v)];
    // A popped entry is never recomputed again, so its neighbour list stays unchanged while
    // members is built from it below.
    popped.heapPosition = -1;

    // Popped nodes lose all their edges, so every neighbour here is still in the heap and has a
    // valid heapPosition.
    const ZUN_intArray& neighbours = popped.neighbours;
    const int count = neighbours.GetSize();
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) SetEdge(neighbours[a], neighbours[b], 1);
    // The edges to v are removed before the recomputation, so no neighbour counts v toward its
    // fill-in or weight.
    for (int a = 0; a < count; ++a) SetEdge(v, neighbours[a], 0);

    for (int a = 0; a < count; ++a) {
        ZUN_eliminationEntry& entry = entries_[static_cast<std::size_t>(neighbours[a])];
        Recompute(entry);
        const int position = entry.heapPosition;
        // A recomputed entry may have become larger or smaller. Sink moves it down if it is
        // larger, and only if it stayed in place does Rise try moving it up.
        Sink(position);
        if (entry.heapPosition == position) Rise(position);
    }

    members.Add(v);
    for (int a = 0; a < count; ++a) members.Add(neighbours[a]);
    return v;
}
