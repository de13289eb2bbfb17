// Writing of the system's own text format.
#include <functional>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/cast.h"
#include "defs/discDef.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "formats/text/writtenOutcomeIds.h"
#include "formats/text/zunSpeaker.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

constexpr int kMode = ZUN_fileFormat::kWriteMode;
// This is the root submodel's handle. Nodes in the root get no SUBMODEL statement, and submodels
// directly under it get no PARENT statement.
constexpr int kMainSubmodel = ZUN_SUBMODEL_HANDLE_BIT;
constexpr int kIndentWidth = 1;

// Returns the placeholder for a null or empty id. Example: IdOr("", "_Unnamed_Node_") gives
// "_Unnamed_Node_", so object heads and id lists never get an empty word.
const char* IdOr(const char* id, const char* placeholder) {
    return id == nullptr || *id == '\0' ? placeholder : id;
}

// Copies the matrix elements in index order from 0 to GetSize()-1. An empty matrix gives an empty
// list.
ZUN_doubleArray ValuesOf(const ZUN_doubleMatrix& matrix) {
    ZUN_doubleArray values;
    for (int i = 0; i < matrix.GetSize(); ++i) values.Add(matrix[i]);
    return values;
}

// Calls text for each index from 0 to count-1, replacing null with "", so the array always has
// count entries. A count of zero or less gives an empty array.
ZUN_stringArray TextsOrEmpty(int count, const std::function<const char*(int)>& text) {
    ZUN_stringArray texts;
    for (int i = 0; i < count; ++i) {
        const char* t = text(i);
        texts.Add(t == nullptr ? "" : t);
    }
    return texts;
}

}  // namespace

// The flags passed to WriteOutputFile mark the network id, the submodel ids, the property names of
// the network and of the nodes, and the outcome ids of each definition type that
// IsWrittenWithOutcomeList accepts as ids to be written; WriteNetwork runs as the body, and its
// status is returned.
int ZUN_zunSpeaker::WriteFile(const char* fileName) {
    ZUN_writtenIds written;
    written.networkId = written.submodelIds = written.networkPropertyNames = written.nodePropertyNames = true;
    written.outcomeIdsOf = IsWrittenWithOutcomeList;
    return WriteOutputFile(fileName, kIndentWidth, written, [this] { return WriteNetwork(); });
}

int ZUN_zunSpeaker::WriteBlockOpen(const char* keyword) { return WriteEqualsBlockOpen(keyword); }

int ZUN_zunSpeaker::BeginContinuation() { return SetBackslashContinuation(true); }

int ZUN_zunSpeaker::EndContinuation() { return SetBackslashContinuation(false); }

// Writes a blank line, then the word with the id kept unwrapped on the same line, then "{" one
// level in, and the contents one more level in. Each call must be paired with CloseObject, which
// removes both levels.
void ZUN_zunSpeaker::OpenObject(const char* word, const char* id) {
    ZUN_textFile& out = Output();
    out.Write("\n", kMode);
    out.WriteIndented(word, kMode);
    out.WriteUnwrapped(id, kMode);
    out.Write("\n", kMode);
    out.Indent();
    out.WriteIndented("{\n", kMode);
    out.Indent();
}

// The first Unindent puts "};" in the column of "{", and the second returns to the level of the
// object's word.
void ZUN_zunSpeaker::CloseObject() {
    ZUN_textFile& out = Output();
    out.Unindent();
    out.WriteIndented("};\n", kMode);
    out.Unindent();
}

// The order of writing is the net head, header, NUMSAMPLES, the root's screen, window, background
// colour and screen comments, the network's properties and documentation, each submodel, each
// node, and then the observation costs. A nonzero status from any submodel or node stops the
// writing and is returned.
int ZUN_zunSpeaker::WriteNetwork() {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    const ZUN_submodel& root = *network.Submodels().GetSubmodel(kMainSubmodel);
    out.WriteIndented("net ", kMode);
    // An empty or null network id is written as ZUN_networkIdOnRead::kPlaceholder, which the
    // reader accepts for a network without a valid id.
    out.WriteUnwrapped(IdOr(network.Header().GetId(), ZUN_networkIdOnRead::kPlaceholder), kMode);
    out.Write("\n{\n", kMode);
    out.Indent();
    WriteHeader(network.Header());
    WriteKeywordInt("NUMSAMPLES", network.GetNumberOfSamples());
    WriteScreen(root.ScreenAttributes());
    const ZUN_screenRect& window = root.Window();
    WriteRectangle("WINDOWPOSITION", window.centerX, window.centerY, window.width, window.height);
    WriteKeywordInt("BKCOLOR", root.GetBackgroundColor());
    WriteScreenComments(root);
    WriteProperties(network.Properties());
    WriteDocumentation(&network.Documentation());

    // The slots are in the table's order, and HandleOf turns each slot into a handle. The root is
    // skipped because its screen data was already written in the net block itself.
    ZUN_intArray slots;
    network.Submodels().GetSubmodelsInOrder(slots);
    for (int slot : slots) {
        const int handle = ZUN_submodelTable::HandleOf(slot);
        if (handle == kMainSubmodel) continue;
        const int status = WriteSubmodel(handle);
        if (status != 0) return status;
    }
    // Nodes are written in the network's PartialOrdering.
    for (int h : network.PartialOrdering()) {
        const int status = WriteNode(*network.GetNode(h));
        if (status != 0) return status;
    }
    WriteObservationCosts();
    // Unindent is repeated until it reports nonzero, so the closing "};" of net starts at the
    // outermost level however many levels are still open.
    while (out.Unindent() == 0) {
    }
    // A write failure is kept by the file, so the last write's status tells of any.
    return out.WriteIndented("};\n", kMode);
}

// ID is written plainly. Backslash continuation is switched on only around NAME and COMMENT, the
// two free-text fields.
void ZUN_zunSpeaker::WriteHeader(const ZUN_header& header) {
    WriteBlockOpen("HEADER");
    WriteKeywordValue("ID", header.GetId(), 0, 0);
    BeginContinuation();
    WriteKeywordValue("NAME", header.GetName(), 1, 1);
    WriteKeywordValue("COMMENT", header.GetComment(), 1, 1);
    EndContinuation();
    WriteBlockClose();
}

void ZUN_zunSpeaker::WriteRectangle(const char* keyword, int centerX, int centerY, int width, int height) {
    WriteBlockOpen(keyword);
    WriteKeywordInt("CENTER_X", centerX);
    WriteKeywordInt("CENTER_Y", centerY);
    WriteKeywordInt("WIDTH", width);
    WriteKeywordInt("HEIGHT", height);
    WriteBlockClose();
}

// The node or submodel position is nested as a POSITION rectangle block inside SCREEN.
void ZUN_zunSpeaker::WriteScreen(const ZUN_visualAttributes& screen) {
    WriteBlockOpen("SCREEN");
    WriteRectangle("POSITION", screen.centerX, screen.centerY, screen.width, screen.height);
    WriteKeywordInt("COLOR", screen.color);
    WriteKeywordInt("SELCOLOR", screen.selectionColor);
    WriteKeywordInt("FONT", screen.font);
    WriteKeywordInt("FONTCOLOR", screen.fontColor);
    WriteKeywordInt("BORDERTHICKNESS", screen.borderThickness);
    WriteKeywordInt("BORDERCOLOR", screen.borderColor);
    WriteBlockClose();
}

// Each comment becomes a SCREENCOMMENT statement rather than a block: its four rectangle integers,
// a comma, and the escaped text in quotes. A submodel without screen comments writes nothing here.
void ZUN_zunSpeaker::WriteScreenComments(const ZUN_submodel& submodel) {
    ZUN_textFile& out = Output();
    for (const ZUN_screenComment& comment : submodel.ScreenComments()) {
        out.WriteIndented("SCREENCOMMENT", kMode);
        out.Write(" = ", kMode);
        out.Write(" { ", kMode);
        ZUN_intArray rectangle;
        for (int value : {comment.centerX, comment.centerY, comment.width, comment.height}) rectangle.Add(value);
        WriteIntList(rectangle, 0);
        out.Write(",", kMode);
        out.Write("\"", kMode);
        WriteEscapedString(comment.text.c_str(), 1);
        out.WriteUnwrapped("\"", kMode);  // a break before it would put the indentation into the text
        out.Write("};\n", kMode);
    }
}

// The USER_PROPERTIES block is written even when the list is empty, with one keyword statement per
// property in index order.
void ZUN_zunSpeaker::WriteProperties(const ZUN_propertyList& properties) {
    WriteBlockOpen("USER_PROPERTIES");
    for (int i = 0; i < properties.GetNumberOfProperties(); ++i)
        WriteKeywordString(properties.GetPropertyName(i), properties.GetPropertyValue(i));
    WriteBlockClose();
}

// A null pointer still gives an empty DOCUMENTATION block, because the loop condition tests it.
// Each entry is written as "title" = "path";.
void ZUN_zunSpeaker::WriteDocumentation(const ZUN_documentation* documentation) {
    ZUN_textFile& out = Output();
    WriteBlockOpen("DOCUMENTATION");
    for (int i = 0; documentation != nullptr && i < documentation->GetCount(); ++i) {
        out.WriteIndented("\"", kMode);
        WriteEscapedString(documentation->GetTitle(i), 1);
        // The closing quotes are written unwrapped: a break before one would
        // put the next line's indentation into the text.
        out.WriteUnwrapped("\"", kMode);
        out.Write(" = \"", kMode);
        WriteEscapedString(documentation->GetPath(i), 1);
        out.WriteUnwrapped("\"", kMode);
        out.Write(";\n", kMode);
    }
    WriteBlockClose();
}

// Returns ZUN_OUT_OF_RANGE when the handle, or a non-root parent handle, has no submodel. PARENT
// is written only for a submodel whose parent is not the root.
int ZUN_zunSpeaker::WriteSubmodel(int handle) {
    ZUN_submodelTable& table = Network().Submodels();
    const ZUN_submodel* submodel = table.GetSubmodel(handle);
    if (submodel == nullptr) return ZUN_OUT_OF_RANGE;
    OpenObject("submodel ", IdOr(submodel->Header().GetId(), "_Unnamed_Submodel_"));
    const int parent = table.GetParent(handle);
    if (parent != kMainSubmodel) {
        const ZUN_submodel* parentModel = table.GetSubmodel(parent);
        if (parentModel == nullptr) return ZUN_OUT_OF_RANGE;
        WriteKeywordValue("PARENT", IdOr(parentModel->Header().GetId(), "_Unknown_Parent_"), 0, 0);
    }
    WriteHeader(submodel->Header());
    WriteScreen(submodel->ScreenAttributes());
    const ZUN_screenRect& window = submodel->Window();
    WriteRectangle("WINDOWPOSITION", window.centerX, window.centerY, window.width, window.height);
    WriteKeywordInt("BKCOLOR", submodel->GetBackgroundColor());
    WriteScreenComments(*submodel);
    CloseObject();
    return 0;
}

// TARGET is written only when IsTarget returns 1, and SUBMODEL only for nodes outside the root.
// Parents are listed by id, with "UnknownParent" for an empty id. Returns ZUN_OUT_OF_RANGE when
// the node's submodel handle has no submodel.
int ZUN_zunSpeaker::WriteNode(ZUN_node& node) {
    ZUN_network& network = Network();
    OpenObject("node ", IdOr(node.GetId(), "_Unnamed_Node_"));
    WriteKeywordValue("TYPE", node.GetDefinition()->GetTypeName(), 0, 0);
    WriteHeader(node.Header());
    WriteScreen(node.Header().ScreenAttributes());
    if (network.IsTarget(node.GetHandle()) == 1) WriteKeywordBool("TARGET", 1);
    if (node.GetSubmodel() != kMainSubmodel) {
        const ZUN_submodel* submodel = network.Submodels().GetSubmodel(node.GetSubmodel());
        if (submodel == nullptr) return ZUN_OUT_OF_RANGE;
        WriteKeywordValue("SUBMODEL", submodel->Header().GetId(), 0, 0);
    }
    WriteProperties(node.Header().Properties());
    WriteDocumentation(&node.Header().Documentation());
    ZUN_stringArray parents;
    for (int parent : node.GetParents()) parents.Add(IdOr(network.GetNode(parent)->GetId(), "UnknownParent"));
    WriteKeywordIdList("PARENTS", parents, 0);
    WriteDefinition(node);
    WriteDiagnosis(node);
    CloseObject();
    return 0;
}

void ZUN_zunSpeaker::WriteDefinition(ZUN_node& node) {
    ZUN_nodeDef& definition = *node.GetDefinition();
    const int type = definition.GetType();
    WriteBlockOpen("DEFINITION");
    // The ids of the outcome list, as the reader takes them; the resulting states name them.
    const bool writesStates = IsWrittenWithOutcomeList(type);
    // OutcomeIdsToWrite gets the repaired array and the network's logger. When it returns null,
    // that repaired array is written instead. For types without an outcome list, states is this
    // array as declared, with nothing added to it.
    ZUN_idArray repaired;
    const ZUN_idArray* written = writesStates ? OutcomeIdsToWrite(node, &Network().Logger(), repaired) : nullptr;
    const ZUN_idArray& states = written != nullptr ? *written : repaired;
    switch (type) {
        case ZUN_CPT:
            WriteKeywordIdList("NAMESTATES", states, 0);
            // The table is flattened in index order, so PROBABILITIES lists its GetSize() values
            // from index 0 upward.
            WriteKeywordRealList("PROBABILITIES", ValuesOf(*definition.GetTable()), 0);
            break;
        case ZUN_TRUTHTABLE:
            WriteKeywordIdList("NAMESTATES", states, 0);
            WriteKeywordIdList("RESULTINGSTATES",
                               ResultingStatesAsWritten(static_cast<const ZUN_truthTable&>(definition), states), 0);
            break;
        case ZUN_LIST: WriteKeywordIdList("NAMECHOICES", states, 0); break;
        case ZUN_TABLE: WriteKeywordRealList("UTILITIES", ValuesOf(*definition.GetTable()), 0); break;
        case ZUN_MAU: WriteKeywordRealList("WEIGHTS", ValuesOf(*definition.GetTable()), 0); break;
        case ZUN_CAST: {
            const auto& cast = static_cast<const ZUN_cast&>(definition);
            WriteKeywordRealList("PWEIGHTS", cast.GetPositiveWeights(), 0);
            WriteKeywordRealList("NWEIGHTS", cast.GetNegativeWeights(), 0);
            // The baseline is formatted into a buffer of ZUN_REAL_TEXT_CAPACITY characters and
            // written as a plain value.
            char baseline[ZUN_REAL_TEXT_CAPACITY];
            FormatReal(baseline, cast.GetBaseline());
            WriteKeywordValue("BASELINE", baseline, 1, 0);
            break;
        }
        case ZUN_NOISY_MAX: {
            const auto& noisy = static_cast<const ZUN_noisyMAX&>(definition);
            WriteKeywordIdList("NAMESTATES", states, 0);
            // For every outcome of every parent its position in the strength order, ZUN_OUT_OF_RANGE when missing.
            ZUN_intArray positions;
            const ZUN_intArray& parents = node.GetParents();
            // STRENGTHS holds one entry per outcome of each parent, with the parents in order, so
            // its length is the sum of their outcome counts. Example: a parent with 3 outcomes and
            // the order {2, 0, 1} gives the positions 1 2 0, since outcome 0 sits at index 1,
            // outcome 1 at index 2 and outcome 2 at index 0. An outcome that is absent from the
            // order gets -2.
            for (int p = 0; p < parents.GetSize(); ++p) {
                const ZUN_intArray& order = noisy.GetParentOutcomeStrengths(p);
                const int k = Network().GetNode(parents[p])->GetDefinition()->GetNumberOfOutcomes();
                for (int j = 0; j < k; ++j) positions.Add(order.IndexOf(j) >= 0 ? order.IndexOf(j) : -2);
            }
            WriteKeywordIntList("STRENGTHS", positions, 0);
            WriteKeywordRealList("PROBABILITIES", ValuesOf(*definition.GetTable()), 0);
            break;
        }
        default: break;  // equation, DeMorgan and noisy-adder definitions have no statements here
    }
    WriteBlockClose();
}

void ZUN_zunSpeaker::WriteDiagnosis(ZUN_node& node) {
    // GetDiagType indexes this table from 0 to 2. Any other value writes no DIAGNOSIS_TYPE, and
    // RANKED and MANDATORY are written only for 1, OBSERVATION.
    static const char* const kDiagnosisTypes[] = {"TARGET", "OBSERVATION", "AUXILIARY"};
    ZUN_nodeDef& definition = *node.GetDefinition();
    WriteBlockOpen("EXTRA_DEFINITION");
    const int diagnosis = node.GetDiagType();
    if (diagnosis >= 0 && diagnosis <= 2) WriteKeywordValue("DIAGNOSIS_TYPE", kDiagnosisTypes[diagnosis], 0, 0);
    if (diagnosis == 1) {
        WriteKeywordBool("RANKED", node.IsRanked());
        WriteKeywordBool("MANDATORY", node.IsMandatory());
    }
    const int n = definition.GetNumberOfOutcomes();
    // The per-outcome fields, and the cast to ZUN_discDef, happen only for definitions with at
    // least two outcomes.
    if (n >= 2) {
        const auto& discrete = static_cast<const ZUN_discDef&>(definition);
        const int defaultOutcome = discrete.GetDefaultOutcome();
        WriteKeywordBool("SETASDEFAULT", defaultOutcome >= 0);
        // Example: default outcome 2 gives SETASDEFAULT true and DEFAULT_STATE 2. A negative
        // default gives false and -1.
        WriteKeywordInt("DEFAULT_STATE", defaultOutcome >= 0 ? defaultOutcome : -1);
        ZUN_intArray faults;
        // Each outcome is written as 1 when it is a fault and 0 otherwise, so the list has n
        // entries.
        for (int i = 0; i < n; ++i) faults.Add(discrete.IsFaultOutcome(i) ? 1 : 0);
        WriteKeywordIntList("FAULT_STATES", faults, 0);
        // TextsOrEmpty writes "" for a null text, so every one of these lists has exactly n
        // entries that line up with the outcomes.
        WriteKeywordStringList("FAULT_LABELS", TextsOrEmpty(n, [&](int i) { return discrete.GetOutcomeLabel(i); }), 0);
        WriteKeywordStringList("STATECOMMENTS",
                               TextsOrEmpty(n, [&](int i) { return discrete.GetOutcomeDescription(i); }), 0);
        WriteKeywordStringList("STATEREPAIRINFO", TextsOrEmpty(n, [&](int i) { return discrete.GetOutcomeFix(i); }),
                               0);
        // One DOCUMENTATION block is written per outcome in order 0 to n-1, an empty one when the
        // outcome has none, so the k-th block belongs to outcome k.
        for (int i = 0; i < n; ++i) WriteDocumentation(discrete.GetOutcomeDocumentation(i));
    }
    WriteKeywordValue("QUESTION", node.GetQuestion(), 1, 1);
    WriteBlockClose();
}

// One node object is written for every node in PartialOrdering, even one without cost parents.
// COSTS is the cost matrix flattened in index order.
void ZUN_zunSpeaker::WriteObservationCosts() {
    ZUN_network& network = Network();
    WriteBlockOpen("OBSERVATION_COST");
    for (int h : network.PartialOrdering()) {
        const ZUN_node& node = *network.GetNode(h);
        OpenObject("node ", IdOr(node.GetId(), "_Unnamed_Node_"));
        ZUN_stringArray parents;
        for (int parent : node.GetCostParents()) parents.Add(IdOr(network.GetNode(parent)->GetId(), "UnknownParent"));
        WriteKeywordIdList("PARENTS", parents, 0);
        WriteKeywordRealList("COSTS", ValuesOf(node.GetCost()), 0);
        CloseObject();
    }
    WriteBlockClose();
}
