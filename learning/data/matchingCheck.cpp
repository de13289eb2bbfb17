#include "learning/data/matchingCheck.h"

#include "core/status.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"

namespace {

int Refuse(std::string& message, size_t entry, const std::string& what) {
    message = "Matching entry " + std::to_string(entry) + ": " + what;
    return ZUN_OUT_OF_RANGE;
}

}  // namespace

int CheckDataMatching(const ZUN_dataset& data, const ZUN_network& network,
                      const std::vector<ZUN_dataMatch>& matching, std::string& message) {
    const int columns = data.GetNumberOfVariables();
    const int slices = network.GetSliceCount();
    for (size_t i = 0; i < matching.size(); ++i) {
        const ZUN_dataMatch& m = matching[i];
        if (m.column < 0 || m.column >= columns)
            return Refuse(message, i,
                          "column " + std::to_string(m.column) + " is not a column of the data set, which has " +
                              std::to_string(columns) + " columns");
        if (!network.IsValidNodeHandle(m.node))
            return Refuse(message, i, "node " + std::to_string(m.node) + " is not a node of the network");
        if (m.slice == 0) continue;
        if (network.GetTemporalType(m.node) != ZUN_TEMPORAL_PLATE)
            return Refuse(message, i,
                          "slice " + std::to_string(m.slice) + " given for node '" + network.GetNode(m.node)->GetId() +
                              "', which is not a plate node");
        // EM raises the slice count of its working copy to the slices the
        // data names, which come from columns of their own: a slice beyond
        // both the network's slices and the data set's columns names none.
        if (m.slice < 0 || (m.slice >= slices && m.slice >= columns))
            return Refuse(message, i,
                          "slice " + std::to_string(m.slice) + " of node '" + network.GetNode(m.node)->GetId() +
                              "' is out of range: the network has " + std::to_string(slices) +
                              " slices and the data set " + std::to_string(columns) + " columns");
    }
    return ZUN_OK;
}
