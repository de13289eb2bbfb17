// Matching data set columns to the time slices of plate nodes: which
// columns a plate node takes, in which order the entries come, and how the
// first pass (whole ids) wins over the slice reading.

#include <cmath>
#include <tuple>

#include "dataset_text.h"
#include "network/node.h"

namespace {

using namespace dataset_test;

using Entry = std::tuple<std::string, int, int>;  // node id, slice, column

// Nodes A (outside the plate), B and C (plate nodes, in this handle order),
// D (outside), optionally a node named B_1; 3 slices.
TEST(DatasetSliceMatching, PlateNodesTakeTheirSliceColumns) {
    struct Row {
        const char* name;
        std::vector<std::string> columns;
        bool nodeB1;
        std::vector<Entry> entries;
    };
    const Row rows[] = {
        {"one slice column", {"A", "B_1", "Z"}, false, {{"A", 0, 0}, {"B", 1, 1}}},
        {"slices out of reach or unreadable", {"B_3", "B_0", "B_x", "B_", "B_2", "B"}, false,
         {{"B", 0, 5}, {"B", 2, 4}}},
        {"plate nodes in handle order, columns in index order", {"C_1", "B_2", "B_1", "C_2"}, false,
         {{"B", 2, 1}, {"B", 1, 2}, {"C", 1, 0}, {"C", 2, 3}}},
        {"a node named like a slice", {"B_1", "B_2"}, true, {{"B_1", 0, 0}, {"B", 2, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZUN_network net;
        AddNode(net, "A", 2);
        const int b = AddNode(net, "B", 2);
        const int c = AddNode(net, "C", 2);
        AddNode(net, "D", 2);
        if (row.nodeB1) AddNode(net, "B_1", 2);
        ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
        ASSERT_EQ(net.SetTemporalType(c, ZUN_TEMPORAL_PLATE), 0);
        ASSERT_EQ(net.SetSliceCount(3), 0);
        std::vector<ColumnDescription> columns;
        for (const std::string& id : row.columns) columns.push_back({id, {0, 1}});
        ZUN_dataset data = Columns(columns);
        std::vector<Entry> got;
        for (const ZUN_dataMatch& m : Matched(data, net))
            got.emplace_back(net.GetNode(m.node)->GetId(), m.slice, m.column);
        EXPECT_EQ(got, row.entries);
    }
}

// A slice column's state names are recoded to the plate node's outcomes; a
// continuous column is never read as a slice.
TEST(DatasetSliceMatching, SliceColumnsAreRecodedLikeTheirNode) {
    ZUN_network net;
    const int b = AddNode(net, "B", {"low", "high"});
    ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
    ASSERT_EQ(net.SetSliceCount(3), 0);
    ZUN_dataset data = Columns({{"B_2", {0, 1, -1}, {"high", "low"}}});
    data.AddFloatVariable("B_1", NAN);
    const std::vector<ZUN_dataMatch> matches = Matched(data, net);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ((std::vector<int>{matches[0].node, matches[0].slice, matches[0].column}), (std::vector<int>{b, 2, 0}));
    EXPECT_EQ(data.IntColumn(0), (std::vector<int>{1, 0, -1}));
    EXPECT_EQ(data.GetStateNames(0), (std::vector<std::string>{"low", "high"}));
}

}  // namespace
