// The results of Cooper's policy evaluation in the units of the user's
// tables: expected utilities mapped back from [0, 1], and the policy values
// of the decisions by backward induction over the overall utility node.
#include <algorithm>
#include <cfloat>

#include "core/logger.h"
#include "decision/cooperSolver.h"
#include "defs/expectedUtility.h"
#include "defs/utilityTable.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Replaces every entry along the last dimension by the maximum over it, then
// drops that dimension (a table with a single dimension keeps it, as its
// maximum is not needed any more).
void MaximizeOverLastDimension(ZUN_doubleMatrix& table) {
    const int last = table.GetNumberOfDimensions() - 1;
    if (last < 1) return;
    const int size = table.GetSizeOfDimension(last);
    const int stride = table.GetStrides()[last];
    ZUN_intArray coordinates;
    for (int index = 0; index < table.GetSize(); ++index) {
        table.IndexToCoordinates(index, coordinates);
        if (coordinates[last] != 0) continue;
        double best = -DBL_MAX;
        for (int o = 0; o < size; ++o) best = std::max(best, table[index + o * stride]);
        table[index] = best;
    }
    table.RemoveDimension(last);
}

}  // namespace

// Step 12.2: expected utilities in the units of each utility table.
void ZUN_CooperSolver::RescaleExpectedUtilities() {
    ZUN_network& network = *network_;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        if (node.GetDefinition()->GetType() != ZUN_TABLE) continue;
        const auto& utility = static_cast<const ZUN_utility&>(*node.GetDefinition());
        auto& value = static_cast<ZUN_expectedUtility&>(*node.GetValue());
        value.Rescale(0.0, 1.0, utility.GetMinUtility(), utility.GetMaxUtility());
        value.SetFlags(ZUN_VALUE_VALID);
    }
}

// Step 12.3: each MAU node's expected utilities combined from its parents,
// in topological order, so that a MAU parent is combined before its children.
int ZUN_CooperSolver::CombineMauValues() {
    ZUN_network& network = *network_;
    utilities_.Flush();
    for (int h : network.PartialOrdering())
        if ((network.GetNode(h)->GetDefinition()->GetType() & ZUN_TYPE_BIT_UTILITY) != 0) utilities_.Add(h);
    for (int h : utilities_) {
        ZUN_node& node = *network.GetNode(h);
        if (node.GetDefinition()->GetType() != ZUN_MAU) continue;
        auto& value = static_cast<ZUN_mauExpectedUtility&>(*node.GetValue());
        const int status = value.Combine();
        if (status != 0) return status;
        value.SetFlags(ZUN_VALUE_VALID);
    }
    return 0;
}

// Step 12.4: policy values, from the last scenario node to the first.
void ZUN_CooperSolver::ComputePolicyValues() {
    ZUN_network& network = *network_;
    const ZUN_node* overall = network.GetNode(overallUtility_);
    if (overall == nullptr) return;
    const ZUN_intArray overallParents = overall->GetValue()->GetIndexingParents();
    ZUN_doubleMatrix table = *overall->GetValue()->GetMatrix();
    if (table.GetNumberOfDimensions() > 1) table.RemoveDimension(table.GetNumberOfDimensions() - 1);

    for (int i = scenarioNodes_.GetSize() - 1; i >= 0; --i) {
        const int s = scenarioNodes_[i];
        const int position = overallParents.IndexOf(s);
        if (position < 0) continue;
        ZUN_node& node = *network.GetNode(s);
        ZUN_nodeVal& value = *node.GetValue();
        if ((node.GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0) {
            // The table has a dimension for every indexing parent of the
            // overall utility up to this decision; the value is indexed alike.
            value.ClearIndexingParents();
            for (int p = 0; p < position; ++p) value.AddIndexingParent(overallParents[p]);
            *value.GetMatrix() = table;
            value.SetFlags(ZUN_VALUE_VALID);
            MaximizeOverLastDimension(table);
            continue;
        }
        // A chance node: the expectation over its beliefs given the earlier
        // scenario nodes. Every chance type is treated alike.
        const ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        const ZUN_intArray& indexing = value.GetIndexingParents();
        ZUN_intArray map;
        for (int parent : indexing) map.Add(overallParents.IndexOf(parent));
        map.Add(table.GetNumberOfDimensions() - 1);
        if (value.GetType() != ZUN_BELIEFVECTOR || table.GetNumberOfDimensions() < 2 ||
            table.SumOutProduct(table.GetNumberOfDimensions() - 1, beliefs, map) != 0) {
            // Nothing the earlier decisions could be rated by: they stay invalid.
            return;
        }
    }
}
