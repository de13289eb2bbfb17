#include "core/logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

Entries StoredEntries(const ZUN_logger& log) {
    Entries entries;
    for (int i = 0; i < log.GetNumberOfErrors(); ++i) entries.emplace_back(log.GetErrorCode(i), log.GetErrorMessage(i));
    return entries;
}

// A file of this process under the test temporary folder, removed at the end of the test.
struct TempFile {
    explicit TempFile(const std::string& name)
        : path(::testing::TempDir() + "velom_logger_" + std::to_string(getpid()) + "_" + name) {}
    ~TempFile() { std::remove(path.c_str()); }
    const std::string path;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A redirect owned by the test that records what it receives.
class RecordingRedirect : public ZUN_loggerRedirect {
public:
    void Log(int code, const char* text) override { entries.emplace_back(code, text); }
    ZUN_loggerRedirect* Clone() const override { return new RecordingRedirect(*this); }
    Entries entries;
};

}  // namespace

TEST(Logger, StoringTextsPrefixesAndEmptyLog) {
    // An empty log has no last code, whatever lies in memory just before it.
    struct {
        std::int64_t before = -1;
        ZUN_logger log;
    } placed;
    EXPECT_EQ(placed.log.GetLastErrorCode(), ZUN_OK);
    ZUN_logger log;
    EXPECT_STREQ(log.GetLastErrorMessage(), "NO ERRORS SO FAR");
    EXPECT_EQ(log.LogError(ZUN_OK, "ignored", "P: "), ZUN_OK);  // code 0 logs nothing
    EXPECT_EQ(log.LogFormat(ZUN_OK, "ignored %d", 1), ZUN_OK);
    EXPECT_EQ(log.LogError(ZUN_NO_ITEM, nullptr, "Node A: "), ZUN_NO_ITEM);
    EXPECT_STREQ(log.GetLastErrorMessage(), "Node A: NO ITEM");  // the newest of one entry
    EXPECT_EQ(log.LogError(ZUN_CYCLE, "Arc makes a cycle", nullptr), ZUN_CYCLE);
    EXPECT_EQ(log.LogFormat(ZUN_INVALID_VALUE, "value %d of '%s' is %.2f", 3, "x", 0.5), ZUN_INVALID_VALUE);
    EXPECT_EQ(StoredEntries(log), (Entries{{ZUN_NO_ITEM, "Node A: NO ITEM"}, {ZUN_CYCLE, "Arc makes a cycle"},
                                          {ZUN_INVALID_VALUE, "value 3 of 'x' is 0.50"}}));
    EXPECT_EQ(log.GetLastErrorCode(), ZUN_INVALID_VALUE);

    // The kept length is 2047 bytes, counted by hand: a text of exactly 2047 stays whole, one of 2048 loses
    // its last byte, whether formatted or prefixed.
    const std::string fits = std::string(2046, 'F') + 'E';
    log.LogFormat(ZUN_GENERAL_ERROR, "%s", fits.c_str());
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), fits);
    log.LogFormat(ZUN_GENERAL_ERROR, "%s!", fits.c_str());
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), fits);
    log.LogError(ZUN_GENERAL_ERROR, fits.c_str() + 2, "P:");
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), "P:" + fits.substr(2));
    log.LogError(ZUN_GENERAL_ERROR, (fits.substr(2) + "!").c_str(), "P:");
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), "P:" + fits.substr(2));
    log.Flush();
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
    EXPECT_STREQ(log.GetLastErrorMessage(), "NO ERRORS SO FAR");
}

TEST(Logger, FixedTextOfEveryCode) {
    // The numbers are the public contract; codes outside the table have the unknown-code text.
    const Entries table = {
        {-1, "GENERAL ERROR"}, {-2, "OUT OF RANGE"}, {-3, "NO ITEM"}, {-4, "INVALID VALUE"},
        {-5, "NO USEFUL SAMPLES"}, {-19, "WRONG NUM STATES"}, {-30, "ILLEGAL IDENTIFIER"},
        {-32, "DUPLICATED IDENTIFIER"}, {-42, "OUT OF MEMORY"}, {-51, "WRONG NODE TYPE"},
        {-100, "FILE READ ERROR"}, {-101, "FILE WRITE ERROR"}, {-102, "END OF FILE"}, {-103, "FILE I/O FAILED"},
        {-111, "NO MORE TOKENS"}, {-126, "LEXICAL ERROR"}, {-127, "SYNTAX ERROR"}, {-128, "UNEXPECTED EOF"},
        {-6, "UNKNOWN ERROR CODE"}, {-129, "UNKNOWN ERROR CODE"}};
    ZUN_logger log;
    for (const auto& entry : table) EXPECT_EQ(log.LogError(entry.first, nullptr, nullptr), entry.first);
    EXPECT_EQ(StoredEntries(log), table);
}

TEST(Logger, FileAndStreamRedirects) {
    const TempFile file("log.txt"), customFile("custom.txt"), borrowedFile("stream.txt");
    const std::string &path = file.path, missing = ::testing::TempDir() + "velom_no_such_dir/log.txt";
    std::ofstream(path) << "earlier line\n";
    {
        ZUN_logger log;
        log.LogError(ZUN_NO_USEFUL_SAMPLES, nullptr, nullptr);  // stored before the redirect, stays stored
        EXPECT_EQ(log.RedirectToFile(missing.c_str(), nullptr), ZUN_FILE_IO_FAILED);
        log.LogError(ZUN_GENERAL_ERROR, nullptr, nullptr);  // still storing
        ASSERT_EQ(log.RedirectToFile(path.c_str(), nullptr), ZUN_OK);
        EXPECT_EQ(log.LogError(ZUN_OUT_OF_RANGE, nullptr, nullptr), ZUN_OUT_OF_RANGE);
        // Each entry is in the file once it is logged, read by another stream while the log is open.
        EXPECT_EQ(ReadAll(path), "earlier line\n-2: OUT OF RANGE\n");
        EXPECT_EQ(log.LogError(ZUN_NO_ITEM, nullptr, "Node A: "), ZUN_NO_ITEM);
        EXPECT_EQ(ReadAll(path), "earlier line\n-2: OUT OF RANGE\n-3: Node A: NO ITEM\n");
        EXPECT_EQ(log.LogError(ZUN_OK, "nothing", nullptr), ZUN_OK);
        EXPECT_EQ(log.RedirectToFile(missing.c_str(), "%d %s\n"), ZUN_FILE_IO_FAILED);  // first file and format kept
        EXPECT_EQ(log.LogFormat(ZUN_SYNTAX_ERROR, "line %d", 7), ZUN_SYNTAX_ERROR);
        EXPECT_EQ(log.LogError(4, nullptr, nullptr), 4);
        EXPECT_EQ(StoredEntries(log), (Entries{{ZUN_NO_USEFUL_SAMPLES, "NO USEFUL SAMPLES"},
                                              {ZUN_GENERAL_ERROR, "GENERAL ERROR"}}));
    }
    EXPECT_EQ(ReadAll(path),
              "earlier line\n-2: OUT OF RANGE\n-3: Node A: NO ITEM\n-127: line 7\n4: UNKNOWN ERROR CODE\n");
    {
        // A format of one's own; removing the redirect returns the log to storing.
        ZUN_logger log;
        ASSERT_EQ(log.RedirectToFile(customFile.path.c_str(), "[%d] %s;\n"), ZUN_OK);
        log.LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
        EXPECT_EQ(ReadAll(customFile.path), "[-42] OUT OF MEMORY;\n");
        EXPECT_EQ(log.RedirectToFile(nullptr, nullptr), ZUN_OK);
        log.LogError(ZUN_WRONG_NODE_TYPE, nullptr, nullptr);
        EXPECT_EQ(StoredEntries(log), (Entries{{ZUN_WRONG_NODE_TYPE, "WRONG NODE TYPE"}}));
    }
    EXPECT_EQ(ReadAll(customFile.path), "[-42] OUT OF MEMORY;\n");

    // A borrowed stream is not closed by the log.
    std::FILE* borrowed = std::fopen(borrowedFile.path.c_str(), "w");
    ASSERT_NE(borrowed, nullptr);
    {
        ZUN_logger log;
        log.RedirectToStream(borrowed, nullptr, false);
        log.LogError(ZUN_FILE_WRITE_ERROR, nullptr, nullptr);
        EXPECT_EQ(ReadAll(borrowedFile.path), "-101: FILE WRITE ERROR\n");
        log.RedirectToStream(nullptr, nullptr, false);
        log.LogError(ZUN_END_OF_FILE, nullptr, nullptr);
        EXPECT_EQ(log.GetNumberOfErrors(), 1);
    }
    EXPECT_GE(std::fputs("after\n", borrowed), 0);
    EXPECT_EQ(std::fclose(borrowed), 0);
    EXPECT_EQ(ReadAll(borrowedFile.path), "-101: FILE WRITE ERROR\nafter\n");
}

TEST(Logger, CopiesShareBorrowedRedirectsAndTargets) {
    RecordingRedirect sink;
    ZUN_logger log;
    log.LogError(ZUN_GENERAL_ERROR, "stored", nullptr);
    log.SetRedirect(&sink);
    log.LogError(ZUN_DUPLICATED_IDENTIFIER, nullptr, nullptr);
    {
        ZUN_logger copy(log);  // shares the borrowed redirect, copies the entries
        EXPECT_EQ(StoredEntries(copy), (Entries{{ZUN_GENERAL_ERROR, "stored"}}));
        copy.LogError(ZUN_LEXICAL_ERROR, nullptr, "copy: ");
    }
    log.SetRedirect(nullptr);  // the borrowed redirect was not deleted
    log.LogError(ZUN_UNEXPECTED_EOF, nullptr, nullptr);
    EXPECT_EQ(log.GetNumberOfErrors(), 2);
    EXPECT_EQ(sink.entries, (Entries{{ZUN_DUPLICATED_IDENTIFIER, "DUPLICATED IDENTIFIER"},
                                     {ZUN_LEXICAL_ERROR, "copy: LEXICAL ERROR"}}));

    // A copied logger redirect points at the same target.
    ZUN_logger target, a, assigned;
    a.RedirectToLogger(&target);
    ZUN_logger b(a);
    assigned.LogError(ZUN_GENERAL_ERROR, "dropped by the assignment", nullptr);
    assigned = a;
    a.LogError(ZUN_GENERAL_ERROR, "from a", nullptr);
    b.LogError(ZUN_OUT_OF_RANGE, "from b", nullptr);
    assigned.LogError(ZUN_NO_ITEM, "from assigned", nullptr);
    const ZUN_logger& same = assigned;
    assigned = same;  // self-assignment keeps the redirect
    assigned.LogError(ZUN_INVALID_VALUE, "still redirected", nullptr);
    EXPECT_EQ(assigned.GetNumberOfErrors(), 0);
    EXPECT_EQ(StoredEntries(target), (Entries{{ZUN_GENERAL_ERROR, "from a"}, {ZUN_OUT_OF_RANGE, "from b"},
                                             {ZUN_NO_ITEM, "from assigned"}, {ZUN_INVALID_VALUE, "still redirected"}}));
}
