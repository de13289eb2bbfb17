// The Ergo reader and writer: files of the grammar with their messages, and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "defs/noisyMax.h"
#include "formats/text/format_checks.h"

using namespace formats_test;

TEST(ErgoReader, FilesOfTheGrammarAndTheirMessages) {
    CheckReads({
        // Counts, parents, every section; "Prob" names the probabilities; a wrong table count is reported.
        {"2\n2 3\n0\n1 1\n/* Prob */\n2 0.25 0.75\n5 0.1 0.2 0.7 0.3 0.3\n"
         "/* Names */ rain wet-grass\n/* Labels */ yes no dry damp 1soaked\n/* Centers */ 10 20 -30 40\n",
         {"-2 (line 7) : ERROR:'Node1' : Invalid table size", "-2 (line 7) : ERROR: Couldn't set probabilities"},
         [](ZUN_network& n) {
             EXPECT_EQ(ParametersOf(n, "rain"), (std::vector<double>{0.25, 0.75}));
             const ZUN_node& wet = *n.GetNode(n.FindNode("wet_grass"));
             EXPECT_STREQ(wet.GetName(), "wet-grass");
             EXPECT_STREQ(wet.Header().GetComment(), "wet-grass");
             EXPECT_EQ(wet.GetParents().GetSize(), 1);
             EXPECT_EQ(wet.Header().ScreenAttributes().centerX, -30);
             EXPECT_EQ(StatesOf(n, "wet_grass"), (Strings{"dry", "damp", "x1soaked"}));
         }},
        // The count 0: cumulative noisy-MAX rows, clamped and normalised; labels set again reversed.
        {"1\n3\n0\n/* Probabilities */\n0 0.2 0.7\n/* Labels */ lo mid hi\n", {},
         [](ZUN_network& n) {
             const char* id = n.GetNode(n.GetFirstNode())->GetId();
             ExpectNear(ParametersOf(n, id), {0.3, 0.5, 0.2});
             EXPECT_EQ(StatesOf(n, id), (Strings{"hi", "mid", "lo"}));
         }},
        {"1\n3\n0\n/* Probabilities */\n0 0.7 0.2\n", {},
         [](ZUN_network& n) { ExpectNear(ParametersOf(n, n.GetNode(n.GetFirstNode())->GetId()), {0.8 / 1.5, 0, 0.7 / 1.5}); }},
        // A parent row of a noisy node, and a CPT parent's strengths reversed.
        {"2\n2 2\n0\n1 1\n/* Probabilities */\n2 0.4 0.6\n0 0.1 0.9\n", {},
         [](ZUN_network& n) {
             const int child = n.GetNextNode(n.GetFirstNode());
             const auto& noisy = *static_cast<const ZUN_noisyMAX*>(n.GetNode(child)->GetDefinition());
             EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[0], 1);
             ExpectNear(ParametersOf(n, n.GetNode(child)->GetId()), {0.1, 0.9, 0, 1, 0.9, 0.1});
         }},
        // A second Probabilities section: a count of 0 makes a node that the first made a CPT noisy-MAX again,
        // its parameters read as such; a count other than 0 makes the noisy parent a CPT.
        {"2\n2 3\n0\n1 1\n/* Prob */\n2 0.3 0.7\n6 0.1 0.2 0.7 0.3 0.3 0.4\n/* Prob */\n2 0.5 0.5\n0 0.4 0.8 0.1 0.6\n",
         {},
         [](ZUN_network& n) {
             const ZUN_node& child = *n.GetNode(n.GetNextNode(n.GetFirstNode()));
             ASSERT_EQ(child.GetDefinition()->GetType(), ZUN_NOISY_MAX);
             EXPECT_EQ(n.GetNode(n.GetFirstNode())->GetDefinition()->GetType(), ZUN_CPT);
             // Leak 0.4 0.8 and the parent's first outcome 0.1 0.6 as rows; the last outcome's row stays fixed.
             ExpectNear(ParametersOf(n, child.GetId()), {0.4, 0.5, 0.1, 0, 0, 1, 0.2, 0.4, 0.4});
         }},
        // Declared sizes that the file's length cannot back are refused before they are made.
        {"200000\n\n2\n", {"-2 (line 1) : ERROR: (\"200000\") : Too many nodes for a file of 10 bytes"},
         [](ZUN_network& n) { EXPECT_EQ(n.GetNumberOfNodes(), 0); }, ZUN_OUT_OF_RANGE},
        {"2\n\n2 4000000\n\n0 0\n", {"-2 (line 3) : ERROR: '4000000' : Too many states for a file of 18 bytes"},
         [](ZUN_network& n) {
             ASSERT_EQ(n.GetNumberOfNodes(), 2);
             EXPECT_EQ(n.GetNode(n.GetNextNode(n.GetFirstNode()))->GetDefinition()->GetNumberOfOutcomes(), 2);
         },
         ZUN_OUT_OF_RANGE},
        {"2\n40 40\n0\n1 1\n" + std::string(100, ' '),
         {"-2 (line 4) : ERROR: 'Node1' : Table too large for a file of 114 bytes"},
         [](ZUN_network& n) { EXPECT_EQ(ArcCount(n), 0); }, ZUN_OUT_OF_RANGE},
        {"3\n10 10 10\n2 2 3\n0\n0\n" + std::string(200, ' ') + "/* Probabilities */\n3 0.2 0.3 0.5\n",
         {"-2 (line 7) : ERROR: 'Node0' : Table too large for a file of 255 bytes"},
         [](ZUN_network& n) { EXPECT_EQ(n.GetNode(n.GetFirstNode())->GetDefinition()->GetType(), ZUN_NOISY_MAX); },
         ZUN_OUT_OF_RANGE},
        // Faults of the structure, and names that clash.
        {"-1\n", {"-2 (line 1) : ERROR: (\"-1\") : Invalid number of nodes"}, nullptr, ZUN_OUT_OF_RANGE},
        {"2\n1 2\n1 3\n0\n",
         {"-2 (line 2) : ERROR: '1' : Invalid number of states", "-2 (line 3) : ERROR: '3' : Invalid parent position"},
         nullptr, ZUN_OUT_OF_RANGE},
        {"2\n2 2\n-1 0\n/* Sizes */ 1 2 /* Names */ a a\n",
         {"-2 (line 3) : ERROR:'-1' : Invalid number of parents", "-127 (line 4) : ERROR: (\"Sizes\") : Unknown Section",
          "-2 (line 4) : ERROR: [a] Duplicated Identifier"},
         [](ZUN_network& n) { EXPECT_GE(n.FindNode("a"), 0); }},
        {"2\n2 x\n", {"-127 (line 2) : ERROR: 'x' : Integer expected"}, nullptr, ZUN_SYNTAX_ERROR},
        // A name that is no identifier is a word all the same: its id is repaired ('*' leads: x, then '_').
        {"2\n2 2\n0\n0\n/* Names */ a *%\n", {},
         [](ZUN_network& n) {
             ASSERT_EQ(n.GetNumberOfNodes(), 2);
             EXPECT_STREQ(n.GetNode(n.GetFirstNode())->GetId(), "a");
             const ZUN_node& repaired = *n.GetNode(n.GetNextNode(n.GetFirstNode()));
             EXPECT_STREQ(repaired.GetId(), "x_");
             EXPECT_STREQ(repaired.GetName(), "*%");
         }},
    },
               ".erg");
}

TEST(ErgoWriter, WritesTheErgoLayoutOfTablesOnly) {
    // Nodes in partial order with 1-based parent positions; the last parent
    // line, every table and the last label line end with a blank line.
    ZUN_network network;
    const int rain = network.AddNode(ZUN_CPT, "Rain"), wet = network.AddNode(ZUN_CPT, "Wet");
    ASSERT_EQ(network.AddArc(rain, wet), ZUN_OK);
    ASSERT_EQ(network.GetNode(rain)->GetDefinition()->SetDefinition(std::vector<double>{0.2, 0.8}), ZUN_OK);
    ASSERT_EQ(network.GetNode(wet)->GetDefinition()->SetDefinition(std::vector<double>{0.9, 0.1, 0.05, 0.95}), ZUN_OK);
    ASSERT_EQ(network.GetNode(wet)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"wet", "dry"}), ZUN_OK);
    for (const auto& [node, x, y] : {std::tuple{rain, 10, 50}, std::tuple{wet, 200, -50}}) {
        network.GetNode(node)->Header().ScreenAttributes().centerX = x;
        network.GetNode(node)->Header().ScreenAttributes().centerY = y;
    }
    const TempFile file("", ".erg");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    EXPECT_EQ(file.Content(),
              "2\n\n2\t2\t\n\n0\n1\t1\n\n"
              "\n/*\tProbabilities\t*/\n"
              "2\n0.20000000\t0.80000000\t\n\n4\n0.90000000\t0.10000000\t0.05000000\t0.95000000\t\n\n\n\n"
              "/*\tNames\t*/\nRain\tWet\t\n\n"
              "\n/*\tLabels\t*/\nState0\tState1\t\nwet\tdry\t\n\n"
              "\n/*\tCenters\t*/\n10\t50\n200\t-50\n");

    network.AddNode(ZUN_LIST, "D");
    ExpectWriteRefused(network, ".erg", {"-2 ERROR: This Network cannot be saved in Ergo format"});
}

TEST(ErgoBadInput, TruncationsAndByteFlipsEndCleanly) {
    // A network read only up to a damage may hold noisy-MAX nodes, which Ergo does not write.
    CheckDamagedRandomNetwork(".erg", 4, 7, {},
                              {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR, ZUN_OUT_OF_RANGE,
                               ZUN_NO_MORE_TOKENS},
                              false);
}
