#include "formats/text/textFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/logger.h"
#include "formats/text/lexer.h"

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A text file opened for writing in the temporary folder, removed at the end.
struct Output {
    Output()
        : path((std::filesystem::temp_directory_path() /
                ("textFile_test_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt"))
                   .string()) {
        EXPECT_EQ(file.Open(path.c_str(), ZUN_textFile::kWriteMode, nullptr), 0);
    }
    ~Output() { std::remove(path.c_str()); }
    std::string Content() {
        file.Close();
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
    ZUN_textFile file;
};

// The two-character escapes of the format writers.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

TEST(TextFile, FlowingWriterBreaksAtLastBlank) {
    {  // The 72nd character breaks the line after the blank before it.
        Output out;
        EXPECT_EQ(out.file.Write(Repeat("abc ", 30).c_str(), 2), 0);
        EXPECT_EQ(out.file.Column(), 52);
        EXPECT_EQ(out.Content(), Repeat("abc ", 17) + "\n" + Repeat("abc ", 13));
    }
    {  // A blank in column 71 still ends the first line.
        Output out;
        out.file.Write((std::string(70, 'a') + " bbbbb").c_str(), 2);
        EXPECT_EQ(out.Content(), std::string(70, 'a') + " \nbbbbb");
    }
    {  // Many short words: no line longer than 71 characters, each ending with a blank.
        Output out;
        out.file.Write(Repeat("w1 w22 w333 ", 40).c_str(), 2);
        std::istringstream lines(out.Content());
        std::string line, joined;
        int count = 0;
        while (std::getline(lines, line)) {
            joined += line;
            if (lines.peek() == EOF) break;
            ++count;
            EXPECT_LE(line.size(), 71u);
            EXPECT_GE(line.size(), 60u);
            EXPECT_EQ(line.back(), ' ');
        }
        EXPECT_GT(count, 5);
        EXPECT_EQ(joined, Repeat("w1 w22 w333 ", 40));
    }
    {  // A word longer than a line is split after the character that passed the width.
        Output out;
        out.file.SetLinePrefix("\\ ");
        ASSERT_EQ(out.file.SetIndentWidth(4), 0);
        ASSERT_EQ(out.file.Indent(), 0);
        out.file.WriteIndented(std::string(100, 'x').c_str(), 2);
        EXPECT_EQ(out.Content(), "    " + std::string(68, 'x') + "\\ \n    " + std::string(32, 'x'));
    }
    {  // A word that began after other text moves to the next line whole first.
        Output out;
        out.file.Write("hello", 2);
        out.file.Write(std::string(80, 'y').c_str(), 2);
        EXPECT_EQ(out.Content(), "hello\n" + std::string(72, 'y') + "\n" + std::string(8, 'y'));
    }
}

TEST(TextFile, NewlinesIndentationAndUnwrapped) {
    Output out;
    out.file.Indent();
    out.file.Indent();
    out.file.Write("a\nb\n", 2);
    EXPECT_EQ(out.file.Column(), 0);
    out.file.WriteIndented("c", 2);
    out.file.WriteUnwrapped(("\n" + std::string(200, 'u') + "\nv\n").c_str(), 2);
    out.file.Write("w\nz", 0);  // other modes start new lines at column 0
    EXPECT_EQ(out.Content(), "a\n  b\n  c\n  " + std::string(200, 'u') + "\n  v\nw\nz");

    ZUN_textFile closed;
    EXPECT_EQ(closed.Write("x", 2), -103);
    EXPECT_EQ(closed.WriteIndented("x", 2), -103);
    EXPECT_EQ(closed.WriteUnwrapped("x", 2), -103);
    char line[16];
    EXPECT_EQ(closed.ReadLine(line, sizeof line), -103);
    EXPECT_EQ(closed.Close(), -103);
}

TEST(TextFile, SettingsAndLimits) {
    ZUN_textFile file;
    EXPECT_EQ(file.Unindent(), -2);
    ASSERT_EQ(file.SetIndentWidth(4), 0);
    int raised = 0;
    while (file.Indent() == 0) ++raised;
    EXPECT_EQ(raised, 255);
    EXPECT_EQ(file.IndentLevel(), 255);
    EXPECT_EQ(file.Unindent(), 0);

    EXPECT_EQ(file.SetIndentWidth(-1), -2);
    EXPECT_EQ(file.SetIndentWidth(70), -2);
    EXPECT_EQ(file.SetLineWidth(4), -2);
    EXPECT_EQ(file.SetLineWidth(-5), -2);
    EXPECT_EQ(file.SetLineWidth(5000), 0);
    EXPECT_EQ(file.LineWidth(), 1019);
    EXPECT_EQ(file.SetIndentWidth(1018), 0);

    file.SetLinePrefix(std::string(2000, 'p').c_str());
    EXPECT_EQ(file.LinePrefix().size(), 1020u);
    file.SetLinePrefix(nullptr);
    EXPECT_TRUE(file.LinePrefix().empty());

    ZUN_logger log;
    EXPECT_EQ(file.Open("x.txt", 7, &log), -103);
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
    const std::string missing = (std::filesystem::temp_directory_path() / "textFile_test_none/x").string();
    EXPECT_EQ(file.Open(missing.c_str(), ZUN_textFile::kReadMode, &log), -103);
    EXPECT_EQ(file.Status(), -103);
    EXPECT_EQ(log.GetLastErrorCode(), -103);
    EXPECT_EQ(log.GetLastErrorMessage(), "OPEN FILE FAILED: " + missing);

    Output out;
    out.file.Write("one\ntwo\n", 2);
    out.file.Close();
    ASSERT_EQ(file.Open(out.path.c_str(), ZUN_textFile::kReadMode, nullptr), 0);
    char line[16];
    EXPECT_EQ(file.ReadLine(line, sizeof line), 0);
    EXPECT_STREQ(line, "one\n");
    EXPECT_EQ(file.ReadLine(line, sizeof line), 0);
    EXPECT_EQ(file.ReadLine(line, sizeof line), -102);
    EXPECT_EQ(file.LineCount(), 2);
}

TEST(TextFile, ContinuedStringsReadBack) {
    // Every escapable character, in words long enough to break over several lines.
    std::string text;
    for (int i = 0; i < 12; ++i) text += "word" + std::to_string(i) + " tab\there \"quoted\" back\\slash line\nend\r ";
    Output out;
    out.file.SetIndentWidth(4);
    out.file.Indent();
    out.file.WriteIndented("NAME", 2);
    out.file.Write(" = \"", 2);
    out.file.SetLinePrefix("\\ ");
    out.file.Write(Escape(text).c_str(), 2);
    out.file.SetLinePrefix(nullptr);
    out.file.Write("\";\n", 2);
    const std::string written = out.Content();
    EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 5);
    EXPECT_NE(written.find(" \\ \n    "), std::string::npos);

    ZUN_lexer lexer(ZUN_LEXER_MODE_TEXT, nullptr);
    ASSERT_EQ(lexer.OpenFile(out.path.c_str()), 0);
    ZUN_token token;
    const int expectedKinds[] = {ZUN_TOKEN_IDENTIFIER, ZUN_TOKEN_EQUALS, ZUN_TOKEN_STRING, ZUN_TOKEN_PUNCTUATOR};
    for (int kind : expectedKinds) {
        ASSERT_EQ(lexer.NextToken(token), 0);
        EXPECT_EQ(token.kind, kind);
        if (kind == ZUN_TOKEN_STRING) {
            EXPECT_EQ(std::string(token.text, token.length), text);
        }
        lexer.Consume();
    }
    EXPECT_EQ(lexer.NextToken(token), ZUN_LEXER_END_OF_TOKENS);
}
