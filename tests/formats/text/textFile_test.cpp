/*
 * Tests ZUN_textFile's writer and reader. It checks how text flows past the line width and breaks
 * at the last blank, indentation and line prefixes, unwrapped writes, the limits on each setting,
 * failed opens and what gets logged, line reading, and strings continued over several lines that
 * the lexer must read back whole. Output pairs a temporary file with a writer opened on it, and
 * its Content closes the writer before reading, so the comparison sees everything written.
 */
#include "formats/text/textFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/lexer.h"
#include "formats/text/temp_file.h"

namespace {

using formats_test::TempFile;

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A text file open for writing in the temporary folder.
struct Output {
    Output() { EXPECT_EQ(file.Open(temp.Path(), ZUN_textFile::kWriteMode, nullptr), ZUN_OK); }
    // Closing first makes any buffered text reach the file before Slurp reads it, so call this
    // only after the last write.
    std::string Content() {
        file.Close();
        return temp.Content();
    }
    TempFile temp{"", ".txt"};
    ZUN_textFile file;
};

// Each case sets a prefix and indent levels, writes its texts in order with mode 2, and compares
// the file with expected.
struct FlowCase {
    const char* what;
    const char* prefix;      // line prefix, or null
    int indents;             // levels of four blanks
    bool firstIndented;      // the first text by WriteIndented
    std::vector<std::string> texts;
    std::string expected;
    int column;              // after the writes; -1 when not checked
};

// In the first case, 120 characters split into 17 words (68 characters) and then 13 words, so the
// column ends at 13 × 4 = 52. The third case splits 100 characters into 68 and 32, each line led
// by four blanks, and the prefix closes the broken line.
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

// The two-character escapes of the format writers.
std::string Escape(const std::string& text) {
    // Each of tab, newline, CR, quote and backslash becomes a backslash followed by the character
    // at the same index in "tnr\"\\", so a tab becomes "\t"; any other character is copied
    // unchanged.
    std::string out;
    for (char c : text) {
        const size_t special = std::string("\t\n\r\"\\").find(c);
        out += special == std::string::npos ? std::string(1, c) : std::string("\\") + "tnr\"\\"[special];
    }
    return out;
}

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
        // The column is compared only in cases that give one (not -1).
        EXPECT_TRUE(c.column < 0 || out.file.Column() == c.column) << out.file.Column();
        EXPECT_EQ(out.Content(), c.expected);
    }
    // Many short words: no line longer than 71 characters, each ending with a blank.
    Output out;
    // The 40 repeats of a 12-character group make 480 characters, more than five lines.
    out.file.Write(Repeat("w1 w22 w333 ", 40).c_str(), 2);
    std::istringstream lines(out.Content());
    std::string line, joined;
    int count = 0;
    for (; std::getline(lines, line); ++count) {
        // Breaks only come after blanks and add nothing but the newline, so the joined lines must
        // equal the input.
        joined += line;
        // The last line may be short, so the size check skips it.
        if (lines.peek() == EOF) break;
        EXPECT_TRUE(line.size() >= 60u && line.size() <= 71u && line.back() == ' ') << line;
    }
    EXPECT_GT(count, 5);
    EXPECT_EQ(joined, Repeat("w1 w22 w333 ", 40));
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

    // A file never opened fails every operation with ZUN_FILE_IO_FAILED, Close included.
    ZUN_textFile closed;
    char line[16];
    for (int status : {closed.Write("x", 2), closed.WriteIndented("x", 2), closed.WriteUnwrapped("x", 2),
                       closed.ReadLine(line, sizeof line), closed.Close()})
        EXPECT_EQ(status, ZUN_FILE_IO_FAILED);
}

TEST(TextFile, SettingsAndLimits) {
    ZUN_textFile file;
    // At level 0 there is nothing to unindent.
    EXPECT_EQ(file.Unindent(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(file.SetIndentWidth(4), ZUN_OK);
    int raised = 0;
    while (file.Indent() == ZUN_OK) ++raised;
    EXPECT_EQ(raised, 255);
    EXPECT_EQ(file.IndentLevel(), 255);
    EXPECT_EQ(file.Unindent(), ZUN_OK);

    const std::pair<int, int> indentWidths[] = {{-1, ZUN_OUT_OF_RANGE}, {70, ZUN_OUT_OF_RANGE}};
    // Widths 4 and -5 are rejected, while 5000 is accepted but clamped to 1019, as the next check
    // shows.
    const std::pair<int, int> lineWidths[] = {{4, ZUN_OUT_OF_RANGE}, {-5, ZUN_OUT_OF_RANGE}, {5000, ZUN_OK}};
    for (const auto& [width, status] : indentWidths) EXPECT_EQ(file.SetIndentWidth(width), status) << width;
    for (const auto& [width, status] : lineWidths) EXPECT_EQ(file.SetLineWidth(width), status) << width;
    EXPECT_EQ(file.LineWidth(), 1019);
    // Width 70 was rejected under the default line width; 1018 passes once the line is 1019 wide.
    EXPECT_EQ(file.SetIndentWidth(1018), ZUN_OK);  // within the wider line now
    file.SetLinePrefix(std::string(2000, 'p').c_str());
    // A 2000-character prefix is cut to 1020 characters.
    EXPECT_EQ(file.LinePrefix().size(), 1020u);
    file.SetLinePrefix(nullptr);
    EXPECT_TRUE(file.LinePrefix().empty());

    ZUN_logger log;
    // An unknown mode fails without logging anything, while a missing folder logs its path after
    // "OPEN FILE FAILED: ".
    EXPECT_EQ(file.Open("x.txt", 7, &log), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
    const std::string missing = (std::filesystem::temp_directory_path() / "textFile_test_none/x").string();
    EXPECT_EQ(file.Open(missing.c_str(), ZUN_textFile::kReadMode, &log), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(file.Status(), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorCode(), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(log.GetLastErrorMessage(), "OPEN FILE FAILED: " + missing);

    const TempFile two("one\ntwo\n", ".txt");
    ASSERT_EQ(file.Open(two.Path(), ZUN_textFile::kReadMode, nullptr), ZUN_OK);
    char line[16];
    // ReadLine keeps the newline. After the two lines it reports end of file, and the line count
    // stays at 2.
    EXPECT_EQ(file.ReadLine(line, sizeof line), ZUN_OK);
    EXPECT_STREQ(line, "one\n");
    EXPECT_EQ(file.ReadLine(line, sizeof line), ZUN_OK);
    EXPECT_EQ(file.ReadLine(line, sizeof line), ZUN_END_OF_FILE);
    EXPECT_EQ(file.LineCount(), 2);
}

TEST(TextFile, ContinuedStringsReadBack) {
    // Every escapable character, in words long enough to break over several lines.
    std::string text;
    // Twelve copies of every escapable character, long enough to wrap several times.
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
    ASSERT_EQ(lexer.OpenFile(out.temp.Path()), ZUN_OK);
    ZUN_token token;
    // The lexer joins the continued lines and undoes the escapes, so the whole text comes back as
    // one string token.
    const std::pair<int, std::string> expected[] = {
        {ZUN_TOKEN_IDENTIFIER, "NAME"}, {ZUN_TOKEN_EQUALS, "="}, {ZUN_TOKEN_STRING, text}, {ZUN_TOKEN_PUNCTUATOR, ";"}};
    for (const auto& [kind, tokenText] : expected) {
        ASSERT_EQ(lexer.NextToken(token), ZUN_OK);
        EXPECT_EQ(token.kind, kind);
        EXPECT_EQ(std::string(token.text, token.length), tokenText);
        lexer.Consume();
    }
    EXPECT_EQ(lexer.NextToken(token), ZUN_NO_MORE_TOKENS);
}
