/*
 * Reads networks from the KI diagnostic text format; writing is refused. ReadFile expects a
 * "diagnostic network" head with a quoted name, then three sections in order. The kb section sets
 * the network's comment, and its other values are read and dropped. The nodes section creates a
 * CPT or noisy-MAX node per entry, with its states, fault marks and diagnostic role. The network
 * section gives each named node its parents and its probability table or noisy-MAX function. A
 * failed entry is reported and passed over, so reading goes on with the next one, and at the end
 * tables are rounded to five decimals and names trimmed, also after a failure.
 */
#include "formats/text/kiSpeaker.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/identifiers.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/ciDef.h"
#include "defs/discDef.h"
#include "defs/noisyMax.h"
#include "formats/text/tableFill.h"
#include "formats/text/tableLimit.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Short names for the lexer's token kinds, passed to ExpectToken, MatchToken and the keyword
// readers.
constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kIdentifier = ZUN_TOKEN_IDENTIFIER;
constexpr int kString = ZUN_TOKEN_STRING;
constexpr int kInteger = ZUN_TOKEN_INTEGER;

// kb keywords taking a quoted string after ":"; only NOTES is kept. Each word list ends with
// nullptr, which IsIn relies on to stop.
const char* const kKbStrings[] = {"NOTES", "FIRSTSTATENAME", "SECONDSTATENAME", "EXEPATH", "NODEDATATYPE",
                                  "STATEDATATYPE", nullptr};
// kb keywords taking one integer after ":"; the value is read and dropped.
const char* const kKbIntegers[] = {"PRECISION", "STATENAMETYPE", "NODETYPE",      "ADDNODE",        "ASKNODE",
                                   "ASKSTATE",  "SHOWDEBUGINFO", "INCLUDENASTATES", nullptr};
// ReadNodeField consults this list only after every handled word failed to match, to log "Unknown
// Node Field" rather than "Unknown Node Statement".
const char* const kNodeFieldWords[] = {
    "NAME",       "CLASS",    "CLASSTYPE",  "TYPE",         "POSITION",  "COST",       "CATEGORY",
    "SIZE",       "FONT",     "FONTSIZE",   "QUESTION",     "FINISHEDFLAG", "DEFINITION", "OBSERVABLE",
    "MANDATORY",  "HYPOTHESIS", "ENTEREDNAME", "ORDER",      "ENTRYTYPE", "SHORTNAME",  "LONGNAME",
    "MANDATORYVALUE", "APPNAME", "ABBREVIATION", "RECOMMENDABLE", "INCLUDEDEBUGINFO", nullptr};
// Words that may open a definition statement; ReadDefinitionStatement refuses any other first
// token before choosing. "(" is here though it is a punctuator.
const char* const kDefinitionWords[] = {"PROB", "PARTITIONS", "NASPEC", "FUNCTION", "LEAK", "AUTOCALCROW", "(",
                                        nullptr};

// Compares case-insensitively, so "prob", "Prob" and "PROB" all match "PROB".
bool Is(const char* text, const char* word) { return strcasecmp(text, word) == 0; }

// Walks a nullptr-terminated list; an empty list gives false.
bool IsIn(const char* text, const char* const* words) {
    for (; *words != nullptr; ++words)
        if (Is(text, *words)) return true;
    return false;
}

// Rounded to 5 decimals: (int)(v * 100000 + 0.5) * 0.00001, the cut kept within int.
double RoundedToFiveDecimals(double value) {
    // Example: 0.123456 gives 12345.6 + 0.5 = 12346.1, cut to 12346, so 0.12346. The cast
    // truncates toward zero: -0.123456 gives -12345.1, so -0.12345.
    const double scaled = value * 100000.0 + 0.5;
    // A value whose scaled form falls outside int, such as 30000 (3e9), comes back unchanged, and
    // so does NaN, which fails both comparisons; the cast below only sees values it can hold.
    if (!(scaled > INT32_MIN && scaled < INT32_MAX)) return value;
    return static_cast<int>(scaled) * 0.00001;
}

// Strips blanks only: "  a b  " gives "a b", a text of blanks only gives "", and tabs stay.
std::string Trimmed(const char* text) {
    std::string s = text;
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

ZUN_kiSpeaker::ZUN_kiSpeaker(ZUN_network& network) : ZUN_fileFormat(network) { SetExactCase(false); }

ZUN_kiSpeaker::~ZUN_kiSpeaker() = default;

// Always fails with ZUN_OUT_OF_RANGE logged; nothing is opened or written.
int ZUN_kiSpeaker::WriteFile(const char*) {
    return Network().Logger().LogError(ZUN_OUT_OF_RANGE, "Writing to KI file format not supported.", nullptr);
}

// Reads keyword ":" value, where the value must be a token of the given kind; the keyword matches
// regardless of case. When the current token is not that keyword, nothing is consumed and
// NOT_THIS_KEYWORD comes back, so callers can try other words. On success callers take the value
// from GetTokenText.
int ZUN_kiSpeaker::ReadKeywordValue(const char* keyword, int kind) {
    if (keyword == nullptr) return ZUN_OUT_OF_RANGE;
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || !Is(GetTokenText(), keyword)) return NOT_THIS_KEYWORD;
    ConsumeToken();
    const int status = ExpectToken(kPunctuator, ":");
    if (status != 0) return status;
    return ExpectToken(kind, nullptr);
}

// As ReadKeywordValue, but the value must be an integer and is stored in out; any other token
// gives ZUN_SYNTAX_ERROR.
int ZUN_kiSpeaker::ReadKeywordInt(const char* keyword, int& out) {
    if (keyword == nullptr) return ZUN_OUT_OF_RANGE;
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || !Is(GetTokenText(), keyword)) return NOT_THIS_KEYWORD;
    ConsumeToken();
    const int status = ExpectToken(kPunctuator, ":");
    if (status != 0) return status;
    if (IsInteger() != 1) return ZUN_SYNTAX_ERROR;
    return ReadInt(out);
}

// Reads keyword "=" "{"; a null keyword reads nothing and counts as success.
int ZUN_kiSpeaker::ReadBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    if (MatchToken(kIdentifier, keyword) != 0) return NOT_THIS_KEYWORD;
    const int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    return ExpectToken(kPunctuator, "{");
}

int ZUN_kiSpeaker::WriteBlockOpen(const char* keyword) { return WriteEqualsBlockOpen(keyword); }

int ZUN_kiSpeaker::BeginContinuation() { return SetBackslashContinuation(true); }

int ZUN_kiSpeaker::EndContinuation() { return SetBackslashContinuation(false); }

// ---- Reading ----

int ZUN_kiSpeaker::ReadFile(const char* fileName) {
    // A failed open still closes the lexer before its status is returned.
    const int opened = OpenLexer(ZUN_LEXER_MODE_TEXT, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // The byte count bounds the state counts ReadTypeField accepts.
    fileBytes_ = InputLength(fileName);
    // A file that does not begin with the diagnostic network's head holds no network.
    int status = ExpectToken(kIdentifier, "diagnostic");
    // Each later step runs only while the earlier ones succeeded: a bad head, or a section whose
    // opening fails, ends reading there.
    if (status == 0) {
        status = ExpectToken(kIdentifier, "network");
        if (status == 0) status = ExpectToken(kString, nullptr);
        if (status == 0) {
            Network().Header().SetName(GetTokenText());
            NetworkIdOnRead().KeepOrUnnamed(GetTokenText());
        }
        if (status == 0) status = ReadSection("kb", &ZUN_kiSpeaker::ReadKbStatement, false);
        if (status == 0) status = ReadSection("nodes", &ZUN_kiSpeaker::ReadNodeEntry, false);
        if (status == 0) status = ReadSection("network", &ZUN_kiSpeaker::ReadDefinitionEntry, true);
    }
    // Runs whatever the status, so what was read before a failure is rounded and trimmed too.
    RoundTablesAndTrimNames();
    status = ReadStatus(status);
    CloseLexer();
    return status;
}

void ZUN_kiSpeaker::SkipGroup() {
    // A skipped group may be followed by a ";", consumed when present.
    if (SkipBracedGroup()) MatchToken(kPunctuator, ";");
}

// Reads "{" statements "}" where each statement ends with ";". A failed statement is passed over
// up to its ";". When a statement is not followed by ";", its leftover tokens are passed over up
// to and including the next ";". The loop ends at the block end or when no ";" can be found, and
// the "}" is then required.
template <typename Statement>
int ZUN_kiSpeaker::ReadBraced(Statement&& statement) {
    int status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    while (AtBlockEnd() == 0) {
        if (statement() != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    return ExpectToken(kPunctuator, "}");
}

// Reads keyword "{" entries "}" with an optional ";" after it. Once the opening is read the
// section returns 0, whatever its entries or closing did, so ReadFile goes on to the next section.
int ZUN_kiSpeaker::ReadSection(const char* keyword, StatementReader entry, bool skipGroups) {
    int status = ExpectToken(kIdentifier, keyword);
    if (status == 0) status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    if (!skipGroups) {
        // Entries each ended by ";"; a failed one is skipped to its ";".
        while (AtBlockEnd() == 0) {
            if ((this->*entry)() != 0 && SkipStatement() != 0) break;
            if (MatchToken(kPunctuator, ";") != 0) {
                if (SkipStatement() != 0) break;
                ConsumeToken();
            }
        }
    } else {
        // Entries each a braced group; a failed one is skipped to the end of its group.
        while (AtBlockEnd() == 0) {
            // Entries of the network section hold braces, so a failed one is passed over by its
            // whole group, not only up to its first ";".
            if ((this->*entry)() != 0) SkipGroup();
            MatchToken(kPunctuator, ";");
        }
    }
    if (ExpectToken(kPunctuator, "}") == 0) MatchToken(kPunctuator, ";");
    return 0;
}

// A name may be quoted or a bare identifier; either form gives the node's id, both in declarations
// and in parent lists.
int ZUN_kiSpeaker::ReadName(std::string& out) {
    if (IsString() == 1) {
        // A quoted name is repaired as identifier tokens are, so that its
        // declaration and the references to it still agree.
        const int status = ReadString(out);
        const std::string written = out;
        if (status == 0 && ReplaceNonUtf8Bytes(out))
            NoteRepairedId("Identifier not UTF-8, read as", written, out.c_str());
        return status;
    }
    const int status = ExpectToken(kIdentifier, nullptr);
    if (status == 0) out = GetTokenText();
    return status;
}

// ---- kb ----

int ZUN_kiSpeaker::ReadKbStatement() {
    // Only an identifier opens a kb statement; anything else fails, and ReadSection passes over it
    // up to its ";".
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier) return ZUN_SYNTAX_ERROR;
    const std::string word = GetTokenText();
    if (IsIn(word.c_str(), kKbStrings)) {
        const int status = ReadKeywordValue(word.c_str(), kString);
        // The notes are the network's comment; the other values are not kept.
        if (status == 0 && Is(word.c_str(), "NOTES")) return ReportError(Network().Header().SetComment(GetTokenText()), nullptr);
        return status;
    }
    if (IsIn(word.c_str(), kKbIntegers)) return ReadKeywordValue(word.c_str(), kInteger);
    // VERSION and DISPLAYSIZE take any number of integers after ":", all dropped; the ";" is left
    // for ReadSection.
    if (Is(word.c_str(), "VERSION") || Is(word.c_str(), "DISPLAYSIZE")) {
        ConsumeToken();
        const int status = ExpectToken(kPunctuator, ":");
        if (status != 0) return status;
        int value = 0;
        while (IsInteger() == 1) ReadInt(value);
        return 0;
    }
    // NODEFONTSPEC is passed over up to its ";", whatever its form.
    if (Is(word.c_str(), "NODEFONTSPEC")) return SkipStatement();
    return ZUN_SYNTAX_ERROR;  // not a kb statement: skipped without a message
}

// ---- nodes ----

int ZUN_kiSpeaker::ReadNodeEntry() {
    // An entry starts with "standard", made a CPT, or "ci", made a noisy-MAX node; other words
    // fail here.
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier ||
        (!IsCurrentToken("standard") && !IsCurrentToken("ci")))
        return ZUN_SYNTAX_ERROR;  // skipped to its ";"
    const int type = IsCurrentToken("ci") ? ZUN_NOISY_MAX : ZUN_CPT;
    ConsumeToken();
    std::string id;
    int status = ReadName(id);
    if (status != 0) return status;
    // An id of the file follows the identifier rule: one that fails it gets a
    // made-up id, and so does one beginning with '@', which AddNode would
    // take unchecked as the engine's own.
    const int handle = Network().AddNode(type, id[0] == '@' ? nullptr : id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Create Node (\"%s\")", id.c_str());
    // -1 marks a flag the node's fields did not give, and SetDiagnosticRole treats it like 0. The
    // flags are members, so they are reset for each entry.
    observable_ = mandatory_ = recommendable_ = -1;
    status = ReadBraced([this, handle] { return ReadNodeField(*Network().GetNode(handle)); });
    // Applied even when the fields failed, so each created node gets a role from what was read.
    SetDiagnosticRole(*Network().GetNode(handle));
    return status;
}

int ZUN_kiSpeaker::ReadNodeField(ZUN_node& node) {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
    const std::string word = GetTokenText();
    const char* w = word.c_str();
    ZUN_nodeDef& definition = *node.GetDefinition();
    int status = 0;
    int value = 0;
    // Text fields: NAME, QUESTION, DEFINITION, SHORTNAME and LONGNAME are stored; CATEGORY and
    // ENTEREDNAME are read and dropped.
    if (Is(w, "NAME") || Is(w, "QUESTION") || Is(w, "DEFINITION") || Is(w, "SHORTNAME") || Is(w, "LONGNAME") ||
        Is(w, "CATEGORY") || Is(w, "ENTEREDNAME")) {
        status = ReadKeywordValue(w, kString);
        if (status != 0) return status;
        if (Is(w, "NAME")) return node.Header().SetName(GetTokenText());
        if (Is(w, "QUESTION")) return node.SetQuestion(GetTokenText());
        if (Is(w, "DEFINITION")) return node.Header().SetComment(GetTokenText());
        if (Is(w, "SHORTNAME")) return node.Header().Properties().SetProperty("KI_SHORTNAME", GetTokenText());
        if (Is(w, "LONGNAME")) return node.Header().Properties().SetProperty("KI_LONGNAME", GetTokenText());
        return 0;
    }
    // Any CLASSTYPE value turns a CPT node into a noisy-MAX one; a node already noisy-MAX is left
    // as it is.
    if (Is(w, "CLASSTYPE")) {
        status = ReadKeywordValue(w, kIdentifier);
        if (status != 0 || definition.GetType() == ZUN_NOISY_MAX) return status;
        return ReportError(node.ChangeType(ZUN_NOISY_MAX), nullptr);
    }
    // Read and dropped.
    if (Is(w, "CLASS") || Is(w, "FONT") || Is(w, "FONTSIZE") || Is(w, "ORDER") || Is(w, "ENTRYTYPE"))
        return ReadKeywordValue(w, kIdentifier);
    // HYPOTHESIS and FINISHEDFLAG are read and dropped; the two others feed SetDiagnosticRole.
    if (Is(w, "OBSERVABLE") || Is(w, "MANDATORY") || Is(w, "HYPOTHESIS") || Is(w, "FINISHEDFLAG")) {
        status = ReadKeywordBool(w, value);
        if (status != 0) return status;
        if (Is(w, "OBSERVABLE")) observable_ = value;
        if (Is(w, "MANDATORY")) mandatory_ = value;
        return 0;
    }
    // The default outcome is set only when the node has two or more outcomes at this point, so
    // where mandatoryValue stands relative to the type field decides whether it has an effect.
    if (Is(w, "mandatoryValue") || Is(w, "RECOMMENDABLE") || Is(w, "INCLUDEDEBUGINFO")) {
        status = ReadKeywordInt(w, value);
        if (status != 0) return status;
        if (Is(w, "RECOMMENDABLE")) recommendable_ = value;
        if (Is(w, "mandatoryValue") && definition.GetNumberOfOutcomes() >= 2)
            return ReportError(static_cast<ZUN_discDef&>(definition).SetDefaultOutcome(value), nullptr);
        return 0;
    }
    // One real cost, stored as a one-element list.
    if (Is(w, "cost")) {
        ConsumeToken();
        status = ExpectToken(kPunctuator, ":");
        if (status != 0) return status;
        double cost = 0.0;
        if (IsNumber() != 1) return ExpectToken(ZUN_TOKEN_REAL, nullptr);
        ReadReal(cost);
        return ReportError(node.SetCost(std::vector<double>{cost}), nullptr);
    }
    // Reads "position = 3D list" or "size : list". The first two integers become the centre or the
    // width and height, and further ones are ignored; fewer than two give ZUN_OUT_OF_RANGE.
    // Example: a position list holding 120 and 80 sets centerX 120 and centerY 80.
    if (Is(w, "position") || Is(w, "size")) {
        const bool position = Is(w, "position");
        ConsumeToken();
        status = ExpectToken(kPunctuator, position ? "=" : ":");
        if (status == 0 && position) status = ExpectToken(kInteger, nullptr);  // the "3" of "3D"
        if (status == 0 && position) status = ExpectToken(kIdentifier, nullptr);
        if (status != 0) return status;
        ZUN_intArray pair;
        status = ReadIntList(pair);
        if (status != 0) return status;
        if (pair.GetSize() < 2) return ReportError(ZUN_OUT_OF_RANGE, nullptr);
        ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
        (position ? screen.centerX : screen.width) = pair[0];
        (position ? screen.centerY : screen.height) = pair[1];
        return 0;
    }
    if (Is(w, "type")) return ReadTypeField(node);
    if (IsIn(w, kNodeFieldWords))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Field", w);
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", w);
}

// Reads "type : discrete [count] = 3D { state entries }", with entries split by ";" or ",". The
// outcome index counts entries from 0. Entries past the count are still read, but ReadStateField
// keeps nothing for them.
int ZUN_kiSpeaker::ReadTypeField(ZUN_node& node) {
    ConsumeToken();  // type
    int status = ExpectToken(kPunctuator, ":");
    if (status == 0) status = ExpectToken(kIdentifier, "discrete");
    if (status == 0) status = ExpectToken(kPunctuator, "[");
    if (status != 0) return status;
    int count = 0;
    if (IsInteger() != 1) return ExpectToken(kInteger, nullptr);
    ReadInt(count);
    status = ExpectToken(kPunctuator, "]");
    if (status == 0) status = ExpectToken(kPunctuator, "=");
    if (status == 0) status = ExpectToken(kInteger, nullptr);     // the "3" of "3D"
    if (status == 0) status = ExpectToken(kIdentifier, nullptr);  // its "D"
    if (status != 0) return status;
    // The count is declared ahead of the state entries: one larger than the
    // file, or than the table may hold, is refused before any state is made.
    if (count > fileBytes_)
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Too many states for a file of %lld bytes", count,
                            static_cast<long long>(fileBytes_));
    // After the byte check, which a 500-byte file declaring 1000 states fails, OutcomesFit refuses
    // counts that would push the node's table past kTableEntryLimit; neither refusal makes any
    // outcome.
    if (!OutcomesFit(Network(), node.GetHandle(), count))
        return ReportErrorf(ZUN_OUT_OF_MEMORY,
                            "ERROR: '%d' : Too many states for node [%s]: its table would exceed %lld entries", count,
                            node.GetId(), static_cast<long long>(kTableEntryLimit));
    // A refused count is logged, but reading goes on with the state entries.
    const int set = node.GetDefinition()->SetNumberOfOutcomes(count);
    if (set != 0) ReportError(set, "Wrong number of outcomes");
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    for (int outcome = 0; AtBlockEnd() == 0; ++outcome) {
        status = ReadStateEntry(node, outcome);
        if (status != 0) return status;
        if (MatchToken(kPunctuator, ";") != 0) MatchToken(kPunctuator, ",");
    }
    return ExpectToken(kPunctuator, "}");
}

// A state entry is a kind word, a second identifier that is dropped, then braced fields. Any kind
// word other than "standard" marks the outcome as a fault, when that outcome exists.
int ZUN_kiSpeaker::ReadStateEntry(ZUN_node& node, int outcome) {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier) return ExpectToken(kIdentifier, nullptr);
    const bool fault = !IsCurrentToken("standard");
    ConsumeToken();
    int status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    ZUN_nodeDef& definition = *node.GetDefinition();
    const bool known = outcome < definition.GetNumberOfOutcomes();
    if (fault && known) static_cast<ZUN_discDef&>(definition).SetFaultOutcome(outcome, true);
    return ReadBraced([&] { return ReadStateField(node, outcome, fault); });
}

// GROUP is dropped. Of the text fields, NAME renames the outcome, ABBREVIATION labels fault
// outcomes only and DEFINITION sets the outcome's fix; APPNAME, LONGNAME, SHORTNAME and CATEGORY
// are dropped.
int ZUN_kiSpeaker::ReadStateField(ZUN_node& node, int outcome, bool fault) {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown State Field", GetTokenText());
    const std::string word = GetTokenText();
    const char* w = word.c_str();
    if (Is(w, "GROUP")) return ReadKeywordValue(w, kIdentifier);
    if (!Is(w, "NAME") && !Is(w, "ABBREVIATION") && !Is(w, "DEFINITION") && !Is(w, "APPNAME") &&
        !Is(w, "LONGNAME") && !Is(w, "SHORTNAME") && !Is(w, "CATEGORY"))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown State Field", w);
    const int status = ReadKeywordValue(w, kString);
    if (status != 0) return status;
    ZUN_nodeDef& definition = *node.GetDefinition();
    // Fields of entries past the declared count are read and kept nowhere.
    if (outcome >= definition.GetNumberOfOutcomes()) return 0;
    auto& discrete = static_cast<ZUN_discDef&>(definition);
    const std::string text = GetTokenText();
    if (Is(w, "NAME")) {
        char id[ZUN_idArray::kNumberedIdCapacity];
        // The name becomes an id through MakeNumberedId with -1; a rename the definition refuses
        // is logged under the file's text.
        ZUN_idArray::MakeNumberedId(text.c_str(), -1, id);
        const int renamed = definition.RenameOutcome(outcome, id);
        if (renamed != 0) return ReportErrorf(renamed, "ERROR: '%s' : Invalid state name", text.c_str());
        return 0;
    }
    if (Is(w, "ABBREVIATION")) {
        // Only a fault outcome's label is set, and a refused one is reported as not unique.
        if (fault && discrete.SetOutcomeLabel(outcome, text.c_str()) != 0)
            return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Fault label is not unique.", text.c_str());
        return 0;
    }
    if (Is(w, "DEFINITION")) return ReportError(discrete.SetOutcomeFix(outcome, text.c_str()), nullptr);
    return 0;
}

// The role is 2 by default, 0 when any outcome is a fault, and 1 when OBSERVABLE or MANDATORY was
// 1, which wins over the fault case. Ranked needs RECOMMENDABLE 1, and for a role-1 node also
// MANDATORY not 1. Example: observable 1 with recommendable 1 gives role 1, ranked 1; adding
// mandatory 1 gives role 1, ranked 0. Mandatory is always cleared.
void ZUN_kiSpeaker::SetDiagnosticRole(ZUN_node& node) {
    const ZUN_nodeDef& definition = *node.GetDefinition();
    int role = 2;
    const int n = definition.GetNumberOfOutcomes();
    for (int i = 0; i < n; ++i)
        if (static_cast<const ZUN_discDef&>(definition).IsFaultOutcome(i)) role = 0;
    bool ranked = recommendable_ == 1;
    if (observable_ == 1 || mandatory_ == 1) {
        role = 1;
        ranked = recommendable_ == 1 && mandatory_ != 1;
    }
    node.SetDiagType(role);
    node.SetRanked(ranked ? 1 : 0);
    node.SetMandatory(0);
}

// ---- network ----

int ZUN_kiSpeaker::ReadDefinitionEntry() {
    // Entries open with "standard" or "ci" as in the nodes section, and the word is not checked
    // against the node's type. Any other token yields ExpectToken's error for "standard".
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier ||
        (!IsCurrentToken("standard") && !IsCurrentToken("ci")))
        return ExpectToken(kIdentifier, "standard");
    ConsumeToken();
    std::string id;
    int status = ReadName(id);
    if (status != 0) return status;
    ZUN_network& network = Network();
    // The node must have been declared in the nodes section; no node is made here.
    const int handle = network.FindNode(id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Find Node (\"%s\")", id.c_str());
    status = ExpectToken(kIdentifier, "parent");
    if (status == 0) status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    std::vector<std::string> parents;
    // Parent names run until ")", and commas between them are optional. A comma where a name is
    // expected stops the list; the ")" check below then fails, after the arcs were added.
    while (IsComma() != 1 && FetchToken() == 0 && !(GetTokenKind() == kPunctuator && IsCurrentToken(")"))) {
        std::string parent;
        status = ReadName(parent);
        if (status != 0) return status;
        parents.push_back(parent);
        if (IsComma() == 1) ConsumeToken();
    }
    // A table too large for the engine is refused before any of its arcs.
    std::vector<int> handles;
    // Unknown parents enter the handle list as FindNode returned them.
    for (const std::string& parent : parents) handles.push_back(network.FindNode(parent.c_str()));
    if (!TableFitsWithParents(network, handle, handles))
        return ReportErrorf(ZUN_OUT_OF_MEMORY,
                            "ERROR: Couldn't add the parents of node [%s]: its table would exceed %lld entries",
                            id.c_str(), static_cast<long long>(kTableEntryLimit));
    // A refused arc is logged and the rest are still tried; the definition block is read either
    // way.
    for (const std::string& parent : parents) {
        const int arc = network.AddArc(network.FindNode(parent.c_str()), handle, ZUN_network::ARC_LAYER_NORMAL);
        if (arc != 0) ReportErrorf(arc, "ERROR: Couldn't add arc from node [%s] to node [%s]", parent.c_str(), id.c_str());
    }
    status = ExpectToken(kPunctuator, ")");
    if (status != 0) return status;
    return ReadBraced([this, handle] { return ReadDefinitionStatement(*Network().GetNode(handle)); });
}

int ZUN_kiSpeaker::ReadDefinitionStatement(ZUN_node& node) {
    // A quoted "PROB" is a text, not the statement.
    if (FetchToken() != 0 || GetTokenKind() == ZUN_TOKEN_STRING || !IsIn(GetTokenText(), kDefinitionWords))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Definition Statement", GetTokenText());
    // FUNCTION is taken only for noisy-MAX nodes and PROB only for the others, while PARTITIONS is
    // passed over up to its ";". Every other listed word, "(" included, is logged as an unknown
    // field, and ReadBraced then passes over it.
    const bool noisy = node.GetDefinition()->GetType() == ZUN_NOISY_MAX;
    if (noisy && IsCurrentToken("FUNCTION")) return ReadFunction(node);
    if (!noisy && IsCurrentToken("PROB")) return ReadProbabilities(node);
    if (IsCurrentToken("PARTITIONS")) return SkipStatement();
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Definition Field", GetTokenText());
}

// Reads numbers split by commas, then the closing ";". Example: "0.2, 0.8;" gives {0.2, 0.8}, and
// a lone ";" gives an empty row. A number not followed by a comma ends the row, so the ";" must
// come next.
int ZUN_kiSpeaker::ReadNumberRow(std::vector<double>& out) {
    out.clear();
    while (IsNumber() == 1) {
        double value = 0.0;
        ReadReal(value);
        out.push_back(value);
        if (IsComma() != 1) break;
        ConsumeToken();
    }
    return ExpectToken(kPunctuator, ";");
}

// Reads "PROB : { rows }", with each row an int list, ";", then its numbers and ";". Rows of
// exactly k numbers fill the table in order from entry 0. With k = 2 and one binary parent, the
// first two good rows fill entries 0 to 3, and numbers past the table's size are dropped.
int ZUN_kiSpeaker::ReadProbabilities(ZUN_node& node) {
    ConsumeToken();  // PROB
    int status = ExpectToken(kPunctuator, ":");
    if (status == 0) status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    ZUN_doubleMatrix* table = nullptr;
    node.GetDefinition()->GetDefinitionMatrix(table);
    const int k = node.GetDefinition()->GetNumberOfOutcomes();
    const ZUN_doubleMatrix saved = table == nullptr ? ZUN_doubleMatrix() : *table;  // back if refused
    // The entries filled, checked once the block is read; a block cut short by a row it
    // cannot read keeps the table it had, as one whose entries are refused does.
    const auto keepIfValid = [&](bool cutShort) {
        if (KeepTableUnlessFilledWhole(*node.GetDefinition(), saved, cutShort))
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: Couldn't set the table of node (\"%s\")", node.GetId());
    };
    int next = 0;
    std::vector<double> row;
    while (AtBlockEnd() == 0) {
        ZUN_intArray configuration;  // read and not used
        status = ReadIntList(configuration);
        if (status == 0) status = ExpectToken(kPunctuator, ";");
        if (status == 0) status = ReadNumberRow(row);
        if (status != 0) {
            keepIfValid(true);
            return status;
        }
        // A row of another length is dropped: the rows after it move up one configuration.
        if (static_cast<int>(row.size()) != k) {
            ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong number of Probabilities");
            continue;
        }
        // next runs on across rows and stops at the table's size; without a table nothing is
        // written.
        for (int s = 0; s < k && table != nullptr && next < table->GetSize(); ++s) (*table)[next++] = row[s];
    }
    keepIfValid(false);
    return ExpectToken(kPunctuator, "}");
}

// Reads "FUNCTION : name ; leak row ;", then per-parent lists. Each list is an int list whose
// first value is the parent's index, then ";" and a number row. Lists for one parent go to its
// states in file order, and heads outside 0 to parents-1 are dropped.
int ZUN_kiSpeaker::ReadFunction(ZUN_node& node) {
    auto& noisy = static_cast<ZUN_noisyMAX&>(*node.GetDefinition());
    const int k = noisy.GetNumberOfOutcomes();
    const int parents = node.GetParents().GetSize();
    ConsumeToken();  // FUNCTION
    int status = ExpectToken(kPunctuator, ":");
    if (status != 0) return status;
    // The function's name, then the leak list.
    if (SkipStatement() != 0) return ZUN_SYNTAX_ERROR;
    ConsumeToken();
    std::vector<double> leak;
    status = ReadNumberRow(leak);
    if (status != 0) return status;
    // The parents' lists, each headed by the parent index, up to the first token that is not "(".
    std::vector<std::vector<std::vector<double>>> lists(static_cast<size_t>(parents));
    for (;;) {
        ZUN_intArray head;
        if (ReadIntList(head) != 0) break;
        std::vector<double> numbers;
        status = ExpectToken(kPunctuator, ";");
        if (status == 0) status = ReadNumberRow(numbers);
        if (status != 0) return status;
        if (head.GetSize() > 0 && head[0] >= 0 && head[0] < parents)
            lists[static_cast<size_t>(head[0])].push_back(numbers);
    }
    // The text up to the next ";"; the statement ends there, or with the ";" after the
    // predAbsentStates block that may follow (each ";" left for the caller).
    if (SkipStatement() != 0) return ZUN_SYNTAX_ERROR;
    ConsumeToken();
    std::vector<int> absent;  // of each parent, in the order of the entries
    // IsKeyword gives 1 for the block and 0 for another word; on 0 the ";" consumed above is
    // stepped back over, for the caller.
    const int block = IsKeyword("predAbsentStates");
    if (block == 0) {
        StepBackToken();
    } else if (block == 1) {
        ConsumeToken();
        status = ExpectToken(kPunctuator, ":");
        if (status == 0) status = ExpectToken(kPunctuator, "{");
        if (status != 0) return status;
        while (AtBlockEnd() == 0) {
            int index = 0;
            // Each entry's predIndex is read but unused: absent states go to parents by entry
            // order. Only an entry's first state counts, and an empty list gives -1, which is
            // ignored below.
            status = ReadKeywordInt("predIndex", index);
            if (status == 0) status = ExpectToken(kPunctuator, ";");
            if (status != 0) return status;
            if (IsKeyword("predAbsentStates") != 1) return ExpectToken(kIdentifier, "predAbsentStates");
            ConsumeToken();
            status = ExpectToken(kPunctuator, ":");
            if (status == 0) status = ExpectToken(kPunctuator, "{");
            if (status != 0) return status;
            std::vector<int> states;
            int value = 0;
            while (IsInteger() == 1) {
                ReadInt(value);
                states.push_back(value);
                if (IsComma() == 1) ConsumeToken();
            }
            status = ExpectToken(kPunctuator, "}");
            if (status == 0) status = ExpectToken(kPunctuator, ";");
            if (status != 0) return status;
            absent.push_back(states.empty() ? -1 : states[0]);
        }
        status = ExpectToken(kPunctuator, "}");
        if (status != 0) return status;
    }

    // The rows of every parent state from its list, then the leak; what the lists lack stays as it was.
    ZUN_doubleMatrix parameters = *std::as_const(noisy).GetTable();
    int row = 0;
    for (int p = 0; p < parents; ++p) {
        const int states = noisy.GetParentOutcomeCount(p);
        for (int s = 0; s < states; ++s, ++row) {
            if (static_cast<size_t>(s) >= lists[static_cast<size_t>(p)].size()) continue;
            const std::vector<double>& list = lists[static_cast<size_t>(p)][static_cast<size_t>(s)];
            for (int j = 0; j < k && static_cast<size_t>(j) < list.size(); ++j) parameters[row * k + j] = list[j];
        }
    }
    for (int j = 0; j < k && static_cast<size_t>(j) < leak.size(); ++j) parameters[row * k + j] = leak[j];
    // A refused set is logged and ends the statement before the strengths and the outcome order
    // change.
    status = noisy.SetParameters(parameters);
    if (status != 0) return ReportError(status, nullptr);
    // Each parent's absent state moves to the last place of its strength order; a parent
    // without an entry keeps its order.
    for (int p = 0; p < parents && static_cast<size_t>(p) < absent.size(); ++p) {
        const int n = noisy.GetParentOutcomeCount(p);
        const int a = absent[static_cast<size_t>(p)];
        if (a < 0 || a >= n) continue;
        ZUN_intArray order = noisy.GetParentOutcomeStrengths(p);
        // Example: with n = 3 and a = 0, entry 0 becomes 2 and entry 2 becomes 0.
        order[a] = n - 1;
        order[n - 1] = a;
        noisy.SetParentOutcomeStrengths(p, order);
    }
    ZUN_intArray reversed;
    // For k = 3 the order is 2, 1, 0; it is applied after the parameters and strengths were set in
    // the file's order.
    for (int i = k - 1; i >= 0; --i) reversed.Add(i);
    return ReportError(noisy.ChangeOrderOfOutcomes(reversed), nullptr);
}

// For each node, rounds every table entry with RoundedToFiveDecimals and trims the blanks around
// the name; a node without a table or a name keeps what it has.
void ZUN_kiSpeaker::RoundTablesAndTrimNames() {
    ZUN_network& network = Network();
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        if (ZUN_doubleMatrix* table = node.GetDefinition()->GetTable())
            for (int i = 0; i < table->GetSize(); ++i) (*table)[i] = RoundedToFiveDecimals((*table)[i]);
        if (node.GetName() != nullptr) node.Header().SetName(Trimmed(node.GetName()).c_str());
    }
}
