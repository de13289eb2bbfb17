// Ids that read back in every format: seeded networks whose node and outcome ids are long or
// non-ASCII, after the setters refused the ids no format could carry (bytes that are not UTF-8,
// U+FFFE, repeated outcome ids), and networks read from files with state names and ids that had to
// be repaired, are written in every format that holds their node kinds, read back and compared.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/text/format_checks.h"
#include "network/submodels.h"
#include "support/random_kinds.h"
#include "support/random_networks.h"

using namespace formats_test;

namespace {

// What a format keeps of the network's id: the id itself, an id made from the network's name, or
// nothing (the network read back has the id of an emptied network).
enum class NetworkIdKept { kId, kFromName, kNothing };

// What each writable format cannot hold, once for all cases below: the kinds it has no form for
// (a network holding one is not written to it), the kinds it gives back as others, the network's
// id and the submodels.
struct FormatLimits {
    const char* extension;
    bool decisionsAndUtilities;
    bool noisyMax;
    std::map<int, int> typeAfter;
    NetworkIdKept networkId;
    bool submodels;
};

const FormatLimits kFormats[] = {
    {".xzun", true, true, {}, NetworkIdKept::kId, true},
    {".zun", true, true, {}, NetworkIdKept::kId, true},
    {".net", true, true, {{ZUN_TRUTHTABLE, ZUN_CPT}, {ZUN_NOISY_MAX, ZUN_CPT}}, NetworkIdKept::kNothing, false},
    {".dsc", true, true, {{ZUN_TRUTHTABLE, ZUN_CPT}, {ZUN_NOISY_MAX, ZUN_CPT}}, NetworkIdKept::kNothing, false},
    {".dne", true, true, {{ZUN_NOISY_MAX, ZUN_CPT}}, NetworkIdKept::kId, false},
    {".erg", false, false, {{ZUN_TRUTHTABLE, ZUN_CPT}}, NetworkIdKept::kNothing, false},
    // XMLBIF names variables and the network by their names
    {".bif", false, false, {{ZUN_TRUTHTABLE, ZUN_CPT}}, NetworkIdKept::kFromName, false},
};

bool Holds(const FormatLimits& format, const Nodes& nodes) {
    for (const auto& [id, shot] : nodes) {
        if ((shot.type == ZUN_LIST || shot.type == ZUN_TABLE) && !format.decisionsAndUtilities) return false;
        if (shot.type == ZUN_NOISY_MAX && !format.noisyMax) return false;
    }
    return true;
}

// What a test checks of a network read back beyond its nodes.
using ReadBackCheck = std::function<void(const FormatLimits&, ZUN_network& back)>;

// Writes the network in every format that holds its kinds, reads each file back and compares it
// with the network: ids, names, kinds as the format gives them back, states, parents, tables to
// what eight decimals keep, positions, and what `check` checks. The read-back logs nothing.
// Returns how many formats took it.
int ExpectReadBackInEveryFormat(ZUN_network& network, const std::string& what, const ReadBackCheck& check = {}) {
    const Nodes built = Snapshot(network);
    int formats = 0;
    for (const FormatLimits& format : kFormats) {
        if (!Holds(format, built)) continue;
        SCOPED_TRACE(what + " in " + format.extension);
        Nodes expected = built;
        for (auto& [id, shot] : expected)
            if (const auto after = format.typeAfter.find(shot.type); after != format.typeAfter.end())
                shot.type = after->second;
        const TempFile file("", format.extension);
        EXPECT_EQ(network.WriteFile(file.Path()), ZUN_OK) << network.Logger().GetLastErrorMessage();
        ZUN_network back;
        EXPECT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
        EXPECT_EQ(Messages(back), Strings());
        ExpectSameNetwork(expected, Snapshot(back), format.extension);
        if (check) check(format, back);
        ++formats;
    }
    return formats;
}

// Seeded ids: ASCII, accented, CJK and astral characters, and now and then a long one.
std::string HostileId(velom_test::OracleRandom& random, const std::string& tail) {
    static const char* const pieces[] = {"a", "Z_", "\xc3\xa9", "\xc3\x9f", "\xe4\xb8\xad", "\xe2\x82\xac",
                                         "\xf0\x9f\x98\x80", "\xd0\x96", "_9", "\xef\xbf\xbd"};
    std::string id = random.Chance(0.5) ? "\xce\xbb" : "q";
    const int length = random.Chance(0.15) ? random.Between(200, 1500) : random.Between(1, 6);
    for (int i = 0; i < length; ++i) id += pieces[random.Index(10)];
    return id + tail;
}

// Ids no format could carry, each refused by the setters with the node left as it was.
void ExpectRefusedIds(ZUN_network& network, int handle) {
    ZUN_node& node = *network.GetNode(handle);
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (definition.GetType() == ZUN_TABLE) return;  // a utility has no outcomes
    const std::string id = node.GetId();
    const Strings states = StatesOf(network, id.c_str());
    const std::string taken = states[0];
    const char* const notUtf8[] = {"a\xff", "\xc3", "b\xc3(", "c\xed\xa0\x80", "d\xef\xbf\xbe", "e\xef\xbf\xbf",
                                   "\xc0\xaf"};
    for (const char* bad : notUtf8) {
        EXPECT_EQ(node.Header().SetId(bad), ZUN_ILLEGAL_IDENTIFIER) << bad;
        EXPECT_EQ(definition.RenameOutcome(0, bad), ZUN_OUT_OF_RANGE) << bad;
    }
    ZUN_stringArray twice;
    std::vector<std::string> twiceVector;
    ZUN_idArray twiceIds;
    for (size_t k = 0; k < states.size(); ++k) {
        const std::string state = k + 1 == states.size() ? taken : states[k];
        twice.Add(state.c_str());
        twiceVector.push_back(state);
        twiceIds.Add(state.c_str());
    }
    EXPECT_EQ(definition.RenameOutcomes(twice), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(definition.RenameOutcomes(twiceVector), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(definition.SetNumberOfOutcomes(twiceIds), ZUN_OUT_OF_RANGE);
    // Two names that differ only where neither is an identifier repair to one id: refused too.
    twiceVector.front() = "0-3 days", twiceVector.back() = "0-3_days";
    EXPECT_EQ(definition.RenameOutcomes(twiceVector), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(node.GetId(), id);
    EXPECT_EQ(StatesOf(network, id.c_str()), states);
}

// A node with hostile ids everywhere, its name its id (XMLBIF writes names, not ids) and a
// position of its own (XMLBIF lays out nodes that share one).
void MakeIdsHostile(ZUN_network& network, std::uint64_t seed) {
    velom_test::OracleRandom random(seed);
    int index = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h), ++index) {
        ExpectRefusedIds(network, h);
        ZUN_node& node = *network.GetNode(h);
        const std::string id = HostileId(random, std::to_string(index));
        ASSERT_EQ(node.Header().SetId(id.c_str()), ZUN_OK) << id;
        node.Header().SetName(id.c_str());
        node.Header().ScreenAttributes().centerX = 40 * index;
        node.Header().ScreenAttributes().centerY = 30 * index + 15;
        ZUN_nodeDef& definition = *node.GetDefinition();
        if (definition.GetType() == ZUN_TABLE) continue;
        // Now and then names that are no identifiers, which the renaming repairs in place.
        const bool repairable = random.Chance(0.3);
        std::vector<std::string> outcomes;
        Strings repaired;
        for (int k = 0; k < definition.GetNumberOfOutcomes(); ++k) {
            outcomes.push_back(repairable ? std::to_string(k) + "-" + HostileId(random, " d.") : HostileId(random, ""));
            outcomes.back() += "_" + std::to_string(k);
            repaired.push_back(outcomes.back());
            repaired.back()[0] = 'x';
            for (char& c : repaired.back())
                if (c == '-' || c == ' ' || c == '.') c = '_';
        }
        ASSERT_EQ(definition.RenameOutcomes(outcomes), ZUN_OK);
        EXPECT_EQ(StatesOf(network, id.c_str()), repairable ? repaired : Strings(outcomes.begin(), outcomes.end()));
    }
}

}  // namespace

TEST(IdsReadBack, HostileIdsComeBackFromEveryFormatThatHoldsTheirKinds) {
    const std::vector<int> kindSets[] = {{ZUN_CPT, ZUN_TRUTHTABLE},
                                         {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_LIST, ZUN_TABLE}};
    int written = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (const std::vector<int>& kinds : kindSets) {
            ZUN_network network;
            velom_test::RandomNetworkOptions options;
            options.nodeCount = 3 + static_cast<int>(seed % 5);
            options.maxStates = 2 + static_cast<int>(seed % 3);
            velom_test::BuildRandomNetwork(network, options, seed);
            velom_test::ApplyRandomKinds(network, kinds, seed * 104729u);
            MakeIdsHostile(network, seed);
            if (HasFailure()) return;
            written += ExpectReadBackInEveryFormat(network, "seed " + std::to_string(seed) + " kinds " +
                                                                std::to_string(kinds.size()));
        }
    }
    EXPECT_GE(written, 12 * (7 + 5));
}

namespace {

// A name made an identifier by the readers' rule, written apart from the engine: each byte that is
// not part of a UTF-8 character other than U+FFFE and U+FFFF becomes '_'; then an 'x' before a first
// character that is no letter, and '_' for every other ASCII character that is no letter or digit.
std::string IdByTheRule(const std::string& name) {
    std::string text;
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        const size_t length = b < 0x80                ? 1
                              : b >= 0xC2 && b < 0xE0 ? 2
                              : b >= 0xE0 && b < 0xF0 ? 3
                              : b >= 0xF0 && b < 0xF5 ? 4
                                                      : 0;
        bool whole = length > 0 && i + length <= name.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        // The sequences this file uses are all shortest forms outside the surrogates.
        if (whole && name.compare(i, length, "\xef\xbf\xbe") != 0 && name.compare(i, length, "\xef\xbf\xbf") != 0) {
            text += name.substr(i, length);
            i += length;
        } else {
            text += '_';
            i += 1;
        }
    }
    const auto first = static_cast<unsigned char>(text[0]);
    std::string id = std::isalpha(first) || first >= 0x80 ? "" : "x";
    for (const char c : text)
        id += static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
}

struct RepairCase {
    const char* extension;
    std::string text;
    std::map<std::string, Strings> states;  // by node id, as the reader must make them
    Strings notes;                          // the log after the line prefix
    int arcs;                               // found by the repaired references
};

// Files whose node ids hold bytes that are not UTF-8 and whose state names are no identifiers.
const std::vector<RepairCase>& RepairCases() {
    static const std::vector<RepairCase> cases = {
        {".dsc",
         "belief network \"R\"\nnode d\xff" "1 { type : discrete [ 4 ] = { \"0-3_days\", \"4-10 days\", \"x0_3_days\", "
         "\"\xc3\xa9t\xc3\xa9\" }; position : (10, 20); }\n"
         "node B { type : discrete [ 2 ] = { \"w\xe9\", \"w\xef\xbf\xbe\" }; position : (50, 60); }\n"
         "probability ( d\xff" "1 ) { 0.1, 0.2, 0.3, 0.4; }\nprobability ( B | d\xff" "1 ) { (0) : 0.5, 0.5; "
         "(1) : 0.25, 0.75; (2) : 1, 0; (3) : 0.125, 0.875; }\n",
         {{"d_1", {"x0_3_days", "x4_10_days", "x0_3_days1", "\xc3\xa9t\xc3\xa9"}}, {"B", {"w_", "w___"}}},
         {"'d\xff" "1' : Identifier not UTF-8, read as 'd_1'", "'0-3_days' : State read as 'x0_3_days'",
          "'4-10 days' : State read as 'x4_10_days'", "'x0_3_days' : State read as 'x0_3_days1'",
          "'w\xe9' : State read as 'w_'", "'w\xef\xbf\xbe' : State read as 'w___'"},
         1},
        {".net",
         "net\n{\n}\nnode h\xc3\n{\n    states = (\"a\xff\" \"a\xfe\" \"ok\");\n    position = (5 5);\n}\n"
         "node k\n{\n    states = (\"s\" \"t\");\n    position = (9 9);\n}\n"
         "potential (h\xc3 |)\n{\n    data = (0.2 0.3 0.5);\n}\npotential (k | h\xc3)\n{\n"
         "    data = ((0.5 0.5) (0.1 0.9) (1 0));\n}\n",
         {{"h_", {"a_", "a_1", "ok"}}, {"k", {"s", "t"}}},
         {"'h\xc3' : Identifier not UTF-8, read as 'h_'", "'a\xff' : State not UTF-8, read as 'a_'",
          "'a\xfe' : State not UTF-8, read as 'a_1'"},
         1},
        {".zun",
         "net n\xfe\n{\n HEADER = { ID = n\xfe; NAME = \"N\"; };\n node z\xe2\x82\n  {\n   TYPE = CPT;\n"
         "   HEADER = { ID = z\xe2\x82; NAME = \"Z\"; };\n   PARENTS = ();\n"
         "   DEFINITION = { NAMESTATES = (s\xc0, t); PROBABILITIES = (0.25, 0.75); };\n  };\n};\n",
         {{"z__", {"s_", "t"}}},
         {"'n\xfe' : Identifier not UTF-8, read as 'n_'", "'z\xe2\x82' : Identifier not UTF-8, read as 'z__'",
          "'s\xc0' : Identifier not UTF-8, read as 's_'"},
         0},
        {".dxp",
         "diagnostic network \"Kb\"\nkb { NOTES: \"k\"; };\nnodes {\n"
         "  standard \"k\xff\" { type: discrete [2] = 3D { standard s0 { NAME: \"s0\"; }; standard s1 { NAME: \"s1\"; }; }; };\n"
         "  standard m { type: discrete [2] = 3D { standard u { NAME: \"u\"; }; standard v { NAME: \"v\"; }; }; };\n"
         "};\nnetwork {\n  standard \"k\xff\" parent () { PROB: { (); 0.3, 0.7; }; };\n"
         "  standard m parent (\"k\xff\") { PROB: { (0); 0.5, 0.5; (1); 0.75, 0.25; }; };\n};\n",
         {{"k_", {"s0", "s1"}}, {"m", {"u", "v"}}},
         {"'k\xff' : Identifier not UTF-8, read as 'k_'"},
         1},
    };
    return cases;
}

}  // namespace

// The readers' repairs by the rule, each noted once with both texts; the repaired network (of a
// KI file too, which is read only) then reads back from every format that holds it.
TEST(IdsReadBack, RepairedIdsAreNotedAndComeBackFromEveryFormat) {
    for (const RepairCase& c : RepairCases()) {
        SCOPED_TRACE(c.extension);
        ZUN_network network;
        ASSERT_EQ(network.ReadFile(TempFile(c.text, c.extension).Path()), ZUN_OK);
        Strings notes;
        for (const std::string& message : Messages(network)) {
            const size_t prefix = message.find(") : ");
            ASSERT_EQ(message.rfind(std::to_string(ZUN_ILLEGAL_IDENTIFIER) + " (line ", 0), 0u) << message;
            notes.push_back(message.substr(prefix + 4));
        }
        EXPECT_EQ(notes, c.notes);
        ASSERT_EQ(network.GetNumberOfNodes(), static_cast<int>(c.states.size()));
        EXPECT_EQ(ArcCount(network), c.arcs);
        for (const auto& [id, states] : c.states) {
            ASSERT_GE(network.FindNode(id.c_str()), 0) << id;
            EXPECT_EQ(StatesOf(network, id.c_str()), states);
            // The rule apart from the engine gives the same ids, up to the numbers that keep them distinct.
            for (const std::string& state : states) EXPECT_EQ(state.rfind(IdByTheRule(state), 0), 0u) << state;
        }
        for (const std::string& note : c.notes) {
            const size_t written = note.find("' : "), id = note.rfind(" '");
            const std::string from = note.substr(1, written - 1), to = note.substr(id + 2, note.size() - id - 3);
            EXPECT_EQ(to.rfind(IdByTheRule(from), 0), 0u) << note;
        }
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            network.GetNode(h)->Header().SetName(network.GetNode(h)->GetId());
            network.GetNode(h)->Header().ScreenAttributes().centerX = 10 + 30 * h;
        }
        EXPECT_EQ(ExpectReadBackInEveryFormat(network, std::string("read from ") + c.extension), 7);
    }
}

namespace {

// A network named as one of its nodes, and submodels named as nodes.
struct NamedAsNodeCase {
    std::string id;    // of the network
    std::string name;  // of the network
    Strings nodes;     // ids and names; each node a child of the one before
    std::vector<std::pair<std::string, std::string>> submodels;  // id and parent id ("" the root)
    std::map<std::string, std::string> placed;                  // node id, submodel id
};

// The submodels below the root: id and parent id ("" the root).
std::map<std::string, std::string> SubmodelTree(const ZUN_network& network) {
    const ZUN_submodelTable& table = network.Submodels();
    std::map<std::string, std::string> tree;
    for (int s = table.GetNextSubmodel(ZUN_ROOT_SUBMODEL); s >= 0; s = table.GetNextSubmodel(s)) {
        const int parent = table.GetParent(s);
        tree[table.GetSubmodel(s)->Header().GetId()] =
            parent == ZUN_ROOT_SUBMODEL ? "" : table.GetSubmodel(parent)->Header().GetId();
    }
    return tree;
}

// The nodes outside the root submodel: node id, submodel id.
std::map<std::string, std::string> Placements(const ZUN_network& network) {
    std::map<std::string, std::string> placed;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        if (node.GetSubmodel() != ZUN_ROOT_SUBMODEL)
            placed[node.GetId()] = network.Submodels().GetSubmodel(node.GetSubmodel())->Header().GetId();
    }
    return placed;
}

// The case's nodes, each at a position of its own with a table of its own; then the submodels,
// which may take ids that nodes have, with their nodes; last the network's id and name, which may
// be a submodel's (a node may not take the id of any submodel, the root's included, so the
// network's id can only be given once the nodes exist, and a submodel is neither made with the
// root's id nor found by it once the root has it).
void BuildNamedAsNodes(ZUN_network& network, const NamedAsNodeCase& c) {
    ASSERT_EQ(network.Header().SetId("Building"), ZUN_OK);  // so that a node may take an emptied network's id
    const std::vector<int> handles = velom_test::AddBinaryChain(network, c.nodes);
    for (size_t i = 0; i < handles.size(); ++i) {
        network.GetNode(handles[i])->Header().ScreenAttributes().centerX = 50 + 60 * static_cast<int>(i);
        network.GetNode(handles[i])->Header().ScreenAttributes().centerY = 40 + 30 * static_cast<int>(i);
    }
    ZUN_submodelTable& table = network.Submodels();
    for (const auto& [id, parent] : c.submodels)
        ASSERT_GE(table.CreateSubmodel(parent.empty() ? ZUN_ROOT_SUBMODEL : table.FindSubmodel(parent.c_str()),
                                       id.c_str()),
                  0)
            << id;
    for (const auto& [node, submodel] : c.placed)
        ASSERT_EQ(network.GetNode(network.FindNode(node.c_str()))->SetSubmodelById(submodel.c_str()), ZUN_OK);
    ASSERT_EQ(network.Header().SetId(c.id.c_str()), ZUN_OK);
    ASSERT_EQ(network.Header().SetName(c.name.c_str()), ZUN_OK);
    const std::map<std::string, std::string> tree(c.submodels.begin(), c.submodels.end());
    ASSERT_EQ(SubmodelTree(network), tree);
    ASSERT_EQ(Placements(network), c.placed);
}

// The id the network read back has: its own, the one made from its name, or an emptied network's.
std::string NetworkIdReadBack(const FormatLimits& format, const ZUN_network& written) {
    switch (format.networkId) {
        case NetworkIdKept::kId: return written.Header().GetId();
        case NetworkIdKept::kFromName: return IdByTheRule(written.Header().GetName());
        case NetworkIdKept::kNothing: break;
    }
    return ZUN_network().Header().GetId();
}

}  // namespace

// Networks whose id is one of their nodes' ids (the emptied network's id too), and submodels whose
// ids are nodes' ids: every format gives back the nodes, the network's id as far as it keeps it,
// and the submodels with their nodes where it holds them.
TEST(IdsReadBack, NetworksAndSubmodelsNamedAsTheirNodesComeBackFromEveryFormat) {
    const std::string emptied = ZUN_network().Header().GetId();  // of a network read from a file
    const NamedAsNodeCase cases[] = {
        {"asia", "asia", {"asia", "tub"}, {}, {}},
        {"tub", "tub", {"asia", "tub", "either"}, {}, {}},
        {"either", "Chest clinic", {"asia", "tub", "either"}, {}, {}},
        {"N", "N", {"a", emptied}, {}, {}},
        {emptied, emptied, {emptied, "b"}, {}, {}},
        {"c", "c", {"a", "b", "c"}, {{"b", ""}, {"a", "b"}}, {{"c", "b"}, {"a", "a"}}},
        {"net", "net", {"Sub1", "Sub2"}, {{"Sub2", ""}, {"Sub1", ""}}, {{"Sub1", "Sub1"}}},
    };
    for (const NamedAsNodeCase& c : cases) {
        ZUN_network network;
        ASSERT_NO_FATAL_FAILURE(BuildNamedAsNodes(network, c)) << c.id;
        const ReadBackCheck idsAndSubmodels = [&](const FormatLimits& format, ZUN_network& back) {
            EXPECT_EQ(back.Header().GetId(), NetworkIdReadBack(format, network));
            if (!format.submodels) return;
            EXPECT_EQ(SubmodelTree(back), SubmodelTree(network));
            EXPECT_EQ(Placements(back), c.placed);
        };
        EXPECT_EQ(ExpectReadBackInEveryFormat(network, "network " + c.id, idsAndSubmodels), 7);
    }
}

// A network whose id is one of its submodels' ids, written in the own text format (a net statement
// of that id holding a submodel of it) and in the own XML format as a file and as a text: every
// node, submodel and placement comes back, and the network's id gives way to an emptied network's,
// or to a made-up one when a submodel has that too.
TEST(IdsReadBack, NetworkNamedAsItsSubmodelComesBackFromTheOwnFormats) {
    const std::string emptied = ZUN_network().Header().GetId();
    const struct {
        NamedAsNodeCase network;
        std::string idBack;
    } cases[] = {
        {{"S", "S", {"a", "b", "c"}, {{"S", ""}}, {{"a", "S"}, {"c", "S"}}}, emptied},
        {{"S", "S", {"a", "b", "c"}, {{"S", ""}, {"T", "S"}}, {{"b", "S"}, {"c", "T"}}}, emptied},
        {{"S", "Two", {"a", "b", "c"}, {{emptied, ""}, {"S", emptied}}, {{"a", "S"}, {"b", emptied}}}, "Sub0"},
        // The made-up id is no submodel's; a node may have it.
        {{"S", "S", {"Sub1", "x"}, {{emptied, ""}, {"Sub0", emptied}, {"S", "Sub0"}}, {{"x", "S"}, {"Sub1", "Sub0"}}},
         "Sub1"},
    };
    enum class Form { TextFile, XmlFile, XmlText };
    for (const auto& c : cases) {
        ZUN_network network;
        ASSERT_NO_FATAL_FAILURE(BuildNamedAsNodes(network, c.network));
        for (const Form form : {Form::TextFile, Form::XmlFile, Form::XmlText}) {
            SCOPED_TRACE(c.network.name + (form == Form::TextFile ? " .zun" : form == Form::XmlFile ? " .xzun" : " text"));
            const TempFile file("", form == Form::TextFile ? ".zun" : ".xzun");
            std::string text;
            if (form == Form::XmlText) {
                ASSERT_EQ(network.WriteString(text), ZUN_OK);
            } else {
                ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK) << network.Logger().GetLastErrorMessage();
                text = file.Content();
            }
            if (form == Form::TextFile) {
                ASSERT_EQ(text.rfind("net S\n", 0), 0u) << text;
                ASSERT_NE(text.find("submodel S\n"), std::string::npos) << text;
            }
            ZUN_network back;
            EXPECT_EQ(form == Form::XmlText ? back.ReadString(text.c_str()) : back.ReadFile(file.Path()), ZUN_OK);
            EXPECT_EQ(Messages(back), Strings()) << text;
            ExpectSameNetwork(Snapshot(network), Snapshot(back), "read back");
            EXPECT_EQ(SubmodelTree(back), SubmodelTree(network));
            EXPECT_EQ(Placements(back), c.network.placed);
            EXPECT_EQ(back.Header().GetId(), c.idBack);
            EXPECT_EQ(back.Header().GetName(), c.network.name);
        }
    }
}

// The shared asia network of the MSBN format, named asia like its first node, from every format;
// then with the id asia too.
TEST(IdsReadBack, SharedAsiaNamedAsItsFirstNodeComesBackFromEveryFormat) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network asia;
    ASSERT_EQ(asia.ReadFile(velom_test::SharedDataPath("networks/msbn/asia.dsc").c_str()), ZUN_OK);
    ASSERT_STREQ(asia.Header().GetName(), "asia");
    ASSERT_EQ(asia.GetNumberOfNodes(), 8);
    ASSERT_GE(asia.FindNode("asia"), 0);
    // The file places no node: each gets a place of its own, which XMLBIF keeps.
    for (int h = asia.GetFirstNode(); h >= 0; h = asia.GetNextNode(h))
        asia.GetNode(h)->Header().ScreenAttributes().centerX = 10 + 30 * h;
    const ReadBackCheck sameId = [&](const FormatLimits& format, ZUN_network& back) {
        EXPECT_EQ(back.Header().GetId(), NetworkIdReadBack(format, asia));
        const std::string extension = format.extension;
        const bool namesNetwork = extension != ".net" && extension != ".erg";
        EXPECT_STREQ(back.Header().GetName(), namesNetwork ? "asia" : ZUN_network().Header().GetName());
    };
    EXPECT_EQ(ExpectReadBackInEveryFormat(asia, "asia as read", sameId), 7);
    ASSERT_EQ(asia.Header().SetId("asia"), ZUN_OK);
    EXPECT_EQ(ExpectReadBackInEveryFormat(asia, "asia with the id asia", sameId), 7);
}

namespace {

// A file and what is read from it.
struct NamingFileCase {
    const char* extension;
    std::string text;
    std::string networkId;
    Strings nodes;                                 // ids, in handle order
    std::map<std::string, std::string> submodels;  // id and parent id ("" the root)
    std::map<std::string, std::string> placed;     // node id, submodel id
    Strings messages;
};

// A node statement of the own text format, in the submodel unless that is empty.
std::string ZunNode(const std::string& id, const std::string& submodel) {
    return " node " + id + "\n {\n  TYPE = CPT;\n" + (submodel.empty() ? "" : "  SUBMODEL = " + submodel + ";\n") +
           "  PARENTS = ();\n  DEFINITION = { NAMESTATES = (s, t); PROBABILITIES = (0.25, 0.75); };\n };\n";
}

}  // namespace

// Files that give the network the id of a node (a KI file, which is only read, too) or of a
// submodel, in its HEADER or its net statement: the node keeps its id; the network takes its id
// unless a submodel has it, when it keeps an emptied network's id, else a made-up one. The
// network's id names the root where no submodel has it.
TEST(IdsReadBack, FilesNamingTheNetworkAsANodeOrASubmodel) {
    const std::string emptied = ZUN_network().Header().GetId();
    const NamingFileCase cases[] = {
        {".dxp",
         "diagnostic network \"k\"\nkb { NOTES: \"n\"; };\nnodes {\n"
         "  standard k { type: discrete [2] = 3D { standard s0 { NAME: \"s0\"; }; "
         "standard s1 { NAME: \"s1\"; }; }; };\n"
         "  standard m { type: discrete [2] = 3D { standard u { NAME: \"u\"; }; standard v { NAME: \"v\"; }; }; };\n"
         "};\nnetwork {\n  standard k parent () { PROB: { (); 0.3, 0.7; }; };\n"
         "  standard m parent (k) { PROB: { (0); 0.5, 0.5; (1); 0.75, 0.25; }; };\n};\n",
         "k", {"k", "m"}, {}, {}, {}},
        {".zun", "net N\n{\n submodel S\n {\n };\n HEADER = { ID = S; };\n" + ZunNode("S", "") + "};\n", emptied,
         {"S"}, {{"S", ""}}, {}, {}},
        {".zun",
         "net N\n{\n submodel " + emptied + "\n {\n };\n submodel S\n {\n  PARENT = " + emptied +
             ";\n };\n HEADER = { ID = S; };\n" + ZunNode(emptied, emptied) + "};\n",
         "Sub0", {emptied}, {{emptied, ""}, {"S", emptied}}, {{emptied, emptied}}, {}},
        {".zun", "net S\n{\n submodel S\n {\n };\n" + ZunNode("a", "S") + "};\n", emptied, {"a"}, {{"S", ""}},
         {{"a", "S"}}, {}},
        {".zun",
         "net S\n{\n submodel " + emptied + "\n {\n };\n submodel S\n {\n  PARENT = " + emptied + ";\n };\n" +
             ZunNode("a", "S") + ZunNode("b", emptied) + "};\n",
         "Sub0", {"a", "b"}, {{"S", emptied}, {emptied, ""}}, {{"a", "S"}, {"b", emptied}}, {}},
        {".zun", "net S\n{\n" + ZunNode("a", "S") + "};\n", "S", {"a"}, {}, {}, {}},
        // A submodel is named by the ids of the file alone: the stand-in id it holds while the file
        // is read is no identifier, and an id no submodel of the file has is refused.
        {".zun", "net N\n{\n submodel S\n {\n };\n" + ZunNode("a", "_S") + ZunNode("b", "Q") + "};\n", "N",
         {"a", "b"}, {{"S", ""}}, {},
         {"-127 (line 9) : ERROR: '_' : Identifier expected", "-30 Unknown submodel",
          "-30 (line 16) : Invalid submodel"}},
    };
    for (const NamingFileCase& c : cases) {
        SCOPED_TRACE(c.text);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(TempFile(c.text, c.extension).Path()), ZUN_OK);
        EXPECT_EQ(Messages(network), c.messages);
        EXPECT_EQ(network.Header().GetId(), c.networkId);
        Strings nodes;
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            nodes.push_back(network.GetNode(h)->GetId());
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_EQ(SubmodelTree(network), c.submodels);
        EXPECT_EQ(Placements(network), c.placed);
        // A submodel without a HEADER is named by its id.
        const ZUN_submodelTable& table = network.Submodels();
        for (int s = table.GetNextSubmodel(ZUN_ROOT_SUBMODEL); s >= 0; s = table.GetNextSubmodel(s))
            EXPECT_STREQ(table.GetSubmodel(s)->Header().GetName(), table.GetSubmodel(s)->Header().GetId());
        if (std::string(c.extension) != ".dxp") continue;
        EXPECT_EQ(ArcCount(network), 1);
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            network.GetNode(h)->Header().SetName(network.GetNode(h)->GetId());
            network.GetNode(h)->Header().ScreenAttributes().centerX = 10 + 30 * h;
        }
        network.Header().SetName(c.networkId.c_str());
        const ReadBackCheck networkId = [&](const FormatLimits& format, ZUN_network& back) {
            EXPECT_EQ(back.Header().GetId(), NetworkIdReadBack(format, network));
        };
        EXPECT_EQ(ExpectReadBackInEveryFormat(network, "read from .dxp", networkId), 7);
    }
}
