// The two-level bitset of node indices.
#include "inference/nodeSet.h"

void ZUN_nodeSet::Fill(int n) {
    n_ = n < 0 ? 0 : n;
    // Rounded up to whole words: n = 70 gives 2 words, the summary from index 2, and 3 entries in
    // all.
    const std::size_t words = (static_cast<std::size_t>(n_) + 63) >> 6;
    summary_ = words;
    words_.assign(words + ((words + 63) >> 6), 0);
    for (std::size_t w = 0; w < words; ++w) words_[w] = ~std::uint64_t{0};
    // The partial last word keeps only its low n mod 64 bits, so nothing at or past n is a member;
    // for n = 70 it holds 63.
    if (n_ & 63) words_[words - 1] = (std::uint64_t{1} << (n_ & 63)) - 1;
    for (std::size_t w = 0; w < words; ++w) words_[summary_ + (w >> 6)] |= std::uint64_t{1} << (w & 63);
}

int ZUN_nodeSet::Next(int v) const {
    if (v < 0) v = 0;
    // Covers n = 0, where words_ is empty and nothing is read.
    if (v >= n_) return -1;
    std::size_t word = static_cast<std::size_t>(v) >> 6;
    const std::uint64_t here = words_[word] & (~std::uint64_t{0} << (v & 63));
    if (here != 0) return static_cast<int>((word << 6) + static_cast<std::size_t>(__builtin_ctzll(here)));
    // The next non-empty word after this one, through the summary.
    ++word;
    std::size_t group = word >> 6;
    const std::size_t groups = words_.size() - summary_;
    if (group >= groups) return -1;
    // Summary bits of earlier words are masked off; the final lookup needs a summary bit only on
    // non-zero words, as Insert and Erase keep it.
    std::uint64_t pending = words_[summary_ + group] & (~std::uint64_t{0} << (word & 63));
    while (pending == 0) {
        if (++group >= groups) return -1;
        pending = words_[summary_ + group];
    }
    word = (group << 6) + static_cast<std::size_t>(__builtin_ctzll(pending));
    return static_cast<int>((word << 6) + static_cast<std::size_t>(__builtin_ctzll(words_[word])));
}
