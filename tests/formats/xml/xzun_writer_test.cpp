// The own XML format's writer: golden documents for the edge cases of the
// document and node elements, files by extension, unopenable paths, writes
// that fail part-way, and the Hugin files written in this format and read
// back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/numbers.h"
#include "core/status.h"
#include "defs/cast.h"
#include "defs/discDef.h"
#include "network/cases.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "formats/xml/xml_test_support.h"
#include "formats/xml/xmlWriterExtension.h"
#include "network/networkParams.h"
#include "support/shared_data.h"
#include "support/ve_oracle.h"
#include "support/sanitizer_scale.h"

namespace {

using formats_test::TempFile;
using xml_test::Messages;
using xml_test::Strings;

// The text starts out non-empty, so a writer that appended instead of replacing would fail the
// golden comparisons.
std::string Bare(ZUN_network& network) {
    std::string text = "emptied first";
    EXPECT_EQ(network.WriteString(text, kNoXmlExtension), ZUN_OK);
    return text;
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(XzunWriterGolden, DocumentAndNodeElements) {
    ZUN_network empty;
    // Even an empty network always writes numsamples and discsamples with their defaults of 10000.
    empty.Header().SetId("E");
    EXPECT_EQ(Bare(empty), std::string(kDeclaration) +
                               "<velom version=\"1.0\" id=\"E\" numsamples=\"10000\" discsamples=\"10000\">\n"
                               "\t<nodes>\n\t</nodes>\n</velom>\n");
    // Optional root attributes and the EPIS block.
    empty.SetNoisyDecompLimit(5);
    empty.SetRandomSeed(-3);
    empty.EnableZeroAvoidance(false);
    empty.EnableOutlierRejection(true);
    ZUN_episParams epis;
    epis.eps4 = 1e-5;
    // Only eps4 is changed here, yet the whole epis element is written, with the other fields at
    // their defaults.
    empty.SetEpisParams(epis);
    EXPECT_EQ(Bare(empty), std::string(kDeclaration) +
                               "<velom version=\"1.0\" id=\"E\" numsamples=\"10000\" discsamples=\"10000\" randseed=\"-3\" "
                               "discavoidzero=\"false\" rejectoutliers=\"true\" enablenoisydecomp=\"false\" "
                               "noisydecomplimit=\"5\">\n"
                               "\t<algparams>\n\t\t<epis proplen=\"5\" numstates1=\"5\" numstates2=\"8\" numstates3=\"20\" "
                               "eps1=\"0.006\" eps2=\"0.0001\" eps3=\"5e-05\" eps4=\"1e-05\" />\n\t</algparams>\n"
                               "\t<nodes>\n\t</nodes>\n</velom>\n");

    ZUN_network network;
    network.Header().SetId("N");
    const int a = network.AddNode(ZUN_CPT, "a");
    const int b = network.AddNode(ZUN_CPT, "b");
    ASSERT_EQ(network.AddArc(a, b), ZUN_OK);
    // The rows of b's table follow a's states. A third is written with 16 significant digits, as
    // 0.3333333333333333.
    ASSERT_EQ(network.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{0.1, 0.9, 1.0 / 3, 2.0 / 3}), ZUN_OK);
    network.SetTarget(b, true);
    network.GetNode(b)->SetDiagType(ZUN_DIAG_OBSERVATION);
    network.GetNode(b)->SetRanked(1);
    network.GetNode(b)->SetMandatory(1);
    // The value holds a tab and a backslash, which the writer escapes as \t and \\.
    network.GetNode(b)->Header().Properties().SetProperty("p", "x\ty\\z");
    const int t = network.AddNode(ZUN_TRUTHTABLE, "t");
    ASSERT_EQ(network.AddArc(a, t), ZUN_OK);
    // A truth table is written as resultingstates, one state name per row, and not as
    // probabilities.
    ASSERT_EQ(network.GetNode(t)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5, 0, 1}), ZUN_OK);
    const int m = network.AddNode(ZUN_NOISY_MAX, "m");
    const int c = network.AddNode(ZUN_CAST, "c");
    // The baseline is written with six significant digits (0.123457), unlike table numbers.
    ASSERT_EQ(static_cast<ZUN_cast*>(network.GetNode(c)->GetDefinition())->SetBaseline(0.123456789), ZUN_OK);
    // m and d keep their default definitions. The noisy adder's defaults appear as dstates 1 and
    // weights 1.
    const int d = network.AddNode(ZUN_NOISY_ADDER, "d");
    (void)m;
    (void)d;
    EXPECT_EQ(Bare(network), std::string(kDeclaration) +
                                 "<velom version=\"1.0\" id=\"N\" numsamples=\"10000\" discsamples=\"10000\">\n"
                                 "\t<nodes>\n"
                                 "\t\t<cpt id=\"a\">\n"
                                 "\t\t\t<state id=\"State0\" />\n\t\t\t<state id=\"State1\" />\n"
                                 "\t\t\t<probabilities>0.5 0.5</probabilities>\n"
                                 "\t\t</cpt>\n"
                                 "\t\t<cpt id=\"b\" target=\"true\" diagtype=\"observation\" ranked=\"true\" mandatory=\"true\">\n"
                                 "\t\t\t<state id=\"State0\" />\n\t\t\t<state id=\"State1\" />\n"
                                 "\t\t\t<parents>a</parents>\n"
                                 "\t\t\t<probabilities>0.1 0.9 0.3333333333333333 0.6666666666666666</probabilities>\n"
                                 "\t\t\t<property id=\"p\">x\\ty\\\\z</property>\n"
                                 "\t\t</cpt>\n"
                                 "\t\t<deterministic id=\"t\">\n"
                                 "\t\t\t<state id=\"State0\" />\n\t\t\t<state id=\"State1\" />\n"
                                 "\t\t\t<parents>a</parents>\n"
                                 "\t\t\t<resultingstates>State0 State1</resultingstates>\n"
                                 "\t\t</deterministic>\n"
                                 "\t\t<noisymax id=\"m\">\n"
                                 "\t\t\t<state id=\"State0\" />\n\t\t\t<state id=\"State1\" />\n"
                                 "\t\t\t<parameters>0.5 0.5</parameters>\n"
                                 "\t\t</noisymax>\n"
                                 "\t\t<cast id=\"c\">\n"
                                 "\t\t\t<baseline>0.123457</baseline>\n"
                                 "\t\t</cast>\n"
                                 "\t\t<noisyadder id=\"d\">\n"
                                 "\t\t\t<state id=\"State0\" />\n\t\t\t<state id=\"State1\" />\n"
                                 "\t\t\t<dstates>1</dstates>\n"
                                 "\t\t\t<weights>1</weights>\n"
                                 "\t\t\t<parameters>0.5 0.5</parameters>\n"
                                 "\t\t</noisyadder>\n"
                                 "\t</nodes>\n"
                                 "</velom>\n");
}

// The four extensions in mixed case must each write and read the same format that WriteString
// produces.
TEST(XzunFiles, ExtensionsInAnyCaseAndUnopenablePaths) {
    ZUN_network network;
    network.AddNode(ZUN_CPT, "a");
    for (const char* extension : {".xzun", ".XZUN", ".qzun", ".QzUn"}) {
        SCOPED_TRACE(extension);
        const TempFile file("", extension);
        ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
        std::string text;
        ASSERT_EQ(network.WriteString(text), ZUN_OK);
        EXPECT_EQ(file.Content(), text);
        ZUN_network read;
        ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK);
        // The node read back keeps handle 0.
        EXPECT_EQ(read.FindNode("a"), 0);
    }
    // A failed write returns ZUN_FILE_IO_FAILED and leaves no message on the network.
    EXPECT_EQ(network.WriteFile("/nonexistent/folder/x.xzun"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(Messages(network), Strings());
    // A file that does not open is refused before the network is emptied,
    // with the network's own message rather than the reader's.
    EXPECT_EQ(network.ReadFile("/nonexistent/folder/x.xzun"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(Messages(network), Strings{"-103 OPEN FILE FAILED: /nonexistent/folder/x.xzun"});
    // The refused read leaves node a in place.
    EXPECT_EQ(network.FindNode("a"), 0);
}

// A write that fails part-way, far past the first output buffer, leaves the
// file it was to replace as it was and no temporary file beside it.
TEST(XzunFiles, AWriteThatFailsPartWayLeavesTheOldFile) {
    ZUN_network network;
    for (int i = 0; i < 60; ++i) {
        const int h = network.AddNode(ZUN_CPT, ("n" + std::to_string(i)).c_str());
        if (i > 0) { ASSERT_EQ(network.AddArc(h - 1, h), ZUN_OK); }
    }
    const struct {
        const char* extension;
        int status;
    } rows[] = {{".xzun", ZUN_FILE_IO_FAILED}, {".bif", ZUN_FILE_WRITE_ERROR}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extension);
        const TempFile target("", row.extension);
        ASSERT_EQ(network.WriteFile(target.Path()), ZUN_OK);
        const std::string good = target.Content();
        ASSERT_GT(good.size(), 3 * 4096u);
        // Changing the id means any partly written new content would differ from the old file.
        network.Header().SetId("Changed");
        // The size limit of 4196 bytes passes the first buffer and then fails. The only message
        // expected is the status number.
        EXPECT_EQ(formats_test::WriteWithFileSizeLimit(network, target.Path(), 4096 + 100),
                  Strings{std::to_string(row.status)});
        const std::string after = target.Content();
        EXPECT_EQ(after.size(), good.size());
        // EXPECT_TRUE keeps the two long file contents out of the failure message.
        EXPECT_TRUE(after == good) << "the old file changed";
        EXPECT_EQ(formats_test::TemporariesOf(target.Path()), Strings());
    }
}

TEST(XzunFiles, HuginFilesComeBackWithTheirPosteriors) {
    VELOM_REQUIRE_SHARED_DATA();
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(velom_test::SharedDataPath("networks/hugin"))) {
        SCOPED_TRACE(entry.path().filename().string());
        ZUN_network hugin;
        // Files that fail to read, or read as an empty network, are skipped and not counted.
        if (hugin.ReadFile(entry.path().string().c_str()) != 0 || hugin.GetNumberOfNodes() == 0) continue;
        const TempFile file("", ".xzun");
        ASSERT_EQ(hugin.WriteFile(file.Path()), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK) << Messages(read).front();
        ASSERT_EQ(read.GetNumberOfNodes(), hugin.GetNumberOfNodes());
        ++compared;
        const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(hugin);
        // Networks whose largest factor exceeds 1e6 entries (1e5 under a sanitizer) still count as
        // compared, but their beliefs are not checked.
        if (oracle.LargestFactorSize() > (velom_test::kUnderSanitizer ? 1e5 : 1e6)) continue;
        formats_test::ExpectBeliefs(read, hugin, oracle.Solve(), 1e-12);
    }
    // The 25 files less asia_noheader.net, which reads as an empty network.
    EXPECT_EQ(compared, 24);
}

}  // namespace

namespace {

// Costs, cases and unnamed outcomes, as fragments of the written document.
TEST(XzunWriterGolden, CostsCasesAndUnnamedOutcomes) {
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "a");
    const int b = network.AddNode(ZUN_CPT, "b");
    const int z = network.AddNode(ZUN_CPT, "z");
    auto& interval = static_cast<ZUN_discDef&>(*network.GetNode(a)->GetDefinition());
    // Passing true to SetIntervals writes the states with empty ids. The fragments then show
    // evidence on a given by outcome index ("1") rather than by name.
    ASSERT_EQ(interval.SetIntervals(std::vector<double>{0, 0.5, 1}, true), ZUN_OK);
    ASSERT_EQ(network.GetNode(b)->SetCost(std::vector<double>{ZUN_NOT_AVAILABLE_MARKER}), ZUN_OK);
    ASSERT_EQ(network.GetNode(z)->SetCost(std::vector<double>{0.0}), ZUN_OK);
    ZUN_case* one = network.AddCase("first");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->AddEvidence(a, 1), ZUN_OK);
    ASSERT_EQ(one->AddEvidence(b, 0), ZUN_OK);
    ASSERT_EQ(one->AddTarget(z), ZUN_OK);
    const std::string text = Bare(network);
    for (const char* fragment :
         {"\t\t<cpt id=\"a\">\n\t\t\t<state id=\"\" />\n\t\t\t<state id=\"\" />\n\t\t\t<intervals>0 0.5 1</intervals>\n",
          "\t<observationcost>\n\t\t<node id=\"b\">\n\t\t\t<cost>n/a</cost>\n\t\t</node>\n\t</observationcost>\n",
          "\t<cases>\n\t\t<case name=\"first\">\n\t\t\t<evidence node=\"a\" state=\"1\" />\n"
          "\t\t\t<evidence node=\"b\" state=\"State0\" />\n\t\t\t<target node=\"z\" />\n\t\t</case>\n\t</cases>\n"}) {
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\nin\n" << text;
    }
    EXPECT_EQ(text.find("<node id=\"z\">"), std::string::npos);
    ZUN_network read;
    ASSERT_EQ(read.ReadString(text.c_str(), kNoXmlExtension), ZUN_OK) << Messages(read).front();
    // The marker comes back as the same value, not as a number parsed from "n/a".
    EXPECT_EQ(read.GetNode(read.FindNode("b"))->GetCost()[0], ZUN_NOT_AVAILABLE_MARKER);
    std::vector<double> bounds;
    static_cast<ZUN_discDef&>(*read.GetNode(read.FindNode("a"))->GetDefinition()).GetIntervals(bounds);
    EXPECT_EQ(bounds, (std::vector<double>{0, 0.5, 1}));
    int node = 0, outcome = 0;
    // Evidence on the state with an empty id reads back as outcome index 1.
    ASSERT_EQ(read.Cases().GetCase(0)->GetEvidence(0, node, outcome), ZUN_OK);
    EXPECT_EQ(outcome, 1);
}

}  // namespace
