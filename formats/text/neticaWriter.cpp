// Writing of the Netica format: the bnet block and one node block per node,
// parents before children.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/discDef.h"
#include "defs/truthTable.h"
#include "formats/text/neticaSpeaker.h"
#include "formats/text/writtenOutcomeIds.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kMode = ZUN_fileFormat::kWriteMode;
constexpr int kIndentWidth = 4;

// Bits of the definition type codes that tell the Netica node kind.
constexpr int kDecisionBit = 1;
constexpr int kChanceBit = 2;
constexpr int kDeterministicBit = 4;
constexpr int kUtilityBit = 8;
constexpr int kDiscreteBit = 16;

const char* IdOr(const char* id, const char* placeholder) {
    return id == nullptr || *id == '\0' ? placeholder : id;
}

}  // namespace

int ZUN_neticaSpeaker::WriteFile(const char* fileName) {
    const int refused = RefuseMauNodes("Netica");
    if (refused != 0) return refused;
    ZUN_writtenIds written;
    written.networkId = true;
    written.nodePropertyNames = true;
    written.outcomeIdsOf = IsWrittenWithOutcomeList;
    return WriteOutputFile(fileName, kIndentWidth, written, [this] { return WriteNetwork(); });
}

int ZUN_neticaSpeaker::WriteBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    ZUN_textFile& out = Output();
    out.WriteIndented(keyword, kMode);
    out.Write(" {\n", kMode);
    out.Indent();
    return 0;
}

int ZUN_neticaSpeaker::BeginContinuation() { return SetBackslashContinuation(true); }

int ZUN_neticaSpeaker::EndContinuation() { return SetBackslashContinuation(false); }

int ZUN_neticaSpeaker::WriteNetwork() {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    out.Write("// ~->[DNET-1]->~\n\n", kMode);
    out.WriteIndented("bnet ", kMode);
    out.WriteUnwrapped(IdOr(network.Header().GetId(), ZUN_networkIdOnRead::kPlaceholder), kMode);
    out.Write(" {\n", kMode);
    out.Indent();
    WriteKeywordValue("title", network.Header().GetName(), 1, 1);
    WriteKeywordValue("comment", network.Header().GetComment(), 1, 1);
    WriteBlockOpen("visual V1");
    WriteBlockClose();
    for (int h : network.PartialOrdering()) {
        out.Write("\n", kMode);
        WriteNode(*network.GetNode(h));
        out.Write(";\n", kMode);
    }
    out.Unindent();
    // A write failure is kept by the file, so the last write's status tells of any.
    return out.WriteIndented("};\n", kMode);
}

void ZUN_neticaSpeaker::WriteNode(ZUN_node& node) {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    ZUN_nodeDef& definition = *node.GetDefinition();
    const int type = definition.GetType();
    out.WriteIndented("node ", kMode);
    out.WriteUnwrapped(IdOr(node.GetId(), "_Unnamed_Node_"), kMode);
    out.Write(" {\n", kMode);
    out.Indent();
    if ((type & kDecisionBit) != 0)
        WriteKeywordValue("kind", "DECISION", 0, 0);
    else if ((type & (kChanceBit | kDeterministicBit)) != 0)
        WriteKeywordValue("kind", "NATURE", 0, 0);
    else if ((type & kUtilityBit) != 0)
        WriteKeywordValue("kind", "UTILITY", 0, 0);
    else
        ReportError(ZUN_OUT_OF_RANGE, "ERROR: Unsupported node type");
    WriteKeywordBool("discrete", (type & kDiscreteBit) != 0);
    if ((type & (kChanceBit | kDeterministicBit)) != 0)
        WriteKeywordValue("chance", (type & kChanceBit) != 0 ? "CHANCE" : "DETERMIN", 0, 0);
    BeginContinuation();
    WriteKeywordValue("title", node.GetName(), 1, 1);
    WriteKeywordValue("comment", node.Header().GetComment(), 1, 1);
    EndContinuation();
    ZUN_stringArray parents;
    for (int parent : node.GetParents()) parents.Add(IdOr(network.GetNode(parent)->GetId(), "UnknownParent"));
    WriteKeywordIdList("parents", parents, 0);

    const bool writesStates = IsWrittenWithOutcomeList(type);
    // Outcomes without ids but with finite interval bounds (Netica's numbers have no infinity) are
    // written by their bounds alone: the reader makes one outcome per interval, with empty ids. Any
    // other outcome list is written by its ids, as the reader accepts them.
    ZUN_doubleArray levels;
    if (writesStates && HasUnnamedIntervals(definition))
        static_cast<const ZUN_discDef&>(definition).GetIntervals(levels);
    const bool byLevels = levels.GetSize() > 0 && std::all_of(levels.begin(), levels.end(), [](double bound) {
        return std::isfinite(bound);
    });
    ZUN_idArray repaired;
    const ZUN_idArray* written = nullptr;
    if (byLevels) {
        WriteLevels(levels);
    } else if (writesStates) {
        written = OutcomeIdsToWrite(node, &Network().Logger(), repaired);
        if (written != nullptr) WriteKeywordIdList("states", *written, 0);
    }
    const ZUN_idArray& states = written != nullptr ? *written : repaired;
    // A truth table written by its bounds has no ids to name its resulting states by: its table
    // of ones and zeros is written as probabilities, which the reader takes for a deterministic node too.
    if (type == ZUN_CPT || type == ZUN_TABLE || (type == ZUN_TRUTHTABLE && byLevels)) {
        const ZUN_doubleMatrix* table = definition.GetDefinition();
        if (table != nullptr) {
            out.WriteIndented(type == ZUN_TABLE ? "functable = " : "probs = ", kMode);
            out.Write("\n", kMode);
            out.Indent();
            out.WriteIndented("", kMode);
            WriteNestedTable(*table, type == ZUN_TABLE ? 2 : 1);
            out.Write(";\n", kMode);
            out.Unindent();
        }
    } else if (type == ZUN_TRUTHTABLE) {
        WriteKeywordIdList("functable",
                           ResultingStatesAsWritten(static_cast<const ZUN_truthTable&>(definition), states), 0);
    } else if (type == ZUN_NOISY_MAX) {
        const ZUN_doubleMatrix* table = definition.GetDefinition();
        if (table != nullptr) {
            ZUN_doubleArray flat;
            for (int i = 0; i < table->GetSize(); ++i) flat.Add((*table)[i]);
            WriteKeywordRealList("probs", flat, 0);
        }
    }

    const ZUN_propertyList& properties = node.Header().Properties();
    WriteBlockOpen("user U1");
    // Each property on its one line, its value escaped as titles are, so that every byte reads back.
    for (int i = 0; i < properties.GetNumberOfProperties(); ++i)
        WriteKeywordValueOnOneLine(properties.GetPropertyName(i), properties.GetPropertyValue(i), 1, 1);
    WriteBlockClose();
    WriteBlockOpen("visual V1");
    ZUN_intArray center;
    center.Add(node.Header().ScreenAttributes().centerX);
    center.Add(node.Header().ScreenAttributes().centerY);
    WriteKeywordIntList("center", center, 0);
    WriteBlockClose();
    out.Unindent();
    out.WriteIndented("}", kMode);
}

void ZUN_neticaSpeaker::WriteLevels(const ZUN_doubleArray& levels) {
    // Each bound in the shortest text that reads back as it, where "%.8f" would round it.
    ZUN_textFile& out = Output();
    WriteKeywordName("levels");
    out.Write(" = (", kMode);
    char number[ZUN_REAL_TEXT_CAPACITY];
    for (int i = 0; i < levels.GetSize(); ++i) {
        if (i > 0) out.Write(", ", kMode);
        const std::to_chars_result end = std::to_chars(number, number + sizeof number - 1, levels[i]);
        *end.ptr = '\0';
        out.Write(number, kMode);
    }
    out.Write(");\n", kMode);
}

void ZUN_neticaSpeaker::WriteNestedTable(const ZUN_doubleMatrix& table, int flatDimensions) {
    int offset = 0;
    WriteSubTable(table, 0, flatDimensions, offset);
}

void ZUN_neticaSpeaker::WriteSubTable(const ZUN_doubleMatrix& table, int dimension, int flatDimensions,
                                      int& offset) {
    ZUN_textFile& out = Output();
    const int dimensions = table.GetNumberOfDimensions();
    if (dimension >= dimensions - flatDimensions) {
        int count = 1;
        for (int d = dimension; d < dimensions; ++d) count *= table.GetSizeOfDimension(d);
        ZUN_doubleArray values;
        for (int i = 0; i < count; ++i) values.Add(table[offset + i]);
        offset += count;
        WriteRealList(values, 0);
        return;
    }
    out.Write("(", kMode);
    for (int state = 0; state < table.GetSizeOfDimension(dimension); ++state) {
        if (state > 0) {
            out.Write(",", kMode);
            out.WriteUnwrapped("\n", kMode);
            out.WriteIndented("", kMode);
        }
        WriteSubTable(table, dimension + 1, flatDimensions, offset);
    }
    out.Write(")", kMode);
}
