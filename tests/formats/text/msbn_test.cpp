// The MSBN reader and writer: refusals, layout, the public files (counts from the data README);
// their tables are checked against the Hugin copies in hugin_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/text/format_checks.h"
#include "support/shared_data.h"

using namespace formats_test;

TEST(MsbnReader, RefusalsAndTheirMessages) {
    CheckReads({
        // Other network types read alike; commas and bars are blanks; a list size that does not match is reported.
        {"trouble network \"T\"\nnode A { type : discrete [ 3 ] = { \"x\" \"y\" }; name : \"Ay\"; position : (4 5); }\n"
         "node B { type : discrete [ 2 ] = { \"0-3_days\", \"b\" }; }\n"
         "probability ( B | A ) { (1) : 0.25, 0.75; 0.5, 0.5; }\n",
         {"-2 (line 2) : ERROR: '3' : Size of list doesn't match number of outcomes. Using list size",
          "-30 (line 3) : '0-3_days' : State read as 'x0_3_days'"},
         [](ZUN_network& n) {
             EXPECT_STREQ(n.Header().GetName(), "T");
             EXPECT_EQ(StatesOf(n, "A"), (Strings{"x", "y"}));
             EXPECT_EQ(StatesOf(n, "B"), (Strings{"x0_3_days", "b"}));  // made an identifier, and noted
             EXPECT_STREQ(n.GetNode(n.FindNode("A"))->GetName(), "Ay");
             EXPECT_EQ(n.GetNode(n.FindNode("A"))->Header().ScreenAttributes().centerY, 5);
             // The entry without coordinates starts at the first cell; "(1)" fills the second row.
             EXPECT_EQ(TableOf(n, "B"), (std::vector<double>{0.5, 0.5, 0.25, 0.75}));
         }},
        // A state list that repeats a name is refused; the node keeps its outcomes.
        {"trouble network \"R\"\nnode A { type : discrete [ 3 ] = { \"F\" \"G\" \"F\" }; }\n",
         {"-2 (line 2) : ERROR: 'F' : Duplicate state identifier"},
         [](ZUN_network& n) { EXPECT_EQ(StatesOf(n, "A"), (Strings{"State0", "State1"})); }},
        // Entries that are no probabilities leave the table as it was; a utility may be negative.
        {"trouble network \"R\"\nnode A { type : discrete [ 2 ] = { \"x\" \"y\" }; }\n"
         "probability ( A ) { 0.25, 0.75; }\nprobability ( A ) { -0.5, 1.5; }\n"
         "node U { type : discrete [ 2 ] = { \"p\" \"q\" }; }\nutility ( U | A ) { (0) : -3; (1) : 4; }\n",
         {"-2 Entry 0 of the table of node [A] is not a probability (-0.5)",
          "-2 (line 4) : ERROR: Couldn't set the table of node (\"A\")"},
         [](ZUN_network& n) {
             EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.25, 0.75}));
             EXPECT_EQ(TableOf(n, "U"), (std::vector<double>{-3, 4}));
         }},
        // A stray ";" is an unknown object, and the group after it is lost.
        {"diagnostic network \"D\"\nnode A { type : discrete [ 2 ] = { \"x\" \"y\" }; };\n"
         "node B { type : discrete [ 2 ] = { \"x\" \"y\" }; }\nnode C { }\n",
         {"-127 (line 2) : ERROR: ';' : Unknown Object"},
         [](ZUN_network& n) {
             EXPECT_LT(n.FindNode("B"), 0);
             EXPECT_GE(n.FindNode("C"), 0);
         }},
        // Statement faults are skipped to their ";".
        {"belief network \"N\"\nnode A {\n type : continuous [ 2 ];\n type : discrete [ x ] = { };\n"
         " position : (1);\n colour : 3;\n type : discrete [ 1 ] = { \"a\" };\n}\n",
         {"-127 (line 3) : ERROR: 'continuous' : 'discrete' expected", "-127 (line 4) : ERROR: 'x' : Expecting number of states",
          "-2 (line 5) : ERROR: Wrong position coordinates", "-127 (line 6) : ERROR: 'colour' : Unknown Node Statement",
          "-2 (line 7) : ERROR: '1' : Couldn't set the number of outcomes"},
         [](ZUN_network& n) { EXPECT_EQ(n.GetNode(n.FindNode("A"))->GetDefinition()->GetNumberOfOutcomes(), 2); }},
        // Table blocks: unknown nodes and parents, bad coordinates, surplus numbers, utilities and decisions.
        {"belief network \"N\"\nnode A { type : discrete [ 2 ] = { \"x\" \"y\" }; }\nnode U { }\n"
         "node D { type : discrete [ 2 ] = { \"go\" \"stay\" }; }\n"
         "probability ( Z ) { 1; }\nprobability ( A | Q ) { 0.1 0.9 0.3; }\n"
         "utility ( U | A ) { (0) : 5; (1) : -2; (2) : 7; }\ninformation ( D | A );\n",
         {"-2 (line 5) : ERROR: Node (\"Z\") not found", "-2 (line 6) : ERROR: Couldn't add arc from parent node (\"Q\")",
          "-2 (line 7) : ERROR: Invalid coordinates"},
         [](ZUN_network& n) {
             EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.1, 0.9}));
             EXPECT_EQ(n.GetNode(n.FindNode("U"))->GetDefinition()->GetType(), ZUN_TABLE);
             EXPECT_EQ(TableOf(n, "U"), (std::vector<double>{5, -2}));
             EXPECT_EQ(n.GetNode(n.FindNode("D"))->GetDefinition()->GetType(), ZUN_LIST);
             EXPECT_EQ(n.GetNode(n.FindNode("D"))->GetParents().GetSize(), 1);
         }},
        // Not a network type: no network.
        {"bayesian network \"N\"\nnode A { }\n", {"-2 (line 1) : This type of network is not (yet) supported"},
         [](ZUN_network& n) { EXPECT_EQ(n.GetNumberOfNodes(), 0); }, ZUN_OUT_OF_RANGE},
        {"belief network N\n", {"-127 (line 1) : ERROR: 'N' : String expected"}, nullptr, ZUN_SYNTAX_ERROR},
    },
               ".dsc");
}

TEST(MsbnWriter, LayoutAndRefusals) {
    ZUN_network network;
    network.Header().SetName("Two");
    const int a = network.AddNode(ZUN_CPT, "A");
    const int b = network.AddNode(ZUN_CPT, "B");
    const int c = network.AddNode(ZUN_CPT, "C");
    ASSERT_EQ(network.AddArc(a, c), ZUN_OK);
    ASSERT_EQ(network.AddArc(b, c), ZUN_OK);
    ASSERT_EQ(network.GetNode(c)->GetDefinition()->SetNumberOfOutcomes(Ids({"lo", "mid", "hi"})), ZUN_OK);
    const TempFile file("", ".dsc");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    const std::string text = file.Content();
    EXPECT_EQ(text.substr(0, text.find("\nnode B")),
              "belief network \"Two\"\n\nnode A\n{\n    name : \"A\";\n    type : discrete[2] = \n    {\n"
              "        \"State0\",\n        \"State1\"\n    };\n    position : (0, 0);\n}\n");
    const std::string third = "0.33333333, 0.33333333, 0.33333333;\n";
    EXPECT_NE(text.find("probability (C | A, B)\n{\n    (0, 0, 0) : " + third + "    (0, 1, 0) : " + third +
                        "    (1, 0, 0) : " + third + "    (1, 1, 0) : " + third + "}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("probability (A)\n{\n    0.50000000, 0.50000000;\n}\n"), std::string::npos) << text;

    // Multi-attribute utility and other kinds without an MSBN form: refused before the file is touched.
    for (const int type : {ZUN_MAU, ZUN_CAST, ZUN_DEMORGAN}) {
        ZUN_network refused;
        if (refused.AddNode(type, "M") >= 0)
            ExpectWriteRefused(refused, ".dsc", {type == ZUN_MAU ? "-2 ERROR: This Network cannot be saved in Microsotf format"
                                                                 : "-2 ERROR: 'M' : Node type not supported by MSBN"});
    }
}

TEST(MsbnBadInput, TruncationsAndByteFlipsEndCleanly) {
    CheckDamagedRandomNetwork(".dsc", 3, 3, {ZUN_CPT, ZUN_LIST, ZUN_TABLE},
                              {ZUN_OK, ZUN_OUT_OF_RANGE, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR,
                               ZUN_UNEXPECTED_EOF});
}

namespace {

std::string MsbnFile(const std::string& name) { return velom_test::SharedDataPath("networks/msbn/" + name); }

// An ASCII name made an identifier: 'x' before a first character that is no letter, '_' for every
// character that is no letter, digit or '_'.
std::string IdByTheRule(const std::string& name) {
    std::string id = std::isalpha(static_cast<unsigned char>(name[0])) ? "" : "x";
    for (const char c : name) id += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    return id;
}

}  // namespace

TEST(MsbnFiles, EveryFileReadsAsItsTextAndTheReadmeSay) {
    VELOM_REQUIRE_SHARED_DATA();
    const auto counts = ReadmeCounts("msbn");
    EXPECT_EQ(counts.size(), 37u);
    for (const auto& [name, count] : counts) {
        SCOPED_TRACE(name);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(MsbnFile(name).c_str()), ZUN_OK);
        // Every node of the files lists as many state names as it declares: the reads are quiet
        // but for the notes of state names that are no identifiers, each made one by the rule.
        for (const std::string& message : Messages(network)) {
            std::smatch note;
            ASSERT_TRUE(std::regex_match(message, note, std::regex("-30 \\(line \\d+\\) : '(.*)' : State read as '(.*)'")))
                << message;
            EXPECT_EQ(note[2].str(), IdByTheRule(note[1].str())) << message;
        }
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            for (const std::string& state : StatesOf(network, network.GetNode(h)->GetId()))
                EXPECT_EQ(state, IdByTheRule(state));
        EXPECT_EQ(network.GetNumberOfNodes(), count.first);
        EXPECT_EQ(ArcCount(network), count.second);
    }
}
