#include "formats/text/lexer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/logger.h"
#include "core/status.h"

namespace {

// Token kind of the state a token was accepted in.
int KindOfState(int state) {
    switch (state) {
        case 2:
        case 10:
        case 12:
        case 14: return ZUN_TOKEN_INTEGER;
        case 3:
        case 11:
        case 13:
        case 15: return ZUN_TOKEN_REAL;
        default: return state;
    }
}

bool IsSkippedInString(char c) { return c == ' ' || c == '\t' || c == '\b'; }

// The class of every byte, looked up by the scanner instead of computed.
const std::array<unsigned char, 256> kClassOfByte = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) classes[static_cast<size_t>(c)] = static_cast<unsigned char>(ZUN_lexer::CharClass(static_cast<unsigned char>(c)));
    return classes;
}();

}  // namespace

ZUN_lexer::ZUN_lexer(int mode, ZUN_logger* errorLog)
    : buffer_(kBufferSize, '\0'), errorLog_(errorLog) {
    tokenText_.reserve(kMaxTokenLength);
    SetMode(mode);
}

int ZUN_lexer::SetMode(int mode) {
    if (BuildTable(mode, table_) != 0) return ZUN_OUT_OF_RANGE;
    mode_ = mode;
    return 0;
}

void ZUN_lexer::ResetInput(int flags) {
    ringHead_ = 0;
    ringCount_ = 0;
    ringPosition_ = -1;
    flags_ = flags;
    pieceContinues_ = false;
    unrecognisedHeld_ = false;
    buffer_[0] = '\0';
    scanStart_ = scanPosition_ = 0;
}

int ZUN_lexer::OpenFile(const char* fileName) {
    ResetInput(0);
    if (inputFile_.Open(fileName, ZUN_textFile::kReadMode, errorLog_) != 0) return ZUN_FILE_IO_FAILED;
    flags_ = kFileInput;
    if (!ReadNextLine()) {
        const int status = inputFile_.Status();
        return status == ZUN_END_OF_FILE ? inputFile_.ReportEmptyFile() : status;
    }
    return 0;
}

void ZUN_lexer::SetText(const char* text) {
    ResetInput(kTextInput);
    // Line ends are kept as line feeds, CR LF and a lone CR included, as a file is read.
    size_t length = 0;
    if (text != nullptr) {
        for (const char* c = text; length < static_cast<size_t>(kBufferSize - 1) && *c != '\0'; ++c) {
            if (*c == '\r' && c[1] == '\n') ++c;
            buffer_[length++] = *c == '\r' ? '\n' : *c;
        }
    }
    buffer_[length] = '\0';
}

bool ZUN_lexer::IsBlank(char c) const { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; }

bool ZUN_lexer::ReadNextLine() {
    scanStart_ = scanPosition_ = 0;
    const int status = inputFile_.ReadTextLine(buffer_.data(), kBufferSize - 1);
    buffer_[kBufferSize - 1] = '\0';
    if (status != 0) buffer_[0] = '\0';
    // fgets filled the buffer without reaching the line end: the line goes on in the next piece.
    constexpr size_t kFullPiece = kBufferSize - 2;
    pieceContinues_ = status == 0 && std::strlen(buffer_.data()) == kFullPiece && buffer_[kFullPiece - 1] != '\n';
    return status == 0;
}

bool ZUN_lexer::AtEndOfFullPiece(int position) const {
    return pieceContinues_ && buffer_[position] == '\0';
}

bool ZUN_lexer::SkipBlanks() {
    for (;;) {
        const char c = buffer_[scanStart_];
        if (c == '\0') {
            if (!ReadsFile() || !ReadNextLine()) return false;
        } else if (IsBlank(c)) {
            ++scanStart_;
        } else {
            return true;
        }
    }
}

bool ZUN_lexer::SkipRestOfLine() {
    if (ReadsFile()) {
        while (pieceContinues_)
            if (!ReadNextLine()) return false;
        return ReadNextLine();
    }
    const char* line = buffer_.data() + scanPosition_;
    const char* newline = std::strchr(line, '\n');
    scanStart_ = scanPosition_ + static_cast<int>(newline != nullptr ? newline - line : std::strlen(line));
    return buffer_[scanStart_] != '\0';
}

void ZUN_lexer::AppendToToken(char c) {
    if (tokenText_.size() < static_cast<size_t>(kMaxTokenLength)) tokenText_ += c;
}

void ZUN_lexer::AppendRun(int from, int to) {
    const size_t room = static_cast<size_t>(kMaxTokenLength) - std::min(tokenText_.size(), static_cast<size_t>(kMaxTokenLength));
    tokenText_.append(buffer_.data() + from, std::min(static_cast<size_t>(to - from), room));
}

int ZUN_lexer::Scan() {
    for (;;) {
        if (!SkipBlanks()) return ZUN_NO_MORE_TOKENS;
        tokenText_.clear();
        scanPosition_ = scanStart_;
        int state = 0;
        int action = 0;
        // The token's characters are the run of the buffer from runStart to the scan position,
        // copied once at its end (or at the end of a piece).
        int runStart = scanPosition_;
        for (;;) {
            // A token reaching the end of a full piece goes on in the next piece, read here (scan
            // start moves to its beginning), so a token ending just there is reported on the next
            // piece's line. When no piece follows, the empty buffer ends the token.
            if (AtEndOfFullPiece(scanPosition_)) {
                AppendRun(runStart, scanPosition_);
                ReadNextLine();
                runStart = scanPosition_;
            }
            const char c = buffer_[scanPosition_];
            const int next = table_[kClassOfByte[static_cast<unsigned char>(c)]][state];
            if (next >= kScanString) {
                action = next;
                break;
            }
            if (state == 0 && next == 0) {  // skipped like a blank
                scanStart_ = ++scanPosition_;
                break;
            }
            state = next;
            ++scanPosition_;
        }
        if (action != 0) AppendRun(runStart, scanPosition_);
        int status = 0;
        switch (action) {
            case 0: continue;  // a skipped character: look for the token again
            case kScanString: {
                tokenText_.clear();
                status = ScanString();
                return status < 0 ? status : ZUN_TOKEN_STRING;
            }
            case kSkipLine:
                if (!SkipRestOfLine()) return ZUN_NO_MORE_TOKENS;
                continue;
            case kSkipBlockComment:
                status = SkipBlockComment();
                if (status < 0) return status;
                continue;
            case kSkipNestedComment:
                status = SkipNestedComment();
                if (status < 0) return status;
                continue;
            case kUnrecognised:
                unrecognised_.assign(1, buffer_[scanPosition_]);
                unrecognisedHeld_ = true;
                return ReportUnrecognised();
            default:
                return KindOfState(state);
        }
    }
}

int ZUN_lexer::ReportUnrecognised() const {
    if (errorLog_ != nullptr)
        errorLog_->LogFormat(ZUN_LEXICAL_ERROR, "ERROR: Line %d : UNKNOWN CHARACTER", LineNumber());
    return ZUN_LEXICAL_ERROR;
}

int ZUN_lexer::RefuseNulByte() {
    unrecognised_.assign(1, '\0');
    unrecognisedHeld_ = true;
    return ReportUnrecognised();
}

int ZUN_lexer::UnterminatedInput(const char* message) {
    scanStart_ = scanPosition_ = static_cast<int>(std::strlen(buffer_.data()));
    if (AtNulByte()) return RefuseNulByte();
    if (errorLog_ != nullptr) errorLog_->LogError(ZUN_UNEXPECTED_EOF, message, nullptr);
    return ZUN_UNEXPECTED_EOF;
}

bool ZUN_lexer::NextStringLine(int& p) {
    if (ReadsFile()) {
        p = 0;
        return ReadNextLine();
    }
    const char* rest = buffer_.data() + p;
    const char* newline = std::strchr(rest, '\n');
    if (newline == nullptr) return false;
    p += static_cast<int>(newline - rest) + 1;
    return true;
}

int ZUN_lexer::ScanString() {
    static const char* const kUnterminated = "ERROR: UNEXPECTED END OF FILE. UNTERMINATED STRING";
    int p = scanPosition_ + 1;  // past the opening quote
    bool skipping = false;
    for (;;) {
        const char c = buffer_[p];
        if (c == '\0') {
            // The end of the buffer without a line end: a line read in pieces,
            // or the last line of the input.
            if (!ReadsFile() || !ReadNextLine()) return UnterminatedInput(kUnterminated);
            p = 0;
            continue;
        }
        if (c == '"') {
            scanPosition_ = p + 1;
            return 0;
        }
        if (c == '\n' || c == '\r') {  // line ends inside a string are dropped
            if (!NextStringLine(p)) return UnterminatedInput(kUnterminated);
            continue;
        }
        if (skipping && IsSkippedInString(c)) {
            ++p;
            continue;
        }
        skipping = false;
        if (c != '\\') {
            AppendToToken(c);
            ++p;
            continue;
        }
        int escaped = p + 1;
        if (buffer_[escaped] == '\0') {
            if (!ReadsFile() || !ReadNextLine()) return UnterminatedInput(kUnterminated);
            escaped = 0;
        }
        const char e = buffer_[escaped];
        p = escaped + 1;
        switch (e) {
            case '"':
            case '\\': AppendToToken(e); break;
            case 'b': AppendToToken('\b'); break;
            case 'n': AppendToToken('\n'); break;
            case 'r': AppendToToken('\r'); break;
            case 't': AppendToToken('\t'); break;
            case '|': break;
            case '\n':  // a continued line: the line end itself is taken as above
                skipping = true;
                p = escaped;
                break;
            case ' ':
            case '\t':
            case '\b':
            case '\r': skipping = true; break;
            default:
                AppendToToken('\\');
                AppendToToken(e);
                break;
        }
    }
}

int ZUN_lexer::NextCommentLine(int& p, char& previous, const char* unmatched) {
    if (!ReadsFile()) {
        scanStart_ = p;
        return ZUN_NO_MORE_TOKENS;
    }
    // A pair split across the pieces of one line still counts.
    if (!pieceContinues_) previous = '\0';
    if (!ReadNextLine()) return UnterminatedInput(unmatched);
    p = 0;
    return 0;
}

int ZUN_lexer::SkipBlockComment() {
    static const char* const kUnmatched = "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/*'";
    int p = scanPosition_;  // the "*" of the opening pair
    char previous = '\0';
    for (;;) {
        const char c = buffer_[p];
        if (c == '\0') {
            const int status = NextCommentLine(p, previous, kUnmatched);
            if (status != 0) return status;
            continue;
        }
        if (previous == '*' && c == '/') {
            scanStart_ = p + 1;
            return 0;
        }
        previous = c;
        ++p;
    }
}

int ZUN_lexer::SkipNestedComment() {
    static const char* const kUnmatched = "ERROR: UNEXPECTED END OF FILE. UNMATCHED '/#'";
    int p = scanPosition_;  // the "#" of the opening pair
    char previous = '\0';
    int depth = 1;
    for (;;) {
        const char c = buffer_[p];
        if (c == '\0') {
            const int status = NextCommentLine(p, previous, kUnmatched);
            if (status != 0) return status;
            continue;
        }
        const bool closes = previous == '#' && c == '/';
        const bool opens = previous == '/' && c == '#';
        ++p;
        if (!closes && !opens) {
            previous = c;
            continue;
        }
        previous = '\0';  // the characters of a pair start no other pair
        depth += opens ? 1 : -1;
        if (depth == 0) {
            scanStart_ = p;
            return 0;
        }
        // In a file the rest of the line after an inner pair is passed over, to its real end.
        if (ReadsFile()) {
            if (!SkipRestOfLine()) return UnterminatedInput(kUnmatched);
            p = 0;
        }
    }
}

void ZUN_lexer::AppendToRing(int kind, const char* text, int length) {
    if (ringCount_ < kRingSize)
        ++ringCount_;
    else
        ringHead_ = (ringHead_ + 1) % kRingSize;  // the oldest entry is dropped
    ringPosition_ = ringCount_ - 1;
    RingEntry& entry = RingAt(ringPosition_);
    entry.kind = kind;
    entry.text.assign(text != nullptr ? text : "", text != nullptr && length > 0 ? length : 0);
    flags_ |= kTokenHeld;
}

void ZUN_lexer::HandOut(int position, ZUN_token& token) {
    const RingEntry& entry = RingAt(position);
    token.kind = entry.kind;
    token.text = entry.text.c_str();
    token.length = static_cast<int>(entry.text.size());
}

int ZUN_lexer::NextToken(ZUN_token& token) {
    if (mode_ == 0) return ZUN_OUT_OF_RANGE;
    if ((flags_ & kTokenHeld) != 0 || (ringPosition_ >= 0 && ringPosition_ < ringCount_ - 1)) {
        HandOut(ringPosition_, token);
        return 0;
    }
    // An unrecognised character is never consumed, so every later fetch stops at it again. It is
    // reported again rather than scanned again: its token may have begun in a piece no longer held.
    int kind = unrecognisedHeld_ ? ReportUnrecognised() : Scan();
    if (kind == ZUN_NO_MORE_TOKENS && AtNulByte()) kind = RefuseNulByte();
    if (kind < 0) {
        // Nothing is consumed by a failed scan: a later one starts where this did.
        scanPosition_ = scanStart_;
        if (kind == ZUN_LEXICAL_ERROR) {
            token.kind = ZUN_TOKEN_UNRECOGNISED;
            token.text = unrecognised_.c_str();
            token.length = 1;
        }
        return kind;
    }
    AppendToRing(kind, tokenText_.data(), static_cast<int>(tokenText_.size()));
    HandOut(ringPosition_, token);
    return 0;
}

void ZUN_lexer::Consume() {
    if (ringPosition_ >= ringCount_ - 1) {
        scanStart_ = scanPosition_;
        flags_ &= ~kTokenHeld;
    } else {
        ++ringPosition_;
        flags_ |= kTokenHeld;
    }
}

int ZUN_lexer::StepBack() {
    if (ringPosition_ <= 0) return ZUN_OUT_OF_RANGE;
    --ringPosition_;
    return 0;
}

void ZUN_lexer::PushToken(const ZUN_token& token) {
    AppendToRing(token.kind, token.text, token.length);
}
