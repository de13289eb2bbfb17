// Reading and writing delimited data files: one table of the reader's edge
// cases with their exact messages, the writer's quoting, the 25 shared data
// files against the independent summaries of tests/support/dataset_summary.py,
// write-and-read-back round trips, and damaged copies of real files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"
#include "support/random_networks.h"
#include "support/shared_data.h"

using dataset_test::Describe;
using dataset_test::Summary;
using dataset_test::TempFile;

namespace {

struct ReadCase {
    const char* name;
    std::string content;
    int status;
    const char* message;  // the error text, "" on success
    std::string expected;  // Describe() after the read, also after a failure
    bool columnNames = true;
    const char* missingToken = "*";
};

const std::string k128(128, 'q');

const ReadCase kReadCases[] = {
    {"semicolon before space", "a;b c\n1;2\n", 0, "", "a:i b c:i / 1 2"},
    {"tab before comma", "a,b\tc\n1\t2\n", 0, "", "a,b:i c:i / 1 2"},
    {"128 characters, one column", k128 + "\n5\n", 0, "", k128 + ":i / 5"},
    {"129 characters", k128 + "q\n5\n", ZUN_FILE_IO_FAILED,
     "First line has more than 128 characters and no separators were found", ""},
    {"trailing separator in the header", "x,y,\n1,2,3\n", ZUN_FILE_IO_FAILED,
     "Trailing separator found in the header line", ""},
    {"empty header", "\n1\n", ZUN_FILE_IO_FAILED, "The header line is empty", ""},
    {"empty file", "", ZUN_FILE_IO_FAILED, "Can't read first line of file", ""},
    {"empty column name", "x,,y\n", ZUN_FILE_IO_FAILED, "Column name 2 is empty", "x:i"},
    {"duplicated column name", "x,x\n", ZUN_FILE_IO_FAILED, "Duplicated column name: x", "x:i"},
    {"leading blank dropped, trailing kept", " a,a \n1,2\n", 0, "", "a:i a :i / 1 2"},
    {"blank line in two columns", "a,b\n1,2\n\n4,5\n", ZUN_FILE_IO_FAILED,
     "Line 3: expected 2 columns of data but found 1", "a:i b:i / 1 2"},
    {"blank line in one column", "a\n1\n\n2\n", 0, "", "a:i / 1 / ? / 2"},
    {"too many fields", "a,b\n1,2,3\n", ZUN_FILE_IO_FAILED, "Line 2: expected 2 columns of data but found 3",
     "a:i b:i"},
    {"missing tokens", "a,b,c,d\n*, *,\"*\",1\n2,3,x,*\n", 0, "", "a:i b:i c:t[*|x] d:i / ? ? * 1 / 2 3 x ?"},
    {"missing token ignores case", "a,b\nna,NA\n1,n/a\n", 0, "", "a:i b:t[n/a] / ? ? / 1 n/a", true, "NA"},
    {"a blank after the token is text", "a\n* \n", 0, "", "a:t[* ] / * "},
    {"integers then text", "a,b\n1,2.5\n3,x\n", 0, "", "a:i b:t[2.5|x] / 1 2.5 / 3 x"},
    {"whole numbers stay integral", "a\n3\n2.0\n1e0\n-0\n", 0, "", "a:i / 3 / 2 / 1 / 0"},
    {"3 billion turns continuous", "a\n1\n3000000000\n*\n", 0, "", "a:f / 1 / 3e+09 / ?"},
    {"hex and spaces after a number", "a\n0x10\n7  \n", 0, "", "a:i / 16 / 7"},
    {"nan is a missing float", "a\n1\nnan\n2\n", 0, "", "a:f / 1 / ? / 2"},
    {"infinity is a missing float", "a\n1.5\ninf\n", 0, "", "a:f / 1.5 / ?"},
    {"earlier floats print with %.16g, later tokens stay", "a\n1.50\n0.1\nx\n1.50\n", 0, "",
     "a:t[0.1000000014901161|1.5|1.50|x] / 1.5 / 0.1000000014901161 / x / 1.50"},
    {"earlier integers print with %d", "a\n007\nz\n", 0, "", "a:t[7|z] / 7 / z"},
    {"states sort by bytes", "a\n9\n10\nlow\nHigh\n*\n", 0, "", "a:t[10|9|High|low] / 9 / 10 / low / High / ?"},
    {"quote after a blank is text", "a,b\n1, \"q\"\n", 0, "", "a:i b:t[\"q\"] / 1 \"q\""},
    {"quote inside a token is text", "a\nx\"y\n", 0, "", "a:t[x\"y] / x\"y"},
    {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"1,5\"\n", 0, "", "a:t[say \"hi\"] b:t[1,5] / say \"hi\" 1,5"},
    {"quoted numbers are numbers", "a\n\"12\"\n", 0, "", "a:i / 12"},
    {"quoted empty is missing", "a,b\n\"\",2\n", 0, "", "a:i b:i / ? 2"},
    {"quoted blanks are kept", "a\n\" x \"\n", 0, "", "a:t[ x ] /  x "},
    {"character after a closing quote", "a,b\n1,\"ab\"c\n", ZUN_FILE_IO_FAILED,
     "Unexpected character in the quoted string", "a:i b:i"},
    {"endline inside quotes", "a,b\n1,\"ab\n", ZUN_FILE_IO_FAILED, "Unexpected endline in the quoted string",
     "a:i b:i"},
    {"quoted header names", "\"p q\",\"r,s\"\n1,2\n", 0, "", "p q:i r,s:i / 1 2"},
    {"carriage returns", "a,b\r\n1,x\r\n2,y\r\n", 0, "", "a:i b:t[x|y] / 1 x / 2 y"},
    {"last line without a line end", "a\n5\r", 0, "", "a:i / 5"},
    {"trailing separator in data is missing", "a,b\n1,\n", 0, "", "a:i b:i / 1 ?"},
    {"without names the first line is data", "1,2\n3,4\n", 0, "", ":i :i / 1 2 / 3 4", false},
    {"without names line numbers are the file's", "1,2\n3\n", ZUN_FILE_IO_FAILED,
     "Line 2: expected 2 columns of data but found 1", ":i :i / 1 2", false},
    {"failure keeps first-appearance indices", "a,b\nz,1\ny,2\n3\n", ZUN_FILE_IO_FAILED,
     "Line 4: expected 2 columns of data but found 1", "a:i b:i / 0 1 / 1 2"},
    {"space separator", "a b\n1 x\n", 0, "", "a:i b:t[x] / 1 x"},
};

TEST(DatasetFiles, ReadEdgeCases) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        TempFile file("read.csv", c.content);
        ZUN_datasetReadOptions options;
        options.columnNames = c.columnNames;
        options.missingToken = c.missingToken;
        ZUN_dataset data;
        data.AddIntVariable("old", -1);  // replaced by every read that opens its file
        std::string error = "untouched";
        EXPECT_EQ(data.ReadFile(file.Path(), &options, &error), c.status);
        EXPECT_EQ(error, c.status == 0 ? "untouched" : c.message);
        EXPECT_EQ(Describe(data), c.expected);
    }
}

TEST(DatasetFiles, ReadMarkersAndUnopenableFiles) {
    // A text column's missing int is -1 whatever the options say; integer
    // and continuous columns take the options' markers.
    TempFile file("markers.csv", "a,b,c\n1,1.5,7\n*,*,*\nx,2,8\n");
    ZUN_datasetReadOptions options;
    options.missingInt = -5;
    options.missingFloat = 0.0f;
    ZUN_dataset data;
    ASSERT_EQ(data.ReadFile(file.Path(), &options, nullptr), 0);
    EXPECT_EQ(Describe(data), "a:t[1|x] b:f c:i / 1 1.5 7 / ? ? ? / x 2 8");
    EXPECT_EQ(data.GetMissingInt(0), -1);
    EXPECT_EQ(data.GetIntValue(0, 1), -1);
    EXPECT_EQ(data.GetMissingFloat(1), 0.0f);
    EXPECT_EQ(data.GetFloatValue(1, 1), 0.0f);
    EXPECT_EQ(data.GetMissingInt(2), -5);
    EXPECT_EQ(data.GetIntValue(2, 1), -5);

    // A file that cannot be opened leaves the data set as it was.
    const std::string path = testing::TempDir() + "velom_no_such_folder/none.csv";
    std::string error;
    EXPECT_EQ(data.ReadFile(path, nullptr, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Can't open data file: " + path);
    EXPECT_EQ(data.GetNumberOfRecords(), 3);
    EXPECT_EQ(data.WriteFile(path, nullptr, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Can't open data file: " + path);
}

TEST(DatasetFiles, WriteQuotingAndFormats) {
    ZUN_dataset data;
    data.AddIntVariable("s", -1);
    data.AddFloatVariable("f", std::nanf(""));
    data.AddIntVariable("n", -9);
    data.SetStateNames(0, {"a,b", "say \"hi\"", "plain", "t\tu"});
    const int cells[][3] = {{0, 0, 1}, {1, 1, -9}, {2, 2, 5}, {3, 3, 6}, {-1, 4, 7}, {7, 5, 8}};
    const float floats[] = {0.1f, 2.5f, std::nanf(""), INFINITY, -3.0f, 1e-7f};
    for (const auto& row : cells) {
        data.AddEmptyRecord();
        const int r = data.GetNumberOfRecords() - 1;
        data.SetIntValue(0, r, row[0]);
        data.SetFloatValue(1, r, floats[row[1]]);
        data.SetIntValue(2, r, row[2]);
    }
    struct WriteCase {
        const char* name;
        ZUN_datasetWriteOptions options;
        const char* expected;
    };
    ZUN_datasetWriteOptions comma;
    comma.separator = ',';
    comma.missingToken = "NA";
    ZUN_datasetWriteOptions noIds;
    noIds.writeIds = false;
    noIds.floatFormat = "%.3f";
    const WriteCase writes[] = {
        {"defaults", ZUN_datasetWriteOptions(),
         "s\tf\tn\na,b\t0.1\t1\n\"say \"\"hi\"\"\"\t2.5\t*\nplain\t*\t5\n\"t\tu\"\t*\t6\n*\t-3\t7\n7\t1e-07\t8\n"},
        {"comma and NA", comma,
         "s,f,n\n\"a,b\",0.1,1\n\"say \"\"hi\"\"\",2.5,NA\nplain,NA,5\nt\tu,NA,6\nNA,-3,7\n7,1e-07,8\n"},
        {"no ids", noIds,
         "a,b\t0.100\t1\n\"say \"\"hi\"\"\"\t2.500\t*\nplain\t*\t5\n\"t\tu\"\t*\t6\n*\t-3.000\t7\n7\t0.000\t8\n"},
    };
    for (const WriteCase& w : writes) {
        SCOPED_TRACE(w.name);
        TempFile file("write.csv");
        ASSERT_EQ(data.WriteFile(file.Path(), &w.options, nullptr), 0);
        EXPECT_EQ(file.Read(), w.expected);
    }
    // Visible records only; without records only the id line.
    data.SetRecordIndex({2});
    TempFile one("one.csv");
    ASSERT_EQ(data.WriteFile(one.Path(), nullptr, nullptr), 0);
    EXPECT_EQ(one.Read(), "s\tf\tn\nplain\t*\t5\n");
    data.SetRecordIndex({});
    ASSERT_EQ(data.WriteFile(one.Path(), nullptr, nullptr), 0);
    EXPECT_EQ(one.Read(), "s\tf\tn\n");
}

// ---- The shared data files ----

const char* const kSharedFiles[] = {
    "agrum_missing_values.csv", "alarm_agrum_10k.csv",         "asia_agrum_10k.csv",
    "asia_bnlearn_5k.csv",      "asia_missing_agrum.csv",      "breast_cancer_ljubljana.csv",
    "breast_cancer_wisconsin.csv", "breastcancer_netica_cases.csv", "census_adult_discretised.csv",
    "chestclinic_netica_cases.csv", "contact_lenses.csv",      "credit_g.csv",
    "glass.csv",                "iris.csv",                    "labor.csv",
    "learnlatent_netica_cases.csv", "lizards.csv",             "pima_diabetes.csv",
    "soybean.csv",              "survey_bnlearn_500.csv",      "titanic_discrete.csv",
    "vote.csv",                 "weather_nominal.csv",         "weather_numeric.csv",
    "wine.csv"};

std::string DatasetPath(const std::string& name) { return velom_test::SharedDataPath("datasets/" + name); }

// The script's block of each file, without its "file" and "end" lines.
std::map<std::string, std::string> ScriptSummaries(std::string& failure) {
    std::map<std::string, std::string> blocks;
    const std::string command = "python3 \"" + velom_test::TestDataPath("../support/dataset_summary.py") +
                                "\" \"" + velom_test::SharedDataPath("datasets") + "\"";
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) {
        failure = "cannot start " + command;
        return blocks;
    }
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
    std::string current;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? output.size() : end + 1;
        if (line.rfind("file\t", 0) == 0)
            current = line.substr(5);
        else if (line == "end")
            current.clear();
        else if (!current.empty())
            blocks[current] += line + "\n";
    }
    if (blocks.empty()) failure = "no output from " + command;
    return blocks;
}

TEST(DatasetFiles, SharedFilesAgreeWithIndependentSummaries) {
    VELOM_REQUIRE_SHARED_DATA();
    std::string failure;
    const std::map<std::string, std::string> expected = ScriptSummaries(failure);
    if (expected.empty()) GTEST_SKIP() << failure << " (python3 is needed for the independent summaries)";
    ASSERT_EQ(expected.size(), std::size(kSharedFiles));
    int readable = 0;
    for (const char* name : kSharedFiles) {
        SCOPED_TRACE(name);
        ZUN_dataset data;
        std::string error;
        const int status = data.ReadFile(DatasetPath(name), nullptr, &error);
        const std::string summary =
            status == 0 ? Summary(data) : "status\t" + std::to_string(status) + "\t" + error + "\n";
        ASSERT_EQ(expected.count(name), 1u);
        EXPECT_EQ(summary, expected.at(name));
        readable += status == 0;
    }
    EXPECT_EQ(readable, 24);
}

// The quirks of census (quoted commas, blanks after separators), agrum (empty
// fields, a quoted "toto" in an integer column) and the case files (leading
// header blanks, tabs) are in the summaries above; here the missing token.
TEST(DatasetFiles, SharedFileQuirks) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_dataset data;
    std::string error;
    // The one file that fails: it starts with a blank line.
    EXPECT_EQ(data.ReadFile(DatasetPath("learnlatent_netica_cases.csv"), nullptr, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "The header line is empty");

    // N/A is a text state unless it is the missing token.
    ASSERT_EQ(data.ReadFile(DatasetPath("asia_missing_agrum.csv"), nullptr, &error), 0);
    const int xray = data.FindVariable("positive_XraY");
    ASSERT_GE(xray, 0);
    EXPECT_EQ(data.GetStateNames(xray), (std::vector<std::string>{"0", "1", "N/A"}));
    ZUN_datasetReadOptions na;
    na.missingToken = "n/a";
    ASSERT_EQ(data.ReadFile(DatasetPath("asia_missing_agrum.csv"), &na, &error), 0);
    EXPECT_TRUE(data.GetStateNames(xray).empty());
    int missing = 0;
    for (int r = 0; r < data.GetNumberOfRecords(); ++r) missing += data.IsMissing(xray, r);
    EXPECT_EQ(missing, 1);
}

// Canonical content independent of where the states were first seen.
TEST(DatasetFiles, RoundTripsKeepEveryReadableFile) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_datasetWriteOptions tab;
    tab.floatFormat = "%.9g";
    ZUN_datasetWriteOptions comma = tab;
    comma.separator = ',';
    for (const char* name : kSharedFiles) {
        SCOPED_TRACE(name);
        ZUN_dataset data;
        if (data.ReadFile(DatasetPath(name), nullptr, nullptr) != 0) continue;
        for (const ZUN_datasetWriteOptions* options : {&tab, &comma}) {
            TempFile file("roundtrip.csv");
            ASSERT_EQ(data.WriteFile(file.Path(), options, nullptr), 0);
            ZUN_dataset back;
            std::string error;
            ASSERT_EQ(back.ReadFile(file.Path(), nullptr, &error), 0) << error;
            EXPECT_EQ(Summary(back), Summary(data));
            EXPECT_EQ(Describe(back), Describe(data));
        }
    }
}

// Cut and damaged copies of real files: every read ends with 0 or -103 and a
// message, and a failed read keeps whole records only.
TEST(DatasetFiles, DamagedFilesEndCleanly) {
    VELOM_REQUIRE_SHARED_DATA();
    velom_test::OracleRandom random(21);
    for (const char* name : {"agrum_missing_values.csv", "lizards.csv", "breastcancer_netica_cases.csv",
                             "chestclinic_netica_cases.csv", "labor.csv"}) {
        SCOPED_TRACE(name);
        const std::string original = dataset_test::ReadWholeFile(DatasetPath(name));
        ASSERT_FALSE(original.empty());
        TempFile file("damaged.csv");
        for (int trial = 0; trial < 60; ++trial) {
            std::string damaged = original;
            if (trial % 2 == 0) {
                damaged.resize(static_cast<size_t>(random.Index(static_cast<int>(original.size()))));
            } else {
                for (int flips = 0; flips < 3; ++flips) {
                    const size_t at = static_cast<size_t>(random.Index(static_cast<int>(damaged.size())));
                    damaged[at] = static_cast<char>(random.Index(256));
                }
            }
            file.Write(damaged);
            ZUN_dataset data;
            std::string error;
            const int status = data.ReadFile(file.Path(), nullptr, &error);
            ASSERT_TRUE(status == 0 || status == ZUN_FILE_IO_FAILED) << status;
            if (status != 0) {
                EXPECT_FALSE(error.empty());
            }
            const int records = data.GetNumberOfRecords();
            for (int v = 0; v < data.GetNumberOfVariables(); ++v)
                EXPECT_EQ(static_cast<int>(data.IsDiscrete(v) ? data.IntColumn(v).size() : data.FloatColumn(v).size()),
                          records);
        }
    }
}

}  // namespace
