// The lexer, the flowing text file and the reading and writing operations that
// every text format shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"
#include "formats/text/lexer.h"
#include "formats/text/temp_file.h"
#include "formats/text/textFile.h"
#include "network/network.h"
#include "support/array_conversions.h"

namespace {

using formats_test::TempFile;
using Token = std::pair<int, std::string>;
using Tokens = std::vector<Token>;
constexpr int ID = ZUN_TOKEN_IDENTIFIER, INT = ZUN_TOKEN_INTEGER, REAL = ZUN_TOKEN_REAL, SLASH = ZUN_TOKEN_SLASH,
              EQ = ZUN_TOKEN_EQUALS, EQ2 = ZUN_TOKEN_DOUBLE_EQUALS, POINT = ZUN_TOKEN_POINT,
              PUNCT = ZUN_TOKEN_PUNCTUATOR, SIGN = ZUN_TOKEN_SIGN, STR = ZUN_TOKEN_STRING;

// Every token up to the first failing fetch; the failing status goes to *end.
Tokens Drain(ZUN_lexer& lexer, int* end = nullptr) {
    Tokens tokens;
    ZUN_token token;
    int status;
    while ((status = lexer.NextToken(token)) == ZUN_OK && tokens.size() < 100000) {
        tokens.emplace_back(token.kind, std::string(token.text, token.length));
        lexer.Consume();
    }
    if (end != nullptr) *end = status;
    return tokens;
}

Tokens Lex(int mode, const std::string& text, int* end = nullptr) {
    ZUN_lexer lexer(mode, nullptr);
    lexer.SetText(text.c_str());
    return Drain(lexer, end);
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct TextCase {
    int mode;
    std::string text;
    Tokens tokens;
    int end;
};

// Texts in memory: the tokens of each mode, comments, strings and the characters that stop a scan.
const TextCase kTextCases[] = {
    {ZUN_LEXER_MODE_TEXT,
     "12E5 1.5e-3 -4 .5 a.b x==y 3. 3D _x_1 1e 2E+ 7.E2 -.5 + / = ; % 1.5.2 ab\"s\" 1E55-3 (,|} 2.5E+10",
     {{INT, "12E5"}, {REAL, "1.5e-3"}, {INT, "-4"}, {REAL, ".5"}, {ID, "a"}, {POINT, "."}, {ID, "b"}, {ID, "x"},
      {EQ2, "=="}, {ID, "y"}, {POINT, "3."}, {INT, "3"}, {ID, "D"}, {PUNCT, "_"}, {ID, "x_1"}, {INT, "1e"},
      {INT, "2E+"}, {POINT, "7."}, {ID, "E2"}, {REAL, "-.5"}, {SIGN, "+"}, {SLASH, "/"}, {EQ, "="}, {PUNCT, ";"},
      {PUNCT, "%"}, {REAL, "1.5"}, {REAL, ".2"}, {ID, "ab"}, {STR, "s"}, {INT, "1E55"}, {INT, "-3"}, {PUNCT, "("},
      {PUNCT, ","}, {PUNCT, "|"}, {PUNCT, "}"}, {REAL, "2.5E+10"}}, ZUN_NO_MORE_TOKENS},
    // Hugin: "%" comments, and exponent digits that let a sign follow again.
    {ZUN_LEXER_MODE_HUGIN, "a % b c\nd 1E55-3 1.5E55-3", {{ID, "a"}, {ID, "d"}, {INT, "1E55-3"}, {REAL, "1.5E55-3"}},
     ZUN_NO_MORE_TOKENS},
    // MSBN: commas and bars are passed over like blanks.
    {ZUN_LEXER_MODE_MSBN, "(a, b | c),|", {{PUNCT, "("}, {ID, "a"}, {ID, "b"}, {ID, "c"}, {PUNCT, ")"}},
     ZUN_NO_MORE_TOKENS},
    // Ergo: words run to the next blank; no strings, no comments.
    {ZUN_LEXER_MODE_ERGO, "a/b 0.25 \"x\" / * 12 -4 3.5e2 x=y == // /a 1x - . 3. 1e5",
     {{ID, "a/b"}, {REAL, "0.25"}, {ID, "\"x\""}, {PUNCT, "/"}, {PUNCT, "*"}, {INT, "12"}, {INT, "-4"},
      {REAL, "3.5e2"}, {ID, "x=y"}, {ID, "=="}, {PUNCT, "/"}, {PUNCT, "/"}, {ID, "/a"}, {ID, "1x"}, {SIGN, "-"},
      {ID, "."}, {POINT, "3."}, {INT, "1e5"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, "a // c\nb /* x\n y */ c /#1 /# 2 #/ 3 #/ d /*/ e /#/ f",
     {{ID, "a"}, {ID, "b"}, {ID, "c"}, {ID, "d"}, {ID, "e"}, {ID, "f"}}, ZUN_NO_MORE_TOKENS},
    // Unterminated comments in memory end the tokens without a message.
    {ZUN_LEXER_MODE_TEXT, "a /* x", {{ID, "a"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, "a /# x /# #/", {{ID, "a"}}, ZUN_NO_MORE_TOKENS},
    // The nested comment that a file passes over with its line ends at its own "#/" in memory.
    {ZUN_LEXER_MODE_TEXT, "/# /# #/ #/ a\nb", {{ID, "a"}, {ID, "b"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, R"("a\tb\n\"q\\ \| \x\bz\r" "ab\   	cd" "")",
     {{STR, "a\tb\n\"q\\  \\x\bz\r"}, {STR, "abcd"}, {STR, ""}}, ZUN_NO_MORE_TOKENS},
    // Raw line ends inside a string are dropped.
    {ZUN_LEXER_MODE_TEXT, "\"ab\ncd\" e", {{STR, "abcd"}, {ID, "e"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, "\"ab\\", {}, ZUN_UNEXPECTED_EOF},
    {ZUN_LEXER_MODE_TEXT, "a 12\r\n", {{ID, "a"}, {INT, "12"}}, ZUN_LEXICAL_ERROR},
    {ZUN_LEXER_MODE_TEXT, "abc\r", {}, ZUN_LEXICAL_ERROR},
    {ZUN_LEXER_MODE_TEXT, "a===b", {{ID, "a"}}, ZUN_LEXICAL_ERROR},
    // Over-long tokens are cut; over-long texts are cut to the buffer.
    {ZUN_LEXER_MODE_TEXT, std::string(15000, 'w'), {{ID, std::string(10211, 'w')}},
     ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, std::string(31998, ' ') + "ab", {{ID, "a"}}, ZUN_NO_MORE_TOKENS},
};

struct FileCase {
    std::string content;
    Tokens tokens;
    int end;
    const char* message;  // the one message the drain logs, or null
    int lastLine;         // the line number after the drain; 0 when not checked
};

const FileCase kFileCases[] = {
    // In a file, the rest of a line after an inner nested-comment pair is passed over.
    {"/# /# #/ #/ a\nb #/ c #/ d\ne #/ f\n", {{ID, "f"}}, ZUN_NO_MORE_TOKENS, nullptr, 0},
    // The writer's continuation form reads back as the blank before the backslash.
    {"x = \"first \\ \n     second\\\n  third\nfourth\";\n",
     {{ID, "x"}, {EQ, "="}, {STR, "first secondthirdfourth"}, {PUNCT, ";"}}, ZUN_NO_MORE_TOKENS, nullptr, 4},
    {"a /* x\n y\n", {{ID, "a"}}, ZUN_UNEXPECTED_EOF, "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/*'", 0},
    {"a /# x\n /# #/\n", {{ID, "a"}}, ZUN_UNEXPECTED_EOF, "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/#'", 0},
    {"a \"x\ny", {{ID, "a"}}, ZUN_UNEXPECTED_EOF, "ERROR: UNEXPECTED END OF FILE. UNTERMINATED STRING", 0},
    {"x y\nab\xC3z\n", {{ID, "x"}, {ID, "y"}}, ZUN_LEXICAL_ERROR, "ERROR: Line 2 : UNKNOWN CHARACTER", 2},
    // A line longer than the buffer is read in parts of 31,998 characters.
    {Repeat("ab ", 20000) + "\n", Tokens(20000, {ID, "ab"}), ZUN_NO_MORE_TOKENS, nullptr, 2},
};

}  // namespace

TEST(Lexer, TokensOfTexts) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        int end = 0;
        EXPECT_EQ(Lex(c.mode, c.text, &end), c.tokens);
        EXPECT_EQ(end, c.end);
    }
}

TEST(Lexer, TokensAndMessagesOfFiles) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.content.substr(0, 100));
        TempFile file(c.content);
        ZUN_logger log;
        ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, &log);
        ASSERT_EQ(lexer.OpenFile(file.Path()), ZUN_OK);
        int end = 0;
        EXPECT_EQ(Drain(lexer, &end), c.tokens);
        EXPECT_EQ(end, c.end);
        EXPECT_TRUE(c.lastLine == 0 || lexer.LineNumber() == c.lastLine) << lexer.LineNumber();
        ASSERT_EQ(log.GetNumberOfErrors(), c.message == nullptr ? 0 : 1);
        if (c.message != nullptr) {
            EXPECT_EQ(log.GetLastErrorCode(), c.end);
            EXPECT_STREQ(log.GetLastErrorMessage(), c.message);
        }
        // After the end no token follows; an unrecognised character is never consumed and is reported again.
        ZUN_token token;
        if (c.end == ZUN_LEXICAL_ERROR) lexer.Consume();
        EXPECT_EQ(lexer.NextToken(token), c.end == ZUN_LEXICAL_ERROR ? ZUN_LEXICAL_ERROR : ZUN_NO_MORE_TOKENS);
        if (c.end != ZUN_LEXICAL_ERROR) continue;
        EXPECT_EQ(token.kind, ZUN_TOKEN_UNRECOGNISED);
        EXPECT_EQ(std::string(token.text, token.length), "\xC3");
        ASSERT_EQ(log.GetNumberOfErrors(), 2);
        EXPECT_EQ(log.GetErrorCode(1), ZUN_LEXICAL_ERROR);
        EXPECT_STREQ(log.GetErrorMessage(1), c.message);
    }
}

TEST(Lexer, ModesRingAndFiles) {
    ZUN_lexer lexer(7, nullptr);
    ZUN_token token;
    EXPECT_EQ(lexer.NextToken(token), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(lexer.SetMode(0), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(lexer.SetMode(ZUN_LEXER_MODE_TEXT), ZUN_OK);
    lexer.SetText("( a b c d e f");
    EXPECT_EQ(lexer.StepBack(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    lexer.Consume();
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);  // peeking again gives the same token
    EXPECT_STREQ(token.text, "a");
    ASSERT_EQ(lexer.StepBack(), ZUN_OK);
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    EXPECT_STREQ(token.text, "(");
    lexer.Consume();
    EXPECT_EQ(Drain(lexer), (Tokens{{ID, "a"}, {ID, "b"}, {ID, "c"}, {ID, "d"}, {ID, "e"}, {ID, "f"}}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lexer.StepBack(), ZUN_OK);  // five entries are kept: b to f
    EXPECT_EQ(lexer.StepBack(), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Drain(lexer), (Tokens{{ID, "b"}, {ID, "c"}, {ID, "d"}, {ID, "e"}, {ID, "f"}}));
    lexer.PushToken(ZUN_token{ZUN_TOKEN_IDENTIFIER, "zz", 2});
    EXPECT_EQ(Drain(lexer), (Tokens{{ID, "zz"}}));
    lexer.SetText("a===b");  // the "=" after "==" is handed out as unrecognised
    Drain(lexer);
    EXPECT_EQ(lexer.NextToken(token), ZUN_LEXICAL_ERROR);
    EXPECT_EQ(std::string(token.text, token.length), "=");

    // The classes the token texts do not reach: 10 other punctuation, 11 blank, 12 other.
    const std::pair<std::vector<int>, int> classes[] = {
        {{'!', '$', '&', '\'', '(', ')', ':', ';', '<', '>', '?', '@', '[', '\\', ']', '^', '`', '{', '}', '~'}, 10},
        {{0, ' ', '\t', '\n'}, 11},
        {{1, '\b', '\r', 31, 127, 128, 255}, 12}};
    for (const auto& [characters, expected] : classes)
        for (int c : characters) EXPECT_EQ(ZUN_lexer::CharClass(static_cast<unsigned char>(c)), expected) << c;

    ZUN_logger log;
    ZUN_lexer files(ZUN_LEXER_MODE_TEXT, &log);
    const std::string missing = (std::filesystem::temp_directory_path() / "lexer_test_missing/none.txt").string();
    EXPECT_EQ(files.OpenFile(missing.c_str()), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorCode(), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorMessage(), "OPEN FILE FAILED: " + missing);
    TempFile empty(""), lines("a\n\n  b c\n");
    EXPECT_EQ(files.OpenFile(empty.Path()), ZUN_END_OF_FILE);
    ASSERT_EQ(files.OpenFile(lines.Path()), ZUN_OK);
    std::vector<int> lineOfToken;
    for (; files.NextToken(token) == ZUN_OK; files.Consume()) lineOfToken.push_back(files.LineNumber());
    EXPECT_EQ(lineOfToken, (std::vector<int>{1, 3, 3}));
}

TEST(Lexer, TruncatedInputsEndCleanly) {
    const std::string sample =
        "net x { a = \"s\\t \\ \n  t\\\"\"; /* c\n */ b == 1.5e-3; /# n /# m #/\n #/ % h\n"
        "c = (1, 2 | 3); // d\n \"e\\\n\" \xC3\r\n}";
    for (size_t cut = 0; cut <= sample.size(); ++cut) {
        const std::string text = sample.substr(0, cut);
        TempFile file(text);
        for (int run = 0; run < 8; ++run) {  // modes 1 to 4, in memory and from the file
            ZUN_logger log;
            ZUN_lexer lexer(1 + run / 2, &log);
            if (run % 2 == 0) lexer.SetText(text.c_str());
            if (run % 2 == 1) lexer.OpenFile(file.Path());
            int end = 0;
            Drain(lexer, &end);
            EXPECT_TRUE(end == ZUN_NO_MORE_TOKENS || end == ZUN_LEXICAL_ERROR || end == ZUN_UNEXPECTED_EOF)
                << run << " " << cut << " " << end;
            EXPECT_LE(log.GetNumberOfErrors(), 1);
        }
    }
}

namespace {

// A text file open for writing in the temporary folder.
struct Output {
    Output() { EXPECT_EQ(file.Open(temp.Path(), ZUN_textFile::kWriteMode, nullptr), ZUN_OK); }
    std::string Content() {
        file.Close();
        return temp.Content();
    }
    TempFile temp{"", ".txt"};
    ZUN_textFile file;
};

struct FlowCase {
    const char* what;
    const char* prefix;  // line prefix, or null
    int indents;         // levels of four blanks
    bool firstIndented;  // the first text by WriteIndented
    std::vector<std::string> texts;
    std::string expected;
    int column;  // after the writes; -1 when not checked
};

const FlowCase kFlows[] = {
    {"the 72nd character breaks the line after the blank before it", nullptr, 0, false, {Repeat("abc ", 30)},
     Repeat("abc ", 17) + "\n" + Repeat("abc ", 13), 52},
    {"a blank in column 71 still ends the first line", nullptr, 0, false, {std::string(70, 'a') + " bbbbb"},
     std::string(70, 'a') + " \nbbbbb", -1},
    {"a word longer than a line is split after the character that passed the width", "\\ ", 1, true,
     {std::string(100, 'x')}, "    " + std::string(68, 'x') + "\\ \n    " + std::string(32, 'x'), -1},
    {"a word that began after other text moves to the next line whole first", nullptr, 0, false,
     {"hello", std::string(80, 'y')}, "hello\n" + std::string(72, 'y') + "\n" + std::string(8, 'y'), -1},
};

}  // namespace

TEST(TextFile, FlowingWriterBreaksAtLastBlank) {
    for (const FlowCase& c : kFlows) {
        SCOPED_TRACE(c.what);
        Output out;
        out.file.SetLinePrefix(c.prefix);
        ASSERT_EQ(out.file.SetIndentWidth(4), ZUN_OK);
        for (int i = 0; i < c.indents; ++i) ASSERT_EQ(out.file.Indent(), ZUN_OK);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const int status = i == 0 && c.firstIndented ? out.file.WriteIndented(c.texts[i].c_str(), 2)
                                                         : out.file.Write(c.texts[i].c_str(), 2);
            EXPECT_EQ(status, ZUN_OK);
        }
        EXPECT_TRUE(c.column < 0 || out.file.Column() == c.column) << out.file.Column();
        EXPECT_EQ(out.Content(), c.expected);
    }
    // Line ends in the text: new lines start at the indentation in mode 2 only.
    Output out;
    out.file.Indent();
    out.file.Indent();
    out.file.Write("a\nb\n", 2);
    EXPECT_EQ(out.file.Column(), 0);
    out.file.WriteIndented("c", 2);
    out.file.WriteUnwrapped(("\n" + std::string(200, 'u') + "\nv\n").c_str(), 2);
    out.file.Write("w\nz", 0);  // other modes start new lines at column 0
    EXPECT_EQ(out.Content(), "a\n  b\n  c\n  " + std::string(200, 'u') + "\n  v\nw\nz");
}

TEST(TextFile, SettingsAndLimits) {
    ZUN_textFile file;
    char line[16];
    for (int status : {file.Write("x", 2), file.WriteIndented("x", 2), file.WriteUnwrapped("x", 2),
                       file.ReadLine(line, sizeof line), file.Close()})
        EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
    EXPECT_EQ(file.Unindent(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(file.SetIndentWidth(4), ZUN_OK);
    int raised = 0;
    while (file.Indent() == ZUN_OK) ++raised;
    EXPECT_EQ(raised, 255);
    EXPECT_EQ(file.IndentLevel(), 255);
    EXPECT_EQ(file.Unindent(), ZUN_OK);
    const std::pair<int, int> widths[] = {{-1, ZUN_OUT_OF_RANGE}, {70, ZUN_OUT_OF_RANGE}};
    const std::pair<int, int> lineWidths[] = {{4, ZUN_OUT_OF_RANGE}, {-5, ZUN_OUT_OF_RANGE}, {5000, ZUN_OK}};
    for (const auto& [width, status] : widths) EXPECT_EQ(file.SetIndentWidth(width), status) << width;
    for (const auto& [width, status] : lineWidths) EXPECT_EQ(file.SetLineWidth(width), status) << width;
    EXPECT_EQ(file.LineWidth(), 1019);
    EXPECT_EQ(file.SetIndentWidth(1018), ZUN_OK);  // within the wider line now
    file.SetLinePrefix(std::string(2000, 'p').c_str());
    EXPECT_EQ(file.LinePrefix().size(), 1020u);
    file.SetLinePrefix(nullptr);
    EXPECT_TRUE(file.LinePrefix().empty());

    ZUN_logger log;
    EXPECT_EQ(file.Open("x.txt", 7, &log), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
}

namespace {

// A speaker with no format of its own: it reads a text put in a file and
// writes into a file, so that the base operations can be driven directly.
class ProbeSpeaker : public ZUN_fileFormat {
public:
    explicit ProbeSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}
    ~ProbeSpeaker() override { CloseLexer(); }
    int ReadFile(const char*) override { return 0; }
    int WriteFile(const char*) override { return 0; }
    int Open(const std::string& text) {
        input_.Write(text);
        return OpenLexer(ZUN_LEXER_MODE_TEXT, input_.Path());
    }
    int OpenOutput() { return Output().Open(output_.Path(), ZUN_textFile::kWriteMode, nullptr); }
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
    EXPECT_EQ(speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "ERROR: Unable to parse file");  // no lexer yet
    ASSERT_EQ(speaker.Open("net = 1 == x ;"), ZUN_OK);
    // The token tests follow the case flag; matching ignores case.
    EXPECT_EQ(speaker.IsKeyword("NET"), 0);
    EXPECT_EQ(speaker.IsKeyword("net"), 1);
    const char* const words[] = {"node", "NET", nullptr};
    EXPECT_EQ(speaker.IsOneOf(words), 0);
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_IDENTIFIER, "NET"), ZUN_OK);
    // "=" is a kind of its own but is accepted as the punctuator "="; "==" is not "=".
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), ZUN_OK);
    EXPECT_EQ(speaker.IsNumber(), 1);
    int value = 0;
    EXPECT_EQ(speaker.ReadInt(value), ZUN_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, "="), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(network.Logger().GetNumberOfErrors(), 1);  // MatchToken reports nothing

    const struct {
        int kind;
        const char* text;
        int status;
        const char* message;  // logged with the status; null when nothing is logged
    } expectations[] = {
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
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.message == nullptr ? "accepted" : e.message);
        EXPECT_EQ(speaker.ExpectToken(e.kind, e.text), e.status);
        ASSERT_EQ(network.Logger().GetNumberOfErrors(), logged += e.message == nullptr ? 0 : 1);
        if (e.message == nullptr) continue;
        EXPECT_EQ(LastMessage(network), e.message);
        EXPECT_EQ(network.Logger().GetLastErrorCode(), ZUN_SYNTAX_ERROR);
    }
    EXPECT_EQ(std::string(speaker.GetMessage()), "ERROR: Unexpected End of File");
}

TEST(FileFormat, ListKeywordAndStatementReaders) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("(1, 2, ) () (a, b) (\"x y\") (1.5, 2, 0.0E-2) ID = 3; NAME = x; "
                           "flag = maybe; flag = TRUE; count = 12; a = { b = 1; c = { }; }; next {"),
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
    EXPECT_EQ(reals[0], 1.5);
    EXPECT_EQ(reals[2], ZUN_UNDEFINED_MARKER);

    int value = 0;
    EXPECT_EQ(speaker.ReadKeywordInt("ID", value), ZUN_OK);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    // Not the keyword: nothing consumed, NAME still current.
    EXPECT_EQ(speaker.ReadKeywordValue("ID", ZUN_TOKEN_IDENTIFIER), ZUN_fileFormat::NOT_THIS_KEYWORD);
    EXPECT_EQ(speaker.IsKeyword("NAME"), 1);
    EXPECT_EQ(speaker.ReadKeywordValue("name", ZUN_TOKEN_IDENTIFIER), ZUN_OK);
    EXPECT_STREQ(speaker.GetTokenText(), "x");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: (\"maybe\") : int Expected");
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    EXPECT_EQ(speaker.ReadKeywordBool("flag", value), ZUN_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    // A value of the wrong kind is reported by ExpectToken.
    EXPECT_EQ(speaker.ReadKeywordValue("count", ZUN_TOKEN_STRING), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(LastMessage(network), "(line 1) : ERROR: '12' : String expected");

    // A skipped statement ends at the semicolon of its own level.
    for (int statement = 0; statement < 2; ++statement) {
        EXPECT_EQ(speaker.SkipStatement(), ZUN_OK);
        EXPECT_TRUE(speaker.IsCurrentToken(";"));
        ASSERT_EQ(speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ";"), ZUN_OK);
    }
    EXPECT_EQ(speaker.IsKeyword("next"), 1);
    EXPECT_EQ(speaker.AtBlockEnd(), 0);
    EXPECT_EQ(speaker.SkipStatement(), ZUN_NO_MORE_TOKENS);
    EXPECT_EQ(LastMessage(network), "(line 1) : NO MORE TOKENS");
    EXPECT_EQ(speaker.AtBlockEnd(), 1);
}

TEST(FileFormat, Writers) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.OpenOutput(), ZUN_OK);
    ZUN_stringArray list;
    list.Add("a");
    list.Add("b\"c");
    const ZUN_doubleArray reals = velom_test::ToDoubleArray({0.25, ZUN_ILLEGAL_MARKER});
    const ZUN_intArray ints = velom_test::ToIntArray({-3, 7});
    EXPECT_EQ(speaker.WriteKeywordBool("RANKED", 2), ZUN_OK);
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
              "RANKED = TRUE;\ncount = -12;\ntext = \"tab\\there \\\"q\\\" back\\\\slash\\nend\";\nplain = v;\n"
              "quoted = \"a\\\"b\";\nids = (a, b\"c);\nstrings = (\"a\", \"b\\\"c\");\n"
              "reals = (0.25000000, 0.0E-3);\nints = (-3, 7);\n");
    char escaped[16];
    ZUN_fileFormat::EscapeText("\r\x01", escaped);
    EXPECT_STREQ(escaped, "\\r\x01");

    // Long texts are cut and written unbroken; the ";" that follows no longer fits on its line.
    ProbeSpeaker wide(network);
    ASSERT_EQ(wide.OpenOutput(), ZUN_OK);
    ASSERT_EQ(wide.SetLineWidth(1019), ZUN_OK);
    wide.WriteKeywordValue("v", std::string(20000, 'w').c_str(), 0, 0);
    EXPECT_EQ(wide.Written(), "v = " + std::string(ZUN_fileFormat::kMaxTextLength, 'w') + "\n;\n");

    // A long string list breaks before the line width and reads back whole.
    ProbeSpeaker lists(network);
    ASSERT_EQ(lists.OpenOutput(), ZUN_OK);
    ZUN_stringArray items, back;
    for (int i = 0; i < 30; ++i) items.Add(("item" + std::to_string(i)).c_str());
    lists.WriteStringList(items, 0);
    const std::string written = lists.Written();
    std::istringstream lines(written);
    int count = 0;
    // The flowing writer stops at column 71; a closing quote and a comma, written unbroken, may follow.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 73u) << line;
    EXPECT_GT(count, 2);
    ASSERT_EQ(lists.Open(written), ZUN_OK);
    EXPECT_EQ(lists.ReadStringList(back), ZUN_OK);
    ASSERT_EQ(back.GetSize(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_STREQ(back.GetString(i), items.GetString(i));
}
