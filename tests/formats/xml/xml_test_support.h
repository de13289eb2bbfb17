// Helpers of the XML format tests: the log as text lines, a network file
// copied to a temporary file of the extension that picks the reader.
#pragma once

#include <string>
#include <vector>

#include "core/logger.h"
#include "formats/text/temp_file.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace xml_test {

using Strings = std::vector<std::string>;

inline Strings Messages(const ZUN_network& network) {
    Strings out;
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        out.push_back(std::to_string(network.Logger().GetErrorCode(i)) + " " + network.Logger().GetErrorMessage(i));
    return out;
}

// The handle of the node whose name is name, -1 when none.
inline int FindByName(const ZUN_network& network, const std::string& name) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->GetName() != nullptr && name == network.GetNode(h)->GetName()) return h;
    return -1;
}

inline std::vector<std::string> OutcomeIds(const ZUN_network& network, int h) {
    std::vector<std::string> out;
    const ZUN_idArray* ids = network.GetNode(h)->GetDefinition()->GetOutcomeIds();
    for (int i = 0; ids != nullptr && i < ids->GetSize(); ++i) out.push_back(ids->GetString(i));
    return out;
}

inline std::vector<double> Table(ZUN_network& network, int h) {
    const ZUN_doubleMatrix& table = *network.GetNode(h)->GetDefinition()->GetDefinition();
    return std::vector<double>(table.GetItems(), table.GetItems() + table.GetSize());
}

}  // namespace xml_test
