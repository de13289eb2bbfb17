#include "formats/text/fileFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/logger.h"
#include "core/numbers.h"
#include "network/network.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velom_fileFormat_" + name)).string();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A speaker with no format of its own: it reads a text put in a file and
// writes into a file, so that the base operations can be driven directly.
class ProbeSpeaker : public ZUN_fileFormat {
public:
    explicit ProbeSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}
    int ReadFile(const char*) override { return 0; }
    int WriteFile(const char*) override { return 0; }

    int Open(const std::string& text) {
        WriteText(input_, text);
        return OpenLexer(ZUN_LEXER_MODE_TEXT, input_.c_str());
    }
    int OpenOutput() { return Output().Open(output_.c_str(), ZUN_textFile::kWriteMode, nullptr); }
    std::string Written() {
        Output().Close();
        return ReadText(output_);
    }
    ~ProbeSpeaker() override {
        CloseLexer();
        std::remove(input_.c_str());
        std::remove(output_.c_str());
    }

private:
    std::string input_ = TempPath(std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".in");
    std::string output_ = TempPath(std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".out");
};

std::string LastMessage(ZUN_network& network) { return network.Logger().GetLastErrorMessage(); }

}  // namespace

TEST(FileFormat, TokenTestsFollowTheCaseFlagButMatchingIgnoresCase) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("net = 1 == x ;"), 0);
    EXPECT_EQ(speaker.IsKeyword("NET"), 0);
    EXPECT_EQ(speaker.IsKeyword("net"), 1);
    const char* const words[] = {"node", "NET", nullptr};
    EXPECT_EQ(speaker.IsOneOf(words), 0);
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_IDENTIFIER, "NET"), 0);
    // "=" is a kind of its own but is accepted as the punctuator "=".
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), 0);
    EXPECT_EQ(speaker.IsNumber(), 1);
    int value = 0;
    EXPECT_EQ(speaker.ReadInt(value), 0);
    EXPECT_EQ(value, 1);
    // "==" is not "=".
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), -127);
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, "="), -127);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: '==' : '=' expected");
    EXPECT_EQ(network.Logger().GetLastErrorCode(), -127);
}

TEST(FileFormat, ExpectTokenMessages) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";"), -127);
    EXPECT_EQ(LastMessage(network), "ERROR: Unable to parse file");
    ASSERT_EQ(speaker.Open("\nabc\n"), 0);
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, "}"), -127);
    EXPECT_EQ(LastMessage(network), "(line 2) : ERROR: 'abc' : '}' expected");
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_INTEGER, nullptr), -127);
    EXPECT_EQ(LastMessage(network), "(line 2) : ERROR: 'abc' : Integer expected");
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_SIGN, nullptr), -127);
    EXPECT_EQ(LastMessage(network), "(line 2) : ERROR: 'abc' : Unexpected");
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr), 0);
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";"), -127);
    EXPECT_EQ(LastMessage(network), "(line 2) : ERROR: End of File : Expecting ';'");
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_SIGN, nullptr), -127);
    EXPECT_EQ(LastMessage(network), "(line 2) : ERROR: Unexpected End of File");
    EXPECT_EQ(std::string(speaker.GetMessage()), "ERROR: Unexpected End of File");
    EXPECT_EQ(network.Logger().GetNumberOfErrors(), 6);
}

TEST(FileFormat, ListAndKeywordReaders) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("(1, 2, ) () (a, b) (\"x y\") (1.5, 2, 0.0E-2) ID = 3; NAME = x; "
                           "flag = maybe; flag = TRUE; count = 12;"),
              0);
    ZUN_intArray ints;
    EXPECT_EQ(speaker.ReadIntList(ints), -127);
    EXPECT_EQ(network.Logger().GetNumberOfErrors(), 0);  // a wrong item after a comma is not reported
    EXPECT_EQ(ints.GetSize(), 2);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ")"), 0);
    ZUN_intArray empty;
    EXPECT_EQ(speaker.ReadIntList(empty), 0);
    EXPECT_EQ(empty.GetSize(), 0);
    ZUN_stringArray ids;
    EXPECT_EQ(speaker.ReadIdList(ids), 0);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_STREQ(ids.GetString(1), "b");
    ZUN_stringArray strings;
    EXPECT_EQ(speaker.ReadStringList(strings), 0);
    EXPECT_STREQ(strings.GetString(0), "x y");
    ZUN_doubleArray reals;
    EXPECT_EQ(speaker.ReadRealList(reals), 0);
    ASSERT_EQ(reals.GetSize(), 3);
    EXPECT_EQ(reals[0], 1.5);
    EXPECT_EQ(reals[2], ZUN_UNDEFINED_MARKER);

    int value = 0;
    EXPECT_EQ(speaker.ReadKeywordInt("ID", value), 0);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    // Not the keyword: nothing consumed, NAME still current.
    EXPECT_EQ(speaker.ReadKeywordValue("ID", ZUN_TOKEN_IDENTIFIER), ZUN_fileFormat::NOT_THIS_KEYWORD);
    EXPECT_EQ(speaker.IsKeyword("NAME"), 1);
    EXPECT_EQ(speaker.ReadKeywordValue("name", ZUN_TOKEN_IDENTIFIER), 0);
    EXPECT_STREQ(speaker.GetTokenText(), "x");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), -127);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: (\"maybe\") : int Expected");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    // A value of the wrong kind is reported by ExpectToken.
    EXPECT_EQ(speaker.ReadKeywordValue("count", ZUN_TOKEN_STRING), -127);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: '12' : String expected");
}

TEST(FileFormat, SkipStatementStopsAtTheSemicolonOfItsOwnLevel) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("a = 3; a = { b = 1; c = { }; }; next {"), 0);
    EXPECT_EQ(speaker.SkipStatement(), 0);
    EXPECT_TRUE(speaker.IsCurrentToken(";"));
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    EXPECT_EQ(speaker.SkipStatement(), 0);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), 0);
    EXPECT_EQ(speaker.IsKeyword("next"), 1);
    EXPECT_EQ(speaker.AtBlockEnd(), 0);
    EXPECT_EQ(speaker.SkipStatement(), -111);
    EXPECT_EQ(LastMessage(network), "(line 1) : NO MORE TOKENS");
    EXPECT_EQ(speaker.AtBlockEnd(), 1);
}

TEST(FileFormat, Writers) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), 0);
    ZUN_stringArray list;
    list.Add("a");
    list.Add("b\"c");
    ZUN_doubleArray reals;
    reals.Add(0.25);
    reals.Add(ZUN_ILLEGAL_MARKER);
    ZUN_intArray ints;
    ints.Add(-3);
    ints.Add(7);
    EXPECT_EQ(speaker.WriteKeywordBool("RANKED", 2), 0);
    speaker.WriteKeywordInt("count", -12);
    speaker.WriteKeywordString("text", "tab\there \"q\" back\\slash\nend");
    speaker.WriteKeywordValue("plain", "v", 0, 0);
    speaker.WriteKeywordValue("quoted", "a\"b", 1, 1);
    speaker.WriteKeywordIdList("ids", list, 0);
    speaker.WriteKeywordStringList("strings", list, 0);
    speaker.WriteKeywordRealList("reals", reals, 0);
    speaker.WriteKeywordIntList("ints", ints, 0);
    speaker.WriteKeywordValue(nullptr, "x", 0, 0);
    speaker.WriteKeywordString("nothing", nullptr);
    EXPECT_EQ(speaker.Written(),
              "RANKED = TRUE;\n"
              "count = -12;\n"
              "text = \"tab\\there \\\"q\\\" back\\\\slash\\nend\";\n"
              "plain = v;\n"
              "quoted = \"a\\\"b\";\n"
              "ids = (a, b\"c);\n"
              "strings = (\"a\", \"b\\\"c\");\n"
              "reals = (0.25000000, 0.0E-3);\n"
              "ints = (-3, 7);\n");

    char escaped[16];
    ZUN_fileFormat::EscapeText("\r\x01", escaped);
    EXPECT_STREQ(escaped, "\\r\x01");
}

TEST(FileFormat, LongTextsAreCut) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), 0);
    ASSERT_EQ(speaker.SetLineWidth(1019), 0);
    const std::string word(20000, 'w');
    speaker.WriteKeywordValue("v", word.c_str(), 0, 0);
    const std::string written = speaker.Written();
    // The value is written unbroken; the ";" that follows no longer fits on its line.
    EXPECT_EQ(written, "v = " + std::string(ZUN_fileFormat::kMaxTextLength, 'w') + "\n;\n");
}

TEST(FileFormat, StringListsBreakBeforeTheLineWidthAndReadBack) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), 0);
    ZUN_stringArray list;
    for (int i = 0; i < 30; ++i) list.Add(("item" + std::to_string(i)).c_str());
    speaker.WriteStringList(list, 0);
    const std::string written = speaker.Written();
    std::istringstream lines(written);
    int count = 0;
    // The flowing writer stops at column 71; a closing quote and a comma, written
    // unbroken, may follow.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 73u) << line;
    EXPECT_GT(count, 2);
    ASSERT_EQ(speaker.Open(written), 0);
    ZUN_stringArray back;
    EXPECT_EQ(speaker.ReadStringList(back), 0);
    ASSERT_EQ(back.GetSize(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_STREQ(back.GetString(i), list.GetString(i));
}
