// The document and network-level elements of the XML network format, and the
// entry that writes a network to a file or a string.
#include "formats/xml/xmlNetworkSaver.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "defs/equation.h"
#include "formats/xml/xmlNarvoSaver.h"
#include "formats/xml/xmlWriterExtension.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Releases an extension this call made, however the write ends.
struct ExtensionReleaser {
    // Called by the unique_ptr in WriteXmlNetwork on the extension it creates itself, so that
    // extension is released on every return path; an extension the caller passes in is never
    // handed to this releaser.
    void operator()(IXmlWriterExtension* extension) const { extension->Release(); }
};

}  // namespace

// Every real but the "%g" ones (WriteShortNumber) is written so that it reads
// back as the same double.
XmlNetworkSaver::XmlNetworkSaver(ZUN_network& network, IXmlWriterExtension* extension)
    : network_(network), extension_(extension) {
    SetRealForm(RealForm::kReadsBack);
}

// The extension's comment is written ahead of the root element. The sections are then written in a
// fixed order inside the velom root, and the extension's own content always comes last, inside
// "extensions".
void XmlNetworkSaver::WriteDocument() {
    // An extension that returns an empty comment gets no comment node at all.
    if (extension_ != nullptr) {
        std::string comment;
        extension_->GetComment(comment);
        if (!comment.empty()) WriteComment(comment.c_str());
    }
    // WriteRoot only queues attributes, and they attach to the next element started. It must
    // therefore run directly before the velom scope opens so that they land on the root.
    WriteRoot();
    const XmlElementScope root(*this, "velom");
    WriteProperties();
    WriteAlgorithmParameters();
    WriteFunctions();
    WriteNodes();
    WriteDynamic();
    WriteObservationCosts();
    WriteCases();
    // The extensions element is written whenever an extension is present, even if its Write adds
    // nothing.
    if (extension_ != nullptr) {
        const XmlElementScope extensions(*this, "extensions");
        extension_->Write(*this);
    }
}

void XmlNetworkSaver::WriteRoot() {
    AddAttribute("version", "1.0");
    // A header without an id still gets the attribute, with empty text.
    AddAttribute("id", network_.Header().GetId() == nullptr ? "" : network_.Header().GetId());
    AddIntAttribute("numsamples", network_.GetNumberOfSamples());
    AddIntAttribute("discsamples", network_.GetNumberOfDiscretizationSamples());
    // Settings left at their defaults are omitted: seed 0, zero avoidance on, outlier rejection
    // off.
    if (network_.GetRandomSeed() != 0) AddIntAttribute("randseed", network_.GetRandomSeed());
    if (!network_.IsZeroAvoidanceEnabled()) AddAttribute("discavoidzero", "false");
    if (network_.IsOutlierRejectionEnabled()) AddAttribute("rejectoutliers", "true");
    // The two noisy-decomposition settings are written together once either differs from the pair
    // (disabled, 4). For example, disabled with limit 6 writes enablenoisydecomp false and
    // noisydecomplimit 6.
    if (network_.IsNoisyDecompEnabled() || network_.GetNoisyDecompLimit() != 4) {
        AddBoolAttribute("enablenoisydecomp", network_.IsNoisyDecompEnabled());
        AddIntAttribute("noisydecomplimit", network_.GetNoisyDecompLimit());
    }
}

void XmlNetworkSaver::WriteProperties() {
    const ZUN_propertyList& properties = network_.Properties();
    // A network without properties gets no properties element.
    if (properties.GetNumberOfProperties() == 0) return;
    const XmlElementScope scope(*this, "properties");
    for (int i = 0; i < properties.GetNumberOfProperties(); ++i) {
        // The queued id attaches to the property element written on the next line.
        AddAttribute("id", properties.GetPropertyName(i));
        WriteElement("property", properties.GetPropertyValue(i), true);
    }
}

void XmlNetworkSaver::WriteAlgorithmParameters() {
    const ZUN_episParams& epis = network_.GetEpisParams();
    // The algparams element is written only when the parameters differ from a default-constructed
    // set. All eight values then go as attributes on the single empty epis element.
    if (epis == ZUN_episParams()) return;
    const XmlElementScope scope(*this, "algparams");
    AddIntAttribute("proplen", epis.proplen);
    AddIntAttribute("numstates1", epis.numstates1);
    AddIntAttribute("numstates2", epis.numstates2);
    AddIntAttribute("numstates3", epis.numstates3);
    AddDoubleAttribute("eps1", epis.eps1);
    AddDoubleAttribute("eps2", epis.eps2);
    AddDoubleAttribute("eps3", epis.eps3);
    AddDoubleAttribute("eps4", epis.eps4);
    WriteElement("epis", nullptr, false);
}

void XmlNetworkSaver::WriteFunctions() {
    std::vector<std::string> functions;
    network_.GetExtFunctionList(functions, true);
    // With no external functions the functions element is left out.
    if (functions.empty()) return;
    const XmlElementScope scope(*this, "functions");
    for (const std::string& text : functions) WriteElement("function", text.c_str(), false);
}

void XmlNetworkSaver::WriteNodeProperties(int handle) {
    // The property elements go straight into the node element that is still open. WriteNodes calls
    // this after the visit and before the node is closed.
    const ZUN_propertyList& properties = network_.GetNode(handle)->Header().Properties();
    for (int i = 0; i < properties.GetNumberOfProperties(); ++i) {
        AddAttribute("id", properties.GetPropertyName(i));
        WriteElement("property", properties.GetPropertyValue(i), true);
    }
}

void XmlNetworkSaver::WriteNodes() {
    // Cleared so that WriteNode writes the full form: node attributes, states and node parents,
    // not the temporal form used by WriteDynamic.
    temporal_ = false;
    const ZUN_intArray order = network_.PartialOrdering();
    // An empty network still gets an empty nodes element.
    if (order.GetSize() == 0) {
        StartElement("nodes");
        EndElement("nodes");
        return;
    }
    const XmlElementScope scope(*this, "nodes");
    for (int i = 0; i < order.GetSize(); ++i) {
        ZUN_node& node = *network_.GetNode(order[i]);
        // The id is queued before the visit; WriteNode adds its own attributes and starts the
        // element, so the id lands on the node element.
        AddAttribute("id", node.GetId());
        nodeElement_.clear();
        Visit(*node.GetDefinition());
        // nodeElement_ is set only by WriteNode. If it is still empty, the visit did not write a
        // node, and the queued id must be dropped or it would attach to the next element written.
        if (nodeElement_.empty()) {  // a class the format has no element for
            DropQueuedAttributes();
            continue;
        }
        // The properties are written last inside the node, and the element is then closed under
        // the name the visit chose.
        WriteNodeProperties(order[i]);
        EndElement(nodeElement_.c_str());
    }
}

// The temporal definitions of the plate nodes, through the network's
// temporal interface; written only while the network has time slices.
void XmlNetworkSaver::WriteDynamic() {
    if (network_.GetSliceCount() < 1 || !network_.HasTemporalNodes()) return;
    // Queued before the scope opens, so numslices lands on the dynamic element.
    AddIntAttribute("numslices", network_.GetSliceCount());
    const XmlElementScope scope(*this, "dynamic");
    // Switches WriteNode to the temporal form: no node attributes or states, and parents taken
    // from temporalParents_.
    temporal_ = true;
    const ZUN_intArray order = network_.PartialOrdering();
    for (int i = 0; i < order.GetSize(); ++i) {
        const int h = order[i];
        // Only plate nodes carry temporal definitions here.
        if (network_.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) continue;
        ZUN_node& node = *network_.GetNode(h);
        // Equation plate nodes are written as one equation element with a definition per order,
        // not one element per order.
        if (node.GetDefinition()->GetType() == ZUN_EQUATION) {
            WriteTemporalEquations(node);
            continue;
        }
        ZUN_intArray orders;
        // A node whose orders cannot be read is skipped whole; a failing parent query or a null
        // definition skips only that order.
        if (network_.GetTemporalOrders(h, orders) != 0) continue;
        for (int k = 0; k < orders.GetSize(); ++k) {
            ZUN_nodeDef* definition = node.GetDefinition()->GetTemporalDefinition(orders[k]);
            if (definition == nullptr) continue;
            ZUN_intArray ofOrder;
            if (network_.GetTemporalParents(h, orders[k], ofOrder) != 0) continue;
            // temporalParents_ points at the local ofOrder, so it is valid only during this
            // iteration's visit. plateDefinition_ lets VisitTruthTable take outcome ids from the
            // plate node rather than from the temporal definition.
            temporalParents_ = &ofOrder;
            plateDefinition_ = node.GetDefinition();
            AddAttribute("id", node.GetId());
            AddIntAttribute("order", orders[k]);
            nodeElement_.clear();
            Visit(*definition);
            if (nodeElement_.empty()) DropQueuedAttributes();
            else EndElement(nodeElement_.c_str());
        }
    }
    // Cleared so that no pointer to a finished loop's local is kept.
    temporalParents_ = nullptr;
    plateDefinition_ = nullptr;
}

// The temporal equations of an equation plate node after its own (order 0)
// equation, one "definition" per order.
void XmlNetworkSaver::WriteTemporalEquations(ZUN_node& node) {
    // The static_cast holds because the caller checked that the definition type is ZUN_EQUATION.
    const auto& equation = static_cast<const ZUN_equation&>(*node.GetDefinition());
    std::vector<std::pair<const ZUN_parsedEquation*, int>> expressions;
    // Entry 0 is the order-0 equation, already written in the nodes section. Fewer than two
    // entries means there is nothing temporal, and the return comes before the id is queued.
    if (equation.GetTemporalExpressions(expressions) != 0 || expressions.size() < 2) return;
    AddAttribute("id", node.GetId());
    const XmlElementScope scope(*this, "equation");
    // Starts at 1 to skip order 0; each definition carries its order from the pair's second
    // member.
    for (size_t i = 1; i < expressions.size(); ++i) {
        std::string text;
        expressions[i].first->ToString(text);
        AddIntAttribute("order", expressions[i].second);
        WriteElement("definition", text.c_str(), false);
    }
}

void XmlNetworkSaver::WriteObservationCosts() {
    const ZUN_intArray order = network_.PartialOrdering();
    // A node has a cost when it has cost parents or any cost entry that does not compare equal to
    // 0.
    const auto hasCost = [&](int h) {
        const ZUN_node& node = *network_.GetNode(h);
        if (node.GetCostParents().GetSize() > 0) return true;
        const ZUN_doubleMatrix& cost = node.GetCost();
        for (int i = 0; i < cost.GetSize(); ++i)
            if (!(cost[i] == 0.0)) return true;  // NaN counts as not 0
        return false;
    };
    bool any = false;
    // The first pass stops at the first node with a cost and only decides whether the element is
    // opened at all.
    for (int i = 0; i < order.GetSize() && !any; ++i) any = hasCost(order[i]);
    if (!any) return;
    const XmlElementScope scope(*this, "observationcost");
    for (int i = 0; i < order.GetSize(); ++i) {
        if (!hasCost(order[i])) continue;
        const ZUN_node& node = *network_.GetNode(order[i]);
        AddAttribute("id", node.GetId());
        const XmlElementScope nodeScope(*this, "node");
        // The parents list is written only when there are cost parents.
        if (node.GetCostParents().GetSize() > 0) WriteIdList("parents", node.GetCostParents());
        WriteNumberListElement("cost", node.GetCost().GetItems(), node.GetCost().GetSize(), "n/a",
                               ZUN_NOT_AVAILABLE_MARKER);
    }
}

void XmlNetworkSaver::WriteCases() {
    const ZUN_caseManager& cases = network_.Cases();
    if (cases.GetNumberOfCases() == 0) return;
    const XmlElementScope scope(*this, "cases");
    for (int c = 0; c < cases.GetNumberOfCases(); ++c) {
        const ZUN_case& one = *cases.GetCase(c);
        AddAttribute("name", one.GetName().c_str());
        // The category is omitted when empty.
        if (!one.GetCategory().empty()) AddAttribute("category", one.GetCategory().c_str());
        for (const auto& [attribute, time] : {std::pair<const char*, std::int64_t>{"created", one.GetCreationTime()},
                                              {"modified", one.GetModificationTime()}}) {
            // A creation or modification time of 0 is left out. Any other time is written as a
            // decimal int, which fits the 24-char buffer.
            if (time == 0) continue;
            char text[24];
            std::snprintf(text, sizeof text, "%d", static_cast<int>(time));
            AddAttribute(attribute, text);
        }
        const XmlElementScope caseScope(*this, "case");
        if (!one.GetDescription().empty()) WriteElement("description", one.GetDescription().c_str(), true);
        for (int r = 0; r < one.GetEvidenceCount(); ++r) {
            const int h = one.GetEvidenceNode(r);
            const ZUN_node& node = *network_.GetNode(h);
            // ids points at either the node's own ids or at repaired, so repaired must outlive
            // every use of the state lambda. The log is null here, so a repair is not noted again
            // for each case.
            ZUN_idArray repaired;  // the ids the node's states were written with
            const ZUN_idArray* ids = XmlOutcomeIdsToWrite(node, nullptr, repaired);
            // The state is written by id text when the id is non-empty, otherwise by index; for
            // example, outcome 2 with an empty id writes state="2".
            const auto state = [&](int outcome) {
                const char* id = ids == nullptr ? nullptr : ids->GetString(outcome);
                if (id != nullptr && *id != '\0') AddAttribute("state", id);
                else AddIntAttribute("state", outcome);
            };
            ZUN_case::OutcomeList outcomes;
            ZUN_case::ValueList values;
            ZUN_case::LikelihoodList likelihoods;
            // A plate node yields lists keyed by slice. Any other node tries discrete, then
            // continuous, then virtual evidence; the first query that returns 0 wins, and its
            // value is stored under slice 0.
            const bool plate = network_.GetTemporalType(h) == ZUN_TEMPORAL_PLATE;
            int recordNode = h;
            if (plate) {
                one.GetTemporalEvidence(r, recordNode, outcomes, values, likelihoods);
            } else {
                int outcome = 0;
                double value = 0;
                std::vector<double> virtualEvidence;
                if (one.GetEvidence(r, recordNode, outcome) == 0) outcomes.emplace_back(0, outcome);
                else if (one.GetContEvidence(r, recordNode, value) == 0) values.emplace_back(0, value);
                else if (one.GetVirtualEvidence(r, recordNode, virtualEvidence) == 0)
                    likelihoods.emplace_back(0, virtualEvidence);
            }
            // For one record, all discrete evidence is written first, then values, then likelihood
            // lists. The slice attribute is written only for plate nodes.
            for (const auto& [slice, outcome] : outcomes) {
                AddAttribute("node", node.GetId());
                state(outcome);
                if (plate) AddIntAttribute("slice", slice);
                WriteElement("evidence", nullptr, false);
            }
            for (const auto& [slice, value] : values) {
                AddAttribute("node", node.GetId());
                AddDoubleAttribute("value", value);
                if (plate) AddIntAttribute("slice", slice);
                WriteElement("evidence", nullptr, false);
            }
            for (const auto& [slice, list] : likelihoods) {
                AddAttribute("node", node.GetId());
                if (plate) AddIntAttribute("slice", slice);
                WriteNumberListElement("virtevidence", list.data(), static_cast<int>(list.size()), nullptr, 0.0);
            }
        }
        // Targets follow all evidence within the case element.
        for (int t = 0; t < one.GetTargetCount(); ++t) {
            AddAttribute("node", network_.GetNode(one.GetTarget(t))->GetId());
            WriteElement("target", nullptr, false);
        }
    }
}

// A null extension makes a default XmlNarvoSaver that this call owns. kNoXmlExtension leaves used
// null, so no comment and no extensions element are written. Any other pointer is used as given
// and is not released here.
bool WriteXmlNetwork(const char* fileName, std::string* out, ZUN_network& network, void* extension) {
    std::unique_ptr<IXmlWriterExtension, ExtensionReleaser> owned;
    IXmlWriterExtension* used = nullptr;
    if (extension == nullptr) {
        owned.reset(new XmlNarvoSaver(network));
        used = owned.get();
    } else if (extension != kNoXmlExtension) {
        used = static_cast<IXmlWriterExtension*>(extension);
    }
    // Both outputs are built, but only one is given to the saver.
    XmlWriterFileOutput file;
    XmlWriterStringOutput text(out);
    // If the file cannot be opened, the call fails before anything is written.
    if (fileName != nullptr && !file.Open(fileName)) return false;
    {
        // The inner block ends the saver's lifetime before the file is committed.
        XmlNetworkSaver saver(network, used);
        saver.SetOutput(fileName != nullptr ? static_cast<IXmlWriterOutput*>(&file) : &text);
        saver.StartDocument(true);
        saver.WriteDocument();
    }
    // A file takes the place of the old one only when all of it was written.
    return fileName == nullptr || file.Commit();
}
