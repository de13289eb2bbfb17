// Delimited data files: the reader's edge cases with their messages, the
// writer's quoting and failures, and the shared files against
// tests/support/dataset_summary.py and read back after writing.

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/logger.h"
#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/datasetFiles.h"
#include "support/endless_stream.h"

using dataset_test::Describe;
using dataset_test::Summary;
using dataset_test::TempFile;

namespace {

// One row of the read table. Rows leave the last four fields at their defaults unless a case needs
// otherwise: "missing token ignores case" sets "NA", and the refused-line row sets -7 and -1.0f.
struct ReadCase {
    const char* name;
    std::string content;
    const char* message;  // the error text of a -103 failure, "" on success
    std::string expected;  // Describe() after the read, also after a failure
    // When false, the first line is read as data, and Describe() shows empty names such as ":i
    // :i".
    bool columnNames = true;
    const char* missingToken = "*";
    // Non-default markers in a row let Markers() show whether the read stored the options' markers
    // or some others.
    int missingInt = -1;
    float missingFloat = std::numeric_limits<float>::quiet_NaN();
};

// Exactly 128 characters with no separator is accepted as one column name; the row that appends
// one more 'q' is refused.
const std::string k128(128, 'q');

// A header of 50,000 names c0 .. c49999 that names c17 again at its end, and
// what the read keeps of it: every column before the repeat.
const std::string kWideHeader = [] {
    // Builds "c0,c1,...,c49999,c17\n". The repeated name comes after all 50,000 distinct ones, so
    // the refusal arrives only at the end of the header.
    std::string names;
    for (int c = 0; c < 50000; ++c) names += "c" + std::to_string(c) + ",";
    return names + "c17\n";
}();
const std::string kWideColumns = [] {
    std::string described;
    // The Describe() form of those 50,000 integer columns with no records: names joined by single
    // spaces, no " / " part, and no space before the first.
    for (int c = 0; c < 50000; ++c) described += (c == 0 ? "c" : " c") + std::to_string(c) + ":i";
    return described;
}();

// Each row's content is written to a temporary file and read with the row's options. As the
// expected strings show, Describe() lists each column as name:kind: i for integer, f for
// continuous, or t[states] for text, with the states in byte order. Each record follows after " /
// ", and a missing cell shows as '?'. For example, "a,b\n1,2.5\n3,x\n" gives a:i b:t[2.5|x].
// Column b turned to text at 'x', so its earlier 2.5 became a state.
const ReadCase kReadCases[] = {
    {"semicolon before space", "a;b c\n1;2\n", "", "a:i b c:i / 1 2"},
    {"tab before comma", "a,b\tc\n1\t2\n", "", "a,b:i c:i / 1 2"},
    {"128 characters, one column", k128 + "\n5\n", "", k128 + ":i / 5"},
    {"129 characters", k128 + "q\n5\n", "First line has more than 128 characters and no separators were found", ""},
    {"trailing separator in the header", "x,y,\n1,2,3\n", "Trailing separator found in the header line", ""},
    {"empty header", "\n1\n", "The header line is empty", ""},
    {"empty file", "", "Can't read first line of file", ""},
    {"empty column name", "x,,y\n", "Column name 2 is empty", "x:i"},
    {"duplicated column name", "x,x\n", "Duplicated column name: x", "x:i"},
    {"leading blank dropped, trailing kept", " a,a \n1,2\n", "", "a:i a :i / 1 2"},
    {"blank line in two columns", "a,b\n1,2\n\n4,5\n", "Line 3: expected 2 columns of data but found 1",
     "a:i b:i / 1 2"},
    {"blank line in one column", "a\n1\n\n2\n", "", "a:i / 1 / ? / 2"},
    {"too many fields", "a,b\n1,2,3\n", "Line 2: expected 2 columns of data but found 3", "a:i b:i"},
    {"missing tokens", "a,b,c,d\n*, *,\"*\",1\n2,3,x,*\n", "", "a:i b:i c:t[*|x] d:i / ? ? * 1 / 2 3 x ?"},
    {"missing token ignores case", "a,b\nna,NA\n1,n/a\n", "", "a:i b:t[n/a] / ? ? / 1 n/a", true, "NA"},
    {"a blank after the token is text", "a\n* \n", "", "a:t[* ] / * "},
    {"integers then text", "a,b\n1,2.5\n3,x\n", "", "a:i b:t[2.5|x] / 1 2.5 / 3 x"},
    {"whole numbers stay integral", "a\n3\n2.0\n1e0\n-0\n", "", "a:i / 3 / 2 / 1 / 0"},
    {"3 billion turns continuous", "a\n1\n3000000000\n*\n", "", "a:f / 1 / 3e+09 / ?"},
    {"hex and spaces after a number", "a\n0x10\n7  \n", "", "a:i / 16 / 7"},
    {"nan is a missing float", "a\n1\nnan\n2\n", "", "a:f / 1 / ? / 2"},
    {"infinity is a missing float", "a\n1.5\ninf\n", "", "a:f / 1.5 / ?"},
    {"earlier floats print with %.16g, later tokens stay", "a\n1.50\n0.1\nx\n1.50\n", "",
     "a:t[0.1000000014901161|1.5|1.50|x] / 1.5 / 0.1000000014901161 / x / 1.50"},
    {"earlier integers print with %d", "a\n007\nz\n", "", "a:t[7|z] / 7 / z"},
    {"states sort by bytes", "a\n9\n10\nlow\nHigh\n*\n", "", "a:t[10|9|High|low] / 9 / 10 / low / High / ?"},
    {"quote after a blank is text", "a,b\n1, \"q\"\n", "", "a:i b:t[\"q\"] / 1 \"q\""},
    {"quote inside a token is text", "a\nx\"y\n", "", "a:t[x\"y] / x\"y"},
    {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"1,5\"\n", "", "a:t[say \"hi\"] b:t[1,5] / say \"hi\" 1,5"},
    {"quoted numbers are numbers", "a\n\"12\"\n", "", "a:i / 12"},
    {"quoted empty is missing", "a,b\n\"\",2\n", "", "a:i b:i / ? 2"},
    {"quoted blanks are kept", "a\n\" x \"\n", "", "a:t[ x ] /  x "},
    {"character after a closing quote", "a,b\n1,\"ab\"c\n",
     "Unexpected character in the quoted string, line 2, column 2", "a:i b:i"},
    {"endline inside quotes", "a,b\n1,\"ab\n", "Unexpected endline in the quoted string, line 2, column 2", "a:i b:i"},
    {"endline inside quotes in the header", "a,\"b\n1,2\n", "Unexpected endline in the quoted string, line 1, column 2",
     ""},
    {"a carriage return ends a quoted field's line", "a,b\n1,\"x\ry\"\n",
     "Unexpected endline in the quoted string, line 2, column 2", "a:i b:i"},
    {"quoted header names", "\"p q\",\"r,s\"\n1,2\n", "", "p q:i r,s:i / 1 2"},
    {"carriage returns", "a,b\r\n1,x\r\n2,y\r\n", "", "a:i b:t[x|y] / 1 x / 2 y"},
    {"last line without a line end", "a\n5\r", "", "a:i / 5"},
    {"carriage returns alone", "a,b\r1,x\r2,y\r", "", "a:i b:t[x|y] / 1 x / 2 y"},
    {"a lone carriage return, then one with a line feed", "a\r1\r\r\n2", "", "a:i / 1 / ? / 2"},
    {"lines counted at lone carriage returns", "a,b\r1,2\r\n3\r4,5\r", "Line 3: expected 2 columns of data but found 1",
     "a:i b:i / 1 2"},
    {"without names, carriage returns alone", "1,2\r3,4", "", ":i :i / 1 2 / 3 4", false},
    {"trailing separator in data is missing", "a,b\n1,\n", "", "a:i b:i / 1 ?"},
    {"without names the first line is data", "1,2\n3,4\n", "", ":i :i / 1 2 / 3 4", false},
    {"without names line numbers are the file's", "1,2\n3\n", "Line 2: expected 2 columns of data but found 1",
     ":i :i / 1 2", false},
    {"failure keeps the states read", "a,b\nz,1\ny,2\n3\n", "Line 4: expected 2 columns of data but found 1",
     "a:t[y|z] b:i / z 1 / y 2"},
    {"a refused quote keeps the states read", "a,b\nz,1\ny,\"2\n",
     "Unexpected endline in the quoted string, line 3, column 2", "a:t[z] b:i / z 1"},
    // The line's cells are stored as they are read: the refused one takes
    // back the text column it made, the float column and the one turned
    // from floats to text, with their markers.
    {"a refused line gives back kinds and markers", "a,b,c,d\n1,2.5,3,4\nx,y,3.5,1e39\n",
     "Line 3: number '1e39' in column 4 is outside the float range", "a:i b:f c:i d:i / 1 2.5 3 4", true, "*", -7,
     -1.0f},
    {"a NUL byte keeps the states read", std::string("a\nz\ny\0\n", 8), "Line 3: NUL character in the data file",
     "a:t[z] / z"},
    {"space separator", "a b\n1 x\n", "", "a:i b:t[x] / 1 x"},
    {"a repeat at the end of a wide header", kWideHeader, "Duplicated column name: c17", kWideColumns},
    {"a NUL byte ends the read at its line", std::string("a,b\n1,2\n3,\0" "4\n5,6\n", 14),
     "Line 3: NUL character in the data file", "a:i b:i / 1 2"},
    {"a NUL byte in the header", std::string("a\0b\n1\n", 6), "Line 1: NUL character in the data file", ""},
};

// Each variable's missing int and missing float.
std::string Markers(const ZUN_dataset& data) {
    // Gives one "int|float " pair per variable, e.g. "-7|-1.000000 " for the refused-line row.
    std::string out;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        const float marker = data.GetMissingFloat(v);
        // A NaN is written as "nan" directly, because std::to_string prints a NaN with its sign
        // and two NaN markers would then compare unequal.
        out += std::to_string(data.GetMissingInt(v)) + "|" + (std::isnan(marker) ? "nan" : std::to_string(marker));
        out += ' ';
    }
    return out;
}

// A read refused at "Line n: ..." or "..., line n, column c" keeps what the
// file cut before line n gives, read on its own (a line ends at "\n", "\r\n"
// or a lone '\r').
void ExpectAsCutBeforeTheRefusedLine(const std::string& content, const std::string& message,
                                     const ZUN_datasetReadOptions& options, const ZUN_dataset& data) {
    int line = 0;
    const size_t suffix = message.rfind(", line ");
    if (std::sscanf(message.c_str(), "Line %d:", &line) != 1 &&
        (suffix == std::string::npos || std::sscanf(message.c_str() + suffix, ", line %d", &line) != 1))
        return;
    size_t end = 0;
    for (int n = 1; n < line; ++n) {
        end = content.find_first_of("\r\n", end) + 1;
        if (content[end - 1] == '\r' && end < content.size() && content[end] == '\n') ++end;
    }
    TempFile cut("cut.csv", content.substr(0, end));
    ZUN_dataset expected;
    // The cut file is read with the same options, and its own error text is not needed. Only the
    // resulting columns, records and markers must match the refused read.
    expected.ReadFile(cut.Path(), &options, nullptr);
    EXPECT_EQ(Describe(data), Describe(expected)) << "against the first " << line - 1 << " lines";
    EXPECT_EQ(Markers(data), Markers(expected)) << "against the first " << line - 1 << " lines";
}

TEST(DatasetFiles, ReadEdgeCases) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        TempFile file("read.csv", c.content);
        ZUN_datasetReadOptions options;
        options.columnNames = c.columnNames;
        options.missingToken = c.missingToken;
        options.missingInt = c.missingInt;
        options.missingFloat = c.missingFloat;
        ZUN_dataset data;
        data.AddIntVariable("old", -1);  // replaced by every read that opens its file
        // Preset so that a successful read can be seen to leave the error string unchanged.
        std::string error = "untouched";
        // *c.message == 0 tests for the empty C string, which marks a row expected to succeed.
        EXPECT_EQ(data.ReadFile(file.Path(), &options, &error), *c.message == 0 ? 0 : ZUN_FILE_IO_FAILED);
        EXPECT_EQ(error, *c.message == 0 ? "untouched" : c.message);
        EXPECT_EQ(Describe(data), c.expected);
        // Runs for every row; the helper does nothing unless the message names a line.
        ExpectAsCutBeforeTheRefusedLine(c.content, c.message, options, data);
    }
}

// What a read accepts is what a write gives back: a byte-order mark is no
// part of the first name, a number no float holds is refused on its line
// (the records before it stay), and a state name that is not UTF-8 is read
// with each bad byte as '_', noted once per column and text; so is a column
// name, and two names read as one are refused as equal names are.
TEST(DatasetFiles, ReadTextsAndNumbersThatWriteBack) {
    // The UTF-8 byte-order mark. Only at the very start of the file is it dropped; later, as the
    // rows show, it stays part of the text.
    const std::string bom = "\xEF\xBB\xBF";
    const auto range = [](int line, const char* number, int column = 1) {
        return "Line " + std::to_string(line) + ": number '" + number + "' in column " + std::to_string(column) +
               " is outside the float range";
    };
    // The logger's text for a state whose bad bytes were replaced by '_', as note(2, "x\xff",
    // "x_").
    const auto note = [](int line, const char* written, const char* read) {
        return "Line " + std::to_string(line) + ": '" + written + "' : State not UTF-8, read as '" + read + "'";
    };
    const auto nameNote = [](const char* written, const char* read) {
        return std::string("Line 1: '") + written + "' : Column name not UTF-8, read as '" + read + "'";
    };
    // notes lists, in order, every logger message the read must record. A refused read records
    // none, even for a bad byte earlier on its line.
    const struct {
        const char* name;
        std::string content;
        std::string message;  // of a -103 failure, "" on success
        std::string expected;  // Describe() after the read
        std::vector<std::string> notes;
        bool columnNames = true;
    } rows[] = {
        {"a byte-order mark before the names", bom + "a,b\n1,2\n", "", "a:i b:i / 1 2", {}},
        {"a byte-order mark before the first record", bom + "x,1\ny,2\n", "", ":t[x|y] :i / x 1 / y 2", {}, false},
        {"a byte-order mark alone", bom + "\n1\n", "The header line is empty", "", {}},
        {"a later one is a character", "a\n" + bom + "x\n", "", "a:t[" + bom + "x] / " + bom + "x", {}},
        {"the largest float and what rounds to it", "a\n3.4028235e38\n-3.4028235e38\n3.4028235677973362e38\n", "",
         "a:f / 3.40282e+38 / -3.40282e+38 / 3.40282e+38", {}},
        {"past the float range", "a\n1.5\n3.5e38\n2\n", range(3, "3.5e38"), "a:f / 1.5", {}},
        {"the halfway point rounds away", "a\n1.5\n3.4028235677973366e38\n", range(3, "3.4028235677973366e38"),
         "a:f / 1.5", {}},
        {"past the double range, in an integer column", "a\n7\n-1e400\n", range(3, "-1e400"), "a:i / 7", {}},
        {"quoted, with blanks", "a\n\" 1e39\"\n", range(2, " 1e39"), "a:i", {}},
        {"text states before a refused number stay", "a,b\nx,1\ny,1e400\n", range(3, "1e400", 2), "a:t[x] b:i / x 1",
         {}},
        {"a refused line turns no column continuous or text", "a,b,c,d\n1,x,2,1\nz,w,2.5,-1e39\n",
         range(3, "-1e39", 4), "a:i b:t[x] c:i d:i / 1 x 2 1", {}},
        {"a refused line notes nothing", "a,b\nx,1\ny\xff,1e39\n", range(3, "1e39", 2), "a:t[x] b:i / x 1", {}},
        {"a written infinity is still a missing float", "a\n1.5\n-Infinity\n", "", "a:f / 1.5 / ?", {}},
        {"a text column keeps the text", "a\nx\n1e400\n", "", "a:t[1e400|x] / x / 1e400", {}},
        {"a state not UTF-8", "a\nx\xff\nok\nx\xff\n", "", "a:t[ok|x_] / x_ / ok / x_", {note(2, "x\xff", "x_")}},
        {"repaired states are the one they read as", "a\nx\xfe\nx_\nx\xff\n", "", "a:t[x_] / x_ / x_ / x_",
         {note(2, "x\xfe", "x_"), note(4, "x\xff", "x_")}},
        {"a column turning text", "a,b\n1,\xc3\n2,z\n", "", "a:i b:t[_|z] / 1 _ / 2 z", {note(2, "\xc3", "_")}},
        {"each column notes its own", "a,b\nq\xe9,q\xe9\n", "", "a:t[q_] b:t[q_] / q_ q_",
         {note(2, "q\xe9", "q_"), note(2, "q\xe9", "q_")}},
        {"a character XML cannot hold", "a\nz\xef\xbf\xbe\n", "", "a:t[z___] / z___", {note(2, "z\xef\xbf\xbe", "z___")}},
        {"UTF-8 stays", "a\n\xc3\xa9t\xc3\xa9\n", "", "a:t[\xc3\xa9t\xc3\xa9] / \xc3\xa9t\xc3\xa9", {}},
        {"a column name not UTF-8", "a\xff,b\n1,2\n", "", "a_:i b:i / 1 2", {nameNote("a\xff", "a_")}},
        {"a column's name and state", bom + "q\xe9\xef\xbf\xbf\nq\xe9\n", "", "q____:t[q_] / q_",
         {nameNote("q\xe9\xef\xbf\xbf", "q____"), note(2, "q\xe9", "q_")}},
        {"two names read as one", "a\xff,a\xfe\n1,2\n", "Duplicated column name: a_", "a_:i",
         {nameNote("a\xff", "a_"), nameNote("a\xfe", "a_")}},
        {"a name read as one written", "a_,a\xff\n1,2\n", "Duplicated column name: a_", "a_:i",
         {nameNote("a\xff", "a_")}},
        {"a first line of data is no name", "a\xff\nb\n", "", ":t[a_|b] / a_ / b", {note(1, "a\xff", "a_")}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFile file("texts.csv", row.content);
        ZUN_datasetReadOptions options;
        options.columnNames = row.columnNames;
        ZUN_dataset data;
        ZUN_logger notes;
        std::string error = "untouched";
        // The fourth argument collects the UTF-8 notes; the error string gets only the refusal.
        EXPECT_EQ(data.ReadFile(file.Path(), &options, &error, &notes), row.message.empty() ? 0 : ZUN_FILE_IO_FAILED);
        EXPECT_EQ(error, row.message.empty() ? "untouched" : row.message);
        EXPECT_EQ(Describe(data), row.expected);
        std::vector<std::string> logged;
        // Every note must carry ZUN_ILLEGAL_IDENTIFIER, and the messages are compared in order
        // against row.notes.
        for (int i = 0; i < notes.GetNumberOfErrors(); ++i) {
            EXPECT_EQ(notes.GetErrorCode(i), ZUN_ILLEGAL_IDENTIFIER);
            logged.emplace_back(notes.GetErrorMessage(i));
        }
        EXPECT_EQ(logged, row.notes);
        ExpectAsCutBeforeTheRefusedLine(row.content, row.message, options, data);
        // Only successful reads go on to the write-and-read-back check.
        if (!row.message.empty()) continue;
        // Written and read again, the data set is the same, and nothing more is noted.
        ZUN_datasetWriteOptions writeOptions;
        // The header line is written only when one was read, so the same read options suit the
        // written file.
        writeOptions.writeIds = row.columnNames;
        TempFile written("written.csv");
        ASSERT_EQ(data.WriteFile(written.Path(), &writeOptions, nullptr), 0);
        ZUN_dataset back;
        ZUN_logger again;
        // The written file holds the '_' replacements, so reading it back must log nothing new.
        ASSERT_EQ(back.ReadFile(written.Path(), &options, nullptr, &again), 0);
        EXPECT_EQ(Describe(back), row.expected);
        EXPECT_EQ(again.GetNumberOfErrors(), 0);
    }
    // The largest float is kept exactly, and so is what rounds to it.
    TempFile file("largest.csv", "a\n3.4028235e38\n3.4028235677973362e38\n-3.4028235e38\n");
    ZUN_dataset data;
    ASSERT_EQ(data.ReadFile(file.Path(), nullptr, nullptr), 0);
    const float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(data.FloatColumn(0), (std::vector<float>{largest, largest, -largest}));
}

TEST(DatasetFiles, ReadMarkersAndUnopenableFiles) {
    // A text column's missing int is -1 whatever the options say; integer
    // and continuous columns take the options' markers.
    TempFile file("markers.csv", "a,b,c\n1,1.5,7\n*,*,*\nx,2,8\n");
    // Column a turns to text at 'x' in the third record, b holds 1.5, and c stays integer. The
    // all-'*' second record is missing in each.
    ZUN_datasetReadOptions options;
    options.missingInt = -5;
    options.missingFloat = 0.0f;
    ZUN_dataset data;
    ASSERT_EQ(data.ReadFile(file.Path(), &options, nullptr), 0);
    EXPECT_EQ(Describe(data), "a:t[1|x] b:f c:i / 1 1.5 7 / ? ? ? / x 2 8");
    // Record 1 is the all-missing one. Text column a reports -1 as both marker and cell although
    // the options say -5, while integer column c takes -5 for both.
    EXPECT_EQ((std::vector<int>{data.GetMissingInt(0), data.GetIntValue(0, 1), data.GetMissingInt(2),
                                data.GetIntValue(2, 1)}),
              (std::vector<int>{-1, -1, -5, -5}));
    // The continuous column's marker and its missing cell are both the options' 0.0.
    EXPECT_EQ(data.GetMissingFloat(1), 0.0f);
    EXPECT_EQ(data.GetFloatValue(1, 1), 0.0f);

    // A file that cannot be opened, or a folder, leaves the data set as it was.
    const std::string before = Describe(data);
    // One path lies in a folder that does not exist; the other is the temporary folder itself.
    // Both must fail at opening with the same message and leave Describe() unchanged.
    const std::string path = testing::TempDir() + "velom_no_such_folder/none.csv";
    std::string error;
    for (const std::string& unopenable : {path, testing::TempDir()}) {
        SCOPED_TRACE(unopenable);
        EXPECT_EQ(data.ReadFile(unopenable, nullptr, &error), ZUN_FILE_IO_FAILED);
        EXPECT_EQ(error, "Can't open data file: " + unopenable);
        EXPECT_EQ(Describe(data), before);
    }
    // A write into the missing folder fails with the same "Can't open" text as the read.
    EXPECT_EQ(data.WriteFile(path, nullptr, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Can't open data file: " + path);

    // An endless stream of NUL bytes is refused at its first byte; a child
    // process reads it, so that a read that never stops fails by its alarm.
    const std::string zeros = testing::TempDir() + "velom_" + std::to_string(getpid()) + "_zeros.csv";
    // The check passes only when the read fails with the first-line NUL message; any other status
    // or text counts as not refused.
    EXPECT_TRUE(velom_test::EndlessStreamIsRefused(zeros, [](const std::string& link) {
        ZUN_dataset endless;
        std::string message;
        return endless.ReadFile(link, nullptr, &message) == ZUN_FILE_IO_FAILED &&
               message == "Line 1: NUL character in the data file";
    }));
}

TEST(DatasetFiles, WriteQuotingAndFormats) {
    ZUN_dataset data;
    // Column s has four named states; its value 7 has no name, and its -1 is its missing marker.
    // Column n's missing marker is -9.
    data.AddIntVariable("s", -1);
    data.AddFloatVariable("f", std::nanf(""));
    data.AddIntVariable("n", -9);
    data.SetStateNames(0, {"a,b", "say \"hi\"", "plain", "t\tu"});
    data.SetNumberOfRecords(6);
    data.IntColumn(0) = {0, 1, 2, 3, -1, 7};
    // NaN and infinity are both written as the missing token, and 1e-7 shows the default float
    // format ("1e-07") against "%.3f" ("0.000").
    data.FloatColumn(1) = {0.1f, 2.5f, std::nanf(""), INFINITY, -3.0f, 1e-7f};
    data.IntColumn(2) = {1, -9, 5, 6, 7, 8};
    ZUN_datasetWriteOptions comma;
    comma.separator = ',';
    comma.missingToken = "NA";
    ZUN_datasetWriteOptions noIds;
    noIds.writeIds = false;
    noIds.floatFormat = "%.3f";
    // Default options give a tab separator, "*" as the missing token, and an id line. A cell is
    // quoted only when it holds the separator or a double quote, and inner quotes are doubled. So
    // "a,b" is bare with tabs but quoted with commas, while "t\tu" is the reverse.
    const std::pair<ZUN_datasetWriteOptions, const char*> writes[] = {
        {ZUN_datasetWriteOptions(),
         "s\tf\tn\na,b\t0.1\t1\n\"say \"\"hi\"\"\"\t2.5\t*\nplain\t*\t5\n\"t\tu\"\t*\t6\n*\t-3\t7\n7\t1e-07\t8\n"},
        {comma, "s,f,n\n\"a,b\",0.1,1\n\"say \"\"hi\"\"\",2.5,NA\nplain,NA,5\nt\tu,NA,6\nNA,-3,7\n7,1e-07,8\n"},
        {noIds, "a,b\t0.100\t1\n\"say \"\"hi\"\"\"\t2.500\t*\nplain\t*\t5\n\"t\tu\"\t*\t6\n*\t-3.000\t7\n7\t0.000\t8\n"},
    };
    TempFile file("write.csv");
    // Each write replaces the same file, and the whole content is compared.
    for (const auto& [options, expected] : writes) {
        ASSERT_EQ(data.WriteFile(file.Path(), &options, nullptr), 0);
        EXPECT_EQ(file.Read(), expected);
    }
    // Visible records only; without records only the id line.
    for (const auto& [index, expected] : {std::pair<std::vector<int>, const char*>{{2}, "s\tf\tn\nplain\t*\t5\n"},
                                          {{}, "s\tf\tn\n"}}) {
        // Index {2} writes only record 2 ("plain\t*\t5"); an empty index writes just the id line.
        data.SetRecordIndex(index);
        ASSERT_EQ(data.WriteFile(file.Path(), nullptr, nullptr), 0);
        EXPECT_EQ(file.Read(), expected);
    }
}

// Names through a write and a read with the options written: each comes
// back as itself (the states, all held by cells, listed in byte order), or
// the write is refused with -2 and its reason, the old file kept.
TEST(DatasetFiles, WrittenNamesReadBack) {
    using dataset_test::ColumnDescription;
    const std::string q128(128, 'q');
    // written left empty means the file's bytes are not checked, only its read-back. readBack
    // overrides the expected Describe() where the reader cannot give the data set back as written.
    // A state equal to the missing token, in any case, is written quoted so it does not read as
    // missing.
    const struct {
        const char* name;
        std::vector<ColumnDescription> columns;
        std::string written;  // the file, when "" only read back
        std::string refusal = "";
        char separator = '\t';
        bool writeIds = true;
        std::string missingToken = "*";
        std::string readBack = "";  // Describe() of the read, when "" that of the data set written
    } rows[] = {
        {"a state that is the missing token", {{"s", {0, 1, -1}, {"*", "x"}}, {"n", {1, 2, 3}}},
         "s\tn\n\"*\"\t1\nx\t2\n*\t3\n"},
        {"or is it without regard to case", {{"s", {0, 1, -1}, {"Na", "x"}}, {"n", {1, 2, 3}}},
         "s\tn\n\"Na\"\t1\nx\t2\nNA\t3\n", "", '\t', true, "NA"},
        {"a state with a leading space beside the one without", {{"s", {0, 1}, {" x", "x"}}, {"n", {1, 2}}},
         "s\tn\n\" x\"\t1\nx\t2\n"},
        {"a ',' in a state of a tab-separated file needs nothing", {{"s", {0, 1}, {"a,b", "c;d e"}}, {"n", {1, 2}}},
         "s\tn\na,b\t1\nc;d e\t2\n"},
        {"double quotes and the separator", {{"s", {0, 1}, {"\"q\"", "t\tu"}}, {"n", {1, 2}}}, ""},
        {"ids with a leading space, a double quote and the separator",
         {{" a", {1}}, {"a", {2}}, {"\"q\"", {3}}, {"b\tc", {4}}, {"say \"hi\"", {5}}},
         "\" a\"\ta\t\"\"\"q\"\"\"\t\"b\tc\"\t\"say \"\"hi\"\"\"\n1\t2\t3\t4\t5\n"},
        {"an id holding ',' in a ','-separated file", {{"a,b", {1}}, {"c", {2}}}, "\"a,b\",c\n1,2\n", "", ','},
        {"one column: the reader splits at the space of its id", {{"a b", {0, 1}, {"p q", "r,s"}}},
         "\"a b\"\n\"p q\"\nr,s\n"},
        {"one column without ids: the reader splits at the ',' of the first cell", {{"s", {0, 1}, {"x,y", "z w"}}},
         "\"x,y\"\nz w\n", "", '\t', false},
        {"one column and a separator the reader does not find", {{"s", {0, 1}, {"x|y", "z"}}}, "s\n\"x|y\"\nz\n", "",
         '|'},
        {"a first line of 128 characters", {{q128, {7}}}, q128 + "\n7\n"},
        {"a ',' past the first line of a ';'-separated file", {{"s", {0, 1}, {"a", "b,c"}}, {"n", {1, 2}}},
         "s;n\na;1\nb,c;2\n", "", ';'},
        {"empty ids without ids", {{"", {0, 1}, {"x", "y"}}, {"", {3, -1}}}, "x\t3\ny\t*\n", "", '\t', false},
        {"an empty id", {{"a", {1}}, {"", {2}}}, "",
         "Column 2 has an empty id, which a line of column names cannot hold: give it an id, or write the file "
         "without ids"},
        {"a ',' in the first record of a ';'-separated file", {{"s", {1, 0}, {"a", "b,c"}}, {"n", {1, 2}}}, "",
         "Column 1 ('s'): the first record's cell 'b,c' holds ',', which the reader would take in the first line for "
         "the separator instead of ';'",
         ';', false},
        {"a tab in an id of a ','-separated file", {{"a", {1}}, {"b\tc", {2}}}, "",
         "Column 2: the id 'b\\tc' holds a tab, which the reader would take in the first line for the separator "
         "instead of ','",
         ','},
        {"a separator the reader does not find", {{"a", {1}}, {"b", {2}}}, "",
         "Separator '|' is none the reader finds (a tab, ',', ';' or a space), so a file of several columns would not "
         "read back",
         '|'},
        {"a first line of 129 characters", {{q128 + "q", {7}}}, "",
         "Column 1: the id is written as a first line of 129 characters without a tab, ',', ';' or space, which the "
         "reader refuses beyond 128"},
        {"a first record of 129 characters", {{"s", {0}, {"\"" + q128 + "\""}}}, "",
         "Column 1 ('s'): the first record's cell is written as a first line of 134 characters without a tab, ',', "
         "';' or space, which the reader refuses beyond 128",
         '\t', false},
        // Until the first text of a column the reader takes its cells for numbers.
        {"a state read as a number past the float range", {{"s", {0, 1}, {"1e40", "x"}}, {"n", {1, 2}}}, "",
         "Column 1 ('s'): state 0 '1e40' would read back as a number outside the float range, which the reader "
         "refuses"},
        {"or past it below, after a missing cell", {{"s", {-1, 1, 0}, {"y", "-1e40"}}}, "",
         "Column 1 ('s'): state 1 '-1e40' would read back as a number outside the float range, which the reader "
         "refuses"},
        // A -1 before the column's first text is the integer missing marker;
        // after it, -1 and 1e40 are states.
        {"-1 before the first text reads back missing", {{"s", {0, 1, 0, 2}, {"-1", "x", "1e40"}}},
         "s\n-1\nx\n-1\n1e40\n", "", '\t', true, "*", "s:t[-1|1e40|x] / ? / x / -1 / 1e40"},
    };
    TempFile file("names.csv");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ZUN_dataset data = dataset_test::Columns(row.columns);
        ZUN_datasetWriteOptions write;
        write.separator = row.separator;
        write.writeIds = row.writeIds;
        write.missingToken = row.missingToken;
        // Resetting the file to "old\n" before each write lets a refused write be seen to leave
        // the previous content.
        file.Write("old\n");
        std::string error;
        const int status = data.WriteFile(file.Path(), &write, &error);
        // A refusal returns ZUN_OUT_OF_RANGE, and the error is streamed so an unexpected failure
        // shows its reason.
        EXPECT_EQ(status, row.refusal.empty() ? 0 : ZUN_OUT_OF_RANGE) << error;
        // An unexpected failure of a row meant to succeed also lands here, where comparing its
        // error with "" reports it.
        if (!row.refusal.empty() || status != 0) {
            EXPECT_EQ(error, row.refusal);
            EXPECT_EQ(file.Read(), "old\n");
            continue;
        }
        if (!row.written.empty()) {
            EXPECT_EQ(file.Read(), row.written);
        }
        ZUN_datasetReadOptions read;
        // The read options mirror the write options, so a file without ids is read without a
        // header line.
        read.columnNames = row.writeIds;
        read.missingToken = row.missingToken;
        ZUN_dataset back;
        EXPECT_EQ(back.ReadFile(file.Path(), &read, &error), 0) << error;
        ZUN_dataset expected = data;
        // Without ids the header line is not written, so the columns read back with empty names;
        // the expected copy blanks its ids to match.
        if (!row.writeIds)
            for (int v = 0; v < expected.GetNumberOfVariables(); ++v) expected.SetVariableId(v, "");
        EXPECT_EQ(Describe(back), row.readBack.empty() ? Describe(expected) : row.readBack);
    }

    // The engine's own callers may give a column states that no file holds:
    // a cell naming an empty state, one holding a line break, or one not
    // UTF-8 (a saved case's name), is refused;
    // a state that no cell holds is not written.
    const struct {
        // Each row gives the states as assigned, the cells of column s, and the expected refusal,
        // or "" for success.
        std::vector<std::string> states;
        std::vector<int> cells;
        std::string refusal;
    } states[] = {
        {{"a", ""}, {0, 1}, "Column 1 ('s'): state 1 has an empty name, which would read back as a missing cell"},
        {{"a", "b\r\nc"}, {1, -1},
         "Column 1 ('s'): state 1 'b\\r\\nc' holds a line break, which would end its record's line"},
        {{"", "a", "b\n"}, {1, -1}, ""},
        {{"a", "b\xff"}, {1, 0},
         "Column 1 ('s'): state 1 'b\xff' is not UTF-8 (or holds U+FFFE or U+FFFF), which would read back as 'b_'"},
    };
    for (const auto& row : states) {
        SCOPED_TRACE(row.refusal);
        // A single column named "s" with the row's cells; its states are then assigned directly.
        ZUN_dataset data = dataset_test::Columns({{"s", row.cells}});
        ASSERT_EQ(data.AssignStateNames(0, row.states), 0);  // as such a caller sets them
        file.Write("old\n");
        std::string error;
        EXPECT_EQ(data.WriteFile(file.Path(), nullptr, &error), row.refusal.empty() ? 0 : ZUN_OUT_OF_RANGE);
        EXPECT_EQ(error, row.refusal);
        // On success only state 1 "a" is used by a cell, so the empty state 0 and the line-break
        // state 2 are not written: the file is "s", "a", then "*" for the -1 cell.
        EXPECT_EQ(file.Read(), row.refusal.empty() ? "s\na\n*\n" : "old\n");
    }
}

// Writes that fail part way: /dev/full refuses every byte; a file-size limit
// (in a child process that ignores SIGXFSZ, so that the write sees EFBIG)
// stops the new file at 4096 bytes. The old file keeps its bytes and no
// temporary file is left beside it.
TEST(DatasetFiles, FailedWritesReportAndLeaveTheOldFile) {
    ZUN_dataset data;
    data.AddIntVariable("a", -1);
    // Values 10000 to 11999 take six bytes each with their line end, so the file would be 2 +
    // 12000 = 12002 bytes, past the 4096-byte limit.
    data.SetNumberOfRecords(2000);
    for (int r = 0; r < 2000; ++r) data.SetIntValue(0, r, 10000 + r);
    std::string error;
    // On /dev/full every write fails with no space left while the open still succeeds, so the
    // error is the write message, not the open one.
    EXPECT_EQ(data.WriteFile("/dev/full", nullptr, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Can't write data file: /dev/full");
    TempFile file("limited.csv", "a\n1\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child ignores SIGXFSZ, so going past RLIMIT_FSIZE fails the write instead of ending the
    // process. It reports through its exit code, and _exit skips the exit handlers it inherited
    // from the test process.
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        _exit(setrlimit(RLIMIT_FSIZE, &limit) == 0 && data.WriteFile(file.Path(), nullptr, &error) == ZUN_FILE_IO_FAILED &&
                      error == "Can't write data file: " + file.Path()
                  ? 0
                  : 1);
    }
    int childStatus = 0;
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    // The child must have exited normally with 0: the limit set, the write refused, and the right
    // message given.
    EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << childStatus;
    // The failed write must leave the file's old bytes in place.
    EXPECT_EQ(file.Read(), "a\n1\n");
    const std::filesystem::path target(file.Path());
    // rfind(prefix, 0) == 0 is a prefix test. Any entry named "." + the file's name + "." counts
    // as a temporary file left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind("." + target.filename().string() + ".", 0), 0u) << entry.path();
}

// ---- The shared data files ----

// The data files of the shared folder, by name.
std::vector<std::string> SharedFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(velom_test::SharedDataPath("datasets")))
        if (entry.path().extension() == ".csv") names.push_back(entry.path().filename().string());
    // Sorting fixes the order in which the shared files are read and reported.
    std::sort(names.begin(), names.end());
    return names;
}

// The script's block of each file, without its "file" and "end" lines.
std::map<std::string, std::string> ScriptSummaries(std::string& failure) {
    std::map<std::string, std::string> blocks;
    // Runs the summary script with python3 over the shared datasets folder and reads its whole
    // standard output through the pipe.
    const std::string command = "python3 \"" + velom_test::TestDataPath("../support/dataset_summary.py") +
                                "\" \"" + velom_test::SharedDataPath("datasets") + "\"";
    // The pipe is closed with pclose when the function returns. If popen fails the pointer is
    // null, the read loop never runs, and the map stays empty.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::stringstream lines;
    char buffer[4096];
    for (size_t n = 0; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) lines.write(buffer, n);
    std::string current;
    // A "file\t<name>" line starts a block and "end" closes it. Lines between them are collected
    // under that name, and lines outside any block are ignored.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("file\t", 0) == 0)
            current = line.substr(5);
        else if (line == "end")
            current.clear();
        else if (!current.empty())
            blocks[current] += line + "\n";
    }
    // An empty map tells the caller the script gave nothing, and failure says which command was
    // run.
    if (blocks.empty()) failure = "no output from " + command;
    return blocks;
}

// Each file against its summary; each readable one written with "%.9g"
// (tab and comma) and read back to the same content.
TEST(DatasetFiles, SharedFilesAgreeWithIndependentSummariesAndRoundTrip) {
    VELOM_REQUIRE_SHARED_DATA();
    std::string failure;
    const std::map<std::string, std::string> expected = ScriptSummaries(failure);
    const std::vector<std::string> files = SharedFiles();
    // Exactly 25 shared files are expected, one of which fails to read.
    ASSERT_EQ(files.size(), 25u);
    // Summaries are compared only when the script produced output; otherwise the reads and round
    // trips still run.
    if (!expected.empty()) {
        ASSERT_EQ(expected.size(), files.size());
    }
    ZUN_datasetWriteOptions tab;
    // Nine significant digits are enough to give back any float exactly, so a round trip must not
    // change continuous values.
    tab.floatFormat = "%.9g";
    ZUN_datasetWriteOptions comma = tab;
    comma.separator = ',';
    int readable = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        ZUN_dataset data;
        std::string error;
        const int status = data.ReadFile(velom_test::SharedDataPath("datasets/" + name), nullptr, &error);
        // A bool adds as 0 or 1, counting the files that read without error.
        readable += status == 0;
        if (!expected.empty()) {
            ASSERT_EQ(expected.count(name), 1u);
            // A file that fails to read must match the script's "status", code and error line
            // instead of a summary.
            EXPECT_EQ(status == 0 ? Summary(data) : "status\t" + std::to_string(status) + "\t" + error + "\n",
                      expected.at(name));
        }
        for (const ZUN_datasetWriteOptions* options : {&tab, &comma}) {
            // Only files that read successfully are written and read back, once with tabs and once
            // with commas.
            if (status != 0) break;
            TempFile file("roundtrip.csv");
            ASSERT_EQ(data.WriteFile(file.Path(), options, nullptr), 0);
            ZUN_dataset back;
            ASSERT_EQ(back.ReadFile(file.Path(), nullptr, &error), 0) << error;
            EXPECT_EQ(Summary(back), Summary(data));
            EXPECT_EQ(Describe(back), Describe(data));
        }
    }
    // All but one of the 25 shared files must read.
    EXPECT_EQ(readable, 24);
    // The skip comes after every check, so failures found without the script still fail the test.
    if (expected.empty()) GTEST_SKIP() << failure << " (python3 is needed for the independent summaries)";
}

}  // namespace
