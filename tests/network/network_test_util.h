// Helpers of the network-model tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "defs/discreteValues.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

namespace network_test {

using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

constexpr int kRoot = 0x8000;
const int kUnset = static_cast<int>(0x80000001u);

// A CPT node with the given outcome count, parents and (when not empty) table.
inline int AddCpt(ZUN_network& net, const char* id, int outcomes = 2, const std::vector<int>& parents = {},
                  const std::vector<double>& table = {}) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0) << id;
    if (outcomes != 2) {
        EXPECT_EQ(net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes), ZUN_OK) << id;
    }
    for (int p : parents) EXPECT_EQ(net.AddArc(p, h), ZUN_OK) << id;
    if (!table.empty()) {
        EXPECT_EQ(net.GetNode(h)->GetDefinition()->SetDefinition(table), ZUN_OK) << id;
    }
    return h;
}

inline ZUN_nodeVal& Value(ZUN_network& net, int h) { return *net.GetNode(h)->GetValue(); }
inline ZUN_nodeDef& Def(ZUN_network& net, int h) { return *net.GetNode(h)->GetDefinition(); }
inline ZUN_beliefVector& Belief(ZUN_network& net, int h) { return dynamic_cast<ZUN_beliefVector&>(Value(net, h)); }

inline std::vector<double> Table(ZUN_network& net, int h) { return ValuesOf(*Def(net, h).GetDefinition()); }
inline std::vector<int> Parents(const ZUN_network& net, int h) { return ToVector(net.GetNode(h)->GetParents()); }
inline std::vector<int> Children(const ZUN_network& net, int h) { return ToVector(net.GetNode(h)->GetChildren()); }

inline std::vector<int> NodesOf(const ZUN_network& net) {
    std::vector<int> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) out.push_back(h);
    return out;
}

inline std::vector<int> Targets(const ZUN_network& net) {
    std::vector<int> out;
    for (int h : NodesOf(net))
        if (net.IsTarget(h) == 1) out.push_back(h);
    return out;
}

// Each node's parent list, indexed by handle (empty for free handles).
inline std::vector<std::vector<int>> ParentLists(const ZUN_network& net) {
    std::vector<std::vector<int>> parents(static_cast<size_t>(net.GetNodeSlotCount()));
    for (int h : NodesOf(net)) parents[h] = Parents(net, h);
    return parents;
}

// Depth-first placement of the nodes: every parent, in parent-list order, before the node.
inline std::vector<int> DepthFirstOrder(const std::vector<std::vector<int>>& parents,
                                        const std::vector<int>& nodes) {
    std::vector<bool> placed(parents.size());
    std::vector<int> order;
    const std::function<void(int)> place = [&](int n) {
        if (placed[n]) return;
        for (int p : parents[n]) place(p);
        placed[n] = true;
        order.push_back(n);
    };
    for (int n : nodes) place(n);
    return order;
}

// reach[a][b]: a directed path of at least one arc leads from a to b (Warshall closure).
inline std::vector<std::vector<bool>> Reachability(const std::vector<std::vector<int>>& parents) {
    const size_t n = parents.size();
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n));
    for (size_t c = 0; c < n; ++c)
        for (int p : parents[c]) reach[p][c] = true;
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) reach[i][j] = reach[i][j] || (reach[i][k] && reach[k][j]);
    return reach;
}

// The screen attribute fields in declaration order.
inline std::vector<int> Fields(const ZUN_visualAttributes& a) {
    return {a.centerX, a.centerY, a.width, a.height, a.color, a.selectionColor, a.font, a.fontColor,
            a.borderThickness, a.borderColor, a.barChartShown, a.barChartWidth, a.barChartHeight};
}

class RecordingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network& network, int status) override {
        statuses.push_back(status);
        updating.push_back(network.IsUpdating());
        relevanceOn = network.IsRelevanceEnabled();
    }
    int Calls() const { return static_cast<int>(statuses.size()); }
    std::vector<int> statuses;
    std::vector<bool> updating;
    bool relevanceOn = false;
};

// One returned status against the expected one. The rows of a braced list
// are evaluated in order, so a list of rows is a sequence of calls.
struct Code {
    const char* what;
    int got;
    int want;
};

inline bool AllOk(std::initializer_list<int> statuses) {
    for (int status : statuses)
        if (status != ZUN_OK) return false;
    return true;
}

inline void ExpectCodes(std::initializer_list<Code> rows) {
    for (const Code& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
}

}  // namespace network_test
