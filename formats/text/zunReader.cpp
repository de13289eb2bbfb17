// Reading of the system's own text format: the net statement, headers,
// screen information, submodels and nodes. Definitions, diagnosis information
// and observation costs are read in zunDefinitionReader.cpp.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/identifiers.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/tableLimit.h"
#include "formats/text/zunSpeaker.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kIdentifier = ZUN_TOKEN_IDENTIFIER;
constexpr int kString = ZUN_TOKEN_STRING;

// Null-terminated word lists for IsOneOf, which decides whether the current token starts a known
// statement of that block.
const char* const kNetWords[] = {"NUMSAMPLES",      "HEADER",        "CREATION", "SCREEN", "WINDOWPOSITION",
                                 "BKCOLOR",         "SCREENCOMMENT", "USER_PROPERTIES", "DOCUMENTATION", "SHOWAS",
                                 nullptr};
const char* const kSubmodelWords[] = {"PARENT", "HEADER", "SCREEN", "WINDOWPOSITION", "BKCOLOR", "SCREENCOMMENT",
                                      nullptr};
const char* const kNodeWords[] = {"TYPE",    "HEADER",  "SCREEN",     "TARGET",           "SUBMODEL",
                                  "USER_PROPERTIES", "DOCUMENTATION", "PARENTS", "DEFINITION", "EXTRA_DEFINITION",
                                  nullptr};
// The type names a TYPE statement may give; any other name is refused with ZUN_WRONG_NODE_TYPE.
const char* const kTypeNames[] = {"CPT",        "TRUTHTABLE", "LIST", "TABLE", "NOISY_MAX",
                                  "NOISY_ADDER", "MAU",        "CAST", "DEMORGAN", nullptr};

bool IsNamed(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

}  // namespace

ZUN_zunSpeaker::ZUN_zunSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}

ZUN_zunSpeaker::~ZUN_zunSpeaker() = default;

// Opens the lexer in text mode and reads the single net statement. The lexer is closed on every
// path, including a failed open.
int ZUN_zunSpeaker::ReadFile(const char* fileName) {
    const int opened = OpenLexer(ZUN_LEXER_MODE_TEXT, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // The file is one net statement; a file that does not begin with it holds no network.
    const int status = ReadNet();
    // Runs before the status check, so submodels made before a read error still receive their file
    // ids.
    GiveSubmodelIds();
    if (status != 0) {
        CloseLexer();
        return status;
    }
    // The trailing semicolon is optional; the match result is not checked.
    MatchToken(kPunctuator, ";");
    CloseLexer();
    return ReadStatus(0);
}

// A null keyword reads nothing and returns 0. A different keyword gives NOT_THIS_KEYWORD;
// otherwise "=" and "{" must follow.
int ZUN_zunSpeaker::ReadBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    if (MatchToken(kIdentifier, keyword) != 0) return NOT_THIS_KEYWORD;
    const int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    return ExpectToken(kPunctuator, "{");
}

// Loops until the block's end, with each statement followed by ';'. A failing statement is
// skipped, and the loop stops only when skipping fails too. A missing ';' skips to the next point
// and consumes that token. A close failure skips the section. Errors inside the block therefore
// never reach the caller, since this always returns 0.
int ZUN_zunSpeaker::ReadStatements(const StatementReader& statement) {
    while (AtBlockEnd() == 0) {
        if (statement() != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    if (ReadBlockClose() != 0) SkipSection();
    return 0;
}

int ZUN_zunSpeaker::ReadBlock(const char* keyword, const StatementReader& statement) {
    const int status = ReadBlockOpen(keyword);
    if (status != 0) return status;
    return ReadStatements(statement);
}

// Fetches the current token without consuming it. The result is false when the fetch fails or the
// token is not an identifier; the word is copied by the token's length.
bool ZUN_zunSpeaker::CurrentWord(std::string& word) {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier) return false;
    word.assign(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    return true;
}

// ---- The net statement ----

int ZUN_zunSpeaker::ReadNet() {
    // Expects net <id> {. The id is kept, or left unnamed, through NetworkIdOnRead before the
    // net's statements are read.
    int status = ExpectToken(kIdentifier, "net");
    if (status != 0) return status;
    std::string id;
    status = ExpectNetworkId(id);
    if (status != 0) return status;
    NetworkIdOnRead().KeepOrUnnamed(id.c_str());
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    return ReadStatements([this] { return ReadNetStatement(); });
}

int ZUN_zunSpeaker::ReadNetStatement() {
    ZUN_network& network = Network();
    // The network's own screen, window, background and comments live in the submodel whose handle
    // is ZUN_SUBMODEL_HANDLE_BIT.
    ZUN_submodel& root = *network.Submodels().GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT);
    if (IsOneOf(kNetWords) == 1) {
        int value = 0;
        if (IsCurrentToken("NUMSAMPLES")) {
            const int status = ReadKeywordInt("NUMSAMPLES", value);
            if (status != 0) return status;
            return ReportError(network.SetNumberOfSamples(value), nullptr);
        }
        if (IsCurrentToken("HEADER"))
            return ReadBlock("HEADER", [&] {
                // A network header ID goes through NetworkIdOnRead, not straight into the header.
                return ReadHeaderStatement(network.Header(), HeaderOf::Network,
                                           [this](const char* id) { return NetworkIdOnRead().Keep(id); });
            });
        // CREATION is a known net word but is always refused as a syntax error, so the block loop
        // skips it.
        if (IsCurrentToken("CREATION"))
            return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Field", GetTokenText());
        if (IsCurrentToken("SCREEN"))
            return ReadBlock("SCREEN", [&] { return ReadScreenStatement(root.ScreenAttributes()); });
        if (IsCurrentToken("WINDOWPOSITION"))
            return ReadBlock("WINDOWPOSITION", [&] { return ReadRectangleStatement(root.Window()); });
        if (IsCurrentToken("BKCOLOR")) {
            const int status = ReadKeywordInt("BKCOLOR", value);
            if (status == 0) root.SetBackgroundColor(value);
            return status;
        }
        if (IsCurrentToken("SCREENCOMMENT")) return ReadScreenComment(root);
        if (IsCurrentToken("USER_PROPERTIES"))
            return ReadBlock("USER_PROPERTIES", [&] { return ReadPropertyStatement(network.Properties()); });
        if (IsCurrentToken("DOCUMENTATION"))
            return ReadBlock("DOCUMENTATION", [&] { return ReadDocumentationStatement(network.Documentation()); });
        // The only word left in kNetWords is SHOWAS, whose value is read into a scratch variable
        // and dropped.
        return ReadKeywordInt("SHOWAS", value);
    }
    // Outside the net words, only node, submodel and OBSERVATION_COST statements are accepted.
    if (IsKeyword("node") == 1) return ReadNode();
    if (IsKeyword("submodel") == 1) return ReadSubmodel();
    if (IsKeyword("OBSERVATION_COST") == 1) return ReadObservationCosts();
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Statement", GetTokenText());
}

// Reads ID, NAME or COMMENT for the owner. A network ID is read through ExpectNetworkId; other IDs
// are read as an identifier token. setId decides where the id goes. A refused id is reported as
// "Invalid ID" for the network and submodels, but is returned unreported for a node.
int ZUN_zunSpeaker::ReadHeaderStatement(ZUN_header& header, HeaderOf owner,
                                        const std::function<int(const char*)>& setId) {
    std::string word;
    if (!CurrentWord(word))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Header Statement", GetTokenText());
    if (IsNamed(word, "ID")) {
        std::string id;
        int status = 0;
        if (owner == HeaderOf::Network) {
            ConsumeToken();
            status = ExpectToken(kPunctuator, "=");
            if (status == 0) status = ExpectNetworkId(id);
        } else {
            status = ReadKeywordValue("ID", kIdentifier);
            id.assign(GetTokenText(), static_cast<size_t>(GetTokenLength()));
        }
        if (status != 0) return status;
        const int set = setId(id.c_str());
        if (set != 0 && owner != HeaderOf::Node) return ReportError(set, "Invalid ID");
        return set;
    }
    if (IsNamed(word, "NAME") || IsNamed(word, "COMMENT")) {
        const bool name = IsNamed(word, "NAME");
        const int status = ReadKeywordValue(name ? "NAME" : "COMMENT", kString);
        if (status != 0) return status;
        // The setter's status is returned directly, without ReportError.
        return name ? header.SetName(GetTokenText()) : header.SetComment(GetTokenText());
    }
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Header Statement", word.c_str());
}

int ZUN_zunSpeaker::ReadScreenStatement(ZUN_visualAttributes& screen) {
    std::string word;
    if (!CurrentWord(word))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Screen Information Statement", GetTokenText());
    if (IsNamed(word, "POSITION"))
        return ReadBlock("POSITION", [&] {
            return ReadRectangleStatement(screen.centerX, screen.centerY, screen.width, screen.height);
        });
    // The first name that matches reads its value straight into the mapped field.
    const struct {
        const char* name;
        int* field;
    } fields[] = {{"COLOR", &screen.color},
                  {"SELCOLOR", &screen.selectionColor},
                  {"FONT", &screen.font},
                  {"FONTCOLOR", &screen.fontColor},
                  {"BORDERTHICKNESS", &screen.borderThickness},
                  {"BORDERCOLOR", &screen.borderColor}};
    for (const auto& field : fields)
        if (IsNamed(word, field.name)) return ReadKeywordInt(field.name, *field.field);
    // SHOWINARCS and SHOWOUTARCS are read as booleans and dropped.
    if (IsNamed(word, "SHOWINARCS") || IsNamed(word, "SHOWOUTARCS")) {
        int ignored = 0;
        return ReadKeywordBool(word.c_str(), ignored);
    }
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Screen Information Statement", word.c_str());
}

int ZUN_zunSpeaker::ReadRectangleStatement(ZUN_screenRect& rectangle) {
    return ReadRectangleStatement(rectangle.centerX, rectangle.centerY, rectangle.width, rectangle.height);
}

// A non-identifier or unknown name is reported with the current token's text.
int ZUN_zunSpeaker::ReadRectangleStatement(int& centerX, int& centerY, int& width, int& height) {
    std::string word;
    if (CurrentWord(word)) {
        const std::pair<const char*, int*> fields[] = {
            {"CENTER_X", &centerX}, {"CENTER_Y", &centerY}, {"WIDTH", &width}, {"HEIGHT", &height}};
        for (const auto& [name, field] : fields)
            if (IsNamed(word, name)) return ReadKeywordInt(name, *field);
    }
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Rectangle Statement", GetTokenText());
}

// Expects SCREENCOMMENT = { <int list> , "text" }. The whole statement is read before the
// coordinate count is checked. Fewer than four coordinates are refused, and coordinates after the
// fourth are ignored.
int ZUN_zunSpeaker::ReadScreenComment(ZUN_submodel& submodel) {
    ConsumeToken();  // SCREENCOMMENT
    int status = ExpectToken(kPunctuator, "=");
    if (status == 0) status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    ZUN_intArray rectangle;
    status = ReadIntList(rectangle);
    if (status == 0) status = ExpectToken(kPunctuator, ",");
    if (status == 0) status = ExpectToken(kString, nullptr);
    if (status != 0) return status;
    // The text is copied now, because the next ExpectToken replaces the current token.
    const std::string text = GetTokenText();
    status = ExpectToken(kPunctuator, "}");
    if (status != 0) return status;
    if (rectangle.GetSize() < 4) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong Number Of Screen Coordinates");
    ZUN_screenComment comment;
    comment.text = text;
    comment.centerX = rectangle[0];
    comment.centerY = rectangle[1];
    comment.width = rectangle[2];
    comment.height = rectangle[3];
    submodel.ScreenComments().push_back(comment);
    return 0;
}

int ZUN_zunSpeaker::ReadPropertyStatement(ZUN_propertyList& properties) {
    int status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    // The name is copied before the next ExpectToken replaces the current token.
    const std::string name = GetTokenText();
    status = ExpectToken(kPunctuator, "=");
    if (status == 0) status = ExpectToken(kString, nullptr);
    if (status != 0) return status;
    return ReportError(properties.SetProperty(name.c_str(), GetTokenText()), nullptr);
}

int ZUN_zunSpeaker::ReadDocumentationStatement(ZUN_documentation& documentation) {
    int status = ExpectToken(kString, nullptr);
    if (status != 0) return status;
    // The title string is copied before "=" and the value string are read.
    const std::string title = GetTokenText();
    status = ExpectToken(kPunctuator, "=");
    if (status == 0) status = ExpectToken(kString, nullptr);
    if (status != 0) return status;
    return ReportError(documentation.Add(title.c_str(), GetTokenText()), nullptr);
}

// ---- Submodels ----

int ZUN_zunSpeaker::ReadSubmodel() {
    ConsumeToken();  // submodel
    int status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    const std::string id = GetTokenText();
    // The stand-in id breaks the identifier rule, so no node takes it, and is
    // as distinct as the ids of the file. A submodel of an id read before is
    // refused, as the table refuses it; one of the network's id is made, and
    // the network gives that id up once the read is over (ZUN_networkIdOnRead).
    const int handle = FindDeclaredSubmodel(id.c_str()) >= 0
                           ? ZUN_OUT_OF_RANGE
                           : Network().Submodels().CreateSubmodel(ZUN_SUBMODEL_HANDLE_BIT, ("_" + id).c_str());
    // A repeated file id is refused with ZUN_OUT_OF_RANGE, and creation failures pass their own
    // negative status.
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Create Submodel (\"%s\")", id.c_str());
    Network().Submodels().GetSubmodel(handle)->Header().SetName(id.c_str());
    // The file id is recorded here. Lookups by PARENT and SUBMODEL use it, and GiveSubmodelIds
    // applies it once the read ends.
    submodelIds_.emplace_back(handle, id);
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    return ReadStatements([this, handle] { return ReadSubmodelStatement(handle); });
}

// The last branch covers SCREENCOMMENT, the only word of kSubmodelWords not tested before it.
int ZUN_zunSpeaker::ReadSubmodelStatement(int handle) {
    ZUN_submodelTable& table = Network().Submodels();
    ZUN_submodel& submodel = *table.GetSubmodel(handle);
    if (IsOneOf(kSubmodelWords) != 1)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Submodel Statement", GetTokenText());
    if (IsCurrentToken("PARENT")) {
        int status = ReadKeywordValue("PARENT", kIdentifier);
        if (status != 0) return status;
        // The parent is found by file id. The network's kept id names the root submodel.
        const int parent = FindSubmodelRead(GetTokenText());
        status = parent < 0 ? parent : table.SetSubmodel(handle, parent);
        if (status != 0) return ReportErrorf(status, "ERROR: (\"%s\") : Unknown Submodel", GetTokenText());
        return 0;
    }
    if (IsCurrentToken("HEADER"))
        return ReadBlock("HEADER", [&] {
            return ReadHeaderStatement(submodel.Header(), HeaderOf::Submodel, [this, handle](const char* id) {
                // A valid ID only replaces the recorded file id; the submodel receives it in
                // GiveSubmodelIds.
                if (!IsValidIdentifier(id)) return static_cast<int>(ZUN_ILLEGAL_IDENTIFIER);
                for (auto& [read, readId] : submodelIds_)
                    if (read == handle) readId = id;
                return 0;
            });
        });
    if (IsCurrentToken("SCREEN"))
        return ReadBlock("SCREEN", [&] { return ReadScreenStatement(submodel.ScreenAttributes()); });
    if (IsCurrentToken("WINDOWPOSITION"))
        return ReadBlock("WINDOWPOSITION", [&] { return ReadRectangleStatement(submodel.Window()); });
    if (IsCurrentToken("BKCOLOR")) {
        int value = 0;
        const int status = ReadKeywordInt("BKCOLOR", value);
        if (status == 0) submodel.SetBackgroundColor(value);
        return status;
    }
    return ReadScreenComment(submodel);
}

// Searches the recorded (handle, file id) pairs in order and returns the first match, or
// ZUN_OUT_OF_RANGE.
int ZUN_zunSpeaker::FindDeclaredSubmodel(const char* id) const {
    for (const auto& [handle, readId] : submodelIds_)
        if (readId == id) return handle;
    return ZUN_OUT_OF_RANGE;
}

int ZUN_zunSpeaker::FindSubmodelRead(const char* id) const {
    const int read = FindDeclaredSubmodel(id);
    // When no submodel was declared with the id, the network's kept id maps to the root handle.
    if (read >= 0 || !NetworkIdOnRead().Keeps(id)) return read;
    return ZUN_SUBMODEL_HANDLE_BIT;
}

void ZUN_zunSpeaker::GiveSubmodelIds() {
    ZUN_submodelTable& table = Network().Submodels();
    // SetIdUnchecked is used because the ids were already checked on reading. The list is cleared
    // so a later read starts empty.
    for (const auto& [handle, id] : submodelIds_) table.GetSubmodel(handle)->Header().SetIdUnchecked(id.c_str());
    submodelIds_.clear();
}

// ---- Nodes ----

int ZUN_zunSpeaker::ReadNode() {
    ConsumeToken();  // node
    int status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    const std::string id = GetTokenText();
    // Each node starts as a CPT under its file id; a TYPE statement may change it later.
    const int handle = Network().AddNode(ZUN_CPT, id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Create Node (\"%s\")", id.c_str());
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    // Resets the per-node state read by the definition readers, so nothing carries over from the
    // previous node.
    outcomeDocumentation_ = 0;
    noisyOr_ = noisyAnd_ = 0;
    return ReadStatements([this, handle] { return ReadNodeStatement(*Network().GetNode(handle)); });
}

int ZUN_zunSpeaker::ReadNodeStatement(ZUN_node& node) {
    if (IsOneOf(kNodeWords) != 1)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
    // Restarting the count at each statement makes DOCUMENTATION blocks count from outcome 0
    // within each EXTRA_DEFINITION.
    outcomeDocumentation_ = 0;
    if (IsCurrentToken("TYPE")) return ReadType(node);
    if (IsCurrentToken("HEADER"))
        return ReadBlock("HEADER", [&] {
            return ReadHeaderStatement(node.Header(), HeaderOf::Node,
                                       [&node](const char* id) { return node.Header().SetId(id); });
        });
    if (IsCurrentToken("SCREEN"))
        return ReadBlock("SCREEN", [&] { return ReadScreenStatement(node.Header().ScreenAttributes()); });
    if (IsCurrentToken("TARGET")) {
        int on = 0;
        const int status = ReadKeywordBool("TARGET", on);
        // TARGET = false changes nothing.
        if (status != 0 || on == 0) return status;
        return ReportError(Network().SetTarget(node.GetHandle(), true), nullptr);
    }
    if (IsCurrentToken("SUBMODEL")) {
        const int status = ReadKeywordValue("SUBMODEL", kIdentifier);
        if (status != 0) return status;
        // By the file's ids alone: the stand-in id a submodel holds while the
        // file is read names nothing in the file.
        const int submodel = FindSubmodelRead(GetTokenText());
        // For an unknown submodel, the value LogError returns is taken as the result and reported
        // as "Invalid submodel" unless it is 0.
        const int moved = submodel >= 0
                              ? node.SetSubmodel(submodel)
                              : Network().Logger().LogError(ZUN_ILLEGAL_IDENTIFIER, "Unknown submodel", nullptr);
        return moved == 0 ? 0 : ReportError(moved, "Invalid submodel");
    }
    if (IsCurrentToken("USER_PROPERTIES"))
        return ReadBlock("USER_PROPERTIES", [&] { return ReadPropertyStatement(node.Header().Properties()); });
    if (IsCurrentToken("DOCUMENTATION"))
        return ReadBlock("DOCUMENTATION", [&] { return ReadDocumentationStatement(node.Header().Documentation()); });
    if (IsCurrentToken("PARENTS")) return ReadParents(node);
    if (IsCurrentToken("DEFINITION"))
        return ReadBlock("DEFINITION", [&] { return ReadDefinitionStatement(node); });
    // EXTRA_DEFINITION is the one word of kNodeWords left by this point.
    return ReadBlock("EXTRA_DEFINITION", [&] { return ReadDiagnosisStatement(node); });
}

int ZUN_zunSpeaker::ReadType(ZUN_node& node) {
    const int status = ReadKeywordValue("TYPE", kIdentifier);
    if (status != 0) return status;
    noisyOr_ = noisyAnd_ = 0;
    const std::string name = GetTokenText();
    int changed = 0;
    // NOISY_OR and NOISY_AND both make a NOISY_MAX node and set the flag that ReadProbabilities
    // reads. Unlike the keywords, type names are compared with case.
    if (name == "NOISY_OR" || name == "NOISY_AND") {
        (name == "NOISY_OR" ? noisyOr_ : noisyAnd_) = 1;
        changed = node.ChangeType(ZUN_NOISY_MAX);
    } else {
        bool known = false;
        // Only the exact names in kTypeNames are passed on; any other gives ZUN_WRONG_NODE_TYPE.
        for (const char* const* type = kTypeNames; *type != nullptr; ++type) known = known || name == *type;
        changed = known ? node.ChangeTypeByName(name.c_str()) : ZUN_WRONG_NODE_TYPE;
    }
    return ReportError(changed, nullptr);
}

int ZUN_zunSpeaker::ReadParents(ZUN_node& node) {
    ConsumeToken();  // PARENTS
    int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    return ReadParentList(node, ZUN_network::ARC_LAYER_NORMAL, "");
}

// All parent ids are looked up first; an unknown one leaves FindNode's negative result in handles.
// For normal arcs the table size is checked once for the whole set, before any arc is added.
int ZUN_zunSpeaker::ReadParentList(ZUN_node& node, int layer, const char* arcKind) {
    ZUN_stringArray parents;
    const int status = ReadIdList(parents);
    if (status != 0) return status;
    ZUN_network& network = Network();
    std::vector<int> handles;
    for (int i = 0; i < parents.GetSize(); ++i) handles.push_back(network.FindNode(parents.GetString(i)));
    // Cost arcs leave the table as it is; other arcs are refused together when they would grow it too far.
    if (layer == ZUN_network::ARC_LAYER_NORMAL && !TableFitsWithParents(network, node.GetHandle(), handles))
        return ReportErrorf(ZUN_OUT_OF_MEMORY,
                            "ERROR: Couldn't add the parents of node [%s]: its table would exceed %lld entries",
                            node.GetId(), static_cast<long long>(kTableEntryLimit));
    for (int i = 0; i < parents.GetSize(); ++i) {
        const char* parent = parents.GetString(i);
        // Each arc failure is reported, and the remaining arcs are still tried. The list as a
        // whole returns 0.
        const int arc = network.AddArc(network.FindNode(parent), node.GetHandle(), layer);
        if (arc != 0)
            ReportErrorf(arc, "ERROR: Couldn't add %sarc from node [%s] to node [%s]", arcKind, parent, node.GetId());
    }
    return 0;
}
