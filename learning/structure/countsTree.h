// ZUN_countsTree: how many records of a data set hold given states in given
// variables, answered from a lazily grown all-dimensions tree. The first query
// over a combination of variables scans the records once and stores the
// counts of every state combination of those variables that occurs; later
// queries over the same variables walk the tree. The paths visit variables in
// strictly decreasing index order, so every combination has one place.
//
// The tree's two table pools are bounded by a limit in units of 65,536
// allocated entries, counted per pool with the fraction dropped and summed
// (count nodes are not counted). Reaching it (or an allocation failure)
// throws the whole cache away and answers the query again on an empty tree;
// a query that does not fit even there is answered by a direct scan.
//
// The data set must outlive the tree and stay unchanged; the queried
// variables hold no missing values and states below their state count: the
// number of state names, or for integer cells without names the largest
// value + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ZUN_dataset;

class ZUN_countsTree {
public:
    explicit ZUN_countsTree(const ZUN_dataset& data);
    ZUN_countsTree(const ZUN_countsTree&) = delete;
    ZUN_countsTree& operator=(const ZUN_countsTree&) = delete;

    // (variable, state) pairs, each variable at most once, in any order. An
    // empty list gives the record count.
    int GetCount(const std::vector<std::pair<int, int>>& pairs);
    // The record-index length when the data set has one, else its record count.
    int GetNumberOfRecords() const;
    int GetNumberOfVariables() const { return variableCount_; }
    // r(v): the number of state names, or the largest value + 1 without names.
    int GetNumberOfStates(int v) const { return stateCounts_[static_cast<size_t>(v)]; }

    static constexpr std::uint64_t kDefaultSizeLimit = 2048;
    static constexpr std::int64_t kEntriesPerLimitUnit = 65536;

    // The limit, in units of 65,536 table entries (2048 at construction); the
    // owner may overwrite it.
    std::uint64_t sizeLimit = kDefaultSizeLimit;

    // The most cells one family's table of counts may have in a run whose
    // tree has the given limit (0 standing for the default): the limit's
    // entries, and never more than an int can count. The learners refuse a
    // larger table before they make it.
    static std::int64_t TableLimit(std::uint64_t limit);
    // The product of two non-negative factors, INT64_MAX where it would
    // overflow, for sizing tables before they are made.
    static std::int64_t CellProduct(std::int64_t a, std::int64_t b);

    // Record scans made so far (growths of the tree and direct scans), and
    // resets forced by the limit or by allocation failures; for the tests and
    // the benchmarks.
    std::int64_t GetScanCount() const { return scans_; }
    std::int64_t GetResetCount() const { return resets_; }

private:
    struct CountNode;
    // A variable-table entry points at the first entry of a state table; a
    // state-table entry points at the child count node.
    using StateEntry = CountNode*;
    using VariableEntry = StateEntry*;
    struct CountNode {
        int count;
        int bound;
        VariableEntry* variables;
    };

    template <typename T>
    struct Pool {
        std::vector<std::vector<T>> blocks;
        int capacity = 0;
        int used = 0;
        std::int64_t total = 0;
    };

    void Reset();
    template <typename T>
    T* Take(Pool<T>& pool, int k, bool counted);
    CountNode* NewNode(int bound, int count);
    // The walk of the sorted query: the count, or -1 with the missing level.
    int Walk(int& missingLevel) const;
    void Grow(int missingLevel);
    int CountOnTree();
    int DirectCount();

    const ZUN_dataset* data_;
    int variableCount_ = 0;
    std::vector<int> stateCounts_;
    CountNode* root_ = nullptr;
    Pool<CountNode> nodes_;
    Pool<VariableEntry> variableEntries_;
    Pool<StateEntry> stateEntries_;
    // The current query sorted by variable, kept to avoid allocating per query.
    std::vector<std::pair<int, int>> query_;
    std::vector<const int*> columns_;
    std::int64_t scans_ = 0;
    std::int64_t resets_ = 0;
};
