// The published Hugin files: what each reads as, round trips, published numbers,
// and every truncation and random damage of one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/hugin_snapshot.h"
#include "formats/text/temp_file.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"
#include "support/joint_oracle.h"
#include "support/shared_data.h"

namespace {

using formats_test::Messages;
using formats_test::NodeSnapshot;
using formats_test::Slurp;
using formats_test::Snapshot;
using formats_test::TempFile;

std::string HuginFile(const std::string& name) { return velom_test::SharedDataPath("networks/hugin/" + name); }

// The messages the net block of a file must give: one per attribute line whose
// name is not read quietly, found by scanning the text.
std::vector<std::string> ExpectedNetMessages(const std::string& text) {
    std::set<std::string> quiet = {"node_size", "HR_Monitor_InitSD"};
    for (const char* tail : {"Monitor_InitStates", "Monitor_OpenGraph", "Monitor_GraphPrecision",
                             "Monitor_AutoUpdGraph", "Compile_ApproxEpsilon", "Compile_Approximate", "Compile_Compress",
                             "Compile_TriangMethod", "Propagate_AutoNormal", "Propagate_AutoSum", "Propagate_Auto",
                             "Font_Italic", "Font_Weight", "Font_Size", "Font_Name", "Grid_GridShow", "Grid_GridSnap",
                             "Grid_Y", "Grid_X"})
        for (const char* prefix : {"HR_", "HRUNTIME_"}) quiet.insert(prefix + std::string(tail));
    static const std::regex attribute("^\\s*([A-Za-z][A-Za-z0-9_]*)\\s*=");
    std::vector<std::string> expected;
    std::istringstream lines(text);
    std::string line;
    bool inNet = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number == 1 && line.rfind("net", 0) != 0) break;
        if (!inNet) {
            inNet = line.find('{') != std::string::npos;
            continue;
        }
        if (line.find('}') == 0) break;
        std::smatch match;
        if (std::regex_search(line, match, attribute) && quiet.count(match[1]) == 0)
            expected.push_back("-127 (line " + std::to_string(number) + ") : ERROR: '" + match[1].str() +
                               "' : Unknown Net Statement");
    }
    return expected;
}

struct FileCase {
    const char* file;
    int status, nodes, arcs;
    // Messages other than the net block's, without their line prefix, and how often each comes.
    std::map<std::string, int> messages;
};

const std::string kStringExpected = "-127 ERROR: 'number' : String expected",
                  kParenExpected = "-127 ERROR: '(' : String expected",
                  kExperience = "-127 ERROR: 'experience' : Unknown potential statement";
const FileCase kFiles[] = {
    {"agrum_bn_with_xp.net", 0, 20, 52, {{kStringExpected, 20}, {kParenExpected, 20}, {kExperience, 20}}},
    {"agrum_test1.net", 0, 4, 4, {}},
    {"agrum_test2.net", 0, 19, 18, {{kStringExpected, 1}, {kParenExpected, 1}, {kExperience, 19}}},
    {"agrum_test3.net", 0, 19, 36, {}},
    {"alarm.net", 0, 37, 46, {}},
    {"alarm_samiam.net", 0, 37, 46, {}},
    // Carriage-return line ends: the character after "net " is refused.
    {"andes_binary.net", ZUN_SYNTAX_ERROR, 0, 0,
     {{"-126 ERROR: Line 1 : UNKNOWN CHARACTER", 1}, {"-127 ERROR: End of File : Expecting '{'", 1}}},
    {"asia.net", 0, 8, 8, {}},
    {"asia_noheader.net", 0, 0, 0, {}},  // no net block: an empty network
    // Seven data lines are longer than the lexer's 32,000-byte line buffer, so
    // a number is split where the line is read in two parts.
    {"barley.net", 0, 48, 84,
     {{"-4 ERROR: Couldn't set the table of node (\"jordn\")", 1},
      {"-4 ERROR: Couldn't set the table of node (\"keraks\")", 1},
      {"-4 ERROR: Couldn't set the table of node (\"aks_vgt\")", 1},
      {"-4 ERROR: Couldn't set the table of node (\"protein\")", 1},
      {"-127 ERROR: '0.' : Unexpected", 3}}},
    {"bnc_classifier1.net", 0, 20, 21, {}}, {"cancer.net", 0, 5, 4, {}},    {"chest_clinic.net", 0, 8, 8, {}},
    {"chest_clinic_short.net", 0, 8, 8, {}}, {"child.net", 0, 20, 25, {}},  {"earthquake.net", 0, 5, 4, {}},
    {"golf.net", 0, 8, 9, {}},               {"hailfinder.net", 0, 56, 66, {}}, {"hepar2.net", 0, 70, 123, {}},
    {"insurance.net", 0, 27, 52, {}},        {"sachs.net", 0, 11, 17, {}},  {"survey.net", 0, 6, 6, {}},
    {"water.net", 0, 32, 66, {}},            {"win95pts.net", 0, 76, 112, {}}, {"win95pts_binary.net", 0, 76, 112, {}},
};

// Checks what every damaged file must give: a status a read can have, and every
// message of the reader (the lexer's own are in its format) carrying a line
// number within the file. True when one of them does.
bool ExpectCleanFailure(const ZUN_network& network, int status, const std::string& text) {
    EXPECT_TRUE(status == ZUN_OK || status == ZUN_END_OF_FILE || status == ZUN_SYNTAX_ERROR) << status;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    bool numbered = false;
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i) {
        const std::string message = network.Logger().GetErrorMessage(i);
        const int code = network.Logger().GetErrorCode(i);
        int line = 0, end = 0;
        if (code == ZUN_LEXICAL_ERROR &&
            std::sscanf(message.c_str(), "ERROR: Line %d : UNKNOWN CHARACTER%n", &line, &end) == 1 &&
            end == static_cast<int>(message.size())) {
            EXPECT_LE(line, lines) << message;
        } else if (code != ZUN_UNEXPECTED_EOF || message.rfind("ERROR: UNEXPECTED END OF FILE. ", 0) != 0) {
            EXPECT_EQ(std::sscanf(message.c_str(), "(line %d) : %n", &line, &end), 1) << code << " " << message;
            EXPECT_GT(end, 0) << message;
            EXPECT_TRUE(line >= 1 && line <= lines) << message;
            numbered = true;
        }
    }
    return numbered;
}

}  // namespace

TEST(HuginFiles, EveryFileReadsAsItsContentSays) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.file);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(HuginFile(c.file).c_str()), c.status);
        EXPECT_EQ(network.GetNumberOfNodes(), c.nodes);
        int arcs = 0;
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            arcs += network.GetNode(h)->GetParents().GetSize();
        EXPECT_EQ(arcs, c.arcs);
        std::vector<std::string> netMessages;
        std::map<std::string, int> others;
        for (const std::string& message : Messages(network)) {
            if (message.find("Unknown Net Statement") != std::string::npos) {
                netMessages.push_back(message);
            } else {  // without "(line N) : "
                const size_t at = message.find("(line ");
                ++others[at == std::string::npos ? message
                                                 : message.substr(0, at) + message.substr(message.find(" : ", at) + 3)];
            }
        }
        EXPECT_EQ(netMessages, c.status == 0 ? ExpectedNetMessages(Slurp(HuginFile(c.file))) : std::vector<std::string>());
        EXPECT_EQ(others, c.messages);
    }
}

TEST(HuginFiles, RoundTripKeepsNodesStatesParentsAndTables) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const FileCase& c : kFiles) {
        if (c.status != 0 || c.nodes == 0) continue;
        SCOPED_TRACE(c.file);
        ZUN_network original;
        ASSERT_EQ(original.ReadFile(HuginFile(c.file).c_str()), ZUN_OK);
        const TempFile first;
        ASSERT_EQ(original.WriteFile(first.Path()), ZUN_OK);
        // Lists and tables are broken at blanks; quoted attribute values never are.
        std::istringstream lines(first.Content());
        for (std::string line; std::getline(lines, line);)
            if (line.find(" = \"") == std::string::npos) { ASSERT_LE(line.size(), 80u) << line; }
        ZUN_network reread;
        ASSERT_EQ(reread.ReadFile(first.Path()), ZUN_OK);
        EXPECT_EQ(Messages(reread), std::vector<std::string>());
        formats_test::ExpectSameNetwork(Snapshot(original), Snapshot(reread), c.file);
        EXPECT_EQ(reread.Submodels().NodeDefaults().width, original.Submodels().NodeDefaults().width);
        EXPECT_EQ(reread.Submodels().NodeDefaults().height, original.Submodels().NodeDefaults().height);

        // Re-normalising rows read back in "%.8f" may move a last digit once;
        // from the second written text on, writing is a fixed point.
        const TempFile second, again;
        ZUN_network third;
        ASSERT_EQ(reread.WriteFile(second.Path()), ZUN_OK);
        ASSERT_EQ(third.ReadFile(second.Path()), ZUN_OK);
        ASSERT_EQ(third.WriteFile(again.Path()), ZUN_OK);
        EXPECT_EQ(second.Content(), again.Content());
    }
}

TEST(HuginFiles, TablesAndPosteriorsMatchPublishedNumbers) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network asia, clinic, cancer;
    ASSERT_EQ(asia.ReadFile(HuginFile("asia.net").c_str()), ZUN_OK);
    ASSERT_EQ(clinic.ReadFile(HuginFile("chest_clinic.net").c_str()), ZUN_OK);
    ASSERT_EQ(cancer.ReadFile(HuginFile("cancer.net").c_str()), ZUN_OK);
    const auto id = [&](const char* name) { return asia.FindNode(name); };
    // The chest clinic tables (bnlearn repository): P(asia = yes), P(tub = yes |
    // asia = yes), P(either = yes | lung = yes, tub = no), P(dysp = yes | bronc
    // = no, either = yes); the parents are in the file's order.
    const std::pair<const char*, std::pair<int, double>> entries[] = {
        {"asia", {0, 0.01}}, {"tub", {0, 0.05}}, {"either", {2, 1.0}}, {"dysp", {4, 0.7}}};
    for (const auto& [name, entry] : entries)
        EXPECT_EQ((*asia.GetNode(id(name))->GetDefinition()->GetDefinition())[entry.first], entry.second) << name;
    EXPECT_EQ(asia.GetNode(id("dysp"))->GetParents()[0], id("bronc"));

    // Published marginals (gRain vignette, kept in shared/data/reference), with
    // and without the evidence asia = yes, dysp = yes; the Hugin GUI's chest
    // clinic names the same nodes by letters.
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(asia);
    const velom_test::OracleResult prior = oracle.Solve();
    const velom_test::OracleResult clinicPrior = velom_test::JointOracleFromNetwork(clinic).Solve();
    const velom_test::OracleResult posterior =
        oracle.Solve(velom_test::OracleEvidence(std::map<int, int>{{id("asia"), 0}, {id("dysp"), 0}}));
    EXPECT_NEAR(posterior.probabilityOfEvidence, 0.004501, 1e-6);
    struct Published {
        const char* name;
        const char* letter;
        double prior, priorTolerance, posterior;
    };
    const Published published[] = {
        {"tub", "T", 0.0104, 1e-12, 0.08775},    {"lung", "L", 0.055, 1e-12, 0.09953},
        {"bronc", "B", 0.45, 1e-12, 0.81140},    {"either", "E", 0.064828, 1e-6, 0.18230},
        {"xray", "X", 0.11029, 1e-5, 0.21954},   {"dysp", "D", 0.435971, 1e-6, -1},
        {"smoke", "S", -1, 0, 0.62592},          {"asia", "A", -1, 0, -1}};
    for (const Published& p : published) {
        SCOPED_TRACE(p.name);
        if (p.prior >= 0) { EXPECT_NEAR(prior.posteriors.at(id(p.name))[0], p.prior, p.priorTolerance); }
        if (p.posterior >= 0) { EXPECT_NEAR(posterior.posteriors.at(id(p.name))[0], p.posterior, 1e-5); }
        EXPECT_NEAR(clinicPrior.posteriors.at(clinic.FindNode(p.letter))[0], prior.posteriors.at(id(p.name))[0], 1e-12);
    }

    // Cancer (Korb and Nicholson), published with the genstar tests.
    const auto node = [&](const char* name) { return cancer.FindNode(name); };
    const auto state = [&](const char* name, const char* outcome) {
        return cancer.GetNode(node(name))->GetDefinition()->GetOutcomeIds()->FindString(outcome);
    };
    const velom_test::JointOracle cancerOracle = velom_test::JointOracleFromNetwork(cancer);
    velom_test::OracleEvidence found(std::map<int, int>{{node("Pollution"), state("Pollution", "high")},
                                                        {node("Smoker"), state("Smoker", "True")}});
    const velom_test::OracleResult given = cancerOracle.Solve(found);
    EXPECT_NEAR(given.posteriors.at(node("Cancer"))[state("Cancer", "False")], 0.95, 1e-12);
    EXPECT_NEAR(given.posteriors.at(node("Xray"))[state("Xray", "positive")], 0.235, 1e-12);
    found.states[node("Xray")] = state("Xray", "positive");
    EXPECT_NEAR(cancerOracle.Solve(found).posteriors.at(node("Cancer"))[state("Cancer", "True")], 0.1915, 1e-4);
}

TEST(HuginFiles, CopiesByAnotherWriterReadTheSame) {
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
        ASSERT_EQ(ours.ReadFile(HuginFile(name).c_str()), ZUN_OK);
        ASSERT_EQ(theirs.ReadFile(velom_test::SharedDataPath(std::string("networks/hugin-bnlearn/") + name).c_str()),
                  ZUN_OK);
        EXPECT_EQ(theirs.Logger().GetNumberOfErrors(), 0) << name;
        formats_test::ExpectSameNetwork(withoutStateNames(Snapshot(ours)), withoutStateNames(Snapshot(theirs)), name);
    }
}

TEST(HuginBadInput, EveryTruncationOfAsia) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string text = Slurp(HuginFile("asia.net"));
    ASSERT_GT(text.size(), 800u);
    ZUN_network whole;
    ASSERT_EQ(whole.ReadFile(HuginFile("asia.net").c_str()), ZUN_OK);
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
        const bool numbered = ExpectCleanFailure(network, status, cut);
        // "n" and "ne" are not a net block; a net block without its "}" is broken.
        EXPECT_EQ(status, length == 0 ? ZUN_END_OF_FILE : length < 3 || length > netEnd ? ZUN_OK : ZUN_SYNTAX_ERROR);
        const bool open = std::count(cut.begin(), cut.end(), '{') > std::count(cut.begin(), cut.end(), '}');
        EXPECT_TRUE(numbered || length < 3 || !open);
        const std::map<std::string, NodeSnapshot> nodes = Snapshot(network);
        // A cut may leave the last declared identifier partly read.
        for (const auto& entry : nodes)
            EXPECT_TRUE(full.count(entry.first) == 1 || text.find("node " + entry.first) != std::string::npos);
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
    const TempFile file, written;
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
        ExpectCleanFailure(network, network.ReadFile(file.Path()), damaged);
        // Whatever was read can be written and read again.
        ASSERT_EQ(network.WriteFile(written.Path()), ZUN_OK);
        ZUN_network again;
        EXPECT_EQ(again.ReadFile(written.Path()), ZUN_OK);
        EXPECT_EQ(again.GetNumberOfNodes(), network.GetNumberOfNodes());
    }

    // Carriage-return line ends are refused at the first line end.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    file.Write(crlf);
    ZUN_network windows;
    EXPECT_EQ(windows.ReadFile(file.Path()), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(Messages(windows), (std::vector<std::string>{"-126 ERROR: Line 1 : UNKNOWN CHARACTER",
                                                           "-127 (line 1) : ERROR: End of File : Expecting '{'"}));
    EXPECT_EQ(windows.GetNumberOfNodes(), 0);

    // Bytes above 126 are text inside strings but not part of identifiers.
    std::string accented = text;
    file.Write(accented.replace(accented.find("\"yes\""), 5, "\"y\xc3\xa9s\""));
    ZUN_network inString;
    EXPECT_EQ(inString.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(inString.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(Snapshot(inString)["asia"].states, (std::vector<std::string>{"y\xc3\xa9s", "no"}));
    std::string inIdentifier = text;
    file.Write(inIdentifier.replace(inIdentifier.find("node smoke"), 10, "node sm\xc3\xb6ke"));
    ZUN_network broken;
    const int status = broken.ReadFile(file.Path());
    EXPECT_EQ(status, ZUN_OK);
    EXPECT_TRUE(ExpectCleanFailure(broken, status, inIdentifier));
    EXPECT_EQ(broken.Logger().GetErrorCode(0), ZUN_LEXICAL_ERROR);
    EXPECT_EQ(broken.FindNode("tub"), 1);
    EXPECT_LT(broken.FindNode("lung"), 0);
}
