// ZUN_textFile: a stdio text file for the network formats. It reads lines for
// the lexer and writes the output of every format writer, with indentation,
// a line width past which long lines are broken, and a line prefix written at
// the end of every broken line to mark it as continued.
//
// A write never changes the named file until it has all been written:
// Finish puts it in place of the old file, and a write closed without Finish
// (or that failed) leaves the old file as it was (ZUN_fileReplacement).
//
// Status codes: 0 success, ZUN_OUT_OF_RANGE argument refused, ZUN_END_OF_FILE end of file, ZUN_FILE_IO_FAILED no
// file, open failure or read/write failure. A write failure is kept: every
// later write of the same file gives ZUN_FILE_IO_FAILED too.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/status.h"
#include "formats/text/fileReplacement.h"

class ZUN_logger;

class ZUN_textFile {
public:
    // Open modes.
    static constexpr int kReadMode = -100;
    static constexpr int kWriteMode = -101;
    // Write mode in which every new output line starts at the indentation;
    // in any other write mode new lines start at column 0.
    static constexpr int kIndentedLines = 2;

    static constexpr int kDefaultLineWidth = 70;
    static constexpr int kMaxLineWidth = 1019;
    static constexpr int kMaxLinePrefixLength = 1020;
    // Indent refuses to go past this many blanks of indentation.
    static constexpr int kMaxIndentation = 1018;

    ZUN_textFile() = default;
    ZUN_textFile(const ZUN_textFile&) = delete;
    ZUN_textFile& operator=(const ZUN_textFile&) = delete;
    ~ZUN_textFile() = default;  // closes the file; a write not finished is dropped

    // kReadMode opens for reading, kWriteMode for writing (into a new file
    // that Finish puts in place of fileName); a file still open is closed
    // first, as Close does. Any other mode: ZUN_FILE_IO_FAILED, no message. An open failure
    // logs "OPEN FILE FAILED: <name>" with ZUN_FILE_IO_FAILED to errorLog (when given) and
    // returns ZUN_FILE_IO_FAILED. On success status, line count and column are 0.
    int Open(const char* fileName, int mode, ZUN_logger* errorLog);
    // Ends a write: the output is flushed and closed, and replaces the named
    // file. 0, or ZUN_FILE_IO_FAILED when this or any earlier write failed; the named file
    // then stays as it was, and "WRITE FILE FAILED: <name>" is logged with
    // ZUN_FILE_IO_FAILED (once per file) to the log given to Open. Closed afterwards.
    int Finish();
    // Closes the file if open; the status becomes ZUN_FILE_IO_FAILED, which is returned. A
    // write not finished leaves the named file as it was.
    int Close();

    // One line by fgets into buffer (size bytes, newline kept). 0 and the
    // line count rises by one; ZUN_END_OF_FILE at the end of the file; ZUN_FILE_IO_FAILED with no
    // file, a size below 2, or a read error.
    int ReadLine(char* buffer, int size);
    // One line as ReadLine reads it, except that a line ends at a line feed,
    // a carriage return followed by a line feed, or a lone carriage return;
    // whichever ended it is stored as a single line feed. A line longer than
    // the buffer is read in pieces, as fgets does. A NUL byte, which no text
    // holds, ends the line before it and nothing after it is read:
    // ReadNulByte() then tells it, and every later call gives ZUN_END_OF_FILE.
    // A UTF-8 byte-order mark, which some editors put before the text, is
    // passed over once, at the very start of the file; it counts as no line.
    // Anywhere else its bytes are read as they stand.
    int ReadTextLine(char* buffer, int size);
    bool ReadNulByte() const { return readNul_; }
    // Logs "END OF FILE: the file '<name>' is empty" with ZUN_END_OF_FILE to
    // the log given to Open (when one was) and returns ZUN_END_OF_FILE; for a
    // reader whose first ReadTextLine found nothing.
    int ReportEmptyFile() const;

    // The flowing writer: breaks a line that would pass the line width at
    // its last blank or tab, writing the line prefix and a newline there.
    // With a line prefix the text is an escaped text that the reader joins
    // back together, so a break never falls inside an escape sequence nor
    // before a blank, tab or backspace, which the reader would drop; a line
    // then passes the width by the characters that keep it so. Only such a
    // text splits a word longer than a line; without a prefix the word (a
    // number, say) is written whole past the width.
    // A null text writes nothing and returns 0; ZUN_FILE_IO_FAILED with no file.
    int Write(const char* text, int mode);
    // Writes the indentation blanks, then the text as Write does.
    int WriteIndented(const char* text, int mode);
    // Writes the text without ever breaking it; at each newline followed by
    // more text, mode kIndentedLines writes the indentation first.
    int WriteUnwrapped(const char* text, int mode);
    // Writes the indentation blanks, then the text as WriteUnwrapped does:
    // for a word that must stay whole, such as an identifier.
    int WriteIndentedUnwrapped(const char* text, int mode);

    // Level up by one; ZUN_OUT_OF_RANGE when level x width is already above kMaxIndentation.
    int Indent();
    // Level down by one; ZUN_OUT_OF_RANGE at level 0.
    int Unindent();
    // ZUN_OUT_OF_RANGE when negative or not below the line width.
    int SetIndentWidth(int width);
    // ZUN_OUT_OF_RANGE when negative or not above the indentation width; else the width,
    // cut to kMaxLineWidth.
    int SetLineWidth(int width);
    // Null clears the prefix; longer texts are cut to kMaxLinePrefixLength.
    void SetLinePrefix(const char* prefix);

    int Status() const { return status_; }
    int LineCount() const { return lineCount_; }
    int LineWidth() const { return lineWidth_; }
    int Column() const { return column_; }
    int IndentLevel() const { return indentLevel_; }
    int IndentWidth() const { return indentWidth_; }
    const std::string& LinePrefix() const { return linePrefix_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    int Indentation() const { return indentLevel_ * indentWidth_; }
    // Appends the indentation blanks to the pending line; the column grows.
    void AddIndentation();
    // Writes the pending line and empties it; sets the status. After a
    // failure nothing more is written and the status stays ZUN_FILE_IO_FAILED.
    int Flush();
    // Logs "WRITE FILE FAILED: <name>" the first time a write fails.
    void ReportWriteFailure();

    ZUN_fileReplacement replacement_;  // declared before file_: the file closes first
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string fileName_;            // the name given to Open, for messages
    ZUN_logger* errorLog_ = nullptr;  // not owned; the log given to Open
    bool writeFailed_ = false;
    int status_ = ZUN_FILE_IO_FAILED;
    int lineCount_ = 0;
    bool readNul_ = false;  // ReadTextLine stopped at a NUL byte
    bool atStart_ = false;  // nothing read since the file was opened for reading
    // Bytes read from the file at its start that were no byte-order mark,
    // handed out before the file's next bytes.
    std::string unread_;
    size_t unreadPosition_ = 0;
    int lineWidth_ = kDefaultLineWidth;
    int column_ = 0;
    int indentLevel_ = 0;
    int indentWidth_ = 1;
    std::string pending_;  // output collected for the next fputs
    std::string linePrefix_;
};
