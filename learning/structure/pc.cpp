/*
 * Runs the PC structure search. CheckData refuses unsuitable data with a message. Learn then fills
 * the pattern as a complete undirected graph. It builds a counting tree for discrete data or a
 * partial-correlation cache for continuous data and wraps it in a tester. It runs the skeleton
 * search and then the orientation through ZUN_pcRun. The progress callback is polled twice before
 * the tester is built, and either poll can end the run with ZUN_CANCELLED.
 */
#include "learning/structure/pc.h"

#include <cstdint>
#include <memory>
#include <string>

#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/partialCorrelationCache.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pcRun.h"
#include "learning/structure/pcTests.h"
#include "network/network.h"

namespace {

// A null progress never stops the run; otherwise a false answer from Report means stop.
bool Continue(ZUN_progress* progress) { return !progress || progress->Report(nullptr, -1.0); }

// Discrete cells are converted to double so both column kinds can be compared to their first value
// in one way.
double CellValue(const ZUN_dataset& data, int v, int record) {
    return data.IsDiscrete(v) ? static_cast<double>(data.GetIntValue(v, record))
                              : static_cast<double>(data.GetFloatValue(v, record));
}

// " " + id for every variable that never leaves its first record's value (a
// NaN counting as a change), in column order; empty when there is none.
std::string ConstantVariables(const ZUN_dataset& data) {
    const int n = data.GetNumberOfVariables();
    const int records = data.GetNumberOfVisibleRecords();
    std::vector<double> first(static_cast<size_t>(n));
    std::vector<char> varies(static_cast<size_t>(n), 0);
    // Record 0 is read without a check; CheckData calls this only after making sure there are at
    // least three records.
    for (int v = 0; v < n; ++v) first[static_cast<size_t>(v)] = CellValue(data, v, 0);
    // Counts the columns not yet seen to vary; the scan ends early once every column has varied.
    // For example, values 5, 5, 7 mark the column as varying at record 2.
    int constant = n;
    for (int r = 1; r < records && constant > 0; ++r)
        for (int v = 0; v < n; ++v) {
            const size_t sv = static_cast<size_t>(v);
            if (!varies[sv] && !(CellValue(data, v, r) == first[sv])) {
                varies[sv] = 1;
                --constant;
            }
        }
    std::string ids;
    for (int v = 0; v < n; ++v)
        if (!varies[static_cast<size_t>(v)]) ids += " " + data.GetVariableId(v);
    return ids;
}

bool HasMissingCell(const ZUN_dataset& data) {
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r)
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
            // Each column is compared against its own missing marker: the int marker for discrete
            // columns, the float test for continuous ones.
            const bool missing = data.IsDiscrete(v) ? data.GetIntValue(v, r) == data.GetMissingInt(v)
                                                    : data.IsMissingFloat(v, r, data.GetMissingFloat(v));
            if (missing) return true;
        }
    return false;
}

// Integer cells are the counting tree's state indices: none may be negative,
// nor, where the variable names its states, at or past their count.
const char* StateIndexFault(const ZUN_dataset& data) {
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        if (!data.IsDiscrete(v)) continue;
        const int names = static_cast<int>(data.GetStateNames(v).size());
        for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
            const int cell = data.GetIntValue(v, r);
            if (cell < 0) return "PC: negative values not allowed";
            // For example, with the state names {a, b}, a cell of 2 is rejected.
            if (names > 0 && cell >= names) return "PC: values past the state names not allowed";
        }
    }
    return nullptr;
}

bool IndicesInside(const ZUN_bkKnowledge& bk, int count) {
    const auto inside = [count](int index) { return index >= 0 && index < count; };
    // Both the forced and forbidden arc lists are checked, then every tier entry.
    for (const std::vector<ZUN_bkArc>* arcs : {&bk.forcedArcs, &bk.forbiddenArcs})
        for (const ZUN_bkArc& arc : *arcs)
            if (!inside(arc.from) || !inside(arc.to)) return false;
    for (const ZUN_bkTierEntry& entry : bk.tierEntries)
        if (!inside(entry.variable)) return false;
    return true;
}

}  // namespace

// The checks run in this order: records, variables, kinds, constants, missing cells, state
// indices, state counts, then background knowledge. The first failure sets the message and
// returns.
int ZUN_pc::CheckData(const ZUN_dataset& data, std::string& message) const {
    const int n = data.GetNumberOfVariables();
    if (data.GetNumberOfVisibleRecords() < 3) {
        message = "PC: too few data points";
        return ZUN_GENERAL_ERROR;
    }
    if (n < 2) {
        message = "PC: too few variables";
        return ZUN_GENERAL_ERROR;
    }
    bool anyDiscrete = false, anyContinuous = false;
    // Assigning through the conditional sets whichever flag matches the column's kind.
    for (int v = 0; v < n; ++v) (data.IsDiscrete(v) ? anyDiscrete : anyContinuous) = true;
    if (anyDiscrete && anyContinuous) {
        message = "PC: a mix of continuous and discrete variables is not allowed";
        return ZUN_GENERAL_ERROR;
    }
    const std::string constant = ConstantVariables(data);
    if (!constant.empty()) {
        message = "PC: constant not allowed:" + constant;
        return ZUN_GENERAL_ERROR;
    }
    if (HasMissingCell(data)) {
        message = "PC: missing values not allowed";
        return ZUN_GENERAL_ERROR;
    }
    if (const char* fault = StateIndexFault(data)) {
        message = fault;
        return ZUN_GENERAL_ERROR;
    }
    // The counting tree and the tests keep a table of each variable's states.
    const std::int64_t limit = ZUN_countsTree::TableLimit(sizeLimit);
    for (int v = 0; v < n; ++v) {
        int low = 0, high = -1;
        // Named states are counted first. A discrete column without names takes its top value + 1,
        // computed in 64 bits so a top of INT_MAX cannot overflow. For example, a range of 0 to 9
        // gives 10. A failed range lookup, or a continuous column without names, counts 0 and
        // passes.
        std::int64_t states = static_cast<std::int64_t>(data.GetStateNames(v).size());
        if (states == 0 && data.IsDiscrete(v) && data.GetValueRange(v, low, high) == ZUN_OK)
            states = std::int64_t{high} + 1;
        if (states <= limit) continue;
        message = "PC: too many states (" + std::to_string(states) + "; at most " + std::to_string(limit) +
                  "); variable: " + data.GetVariableId(v);
        return ZUN_OUT_OF_MEMORY;
    }
    if (!IndicesInside(bkKnowledge, n)) {
        message = "PC: background knowledge refers to a variable outside the data set";
        return ZUN_GENERAL_ERROR;
    }
    return ZUN_OK;
}

int ZUN_pc::Learn(const ZUN_dataset& data, ZUN_pattern& pattern, ZUN_progress* progress, std::string* errorText) const {
    std::string message;
    const int checked = CheckData(data, message);
    if (checked != ZUN_OK) {
        if (errorText) *errorText = message;
        return checked;
    }
    if (!Continue(progress)) return ZUN_CANCELLED;
    const int n = data.GetNumberOfVariables();
    // The pattern starts complete: every off-diagonal cell is undirected. The skeleton search then
    // removes edges. This happens only after the data checks, so a refused run leaves the pattern
    // untouched.
    pattern.SetSize(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) pattern.SetEdge(i, j, i == j ? ZUN_pattern::None : ZUN_pattern::Undirected);
    if (!Continue(progress)) return ZUN_CANCELLED;

    std::unique_ptr<ZUN_countsTree> tree;
    std::unique_ptr<ZUN_partialCorrelationCache> cache;
    // Column 0 stands for every column because mixed data were refused. Exactly one of tree and
    // cache is made, and the tester gets a null pointer for the other.
    if (data.IsDiscrete(0)) {
        tree = std::make_unique<ZUN_countsTree>(data);
        // A size limit of 0 leaves the tree's or cache's own default in place.
        if (sizeLimit != 0) tree->sizeLimit = sizeLimit;
    } else {
        cache = std::make_unique<ZUN_partialCorrelationCache>(data);
        if (sizeLimit != 0) cache->sizeLimit = sizeLimit;
    }
    ZUN_pcTester tester(tree.get(), cache.get());
    // The run holds this option record, the pattern and the tester, all of which outlive it within
    // this call.
    ZUN_pcRun run(*this, pattern, tester, progress);
    const int searched = run.SearchSkeleton();
    // If the skeleton search fails, its status is returned and the pattern is left as the search
    // left it; orientation is not attempted.
    if (searched != ZUN_OK) return searched;
    return run.Orient();
}
