/*
 * Tests the base text-format operations of ZUN_fileFormat through a probe subclass whose own read
 * and write do nothing. Input text is written to a temporary file and lexed from there. Output
 * goes to a second temporary file, which is read back only after it is closed. The tests cover
 * token tests and the messages ExpectToken logs, the list and keyword readers, statement skipping,
 * and the keyword writers with their escaping and line cutting. Each test owns its network, whose
 * logger collects every message the speaker reports.
 */
#include "formats/text/fileFormat.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "formats/text/temp_file.h"
#include "network/network.h"

namespace {

using formats_test::TempFile;

// A speaker with no format of its own: it reads a text put in a file and
// writes into a file, so that the base operations can be driven directly.
class ProbeSpeaker : public ZUN_fileFormat {
public:
    explicit ProbeSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}
    // The body runs before the TempFile members are destroyed, so the lexer is closed while its
    // input file still exists.
    ~ProbeSpeaker() override { CloseLexer(); }
    int ReadFile(const char*) override { return 0; }
    int WriteFile(const char*) override { return 0; }
    // Each call rewrites the same input file and reopens the lexer, so a test can lex a second
    // text, as the round-trip test does.
    int Open(const std::string& text) {
        input_.Write(text);
        return OpenLexer(ZUN_LEXER_MODE_TEXT, input_.Path());
    }
    int OpenOutput() { return Output().Open(output_.Path(), ZUN_textFile::kWriteMode, nullptr); }
    // Closing first makes the written bytes reach the file before its content is taken.
    std::string Written() {
        Output().Close();
        return output_.Content();
    }

private:
    TempFile input_{"", ".in"}, output_{"", ".out"};
};

std::string LastMessage(ZUN_network& network) { return network.Logger().GetLastErrorMessage(); }

}  // namespace

TEST(FileFormat, TokenTestsAndTheMessagesOfExpectToken) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    // With no lexer open, the failure is logged without a line prefix.
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "ERROR: Unable to parse file");  // no lexer yet
    ASSERT_EQ(speaker.Open("net = 1 == x ;"), ZUN_OK);
    // The token tests follow the case flag; matching ignores case.
    EXPECT_EQ(speaker.IsKeyword("NET"), 0);
    EXPECT_EQ(speaker.IsKeyword("net"), 1);
    const char* const words[] = {"node", "NET", nullptr};
    // The current token is "net", and the list holds only "NET", so IsOneOf compares
    // case-sensitively.
    EXPECT_EQ(speaker.IsOneOf(words), 0);
    // This consumes "net", leaving "=" current.
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_IDENTIFIER, "NET"), ZUN_OK);
    // "=" is a kind of its own but is accepted as the punctuator "="; "==" is not "=".
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), ZUN_OK);
    EXPECT_EQ(speaker.IsNumber(), 1);
    int value = 0;
    // This consumes "1", leaving "==" current.
    EXPECT_EQ(speaker.ReadInt(value), ZUN_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(network.Logger().GetNumberOfErrors(), 1);  // MatchToken reports nothing

    struct Expectation {
        int kind;
        const char* text;
        int status;
        const char* message;  // logged with the status; null when nothing is logged
    };
    // Trace over the remaining "== x ;": a failed test never consumes, so "=" fails on "==" and
    // DOUBLE_EQUALS then takes it. "}", INTEGER and SIGN all fail on "x", IDENTIFIER takes it, and
    // ";" is taken. Two failures at end of input follow.
    const Expectation expectations[] = {
        {ZUN_TOKEN_PUNCTUATOR, "=", ZUN_SYNTAX_ERROR, "(line 1) : ERROR: '==' : '=' expected"},
        {ZUN_TOKEN_DOUBLE_EQUALS, nullptr, ZUN_OK, nullptr},
        {ZUN_TOKEN_PUNCTUATOR, "}", ZUN_SYNTAX_ERROR, "(line 1) : ERROR: 'x' : '}' expected"},
        {ZUN_TOKEN_INTEGER, nullptr, ZUN_SYNTAX_ERROR, "(line 1) : ERROR: 'x' : Integer expected"},
        {ZUN_TOKEN_SIGN, nullptr, ZUN_SYNTAX_ERROR, "(line 1) : ERROR: 'x' : Unexpected"},
        {ZUN_TOKEN_IDENTIFIER, nullptr, ZUN_OK, nullptr},
        {ZUN_TOKEN_PUNCTUATOR, ";", ZUN_OK, nullptr},
        {ZUN_TOKEN_PUNCTUATOR, ";", ZUN_SYNTAX_ERROR, "(line 1) : ERROR: End of File : Expecting ';'"},
        {ZUN_TOKEN_SIGN, nullptr, ZUN_SYNTAX_ERROR, "(line 1) : ERROR: Unexpected End of File"},
    };
    int logged = network.Logger().GetNumberOfErrors();
    for (const Expectation& e : expectations) {
        SCOPED_TRACE(e.message == nullptr ? "accepted" : e.message);
        EXPECT_EQ(speaker.ExpectToken(e.kind, e.text), e.status);
        // Exactly one error is added for each row that expects a message, and none for the others.
        ASSERT_EQ(network.Logger().GetNumberOfErrors(), logged += e.message == nullptr ? 0 : 1);
        if (e.message == nullptr) continue;
        EXPECT_EQ(LastMessage(network), e.message);
        EXPECT_EQ(network.Logger().GetLastErrorCode(), ZUN_SYNTAX_ERROR);
    }
    EXPECT_EQ(std::string(speaker.GetMessage()), "ERROR: Unexpected End of File");
}

TEST(FileFormat, ListAndKeywordReaders) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("(1, 2, ) () (a, b) (\"x y\") (1.5, 2, 0.0E-2) ID = 3; NAME = x; "
                           "flag = maybe; flag = TRUE; count = 12;"),
              ZUN_OK);
    ZUN_intArray ints, empty;
    EXPECT_EQ(speaker.ReadIntList(ints), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(network.Logger().GetNumberOfErrors(), 0);  // a wrong item after a comma is not reported
    EXPECT_EQ(ints.GetSize(), 2);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ")"), ZUN_OK);
    EXPECT_EQ(speaker.ReadIntList(empty), ZUN_OK);
    EXPECT_EQ(empty.GetSize(), 0);
    ZUN_stringArray ids, strings;
    EXPECT_EQ(speaker.ReadIdList(ids), ZUN_OK);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_STREQ(ids.GetString(1), "b");
    EXPECT_EQ(speaker.ReadStringList(strings), ZUN_OK);
    EXPECT_STREQ(strings.GetString(0), "x y");
    ZUN_doubleArray reals;
    EXPECT_EQ(speaker.ReadRealList(reals), ZUN_OK);
    ASSERT_EQ(reals.GetSize(), 3);
    // 0.0E-2 reads as ZUN_UNDEFINED_MARKER rather than as a number.
    EXPECT_EQ(reals[0], 1.5);
    EXPECT_EQ(reals[2], ZUN_UNDEFINED_MARKER);

    int value = 0;
    // This consumes "ID = 3" and leaves ";" for the caller.
    EXPECT_EQ(speaker.ReadKeywordInt("ID", value), ZUN_OK);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    // Not the keyword: nothing consumed, NAME still current.
    EXPECT_EQ(speaker.ReadKeywordValue("ID", ZUN_TOKEN_IDENTIFIER), ZUN_fileFormat::NOT_THIS_KEYWORD);
    EXPECT_EQ(speaker.IsKeyword("NAME"), 1);
    // The keyword matches "NAME" ignoring case, and the value is consumed. GetTokenText still
    // gives its text, and the next token is ";".
    EXPECT_EQ(speaker.ReadKeywordValue("name", ZUN_TOKEN_IDENTIFIER), ZUN_OK);
    EXPECT_STREQ(speaker.GetTokenText(), "x");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    // "maybe" is neither TRUE nor FALSE. It is consumed anyway, since ";" is matched next.
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: (\"maybe\") : int Expected");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), ZUN_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    // A value of the wrong kind is reported by ExpectToken.
    EXPECT_EQ(speaker.ReadKeywordValue("count", ZUN_TOKEN_STRING), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: '12' : String expected");
}

TEST(FileFormat, SkipStatementStopsAtTheSemicolonOfItsOwnLevel) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    // The second statement nests braces, and inner ";" tokens do not end it. "next {" never
    // closes, which drives the final skip to the end of input.
    ASSERT_EQ(speaker.Open("a = 3; a = { b = 1; c = { }; }; next {"), ZUN_OK);
    for (int statement = 0; statement < 2; ++statement) {
        // Each skip stops on the statement's own ";" without consuming it.
        EXPECT_EQ(speaker.SkipStatement(), ZUN_OK);
        EXPECT_TRUE(speaker.IsCurrentToken(";"));
        ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    }
    EXPECT_EQ(speaker.IsKeyword("next"), 1);
    EXPECT_EQ(speaker.AtBlockEnd(), 0);
    EXPECT_EQ(speaker.SkipStatement(), ZUN_NO_MORE_TOKENS);
    EXPECT_EQ(LastMessage(network), "(line 1) : NO MORE TOKENS");
    // Once the tokens are exhausted, AtBlockEnd reports 1.
    EXPECT_EQ(speaker.AtBlockEnd(), 1);
}

TEST(FileFormat, Writers) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), ZUN_OK);
    ZUN_stringArray list;
    list.Add("a");
    list.Add("b\"c");
    ZUN_doubleArray reals;
    reals.Add(0.25);
    reals.Add(ZUN_ILLEGAL_MARKER);
    ZUN_intArray ints;
    ints.Add(-3);
    ints.Add(7);
    // A value of 2 is written as TRUE.
    EXPECT_EQ(speaker.WriteKeywordBool("RANKED", 2), ZUN_OK);
    speaker.WriteKeywordInt("count", -12);
    speaker.WriteKeywordString("text", "tab\there \"q\" back\\slash\nend");
    // With both flags 0 the value is written bare. With both set to 1, as in the next call, it is
    // quoted and escaped.
    speaker.WriteKeywordValue("plain", "v", 0, 0);
    speaker.WriteKeywordValue("quoted", "a\"b", 1, 1);
    // The id list writes items unquoted and unescaped, so b"c appears as is.
    speaker.WriteKeywordIdList("ids", list, 0);
    speaker.WriteKeywordStringList("strings", list, 0);
    // Reals get eight decimals, and ZUN_ILLEGAL_MARKER is written as 0.0E-3.
    speaker.WriteKeywordRealList("reals", reals, 0);
    speaker.WriteKeywordIntList("ints", ints, 0);
    // A null keyword here, or a null value on the next line, writes nothing. The expected output
    // ends at the ints line.
    speaker.WriteKeywordValue(nullptr, "x", 0, 0);
    speaker.WriteKeywordString("nothing", nullptr);
    EXPECT_EQ(speaker.Written(),
              "RANKED = TRUE;\ncount = -12;\ntext = \"tab\\there \\\"q\\\" back\\\\slash\\nend\";\nplain = v;\n"
              "quoted = \"a\\\"b\";\nids = (a, b\"c);\nstrings = (\"a\", \"b\\\"c\");\n"
              "reals = (0.25000000, 0.0E-3);\nints = (-3, 7);\n");
    char escaped[16];
    // \r is escaped, while the control byte \x01 passes through unchanged.
    ZUN_fileFormat::EscapeText("\r\x01", escaped);
    EXPECT_STREQ(escaped, "\\r\x01");

    // Long texts are cut and written unbroken; the ";" that follows no longer fits on its line.
    ProbeSpeaker wide(network);
    ASSERT_EQ(wide.OpenOutput(), ZUN_OK);
    ASSERT_EQ(wide.SetLineWidth(1019), ZUN_OK);
    wide.WriteKeywordValue("v", std::string(20000, 'w').c_str(), 0, 0);
    // The 20000 bytes are cut to kMaxTextLength and written on one line, and ";" moves to a line
    // of its own.
    EXPECT_EQ(wide.Written(), "v = " + std::string(ZUN_fileFormat::kMaxTextLength, 'w') + "\n;\n");
}

TEST(FileFormat, StringListsBreakBeforeTheLineWidthAndReadBack) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), ZUN_OK);
    ZUN_stringArray list, back;
    // Thirty items make a list long enough to need several lines.
    for (int i = 0; i < 30; ++i) list.Add(("item" + std::to_string(i)).c_str());
    speaker.WriteStringList(list, 0);
    const std::string written = speaker.Written();
    std::istringstream lines(written);
    int count = 0;
    // The flowing writer stops at column 71; a closing quote and a comma, written unbroken, may follow.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 73u) << line;
    EXPECT_GT(count, 2);
    // Reopening the lexer on the written text checks that the line breaks do not split or alter
    // any item.
    ASSERT_EQ(speaker.Open(written), ZUN_OK);
    EXPECT_EQ(speaker.ReadStringList(back), ZUN_OK);
    ASSERT_EQ(back.GetSize(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_STREQ(back.GetString(i), list.GetString(i));
}
