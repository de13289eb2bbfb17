// Open-addressing table of the triangulation's edges.
#include "inference/edgePositions.h"

void ZUN_edgePositions::Reset(std::size_t edges) {
    // At most half full.
    std::size_t capacity = 16;
    int bits = 4;
    while (capacity < 2 * edges) {
        capacity *= 2;
        ++bits;
    }
    keys_.assign(capacity, kEmpty);
    positions_.assign(2 * capacity, 0);
    mask_ = capacity - 1;
    shift_ = 64 - bits;
    count_ = 0;
}

void ZUN_edgePositions::Set(int from, int to, int positionPlusOne) {
    if (keys_.empty() || 2 * (count_ + 1) > keys_.size()) Grow();
    const std::uint64_t key = Key(from, to);
    std::size_t slot = Home(key);
    while (keys_[slot] != key && keys_[slot] != kEmpty) slot = (slot + 1) & mask_;
    if (keys_[slot] == kEmpty) {
        keys_[slot] = key;
        positions_[2 * slot] = positions_[2 * slot + 1] = 0;
        ++count_;
    }
    positions_[2 * slot + (from < to ? 0 : 1)] = positionPlusOne;
}

void ZUN_edgePositions::Add(int a, int b, int positionOfBPlusOne, int positionOfAPlusOne) {
    if (keys_.empty() || 2 * (count_ + 1) > keys_.size()) Grow();
    const std::uint64_t key = Key(a, b);
    std::size_t slot = Home(key);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & mask_;
    keys_[slot] = key;
    positions_[2 * slot + (a < b ? 0 : 1)] = positionOfBPlusOne;
    positions_[2 * slot + (a < b ? 1 : 0)] = positionOfAPlusOne;
    ++count_;
}

void ZUN_edgePositions::Erase(int a, int b) {
    std::size_t hole = Find(Key(a, b));
    if (hole == kNone) return;
    // Shift back every following entry whose home does not lie between the
    // hole and itself (cyclically), so that no probe sequence is broken.
    for (std::size_t next = (hole + 1) & mask_; keys_[next] != kEmpty; next = (next + 1) & mask_) {
        const std::size_t home = Home(keys_[next]);
        const bool staysBehind = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysBehind) continue;
        keys_[hole] = keys_[next];
        positions_[2 * hole] = positions_[2 * next];
        positions_[2 * hole + 1] = positions_[2 * next + 1];
        hole = next;
    }
    keys_[hole] = kEmpty;
    --count_;
}

void ZUN_edgePositions::Grow() {
    std::vector<std::uint64_t> oldKeys;
    std::vector<int> oldPositions;
    oldKeys.swap(keys_);
    oldPositions.swap(positions_);
    Reset(oldKeys.empty() ? 8 : oldKeys.size());
    for (std::size_t k = 0; k < oldKeys.size(); ++k) {
        if (oldKeys[k] == kEmpty) continue;
        std::size_t slot = Home(oldKeys[k]);
        while (keys_[slot] != kEmpty) slot = (slot + 1) & mask_;
        keys_[slot] = oldKeys[k];
        positions_[2 * slot] = oldPositions[2 * k];
        positions_[2 * slot + 1] = oldPositions[2 * k + 1];
        ++count_;
    }
}
