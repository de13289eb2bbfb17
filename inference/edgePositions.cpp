// Open-addressing table of the triangulation's edges.
#include "inference/edgePositions.h"

// Capacity starts at 16 slots (4 bits) and doubles until it is at least twice the edge count. For
// example, edges = 20 gives 64 slots and 6 bits, so Home keeps the top 6 bits of the hashed key.
void ZUN_edgePositions::Reset(std::size_t edges) {
    // At most half full.
    std::size_t capacity = 16;
    int bits = 4;
    while (capacity < 2 * edges) {
        capacity *= 2;
        ++bits;
    }
    entries_.assign(capacity, Entry{kEmpty, {0, 0}});
    mask_ = capacity - 1;
    shift_ = 64 - bits;
    count_ = 0;
}

void ZUN_edgePositions::Set(int from, int to, int positionPlusOne) {
    // Growing before an insert would pass half load keeps at least half the slots empty, so every
    // probe loop ends on an empty slot.
    if (entries_.empty() || 2 * (count_ + 1) > entries_.size()) Grow();
    const std::uint64_t key = Key(from, to);
    std::size_t slot = Home(key);
    while (entries_[slot].key != key && entries_[slot].key != kEmpty) slot = (slot + 1) & mask_;
    Entry& entry = entries_[slot];
    if (entry.key == kEmpty) {
        entry = Entry{key, {0, 0}};
        ++count_;
    }
    // Index 0 is used when `from` is the lower end, matching the lower-end-first layout of
    // Entry::positions.
    entry.positions[from < to ? 0 : 1] = positionPlusOne;
}

bool ZUN_edgePositions::AddIfAbsent(int a, int b, int positionOfBPlusOne, int positionOfAPlusOne) {
    if (entries_.empty() || 2 * (count_ + 1) > entries_.size()) Grow();
    const std::uint64_t key = Key(a, b);
    std::size_t slot = Home(key);
    for (; entries_[slot].key != kEmpty; slot = (slot + 1) & mask_)
        if (entries_[slot].key == key) return false;
    // The two positions are stored lower end first. When a < b, b's place in a's list goes into
    // slot 0.
    entries_[slot] = a < b ? Entry{key, {positionOfBPlusOne, positionOfAPlusOne}}
                           : Entry{key, {positionOfAPlusOne, positionOfBPlusOne}};
    ++count_;
    return true;
}

int ZUN_edgePositions::Take(int from, int to) {
    const std::size_t slot = Find(Key(from, to));
    // An absent edge yields 0 and leaves the table unchanged.
    if (slot == kNone) return 0;
    const int position = entries_[slot].positions[from < to ? 0 : 1];
    EraseSlot(slot);
    return position;
}

void ZUN_edgePositions::EraseSlot(std::size_t hole) {
    // Shift back every following entry whose home does not lie between the
    // hole and itself (cyclically), so that no probe sequence is broken.
    for (std::size_t next = (hole + 1) & mask_; entries_[next].key != kEmpty; next = (next + 1) & mask_) {
        const std::size_t home = Home(entries_[next].key);
        // An entry stays put when its home lies cyclically in (hole, next]. Moving it into the
        // hole would place it before its home, where Find would never reach it. The second form
        // covers probes that wrapped past the end.
        const bool staysBehind = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysBehind) continue;
        entries_[hole] = entries_[next];
        hole = next;
    }
    entries_[hole].key = kEmpty;
    --count_;
}

void ZUN_edgePositions::Grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    // Reset(old.size()) doubles the table: 16 slots become 32. An empty table gets Reset(8), which
    // gives the minimum of 16.
    Reset(old.empty() ? 8 : old.size());
    for (const Entry& entry : old) {
        if (entry.key == kEmpty) continue;
        std::size_t slot = Home(entry.key);
        while (entries_[slot].key != kEmpty) slot = (slot + 1) & mask_;
        entries_[slot] = entry;
        ++count_;
    }
}
