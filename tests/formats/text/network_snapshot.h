// What the text-format tests compare of a network, and the log as "code message" lines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/stringArrays.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace formats_test {

using Strings = std::vector<std::string>;

struct NodeSnapshot {
    int type = 0;
    std::string name;
    Strings states, parents;
    std::vector<int> sizes;  // of the table's dimensions
    std::vector<double> table;
    int x = 0, y = 0;
};
using Nodes = std::map<std::string, NodeSnapshot>;

// The text with CR LF and lone CR line ends turned into LF.
inline std::string WithLineFeeds(const std::string& text) {
    std::string copy;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            copy += text[i];
        } else {
            copy += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return copy;
}

inline Nodes Snapshot(ZUN_network& network) {
    Nodes nodes;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        NodeSnapshot& shot = nodes[node.GetId()];
        shot.type = definition.GetType();
        shot.name = node.GetName() == nullptr ? "" : node.GetName();
        if (const ZUN_idArray* ids = definition.GetOutcomeIds())
            for (int i = 0; i < ids->GetSize(); ++i) shot.states.push_back(ids->GetString(i));
        for (int parent : node.GetParents()) shot.parents.push_back(network.GetNode(parent)->GetId());
        if (const ZUN_doubleMatrix* table = definition.GetDefinition()) {
            for (int d = 0; d < table->GetNumberOfDimensions(); ++d) shot.sizes.push_back(table->GetSizeOfDimension(d));
            shot.table.assign(table->GetItems(), table->GetItems() + table->GetSize());
        }
        shot.x = node.Header().ScreenAttributes().centerX;
        shot.y = node.Header().ScreenAttributes().centerY;
    }
    return nodes;
}

// The log as "code message" lines.
inline Strings Messages(const ZUN_network& network) {
    Strings messages;
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        messages.push_back(std::to_string(network.Logger().GetErrorCode(i)) + " " + network.Logger().GetErrorMessage(i));
    return messages;
}

// Same nodes, types, names, states and parents; tables within what "%.8f" and
// the normalisation of the rounded rows allow (half a unit of the 8th decimal
// per entry of the row, once for the entry and once through the row's sum);
// the vertical positions all moved by one offset.
inline void ExpectSameNetwork(const Nodes& a, const Nodes& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    const auto firstOther = a.empty() ? b.end() : b.find(a.begin()->first);
    const int offset = firstOther == b.end() ? 0 : firstOther->second.y - a.begin()->second.y;
    for (const auto& [id, shot] : a) {
        SCOPED_TRACE(what + " " + id);
        const auto found = b.find(id);
        ASSERT_NE(found, b.end());
        const NodeSnapshot& other = found->second;
        EXPECT_EQ(shot.type, other.type);
        EXPECT_EQ(shot.name, other.name);
        EXPECT_EQ(shot.states, other.states);
        EXPECT_EQ(shot.parents, other.parents);
        EXPECT_EQ(shot.sizes, other.sizes);
        ASSERT_EQ(shot.table.size(), other.table.size());
        const double tolerance = 5e-9 * (1.0 + static_cast<double>(shot.states.size())) + 1e-15;
        for (size_t i = 0; i < shot.table.size(); ++i) ASSERT_NEAR(shot.table[i], other.table[i], tolerance) << i;
        EXPECT_EQ(shot.x, other.x);
        EXPECT_EQ(other.y - shot.y, offset);
    }
}

}  // namespace formats_test
