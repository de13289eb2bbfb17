// The node elements of the XML network format: the node writer shared by all
// definition kinds and one visit per definition class.
#include <cmath>
#include <string>
#include <vector>

#include "defs/cast.h"
#include "defs/cpt.h"
#include "defs/decision.h"
#include "defs/demorgan.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "defs/utilityTable.h"
#include "formats/text/writtenOutcomeIds.h"
#include "formats/xml/xmlNetworkSaver.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Indexed by the De Morgan parent type 0 to 3; a type outside that range is written as empty text.
constexpr const char* kParentTypes[] = {"inhibitor", "requirement", "cause", "barrier"};

}  // namespace

int XmlNetworkSaver::Handle(const ZUN_nodeDef& definition) const { return definition.GetHandle(); }

// Node ids separated by single spaces, in handle order; an empty array writes an empty element.
void XmlNetworkSaver::WriteIdList(const char* element, const ZUN_intArray& handles) {
    std::string text;
    for (int i = 0; i < handles.GetSize(); ++i) {
        if (i > 0) text += ' ';
        text += network_.GetNode(handles[i])->GetId();
    }
    WriteElement(element, text.c_str(), false);
}

void XmlNetworkSaver::WriteIntList(const char* element, const int* values, int count) {
    std::string text;
    char buffer[kNumberBufferSize];
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        FormatInt(values[i], buffer);
        text += buffer;
    }
    WriteElement(element, text.c_str(), false);
}

// "%g": six significant digits.
void XmlNetworkSaver::WriteShortNumber(const char* element, double value) {
    // Uses six significant digits instead of the read-back form set in the constructor, so these
    // values may not read back as the same double.
    char buffer[kNumberBufferSize];
    FormatDouble(value, buffer, RealForm::kSixDigits);
    WriteElement(element, buffer, false);
}

// Only queues attributes; WriteNode calls this before StartElement so they land on the node
// element.
void XmlNetworkSaver::WriteNodeAttributes(int handle) {
    const ZUN_node& node = *network_.GetNode(handle);
    if (network_.IsTarget(handle)) AddAttribute("target", "true");
    const int diagnosis = node.GetDiagType();
    if (diagnosis == ZUN_DIAG_TARGET) AddAttribute("diagtype", "target");
    if (diagnosis == ZUN_DIAG_OBSERVATION) AddAttribute("diagtype", "observation");
    static const char* const kDynamic[] = {nullptr, "anchor", "terminal", "plate"};
    const int temporal = network_.GetTemporalType(handle);
    // Temporal types 1 to 3 map to anchor, terminal and plate; any other type writes no dynamic
    // attribute.
    if (temporal >= 1 && temporal <= 3) AddAttribute("dynamic", kDynamic[temporal]);
    // ranked and mandatory are written only for observation nodes.
    if (diagnosis == ZUN_DIAG_OBSERVATION) {
        if (node.IsRanked()) AddAttribute("ranked", "true");
        if (node.IsMandatory()) AddAttribute("mandatory", "true");
    }
}

const ZUN_idArray* XmlOutcomeIdsToWrite(const ZUN_node& node, ZUN_logger* log, ZUN_idArray& repaired) {
    const ZUN_nodeDef& definition = *node.GetDefinition();
    // Truth tables always go through OutcomeIdsToWrite; other definitions with unnamed intervals
    // keep their own ids unrepaired.
    if (definition.GetType() != ZUN_TRUTHTABLE && HasUnnamedIntervals(definition)) return definition.GetOutcomeIds();
    return OutcomeIdsToWrite(node, log, repaired);
}

void XmlNetworkSaver::WriteStates(ZUN_nodeDef& definition, int handle) {
    const int count = definition.GetNumberOfOutcomes();
    // A negative outcome count means there are no states to write; otherwise the definition is
    // treated as discrete.
    if (count < 0) return;
    auto& discrete = static_cast<ZUN_discDef&>(definition);
    ZUN_idArray repaired;
    // Only this call passes the log, so a repair is noted once, where the states are written.
    const ZUN_idArray& ids = *XmlOutcomeIdsToWrite(*network_.GetNode(handle), &network_.Logger(), repaired);
    // Labels and fault flags are written only for diagnostic target nodes, and a label only when
    // non-empty.
    const bool diagnostic = network_.GetNode(handle)->GetDiagType() == ZUN_DIAG_TARGET;
    for (int i = 0; i < count; ++i) {
        AddAttribute("id", ids.GetString(i) == nullptr ? "" : ids.GetString(i));
        if (discrete.GetDefaultOutcome() == i) AddAttribute("default", "true");
        if (diagnostic) {
            const char* label = discrete.GetOutcomeLabel(i);
            if (label != nullptr && *label != '\0') AddAttribute("label", label);
            if (discrete.IsFaultOutcome(i)) AddAttribute("fault", "true");
        }
        WriteElement("state", nullptr, false);
    }
    std::vector<double> values;
    // Intervals take precedence; at most one of intervals and point values is written.
    if (discrete.HasIntervals()) {
        discrete.GetIntervals(values);
        WriteNumberListElement("intervals", values.data(), static_cast<int>(values.size()), nullptr, 0.0);
    } else if (discrete.HasPointValues()) {
        discrete.GetPointValues(values);
        WriteNumberListElement("pointvalues", values.data(), static_cast<int>(values.size()), nullptr, 0.0);
    }
}

void XmlNetworkSaver::WriteNode(ZUN_nodeDef& definition, const char* element, const char* tableElement,
                                bool writeStates) {
    // Set first, so WriteNodes and WriteDynamic know that a node element was opened and what to
    // close.
    nodeElement_ = element;
    const int handle = Handle(definition);
    if (temporal_) {
        // The temporal form writes no node attributes and no states, only the order's parents when
        // there are any.
        StartElement(element);
        if (temporalParents_ != nullptr && temporalParents_->GetSize() > 0) WriteIdList("parents", *temporalParents_);
    } else {
        WriteNodeAttributes(handle);
        StartElement(element);
        // States are written before parents in the full form.
        if (writeStates) WriteStates(definition, handle);
        const ZUN_intArray& parents = network_.GetNode(handle)->GetParents();
        if (parents.GetSize() > 0) WriteIdList("parents", parents);
    }
    // The definition's whole matrix is written flattened under the given name.
    if (tableElement != nullptr) {
        const ZUN_doubleMatrix& table = *definition.GetDefinition();
        WriteNumberListElement(tableElement, table.GetItems(), table.GetSize(), nullptr, 0.0);
    }
}

void XmlNetworkSaver::VisitCpt(ZUN_cpt& definition) { WriteNode(definition, "cpt", "probabilities", true); }

// For each row of the table, the first column holding exactly 1.0 gives that row's state id; a row
// without one writes state 0. With 2 states and the table 0 1 1 0, the rows give ids 1 and 0.
void XmlNetworkSaver::VisitTruthTable(ZUN_truthTable& definition) {
    WriteNode(definition, "deterministic", nullptr, true);
    const ZUN_nodeDef& owner = temporal_ && plateDefinition_ != nullptr ? *plateDefinition_ : definition;
    ZUN_idArray repaired;  // noted where the states were written
    // During the dynamic section the ids come from the plate node's own definition. The log is
    // null because the repair was already noted when the states were written.
    const ZUN_idArray& ids = *XmlOutcomeIdsToWrite(*network_.GetNode(Handle(owner)), nullptr, repaired);
    const ZUN_doubleMatrix& table = *definition.GetDefinition();
    const int states = ids.GetSize();
    std::string text;
    // The row count is the table size divided by the state count; a state count of 0 writes no
    // rows.
    for (int row = 0; states > 0 && row < table.GetSize() / states; ++row) {
        int chosen = 0;
        for (int s = 0; s < states; ++s)
            if (table[row * states + s] == 1.0) {
                chosen = s;
                break;
            }
        if (row > 0) text += ' ';
        text += ids.GetString(chosen);
    }
    const char* texts[] = {text.c_str()};
    // All ids go as one space-joined string in a one-item list.
    WriteStringListElement("resultingstates", texts, 1);
}

void XmlNetworkSaver::VisitNoisyMAX(ZUN_noisyMAX& definition) {
    WriteNode(definition, "noisymax", nullptr, true);
    const int parents = definition.GetParents().GetSize();
    if (parents > 0) {
        std::vector<int> positions;
        for (int p = 0; p < parents; ++p) {
            // For each parent outcome j, its position in the parent's strength order is written,
            // or -2 when it is absent. The order 2 0 1 gives 1 2 0, and all parents are
            // concatenated.
            const ZUN_intArray& order = definition.GetParentOutcomeStrengths(p);
            for (int j = 0; j < definition.GetParentOutcomeCount(p); ++j) {
                const int at = order.IndexOf(j);
                positions.push_back(at < 0 ? -2 : at);
            }
        }
        WriteIntList("strengths", positions.data(), static_cast<int>(positions.size()));
    }
    // The cast makes the call use the base ZUN_nodeDef GetTable.
    const ZUN_doubleMatrix& parameters = *static_cast<const ZUN_nodeDef&>(definition).GetTable();
    WriteNumberListElement("parameters", parameters.GetItems(), parameters.GetSize(), nullptr, 0.0);
}

void XmlNetworkSaver::VisitNoisyAdder(ZUN_noisyAdder& definition) {
    // Queued before WriteNode so that it lands on the noisyadder element; only function 1 is
    // written.
    if (definition.GetFunction() == 1) AddAttribute("function", "singlefault");
    WriteNode(definition, "noisyadder", nullptr, true);
    const int parents = definition.GetParents().GetSize();
    // The node's distinguished state comes first, followed by each parent's in parent order.
    std::vector<int> states = {definition.GetDistinguishedState()};
    for (int p = 0; p < parents; ++p) states.push_back(definition.GetParentDistinguishedState(p));
    WriteIntList("dstates", states.data(), static_cast<int>(states.size()));
    const ZUN_doubleArray& weights = definition.GetWeights();
    WriteNumberListElement("weights", weights.Items(), weights.GetSize(), nullptr, 0.0);
    const ZUN_doubleMatrix& parameters = *static_cast<const ZUN_nodeDef&>(definition).GetTable();
    WriteNumberListElement("parameters", parameters.GetItems(), parameters.GetSize(), nullptr, 0.0);
}

void XmlNetworkSaver::VisitCast(ZUN_cast& definition) {
    WriteNode(definition, "cast", nullptr, false);
    // The weight lists are written only with parents; the baseline is always written, in six-digit
    // form.
    if (definition.GetParents().GetSize() > 0) {
        const ZUN_doubleArray &positive = definition.GetPositiveWeights(), &negative = definition.GetNegativeWeights();
        WriteNumberListElement("pweights", positive.Items(), positive.GetSize(), nullptr, 0.0);
        WriteNumberListElement("nweights", negative.Items(), negative.GetSize(), nullptr, 0.0);
    }
    WriteShortNumber("baseline", definition.GetBaseline());
}

void XmlNetworkSaver::VisitDemorgan(ZUN_demorgan& definition) {
    WriteNode(definition, "demorgan", nullptr, false);
    const int parents = definition.GetParents().GetSize();
    // Types and weights are written only with parents; the prior belief is always written.
    if (parents > 0) {
        std::string types;
        for (int p = 0; p < parents; ++p) {
            if (p > 0) types += ' ';
            const int type = definition.GetParentType(p);
            types += type >= 0 && type <= 3 ? kParentTypes[type] : "";
        }
        WriteElement("types", types.c_str(), false);
        const ZUN_doubleArray& weights = definition.GetParentWeights();
        WriteNumberListElement("weights", weights.Items(), weights.GetSize(), nullptr, 0.0);
    }
    WriteShortNumber("priorbelief", definition.GetPriorBelief());
}

// The equation text with the domain bounds (unless the default -1 to 1), the
// default value (when set) and the nominal range (when not wholly infinite)
// as attributes, then the discretisation intervals when there are any.
void XmlNetworkSaver::VisitEquation(ZUN_equation& definition) {
    WriteNode(definition, "equation", nullptr, false);
    const double lower = definition.GetLowerBound(), upper = definition.GetUpperBound();
    // These attributes are queued after the equation element has started, so they land on the
    // definition element. The bounds are written together when either differs from -1 and 1.
    if (!(lower == -1.0 && upper == 1.0)) {
        AddDoubleAttribute("lower", lower);
        AddDoubleAttribute("upper", upper);
    }
    double value = 0.0;
    // The default is written only when the query succeeds and the value is not NaN.
    if (definition.GetDefaultValue(value) == 0 && !std::isnan(value)) AddDoubleAttribute("default", value);
    double nominalLower = 0.0, nominalUpper = 0.0;
    definition.GetNominalRange(nominalLower, nominalUpper);
    // Both nominal bounds are written once either is finite; for example, (-inf, 5) writes both.
    if (std::isfinite(nominalLower) || std::isfinite(nominalUpper)) {
        AddDoubleAttribute("lowernominal", nominalLower);
        AddDoubleAttribute("uppernominal", nominalUpper);
    }
    std::string text;
    definition.GetEquation().ToString(text);
    WriteElement("definition", text.c_str(), false);
    const std::vector<ZUN_discInterval>& intervals = definition.GetDiscIntervals();
    if (intervals.empty()) return;
    const XmlElementScope scope(*this, "discretization");
    for (const ZUN_discInterval& interval : intervals) {
        // An interval's label is written only when non-empty; its upper bound is always written.
        if (!interval.id.empty()) AddAttribute("label", interval.id.c_str());
        AddDoubleAttribute("upper", interval.bound);
        WriteElement("interval", nullptr, false);
    }
}

void XmlNetworkSaver::VisitDecision(ZUN_decision& definition) { WriteNode(definition, "decision", nullptr, true); }

// Utility nodes write no states, only their table as utilities.
void XmlNetworkSaver::VisitUtility(ZUN_utility& definition) { WriteNode(definition, "utility", "utilities", false); }

void XmlNetworkSaver::VisitMau(ZUN_mau& definition) {
    std::vector<std::string> expressions;
    // A nonzero return selects the table form "mau" with a weights table. Otherwise the node is
    // written as "maux", with states and one expression element per expression.
    if (definition.GetExpressions(expressions) != 0) {
        WriteNode(definition, "mau", "weights", false);
        return;
    }
    WriteNode(definition, "maux", nullptr, true);
    for (const std::string& text : expressions) WriteElement("expression", text.c_str(), false);
}
