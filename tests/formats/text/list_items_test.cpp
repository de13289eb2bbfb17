// Lists with an item of the wrong kind, in every text reader whose lists are "(" items separated by
// "," ")", and a table entry of the MSBN format holding a word: each is refused with its line and
// the kind expected, and the node keeps what it had before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/discDef.h"
#include "formats/text/format_checks.h"

using namespace formats_test;

namespace {

struct ListCase {
    const char* extension;
    ReadCase read;
};

const ZUN_discDef& Outcomes(ZUN_network& network, const char* id) {
    return *static_cast<const ZUN_discDef*>(network.GetNode(network.FindNode(id))->GetDefinition());
}

// A node of the own text format with two outcomes and the statements given.
std::string ZunNode(const std::string& id, const std::string& statements) {
    return " node " + id + "\n {\n" + statements + " };\n";
}

// A node of the KI format with the outcomes s0 and s1.
std::string KiNode(const std::string& id) {
    return "  standard " + id + " { type: discrete [2] = 3D { standard s0 { NAME: \"s0\"; }; " +
           "standard s1 { NAME: \"s1\"; }; }; };\n";
}

}  // namespace

TEST(ListItems, AnItemOfTheWrongKindIsRefusedWithItsLineAndTheNodeKeepsWhatItHad) {
    const std::vector<double> table{0.3, 0.7, 0.6, 0.4};
    const auto keepsTable = [table](const char* id) {
        return [table, id](ZUN_network& n) { ExpectNear(TableOf(n, id), table); };  // KI rounds its tables
    };
    // Node A with the outcomes lo and hi and the table (0.25, 0.75).
    const auto keepsLoHi = [](ZUN_network& n) {
        EXPECT_EQ(StatesOf(n, "A"), (Strings{"lo", "hi"}));
        EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.25, 0.75}));
    };
    // Node A drawn centred at (x, y).
    const auto keepsCenter = [](int x, int y) {
        return [x, y](ZUN_network& n) {
            const ZUN_visualAttributes& screen = n.GetNode(n.FindNode("A"))->Header().ScreenAttributes();
            EXPECT_EQ(screen.centerX, x);
            EXPECT_EQ(screen.centerY, y);
        };
    };
    const ListCase cases[] = {
        // Own text format: identifiers, strings, numbers and integers.
        {".zun",
         {"net N\n{\n" +
              ZunNode("A", "  DEFINITION = { NAMESTATES = (lo, hi); PROBABILITIES = (0.25, 0.75); };\n"
                           "  DEFINITION = { NAMESTATES = (lo, 3, hi); };\n") +
              "};\n",
          {"-127 (line 6) : ERROR: '3' : Identifier expected"},
          keepsLoHi}},
        {".zun",
         {"net N\n{\n" +
              ZunNode("A", "  EXTRA_DEFINITION = { STATECOMMENTS = (\"low\", \"high\"); };\n"
                           "  EXTRA_DEFINITION = { STATECOMMENTS = (\"l\", h); };\n") +
              "};\n",
          {"-127 (line 6) : ERROR: 'h' : String expected"},
          [](ZUN_network& n) {
              EXPECT_STREQ(Outcomes(n, "A").GetOutcomeDescription(0), "low");
              EXPECT_STREQ(Outcomes(n, "A").GetOutcomeDescription(1), "high");
          }}},
        {".zun",
         {"net N\n{\n" + ZunNode("P", "") +
              ZunNode("A", "  PARENTS = (P);\n  DEFINITION = { PROBABILITIES = (0.3, 0.7, 0.6, 0.4); };\n"
                           "  DEFINITION = { PROBABILITIES = (0.3, x, 0.6, 0.4); };\n") +
              "};\n",
          {"-127 (line 10) : ERROR: 'x' : Real Number expected"}, keepsTable("A")}},
        {".zun",
         {"net N\n{\n" +
              ZunNode("A", "  EXTRA_DEFINITION = { FAULT_STATES = (0, 1); };\n"
                           "  EXTRA_DEFINITION = { FAULT_STATES = (1, yes); };\n") +
              "};\n",
          {"-127 (line 6) : ERROR: 'yes' : Integer expected"},
          [](ZUN_network& n) {
              EXPECT_FALSE(Outcomes(n, "A").IsFaultOutcome(0));
              EXPECT_TRUE(Outcomes(n, "A").IsFaultOutcome(1));
          }}},
        // Netica: identifiers, numbers and integers.
        {".dne",
         {"bnet N {\nnode A { states = (lo, hi); probs = (0.25, 0.75);\n states = (lo, \"hi\"); };\n};\n",
          {"-127 (line 3) : ERROR: 'hi' : Identifier expected"},
          keepsLoHi}},
        {".dne",
         {"bnet N {\nnode A { states = (lo, hi); levels = (0, 1, 2);\n levels = (0, one, 2); };\n};\n",
          {"-127 (line 3) : ERROR: 'one' : Real Number expected"},
          [](ZUN_network& n) {
              std::vector<double> bounds;
              EXPECT_EQ(Outcomes(n, "A").GetIntervals(bounds), ZUN_OK);
              EXPECT_EQ(bounds, (std::vector<double>{0, 1, 2}));
          }}},
        {".dne",
         {"bnet N {\nnode A { states = (lo, hi); visual V { center = (40, 50);\n center = (4, 5.5); }; };\n};\n",
          {"-127 (line 3) : ERROR: '5.5' : Integer expected"},
          keepsCenter(40, 50)}},
        // KI: positions and the configurations of table rows are integer lists; a block cut short
        // by a row it cannot read keeps the whole table, the rows before too. What follows the row
        // is read as statements of their own.
        {".dxp",
         {"diagnostic network \"k\"\nkb { };\nnodes {\n  standard A { position = 3D (10, 20);\n"
          "    position = 3D (1, two); };\n};\nnetwork { };\n",
          {"-127 (line 5) : ERROR: 'two' : Integer expected"},
          keepsCenter(10, 20)}},
        {".dxp",
         {"diagnostic network \"k\"\nkb { };\nnodes {\n" + KiNode("P") + KiNode("A") +
              "};\nnetwork {\n  standard P parent () { PROB: { (); 0.5, 0.5; }; };\n"
              "  standard A parent (P) { PROB: { (0); 0.3, 0.7; (1); 0.6, 0.4; }; };\n"
              "  standard A parent () { PROB: { (0); 0.9, 0.1; (1, x); 0.2, 0.8; }; };\n};\n",
          {"-127 (line 10) : ERROR: 'x' : Integer expected",
           "-2 (line 10) : ERROR: Couldn't set the table of node (\"A\")",
           "-127 (line 10) : ERROR: '0.2' : Unknown Node Definition Statement"},
          keepsTable("A")}},
        // A quoted keyword is a text: its statement is refused and passed over.
        {".dxp",
         {"diagnostic network \"k\"\nkb { };\nnodes {\n" + KiNode("P") + KiNode("A") +
              "};\nnetwork {\n  standard P parent () { PROB: { (); 0.5, 0.5; }; };\n"
              "  standard A parent (P) { PROB: { (0); 0.3, 0.7; (1); 0.6, 0.4; }; };\n"
              "  standard A parent () { \"PROB\": { (); 0.9, 0.1; }; };\n};\n",
          {"-127 (line 10) : ERROR: 'PROB' : Unknown Node Definition Statement"},
          keepsTable("A")}},
        // MSBN: a table entry holding a word keeps the whole table, the entries before it too.
        {".dsc",
         {"belief network \"N\"\nnode P { type : discrete [ 2 ] = { \"p\" \"q\" }; }\n"
          "node A { type : discrete [ 2 ] = { \"x\" \"y\" }; }\n"
          "probability ( A | P ) { (0) : 0.3, 0.7; (1) : 0.6, 0.4; }\n"
          "probability ( A ) { (0) : 0.1, 0.9; (1) : 0.2, x; }\n",
          {"-127 (line 5) : ERROR: 'x' : Real Number expected",
           "-2 (line 5) : ERROR: Couldn't set the table of node (\"A\")"},
          keepsTable("A")}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.extension);
        CheckReads({c.read}, c.extension);
    }
}
