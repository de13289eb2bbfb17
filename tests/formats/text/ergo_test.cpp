// The Ergo reader and writer: random round trips, hand-written files of the
// format's grammar with their messages, and damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/noisyMax.h"
#include "formats/text/bad_input.h"
#include "formats/text/network_snapshot.h"
#include "formats/text/round_trip.h"
#include "formats/text/temp_file.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

using formats_test::Messages;
using formats_test::Strings;
using formats_test::TempFile;

std::vector<double> TableOf(ZUN_network& network, const char* id) {
    const ZUN_doubleMatrix& table = *network.GetNode(network.FindNode(id))->GetDefinition()->GetTable();
    return std::vector<double>(table.GetItems(), table.GetItems() + table.GetSize());
}

Strings StatesOf(ZUN_network& network, const char* id) {
    Strings states;
    const ZUN_idArray& ids = *network.GetNode(network.FindNode(id))->GetDefinition()->GetOutcomeIds();
    for (int i = 0; i < ids.GetSize(); ++i) states.push_back(ids.GetString(i));
    return states;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

struct ErgoCase {
    std::string text;
    int status;
    Strings messages;
    std::function<void(ZUN_network&)> check;
};

const ErgoCase kErgoCases[] = {
    // Counts, parents, every section; "Prob" names the probabilities; a wrong table count is reported.
    {"2\n2 3\n0\n1 1\n/* Prob */\n2 0.25 0.75\n5 0.1 0.2 0.7 0.3 0.3\n"
     "/* Names */ rain wet-grass\n/* Labels */ yes no dry damp 1soaked\n/* Centers */ 10 20 -30 40\n",
     ZUN_OK,
     {"-2 (line 7) : ERROR:'Node1' : Invalid table size", "-2 (line 7) : ERROR: Couldn't set probabilities"},
     [](ZUN_network& n) {
         EXPECT_EQ(TableOf(n, "rain"), (std::vector<double>{0.25, 0.75}));
         const ZUN_node& wet = *n.GetNode(n.FindNode("wet_grass"));
         EXPECT_STREQ(wet.GetName(), "wet-grass");
         EXPECT_STREQ(wet.Header().GetComment(), "wet-grass");
         EXPECT_EQ(wet.GetParents().GetSize(), 1);
         EXPECT_EQ(wet.Header().ScreenAttributes().centerX, -30);
         EXPECT_EQ(StatesOf(n, "wet_grass"), (Strings{"dry", "damp", "x1soaked"}));
     }},
    // The count 0: cumulative noisy-MAX rows, clamped and normalised; labels set again reversed.
    {"1\n3\n0\n/* Probabilities */\n0 0.2 0.7\n/* Labels */ lo mid hi\n", ZUN_OK, {},
     [](ZUN_network& n) {
         const int h = n.GetFirstNode();
         ExpectNear(TableOf(n, n.GetNode(h)->GetId()), {0.3, 0.5, 0.2});
         EXPECT_EQ(StatesOf(n, n.GetNode(h)->GetId()), (Strings{"hi", "mid", "lo"}));
     }},
    {"1\n3\n0\n/* Probabilities */\n0 0.7 0.2\n", ZUN_OK, {},
     [](ZUN_network& n) { ExpectNear(TableOf(n, n.GetNode(n.GetFirstNode())->GetId()), {0.8 / 1.5, 0, 0.7 / 1.5}); }},
    // A parent row of a noisy node, and a CPT parent's strengths reversed.
    {"2\n2 2\n0\n1 1\n/* Probabilities */\n2 0.4 0.6\n0 0.1 0.9\n", ZUN_OK, {},
     [](ZUN_network& n) {
         const int child = n.GetNextNode(n.GetFirstNode());
         const auto& noisy = *static_cast<const ZUN_noisyMAX*>(n.GetNode(child)->GetDefinition());
         EXPECT_EQ(noisy.GetParentOutcomeStrengths(0)[0], 1);
         ExpectNear(TableOf(n, n.GetNode(child)->GetId()), {0.1, 0.9, 0, 1, 0.9, 0.1});
     }},
    // Faults of the structure, and names that clash.
    {"-1\n", ZUN_OUT_OF_RANGE, {"-2 (line 1) : ERROR: (\"-1\") : Invalid number of nodes"}, nullptr},
    {"2\n1 2\n1 3\n0\n", ZUN_OUT_OF_RANGE,
     {"-2 (line 2) : ERROR: '1' : Invalid number of states", "-2 (line 3) : ERROR: '3' : Invalid parent position"},
     nullptr},
    {"2\n2 2\n-1 0\n/* Sizes */ 1 2 /* Names */ a a\n", ZUN_OK,
     {"-2 (line 3) : ERROR:'-1' : Invalid number of parents", "-127 (line 4) : ERROR: (\"Sizes\") : Unknown Section",
      "-2 (line 4) : ERROR: [a] Duplicated Identifier"},
     [](ZUN_network& n) { EXPECT_GE(n.FindNode("a"), 0); }},
    {"2\n2 x\n", ZUN_SYNTAX_ERROR, {"-127 (line 2) : ERROR: 'x' : Integer expected"}, nullptr},
};

}  // namespace

TEST(ErgoReader, FilesOfTheGrammarAndTheirMessages) {
    for (const ErgoCase& c : kErgoCases) {
        SCOPED_TRACE(c.text);
        const TempFile file(c.text, ".erg");
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(file.Path()), c.status);
        EXPECT_EQ(Messages(network), c.messages);
        if (c.check) c.check(network);
    }
}

TEST(ErgoFormat, RandomNetworksRoundTrip) {
    formats_test::CheckRandomRoundTrips({".erg", {ZUN_CPT, ZUN_TRUTHTABLE}, {{ZUN_TRUTHTABLE, ZUN_CPT}}});
}

TEST(ErgoWriter, OnlyTablesAreWritten) {
    ZUN_network network;
    network.AddNode(ZUN_CPT, "A");
    network.AddNode(ZUN_LIST, "D");
    const TempFile file("old", ".erg");
    EXPECT_EQ(network.WriteFile(file.Path()), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Messages(network), Strings{"-2 ERROR: This Network cannot be saved in Ergo format"});
    EXPECT_EQ(file.Content(), "old");
}

TEST(ErgoBadInput, TruncationsAndByteFlipsEndCleanly) {
    ZUN_network network;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 4;
    velom_test::BuildRandomNetwork(network, options, 7);
    const TempFile file("", ".erg");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    // A network read part way may hold noisy-MAX nodes, which Ergo does not write.
    formats_test::CheckDamagedTexts(file.Content(), ".erg",
                                    {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR, ZUN_OUT_OF_RANGE,
                                     ZUN_NO_MORE_TOKENS},
                                    400, false);
}
