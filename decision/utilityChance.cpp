/*
 * Turns a utility node into a two-outcome chance node. It first checks the utility range for
 * overflow, then normalises the table and copies it, changes the node's type to a CPT, and writes
 * each normalised utility u as a column (u, 1 - u).
 */
#include "decision/utilityChance.h"

#include <cmath>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/utilityTable.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

int ZUN_ConvertUtilityToChance(ZUN_node& node) {
    // Logs into the node's own network, naming the node as node [id].
    return ZUN_ConvertUtilityToChance(node, node.GetNetwork()->Logger(), std::string("node [") + node.GetId() + "]");
}

int ZUN_ConvertUtilityToChance(ZUN_node& node, ZUN_logger& log, const std::string& subject) {
    auto& utility = static_cast<ZUN_utility&>(*node.GetDefinition());
    // Utilities are mapped onto [0, 1] through their range; a range past the
    // double range would make every normalised utility NaN.
    const double low = utility.GetMinUtility(), high = utility.GetMaxUtility();
    if (!std::isfinite(high - low))
        return log.LogFormat(ZUN_OUT_OF_RANGE,
                             "The utilities of %s are too large to normalise: the range from %g to %g overflows",
                             subject.c_str(), low, high);
    utility.NormalizeUtilities();
    const ZUN_doubleMatrix normalised = *utility.GetTable();
    const int status = node.ChangeType(ZUN_CPT);
    if (status != 0) return status;
    std::vector<double> columns;
    columns.reserve(static_cast<size_t>(2 * normalised.GetSize()));
    // The columns interleave: normalised utilities 0.25 and 1 give the table 0.25, 0.75, 1, 0.
    for (int i = 0; i < normalised.GetSize(); ++i) {
        columns.push_back(normalised[i]);
        columns.push_back(1.0 - normalised[i]);
    }
    return node.GetDefinition()->SetDefinition(columns);
}
