// Reading of the MSBN format: the head, node declarations and table blocks.
#include <strings.h>

#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/msbnSpeaker.h"
#include "formats/text/outcomeIds.h"
#include "formats/text/tableFill.h"
#include "formats/text/tableLimit.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kIdentifier = ZUN_TOKEN_IDENTIFIER;
constexpr int kString = ZUN_TOKEN_STRING;

const char* const kNetworkTypes[] = {"diagnostic", "belief", "trouble", nullptr};
const char* const kTableWords[] = {"probability", "utility", "information", nullptr};

}  // namespace

ZUN_microsoftSpeaker::ZUN_microsoftSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}

ZUN_microsoftSpeaker::~ZUN_microsoftSpeaker() = default;

int ZUN_microsoftSpeaker::ReadFile(const char* fileName) {
    // The lexer's MSBN mode passes over "," and "|" like blanks.
    const int opened = OpenLexer(ZUN_LEXER_MODE_MSBN, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // A file that does not begin with a network head holds no network.
    const int status = ReadHead();
    if (status != 0) {
        CloseLexer();
        return status;
    }
    ReadObjects();
    CloseLexer();
    return ReadStatus(0);
}

int ZUN_microsoftSpeaker::ReadHead() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || IsOneOf(kNetworkTypes) != 1)
        return ReportError(ZUN_OUT_OF_RANGE, "This type of network is not (yet) supported");
    ConsumeToken();
    int status = ExpectToken(kIdentifier, "network");
    if (status != 0) return status;
    status = ExpectToken(kString, nullptr);
    if (status != 0) return status;
    Network().Header().SetName(GetTokenText());
    return 0;
}

void ZUN_microsoftSpeaker::ReadObjects() {
    int fetched = 0;
    while ((fetched = FetchToken()) == 0 && !(GetTokenKind() == kPunctuator && IsCurrentToken("}"))) {
        int status = 0;
        if (GetTokenKind() == kIdentifier && IsCurrentToken("node"))
            status = ReadNodeDeclaration();
        else if (GetTokenKind() == kIdentifier && IsOneOf(kTableWords) == 1)
            status = ReadTableBlock();
        else
            status = ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Object", GetTokenText());
        if (status != 0) SkipGroup();
    }
    // A character the lexer refuses, or an unterminated string or comment, has been logged with
    // its line and ends the objects early.
    if (fetched != 0 && fetched != ZUN_NO_MORE_TOKENS) NoteEarlyEnd();
}

void ZUN_microsoftSpeaker::SkipGroup() { SkipBracedGroup(); }

// ---- Node declarations ----

int ZUN_microsoftSpeaker::ReadNodeDeclaration() {
    ConsumeToken();  // "node"
    int status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    const std::string id(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    const int handle = Network().AddNode(ZUN_CPT, id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Create Node (\"%s\")", id.c_str());
    ZUN_node& node = *Network().GetNode(handle);
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    while (AtBlockEnd() == 0) {
        if (ReadNodeStatement(node) != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    return ExpectToken(kPunctuator, "}");
}

int ZUN_microsoftSpeaker::ReadNodeStatement(ZUN_node& node) {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
    if (IsCurrentToken("label")) return ReadKeywordValue("label", kIdentifier);
    if (IsCurrentToken("name")) {
        const int status = ReadKeywordValue("name", kString);
        if (status != 0) return status;
        return node.Header().SetName(GetTokenText());
    }
    if (IsCurrentToken("position")) {
        ConsumeToken();
        int status = ExpectToken(kPunctuator, ":");
        if (status != 0) return status;
        ZUN_intArray position;
        status = ReadIntList(position);
        if (status != 0) return status;
        if (position.GetSize() < 2) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong position coordinates");
        node.Header().ScreenAttributes().centerX = position[0];
        node.Header().ScreenAttributes().centerY = position[1];
        return 0;
    }
    if (IsCurrentToken("type")) return ReadTypeStatement(node);
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
}

int ZUN_microsoftSpeaker::ReadTypeStatement(ZUN_node& node) {
    ConsumeToken();  // "type"
    int status = ExpectToken(kPunctuator, ":");
    if (status == 0) status = ExpectToken(kIdentifier, "discrete");
    if (status == 0) status = ExpectToken(kPunctuator, "[");
    if (status != 0) return status;
    if (IsInteger() != 1) return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Expecting number of states", GetTokenText());
    int count = 0;
    ReadInt(count);
    status = ExpectToken(kPunctuator, "]");
    if (status == 0) status = ExpectToken(kPunctuator, "=");
    if (status == 0) status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    ZUN_stringArray names;
    std::string name;
    while (IsString() == 1 && ReadString(name) == 0) names.Add(name.c_str());
    status = ExpectToken(kPunctuator, "}");
    if (status != 0) return status;
    if (names.GetSize() != count)
        ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Size of list doesn't match number of outcomes. Using list size",
                     count);
    // Outcomes are told apart by their names: a list that repeats one is refused.
    if (const int repeated = names.FindRepeatedString(); repeated >= 0)
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Duplicate state identifier", names.GetString(repeated));
    // A name that is no identifier ("0-3_days") becomes a valid one, distinct
    // from the others, so that every format can hold the outcome.
    ZUN_idArray ids;
    MakeIdsValidAndUnique(names, ids, [this](const char* written, const char* id) {
        NoteRepairedId("State read as", written, id);
    });
    if (node.GetDefinition()->SetNumberOfOutcomes(ids) != 0)
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Couldn't set the number of outcomes", count);
    return 0;
}

// ---- Table blocks ----

int ZUN_microsoftSpeaker::ReadTableBlock() {
    const int type = IsCurrentToken("probability") ? ZUN_CPT : IsCurrentToken("utility") ? ZUN_TABLE : ZUN_LIST;
    ConsumeToken();
    int status = ExpectToken(kPunctuator, "(");
    if (status == 0) status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    const std::string id(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    ZUN_network& network = Network();
    const int handle = network.FindNode(id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Node (\"%s\") not found", id.c_str());
    ZUN_node& node = *network.GetNode(handle);
    if (node.GetDefinition()->GetType() != type && node.ChangeType(type) != 0)
        return ReportError(ZUN_SYNTAX_ERROR, "ERROR: Unknown Node Type");
    std::vector<std::string> parents;
    for (std::string parent; IsIdentifier() == 1 && ReadIdentifier(parent) == 0;) parents.push_back(parent);
    std::vector<int> handles;
    for (const std::string& parent : parents) handles.push_back(network.FindNode(parent.c_str()));
    // A table too large for the engine is refused before any of its arcs.
    if (!TableFitsWithParents(network, handle, handles))
        return ReportErrorf(ZUN_OUT_OF_MEMORY,
                            "ERROR: Couldn't add the parents of node (\"%s\"): its table would exceed %lld entries",
                            id.c_str(), static_cast<long long>(kTableEntryLimit));
    for (const std::string& parent : parents) {
        const int arc = network.AddArc(network.FindNode(parent.c_str()), handle, ZUN_network::ARC_LAYER_NORMAL);
        if (arc != 0) ReportErrorf(arc, "ERROR: Couldn't add arc from parent node (\"%s\")", parent.c_str());
    }
    status = ExpectToken(kPunctuator, ")");
    if (status != 0) return status;
    // A block cut off after its parent list is refused; a declaration goes on with ";" or the next object.
    if (FetchToken() != 0) return ExpectToken(kPunctuator, "{");
    if (MatchToken(kPunctuator, "{") != 0) {  // a declaration without table
        MatchToken(kPunctuator, ";");
        return 0;
    }
    // The entries go into the table as they come; a table they leave with
    // entries its kind refuses, or with an entry holding something other than
    // a number, gets back what it had.
    ZUN_doubleMatrix* table = nullptr;
    node.GetDefinition()->GetDefinitionMatrix(table);
    const ZUN_doubleMatrix saved = table == nullptr ? ZUN_doubleMatrix() : *table;
    bool notNumber = false;
    while (AtBlockEnd() == 0) {
        if (ReadTableEntry(node, notNumber) != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    if (KeepTableUnlessFilledWhole(*node.GetDefinition(), saved, notNumber))
        ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: Couldn't set the table of node (\"%s\")", id.c_str());
    status = ExpectToken(kPunctuator, "}");
    if (status != 0) return status;
    MatchToken(kPunctuator, ";");
    return 0;
}

int ZUN_microsoftSpeaker::ReadTableEntry(ZUN_node& node, bool& notNumber) {
    // A decision has no table: its entries address no cell and store nothing.
    ZUN_doubleMatrix* table = nullptr;
    node.GetDefinition()->GetDefinitionMatrix(table);
    int index = 0;
    if (IsOpenParen() == 1) {
        ZUN_intArray coordinates;
        int status = ReadIntList(coordinates);
        if (status != 0) return status;
        coordinates.Add(0);  // the node's own dimension
        if (table != nullptr) {
            // Only the first coordinates count, as many as the table has dimensions.
            const int dimensions = table->GetNumberOfDimensions();
            bool inside = coordinates.GetSize() >= dimensions;
            for (int d = 0; inside && d < dimensions; ++d)
                inside = coordinates[d] >= 0 && coordinates[d] < table->GetSizeOfDimension(d);
            if (!inside) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Invalid coordinates");
            index = table->CoordinatesToIndex(coordinates);
        }
        status = ExpectToken(kPunctuator, ":");
        if (status != 0) return status;
    }
    // Numbers past the table's last cell are read and not stored.
    const int size = table == nullptr ? 0 : table->GetSize();
    double value = 0.0;
    while (IsNumber() == 1 && ReadReal(value) == 0) {
        if (index < size) (*table)[index] = value;
        ++index;
    }
    // The numbers end at the entry's ";" (or the block's "}"); any other token is an entry
    // that is no number, refused as a number expected.
    if (FetchToken() != 0 || (GetTokenKind() == kPunctuator && (IsCurrentToken(";") || IsCurrentToken("}"))))
        return 0;
    notNumber = true;
    return ExpectToken(ZUN_TOKEN_REAL, nullptr);
}

// ---- Lists and statements in this format's punctuation ----

int ZUN_microsoftSpeaker::ReadIdList(ZUN_stringArray& out) {
    const int status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    std::string text;
    while (IsString() == 1 && ReadString(text) == 0) out.Add(text.c_str());
    return ExpectToken(kPunctuator, ")");
}

int ZUN_microsoftSpeaker::ReadRealList(ZUN_doubleArray& out) {
    const int status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    double value = 0.0;
    while (IsNumber() == 1 && ReadReal(value) == 0) out.Add(value);
    return ExpectToken(kPunctuator, ")");
}

int ZUN_microsoftSpeaker::ReadIntList(ZUN_intArray& out) {
    const int status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    int value = 0;
    while (IsInteger() == 1 && ReadInt(value) == 0) out.Add(value);
    return ExpectToken(kPunctuator, ")");
}

int ZUN_microsoftSpeaker::ReadKeywordValue(const char* keyword, int kind) {
    if (keyword == nullptr) return ZUN_OUT_OF_RANGE;
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier ||
        GetTokenLength() != static_cast<int>(std::char_traits<char>::length(keyword)) ||
        strncasecmp(GetTokenText(), keyword, static_cast<size_t>(GetTokenLength())) != 0)
        return NOT_THIS_KEYWORD;
    ConsumeToken();
    const int status = ExpectToken(kPunctuator, ":");
    if (status != 0) return status;
    return ExpectToken(kind, nullptr);
}
