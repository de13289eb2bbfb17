// The own text format: a network holding everything the format keeps, refusals, damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/noisyMax.h"
#include "formats/text/format_checks.h"
#include "network/submodels.h"

using namespace formats_test;

// Builds one network that uses every kind of data the .zun writer handles, writes it, reads it
// back and writes the reread copy again. Byte-equal files show that a read loses nothing the
// writer emits. The field checks that follow confirm that each value set here reads back as given.
TEST(ZunFormat, EverythingTheFormatKeepsComesBack) {
    // A network holding every kind of information the format keeps.
    ZUN_network network;
    {
        network.Header().SetName("Rich \"net\"");
        // replace(pos, 1, s) overwrites a single 'c' at indexes 40, 90 and 120, so the comment
        // stays 200 bytes long. That is long enough to be continued over lines, and it carries a
        // blank, a tab and a line feed inside the continued text.
        network.Header().SetComment(std::string(200, 'c').replace(40, 1, " ").replace(90, 1, "\t").replace(120, 1, "\n").c_str());
        network.SetNumberOfSamples(777);
        // The single backslash in the value must come back unchanged, so the writer has to escape
        // it and the reader has to unescape it.
        network.Properties().SetProperty("owner", "me \\ you");
        network.Documentation().Add("Manual", "doc/manual.html");
        ZUN_submodelTable& submodels = network.Submodels();
        // The submodel at ZUN_SUBMODEL_HANDLE_BIT is the top of the hierarchy here. Outer is made
        // under it and Inner under Outer, so the reread parent of Inner can be compared with the
        // handle found for Outer.
        ZUN_submodel& root = *submodels.GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT);
        root.SetBackgroundColor(0x123456);
        // The fourth number is the height; the reread checks it as 400.
        root.Window() = {10, 20, 300, 400};
        // The screen comment's text holds quotes, and its third number is the width, which the
        // reread expects to be 3.
        root.ScreenComments().push_back({"a \"note\"", 1, 2, 3, 4});
        const int outer = submodels.CreateSubmodel(ZUN_SUBMODEL_HANDLE_BIT, "Outer");
        const int inner = submodels.CreateSubmodel(outer, "Inner");
        submodels.GetSubmodel(inner)->Header().SetName("Inner one");
        submodels.GetSubmodel(inner)->ScreenAttributes().color = 99;

        const int a = network.AddNode(ZUN_CPT, "A");
        const int b = network.AddNode(ZUN_CPT, "B");
        // C becomes a noisy MAX node once arcs from A and B are added, so A is its parent 0.
        const int c = network.AddNode(ZUN_NOISY_MAX, "C");
        network.AddArc(a, b);
        network.AddArc(a, c);
        network.AddArc(b, c);
        // A is set to three outcomes before its table is set and before C's strengths are set, so
        // both later calls see three outcomes of A. The three prior values sum to 1 because A has
        // no parents.
        network.GetNode(a)->GetDefinition()->SetNumberOfOutcomes(Ids({"lo", "mid", "hi"}));
        network.GetNode(a)->GetDefinition()->SetDefinition(std::vector<double>{0.2, 0.3, 0.5});
        // A permutation of A's three outcomes. The reread expects strength 2 at index 0 and
        // strength 1 at index 2.
        static_cast<ZUN_noisyMAX*>(network.GetNode(c)->GetDefinition())
            ->SetParentOutcomeStrengths(0, std::vector<int>{2, 0, 1});
        // B holds the node-level data: comment, property, documentation, screen attributes,
        // submodel, target flag, diagnosis fields and question.
        ZUN_node& node = *network.GetNode(b);
        // The line feed in the node comment must survive the write as part of the text.
        node.Header().SetComment("line one\nline two");
        node.Header().Properties().SetProperty("unit", "kg");
        node.Header().Documentation().Add("Sheet", "b.pdf");
        node.Header().ScreenAttributes().centerX = -5;
        node.Header().ScreenAttributes().borderColor = 7;
        // B is placed in Inner by id, and the reread compares its submodel handle with the handle
        // found for "Inner".
        node.SetSubmodelById("Inner");
        network.SetTarget(b, true);
        // Mandatory is never set here, so the reread expects IsMandatory to be 0.
        node.SetDiagType(1);
        node.SetRanked(1);
        node.SetQuestion("Is it \"so\"?");
        // B is a CPT, so its definition is reached as a ZUN_discDef to set the per-outcome data.
        auto& outcomes = *static_cast<ZUN_discDef*>(node.GetDefinition());
        outcomes.SetDefaultOutcome(1);
        // Only outcome 0 is marked as a fault, and the reread checks that outcome 1 is not one.
        outcomes.SetFaultOutcome(0, true);
        outcomes.SetOutcomeLabel(0, "Broken");
        outcomes.SetOutcomeDescription(1, "works");
        outcomes.SetOutcomeFix(0, "replace it");
        ZUN_documentation sheet;
        sheet.Add("Fix", "fix.txt");
        outcomes.SetOutcomeDocumentation(0, &sheet);
        // A second arc from A to B on the cost layer. The reread expects exactly one cost parent,
        // A.
        network.AddArc(a, b, ZUN_network::ARC_LAYER_COST);
        // The reread expects three cost values, the last being 3.5.
        network.GetNode(b)->SetCost(std::vector<double>{1.5, 2.5, 3.5});
    }
    // The second file holds the reread network's output, so the two contents can be compared.
    const TempFile first("", ".zun"), second("", ".zun");
    ASSERT_EQ(network.WriteFile(first.Path()), ZUN_OK);
    // The long comment is continued over lines ending in " \ ".
    EXPECT_NE(first.Content().find(" \\ \n"), std::string::npos);
    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(first.Path()), ZUN_OK);
    EXPECT_EQ(Messages(reread), Strings()) << first.Content();
    ASSERT_EQ(reread.WriteFile(second.Path()), ZUN_OK);
    // The second file must equal the first byte for byte, so writing after a read produces the
    // same text as the first write.
    EXPECT_EQ(second.Content(), first.Content());
    // A full comparison of both networks beyond the single fields checked below, labelled "rich"
    // in failure messages.
    ExpectSameNetwork(Snapshot(network), Snapshot(reread), "rich");

    EXPECT_STREQ(reread.Header().GetName(), network.Header().GetName());
    EXPECT_STREQ(reread.Header().GetComment(), network.Header().GetComment());
    EXPECT_EQ(reread.GetNumberOfSamples(), 777);
    EXPECT_STREQ(reread.Properties().GetPropertyValue(0), "me \\ you");
    EXPECT_STREQ(reread.Documentation().GetPath(0), "doc/manual.html");
    const ZUN_submodelTable& submodels = reread.Submodels();
    const ZUN_submodel& root = *submodels.GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT);
    EXPECT_EQ(root.GetBackgroundColor(), 0x123456);
    EXPECT_EQ(root.Window().height, 400);
    ASSERT_EQ(root.ScreenComments().size(), 1u);
    EXPECT_EQ(root.ScreenComments()[0].text, "a \"note\"");
    EXPECT_EQ(root.ScreenComments()[0].width, 3);
    const int inner = submodels.FindSubmodel("Inner");
    ASSERT_GE(inner, 0);
    EXPECT_EQ(submodels.GetParent(inner), submodels.FindSubmodel("Outer"));
    EXPECT_STREQ(submodels.GetSubmodel(inner)->Header().GetName(), "Inner one");
    EXPECT_EQ(submodels.GetSubmodel(inner)->ScreenAttributes().color, 99);

    const int b = reread.FindNode("B");
    const ZUN_node& node = *reread.GetNode(b);
    EXPECT_STREQ(node.Header().GetComment(), "line one\nline two");
    EXPECT_STREQ(node.Header().Properties().GetPropertyValue(0), "kg");
    EXPECT_STREQ(node.Header().Documentation().GetTitle(0), "Sheet");
    EXPECT_EQ(node.Header().ScreenAttributes().borderColor, 7);
    EXPECT_EQ(node.GetSubmodel(), inner);
    EXPECT_EQ(reread.IsTarget(b), 1);
    EXPECT_EQ(node.GetDiagType(), 1);
    EXPECT_EQ(node.IsRanked(), 1);
    EXPECT_EQ(node.IsMandatory(), 0);
    EXPECT_STREQ(node.GetQuestion(), "Is it \"so\"?");
    const auto& outcomes = *static_cast<const ZUN_discDef*>(reread.GetNode(b)->GetDefinition());
    EXPECT_EQ(outcomes.GetDefaultOutcome(), 1);
    EXPECT_TRUE(outcomes.IsFaultOutcome(0));
    EXPECT_FALSE(outcomes.IsFaultOutcome(1));
    EXPECT_STREQ(outcomes.GetOutcomeLabel(0), "Broken");
    EXPECT_STREQ(outcomes.GetOutcomeDescription(1), "works");
    EXPECT_STREQ(outcomes.GetOutcomeFix(0), "replace it");
    ASSERT_NE(outcomes.GetOutcomeDocumentation(0), nullptr);
    EXPECT_STREQ(outcomes.GetOutcomeDocumentation(0)->GetPath(0), "fix.txt");
    ASSERT_EQ(node.GetCostParents().GetSize(), 1);
    EXPECT_EQ(node.GetCostParents()[0], reread.FindNode("A"));
    EXPECT_EQ(node.GetCost().GetSize(), 3);
    EXPECT_EQ(node.GetCost()[2], 3.5);
    const auto& noisy = *static_cast<const ZUN_noisyMAX*>(reread.GetNode(reread.FindNode("C"))->GetDefinition());
    EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[0], 2);
    EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[2], 1);
}

TEST(ZunReader, RefusalsAndTheirMessages) {
    CheckReads({
        // Dispatch words are case-sensitive, field words are not.
        {"header = { ID = x; };\nCREATION = 1;\nHEADER = { id = Good; name = \"n\"; color = 1; };\n",
         {"-127 (line 2) : ERROR: 'header' : Unknown Net Statement", "-127 (line 3) : ERROR: 'CREATION' : Unknown Net Field",
          "-127 (line 4) : ERROR: 'color' : Unknown Header Statement"},
         [](ZUN_network& n) {
             // The lowercase 'header' statement is refused, but the uppercase HEADER with
             // lowercase field words is read, and the unknown 'color' field does not stop the rest
             // of that header.
             EXPECT_STREQ(n.Header().GetId(), "Good");
             EXPECT_STREQ(n.Header().GetName(), "n");
         }},
        {"SCREENCOMMENT = { (1, 2, 3), \"x\" };\nSCREEN = { POSITION = { DEPTH = 3; }; GLOW = 1; };\n"
         "SCREEN = { SHOWINARCS = MAYBE; };\n",
         {"-2 (line 2) : ERROR: Wrong Number Of Screen Coordinates", "-127 (line 3) : ERROR: 'DEPTH' : Unknown Rectangle Statement",
          "-127 (line 3) : ERROR: 'GLOW' : Unknown Screen Information Statement",
          "-127 (line 4) : ERROR: (\"MAYBE\") : int Expected"},
         nullptr},
        // TYPE = EQUATION is refused and the node stays a CPT with what else it says.
        {"node A {\n TYPE = EQUATION;\n HEADER = { NAME = \"Ay\"; };\n DEFINITION = { namestates = (p, q); DRAW = 1; };\n"
         " EXTRA_DEFINITION = { DIAGNOSIS_TYPE = TARGET; STATECOMMENTS = (\"one\"); DEFAULT_STATE = 5; };\n"
         " PARENTS = (Z);\n COLOR = 2;\n};\n",
         {"-51 (line 3) : WRONG NODE TYPE", "-127 (line 5) : ERROR: 'DRAW' : Unknown Definition Statement",
          "-2 (line 6) : Wrong number of state comments", "-2 (line 6) : OUT OF RANGE",
          "-2 (line 7) : ERROR: Couldn't add arc from node [Z] to node [A]", "-127 (line 8) : ERROR: 'COLOR' : Unknown Node Statement"},
         [](ZUN_network& n) {
             // After the refusals, A stays a CPT with the name and states it was given. None of
             // the EXTRA_DEFINITION block takes effect: the diagnosis type stays 0 and state 0 has
             // no description, even though the block named TARGET and gave one comment.
             const ZUN_node& a = *n.GetNode(n.FindNode("A"));
             EXPECT_EQ(a.GetDefinition()->GetType(), ZUN_CPT);
             EXPECT_STREQ(a.GetName(), "Ay");
             EXPECT_STREQ(a.GetDefinition()->GetOutcomeIds()->GetString(1), "q");
             EXPECT_EQ(a.GetDiagType(), 0);
             EXPECT_EQ(static_cast<const ZUN_discDef*>(a.GetDefinition())->GetOutcomeDescription(0), nullptr);
         }},
        // NOISY_OR reads compact parameters; NOISY_AND reverses the outcomes and the strengths.
        {"node P { DEFINITION = { NAMESTATES = (a, b, c); }; };\n"
         "node O { TYPE = NOISY_OR; PARENTS = (P); DEFINITION = { PROBABILITIES = (0.1, 0.9, 0.2, 0.8, 0.3, 0.7); }; };\n"
         "node M { TYPE = NOISY_AND; PARENTS = (P); DEFINITION = { NAMESTATES = (x, y);\n"
         " PROBABILITIES = (0.1, 0.9, 0.2, 0.8, 0.3, 0.7); }; };\n"
         "node S { TYPE = NOISY_MAX; PARENTS = (P); DEFINITION = { STRENGTHS = (0, 0, 1); }; };\n",
         {"-127 (line 6) : ERROR: NoisyMAX strengths are inconsistent for parent 0"},
         [](ZUN_network& n) {
             // O was declared NOISY_OR but is read as a noisy MAX node.
             const ZUN_nodeDef& o = *n.GetNode(n.FindNode("O"))->GetDefinition();
             EXPECT_EQ(o.GetType(), ZUN_NOISY_MAX);
             // The same as the compact parameters given directly; for NOISY_AND with the
             // outcomes and the columns reversed (0.9, 0.1, ...) and the last parent outcome strongest.
             const auto direct = [&](bool reversed) {
                 ZUN_network d;
                 const int p = d.AddNode(ZUN_CPT, "P"), x = d.AddNode(ZUN_NOISY_MAX, "X");
                 d.GetNode(p)->GetDefinition()->SetNumberOfOutcomes(Ids({"a", "b", "c"}));
                 d.AddArc(p, x);
                 auto& noisy = *static_cast<ZUN_noisyMAX*>(d.GetNode(x)->GetDefinition());
                 // In the reversed case, ChangeOrderOfOutcomes with {1, 0} makes y the first
                 // outcome. The strengths {2, 0, 1} make P's last outcome strongest, and each pair
                 // of parameters is swapped (0.1, 0.9 becomes 0.9, 0.1).
                 if (reversed) {
                     noisy.SetNumberOfOutcomes(Ids({"x", "y"}));
                     ZUN_intArray back;
                     back.Add(1);
                     back.Add(0);
                     noisy.ChangeOrderOfOutcomes(back);
                     noisy.SetParentOutcomeStrengths(0, std::vector<int>{2, 0, 1});
                 }
                 noisy.SetCompactParameters(reversed ? std::vector<double>{0.9, 0.1, 0.8, 0.2, 0.7, 0.3}
                                                     : std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
                 return Items(*noisy.GetTable());
             };
             EXPECT_EQ(ParametersOf(n, "O"), direct(false));
             const ZUN_nodeDef& a = *n.GetNode(n.FindNode("M"))->GetDefinition();
             // y, listed second in the file, is M's first outcome because NOISY_AND reverses the
             // outcomes.
             EXPECT_STREQ(a.GetOutcomeIds()->GetString(0), "y");
             const auto& noisy = static_cast<const ZUN_noisyMAX&>(a);
             // The strengths read for M match the {2, 0, 1} set in the direct build.
             EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[0], 2);
             EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[1], 0);
             EXPECT_EQ(ParametersOf(n, "M"), direct(true));
         }},
        // A state list that repeats an id is refused; the node keeps the states it had.
        {"node R { DEFINITION = { NAMESTATES = (a, b, a); }; };\nnode T { TYPE = LIST; DEFINITION = { NAMECHOICES = (u, u); }; };\n",
         {"-2 (line 2) : ERROR: 'a' : Duplicate state identifier", "-2 (line 3) : ERROR: 'u' : Duplicate state identifier"},
         [](ZUN_network& n) {
             // R's list (a, b, a) and T's list (u, u) are refused, so both nodes keep the default
             // ids State0 and State1.
             EXPECT_EQ(StatesOf(n, "R"), (Strings{"State0", "State1"}));
             EXPECT_EQ(StatesOf(n, "T"), (Strings{"State0", "State1"}));  // a decision made by a type change
         }},
        {"OBSERVATION_COST = { node Q { COSTS = (1); }; };\nsubmodel S { PARENT = Nowhere; };\n",
         {"-2 (line 2) : ERROR: Couldn't Find Node (\"Q\")", "-2 (line 3) : ERROR: (\"Nowhere\") : Unknown Submodel"},
         nullptr},
    },
        ".zun", "net N {\n", "};\n");
    CheckReads({{"// only\n/* comments */\n", {"-127 (line 2) : ERROR: End of File : Expecting 'net'"},
                 [](ZUN_network& n) { EXPECT_EQ(n.GetNumberOfNodes(), 0); }, ZUN_SYNTAX_ERROR},
                {"net { };\n", {"-127 (line 1) : ERROR: '{' : Identifier expected"}, nullptr, ZUN_SYNTAX_ERROR},
                // The network id may be the placeholder the writers write; no other text after a "_" is.
                {"net _Unnamed_Network_ { HEADER = { ID = _Unnamed_Network_; }; };\n", {},
                 [](ZUN_network& n) { EXPECT_STREQ(n.Header().GetId(), "_Unnamed_Network_"); }},
                {"net _Unnamed { };\n", {"-127 (line 1) : ERROR: '_' : Identifier expected"}, nullptr, ZUN_SYNTAX_ERROR},
                {"net _", {"-127 (line 1) : ERROR: End of File : Expecting Identifier"}, nullptr, ZUN_SYNTAX_ERROR},
                {"net N { HEADER = { ID = _Unnamed; }; };\n", {"-127 (line 1) : ERROR: '_' : Identifier expected"},
                 [](ZUN_network& n) { EXPECT_STREQ(n.Header().GetId(), "N"); }}},
               ".zun");
}

// Builds random .zun networks of CPT and noisy MAX nodes, damages them by truncation and byte
// flips, and accepts only the listed result codes from each read. The lambda sets the header name
// to "damaged".
TEST(ZunBadInput, TruncationsAndByteFlipsEndCleanly) {
    CheckDamagedRandomNetwork(".zun", 2, 11, {ZUN_CPT, ZUN_NOISY_MAX},
                              {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR, ZUN_UNEXPECTED_EOF}, true,
                              [](ZUN_network& n) { n.Header().SetName("damaged"); });
}
