// The Hugin reader and writer: refusals and their messages, the layout, failed writes, the public files.
#include "formats/text/huginSpeaker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/text/format_checks.h"
#include "network/nodeVal.h"
#include "network/speakerFactory.h"
#include "network/submodels.h"
#include "support/shared_data.h"

using namespace formats_test;

namespace {

// Lines 1 to 4: an empty net block and the node A.
const std::string kHead = "net\n{\n}\nnode A { states = (\"yes\" \"no\"); }\n";

std::string StatesOfA(const std::string& list) { return "net { }\nnode A { states = (" + list + "); }\n"; }

// count state names, one a line: the same name throughout, or name + index.
std::string NamesOnLines(const std::string& name, int count, bool numbered) {
    std::string list;
    for (int i = 0; i < count; ++i) list += "\"" + name + (numbered ? std::to_string(i) : "") + "\"\n";
    return list;
}
// name, name1, name2, ...: how count equal names read; or name0, name1, ... unchanged.
Strings NumberedIds(const std::string& name, int count, bool fromZero) {
    Strings ids;
    for (int i = 0; i < count; ++i) ids.push_back(name + (i > 0 || fromZero ? std::to_string(i) : ""));
    return ids;
}

const struct {
    std::string text;
    int status;
    Strings messages;
    int nodes;                          // read in spite of the refusals
    std::vector<double> tableOfA = {};  // checked when given
    Strings statesOfA = {};             // checked when given
} kRefusals[] = {
    {"net { node_size = (80 40); HR_Grid_X = \"10\"; HR_Colour = \"5\"; }\n", ZUN_OK,
     {"-127 (line 1) : ERROR: 'HR_Colour' : Unknown Net Statement"}, 0},
    {"net { 12 = 3; }\n", ZUN_OK, {"-127 (line 1) : ERROR: '12' : Unknown Net Statement"}, 0},
    {"net { node_size = (80); }\n", ZUN_OK, {"-2 (line 1) : ERROR: Wrong node size"}, 0},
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
    // Entries that are no probabilities leave the table as it was; sums are not checked.
    {kHead + "potential (A) { data = (-0.5 1.5); }\n", ZUN_OK,
     {"-2 Entry 0 of the table of node [A] is not a probability (-0.5)",
      "-2 (line 5) : ERROR: Couldn't set the table of node (\"A\")"},
     1, {0.5, 0.5}},
    {kHead + "potential (A) { data = (0.3 0.3); }\n", ZUN_OK, {}, 1, {0.5, 0.5}},
    {"net { }\ndecision D { }\npotential (D) { data = (1 1); }\n", ZUN_OK,
     {"-51 (line 3) : ERROR: Couldn't set the table of node (\"D\")"}, 1},
    // A file whose first word is not "net" holds no network; a broken net block fails the read.
    {"node A { states = (\"a\" \"b\"); }\n", ZUN_SYNTAX_ERROR, {"-127 (line 1) : ERROR: 'node' : 'net' expected"}, 0},
    {"", ZUN_END_OF_FILE, {"-102 END OF FILE: the file '<file>' is empty"}, 0},
    {"net\n( }\n", ZUN_SYNTAX_ERROR, {"-127 (line 2) : ERROR: '(' : '{' expected"}, 0},
    // State names become identifiers, made unique by the smallest number suffix not yet taken.
    {StatesOfA(R"("very high" "1st" "a b" "a_b")"), ZUN_OK, {}, 1, {}, {"very_high", "x1st", "a_b", "a_b1"}},
    {StatesOfA(R"("a" "a" "a")"), ZUN_OK, {}, 1, {}, {"a", "a1", "a2"}},
    {StatesOfA(R"("a1" "a" "a")"), ZUN_OK, {}, 1, {}, {"a1", "a", "a2"}},
    {StatesOfA(R"("a" "a1" "a")"), ZUN_OK, {}, 1, {}, {"a", "a1", "a2"}},
    {StatesOfA(R"("" "x" "?")"), ZUN_OK, {}, 1, {}, {"x", "x1", "x_"}},
    // Long lists: equal names each take the next free suffix, distinct ones stay.
    {StatesOfA(NamesOnLines("a", 2000, false)), ZUN_OK, {}, 1, {}, NumberedIds("a", 2000, false)},
    {StatesOfA(NamesOnLines("s", 32000, true)), ZUN_OK, {}, 1, {}, NumberedIds("s", 32000, true)},
};

}  // namespace

TEST(HuginReader, RefusalsMessagesAndStateIds) {
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.text);
        ZUN_network network;
        const TempFile file(c.text);
        EXPECT_EQ(network.ReadFile(file.Path()), c.status);
        Strings expected = c.messages;
        for (std::string& message : expected)
            if (const size_t at = message.find("<file>"); at != std::string::npos) message.replace(at, 6, file.Path());
        EXPECT_EQ(Messages(network), expected);
        EXPECT_EQ(network.GetNumberOfNodes(), c.nodes);
        if (!c.tableOfA.empty()) { EXPECT_EQ(Snapshot(network)["A"].table, c.tableOfA); }
        if (!c.statesOfA.empty()) { EXPECT_EQ(Snapshot(network)["A"].states, c.statesOfA); }
        // Only the first text sets the node size; the refused one of the third changes nothing.
        EXPECT_EQ(network.Submodels().NodeDefaults().width, &c == kRefusals ? 80 : 76);
    }
    // A read that fails before parsing leaves the network as it was; one that fails while parsing empties it.
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(TempFile(kHead + "node B { }\npotential (B | A) { data = ((1 0) (0.3 0.7)); }\n").Path()),
              ZUN_OK);
    const Nodes loaded = Snapshot(network);
    ASSERT_EQ(loaded.size(), 2u);
    const TempFile empty;
    const struct {
        std::string path;
        int status;
        Strings messages;
    } kept[] = {{"/nonexistent/folder/missing.net", ZUN_FILE_IO_FAILED,
                 {"-103 OPEN FILE FAILED: /nonexistent/folder/missing.net"}},
                {empty.Path(), ZUN_END_OF_FILE,
                 {"-102 END OF FILE: the file '" + std::string(empty.Path()) + "' is empty"}}};
    for (const auto& c : kept) {
        SCOPED_TRACE(c.path);
        network.Logger().Flush();
        EXPECT_EQ(network.ReadFile(c.path.c_str()), c.status);
        EXPECT_EQ(Messages(network), c.messages);
        EXPECT_EQ(network.GetLoadingFlags(), 0);
        ExpectSameNetwork(loaded, Snapshot(network), "kept");
    }
    // A folder, which fopen opens for reading on Linux, is refused as a file that does not open, in
    // every format.
    for (const char* extension : {".net", ".zun", ".dne", ".erg", ".dxp", ".dsc", ".xzun", ".qzun", ".bif"}) {
        const std::string folder = std::string(empty.Path()) + "_folder" + extension;
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        network.Logger().Flush();
        EXPECT_EQ(network.ReadFile(folder.c_str()), ZUN_FILE_IO_FAILED) << extension;
        EXPECT_EQ(Messages(network), Strings{"-103 OPEN FILE FAILED: " + folder});
        ExpectSameNetwork(loaded, Snapshot(network), extension);
        std::filesystem::remove(folder);
    }
    EXPECT_EQ(network.ReadFile(TempFile("net\n( }\n").Path()), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(network.GetNumberOfNodes(), 0);
}

// A row of finite entries whose sum is past the double range would normalise to zeros, which belief
// updating refuses as an all-zero potential: the read names the row, its node and the overflow, and
// the node keeps the table it had.
TEST(HuginReader, RowsWhoseSumOverflowsAreNamedAndTheTableKept) {
    const std::string kB = "node B { states = (\"yes\" \"no\"); }\n";
    const auto refused = [](int line, int row, const char* node) {
        const std::string at = "-2 (line " + std::to_string(line) + ") : ERROR: ";
        return Strings{at + "The sum of row " + std::to_string(row) + " of the table of node (\"" + node +
                           "\") overflows: the row cannot be normalised",
                       at + "Couldn't set the table of node (\"" + node + "\")"};
    };
    const struct {
        std::string text;
        Strings messages;
        std::vector<double> tableOfA;
        std::vector<double> tableOfB = {};  // checked when given
    } rows[] = {
        {kHead + "potential (A) { data = (1.7e308 1.7e308); }\n", refused(5, 0, "A"), {0.5, 0.5}},
        // The table read before is the one kept.
        {kHead + "potential (A) { data = (0.2 0.8); }\npotential (A) { data = (1e308 1e308); }\n", refused(6, 0, "A"),
         {0.2, 0.8}},
        {kHead + kB + "potential (A) { data = (1 3); }\npotential (B | A) { data = ((0.5 0.5) (1.5e308 0.5e308)); }\n",
         refused(7, 1, "B"), {0.25, 0.75}, {0.5, 0.5, 0.5, 0.5}},
        // Just within the range: normalised as any other row.
        {kHead + "potential (A) { data = (1e308 7e307); }\n", {}, {1.0 / 1.7, 0.7 / 1.7}},
        // An entry past the range is no overflow of the sum: the table's own check names the entry.
        {kHead + "potential (A) { data = (1e400 0.5); }\n",
         {"-2 Entry 0 of the table of node [A] is not a probability (inf)",
          "-2 (line 5) : ERROR: Couldn't set the table of node (\"A\")"},
         {0.5, 0.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ZUN_network network;
        ASSERT_EQ(network.ReadFile(TempFile(row.text).Path()), ZUN_OK);
        EXPECT_EQ(Messages(network), row.messages);
        ExpectNear(TableOf(network, "A"), row.tableOfA, 1e-15);
        if (!row.tableOfB.empty()) ExpectNear(TableOf(network, "B"), row.tableOfB, 1e-15);
        // The kept tables update: A's belief is its own table.
        ASSERT_EQ(network.UpdateBeliefs(), ZUN_OK);
        ExpectNear(Items(*network.GetNode(network.FindNode("A"))->GetValue()->GetMatrix()), row.tableOfA, 1e-12);
    }
}

TEST(HuginReader, DecisionAndUtilityNodesRoundTrip) {
    const std::string text =
        "net { }\ndecision D { states = (\"go\" \"stay\"); }\nutility U { label = \"Gain\"; }\nutility V { }\n"
        "node C { states = (\"a\" \"b\"); }\npotential (C | D) { data = ((0.5 0.5) (0.1 0.9)); }\n"
        "potential (U | D C) { data = ((1 2) (3 4)); }\n";
    // A decision has no table and a utility no states; utilities are not normalised.
    Nodes expected;
    expected["D"] = {ZUN_LIST, "D", {"go", "stay"}, {}, {}, {}, 0, 0};
    expected["U"] = {ZUN_TABLE, "Gain", {}, {"D", "C"}, {2, 2, 1}, {1, 2, 3, 4}, 0, 0};
    expected["V"] = {ZUN_TABLE, "V", {}, {}, {1}, {1}, 0, 0};
    expected["C"] = {ZUN_CPT, "C", {"a", "b"}, {"D"}, {2, 2}, {0.5, 0.5, 0.1, 0.9}, 0, 0};
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(TempFile(text).Path()), ZUN_OK);
    EXPECT_EQ(Messages(network), Strings{});
    ExpectSameNetwork(expected, Snapshot(network), "read");

    const TempFile file;
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    // A utility's table is written by rows of its own last two dimensions.
    const std::string utilityRows = "data = ((1.00000000 2.00000000)\n        (3.00000000 4.00000000));";
    EXPECT_NE(file.Content().find(utilityRows), std::string::npos) << file.Content();
    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(Messages(reread), Strings{});
    ExpectSameNetwork(expected, Snapshot(reread), "written and read back");
}

TEST(HuginWriter, WritesTheHuginLayout) {
    ZUN_network network;
    const int rain = network.AddNode(ZUN_CPT, "Rain"), wet = network.AddNode(ZUN_CPT, "Wet");
    ASSERT_EQ(network.AddArc(rain, wet), ZUN_OK);
    ZUN_idArray states;
    states.Add("yes");
    states.Add("no");
    const std::pair<int, std::vector<double>> tables[] = {{rain, {0.2, 0.8}}, {wet, {0.9, 0.1, 0.05, 0.95}}};
    for (const auto& [node, table] : tables) {
        ASSERT_EQ(network.GetNode(node)->GetDefinition()->SetNumberOfOutcomes(states), ZUN_OK);
        ASSERT_EQ(network.GetNode(node)->GetDefinition()->SetDefinition(table), ZUN_OK);
    }
    ZUN_nodeHeader& header = network.GetNode(rain)->Header();
    header.SetName("Rain fall");
    header.Properties().SetProperty("source", "met office");
    header.ScreenAttributes().centerX = 10;
    header.ScreenAttributes().centerY = 50;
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
    // Read positions are mirrored about the highest box top, 82 - 36 / 2 = 64: Rain at 64 - (-18).
    EXPECT_EQ(Snapshot(reread)["Rain"].y, 82);

    // Numbers "%.8f" would write as zero keep their value, so a finding on "no" stays possible:
    // P(Rain = yes | Wet = no) = 0.2 * 4e-9 / (0.2 * 4e-9 + 0.8 * 1e-10) = 10/11.
    ASSERT_EQ(network.GetNode(wet)->GetDefinition()->SetDefinition({1 - 4e-9, 4e-9, 1 - 1e-10, 1e-10}), ZUN_OK);
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    EXPECT_NE(file.Content().find("(1.00000000 4.00000000e-09)\n        (1.00000000 1.00000000e-10)"), std::string::npos)
        << file.Content();
    ZUN_network tiny;
    ASSERT_EQ(tiny.ReadFile(file.Path()), ZUN_OK);
    // The reader scales each column to sum 1, which moves these by about 1e-17.
    EXPECT_NEAR(Snapshot(tiny)["Wet"].table[1], 4e-9, 1e-15);
    EXPECT_NEAR(Snapshot(tiny)["Wet"].table[3], 1e-10, 1e-15);
    ASSERT_EQ(tiny.GetNode(wet)->GetValue()->SetEvidence(1), ZUN_OK);
    ASSERT_EQ(tiny.UpdateBeliefs(), ZUN_OK);
    EXPECT_NEAR(tiny.GetNode(rain)->GetValue()->GetMatrix()->GetItems()[0], 10.0 / 11.0, 1e-9);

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

TEST(HuginWriter, AFailedWriteIsReportedAndLeavesTheTargetAsItWas) {
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(TempFile(kHead + "potential (A) { data = (0.25 0.75); }\n").Path()), ZUN_OK);
    const TempFile target;
    ASSERT_EQ(network.WriteFile(target.Path()), ZUN_OK);
    // A device is written in place, never replaced. The full one refuses at the last flush, or, past the
    // output buffer (a long label), at a write on the way, which ends the write with one message.
    struct stat device{};
    if (stat("/dev/full", &device) == 0) {
        ZUN_network large;
        ASSERT_EQ(large.ReadFile(TempFile(kHead + "node B { label = \"" + std::string(9000, 'b') + "\"; }\n").Path()),
                  ZUN_OK);
        for (ZUN_network* written : {&network, &large}) {
            EXPECT_EQ(written->WriteFile("/dev/full", ZUN_FORMAT_HUGIN, nullptr), ZUN_FILE_IO_FAILED);
            EXPECT_EQ(Messages(*written), Strings{"-103 WRITE FILE FAILED: /dev/full"});
            ASSERT_EQ(stat("/dev/full", &device), 0);
            EXPECT_TRUE(S_ISCHR(device.st_mode));
        }
        network.Logger().Flush();
    }
    // The target's mode is kept by a write that replaces it, and a link is followed to the file it names.
    ASSERT_EQ(chmod(target.Path(), 0640), 0);
    const std::string link = target.Path() + std::string(".link.net");
    ASSERT_EQ(symlink(target.Path(), link.c_str()), 0);
    network.Submodels().NodeDefaults().width = 90;
    EXPECT_EQ(network.WriteFile(link.c_str()), ZUN_OK);
    struct stat written{};
    ASSERT_EQ(lstat(link.c_str(), &written), 0);
    EXPECT_TRUE(S_ISLNK(written.st_mode));
    ASSERT_EQ(stat(target.Path(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    EXPECT_NE(target.Content().find("node_size = (90 36);"), std::string::npos) << target.Content();
    std::remove(link.c_str());
    const std::string good = target.Content();
    ASSERT_GT(good.size(), 64u);
    // A full disk, and a node type Hugin has no form for: the target keeps its bytes, no temporary is left.
    EXPECT_EQ(WriteWithFileSizeLimit(network, target.Path(), 64),
              (Strings{"-103", "-103 WRITE FILE FAILED: " + std::string(target.Path())}));
    ASSERT_NE(network.AddNode(ZUN_CAST, "Cast"), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(network.WriteFile(target.Path()), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Messages(network), Strings{"-2 ERROR: 'Cast' : Node type not supported by Hugin"});
    EXPECT_EQ(target.Content(), good);
    EXPECT_EQ(TemporariesOf(target.Path()), Strings{});
}

// A MAU node is refused with one message, and an existing file keeps its bytes.
TEST(HuginWriter, AMauNodeRefusesTheWrite) {
    ZUN_network network;
    const int u = network.AddNode(ZUN_TABLE, "U");
    const int m = network.AddNode(ZUN_MAU, "M");
    ASSERT_GE(m, 0);
    ASSERT_EQ(network.AddArc(u, m), ZUN_OK);
    ExpectWriteRefused(network, ".net", {"-2 ERROR: This Network cannot be saved in Hugin format"});
}

namespace {

std::string HuginFile(const std::string& name) { return velom_test::SharedDataPath("networks/hugin/" + name); }

// The messages the net block of a file must give: one per attribute line whose
// name is not read quietly, found by scanning the text.
Strings ExpectedNetMessages(const std::string& text) {
    std::set<std::string> quiet = {"node_size", "HR_Monitor_InitSD"};
    for (const char* tail : {"Monitor_InitStates", "Monitor_OpenGraph", "Monitor_GraphPrecision",
                             "Monitor_AutoUpdGraph", "Compile_ApproxEpsilon", "Compile_Approximate", "Compile_Compress",
                             "Compile_TriangMethod", "Propagate_AutoNormal", "Propagate_AutoSum", "Propagate_Auto",
                             "Font_Italic", "Font_Weight", "Font_Size", "Font_Name", "Grid_GridShow", "Grid_GridSnap",
                             "Grid_Y", "Grid_X"})
        for (const char* prefix : {"HR_", "HRUNTIME_"}) quiet.insert(prefix + std::string(tail));
    const auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    Strings expected;
    std::istringstream lines(text);
    std::string line;
    bool inNet = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number == 1 && line.rfind("net", 0) != 0) break;
        if (!inNet) {
            inNet = line.find('{') != std::string::npos;
            continue;
        }
        if (line.find('}') == 0) break;
        // An attribute line: blanks, a name starting with a letter, blanks and "=".
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[start]))) continue;
        size_t stop = start;
        while (stop < line.size() && isWordCharacter(line[stop])) ++stop;
        const size_t equals = line.find_first_not_of(" \t", stop);
        const std::string name = line.substr(start, stop - start);
        if (equals != std::string::npos && line[equals] == '=' && quiet.count(name) == 0)
            expected.push_back("-127 (line " + std::to_string(number) + ") : ERROR: '" + name +
                               "' : Unknown Net Statement");
    }
    return expected;
}

// The files that read with messages other than the net block's (without their line prefix, each
// with how often it comes) or fail; every other file reads quietly. A file without the net block
// holds no network.
const std::map<std::string, std::pair<int, std::map<std::string, int>>> kUnquiet = {
    {"agrum_bn_with_xp.net",
     {0,
      {{"-127 ERROR: 'number' : String expected", 20}, {"-127 ERROR: '(' : String expected", 20},
       {"-127 ERROR: 'experience' : Unknown potential statement", 20}}}},
    {"agrum_test2.net",
     {0,
      {{"-127 ERROR: 'number' : String expected", 1}, {"-127 ERROR: '(' : String expected", 1},
       {"-127 ERROR: 'experience' : Unknown potential statement", 19}}}},
    {"asia_noheader.net", {-127, {{"-127 ERROR: 'node' : 'net' expected", 1}}}},
};

}  // namespace

TEST(HuginFiles, EveryFileReadsAsItsContentSaysAndRoundTrips) {
    VELOM_REQUIRE_SHARED_DATA();
    const auto counts = ReadmeCounts("hugin");
    EXPECT_EQ(counts.size(), 25u);
    for (const auto& [file, count] : counts) {
        SCOPED_TRACE(file);
        const auto unquiet = kUnquiet.find(file);
        const int status = unquiet == kUnquiet.end() ? 0 : unquiet->second.first;
        ZUN_network original;
        EXPECT_EQ(original.ReadFile(HuginFile(file).c_str()), status);
        EXPECT_EQ(original.GetNumberOfNodes(), status == 0 ? count.first : 0);
        EXPECT_EQ(ArcCount(original), status == 0 ? count.second : 0);
        Strings netMessages;
        std::map<std::string, int> others;
        for (const std::string& message : Messages(original)) {
            const size_t at = message.find("(line ");
            if (message.find("Unknown Net Statement") != std::string::npos) {
                netMessages.push_back(message);
            } else {  // without "(line N) : "
                ++others[at == std::string::npos ? message
                                                 : message.substr(0, at) + message.substr(message.find(" : ", at) + 3)];
            }
        }
        const std::string text = Slurp(HuginFile(file));
        EXPECT_EQ(netMessages, status == 0 ? ExpectedNetMessages(text) : Strings());
        const std::map<std::string, int> none;
        EXPECT_EQ(others, unquiet == kUnquiet.end() ? none : unquiet->second.second);
        if (text.find('\r') != std::string::npos) ExpectReadsAsLineFeedCopy(original, text, ".net", status);
        if (status != 0) continue;

        const TempFile first;
        ASSERT_EQ(original.WriteFile(first.Path()), ZUN_OK);
        // Lists and tables are broken at blanks; quoted attribute values never are.
        std::istringstream lines(first.Content());
        for (std::string line; std::getline(lines, line);)
            if (line.find(" = \"") == std::string::npos) { ASSERT_LE(line.size(), 80u) << line; }
        ZUN_network reread;
        ASSERT_EQ(reread.ReadFile(first.Path()), ZUN_OK);
        EXPECT_EQ(Messages(reread), Strings());
        ExpectSameNetwork(Snapshot(original), Snapshot(reread), file);
        EXPECT_EQ(reread.Submodels().NodeDefaults().width, original.Submodels().NodeDefaults().width);
        EXPECT_EQ(reread.Submodels().NodeDefaults().height, original.Submodels().NodeDefaults().height);
        // Re-normalising rows read back in "%.8f" may move a last digit once;
        // from the second written text on, writing is a fixed point.
        const TempFile second, again;
        ZUN_network third;
        ASSERT_EQ(reread.WriteFile(second.Path()), ZUN_OK);
        ASSERT_EQ(third.ReadFile(second.Path()), ZUN_OK);
        ASSERT_EQ(third.WriteFile(again.Path()), ZUN_OK);
        EXPECT_EQ(second.Content(), again.Content());
    }
}

// The Hugin files read as the same networks from other formats' copies, by node and state names (the
// Hugin reader normalises its rows, the others keep them as written). The bnlearn copies hold data
// lines longer than the lexer's buffer, up to 1.2 MB in mildew, whose tables the read used to leave
// uniform or cut.
TEST(HuginFiles, SameNetworksAsOtherFormatsCopies) {
    VELOM_REQUIRE_SHARED_DATA();
    const struct {
        const char* hugin;
        const char* other;
        double differs = 0.0;  // the largest table difference of copies that differ
    } pairs[] = {
        {"hugin/alarm.net", "msbn/alarm.dsc"},           {"hugin/alarm_samiam.net", "msbn/alarm.dsc"},
        {"hugin/asia.net", "msbn/asia.dsc"},             {"hugin/cancer.net", "msbn/cancer.dsc"},
        {"hugin/child.net", "msbn/child.dsc"},           {"hugin/earthquake.net", "msbn/earthquake.dsc"},
        {"hugin/hailfinder.net", "msbn/hailfinder.dsc"}, {"hugin/hepar2.net", "msbn/hepar2.dsc"},
        {"hugin/insurance.net", "msbn/insurance.dsc"},   {"hugin/sachs.net", "msbn/sachs.dsc"},
        {"hugin/survey.net", "msbn/survey.dsc"},         {"hugin-bnlearn/pathfinder.net", "msbn/pathfinder.dsc"},
        {"hugin-bnlearn/barley.net", "xmlbif-bnlearn/barley.xml"},
        {"hugin-bnlearn/mildew.net", "xmlbif-bnlearn/mildew.xml"},
        {"hugin-bnlearn/diabetes.net", "xmlbif-bnlearn/diabetes.xml"},
        {"hugin/water.net", "msbn/water.dsc", 3e-3},  // a slightly different copy (CausalIQ's)
        // Another copy with the same nodes, states and parents (pesticid: 0.9998, 0.0002 against 0.0001, 0.9999).
        {"hugin/barley.net", "msbn/barley.dsc", 1.0},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.hugin);
        ZUN_network hugin, other;
        ASSERT_EQ(hugin.ReadFile(velom_test::SharedDataPath(std::string("networks/") + p.hugin).c_str()), ZUN_OK);
        EXPECT_EQ(Messages(hugin), Strings());
        const std::string path = velom_test::SharedDataPath(std::string("networks/") + p.other);
        const bool xmlbif = path.rfind(".xml") != std::string::npos;
        ASSERT_EQ(other.ReadFile(path.c_str(), xmlbif ? ZUN_FORMAT_XMLBIF : ZUN_FORMAT_FROM_EXTENSION), ZUN_OK);
        const double difference = MaxTableDifference(hugin, other, {}, true);
        EXPECT_LE(difference, p.differs + 1e-12);
        if (p.differs > 0) {
            EXPECT_GT(difference, 1e-8);
        }
    }
}

TEST(HuginBadInput, ByteFlips) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::set<int> statuses = {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR};
    ForEachDamage(Slurp(HuginFile("asia.net")), 20240611u, 400, false,
                  [&](const std::string& damaged) { ExpectCleanRead(damaged, ".net", statuses, true, true); });
}
