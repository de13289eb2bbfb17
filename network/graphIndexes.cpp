#include "network/graphIndexes.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "network/node.h"

// ---- Node ids ----

void ZUN_nodeIdIndex::Invalidate() {
    valid_ = false;
    handles_.clear();
}

void ZUN_nodeIdIndex::Build(const ZUN_nodeSlots& nodes) {
    handles_.clear();
    handles_.reserve(nodes.size());
    duplicates_ = false;
    for (std::size_t h = 0; h < nodes.size(); ++h) {
        const ZUN_node* node = nodes[h].get();
        if (node == nullptr || node->GetId() == nullptr) continue;
        // Handles ascend, so the first node of an id stays.
        if (!handles_.emplace(node->GetId(), static_cast<int>(h)).second) duplicates_ = true;
    }
    valid_ = true;
}

int ZUN_nodeIdIndex::Find(const ZUN_nodeSlots& nodes, const char* id) {
    if (id == nullptr) return -1;
    if (!valid_) Build(nodes);
    const auto found = handles_.find(id);
    return found == handles_.end() ? -1 : found->second;
}

bool ZUN_nodeIdIndex::HasDuplicates(const ZUN_nodeSlots& nodes) {
    if (!valid_) Build(nodes);
    return duplicates_;
}

void ZUN_nodeIdIndex::OnNodeAdded(int h, const char* id) {
    if (!valid_ || id == nullptr) return;
    const auto placed = handles_.emplace(id, h);
    if (placed.second) return;
    duplicates_ = true;
    placed.first->second = std::min(placed.first->second, h);
}

void ZUN_nodeIdIndex::OnNodeRemoved(int h, const char* id) {
    if (!valid_ || id == nullptr) return;
    // Another node may carry the same id: the index is built again.
    if (duplicates_) {
        Invalidate();
        return;
    }
    const auto found = handles_.find(id);
    if (found != handles_.end() && found->second == h) handles_.erase(found);
}

// ---- Order of the arcs ----

void ZUN_arcOrder::OnNodeAdded(int h) {
    if (!valid_) return;
    if (nextRank_ == INT_MAX) {
        valid_ = false;
        return;
    }
    const std::size_t slot = static_cast<std::size_t>(h);
    if (slot >= rank_.size()) rank_.resize(slot + 1, 0);
    rank_[slot] = nextRank_++;
}

void ZUN_arcOrder::OnUncheckedArc(int parent, int child) {
    if (valid_ && rank_[static_cast<std::size_t>(parent)] >= rank_[static_cast<std::size_t>(child)]) valid_ = false;
}

// Kahn's order over the current arcs, roots taken in handle order; false
// when some nodes are left over, that is when the arcs have a cycle.
bool ZUN_arcOrder::Rebuild(const ZUN_nodeSlots& nodes) {
    const std::size_t slots = nodes.size();
    rank_.assign(slots, 0);
    std::vector<int> waiting(slots, 0);
    pending_.clear();
    int live = 0;
    for (std::size_t h = 0; h < slots; ++h) {
        if (!nodes[h]) continue;
        ++live;
        waiting[h] = nodes[h]->GetParents().GetSize();
        if (waiting[h] == 0) pending_.push_back(static_cast<int>(h));
    }
    int placed = 0;
    for (std::size_t next = 0; next < pending_.size(); ++next) {
        const int h = pending_[next];
        rank_[static_cast<std::size_t>(h)] = placed++;
        for (int child : nodes[static_cast<std::size_t>(h)]->GetChildren())
            if (--waiting[static_cast<std::size_t>(child)] == 0) pending_.push_back(child);
    }
    pending_.clear();
    nextRank_ = placed;
    valid_ = placed == live;
    return valid_;
}

void ZUN_arcOrder::ClearSeen(const std::vector<int>& list) {
    for (int h : list) seen_[static_cast<std::size_t>(h)] = 0;
}

void ZUN_arcOrder::SortByRank(std::vector<int>& list) const {
    std::sort(list.begin(), list.end(), [this](int a, int b) {
        return rank_[static_cast<std::size_t>(a)] < rank_[static_cast<std::size_t>(b)];
    });
}

bool ZUN_arcOrder::Admits(const ZUN_nodeSlots& nodes, int parent, int child) {
    if (!valid_ && !Rebuild(nodes)) return false;
    const int lower = rank_[static_cast<std::size_t>(child)];
    const int upper = rank_[static_cast<std::size_t>(parent)];
    if (upper < lower) return true;
    if (seen_.size() < nodes.size()) seen_.resize(nodes.size(), 0);

    // Forward from the child through the nodes ranked below the parent: the
    // parent met there closes a cycle.
    forward_.assign(1, child);
    seen_[static_cast<std::size_t>(child)] = 1;
    pending_.assign(1, child);
    while (!pending_.empty()) {
        const int h = pending_.back();
        pending_.pop_back();
        for (int next : nodes[static_cast<std::size_t>(h)]->GetChildren()) {
            const std::size_t slot = static_cast<std::size_t>(next);
            if (next == parent) {
                ClearSeen(forward_);
                return false;
            }
            if (seen_[slot] != 0 || rank_[slot] > upper) continue;
            seen_[slot] = 1;
            forward_.push_back(next);
            pending_.push_back(next);
        }
    }
    // Backward from the parent through the nodes ranked above the child.
    backward_.assign(1, parent);
    seen_[static_cast<std::size_t>(parent)] = 2;
    pending_.assign(1, parent);
    while (!pending_.empty()) {
        const int h = pending_.back();
        pending_.pop_back();
        for (int previous : nodes[static_cast<std::size_t>(h)]->GetParents()) {
            const std::size_t slot = static_cast<std::size_t>(previous);
            if (seen_[slot] != 0 || rank_[slot] < lower) continue;
            seen_[slot] = 2;
            backward_.push_back(previous);
            pending_.push_back(previous);
        }
    }
    ClearSeen(forward_);
    ClearSeen(backward_);

    // The backward set takes the lowest of the ranks both sets held, each
    // set in its own order, so that the parent comes before the child.
    SortByRank(forward_);
    SortByRank(backward_);
    ranks_.clear();
    for (int h : backward_) ranks_.push_back(rank_[static_cast<std::size_t>(h)]);
    for (int h : forward_) ranks_.push_back(rank_[static_cast<std::size_t>(h)]);
    std::sort(ranks_.begin(), ranks_.end());
    std::size_t k = 0;
    for (int h : backward_) rank_[static_cast<std::size_t>(h)] = ranks_[k++];
    for (int h : forward_) rank_[static_cast<std::size_t>(h)] = ranks_[k++];
    return true;
}
