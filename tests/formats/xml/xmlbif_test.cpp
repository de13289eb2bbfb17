// XMLBIF 0.3: the public files as their content says, the bnlearn copies against their Hugin
// copies, published posteriors, round trips and the reader's and writer's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/xml/xml_test_support.h"
#include "support/shared_data.h"
#include "support/sanitizer_scale.h"

namespace {

using formats_test::Slurp;
using formats_test::TempFile;
using xml_test::FindByName;
using xml_test::Messages;
using xml_test::OutcomeIds;
using xml_test::Strings;
using xml_test::Table;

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
    std::map<std::string, int> outcomeCounts;  // by variable name
    std::vector<BifDefinition> definitions;
};

BifText ReadIndependently(std::string text) {
    for (size_t at; (at = text.find("<!--")) != std::string::npos;) text.erase(at, text.find("-->", at) + 3 - at);
    BifText out;
    for (const std::string& variable : Elements(text, "VARIABLE"))
        out.outcomeCounts[Decode(Trim(Elements(variable, "NAME").at(0)))] =
            static_cast<int>(Elements(variable, "OUTCOME").size());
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

// Reads a file through a temporary copy named "*.bif".
int ReadAsBif(ZUN_network& network, const std::string& path) {
    const TempFile copy(Slurp(path), ".bif");
    return network.ReadFile(copy.Path());
}

std::string PublicFile(const std::string& name) { return velom_test::SharedDataPath("networks/xmlbif/" + name); }

enum Outcome { kRead, kReadWithoutName, kDecision, kNoVariable, kBadDeclaration };

// What a public file must give, by its text: a declaration after anything but
// white space and a decision variable are refused, a file without VARIABLE
// fails on it, and one whose NETWORK has no NAME of its own reads with a warning.
Outcome OutcomeOfText(std::string text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text.compare(start, 5, "<?xml") != 0 && text.find("<?xml") != std::string::npos)
        return kBadDeclaration;
    for (size_t at; (at = text.find("<!--")) != std::string::npos;) text.erase(at, text.find("-->", at) + 3 - at);
    if (text.find("TYPE=\"decision\"") != std::string::npos) return kDecision;
    if (text.find("<VARIABLE") == std::string::npos) return kNoVariable;
    text.erase(0, text.find("<NETWORK"));
    for (const std::string tag : {"VARIABLE", "DEFINITION", "PROBABILITY"})
        for (size_t at; (at = text.find("<" + tag)) != std::string::npos;)
            text.erase(at, text.find("</" + tag + ">", at) + tag.size() + 3 - at);
    return text.find("<NAME>") == std::string::npos ? kReadWithoutName : kRead;
}

void ExpectReadAsItsContentSays(const std::string& file, Outcome outcome) {
    const std::string text = Slurp(PublicFile(file));
    const TempFile copy(text, ".bif");
    ZUN_network network;
    const int status = network.ReadFile(copy.Path());
    const Strings log = Messages(network);
    const std::string where = std::string(" while loading ") + copy.Path() + ": ";
    switch (outcome) {
        case kDecision:
            EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
            ASSERT_FALSE(log.empty());
            EXPECT_NE(log.back().find(where + "Variable type is 'decision', but only 'nature' is currently supported"),
                      std::string::npos)
                << log.back();
            return;
        case kBadDeclaration:
            EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
            EXPECT_EQ(log, Strings{std::string("-103 Error at 1, 4") + where +
                                   "XML or text declaration not at start of entity"});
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

    // Structure and tables against the independent reading of the text.
    const BifText expected = ReadIndependently(text);
    EXPECT_EQ(network.GetNumberOfNodes(), static_cast<int>(expected.outcomeCounts.size()));
    for (const auto& [name, count] : expected.outcomeCounts) {
        const int h = FindByName(network, name);
        ASSERT_GE(h, 0) << name;
        const Strings ids = OutcomeIds(network, h);
        EXPECT_EQ(static_cast<int>(ids.size()), count) << name;
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << name;
    }
    for (const BifDefinition& d : expected.definitions) {
        const int h = FindByName(network, d.node);
        ASSERT_GE(h, 0) << d.node;
        EXPECT_EQ(xml_test::Parents(network, h, true), d.parents) << d.node;
        EXPECT_EQ(Table(network, h), d.table) << d.node;
    }
}

TEST(XmlbifPublicFiles, EachReadsAsItsContentSays) {
    VELOM_REQUIRE_SHARED_DATA();
    std::map<Outcome, int> counts;
    for (const auto& entry : std::filesystem::directory_iterator(velom_test::SharedDataPath("networks/xmlbif"))) {
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        const Outcome outcome = OutcomeOfText(Slurp(entry.path().string()));
        EXPECT_EQ(outcome == kDecision, file.rfind("id_", 0) == 0);
        ++counts[outcome];
        ExpectReadAsItsContentSays(file, outcome);
    }
    EXPECT_EQ(counts, (std::map<Outcome, int>{{kRead, 20}, {kReadWithoutName, 15}, {kDecision, 7}, {kNoVariable, 1}}));
}

// water_agrum.xml begins with blanks before its declaration, which expat alone refuses.
TEST(XmlbifPublicFiles, BlanksBeforeTheDeclarationAreReadOver) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string text = Slurp(PublicFile("water_agrum.xml"));
    const size_t declaration = text.find_first_not_of(' ');
    ASSERT_GT(declaration, 0u);
    ASSERT_EQ(text.compare(declaration, 5, "<?xml"), 0);
    ZUN_network blanks, trimmed;
    ASSERT_EQ(ReadAsBif(blanks, PublicFile("water_agrum.xml")), ZUN_OK);
    const TempFile copy(text.substr(declaration), ".bif");
    ASSERT_EQ(trimmed.ReadFile(copy.Path()), ZUN_OK);
    // The 32 nodes of WATER, read as from the copy without the blanks; both warn of the missing NAME.
    ASSERT_EQ(blanks.GetNumberOfNodes(), 32);
    ASSERT_EQ(trimmed.GetNumberOfNodes(), 32);
    for (int a = blanks.GetFirstNode(), b = trimmed.GetFirstNode(); a >= 0; a = blanks.GetNextNode(a), b = trimmed.GetNextNode(b)) {
        EXPECT_STREQ(blanks.GetNode(a)->GetId(), trimmed.GetNode(b)->GetId());
        EXPECT_EQ(Table(blanks, a), Table(trimmed, b));
    }
    EXPECT_EQ(Messages(blanks).size(), 1u);
    EXPECT_EQ(Messages(trimmed).size(), 1u);
}

// The Hugin reader's outcome id: an 'x' before a first byte that is not a
// letter, '_' for other bytes that are not letters, digits or '_'.
std::string HuginId(std::string text) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (char& c : text)
        if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && static_cast<unsigned char>(c) < 0x80)
            c = '_';
    if (text.empty() || (!letter(text[0]) && static_cast<unsigned char>(text[0]) < 0x80)) text.insert(0, "x");
    return text;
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

// Each row (over the last dimension, the node's own outcomes) divided by its sum.
std::vector<double> NormalisedRows(std::vector<double> table, size_t states) {
    for (size_t row = 0; row + states <= table.size(); row += states) {
        double sum = 0;
        for (size_t s = 0; s < states; ++s) sum += table[row + s];
        for (size_t s = 0; s < states; ++s) table[row + s] /= sum;
    }
    return table;
}

const char* const kBnlearn[] = {"alarm",  "andes",  "asia",  "barley", "child",      "diabetes", "hailfinder",
                                "hepar2", "insurance", "link", "mildew", "munin",    "munin1",   "munin2",
                                "munin3", "munin4", "pathfinder", "pigs", "water",   "win95pts"};

// An XMLBIF file and the Hugin file of the same network, below networks/.
struct SameNetwork {
    std::string xml, hugin;
};

void PrintTo(const SameNetwork& pair, std::ostream* out) { *out << pair.xml; }

std::vector<SameNetwork> SameNetworks() {
    std::vector<SameNetwork> pairs;
    for (const char* name : kBnlearn)
        pairs.push_back({std::string("xmlbif-bnlearn/") + name + ".xml", std::string("hugin-bnlearn/") + name + ".net"});
    pairs.push_back({"xmlbif/genstar_alarm.xml", "hugin/alarm.net"});
    pairs.push_back({"xmlbif/genstar_barley.xml", "hugin/barley.net"});
    return pairs;
}

class XmlbifBnlearn : public ::testing::TestWithParam<SameNetwork> {};

TEST_P(XmlbifBnlearn, AgreesWithTheHuginCopy) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string xml = velom_test::SharedDataPath("networks/" + GetParam().xml);
    ZUN_network bif, hugin;
    ASSERT_EQ(ReadAsBif(bif, xml), ZUN_OK) << Messages(bif).front();
    ASSERT_EQ(hugin.ReadFile(velom_test::SharedDataPath("networks/" + GetParam().hugin).c_str()), ZUN_OK);
    ASSERT_EQ(bif.GetNumberOfNodes(), hugin.GetNumberOfNodes());
    // The states as written in the file, by variable name.
    std::map<std::string, Strings> states;
    {
        std::string text = Slurp(xml);
        for (const std::string& variable : Elements(text, "VARIABLE")) {
            Strings outcomes;
            for (const std::string& o : Elements(variable, "OUTCOME")) outcomes.push_back(Decode(Trim(o)));
            states[Decode(Trim(Elements(variable, "NAME").at(0)))] = outcomes;
        }
    }
    for (int hh = hugin.GetFirstNode(); hh >= 0; hh = hugin.GetNextNode(hh)) {
        const char* id = hugin.GetNode(hh)->GetId();
        SCOPED_TRACE(id);
        const int h = bif.FindNode(id);
        ASSERT_GE(h, 0);
        const Strings ids = OutcomeIds(bif, h), huginIds = OutcomeIds(hugin, hh);
        ASSERT_EQ(ids.size(), huginIds.size());
        // Distinct ids: the plain repair where it gives the node distinct ids,
        // else the Hugin reader's ids.
        const Strings& texts = states.at(bif.GetNode(h)->GetName());
        std::set<std::string> replaced;
        for (const std::string& text : texts) replaced.insert(ReplacedId(text));
        for (size_t s = 0; s < ids.size(); ++s)
            EXPECT_EQ(ids[s], replaced.size() < texts.size() ? huginIds[s] : ReplacedId(texts[s])) << texts[s];
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
        ASSERT_EQ(xml_test::Parents(bif, h, false), xml_test::Parents(hugin, hh, false));
        // The Hugin reader normalises rows; the XMLBIF reader takes them as written.
        const std::vector<double> table = NormalisedRows(Table(bif, h), ids.size()), huginTable = Table(hugin, hh);
        ASSERT_EQ(table.size(), huginTable.size());
        for (size_t i = 0; i < table.size(); ++i) ASSERT_NEAR(table[i], huginTable[i], 1e-12) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, XmlbifBnlearn, ::testing::ValuesIn(SameNetworks()),
                         [](const ::testing::TestParamInfo<SameNetwork>& info) {
                             std::string name = info.param.xml.substr(info.param.xml.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

// Posteriors and P(e) of the XMLBIF read, by the engine, against variable
// elimination on the same tables (1e-9) and on the Hugin copy (1e-6: the
// Hugin reader normalises rows that the XMLBIF reader takes as they stand),
// with no evidence and with NAME.evid (states looked up through the Hugin
// copy's indices; the two copies number the nodes alike).
TEST(XmlbifBnlearnPosteriors, EngineOnTheXmlbifCopyMatchesEliminationOnTheHuginCopy) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const char* name : {"asia", "alarm", "insurance", "child", "hailfinder", "win95pts", "hepar2"}) {
        SCOPED_TRACE(name);
        ZUN_network bif, hugin;
        ASSERT_EQ(ReadAsBif(bif, velom_test::SharedDataPath(std::string("networks/xmlbif-bnlearn/") + name + ".xml")),
                  ZUN_OK);
        ASSERT_EQ(hugin.ReadFile(velom_test::SharedDataPath(std::string("networks/hugin-bnlearn/") + name + ".net").c_str()),
                  ZUN_OK);
        const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(bif);
        const velom_test::VeOracle huginOracle = velom_test::VeOracleFromNetwork(hugin);
        for (const bool withEvidence : {false, true}) {
            velom_test::OracleEvidence evidence;
            bif.ClearAllEvidence();
            if (withEvidence) {
                std::ifstream in(velom_test::SharedDataPath(std::string("networks/xmlbif-bnlearn/") + name + ".evid"));
                if (!in) continue;
                for (std::string line; std::getline(in, line);) {
                    if (line.empty() || line[0] == '#') continue;
                    const std::string node = line.substr(0, line.find('\t')), state = line.substr(line.find('\t') + 1);
                    const int hh = hugin.FindNode(node.c_str());
                    ASSERT_GE(hh, 0) << node;
                    const int s = hugin.GetNode(hh)->GetDefinition()->GetOutcomeIds()->FindString(HuginId(state).c_str());
                    ASSERT_GE(s, 0) << line;
                    evidence.states[hh] = s;
                    ASSERT_EQ(bif.GetNode(bif.FindNode(node.c_str()))->GetValue()->SetEvidence(s), ZUN_OK);
                }
            }
            // Keyed by the Hugin copy's handles, which must be the XMLBIF read's too.
            const velom_test::OracleResult expected = oracle.Solve(evidence), hugins = huginOracle.Solve(evidence);
            ASSERT_EQ(bif.UpdateBeliefs(), ZUN_OK);
            for (const auto& [hh, posterior] : hugins.posteriors) {
                const int h = bif.FindNode(hugin.GetNode(hh)->GetId());
                ASSERT_EQ(h, hh);
                const ZUN_doubleMatrix& value = *bif.GetNode(h)->GetValue()->GetMatrix();
                for (size_t s = 0; s < posterior.size(); ++s) {
                    ASSERT_NEAR(value[static_cast<int>(s)], expected.posteriors.at(h)[s], 1e-9) << bif.GetNode(h)->GetId();
                    ASSERT_NEAR(value[static_cast<int>(s)], posterior[s], 1e-6) << bif.GetNode(h)->GetId();
                }
            }
            double probability = 0;
            ASSERT_EQ(bif.ProbEvidence(probability), ZUN_OK);
            // The engine divides by the total of the unnormalised joint, which
            // elimination does not: rows off by 1e-9 move P(e) by about 1e-8.
            EXPECT_NEAR(probability, expected.probabilityOfEvidence, 1e-7 * expected.probabilityOfEvidence);
            EXPECT_NEAR(probability, hugins.probabilityOfEvidence, 1e-7 * hugins.probabilityOfEvidence);
        }
    }
}

// Published posteriors (shared/data/reference/published_posteriors.json).
TEST(XmlbifPublished, PosteriorsMatchPublishedNumbers) {
    VELOM_REQUIRE_SHARED_DATA();
    const struct {
        const char* file;
        std::map<std::string, std::string> evidence;  // by node name, state by outcome text
        const char* node;
        const char* state;
        double value, tolerance;
    } rows[] = {
        {"aima_alarm.xml", {{"J", "true"}, {"M", "true"}}, "B", "true", 0.284172, 1e-6},
        {"genstar_cancer.xml", {{"Pollution", "high"}, {"Smoker", "True"}}, "Cancer", "False", 0.95, 1e-12},
        {"genstar_cancer.xml", {{"Pollution", "high"}, {"Smoker", "True"}, {"Xray", "positive"}}, "Cancer", "True",
         0.191489, 1e-6},
        {"genstar_sprinkler_rain_grasswet.xml", {}, "sprinkler", "true", 0.322, 1e-12},
        {"genstar_sprinkler_rain_grasswet.xml", {{"grass_wet", "true"}}, "sprinkler", "true", 0.6467, 1e-4},
        {"genstar_sprinkler_rain_grasswet.xml", {{"grass_wet", "true"}, {"sprinkler", "true"}}, "rain", "true",
         0.006828, 1e-6},
        // genstar_sachs: states "1", "2", "3" looked up by index.
        {"genstar_sachs.xml", {{"PIP3", "1"}, {"Akt", "2"}}, "Plcg", "3", 0.194, 1e-3},
        {"genstar_sachs.xml", {{"PIP3", "1"}, {"Akt", "2"}}, "Jnk", "1", 0.5309, 1e-4},
        {"genstar_alarm.xml", {}, "SHUNT", "HIGH", 0.10309499, 1e-7},
        {"genstar_alarm.xml", {}, "CO", "NORMAL", 0.18446735, 1e-7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.node);
        ZUN_network network;
        ASSERT_EQ(ReadAsBif(network, PublicFile(row.file)), ZUN_OK);
        const std::string text = Slurp(PublicFile(row.file));
        // The index of a state is its place among the variable's OUTCOME texts.
        const auto index = [&](const std::string& node, const std::string& state) {
            for (const std::string& variable : Elements(text, "VARIABLE")) {
                if (Decode(Trim(Elements(variable, "NAME").at(0))) != node) continue;
                const Strings outcomes = Elements(variable, "OUTCOME");
                for (size_t i = 0; i < outcomes.size(); ++i)
                    if (Trim(outcomes[i]) == state) return static_cast<int>(i);
            }
            return -1;
        };
        for (const auto& [node, state] : row.evidence)
            ASSERT_EQ(network.GetNode(FindByName(network, node))->GetValue()->SetEvidence(index(node, state)), ZUN_OK);
        ASSERT_EQ(network.UpdateBeliefs(), ZUN_OK);
        const int h = FindByName(network, row.node);
        ASSERT_GE(h, 0);
        EXPECT_NEAR((*network.GetNode(h)->GetValue()->GetMatrix())[index(row.node, row.state)], row.value, row.tolerance);
    }
}

// Structure by name, outcome ids, and tables to 1e-15 relative.
void ExpectSameByName(ZUN_network& written, ZUN_network& read, bool positioned) {
    ASSERT_EQ(written.GetNumberOfNodes(), read.GetNumberOfNodes());
    for (int h = written.GetFirstNode(); h >= 0; h = written.GetNextNode(h)) {
        const std::string name = written.GetNode(h)->GetName();
        SCOPED_TRACE(name);
        const int r = FindByName(read, name);
        ASSERT_GE(r, 0);
        EXPECT_EQ(read.GetNode(r)->GetDefinition()->GetType(), ZUN_CPT);
        EXPECT_EQ(OutcomeIds(read, r), OutcomeIds(written, h));
        EXPECT_EQ(xml_test::Parents(read, r, true), xml_test::Parents(written, h, true));
        const std::vector<double> a = Table(written, h), b = Table(read, r);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) ASSERT_LE(std::fabs(a[i] - b[i]), 1e-15 * std::fabs(a[i])) << i;
        if (positioned) {
            EXPECT_EQ(read.GetNode(r)->Header().ScreenAttributes().centerX,
                      written.GetNode(h)->Header().ScreenAttributes().centerX);
        }
    }
}

TEST(XmlbifRoundTrip, RandomNetworksAndTheHuginFilesComeBack) {
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(60)); ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network network;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 2 + static_cast<int>(seed % 9);
        options.deterministicShare = seed % 3 == 0 ? 0.5 : 0.0;
        velom_test::BuildRandomNetwork(network, options, seed);
        // Some truth tables; written as tables, read back as CPTs.
        if (seed % 4 == 0) {
            ASSERT_EQ(network.GetNode(network.GetFirstNode())->ChangeType(ZUN_TRUTHTABLE), ZUN_OK);
        }
        int x = 0;
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            network.GetNode(h)->Header().ScreenAttributes().centerX = 10 * ++x;
        const TempFile file("", ".bif");
        ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK) << Messages(read).front();
        EXPECT_EQ(Messages(read), Strings());
        ExpectSameByName(network, read, true);
        const TempFile again("", ".bif");
        ASSERT_EQ(read.WriteFile(again.Path()), ZUN_OK);
        EXPECT_EQ(again.Content(), file.Content());
    }
    VELOM_REQUIRE_SHARED_DATA();
    for (const char* name : kBnlearn) {
        SCOPED_TRACE(name);
        ZUN_network hugin;
        ASSERT_EQ(hugin.ReadFile(velom_test::SharedDataPath(std::string("networks/hugin-bnlearn/") + name + ".net").c_str()),
                  ZUN_OK);
        const TempFile file("", ".bif");
        ASSERT_EQ(hugin.WriteFile(file.Path()), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK);
        ExpectSameByName(hugin, read, false);
    }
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
        {Document("<NAME>n</NAME>" + ab, ""), 0, {"-100 VERSION expected to be '0.3', got '' instead."}, {"a"}},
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
        {Document("<NAME>n</NAME>" + Variable("a", {"y", "n"}) + "<DEFINITION><FOR>a</FOR></DEFINITION>"), -103,
         {"Can't set definition for node 'a', error code: -4"}, {"a"}},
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
    for (const int type : {ZUN_LIST, ZUN_TABLE, ZUN_NOISY_MAX, ZUN_CAST, ZUN_DEMORGAN}) {
        SCOPED_TRACE(type);
        ZUN_network other;
        ASSERT_GE(other.AddNode(ZUN_CPT, "a"), 0);
        ASSERT_GE(other.AddNode(type, "b"), 0);
        const std::string path = (std::filesystem::temp_directory_path() / "velom_xmlbif_refused.bif").string();
        std::remove(path.c_str());
        EXPECT_EQ(other.WriteFile(path.c_str()), ZUN_WRONG_NODE_TYPE);
        EXPECT_EQ(Messages(other), Strings{"-51 Only CPT and Truthtable nodes are supported in XMLBIF files."});
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// Every truncation and 400 seeded byte flips of the bnlearn asia: a clean
// -103 with a positioned message, or a whole read; never a crash. The empty
// file is refused before the reader runs: -102, nothing logged.
TEST(XmlbifBadInput, TruncationsAndByteFlips) {
    VELOM_REQUIRE_SHARED_DATA();
    const TempFile file("", ".bif");
    const auto read = [&](const std::string& damaged) {
        file.Write(damaged);
        ZUN_network network;
        const int status = network.ReadFile(file.Path());
        if (!damaged.empty()) return xml_test::ExpectCleanXmlRead(network, status, " while loading ");
        EXPECT_EQ(status, ZUN_END_OF_FILE);
        EXPECT_EQ(Messages(network), Strings());
    };
    const std::string asia = Slurp(velom_test::SharedDataPath("networks/xmlbif-bnlearn/asia.xml"));
    formats_test::ForEachDamage(asia, 16, 400, true, read);
}

}  // namespace
