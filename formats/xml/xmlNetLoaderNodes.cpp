// The XML network reader's node elements: creation when an element opens,
// the children that collect states, parents and parameters, and completion
// (arcs, outcomes, then the definition's parameters) when it closes.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "expr/expression.h"
#include "expr/parser.h"
#include "expr/userFunctions.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/mauExpressionTable.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "formats/text/tableLimit.h"
#include "formats/xml/xmlNetLoader.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The position of each name is the code stored in parentTypes_, for example "inhibitor" 0 and
// "barrier" 3. OnParentType's loop bound 4 is the length of this list.
constexpr const char* kParentTypes[] = {"inhibitor", "requirement", "cause", "barrier"};

template <typename T>
ZUN_intArray ToIntArray(const std::vector<T>& values) {
    ZUN_intArray out;
    for (const T value : values) out.Add(static_cast<int>(value));
    return out;
}

ZUN_doubleArray ToDoubleArray(const std::vector<double>& values) {
    ZUN_doubleArray out;
    for (const double value : values) out.Add(value);
    return out;
}

// "element 'name' item <1-based index> = '<value>'".
std::string GivenItem(const char* element, size_t index, double value) {
    // The index is 0-based but reported 1-based, so the first weight is "item 1".
    return std::string("element '") + element + "' item " + std::to_string(index + 1) + " = '" + DoubleText(value) +
           "'";
}

}  // namespace

// Logs a refused value to the network's logger as a read error instead of reporting it through the
// reader. For example: "Node 'A': attribute 'label' = 'x' of state 's0' refused: <reason>". The
// reason part is left out when empty, and the id is empty when node_ has no node.
void XmlNetLoader::NoteRefusal(const std::string& given, const std::string& reason) {
    const ZUN_node* node = network_.GetNode(node_);
    std::string note = "Node '" + std::string(node != nullptr ? node->GetId() : "") + "': " + given + " refused";
    if (!reason.empty()) note += ": " + reason;
    network_.Logger().LogError(ZUN_FILE_READ_ERROR, note.c_str(), nullptr);
}

// Describes only the attributes that are present. Both give "attributes 'lower' = '0' and 'upper'
// = '5'", one gives "attribute ..." and none gives an empty string.
std::string XmlNetLoader::GivenAttributes(const char* first, const char* second) const {
    std::vector<std::string> given;
    for (const char* name : {first, second}) {
        if (!HasAttribute(name)) continue;
        std::string text;
        GetAttribute(name, text);
        given.push_back("'" + std::string(name) + "' = '" + text + "'");
    }
    if (given.size() == 1) return "attribute " + given[0];
    return given.empty() ? std::string() : "attributes " + given[0] + " and " + given[1];
}

// Checks every attribute before creating anything. A bad boolean, an unknown diagtype or dynamic
// value, or an id already mapped to a handle returns before AddNode. After creation it records the
// node, makes it current for the children and applies its attributes.
void XmlNetLoader::CreateNode(IXmlReader& reader, int type) {
    std::string id, diagnosis, dynamic;
    reader.GetAttribute("id", id);
    bool target = false, ranked = false, mandatory = false;
    if (!reader.GetBoolAttribute("target", target, false) || !reader.GetBoolAttribute("ranked", ranked, false) ||
        !reader.GetBoolAttribute("mandatory", mandatory, false))
        return;
    reader.GetAttribute("diagtype", diagnosis);
    int diagType = ZUN_DIAG_AUXILIARY;
    // An absent diagtype and "auxiliary" both give ZUN_DIAG_AUXILIARY. Any other unknown text is
    // refused.
    if (diagnosis == "target") diagType = ZUN_DIAG_TARGET;
    else if (diagnosis == "observation") diagType = ZUN_DIAG_OBSERVATION;
    else if (!diagnosis.empty() && diagnosis != "auxiliary")
        return ReportErrorWithDetail(reader, "Unknown diagnosis node type", diagnosis);
    reader.GetAttribute("dynamic", dynamic);
    int temporal = ZUN_TEMPORAL_NORMAL;
    if (dynamic == "anchor") temporal = ZUN_TEMPORAL_ANCHOR;
    else if (dynamic == "terminal") temporal = ZUN_TEMPORAL_TERMINAL;
    else if (dynamic == "plate") temporal = ZUN_TEMPORAL_PLATE;
    else if (!dynamic.empty() && dynamic != "normal")
        return ReportErrorWithDetail(reader, "Unknown dynamic node type", dynamic);
    const auto known = nodeIds_.find(id);
    // Only a mapped handle of 0 or more counts as a duplicate. A negative entry does not block a
    // new node with that id.
    if (known != nodeIds_.end() && known->second >= 0)
        return ReportErrorWithDetail(reader, "Duplicated node identifier", id);
    // An id that breaks the identifier rule gets a made-up one from AddNode;
    // so does one beginning with '@', which AddNode would keep as written.
    const int handle = network_.AddNode(type, !id.empty() && id[0] == '@' ? nullptr : id.c_str());
    if (handle < 0) return ReportErrorWithDetail(reader, "VELOM failed to create node", id);
    if (temporal != ZUN_TEMPORAL_NORMAL && network_.SetTemporalType(handle, temporal) != 0)
        return reader.ReportError(
            ("VELOM failed to set dynamic node type to '" + dynamic + "' for '" + id + "'").c_str());
    ZUN_node& node = *network_.GetNode(handle);
    // The map key is the id the node actually got. When AddNode made one up, later parent
    // references must use that id, not the written one.
    nodeIds_[node.GetId()] = handle;
    if (target) network_.SetTarget(handle, true);
    node_ = handle;
    definition_ = node.GetDefinition();
    node.SetDiagType(diagType);
    // "ranked" and "mandatory" are read for every node but applied only to observation nodes.
    if (diagType == ZUN_DIAG_OBSERVATION) {
        node.SetRanked(ranked ? 1 : 0);
        node.SetMandatory(mandatory ? 1 : 0);
    }
    if (type == ZUN_NOISY_ADDER && !ReadAdderFunction(reader)) return;
    ResetNodeData();
}

// The parent must already have been created earlier in the document, so a node listed before its
// own element is reported as not found. parents_ keeps the written order, which is the order the
// arcs are added in.
void XmlNetLoader::OnParent(IXmlReader& reader) {
    const std::string& id = reader.GetText();
    const auto found = nodeIds_.find(id);
    if (found == nodeIds_.end() || found->second < 0) return ReportErrorWithDetail(reader, "Node parent not found", id);
    if (std::find(parents_.begin(), parents_.end(), found->second) != parents_.end())
        return ReportErrorWithDetail(reader, "Duplicate parent", id);
    parents_.push_back(found->second);
}

void XmlNetLoader::OnState(IXmlReader& reader) {
    std::string id, label;
    reader.GetAttribute("id", id);
    // Empty ids skip the duplicate check, so several unnamed states can be collected.
    // ApplyOutcomes later requires all of them or none to be empty.
    if (!id.empty() && !stateIdSet_.insert(id).second)
        return ReportErrorWithDetail(reader, "Duplicate state identifier", id);
    stateIds_.push_back(id);
    // The state's index is its position in stateIds_, and the default and fault lists refer to
    // states by this index.
    const int index = static_cast<int>(stateIds_.size()) - 1;
    bool isDefault = false, fault = false;
    if (!reader.GetBoolAttribute("default", isDefault, false) || !reader.GetBoolAttribute("fault", fault, false)) return;
    if (isDefault) {
        // Only one default state per node is accepted. The second one is reported and its label is
        // not kept.
        if (defaultState_ >= 0) return ReportErrorWithDetail(reader, "Duplicate default state attribute at state", id);
        defaultState_ = index;
    }
    if (fault) faultStates_.push_back(index);
    reader.GetAttribute("label", label);
    // Labels are kept parallel to stateIds_, so label i belongs to state i.
    stateLabels_.push_back(label);
}

// Each item handler appends to its own list in document order. Strengths and distinguished states
// below are read as ints.
void XmlNetLoader::OnInterval(IXmlReader& reader) { ReadDoubleItem(reader, intervals_); }
void XmlNetLoader::OnPointValue(IXmlReader& reader) { ReadDoubleItem(reader, pointValues_); }
void XmlNetLoader::OnNumber(IXmlReader& reader) { ReadDoubleItem(reader, numbers_); }
void XmlNetLoader::OnPositiveWeight(IXmlReader& reader) { ReadDoubleItem(reader, positiveWeights_); }
void XmlNetLoader::OnNegativeWeight(IXmlReader& reader) { ReadDoubleItem(reader, negativeWeights_); }
void XmlNetLoader::OnDeMorganWeight(IXmlReader& reader) { ReadDoubleItem(reader, deMorganWeights_); }
void XmlNetLoader::OnParameter(IXmlReader& reader) { ReadDoubleItem(reader, ciParameters_); }
void XmlNetLoader::OnAdderWeight(IXmlReader& reader) { ReadDoubleItem(reader, adderWeights_); }
void XmlNetLoader::OnStrength(IXmlReader& reader) { ReadIntItem(reader, strengths_); }
void XmlNetLoader::OnDistinguishedState(IXmlReader& reader) { ReadIntItem(reader, distinguishedStates_); }

// The unescaped element text is the value for the property name held in propertyName_. A missing
// node or a nonzero SetProperty gives one report.
void XmlNetLoader::OnNodeProperty(IXmlReader& reader) {
    std::string value;
    reader.GetUnescapedText(value);
    ZUN_node* node = network_.GetNode(node_);
    if (node == nullptr || node->Header().Properties().SetProperty(propertyName_.c_str(), value.c_str()) != 0)
        ReportErrorWithDetail(reader, "Can't add node property", propertyName_);
}

// Only reserves capacity, and always empties numbers_. For a CPT the size is the state count times
// each parent's outcome count, with each count taken as at least 1. For example, 3 states and
// parents with 2 and 4 outcomes give 24. The reservation is capped at 1 << 26 (67,108,864)
// entries. Any other definition gets at least 4096 entries of capacity.
void XmlNetLoader::OnReserveTable(IXmlReader&) {
    numbers_.clear();
    if (definition_ != nullptr && definition_->GetType() == ZUN_CPT) {
        size_t size = std::max<size_t>(1, stateIds_.size());
        for (const int parent : parents_)
            size *= static_cast<size_t>(std::max(1, network_.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes()));
        numbers_.reserve(std::min<size_t>(size, 1u << 26));
    } else if (numbers_.capacity() <= 4095) {
        numbers_.reserve(4096);
    }
}

void XmlNetLoader::OnResultingState(IXmlReader& reader) {
    // emplace keeps an existing entry, so each distinct text gets the next index only when first
    // seen. For example "yes", "no", "yes" give {yes:0, no:1} and the states [0, 1, 0].
    // EndDeterministic maps these indices to outcomes.
    const auto entry = resultingIds_.emplace(reader.GetText(), static_cast<int>(resultingIds_.size())).first;
    resultingStates_.push_back(entry->second);
}

// The text of an expression or equation, kept for the end step of its node.
// An expression text is parsed as it is read, so that a faulty one is
// reported at its own element; the tree is made again where it is used.
void XmlNetLoader::OnExpression(IXmlReader& reader) {
    const std::string text = reader.GetText();
    // Passing nullptr discards the parsed tree; only the text is kept.
    if (!ParseExpressionText(reader, text, nullptr)) return;
    texts_.push_back(text);
}

// Parses with the network's external functions. A failure is reported as, for example, "Expression
// parse error at position 4: <message>", with the position left out when it is negative. The tree
// is handed over only when the caller asks for it.
bool XmlNetLoader::ParseExpressionText(IXmlReader& reader, const std::string& text,
                                       std::unique_ptr<ZUN_expression>* tree) {
    int position = -1;
    std::string message;
    std::unique_ptr<ZUN_expression> parsed =
        ParseExpression(text.c_str(), &position, &message, nullptr, network_.ExtFunctions());
    if (!parsed) {
        std::string report = "Expression parse error";
        if (position >= 0) report += " at position " + std::to_string(position);
        report += ": " + message;
        reader.ReportError(report.c_str());
        return false;
    }
    if (tree != nullptr) *tree = std::move(parsed);
    return true;
}

void XmlNetLoader::OnBaseline(IXmlReader& reader) {
    char* end = nullptr;
    // The whole text must be consumed. Empty text or trailing characters, trailing blanks
    // included, are reported, for example "0.5x", though strtod's partial value is still stored.
    baseline_ = std::strtod(reader.GetText().c_str(), &end);
    if (end == reader.GetText().c_str() || *end != '\0') reader.ReportError("Can't read baseline");
}

void XmlNetLoader::OnPriorBelief(IXmlReader& reader) {
    char* end = nullptr;
    // Same whole-text rule as the baseline: "0.3 " is reported because of its trailing blank.
    priorBelief_ = std::strtod(reader.GetText().c_str(), &end);
    if (end == reader.GetText().c_str() || *end != '\0') reader.ReportError("Can't read prior belief");
}

void XmlNetLoader::OnParentType(IXmlReader& reader) {
    const std::string& item = reader.GetText();
    for (int code = 0; code < 4; ++code)
        if (item == kParentTypes[code]) return parentTypes_.push_back(code);
    reader.ReportError(
        ("Invalid parent type '" + item + "' at element " + std::to_string(parentTypes_.size() + 1)).c_str());
}

bool XmlNetLoader::CompleteNode(IXmlReader& reader, bool hasStates) {
    // Finishes a node in a fixed order: the table size check, then the arcs, then the outcomes.
    // With hasStates false, 0 states are passed to the size check and no outcomes are applied.
    if (network_.GetNode(node_) == nullptr) return false;
    // The table the parents and states would give is refused before any arc is made.
    if (!TableFitsWithParents(network_, node_, parents_, hasStates ? static_cast<int>(stateIds_.size()) : 0)) {
        reader.ReportError(("Table of node '" + std::string(network_.GetNode(node_)->GetId()) + "' would exceed " +
                            std::to_string(kTableEntryLimit) + " entries")
                               .c_str());
        return false;
    }
    // Arcs are added in parents_ order. The first refusal is reported and the loop stops, but the
    // outcomes are still applied.
    for (const int parent : parents_)
        if (network_.AddArc(parent, node_, ZUN_network::ARC_LAYER_NORMAL) != 0) {
            reader.ReportError("AddArc failed");
            break;
        }
    // A failed outcome step also empties the collected table numbers, so they are not applied.
    if (!hasStates || ApplyOutcomes(reader)) return true;
    numbers_.clear();
    return false;
}

bool XmlNetLoader::ApplyOutcomes(IXmlReader& reader) {
    // The states must be all named or all unnamed. For example, 3 states with 1 empty id are
    // refused, while 3 of 3 empty ids mean unnamed states.
    const size_t empty = static_cast<size_t>(std::count(stateIds_.begin(), stateIds_.end(), std::string()));
    if (empty > 0 && empty < stateIds_.size()) {
        reader.ReportError("Both empty and non-empty state ids found.");
        return false;
    }
    const bool unnamed = empty > 0 && empty == stateIds_.size();
    if (unnamed && intervals_.empty()) {
        reader.ReportError("Empty state ids can only be used with intervals");
        return false;
    }
    auto& discrete = static_cast<ZUN_discDef&>(*definition_);
    // A fixed outcome set is left as it is. The labels, default, faults and values below still
    // apply to it by index.
    if (!discrete.IsOutcomeSetFixed()) {
        int status = 0;
        if (unnamed) {
            // Unnamed states set only the outcome count; their intervals are given later with
            // unnamed = true.
            status = definition_->SetNumberOfOutcomes(static_cast<int>(stateIds_.size()));
        } else {
            ZUN_idArray ids;
            for (const std::string& id : stateIds_)
                if (ids.Add(id.c_str()) != 0) {
                    reader.ReportError(("Invalid state id: " + id).c_str());
                    return false;
                }
            status = definition_->SetNumberOfOutcomes(ids);
        }
        if (status != 0) {
            reader.ReportError("SetNumberOfOutcomes failed");
            return false;
        }
    }
    for (size_t i = 0; i < stateLabels_.size(); ++i) {
        const std::string& label = stateLabels_[i];
        // An empty label is skipped. A refused label is only noted, naming the state by quoted id,
        // or by index when unnamed, and the loop goes on.
        if (label.empty() || discrete.SetOutcomeLabel(static_cast<int>(i), label.c_str()) == 0) continue;
        const std::string state = stateIds_[i].empty() ? std::to_string(i) : "'" + stateIds_[i] + "'";
        NoteRefusal("attribute 'label' = '" + label + "' of state " + state);
    }
    // The default and fault states are indices of the states just set, which the definition takes.
    if (defaultState_ >= 0) discrete.SetDefaultOutcome(defaultState_);
    for (const int fault : faultStates_) discrete.SetFaultOutcome(fault, true);
    // This check runs after the labels, default and faults have already been applied.
    if (!intervals_.empty() && !pointValues_.empty()) {
        reader.ReportError("Intervals and point values cannot be defined for the same node");
        return false;
    }
    if (!pointValues_.empty() && discrete.SetPointValues(pointValues_) != 0) {
        reader.ReportError("SetPointValues failed");
        return false;
    }
    std::string why;
    // The reason from SetIntervals, when given, is appended to the report.
    if (!intervals_.empty() && discrete.SetIntervals(intervals_, unnamed, &why) != 0) {
        reader.ReportError(("SetIntervals failed" + (why.empty() ? std::string() : ": " + why)).c_str());
        return false;
    }
    return true;
}

void XmlNetLoader::SetTable(IXmlReader& reader, const char* message) {
    // numbers_ is cleared whether or not the definition takes it, so the next table starts empty.
    // The three end handlers below differ only in their message.
    if (definition_ != nullptr && definition_->SetDefinition(numbers_) != 0) reader.ReportError(message);
    numbers_.clear();
}

void XmlNetLoader::EndCpt(IXmlReader& reader) { SetTable(reader, "SetProbabilities failed"); }
void XmlNetLoader::EndUtility(IXmlReader& reader) { SetTable(reader, "SetUtilities failed"); }
void XmlNetLoader::EndMau(IXmlReader& reader) { SetTable(reader, "SetWeights failed"); }

// Swapping texts_ out leaves it empty for the next element. The number of texts must equal the
// cell count of the table sized by the definition; for example, 3 texts for 4 cells give "Invalid
// number of expressions: 3, expected 4".
void XmlNetLoader::EndMauExpressions(IXmlReader& reader) {
    numbers_.clear();
    std::vector<std::string> texts;
    texts.swap(texts_);
    auto* mau = dynamic_cast<ZUN_mau*>(definition_);
    if (mau == nullptr) return;
    ZUN_mauExpressionTable table;
    mau->SizeExpressionTable(table);
    if (static_cast<int>(texts.size()) != table.GetCellCount()) {
        const std::string report = "Invalid number of expressions: " + std::to_string(texts.size()) + ", expected " +
                                   std::to_string(table.GetCellCount());
        reader.ReportError(report.c_str());
        return;
    }
    for (int i = 0; i < table.GetCellCount(); ++i) {
        std::unique_ptr<ZUN_expression> tree;
        // Each text is parsed again because OnExpression kept only the text. The first failure
        // stops the loop, and SetExpressions is not called.
        if (!ParseExpressionText(reader, texts[static_cast<size_t>(i)], &tree)) return;
        table.SetCell(i, tree.release());
    }
    std::string message;
    if (mau->SetExpressions(&table, &message) != 0) ReportErrorWithDetail(reader, "SetExpressions failed", message);
}

// The attributes of an equation's "definition", applied before its text:
// the domain bounds, the default value (any value is taken, NaN meaning none)
// and the nominal range. The bounds and the range each go to one setter, which
// takes both values or neither: a refusal is noted with both attributes given,
// and the read goes on.
void XmlNetLoader::OnEquationDefinitionStart(IXmlReader& reader) {
    auto* equation = dynamic_cast<ZUN_equation*>(definition_);
    if (equation == nullptr) return;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double lower = 0.0, upper = 0.0;
    // The bounds default to -1 and 1 when absent. A malformed attribute stops the rest of the
    // read, including the default value and the nominal range.
    if (!reader.GetDoubleAttribute("lower", lower, -1.0) || !reader.GetDoubleAttribute("upper", upper, 1.0)) return;
    std::string why;
    if (equation->SetBounds(lower, upper, &why) != 0) NoteRefusal(GivenAttributes("lower", "upper"), why);
    double value = 0.0;
    if (!reader.GetDoubleAttribute("default", value, std::numeric_limits<double>::quiet_NaN())) return;
    equation->SetDefaultValue(value);
    // lower and upper are reused for the nominal range, which defaults to minus and plus infinity.
    if (!reader.GetDoubleAttribute("lowernominal", lower, -kInfinity) ||
        !reader.GetDoubleAttribute("uppernominal", upper, kInfinity))
        return;
    why.clear();
    if (equation->SetNominalRange(lower, upper, &why) != 0)
        NoteRefusal(GivenAttributes("lowernominal", "uppernominal"), why);
}

void XmlNetLoader::OnDiscInterval(IXmlReader& reader) {
    // The label and upper edge are kept in document order, and the upper edge defaults to 0. The
    // result of reading "upper" is not checked.
    discIntervals_.emplace_back(std::string(), 0.0);
    reader.GetAttribute("label", discIntervals_.back().first);
    reader.GetDoubleAttribute("upper", discIntervals_.back().second, 0.0);
}

// The equation text (the first kept text), then the discretisation over the
// bounds the definition holds now.
void XmlNetLoader::EndEquation(IXmlReader& reader) {
    numbers_.clear();
    auto* equation = dynamic_cast<ZUN_equation*>(definition_);
    if (equation == nullptr || texts_.empty()) return;
    std::string message;
    // Only the first kept text is used as the equation.
    if (equation->SetEquation(texts_.front(), nullptr, &message) != 0)
        return ReportErrorWithDetail(reader, "SetEquation failed", message);
    if (discIntervals_.empty()) return;
    std::vector<ZUN_discInterval> intervals;
    intervals.reserve(discIntervals_.size());
    for (const auto& [label, upper] : discIntervals_) intervals.push_back(ZUN_discInterval{label, upper});
    // The bounds are read back from the definition. Those set or kept in OnEquationDefinitionStart
    // therefore frame the discretisation.
    if (equation->SetDiscIntervals(intervals, equation->GetLowerBound(), equation->GetUpperBound()) != 0)
        ReportErrorWithDetail(reader, "SetDiscIntervals failed", message);
}

void XmlNetLoader::EndDeterministic(IXmlReader& reader) {
    numbers_.clear();
    if (definition_ == nullptr || definition_->GetType() != ZUN_TRUTHTABLE) return;
    const ZUN_doubleMatrix& table = *definition_->GetDefinition();
    const int dimensions = table.GetNumberOfDimensions();
    // The last dimension holds the outcomes, and the others form the parent configurations. For
    // example, two binary parents and 3 outcomes give a size of 12, hence 4 configurations, so 4
    // resulting states are needed.
    const int outcomes = dimensions > 0 ? table.GetSizeOfDimension(dimensions - 1) : 0;
    const int configurations = outcomes > 0 ? table.GetSize() / outcomes : 0;
    if (static_cast<int>(resultingStates_.size()) != configurations)
        return reader.ReportError(("Invalid number of resulting states: " + std::to_string(resultingStates_.size()) +
                                   ", expected " + std::to_string(configurations))
                                      .c_str());
    // Each distinct resulting text is looked up once among the definition's outcome ids. An
    // unknown one stops the step before anything is set.
    std::vector<int> outcomeOf(resultingIds_.size(), -1);
    const ZUN_idArray& ids = *definition_->GetOutcomeIds();
    for (const auto& [id, index] : resultingIds_) {
        const int outcome = ids.FindString(id.c_str());
        if (outcome < 0) return reader.ReportError(("Invalid resulting state: " + id).c_str());
        outcomeOf[static_cast<size_t>(index)] = outcome;
    }
    ZUN_intArray states;
    // Translates each configuration's first-seen index into the outcome index the definition uses.
    for (const int index : resultingStates_) states.Add(outcomeOf[static_cast<size_t>(index)]);
    if (static_cast<ZUN_truthTable&>(*definition_).SetResultingStates(states) != 0)
        reader.ReportError("SetResultingStates failed");
}

void XmlNetLoader::EndCast(IXmlReader& reader) {
    numbers_.clear();
    auto& cast = static_cast<ZUN_cast&>(*definition_);
    // The baseline is set even without parents; the weights only with parents. A refused positive
    // weight list stops the step before the negative one.
    if (cast.SetBaseline(baseline_) != 0) return reader.ReportError("SetBaseline failed");
    if (parents_.empty()) return;
    if (cast.SetPositiveWeights(ToDoubleArray(positiveWeights_)) != 0)
        return reader.ReportError("SetPositiveWeights failed");
    if (cast.SetNegativeWeights(ToDoubleArray(negativeWeights_)) != 0) reader.ReportError("SetNegativeWeights failed");
}

void XmlNetLoader::EndDeMorgan(IXmlReader& reader) {
    numbers_.clear();
    auto& demorgan = static_cast<ZUN_demorgan&>(*definition_);
    // Same pattern as EndCast: the prior belief always, then the weights and the parent types only
    // when there are parents.
    if (demorgan.SetPriorBelief(priorBelief_) != 0) return reader.ReportError("SetPriorBelief failed");
    if (parents_.empty()) return;
    if (demorgan.SetParentWeights(ToDoubleArray(deMorganWeights_)) != 0)
        return reader.ReportError("SetParentWeights failed");
    if (demorgan.SetParentTypes(ToIntArray(parentTypes_)) != 0) reader.ReportError("SetParentTypes failed");
}

// The strengths hold, per parent and outcome, the outcome's place in the
// parent's strength order; the order itself is their inverse. A list too
// short for the parents, or a place that is not in 0 .. k-1 or repeats, is
// refused before anything is indexed with it.
void XmlNetLoader::EndNoisyMax(IXmlReader& reader) {
    numbers_.clear();
    auto& noisy = static_cast<ZUN_noisyMAX&>(*definition_);
    const int parents = noisy.GetParents().GetSize();
    // next is the offset of parent p's block in strengths_. The blocks follow each other in parent
    // order, with k entries each.
    size_t next = 0;
    for (int p = 0; p < parents; ++p) {
        const int k = noisy.GetParentOutcomeCount(p);
        if (strengths_.size() < next + static_cast<size_t>(k))
            return reader.ReportError(("Invalid strengths list: " + std::to_string(strengths_.size()) +
                                       " entries, at least " + std::to_string(next + static_cast<size_t>(k)) +
                                       " expected")
                                          .c_str());
        std::vector<int> order(static_cast<size_t>(k), -1);
        // For k = 3 and strengths [2, 0, 1], order becomes [1, 2, 0]. [0, 0, 1] is refused at its
        // second 0, because order[0] is already set.
        for (int j = 0; j < k; ++j) {
            const int place = strengths_[next + static_cast<size_t>(j)];
            if (place < 0 || place >= k || order[static_cast<size_t>(place)] >= 0)
                return reader.ReportError(("Invalid strength " + std::to_string(place) + " for parent " +
                                           std::to_string(p) + ", a permutation of 0 to " + std::to_string(k - 1) +
                                           " expected")
                                              .c_str());
            order[static_cast<size_t>(place)] = j;
        }
        next += static_cast<size_t>(k);
        if (noisy.SetParentOutcomeStrengths(p, ToIntArray(order)) != 0)
            return reader.ReportError("SetParentOutcomeStrengths failed");
    }
    // The parameter count must equal the size of the definition's table.
    const int count = static_cast<const ZUN_nodeDef&>(noisy).GetTable()->GetSize();
    if (static_cast<int>(ciParameters_.size()) != count)
        return reader.ReportError(("Invalid weights vector size " + std::to_string(ciParameters_.size()) +
                                   ", expected " + std::to_string(count))
                                      .c_str());
    // The definition logs which entry it refuses.
    if (noisy.SetParameters(ToDoubleArray(ciParameters_)) != 0) NoteRefusal("element 'parameters'");
}

// Applies the distinguished states, the weights, the parameters and then the function. Both the
// state and weight lists hold one entry for the node and one per parent.
void XmlNetLoader::EndNoisyAdder(IXmlReader& reader) {
    numbers_.clear();
    auto& adder = static_cast<ZUN_noisyAdder&>(*definition_);
    const size_t n = static_cast<size_t>(adder.GetParents().GetSize());
    // With 2 parents, 3 distinguished states are needed: the node's first, then those of parent 0
    // and parent 1.
    if (distinguishedStates_.size() != n + 1)
        return reader.ReportError(("Size of distinguished state vector is invalid: " +
                                   std::to_string(distinguishedStates_.size()) + ", expected " + std::to_string(n + 1))
                                      .c_str());
    if (adder.SetDistinguishedState(distinguishedStates_[0]) != 0)
        return reader.ReportError("SetDistinguishedState call fails");
    for (size_t i = 0; i < n; ++i)
        if (adder.SetParentDistinguishedState(static_cast<int>(i), distinguishedStates_[i + 1]) != 0)
            return reader.ReportError("SetParentDistinguishedState call fails");
    if (adderWeights_.size() != n + 1)
        return reader.ReportError(("Size of weights vector is invalid: " + std::to_string(adderWeights_.size()) +
                                   ", expected " + std::to_string(n + 1))
                                      .c_str());
    // A refused weight is noted and the loop goes on. For example, a refused third weight is noted
    // as item 3.
    for (size_t i = 0; i <= n; ++i)
        if (adder.SetWeight(static_cast<int>(i), adderWeights_[i]) != 0)
            NoteRefusal(GivenItem("weights", i, adderWeights_[i]));
    const int count = static_cast<const ZUN_nodeDef&>(adder).GetTable()->GetSize();
    if (static_cast<int>(ciParameters_.size()) != count)
        return reader.ReportError(("Size of CI parameters vector is invalid: " + std::to_string(ciParameters_.size()) +
                                   ", expected " + std::to_string(count))
                                      .c_str());
    if (adder.SetParameters(ToDoubleArray(ciParameters_)) != 0) NoteRefusal("element 'parameters'");
    // The function read when the element opened is set even when SetParameters was refused.
    adder.SetFunction(adderFunction_);
}
