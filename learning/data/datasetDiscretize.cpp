/*
 * Discretize gathers the column's non-missing visible cells, has ZUN_sampleDiscretizer split them
 * into intervals, and writes each cell's interval index back as a discrete cell. Interval names
 * come from IntervalNames, which builds them from EdgeText, and are checked through
 * StateNamesRefusal before the column changes, so a refusal leaves the data set as it was. The
 * four-argument overload passes a scratch edge vector and no error text.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"
#include "learning/data/sampleDiscretizer.h"

namespace {

// x printed with "%.16g", every character other than an ASCII letter or digit turned into '_'.
std::string EdgeText(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.16g", x);
    std::string text(buffer);
    for (char& c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) c = '_';
    }
    return text;
}

std::vector<std::string> IntervalNames(const std::string& prefix, const std::vector<double>& edges) {
    const int n = static_cast<int>(edges.size()) + 1;
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    // For prefix "p" and edges {5, 10}, n is 3 and the names are "p1_below_5", "p2_5_10" and
    // "p3_10_up"; a negative edge such as -1 prints as "_1".
    names.push_back(prefix + EdgeText(1) + "_below_" + EdgeText(edges.front()));
    for (int k = 1; k <= n - 2; ++k)
        names.push_back(prefix + EdgeText(k + 1) + '_' + EdgeText(edges[static_cast<size_t>(k) - 1]) + '_' +
                        EdgeText(edges[static_cast<size_t>(k)]));
    names.push_back(prefix + EdgeText(n) + '_' + EdgeText(edges.back()) + "_up");
    return names;
}

}  // namespace

int ZUN_dataset::Discretize(int variable, int method, int intervals, const std::string& prefix,
                            std::vector<double>& edges, std::string* errorText) {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    const bool discrete = IsDiscrete(variable);
    const int n = GetNumberOfVisibleRecords();
    // Marks which visible records gave a value, so the indices, one per gathered value in the same
    // order, can be written back to the right records.
    std::vector<char> present(static_cast<size_t>(n), 0);
    std::vector<int> ints;
    std::vector<float> floats;
    for (int r = 0; r < n; ++r) {
        if (IsMissing(variable, r)) continue;
        present[static_cast<size_t>(r)] = 1;
        if (discrete)
            ints.push_back(GetIntValue(variable, r));
        else
            floats.push_back(GetFloatValue(variable, r));
    }
    const ZUN_sampleDiscretizer discretizer =
        discrete ? ZUN_sampleDiscretizer(ints) : ZUN_sampleDiscretizer(floats);
    std::vector<double> found;
    std::vector<int> indices;
    const int status = discretizer.Discretize(method, intervals, &found, &indices);
    if (status != ZUN_OK) return status;
    // The names are checked as SetStateNames checks them, before anything changes.
    std::vector<std::string> names;
    if (!prefix.empty()) names = IntervalNames(prefix, found);
    if (std::string refusal = StateNamesRefusal(names); !refusal.empty())
        return RefuseWithReason(errorText, ZUN_OUT_OF_RANGE, std::move(refusal));
    // A continuous column becomes an int column of -1 for every stored record, with -1 as its
    // marker, so cells that were missing or not visible read as missing afterwards.
    if (!discrete)
        ReplaceWithIntColumn(variable, -1, std::vector<int>(static_cast<size_t>(GetNumberOfRecords()), -1));
    size_t next = 0;
    for (int r = 0; r < n; ++r)
        if (present[static_cast<size_t>(r)]) SetIntValue(variable, r, indices[next++]);
    // An empty prefix leaves names empty, so any earlier state names of the variable are dropped.
    variables_[static_cast<size_t>(variable)].stateNames = std::move(names);
    // The edges are appended to whatever edges already holds, not put in its place.
    edges.insert(edges.end(), found.begin(), found.end());
    return ZUN_OK;
}

int ZUN_dataset::Discretize(int variable, int method, int intervals, const std::string& prefix) {
    std::vector<double> edges;
    return Discretize(variable, method, intervals, prefix, edges);
}
