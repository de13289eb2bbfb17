#include "formats/text/textFile.h"

#include <algorithm>
#include <cstring>
#include <stdio.h>  // getc_unlocked

#include "core/logger.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// What the string reader drops after a continuation prefix: the blanks,
// tabs and backspaces that begin the continued line.
bool IsDroppedAfterContinuation(char c) { return c == ' ' || c == '\t' || c == '\b'; }

// Whether position lies between a backslash that opens an escape sequence
// and the character it escapes: the backslashes just before it, back to the
// start of the text, are odd in number.
bool InsideEscape(const char* text, size_t position) {
    size_t backslashes = 0;
    while (backslashes < position && text[position - 1 - backslashes] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

// The first position at or after position where a continued line may begin,
// so that the reader gives the text back as written: not inside an escape
// sequence, and not at a blank, which the reader would take for the continued
// line's indentation (the run of blanks stays on the broken line).
size_t ContinuableBreak(const char* text, size_t length, size_t position) {
    while (position < length && (IsDroppedAfterContinuation(text[position]) || InsideEscape(text, position)))
        ++position;
    return position;
}

}  // namespace

int ZUN_textFile::Open(const char* fileName, int mode, ZUN_logger* errorLog) {
    Close();
    if (mode != kReadMode && mode != kWriteMode) return status_ = ZUN_FILE_IO_FAILED;
    fileName_ = fileName != nullptr ? fileName : "";
    errorLog_ = errorLog;
    writeFailed_ = false;
    // A folder is refused as a file that cannot be opened.
    if (mode == kReadMode) file_.reset(OpenFileToRead(fileName, "r"));
    if (mode == kWriteMode) file_.reset(replacement_.Create(fileName));
    if (!file_) {
        status_ = ZUN_FILE_IO_FAILED;
        if (errorLog != nullptr)
            errorLog->LogFormat(ZUN_FILE_IO_FAILED, "OPEN FILE FAILED: %s", fileName != nullptr ? fileName : "");
        return status_;
    }
    status_ = 0;
    lineCount_ = 0;
    readNul_ = false;
    atStart_ = mode == kReadMode;
    unread_.clear();
    unreadPosition_ = 0;
    column_ = 0;
    pending_.clear();
    return 0;
}

int ZUN_textFile::Finish() {
    if (!file_) return status_ = ZUN_FILE_IO_FAILED;
    Flush();
    const int committed = replacement_.Commit(file_.release());
    pending_.clear();
    if (committed != 0 || writeFailed_) {
        ReportWriteFailure();
        return status_ = ZUN_FILE_IO_FAILED;
    }
    return status_ = 0;
}

int ZUN_textFile::Close() {
    file_.reset();
    replacement_.Discard();
    pending_.clear();
    return status_ = ZUN_FILE_IO_FAILED;
}

void ZUN_textFile::ReportWriteFailure() {
    if (!writeFailed_ && errorLog_ != nullptr)
        errorLog_->LogFormat(ZUN_FILE_IO_FAILED, "WRITE FILE FAILED: %s", fileName_.c_str());
    writeFailed_ = true;
}

int ZUN_textFile::ReadLine(char* buffer, int size) {
    if (!file_ || buffer == nullptr || size < 2) return status_ = ZUN_FILE_IO_FAILED;
    if (std::fgets(buffer, size, file_.get()) == nullptr) {
        buffer[0] = '\0';
        return status_ = std::ferror(file_.get()) ? ZUN_FILE_IO_FAILED : ZUN_END_OF_FILE;
    }
    ++lineCount_;
    return status_ = 0;
}

int ZUN_textFile::ReportEmptyFile() const {
    if (errorLog_ != nullptr)
        errorLog_->LogFormat(ZUN_END_OF_FILE, "END OF FILE: the file '%s' is empty", fileName_.c_str());
    return ZUN_END_OF_FILE;
}

int ZUN_textFile::ReadTextLine(char* buffer, int size) {
    if (!file_ || buffer == nullptr || size < 2) return status_ = ZUN_FILE_IO_FAILED;
    std::FILE* const file = file_.get();
    if (readNul_) {
        buffer[0] = '\0';
        return status_ = ZUN_END_OF_FILE;
    }
    if (atStart_) {
        // The mark is looked for in the file's first three bytes; what they
        // hold otherwise is read first, as if never looked at.
        atStart_ = false;
        bool mark = true;
        for (unsigned char expected : kByteOrderMark) {
            const int c = getc_unlocked(file);
            mark = c == expected;
            if (c == EOF) break;
            unread_ += static_cast<char>(c);
            if (!mark) break;
        }
        if (mark) unread_.clear();
    }
    const auto nextByte = [&]() -> int {
        if (unreadPosition_ < unread_.size()) return static_cast<unsigned char>(unread_[unreadPosition_++]);
        return getc_unlocked(file);
    };
    int length = 0;
    while (length < size - 1) {
        int c = nextByte();
        if (c == EOF) break;
        if (c == '\0') {
            readNul_ = true;
            break;
        }
        if (c == '\r') {  // CR LF and a lone CR end the line as LF does
            // Only the last unread byte can be a CR (the others began a mark): the next is the file's.
            const int next = getc_unlocked(file);
            if (next != '\n' && next != EOF) ungetc(next, file);
            c = '\n';
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    if (length == 0 && !readNul_) return status_ = std::ferror(file) ? ZUN_FILE_IO_FAILED : ZUN_END_OF_FILE;
    ++lineCount_;
    return status_ = 0;
}

void ZUN_textFile::AddIndentation() {
    pending_.append(static_cast<size_t>(Indentation()), ' ');
    column_ += Indentation();
}

int ZUN_textFile::Flush() {
    if (!pending_.empty() && !writeFailed_ && std::fputs(pending_.c_str(), file_.get()) == EOF)
        ReportWriteFailure();
    pending_.clear();
    return status_ = writeFailed_ ? ZUN_FILE_IO_FAILED : 0;
}

int ZUN_textFile::Write(const char* text, int mode) {
    if (!file_) return status_ = ZUN_FILE_IO_FAILED;
    if (text == nullptr) return 0;
    const bool indentLines = mode == kIndentedLines;
    // With a line prefix the reader joins a broken line to the next one, so
    // a break may fall only where the joined text is the text written.
    const bool continued = !linePrefix_.empty();
    const size_t length = std::strlen(text);
    size_t start = 0;           // first collected character not yet written
    int startColumn = column_;  // the column at which `start` stands
    size_t i = 0;
    while (i < length) {
        if (text[i] == '\n') {
            pending_.append(text + start, i - start);
            pending_ += '\n';
            column_ = 0;
            start = ++i;
            if (i < length && indentLines) AddIndentation();
            startColumn = column_;
            continue;
        }
        if (column_ <= lineWidth_) {
            ++column_;
            ++i;
            continue;
        }
        // The first character of the next line: after the last blank or tab
        // (the word after it moves down and the current character is examined
        // again there); at the word's start when it began after other text
        // (all of it moves down). A word longer than a line is split after the
        // current character only in a continued text, whose reader joins the
        // pieces; anywhere else the pieces would read back as two words (a
        // number as two numbers), so the word is written whole past the width
        // with the blanks and tabs after it, and the line breaks there, unless
        // the text or its line ends first.
        size_t next = i;
        while (next > start && !IsBlankOrTab(text[next - 1])) --next;
        if (next == start && startColumn <= Indentation()) {
            next = i + 1;
            if (!continued) {
                for (; i < length && !IsBlankOrTab(text[i]) && text[i] != '\n'; ++i) ++column_;
                for (; i < length && IsBlankOrTab(text[i]); ++i) ++column_;
                if (i == length || text[i] == '\n') continue;
                next = i;
            }
        }
        if (continued) next = ContinuableBreak(text, length, next);
        pending_.append(text + start, next - start);
        pending_ += linePrefix_;
        pending_ += '\n';
        column_ = 0;
        if (indentLines) AddIndentation();
        start = next;
        i = std::max(i, next);
        startColumn = column_;
        column_ += static_cast<int>(i - start);
    }
    pending_.append(text + start, length - start);
    return Flush();
}

int ZUN_textFile::WriteIndented(const char* text, int mode) {
    if (!file_) return status_ = ZUN_FILE_IO_FAILED;
    AddIndentation();
    if (text == nullptr) return Flush();
    return Write(text, mode);
}

int ZUN_textFile::WriteUnwrapped(const char* text, int mode) {
    if (!file_) return status_ = ZUN_FILE_IO_FAILED;
    if (text == nullptr) return 0;
    for (const char* c = text; *c != '\0'; ++c) {
        pending_ += *c;
        if (*c == '\n') {
            column_ = 0;
            if (c[1] != '\0' && mode == kIndentedLines) AddIndentation();
        } else {
            ++column_;
        }
    }
    return Flush();
}

int ZUN_textFile::WriteIndentedUnwrapped(const char* text, int mode) {
    if (!file_) return status_ = ZUN_FILE_IO_FAILED;
    AddIndentation();
    if (text == nullptr) return Flush();
    return WriteUnwrapped(text, mode);
}

int ZUN_textFile::Indent() {
    if (Indentation() > kMaxIndentation) return ZUN_OUT_OF_RANGE;
    ++indentLevel_;
    return 0;
}

int ZUN_textFile::Unindent() {
    if (indentLevel_ < 1) return ZUN_OUT_OF_RANGE;
    --indentLevel_;
    return 0;
}

int ZUN_textFile::SetIndentWidth(int width) {
    if (width < 0 || width >= lineWidth_) return ZUN_OUT_OF_RANGE;
    indentWidth_ = width;
    return 0;
}

int ZUN_textFile::SetLineWidth(int width) {
    if (width < 0 || width <= indentWidth_) return ZUN_OUT_OF_RANGE;
    lineWidth_ = std::min(width, kMaxLineWidth);
    return 0;
}

void ZUN_textFile::SetLinePrefix(const char* prefix) {
    if (prefix == nullptr) {
        linePrefix_.clear();
        return;
    }
    size_t length = 0;
    while (length < kMaxLinePrefixLength && prefix[length] != '\0') ++length;
    linePrefix_.assign(prefix, length);
}
