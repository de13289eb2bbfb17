// The adjacency of the triangulation's graph: for every edge {a, b}, 1 + the
// position of b in a's neighbour list and 1 + the position of a in b's. An
// open-addressing hash table keyed by the edge (linear probing, deletion by
// shifting back the entries that follow), so tests,
// insertions and removals take constant expected time and the memory grows
// with the edges, not with the square of the node count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZUN_edgePositions {
public:
    // Empties the table and makes room for `edges` edges.
    void Reset(std::size_t edges);
    bool Contains(int a, int b) const { return Find(Key(a, b)) != kNone; }
    // Sets 1 + the position of `to` in from's list (positionPlusOne > 0),
    // adding the edge when it is new (its other end's position then 0 until set).
    void Set(int from, int to, int positionPlusOne);
    // Adds the edge {a, b} with 1 + the position of b in a's list and 1 + the
    // position of a in b's; false, changing nothing, when it is there already.
    bool AddIfAbsent(int a, int b, int positionOfBPlusOne, int positionOfAPlusOne);
    // Removes the edge {from, to}, which must be there, and returns 1 + the
    // position of `to` in from's list.
    int Take(int from, int to);

private:
    static constexpr std::uint64_t kEmpty = ~static_cast<std::uint64_t>(0);
    static constexpr std::size_t kNone = ~static_cast<std::size_t>(0);
    struct Entry {
        std::uint64_t key;
        // In the lower end's list, then in the higher end's.
        int positions[2];
    };
    static std::uint64_t Key(int a, int b) {
        const std::uint32_t low = static_cast<std::uint32_t>(a < b ? a : b);
        const std::uint32_t high = static_cast<std::uint32_t>(a < b ? b : a);
        return (static_cast<std::uint64_t>(low) << 32) | high;
    }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    std::size_t Find(std::uint64_t key) const {
        if (entries_.empty()) return kNone;
        for (std::size_t slot = Home(key);; slot = (slot + 1) & mask_) {
            if (entries_[slot].key == key) return slot;
            if (entries_[slot].key == kEmpty) return kNone;
        }
    }
    void EraseSlot(std::size_t slot);
    void Grow();

    std::vector<Entry> entries_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};
