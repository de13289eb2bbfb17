// A set of node indices 0 … n-1 as a bitset with a summary word per 64 words,
// for scans that repeatedly ask for the next member at or after a position:
// insertion and removal are constant time, and a scan skips empty stretches
// 4,096 nodes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZUN_nodeSet {
public:
    // n nodes, all of them members.
    void Fill(int n);
    void Insert(int v) {
        const std::size_t word = static_cast<std::size_t>(v) >> 6;
        words_[word] |= Bit(v);
        words_[summary_ + (word >> 6)] |= Bit(static_cast<int>(word));
    }
    void Erase(int v) {
        const std::size_t word = static_cast<std::size_t>(v) >> 6;
        words_[word] &= ~Bit(v);
        if (words_[word] == 0) words_[summary_ + (word >> 6)] &= ~Bit(static_cast<int>(word));
    }
    // The smallest member at or after v, -1 when none.
    int Next(int v) const;

private:
    static std::uint64_t Bit(int v) { return std::uint64_t{1} << (v & 63); }

    int n_ = 0;
    // A bit per node, then from index summary_ on a bit per word of those:
    // set when the word is not 0.
    std::vector<std::uint64_t> words_;
    std::size_t summary_ = 0;
};
