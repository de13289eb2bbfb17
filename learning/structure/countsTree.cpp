/*
 * Keeps counts of state combinations in a tree whose nodes and tables come from three pools of
 * blocks, grown on demand by record scans. GetCount sorts the query by variable, Walk follows it
 * from the highest variable down, and when a variable table is missing Grow scans every record to
 * build that level and those below it, after which Walk runs again. Passing the size limit throws
 * std::bad_alloc out of Take, which GetCount catches to Reset the pools.
 */
#include "learning/structure/countsTree.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "learning/data/dataset.h"

namespace {

constexpr int kFirstBlock = 16384;
constexpr std::int64_t kLimitUnit = ZUN_countsTree::kEntriesPerLimitUnit;

}  // namespace

ZUN_countsTree::ZUN_countsTree(const ZUN_dataset& data) : data_(&data) { Reset(); }

// Limit 0 means 2048 units, 2048 * 65536 = 134,217,728 cells; any limit above INT_MAX / 65536 =
// 32767 units gives INT_MAX.
std::int64_t ZUN_countsTree::TableLimit(std::uint64_t limit) {
    const std::uint64_t units = limit != 0 ? limit : kDefaultSizeLimit;
    const std::uint64_t most = static_cast<std::uint64_t>(INT_MAX) / static_cast<std::uint64_t>(kLimitUnit);
    return units > most ? INT_MAX : static_cast<std::int64_t>(units) * kLimitUnit;
}

std::int64_t ZUN_countsTree::CellProduct(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    // Compared by division so the multiplication never overflows: INT64_MAX / b is the largest a
    // whose product fits.
    return a > INT64_MAX / b ? INT64_MAX : a * b;
}

int ZUN_countsTree::GetNumberOfRecords() const { return data_->GetNumberOfVisibleRecords(); }

void ZUN_countsTree::Reset() {
    auto restart = [](auto& pool) {
        pool.capacity = kFirstBlock;
        pool.used = 0;
        pool.total = kFirstBlock;
        // Only the first block is kept, value-initialised so every table entry starts null; Walk
        // and Grow read a null entry as absent.
        pool.blocks.resize(1);
        pool.blocks[0] = {};
        pool.blocks[0].resize(kFirstBlock);
    };
    root_ = nullptr;
    restart(nodes_);
    restart(variableEntries_);
    restart(stateEntries_);
    variableCount_ = data_->GetNumberOfVariables();
    stateCounts_.assign(static_cast<size_t>(variableCount_), 0);
    for (int v = 0; v < variableCount_; ++v) {
        int states = static_cast<int>(data_->GetStateNames(v).size());
        // Integer cells without state names are state indices: the largest + 1.
        int low = 0, high = -1;
        if (states == 0 && data_->IsDiscrete(v) && data_->GetValueRange(v, low, high) == 0) states = high + 1;
        stateCounts_[static_cast<size_t>(v)] = std::max(states, 0);
    }
    // The root holds the record count and a variable table as wide as the variable count, so any
    // variable may follow it.
    root_ = NewNode(variableCount_, GetNumberOfRecords());
}

template <typename T>
T* ZUN_countsTree::Take(Pool<T>& pool, int k, bool counted) {
    for (;;) {
        // Blocks are only added, never resized, so pointers into earlier blocks stay valid; a
        // request that does not fit leaves the rest of the block unused and opens one twice the
        // last block's size: 16384, 32768, 65536.
        if (pool.used + k < pool.capacity) {
            T* entries = pool.blocks.back().data() + pool.used;
            pool.used += k;
            return entries;
        }
        const int capacity = static_cast<int>(pool.blocks.back().size()) * 2;
        if (counted) {
            pool.total += capacity;
            // Counted in whole units per pool, so a first block of 16,384 entries counts as 0; the
            // check comes before the new block is allocated.
            if (static_cast<std::uint64_t>(variableEntries_.total / kLimitUnit + stateEntries_.total / kLimitUnit) >
                sizeLimit)
                throw std::bad_alloc();
        }
        pool.blocks.emplace_back(static_cast<size_t>(capacity));
        pool.capacity = capacity;
        pool.used = 0;
    }
}

ZUN_countsTree::CountNode* ZUN_countsTree::NewNode(int bound, int count) {
    CountNode* node = Take(nodes_, 1, false);
    node->count = count;
    node->bound = bound;
    node->variables = nullptr;
    return node;
}

int ZUN_countsTree::Walk(int& missingLevel) const {
    const CountNode* node = root_;
    // Example: the sorted query {(2,1),(5,0)} goes root -> variables[5] -> state 0 -> variables[2]
    // -> state 1, whose node holds the count; a null child means the combination never occurs, so
    // the count is 0.
    for (int k = static_cast<int>(query_.size()) - 1; k >= 0; --k) {
        const int v = query_[static_cast<size_t>(k)].first;
        const StateEntry* states = node->variables ? node->variables[v] : nullptr;
        if (!states) {
            missingLevel = k;
            return -1;
        }
        node = states[query_[static_cast<size_t>(k)].second];
        if (!node) return 0;
    }
    return node->count;
}

void ZUN_countsTree::Grow(int missingLevel) {
    ++scans_;
    const int n = GetNumberOfRecords();
    const int last = static_cast<int>(query_.size()) - 1;
    // The queried columns, highest variable first, read by stored record.
    columns_.clear();
    for (int k = last; k >= 0; --k) columns_.push_back(data_->IntColumn(query_[static_cast<size_t>(k)].first).data());
    const std::vector<int>* index = data_->GetRecordIndex();
    for (int i = 0; i < n; ++i) {
        const size_t stored = static_cast<size_t>(index ? (*index)[static_cast<size_t>(i)] : i);
        CountNode* node = root_;
        for (int k = last; k >= 0; --k) {
            const int v = query_[static_cast<size_t>(k)].first;
            // A node's variable table has `bound` entries, the index of the variable that led to
            // it, so only lower variables can follow it.
            if (!node->variables) node->variables = Take(variableEntries_, node->bound, true);
            StateEntry*& states = node->variables[v];
            if (!states) states = Take(stateEntries_, stateCounts_[static_cast<size_t>(v)], true);
            CountNode*& child = states[columns_[static_cast<size_t>(last - k)][stored]];
            if (!child) child = NewNode(v, 0);
            node = child;
            // Only levels at or below the missing one are incremented; levels above it were
            // counted by an earlier scan.
            if (k <= missingLevel) ++node->count;
        }
    }
}

int ZUN_countsTree::CountOnTree() {
    int missingLevel = -1;
    const int found = Walk(missingLevel);
    if (found >= 0) return found;
    Grow(missingLevel);
    const int again = Walk(missingLevel);
    // A second -1 is answered as 0.
    return again < 0 ? 0 : again;
}

int ZUN_countsTree::DirectCount() {
    ++scans_;
    const int n = GetNumberOfRecords();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        bool match = true;
        for (const auto& [v, s] : query_) {
            if (data_->GetIntValue(v, i) != s) {
                match = false;
                break;
            }
        }
        count += match ? 1 : 0;
    }
    return count;
}

int ZUN_countsTree::GetCount(const std::vector<std::pair<int, int>>& pairs) {
    if (pairs.empty()) return GetNumberOfRecords();
    query_.assign(pairs.begin(), pairs.end());
    // The sort compares variables only, which orders fully since each variable appears at most
    // once.
    if (!std::is_sorted(query_.begin(), query_.end(),
                        [](const auto& x, const auto& y) { return x.first < y.first; }))
        std::sort(query_.begin(), query_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    try {
        return CountOnTree();
    } catch (const std::bad_alloc&) {
        ++resets_;
        Reset();
    }
    // This retry runs on an empty tree; if the query's own tables still pass the limit, a second
    // Reset leaves an empty tree and DirectCount answers.
    try {
        return CountOnTree();
    } catch (const std::bad_alloc&) {
        // The query alone does not fit on an empty tree: count it by a plain
        // scan and leave an empty tree for the next query.
        ++resets_;
        Reset();
    }
    return DirectCount();
}
