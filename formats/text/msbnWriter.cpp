// Writing of the MSBN format: the head, every node's declaration, then every
// node's table block, parents before children.
#include <string>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/msbnSpeaker.h"
#include "formats/text/writtenOutcomeIds.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kMode = ZUN_fileFormat::kWriteMode;
constexpr int kIndentWidth = 4;

// Gives the placeholder for a null or empty id, so every statement that needs an id has a token
// there; for example, an empty node id is written as _Unnamed_Node_.
const char* IdOr(const char* id, const char* placeholder) {
    return id == nullptr || *id == '\0' ? placeholder : id;
}

// These types are written with an outcome list under "type : discrete"; ZUN_TABLE is the only
// other type the writer accepts, and it is written without outcomes.
bool HasDiscreteStates(int type) {
    return type == ZUN_CPT || type == ZUN_TRUTHTABLE || type == ZUN_NOISY_MAX || type == ZUN_NOISY_ADDER ||
           type == ZUN_LIST;
}

std::string Real(double value) {
    char text[ZUN_REAL_TEXT_CAPACITY];
    FormatReal(text, value);
    return text;
}

}  // namespace

int ZUN_microsoftSpeaker::WriteFile(const char* fileName) {
    ZUN_network& network = Network();
    // Everything the format cannot hold is refused before the file is opened.
    const int refused = RefuseMauNodes("Microsotf");
    if (refused != 0) return refused;
    // Every node is checked before WriteOutputFile is called, and the first unsupported one ends
    // the write with its id logged.
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        const int type = node.GetDefinition()->GetType();
        if (!HasDiscreteStates(type) && type != ZUN_TABLE)
            return network.Logger().LogFormat(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Node type not supported by MSBN",
                                              IdOr(node.GetId(), "_Unnamed_Node_"));
    }
    // WriteNetwork produces the text and is handed to WriteOutputFile as a callback, together with
    // the indentation width and a new ZUN_writtenIds.
    return WriteOutputFile(fileName, kIndentWidth, ZUN_writtenIds(), [this] { return WriteNetwork(); });
}

int ZUN_microsoftSpeaker::BeginContinuation() { return SetBackslashContinuation(true); }

int ZUN_microsoftSpeaker::EndContinuation() { return SetBackslashContinuation(false); }

// Writes the head line, then makes two passes over one ordering: first every node's declaration,
// then every node's table block, with a blank line around each. The first nonzero status from a
// node stops the write and is returned; otherwise the output's own status is returned.
int ZUN_microsoftSpeaker::WriteNetwork() {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    // The name is escaped as node names are, so a quote, a backslash or a line end in it reads back.
    out.Write("belief network \"", kMode);
    // Only a network without a name is written by the placeholder: an empty name reads back empty.
    const char* name = network.Header().GetName();
    WriteEscapedString(name != nullptr ? name : "_Unnamed_Network_", 1);
    out.WriteUnwrapped("\"\n", kMode);  // a break before it would put the indentation into the name
    // The ordering is taken once so both passes visit the nodes in the same order, with each
    // parent ahead of its children.
    const ZUN_intArray order = network.PartialOrdering();
    for (int h : order) {
        out.Write("\n", kMode);
        const int status = WriteNodeDeclaration(*network.GetNode(h));
        if (status != 0) return status;
        out.Write("\n", kMode);
    }
    for (int h : order) {
        out.Write("\n", kMode);
        const int status = WriteTableBlock(*network.GetNode(h));
        if (status != 0) return status;
        out.Write("\n", kMode);
    }
    return out.Status();
}

int ZUN_microsoftSpeaker::WriteNodeDeclaration(ZUN_node& node) {
    ZUN_textFile& out = Output();
    const ZUN_nodeDef& definition = *node.GetDefinition();
    const int type = definition.GetType();
    out.Write("node ", kMode);
    out.WriteUnwrapped(IdOr(node.GetId(), "_Unnamed_Node_"), kMode);
    out.Write("\n{\n", kMode);
    out.Indent();
    WriteKeywordValue("name", node.GetName(), 1, 1);
    if (HasDiscreteStates(type)) {
        out.WriteIndented("type : discrete", kMode);
        // The count goes in brackets right after the word; for example, three outcomes give "type
        // : discrete[3] = ", with the braced list on the lines that follow.
        out.Write(("[" + std::to_string(definition.GetNumberOfOutcomes()) + "] = \n").c_str(), kMode);
        out.WriteIndented("{\n", kMode);
        out.Indent();
        ZUN_idArray repaired;
        // The ids come from OutcomeIdsToWrite, which is given the network's logger and the local
        // array repaired; repaired stays in scope for as long as ids is read.
        const ZUN_idArray& ids = *OutcomeIdsToWrite(node, &Network().Logger(), repaired);
        // The quotes are written unwrapped too: a line break before the closing
        // quote of a long id would put the next line's indentation into the id.
        for (int i = 0; i < ids.GetSize(); ++i) {
            // The comma comes before each id after the first, so the last id has none and the list
            // closes with a plain line end.
            if (i > 0) out.WriteUnwrapped(",\n", kMode);
            out.WriteIndented("\"", kMode);
            out.WriteUnwrapped(ids.GetString(i), kMode);
            out.WriteUnwrapped("\"", kMode);
        }
        out.Write("\n", kMode);
        out.Unindent();
        out.WriteIndented("};\n", kMode);
    } else if (type != ZUN_TABLE) {
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Node type not supported by MSBN",
                            IdOr(node.GetId(), "_Unnamed_Node_"));
    }
    const ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    // The screen centre is written unquoted and unescaped; for example, centerX 120 and centerY 45
    // give "position : (120, 45);".
    const std::string position = "(" + std::to_string(screen.centerX) + ", " + std::to_string(screen.centerY) + ")";
    WriteKeywordValue("position", position.c_str(), 0, 0);
    if (type == ZUN_LIST) WriteKeywordValue("label", "decision", 0, 0);
    if (type == ZUN_TABLE) WriteKeywordValue("label", "utility", 0, 0);
    out.Unindent();
    return out.WriteIndented("}", kMode);
}

// Writes the heading by type, then the node's id and its parents after a bar; for example, node C
// with parents A and B gives "probability (C | A, B)". A node without parents has no bar. Decision
// nodes end with ";", and the others get a braced table.
int ZUN_microsoftSpeaker::WriteTableBlock(ZUN_node& node) {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    ZUN_nodeDef& definition = *node.GetDefinition();
    const int type = definition.GetType();
    if (type == ZUN_TABLE)
        out.Write("utility (", kMode);
    else if (type == ZUN_LIST)
        out.Write("information (", kMode);
    else if (HasDiscreteStates(type))
        out.Write("probability (", kMode);
    else
        return ZUN_OUT_OF_RANGE;
    out.WriteUnwrapped(IdOr(node.GetId(), "_Unnamed_Node_"), kMode);
    bool first = true;
    for (int parent : node.GetParents()) {
        const char* id = network.GetNode(parent)->GetId();
        // A parent with a null or empty id is left out, so the written list can be shorter than
        // the node's parents.
        if (id == nullptr || *id == '\0') continue;
        out.Write(first ? " | " : ", ", kMode);
        out.WriteUnwrapped(id, kMode);
        first = false;
    }
    out.Write(")", kMode);
    if (type == ZUN_LIST) return out.Write(";\n", kMode);
    out.Write("\n{\n", kMode);
    out.Indent();
    // Without a table, the braces are written empty.
    if (const ZUN_doubleMatrix* table = definition.GetDefinition()) WriteRows(*table);
    out.Unindent();
    return out.WriteIndented("}", kMode);
}

// Rows run over the last dimension: each row holds k entries that sit next to each other in the
// table, and there are size / k rows. A one-dimensional table gives one line of its k values.
// Otherwise each row starts with the cursor's coordinates at its first entry; with k = 3, row 1
// starts at entry 3 and holds entries 3 to 5.
void ZUN_microsoftSpeaker::WriteRows(const ZUN_doubleMatrix& table) {
    ZUN_textFile& out = Output();
    const int dimensions = table.GetNumberOfDimensions();
    const int k = table.GetSizeOfDimension(dimensions - 1);
    const int rows = table.GetSize() / k;
    std::string line;
    if (dimensions == 1) {
        for (int s = 0; s < k; ++s) {
            if (k == 1) {
                out.WriteIndented((Real(table[s]) + ";\n").c_str(), kMode);
                continue;
            }
            line += (s > 0 ? ", " : "") + Real(table[s]);
        }
        if (k > 1) out.WriteIndented((line + ";\n").c_str(), kMode);
        return;
    }
    ZUN_matrixCursor cursor(table);
    for (int row = 0; row < rows; ++row) {
        cursor.GoToIndex(table, row * k);
        const ZUN_intArray& coordinates = cursor.GetCoordinates();
        line = "(";
        for (int d = 0; d < coordinates.GetSize(); ++d) line += (d > 0 ? ", " : "") + std::to_string(coordinates[d]);
        line += ") : ";
        for (int s = 0; s < k; ++s) line += (s > 0 ? ", " : "") + Real(table[row * k + s]);
        line += ";\n";
        out.WriteIndented(line.c_str(), kMode);
    }
}

// The flag is unused, and the result is 0 whatever the output's state.
int ZUN_microsoftSpeaker::WriteRealList(const ZUN_doubleArray& list, int) {
    std::string text = "(";
    for (int i = 0; i < list.GetSize(); ++i) text += (i > 0 ? " " : "") + Real(list[i]);
    text += ")";
    Output().Write(text.c_str(), kMode);
    return 0;
}

// A null name or value writes nothing and returns 0. The value is escaped as escape asks and, when
// quoted is nonzero, is put between quotes.
int ZUN_microsoftSpeaker::WriteKeywordValue(const char* name, const char* value, int quoted, int escape) {
    if (name == nullptr || value == nullptr) return 0;
    ZUN_textFile& out = Output();
    out.WriteIndented(name, kMode);
    out.Write(" : ", kMode);
    if (quoted) out.Write("\"", kMode);
    WriteEscapedString(value, escape);
    if (quoted) out.WriteUnwrapped("\"", kMode);  // a break before it would put the indentation into the text
    out.Write(";\n", kMode);
    return 0;
}

// Raises the indentation after the brace; closing the block and lowering the indentation are left
// to the caller.
int ZUN_microsoftSpeaker::WriteBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    Output().WriteIndented(keyword, kMode);
    Output().Write(" {\n", kMode);
    Output().Indent();
    return 0;
}
