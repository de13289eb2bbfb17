// ZUN_lexer: the table-driven scanner under every text format. It reads a file
// line by line (or one in-memory text) and hands out one token at a time; the
// current token can be looked at any number of times before it is consumed.
// The last five tokens are kept in a ring so that a reader can step back.
// A line ends at LF, CR LF or a lone CR alike, in every mode.
//
// Status codes: 0 success, ZUN_OUT_OF_RANGE refused, ZUN_END_OF_FILE empty file, ZUN_FILE_IO_FAILED file cannot be
// opened, ZUN_NO_MORE_TOKENS no more tokens (no message), ZUN_LEXICAL_ERROR unrecognised character and
// ZUN_UNEXPECTED_EOF unterminated string or comment (both logged before they are returned).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/status.h"
#include "formats/text/textFile.h"

class ZUN_logger;

// Token kinds.
constexpr int ZUN_TOKEN_IDENTIFIER = 1;
constexpr int ZUN_TOKEN_INTEGER = 2;
constexpr int ZUN_TOKEN_REAL = 3;
constexpr int ZUN_TOKEN_SLASH = 4;          // a lone "/"
constexpr int ZUN_TOKEN_EQUALS = 5;         // "="
constexpr int ZUN_TOKEN_DOUBLE_EQUALS = 6;  // "=="
constexpr int ZUN_TOKEN_POINT = 7;          // a lone "." or a number ending in "."
constexpr int ZUN_TOKEN_PUNCTUATOR = 8;
constexpr int ZUN_TOKEN_SIGN = 9;           // a lone "+" or "-"
constexpr int ZUN_TOKEN_STRING = 70;        // quoted; the text is without the quotes
constexpr int ZUN_TOKEN_UNRECOGNISED = 90;  // also the kind of a token never scanned

// Scanner modes, one per family of formats.
constexpr int ZUN_LEXER_MODE_TEXT = 1;   // text network format, KI, Netica
constexpr int ZUN_LEXER_MODE_ERGO = 2;   // words run to the next blank; no strings or comments
constexpr int ZUN_LEXER_MODE_HUGIN = 3;  // mode 1 plus "%" line comments
constexpr int ZUN_LEXER_MODE_MSBN = 4;   // mode 1 with "," and "|" passed over like blanks

// The lexer's statuses under the names its callers know them by.
constexpr int ZUN_LEXER_END_OF_TOKENS = ZUN_NO_MORE_TOKENS;
constexpr int ZUN_LEXER_UNKNOWN_CHARACTER = ZUN_LEXICAL_ERROR;
constexpr int ZUN_LEXER_UNEXPECTED_EOF = ZUN_UNEXPECTED_EOF;

// A token as handed out: text is NUL-terminated, owned by the lexer and valid
// until the lexer scans again.
struct ZUN_token {
    int kind = ZUN_TOKEN_UNRECOGNISED;
    const char* text = "";
    int length = 0;
};

class ZUN_lexer {
public:
    static constexpr int kClassCount = 17;
    static constexpr int kStateCount = 16;
    static constexpr int kBufferSize = 32000;
    // Longest token text kept; further characters of a token are dropped.
    static constexpr int kMaxTokenLength = 10211;
    static constexpr int kRingSize = 5;

    // Next-state values of 70 and above are actions.
    static constexpr int kScanString = 70;
    static constexpr int kSkipLine = 75;
    static constexpr int kSkipBlockComment = 80;
    static constexpr int kSkipNestedComment = 85;
    static constexpr int kUnrecognised = 90;
    static constexpr int kAccept = 95;

    using TransitionTable = std::array<std::array<int, kStateCount>, kClassCount>;

    // SetMode(mode); errorLog (not owned, may be null) receives the lexer's
    // and its file's messages. With a mode outside 1-4 the lexer has no
    // table and NextToken returns ZUN_OUT_OF_RANGE.
    ZUN_lexer(int mode, ZUN_logger* errorLog);
    ZUN_lexer(const ZUN_lexer&) = delete;
    ZUN_lexer& operator=(const ZUN_lexer&) = delete;
    ~ZUN_lexer() = default;  // the input file closes itself

    // Builds the transition table of mode 1-4; ZUN_OUT_OF_RANGE for any other mode.
    int SetMode(int mode);
    // Character class 0-16 of a byte.
    static int CharClass(unsigned char c);
    // The transition table of a mode (class-major); ZUN_OUT_OF_RANGE for a mode outside 1-4.
    static int BuildTable(int mode, TransitionTable& table);

    // Closes a file still open, opens fileName and reads its first line.
    // ZUN_FILE_IO_FAILED when it cannot be opened, ZUN_END_OF_FILE when it is empty (a
    // byte-order mark aside; both logged), else 0.
    // The token ring is emptied.
    int OpenFile(const char* fileName);
    // Scans a copy of the text's first 31,999 characters instead of a file;
    // CR LF and a lone CR are taken as line feeds, as in a file.
    // The token ring is emptied. A null text is taken as empty.
    void SetText(const char* text);

    // The current token, scanned if none is held; looking again without
    // Consume gives the same token. 0, ZUN_NO_MORE_TOKENS at the end of the input, ZUN_LEXICAL_ERROR
    // (the token then carries the unrecognised character, kind 90; it stays
    // unconsumed, so every later call reports it again) or ZUN_UNEXPECTED_EOF. On ZUN_NO_MORE_TOKENS,
    // ZUN_UNEXPECTED_EOF and ZUN_OUT_OF_RANGE the token is left unchanged.
    int NextToken(ZUN_token& token);
    // Consumes the current token.
    void Consume();
    // Moves back one token in the ring; ZUN_OUT_OF_RANGE when at the oldest one.
    int StepBack();
    // Appends the token to the ring as the current token, as if scanned.
    void PushToken(const ZUN_token& token);

    // Line count of the input file: the number of the line being scanned.
    int LineNumber() const { return inputFile_.LineCount(); }

private:
    struct RingEntry {
        int kind = ZUN_TOKEN_UNRECOGNISED;
        std::string text;
    };

    static constexpr int kFileInput = 1;
    static constexpr int kTextInput = 2;
    static constexpr int kTokenHeld = 4;

    bool ReadsFile() const { return (flags_ & kFileInput) != 0; }
    bool IsBlank(char c) const;
    // Empties the ring and the buffer and forgets the input's state; flags_ becomes flags.
    void ResetInput(int flags);
    // Reads the next input line, or the next piece of a line longer than the
    // buffer, into the buffer at scan start; false at the end of the input
    // (the buffer is then empty). Each piece counts as a line.
    bool ReadNextLine();
    // True at the end of a piece that the next piece of the same line follows.
    bool AtEndOfFullPiece(int position) const;
    // Moves scan start past blanks, reading lines as needed; false at the
    // end of the input.
    bool SkipBlanks();
    // Scans one token into tokenText_; returns its kind, or a negative status.
    int Scan();
    // From the opening quote at the scan position; 0 or ZUN_UNEXPECTED_EOF.
    int ScanString();
    // Moves p to the start of the line after the one holding p; false at the
    // end of the input.
    bool NextStringLine(int& p);
    // Drops the rest of the current line, in a file up to its real end over
    // all its pieces; false at the end of the input.
    bool SkipRestOfLine();
    // From the "*" ("#") of the opening pair to past the closing pair;
    // 0, ZUN_NO_MORE_TOKENS at the end of an in-memory text, ZUN_UNEXPECTED_EOF at the end of a file.
    // A pair of characters split across pieces of one line is still a pair.
    int SkipBlockComment();
    int SkipNestedComment();
    // At the end of the buffer inside a comment: reads the next line or piece
    // and sets p to its start; previous (the character before p) is kept only
    // from one piece of a line to the next. 0; ZUN_NO_MORE_TOKENS at the end of an
    // in-memory text (scan start left at p); ZUN_UNEXPECTED_EOF with unmatched logged.
    int NextCommentLine(int& p, char& previous, const char* unmatched);
    // Logs "ERROR: Line %d : UNKNOWN CHARACTER" with ZUN_LEXICAL_ERROR and returns ZUN_LEXICAL_ERROR.
    int ReportUnrecognised() const;
    // The file's last line read ended at a NUL byte, which no text holds: the
    // input stops there rather than running on (over a stream of them, for
    // ever), and reaching that point is an unrecognised character.
    bool AtNulByte() const { return ReadsFile() && inputFile_.ReadNulByte(); }
    // Holds the NUL byte as the unrecognised character and reports it.
    int RefuseNulByte();
    // Logs message with ZUN_UNEXPECTED_EOF, leaves the scan at the end of the buffer.
    int UnterminatedInput(const char* message);
    void AppendToToken(char c);
    // Appends the buffer's characters from..to-1, as many as the token text still holds.
    void AppendRun(int from, int to);
    void AppendToRing(int kind, const char* text, int length);
    RingEntry& RingAt(int position) { return ring_[(ringHead_ + position) % kRingSize]; }
    void HandOut(int position, ZUN_token& token);

    TransitionTable table_{};
    int mode_ = 0;
    std::vector<char> buffer_;
    int scanStart_ = 0;     // index in buffer_ where the current token begins
    int scanPosition_ = 0;  // index in buffer_ of the character being examined
    bool pieceContinues_ = false;  // the buffer holds a full piece of a longer line
    ZUN_textFile inputFile_;
    std::string tokenText_;
    int flags_ = 0;
    std::string blankSet_ = " \t\n";  // the terminating NUL always counts too
    std::array<RingEntry, kRingSize> ring_;
    int ringHead_ = 0;       // slot of the oldest entry
    int ringCount_ = 0;
    int ringPosition_ = -1;  // entry of the current token
    std::string unrecognised_;  // text of the last unrecognised character
    bool unrecognisedHeld_ = false;  // the scan stopped at it; every later fetch reports it
    ZUN_logger* errorLog_;
};
