// The KI reader: a file of every rule group with its messages, the sections, the refused writer, and
// a KI network written in every writable format and read back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/noisyMax.h"
#include "formats/text/format_checks.h"

using namespace formats_test;

namespace {

const char* const kCarStart = R"(diagnostic network "Car Start"
kb {
  VERSION: 1 0 2;
  NOTES: "about cars";
  PRECISION: 5;
  NODEFONTSPEC: { a: 1; };
  SOMETHING: 3;
};
nodes {
  standard "Battery" {
    NAME: "  Battery status ";
    type: discrete [2] = 3D {
      fault b0 { NAME: "dead"; ABBREVIATION: "D"; DEFINITION: "charge it"; };
      standard b1 { NAME: "ok"; GROUP: g; };
    };
    position = 3D (10, 20);
    OBSERVABLE: FALSE;
    RECOMMENDABLE: 1;
  };
  ci Start {
    type: discrete [2] = 3D { standard s0 { NAME: "yes"; }; standard s1 { NAME: "no"; }; };
    OBSERVABLE: TRUE;
    recommendable: 1;
    QUESTION: "Does it start?";
    cost: 2.5;
    APPNAME: "x";
    WHATEVER: 1;
  };
  standard Light {
    type: discrete [2] = 3D { standard l0 { NAME: "on"; COLOR: "x"; }; standard l1 { NAME: "off"; }; };
    MANDATORY: TRUE; OBSERVABLE: TRUE; RECOMMENDABLE: 1; CLASSTYPE: whatever;
  };
  standard Fuel { type: discrete [2] = 3D { standard f0 { NAME: "full"; }; standard f1 { NAME: "empty"; }; }; };
};
network {
  standard Battery parent () { prob: { (); 0.123456, 0.876544; }; };
  standard Fuel parent (Battery) { PROB: { (0); 0.9, 0.1; (1); 0.5; (1); 0.2, 0.8; }; FUNCTION: x; };
  ci Start parent ("Battery") {
    FUNCTION: max; 0.1, 0.9;
      (0); 0.7, 0.3;
      (0); 0.2, 0.8;
    end;
    predAbsentStates: { predIndex: 0; predAbsentStates: { 0 }; };
  };
  standard Nowhere parent () { };
};
)";

}  // namespace

TEST(KiReader, EveryRuleGroupOfAFile) {
    const TempFile file(kCarStart, ".dxp");
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(Messages(network),
              (Strings{"-127 (line 26) : ERROR: 'APPNAME' : Unknown Node Field",
                       "-127 (line 27) : ERROR: 'WHATEVER' : Unknown Node Statement",
                       "-127 (line 30) : ERROR: 'COLOR' : Unknown State Field",
                       "-2 (line 37) : ERROR: Wrong number of Probabilities",
                       "-127 (line 37) : ERROR: 'FUNCTION' : Unknown Node Definition Field",
                       "-127 (line 42) : ERROR: 'end' : '(' expected",
                       "-2 (line 45) : ERROR: Couldn't Find Node (\"Nowhere\")"}));
    EXPECT_STREQ(network.Header().GetName(), "Car Start");
    EXPECT_STREQ(network.Header().GetId(), "_Unnamed_Network_");
    EXPECT_STREQ(network.Header().GetComment(), "about cars");

    // Battery: a fault state with its label and fix, a target, ranked; names trimmed, tables rounded.
    const ZUN_node& battery = *network.GetNode(network.FindNode("Battery"));
    EXPECT_STREQ(battery.GetName(), "Battery status");
    EXPECT_EQ(StatesOf(network, "Battery"), (Strings{"dead", "ok"}));
    const auto& states = *static_cast<const ZUN_discDef*>(battery.GetDefinition());
    EXPECT_TRUE(states.IsFaultOutcome(0));
    EXPECT_FALSE(states.IsFaultOutcome(1));
    EXPECT_STREQ(states.GetOutcomeLabel(0), "D");
    EXPECT_STREQ(states.GetOutcomeFix(0), "charge it");
    EXPECT_EQ(battery.Header().ScreenAttributes().centerY, 20);
    EXPECT_EQ(battery.GetDiagType(), 0);
    EXPECT_EQ(battery.IsRanked(), 1);
    ExpectNear(ParametersOf(network, "Battery"), {0.12346, 0.87654}, 1e-15);

    // Start: a noisy-MAX from "ci", a ranked observation; its function's outcomes come out reversed,
    // its leak last, and the absent state 0 of its parent last in the strength order.
    const ZUN_node& start = *network.GetNode(network.FindNode("Start"));
    EXPECT_EQ(start.GetDefinition()->GetType(), ZUN_NOISY_MAX);
    EXPECT_EQ(start.GetDiagType(), 1);
    EXPECT_EQ(start.IsRanked(), 1);
    EXPECT_EQ(start.IsMandatory(), 0);
    EXPECT_STREQ(start.GetQuestion(), "Does it start?");
    EXPECT_EQ(start.GetCost()[0], 2.5);
    EXPECT_EQ(StatesOf(network, "Start"), (Strings{"no", "yes"}));
    const auto& noisy = *static_cast<const ZUN_noisyMAX*>(start.GetDefinition());
    EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[0], 1);
    EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[1], 0);
    const std::vector<double> parameters = ParametersOf(network, "Start");
    ASSERT_EQ(parameters.size(), 6u);
    EXPECT_NEAR(parameters[4], 0.9, 1e-12);
    EXPECT_NEAR(parameters[5], 0.1, 1e-12);

    // Light: mandatory and observable, so an unranked observation; CLASSTYPE makes it noisy-MAX.
    const ZUN_node& light = *network.GetNode(network.FindNode("Light"));
    EXPECT_EQ(light.GetDiagType(), 1);
    EXPECT_EQ(light.IsRanked(), 0);
    EXPECT_EQ(light.GetDefinition()->GetType(), ZUN_NOISY_MAX);
    // Fuel: the short row is dropped and the next row fills the second configuration.
    EXPECT_EQ(ParametersOf(network, "Fuel"), (std::vector<double>{0.9, 0.1, 0.2, 0.8}));
    EXPECT_EQ(network.GetNode(network.FindNode("Fuel"))->GetDiagType(), 2);
}

TEST(KiReader, SectionsAndTheRefusedWriter) {
    const auto nodes = [](int count) { return [count](ZUN_network& n) { EXPECT_EQ(n.GetNumberOfNodes(), count); }; };
    CheckReads({
        {"network { };\n", {"-127 (line 1) : ERROR: 'network' : 'diagnostic' expected"}, nodes(0), ZUN_SYNTAX_ERROR},
        {"DIAGNOSTIC NETWORK \"n\"\nnodes { };\n", {"-127 (line 2) : ERROR: 'nodes' : 'kb' expected"}, nodes(0),
         ZUN_SYNTAX_ERROR},
        {"diagnostic network \"n\" kb { }; nodes { standard A { type: discrete [1] = 3D { }; }; };\n",
         {"-19 (line 1) : Wrong number of outcomes", "-127 (line 1) : ERROR: End of File : Expecting 'network'"},
         nodes(1), ZUN_SYNTAX_ERROR},
        // A quoted id that is no identifier gets a made-up one, also when it begins with '@'.
        {"diagnostic network \"n\" kb { }; nodes { standard \"@b\" { }; standard \"c d\" { }; };\nnetwork { };\n", {},
         [](ZUN_network& n) {
             ASSERT_EQ(n.GetNumberOfNodes(), 2);
             EXPECT_STREQ(n.GetNode(n.GetFirstNode())->GetId(), "Node0");
             EXPECT_STREQ(n.GetNode(n.GetNextNode(n.GetFirstNode()))->GetId(), "Node1");
         }},
        // Entries that are no probabilities leave the table as it was.
        {"diagnostic network \"n\" kb { }; nodes { standard A { type: discrete [2] = 3D {\n"
         "standard a { NAME: \"a\"; }; standard b { NAME: \"b\"; }; }; }; };\n"
         "network { standard A parent () { prob: { (); -0.25, 1.25; }; }; };\n",
         {"-2 Entry 0 of the table of node [A] is not a probability (-0.25)",
          "-2 (line 3) : ERROR: Couldn't set the table of node (\"A\")"},
         [](ZUN_network& n) { EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.5, 0.5})); }},
        // So do they when the table breaks off after them.
        {"diagnostic network \"n\" kb { }; nodes { standard A { type: discrete [2] = 3D {\n"
         "standard a { NAME: \"a\"; }; standard b { NAME: \"b\"; }; }; }; };\n"
         "network { standard A parent () { prob: { (); -0.25, 1.25; (0) x; }; }; };\n",
         {"-127 (line 3) : ERROR: 'x' : ';' expected", "-2 Entry 0 of the table of node [A] is not a probability (-0.25)",
          "-2 (line 3) : ERROR: Couldn't set the table of node (\"A\")"},
         [](ZUN_network& n) { EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.5, 0.5})); }},
        // A function without absent states keeps the strength orders; its outcomes still come out reversed.
        {"diagnostic network \"f\" kb { }; nodes { ci X { type: discrete [2] = 3D {\n"
         "standard a { NAME: \"a\"; }; standard b { NAME: \"b\"; }; }; }; };\n"
         "network { ci X parent () { FUNCTION: max; 0.25, 0.75; end; }; };\n",
         {"-127 (line 3) : ERROR: 'end' : '(' expected"},
         [](ZUN_network& n) {
             EXPECT_EQ(StatesOf(n, "X"), (Strings{"b", "a"}));
             ExpectNear(ParametersOf(n, "X"), {0.75, 0.25});
         }},
    },
               ".dxp");
    ZUN_network network;
    network.AddNode(ZUN_CPT, "A");
    ExpectWriteRefused(network, ".dxp", {"-2 Writing to KI file format not supported."});
}

TEST(KiBadInput, TruncationsAndByteFlipsEndCleanly) {
    CheckDamagedTexts(kCarStart, ".dxp",
                      {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR, ZUN_UNEXPECTED_EOF, ZUN_OUT_OF_RANGE},
                      false);
}

// A KI network's name is seldom an identifier, so the network takes the placeholder id
// "_Unnamed_Network_"; every writable format writes the network so that it reads back with its
// nodes, arcs and tables, and the formats that carry a network id give the placeholder back.
TEST(KiReadBack, AnUnnamedNetworkComesBackFromEveryWritableFormat) {
    const TempFile source(R"(diagnostic network "Car Start" kb { }; nodes {
  standard Battery { type: discrete [2] = 3D { fault b0 { NAME: "dead"; }; standard b1 { NAME: "ok"; }; }; };
  standard Light { type: discrete [2] = 3D { standard l0 { NAME: "on"; }; standard l1 { NAME: "off"; }; }; };
  standard Start { type: discrete [2] = 3D { standard s0 { NAME: "yes"; }; standard s1 { NAME: "no"; }; }; };
};
network {
  standard Battery parent () { PROB: { (); 0.25, 0.75; }; };
  standard Light parent (Battery) { PROB: { (0); 0.125, 0.875; (1); 0.5, 0.5; }; };
  standard Start parent (Battery, Light) {
    PROB: { (0, 0); 0, 1; (0, 1); 0.0625, 0.9375; (1, 0); 0.375, 0.625; (1, 1); 1, 0; };
  };
};
)",
                          ".dxp");
    ZUN_network ki;
    ASSERT_EQ(ki.ReadFile(source.Path()), ZUN_OK);
    ASSERT_EQ(Messages(ki), Strings());
    ASSERT_STREQ(ki.Header().GetId(), "_Unnamed_Network_");
    const Nodes expected = {
        {"Battery", {ZUN_CPT, "", {"dead", "ok"}, {}, {2}, {0.25, 0.75}}},
        {"Light", {ZUN_CPT, "", {"on", "off"}, {"Battery"}, {2, 2}, {0.125, 0.875, 0.5, 0.5}}},
        {"Start",
         {ZUN_CPT, "", {"yes", "no"}, {"Battery", "Light"}, {2, 2, 2}, {0, 1, 0.0625, 0.9375, 0.375, 0.625, 1, 0}}},
    };
    // Names and positions are not what is looked at here (Ergo names a node by its id).
    const auto kept = [](ZUN_network& network) {
        Nodes nodes = Snapshot(network);
        for (auto& [id, shot] : nodes) shot.name.clear(), shot.x = shot.y = 0;
        return nodes;
    };
    ExpectSameNetwork(expected, kept(ki), ".dxp");
    for (const char* extension : {".zun", ".dne", ".net", ".erg", ".dsc", ".xzun"}) {
        SCOPED_TRACE(extension);
        const TempFile file("", extension);
        ASSERT_EQ(ki.WriteFile(file.Path()), ZUN_OK) << ki.Logger().GetLastErrorMessage();
        ZUN_network back;
        EXPECT_EQ(back.ReadFile(file.Path()), ZUN_OK);
        EXPECT_EQ(Messages(back), Strings());
        ExpectSameNetwork(expected, kept(back), extension);
        // Hugin, Ergo and MSBN files hold no network id: the network keeps the one it had.
        const bool carriesId = std::set<std::string>{".zun", ".dne", ".xzun"}.count(extension) > 0;
        EXPECT_STREQ(back.Header().GetId(), carriesId ? "_Unnamed_Network_" : "Unnamed");
    }
}
