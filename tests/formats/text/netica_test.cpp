// The Netica reader and writer: refusals, layout, equations, and the public files, whose expected
// messages come from a scan of their text made here without the engine's lexer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/equation.h"
#include "formats/text/neticaSpeaker.h"
#include "formats/text/format_checks.h"
#include "network/nodeVal.h"
#include "network/submodels.h"
#include "support/shared_data.h"

using namespace formats_test;

TEST(NeticaReader, RefusalsAndTheirMessages) {
    CheckReads({
        // Unknown words of each block, and the display statements the reader checks.
        {"frob = 1;\nvisual V { backcolor = 255; windowposn = (1, 2, 3); zap = 1; };\n"
         "param P { kind = DISCONNECTED; states = (a, b); };\n",
         {"-127 (line 2) : ERROR: 'frob' : Unknown Net Statement", "-2 (line 3) : ERROR: Wrong Window Position",
          "-127 (line 3) : ERROR: 'zap' : Unknown Visual Net Statement",
          "-127 (line 4) : ERROR: 'kind' : Unknown Param Statement"},
         [](ZUN_network& n) { EXPECT_EQ(n.Submodels().GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT)->GetBackgroundColor(), 255); }},
        {"node A { states = (a, b); study = 3; visual V { center = (5); zap = 1; link 1 { path = (1); q = 2; }; }; };\n",
         {"-127 (line 2) : ERROR: 'study' : Unknown Node Statement", "-2 (line 2) : ERROR: Invalid node center",
          "-127 (line 2) : ERROR: 'zap' : Unknown Visual Node Statement",
          "-127 (line 2) : ERROR: 'q' : Unknown Visual Link Statement"},
         [](ZUN_network& n) { EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.5, 0.5})); }},
        // "@imposs" and "@undef" are zero; another word after "@" fails the statement.
        {"node A { states = (a, b, c); probs = (@imposs, 1, @undef); };\n"
         "node B { states = (a, b); probs = (@never, 1);\n};\n",
         {"-126 (line 3) : ERROR: '@never' : Unexpected"},
         [](ZUN_network& n) {
             EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0, 1, 0}));
             EXPECT_EQ(TableOf(n, "B"), (std::vector<double>{0.5, 0.5}));
         }},
        // Nested and flat tables read alike; a short table is refused.
        {"node A { states = (a, b); probs = (0.3, 0.7); };\n"
         "node B { states = (x, y); parents = (A); probs = ((0.1, 0.9), (0.2, 0.8)); };\n"
         "node C { states = (x, y); parents = (A); probs = (0.1, 0.9, 0.2, 0.8); };\n"
         "node D { states = (x, y); parents = (A); probs = ((0.1), (0.2)); };\n",
         {"-4 (line 5) : Can't set probabilities for node [D]"},
         [](ZUN_network& n) {
             EXPECT_EQ(TableOf(n, "B"), (std::vector<double>{0.1, 0.9, 0.2, 0.8}));
             EXPECT_EQ(TableOf(n, "C"), TableOf(n, "B"));
         }},
        // Levels: point values, interval bounds, outcomes from levels alone, and a wrong count.
        {"node P { states = (a, b); levels = (1, 2); };\nnode I { states = (a, b); levels = (0, 1, 2); };\n"
         "node L { levels = (0, 1, 2, 3); };\nnode W { states = (a, b); levels = (1, 2, 3, 4); };\n",
         {"-4 (line 5) : Inconsistent level count 4 for node [W]"},
         [](ZUN_network& n) {
             const auto disc = [&](const char* id) {
                 return static_cast<ZUN_discDef*>(n.GetNode(n.FindNode(id))->GetDefinition());
             };
             EXPECT_TRUE(disc("P")->HasPointValues());
             EXPECT_TRUE(disc("I")->HasIntervals());
             EXPECT_EQ(disc("L")->GetNumberOfOutcomes(), 3);
             EXPECT_TRUE(disc("L")->HasIntervals());
         }},
        // Levels the node refuses are named with the reason, and the node keeps no intervals.
        {"node D { states = (a, b); levels = (0, 3, 2); };\nnode N { levels = (0, 1e999, 2); };\n"
         "node E { levels = (1, 1, 1); };\n",
         {"-4 (line 2) : ERROR: Couldn't set the levels of node [D]: Interval bound 2 (2) is below bound 1 (3)",
          "-4 (line 3) : ERROR: Couldn't set the levels of node [N]: Interval bound 2 (2) is below bound 1 (inf)",
          "-4 (line 4) : ERROR: Couldn't set the levels of node [E]: Interval bounds 0 to 2 are all 1: two intervals "
          "in a row have no width"},
         [](ZUN_network& n) {
             for (const char* id : {"D", "N", "E"})
                 EXPECT_FALSE(static_cast<ZUN_discDef*>(n.GetNode(n.FindNode(id))->GetDefinition())->HasIntervals());
         }},
        // A deterministic node from state names, flat; without a table a chance node is uniform.
        {"node A { states = (a, b); };\nnode B { states = (a, b); };\n"
         "node T { kind = NATURE; chance = DETERMIN; discrete = TRUE; states = (y, n); parents = (A, B);\n"
         " functable = (y, n, n, y); title = \"Tee\"; comment = \"c\"; user U { src = \"x\"; 3 = 4; }; };\n"
         "node U { kind = UTILITY; parents = (A); functable = (5, -1); };\nnode D { kind = DECISION; states = (go, stay); };\n",
         {},
         [](ZUN_network& n) {
             ZUN_node& t = *n.GetNode(n.FindNode("T"));
             EXPECT_EQ(t.GetDefinition()->GetType(), ZUN_TRUTHTABLE);
             EXPECT_EQ(TableOf(n, "T"), (std::vector<double>{1, 0, 0, 1, 0, 1, 1, 0}));
             EXPECT_STREQ(t.GetName(), "Tee");
             EXPECT_STREQ(t.Header().GetComment(), "c");
             EXPECT_STREQ(t.Header().Properties().GetPropertyValue(0), "x");
             EXPECT_EQ(TableOf(n, "U"), (std::vector<double>{5, -1}));
             EXPECT_EQ(StatesOf(n, "D"), (Strings{"go", "stay"}));
         }},
        // A state list that repeats a name is refused; the node keeps its default outcomes.
        {"node A { states = (a, b, a); probs = (0.2, 0.3, 0.5); };\n",
         {"-2 (line 2) : ERROR: 'a' : Duplicate state identifier", "-4 (line 2) : Can't set probabilities for node [A]"},
         [](ZUN_network& n) { EXPECT_EQ(StatesOf(n, "A"), (Strings{"State0", "State1"})); }},
        // An unterminated statement is skipped to its ";", and the block goes on.
        {"node A { states = (a, b kind = NATURE; probs = (0.25, 0.75); };\n", {"-127 (line 2) : ERROR: 'kind' : ')' expected"},
         [](ZUN_network& n) { EXPECT_EQ(TableOf(n, "A"), (std::vector<double>{0.25, 0.75})); }},
        },
        ".dne", "bnet N {\n", "};\n");
    // No "bnet": no network; a broken head fails the read too.
    CheckReads({{"// nothing\nnode A { };\n", {"-127 (line 2) : ERROR: 'node' : 'bnet' expected"},
                 [](ZUN_network& n) { EXPECT_EQ(n.GetNumberOfNodes(), 0); }, ZUN_SYNTAX_ERROR},
                {"bnet { };\n", {"-127 (line 1) : ERROR: '{' : Identifier expected"}, nullptr, ZUN_SYNTAX_ERROR}},
               ".dne");
}

TEST(NeticaWriter, LayoutAndRefusals) {
    ZUN_network network;
    network.Header().SetName("Net \"one\"");
    const int a = network.AddNode(ZUN_CPT, "A");
    const int b = network.AddNode(ZUN_NOISY_MAX, "B");
    ASSERT_EQ(network.AddArc(a, b), ZUN_OK);
    network.GetNode(a)->Header().ScreenAttributes().centerX = 7;
    const TempFile file("", ".dne");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    const std::string text = file.Content();
    EXPECT_EQ(text.substr(0, text.find("node B")),
              "// ~->[DNET-1]->~\n\nbnet Unnamed {\n    title = \"Net \\\"one\\\"\";\n    visual V1 {\n    };\n"
              "\nnode A {\n    kind = NATURE;\n    discrete = TRUE;\n    chance = CHANCE;\n    title = \"A\";\n    parents = ();\n"
              "    states = (State0, State1);\n    probs = \n        (0.50000000, 0.50000000);\n    user U1 {\n    };\n"
              "visual V1 {\n    center = (7, 0);\n};\n};\n\n");
    // A noisy-MAX node is written as the flat table its parameters give.
    EXPECT_NE(text.find("    parents = (A);\n    states = (State0, State1);\n    probs = (0."), std::string::npos) << text;

    // Multi-attribute utility nodes cannot be written: nothing is.
    ZUN_network mau;
    if (mau.AddNode(ZUN_MAU, "M") >= 0)
        ExpectWriteRefused(mau, ".dne", {"-2 ERROR: This Network cannot be saved in Netica format"});
}

namespace {

// An independent reading of a Netica text. A statement: its tokens up to ";" at its own level;
// a braced block holds statements.
struct Statement {
    std::vector<ScanToken> tokens;
    std::vector<Statement> block;
    int closeLine = 0;  // of the block's "}"
    std::string Word() const { return tokens.empty() ? "" : tokens[0].text; }
};

std::vector<Statement> ParseStatements(const std::vector<ScanToken>& tokens, size_t& i) {
    std::vector<Statement> statements;
    Statement current;
    while (i < tokens.size()) {
        const std::string& t = tokens[i].text;
        if (t == "}" && !tokens[i].isString) break;
        if (t == ";" && !tokens[i].isString) {
            statements.push_back(current);
            current = Statement();
            ++i;
        } else if (t == "{" && !tokens[i].isString) {
            ++i;
            current.block = ParseStatements(tokens, i);
            if (i < tokens.size()) current.closeLine = tokens[i++].line;
        } else {
            current.tokens.push_back(tokens[i++]);
        }
    }
    return statements;
}

// The items between the first "(" and its ")": names, or numbers and "@" cells.
std::vector<std::string> ListItems(const Statement& s) {
    std::vector<std::string> items;
    bool inside = false;
    for (size_t k = 0; k < s.tokens.size(); ++k) {
        const std::string& t = s.tokens[k].text;
        if (t == "(") inside = true;
        if (!inside || t == "(" || t == ")" || t == "," || t == "@") continue;  // "@imposs" counts once
        items.push_back(t);
    }
    return items;
}

// What reading the text must log, derived from the statement lists the reader knows.
struct ExpectedRead {
    Strings messages;
    int nodes = 0;
    std::map<std::string, std::string> equations;  // of each equation node; empty when accepted
};

ExpectedRead ExpectedNeticaRead(const std::string& text) {
    const std::set<std::string> netSkipped = {"numdimensions", "eqncontext", "title", "comment", "author",
        "whochanged", "whenchanged", "locked", "autoupdate", "elimorder", "ElimOrder", "AutoCompile", "visual"};
    const std::set<std::string> param = {"discrete", "measure", "numstates", "states", "levels", "units"};
    const std::set<std::string> fields = {"kind", "discrete", "measure", "chance", "numstates", "states",
        "levels", "units", "inputs", "parents", "functable", "equation", "probs", "numcases", "fading",
        "delays", "persist", "position", "evidcost", "title", "comment", "author", "whochanged",
        "whenchanged", "locked", "value", "evidence", "belief", "children"};

    ExpectedRead expected;
    const auto report = [&](int code, int line, const std::string& message) {
        expected.messages.push_back(std::to_string(code) + " (line " + std::to_string(line) + ") : " + message);
    };
    const auto unknownIn = [&](const std::vector<Statement>& block, const std::set<std::string>& known,
                               const char* what) {
        for (const Statement& s : block)
            if (!s.tokens.empty() && !known.count(s.Word()))
                report(-127, s.tokens[0].line, "ERROR: '" + s.Word() + "' : Unknown " + what + " Statement");
    };
    const std::vector<ScanToken> tokens = ScanTokens(text);
    size_t i = 0;
    const std::vector<Statement> top = ParseStatements(tokens, i);
    if (top.empty() || top[0].Word() != "bnet") return expected;
    std::map<std::string, int> stateCounts;  // of the nodes made so far
    std::map<std::string, std::string> kinds;
    for (const Statement& s : top[0].block) {
        if (s.tokens.empty()) continue;
        const std::string word = s.Word();
        if (netSkipped.count(word)) continue;
        if (word == "param") {
            unknownIn(s.block, param, "Param");
        } else if (word == "node") {
            std::map<std::string, const Statement*> field;
            for (const Statement& f : s.block) {
                if (f.tokens.empty()) continue;
                if (fields.count(f.Word())) {
                    field[f.Word()] = &f;
                } else if (f.Word() != "user" && f.Word() != "visual") {
                    report(-127, f.tokens[0].line, "ERROR: '" + f.Word() + "' : Unknown Node Statement");
                }
            }
            const std::string id = s.tokens[1].text;
            const auto items = [&](const char* name) {
                return field.count(name) ? ListItems(*field[name]) : std::vector<std::string>();
            };
            // An equation node is made as given; its children see it
            // discretised into two intervals.
            const bool equation = field.count("equation") != 0;
            const std::string kind =
                equation ? "EQUATION" : field.count("kind") ? field["kind"]->tokens[2].text : "";
            kinds[id] = kind;
            ++expected.nodes;
            size_t columns = 1;
            bool arcsMade = true;
            std::vector<std::string> made;  // the parents whose arcs were made
            for (const std::string& parent : items("parents")) {
                if (stateCounts.count(parent) == 0) {
                    report(-2, s.closeLine, "Can't create arc from [" + parent + "] to [" + id + "]");
                    arcsMade = false;
                    break;
                }
                // The arc rule: decisions and utilities do not feed equations,
                // equations feed neither decisions nor utilities.
                const std::string& from = kinds[parent];
                if ((equation && (from == "DECISION" || from == "UTILITY")) ||
                    (from == "EQUATION" && (kind == "DECISION" || kind == "UTILITY"))) {
                    report(-51, s.closeLine, "Can't create arc from [" + parent + "] to [" + id + "]");
                    arcsMade = false;
                    break;
                }
                columns *= static_cast<size_t>(stateCounts[parent]);
                made.push_back(parent);
            }
            if (equation) {
                // The engine's expression language has "=" for equality and no
                // "==": an equation using "==" is refused at its second "=".
                // A refused equation leaves the node as its arcs made it: id =
                // the sum of those parents, or 0 without any.
                const std::string& text = field["equation"]->tokens[2].text;
                const size_t equals = text.find('=');
                std::string set = id + "=";
                for (size_t p = 0; p < made.size(); ++p) set += (p > 0 ? "+" : "") + made[p];
                if (made.empty()) set += "0";
                if (arcsMade && text.find("==", equals) != std::string::npos) {
                    report(-2, s.closeLine, "Factor expected");
                } else if (arcsMade) {
                    set.clear();  // accepted: the text is checked by the hand-written cases
                }
                expected.equations[id] = set;
                // Levels L0 .. Lk give k intervals (those of the files rise, with k >= 2).
                const size_t levels = items("levels").size();
                stateCounts[id] = arcsMade && levels >= 3 ? static_cast<int>(levels) - 1 : 2;
                continue;
            }
            const size_t levels = items("levels").size();
            size_t states = items("states").size();
            // Levels alone give the intervals of levels - 1 outcomes; fewer than three (a
            // continuous node's range) are refused, and the node keeps its two outcomes.
            if (states == 0 && levels > 0 && levels < 3)
                report(-2, s.closeLine, "ERROR: Couldn't set the levels of node [" + id +
                                            "]: Intervals need 3 bounds or more (two outcomes), and " +
                                            std::to_string(levels) + (levels == 1 ? " is given" : " are given"));
            if (states == 0) states = levels >= 3 ? levels - 1 : 2;
            stateCounts[id] = kind == "UTILITY" ? 1 : static_cast<int>(states);
            if (!arcsMade) continue;
            const size_t probs = items("probs").size();
            if (kind != "UTILITY" && kind != "DECISION" && probs > 0 && probs != columns * states)
                report(-4, s.closeLine, "Can't set probabilities for node [" + id + "]");
        } else {
            report(-127, s.tokens[0].line, "ERROR: '" + word + "' : Unknown Net Statement");
        }
    }
    return expected;
}

// The beliefs Netica stored for a file, as printed in the reference: node id to the printed numbers.
std::map<std::string, std::vector<std::string>> StoredBeliefs(const std::string& text, const std::string& file) {
    std::string json;  // without the blanks outside strings
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) inString = !inString;
        if (inString || !std::isspace(static_cast<unsigned char>(text[i]))) json += text[i];
    }
    std::map<std::string, std::vector<std::string>> beliefs;
    const size_t at = json.find("\"file\":\"networks/netica/" + file + "\"");
    if (at == std::string::npos) return beliefs;
    const std::string entry = json.substr(at, json.find("\"file\":", at + 1) - at);
    const std::regex node(R"re(\{"node":"([^"]*)"[^{}]*"belief":\[([^\]]*)\])re");
    for (std::sregex_iterator m(entry.begin(), entry.end(), node), end; m != end; ++m) {
        std::istringstream list((*m)[2].str());
        for (std::string number; std::getline(list, number, ',');) beliefs[(*m)[1].str()].push_back(number);
    }
    return beliefs;
}

std::string NeticaFile(const std::string& name) { return velom_test::SharedDataPath("networks/netica/" + name); }

}  // namespace

TEST(NeticaFiles, EveryFileReadsAsItsTextSays) {
    VELOM_REQUIRE_SHARED_DATA();
    int files = 0, withCarriageReturns = 0, shortTables = 0, equationNodes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NeticaFile(""))) {
        if (entry.path().extension() != ".dne") continue;
        ++files;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string text = Slurp(entry.path().string());
        const std::string lineFeeds = WithLineFeeds(text);
        const ExpectedRead expected = ExpectedNeticaRead(lineFeeds);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(entry.path().c_str()), ZUN_OK);
        EXPECT_EQ(Messages(network), expected.messages);
        EXPECT_EQ(network.GetNumberOfNodes(), expected.nodes);
        EXPECT_GT(network.GetNumberOfNodes(), 0);
        for (const auto& [id, equation] : expected.equations) {
            ZUN_nodeDef& definition = *network.GetNode(network.FindNode(id.c_str()))->GetDefinition();
            ASSERT_EQ(definition.GetType(), ZUN_EQUATION) << id;
            if (!equation.empty()) {
                EXPECT_EQ(static_cast<ZUN_equation&>(definition).GetEquationText(), equation);
            }
        }
        equationNodes += static_cast<int>(expected.equations.size());
        for (const std::string& message : expected.messages)
            shortTables += message.find("Can't set probabilities") != std::string::npos;
        if (lineFeeds == text) continue;
        ++withCarriageReturns;
        ExpectReadsAsLineFeedCopy(network, text, ".dne", ZUN_OK);
    }
    EXPECT_EQ(files, 52);
    EXPECT_EQ(withCarriageReturns, 18);
    EXPECT_EQ(shortTables, 13 + 8 + 5);  // the old-syntax tables of the JavaBayes alarm, asia and cancer
    EXPECT_EQ(equationNodes, 3 + 1 + 1 + 5);  // CostOfTesting's utilities, the DiBello scores, IRT5P's items
}

TEST(NeticaFiles, ChestClinicIsAsiaUnderItsNodeNames) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network clinic, asia;
    ASSERT_EQ(clinic.ReadFile(NeticaFile("ChestClinic_lf.dne").c_str()), ZUN_OK);
    ASSERT_EQ(asia.ReadFile(velom_test::SharedDataPath("networks/hugin/asia.net").c_str()), ZUN_OK);
    const NameMap names = {{"VisitAsia", "asia"}, {"Tuberculosis", "tub"}, {"Smoking", "smoke"},
                                         {"Cancer", "lung"},    {"TbOrCa", "either"},    {"XRay", "xray"},
                                         {"Bronchitis", "bronc"}, {"Dyspnea", "dysp"}};
    EXPECT_EQ(clinic.GetNode(clinic.FindNode("TbOrCa"))->GetDefinition()->GetType(), ZUN_TRUTHTABLE);
    EXPECT_LE(MaxTableDifference(clinic, asia, names, false), 1e-12);
}

TEST(NeticaFiles, BeliefsAgreeWithTheOnesNeticaStored) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string json = Slurp(velom_test::SharedDataPath("reference/netica_saved_beliefs.json"));
    for (const char* file : {"Learn_Latent.dne", "LangAss_3.dne", "MiniACEDPM.dne", "IRT5n.dne"}) {
        SCOPED_TRACE(file);
        const TempFile copy(WithLineFeeds(Slurp(NeticaFile(file))), ".dne");
        ZUN_network network;
        ASSERT_EQ(network.ReadFile(copy.Path()), ZUN_OK);
        ASSERT_EQ(network.UpdateBeliefs(), ZUN_OK) << network.Logger().GetLastErrorMessage();
        const auto stored = StoredBeliefs(json, file);
        ASSERT_FALSE(stored.empty());
        for (const auto& [id, printed] : stored) {
            const int node = network.FindNode(id.c_str());
            ASSERT_GE(node, 0) << id;
            const ZUN_doubleMatrix& beliefs = *network.GetNode(node)->GetValue()->GetMatrix();
            ASSERT_EQ(beliefs.GetSize(), static_cast<int>(printed.size())) << id;
            for (size_t s = 0; s < printed.size(); ++s) {
                // Within half a unit of the last printed digit.
                const size_t point = printed[s].find('.');
                const int digits = point == std::string::npos ? 0 : static_cast<int>(printed[s].size() - point - 1);
                EXPECT_NEAR(beliefs[static_cast<int>(s)], std::stod(printed[s]), 0.5 * std::pow(10.0, -digits) + 1e-12)
                    << id << " " << s;
            }
        }
    }
}

TEST(NeticaEquations, FunctionsTranslateToTheEngineLibrary) {
    const struct {
        const char* equation;
        int status;
        const char* text;  // the engine equation, or the error
    } cases[] = {
        {"X (Y) = NormalDist(X, 0, 1)", ZUN_OK, "X=(Normal(0,1))"},
        {"X = binomial(n, 2) * TriangularEnd3Dist(X, 1, 2, 3)", ZUN_OK, "X=(Combin(n,2)*Triangular(1,2,3))"},
        {"X = BernoulliDist(X, UniformDist(p, 0, 1))", ZUN_OK, "X=(Bernoulli(Uniform(0,1)))"},
        {"X = sqrt(y)", ZUN_OK, "X=(Sqrt(y))"},
        {"X = NormalDist(X, 0)", ZUN_OUT_OF_RANGE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        std::string text, error;
        EXPECT_EQ(ZUN_neticaSpeaker::TranslateEquation("X", c.equation, text, error), c.status);
        if (c.status == ZUN_OK) {
            EXPECT_EQ(text, c.text);
        } else if (c.text != nullptr) {
            EXPECT_EQ(error, c.text);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

namespace {

ZUN_equation& EquationOf(ZUN_network& network, const char* id) {
    return static_cast<ZUN_equation&>(*network.GetNode(network.FindNode(id))->GetDefinition());
}

// The equation text a node gets when the given text is set on it by hand in a
// network of plain equation nodes with the given ids.
std::string EquationSetByHand(const Strings& ids, const char* id, const std::string& text) {
    ZUN_network network;
    for (const std::string& other : ids) network.AddNode(ZUN_EQUATION, other.c_str());
    EXPECT_EQ(EquationOf(network, id).SetEquation(text, nullptr, nullptr), ZUN_OK) << text;
    return EquationOf(network, id).GetEquationText();
}

}  // namespace

TEST(NeticaReader, EquationNodesTheirIntervalsAndRefusals) {
    CheckReads({
        // An equation makes an equation node whatever the kind; the text is the id, "=(",
        // the translated expression and ")", and the names in it become the parents.
        {"node a { kind = NATURE; discrete = FALSE; equation = \"a = NormalDist(a, 0, 1)\"; };\n"
         "node b { equation = \"b (a) = 2 * a\"; };\nnode c { kind = UTILITY; equation = \"c = 3\"; };\n"
         "node X { kind = DECISION; parents = (a); equation = \"X (a, b, c) =\\n clip(a, b, c) + plus(a, b, c)\"; };\n",
         {},
         [](ZUN_network& n) {
             const Strings ids = {"a", "b", "c", "X"};
             const std::pair<const char*, const char*> rows[] = {
                 {"a", "a=(Normal(0,1))"}, {"b", "b=(2*a)"}, {"c", "c=(3)"}, {"X", "X=(Trim(c,a,b)+Sum(a,b,c))"}};
             for (const auto& [id, text] : rows) {
                 SCOPED_TRACE(id);
                 ASSERT_EQ(n.GetNode(n.FindNode(id))->GetDefinition()->GetType(), ZUN_EQUATION);
                 EXPECT_EQ(EquationOf(n, id).GetEquationText(), EquationSetByHand(ids, id, text));
             }
             EXPECT_EQ(n.GetNode(n.FindNode("X"))->GetParents().GetSize(), 3);
             EXPECT_EQ(n.GetNode(n.FindNode("b"))->GetParents().GetSize(), 1);
         }},
        // Refused equations: each reported once, with the node's closing line; the node stays id = 0.
        {"node Y { equation = \"Y NormalDist(Y, 0, 1)\"; };\nnode Z { equation = \"Z = 1 +\"; };\n"
         "node W { equation = \"W = V + 1\"; };\nnode S { equation = \"S = S + 1\"; };\n"
         "node T { equation = \"T = Y == 1\"; };\n",
         {"-2 (line 2) : Can't find the '=' sign in equation", "-2 (line 3) : Factor expected",
          "-2 (line 4) : Unknown node identifier: 'V'", "-2 (line 5) : Can't solve equation for 'S'",
          "-2 (line 6) : Factor expected"},
         [](ZUN_network& n) {
             for (const char* id : {"Y", "Z", "W", "S", "T"})
                 EXPECT_EQ(EquationOf(n, id).GetEquationText(), std::string(id) + "=0");
         }},
        // Levels L0 .. Lk give k intervals, named by the states when there are exactly k of
        // them; a discrete child sees the intervals as states. A refused equation still
        // gets its intervals; one interval, or bounds that do not rise, are refused.
        {"node L { states = (lo, mid, hi); levels = (0, 1, 5, 10); equation = \"L = 4\"; };\n"
         "node M { states = (p, q); levels = (-1, 1, 5, 10); equation = \"M = 4\"; };\n"
         "node D { states = (x, y); parents = (L); probs = (1, 0, 0, 1, 0.5, 0.5); };\n"
         "node R { levels = (3, 1, 2); equation = \"R = 0\"; };\nnode O { levels = (0, 1); equation = \"O = 0\"; };\n"
         "node P { levels = (0, 1, 2); equation = \"P = \"; };\n",
         {"-4 (line 5) : Can't set discretization intervals for node [R]",
          "-2 (line 6) : Can't set discretization intervals for node [O]", "-2 (line 7) : Empty expression"},
         [](ZUN_network& n) {
             const auto bounds = [&](const char* id) {
                 std::vector<double> b;
                 EquationOf(n, id).GetIntervalBounds(b);
                 return b;
             };
             const auto names = [&](const char* id) {
                 Strings ids;
                 for (const ZUN_discInterval& interval : EquationOf(n, id).GetDiscIntervals()) ids.push_back(interval.id);
                 return ids;
             };
             EXPECT_EQ(bounds("L"), (std::vector<double>{0, 1, 5, 10}));
             EXPECT_EQ(names("L"), (Strings{"lo", "mid", "hi"}));
             EXPECT_EQ(bounds("M"), (std::vector<double>{-1, 1, 5, 10}));
             const Strings made = names("M");  // not from the two states
             EXPECT_EQ(made.size(), 3u);
             EXPECT_EQ(std::count(made.begin(), made.end(), "p"), 0);
             EXPECT_EQ(TableOf(n, "D"), (std::vector<double>{1, 0, 0, 1, 0.5, 0.5}));
             EXPECT_FALSE(EquationOf(n, "R").HasDiscIntervals());
             EXPECT_FALSE(EquationOf(n, "O").HasDiscIntervals());
             EXPECT_EQ(bounds("P"), (std::vector<double>{0, 1, 2}));
             EXPECT_EQ(EquationOf(n, "P").GetEquationText(), "P=0");
         }},
        },
        ".dne", "bnet N {\n", "};\n");
}

TEST(NeticaBadInput, TruncationsAndByteFlipsEndCleanly) {
    // Empty files give -102; a broken bnet head -127 (or -126, -128 from the lexer there).
    CheckDamagedRandomNetwork(".dne", 4, 5, {ZUN_CPT, ZUN_TRUTHTABLE},
                              {ZUN_OK, ZUN_END_OF_FILE, ZUN_SYNTAX_ERROR, ZUN_LEXICAL_ERROR, ZUN_UNEXPECTED_EOF}, true,
                              [](ZUN_network& n) { n.GetNode(n.GetFirstNode())->Header().SetName("A \"named\" node"); });
}
