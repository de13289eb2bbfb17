// The adjacency of the triangulation's graph: for every directed edge
// (from, to), 1 + the position of `to` in from's neighbour list. An
// open-addressing hash table (linear probing, deletion by shifting back the
// entries that follow), so tests, insertions and removals take constant
// expected time and the memory grows with the edges, not with the square of
// the node count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZUN_edgePositions {
public:
    // Empties the table and makes room for `edges` directed edges.
    void Reset(std::size_t edges);
    // 1 + the position of `to` in from's list; 0 when not adjacent.
    int Get(int from, int to) const {
        const std::uint64_t key = Key(from, to);
        for (std::size_t slot = Home(key);; slot = (slot + 1) & mask_) {
            const Entry& entry = entries_[slot];
            if (entry.key == key) return entry.value;
            if (entry.key == kEmpty) return 0;
        }
    }
    // Inserts the edge or changes its position (positionPlusOne > 0).
    void Set(int from, int to, int positionPlusOne);
    // Removes the edge when present.
    void Erase(int from, int to);
    std::size_t GetCount() const { return count_; }

private:
    static constexpr std::uint64_t kEmpty = ~static_cast<std::uint64_t>(0);
    struct Entry {
        std::uint64_t key;
        int value;
    };
    static std::uint64_t Key(int from, int to) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
               static_cast<std::uint32_t>(to);
    }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void Grow();

    std::vector<Entry> entries_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::size_t count_ = 0;
};
