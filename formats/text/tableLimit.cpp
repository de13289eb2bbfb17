/*
 * Checks sizes before a reader grows anything: a node's table entry count once more parents or a
 * new outcome count are added, checked against kTableEntryLimit in 64 bits, and a file's byte
 * length to bound the counts it declares.
 */
#include "formats/text/tableLimit.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

bool TableFitsWithParents(const ZUN_network& network, int child, const std::vector<int>& parents, int ownStates) {
    const ZUN_node& node = *network.GetNode(child);
    const ZUN_doubleMatrix* table = std::as_const(*node.GetDefinition()).GetTable();
    if (table == nullptr) return true;  // a decision has no table to grow
    std::unordered_set<int> counted(node.GetParents().begin(), node.GetParents().end());
    counted.insert(child);
    std::int64_t entries = table->GetSize();
    const int dimensions = table->GetNumberOfDimensions();
    // The last dimension holds the child's own states, so the entries are divided by it and
    // multiplied by ownStates: two parents of 3 states and a child of 2 give 18 entries, and
    // ownStates 5 makes that 18 / 2 * 5 = 45.
    if (ownStates > 0 && dimensions > 0 && table->GetSizeOfDimension(dimensions - 1) > 0)
        entries = entries / table->GetSizeOfDimension(dimensions - 1) * ownStates;
    if (entries > kTableEntryLimit) return false;
    for (const int parent : parents) {
        // The counted set makes a parent listed twice, or already joined, add its states only
        // once.
        if (parent < 0 || network.GetNode(parent) == nullptr || !counted.insert(parent).second) continue;
        const int states = network.GetNode(parent)->GetDefinition()->GetSize();
        if (states < 1) continue;
        if (!MulNoOverflow(entries, states) || entries > kTableEntryLimit) return false;
    }
    return true;
}

bool OutcomesFit(const ZUN_network& network, int node, std::int64_t outcomes) {
    if (outcomes > kTableEntryLimit) return false;
    return TableFitsWithParents(network, node, {}, static_cast<int>(outcomes));
}

std::int64_t InputLength(const char* fileName) {
    std::error_code error;
    // The error_code overload of file_size does not throw: any error returns the largest int64.
    const std::uintmax_t length = fileName == nullptr ? 0 : std::filesystem::file_size(fileName, error);
    if (fileName == nullptr || error || length > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(length);
}
