#include "formats/text/lexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Every token up to the first failing fetch; the failing status goes to *end.
Tokens Drain(ZUN_lexer& lexer, int* end = nullptr) {
    Tokens tokens;
    ZUN_token token;
    int status;
    while ((status = lexer.NextToken(token)) == 0 && tokens.size() < 100000) {
        tokens.emplace_back(token.kind, std::string(token.text, token.length));
        lexer.Consume();
    }
    if (end != nullptr) *end = status;
    return tokens;
}

Tokens Lex(int mode, const char* text, int* end = nullptr) {
    ZUN_lexer lexer(mode, nullptr);
    lexer.SetText(text);
    return Drain(lexer, end);
}

// A file in the temporary folder, removed with the object.
struct TempFile {
    explicit TempFile(const std::string& content)
        : path((std::filesystem::temp_directory_path() /
                ("lexer_test_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt"))
                   .string()) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace

TEST(Lexer, TextModeTokens) {
    const Tokens expected = {
        {2, "12E5"}, {3, "1.5e-3"}, {2, "-4"},  {3, ".5"},  {1, "a"},   {7, "."},   {1, "b"},   {1, "x"},
        {6, "=="},   {1, "y"},      {7, "3."},  {2, "3"},   {1, "D"},   {8, "_"},   {1, "x_1"}, {2, "1e"},
        {2, "2E+"},  {7, "7."},     {1, "E2"},  {3, "-.5"}, {9, "+"},   {4, "/"},   {5, "="},   {8, ";"},
        {8, "%"},    {3, "1.5"},    {3, ".2"},  {1, "ab"},  {70, "s"},  {2, "1E55"}, {2, "-3"}, {8, "("},
        {8, ","},    {8, "|"},      {8, "}"},   {3, "2.5E+10"}};
    int end = 0;
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT,
                  "12E5 1.5e-3 -4 .5 a.b x==y 3. 3D _x_1 1e 2E+ 7.E2 -.5 + / = ; % 1.5.2 ab\"s\" "
                  "1E55-3 (,|} 2.5E+10",
                  &end),
              expected);
    EXPECT_EQ(end, ZUN_LEXER_END_OF_TOKENS);
}

TEST(Lexer, ModeVariants) {
    // Hugin: "%" comments, and exponent digits that let a sign follow again.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_HUGIN, "a % b c\nd 1E55-3 1.5E55-3"),
              (Tokens{{1, "a"}, {1, "d"}, {2, "1E55-3"}, {3, "1.5E55-3"}}));
    // MSBN: commas and bars are passed over like blanks.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_MSBN, "(a, b | c),|"),
              (Tokens{{8, "("}, {1, "a"}, {1, "b"}, {1, "c"}, {8, ")"}}));
    // Ergo: words run to the next blank; no strings, no comments.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_ERGO, "a/b 0.25 \"x\" / * 12 -4 3.5e2 x=y == // /a 1x - . 3. 1e5"),
              (Tokens{{1, "a/b"}, {3, "0.25"}, {1, "\"x\""}, {8, "/"}, {8, "*"}, {2, "12"}, {2, "-4"},
                      {3, "3.5e2"}, {1, "x=y"}, {1, "=="}, {8, "/"}, {8, "/"}, {1, "/a"}, {1, "1x"},
                      {9, "-"}, {1, "."}, {7, "3."}, {2, "1e5"}}));

    ZUN_lexer lexer(7, nullptr);
    ZUN_token token;
    EXPECT_EQ(lexer.NextToken(token), -2);
    EXPECT_EQ(lexer.SetMode(0), -2);
    EXPECT_EQ(lexer.SetMode(ZUN_LEXER_MODE_TEXT), 0);
    lexer.SetText("q");
    EXPECT_EQ(Drain(lexer), (Tokens{{1, "q"}}));
}

TEST(Lexer, CharacterClassesOutsideTheTokenTests) {
    for (char c : std::string("!$&'():;<>?@[\\]^`{}~")) EXPECT_EQ(ZUN_lexer::CharClass(c), 10) << c;
    for (int c : {0, int{' '}, int{'\t'}, int{'\n'}}) EXPECT_EQ(ZUN_lexer::CharClass(c), 11) << c;
    for (int c : {1, int{'\b'}, int{'\r'}, 31, 127, 128, 255}) EXPECT_EQ(ZUN_lexer::CharClass(c), 12) << c;
}

TEST(Lexer, CommentsInTextAndFile) {
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "a // c\nb /* x\n y */ c /#1 /# 2 #/ 3 #/ d /*/ e /#/ f"),
              (Tokens{{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}, {1, "e"}, {1, "f"}}));

    // In a file, the rest of a line after an inner nested-comment pair is passed over.
    const char* nested = "/# /# #/ #/ a\nb #/ c #/ d\ne #/ f\n";
    TempFile file(nested);
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    ASSERT_EQ(lexer.OpenFile(file.path.c_str()), 0);
    EXPECT_EQ(Drain(lexer), (Tokens{{1, "f"}}));
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, nested).front(), (std::pair<int, std::string>{1, "a"}));

    // Unterminated comments: -111 silently in memory, -128 logged in a file.
    int end = 0;
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "a /* x", &end).size(), 1u);
    EXPECT_EQ(end, ZUN_LEXER_END_OF_TOKENS);
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "a /# x /# #/", &end).size(), 1u);
    EXPECT_EQ(end, ZUN_LEXER_END_OF_TOKENS);
    const std::pair<const char*, const char*> cases[] = {
        {"a /* x\n y\n", "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/*'"},
        {"a /# x\n /# #/\n", "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/#'"},
        {"a \"x\ny", "ERROR: UNEXPECTED END OF FILE. UNTERMINATED STRING"}};
    for (const auto& c : cases) {
        TempFile broken(c.first);
        ZUN_logger log;
        ZUN_lexer reader(ZUN_LEXER_MODE_TEXT, &log);
        ASSERT_EQ(reader.OpenFile(broken.path.c_str()), 0);
        EXPECT_EQ(Drain(reader, &end), (Tokens{{1, "a"}}));
        EXPECT_EQ(end, ZUN_LEXER_UNEXPECTED_EOF);
        ASSERT_EQ(log.GetNumberOfErrors(), 1);
        EXPECT_EQ(log.GetLastErrorCode(), -128);
        EXPECT_STREQ(log.GetLastErrorMessage(), c.second);
        ZUN_token token;
        EXPECT_EQ(reader.NextToken(token), ZUN_LEXER_END_OF_TOKENS);
    }
}

TEST(Lexer, Strings) {
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, R"("a\tb\n\"q\\ \| \x\bz\r" "ab\   	cd" "")"),
              (Tokens{{70, "a\tb\n\"q\\  \\x\bz\r"}, {70, "abcd"}, {70, ""}}));
    // Raw line ends inside a string are dropped, in memory and in a file.
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "\"ab\ncd\" e"), (Tokens{{70, "abcd"}, {1, "e"}}));
    int end = 0;
    EXPECT_TRUE(Lex(ZUN_LEXER_MODE_TEXT, "\"ab\\", &end).empty());
    EXPECT_EQ(end, ZUN_LEXER_UNEXPECTED_EOF);

    // The writer's continuation form reads back as the blank before the backslash.
    TempFile file("x = \"first \\ \n     second\\\n  third\nfourth\";\n");
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    ASSERT_EQ(lexer.OpenFile(file.path.c_str()), 0);
    EXPECT_EQ(Drain(lexer), (Tokens{{1, "x"}, {5, "="}, {70, "first secondthirdfourth"}, {8, ";"}}));
    EXPECT_EQ(lexer.LineNumber(), 4);
}

TEST(Lexer, UnrecognisedCharacterIsNeverConsumed) {
    TempFile file("x y\nab\xC3z\n");
    ZUN_logger log;
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, &log);
    ASSERT_EQ(lexer.OpenFile(file.path.c_str()), 0);
    int end = 0;
    EXPECT_EQ(Drain(lexer, &end), (Tokens{{1, "x"}, {1, "y"}}));
    EXPECT_EQ(end, ZUN_LEXER_UNKNOWN_CHARACTER);
    ZUN_token token;
    lexer.Consume();
    EXPECT_EQ(lexer.NextToken(token), ZUN_LEXER_UNKNOWN_CHARACTER);
    EXPECT_EQ(token.kind, ZUN_TOKEN_UNRECOGNISED);
    EXPECT_EQ(std::string(token.text, token.length), "\xC3");
    ASSERT_EQ(log.GetNumberOfErrors(), 2);
    EXPECT_EQ(log.GetErrorCode(1), -126);
    EXPECT_STREQ(log.GetErrorMessage(1), "ERROR: Line 2 : UNKNOWN CHARACTER");

    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "a 12\r\n", &end), (Tokens{{1, "a"}, {2, "12"}}));
    EXPECT_EQ(end, ZUN_LEXER_UNKNOWN_CHARACTER);
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, "abc\r", &end), Tokens{});
    EXPECT_EQ(end, ZUN_LEXER_UNKNOWN_CHARACTER);
    ZUN_lexer equals(ZUN_LEXER_MODE_TEXT, nullptr);
    equals.SetText("a===b");
    EXPECT_EQ(Drain(equals, &end), (Tokens{{1, "a"}}));
    EXPECT_EQ(end, ZUN_LEXER_UNKNOWN_CHARACTER);
    EXPECT_EQ(equals.NextToken(token), ZUN_LEXER_UNKNOWN_CHARACTER);
    EXPECT_EQ(token.text[0], '=');
}

TEST(Lexer, RingPeekStepBackAndPush) {
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    lexer.SetText("( a b c d e f");
    ZUN_token token;
    EXPECT_EQ(lexer.StepBack(), -2);
    ASSERT_EQ(lexer.NextToken(token), 0);
    EXPECT_EQ(lexer.NextToken(token), 0);  // peeking again gives the same token
    EXPECT_STREQ(token.text, "(");
    lexer.Consume();
    ASSERT_EQ(lexer.NextToken(token), 0);
    EXPECT_STREQ(token.text, "a");
    ASSERT_EQ(lexer.StepBack(), 0);
    ASSERT_EQ(lexer.NextToken(token), 0);
    EXPECT_STREQ(token.text, "(");
    lexer.Consume();
    EXPECT_EQ(Drain(lexer), (Tokens{{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}, {1, "e"}, {1, "f"}}));
    // Five entries are kept: b to f.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lexer.StepBack(), 0);
    EXPECT_EQ(lexer.StepBack(), -2);
    EXPECT_EQ(lexer.NextToken(token), 0);
    EXPECT_STREQ(token.text, "b");

    ZUN_lexer pushed(ZUN_LEXER_MODE_TEXT, nullptr);
    pushed.SetText("");
    pushed.PushToken(ZUN_token{ZUN_TOKEN_IDENTIFIER, "zz", 2});
    EXPECT_EQ(Drain(pushed), (Tokens{{1, "zz"}}));
}

TEST(Lexer, FilesLinesAndLimits) {
    ZUN_logger log;
    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, &log);
    const std::string missing = (std::filesystem::temp_directory_path() / "lexer_test_missing/none.txt").string();
    EXPECT_EQ(lexer.OpenFile(missing.c_str()), -103);
    EXPECT_EQ(log.GetLastErrorCode(), -103);
    EXPECT_EQ(log.GetLastErrorMessage(), "OPEN FILE FAILED: " + missing);
    TempFile empty("");
    EXPECT_EQ(lexer.OpenFile(empty.path.c_str()), -102);

    TempFile lines("a\n\n  b c\n");
    ASSERT_EQ(lexer.OpenFile(lines.path.c_str()), 0);
    std::vector<int> lineOfToken;
    ZUN_token token;
    while (lexer.NextToken(token) == 0) {
        lineOfToken.push_back(lexer.LineNumber());
        lexer.Consume();
    }
    EXPECT_EQ(lineOfToken, (std::vector<int>{1, 3, 3}));

    // A line longer than the buffer is read in pieces of 31,998 characters.
    std::string longLine;
    for (int i = 0; i < 20000; ++i) longLine += "ab ";
    TempFile big(longLine + "\n");
    ASSERT_EQ(lexer.OpenFile(big.path.c_str()), 0);
    const Tokens tokens = Drain(lexer);
    EXPECT_EQ(tokens.size(), 20000u);
    EXPECT_EQ(tokens.back(), (std::pair<int, std::string>{1, "ab"}));
    EXPECT_EQ(lexer.LineNumber(), 2);

    // Over-long tokens are cut; over-long texts are cut to the buffer.
    const std::string word(15000, 'w');
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, word.c_str()).front().second.size(), 10211u);
    const std::string text = std::string(31998, ' ') + "ab";
    EXPECT_EQ(Lex(ZUN_LEXER_MODE_TEXT, text.c_str()), (Tokens{{1, "a"}}));
}

TEST(Lexer, TruncatedInputsEndCleanly) {
    const std::string sample =
        "net x { a = \"s\\t \\ \n  t\\\"\"; /* c\n */ b == 1.5e-3; /# n /# m #/\n #/ % h\n"
        "c = (1, 2 | 3); // d\n \"e\\\n\" \xC3\r\n}";
    for (size_t cut = 0; cut <= sample.size(); ++cut) {
        const std::string text = sample.substr(0, cut);
        TempFile file(text);
        for (int mode = 1; mode <= 4; ++mode) {
            for (int fromFile = 0; fromFile < 2; ++fromFile) {
                ZUN_logger log;
                ZUN_lexer lexer(mode, &log);
                if (fromFile)
                    lexer.OpenFile(file.path.c_str());
                else
                    lexer.SetText(text.c_str());
                int end = 0;
                Drain(lexer, &end);
                EXPECT_TRUE(end == -111 || end == -126 || end == -128) << mode << " " << cut << " " << end;
                EXPECT_LE(log.GetNumberOfErrors(), 1);
            }
        }
    }
}
