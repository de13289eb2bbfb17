/*
 * Reads Hugin net files into a network and writes a network back out as one. ReadFile parses the
 * net block, then all node declarations, then all potentials. It then turns the vertical axis over
 * and normalises every CPT. A failed statement is skipped up to its ";". A failed declaration or
 * potential is skipped up to its closing brace, using the depth the readers report through their
 * reference argument. WriteFile refuses networks Hugin cannot hold before anything is opened. It
 * then writes the header, every declaration and every potential, in the network's partial order,
 * through WriteOutputFile.
 */
#include "formats/text/huginSpeaker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/identifiers.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "formats/text/outcomeIds.h"
#include "formats/text/tableLimit.h"
#include "formats/text/writtenOutcomeIds.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

constexpr int kMode = ZUN_fileFormat::kWriteMode;
// Spaces per indentation level, handed to WriteOutputFile.
constexpr int kIndentWidth = 4;
// Screen coordinates and sizes read from a file are kept within this bound,
// so that turning the vertical axis over cannot overflow.
constexpr double kCoordinateLimit = 1 << 30;

// The words that may begin a node declaration; ReadDeclarationsAndPotentials goes on while the
// current token is one of them, and IsOneOf needs the null at the end.
const char* const kDeclarationWords[] = {"discrete", "continuous", "node", "decision", "utility", nullptr};

// Net attributes that are read without a message and not kept.
const char* const kSkippedNetAttributes[] = {
    "HR_Monitor_InitSD",
    "HR_Monitor_InitStates", "HR_Monitor_OpenGraph", "HR_Monitor_GraphPrecision", "HR_Monitor_AutoUpdGraph",
    "HR_Compile_ApproxEpsilon", "HR_Compile_Approximate", "HR_Compile_Compress", "HR_Compile_TriangMethod",
    "HR_Propagate_AutoNormal", "HR_Propagate_AutoSum", "HR_Propagate_Auto", "HR_Font_Italic",
    "HR_Font_Weight", "HR_Font_Size", "HR_Font_Name", "HR_Grid_GridShow", "HR_Grid_GridSnap", "HR_Grid_Y",
    "HR_Grid_X",
    "HRUNTIME_Monitor_InitStates", "HRUNTIME_Monitor_OpenGraph", "HRUNTIME_Monitor_GraphPrecision",
    "HRUNTIME_Monitor_AutoUpdGraph", "HRUNTIME_Compile_ApproxEpsilon", "HRUNTIME_Compile_Approximate",
    "HRUNTIME_Compile_Compress", "HRUNTIME_Compile_TriangMethod", "HRUNTIME_Propagate_AutoNormal",
    "HRUNTIME_Propagate_AutoSum", "HRUNTIME_Propagate_Auto", "HRUNTIME_Font_Italic", "HRUNTIME_Font_Weight",
    "HRUNTIME_Font_Size", "HRUNTIME_Font_Name", "HRUNTIME_Grid_GridShow", "HRUNTIME_Grid_GridSnap",
    "HRUNTIME_Grid_Y", "HRUNTIME_Grid_X", nullptr};

// NaN becomes 0, and anything else is clamped to plus or minus 2^30 and truncated toward zero:
// 1e12 gives 1073741824, -3.7 gives -3.
int ToScreenInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::max(-kCoordinateLimit, std::min(kCoordinateLimit, value)));
}

// Narrows a long long to the int range by clamping. For example, top 2^30 less a centerY of -2^31
// is 3*2^30, which becomes INT_MAX.
int ClampToInt(long long value) {
    const long long low = std::numeric_limits<int>::min();
    const long long high = std::numeric_limits<int>::max();
    return static_cast<int>(std::max(low, std::min(high, value)));
}

// The class word that starts a node's declaration; null for types without a Hugin form.
const char* ClassWord(int type) {
    // The trailing space lets the node id follow the class word directly; truth tables and noisy
    // nodes are all written as plain "node".
    switch (type) {
        case ZUN_TABLE: return "utility ";
        case ZUN_LIST: return "decision ";
        case ZUN_CPT:
        case ZUN_TRUTHTABLE:
        case ZUN_NOISY_MAX:
        case ZUN_NOISY_ADDER: return "node ";
        default: return nullptr;
    }
}

// A node with no id is declared and named in its potential under one fixed placeholder.
const char* NodeIdOrPlaceholder(const ZUN_node& node) {
    const char* id = node.GetId();
    return id == nullptr || *id == '\0' ? "_Unnamed_Node_" : id;
}

}  // namespace

// nodeType_ is overwritten by each declaration's class word before AddNode uses it.
ZUN_huginSpeaker::ZUN_huginSpeaker(ZUN_network& network) : ZUN_fileFormat(network), nodeType_(ZUN_CPT) {}

ZUN_huginSpeaker::~ZUN_huginSpeaker() = default;

// ============================== Reading ==============================

int ZUN_huginSpeaker::ReadFile(const char* fileName) {
    // Each early return closes the lexer, so no lexer outlives a read.
    const int opened = OpenLexer(ZUN_LEXER_MODE_HUGIN, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // A file must begin with the net block; one that does not holds no network.
    const int status = ReadNetBlock();
    // Without a net block nothing further is read, and the status is returned as it is.
    if (status != 0) {
        CloseLexer();
        return status;
    }
    // The declaration status is kept while the nodes read so far still get their axis turned and
    // their tables normalised. ReadStatus then turns a 0 into ZUN_SYNTAX_ERROR if the input ended
    // early.
    const int read = ReadDeclarationsAndPotentials();
    TurnVerticalAxisOver();
    NormalizeTables();
    CloseLexer();
    return ReadStatus(read);
}

// Skips to the statement's ";" and consumes it. When no ";" can be reached, SkipStatement's
// failure is returned and nothing more is consumed.
int ZUN_huginSpeaker::RecoverStatement() {
    const int status = SkipStatement();
    if (status != 0) return status;
    ConsumeToken();  // the statement's ";"
    return 0;
}

// Reads "net { statements }". A statement that fails is recovered by skipping to its ";". The loop
// stops only when that recovery fails too, which leaves the closing "}" to be reported.
int ZUN_huginSpeaker::ReadNetBlock() {
    int status = ExpectToken(ZUN_TOKEN_IDENTIFIER, "net");
    if (status != 0) return status;
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "{");
    if (status != 0) return status;
    while (AtBlockEnd() == 0) {
        if (ReadNetStatement() != 0 && RecoverStatement() != 0) break;
    }
    return ExpectToken(ZUN_TOKEN_PUNCTUATOR, "}");
}

// Net statements start with an identifier; a fetch failure or other token kind is reported as an
// unknown statement.
int ZUN_huginSpeaker::ReadNetStatement() {
    if (FetchToken() != 0 || GetTokenKind() != ZUN_TOKEN_IDENTIFIER)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Statement", GetTokenText());
    // "node_size = (w h);". Values past the second are ignored. Fewer than two is refused before
    // ";" is read, so the caller's RecoverStatement passes over the rest.
    if (IsCurrentToken("node_size")) {
        ConsumeToken();
        int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "=");
        if (status != 0) return status;
        ZUN_doubleArray size;
        status = ReadRealList(size);
        if (status != 0) return status;
        if (size.GetSize() < 2) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong node size");
        // Sets the network's default node box, with each side clamped by ToScreenInt.
        ZUN_visualAttributes& defaults = Network().Submodels().NodeDefaults();
        defaults.width = ToScreenInt(size[0]);
        defaults.height = ToScreenInt(size[1]);
        return ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";");
    }
    // Known attributes of other tools are passed over through their ";" whatever value they hold.
    for (const char* const* name = kSkippedNetAttributes; *name != nullptr; ++name) {
        if (IsCurrentToken(*name)) {
            // A failure here is the end of the tokens, which the block's
            // closing brace then reports.
            RecoverStatement();
            return 0;
        }
    }
    return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Net Statement", GetTokenText());
}

// All declarations must come before the first potential; a declaration after a potential ends both
// loops and is reported as not being "potential". A block that fails and cannot be skipped (input
// ran out) returns 0 here, since SkipBlock already logged it and marked the early end.
int ZUN_huginSpeaker::ReadDeclarationsAndPotentials() {
    while (IsOneOf(kDeclarationWords) == 1) {
        int depth = 0;
        // depth tells SkipBlock where the failure happened. It is 1 inside the braces, so the skip
        // ends at the matching "}". It is 0 before "{", so the whole next braced group is skipped.
        if (ReadNodeDeclaration(depth) != 0 && !SkipBlock(depth)) return 0;
    }
    while (IsKeyword("potential") == 1) {
        int depth = 0;
        if (ReadPotential(depth) != 0 && !SkipBlock(depth)) return 0;
    }
    // Running out of tokens here is the normal end of a file; any other token left over is
    // reported against the expected "potential".
    if (FetchToken() == ZUN_NO_MORE_TOKENS) return 0;
    return ExpectToken(ZUN_TOKEN_IDENTIFIER, "potential");
}

// Consumes tokens, counting "{" up and "}" down, and stops after the "}" that brings depth to 0 or
// below. From depth 0, a lone "}" ends the skip too. A fetch failure is logged with its status,
// marks the early end and gives false.
bool ZUN_huginSpeaker::SkipBlock(int depth) {
    for (;;) {
        const int status = FetchToken();
        if (status != 0) {
            NoteEarlyEnd();
            ReportError(status, nullptr);
            return false;
        }
        if (GetTokenKind() == ZUN_TOKEN_PUNCTUATOR) {
            if (IsCurrentToken("{")) {
                ++depth;
            } else if (IsCurrentToken("}")) {
                ConsumeToken();
                if (--depth <= 0) return true;
                continue;
            }
        }
        ConsumeToken();
    }
}

// depth is reset first, so a failure before "{" is skipped as a whole braced group.
int ZUN_huginSpeaker::ReadNodeDeclaration(int& depth) {
    depth = 0;
    if (IsKeyword("discrete") == 1) {
        ConsumeToken();
    } else if (IsKeyword("continuous") == 1) {
        ConsumeToken();
        ReportError(ZUN_SYNTAX_ERROR, "ERROR: : Continuous nodes not supported (yet)");
    }
    // On a fetch failure ExpectToken repeats the fetch and reports it.
    if (FetchToken() != 0) return ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    if (IsCurrentToken("node")) {
        nodeType_ = ZUN_CPT;
    } else if (IsCurrentToken("decision")) {
        nodeType_ = ZUN_LIST;
    } else if (IsCurrentToken("utility")) {
        nodeType_ = ZUN_TABLE;
    } else {
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Unknown Node Type", GetTokenText());
    }
    ConsumeToken();

    // A failed AddNode is reported while depth is still 0, so the caller skips the declaration's
    // whole block.
    int status = ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    if (status != 0) return status;
    const std::string id(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    const int handle = Network().AddNode(nodeType_, id.c_str());
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't add node (\"%s\")", id.c_str());
    ZUN_node& node = *Network().GetNode(handle);

    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "{");
    if (status != 0) return status;
    // From here a failure leaves one brace open for SkipBlock to close.
    depth = 1;
    // A failed attribute is recovered up to its ";"; only a failed recovery ends the declaration.
    while (AtBlockEnd() == 0) {
        if (ReadNodeAttribute(node) != 0) {
            status = RecoverStatement();
            if (status != 0) return status;
        }
    }
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "}");
    if (status != 0) return status;
    depth = 0;
    // A node with no label takes its id as its name.
    if (node.GetName() == nullptr) node.Header().SetName(id.c_str());
    return 0;
}

// Reads "name = value;". "label" takes a string, "position" a list of numbers and "states" a list
// of strings. Any other name takes a string kept as a node property of that name.
int ZUN_huginSpeaker::ReadNodeAttribute(ZUN_node& node) {
    int status = ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    if (status != 0) return status;
    const std::string name(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "=");
    if (status != 0) return status;

    if (EqualsByCase(name.c_str(), "label")) {
        status = ExpectToken(ZUN_TOKEN_STRING, nullptr);
        if (status != 0) return status;
        node.Header().SetName(GetTokenText());
    } else if (EqualsByCase(name.c_str(), "position")) {
        ZUN_doubleArray position;
        status = ReadRealList(position);
        if (status != 0) return status;
        // Coordinates past the second are ignored; they are clamped like the node size.
        if (position.GetSize() < 2) return ReportError(ZUN_OUT_OF_RANGE, "ERROR: Wrong position coordinates");
        node.Header().ScreenAttributes().centerX = ToScreenInt(position[0]);
        node.Header().ScreenAttributes().centerY = ToScreenInt(position[1]);
    } else if (EqualsByCase(name.c_str(), "states")) {
        ZUN_stringArray names;
        status = ReadIdList(names);
        if (status != 0) return status;
        ZUN_idArray ids;
        // The state names become valid, unique ids, and each name that was not UTF-8 is logged
        // with the id made of it.
        MakeIdsValidAndUnique(names, ids, [this](const char* written, const char* id) {
            NoteNonUtf8Id("State not UTF-8, read as", written, id);
        });
        status = node.GetDefinition()->SetNumberOfOutcomes(ids);
        // A refused set of states is logged, but the ";" is still expected so that reading goes on
        // with the next attribute.
        if (status != 0) ReportErrorf(status, "ERROR: Couldn't set the states of node (\"%s\")", node.GetId());
    } else {
        status = ExpectToken(ZUN_TOKEN_STRING, nullptr);
        if (status != 0) return status;
        node.Header().Properties().SetProperty(name.c_str(), GetTokenText());
    }
    return ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";");
}


// Reads "potential (child | parents) { data = ...; }". The child must already be declared. Parents
// are listed after "|", and an identifier without "|" means an undirected arc, which is refused.
int ZUN_huginSpeaker::ReadPotential(int& depth) {
    depth = 0;
    int status = ExpectToken(ZUN_TOKEN_IDENTIFIER, "potential");
    if (status != 0) return status;
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "(");
    if (status != 0) return status;
    status = ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    if (status != 0) return status;
    const std::string childId(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    const int child = Network().FindNode(childId.c_str());
    if (child < 0) return ReportErrorf(child, "ERROR: Node (\"%s\") not found", childId.c_str());

    std::vector<std::string> parents;
    if (MatchToken(ZUN_TOKEN_PUNCTUATOR, "|") == 0) {
        std::string parent;
        while (IsIdentifier() == 1 && ReadIdentifier(parent) == 0) parents.push_back(parent);
    } else if (IsIdentifier() == 1) {
        return ReportError(ZUN_SYNTAX_ERROR, "ERROR: Undirected arcs not (yet) supported");
    }
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, ")");
    if (status != 0) return status;
    // Joining the parents one by one would grow the table up to the guard
    // first: a table too large is refused before any arc, and the potential
    // is passed over.
    std::vector<int> parentHandles;
    // The parent handles are gathered and checked together before any arc is added, so a refused
    // table leaves the child's parents as they were.
    for (const std::string& parent : parents) parentHandles.push_back(Network().FindNode(parent.c_str()));
    // This refusal comes before "{" with depth 0, so the caller skips the whole data block.
    if (!TableFitsWithParents(Network(), child, parentHandles))
        return ReportErrorf(ZUN_OUT_OF_MEMORY,
                            "ERROR: Couldn't add the parents of node (\"%s\"): its table would exceed %lld entries",
                            childId.c_str(), static_cast<long long>(kTableEntryLimit));
    for (const std::string& parent : parents) {
        // Each arc that cannot be added is logged and the next parent is tried; the potential is
        // still read.
        const int arc = Network().AddArc(Network().FindNode(parent.c_str()), child, ZUN_network::ARC_LAYER_NORMAL);
        if (arc != 0) ReportErrorf(arc, "ERROR: Couldn't add arc from parent node (\"%s\")", parent.c_str());
    }

    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "{");
    if (status != 0) return status;
    depth = 1;
    ZUN_node& node = *Network().GetNode(child);
    while (AtBlockEnd() == 0) {
        if (ReadPotentialStatement(node) != 0) {
            status = RecoverStatement();
            if (status != 0) return status;
        }
    }
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "}");
    if (status != 0) return status;
    depth = 0;
    return 0;
}

// Only "data = (...);" is known inside a potential.
int ZUN_huginSpeaker::ReadPotentialStatement(ZUN_node& child) {
    if (FetchToken() != 0 || GetTokenKind() != ZUN_TOKEN_IDENTIFIER || !IsCurrentToken("data"))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown potential statement", GetTokenText());
    ConsumeToken();
    int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "=");
    if (status != 0) return status;
    ZUN_doubleArray values;
    status = ReadPotentialData(values);
    if (status != 0) return status;
    status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, ";");
    if (status != 0) return status;
    // The statement is complete: a table refused is reported, the node keeps
    // the table it had, and reading goes on.
    const int set =
        RefuseOverflowingRow(child, values) ? ZUN_OUT_OF_RANGE : child.GetDefinition()->SetDefinition(values);
    if (set != 0) ReportErrorf(set, "ERROR: Couldn't set the table of node (\"%s\")", child.GetId());
    return 0;
}

// The rows of a CPT are normalised once the file is read; a row of finite
// entries whose sum is past the double range would come out as zeros, which
// belief updating refuses as an all-zero potential. The first such row is
// named here, where the potential's line is known. A table of the wrong size
// is left to SetDefinition, which names that fault, and so is a row holding
// an entry that is not finite, which SetDefinition names.
bool ZUN_huginSpeaker::RefuseOverflowingRow(const ZUN_node& child, const ZUN_doubleArray& values) {
    // Applies only to a CPT whose table size equals the number of values read, and the rows are
    // runs of the outcome count. For example, with 2 outcomes the values (1e308 1e308 0.5 0.5)
    // have row 0 summing to infinity, so row 0 is reported and true is returned.
    const ZUN_nodeDef& definition = *child.GetDefinition();
    const int length = definition.GetNumberOfOutcomes();
    const ZUN_doubleMatrix* table = definition.GetTable();  // a CPT's table is its definition
    if (definition.GetType() != ZUN_CPT || length <= 0 || table == nullptr || table->GetSize() != values.GetSize())
        return false;
    for (int start = 0, row = 0; start + length <= values.GetSize(); start += length, ++row) {
        double sum = 0.0;
        bool finiteEntries = true;
        for (int i = start; i < start + length; ++i) {
            finiteEntries = finiteEntries && std::isfinite(values[i]);
            sum += values[i];
        }
        // A row holding a non-finite entry is skipped here and left to SetDefinition.
        if (!finiteEntries || std::isfinite(sum)) continue;
        ReportErrorf(ZUN_OUT_OF_RANGE,
                     "ERROR: The sum of row %d of the table of node (\"%s\") overflows: the row cannot be normalised",
                     row, child.GetId());
        return true;
    }
    return false;
}

// Nested parentheses are flattened into values in file order, so ((0.2 0.8) (0.6 0.4)) gives four
// values. depth counts the open parentheses, starting with the first.
int ZUN_huginSpeaker::ReadPotentialData(ZUN_doubleArray& values) {
    int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "(");
    if (status != 0) return status;
    for (int depth = 1; depth > 0;) {
        // When the input runs out, the missing ")" is reported.
        if (FetchToken() != 0) return ExpectToken(ZUN_TOKEN_PUNCTUATOR, ")");
        const int kind = GetTokenKind();
        if (kind == ZUN_TOKEN_INTEGER || kind == ZUN_TOKEN_REAL) {
            double value = 0.0;
            ReadReal(value);
            values.Add(value);
        } else if (kind == ZUN_TOKEN_PUNCTUATOR && IsCurrentToken("(")) {
            ++depth;
            ConsumeToken();
        } else if (kind == ZUN_TOKEN_PUNCTUATOR && IsCurrentToken(")")) {
            --depth;
            ConsumeToken();
        } else {
            return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unexpected", GetTokenText());
        }
    }
    return 0;
}

// Hugin lists hold quoted strings separated by blanks only; the first token that is not a string
// must be ")".
int ZUN_huginSpeaker::ReadIdList(ZUN_stringArray& out) {
    int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "(");
    if (status != 0) return status;
    std::string text;
    while (IsString() == 1 && ReadString(text) == 0) out.Add(text.c_str());
    return ExpectToken(ZUN_TOKEN_PUNCTUATOR, ")");
}

// Numbers are separated by blanks; the first non-number must be ")".
int ZUN_huginSpeaker::ReadRealList(ZUN_doubleArray& out) {
    int status = ExpectToken(ZUN_TOKEN_PUNCTUATOR, "(");
    if (status != 0) return status;
    double value = 0.0;
    while (IsNumber() == 1 && ReadReal(value) == 0) out.Add(value);
    return ExpectToken(ZUN_TOKEN_PUNCTUATOR, ")");
}

// top is the largest top edge (centerY - height/2) of any node, and never below 0; each centerY
// becomes top - centerY. For boxes at centerY 100 height 40 and centerY 300 height 20, top is 290,
// giving 190 and -10.
void ZUN_huginSpeaker::TurnVerticalAxisOver() {
    ZUN_network& network = Network();
    long long top = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_visualAttributes& screen = network.GetNode(h)->Header().ScreenAttributes();
        top = std::max(top, static_cast<long long>(screen.centerY) - screen.height / 2);
    }
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_visualAttributes& screen = network.GetNode(h)->Header().ScreenAttributes();
        screen.centerY = ClampToInt(top - screen.centerY);
    }
}

// Only CPTs are normalised, and a node whose definition matrix cannot be had is left as it is.
void ZUN_huginSpeaker::NormalizeTables() {
    ZUN_network& network = Network();
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition();
        ZUN_doubleMatrix* table = nullptr;
        if (definition->GetType() == ZUN_CPT && definition->GetDefinitionMatrix(table) == 0) table->Normalize();
    }
}

// ============================== Writing ==============================

int ZUN_huginSpeaker::WriteFile(const char* fileName) {
    // Multi-attribute utility nodes are refused before anything else.
    const int refused = RefuseMauNodes("Hugin");
    if (refused != 0) return refused;
    // A node kind Hugin has no word for is refused before anything else is
    // looked at, the first in the order the nodes are written.
    const ZUN_intArray order = Network().PartialOrdering();
    // The nodes are checked in the same partial order they are written in, so the refused node
    // named is the first one that would be written.
    for (int h : order) {
        const ZUN_node& node = *Network().GetNode(h);
        if (ClassWord(node.GetDefinition()->GetType()) == nullptr)
            return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Node type not supported by Hugin",
                                NodeIdOrPlaceholder(node));
    }
    // Node property names are checked for length because they are written as attribute names; node
    // ids are always checked.
    ZUN_writtenIds written;
    written.nodePropertyNames = true;  // as attribute names
    // WriteNetwork runs only after WriteOutputFile has refused too-long ids and opened the output;
    // order outlives the call.
    return WriteOutputFile(fileName, kIndentWidth, written, [this, &order] { return WriteNetwork(order); });
}

// Writes "net { node_size = (w h); }", then every declaration, then every potential, in that order
// because the reader needs it.
int ZUN_huginSpeaker::WriteNetwork(const ZUN_intArray& order) {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    out.Write("net \n{\n", kMode);
    out.Indent();
    const ZUN_visualAttributes& defaults = network.Submodels().NodeDefaults();
    ZUN_intArray nodeSize;
    nodeSize.Add(defaults.width);
    nodeSize.Add(defaults.height);
    WriteKeywordIntList("node_size", nodeSize, 0);
    out.Unindent();
    // Only the last header write is checked, since the output keeps an earlier failure.
    const int header = out.Write("}\n", kMode);
    if (header != 0) return header;

    // The vertical axis is turned over about the top of the highest node box.
    long long top = 0;
    // top is computed as the reader computes it, over every node.
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_visualAttributes& screen = network.GetNode(h)->Header().ScreenAttributes();
        top = std::max(top, static_cast<long long>(screen.centerY) - screen.height / 2);
    }
    for (int h : order) {
        const int status = WriteNodeDeclaration(*network.GetNode(h), top);
        if (status != 0) return status;
    }
    for (int h : order) {
        const int status = WritePotential(*network.GetNode(h));
        if (status != 0) return status;
    }
    return 0;
}

// Writes the class word and the id unbroken, then a block with label, position, states and the
// node's properties as attributes.
int ZUN_huginSpeaker::WriteNodeDeclaration(ZUN_node& node, long long top) {
    ZUN_nodeDef& definition = *node.GetDefinition();
    const int type = definition.GetType();
    const char* classWord = ClassWord(type);  // every node's kind has one (WriteFile)

    ZUN_textFile& out = Output();
    out.Write("\n", kMode);
    out.Write(classWord, kMode);
    out.WriteUnwrapped(NodeIdOrPlaceholder(node), kMode);
    out.Write("\n{\n", kMode);
    out.Indent();
    // Labels and attribute values are written unescaped, so a text the format cannot carry is written repaired.
    const std::string id = NodeIdOrPlaceholder(node);
    if (node.GetName() != nullptr)
        WriteKeywordValue("label", UnescapedQuotedText(node.GetName(), "Name of node '" + id + "'").c_str(), 1, 0);
    const ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    ZUN_intArray position;
    position.Add(screen.centerX);
    // The vertical coordinate is turned over about top and clamped to the int range.
    position.Add(ClampToInt(top - screen.centerY));
    WriteKeywordIntList("position", position, 0);
    ZUN_idArray repaired;
    // Utility nodes write no states; other nodes write states only when OutcomeIdsToWrite gives a
    // list.
    const ZUN_idArray* states = type != ZUN_TABLE ? OutcomeIdsToWrite(node, &Network().Logger(), repaired) : nullptr;
    if (states != nullptr) WriteKeywordIdList("states", *states, 0);
    const ZUN_propertyList& properties = node.Header().Properties();
    for (int i = 0; i < properties.GetNumberOfProperties(); ++i) {
        const char* name = properties.GetPropertyName(i);
        const char* value = properties.GetPropertyValue(i);
        // Entries whose name or value is null are left out.
        if (name == nullptr || value == nullptr) continue;
        // A property named like one of the reader's own attributes is written under another name.
        const std::string written = AttributeNameOf(properties, name, id);
        const std::string what = "Property '" + written + "' of node '" + id + "'";
        WriteKeywordValue(written.c_str(), UnescapedQuotedText(value, what).c_str(), 1, 0);
    }
    out.Unindent();
    out.WriteIndented("}", kMode);
    // A write failure is kept by the file, so the last write's status tells of any.
    return out.Write("\n", kMode);
}

// "label", "position" and "states" get underscores added until no property of the node has that
// name, and the change is logged. For example, "label" with a "label_" property present becomes
// "label__".
std::string ZUN_huginSpeaker::AttributeNameOf(const ZUN_propertyList& properties, const char* name,
                                              const std::string& nodeId) {
    // The reader takes these attributes for the node's own, whatever the file means by them.
    std::string written = name;
    if (written != "label" && written != "position" && written != "states") return written;
    do written += '_';
    while (properties.FindProperty(written.c_str()) >= 0);
    const std::string what = "Name of a property of node '" + nodeId + "' written as";
    ReportError(ZUN_ILLEGAL_IDENTIFIER, RepairedTextNote(name, what.c_str(), written).c_str());
    return written;
}

// Writes "potential (id | parents) { data = table; }". A decision node gets an empty block,
// undoing its indent at once. A parent with a null or empty id is left out of the list.
int ZUN_huginSpeaker::WritePotential(ZUN_node& node) {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    out.Write("\npotential (", kMode);
    out.WriteUnwrapped(NodeIdOrPlaceholder(node), kMode);
    out.Write(" |", kMode);
    for (int parent : node.GetParents()) {
        const char* id = network.GetNode(parent)->GetId();
        if (id != nullptr && *id != '\0') WriteListItem(id, false);
    }
    out.Write(")\n{\n", kMode);
    out.Indent();
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (definition.GetType() == ZUN_LIST) {
        out.Unindent();
    } else {
        out.WriteIndented("data = ", kMode);
        out.Indent();
        const ZUN_doubleMatrix* table = definition.GetDefinition();
        // Utility tables are written in runs over their last two dimensions, and other tables in
        // runs over their last one.
        if (table != nullptr) WriteTable(*table, definition.GetType() == ZUN_TABLE ? 2 : 1);
        out.Write(";\n", kMode);
        out.Unindent();
        out.Unindent();
    }
    out.WriteIndented("}", kMode);
    return out.Write("\n", kMode);
}

// runLength is the product of the inner dimensions' sizes, and each run is one parenthesised list.
// Outer coordinates advance like an odometer: a "(" opens each outer dimension starting at 0, and
// a ")" closes each one that finished. For a 2x3x2 CPT there are 6 runs of 2, written as ((a b)(c
// d)(e f)) ((g h)(i j)(k l)). A table of 0 dimensions writes nothing.
void ZUN_huginSpeaker::WriteTable(const ZUN_doubleMatrix& table, int innerDimensions) {
    ZUN_textFile& out = Output();
    const int dimensions = table.GetNumberOfDimensions();
    const int inner = std::min(innerDimensions, dimensions);
    const int outer = dimensions - inner;
    int runLength = 1;
    for (int d = outer; d < dimensions; ++d) runLength *= table.GetSizeOfDimension(d);
    const int runs = dimensions == 0 ? 0 : table.GetSize() / runLength;

    ZUN_intArray coordinates;
    coordinates.SetSize(outer);
    for (int d = 0; d < outer; ++d) coordinates[d] = 0;
    ZUN_doubleArray run;
    run.SetSize(runLength);
    for (int r = 0; r < runs; ++r) {
        // Every outer dimension whose coordinate is back at 0 opens here.
        int opening = 0;
        while (opening < outer && coordinates[outer - 1 - opening] == 0) ++opening;
        // Every run after the first starts on a new line at the indentation.
        if (r > 0) {
            out.WriteUnwrapped("\n", kMode);
            out.WriteIndented("", kMode);
        }
        for (int k = 0; k < opening; ++k) out.Write("(", kMode);
        for (int i = 0; i < runLength; ++i) run[i] = table[r * runLength + i];
        WriteRealList(run, 0);
        // Every outer dimension at its last coordinate closes here, and the
        // coordinates advance odometer-style.
        for (int d = outer - 1; d >= 0; --d) {
            if (coordinates[d] + 1 < table.GetSizeOfDimension(d)) {
                ++coordinates[d];
                break;
            }
            coordinates[d] = 0;
            out.Write(")", kMode);
        }
    }
}

// Each id is written between double quotes, unescaped, and the flag is ignored.
int ZUN_huginSpeaker::WriteIdList(const ZUN_stringArray& list, int) {
    ZUN_textFile& out = Output();
    out.Write("(", kMode);
    std::string quoted;
    for (int i = 0; i < list.GetSize(); ++i) {
        const char* id = list.GetString(i);
        quoted = std::string("\"") + (id == nullptr ? "" : id) + "\"";
        if (i > 0) out.Write(" ", kMode);
        WriteListItem(quoted.c_str(), i == 0);
    }
    out.Write(")", kMode);
    return 0;
}

namespace {

// "%.8f" writes a magnitude below 5e-9 as zero, so a finding on such an
// outcome would be impossible after a save and reload. A non-zero number that
// would read back as zero is written in exponent form, which the reader takes.
void FormatNonZeroReal(char* out, double value) {
    // A value that reads back as 0 without being 0 is rewritten in exponent form, so 3e-9 becomes
    // "3.00000000e-09".
    FormatReal(out, value);
    double back = 0.0;
    ParseReal(out, &back);
    if (value == 0.0 || back != 0.0) return;
    const std::to_chars_result end =
        std::to_chars(out, out + ZUN_REAL_TEXT_CAPACITY - 1, value, std::chars_format::scientific, 8);
    *end.ptr = '\0';
}

}  // namespace

// The flag is ignored, and the items are separated by WriteListItem.
int ZUN_huginSpeaker::WriteRealList(const ZUN_doubleArray& list, int) {
    char number[ZUN_REAL_TEXT_CAPACITY];
    Output().Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        FormatNonZeroReal(number, list[i]);
        WriteListItem(number, i == 0);
    }
    Output().Write(")", kMode);
    return 0;
}

int ZUN_huginSpeaker::WriteIntList(const ZUN_intArray& list, int) {
    char number[ZUN_INT_TEXT_CAPACITY];
    Output().Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        FormatInteger(list[i], number);
        WriteListItem(number, i == 0);
    }
    Output().Write(")", kMode);
    return 0;
}

// The first item follows "(" at once. A later item goes on the same line after a blank, unless it
// would pass the line width on a line already past the indentation; then it starts a new indented
// line. For example, with width 80, column 78 and a 5-character item, 84 passes 80 and the item
// wraps.
void ZUN_huginSpeaker::WriteListItem(const char* text, bool first) {
    ZUN_textFile& out = Output();
    if (first) {
        out.WriteUnwrapped(text, kMode);
        return;
    }
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    const int indentation = out.IndentLevel() * out.IndentWidth();
    if (out.Column() + 1 + length > out.LineWidth() && out.Column() > indentation) {
        out.WriteUnwrapped("\n", kMode);
        out.WriteIndented("", kMode);
        out.WriteUnwrapped(text, kMode);
    } else {
        out.WriteUnwrapped(" ", kMode);
        out.WriteUnwrapped(text, kMode);
    }
}

// Hugin statements are written whole on one line, so a value is never broken across lines.
int ZUN_huginSpeaker::WriteKeywordValue(const char* name, const char* value, int quoted, int escape) {
    return WriteKeywordValueOnOneLine(name, value, quoted, escape);
}

// Writes "keyword {" at the indentation and goes one level in; a null keyword writes nothing.
int ZUN_huginSpeaker::WriteBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    ZUN_textFile& out = Output();
    out.WriteIndented("", kMode);
    out.WriteUnwrapped(keyword, kMode);
    out.WriteUnwrapped(" {\n", kMode);
    out.Indent();
    return 0;
}
