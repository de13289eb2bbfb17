// The XML network reader's elements that refer to nodes already read:
// observation costs, the dynamic part and the saved cases.
#include <climits>
#include <string>
#include <vector>

#include "core/identifiers.h"
#include "core/numbers.h"
#include "dbn/dbnImpl.h"
#include "defs/equation.h"
#include "formats/xml/xmlNetLoader.h"
#include "formats/xml/xmlNumbers.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

// Looks up a written node id and leaves the result in node_ as well as returning it, so later
// handlers of the same element read node_ without a second lookup. A map entry that holds a
// negative handle counts as missing, just like an absent id, and gives -1. The error is reported
// only when a message is passed; OnCaseTarget passes nullptr to look up without a report.
int XmlNetLoader::FindNodeOrFail(IXmlReader& reader, const std::string& id, const char* message) {
    const auto found = nodeIds_.find(id);
    node_ = found == nodeIds_.end() || found->second < 0 ? -1 : found->second;
    if (node_ < 0 && message != nullptr) ReportErrorWithDetail(reader, message, id);
    return node_;
}

// The parent and number lists are cleared only when the node is found. With an unknown id, node_
// is -1 and OnCostNodeEnd stops when GetNode gives it no node.
void XmlNetLoader::OnCostNodeStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    if (FindNodeOrFail(reader, id, "Invalid node identifier") < 0) return;
    parents_.clear();
    numbers_.clear();
}

void XmlNetLoader::OnCostItem(IXmlReader& reader) {
    // The literal text "n/a" is stored as ZUN_NOT_AVAILABLE_MARKER instead of being parsed. Every
    // other text goes through ReadDoubleItem into the same list, so the marker keeps its place in
    // the cost vector.
    if (reader.GetText() == "n/a") return numbers_.push_back(ZUN_NOT_AVAILABLE_MARKER);
    ReadDoubleItem(reader, numbers_);
}

// Adds the collected parents as arcs in the cost layer, then hands the collected numbers to the
// node as its costs. numbers_ is cleared in both outcomes so the next element starts empty.
void XmlNetLoader::OnCostNodeEnd(IXmlReader& reader) {
    ZUN_node* node = network_.GetNode(node_);
    if (node == nullptr) return;
    for (const int parent : parents_)
        if (network_.AddArc(parent, node_, ZUN_network::ARC_LAYER_COST) != 0) {
            reader.ReportError("AddArc failed");
            break;
        }
    if (node->SetCost(numbers_) != 0) reader.ReportError("SetCosts failed");
    numbers_.clear();
}

void XmlNetLoader::OnDynamicStart(IXmlReader& reader) {
    // A count beyond the int range is refused as it is written, with the
    // slice count's own message rather than the attribute's.
    std::string written;
    reader.GetAttribute("numslices", written);
    int count = 0;
    if (ReadDecimalInt(written.c_str(), count) == IntReading::kOutOfRange) {
        // Only the first non-blank character decides the message. For example "-3000000000" gets
        // "non-negative integer expected", while "3000000000" gets the INT_MAX bound.
        const size_t sign = written.find_first_not_of(" \t\n\v\f\r");
        const std::string expected = written[sign] == '-' ? "non-negative integer expected"
                                                          : "at most " + std::to_string(INT_MAX) + " expected";
        reader.ReportError(("Invalid slice count: " + written + ", " + expected).c_str());
        return;
    }
    // Within int range the attribute is read again as an int, and an absent attribute gives 0
    // slices. A negative count is reported here.
    if (!reader.GetIntAttribute("numslices", sliceCount_, 0)) return;
    if (sliceCount_ < 0)
        reader.ReportError(
            ("Invalid slice count: " + std::to_string(sliceCount_) + ", non-negative integer expected").c_str());
}

// The slice count read at the start is applied to the network only when the dynamic element
// closes.
void XmlNetLoader::OnDynamicEnd(IXmlReader&) { network_.SetSliceCount(sliceCount_); }

// Opens a temporal definition for a plate node: it checks the node, then reads the order, which
// defaults to 1 and must be at least 1. The definition of that order is looked up only in
// PrepareTemporalDefinition at the apply step, after the temporal arcs exist. Here definition_ is
// the node's own definition.
void XmlNetLoader::OnTemporalStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    if (FindNodeOrFail(reader, id, "Invalid node identifier") < 0) return;
    if (network_.GetTemporalType(node_) != ZUN_TEMPORAL_PLATE)
        return ReportErrorWithDetail(reader, "Node is not part of temporal plate", id);
    if (!reader.GetIntAttribute("order", temporalOrder_, 1)) return;
    if (temporalOrder_ < 1)
        return reader.ReportError(
            ("Invalid temporal order: " + std::to_string(temporalOrder_) + ", positive value expected").c_str());
    definition_ = network_.GetNode(node_)->GetDefinition();
    // A noisy adder reads its function from this element's attributes, as CreateNode does for a
    // new adder node. A failed read returns before ResetNodeData.
    if (definition_->GetType() == ZUN_NOISY_ADDER && !ReadAdderFunction(reader)) return;
    ResetNodeData();
}

// Before the apply step of a temporal definition: the temporal arcs, which
// make the definition of the order exist, then that definition becomes the
// current one. An element of another kind than the plate node's definition
// (a "noisymax" for a CPT node) is refused like a definition of the wrong
// type, since its apply step works on that kind's own parameters. False
// (reported) when the step cannot go on.
bool XmlNetLoader::PrepareTemporalDefinition(IXmlReader& reader, int elementType) {
    ZUN_node* node = network_.GetNode(node_);
    if (node == nullptr) return false;
    // With no temporal parent, no arc is added and so no definition of this order would exist.
    if (parents_.empty()) {
        reader.ReportError("No temporal parents specified");
        return false;
    }
    // Every arc carries temporalOrder_. The first refusal stops the step before any definition is
    // looked up.
    for (const int parent : parents_)
        if (network_.AddTemporalArc(parent, node_, temporalOrder_) != 0) {
            reader.ReportError("AddTemporalArc failed");
            return false;
        }
    ZUN_nodeDef* temporal = node->GetDefinition()->GetTemporalDefinition(temporalOrder_);
    if (temporal == nullptr) {
        reader.ReportError("Temporal defintion not found");
        return false;
    }
    // With elementType -1 (CPT), only the match with the node's own definition type is checked.
    // The other callers also require that type to equal their element's kind.
    if (temporal->GetType() != node->GetDefinition()->GetType() ||
        (elementType >= 0 && temporal->GetType() != elementType)) {
        reader.ReportError("Invalid temporal defintion type");
        return false;
    }
    // From here on, the End* call writes into the temporal definition and not into the node's own
    // one.
    definition_ = temporal;
    return true;
}

void XmlNetLoader::EndTemporalCpt(IXmlReader& reader) {
    // The CPT element passes -1, so its kind is not compared against a specific definition type.
    if (PrepareTemporalDefinition(reader, -1)) EndCpt(reader);
}
void XmlNetLoader::EndTemporalDeterministic(IXmlReader& reader) {
    if (PrepareTemporalDefinition(reader, ZUN_TRUTHTABLE)) EndDeterministic(reader);
}
void XmlNetLoader::EndTemporalDeMorgan(IXmlReader& reader) {
    if (PrepareTemporalDefinition(reader, ZUN_DEMORGAN)) EndDeMorgan(reader);
}
void XmlNetLoader::EndTemporalNoisyMax(IXmlReader& reader) {
    if (PrepareTemporalDefinition(reader, ZUN_NOISY_MAX)) EndNoisyMax(reader);
}
void XmlNetLoader::EndTemporalNoisyAdder(IXmlReader& reader) {
    if (PrepareTemporalDefinition(reader, ZUN_NOISY_ADDER)) EndNoisyAdder(reader);
}

// Opens the equation list of a plate node. Unlike OnTemporalStart it reads no order, because each
// definition text's position gives its order.
void XmlNetLoader::OnTemporalEquationStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    if (FindNodeOrFail(reader, id, "Invalid node identifier") < 0) return;
    if (network_.GetTemporalType(node_) != ZUN_TEMPORAL_PLATE)
        return ReportErrorWithDetail(reader, "Node is not part of temporal plate", id);
    ResetNodeData();
}

// The texts of the "definition" children stand for temporal orders 1, 2, ...
// in document order; the node's own equation goes first as order 0.
void XmlNetLoader::OnTemporalEquationsEnd(IXmlReader& reader) {
    // A plate node whose definition is not an equation is reported with the same message as a
    // definition of the wrong type.
    auto* equation = dynamic_cast<ZUN_equation*>(network_.GetNode(node_)->GetDefinition());
    if (equation == nullptr) return reader.ReportError("Invalid temporal defintion type");
    std::vector<std::string> equations;
    equations.reserve(texts_.size() + 1);
    // Slot 0 holds the node's current equation, so each text's index in the list equals its
    // temporal order.
    equations.emplace_back();
    equation->GetEquation().ToString(equations.front());
    equations.insert(equations.end(), texts_.begin(), texts_.end());
    // texts_ is emptied after the copy so the next element starts without leftover texts.
    texts_.clear();
    // SetTemporalEquations fills index (which equation failed) and position (where in it). A value
    // of -1 means it was not given.
    int index = -1, position = -1;
    std::string message;
    if (network_.GetTemporalStructure().SetTemporalEquations(*equation, equations, index, position, message) == 0)
        return;
    std::string report = "SetTemporalEquations failed: ";
    // The failing text is added only for an index inside the list. For example, with two
    // definitions, index 2 names the second definition text.
    if (index >= 0 && index < static_cast<int>(equations.size()))
        report += ". Equation: [ " + equations[static_cast<size_t>(index)] + " ]. ";
    if (position >= 0) report += "Error pos: " + std::to_string(position) + ". ";
    report += message;
    reader.ReportError(report.c_str());
}

// AddCase gives null for a name already used. case_ then stays null, and the description,
// evidence, virtual evidence and target handlers of that case do nothing.
void XmlNetLoader::OnCaseStart(IXmlReader& reader) {
    std::string name, category;
    reader.GetAttribute("name", name);
    case_ = network_.AddCase(name);
    if (case_ == nullptr) return ReportErrorWithDetail(reader, "Duplicate case name", name);
    reader.GetAttribute("category", category);
    case_->SetCategory(category);
    int time = 0;
    // Both times default to 0. A malformed "modified" attribute stops the read before "created",
    // so the creation time is not set.
    if (!reader.GetIntAttribute("modified", time, 0)) return;
    case_->SetModificationTime(time);
    if (!reader.GetIntAttribute("created", time, 0)) return;
    case_->SetCreationTime(time);
}

void XmlNetLoader::OnCaseDescription(IXmlReader& reader) {
    std::string text;
    reader.GetUnescapedText(text);
    if (case_ != nullptr) case_->SetDescription(text);
}

// Reads one evidence item. A slice of -1 means non-temporal evidence. A non-empty "value"
// attribute means continuous evidence. Equation nodes read their number from "state". Other nodes
// take "state" as an outcome id when it is a valid identifier, and as a decimal index otherwise.
void XmlNetLoader::OnCaseEvidence(IXmlReader& reader) {
    std::string id, state, valueText;
    reader.GetAttribute("node", id);
    int slice = -1;
    if (!reader.GetIntAttribute("slice", slice, -1)) return;
    reader.GetAttribute("state", state);
    reader.GetAttribute("value", valueText);
    double value = 0.0;
    // The numbers are checked before the node lookup, so a malformed value is reported even for an
    // unknown node.
    if (!valueText.empty() && !reader.GetDoubleAttribute("value", value, 0.0)) return;
    if (FindNodeOrFail(reader, id, "Invalid node identifier") < 0 || case_ == nullptr) return;
    const ZUN_nodeDef& definition = *network_.GetNode(node_)->GetDefinition();
    bool continuous = !valueText.empty();
    int index = 0;
    // An equation node without a "value" attribute takes the state text as its number, for example
    // state="2.5".
    if (!continuous && definition.GetType() == ZUN_EQUATION) {
        continuous = true;
        if (!reader.GetDoubleAttribute("state", value, 0.0)) return;
    } else if (!continuous) {
        if (IsValidIdentifier(state.c_str())) {
            const ZUN_idArray* ids = definition.GetOutcomeIds();
            // A state such as "High" becomes the index of the outcome with that id. A definition
            // without outcome ids gives -1, which is reported.
            index = ids == nullptr ? -1 : ids->FindString(state.c_str());
            if (index < 0) return ReportErrorWithDetail(reader, "Invalid outcome identifier", state);
        } else {
            // A state "2" gives index 2. "2.5" is not whole and is reported. "-1", or any index
            // not below the outcome count, is skipped.
            const IntReading reading = ReadDecimalInt(state.c_str(), index);
            if (reading == IntReading::kOutOfRange)
                return reader.ReportError(("Invalid outcome index: " + OutOfIntRange(state)).c_str());
            if (reading != IntReading::kWhole) return reader.ReportError("Invalid outcome index, expected an integer");
            if (index < 0 || index >= definition.GetNumberOfOutcomes()) return;  // dropped silently
        }
    }
    int status = 0;
    // One of four calls, chosen by whether a slice is given and whether the evidence is
    // continuous. Any nonzero status gives one report naming the node.
    if (slice < 0) status = continuous ? case_->AddContEvidence(node_, value) : case_->AddEvidence(node_, index);
    else status = continuous ? case_->AddTemporalContEvidence(node_, slice, value)
                             : case_->AddTemporalEvidence(node_, slice, index);
    if (status != 0) ReportErrorWithDetail(reader, "Cannot add case evidence for node", id);
}

// Starts collecting a virtual evidence vector in numbers_. An unknown node leaves virtualNode_ at
// -1, and OnCaseVirtualEnd then skips it. The slice defaults to -1, meaning non-temporal. The
// result of reading the slice is not checked.
void XmlNetLoader::OnCaseVirtualStart(IXmlReader& reader) {
    numbers_.clear();
    std::string id;
    reader.GetAttribute("node", id);
    FindNodeOrFail(reader, id, "Invalid node identifier");
    virtualNode_ = node_;
    reader.GetIntAttribute("slice", virtualSlice_, -1);
}

void XmlNetLoader::OnCaseVirtualEnd(IXmlReader& reader) {
    // With no case or no node, nothing is added. The numbers are cleared at the next start.
    if (case_ == nullptr || virtualNode_ < 0) return;
    const std::string id = network_.GetNode(virtualNode_)->GetId();
    if (virtualSlice_ < 0) {
        if (case_->AddVirtualEvidence(virtualNode_, numbers_) != 0)
            ReportErrorWithDetail(reader, "Can't add case virtual evidence for node", id);
    } else if (case_->AddTemporalVirtualEvidence(virtualNode_, virtualSlice_, numbers_) != 0) {
        ReportErrorWithDetail(reader, "Can't add case temporal virtual evidence for node", id);
    }
    numbers_.clear();
}

// The lookup is silent, so an unknown id is not reported by it. The handle -1 goes to AddTarget,
// and only a nonzero result from that call is reported.
void XmlNetLoader::OnCaseTarget(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("node", id);
    const int handle = FindNodeOrFail(reader, id, nullptr);
    if (case_ != nullptr && case_->AddTarget(handle) != 0) ReportErrorWithDetail(reader, "Can't add target node", id);
}
