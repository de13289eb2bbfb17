// What is written reads back, and a read that ends early says so: UTF-8 ids through every
// writable format, refused duplicate outcome ids, cut or random files in every text format, and a
// byte-order mark before a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "formats/text/format_checks.h"
#include "support/endless_stream.h"

using namespace formats_test;

namespace {

// A seeded random chance network whose node and outcome ids hold bytes of 0x80 and above.
void BuildUnicodeNetwork(ZUN_network& network, int nodes, std::uint64_t seed) {
    velom_test::RandomNetworkOptions options;
    options.nodeCount = nodes;
    options.maxStates = 4;
    velom_test::BuildRandomNetwork(network, options, seed);
    int index = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h), ++index) {
        ZUN_node& node = *network.GetNode(h);
        const std::string id = "n\xc3\xa9\xe4\xb8\xad" + std::to_string(index);
        ASSERT_EQ(node.Header().SetId(id.c_str()), ZUN_OK);
        node.Header().SetName(id.c_str());
        ZUN_nodeDef& definition = *node.GetDefinition();
        for (int k = 0; k < definition.GetNumberOfOutcomes(); ++k)
            ASSERT_EQ(definition.RenameOutcome(k, ("gr\xc3\xbcn_" + std::to_string(k)).c_str()), ZUN_OK);
    }
}

// Ids, states, parents and tables: what every format keeps of a chance network.
Nodes Kept(ZUN_network& network) {
    Nodes nodes = Snapshot(network);
    for (auto& [id, shot] : nodes) shot.name.clear(), shot.type = 0, shot.x = 0, shot.y = 0;
    return nodes;
}

}  // namespace

TEST(ReadBack, UnicodeIdsComeBackFromEveryWritableFormat) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        ZUN_network original;
        BuildUnicodeNetwork(original, 5 + static_cast<int>(seed), seed);
        const Nodes expected = Kept(original);
        for (const char* extension : {".net", ".dne", ".dsc", ".zun", ".erg", ".xzun", ".bif"}) {
            SCOPED_TRACE(std::string(extension) + " seed " + std::to_string(seed));
            const TempFile file("", extension);
            ASSERT_EQ(original.WriteFile(file.Path()), ZUN_OK) << original.Logger().GetLastErrorMessage();
            ZUN_network back;
            ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
            EXPECT_EQ(Messages(back), Strings());
            ExpectSameNetwork(expected, Kept(back), extension);
        }
    }
}

// An id the node already has is refused before anything changes, so no file written holds two
// equal state ids of a node (which the XML and XMLBIF readers refuse).
TEST(ReadBack, AnOutcomeIdTakenAlreadyIsRefused) {
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "A"), b = network.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(network.AddArc(a, b), ZUN_OK);
    ZUN_nodeDef& definition = *network.GetNode(a)->GetDefinition();
    ASSERT_EQ(definition.RenameOutcome(1, "State2"), ZUN_OK);
    const std::vector<double> table = TableOf(network, "B");
    EXPECT_EQ(definition.AddOutcome("State0"), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(definition.InsertOutcome(0, "State2"), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(StatesOf(network, "A"), (Strings{"State0", "State2"}));
    EXPECT_EQ(TableOf(network, "B"), table);
    // A new outcome's default id skips the ids already taken, with and without children.
    ASSERT_EQ(definition.SetNumberOfOutcomes(4), ZUN_OK);
    EXPECT_EQ(StatesOf(network, "A"), (Strings{"State0", "State2", "State3", "State4"}));
    ZUN_nodeDef& child = *network.GetNode(b)->GetDefinition();
    ASSERT_EQ(child.RenameOutcome(0, "State3"), ZUN_OK);
    ASSERT_EQ(child.SetNumberOfOutcomes(4), ZUN_OK);
    EXPECT_EQ(StatesOf(network, "B"), (Strings{"State3", "State1", "State2", "State4"}));
    ASSERT_EQ(child.InsertOutcome(0, "9x"), ZUN_OK);  // a refused name takes the next free default id
    EXPECT_EQ(StatesOf(network, "B"), (Strings{"State5", "State3", "State1", "State2", "State4"}));
}

namespace {

constexpr int kManyParents = 40;  // binary parents: a table of 2^41 entries

std::string ParentList(const std::string& before, const std::string& separator, const std::string& after) {
    std::string list;
    for (int p = 0; p < kManyParents; ++p) list += (p == 0 ? before : separator) + "P" + std::to_string(p);
    return list + after;
}

// A KI file of the binary nodes P0 .. P(nodes - 1) and A, whose parents are the first `parents`
// of them; every P has its table.
std::string KiText(int nodes, int parents) {
    std::string text = "diagnostic network \"Kb\"\nkb { NOTES: \"k\"; };\nnodes {\n", tables;
    for (int p = 0; p <= nodes; ++p) {
        const std::string id = p == nodes ? "A" : "P" + std::to_string(p);
        text += "  standard " + id + " { type: discrete [2] = 3D { standard s0 { NAME: \"s0\"; }; " +
                "standard s1 { NAME: \"s1\"; }; }; };\n";
        if (p < nodes) tables += "  standard " + id + " parent () { PROB: { (); 0.3, 0.7; }; };\n";
    }
    std::string list;
    for (int p = 0; p < parents; ++p) list += (p == 0 ? "P" : ", P") + std::to_string(p);
    return text + "};\nnetwork {\n" + tables + "  standard A parent (" + list + ") { };\n};\n";
}

}  // namespace

namespace {

struct EarlyEndCase {
    std::string extension;
    int cutStatus;     // a file cut inside a block
    int randomStatus;  // random bytes: no network at all
};

void PrintTo(const EarlyEndCase& c, std::ostream* out) { *out << c.extension; }

std::string TextOfFormat(const std::string& extension) {
    if (extension == ".dxp") return KiText(8, 3);
    ZUN_network network;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 12;
    velom_test::BuildRandomNetwork(network, options, 37);
    const TempFile file("", extension);
    EXPECT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    return file.Content();
}

class EarlyEnd : public ::testing::TestWithParam<EarlyEndCase> {};

// Cut at half and at nine tenths, and 3,000 seeded random bytes: the format's read status, a
// message with the line, and (for the cuts) the nodes read before the end kept.
TEST_P(EarlyEnd, FailsNamingTheLine) {
    const EarlyEndCase& c = GetParam();
    const std::string text = TextOfFormat(c.extension);
    ZUN_network whole;
    ASSERT_EQ(whole.ReadFile(TempFile(text, c.extension).Path()), ZUN_OK);
    std::mt19937 generator(20261206u);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise(3000, ' ');
    for (char& b : noise) b = static_cast<char>(byte(generator));
    const struct {
        std::string what, text;
        int status;
    } reads[] = {{"cut at 50%", text.substr(0, text.size() / 2), c.cutStatus},
                 {"cut at 90%", text.substr(0, text.size() * 9 / 10), c.cutStatus},
                 {"random bytes", noise, c.randomStatus}};
    for (const auto& read : reads) {
        SCOPED_TRACE(c.extension + " " + read.what);
        ZUN_network network;
        const int status = network.ReadFile(TempFile(read.text, c.extension).Path());
        EXPECT_EQ(status, read.status) << network.Logger().GetLastErrorMessage();
        EXPECT_TRUE(ExpectCleanLog(network, status, read.text, {read.status})) << "no message names a line";
        if (read.status == c.cutStatus && read.what != "random bytes") {
            EXPECT_GT(network.GetNumberOfNodes(), 0);
            EXPECT_LE(network.GetNumberOfNodes(), whole.GetNumberOfNodes());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TextFormats, EarlyEnd,
                         ::testing::Values(EarlyEndCase{".net", ZUN_SYNTAX_ERROR, ZUN_SYNTAX_ERROR},
                                           EarlyEndCase{".dne", ZUN_SYNTAX_ERROR, ZUN_SYNTAX_ERROR},
                                           EarlyEndCase{".dsc", ZUN_SYNTAX_ERROR, ZUN_OUT_OF_RANGE},
                                           EarlyEndCase{".zun", ZUN_SYNTAX_ERROR, ZUN_SYNTAX_ERROR},
                                           EarlyEndCase{".erg", ZUN_SYNTAX_ERROR, ZUN_SYNTAX_ERROR},
                                           EarlyEndCase{".dxp", ZUN_SYNTAX_ERROR, ZUN_SYNTAX_ERROR}),
                         [](const ::testing::TestParamInfo<EarlyEndCase>& info) {
                             return info.param.extension.substr(1);
                         });

}  // namespace

namespace {

// The text after `anchor` with its first `from` replaced by `to`.
std::string ReplacedAfter(std::string text, const std::string& anchor, const std::string& from, const std::string& to) {
    const size_t at = text.find(from, text.find(anchor));
    EXPECT_NE(at, std::string::npos) << anchor << " " << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A file in the format of P0 .. P39 and A, all binary, where A lists all of P0 .. P39 as parents.
std::string ManyParentsText(const std::string& extension) {
    if (extension == ".dxp") return KiText(kManyParents, kManyParents);
    ZUN_network network;
    for (int p = 0; p < kManyParents; ++p) network.AddNode(ZUN_CPT, ("P" + std::to_string(p)).c_str());
    network.AddNode(ZUN_CPT, "A");
    const TempFile file("", extension);
    EXPECT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    const std::string text = file.Content();
    if (extension == ".net") return ReplacedAfter(text, "potential (A", "|)", ParentList("| ", " ", ")"));
    if (extension == ".dne")
        return ReplacedAfter(text, "node A {", "parents = ();", ParentList("parents = (", ", ", ");"));
    if (extension == ".dsc") return ReplacedAfter(text, "probability (A", ")", ParentList(" | ", ", ", ")"));
    if (extension == ".zun")
        return ReplacedAfter(text, "ID = A;", "PARENTS = ();", ParentList("PARENTS = (", ", ", ");"));
    if (extension == ".xzun")
        return ReplacedAfter(text, "<cpt id=\"A\">", "<probabilities>",
                             ParentList("<parents>", " ", "</parents><probabilities>"));
    return ReplacedAfter(text, "<FOR>A</FOR>", "<TABLE>", ParentList("<GIVEN>", "</GIVEN><GIVEN>", "</GIVEN><TABLE>"));
}

}  // namespace

// A listed parent set whose table would pass 2,147,483,647 entries is refused before any of its
// arcs: A keeps its table of two entries and has no parent; the text formats read on past it.
TEST(DeclaredSizes, ATableTooLargeIsRefusedBeforeAnyArc) {
    // What the text formats say after the line number, before ": its table would exceed ...".
    const std::string quoted = "ERROR: Couldn't add the parents of node (\"A\")";
    const std::string bracketed = "ERROR: Couldn't add the parents of node [A]";
    const std::map<std::string, std::string> refusals = {
        {".net", quoted},      {".dsc", quoted},      {".zun", bracketed},
        {".dxp", bracketed},   {".dne", "Can't create arcs to [A]"}};
    for (const char* extension : {".net", ".dne", ".dsc", ".zun", ".dxp", ".xzun", ".bif"}) {
        SCOPED_TRACE(extension);
        const std::string text = ManyParentsText(extension);
        const bool xml = extension[1] == 'x' || extension[1] == 'b';
        ZUN_network network;
        const int status = network.ReadFile(TempFile(text, extension).Path());
        const Strings messages = Messages(network);
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.front().find("exceed 2147483647 entries"), std::string::npos) << messages.front();
        const int a = network.FindNode("A");
        ASSERT_GE(a, 0);
        EXPECT_EQ(network.GetNode(a)->GetParents().GetSize(), 0);
        EXPECT_EQ(network.GetNode(a)->GetDefinition()->GetDefinition()->GetSize(), 2);
        if (xml) {  // the XML readers stop at their first error, which names the line and column
            EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
            EXPECT_EQ(messages.front().rfind(std::to_string(ZUN_FILE_IO_FAILED) + " Error at ", 0), 0u)
                << messages.front();
        } else {
            EXPECT_EQ(status, ZUN_OK);
            EXPECT_EQ(messages.size(), 1u) << messages.back();
            EXPECT_EQ(messages.front().rfind(std::to_string(ZUN_OUT_OF_MEMORY) + " (line ", 0), 0u) << messages.front();
            EXPECT_EQ(messages.front().substr(messages.front().find(") : ") + 4),
                      refusals.at(extension) + ": its table would exceed 2147483647 entries");
            EXPECT_EQ(network.GetNumberOfNodes(), kManyParents + 1);
        }
    }
}

namespace {

// The own text format: P0, P1, P2 of 130 states each, then A under all three listing `states`
// states; its table would have 130^3 x states entries.
std::string ThreeWideParentsText(int states) {
    const auto list = [](int count) {
        std::string items;
        for (int s = 0; s < count; ++s) items += (s == 0 ? "s" : ", s") + std::to_string(s);
        return items;
    };
    std::string text = "net N\n{\n";
    for (const char* id : {"P0", "P1", "P2", "A"}) {
        const bool child = id[0] == 'A';
        text += std::string(" node ") + id + "\n {\n  TYPE = CPT;\n  HEADER = { ID = " + id + "; NAME = \"" + id +
                "\"; };\n  PARENTS = (" + (child ? "P0, P1, P2" : "") + ");\n  DEFINITION = { NAMESTATES = (" +
                list(child ? states : 130) + "); };\n };\n";
    }
    return text + "};\n";
}

}  // namespace

// A state count read after the parents, or declared ahead of its states, is refused before any
// outcome is made when the table would pass 2,147,483,647 entries or the count the file's bytes;
// the node keeps its two default outcomes and the read goes on.
TEST(DeclaredSizes, StateCountsPastTheTableOrTheFileAreRefused) {
    const std::string ki = "diagnostic network \"n\" kb { }; nodes { standard A { type: discrete [2000000000] = 3D "
                           "{ }; }; };\nnetwork { };\n";
    const struct {
        std::string extension, text, message;
        int tableSize;
    } rows[] = {
        {".dxp", ki,
         "-2 (line 1) : ERROR: '2000000000' : Too many states for a file of " + std::to_string(ki.size()) + " bytes", 2},
        // 130^3 x 1000 entries would pass the limit; 130^3 x 2 = 4,394,000 are what A has.
        {".zun", ThreeWideParentsText(1000),
         "-42 (line 29) : ERROR: Couldn't set the states of node [A]: its table would exceed 2147483647 entries",
         4394000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extension);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(TempFile(row.text, row.extension).Path()), ZUN_OK);
        EXPECT_EQ(Messages(network), Strings{row.message});
        EXPECT_EQ(StatesOf(network, "A").size(), 2u);
        EXPECT_EQ(network.GetNode(network.FindNode("A"))->GetDefinition()->GetDefinition()->GetSize(), row.tableSize);
    }
}

// A file cut right after a complete block, inside the next keyword (Hugin) or after a table
// block's parent list (MSBN), fails with the line where it ends and keeps the nodes read.
TEST(EarlyEnd, CutsAfterACompleteBlockFail) {
    const struct {
        std::string extension, text, message;
        int nodes;
    } rows[] = {
        {".net", "net\n{\n}\nnode A\n{\n states = (\"a\" \"b\");\n}\npo", "(line 8) : ERROR: 'po' : 'potential' expected", 1},
        {".net", "net\n{\n}\nnode A\n{\n states = (\"a\" \"b\");\n}\npotential (A) { data = (0.5 0.5); }\nn",
         "(line 9) : ERROR: 'n' : 'potential' expected", 1},
        {".dsc", "belief network \"n\"\nnode A { type : discrete[2] = { \"a\", \"b\" }; }\n"
                 "node B { type : discrete[2] = { \"a\", \"b\" }; }\nprobability (A | B)",
         "(line 4) : ERROR: End of File : Expecting '{'", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(TempFile(row.text, row.extension).Path()), ZUN_SYNTAX_ERROR);
        EXPECT_EQ(Messages(network), Strings{"-127 " + row.message});
        EXPECT_EQ(network.GetNumberOfNodes(), row.nodes);
    }
    // Every cut of alarm.net inside the first word after a block's closing brace.
    VELOM_REQUIRE_SHARED_DATA();
    const std::string alarm = Slurp(velom_test::SharedDataPath("networks/hugin/alarm.net"));
    int cuts = 0;
    for (size_t end = 1; end < alarm.size(); ++end) {
        size_t word = end;
        while (word > 0 && std::isalpha(static_cast<unsigned char>(alarm[word - 1]))) --word;
        if (word == end || word < 2 || alarm.compare(word - 2, 2, "}\n") != 0) continue;
        ++cuts;
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(TempFile(alarm.substr(0, end), ".net").Path()), ZUN_SYNTAX_ERROR) << end;
        const Strings messages = Messages(network);
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
            return m.rfind("-127 (line ", 0) == 0;
        })) << end;
    }
    EXPECT_GT(cuts, 100);
}

// A NUL byte, which no text holds, is an unrecognised character on its line in every text format:
// the read fails there, also on an endless stream of them (a link to /dev/zero), read by a child
// process so that a read that never stops fails by its alarm.
TEST(EarlyEnd, ANulByteIsRefusedOnItsLine) {
    const std::string zeros = testing::TempDir() + "velom_" + std::to_string(getpid()) + "_zeros";
    for (const char* extension : {".net", ".dne", ".dsc", ".zun", ".erg", ".dxp"}) {
        SCOPED_TRACE(extension);
        std::string text = TextOfFormat(extension);
        const size_t third = text.find('\n', text.find('\n') + 1) + 1;
        text.insert(third, 1, '\0');
        ZUN_network network;
        EXPECT_NE(network.ReadFile(TempFile(text, extension).Path()), ZUN_OK);
        const Strings messages = Messages(network);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "-126 ERROR: Line 3 : UNKNOWN CHARACTER");

        EXPECT_TRUE(velom_test::EndlessStreamIsRefused(zeros + extension, [](const std::string& link) {
            ZUN_network endless;
            return endless.ReadFile(link.c_str()) != ZUN_OK && endless.Logger().GetNumberOfErrors() > 0 &&
                   std::string(endless.Logger().GetErrorMessage(0)) == "ERROR: Line 1 : UNKNOWN CHARACTER";
        }));
    }
}

namespace {

// A chance network whose every quoted text holds what a quoted text cannot hold unescaped: a
// double quote, a backslash (one ends B's name), line ends; the network's name is longer than a line.
const char* const kNetworkName = "my \"net\", whose name runs past the width of one line of the file, \\ ends";

void BuildQuotedTextNetwork(ZUN_network& network) {
    network.Header().SetName(kNetworkName);
    const int a = network.AddNode(ZUN_CPT, "A"), b = network.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(network.AddArc(a, b), ZUN_OK);
    network.GetNode(a)->Header().SetName("say \"hi\" twice");
    network.GetNode(b)->Header().SetName("back\\slash\nend\\");
    ASSERT_EQ(network.GetNode(a)->Header().Properties().SetProperty("P", "a \"b\"\r\nc"), ZUN_OK);
    ASSERT_EQ(network.GetNode(a)->GetDefinition()->SetDefinition(std::vector<double>{0.25, 0.75}), ZUN_OK);
    ASSERT_EQ(network.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{0.1, 0.9, 0.6, 0.4}), ZUN_OK);
}

const struct QuotedTextCase {
    const char* extension;
    const char* networkName;  // read back; null when the format writes none
    const char* nameOfA;
    const char* nameOfB;
    const char* propertyOfA;  // null when the format writes no properties
    Strings notes;            // of the write
} kQuotedTexts[] = {
    // Hugin writes them unescaped: each quote becomes an apostrophe, each backslash a slash, each
    // line end a blank, noted once per text.
    {".net", nullptr, "say 'hi' twice", "back/slash end/", "a 'b'  c",
     {"-30 'say \"hi\" twice' : Name of node 'A' written as 'say 'hi' twice'",
      "-30 'a \"b\"\r\nc' : Property 'P' of node 'A' written as 'a 'b'  c'",
      "-30 'back\\slash\nend\\' : Name of node 'B' written as 'back/slash end/'"}},
    // MSBN escapes the network name as it escapes node names, so both come back as they were.
    {".dsc", kNetworkName, "say \"hi\" twice", "back\\slash\nend\\", nullptr, {}},
};

}  // namespace

TEST(ReadBack, QuotedTextsComeBackOrAreWrittenRepairedAndNoted) {
    for (const QuotedTextCase& c : kQuotedTexts) {
        SCOPED_TRACE(c.extension);
        ZUN_network original;
        BuildQuotedTextNetwork(original);
        Nodes expected = Snapshot(original);
        expected["A"].name = c.nameOfA;
        expected["B"].name = c.nameOfB;
        const TempFile file("", c.extension);
        ASSERT_EQ(original.WriteFile(file.Path()), ZUN_OK);
        EXPECT_EQ(Messages(original), c.notes);
        // The network itself keeps its texts; only the file holds the repaired ones.
        EXPECT_STREQ(original.GetNode(original.FindNode("A"))->GetName(), "say \"hi\" twice");

        ZUN_network back;
        ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
        EXPECT_EQ(Messages(back), Strings()) << file.Content();
        ExpectSameNetwork(expected, Snapshot(back), c.extension);
        if (c.networkName != nullptr) {
            EXPECT_STREQ(back.Header().GetName(), c.networkName);
        }
        if (c.propertyOfA != nullptr) {
            EXPECT_STREQ(back.GetNode(back.FindNode("A"))->Header().Properties().GetPropertyValue(0), c.propertyOfA);
        }
    }
}

namespace {

class ByteOrderMark : public ::testing::TestWithParam<std::string> {};

const std::string kMark = "\xEF\xBB\xBF";

// A UTF-8 byte-order mark before a written file is passed over: the file reads back whole, as
// without it. Only the mark at the very start is: one at the start of the second line is read
// as it stands and refused there, with the same messages and line numbers whether or not the
// file also begins with a mark.
TEST_P(ByteOrderMark, BeforeTheFileIsPassedOverAndNowhereElse) {
    const std::string& extension = GetParam();
    const std::string text = TextOfFormat(extension);
    ZUN_network plain, marked;
    ASSERT_EQ(plain.ReadFile(TempFile(text, extension).Path()), ZUN_OK);
    ASSERT_EQ(Messages(plain), Strings());
    EXPECT_EQ(marked.ReadFile(TempFile(kMark + text, extension).Path()), ZUN_OK);
    EXPECT_EQ(Messages(marked), Strings());
    ExpectSameNetwork(Snapshot(plain), Snapshot(marked), extension);
    EXPECT_GT(marked.GetNumberOfNodes(), 0);

    std::string inside = text;
    inside.insert(inside.find('\n') + 1, kMark);
    ZUN_network once, twice;
    const int status = once.ReadFile(TempFile(inside, extension).Path());
    EXPECT_EQ(twice.ReadFile(TempFile(kMark + inside, extension).Path()), status);
    const Strings messages = Messages(once);
    EXPECT_EQ(Messages(twice), messages);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].rfind("-127 (line 2) : ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(kMark), std::string::npos) << messages[0];
}

INSTANTIATE_TEST_SUITE_P(TextFormats, ByteOrderMark, ::testing::Values(".net", ".dne", ".zun", ".erg", ".dxp", ".dsc"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param.substr(1); });

}  // namespace

namespace {

// Every text that the formats escape and continue over lines must come back byte for byte: the
// network's name, each node's name and its comment, which .dsc does not keep, and in .zun the
// texts of its states, written as lists (a state's description and its fix).
const struct ContinuedFormat {
    const char* extension;
    bool keepsComments;
    bool keepsStateTexts;
} kContinuedFormats[] = {{".zun", true, true}, {".dne", true, false}, {".dsc", false, false}};

// A seeded random text of letters, blanks and runs of blanks, double quotes, backslashes, tabs,
// line feeds, CR LF and "é", up to 300 bytes.
std::string RandomText(std::mt19937& random) {
    static const char* const kPieces[] = {"a", "b", "Z", "q", " ", "  ", "    ", "\"", "\\", "\t", "\n", "\r\n",
                                          "\xc3\xa9"};
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(kPieces)) - 1);
    const size_t length = std::uniform_int_distribution<size_t>(1, 300)(random);
    std::string text;
    while (text.size() < length) {
        // Letters more often than the rest, so that words run past the line too.
        const int drawn = piece(random);
        text += drawn < 4 || random() % 3 == 0 ? kPieces[drawn] : kPieces[random() % 4];
    }
    return text;
}

// The texts of one file: the network's name, then a name and a comment for each of three nodes;
// the comment is also the description of the node's first state, and the name the fix of its
// second, the first item of their lists.
std::vector<std::string> WrittenAndReadBack(const std::vector<std::string>& texts, const ContinuedFormat& format,
                                            std::string& file) {
    ZUN_network original;
    original.Header().SetName(texts[0].c_str());
    for (int k = 0; k < 3; ++k) {
        const int node = original.AddNode(ZUN_CPT, ("N" + std::to_string(k)).c_str());
        original.GetNode(node)->Header().SetName(texts[1 + 2 * k].c_str());
        original.GetNode(node)->Header().SetComment(texts[2 + 2 * k].c_str());
        auto& states = static_cast<ZUN_discDef&>(*original.GetNode(node)->GetDefinition());
        states.SetOutcomeDescription(0, texts[2 + 2 * k].c_str());
        states.SetOutcomeFix(1, texts[1 + 2 * k].c_str());
    }
    const TempFile temp("", format.extension);
    EXPECT_EQ(original.WriteFile(temp.Path()), ZUN_OK) << original.Logger().GetLastErrorMessage();
    file = temp.Content();
    ZUN_network back;
    std::vector<std::string> read;
    if (back.ReadFile(temp.Path()) != ZUN_OK || back.GetNumberOfNodes() != 3) return read;
    const auto text = [](const char* t) { return std::string(t == nullptr ? "" : t); };
    read.push_back(text(back.Header().GetName()));
    for (int k = 0; k < 3; ++k) {
        const ZUN_node* node = back.GetNode(back.FindNode(("N" + std::to_string(k)).c_str()));
        if (node == nullptr) return {};
        const auto& states = static_cast<const ZUN_discDef&>(*node->GetDefinition());
        // A state text that did not come back stands in for the text it shares.
        const bool statesKept = !format.keepsStateTexts || (text(states.GetOutcomeDescription(0)) == texts[2 + 2 * k] &&
                                                            text(states.GetOutcomeFix(1)) == texts[1 + 2 * k]);
        read.push_back(statesKept ? text(node->GetName()) : "state texts " + text(states.GetOutcomeDescription(0)) +
                                                                " / " + text(states.GetOutcomeFix(1)));
        read.push_back(format.keepsComments ? text(node->Header().GetComment()) : texts[2 + 2 * k]);
    }
    return read;
}

}  // namespace

// Texts broken over lines with the continuation prefix read back as written: a break never falls
// inside an escape sequence, nor before a blank of the text, which the reader takes for the
// continued line's indentation. The rows are the smallest texts that once came back changed or
// stopped the read; then seeded random texts.
TEST(ReadBack, TextsContinuedOverLinesComeBackAsWritten) {
    const std::string path = "C:\\Users\\someone\\Documents\\networks\\clinic\\chest\\asia\\cases\\asia.txt";
    const std::vector<std::string> rows = {
        std::string(66, 'a') + "\"",  // once split between the backslash and the quote
        std::string(67, 'a') + "\n",  // once split between the backslash and the n
        std::string(68, 'a') + " ",   // the blank once began the continued line
        std::string(60, 'a') + "        " + std::string(20, 'b'),  // a run of blanks at the break
        path,                                                     // once came back with blanks inside
        std::string(64, 'a') + "\\\\\\\\\\" + std::string(10, 'b'),
        std::string(150, ' '),
    };
    for (const ContinuedFormat& format : kContinuedFormats) {
        for (size_t r = 0; r < rows.size(); ++r) {
            // Each row as the network's name, as a name and as a comment, after shorter and longer
            // words so that it starts at several columns.
            std::vector<std::string> texts(7, rows[r]);
            texts[3] = "x " + rows[r];
            texts[4] = "xyz " + rows[r];
            std::string file;
            EXPECT_EQ(WrittenAndReadBack(texts, format, file), texts) << format.extension << " row " << r << "\n"
                                                                    << file;
        }
    }
    std::mt19937 random(20261207);
    for (const ContinuedFormat& format : kContinuedFormats) {
        int checked = 0;
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<std::string> texts;
            for (int k = 0; k < 7; ++k) texts.push_back(RandomText(random));
            std::string file;
            const std::vector<std::string> read = WrittenAndReadBack(texts, format, file);
            ASSERT_EQ(read, texts) << format.extension << " trial " << trial << "\n" << file;
            checked += format.keepsComments ? 7 : 4;
        }
        RecordProperty(std::string("texts_") + (format.extension + 1), checked);
    }
}
