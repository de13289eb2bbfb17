#include "formats/text/lexer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/temp_file.h"

namespace {

using formats_test::TempFile;
using Tokens = std::vector<std::pair<int, std::string>>;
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
    {ZUN_LEXER_MODE_TEXT, R"("a\tb\n\"q\\ \| \x\bz\r" "ab\   	cd" "")",
     {{STR, "a\tb\n\"q\\  \\x\bz\r"}, {STR, "abcd"}, {STR, ""}}, ZUN_NO_MORE_TOKENS},
    // Raw line ends inside a string are dropped.
    {ZUN_LEXER_MODE_TEXT, "\"ab\ncd\" e", {{STR, "abcd"}, {ID, "e"}}, ZUN_NO_MORE_TOKENS},
    {ZUN_LEXER_MODE_TEXT, "\"ab\\", {}, ZUN_UNEXPECTED_EOF},
    {ZUN_LEXER_MODE_TEXT, "a 12\r\n", {{ID, "a"}, {INT, "12"}}, ZUN_LEXICAL_ERROR},
    {ZUN_LEXER_MODE_TEXT, "abc\r", {}, ZUN_LEXICAL_ERROR},
    {ZUN_LEXER_MODE_TEXT, "a===b", {{ID, "a"}}, ZUN_LEXICAL_ERROR},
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
};

}  // namespace

TEST(Lexer, TokensOfTexts) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.text);
        int end = 0;
        EXPECT_EQ(Lex(c.mode, c.text, &end), c.tokens);
        EXPECT_EQ(end, c.end);
    }
    // The nested comment that a file passes over with its line ends at its own "#/" in memory.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, kFileCases[0].content).front(), (std::pair<int, std::string>{ID, "a"}));
}

TEST(Lexer, TokensAndMessagesOfFiles) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.content);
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
        // After the end no token follows; an unrecognised character is never consumed
        // and is reported again.
        ZUN_token token;
        if (c.end == ZUN_LEXICAL_ERROR) lexer.Consume();
        EXPECT_EQ(lexer.NextToken(token), c.end == ZUN_LEXICAL_ERROR ? ZUN_LEXICAL_ERROR : ZUN_NO_MORE_TOKENS);
        if (c.end == ZUN_LEXICAL_ERROR) {
            EXPECT_EQ(token.kind, ZUN_TOKEN_UNRECOGNISED);
            EXPECT_EQ(std::string(token.text, token.length), "\xC3");
            ASSERT_EQ(log.GetNumberOfErrors(), 2);
            EXPECT_EQ(log.GetErrorCode(1), ZUN_LEXICAL_ERROR);
            EXPECT_STREQ(log.GetErrorMessage(1), c.message);
        }
    }
    ZUN_lexer equals(ZUN_LEXER_MODE_TEXT, nullptr);
    equals.SetText("a===b");
    Drain(equals);
    ZUN_token token;
    EXPECT_EQ(equals.NextToken(token), ZUN_LEXICAL_ERROR);
    EXPECT_EQ(token.text[0], '=');
}

TEST(Lexer, ModesAndCharacterClasses) {
    ZUN_lexer lexer(7, nullptr);
    ZUN_token token;
    EXPECT_EQ(lexer.NextToken(token), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(lexer.SetMode(0), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(lexer.SetMode(ZUN_LEXER_MODE_TEXT), ZUN_OK);
    lexer.SetText("q");
    EXPECT_EQ(Drain(lexer), (Tokens{{ID, "q"}}));

    // The classes the token texts above do not reach: 10 other punctuation, 11 blank, 12 other.
    const std::pair<std::vector<int>, int> classes[] = {
        {{'!', '$', '&', '\'', '(', ')', ':', ';', '<', '>', '?', '@', '[', '\\', ']', '^', '`', '{', '}', '~'}, 10},
        {{0, ' ', '\t', '\n'}, 11},
        {{1, '\b', '\r', 31, 127, 128, 255}, 12}};
    for (const auto& [characters, expected] : classes)
        for (int c : characters) EXPECT_EQ(ZUN_lexer::CharClass(static_cast<unsigned char>(c)), expected) << c;
}

TEST(Lexer, RingPeekStepBackAndPush) {
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    lexer.SetText("( a b c d e f");
    ZUN_token token;
    EXPECT_EQ(lexer.StepBack(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    EXPECT_EQ(lexer.NextToken(token), ZUN_OK);  // peeking again gives the same token
    EXPECT_STREQ(token.text, "(");
    lexer.Consume();
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    EXPECT_STREQ(token.text, "a");
    ASSERT_EQ(lexer.StepBack(), ZUN_OK);
    ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
    EXPECT_STREQ(token.text, "(");
    lexer.Consume();
    EXPECT_EQ(Drain(lexer), (Tokens{{ID, "a"}, {ID, "b"}, {ID, "c"}, {ID, "d"}, {ID, "e"}, {ID, "f"}}));
    // Five entries are kept: b to f.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lexer.StepBack(), ZUN_OK);
    EXPECT_EQ(lexer.StepBack(), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(lexer.NextToken(token), ZUN_OK);
    EXPECT_STREQ(token.text, "b");

    ZUN_lexer pushed(ZUN_LEXER_MODE_TEXT, nullptr);
    pushed.SetText("");
    pushed.PushToken(ZUN_token{ZUN_TOKEN_IDENTIFIER, "zz", 2});
    EXPECT_EQ(Drain(pushed), (Tokens{{ID, "zz"}}));
}

TEST(Lexer, FilesLinesAndLimits) {
    ZUN_logger log;
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, &log);
    const std::string missing = (std::filesystem::temp_directory_path() / "lexer_test_missing/none.txt").string();
    EXPECT_EQ(lexer.OpenFile(missing.c_str()), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorCode(), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorMessage(), "OPEN FILE FAILED: " + missing);
    TempFile empty("");
    EXPECT_EQ(lexer.OpenFile(empty.Path()), ZUN_END_OF_FILE);

    TempFile lines("a\n\n  b c\n");
    ASSERT_EQ(lexer.OpenFile(lines.Path()), ZUN_OK);
    std::vector<int> lineOfToken;
    ZUN_token token;
    for (; lexer.NextToken(token) == ZUN_OK; lexer.Consume()) lineOfToken.push_back(lexer.LineNumber());
    EXPECT_EQ(lineOfToken, (std::vector<int>{1, 3, 3}));

    // A line longer than the buffer is read in parts of 31,998 characters.
    std::string longLine;
    for (int i = 0; i < 20000; ++i) longLine += "ab ";
    TempFile big(longLine + "\n");
    ASSERT_EQ(lexer.OpenFile(big.Path()), ZUN_OK);
    const Tokens tokens = Drain(lexer);
    EXPECT_EQ(tokens.size(), 20000u);
    EXPECT_EQ(tokens.back(), (std::pair<int, std::string>{ID, "ab"}));
    EXPECT_EQ(lexer.LineNumber(), 2);

    // Over-long tokens are cut; over-long texts are cut to the buffer.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, std::string(15000, 'w')).front().second.size(), 10211u);
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, std::string(31998, ' ') + "ab"), (Tokens{{ID, "a"}}));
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
