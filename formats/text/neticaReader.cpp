// Reading of the Netica format: the bnet block, its display settings and
// parameter stand-ins, and the node blocks, each built at its closing brace.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/truthTable.h"
#include "formats/text/neticaSpeaker.h"
#include "formats/text/tableLimit.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kIdentifier = ZUN_TOKEN_IDENTIFIER;
constexpr int kString = ZUN_TOKEN_STRING;
constexpr int kInteger = ZUN_TOKEN_INTEGER;

// These network statements are accepted by name. Title and comment are stored in the header,
// author and whenchanged are read for their value kind and dropped, and the rest are skipped
// whole. Each word list ends with nullptr for IsOneOf.
const char* const kSkippedNetworkWords[] = {"numdimensions", "eqncontext", "title",      "comment",
                                            "author",        "whochanged", "whenchanged", "locked",
                                            "autoupdate",    "elimorder",  "ElimOrder",   "AutoCompile",
                                            nullptr};

// These network visual statements are accepted, but only backcolor, nodebordercolor and windowposn
// are stored; every other one is skipped.
const char* const kNetworkVisualWords[] = {
    "dispname",        "dispform",         "defdispform",       "nodelabeling",    "nodefont",
    "hidden",          "linkfont",         "commentfont",       "linkjoin",        "showstrength",
    "nodecolors",      "linkcolors",       "backcolor",         "commentcolor",    "pagebreakcolor",
    "groupingcolor",   "commentinfos",     "parts",             "windowposn",      "scrollposn",
    "resolution",      "magnification",    "drawingbounds",     "showpagebreaks",  "usegrid",
    "gridspace",       "user",             "nodebordercolor",   "NodeSet",         "PrinterSetting",
    "CommentShowing",  "NodeMaxNumEntries", "ShowLinkStrengths", "CommentWindowPosn", nullptr};

const char* const kParamWords[] = {"discrete", "measure", "numstates", "states", "levels", "units", nullptr};

// These node fields go to ReadNodeField; any it has no branch for, such as position or belief, are
// skipped there.
const char* const kNodeFieldWords[] = {
    "kind",     "discrete", "measure",  "chance",   "numstates", "states",  "levels",  "units",
    "inputs",   "parents",  "functable", "equation", "probs",     "numcases", "fading", "delays",
    "persist",  "position", "evidcost", "title",    "comment",   "author",  "whochanged", "whenchanged",
    "locked",   "value",    "evidence", "belief",   "children",  nullptr};

// These node visual words are skipped; center, size and link are read separately.
const char* const kNodeVisualSkippedWords[] = {"dispform", "hidden", "height", "links", "user", "parts", "font",
                                               nullptr};
const char* const kLinkWords[] = {"path", "labelposn", "linewidth", "user", nullptr};

}  // namespace

ZUN_neticaSpeaker::ZUN_neticaSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}

ZUN_neticaSpeaker::~ZUN_neticaSpeaker() = default;

// A failure to open, or a failed network block, is returned after the lexer is closed. Past that
// point, errors inside the block are reported where they arise, and the result is that of
// ReadStatus(0).
int ZUN_neticaSpeaker::ReadFile(const char* fileName) {
    const int opened = OpenLexer(ZUN_LEXER_MODE_TEXT, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // A file that does not begin with the bnet block holds no network.
    const int status = ReadNetworkBlock();
    if (status != 0) {
        CloseLexer();
        return status;
    }
    ExpectToken(kPunctuator, ";");
    // The last node's record is dropped; BuildNode has already used it.
    record_.reset();
    CloseLexer();
    return ReadStatus(0);
}

int ZUN_neticaSpeaker::SkipKnownStatement() { return SkipStatement(); }

// Reads statements until the block ends. A statement that fails is skipped; when no ";" follows a
// statement, SkipStatement runs and one more token is consumed. A failing skip ends the loop. A
// missing "}" makes the rest of the section skipped. The result is 0 either way, so one bad block
// does not end the block around it.
int ZUN_neticaSpeaker::ReadStatements(const StatementReader& statement) {
    while (AtBlockEnd() == 0) {
        if (statement() != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    if (ExpectToken(kPunctuator, "}") != 0) SkipSection();
    return 0;
}

// Reads "keyword name {" and then the statements. The name may be an identifier or an integer and
// is not kept; anything else is reported as a missing identifier.
int ZUN_neticaSpeaker::ReadNamedBlock(const StatementReader& statement) {
    ConsumeToken();  // the block's keyword, already tested
    if (FetchToken() != 0 || (GetTokenKind() != kIdentifier && GetTokenKind() != kInteger))
        return ExpectToken(kIdentifier, nullptr);
    ConsumeToken();
    const int status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    return ReadStatements(statement);
}

// ---- The network block ----

int ZUN_neticaSpeaker::ReadNetworkBlock() {
    // The block must start with "bnet", its id and "{"; if any of these is missing, the whole read
    // fails.
    int status = ExpectToken(kIdentifier, "bnet");
    if (status != 0) return status;
    std::string id;
    status = ExpectNetworkId(id);
    if (status != 0) return status;
    NetworkIdOnRead().KeepOrUnnamed(id.c_str());
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    return ReadStatements([this] { return ReadNetworkStatement(); });
}

// Dispatches one network statement by its first word. An unknown word is reported as a syntax
// error, and ReadStatements then skips the statement.
int ZUN_neticaSpeaker::ReadNetworkStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Statement", GetTokenText());
    if (IsOneOf(kSkippedNetworkWords) == 1) {
        int status = 0;
        if (IsCurrentToken("title") || IsCurrentToken("comment")) {
            const bool title = IsCurrentToken("title");
            status = ReadKeywordValue(title ? "title" : "comment", kString);
            if (status != 0) return status;
            ZUN_header& header = Network().Header();
            return title ? header.SetName(GetTokenText()) : header.SetComment(GetTokenText());
        }
        if (IsCurrentToken("author")) return ReadKeywordValue("author", kString);
        if (IsCurrentToken("whenchanged")) return ReadKeywordValue("whenchanged", kInteger);
        return SkipKnownStatement();
    }
    if (IsCurrentToken("visual")) return ReadNamedBlock([this] { return ReadNetworkVisualStatement(); });
    if (IsCurrentToken("node")) return ReadNodeBlock();
    if (IsCurrentToken("param")) return ReadNamedBlock([this] { return ReadParamStatement(); });
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Statement", GetTokenText());
}

int ZUN_neticaSpeaker::ReadNetworkVisualStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || IsOneOf(kNetworkVisualWords) != 1)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Visual Net Statement", GetTokenText());
    ZUN_submodel& root = *Network().Submodels().GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT);
    if (IsCurrentToken("backcolor") || IsCurrentToken("nodebordercolor")) {
        const bool background = IsCurrentToken("backcolor");
        int color = 0;
        const int status = ReadKeywordInt(background ? "backcolor" : "nodebordercolor", color);
        if (status != 0) return status;
        if (background)
            root.SetBackgroundColor(color);
        else
            root.ScreenAttributes().borderColor = color;
        return 0;
    }
    if (IsCurrentToken("windowposn")) {
        std::vector<int> position;
        const int status = ReadKeywordIntegers(position);
        if (status != 0) return status;
        // Four integers are needed, and any after the fourth are ignored; for example, (10, 20,
        // 640, 480) gives centre 10, 20, width 640 and height 480.
        if (position.size() < 4) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong Window Position");
        ZUN_screenRect& window = root.Window();
        window.centerX = position[0];
        window.centerY = position[1];
        window.width = position[2];
        window.height = position[3];
        return 0;
    }
    return SkipKnownStatement();
}

// Param blocks are checked for known words and skipped; nothing in them is stored.
int ZUN_neticaSpeaker::ReadParamStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || IsOneOf(kParamWords) != 1)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Param Statement", GetTokenText());
    return SkipKnownStatement();
}

// Consumes the keyword, then "=" and an integer list; out is changed only when the list is read.
int ZUN_neticaSpeaker::ReadKeywordIntegers(std::vector<int>& out) {
    ConsumeToken();
    int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    ZUN_intArray list;
    status = ReadIntList(list);
    if (status != 0) return status;
    out.assign(list.begin(), list.end());
    return 0;
}

// ---- Node blocks ----

int ZUN_neticaSpeaker::ReadNodeBlock() {
    int status = ExpectToken(kIdentifier, "node");
    if (status != 0) return status;
    status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    // Each node block gets a new record, so nothing carries over from the previous node.
    record_ = std::make_unique<ZUN_neticaNodeRecord>();
    record_->id.assign(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    while (AtBlockEnd() == 0) {
        if (ReadNodeStatement() != 0 && SkipStatement() != 0) break;
        if (MatchToken(kPunctuator, ";") != 0) {
            if (SkipStatement() != 0) break;
            ConsumeToken();
        }
    }
    // Without the closing brace, the status is returned and the node is not built.
    status = ExpectToken(kPunctuator, "}");
    if (status != 0) return status;
    BuildNode();
    return 0;
}

int ZUN_neticaSpeaker::ReadNodeStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
    if (IsOneOf(kNodeFieldWords) == 1) return ReadNodeField();
    if (IsCurrentToken("user")) return ReadNamedBlock([this] { return ReadUserStatement(); });
    if (IsCurrentToken("visual")) return ReadNamedBlock([this] { return ReadNodeVisualStatement(); });
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Node Statement", GetTokenText());
}

int ZUN_neticaSpeaker::ReadNodeField() {
    ZUN_neticaNodeRecord& record = *record_;
    const std::string word = GetTokenText();
    const auto text = [this] { return std::string(GetTokenText(), static_cast<size_t>(GetTokenLength())); };
    int status = 0;
    if (word == "kind" || word == "chance") {
        status = ReadKeywordValue(word.c_str(), kIdentifier);
        if (status == 0) (word == "kind" ? record.kind : record.chance) = text();
        return status;
    }
    // This branch only ever sets the flag, so a later "discrete = false" does not clear an earlier
    // true.
    if (word == "discrete") {
        int value = 0;
        status = ReadKeywordBool("discrete", value);
        if (status == 0 && value == 1) record.discrete = true;
        return status;
    }
    // Title and comment also set a flag, so an empty title or comment is still applied to the
    // node.
    if (word == "title" || word == "comment" || word == "equation") {
        status = ReadKeywordValue(word.c_str(), kString);
        if (status != 0) return status;
        if (word == "title") {
            record.title = text();
            record.hasTitle = true;
        } else if (word == "comment") {
            record.comment = text();
            record.hasComment = true;
        } else {
            record.equation = text();
        }
        return 0;
    }
    if (word == "numstates") {
        status = ReadKeywordInt("numstates", record.numstates);
        if (status != 0) return status;
        return SkipStatement();
    }
    if (word == "parents" || word == "states" || word == "levels") {
        ConsumeToken();
        status = ExpectToken(kPunctuator, "=");
        if (status != 0) return status;
        // A refused list leaves the record with the list it had.
        if (word == "levels") {
            ZUN_doubleArray levels;
            status = ReadRealList(levels);
            if (status == 0) record.levels = levels;
            return status;
        }
        ZUN_stringArray list;
        status = ReadIdList(list);
        if (status == 0) (word == "parents" ? record.parents : record.states) = std::move(list);
        return status;
    }
    // The nesting depth is the number of parents read so far, so parents must come before probs or
    // functable. With two parents, probs is read as two nested levels around flat lists; functable
    // is nested one level less.
    const int depth = record.parents.GetSize();
    if (word == "probs") {
        ConsumeToken();
        // Each table statement empties the values first, so a repeated statement replaces the
        // earlier table.
        record.tableValues.Flush();
        return ReadTable(depth, true, false);
    }
    if (word == "functable") {
        ConsumeToken();
        record.tableValues.Flush();
        record.resultingStates.Flush();
        // For a discrete node, functable holds state names; otherwise it holds numbers.
        return ReadTable(depth - 1, false, record.discrete);
    }
    return SkipKnownStatement();
}

// Keeps name = "text" pairs in order for BuildNode; any other form is skipped.
int ZUN_neticaSpeaker::ReadUserStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier) return SkipKnownStatement();
    const std::string name(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    ConsumeToken();
    if (MatchToken(kPunctuator, "=") != 0 || IsString() != 1) return SkipKnownStatement();
    std::string value;
    ReadString(value);
    record_->properties.emplace_back(name, value);
    return 0;
}

int ZUN_neticaSpeaker::ReadNodeVisualStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Visual Node Statement", GetTokenText());
    if (IsCurrentToken("center") || IsCurrentToken("size")) {
        const bool center = IsCurrentToken("center");
        std::vector<int>& list = center ? record_->center : record_->size;
        const int status = ReadKeywordIntegers(list);  // a refused list leaves the one the record had
        if (status != 0) return status;
        // At least two integers are needed here, but BuildNode applies a list only when it has
        // exactly two, so center (100, 50, 7) is accepted and then not used.
        if (list.size() < 2)
            return ReportError(ZUN_OUT_OF_RANGE, center ? "ERROR: Invalid node center" : "ERROR: Invalid node size");
        return 0;
    }
    if (IsOneOf(kNodeVisualSkippedWords) == 1) return SkipKnownStatement();
    if (IsCurrentToken("link")) return ReadNamedBlock([this] { return ReadLinkStatement(); });
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Visual Node Statement", GetTokenText());
}

// Link statements are likewise checked against their words and skipped.
int ZUN_neticaSpeaker::ReadLinkStatement() {
    if (FetchToken() != 0 || GetTokenKind() != kIdentifier || IsOneOf(kLinkWords) != 1)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Visual Link Statement", GetTokenText());
    return SkipKnownStatement();
}

// ---- Nested tables ----

int ZUN_neticaSpeaker::ReadTable(int depth, bool probabilities, bool names) {
    const int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    return ReadSubTable(depth, probabilities, names);
}

// Reads one nesting level per remaining depth, with commas between sub-tables optional; at depth 0
// the flat list of values is read. A negative IsOpenParen result goes straight to the closing
// parenthesis.
int ZUN_neticaSpeaker::ReadSubTable(int depth, bool probabilities, bool names) {
    if (depth <= 0) return ReadFlatTable(probabilities, names);
    int status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    status = IsOpenParen();
    if (status < 0) return ExpectToken(kPunctuator, ")");
    if (status == 0) {  // written flat: the parenthesis is read again as the flat list's
        StepBackToken();
        return ReadFlatTable(probabilities, names);
    }
    while (IsOpenParen() == 1) {
        status = ReadSubTable(depth - 1, probabilities, names);
        if (status != 0) return status;
        if (IsComma() == 1) ConsumeToken();
    }
    return ExpectToken(kPunctuator, ")");
}

// Reads "(", then comma-separated entries up to the first one not followed by a comma, then ")";
// "()" is an empty list. When names is set, entries are identifiers added to resultingStates;
// otherwise they are numbers added to tableValues. In a probability table @imposs and @undef stand
// for 0, so (0.2, @imposs, 0.8) stores 0.2, 0 and 0.8.
int ZUN_neticaSpeaker::ReadFlatTable(bool probabilities, bool names) {
    ZUN_neticaNodeRecord& record = *record_;
    int status = ExpectToken(kPunctuator, "(");
    if (status != 0) return status;
    if (FetchToken() == 0 && GetTokenKind() == kPunctuator && IsCurrentToken(")")) {
        ConsumeToken();
        return 0;
    }
    for (;;) {
        if (names) {
            status = ExpectToken(kIdentifier, nullptr);
            if (status != 0) return status;
            record.resultingStates.Add(GetTokenText());
        } else if (probabilities && FetchToken() == 0 && GetTokenKind() == kPunctuator && IsCurrentToken("@")) {
            ConsumeToken();
            status = ExpectToken(kIdentifier, nullptr);
            if (status != 0) return status;
            if (!IsCurrentToken("imposs") && !IsCurrentToken("undef"))
                return ReportErrorf(ZUN_LEXICAL_ERROR, "ERROR: '@%s' : Unexpected", GetTokenText());
            record.tableValues.Add(0.0);
        } else {
            double value = 0.0;
            // A non-number is reported through ExpectToken as a missing real.
            if (IsNumber() != 1) return ExpectToken(ZUN_TOKEN_REAL, nullptr);
            ReadReal(value);
            record.tableValues.Add(value);
        }
        if (IsComma() != 1) break;
        ConsumeToken();
    }
    return ExpectToken(kPunctuator, ")");
}

// ---- Building the node ----

void ZUN_neticaSpeaker::BuildNode() {
    const ZUN_neticaNodeRecord& record = *record_;
    ZUN_network& network = Network();
    // The equation decides before the kind, so a UTILITY node with an equation becomes an equation
    // node. DECISION gives ZUN_LIST, UTILITY gives ZUN_TABLE, DETERMIN chance gives
    // ZUN_TRUTHTABLE, and anything else gives ZUN_CPT.
    int type = ZUN_CPT;
    if (!record.equation.empty())
        type = ZUN_EQUATION;
    else if (record.kind == "DECISION")
        type = ZUN_LIST;
    else if (record.kind == "UTILITY")
        type = ZUN_TABLE;
    else if (record.chance == "DETERMIN")
        type = ZUN_TRUTHTABLE;

    const int handle = network.AddNode(type, record.id.c_str());
    // A negative handle is the error status, reported with the node's id.
    if (handle < 0) {
        ReportErrorf(handle, "Can't create node [%s]", record.id.c_str());
        return;
    }
    // The table that the parents and states would give is refused before any arc is made.
    std::vector<int> parents;
    for (int i = 0; i < record.parents.GetSize(); ++i) parents.push_back(network.FindNode(record.parents.GetString(i)));
    // The outcomes the node will take: its states, else one per interval of its levels.
    const int listed = record.states.GetSize() > 0 ? record.states.GetSize() : record.levels.GetSize() - 1;
    const int ownStates = type == ZUN_TABLE ? 0 : std::max(listed, 2);
    // When the check refuses, the node stays in the network with no arcs and nothing from the
    // record applied.
    if (!TableFitsWithParents(network, handle, parents, ownStates)) {
        ReportErrorf(ZUN_OUT_OF_MEMORY, "Can't create arcs to [%s]: its table would exceed %lld entries",
                     record.id.c_str(), static_cast<long long>(kTableEntryLimit));
        return;
    }
    for (int i = 0; i < record.parents.GetSize(); ++i) {
        const char* parentId = record.parents.GetString(i);
        // The first arc that fails stops the build; arcs made before it stay, and nothing else
        // from the record is applied.
        const int arc = network.AddArc(network.FindNode(parentId), handle, ZUN_network::ARC_LAYER_NORMAL);
        if (arc != 0) {
            ReportErrorf(arc, "Can't create arc from [%s] to [%s]", parentId, record.id.c_str());
            return;
        }
    }
    ZUN_node& node = *network.GetNode(handle);
    ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    if (record.center.size() == 2) {
        screen.centerX = record.center[0];
        screen.centerY = record.center[1];
    }
    if (record.size.size() == 2) {
        screen.width = record.size[0];
        screen.height = record.size[1];
    }
    ZUN_propertyList& properties = node.Header().Properties();
    // Existing properties are cleared, then the user pairs are set in file order.
    properties.Flush();
    for (const auto& [name, value] : record.properties) properties.SetProperty(name.c_str(), value.c_str());
    if (record.hasTitle) node.Header().SetName(record.title.c_str());
    if (record.hasComment) node.Header().SetComment(record.comment.c_str());
    SetOutcomesAndTable(node, type);
}

// Sets intervals from the record's levels. When SetIntervals gives a reason, it follows the node
// id after ": ".
void ZUN_neticaSpeaker::SetLevels(ZUN_discDef& discrete, bool clearIds) {
    const ZUN_doubleArray& levels = record_->levels;
    std::string why;
    const int status = discrete.SetIntervals(levels, clearIds, &why);
    if (status != 0)
        ReportErrorf(status, "ERROR: Couldn't set the levels of node [%s]%s%s", record_->id.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
}

// Utility nodes take their table when one was read, and equation nodes are handed to
// SetEquationAndIntervals; every other type is treated as discrete.
void ZUN_neticaSpeaker::SetOutcomesAndTable(ZUN_node& node, int type) {
    const ZUN_neticaNodeRecord& record = *record_;
    ZUN_nodeDef& definition = *node.GetDefinition();
    const char* id = record.id.c_str();
    if (type == ZUN_TABLE) {
        const int status = record.tableValues.GetSize() > 0 ? definition.SetDefinition(record.tableValues) : 0;
        if (status != 0) ReportErrorf(status, "Can't set utilities for node [%s]", id);
        return;
    }
    if (type == ZUN_EQUATION) {
        SetEquationAndIntervals(static_cast<ZUN_equation&>(definition));
        return;
    }
    auto& discrete = static_cast<ZUN_discDef&>(definition);
    const int states = record.states.GetSize();
    const int levels = record.levels.GetSize();
    if (states > 0) {
        ZUN_idArray ids;
        for (int i = 0; i < states; ++i) ids.Add(record.states.GetString(i));
        // Outcomes are told apart by their ids: a list that repeats one is
        // refused, and like any refused list it leaves the default outcomes.
        if (const int repeated = ids.FindRepeatedString(); repeated >= 0)
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Duplicate state identifier", ids.GetString(repeated));
        else
            definition.SetNumberOfOutcomes(ids);
        // Levels are matched to states. As many levels as states are point values; for example,
        // states (lo, hi) with levels (1, 2). One level more than states gives interval bounds;
        // for example, levels (0, 5, 10), with the state ids kept. Any other nonzero count is
        // reported, and the table is not set.
        if (levels == states) {
            discrete.SetPointValues(record.levels);
        } else if (levels == states + 1) {
            SetLevels(discrete, false);
        } else if (levels > 0) {
            ReportErrorf(ZUN_INVALID_VALUE, "Inconsistent level count %d for node [%s]", levels, id);
            return;
        }
    } else if (levels > 0) {
        // Without states, the levels alone give levels - 1 outcomes, and SetLevels is told to
        // clear their ids.
        definition.SetNumberOfOutcomes(levels - 1);
        SetLevels(discrete, true);
    }
    // A decision node has outcomes but no table.
    if (type == ZUN_LIST) return;
    // A probs table is used first, then functable states for a truth table; otherwise the table is
    // made uniform.
    if (record.tableValues.GetSize() > 0) {
        const int status = definition.SetDefinition(record.tableValues);
        if (status != 0) ReportErrorf(status, "Can't set probabilities for node [%s]", id);
    } else if (type == ZUN_TRUTHTABLE && record.resultingStates.GetSize() > 0) {
        const int status = static_cast<ZUN_truthTable&>(definition).SetResultingStates(record.resultingStates);
        if (status != 0) ReportErrorf(status, "Can't set resulting states for deterministic node [%s]", id);
    } else {
        definition.MakeUniform();  // a truth table has no uniform form and keeps its default
    }
}
