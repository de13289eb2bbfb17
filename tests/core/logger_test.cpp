#include "core/logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/velom_logger_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) path_ = made;
    }
    ~TempDir() {
        for (const std::string& file : files_) std::remove(file.c_str());
        if (!path_.empty()) rmdir(path_.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !path_.empty(); }
    // Path of a file in the directory, remembered for removal.
    std::string File(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A redirect owned by the test that records what it receives.
class RecordingRedirect : public ZUN_loggerRedirect {
public:
    void Log(int code, const char* text) override { entries.emplace_back(code, text); }
    ZUN_loggerRedirect* Clone() const override { return new RecordingRedirect(*this); }
    std::vector<std::pair<int, std::string>> entries;
};

}  // namespace

TEST(Logger, FixedTextOfEveryCode) {
    const std::vector<std::pair<int, const char*>> table = {
        {-1, "GENERAL ERROR"},       {-2, "OUT OF RANGE"},        {-3, "NO ITEM"},
        {-4, "INVALID VALUE"},       {-5, "NO USEFUL SAMPLES"},   {-19, "WRONG NUM STATES"},
        {-30, "ILLEGAL IDENTIFIER"}, {-32, "DUPLICATED IDENTIFIER"}, {-42, "OUT OF MEMORY"},
        {-51, "WRONG NODE TYPE"},    {-100, "FILE READ ERROR"},   {-101, "FILE WRITE ERROR"},
        {-102, "END OF FILE"},       {-103, "FILE I/O FAILED"},   {-111, "NO MORE TOKENS"},
        {-126, "LEXICAL ERROR"},     {-127, "SYNTAX ERROR"},      {-128, "UNEXPECTED EOF"},
    };
    ZUN_logger log;
    for (const auto& entry : table) EXPECT_EQ(log.LogError(entry.first, nullptr, nullptr), entry.first);
    ASSERT_EQ(log.GetNumberOfErrors(), static_cast<int>(table.size()));
    for (int i = 0; i < log.GetNumberOfErrors(); ++i) {
        EXPECT_EQ(log.GetErrorCode(i), table[i].first);
        EXPECT_STREQ(log.GetErrorMessage(i), table[i].second);
    }

    // Every other code, in and out of the table's range, positive or not.
    ZUN_logger other;
    const std::vector<int> unknown = {-6, -20, -129, 5, -2147483647 - 1, 2147483647};
    for (const int code : unknown) EXPECT_EQ(other.LogError(code, nullptr, nullptr), code);
    ASSERT_EQ(other.GetNumberOfErrors(), static_cast<int>(unknown.size()));
    for (int i = 0; i < other.GetNumberOfErrors(); ++i) {
        EXPECT_EQ(other.GetErrorCode(i), unknown[i]);
        EXPECT_STREQ(other.GetErrorMessage(i), "UNKNOWN ERROR CODE");
    }
}

TEST(Logger, StoringTextsPrefixesAndEmptyLog) {
    ZUN_logger log;
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
    EXPECT_EQ(log.GetLastErrorCode(), 0);
    EXPECT_STREQ(log.GetLastErrorMessage(), "NO ERRORS SO FAR");
    EXPECT_STREQ(log.GetErrorMessage(0), "");

    EXPECT_EQ(log.LogError(0, "ignored", "P: "), 0);
    EXPECT_EQ(log.LogFormat(0, "ignored %d", 1), 0);
    EXPECT_EQ(log.GetNumberOfErrors(), 0);

    EXPECT_EQ(log.LogError(-3, nullptr, "Node A: "), -3);
    EXPECT_EQ(log.LogError(-11, "Arc makes a cycle", nullptr), -11);
    EXPECT_EQ(log.LogError(-2, "bad", "BS: "), -2);
    EXPECT_EQ(log.LogFormat(-4, "value %d of '%s' is %.2f", 3, "x", 0.5), -4);
    ASSERT_EQ(log.GetNumberOfErrors(), 4);
    EXPECT_STREQ(log.GetErrorMessage(0), "Node A: NO ITEM");
    EXPECT_STREQ(log.GetErrorMessage(1), "Arc makes a cycle");
    EXPECT_STREQ(log.GetErrorMessage(2), "BS: bad");
    EXPECT_STREQ(log.GetErrorMessage(3), "value 3 of 'x' is 0.50");
    EXPECT_EQ(log.GetLastErrorCode(), -4);
    EXPECT_EQ(log.GetErrorCode(-1), 0);
    EXPECT_EQ(log.GetErrorCode(4), 0);
    EXPECT_STREQ(log.GetErrorMessage(4), "");

    // Overlong messages are cut to the longest kept length.
    const std::string longText(3000, 'L');
    log.LogError(-1, longText.c_str(), "P:");
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), "P:" + std::string(ZUN_logger::kMaxMessageLength - 2, 'L'));
    log.LogFormat(-1, "%s!", longText.c_str());
    EXPECT_EQ(std::string(log.GetLastErrorMessage()), std::string(ZUN_logger::kMaxMessageLength, 'L'));

    log.Flush();
    EXPECT_EQ(log.GetNumberOfErrors(), 0);
    EXPECT_STREQ(log.GetLastErrorMessage(), "NO ERRORS SO FAR");
}

TEST(Logger, FileRedirectWritesLinesAndStoresNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("log.txt");
    WriteAll(path, "earlier line\n");
    {
        ZUN_logger log;
        log.LogError(-5, nullptr, nullptr);  // stored before the redirect, stays stored
        ASSERT_EQ(log.RedirectToFile(path.c_str(), nullptr), 0);
        EXPECT_EQ(log.LogError(-2, nullptr, nullptr), -2);
        EXPECT_EQ(log.LogError(-3, nullptr, "Node A: "), -3);
        EXPECT_EQ(log.LogError(0, "nothing", nullptr), 0);
        EXPECT_EQ(log.LogFormat(-127, "line %d", 7), -127);
        EXPECT_EQ(log.LogError(4, nullptr, nullptr), 4);
        EXPECT_EQ(log.GetNumberOfErrors(), 1);
        EXPECT_EQ(log.GetLastErrorCode(), -5);
        EXPECT_STREQ(log.GetLastErrorMessage(), "NO USEFUL SAMPLES");
    }
    EXPECT_EQ(ReadAll(path),
              "earlier line\n"
              "-2: OUT OF RANGE\n"
              "-3: Node A: NO ITEM\n"
              "-127: line 7\n"
              "4: UNKNOWN ERROR CODE\n");

    // A format of one's own; removing the redirect returns the log to storing.
    const std::string custom = dir.File("custom.txt");
    {
        ZUN_logger log;
        ASSERT_EQ(log.RedirectToFile(custom.c_str(), "[%d] %s;\n"), 0);
        log.LogError(-42, nullptr, nullptr);
        EXPECT_EQ(log.RedirectToFile(nullptr, nullptr), 0);
        log.LogError(-51, nullptr, nullptr);
        EXPECT_EQ(log.GetNumberOfErrors(), 1);
        EXPECT_STREQ(log.GetLastErrorMessage(), "WRONG NODE TYPE");
    }
    EXPECT_EQ(ReadAll(custom), "[-42] OUT OF MEMORY;\n");
}

TEST(Logger, FailedRedirectToFileKeepsThePreviousState) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string good = dir.File("good.txt");
    const std::string missing = dir.File("no_such_dir/log.txt");
    {
        ZUN_logger log;
        EXPECT_EQ(log.RedirectToFile(missing.c_str(), nullptr), -103);
        log.LogError(-1, nullptr, nullptr);
        EXPECT_EQ(log.GetNumberOfErrors(), 1);  // still storing

        ASSERT_EQ(log.RedirectToFile(good.c_str(), nullptr), 0);
        EXPECT_EQ(log.RedirectToFile(missing.c_str(), "%d %s\n"), -103);
        log.LogError(-100, nullptr, nullptr);  // still to the first file, its format
        EXPECT_EQ(log.GetNumberOfErrors(), 1);
    }
    EXPECT_EQ(ReadAll(good), "-100: FILE READ ERROR\n");

    ZUN_logger recorded;
    RecordingRedirect sink;
    recorded.SetRedirect(&sink);
    EXPECT_EQ(recorded.RedirectToFile(missing.c_str(), nullptr), -103);
    recorded.LogError(-19, nullptr, nullptr);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0], std::make_pair(-19, std::string("WRONG NUM STATES")));
}

TEST(Logger, StreamRedirectOwnershipOfTheStream) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("stream.txt");
    std::FILE* borrowed = std::fopen(path.c_str(), "w");
    ASSERT_NE(borrowed, nullptr);
    {
        ZUN_logger log;
        log.RedirectToStream(borrowed, nullptr, false);
        log.LogError(-101, nullptr, nullptr);
        log.RedirectToStream(nullptr, nullptr, false);
        log.LogError(-102, nullptr, nullptr);
        EXPECT_EQ(log.GetNumberOfErrors(), 1);
    }
    // The log did not close a stream it did not own.
    EXPECT_GE(std::fputs("after\n", borrowed), 0);
    EXPECT_EQ(std::fclose(borrowed), 0);
    EXPECT_EQ(ReadAll(path), "-101: FILE WRITE ERROR\nafter\n");

    const std::string ownedPath = dir.File("owned.txt");
    std::FILE* owned = std::fopen(ownedPath.c_str(), "w");
    ASSERT_NE(owned, nullptr);
    {
        ZUN_logger log;
        log.RedirectToStream(owned, "%d|%s\n", true);
        log.LogError(-111, nullptr, nullptr);
    }  // closing the stream flushed it
    EXPECT_EQ(ReadAll(ownedPath), "-111|NO MORE TOKENS\n");
}

TEST(Logger, RedirectToLoggerChainsAndSelf) {
    ZUN_logger a;
    a.RedirectToLogger(&a);  // nothing happens
    a.LogError(-1, nullptr, nullptr);
    EXPECT_EQ(a.GetNumberOfErrors(), 1);

    ZUN_logger b;
    ZUN_logger c;
    a.RedirectToLogger(&b);
    b.RedirectToLogger(&c);
    a.LogError(-3, nullptr, "A: ");
    b.LogError(-4, "from b", nullptr);
    EXPECT_EQ(a.GetNumberOfErrors(), 1);
    EXPECT_EQ(b.GetNumberOfErrors(), 0);
    ASSERT_EQ(c.GetNumberOfErrors(), 2);
    EXPECT_EQ(c.GetErrorCode(0), -3);
    EXPECT_STREQ(c.GetErrorMessage(0), "A: NO ITEM");
    EXPECT_STREQ(c.GetErrorMessage(1), "from b");

    b.RedirectToLogger(nullptr);  // b stores again
    a.LogError(-30, nullptr, nullptr);
    ASSERT_EQ(b.GetNumberOfErrors(), 1);
    EXPECT_STREQ(b.GetLastErrorMessage(), "ILLEGAL IDENTIFIER");
    EXPECT_EQ(c.GetNumberOfErrors(), 2);
}

TEST(Logger, BorrowedRedirectIsSharedAndNotDeleted) {
    RecordingRedirect sink;
    ZUN_logger log;
    log.LogError(-1, "stored", nullptr);
    log.SetRedirect(&sink);
    log.LogError(-32, nullptr, nullptr);
    {
        ZUN_logger copy(log);  // shares the borrowed redirect, copies the entries
        EXPECT_EQ(copy.GetNumberOfErrors(), 1);
        EXPECT_STREQ(copy.GetErrorMessage(0), "stored");
        copy.LogError(-126, nullptr, "copy: ");
    }
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0], std::make_pair(-32, std::string("DUPLICATED IDENTIFIER")));
    EXPECT_EQ(sink.entries[1], std::make_pair(-126, std::string("copy: LEXICAL ERROR")));
    log.SetRedirect(nullptr);
    log.LogError(-128, nullptr, nullptr);
    EXPECT_EQ(log.GetNumberOfErrors(), 2);
    EXPECT_EQ(sink.entries.size(), 2u);
}

TEST(Logger, CopiesOfOwnedRedirects) {
    // A copied logger redirect points at the same target.
    ZUN_logger target;
    ZUN_logger a;
    a.RedirectToLogger(&target);
    ZUN_logger b(a);
    ZUN_logger assigned;
    assigned.LogError(-1, "dropped by the assignment", nullptr);
    assigned = a;
    a.LogError(-1, "from a", nullptr);
    b.LogError(-2, "from b", nullptr);
    assigned.LogError(-3, "from assigned", nullptr);
    EXPECT_EQ(assigned.GetNumberOfErrors(), 0);
    ASSERT_EQ(target.GetNumberOfErrors(), 3);
    EXPECT_STREQ(target.GetErrorMessage(2), "from assigned");
    assigned = assigned;  // self-assignment keeps the redirect
    assigned.LogError(-4, "still redirected", nullptr);
    EXPECT_EQ(target.GetNumberOfErrors(), 4);

    // Copies of a log that owns its file share the stream: each line is kept
    // and the file is closed once, after the last copy goes.
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("shared.txt");
    {
        ZUN_logger original;
        ASSERT_EQ(original.RedirectToFile(path.c_str(), nullptr), 0);
        original.LogError(-1, "one", nullptr);
        {
            ZUN_logger copy(original);
            copy.LogError(-2, "two", nullptr);
        }
        ZUN_logger other;
        other = original;
        original.LogError(-3, "three", nullptr);
        other.LogError(-4, "four", nullptr);
    }
    EXPECT_EQ(ReadAll(path), "-1: one\n-2: two\n-3: three\n-4: four\n");
}

TEST(Logger, ProcessWideLogOfOldCallers) {
    ZUN_logger* first = ZUN_errorH();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ZUN_errorH(), first);
    ASSERT_GE(first->GetNumberOfErrors(), 1);
    EXPECT_EQ(first->GetErrorCode(0), -1);
    EXPECT_STREQ(first->GetErrorMessage(0), "ZUN_errorH is obsolete, use ZUN_network::Logger instead");
    const int before = first->GetNumberOfErrors();
    ZUN_errorH();
    EXPECT_EQ(first->GetNumberOfErrors(), before);  // logged on the first call only
}
