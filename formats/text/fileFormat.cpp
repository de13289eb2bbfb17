// The reading half of the format speaker base: lexer lifetime, token tests,
// typed reads, list and keyword readers, statement skipping and the error
// reporters. The writers are in speakerBaseWriters.cpp.
#include "formats/text/fileFormat.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/identifiers.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "network/network.h"

namespace {

// Room for the expected thing and the quoted token text within a message.
constexpr int kExpectedSize = 64;
// Used as the %.*s precision, which bounds how many characters of a token a message quotes.
constexpr int kQuotedTokenSize = 960;

// The names of the token kinds used in messages; null for the other kinds.
const char* KindName(int kind) {
    // ExpectToken uses a null name to pick its messages that name no kind.
    switch (kind) {
        case ZUN_TOKEN_IDENTIFIER: return "Identifier";
        case ZUN_TOKEN_INTEGER: return "Integer";
        case ZUN_TOKEN_REAL: return "Real Number";
        case ZUN_TOKEN_PUNCTUATOR: return "Punctuator";
        case ZUN_TOKEN_STRING: return "String";
        default: return nullptr;
    }
}

}  // namespace

// Only the network is kept. The lexer does not exist until OpenLexer is called.
ZUN_fileFormat::ZUN_fileFormat(ZUN_network& network) : network_(&network) {}

// The output is closed before the lexer is released.
ZUN_fileFormat::~ZUN_fileFormat() {
    output_.Close();
    lexer_.reset();
}

bool ZUN_fileFormat::AllowsDuplicateIds() const { return false; }

bool ZUN_fileFormat::SkipsCycleCheck() const { return false; }

void ZUN_fileFormat::SetExtension(void*) {}

// ---- Lexer and current token ----

int ZUN_fileFormat::OpenLexer(int mode, const char* fileName) {
    // Any earlier lexer is replaced. The current token and the early-end flag are reset before the
    // file is opened, so no earlier read's state leaks into this one.
    lexer_ = std::make_unique<ZUN_lexer>(mode, &network_->Logger());
    tokenKind_ = ZUN_TOKEN_UNRECOGNISED;
    tokenText_ = nullptr;
    tokenLength_ = 0;
    endedEarly_ = false;
    return lexer_->OpenFile(fileName);
}

void ZUN_fileFormat::CloseLexer() {
    // After this, every read that needs the lexer returns ZUN_OUT_OF_RANGE, and ReportError logs
    // without a line prefix.
    lexer_.reset();
    tokenText_ = nullptr;
    tokenLength_ = 0;
}

int ZUN_fileFormat::StepBackToken() { return lexer_ ? lexer_->StepBack() : ZUN_OUT_OF_RANGE; }

bool ZUN_fileFormat::SkipBracedGroup() {
    // Example: "{ a { b } }" counts 1, 2, 1, 0 and returns true once the last "}" is consumed. A
    // "}" seen before any "{" ends the group at once.
    int depth = 0;
    while (FetchToken() == 0) {
        const bool punctuator = GetTokenKind() == ZUN_TOKEN_PUNCTUATOR;
        if (punctuator && IsCurrentToken("{")) {
            ++depth;
        } else if (punctuator && IsCurrentToken("}")) {
            ConsumeToken();
            if (--depth <= 0) return true;
            continue;
        }
        ConsumeToken();
    }
    // Running out of tokens inside the group notes the early end and returns false.
    NoteEarlyEnd();
    return false;
}

int ZUN_fileFormat::FetchToken() {
    // Fetching does not advance. ConsumeToken does, so a token test can be followed by a typed
    // read of the same token.
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    ZUN_token token;
    const int status = lexer_->NextToken(token);
    // An unrecognised character comes with its token, so messages can quote it.
    if (status == 0 || status == ZUN_LEXICAL_ERROR) {
        tokenKind_ = token.kind;
        tokenText_ = token.text;
        tokenLength_ = token.length;
        if (status == 0 && tokenKind_ == ZUN_TOKEN_IDENTIFIER) RepairIdentifierToken();
    }
    return status;
}

void ZUN_fileFormat::RepairIdentifierToken() {
    // Text that is not UTF-8 is copied into repairedToken_ and repaired there, and tokenText_ then
    // points into that member until the next repair.
    if (IsCarriableUtf8(tokenText_, tokenText_ + tokenLength_)) return;
    const std::string written(tokenText_, static_cast<size_t>(tokenLength_));
    repairedToken_ = written;
    ReplaceNonUtf8Bytes(repairedToken_);
    tokenText_ = repairedToken_.c_str();
    NoteRepairedId("Identifier not UTF-8, read as", written, tokenText_);
}

void ZUN_fileFormat::NoteRepairedId(const char* what, const std::string& written, const char* id) {
    // Each distinct written text is noted once, however often it appears in the file.
    if (!notedIds_.insert(written).second) return;
    ReportError(ZUN_ILLEGAL_IDENTIFIER, RepairedTextNote(written, what, id).c_str());
}

void ZUN_fileFormat::NoteNonUtf8Id(const char* what, const char* written, const char* id) {
    std::string text = written;
    // A note is made only when ReplaceNonUtf8Bytes reports that it changed something.
    if (ReplaceNonUtf8Bytes(text)) NoteRepairedId(what, written, id);
}

void ZUN_fileFormat::ConsumeToken() {
    if (lexer_) lexer_->Consume();
}

bool ZUN_fileFormat::EqualsByCase(const char* tokenText, const char* word) const {
    // A null on either side never matches. exactCase_ chooses between the case-sensitive and the
    // case-insensitive compare.
    if (tokenText == nullptr || word == nullptr) return false;
    return exactCase_ ? std::strcmp(tokenText, word) == 0 : strcasecmp(tokenText, word) == 0;
}

bool ZUN_fileFormat::IsCurrentToken(const char* word) const { return EqualsByCase(tokenText_, word); }

bool ZUN_fileFormat::TokenMatches(int kind, const char* text) const {
    const char* token = GetTokenText();
    // For the same kind, a null text accepts any token, and a given text must have the token's
    // length and match without regard to case.
    if (tokenKind_ == kind) {
        if (text == nullptr) return true;
        return static_cast<int>(std::strlen(text)) == tokenLength_ &&
               strncasecmp(token, text, static_cast<size_t>(tokenLength_)) == 0;
    }
    // A punctuator asked for by its text also accepts the tokens that the
    // lexer gives kinds of their own ("=" is kind 5), but never a quoted
    // string: a text that is "}" or ";" is a text wherever it stands.
    return kind == ZUN_TOKEN_PUNCTUATOR && text != nullptr && tokenLength_ > 0 && tokenKind_ != ZUN_TOKEN_STRING &&
           strncasecmp(text, token, static_cast<size_t>(tokenLength_)) == 0;
}

// ---- Token tests ----

int ZUN_fileFormat::MatchToken(int kind, const char* text) {
    // Unlike ExpectToken, a mismatch here is not reported and the token is not consumed.
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    const int status = FetchToken();
    if (status != 0) return status;
    if (!TokenMatches(kind, text)) return ZUN_SYNTAX_ERROR;
    ConsumeToken();
    return 0;
}

void ZUN_fileFormat::ComposeExpected(int kind, const char* text, char* out, int size) const {
    if (text != nullptr) {
        // A given text is quoted. Otherwise the kind's name is used, or an empty text for an
        // unnamed kind.
        std::snprintf(out, static_cast<size_t>(size), "'%s'", text);
    } else {
        const char* name = KindName(kind);
        std::snprintf(out, static_cast<size_t>(size), "%s", name == nullptr ? "" : name);
    }
}

int ZUN_fileFormat::ReportMessage() {
    ReportError(ZUN_SYNTAX_ERROR, message_);
    return ZUN_SYNTAX_ERROR;
}

int ZUN_fileFormat::ExpectToken(int kind, const char* text) {
    // message_ is cleared first, so it never holds an earlier failure's text.
    message_[0] = '\0';
    if (!lexer_) return network_->Logger().LogError(ZUN_SYNTAX_ERROR, "ERROR: Unable to parse file", nullptr);

    char expected[kExpectedSize];
    ComposeExpected(kind, text, expected, kExpectedSize);
    const bool namedKind = KindName(kind) != nullptr;

    // Example: expecting an integer at the end of the file gives "End of File : Expecting
    // Integer", and the early end is noted.
    if (FetchToken() != 0) {
        NoteEarlyEnd();
        if (namedKind)
            std::snprintf(message_, sizeof message_, "ERROR: End of File : Expecting %.*s", kExpectedSize, expected);
        else
            std::snprintf(message_, sizeof message_, "ERROR: Unexpected End of File");
        return ReportMessage();
    }
    // A match is consumed. The token stays current, so the caller can still read its text.
    if (TokenMatches(kind, text)) {
        ConsumeToken();
        return 0;
    }
    // Example: the token x where an integer is expected gives "'x' : Integer expected".
    if (namedKind)
        std::snprintf(message_, sizeof message_, "ERROR: '%.*s' : %.*s expected", kQuotedTokenSize, GetTokenText(),
                      kExpectedSize, expected);
    else
        std::snprintf(message_, sizeof message_, "ERROR: '%.*s' : Unexpected", kQuotedTokenSize, GetTokenText());
    return ReportMessage();
}

int ZUN_fileFormat::IsIdentifier() {
    // The Is* tests return 1 or 0 and never consume. The comma and parenthesis tests return 0 at
    // the end of the file, and the others return ZUN_NO_MORE_TOKENS.
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    return tokenKind_ == ZUN_TOKEN_IDENTIFIER ? 1 : 0;
}

int ZUN_fileFormat::IsString() {
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    return tokenKind_ == ZUN_TOKEN_STRING ? 1 : 0;
}

int ZUN_fileFormat::IsInteger() {
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    return tokenKind_ == ZUN_TOKEN_INTEGER ? 1 : 0;
}

int ZUN_fileFormat::IsNumber() {
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    return tokenKind_ == ZUN_TOKEN_INTEGER || tokenKind_ == ZUN_TOKEN_REAL ? 1 : 0;
}

int ZUN_fileFormat::IsComma() {
    if (FetchToken() != 0) return 0;
    return tokenKind_ == ZUN_TOKEN_PUNCTUATOR && IsCurrentToken(",") ? 1 : 0;
}

int ZUN_fileFormat::IsOpenParen() {
    if (FetchToken() != 0) return 0;
    return tokenKind_ == ZUN_TOKEN_PUNCTUATOR && IsCurrentToken("(") ? 1 : 0;
}

int ZUN_fileFormat::IsKeyword(const char* word) {
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    return IsCurrentToken(word) ? 1 : 0;
}

// words must end with a null entry, and a null list matches nothing.
int ZUN_fileFormat::IsOneOf(const char* const* words) {
    if (FetchToken() != 0) return ZUN_NO_MORE_TOKENS;
    if (words == nullptr) return 0;
    for (; *words != nullptr; ++words)
        if (IsCurrentToken(*words)) return 1;
    return 0;
}

// ---- Typed reads ----

int ZUN_fileFormat::ReadIdentifier(std::string& out) {
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    const int status = FetchToken();
    if (status != 0) return status;
    // A token of the wrong kind is neither reported nor consumed.
    if (tokenKind_ != ZUN_TOKEN_IDENTIFIER) return ZUN_SYNTAX_ERROR;
    out.assign(GetTokenText(), static_cast<size_t>(tokenLength_));
    ConsumeToken();
    return 0;
}

int ZUN_fileFormat::ExpectNetworkId(std::string& out) {
    const char* const placeholder = ZUN_networkIdOnRead::kPlaceholder;
    // The "_" and the identifier that follows are two tokens. They are accepted together only when
    // the identifier equals the placeholder without its first character, and then the whole
    // placeholder is returned.
    if (lexer_ && FetchToken() == 0 && tokenKind_ == ZUN_TOKEN_PUNCTUATOR && std::strcmp(GetTokenText(), "_") == 0) {
        ConsumeToken();
        if (FetchToken() == 0) {
            if (tokenKind_ == ZUN_TOKEN_IDENTIFIER && std::strcmp(GetTokenText(), placeholder + 1) == 0) {
                ConsumeToken();
                out = placeholder;
                return 0;
            }
            StepBackToken();  // the "_" is current again, and refused below
        }
    }
    // On success the identifier is consumed and its text is still current.
    const int status = ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    if (status == 0) out.assign(GetTokenText(), static_cast<size_t>(tokenLength_));
    return status;
}

int ZUN_fileFormat::ReadString(std::string& out) {
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    const int status = FetchToken();
    if (status != 0) return status;
    if (tokenKind_ != ZUN_TOKEN_STRING) return ZUN_SYNTAX_ERROR;
    out.assign(GetTokenText(), static_cast<size_t>(tokenLength_));
    ConsumeToken();
    return 0;
}

int ZUN_fileFormat::ReadInt(int& out) {
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    const int status = FetchToken();
    if (status != 0) return status;
    if (tokenKind_ != ZUN_TOKEN_INTEGER) return ZUN_SYNTAX_ERROR;
    ParseInteger(GetTokenText(), &out);  // trailing characters (an exponent) are tolerated
    ConsumeToken();
    return 0;
}

int ZUN_fileFormat::ReadReal(double& out) {
    if (!lexer_) return ZUN_OUT_OF_RANGE;
    const int status = FetchToken();
    if (status != 0) return status;
    // Integer tokens are accepted as reals.
    if (tokenKind_ != ZUN_TOKEN_REAL && tokenKind_ != ZUN_TOKEN_INTEGER) return ZUN_SYNTAX_ERROR;
    ParseReal(GetTokenText(), &out);
    ConsumeToken();
    return 0;
}

// ---- Skipping ----

int ZUN_fileFormat::LogFetchFailure(int status) {
    // The failing status is logged without text, after the early end is noted.
    NoteEarlyEnd();
    ReportError(status, nullptr);
    return status;
}

int ZUN_fileFormat::SkipStatement() {
    int status = FetchToken();
    if (status != 0) return LogFetchFailure(status);
    // Braces are counted so that a ";" inside a block does not end the statement. Example: "a { b
    // ; } ;" stops at the last ";".
    int depth = 0;
    for (;;) {
        if (tokenKind_ == ZUN_TOKEN_PUNCTUATOR) {
            if (IsCurrentToken("{")) {
                ++depth;
            } else if (IsCurrentToken("}")) {
                --depth;
            } else if (depth == 0 && IsCurrentToken(";")) {
                // The ending ";" is left current and is not consumed.
                return 0;
            }
        }
        ConsumeToken();
        status = FetchToken();
        if (status != 0) return LogFetchFailure(status);
    }
}

int ZUN_fileFormat::SkipSection() { return SkipStatement(); }

// ---- List readers ----

namespace {

// Reads the items of a comma-separated list between parentheses; item reads
// one item when the current token is of the list's kind (1), says it is not
// (0) or fails (negative). An item of another kind after a comma refuses the
// list, logged as ExpectToken logs it with the kind's name ("'x' : Real Number
// expected"), so that the statement holding the list is not dropped unseen.
template <typename ItemReader>
int ReadCommaList(ZUN_fileFormat& speaker, int itemKind, ItemReader&& item) {
    // An empty list "()" is accepted, because a first item returning 0 goes straight to the
    // closing parenthesis.
    int status = speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, "(");
    if (status != 0) return status;
    if (item() == 1) {
        while (speaker.IsComma() == 1) {
            // The comma is consumed before the next item is read.
            speaker.MatchToken(ZUN_TOKEN_PUNCTUATOR, ",");
            status = item();
            // Example: "(1, x)" read as integers logs "'x' : Integer expected".
            if (status == 0) {
                // The token is not of the item's kind, so the expectation fails and is logged.
                status = speaker.ExpectToken(itemKind, nullptr);
                return status != 0 ? status : ZUN_SYNTAX_ERROR;
            }
            // A negative item status stops the list.
            if (status < 0) return status;
        }
    }
    return speaker.ExpectToken(ZUN_TOKEN_PUNCTUATOR, ")");
}

}  // namespace

int ZUN_fileFormat::ReadIdList(ZUN_stringArray& out) {
    return ReadCommaList(*this, ZUN_TOKEN_IDENTIFIER, [&]() {
        if (IsIdentifier() != 1) return 0;
        std::string id;
        ReadIdentifier(id);
        out.Add(id.c_str());
        return 1;
    });
}

int ZUN_fileFormat::ReadStringList(ZUN_stringArray& out) {
    return ReadCommaList(*this, ZUN_TOKEN_STRING, [&]() {
        if (IsString() != 1) return 0;
        std::string text;
        ReadString(text);
        out.Add(text.c_str());
        return 1;
    });
}

int ZUN_fileFormat::ReadRealList(ZUN_doubleArray& out) {
    // Integer items are accepted and stored as reals.
    return ReadCommaList(*this, ZUN_TOKEN_REAL, [&]() {
        if (IsNumber() != 1) return 0;
        double value = 0.0;
        ReadReal(value);
        out.Add(value);
        return 1;
    });
}

int ZUN_fileFormat::ReadIntList(ZUN_intArray& out) {
    return ReadCommaList(*this, ZUN_TOKEN_INTEGER, [&]() {
        if (IsInteger() != 1) return 0;
        int value = 0;
        ReadInt(value);
        out.Add(value);
        return 1;
    });
}

// ---- Keyword readers ----

int ZUN_fileFormat::ReadKeywordValue(const char* keyword, int kind) {
    if (keyword == nullptr) return ZUN_OUT_OF_RANGE;
    // A missing lexer or a different token returns NOT_THIS_KEYWORD without consuming anything, so
    // the caller can try another keyword.
    if (!lexer_) return NOT_THIS_KEYWORD;
    if (FetchToken() != 0 || tokenKind_ != ZUN_TOKEN_IDENTIFIER) return NOT_THIS_KEYWORD;
    // The keyword is compared without regard to case, whatever exactCase_ says.
    if (static_cast<int>(std::strlen(keyword)) != tokenLength_ ||
        strncasecmp(GetTokenText(), keyword, static_cast<size_t>(tokenLength_)) != 0)
        return NOT_THIS_KEYWORD;
    ConsumeToken();
    const int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "=");
    if (status != 0) return status;
    // The value token is consumed here. ConsumeToken leaves tokenText_ unchanged, which is how the
    // callers still read the value's text.
    return ExpectToken(kind, nullptr);
}

int ZUN_fileFormat::ReadKeywordInt(const char* keyword, int& out) {
    const int status = ReadKeywordValue(keyword, ZUN_TOKEN_INTEGER);
    if (status != 0) return status;
    return ParseInteger(GetTokenText(), &out);
}

int ZUN_fileFormat::ReadKeywordBool(const char* keyword, int& out) {
    const int status = ReadKeywordValue(keyword, ZUN_TOKEN_IDENTIFIER);
    if (status != 0) return status;
    // Only TRUE and FALSE are accepted, compared under exactCase_.
    if (IsCurrentToken("TRUE")) {
        out = 1;
        return 0;
    }
    if (IsCurrentToken("FALSE")) {
        out = 0;
        return 0;
    }
    std::snprintf(message_, sizeof message_, "ERROR: (\"%.*s\") : int Expected", kQuotedTokenSize, GetTokenText());
    return ReportError(ZUN_SYNTAX_ERROR, message_);
}

// ---- Blocks ----

int ZUN_fileFormat::ReadBlockOpen(const char*) { return 0; }

// Only "}" closes a block. On a mismatch the logged error is returned.
int ZUN_fileFormat::ReadBlockClose() { return ExpectToken(ZUN_TOKEN_PUNCTUATOR, "}"); }

int ZUN_fileFormat::AtBlockEnd() {
    // Running out of tokens counts as the end of the block, so loops over a block stop at the end
    // of the file.
    if (FetchToken() != 0) return 1;
    // A quoted "}" is a text, such as a documentation title, not the end.
    return tokenKind_ != ZUN_TOKEN_STRING && IsCurrentToken("}") ? 1 : 0;
}

// ---- Error reporting ----

int ZUN_fileFormat::ReportError(int code, const char* text) {
    // A zero code logs nothing and returns 0, so callers can pass on any status.
    if (code == 0) return 0;
    if (!lexer_) return network_->Logger().LogError(code, text, nullptr);
    char prefix[48];
    // With a lexer open, each message is prefixed with the current line number.
    std::snprintf(prefix, sizeof prefix, "(line %d) : ", lexer_->LineNumber());
    return network_->Logger().LogError(code, text, prefix);
}

int ZUN_fileFormat::ReportErrorFormat(int code, const char* format, va_list arguments) {
    if (code == 0) return 0;
    if (!lexer_) return network_->Logger().LogFormatV(code, format, arguments);
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "(line %d) : ", lexer_->LineNumber());
    // The prefix is put before the format string itself, so the arguments still fill the format's
    // own fields. A null format logs only the prefix.
    const std::string prefixed = std::string(prefix) + (format == nullptr ? "" : format);
    return network_->Logger().LogFormatV(code, prefixed.c_str(), arguments);
}

int ZUN_fileFormat::ReportErrorf(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Returns the status that ReportErrorFormat returns.
    const int status = ReportErrorFormat(code, format, arguments);
    va_end(arguments);
    return status;
}
