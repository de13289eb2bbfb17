// XMLBIF 0.3: the public files (bnlearn's too) as their content says, read and after a write and
// read back, and the reader's and writer's edge cases.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/xml/xml_test_support.h"
#include "support/random_networks.h"
#include "support/shared_data.h"

namespace {

using namespace xml_test;
using formats_test::Slurp;
using formats_test::TempFile;

// An independent reading of an XMLBIF text: tags found by plain search.
std::string Decode(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, c] : entities)
        for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at) text.replace(at, strlen(entity), c);
    return text;
}

std::string Trim(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// The texts of every <tag>...</tag> inside text, in order.
Strings Elements(const std::string& text, const std::string& tag) {
    Strings out;
    const std::string open = "<" + tag, close = "</" + tag + ">";
    for (size_t at = 0; (at = text.find(open, at)) != std::string::npos;) {
        const size_t after = at + open.size();
        if (text[after] != '>' && text[after] != ' ') {
            at = after;
            continue;
        }
        const size_t start = text.find('>', after) + 1;
        const size_t end = text.find(close, start);
        out.push_back(text.substr(start, end - start));
        at = end + close.size();
    }
    return out;
}

struct BifDefinition {
    std::string node;
    Strings parents;
    std::vector<double> table;
};

struct BifText {
    std::map<std::string, Strings> outcomes;  // by variable name
    std::vector<BifDefinition> definitions;
};

BifText ReadIndependently(std::string text) {
    for (size_t at; (at = text.find("<!--")) != std::string::npos;) text.erase(at, text.find("-->", at) + 3 - at);
    BifText out;
    for (const std::string& variable : Elements(text, "VARIABLE")) {
        Strings& outcomes = out.outcomes[Decode(Trim(Elements(variable, "NAME").at(0)))];
        for (const std::string& o : Elements(variable, "OUTCOME")) outcomes.push_back(Decode(Trim(o)));
    }
    for (const std::string& definition : Elements(text, "DEFINITION")) {
        BifDefinition d;
        d.node = Decode(Trim(Elements(definition, "FOR").at(0)));
        for (const std::string& given : Elements(definition, "GIVEN")) d.parents.push_back(Decode(Trim(given)));
        const std::string numbers = Elements(definition, "TABLE").at(0);
        const char* at = numbers.c_str();
        for (char* end = nullptr;; at = end) {
            const double value = std::strtod(at, &end);
            if (end == at) break;
            d.table.push_back(value);
        }
        out.definitions.push_back(d);
    }
    return out;
}

enum Outcome { kRead, kReadWithoutName, kDecision, kNoVariable };

// What a public file must give, by its text: a decision variable is refused, a
// file without VARIABLE fails on it, and one whose NETWORK has no NAME of its
// own reads with a warning. Blanks before the declaration (water_agrum.xml),
// which expat alone refuses, are read over.
Outcome OutcomeOfText(std::string text) {
    for (size_t at; (at = text.find("<!--")) != std::string::npos;) text.erase(at, text.find("-->", at) + 3 - at);
    if (text.find("TYPE=\"decision\"") != std::string::npos) return kDecision;
    if (text.find("<VARIABLE") == std::string::npos) return kNoVariable;
    text.erase(0, text.find("<NETWORK"));
    for (const std::string tag : {"VARIABLE", "DEFINITION", "PROBABILITY"})
        for (size_t at; (at = text.find("<" + tag)) != std::string::npos;)
            text.erase(at, text.find("</" + tag + ">", at) + tag.size() + 3 - at);
    return text.find("<NAME>") == std::string::npos ? kReadWithoutName : kRead;
}

// The plain repair: a first byte that is not a letter becomes 'x', later
// bytes that are not letters, digits or '_' become '_'.
std::string ReplacedId(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || std::isalpha(c)) continue;
        if (i == 0) text[i] = 'x';
        else if (!std::isdigit(c) && c != '_') text[i] = '_';
    }
    return text;
}

// The other repair, where the plain one would give a node equal ids: an 'x' before a first byte
// that is not a letter, '_' for other bytes that are not letters, digits or '_'.
std::string HuginId(std::string text) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (char& c : text)
        if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && static_cast<unsigned char>(c) < 0x80)
            c = '_';
    if (text.empty() || (!letter(text[0]) && static_cast<unsigned char>(text[0]) < 0x80)) text.insert(0, "x");
    return text;
}

// The nodes, outcome ids, parents and tables (to `relative`) that the independent reading gives.
void ExpectContent(ZUN_network& network, const BifText& expected, double relative) {
    EXPECT_EQ(network.GetNumberOfNodes(), static_cast<int>(expected.outcomes.size()));
    for (const auto& [name, texts] : expected.outcomes) {
        const int h = FindByName(network, name);
        ASSERT_GE(h, 0) << name;
        // The plain repair where it gives the node distinct ids, else the other one; an id an
        // earlier outcome has then gets the outcome's index appended.
        Strings plain, other;
        for (const std::string& text : texts) plain.push_back(ReplacedId(text));
        for (const std::string& text : texts) other.push_back(HuginId(text));
        const bool distinct = std::set<std::string>(plain.begin(), plain.end()).size() == plain.size();
        Strings& ids = distinct ? plain : other;
        std::set<std::string> taken;
        for (size_t i = 0; i < ids.size(); ++i)
            if (!taken.insert(ids[i]).second) taken.insert(ids[i] += std::to_string(i));
        EXPECT_EQ(OutcomeIds(network, h), ids) << name;
    }
    for (const BifDefinition& d : expected.definitions) {
        const int h = FindByName(network, d.node);
        ASSERT_GE(h, 0) << d.node;
        EXPECT_EQ(xml_test::Parents(network, h, true), d.parents) << d.node;
        const std::vector<double> table = Table(network, h);
        ASSERT_EQ(table.size(), d.table.size()) << d.node;
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_LE(std::fabs(table[i] - d.table[i]), relative * std::fabs(d.table[i]))
                << d.node << " " << i;
    }
}

void ExpectReadAsItsContentSays(const std::string& path, Outcome outcome) {
    const std::string text = Slurp(path);
    const TempFile copy(text, ".bif");
    ZUN_network network;
    const int status = network.ReadFile(copy.Path());
    const Strings log = Messages(network);
    const std::string where = std::string(" while loading ") + copy.Path() + ": ";
    switch (outcome) {
        case kDecision:  // the message's text: XmlbifEdgeCases
            EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
            return;
        case kNoVariable:
            // Only NAME is let off; the file has no VARIABLE either.
            EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
            ASSERT_EQ(log.size(), 2u);
            EXPECT_NE(log[1].find(where + "Required element 'VARIABLE' not present in element 'NETWORK'"),
                      std::string::npos);
            return;
        case kRead:
        case kReadWithoutName:
            break;
    }
    EXPECT_EQ(status, ZUN_OK);
    Strings nameWarnings;
    for (const std::string& message : log)
        if (message.find("Required element") != std::string::npos) nameWarnings.push_back(message);
    EXPECT_EQ(nameWarnings.size(), outcome == kReadWithoutName ? 1u : 0u);
    for (const std::string& message : nameWarnings) {
        EXPECT_EQ(message.rfind("-100 Warning: Required element 'NAME' not present in element 'NETWORK' at ", 0), 0u);
    }
    for (const std::string& message : log) EXPECT_EQ(message.rfind("-100 ", 0), 0u) << message;

    // Structure and tables against the independent reading of the text, then the same of the
    // network written as XMLBIF and read back (its tables to 1e-15 relative).
    const BifText expected = ReadIndependently(text);
    ExpectContent(network, expected, 0.0);
    const TempFile written("", ".bif");
    ASSERT_EQ(network.WriteFile(written.Path()), ZUN_OK);
    ZUN_network back;
    ASSERT_EQ(back.ReadFile(written.Path()), ZUN_OK) << Messages(back).front();
    EXPECT_EQ(Messages(back), Strings());
    ExpectContent(back, expected, 1e-15);
}

// The public files of both folders.
TEST(XmlbifPublicFiles, EachReadsAsItsContentSays) {
    VELOM_REQUIRE_SHARED_DATA();
    std::map<Outcome, int> counts;
    for (const char* folder : {"networks/xmlbif", "networks/xmlbif-bnlearn"}) {
        for (const auto& entry : std::filesystem::directory_iterator(velom_test::SharedDataPath(folder))) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() != ".xml") continue;
            SCOPED_TRACE(file);
            const Outcome outcome = OutcomeOfText(Slurp(entry.path().string()));
            EXPECT_EQ(outcome == kDecision, file.rfind("id_", 0) == 0);
            ++counts[outcome];
            ExpectReadAsItsContentSays(entry.path().string(), outcome);
        }
    }
    EXPECT_EQ(counts, (std::map<Outcome, int>{{kRead, 40}, {kReadWithoutName, 15}, {kDecision, 7}, {kNoVariable, 1}}));
}

std::string Document(const std::string& network, const char* version = "VERSION=\"0.3\"") {
    return std::string("<?xml version=\"1.0\"?>\n<BIF ") + version + ">\n<NETWORK>\n" + network + "</NETWORK>\n</BIF>\n";
}

std::string Variable(const std::string& name, const Strings& outcomes, const std::string& extra = "") {
    std::string out = "<VARIABLE TYPE=\"nature\"><NAME>" + name + "</NAME>";
    for (const std::string& o : outcomes) out += "<OUTCOME>" + o + "</OUTCOME>";
    return out + extra + "</VARIABLE>\n";
}

std::string Definition(const std::string& node, const Strings& parents, const std::string& table) {
    std::string out = "<DEFINITION><FOR>" + node + "</FOR>";
    for (const std::string& p : parents) out += "<GIVEN>" + p + "</GIVEN>";
    return out + "<TABLE>" + table + "</TABLE></DEFINITION>\n";
}

TEST(XmlbifEdgeCases, NamesIdsOutcomesTablesAndMessages) {
    const std::string ab = Variable("a", {"y", "n"}) + Definition("a", {}, "0.5 0.5");
    const struct {
        std::string document;
        int status;
        Strings log;  // without the position prefix "Error at L, C while loading F: " of -103 entries
        Strings ids;  // node ids in handle order
    } rows[] = {
        {Document("<NAME>net work</NAME><PROPERTY>detailed =  two words</PROPERTY>" + ab), 0, {}, {"a"}},
        {Document("<NAME>n</NAME>" + ab, "VERSION=\"0.30\""), 0, {"-100 VERSION expected to be '0.3', got '0.30' instead."}, {"a"}},
        {Document("<NAME>n</NAME><PROPERTY>colour = red</PROPERTY><PROPERTY>empty = </PROPERTY><PROPERTY>none</PROPERTY>" + ab),
         0, {"-100 Skipping network property: colour = red"}, {"a"}},
        {Document("<NAME>n</NAME>" + Variable("2nd", {"y", "n"}) + Variable("my var", {"y", "n"}) +
                  Variable("my-var", {"y", "n"}) + Definition("2nd", {}, "1 0") + Definition("my var", {"2nd"}, "1 0 0 1") +
                  Definition("my-var", {"my var"}, "1 0 0 1")),
         0, {}, {"Node2", "my_var", "Node3"}},
        {Document("<NAME>n</NAME>" + Variable("a", {"y"}) + Definition("a", {}, "1")), -103,
         {"Can't set outcomes for node 'a', error code: -19"}, {"a"}},
        {Document("<NAME>n</NAME>" + Variable("a", {"y", "n"}) + Definition("a", {}, "0.5 0.25 0.25")), -103,
         {"Can't set definition for node 'a', error code: -4"}, {"a"}},
        {Document("<NAME>n</NAME>" + Variable("a", {"y", "n"}) + Definition("a", {}, "0.5 x")), -103,
         {"Invalid definition table element: 'x'"}, {"a"}},
        {Document("<NAME>n</NAME>" + ab + Variable("b", {"y", "n"}) + Definition("b", {"a", "a"}, "1 0 0 1")), -103,
         {"Can't add arc from 'a' to 'b', error code: -2"}, {"a", "b"}},
        {Document("<NAME>n</NAME>" + ab + Definition("c", {}, "1 0")), -103, {"Can't find node 'c'"}, {"a"}},
        {Document("<NAME>n</NAME>" + ab + Variable("b", {"y", "n"}) + Definition("b", {"q"}, "1 0")), -103,
         {"Can't find parent node 'q'"}, {"a", "b"}},
        {Document("<NAME>n</NAME>" + ab + Variable("a", {"y", "n"})), -103, {"Duplicate variable name: 'a'"}, {"a"}},
        {Document("<NAME>n</NAME>" + Variable("", {"y", "n"})), -103, {"Empty variable name is not allowed"}, {}},
        {Document("<NAME>n</NAME><VARIABLE TYPE=\"utility\"><NAME>u</NAME></VARIABLE>"), -103,
         {"Variable type is 'utility', but only 'nature' is currently supported"}, {}},
        {Document("<NAME>n</NAME><NAME>m</NAME>" + ab), -103,
         {"Multiple occurences of 'NAME' not allowed in 'NETWORK'"}, {}},
        // A byte-order mark and white space before the declaration are passed over.
        {"\xEF\xBB\xBF \r\n\t " + Document("<NAME>n</NAME>" + ab), 0, {}, {"a"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        const TempFile file(row.document, ".bif");
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(file.Path()), row.status);
        Strings log;
        for (std::string message : Messages(network)) {
            const size_t colon = message.find(file.Path());
            if (message.rfind("-103 Error at ", 0) == 0 && colon != std::string::npos)
                message = "" + message.substr(colon + std::strlen(file.Path()) + 2);
            log.push_back(message);
        }
        EXPECT_EQ(log, row.log);
        Strings ids;
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) ids.push_back(network.GetNode(h)->GetId());
        EXPECT_EQ(ids, row.ids);
    }

    // Names, comment, outcome ids and whitespace in tables.
    const TempFile file(Document("<NAME>my net</NAME><PROPERTY>detailed =   a = b</PROPERTY>" +
                                 Variable("a", {"1", "0.5", "ok"}) + Variable("b", {"0", "1", "2"}) +
                                 Definition("a", {}, "\n0.25\t0.25 \r\n 0.5 ") + Definition("b", {"a"}, "1 0 0 0 1 0 0 0 1")),
                        ".bif");
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(file.Path()), ZUN_OK);
    EXPECT_STREQ(network.Header().GetName(), "my net");
    EXPECT_STREQ(network.Header().GetId(), "my_net");
    EXPECT_STREQ(network.Header().GetComment(), "a = b");
    EXPECT_EQ(OutcomeIds(network, 0), (Strings{"x", "x_5", "ok"}));
    EXPECT_EQ(OutcomeIds(network, 1), (Strings{"x0", "x1", "x2"}));
    EXPECT_EQ(Table(network, 0), (std::vector<double>{0.25, 0.25, 0.5}));
    // No positions: laid out in a grid, so the two centres differ.
    const ZUN_visualAttributes &first = network.GetNode(0)->Header().ScreenAttributes(),
                               &second = network.GetNode(1)->Header().ScreenAttributes();
    EXPECT_TRUE(first.centerX != second.centerX || first.centerY != second.centerY);
    // One node keeps its place; given positions are kept, truncated toward zero.
    const TempFile single(Document("<NAME>n</NAME>" + Variable("a", {"y", "n"}, "<PROPERTY>position = (-7.9,3)</PROPERTY>") +
                                   Definition("a", {}, "1 0")),
                          ".bif");
    ASSERT_EQ(network.ReadFile(single.Path()), ZUN_OK);
    EXPECT_EQ(network.GetNode(0)->Header().ScreenAttributes().centerX, -7);
    EXPECT_EQ(network.GetNode(0)->Header().ScreenAttributes().centerY, 3);
}

// Written as XMLBIF and read back: the same names, outcome count, parents (by name) and tables (the
// writer's 16 digits, to 1e-15 relative), and the messages of the read.
void ExpectBifRoundTrip(ZUN_network& original, ZUN_network& back) {
    const TempFile written("", ".bif");
    ASSERT_EQ(original.WriteFile(written.Path()), ZUN_OK);
    ASSERT_EQ(back.ReadFile(written.Path()), ZUN_OK) << Messages(back).back();
    EXPECT_EQ(Messages(back), Strings());
    EXPECT_STREQ(back.Header().GetName(), original.Header().GetName());
    ASSERT_EQ(back.GetNumberOfNodes(), original.GetNumberOfNodes());
    for (int h = original.GetFirstNode(); h >= 0; h = original.GetNextNode(h)) {
        const std::string name = original.GetNode(h)->GetName();
        SCOPED_TRACE(name);
        const int copy = FindByName(back, name);
        ASSERT_GE(copy, 0);
        EXPECT_EQ(back.GetNode(copy)->GetDefinition()->GetNumberOfOutcomes(),
                  original.GetNode(h)->GetDefinition()->GetNumberOfOutcomes());
        EXPECT_EQ(xml_test::Parents(back, copy, true), xml_test::Parents(original, h, true));
        const std::vector<double> expected = Table(original, h), table = Table(back, copy);
        ASSERT_EQ(table.size(), expected.size());
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_LE(std::fabs(table[i] - expected[i]), 1e-15 * std::fabs(expected[i])) << i;
    }
}

// A network whose name gives the id of one of its nodes: the node keeps that id, and the network
// gets it too once the nodes are read. A node named as an emptied network keeps its id as well, as
// the network has no id while it is read.
TEST(XmlbifRoundTrip, NetworksNamedAsOneOfTheirNodes) {
    const struct {
        const char* network;
        Strings nodes;     // ids and names; each node a child of the one before
        Strings ids;       // read back, in handle order
        const char* id;    // of the network read back
    } rows[] = {
        {"asia", {"asia", "tub"}, {"asia", "tub"}, "asia"},
        {"tub", {"asia", "tub", "either"}, {"asia", "tub", "either"}, "tub"},
        {"my net", {"my_net", "b"}, {"my_net", "b"}, "my_net"},
        {"N", {"a", "Unnamed"}, {"a", "Unnamed"}, "N"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.network);
        ZUN_network original;
        ASSERT_EQ(original.Header().SetId("Written"), ZUN_OK);  // not written: XMLBIF keeps the name only
        original.Header().SetName(row.network);
        velom_test::AddBinaryChain(original, row.nodes);
        ZUN_network back;
        ExpectBifRoundTrip(original, back);
        if (HasFatalFailure()) return;
        Strings ids;
        for (int h = back.GetFirstNode(); h >= 0; h = back.GetNextNode(h)) ids.push_back(back.GetNode(h)->GetId());
        EXPECT_EQ(ids, row.ids);
        EXPECT_STREQ(back.Header().GetId(), row.id);
    }
}

// The shared asia network of the MSBN format, named asia like its first node.
TEST(XmlbifRoundTrip, MsbnAsiaReadsBack) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network asia;
    ASSERT_EQ(asia.ReadFile(velom_test::SharedDataPath("networks/msbn/asia.dsc").c_str()), ZUN_OK);
    ASSERT_STREQ(asia.Header().GetName(), "asia");
    ASSERT_GE(asia.FindNode("asia"), 0);
    ZUN_network back;
    ExpectBifRoundTrip(asia, back);
    if (HasFatalFailure()) return;
    EXPECT_EQ(back.GetNumberOfNodes(), 8);
    const int node = FindByName(back, "asia");
    ASSERT_GE(node, 0);
    EXPECT_STREQ(back.GetNode(node)->GetId(), "asia");
}

TEST(XmlbifWriter, LayoutRefusalsAndUnopenablePaths) {
    ZUN_network network;
    ASSERT_GE(network.AddNode(ZUN_CPT, "a"), 0);
    ASSERT_GE(network.AddNode(ZUN_CPT, "b"), 0);
    ASSERT_EQ(network.AddArc(0, 1), ZUN_OK);
    network.GetNode(1)->Header().SetName("B <1>");
    network.GetNode(0)->Header().ScreenAttributes().centerX = 12;
    network.GetNode(0)->Header().ScreenAttributes().centerY = -4;
    network.Header().SetName("N");
    network.Header().SetComment("line one\nline two");
    const TempFile file("", ".bif");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    EXPECT_EQ(file.Content(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<BIF VERSION=\"0.3\">\n"
              "\t<NETWORK>\n"
              "\t\t<NAME>N</NAME>\n"
              "\t\t<PROPERTY>detailed = line one.line two</PROPERTY>\n"
              "\t\t<VARIABLE TYPE=\"nature\">\n"
              "\t\t\t<NAME>a</NAME>\n"
              "\t\t\t<OUTCOME>State0</OUTCOME>\n"
              "\t\t\t<OUTCOME>State1</OUTCOME>\n"
              "\t\t\t<PROPERTY>position = (12, -4)</PROPERTY>\n"
              "\t\t</VARIABLE>\n"
              "\t\t<VARIABLE TYPE=\"nature\">\n"
              "\t\t\t<NAME>B &lt;1&gt;</NAME>\n"
              "\t\t\t<OUTCOME>State0</OUTCOME>\n"
              "\t\t\t<OUTCOME>State1</OUTCOME>\n"
              "\t\t\t<PROPERTY>position = (0, 0)</PROPERTY>\n"
              "\t\t</VARIABLE>\n"
              "\t\t<DEFINITION>\n"
              "\t\t\t<FOR>a</FOR>\n"
              "\t\t\t<TABLE>0.5 0.5</TABLE>\n"
              "\t\t</DEFINITION>\n"
              "\t\t<DEFINITION>\n"
              "\t\t\t<FOR>B &lt;1&gt;</FOR>\n"
              "\t\t\t<GIVEN>a</GIVEN>\n"
              "\t\t\t<TABLE>0.5 0.5 0.5 0.5</TABLE>\n"
              "\t\t</DEFINITION>\n"
              "\t</NETWORK>\n"
              "</BIF>\n");
    EXPECT_EQ(Messages(network), Strings());
    EXPECT_EQ(network.WriteFile("/nonexistent/folder/x.bif"), ZUN_FILE_WRITE_ERROR);
    // Of the kinds beside the CPT, only the truth table is written (the refused kinds are listed
    // after it, so no file is left).
    for (const int type : {ZUN_TRUTHTABLE, ZUN_LIST, ZUN_TABLE, ZUN_NOISY_MAX, ZUN_CAST, ZUN_DEMORGAN}) {
        SCOPED_TRACE(type);
        ZUN_network other;
        ASSERT_GE(other.AddNode(ZUN_CPT, "a"), 0);
        ASSERT_GE(other.AddNode(type, "b"), 0);
        const std::string path = (std::filesystem::temp_directory_path() / "velom_xmlbif_refused.bif").string();
        std::remove(path.c_str());
        const bool written = type == ZUN_TRUTHTABLE;
        EXPECT_EQ(other.WriteFile(path.c_str()), written ? ZUN_OK : ZUN_WRONG_NODE_TYPE);
        const Strings refused = {"-51 Only CPT and Truthtable nodes are supported in XMLBIF files."};
        EXPECT_EQ(Messages(other), written ? Strings() : refused);
        EXPECT_EQ(std::filesystem::exists(path), written);
    }
}

// A node whose name would not read back as its own is refused before the file is opened: an
// empty name, or one the reader meets again (compared as it reads it back), in the reader's order.
TEST(XmlbifWriter, NamesThatWouldNotReadBackAreRefused) {
    const std::string rule = ", and XMLBIF names nodes by their names";
    const struct {
        std::vector<const char*> names;  // of the nodes A, B, C, ... in handle order; null: none
        std::string refusal;
    } rows[] = {
        {{"Same name", "Same name"}, "Nodes 'A' and 'B' are both named 'Same name'" + rule},
        {{"a", ""}, "Node 'B' has an empty name" + rule},
        {{nullptr, "b"}, "Node 'A' has an empty name" + rule},
        {{"a", "S", "b", "S", "S"}, "Nodes 'B', 'D' and 'E' are all named 'S'" + rule},
        // Control characters are written as ".".
        {{"a\tb", "a\nb"}, "Nodes 'A' and 'B' have names that are both written 'a.b'" + rule},
        // The empty name of B is met before the second X.
        {{"X", "", "X"}, "Node 'B' has an empty name" + rule},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refusal);
        ZUN_network network;
        for (size_t i = 0; i < row.names.size(); ++i) {
            const std::string id(1, static_cast<char>('A' + i));
            const int h = network.AddNode(ZUN_CPT, id.c_str());
            ASSERT_GE(h, 0);
            network.GetNode(h)->Header().SetName(row.names[i]);
        }
        formats_test::ExpectWriteRefused(network, ".bif", {"-2 " + row.refusal});
    }
}

}  // namespace
