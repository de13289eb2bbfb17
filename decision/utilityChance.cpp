#include "decision/utilityChance.h"

#include <vector>

#include "defs/utilityTable.h"
#include "network/node.h"
#include "network/nodeDef.h"

int ZUN_ConvertUtilityToChance(ZUN_node& node) {
    auto& utility = static_cast<ZUN_utility&>(*node.GetDefinition());
    utility.NormalizeUtilities();
    const ZUN_doubleMatrix normalised = *utility.GetTable();
    const int status = node.ChangeType(ZUN_CPT);
    if (status != 0) return status;
    std::vector<double> columns;
    columns.reserve(static_cast<size_t>(2 * normalised.GetSize()));
    for (int i = 0; i < normalised.GetSize(); ++i) {
        columns.push_back(normalised[i]);
        columns.push_back(1.0 - normalised[i]);
    }
    return node.GetDefinition()->SetDefinition(columns);
}
