// Matching data sets to networks (plate nodes to their slice columns too),
// whole-column checks, nodes from columns and data sets from saved cases.

#include <cmath>
#include <tuple>
#include <limits>

#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/matchingCheck.h"
#include "network/cases.h"

namespace {

using namespace dataset_test;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

using Entry = std::tuple<std::string, int, int>;  // node id, slice, column

// The matching as (node id, slice, column) entries.
std::vector<Entry> Entries(const ZUN_network& net, const std::vector<ZUN_dataMatch>& matching) {
    std::vector<Entry> entries;
    for (const ZUN_dataMatch& m : matching) entries.emplace_back(net.GetNode(m.node)->GetId(), m.slice, m.column);
    return entries;
}

TEST(DatasetMatching, MatchesByIdAndRecodesStates) {
    ZUN_network net;
    AddNode(net, "A", {"low", "mid", "high"});
    AddNode(net, "B_1", {"s0", "s1"});
    AddNode(net, "D", {"d0", "d1"});
    ZUN_dataset data = Columns({{"A", {0, 1, -1, 2}, {"high", "low", "mid"}},
                                {"Z", {0, 0, 0, 0}},
                                {"B_1", {1, 0, 1, 9}}});
    std::vector<ZUN_dataMatch> matches;
    std::string error = "untouched";
    ASSERT_EQ(data.MatchNetwork(net, matches, error), 0);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(Entries(net, matches), (std::vector<Entry>{{"A", 0, 0}, {"B_1", 0, 2}}));
    // high/low/mid recoded to the node's order low/mid/high; integer cells stand as they are.
    EXPECT_EQ(Describe(data), "A:t[low|mid|high] Z:i B_1:i / high 0 1 / low 0 0 / ? 0 1 / mid 0 9");

    // A state that is no outcome: -4, the column unchanged; columns recoded before it stay.
    ZUN_dataset bad = Columns({{"D", {0, 1}, {"d1", "d0"}}, {"A", {0, 1}, {"medium", "low"}}});
    error.clear();
    EXPECT_EQ(bad.MatchNetwork(net, matches, error), ZUN_INVALID_VALUE);
    EXPECT_EQ(error, "Dataset column 'A' contains value 'medium' which doesn't map to any node outcome");
    EXPECT_EQ(Describe(bad), "D:t[d0|d1] A:t[medium|low] / d1 medium / d0 low");
    EXPECT_EQ(matches.size(), 2u);  // entries made before the failure stay

    // A continuous column on a CPT node, and no column matching.
    ZUN_dataset floats;
    floats.AddFloatVariable("D", kNaN);
    ZUN_dataset none = Columns({{"Q", {0}}, {"", {1}}});
    for (const auto& [set, status, message] :
         {std::tuple(&floats, ZUN_WRONG_NODE_TYPE, "Dataset column 'D' is continous, but matching node is discrete"),
          std::tuple(&none, ZUN_OUT_OF_RANGE, "No matches found")}) {
        EXPECT_EQ(set->MatchNetwork(net, matches, error), status);
        EXPECT_EQ(error, message);
    }
    EXPECT_TRUE(matches.empty());

    // A record index visits each stored cell once, repeats included.
    ZUN_dataset indexed = Columns({{"A", {0, 1, 1}, {"high", "low"}}});
    indexed.SetRecordIndex({1, 1, 0});
    ASSERT_EQ(indexed.MatchNetwork(net, matches, error), 0);
    indexed.ClearRecordIndex();
    EXPECT_EQ(indexed.IntColumn(0), (std::vector<int>{2, 0, 1}));  // stored record 2 was not visible
}

TEST(DatasetMatching, SliceColumnsOfPlateNodes) {
    // The slice rule of the plate pass on its own: B in a network of 3
    // slices (the tests below match real plate nodes).
    const std::pair<const char*, int> rows[] = {{"B_1", 1},  {"B_2", 2}, {"B_3", 0}, {"B_0", 0}, {"B_x", 0},
                                                {"B_", 0},   {"B", 0},   {"B_1x", 0}, {"C_1", 0}, {"BB_1", 0},
                                                {"B_-1", 0}, {"B__1", 0}, {"B_01", 1}};
    for (const auto& [column, slice] : rows) EXPECT_EQ(SliceOfColumn(column, "B", 3), slice) << column;
}

TEST(DatasetMatching, WholeColumnChecks) {
    ZUN_dataset data = Columns({{"c", {3, -1}}, {"d", {3, 4}}, {"e", {-1, -1}}});
    data.AddFloatVariable("f", kNaN);
    data.SetFloatValue(3, 0, 1.5f);
    data.SetFloatValue(3, 1, INFINITY);  // missing under the NaN marker
    const bool constantAndMissing[4][2] = {{true, true}, {false, false}, {true, true}, {true, true}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(data.IsConstant(v), constantAndMissing[v][0]) << v;
        EXPECT_EQ(data.HasMissingValues(v), constantAndMissing[v][1]) << v;
    }
    data.SetRecordIndex({0});
    EXPECT_FALSE(data.HasMissingValues(0));
    data.SetRecordIndex({});
    EXPECT_FALSE(data.HasMissingValues(0));
    EXPECT_TRUE(data.IsConstant(1));
}

TEST(DatasetMatching, NetworkNodesFromColumns) {
    ZUN_network net;
    AddNode(net, "Old", {"p", "q"});
    ZUN_dataset data = Columns({{"2x", {1, 5, 5, -1}},
                                {"text", {1, 0, 1, 1}, {"a b", "c"}},
                                {"neg", {-1, 7, -3, 7}},
                                {"x_y", {0, 1, 0, 1}},
                                {"x y", {1, 0, 0, 1}},
                                {"codes", {0, 3, 4, 6}, {"0", "10", "-1", "2.5", "a b", "a_b", "x0"}}});
    data.CreateNetworkNodes(net);
    ASSERT_EQ(net.GetNumberOfNodes(), 6);
    EXPECT_LT(net.FindNode("Old"), 0);
    struct Row {
        int handle;
        const char* id;
        const char* name;
        std::vector<std::string> outcomes;
        std::vector<int> cells;
    };
    // Cells become outcome indices: values in ascending order, or as named.
    // A state text that does not start with a letter gets an 'x' in front,
    // so that integer codes stay apart; a repeated id takes _2, _3, ...
    const Row rows[] = {{0, "xx", "2x", {"x1", "x5"}, {0, 1, 1, -1}},
                        {1, "text", "text", {"a_b", "c"}, {1, 0, 1, 1}},
                        {2, "neg", "neg", {"x_3", "x7"}, {-1, 1, 0, 1}},
                        {3, "x_y", "x_y", {"x0", "x1"}, {0, 1, 0, 1}},
                        {4, "Node4", "x y", {"x0", "x1"}, {1, 0, 0, 1}},
                        {5, "codes", "codes", {"x0", "x10", "x_1", "x2_5", "a_b", "a_b_2", "x0_2"}, {0, 3, 4, 6}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const ZUN_node* node = net.GetNode(row.handle);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetId(), row.id);
        EXPECT_STREQ(node->Header().GetName(), row.name);
        EXPECT_EQ(Outcomes(net, row.handle), row.outcomes);
        EXPECT_EQ(data.GetVariableId(row.handle), row.id);
        EXPECT_EQ(data.GetStateNames(row.handle), row.outcomes);
        EXPECT_EQ(data.IntColumn(row.handle), row.cells);
    }
    // Matching the columns to the nodes made from them recodes nothing.
    EXPECT_EQ(Matched(data, net).size(), 6u);
    for (const Row& row : rows) EXPECT_EQ(data.IntColumn(row.handle), row.cells) << row.id;
}

TEST(DatasetMatching, DataSetFromSavedCases) {
    ZUN_network net;
    ZUN_dataset data = Columns({{"keep", {1}}});
    EXPECT_EQ(data.FromNetworkCases(net), ZUN_NO_ITEM);
    EXPECT_EQ(data.GetNumberOfVariables(), 1);

    AddNode(net, "W", {"w0", "w1"});
    const int x = AddNode(net, "X", {"x0", "x1", "x2"});
    AddNode(net, "Y", {"y0", "y1"});
    ASSERT_EQ(net.AddCase("c1")->AddEvidence(x, 2), 0);
    net.AddCase("c2");
    ZUN_case* c3 = net.AddCase("c3");
    ASSERT_EQ(c3->AddEvidence(x, 0), 0);
    ASSERT_EQ(c3->AddVirtualEvidence(2, {0.3, 0.7}), 0);  // not a state: the cell stays missing
    ASSERT_EQ(data.FromNetworkCases(net), 0);
    EXPECT_EQ(Describe(data), "case_name:t[c1|c2|c3] X:t[x0|x1|x2] Y:t[y0|y1] / c1 x2 ? / c2 ? ? / c3 x0 ?");
    EXPECT_EQ(data.GetMissingInt(1), -1);

    // A node whose outcomes are known by their intervals alone names its column's states by its empty ids.
    const int z = AddNode(net, "Z", 3);
    ClearOutcomeIds(net, z);
    ASSERT_EQ(net.AddCase("c4")->AddEvidence(z, 2), 0);
    ASSERT_EQ(data.FromNetworkCases(net), 0);
    ASSERT_EQ(data.GetNumberOfVariables(), 4);
    EXPECT_EQ(data.GetVariableId(3), "Z");
    EXPECT_EQ(data.GetStateNames(3), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(data.IntColumn(3), (std::vector<int>{-1, -1, -1, 2}));
    EXPECT_EQ(data.GetStateNames(0), (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
}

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
        {"plate nodes in handle order, columns in index order", {"C_1", "B_2", "B_1", "C_2"}, false,
         {{"B", 2, 1}, {"B", 1, 2}, {"C", 1, 0}, {"C", 2, 3}}},
        {"a node named like a slice", {"B_1", "B_2"}, true, {{"B_1", 0, 0}, {"B", 2, 1}}},
        // A slice takes one column, the first that reads as it; the others stay unmatched.
        {"two columns for one slice", {"B_01", "B_2", "B_1", "C_1", "B_+2", "C_01"}, false,
         {{"B", 1, 0}, {"B", 2, 1}, {"C", 1, 3}}},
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
        const std::vector<ZUN_dataMatch> matching = Matched(data, net);
        EXPECT_EQ(Entries(net, matching), row.entries);
        std::string message;
        EXPECT_EQ(CheckDataMatching(data, net, matching, message), 0) << message;
    }
}

// A slice column's state names are recoded to the plate node's outcomes; a
// continuous column is never read as a slice, and a second column for a
// slice is left as it is, though its states are no outcomes of the node.
TEST(DatasetSliceMatching, SliceColumnsAreRecodedLikeTheirNode) {
    ZUN_network net;
    const int b = AddNode(net, "B", {"low", "high"});
    ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
    ASSERT_EQ(net.SetSliceCount(3), 0);
    ZUN_dataset data = Columns({{"B_2", {0, 1, -1}, {"high", "low"}}, {"B_02", {1, 0, 0}, {"mid", "top"}}});
    data.AddFloatVariable("B_1", NAN);
    EXPECT_EQ(Entries(net, Matched(data, net)), (std::vector<Entry>{{"B", 2, 0}}));
    EXPECT_EQ(data.IntColumn(0), (std::vector<int>{1, 0, -1}));
    EXPECT_EQ(data.GetStateNames(0), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(data.IntColumn(1), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(data.GetStateNames(1), (std::vector<std::string>{"mid", "top"}));
}

}  // namespace
