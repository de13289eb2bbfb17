// Matching a data set's columns to a network's nodes, and the whole-column
// checks the learners apply before they start.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/stringArrays.h"
#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kPlateNode = 3;

}  // namespace

// The slice number after "<plate>_" in a column id, or 0 when there is none: with plate "B" and
// sliceCount 20, "B_12" gives 12 and "B_01" gives 1, while "B_", "B_x", "B_12a", "B_0" and "B_25"
// give 0. Slice 0 is never returned as a match.
int SliceOfColumn(const std::string& column, const char* plate, int sliceCount) {
    const std::string prefix(plate);
    const size_t length = prefix.size();
    // The size test makes sure at least one character follows the underscore.
    if (column.size() <= length + 1 || column.compare(0, length, prefix) != 0 || column[length] != '_') return 0;
    const char* digits = column.c_str() + length + 1;
    char* end = nullptr;
    // errno is cleared so that an overflowing number, which strtol reports with ERANGE, is
    // refused.
    errno = 0;
    const long t = std::strtol(digits, &end, 10);
    if (end == digits || *end != 0 || errno != 0) return 0;
    return t > 0 && t < sliceCount ? static_cast<int>(t) : 0;
}

std::vector<int> ZUN_dataset::DistinctStoredRecords() const {
    const int n = GetNumberOfVisibleRecords();
    std::vector<int> stored;
    stored.reserve(static_cast<size_t>(n));
    if (!index_) {
        for (int r = 0; r < n; ++r) stored.push_back(r);
        return stored;
    }
    // A repeated index entry must not recode its cell twice.
    std::vector<char> seen(static_cast<size_t>(GetNumberOfRecords()), 0);
    for (int r = 0; r < n; ++r) {
        const int s = StoredRecord(r);
        if (seen[static_cast<size_t>(s)]) continue;
        seen[static_cast<size_t>(s)] = 1;
        stored.push_back(s);
    }
    return stored;
}

int ZUN_dataset::MatchStates(int variable, const ZUN_network& network, int node, std::string& errorText) {
    ZUN_datasetVariable& info = variables_[static_cast<size_t>(variable)];
    // Without state names the cells are left as they are and the column counts as matched.
    if (info.stateNames.empty()) return ZUN_OK;
    const ZUN_nodeDef* definition = network.GetNode(node)->GetDefinition();
    const ZUN_idArray* outcomes = definition->GetOutcomeIds();
    if (outcomes == nullptr) {
        errorText = "Dataset column '" + info.id + "' is discrete, but matching node is continuous";
        return ZUN_WRONG_NODE_TYPE;
    }
    // position[j] becomes the outcome index of state j; the loop stops at the first state name
    // that is no outcome, before any cell changes.
    std::vector<int> position(info.stateNames.size());
    for (size_t j = 0; j < info.stateNames.size(); ++j) {
        const int k = outcomes->FindString(info.stateNames[j].c_str());
        if (k < 0) {
            errorText = "Dataset column '" + info.id + "' contains value '" + info.stateNames[j] +
                        "' which doesn't map to any node outcome";
            return ZUN_INVALID_VALUE;
        }
        position[j] = k;
    }
    std::vector<int>& cells = columns_[static_cast<size_t>(variable)].ints;
    const int states = static_cast<int>(position.size());
    for (const int s : DistinctStoredRecords()) {
        int& cell = cells[static_cast<size_t>(s)];
        // Missing cells are skipped first, so the marker is never treated as a state index.
        if (cell == info.missingInt) continue;
        // With state names {"b", "a"} and outcomes {"a", "b", "c"}, position is {1, 0}: a cell 0
        // becomes 1, a cell 1 becomes 0, and a cell 5 becomes missing.
        cell = cell >= 0 && cell < states ? position[static_cast<size_t>(cell)] : info.missingInt;
    }
    // The state names become all of the node's outcome ids, so there can be more of them than
    // before.
    const int count = definition->GetNumberOfOutcomes();
    info.stateNames.clear();
    for (int k = 0; k < count; ++k) info.stateNames.emplace_back(outcomes->GetString(k));
    return ZUN_OK;
}

int ZUN_dataset::MatchNetwork(const ZUN_network& network, std::vector<ZUN_dataMatch>& matches,
                              std::string& errorText) {
    matches.clear();
    matches.reserve(variables_.size());
    const int variables = GetNumberOfVariables();
    for (int i = 0; i < variables; ++i) {
        const ZUN_datasetVariable& info = variables_[static_cast<size_t>(i)];
        const int h = network.FindNode(info.id.c_str());
        if (h < 0) continue;
        matches.push_back(ZUN_dataMatch{h, 0, i});
        if (info.discrete) {
            const int status = MatchStates(i, network, h, errorText);
            if (status != ZUN_OK) return status;
        } else if (network.GetNode(h)->GetDefinition()->GetType() != ZUN_EQUATION) {
            errorText = "Dataset column '" + info.id + "' is continous, but matching node is discrete";
            return ZUN_WRONG_NODE_TYPE;
        }
    }
    // Built on the first plate node from the matches made by id, so a column matched by id is
    // never also taken as a slice.
    std::vector<char> used;
    // The slices of the current plate node that have a column: two ids such
    // as B_1 and B_01 read as the same slice, and a node takes one column per
    // slice (the learners refuse more), the first in column order.
    std::vector<char> sliceTaken;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (network.GetTemporalType(h) != kPlateNode) continue;
        if (used.empty()) {
            used.assign(static_cast<size_t>(variables), 0);
            for (const ZUN_dataMatch& m : matches) used[static_cast<size_t>(m.column)] = 1;
        }
        const char* plate = network.GetNode(h)->GetId();
        const int slices = network.GetSliceCount();
        // Cleared for each plate node; the size of at least one keeps the vector usable when the
        // network reports no slices.
        sliceTaken.assign(static_cast<size_t>(std::max(slices, 1)), 0);
        for (int i = 0; i < variables; ++i) {
            // Only discrete columns not yet matched can fill a slice.
            if (used[static_cast<size_t>(i)] || !IsDiscrete(i)) continue;
            const int t = SliceOfColumn(GetVariableId(i), plate, slices);
            if (t == 0 || sliceTaken[static_cast<size_t>(t)]) continue;
            sliceTaken[static_cast<size_t>(t)] = 1;
            used[static_cast<size_t>(i)] = 1;
            matches.push_back(ZUN_dataMatch{h, t, i});
            const int status = MatchStates(i, network, h, errorText);
            if (status != ZUN_OK) return status;
        }
    }
    // Only the case where no column matched at all is a failure.
    if (matches.empty()) {
        errorText = "No matches found";
        return ZUN_OUT_OF_RANGE;
    }
    return ZUN_OK;
}

bool ZUN_dataset::HasMissingValues(int variable) const {
    const int n = GetNumberOfVisibleRecords();
    for (int r = 0; r < n; ++r)
        if (IsMissing(variable, r)) return true;
    return false;
}

bool ZUN_dataset::IsConstant(int variable) const {
    const int n = GetNumberOfVisibleRecords();
    const bool discrete = IsDiscrete(variable);
    bool seen = false;
    int firstInt = 0;
    float firstFloat = 0.0f;
    for (int r = 0; r < n; ++r) {
        if (IsMissing(variable, r)) continue;
        if (discrete) {
            const int value = GetIntValue(variable, r);
            if (seen && value != firstInt) return false;
            firstInt = value;
        } else {
            const float value = GetFloatValue(variable, r);
            // Two NaN values count as the same, because NaN never equals itself; this matters when
            // a finite marker lets NaN cells count as present.
            const bool same = value == firstFloat || (std::isnan(value) && std::isnan(firstFloat));
            if (seen && !same) return false;
            firstFloat = value;
        }
        seen = true;
    }
    return true;
}
