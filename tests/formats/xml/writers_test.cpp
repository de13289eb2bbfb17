// The writers: golden documents, files by extension, unopenable paths, writes that fail half-way,
// round trips of seeded networks of every kind, multi-attribute utility nodes, and dynamic
// networks compared by node id with the network written (XMLBIF round trips: xmlbif_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/cast.h"
#include "defs/discDef.h"
#include "defs/mau.h"
#include "formats/xml/xml_test_support.h"
#include "network/cases.h"
#include "formats/xml/xmlWriterExtension.h"
#include "formats/xml/xmlbifSpeaker.h"
#include "formats/xml/xzunSpeaker.h"
#include "network/networkParams.h"
#include "support/dbn_model.h"

namespace {

using namespace xml_test;
using formats_test::TempFile;

// The text is filled with a placeholder first, so a writer that appended to the string instead of
// replacing it would leave that text in the golden comparison.
std::string Bare(ZUN_network& network) {
    std::string text = "emptied first";
    EXPECT_EQ(network.WriteString(text, kNoXmlExtension), ZUN_OK);
    return text;
}

// Every golden document starts with this declaration.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(XzunWriterGolden, DocumentAndNodeElements) {
    // Optional root attributes and the EPIS block (the network N below has none).
    ZUN_network empty;
    // Each setting below makes the root carry an attribute that N, with none of them set, does not
    // write.
    empty.Header().SetId("E");
    empty.SetNoisyDecompLimit(5);
    empty.SetRandomSeed(-3);
    empty.EnableZeroAvoidance(false);
    empty.EnableOutlierRejection(true);
    ZUN_episParams epis;
    epis.eps4 = 1e-5;
    // Only eps4 is changed, yet the whole epis element is written with every field. The value 1e-5
    // comes out as "1e-05".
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
    // Two rows of b's table, one per state of a. The value 1/3 is written with 16 significant
    // digits, as 0.3333333333333333.
    ASSERT_EQ(network.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{0.1, 0.9, 1.0 / 3, 2.0 / 3}), ZUN_OK);
    network.SetTarget(b, true);
    network.GetNode(b)->SetDiagType(ZUN_DIAG_OBSERVATION);
    network.GetNode(b)->SetRanked(1);
    network.GetNode(b)->SetMandatory(1);
    // In the property text the tab is written as \t and the backslash is doubled, as the golden
    // shows.
    network.GetNode(b)->Header().Properties().SetProperty("p", "x\ty\\z");
    const int t = network.AddNode(ZUN_TRUTHTABLE, "t");
    ASSERT_EQ(network.AddArc(a, t), ZUN_OK);
    // A deterministic node's four values are written as one resulting state per state of a, not as
    // probabilities.
    ASSERT_EQ(network.GetNode(t)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5, 0, 1}), ZUN_OK);
    // A noisy-max node with no parents writes only its two leak parameters.
    ASSERT_GE(network.AddNode(ZUN_NOISY_MAX, "m"), 0);
    const int c = network.AddNode(ZUN_CAST, "c");
    // The baseline is written with six significant digits (0.123457), unlike the 16 used for table
    // values.
    ASSERT_EQ(static_cast<ZUN_cast*>(network.GetNode(c)->GetDefinition())->SetBaseline(0.123456789), ZUN_OK);
    // A noisy adder node with no parents writes its defaults: dstates 1, weights 1 and the
    // parameters 0.5 0.5.
    ASSERT_GE(network.AddNode(ZUN_NOISY_ADDER, "d"), 0);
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

TEST(XzunFiles, ExtensionsInAnyCaseAndUnopenablePaths) {
    ZUN_network network;
    network.AddNode(ZUN_CPT, "a");
    // Lower, upper and mixed case of both extensions. Each written file must equal the default
    // WriteString text and read back.
    for (const char* extension : {".xzun", ".XZUN", ".qzun", ".QzUn"}) {
        SCOPED_TRACE(extension);
        const TempFile file("", extension);
        ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
        std::string text;
        ASSERT_EQ(network.WriteString(text), ZUN_OK);
        EXPECT_EQ(file.Content(), text);
        ZUN_network read;
        ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK);
        // Node a, the only node added, must come back as handle 0.
        EXPECT_EQ(read.FindNode("a"), 0);
    }
    // A write that cannot open its path fails with ZUN_FILE_IO_FAILED and, as the next line
    // checks, logs nothing.
    EXPECT_EQ(network.WriteFile("/nonexistent/folder/x.xzun"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(Messages(network), Strings());
    // A file that does not open is refused before the network is emptied,
    // with the network's own message rather than the reader's.
    EXPECT_EQ(network.ReadFile("/nonexistent/folder/x.xzun"), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(Messages(network), Strings{"-103 OPEN FILE FAILED: /nonexistent/folder/x.xzun"});
    EXPECT_EQ(network.FindNode("a"), 0);
}

// A folder is opened by each XML speaker as a file that is not there; a document whose
// declaration follows a byte-order mark and white space reads as one without them, in the
// encoding the declaration names.
TEST(XmlFiles, FoldersAndMarkedDocumentsOpenAsFilesDo) {
    // %P is replaced by the row's path at run time, wherever it occurs.
    const std::string cannotOpen = "-103 Error at 0, 0 while loading %P: Can't open file %P";
    const struct {
        char reader;           // 'x' the own format's speaker, 'b' XMLBIF's, 'n' the network
        std::string document;  // empty: a folder
        const char* extension;
        std::string log;       // %P: the path
        const char* node = "a";  // the id of the node read
    } rows[] = {
        {'x', "", ".xzun", cannotOpen},
        {'x', "", ".qzun", cannotOpen},
        {'b', "", ".bif", cannotOpen},
        {'n', "\xEF\xBB\xBF \r\n\t " + Doc("<decision id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n</decision>\n"),
         ".xzun", ""},
        {'n', "\xEF\xBB\xBF\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<velom version=\"1.0\" id=\"Net\">\n"
              "<nodes>\n<decision id=\"a\xE9\">\n<state id=\"y\" />\n<state id=\"n\" />\n</decision>\n</nodes>\n</velom>\n",
         ".xzun", "", "a\xC3\xA9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, row.reader) + row.extension);
        // For a folder row, the file just created is removed and a directory is made at the same
        // path. Both steps must succeed.
        const TempFile file(row.document, row.extension);
        const bool folder = row.document.empty();
        if (folder) {
            ASSERT_TRUE(std::filesystem::remove(file.Path()) && std::filesystem::create_directory(file.Path()));
        }
        ZUN_network network;
        // 'x' and 'b' read through a speaker bound to the network, and 'n' reads through the
        // network itself.
        const int status = row.reader == 'x'   ? ZUN_xzunSpeaker(network).ReadFile(file.Path())
                           : row.reader == 'b' ? ZUN_xmlbifSpeaker(network).ReadFile(file.Path())
                                               : network.ReadFile(file.Path());
        std::string log = row.log;
        for (size_t at; (at = log.find("%P")) != std::string::npos;) log.replace(at, 2, file.Path());
        // A folder always fails to open, and every marked document reads with ZUN_OK.
        EXPECT_EQ(status, folder ? ZUN_FILE_IO_FAILED : ZUN_OK);
        EXPECT_EQ(Messages(network), log.empty() ? Strings() : Strings{log});
        // The node exists only when the document was read. The last row looks up its id by its
        // UTF-8 bytes, not by the one-byte text in the file.
        EXPECT_EQ(network.FindNode(row.node) >= 0, !folder);
        if (folder) std::filesystem::remove(file.Path());
    }
}

// A write that fails half-way, far past the first output buffer, leaves the
// file it was to replace as it was and no temporary file beside it.
TEST(XzunFiles, AWriteThatFailsHalfWayLeavesTheOldFile) {
    ZUN_network network;
    // A chain of 60 nodes, each the parent of the next, makes the text longer than the 3 × 4096
    // bytes checked below.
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
        // A complete first write puts the good text in place, to be replaced by the failing write.
        ASSERT_EQ(network.WriteFile(target.Path()), ZUN_OK);
        const std::string good = target.Content();
        ASSERT_GT(good.size(), 3 * 4096u);
        // Changing the id makes the new text differ from the old, so an unchanged file shows that
        // the old one was kept.
        network.Header().SetId("Changed");
        // The limit of 4096 + 100 = 4196 bytes lies past the first 4096 bytes but far below the
        // more than 12288 bytes the text needs. The helper is expected to report only the row's
        // status.
        EXPECT_EQ(formats_test::WriteWithFileSizeLimit(network, target.Path(), 4096 + 100),
                  Strings{std::to_string(row.status)});
        // Comparing with EXPECT_TRUE means a failure prints only the note, not two texts of over
        // 12 KB.
        EXPECT_TRUE(target.Content() == good) << "the old file changed";
        // No temporary file may be left beside the target.
        EXPECT_EQ(formats_test::TemporariesOf(target.Path()), Strings());
    }
}

// Costs, cases and unnamed outcomes, as fragments of the written document.
TEST(XzunWriterGolden, CostsCasesAndUnnamedOutcomes) {
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "a");
    const int b = network.AddNode(ZUN_CPT, "b");
    const int z = network.AddNode(ZUN_CPT, "z");
    auto& interval = static_cast<ZUN_discDef&>(*network.GetNode(a)->GetDefinition());
    // Setting intervals leaves a's two states without ids, so they are written as state id=""
    // followed by the intervals.
    ASSERT_EQ(interval.SetIntervals(std::vector<double>{0, 0.5, 1}, true), ZUN_OK);
    // The not-available marker is written as the cost text "n/a".
    ASSERT_EQ(network.GetNode(b)->SetCost(std::vector<double>{ZUN_NOT_AVAILABLE_MARKER}), ZUN_OK);
    ASSERT_EQ(network.GetNode(z)->SetCost(std::vector<double>{0.0}), ZUN_OK);
    ZUN_case* one = network.AddCase("first");
    ASSERT_NE(one, nullptr);
    // a's states have no ids, so its evidence is written by index ("1"). b's evidence is written
    // by state id ("State0").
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
    // z's cost of 0 writes no node element for z anywhere.
    EXPECT_EQ(text.find("<node id=\"z\">"), std::string::npos);
}

// Seeded networks of every node kind written and read back, compared by node id with the network
// that was written (every table and parameter, hence the posteriors); from the second written
// text on, writing is a fixed point.
TEST(XzunRoundTrip, SeededNetworksOfEveryKindComeBack) {
    // 300 seeds, each building a different annotated network.
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network original;
        xml_test::BuildAnnotatedNetwork(original, seed);
        std::string text;
        ASSERT_EQ(original.WriteString(text), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadString(text.c_str()), ZUN_OK) << Messages(read).front() << "\n" << text;
        EXPECT_EQ(Messages(read), Strings());
        // Snapshots are compared by node id, so the handles of the two networks need not match.
        xml_test::ExpectSameSnapshot(xml_test::Snapshot(original, true), xml_test::Snapshot(read, false));
        // Names lose their backslash escapes once (written raw, read
        // unescaped); from the second written text on, writing is a fixed point.
        std::string second, again;
        ASSERT_EQ(read.WriteString(second), ZUN_OK);
        ZUN_network third;
        ASSERT_EQ(third.ReadString(second.c_str()), ZUN_OK);
        ASSERT_EQ(third.WriteString(again), ZUN_OK);
        EXPECT_EQ(again, second);
        // The first seed with a fatal failure ends the test rather than repeating failures for the
        // remaining seeds.
        if (HasFatalFailure()) return;
    }
}

// Multi-attribute utility nodes: weights written as "mau" and expression tables as "maux" come back
// equal, and the faults of a "maux" element are reported with their texts.
// D (decision, 3 choices); U1 and U2 utilities of D; W combines them by
// weights per choice of D; X by one expression per choice of D.
void BuildDiagram(ZUN_network& net) {
    const int d = net.AddNode(ZUN_LIST, "D");
    // Three choices of D, so U1 and U2 hold three values each and X three expressions.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetDefinition()->SetNumberOfOutcomes(3));
    for (const char* id : {"U1", "U2"}) {
        const int u = net.AddNode(ZUN_TABLE, id);
        ASSERT_EQ(ZUN_OK, net.AddArc(d, u));
    }
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("U1"))->GetDefinition()->SetDefinition({1.5, -2, 0.25}));
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("U2"))->GetDefinition()->SetDefinition({3, 0, -1.125}));
    for (const char* id : {"W", "X"}) {
        const int m = net.AddNode(ZUN_MAU, id);
        ASSERT_GE(m, 0);
        for (const char* parent : {"D", "U1", "U2"}) ASSERT_EQ(ZUN_OK, net.AddArc(net.FindNode(parent), m));
    }
    // Six weights for W, two per choice of D, for U1 and U2 in that order of parents.
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("W"))->GetDefinition()->SetDefinition({0.5, 0.5, -1, 2, 0.125, 0.875}));
    std::string error;
    // The reference cast throws std::bad_cast if X's definition is not a ZUN_mau.
    auto& expressions = dynamic_cast<ZUN_mau&>(*net.GetNode(net.FindNode("X"))->GetDefinition());
    const std::vector<std::string> texts = {"U1*2+U2", "Max(U1,U2)", "U1-U2/4"};
    ASSERT_EQ(ZUN_OK, expressions.SetExpressions(texts, &error)) << error;
}

TEST(MauXml, WeightsAndExpressionsComeBackAndFaultyExpressionsAreReported) {
    ZUN_network net;
    BuildDiagram(net);
    std::string written;
    ASSERT_EQ(ZUN_OK, net.WriteString(written));
    EXPECT_NE(written.find("<mau id=\"W\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<maux id=\"X\">"), std::string::npos) << written;
    ZUN_network back;
    // If the read fails, the last logged message is printed.
    ASSERT_EQ(ZUN_OK, back.ReadString(written.c_str())) << back.Logger().GetLastErrorMessage();
    xml_test::ExpectSameSnapshot(xml_test::Snapshot(net, true), xml_test::Snapshot(back, false));
    std::string again;
    ASSERT_EQ(ZUN_OK, back.WriteString(again));
    // The network read back must write exactly the text it was read from.
    EXPECT_EQ(written, again);

    // The faults of a "maux" element, reported with their texts.
    const std::size_t first = written.find("<expression>");
    // One past the closing tag of the first expression, so substr(end) keeps the rest of the
    // document.
    const std::size_t end = written.find("</expression>", first) + std::string("</expression>").size();
    ASSERT_NE(first, std::string::npos);
    // A missing expression fails the count check, an unclosed parenthesis fails the parser, and
    // Normal(U1,1) is refused by SetExpressions.
    const struct { std::string document, message; } rows[] = {
        {written.substr(0, first) + written.substr(end), "Invalid number of expressions: 2, expected 3"},
        {written.substr(0, first) + "<expression>U1*(2</expression>" + written.substr(end), "Expression parse error at position"},
        {written.substr(0, first) + "<expression>Normal(U1,1)</expression>" + written.substr(end), "SetExpressions failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        ZUN_network faulty;
        EXPECT_NE(ZUN_OK, faulty.ReadString(row.document.c_str()));
        // With nothing logged the text is empty, so the check below fails and shows the empty log.
        const std::string logged = faulty.Logger().GetNumberOfErrors() > 0 ? faulty.Logger().GetLastErrorMessage() : "";
        EXPECT_NE(logged.find(row.message), std::string::npos) << logged;
    }
}

// A random dynamic network with two cases of per-slice evidence (states,
// values on plate nodes given intervals, likelihoods) and a plate layout of
// even sizes, which the front end's corner form keeps exactly.
void BuildDynamic(ZUN_network& network, std::uint64_t seed) {
    velom_test::RandomDbnOptions options;
    // No evidence comes from the random model, so every piece of evidence in the cases comes from
    // the draws below.
    options.evidenceCount = 0;
    const velom_test::DbnDescription model = velom_test::RandomDbn(seed, options);
    velom_test::BuildDbn(network, model);
    // Seeded the same as the model, so each seed always gives the same plate layout and cases.
    std::mt19937_64 random(seed);
    // Returns k/8 for k in [0, most). For example, eighth(24) is one of 0, 0.125, …, 2.875, each
    // an exact double.
    const auto eighth = [&](int most) { return static_cast<double>(random() % static_cast<unsigned>(most)) / 8.0; };
    // The first two values lie in [-100, 799]. The next two are even, in [2, 600] and [2, 400].
    // The last two lie in [0, 199].
    network.GetTemporalStructure().SetPlateLayout({static_cast<int>(random() % 900) - 100,
                                                   static_cast<int>(random() % 900) - 100,
                                                   2 * static_cast<int>(1 + random() % 300),
                                                   2 * static_cast<int>(1 + random() % 200),
                                                   static_cast<int>(random() % 200), static_cast<int>(random() % 200)});
    for (const char* name : {"first", "second"}) {
        ZUN_case& one = *network.AddCase(name);
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            const int outcomes = network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
            // About one node in three gets no evidence in a case.
            if (random() % 3 == 0) continue;
            // A node outside the plate gets one state as evidence. Plate nodes get evidence per
            // slice below.
            if (network.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) {
                ASSERT_EQ(one.AddEvidence(h, static_cast<int>(random() % static_cast<unsigned>(outcomes))), ZUN_OK);
                continue;
            }
            auto& definition = static_cast<ZUN_discDef&>(*network.GetNode(h)->GetDefinition());
            // Even handles get intervals. With 3 outcomes the bounds are {0, 1, 2, 3}, so a value
            // eighth(24) in [0, 2.875] stays inside them.
            const bool intervals = h % 2 == 0;
            if (intervals) {
                std::vector<double> bounds;
                for (int i = 0; i <= outcomes; ++i) bounds.push_back(i);
                ASSERT_EQ(definition.SetIntervals(bounds, false), ZUN_OK);
            }
            for (int slice = 0; slice < network.GetSliceCount(); ++slice) {
                // Per slice, the draw picks a state, a value (only on nodes with intervals),
                // likelihoods, or no evidence at all.
                switch (random() % 4) {
                    case 0:
                        ASSERT_EQ(one.AddTemporalEvidence(h, slice, static_cast<int>(random() % static_cast<unsigned>(outcomes))),
                                  ZUN_OK);
                        break;
                    case 1:
                        if (intervals) { ASSERT_EQ(one.AddTemporalContEvidence(h, slice, eighth(8 * outcomes)), ZUN_OK); }
                        break;
                    case 2: {
                        std::vector<double> likelihoods;
                        // Each likelihood lies in [0.125, 1.0], so none is zero.
                        for (int i = 0; i < outcomes; ++i) likelihoods.push_back(1.0 / 8.0 + eighth(8));
                        ASSERT_EQ(one.AddTemporalVirtualEvidence(h, slice, likelihoods), ZUN_OK);
                        break;
                    }
                    default: break;
                }
            }
        }
    }
}

TEST(XzunTemporal, DynamicNetworksComeBackWithOrdersSlicesCasesAndPlate) {
    // 150 seeds of random dynamic networks.
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network original;
        BuildDynamic(original, seed);
        // An ASSERT inside BuildDynamic returns only from that function, so this check is what
        // stops the test.
        if (HasFatalFailure()) return;
        std::string text;
        ASSERT_EQ(original.WriteString(text), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadString(text.c_str()), ZUN_OK) << Messages(read).front() << "\n" << text;
        EXPECT_EQ(Messages(read), Strings());
        const xml_test::NetworkSnapshot expected = xml_test::Snapshot(original, true);
        xml_test::ExpectSameSnapshot(expected, xml_test::Snapshot(read, false), 0.0);
        std::string again;
        ASSERT_EQ(read.WriteString(again), ZUN_OK);
        // Unlike the seeded networks above, the text read back here writes identically on its
        // first rewrite.
        EXPECT_EQ(again, text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
