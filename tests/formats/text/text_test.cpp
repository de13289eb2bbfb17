// The lexer, the text file and the reading and writing operations all text formats share, and the
// random round trips of every text format that writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/random.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"
#include "formats/text/lexer.h"
#include "formats/text/format_checks.h"
#include "formats/text/temp_file.h"
#include "formats/text/textFile.h"
#include "network/network.h"
#include "support/array_conversions.h"
#include "support/random_kinds.h"
#include "support/random_networks.h"

namespace {

using formats_test::TempFile;
using Token = std::pair<int, std::string>;
using Tokens = std::vector<Token>;
using Strings = std::vector<std::string>;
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
    {ZUN_LEXER_MODE_TEXT, "\"ab\\", {}, ZUN_UNEXPECTED_EOF},
    {ZUN_LEXER_MODE_TEXT, "a===b", {{ID, "a"}}, ZUN_LEXICAL_ERROR},
    // Bytes of 0x80 and above are letters of identifiers as well as text in strings; control bytes are refused.
    {ZUN_LEXER_MODE_HUGIN, "\"y\xc3\xa9s\" a\xc3 \xe4\xb8\xad" "2 3\xc3\xa9", {{STR, "y\xc3\xa9s"}, {ID, "a\xc3"},
     {ID, "\xe4\xb8\xad" "2"}, {INT, "3"}, {ID, "\xc3\xa9"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_ERGO, "n\xc3\xa9\xe4\xb8\xad x\x01", {{ID, "n\xc3\xa9\xe4\xb8\xad"}}, ZUN_LEXICAL_ERROR},
    // Over-long tokens are cut; over-long texts are cut to the buffer.
    {ZUN_LEXER_MODE_TEXT, std::string(15000, 'w'), {{ID, std::string(10211, 'w')}},
     ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, std::string(31998, ' ') + "ab", {{ID, "a"}}, ZUN_NO_MORE_TOKENS},
};

}  // namespace

TEST(Lexer, TokensOfTexts) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        ZUN_lexer lexer(c.mode, nullptr);
        lexer.SetText(c.text.c_str());
        int end = 0;
        EXPECT_EQ(Drain(lexer, &end), c.tokens);
        EXPECT_EQ(end, c.end);
    }
}

namespace {

// One line per entry: every token kind of the mode, ended by the line end of the file.
const std::pair<int, Strings> kLinesOfEveryKind[] = {
    {ZUN_LEXER_MODE_TEXT,
     {"abc", "12", "1.5", "12E5", "2.5e-3", "/", "=", "==", "3.", ".", "-", ";", "\"s t\"", "a // c", "b /* x",
      "*/ c", "\"ab", "cd\"", "\"ab \\", "   cd\"", "/# d", "#/ e"}},
    {ZUN_LEXER_MODE_HUGIN, {"abc", "12", "1E55-3", "x % c", "\"s\"", "2.5"}},
    {ZUN_LEXER_MODE_MSBN, {"(a,", "b |", "c)", "1.5", "\"s\""}},
    {ZUN_LEXER_MODE_ERGO, {"abc", "12", "0.25", "a/b", "/", "-", "3.", "1e5"}},
};

}  // namespace

// CR, CR LF and LF end every token kind alike, in memory and in files, and
// count as one line each; a string running over a line end keeps none of it.
TEST(Lexer, CarriageReturnsEndLinesLikeLineFeeds) {
    for (const auto& [mode, lines] : kLinesOfEveryKind) {
        std::vector<std::vector<int>> lineNumbers;
        std::vector<Tokens> tokens;
        for (const char* end : {"\n", "\r\n", "\r"}) {
            std::string text;
            for (const std::string& line : lines) text += line + end;
            SCOPED_TRACE(::testing::PrintToString(text));
            ZUN_lexer memory(mode, nullptr);
            memory.SetText(text.c_str());
            int status = 0;
            tokens.push_back(Drain(memory, &status));
            EXPECT_EQ(status, ZUN_NO_MORE_TOKENS);
            const TempFile file(text);
            ZUN_lexer files(mode, nullptr);
            ASSERT_EQ(files.OpenFile(file.Path()), ZUN_OK);
            Tokens read;
            lineNumbers.emplace_back();
            ZUN_token token;
            for (; (status = files.NextToken(token)) == ZUN_OK; files.Consume()) {
                read.emplace_back(token.kind, std::string(token.text, token.length));
                lineNumbers.back().push_back(files.LineNumber());
            }
            EXPECT_EQ(status, ZUN_NO_MORE_TOKENS);
            EXPECT_EQ(read, tokens.back());
            EXPECT_EQ(tokens.back(), tokens.front());
            EXPECT_EQ(lineNumbers.back(), lineNumbers.front());
        }
        EXPECT_EQ(lineNumbers.front().back(), static_cast<int>(lines.size()));
    }
    // Text mode's strings across line ends, and the characters kept unchanged inside strings.
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    lexer.SetText("\"ab\r\ncd\" \"ab \\\r   cd\" \"e\\rf\" abc\r");
    EXPECT_EQ(Drain(lexer), (Tokens{{STR, "abcd"}, {STR, "ab cd"}, {STR, "e\rf"}, {ID, "abc"}}));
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
}

namespace {

using LineToken = std::tuple<int, std::string, int>;  // kind, text, line

// A token or comment (head) split at every offset across the end of the lexer's first
// 31,998-character read of a long line, then the rest of the file.
const struct {
    int mode;
    std::string head;
    std::vector<LineToken> tokens;
    std::string rest = " z\nw\n";
    int end = ZUN_NO_MORE_TOKENS;  // of every fetch after the tokens
} kSplitCases[] = {
    {ZUN_LEXER_MODE_TEXT, "abc_12", {{ID, "abc_12", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "12E5", {{INT, "12E5", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "1.5e-3", {{REAL, "1.5e-3", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "-.5", {{REAL, "-.5", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_HUGIN, "9.999e-05", {{REAL, "9.999e-05", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_HUGIN, "1.5E55-3", {{REAL, "1.5E55-3", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "==", {{EQ2, "==", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "/", {{SLASH, "/", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, R"("a\tb\"c")", {{STR, "a\tb\"c", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_ERGO, "a/b.c", {{ID, "a/b.c", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_ERGO, "3.5e2", {{REAL, "3.5e2", 2}, {ID, "z", 2}, {ID, "w", 3}}},
    // Line comments run to the real line end.
    {ZUN_LEXER_MODE_HUGIN, "% 1", {{ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "// 1", {{ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "/* 1 */", {{ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "/*/", {{ID, "z", 2}, {ID, "w", 3}}},
    {ZUN_LEXER_MODE_TEXT, "/# 1 #/", {{ID, "z", 2}, {ID, "w", 3}}},
    // After an inner pair the rest of the real line is passed over.
    {ZUN_LEXER_MODE_TEXT, "/# /# 1", {{ID, "w", 4}}, " #/ #/ z\n#/ y\n#/ w\n"},
    // The third "=" is refused, and again at every later fetch.
    {ZUN_LEXER_MODE_TEXT, "===", {}, " z\nw\n", ZUN_LEXICAL_ERROR},
};

}  // namespace

TEST(Lexer, TokensAndCommentsSplitAcrossTheReadsOfALongLine) {
    for (const auto& c : kSplitCases) {
        for (size_t inFirst = 0; inFirst <= c.head.size(); ++inFirst) {
            SCOPED_TRACE(c.head + " with " + std::to_string(inFirst) + " characters in the first read");
            const TempFile file(std::string(31998 - inFirst, ' ') + c.head + c.rest, ".txt");
            ZUN_lexer lexer(c.mode, nullptr);
            ASSERT_EQ(lexer.OpenFile(file.Path()), ZUN_OK);
            std::vector<LineToken> tokens;
            ZUN_token token;
            int status;
            for (; (status = lexer.NextToken(token)) == ZUN_OK && tokens.size() < 10; lexer.Consume())
                tokens.push_back({token.kind, std::string(token.text, token.length), lexer.LineNumber()});
            EXPECT_EQ(status, c.end);
            lexer.Consume();
            EXPECT_EQ(lexer.NextToken(token), c.end);
            std::vector<LineToken> expected = c.tokens;
            // A string ends at its closing quote: one closed in the first read is handed out before the next is read.
            if (c.head.front() == '"' && inFirst == c.head.size()) std::get<2>(expected.front()) = 1;
            EXPECT_EQ(tokens, expected);
        }
    }
}

TEST(TextFile, FlowingWriterBreaksAtTheLastBlank) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "abc ";
    // The 72nd character breaks the line after the blank or tab before it, even one in column 71; a word
    // that began after other text moves to the next line whole, and one longer than a line, without a
    // line prefix, stays whole past the width, the line breaking after the blanks and tabs that end it.
    const std::pair<std::vector<std::string>, std::string> flows[] = {
        {{words}, words.substr(0, 68) + "\n" + words.substr(68)},
        {{std::string(70, 'a') + " b"}, std::string(70, 'a') + " \nb"},
        {{std::string(70, 'a') + "\tb"}, std::string(70, 'a') + "\t\nb"},
        {{"hello", std::string(80, 'y') + "\t b"}, "hello\n" + std::string(80, 'y') + "\t \nb"},
        // The word carried over counts on its new line, so every line breaks at the same place.
        {{words + words}, words.substr(0, 68) + "\n" + words.substr(0, 68) + "\n" + words.substr(0, 68) + "\n" +
                              words.substr(0, 36)}};
    for (const auto& [texts, expected] : flows) {
        const TempFile temp("", ".txt");
        ZUN_textFile file;
        ASSERT_EQ(file.Open(temp.Path(), ZUN_textFile::kWriteMode, nullptr), ZUN_OK);
        for (const std::string& text : texts) EXPECT_EQ(file.Write(text.c_str(), 2), ZUN_OK);
        EXPECT_EQ(file.Finish(), ZUN_OK);
        EXPECT_EQ(temp.Content(), expected);
    }
    // Line ends in the text: new lines start at the indentation in mode 2 only.
    const TempFile temp("", ".txt");
    ZUN_textFile file;
    ASSERT_EQ(file.Open(temp.Path(), ZUN_textFile::kWriteMode, nullptr), ZUN_OK);
    file.Indent();
    file.Indent();
    file.Write("a\nb\n", 2);
    EXPECT_EQ(file.Column(), 0);
    file.WriteIndented("c", 2);
    file.WriteUnwrapped(("\n" + std::string(200, 'u') + "\nv\n").c_str(), 2);
    file.Write("w\nz", 0);  // other modes start new lines at column 0
    EXPECT_EQ(file.Finish(), ZUN_OK);
    EXPECT_EQ(temp.Content(), "a\n  b\n  c\n  " + std::string(200, 'u') + "\n  v\nw\nz");
}

TEST(TextFile, SettingsAndLimits) {
    ZUN_textFile file;
    char line[16];
    for (int status : {file.Write("x", 2), file.WriteIndented("x", 2), file.WriteUnwrapped("x", 2),
                       file.ReadLine(line, sizeof line), file.Close()})
        EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
    EXPECT_EQ(file.Unindent(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(file.SetIndentWidth(4), ZUN_OK);
    while (file.Indent() == ZUN_OK) {
    }
    EXPECT_EQ(file.IndentLevel(), 255);
    EXPECT_EQ(file.Unindent(), ZUN_OK);
    for (int width : {-1, 70}) EXPECT_EQ(file.SetIndentWidth(width), ZUN_OUT_OF_RANGE) << width;
    for (int width : {4, -5}) EXPECT_EQ(file.SetLineWidth(width), ZUN_OUT_OF_RANGE) << width;
    EXPECT_EQ(file.SetLineWidth(5000), ZUN_OK);
    EXPECT_EQ(file.LineWidth(), 1019);
    EXPECT_EQ(file.SetIndentWidth(1018), ZUN_OK);  // within the wider line now
    file.SetLinePrefix(std::string(2000, 'p').c_str());
    EXPECT_EQ(file.LinePrefix().size(), 1020u);
    file.SetLinePrefix(nullptr);
    EXPECT_TRUE(file.LinePrefix().empty());
}

namespace {

// Every piece ReadTextLine gives of the file at path, read with a buffer of size bytes.
Strings TextLinePieces(const char* path, int size) {
    ZUN_textFile file;
    EXPECT_EQ(file.Open(path, ZUN_textFile::kReadMode, nullptr), ZUN_OK);
    Strings pieces;
    std::vector<char> buffer(static_cast<size_t>(size));
    while (file.ReadTextLine(buffer.data(), size) == ZUN_OK) pieces.emplace_back(buffer.data());
    return pieces;
}

}  // namespace

// A UTF-8 byte-order mark is passed over at the very start of a file only. A start that only
// begins like one (a file shorter than the mark, or a byte that breaks it off) is read as it
// stands, a line end among those bytes included, also when the buffer takes them in two reads
// and when the file is a FIFO, which cannot be read twice.
TEST(TextFile, AByteOrderMarkIsPassedOverAtTheStartAlone) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string content;
        Strings lines;
    } rows[] = {
        {mark + "net\n", {"net\n"}},
        {mark, {}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"\xEF", {"\xEF"}},
        {"n", {"n"}},
        {"\xEF\xBBnet\r\nx", {"\xEF\xBBnet\n", "x"}},
        {"\xEF\r\n", {"\xEF\n"}},
        {"\xEF\xBB\rx", {"\xEF\xBB\n", "x"}},
        {"\r\n" + mark, {"\n", mark}},
        {mark + mark + "x", {mark + "x"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.content));
        const TempFile file(row.content);
        EXPECT_EQ(TextLinePieces(file.Path(), 64), row.lines);
        std::string whole, inPieces;
        for (const std::string& line : row.lines) whole += line;
        for (const std::string& piece : TextLinePieces(file.Path(), 2)) inPieces += piece;
        EXPECT_EQ(inPieces, whole);
    }
    const std::string fifo = (std::filesystem::temp_directory_path() /
                              ("velom_formats_" + std::to_string(getpid()) + "_mark.fifo"))
                                 .string();
    const std::pair<std::string, Strings> fifoRows[] = {{mark + "a\nb", {"a\n", "b"}},
                                                        {"\xEF\xBB" "a\nb", {"\xEF\xBB" "a\n", "b"}}};
    for (const auto& [content, lines] : fifoRows) {
        SCOPED_TRACE(::testing::PrintToString(content));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&content = content, &fifo] { std::ofstream(fifo, std::ios::binary) << content; });
        const Strings read = TextLinePieces(fifo.c_str(), 64);
        writer.join();
        std::remove(fifo.c_str());
        EXPECT_EQ(read, lines);
    }
}

namespace {

// A speaker with no format of its own: it reads a text put in a file and
// writes into a file opened from the start, so that the base operations can be driven directly.
class ProbeSpeaker : public ZUN_fileFormat {
public:
    explicit ProbeSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {
        EXPECT_EQ(Output().Open(output_.Path(), ZUN_textFile::kWriteMode, nullptr), ZUN_OK);
    }
    ~ProbeSpeaker() override { CloseLexer(); }
    int ReadFile(const char*) override { return 0; }
    int WriteFile(const char*) override { return 0; }
    int Open(const std::string& text) {
        input_.Write(text);
        return OpenLexer(ZUN_LEXER_MODE_TEXT, input_.Path());
    }
    std::string Written() {
        EXPECT_EQ(Output().Finish(), ZUN_OK);
        return output_.Content();
    }

private:
    TempFile input_{"", ".in"}, output_{"", ".out"};
};

std::string LastMessage(ZUN_network& network) { return network.Logger().GetLastErrorMessage(); }

}  // namespace

TEST(FileFormat, ListKeywordAndStatementReadersAndWriters) {
    ZUN_network network;
    ProbeSpeaker speaker(network);
    ASSERT_EQ(speaker.Open("(1, 2, ) () (a, b) (\"x y\") (1.5, 2, 0.0E-2) ID = 3; NAME = x; "
                           "flag = maybe; flag = TRUE; count = 12; a = { b = 1; c = { }; }; next {"),
              ZUN_OK);
    ZUN_intArray ints, empty;
    EXPECT_EQ(speaker.ReadIntList(ints), ZUN_SYNTAX_ERROR);
    // A wrong item after a comma is reported by the item's kind and left current.
    EXPECT_EQ(formats_test::Messages(network), (formats_test::Strings{"-127 (line 1) : ERROR: ')' : Integer expected"}));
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
    EXPECT_EQ(speaker.IsKeyword("name"), 0);  // the token tests follow the case, the keyword readers do not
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

    ZUN_stringArray list;
    for (const char* text : {"a", "b\"c"}) list.Add(text);
    const ZUN_doubleArray realItems = velom_test::ToDoubleArray({0.25, ZUN_ILLEGAL_MARKER});
    const ZUN_intArray intItems = velom_test::ToIntArray({-3, 7});
    EXPECT_EQ(speaker.WriteKeywordBool("RANKED", 2), ZUN_OK);
    speaker.WriteKeywordInt("count", -12);
    speaker.WriteKeywordString("text", "tab\there \"q\" back\\slash\nend");
    speaker.WriteKeywordValue("plain", "v", 0, 0);
    speaker.WriteKeywordValue("quoted", "a\"b", 1, 1);
    speaker.WriteKeywordIdList("ids", list, 0);
    speaker.WriteKeywordStringList("strings", list, 0);
    speaker.WriteKeywordRealList("reals", realItems, 0);
    speaker.WriteKeywordIntList("ints", intItems, 0);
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
    ASSERT_EQ(wide.SetLineWidth(1019), ZUN_OK);
    wide.WriteKeywordValue("v", std::string(20000, 'w').c_str(), 0, 0);
    EXPECT_EQ(wide.Written(), "v = " + std::string(ZUN_fileFormat::kMaxTextLength, 'w') + "\n;\n");

    // A long string list breaks before the line width and reads back whole.
    ProbeSpeaker lists(network);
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

namespace {

using formats_test::ExpectSameNetwork;
using formats_test::Messages;
using formats_test::Nodes;
using formats_test::Snapshot;

// Seeded random networks written, read back and compared with the original (ids, states, parents,
// kinds as the format gives them back, tables to what "%.8f" keeps), and the text of a second write
// against the first.
struct RoundTripCase {
    std::string extension;         // picks the speaker
    std::vector<int> kinds;        // drawn per node (ApplyRandomKinds)
    std::map<int, int> typeAfter;  // the type a kind reads back as, where it changes
    int seeds = 40;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.extension << " x" << c.seeds; }

void CheckRandomRoundTrips(const RoundTripCase& c) {
    for (int seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE(c.extension + " seed " + std::to_string(seed));
        ZUN_network original;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 3 + seed % 7;
        options.maxStates = 2 + seed % 3;
        options.deterministicShare = 0.2;
        velom_test::BuildRandomNetwork(original, options, static_cast<std::uint64_t>(seed));
        velom_test::ApplyRandomKinds(original, c.kinds, static_cast<std::uint64_t>(seed) * 7919u);
        Nodes expected = Snapshot(original);
        bool typesKept = true;
        for (auto& [id, shot] : expected) {
            const auto changed = c.typeAfter.find(shot.type);
            if (changed == c.typeAfter.end()) continue;
            shot.type = changed->second;
            typesKept = false;
        }

        const TempFile first("", c.extension), second("", c.extension), third("", c.extension);
        ASSERT_EQ(original.WriteFile(first.Path()), ZUN_OK) << original.Logger().GetLastErrorMessage();
        ZUN_network reread;
        ASSERT_EQ(reread.ReadFile(first.Path()), ZUN_OK);
        EXPECT_EQ(Messages(reread), Strings()) << first.Content();
        ExpectSameNetwork(expected, Snapshot(reread), c.extension);

        // Nothing is normalised on reading, so the text is a fixed point of
        // writing and reading, from the first write on when no kind changes.
        ASSERT_EQ(reread.WriteFile(second.Path()), ZUN_OK);
        if (typesKept) {
            EXPECT_EQ(second.Content(), first.Content());
        } else {
            ZUN_network again;
            ASSERT_EQ(again.ReadFile(second.Path()), ZUN_OK);
            ASSERT_EQ(again.WriteFile(third.Path()), ZUN_OK);
            EXPECT_EQ(third.Content(), second.Content());
        }
    }
}

class RandomRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RandomRoundTrip, ReadsBackAsBuilt) { CheckRandomRoundTrips(GetParam()); }

const std::map<int, int> kAsTables = {{ZUN_TRUTHTABLE, ZUN_CPT}, {ZUN_NOISY_MAX, ZUN_CPT}, {ZUN_NOISY_ADDER, ZUN_CPT}};

INSTANTIATE_TEST_SUITE_P(
    TextFormats, RandomRoundTrip,
    ::testing::Values(RoundTripCase{".dne", {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX}, {{ZUN_NOISY_MAX, ZUN_CPT}}},
                      RoundTripCase{".dne", {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_LIST, ZUN_TABLE}, {}, 20},
                      RoundTripCase{".dsc", {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_NOISY_ADDER}, kAsTables},
                      RoundTripCase{".dsc", {ZUN_CPT, ZUN_LIST, ZUN_TABLE}, {}, 20},
                      RoundTripCase{".erg", {ZUN_CPT, ZUN_TRUTHTABLE}, {{ZUN_TRUTHTABLE, ZUN_CPT}}},
                      RoundTripCase{".zun", {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_CAST}, {}},
                      RoundTripCase{".zun", {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_LIST, ZUN_TABLE}, {}, 20}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        return info.param.extension.substr(1) + std::to_string(info.index);
    });

// A dynamic network written to a text format keeps its slice-0 network only: no temporal arc, type,
// slice count or temporal table, none of which these formats hold.
TEST(TemporalNetworkWritten, EachTextFormatKeepsTheSliceZeroNetwork) {
    // A (normal) -> P (plate, self arc of order 1, arc of order 2 into Q) -> Q (plate).
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A"), p = net.AddNode(ZUN_CPT, "P"), q = net.AddNode(ZUN_CPT, "Q");
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->SetNumberOfOutcomes(3));
    for (int h : {p, q}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, net.AddArc(a, p));
    ASSERT_EQ(ZUN_OK, net.AddArc(p, q));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, q, 2));
    ZUN_random generator(11);
    ASSERT_EQ(ZUN_OK, net.RandomizeParameters(&generator));
    const Nodes expected = Snapshot(net);
    for (const char* extension : {".net", ".dne", ".dsc", ".zun", ".erg"}) {
        SCOPED_TRACE(extension);
        const TempFile file("", extension);
        ASSERT_EQ(ZUN_OK, net.WriteFile(file.Path()));
        ZUN_network back;
        ASSERT_EQ(ZUN_OK, back.ReadFile(file.Path()));
        EXPECT_FALSE(back.HasTemporalNodes());
        EXPECT_EQ(0, back.GetMaxTemporalOrder());
        ExpectSameNetwork(expected, Snapshot(back), extension);
    }
    // Writing changed nothing of the temporal structure.
    EXPECT_TRUE(net.TemporalArcExists(p, p, 1));
    EXPECT_TRUE(net.TemporalArcExists(p, q, 2));
    EXPECT_EQ(4, net.GetSliceCount());
}

}  // namespace
