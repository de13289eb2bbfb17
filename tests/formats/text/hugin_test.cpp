// The Hugin reader on small texts: every refusal and its message, the
// attributes it keeps, the ids it makes of state names, decision and utility
// nodes; and the layout the writer gives.
#include "formats/text/huginSpeaker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/hugin_snapshot.h"
#include "formats/text/temp_file.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

using formats_test::Messages;
using formats_test::NodeSnapshot;
using formats_test::Snapshot;
using formats_test::TempFile;
using Strings = std::vector<std::string>;

// Lines 1 to 4: an empty net block and the node A.
const std::string kHead = "net\n{\n}\nnode A { states = (\"yes\" \"no\"); }\n";

struct RefusalCase {
    std::string text;
    int status;
    Strings messages;
    int nodes;  // read in spite of the refusals
    std::vector<double> tableOfA = {};  // checked when given
};

const RefusalCase kRefusals[] = {
    {"net { node_size = (80 40); HR_Grid_X = \"10\"; HR_Colour = \"5\"; }\n", ZUN_OK,
     {"-127 (line 1) : ERROR: 'HR_Colour' : Unknown Net Statement"}, 0},
    {"net { 12 = 3; }\n", ZUN_OK, {"-127 (line 1) : ERROR: '12' : Unknown Net Statement"}, 0},
    {"net { node_size = (80); }\n", ZUN_OK, {"-2 (line 1) : ERROR: Wrong node size"}, 0},
    {kHead + "node B { subtype = number; }\n", ZUN_OK, {"-127 (line 5) : ERROR: 'number' : String expected"}, 2},
    // The declaration of an unknown type is passed over.
    {kHead + "discrete foo C { states = (\"x\" \"y\"); }\n", ZUN_OK, {"-2 (line 5) : ERROR: 'foo' : Unknown Node Type"},
     1},
    {kHead + "continuous node D { states = (\"lo\" \"hi\"); position = (1); }\n", ZUN_OK,
     {"-127 (line 5) : ERROR: : Continuous nodes not supported (yet)", "-2 (line 5) : ERROR: Wrong position coordinates"},
     2},
    {"net { }\nutility V { states = (\"x\" \"y\"); }\n", ZUN_OK,
     {"-51 (line 2) : ERROR: Couldn't set the states of node (\"V\")"}, 1},
    {kHead + "potential (Q | A) { data = (1 2); }\n", ZUN_OK, {"-2 (line 5) : ERROR: Node (\"Q\") not found"}, 1},
    {kHead + "potential (A A) { data = (1 1); }\n", ZUN_OK,
     {"-127 (line 5) : ERROR: Undirected arcs not (yet) supported"}, 1},
    {kHead + "potential (A) { data = (0.2 0.8); experience = (1); }\n", ZUN_OK,
     {"-127 (line 5) : ERROR: 'experience' : Unknown potential statement"}, 1, {0.2, 0.8}},
    {kHead + "potential (A) { 5 = 1; }\n", ZUN_OK, {"-127 (line 5) : ERROR: '5' : Unknown potential statement"}, 1},
    {kHead + "potential (A | Z) { data = (0.5 x); }\n", ZUN_OK,
     {"-2 (line 5) : ERROR: Couldn't add arc from parent node (\"Z\")", "-127 (line 5) : ERROR: 'x' : Unexpected"}, 1,
     {0.5, 0.5}},
    // A table of the wrong size leaves the one read before.
    {kHead + "potential (A) { data = (0.2 0.8); }\npotential (A) { data = (0.5 0.5 0.1); }\n", ZUN_OK,
     {"-4 (line 6) : ERROR: Couldn't set the table of node (\"A\")"}, 1, {0.2, 0.8}},
    {"net { }\ndecision D { }\npotential (D) { data = (1 1); }\n", ZUN_OK,
     {"-51 (line 3) : ERROR: Couldn't set the table of node (\"D\")"}, 1},
    // A file whose first word is not "net" is an empty network; a broken net block fails the read.
    {"node A { states = (\"a\" \"b\"); }\n", ZUN_OK, {}, 0},
    {"", ZUN_END_OF_FILE, {}, 0},
    {"net\n( }\n", ZUN_SYNTAX_ERROR, {"-127 (line 2) : ERROR: '(' : '{' expected"}, 0},
};

// State names and the outcome ids made of them: repaired into identifiers, and
// made unique by the smallest number suffix not yet taken.
const std::pair<Strings, Strings> kStateIds[] = {
    {{"very high", "1st", "a b", "a_b"}, {"very_high", "x1st", "a_b", "a_b1"}},
    {{"a", "a"}, {"a", "a1"}},
    {{"a", "a", "a"}, {"a", "a1", "a2"}},
    {{"a1", "a", "a"}, {"a1", "a", "a2"}},
    {{"a", "a1", "a"}, {"a", "a1", "a2"}},
    {{"", "x", "?"}, {"x", "x1", "x_"}},
};

}  // namespace

TEST(HuginReader, RefusalsAndTheirMessages) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.text);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(TempFile(c.text).Path()), c.status);
        EXPECT_EQ(Messages(network), c.messages);
        EXPECT_EQ(network.GetNumberOfNodes(), c.nodes);
        EXPECT_TRUE(c.tableOfA.empty() || Snapshot(network)["A"].table == c.tableOfA);
    }
    ZUN_network refusedSize;  // the refused node size changed nothing
    ASSERT_EQ(refusedSize.ReadFile(TempFile(kRefusals[2].text).Path()), ZUN_OK);
    EXPECT_EQ(refusedSize.Submodels().NodeDefaults().width, 76);
    ZUN_network network;
    EXPECT_EQ(network.ReadFile("/nonexistent/folder/missing.net"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(Messages(network), Strings{"-103 OPEN FILE FAILED: /nonexistent/folder/missing.net"});
}

TEST(HuginReader, StateNamesBecomeUniqueIds) {
    for (const auto& [names, ids] : kStateIds) {
        std::string list;
        for (const std::string& name : names) list += " \"" + name + "\"";
        SCOPED_TRACE(list);
        ZUN_network network;
        ASSERT_EQ(network.ReadFile(TempFile("net { }\nnode A { states = (" + list + "); }\n").Path()), ZUN_OK);
        EXPECT_EQ(Messages(network), Strings{});
        EXPECT_EQ(Snapshot(network)["A"].states, ids);
    }
}

TEST(HuginReader, AttributesPositionsAndTables) {
    const std::string text =
        "net\n{\n    node_size = (80 40);\n    HR_Grid_X = \"10\";\n}\n"
        "% a comment line\n"
        "node A\n{\n    label = \"The A\";  % a trailing comment\n    position = (100 100);\n"
        "    states = (\"yes\" \"no\");\n    colour = \"red\";\n}\n"
        "discrete node B { position = (50.7 300); states = (\"b1\" \"b2\" \"b3\" \"b4\"); }\n"
        "node E { states = (\"yes\" \"no\"); }\n"
        "potential (A) { data = (0.2 0.8); }\n"
        "potential (B | A) { data = ((1 2 3 4) (0 0 0 0)); }\n"
        "potential (E | A) { data = ((0.2 0.8)\n                            (0.5 0.5)); }\n";
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(TempFile(text).Path()), ZUN_OK);
    EXPECT_EQ(Messages(network), Strings{});
    EXPECT_EQ(network.Submodels().NodeDefaults().width, 80);
    EXPECT_EQ(network.Submodels().NodeDefaults().height, 40);
    // Rows are normalised and a row of zeros becomes uniform. Positions are
    // mirrored about the highest box top, 300 - 40 / 2 = 280: y = 280 - y read.
    std::map<std::string, NodeSnapshot> expected;
    expected["A"] = {ZUN_CPT, "The A", {"yes", "no"}, {}, {2}, {0.2, 0.8}, 100, 180};
    expected["B"] = {ZUN_CPT, "B", {"b1", "b2", "b3", "b4"}, {"A"}, {2, 4}, {0.1, 0.2, 0.3, 0.4, 0.25, 0.25, 0.25, 0.25},
                     50, -20};
    expected["E"] = {ZUN_CPT, "E", {"yes", "no"}, {"A"}, {2, 2}, {0.2, 0.8, 0.5, 0.5}, 0, 280};
    const std::map<std::string, NodeSnapshot> nodes = Snapshot(network);
    formats_test::ExpectSameNetwork(expected, nodes, "read");
    for (const auto& [id, shot] : expected) EXPECT_EQ(nodes.at(id).y, shot.y) << id;
    const ZUN_node& a = *network.GetNode(network.FindNode("A"));
    EXPECT_EQ(a.Header().ScreenAttributes().width, 80);
    EXPECT_EQ(a.Header().ScreenAttributes().height, 40);
    ASSERT_EQ(a.Header().Properties().GetNumberOfProperties(), 1);
    EXPECT_STREQ(a.Header().Properties().GetPropertyName(0), "colour");
    EXPECT_STREQ(a.Header().Properties().GetPropertyValue(0), "red");
}

TEST(HuginReader, DecisionAndUtilityNodesRoundTrip) {
    const std::string text =
        "net { }\n"
        "decision D { states = (\"go\" \"stay\"); }\n"
        "utility U { label = \"Gain\"; }\n"
        "utility V { }\n"
        "node C { states = (\"a\" \"b\"); }\n"
        "potential (C | D) { data = ((0.5 0.5) (0.1 0.9)); }\n"
        "potential (U | D C) { data = ((1 2) (3 4)); }\n";
    // A decision has no table and a utility no states; utilities are not normalised.
    std::map<std::string, NodeSnapshot> expected;
    expected["D"] = {ZUN_LIST, "D", {"go", "stay"}, {}, {}, {}, 0, 0};
    expected["U"] = {ZUN_TABLE, "Gain", {}, {"D", "C"}, {2, 2, 1}, {1, 2, 3, 4}, 0, 0};
    expected["V"] = {ZUN_TABLE, "V", {}, {}, {1}, {1}, 0, 0};
    expected["C"] = {ZUN_CPT, "C", {"a", "b"}, {"D"}, {2, 2}, {0.5, 0.5, 0.1, 0.9}, 0, 0};
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(TempFile(text).Path()), ZUN_OK);
    EXPECT_EQ(Messages(network), Strings{});
    formats_test::ExpectSameNetwork(expected, Snapshot(network), "read");

    const TempFile file;
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    const std::string written = file.Content();
    EXPECT_NE(written.find("decision D\n"), std::string::npos) << written;
    EXPECT_NE(written.find("utility U\n"), std::string::npos) << written;
    // A utility's table is written by rows of its own last two dimensions.
    EXPECT_NE(written.find("data = ((1.00000000 2.00000000)\n        (3.00000000 4.00000000));"), std::string::npos);
    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(Messages(reread), Strings{});
    formats_test::ExpectSameNetwork(expected, Snapshot(reread), "written and read back");
}

TEST(HuginWriter, WritesTheHuginLayout) {
    ZUN_network network;
    const int rain = network.AddNode(ZUN_CPT, "Rain"), wet = network.AddNode(ZUN_CPT, "Wet");
    ASSERT_GE(rain, 0);
    ASSERT_GE(wet, 0);
    ZUN_idArray states;
    states.Add("yes");
    states.Add("no");
    const std::pair<int, std::vector<double>> tables[] = {{rain, {0.2, 0.8}}, {wet, {0.9, 0.1, 0.05, 0.95}}};
    ASSERT_EQ(network.AddArc(rain, wet), ZUN_OK);
    for (const auto& [node, table] : tables) {
        ASSERT_EQ(network.GetNode(node)->GetDefinition()->SetNumberOfOutcomes(states), ZUN_OK);
        ASSERT_EQ(network.GetNode(node)->GetDefinition()->SetDefinition(table), ZUN_OK);
    }
    ZUN_node& rainNode = *network.GetNode(rain);
    rainNode.Header().SetName("Rain fall");
    rainNode.Header().Properties().SetProperty("source", "met office");
    rainNode.Header().ScreenAttributes().centerX = 10;
    rainNode.Header().ScreenAttributes().centerY = 50;
    network.GetNode(wet)->Header().ScreenAttributes().centerX = 200;
    network.GetNode(wet)->Header().ScreenAttributes().centerY = -50;

    const TempFile file;
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    // Box height 36: the highest box top is 50 - 18 = 32.
    EXPECT_EQ(file.Content(),
              "net \n{\n    node_size = (76 36);\n}\n\n"
              "node Rain\n{\n    label = \"Rain fall\";\n    position = (10 -18);\n    states = (\"yes\"  \"no\");\n"
              "    source = \"met office\";\n}\n\n"
              "node Wet\n{\n    label = \"Wet\";\n    position = (200 82);\n    states = (\"yes\"  \"no\");\n}\n\n"
              "potential (Rain |)\n{\n    data = (0.20000000 0.80000000);\n}\n\n"
              "potential (Wet | Rain)\n{\n    data = ((0.90000000 0.10000000)\n        (0.05000000 0.95000000));\n}\n");

    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(file.Path()), ZUN_OK);
    const std::map<std::string, NodeSnapshot> back = Snapshot(reread);
    // Read back, the boxes keep their vertical order: Rain above Wet as stored.
    EXPECT_GT(back.at("Rain").y, back.at("Wet").y);
    formats_test::ExpectSameNetwork(Snapshot(network), back, "layout");

    // A list item wraps only when it would pass column 70. "    states = (" and "\"yes\"" end at column 19 and
    // the blank before the next item at 20, so a quoted id of 49 characters ends exactly at 70 and stays on the
    // line (the blank after it reaching 71 sends "no" on); one of 50 moves to the next, indented line.
    const std::pair<int, std::string> wrapping[] = {
        {47, "    states = (\"yes\"  \"" + std::string(47, 'x') + "\" \n    \"no\");\n"},
        {48, "    states = (\"yes\" \n    \"" + std::string(48, 'x') + "\"  \"no\");\n"}};
    for (const auto& [length, expected] : wrapping) {
        ZUN_network lists;
        ZUN_idArray ids;
        for (const std::string& id : {std::string("yes"), std::string(length, 'x'), std::string("no")})
            ids.Add(id.c_str());
        ASSERT_EQ(lists.GetNode(lists.AddNode(ZUN_CPT, "L"))->GetDefinition()->SetNumberOfOutcomes(ids), ZUN_OK);
        const TempFile listFile;
        ASSERT_EQ(lists.WriteFile(listFile.Path()), ZUN_OK);
        EXPECT_NE(listFile.Content().find(expected), std::string::npos) << listFile.Content();
    }

    EXPECT_EQ(network.WriteFile("/nonexistent/folder/out.net"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(std::string(network.Logger().GetLastErrorMessage()), "OPEN FILE FAILED: /nonexistent/folder/out.net");
}
