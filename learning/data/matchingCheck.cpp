#include "learning/data/matchingCheck.h"

#include <cstdint>
#include <unordered_map>

#include "core/status.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"

namespace {

int Refuse(std::string& message, size_t entry, const std::string& what) {
    message = "Matching entry " + std::to_string(entry) + ": " + what;
    return ZUN_OUT_OF_RANGE;
}

// One key per (node, slice) pair, so that a repeat is found by hashing.
uint64_t NodeSliceKey(const ZUN_dataMatch& m) {
    return static_cast<uint64_t>(static_cast<uint32_t>(m.node)) << 32 | static_cast<uint32_t>(m.slice);
}

}  // namespace

int CheckDataMatching(const ZUN_dataset& data, const ZUN_network& network,
                      const std::vector<ZUN_dataMatch>& matching, std::string& message) {
    const int columns = data.GetNumberOfVariables();
    const int slices = network.GetSliceCount();
    // The first entry of each (node, slice) pair met so far.
    std::unordered_map<uint64_t, size_t> firstEntry;
    firstEntry.reserve(matching.size());
    for (size_t i = 0; i < matching.size(); ++i) {
        const ZUN_dataMatch& m = matching[i];
        if (m.column < 0 || m.column >= columns)
            return Refuse(message, i,
                          "column " + std::to_string(m.column) + " is not a column of the data set, which has " +
                              std::to_string(columns) + " columns");
        if (!network.IsValidNodeHandle(m.node))
            return Refuse(message, i, "node " + std::to_string(m.node) + " is not a node of the network");
        const auto id = [&] { return std::string(network.GetNode(m.node)->GetId()); };
        if (m.slice != 0) {
            if (network.GetTemporalType(m.node) != ZUN_TEMPORAL_PLATE)
                return Refuse(message, i,
                              "slice " + std::to_string(m.slice) + " given for node '" + id() +
                                  "', which is not a plate node");
            // EM raises the slice count of its working copy to the slices the
            // data names, which come from columns of their own: a slice beyond
            // both the network's slices and the data set's columns names none.
            if (m.slice < 0 || (m.slice >= slices && m.slice >= columns))
                return Refuse(message, i,
                              "slice " + std::to_string(m.slice) + " of node '" + id() +
                                  "' is out of range: the network has " + std::to_string(slices) +
                                  " slices and the data set " + std::to_string(columns) + " columns");
        }
        // A node (in one slice) takes one column: a repeat would be read, and
        // weigh in the learning, once per entry.
        const auto [first, fresh] = firstEntry.try_emplace(NodeSliceKey(m), i);
        if (!fresh) {
            const std::string what = m.slice == 0 ? "node '" + id() + "'"
                                                  : "slice " + std::to_string(m.slice) + " of node '" + id() + "'";
            return Refuse(message, i, what + " is already matched by entry " + std::to_string(first->second));
        }
    }
    return ZUN_OK;
}
