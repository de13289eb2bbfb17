#include "formats/text/huginSpeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"
#include "support/joint_oracle.h"
#include "support/shared_data.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

// A file in the temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& content = "")
        : path_((std::filesystem::temp_directory_path() /
                 ("velom_hugin_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".net"))
                    .string()) {
        Write(content);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    void Write(const std::string& content) const { std::ofstream(path_, std::ios::binary) << content; }
    const char* Path() const { return path_.c_str(); }
    std::string Content() const { return Slurp(path_); }

private:
    std::string path_;
};

int ReadText(ZUN_network& network, const std::string& text) { return network.ReadFile(TempFile(text).Path()); }

std::vector<std::string> Messages(const ZUN_network& network) {
    std::vector<std::string> messages;
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        messages.push_back(std::to_string(network.Logger().GetErrorCode(i)) + " " +
                           network.Logger().GetErrorMessage(i));
    return messages;
}

// "(line N) : " taken out of a message.
std::string WithoutLinePrefix(const std::string& message) {
    const size_t at = message.find("(line ");
    return at == std::string::npos ? message : message.substr(0, at) + message.substr(message.find(" : ", at) + 3);
}

struct NodeSnapshot {
    std::string name;
    std::vector<std::string> states;
    std::vector<std::string> parents;
    std::vector<double> table;
    int x = 0;
    int y = 0;
};

std::map<std::string, NodeSnapshot> Snapshot(ZUN_network& network) {
    std::map<std::string, NodeSnapshot> nodes;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        NodeSnapshot& shot = nodes[node.GetId()];
        shot.name = node.GetName() == nullptr ? "" : node.GetName();
        const ZUN_idArray& ids = *node.GetDefinition()->GetOutcomeIds();
        for (int i = 0; i < ids.GetSize(); ++i) shot.states.push_back(ids.GetString(i));
        for (int parent : node.GetParents()) shot.parents.push_back(network.GetNode(parent)->GetId());
        const ZUN_doubleMatrix& table = *node.GetDefinition()->GetDefinition();
        shot.table.assign(table.GetItems(), table.GetItems() + table.GetSize());
        shot.x = node.Header().ScreenAttributes().centerX;
        shot.y = node.Header().ScreenAttributes().centerY;
    }
    return nodes;
}

// Same nodes, names, states and parents; tables within what "%.8f" and the
// normalisation of the rounded rows allow (half a unit of the 8th decimal per
// entry of the row, once for the entry and once through the row's sum); the
// vertical positions all moved by one offset.
void ExpectSameNetwork(const std::map<std::string, NodeSnapshot>& a, const std::map<std::string, NodeSnapshot>& b,
                       const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    bool first = true;
    int offset = 0;
    for (const auto& [id, shot] : a) {
        const auto found = b.find(id);
        ASSERT_NE(found, b.end()) << what << " " << id;
        const NodeSnapshot& other = found->second;
        EXPECT_EQ(shot.name, other.name) << what << " " << id;
        EXPECT_EQ(shot.states, other.states) << what << " " << id;
        EXPECT_EQ(shot.parents, other.parents) << what << " " << id;
        ASSERT_EQ(shot.table.size(), other.table.size()) << what << " " << id;
        const double tolerance = 5e-9 * (1.0 + static_cast<double>(shot.states.size())) + 1e-15;
        for (size_t i = 0; i < shot.table.size(); ++i)
            ASSERT_NEAR(shot.table[i], other.table[i], tolerance) << what << " " << id << " entry " << i;
        EXPECT_EQ(shot.x, other.x) << what << " " << id;
        if (first) offset = other.y - shot.y;
        first = false;
        EXPECT_EQ(other.y - shot.y, offset) << what << " " << id;
    }
}

// The net attributes read without a message.
std::set<std::string> QuietNetAttributes() {
    std::set<std::string> names = {"node_size", "HR_Monitor_InitSD"};
    for (const char* tail :
         {"Monitor_InitStates", "Monitor_OpenGraph", "Monitor_GraphPrecision", "Monitor_AutoUpdGraph",
          "Compile_ApproxEpsilon", "Compile_Approximate", "Compile_Compress", "Compile_TriangMethod",
          "Propagate_AutoNormal", "Propagate_AutoSum", "Propagate_Auto", "Font_Italic", "Font_Weight", "Font_Size",
          "Font_Name", "Grid_GridShow", "Grid_GridSnap", "Grid_Y", "Grid_X"}) {
        names.insert(std::string("HR_") + tail);
        names.insert(std::string("HRUNTIME_") + tail);
    }
    return names;
}

// The messages the net block of a file must give: one per attribute line
// whose name is not read quietly, found by scanning the text.
std::vector<std::string> ExpectedNetMessages(const std::string& text) {
    static const std::set<std::string> quiet = QuietNetAttributes();
    static const std::regex attribute("^\\s*([A-Za-z][A-Za-z0-9_]*)\\s*=");
    std::vector<std::string> expected;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool inNet = false;
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1 && line.rfind("net", 0) != 0) return expected;
        if (line.find('{') != std::string::npos && !inNet) {
            inNet = true;
            continue;
        }
        if (inNet && line.find('}') == 0) break;
        std::smatch match;
        if (inNet && std::regex_search(line, match, attribute) && quiet.count(match[1]) == 0)
            expected.push_back("-127 (line " + std::to_string(number) + ") : ERROR: '" + match[1].str() +
                               "' : Unknown Net Statement");
    }
    return expected;
}

void ExpectTable(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-15) << "entry " << i;
}

int ArcCount(const ZUN_network& network) {
    int arcs = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        arcs += network.GetNode(h)->GetParents().GetSize();
    return arcs;
}

struct FileCase {
    const char* file;
    int status;
    int nodes;
    int arcs;
    // Messages other than the net block's, without their line prefix, and how often each comes.
    std::map<std::string, int> messages;
};

const std::vector<FileCase>& RealFiles() {
    static const std::vector<FileCase> cases = {
        {"agrum_bn_with_xp.net", 0, 20, 52,
         {{"-127 ERROR: 'number' : String expected", 20},
          {"-127 ERROR: '(' : String expected", 20},
          {"-127 ERROR: 'experience' : Unknown potential statement", 20}}},
        {"agrum_test1.net", 0, 4, 4, {}},
        {"agrum_test2.net", 0, 19, 18,
         {{"-127 ERROR: 'number' : String expected", 1},
          {"-127 ERROR: '(' : String expected", 1},
          {"-127 ERROR: 'experience' : Unknown potential statement", 19}}},
        {"agrum_test3.net", 0, 19, 36, {}},
        {"alarm.net", 0, 37, 46, {}},
        {"alarm_samiam.net", 0, 37, 46, {}},
        // Carriage-return line ends: the character after "net " is refused.
        {"andes_binary.net", -127, 0, 0,
         {{"-126 ERROR: Line 1 : UNKNOWN CHARACTER", 1}, {"-127 ERROR: End of File : Expecting '{'", 1}}},
        {"asia.net", 0, 8, 8, {}},
        // No net block: an empty network.
        {"asia_noheader.net", 0, 0, 0, {}},
        // Seven data lines are longer than the lexer's 32,000-byte line
        // buffer, so a number is split where the line is read in two pieces.
        {"barley.net", 0, 48, 84,
         {{"-4 ERROR: Couldn't set the table of node (\"jordn\")", 1},
          {"-4 ERROR: Couldn't set the table of node (\"keraks\")", 1},
          {"-4 ERROR: Couldn't set the table of node (\"aks_vgt\")", 1},
          {"-4 ERROR: Couldn't set the table of node (\"protein\")", 1},
          {"-127 ERROR: '0.' : Unexpected", 3}}},
        {"bnc_classifier1.net", 0, 20, 21, {}},
        {"cancer.net", 0, 5, 4, {}},
        {"chest_clinic.net", 0, 8, 8, {}},
        {"chest_clinic_short.net", 0, 8, 8, {}},
        {"child.net", 0, 20, 25, {}},
        {"earthquake.net", 0, 5, 4, {}},
        {"golf.net", 0, 8, 9, {}},
        {"hailfinder.net", 0, 56, 66, {}},
        {"hepar2.net", 0, 70, 123, {}},
        {"insurance.net", 0, 27, 52, {}},
        {"sachs.net", 0, 11, 17, {}},
        {"survey.net", 0, 6, 6, {}},
        {"water.net", 0, 32, 66, {}},
        {"win95pts.net", 0, 76, 112, {}},
        {"win95pts_binary.net", 0, 76, 112, {}},
    };
    return cases;
}

std::string HuginFile(const std::string& name) { return velom_test::SharedDataPath("networks/hugin/" + name); }

int StateOf(ZUN_network& network, int handle, const char* state) {
    return static_cast<const ZUN_idArray*>(network.GetNode(handle)->GetDefinition()->GetOutcomeIds())
        ->FindString(state);
}

}  // namespace

TEST(HuginRealFiles, EveryFileReadsAsItsContentSays) {
    VELOM_REQUIRE_SHARED_DATA();
    ASSERT_EQ(RealFiles().size(), 25u);
    for (const FileCase& c : RealFiles()) {
        SCOPED_TRACE(c.file);
        const std::string path = HuginFile(c.file);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(path.c_str()), c.status);
        EXPECT_EQ(network.GetNumberOfNodes(), c.nodes);
        EXPECT_EQ(ArcCount(network), c.arcs);
        std::vector<std::string> netMessages;
        std::map<std::string, int> others;
        for (const std::string& message : Messages(network)) {
            if (message.find("Unknown Net Statement") != std::string::npos)
                netMessages.push_back(message);
            else
                ++others[WithoutLinePrefix(message)];
        }
        EXPECT_EQ(netMessages, c.status == 0 ? ExpectedNetMessages(Slurp(path)) : std::vector<std::string>());
        EXPECT_EQ(others, c.messages);
    }
}

TEST(HuginRealFiles, RoundTripKeepsNodesStatesParentsAndTables) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const FileCase& c : RealFiles()) {
        if (c.status != 0 || c.nodes == 0) continue;
        SCOPED_TRACE(c.file);
        ZUN_network original;
        ASSERT_EQ(original.ReadFile(HuginFile(c.file).c_str()), 0);
        const TempFile first;
        ASSERT_EQ(original.WriteFile(first.Path()), 0);
        std::istringstream lines(first.Content());
        // Lists and tables are broken at blanks; quoted attribute values never are.
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" = \"") == std::string::npos) {
                ASSERT_LE(line.size(), 80u) << line;
            }
        }
        ZUN_network reread;
        ASSERT_EQ(reread.ReadFile(first.Path()), 0);
        EXPECT_EQ(Messages(reread), std::vector<std::string>());
        ExpectSameNetwork(Snapshot(original), Snapshot(reread), c.file);
        EXPECT_EQ(reread.Submodels().NodeDefaults().width, original.Submodels().NodeDefaults().width);
        EXPECT_EQ(reread.Submodels().NodeDefaults().height, original.Submodels().NodeDefaults().height);

        // Re-normalising rows read back in "%.8f" may move a last digit once;
        // from the second written text on, writing is a fixed point.
        const TempFile second;
        ASSERT_EQ(reread.WriteFile(second.Path()), 0);
        ZUN_network third;
        ASSERT_EQ(third.ReadFile(second.Path()), 0);
        const TempFile again;
        ASSERT_EQ(third.WriteFile(again.Path()), 0);
        EXPECT_EQ(second.Content(), again.Content());
    }
}

TEST(HuginRealFiles, TablesAndPosteriorsMatchPublishedNumbers) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network asia;
    ASSERT_EQ(asia.ReadFile(HuginFile("asia.net").c_str()), 0);
    const auto id = [&](const char* name) { return asia.FindNode(name); };
    const auto entry = [&](const char* name, int index) {
        return (*asia.GetNode(id(name))->GetDefinition()->GetDefinition())[index];
    };
    // The chest clinic tables (bnlearn repository): P(asia = yes), P(tub = yes |
    // asia = yes), P(either = yes | lung = yes, tub = no), P(dysp = yes | bronc
    // = no, either = yes); the parents are in the file's order.
    EXPECT_EQ(entry("asia", 0), 0.01);
    EXPECT_EQ(entry("tub", 0), 0.05);
    EXPECT_EQ(entry("either", 2), 1.0);
    EXPECT_EQ(entry("dysp", 4), 0.7);
    EXPECT_EQ(asia.GetNode(id("dysp"))->GetParents()[0], id("bronc"));

    // Published marginals (gRain vignette, kept in shared/data/reference).
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(asia);
    const velom_test::OracleResult prior = oracle.Solve();
    const std::map<const char*, std::pair<double, double>> priorYes = {
        {"tub", {0.0104, 1e-12}},      {"lung", {0.055, 1e-12}},   {"bronc", {0.45, 1e-12}},
        {"either", {0.064828, 1e-6}}, {"xray", {0.11029, 1e-5}}, {"dysp", {0.435971, 1e-6}}};
    for (const auto& [name, value] : priorYes)
        EXPECT_NEAR(prior.posteriors.at(id(name))[0], value.first, value.second) << name;
    const velom_test::OracleEvidence evidence(std::map<int, int>{{id("asia"), 0}, {id("dysp"), 0}});
    const velom_test::OracleResult posterior = oracle.Solve(evidence);
    EXPECT_NEAR(posterior.probabilityOfEvidence, 0.004501, 1e-6);
    const std::map<const char*, double> posteriorYes = {{"tub", 0.08775},   {"lung", 0.09953},
                                                        {"either", 0.18230}, {"bronc", 0.81140},
                                                        {"smoke", 0.62592}, {"xray", 0.21954}};
    for (const auto& [name, value] : posteriorYes)
        EXPECT_NEAR(posterior.posteriors.at(id(name))[0], value, 1e-5) << name;

    // The Hugin GUI's chest clinic names the same nodes by letters.
    ZUN_network clinic;
    ASSERT_EQ(clinic.ReadFile(HuginFile("chest_clinic.net").c_str()), 0);
    const velom_test::OracleResult clinicPrior = velom_test::JointOracleFromNetwork(clinic).Solve();
    const std::map<const char*, const char*> letters = {{"asia", "A"}, {"smoke", "S"},  {"tub", "T"},
                                                        {"lung", "L"}, {"bronc", "B"},  {"either", "E"},
                                                        {"xray", "X"}, {"dysp", "D"}};
    for (const auto& [name, letter] : letters)
        EXPECT_NEAR(clinicPrior.posteriors.at(clinic.FindNode(letter))[0], prior.posteriors.at(id(name))[0], 1e-12)
            << name;

    // Cancer (Korb and Nicholson), published with the genstar tests.
    ZUN_network cancer;
    ASSERT_EQ(cancer.ReadFile(HuginFile("cancer.net").c_str()), 0);
    const int pollution = cancer.FindNode("Pollution");
    const int smoker = cancer.FindNode("Smoker");
    const int tumour = cancer.FindNode("Cancer");
    const int xray = cancer.FindNode("Xray");
    const velom_test::JointOracle cancerOracle = velom_test::JointOracleFromNetwork(cancer);
    velom_test::OracleEvidence found(
        std::map<int, int>{{pollution, StateOf(cancer, pollution, "high")}, {smoker, StateOf(cancer, smoker, "True")}});
    const velom_test::OracleResult given = cancerOracle.Solve(found);
    EXPECT_NEAR(given.posteriors.at(tumour)[StateOf(cancer, tumour, "False")], 0.95, 1e-12);
    EXPECT_NEAR(given.posteriors.at(xray)[StateOf(cancer, xray, "positive")], 0.235, 1e-12);
    found.states[xray] = StateOf(cancer, xray, "positive");
    EXPECT_NEAR(cancerOracle.Solve(found).posteriors.at(tumour)[StateOf(cancer, tumour, "True")], 0.1915, 1e-4);
}

TEST(HuginRealFiles, CopiesByAnotherWriterReadTheSame) {
    VELOM_REQUIRE_SHARED_DATA();
    // The bnlearn set was converted by another program (full-precision numbers,
    // one line per table, some state names already rewritten); its copies of
    // these networks hold the same numbers.
    const auto withoutStateNames = [](std::map<std::string, NodeSnapshot> nodes) {
        for (auto& entry : nodes) std::fill(entry.second.states.begin(), entry.second.states.end(), "");
        return nodes;
    };
    for (const char* name : {"asia.net", "alarm.net", "child.net", "insurance.net", "water.net", "win95pts.net",
                             "hailfinder.net", "hepar2.net"}) {
        ZUN_network ours, theirs;
        ASSERT_EQ(ours.ReadFile(HuginFile(name).c_str()), 0);
        ASSERT_EQ(theirs.ReadFile(velom_test::SharedDataPath(std::string("networks/hugin-bnlearn/") + name).c_str()), 0);
        EXPECT_EQ(theirs.Logger().GetNumberOfErrors(), 0) << name;
        ExpectSameNetwork(withoutStateNames(Snapshot(ours)), withoutStateNames(Snapshot(theirs)), name);
    }
}

TEST(HuginReader, StatementsAttributesAndRecovery) {
    const std::string text =
        "net\n"                                                      // 1
        "{\n"                                                        // 2
        "    node_size = (80 40);\n"                                 // 3
        "    HR_Grid_X = \"10\";\n"                                  // 4
        "    HR_Colour = \"5\";\n"                                   // 5
        "}\n"                                                        // 6
        "% a comment line\n"                                         // 7
        "node A\n"                                                   // 8
        "{\n"                                                        // 9
        "    label = \"The A\";  % a trailing comment\n"             // 10
        "    position = (100 100);\n"                                // 11
        "    states = (\"yes\" \"no\");\n"                           // 12
        "    subtype = number;\n"                                    // 13
        "    colour = \"red\";\n"                                    // 14
        "}\n"                                                        // 15
        "discrete node B\n"                                          // 16
        "{\n"                                                        // 17
        "    position = (50.7 300);\n"                               // 18
        "    states = (\"very high\" \"1st\" \"a b\" \"a_b\");\n"    // 19
        "}\n"                                                        // 20
        "discrete foo C { states = (\"x\" \"y\"); }\n"               // 21
        "continuous node D { states = (\"lo\" \"hi\"); position = (1); }\n"  // 22
        "node E { states = (\"yes\" \"no\"); }\n"                    // 23
        "potential (A) { data = (0.2 0.8); }\n"                      // 24
        "potential (B | A) { data = ((1 2 3 4) (0 0 0 0)); }\n"      // 25
        "potential (Q | A) { data = (1 2); }\n"                      // 26
        "potential (D A) { data = (1 1); }\n"                        // 27
        "potential (E | A) { data = ((0.2 0.8)\n"                    // 28
        "                            (0.5 0.5)); experience = (1); }\n"  // 29
        "potential (D | Z) { data = (0.5 x); }\n"                    // 30
        "potential (A) { data = (0.5 0.5 0.1); }\n";                 // 31
    ZUN_network network;
    ASSERT_EQ(ReadText(network, text), 0);
    const std::vector<std::string> expected = {
        "-127 (line 5) : ERROR: 'HR_Colour' : Unknown Net Statement",
        "-127 (line 13) : ERROR: 'number' : String expected",
        "-2 (line 21) : ERROR: 'foo' : Unknown Node Type",
        "-127 (line 22) : ERROR: : Continuous nodes not supported (yet)",
        "-2 (line 22) : ERROR: Wrong position coordinates",
        "-2 (line 26) : ERROR: Node (\"Q\") not found",
        "-127 (line 27) : ERROR: Undirected arcs not (yet) supported",
        "-127 (line 29) : ERROR: 'experience' : Unknown potential statement",
        "-2 (line 30) : ERROR: Couldn't add arc from parent node (\"Z\")",
        "-127 (line 30) : ERROR: 'x' : Unexpected",
        "-4 (line 31) : ERROR: Couldn't set the table of node (\"A\")"};
    EXPECT_EQ(Messages(network), expected);

    std::map<std::string, NodeSnapshot> nodes = Snapshot(network);
    ASSERT_EQ(nodes.size(), 4u);  // C's declaration was passed over
    EXPECT_EQ(nodes["A"].name, "The A");
    EXPECT_EQ(nodes["B"].name, "B");
    EXPECT_EQ(nodes["B"].states, (std::vector<std::string>{"very_high", "x1st", "a_b", "a_b1"}));
    EXPECT_EQ(nodes["B"].parents, std::vector<std::string>{"A"});
    // Rows are normalised; a row of zeros becomes uniform.
    ExpectTable(nodes["B"].table, {0.1, 0.2, 0.3, 0.4, 0.25, 0.25, 0.25, 0.25});
    ExpectTable(nodes["E"].table, {0.2, 0.8, 0.5, 0.5});
    ExpectTable(nodes["A"].table, {0.2, 0.8});
    EXPECT_EQ(nodes["D"].states, (std::vector<std::string>{"lo", "hi"}));
    ExpectTable(nodes["D"].table, {0.5, 0.5});
    // Positions are mirrored about the highest box top: 300 - 40 / 2 = 280.
    EXPECT_EQ(nodes["A"].x, 100);
    EXPECT_EQ(nodes["A"].y, 180);
    EXPECT_EQ(nodes["B"].x, 50);
    EXPECT_EQ(nodes["B"].y, -20);
    EXPECT_EQ(nodes["E"].y, 280);
    const ZUN_node& a = *network.GetNode(network.FindNode("A"));
    EXPECT_EQ(a.Header().ScreenAttributes().width, 80);
    EXPECT_EQ(a.Header().ScreenAttributes().height, 40);
    ASSERT_EQ(a.Header().Properties().GetNumberOfProperties(), 1);
    EXPECT_STREQ(a.Header().Properties().GetPropertyName(0), "colour");
    EXPECT_STREQ(a.Header().Properties().GetPropertyValue(0), "red");
}

TEST(HuginReader, DecisionAndUtilityNodes) {
    const std::string text =
        "net { node_size = (80); }\n"                                      // 1
        "decision D { states = (\"go\" \"stay\"); }\n"                     // 2
        "utility U { label = \"Gain\"; }\n"                                // 3
        "utility V { states = (\"x\" \"y\"); }\n"                          // 4
        "node C { states = (\"a\" \"b\"); }\n"                             // 5
        "potential (C | D) { data = ((0.5 0.5) (0.1 0.9)); }\n"            // 6
        "potential (D) { data = (1 1); }\n"                                // 7
        "potential (U | D C) { data = ((1 2) (3 4)); }\n";                 // 8
    ZUN_network network;
    ASSERT_EQ(ReadText(network, text), 0);
    // A utility node has no states and a decision no table.
    const std::vector<std::string> expected = {"-2 (line 1) : ERROR: Wrong node size",
                                               "-51 (line 4) : ERROR: Couldn't set the states of node (\"V\")",
                                               "-51 (line 7) : ERROR: Couldn't set the table of node (\"D\")"};
    EXPECT_EQ(Messages(network), expected);
    EXPECT_EQ(network.Submodels().NodeDefaults().width, 76);  // the refused size changed nothing

    // Types, names, states, parents, table sizes and tables of D, U, V and C.
    struct Read {
        int type;
        std::string name;
        std::vector<std::string> states;
        std::vector<std::string> parents;
        std::vector<int> sizes;
        std::vector<double> table;
    };
    auto read = [](ZUN_network& net) {
        std::map<std::string, Read> nodes;
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
            ZUN_node& node = *net.GetNode(h);
            ZUN_nodeDef& definition = *node.GetDefinition();
            Read& shot = nodes[node.GetId()];
            shot.type = definition.GetType();
            shot.name = node.GetName() == nullptr ? "" : node.GetName();
            if (const ZUN_idArray* ids = definition.GetOutcomeIds())
                for (int i = 0; i < ids->GetSize(); ++i) shot.states.push_back(ids->GetString(i));
            for (int parent : node.GetParents()) shot.parents.push_back(net.GetNode(parent)->GetId());
            if (const ZUN_doubleMatrix* table = definition.GetDefinition()) {
                for (int d = 0; d < table->GetNumberOfDimensions(); ++d)
                    shot.sizes.push_back(table->GetSizeOfDimension(d));
                shot.table.assign(table->GetItems(), table->GetItems() + table->GetSize());
            }
        }
        return nodes;
    };
    auto check = [](std::map<std::string, Read> nodes) {
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes["D"].type, ZUN_LIST);
        EXPECT_EQ(nodes["D"].name, "D");
        EXPECT_EQ(nodes["D"].states, (std::vector<std::string>{"go", "stay"}));
        EXPECT_TRUE(nodes["D"].parents.empty());
        EXPECT_TRUE(nodes["D"].table.empty());
        EXPECT_EQ(nodes["U"].type, ZUN_TABLE);
        EXPECT_EQ(nodes["U"].name, "Gain");
        EXPECT_TRUE(nodes["U"].states.empty());
        EXPECT_EQ(nodes["U"].parents, (std::vector<std::string>{"D", "C"}));
        EXPECT_EQ(nodes["U"].sizes, (std::vector<int>{2, 2, 1}));
        ExpectTable(nodes["U"].table, {1, 2, 3, 4});  // utilities are not normalised
        EXPECT_EQ(nodes["V"].type, ZUN_TABLE);
        EXPECT_EQ(nodes["V"].sizes, (std::vector<int>{1}));
        ExpectTable(nodes["V"].table, {1});
        EXPECT_EQ(nodes["C"].type, ZUN_CPT);
        EXPECT_EQ(nodes["C"].parents, std::vector<std::string>{"D"});
        ExpectTable(nodes["C"].table, {0.5, 0.5, 0.1, 0.9});
    };
    check(read(network));

    // Written and read back, the diagram is the same.
    const TempFile file;
    ASSERT_EQ(network.WriteFile(file.Path()), 0);
    const std::string written = file.Content();
    EXPECT_NE(written.find("decision D\n"), std::string::npos) << written;
    EXPECT_NE(written.find("utility U\n"), std::string::npos) << written;
    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(file.Path()), 0);
    EXPECT_EQ(Messages(reread), std::vector<std::string>());
    check(read(reread));
}

TEST(HuginReader, OpenFailuresAndFilesWithoutANetBlock) {
    ZUN_network network;
    EXPECT_EQ(network.ReadFile("/nonexistent/folder/missing.net"), -103);
    EXPECT_EQ(Messages(network), std::vector<std::string>{"-103 OPEN FILE FAILED: /nonexistent/folder/missing.net"});
    ZUN_network empty;
    EXPECT_EQ(ReadText(empty, ""), -102);
    ZUN_network headless;
    EXPECT_EQ(ReadText(headless, "node A { states = (\"a\" \"b\"); }\n"), 0);
    EXPECT_EQ(headless.GetNumberOfNodes(), 0);
    EXPECT_EQ(headless.Logger().GetNumberOfErrors(), 0);
    ZUN_network broken;
    EXPECT_EQ(ReadText(broken, "net\n( }\n"), -127);
    EXPECT_EQ(Messages(broken), std::vector<std::string>{"-127 (line 2) : ERROR: '(' : '{' expected"});
}

TEST(HuginWriter, WritesTheHuginLayout) {
    ZUN_network network;
    const int rain = network.AddNode(ZUN_CPT, "Rain");
    const int wet = network.AddNode(ZUN_CPT, "Wet");
    ASSERT_GE(rain, 0);
    ASSERT_GE(wet, 0);
    ZUN_idArray states;
    states.Add("yes");
    states.Add("no");
    ASSERT_EQ(network.GetNode(rain)->GetDefinition()->SetNumberOfOutcomes(states), 0);
    ASSERT_EQ(network.GetNode(wet)->GetDefinition()->SetNumberOfOutcomes(states), 0);
    ASSERT_EQ(network.AddArc(rain, wet), 0);
    ASSERT_EQ(network.GetNode(rain)->GetDefinition()->SetDefinition(std::vector<double>{0.2, 0.8}), 0);
    ASSERT_EQ(network.GetNode(wet)->GetDefinition()->SetDefinition(std::vector<double>{0.9, 0.1, 0.05, 0.95}), 0);
    network.GetNode(rain)->Header().SetName("Rain fall");
    network.GetNode(rain)->Header().Properties().SetProperty("source", "met office");
    network.GetNode(rain)->Header().ScreenAttributes().centerX = 10;
    network.GetNode(rain)->Header().ScreenAttributes().centerY = 50;
    network.GetNode(wet)->Header().ScreenAttributes().centerX = 200;
    network.GetNode(wet)->Header().ScreenAttributes().centerY = -50;

    const TempFile file;
    ASSERT_EQ(network.WriteFile(file.Path()), 0);
    // Box height 36: the highest box top is 50 - 18 = 32.
    EXPECT_EQ(file.Content(),
              "net \n"
              "{\n"
              "    node_size = (76 36);\n"
              "}\n"
              "\n"
              "node Rain\n"
              "{\n"
              "    label = \"Rain fall\";\n"
              "    position = (10 -18);\n"
              "    states = (\"yes\"  \"no\");\n"
              "    source = \"met office\";\n"
              "}\n"
              "\n"
              "node Wet\n"
              "{\n"
              "    label = \"Wet\";\n"
              "    position = (200 82);\n"
              "    states = (\"yes\"  \"no\");\n"
              "}\n"
              "\n"
              "potential (Rain |)\n"
              "{\n"
              "    data = (0.20000000 0.80000000);\n"
              "}\n"
              "\n"
              "potential (Wet | Rain)\n"
              "{\n"
              "    data = ((0.90000000 0.10000000)\n"
              "        (0.05000000 0.95000000));\n"
              "}\n");

    ZUN_network reread;
    ASSERT_EQ(reread.ReadFile(file.Path()), 0);
    const std::map<std::string, NodeSnapshot> back = Snapshot(reread);
    // Read back, the boxes keep their vertical order: Rain above Wet as stored.
    EXPECT_GT(back.at("Rain").y, back.at("Wet").y);
    ExpectSameNetwork(Snapshot(network), back, "layout");

    EXPECT_EQ(network.WriteFile("/nonexistent/folder/out.net"), -103);
    EXPECT_EQ(std::string(network.Logger().GetLastErrorMessage()), "OPEN FILE FAILED: /nonexistent/folder/out.net");
}

namespace {

// Checks what every damaged file must give: one of the statuses a read can
// have, and every message of the reader (the lexer's own are in its format)
// carrying a line number within the file.
void ExpectCleanFailure(const ZUN_network& network, int status, const std::string& text) {
    EXPECT_TRUE(status == 0 || status == -102 || status == -127) << status;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i) {
        const std::string message = network.Logger().GetErrorMessage(i);
        const int code = network.Logger().GetErrorCode(i);
        int line = 0;
        int end = 0;
        if (code == -126 && std::sscanf(message.c_str(), "ERROR: Line %d : UNKNOWN CHARACTER%n", &line, &end) == 1 &&
            end == static_cast<int>(message.size())) {
            EXPECT_LE(line, lines) << message;
            continue;
        }
        if (code == -128 && message.rfind("ERROR: UNEXPECTED END OF FILE. ", 0) == 0) continue;
        ASSERT_EQ(std::sscanf(message.c_str(), "(line %d) : %n", &line, &end), 1) << code << " " << message;
        EXPECT_GT(end, 0) << message;
        EXPECT_GE(line, 1) << message;
        EXPECT_LE(line, lines) << message;
    }
}

bool HasNumberedMessage(const ZUN_network& network) {
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        if (std::string(network.Logger().GetErrorMessage(i)).rfind("(line ", 0) == 0) return true;
    return false;
}

}  // namespace

TEST(HuginBadInput, EveryTruncationOfAsia) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string text = Slurp(HuginFile("asia.net"));
    ASSERT_GT(text.size(), 800u);
    ZUN_network whole;
    ASSERT_EQ(whole.ReadFile(HuginFile("asia.net").c_str()), 0);
    const std::map<std::string, NodeSnapshot> full = Snapshot(whole);
    const size_t netEnd = text.find('}');
    // Where each declaration's and each potential's block closes, with its node.
    std::vector<std::pair<size_t, std::string>> declarationEnds, potentialEnds;
    for (const auto& [head, ends] : {std::make_pair(std::string("\nnode "), &declarationEnds),
                                     std::make_pair(std::string("\npotential ( "), &potentialEnds)}) {
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const size_t name = at + head.size();
            ends->emplace_back(text.find('}', at), text.substr(name, text.find(' ', name) - name));
        }
    }
    ASSERT_EQ(declarationEnds.size(), 8u);
    ASSERT_EQ(potentialEnds.size(), 8u);

    const TempFile file;
    for (size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = text.substr(0, length);
        file.Write(cut);
        ZUN_network network;
        const int status = network.ReadFile(file.Path());
        ExpectCleanFailure(network, status, cut);
        // "n" and "ne" are not a net block; a net block without its "}" is broken.
        const int expectedStatus = length == 0 ? -102 : length < 3 ? 0 : length <= netEnd ? -127 : 0;
        EXPECT_EQ(status, expectedStatus);
        const long depth = std::count(cut.begin(), cut.end(), '{') - std::count(cut.begin(), cut.end(), '}');
        if (length >= 3 && depth > 0) {
            EXPECT_TRUE(HasNumberedMessage(network));
        }
        const std::map<std::string, NodeSnapshot> nodes = Snapshot(network);
        // A cut may leave the last declared identifier partly read.
        for (const auto& entry : nodes) {
            if (full.count(entry.first) == 0) {
                EXPECT_NE(text.find("node " + entry.first), std::string::npos) << entry.first;
            }
        }
        for (const auto& [end, id] : declarationEnds) {
            if (end >= length) break;
            ASSERT_EQ(nodes.count(id), 1u) << id;
            EXPECT_EQ(nodes.at(id).states, full.at(id).states) << id;
        }
        for (const auto& [end, id] : potentialEnds) {
            if (end >= length) break;
            EXPECT_EQ(nodes.at(id).table, full.at(id).table) << id;
            EXPECT_EQ(nodes.at(id).parents, full.at(id).parents) << id;
        }
    }
}

TEST(HuginBadInput, ByteFlipsCarriageReturnsAndHighBytes) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string text = Slurp(HuginFile("asia.net"));
    const TempFile file;
    const TempFile written;
    std::mt19937 generator(20240611u);
    std::uniform_int_distribution<size_t> position(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 3);
    for (int mutant = 0; mutant < 400; ++mutant) {
        std::string damaged = text;
        for (int f = flips(generator); f > 0; --f) damaged[position(generator)] = static_cast<char>(byte(generator));
        SCOPED_TRACE(damaged);
        file.Write(damaged);
        ZUN_network network;
        const int status = network.ReadFile(file.Path());
        ExpectCleanFailure(network, status, damaged);
        // Whatever was read can be written and read again.
        ASSERT_EQ(network.WriteFile(written.Path()), 0);
        ZUN_network again;
        EXPECT_EQ(again.ReadFile(written.Path()), 0);
        EXPECT_EQ(again.GetNumberOfNodes(), network.GetNumberOfNodes());
    }

    // Carriage-return line ends are refused at the first line end.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    file.Write(crlf);
    ZUN_network windows;
    EXPECT_EQ(windows.ReadFile(file.Path()), -127);
    EXPECT_EQ(Messages(windows), (std::vector<std::string>{"-126 ERROR: Line 1 : UNKNOWN CHARACTER",
                                                           "-127 (line 1) : ERROR: End of File : Expecting '{'"}));
    EXPECT_EQ(windows.GetNumberOfNodes(), 0);

    // Bytes above 126 are text inside strings but not part of identifiers.
    std::string accented = text;
    accented.replace(accented.find("\"yes\""), 5, "\"y\xc3\xa9s\"");
    file.Write(accented);
    ZUN_network inString;
    EXPECT_EQ(inString.ReadFile(file.Path()), 0);
    EXPECT_EQ(inString.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(Snapshot(inString)["asia"].states, (std::vector<std::string>{"y\xc3\xa9s", "no"}));
    std::string inIdentifier = text;
    inIdentifier.replace(inIdentifier.find("node smoke"), 10, "node sm\xc3\xb6ke");
    file.Write(inIdentifier);
    ZUN_network broken;
    const int status = broken.ReadFile(file.Path());
    EXPECT_EQ(status, 0);
    ExpectCleanFailure(broken, status, inIdentifier);
    EXPECT_EQ(broken.Logger().GetErrorCode(0), -126);
    EXPECT_TRUE(HasNumberedMessage(broken));
    EXPECT_EQ(broken.FindNode("tub"), 1);
    EXPECT_LT(broken.FindNode("lung"), 0);
}
