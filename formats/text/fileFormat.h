// ZUN_fileFormat: the base of every network file format (a format speaker).
// A speaker is made for one network, asked once to read or write a file and
// then destroyed. It owns the output text file, holds the lexer while a file
// is read and keeps the current token; it gives every derived speaker the same
// token tests, typed reads, list and keyword writers, block writers and error
// reporters, all virtual so that a format can change its own punctuation.
// Statuses are 0 on success and negative on failure, with the speaker's own
// messages already logged to the network's log. The writers are defined in
// speakerBaseWriters.cpp.
#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/arrays.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/lexer.h"
#include "formats/text/networkIdOnRead.h"
#include "formats/text/textFile.h"

class ZUN_network;

// The identifiers a format writes besides node and outcome ids, which every
// text format writes.
struct ZUN_writtenIds {
    bool networkId = false;
    bool submodelIds = false;
    bool networkPropertyNames = false;
    bool nodePropertyNames = false;
    // The definition types whose outcome ids the format writes; null for
    // every type.
    bool (*outcomeIdsOf)(int definitionType) = nullptr;
};

class ZUN_fileFormat {
public:
    // The current token is not the keyword a field reader tried (outside the
    // error-code table); readers then try their next field.
    static constexpr int NOT_THIS_KEYWORD = ZUN_NOT_THIS_KEYWORD;
    // Texts handed to a writer are cut to this many characters.
    static constexpr int kMaxTextLength = 10210;
    static constexpr int kMessageBufferSize = 1085;
    // Every writer asks the text file for this mode: each new line begins at
    // the current indentation.
    static constexpr int kWriteMode = ZUN_textFile::kIndentedLines;

    // The speaker reads into or writes from network, which it does not own.
    explicit ZUN_fileFormat(ZUN_network& network);
    ZUN_fileFormat(const ZUN_fileFormat&) = delete;
    ZUN_fileFormat& operator=(const ZUN_fileFormat&) = delete;

    // ---- Virtual operations, in slot order. ----
    // Closes the output file (a write not finished leaves its file as it
    // was) and deletes the lexer.
    virtual ~ZUN_fileFormat();
    virtual int ReadFile(const char* fileName) = 0;
    virtual int WriteFile(const char* fileName) = 0;
    // True lets the network accept duplicate node ids while this speaker reads.
    virtual bool AllowsDuplicateIds() const;
    // True lets the network skip the cycle test of new arcs while this speaker reads.
    virtual bool SkipsCycleCheck() const;
    // An opaque extension handler for the format; ignored unless a speaker uses one.
    virtual void SetExtension(void* handler);

    // Passes over a statement up to its final ";" at brace depth 0, which is
    // left current; a failure to fetch is logged and returned.
    virtual int SkipStatement();
    virtual int SkipSection();
    // "(" items separated by "," ")"; an empty pair of parentheses is accepted.
    virtual int ReadIdList(ZUN_stringArray& out);
    virtual int ReadStringList(ZUN_stringArray& out);
    virtual int ReadRealList(ZUN_doubleArray& out);
    virtual int ReadIntList(ZUN_intArray& out);
    virtual int WriteIdList(const ZUN_stringArray& list, int flag);
    virtual int WriteStringList(const ZUN_stringArray& list, int flag);
    virtual int WriteRealList(const ZUN_doubleArray& list, int flag);
    virtual int WriteIntList(const ZUN_intArray& list, int flag);
    // keyword "=" and one token of the kind, which stays readable as the
    // current-token text; NOT_THIS_KEYWORD (nothing consumed) when the current
    // token is not the keyword.
    virtual int ReadKeywordValue(const char* keyword, int kind);
    virtual int ReadKeywordInt(const char* keyword, int& out);
    virtual int ReadKeywordBool(const char* keyword, int& out);
    virtual int WriteKeywordValue(const char* name, const char* value, int quoted, int escape);
    virtual int WriteKeywordInt(const char* name, int value);
    virtual int WriteKeywordBool(const char* name, int value);
    virtual int WriteKeywordString(const char* name, const char* value);
    virtual int ReadBlockOpen(const char* keyword);
    virtual int ReadBlockClose();
    virtual int WriteBlockOpen(const char* keyword);
    virtual int WriteBlockClose();
    // 1 when no further token can be had or the current token is the
    // punctuator "}" (a quoted "}" is a text).
    virtual int AtBlockEnd();
    // Logs the text with the prefix "(line N) : " while a lexer exists; returns code.
    virtual int ReportError(int code, const char* text);
    virtual int ReportErrorFormat(int code, const char* format, va_list arguments);
    virtual int WriteKeywordIdList(const char* name, const ZUN_stringArray& list, int flag);
    virtual int WriteKeywordStringList(const char* name, const ZUN_stringArray& list, int flag);
    virtual int WriteKeywordRealList(const char* name, const ZUN_doubleArray& list, int flag);
    virtual int WriteKeywordIntList(const char* name, const ZUN_intArray& list, int flag);
    virtual int BeginContinuation();
    virtual int EndContinuation();

    // ---- Token tests and typed reads. ----
    // The current token matches kind (and text, case-insensitively; a kind-8
    // request with a text also accepts a token of another kind equal to the
    // text's first token-length characters, unless it is a quoted string):
    // consumed, 0. Otherwise ZUN_SYNTAX_ERROR
    // without a message, a lexer status unchanged, ZUN_OUT_OF_RANGE with no lexer.
    int MatchToken(int kind, const char* text);
    // The same test, every failure reported and returned as ZUN_SYNTAX_ERROR.
    int ExpectToken(int kind, const char* text);
    int ReadIdentifier(std::string& out);
    // The network's id where a file gives it: an identifier, or the placeholder
    // ZUN_networkIdOnRead::kPlaceholder that the writers write for a network
    // without a valid id (the lexer reads it as the punctuator "_" and the
    // identifier "Unnamed_Network_"). 0 with the id in out; otherwise as
    // ExpectToken of an identifier, reported.
    int ExpectNetworkId(std::string& out);
    int ReadString(std::string& out);
    int ReadInt(int& out);
    int ReadReal(double& out);
    // 1 / 0, ZUN_NO_MORE_TOKENS when no token can be had.
    int IsIdentifier();
    int IsString();
    int IsInteger();
    int IsNumber();
    int IsComma();
    int IsOpenParen();
    int IsKeyword(const char* word);
    // words is a null-terminated list.
    int IsOneOf(const char* const* words);
    // Compares the current token's text without fetching.
    bool IsCurrentToken(const char* word) const;

    // ---- Text writers. ----
    int WriteString(const char* text, int escape);
    int WriteEscapedString(const char* text, int escape);
    // Escapes text into out (which must hold twice the cut text and a NUL).
    static void EscapeText(const char* text, char* out);
    int SetLineWidth(int width);

    // Variadic form of ReportErrorFormat.
    int ReportErrorf(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    ZUN_network& Network() const { return *network_; }
    // The network's id while the speaker reads: set aside and given by the
    // network's reads, kept by the readers from the file.
    ZUN_networkIdOnRead& NetworkIdOnRead() { return networkId_; }
    const ZUN_networkIdOnRead& NetworkIdOnRead() const { return networkId_; }
    const char* GetMessage() const { return message_; }
    // The current token as last fetched.
    int GetTokenKind() const { return tokenKind_; }
    const char* GetTokenText() const { return tokenText_ == nullptr ? "" : tokenText_; }
    int GetTokenLength() const { return tokenLength_; }

protected:
    // Makes the lexer of a read (mode 1 to 4) and opens the file through it;
    // the lexer's status (open failures logged by it).
    int OpenLexer(int mode, const char* fileName);
    void CloseLexer();
    // Asks the lexer for the current token without consuming it.
    int FetchToken();
    void ConsumeToken();
    // Passes over tokens up to and including the "}" that closes the next
    // braced group (a "}" met before any "{" closes it too); true when the
    // group closed, false when no further token could be had.
    bool SkipBracedGroup();
    // True once the input ran out (or stopped at a character the lexer
    // refuses) where the read still needed a token: a failed ExpectToken
    // fetch, a statement or braced group skipped to the end. Each such point
    // has logged a message with its line.
    bool EndedEarly() const { return endedEarly_; }
    void NoteEarlyEnd() { endedEarly_ = true; }
    // The status a read ends with: status when it is a failure, else
    // ZUN_SYNTAX_ERROR when the read ended early, else 0.
    int ReadStatus(int status) const { return status != 0 ? status : endedEarly_ ? ZUN_SYNTAX_ERROR : 0; }
    // Gives the token before the current one back (the lexer's StepBack); ZUN_OUT_OF_RANGE
    // with no lexer or at the oldest token kept.
    int StepBackToken();
    ZUN_textFile& Output() { return output_; }
    // Logs, once per read and text, the text written in the file that was not
    // a valid identifier, what it was (as "'written' : what 'id'") and the id
    // the reader made of it.
    void NoteRepairedId(const char* what, const std::string& written, const char* id);
    // The same for a written text that was not UTF-8 only.
    void NoteNonUtf8Id(const char* what, const char* written, const char* id);
    // 0 when no node holds a multi-attribute utility definition, which the
    // format cannot hold; otherwise ZUN_OUT_OF_RANGE, logged as
    // "ERROR: This Network cannot be saved in <formatName> format".
    int RefuseMauNodes(const char* formatName);
    // ZUN_OUT_OF_RANGE, logged with the id's holder and length, when an id
    // the format writes (node ids, the outcome ids `written` names, and the
    // other ids of `written`) is
    // longer than kMaxTextLength, where the writers cut a text (and a reader
    // keeps little more of a token); else 0.
    int RefuseIdsTooLongToRead(const ZUN_writtenIds& written);
    // Refuses ids too long to read back (RefuseIdsTooLongToRead) before
    // anything is opened; then opens the output at fileName with the
    // indentation width, writes it by write and finishes the file. A write
    // stopped part way closes the output, which leaves the file as it was.
    // The refusal's, open's or write's status.
    int WriteOutputFile(const char* fileName, int indentWidth, const ZUN_writtenIds& written,
                        const std::function<int()>& write);
    // The text for a format that writes it between double quotes without
    // escaping, changed so that it reads back whole: there a double quote
    // would end the text, a backslash begin an escape and a line end drop the
    // rest of its line, so each double quote becomes an apostrophe, each
    // backslash a slash and each carriage return or newline a blank. A text so changed is noted
    // on the network's log with ZUN_ILLEGAL_IDENTIFIER (-30) as
    // "'text' : <what> written as '<written>'"; the network keeps the text.
    std::string UnescapedQuotedText(const char* text, const std::string& what);
    // A keyword's name at the indentation, never broken: to the reader it is
    // one identifier.
    void WriteKeywordName(const char* name);
    // WriteKeywordValue all on one line, never broken: name " = ", the value
    // (between double quotes when quoted, escaped when asked), ";\n". For a
    // format that reads a statement from one line. Nothing for a null name or value.
    int WriteKeywordValueOnOneLine(const char* name, const char* value, int quoted, int escape);
    // The block opening of the formats that write "keyword = {": nothing
    // for a null keyword; else the keyword at the indentation, " = " and a
    // line end, one level in, "{" and a line end, one more level in. 0.
    int WriteEqualsBlockOpen(const char* keyword);
    // The continuation of the formats that mark continued lines with a
    // backslash: on, the output's line prefix becomes "\ "; off, it becomes
    // empty. 0.
    int SetBackslashContinuation(bool on);
    // Keyword and punctuator comparisons by case (the default) or ignoring it.
    void SetExactCase(bool exact) { exactCase_ = exact ? 1 : 0; }
    // Token text against word by the case flag.
    bool EqualsByCase(const char* tokenText, const char* word) const;

private:
    // kind asked for against the fetched token, as MatchToken compares.
    bool TokenMatches(int kind, const char* text) const;
    void ComposeExpected(int kind, const char* text, char* out, int size) const;
    int ReportMessage();
    int LogFetchFailure(int status);
    // An identifier token holding bytes that are not UTF-8 is handed out with
    // each such byte turned into '_', so that declarations and references of
    // the id agree.
    void RepairIdentifierToken();

    ZUN_textFile output_;
    ZUN_network* network_;
    ZUN_networkIdOnRead networkId_;
    std::unique_ptr<ZUN_lexer> lexer_;
    int tokenKind_ = ZUN_TOKEN_UNRECOGNISED;
    const char* tokenText_ = nullptr;
    int tokenLength_ = 0;
    char message_[kMessageBufferSize] = {};
    unsigned char exactCase_ = 1;
    bool endedEarly_ = false;
    std::string repairedToken_;
    std::set<std::string> notedIds_;
};
