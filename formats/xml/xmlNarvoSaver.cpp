/*
 * Writes the network's screen layout into an "narvo" element through an IXmlWriter. Write is the
 * entry point: it stores the writer in writer_, which every other method uses, finds the root
 * submodel and writes the document-level parts. It then calls WriteContents, which recurses
 * through WriteSubmodel. Each submodel emits its child submodels first, then its nodes, then its
 * text boxes. Attributes are always added before the element or scope that carries them, so the
 * order of calls inside each method decides where every attribute lands.
 */
#include "formats/xml/xmlNarvoSaver.h"

#include "dbn/dbnImpl.h"
#include "defs/discDef.h"
#include "formats/xml/xmlNarvoFormat.h"
#include "formats/xml/xmlNetworkSaver.h"
#include "formats/xml/xmlWriter.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

constexpr const char* kApplication = "VELOM 2.4.0";
constexpr const char* kFontName = "MS Sans Serif";

// Maps null to an empty string, so every attribute and name element gets a value even when the
// network has none.
const char* Text(const char* text) { return text == nullptr ? "" : text; }
// True only for a non-null, non-empty string; used to leave out optional text elements rather than
// write them empty.
bool HasText(const char* text) { return text != nullptr && *text != '\0'; }

// Writes one empty "link" element per documentation entry, with its title and path as attributes.
// A null list writes nothing, because the null test is part of the loop condition.
void WriteLinks(IXmlWriter& writer, const ZUN_documentation* links) {
    for (int i = 0; links != nullptr && i < links->GetCount(); ++i) {
        writer.AddAttribute("title", Text(links->GetTitle(i)));
        writer.AddAttribute("path", Text(links->GetPath(i)));
        writer.WriteElement("link", nullptr, false);
    }
}

}  // namespace

// Always gives the same fixed text, whatever network is being saved.
void XmlNarvoSaver::GetComment(std::string& out) {
    out = "This network was written by VELOM 2.4.0";
}

// The rectangle is passed as centre and size, and NarvoRectangleText turns those four numbers into
// the element's text.
void XmlNarvoSaver::WriteRectangle(const char* element, int centerX, int centerY, int width, int height) {
    writer_->WriteElement(element, NarvoRectangleText(centerX, centerY, width, height).c_str(), false);
}

void XmlNarvoSaver::Write(IXmlWriter& writer) {
    // The private writers all go through writer_, so they only work after this assignment, that
    // is, from within Write.
    writer_ = &writer;
    const ZUN_submodelTable& submodels = network_.Submodels();
    // Reset on every call, so a network with no root submodel leaves root_ at -1 and its contents
    // are skipped at the end.
    root_ = -1;
    for (int s = submodels.GetFirstSubmodel(); s >= 0; s = submodels.GetNextSubmodel(s))
        if (s == ZUN_ROOT_SUBMODEL) root_ = s;
    // These three attributes are added before the scope opens, so they land on the "narvo" element
    // itself.
    writer.AddAttribute("version", "1.0");
    writer.AddAttribute("app", kApplication);
    writer.AddAttribute("name", Text(network_.Header().GetName()));
    const XmlElementScope narvo(writer, "narvo");
    // The plate of a dynamic network, when some node is a plate node.
    for (int h = network_.GetFirstNode(); h >= 0; h = network_.GetNextNode(h)) {
        // The plate layout belongs to the network, not to a node, so the first plate node triggers
        // it. The break then keeps the plate from being written once per plate node.
        if (network_.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) continue;
        const ZUN_plateLayout& plate = network_.GetTemporalStructure().GetPlateLayout();
        // The widths are added before WriteRectangle, so they become attributes of the "plate"
        // element.
        writer.AddIntAttribute("leftwidth", plate.leftWidth);
        writer.AddIntAttribute("rightwidth", plate.rightWidth);
        WriteRectangle("plate", plate.x, plate.y, plate.width, plate.height);
        break;
    }
    const char* comment = network_.Header().GetComment();
    if (HasText(comment)) writer.WriteElement("comment", comment, true);
    // With no root submodel, no submodel, node or text box is written; only the header parts above
    // are.
    if (root_ >= 0) WriteContents(root_);
}

// Writes child submodels first, each fully nested through WriteSubmodel, then the submodel's own
// nodes, then its screen comments as text boxes. The recursion depth equals the submodel nesting
// depth.
void XmlNarvoSaver::WriteContents(int submodel) {
    const ZUN_submodelTable& submodels = network_.Submodels();
    ZUN_intArray children, nodes;
    submodels.GetIncludedSubmodels(submodel, children);
    submodels.GetIncludedNodes(submodel, nodes);
    for (int i = 0; i < children.GetSize(); ++i) WriteSubmodel(children[i]);
    for (int i = 0; i < nodes.GetSize(); ++i) WriteNode(nodes[i]);
    for (const ZUN_screenComment& box : submodels.GetSubmodel(submodel)->ScreenComments()) {
        // A "textbox" scope wraps each comment, so its caption, font and position nest inside it.
        const XmlElementScope scope(*writer_, "textbox");
        writer_->WriteElement("caption", box.text.c_str(), true);
        // The text box colour and font are fixed values, not taken from the box. Only its caption
        // and rectangle come from the network.
        writer_->AddAttribute("color", "000000");
        writer_->AddAttribute("name", kFontName);
        writer_->AddIntAttribute("size", 10);
        writer_->AddAttribute("bold", "true");
        writer_->WriteElement("font", nullptr, false);
        WriteRectangle("position", box.centerX, box.centerY, box.width, box.height);
    }
}

// Shared by submodels and nodes. It writes the name, then the interior and outline colours, a
// font, the position and, when present, the comment.
void XmlNarvoSaver::WriteAppearance(const ZUN_header& header, const ZUN_visualAttributes& screen) {
    writer_->WriteElement("name", Text(header.GetName()), false);
    writer_->AddAttribute("color", NarvoColorText(screen.color).c_str());
    writer_->WriteElement("interior", nullptr, false);
    writer_->AddAttribute("color", NarvoColorText(screen.borderColor).c_str());
    // The width is written only for a thickness of 2 or more. A thickness of 1 gives an outline
    // with a colour alone; 3 gives width="3".
    if (screen.borderThickness >= 2) writer_->AddIntAttribute("width", screen.borderThickness);
    writer_->WriteElement("outline", nullptr, false);
    writer_->AddAttribute("color", NarvoColorText(screen.fontColor).c_str());
    writer_->AddAttribute("name", kFontName);
    writer_->AddIntAttribute("size", 8);
    writer_->WriteElement("font", nullptr, false);
    WriteRectangle("position", screen.centerX, screen.centerY, screen.width, screen.height);
    if (HasText(header.GetComment())) writer_->WriteElement("comment", header.GetComment(), true);
}

void XmlNarvoSaver::WriteSubmodel(int submodel) {
    // The id is added before the scope opens, so it becomes an attribute of the "submodel"
    // element.
    const ZUN_submodel& record = *network_.Submodels().GetSubmodel(submodel);
    writer_->AddAttribute("id", Text(record.Header().GetId()));
    const XmlElementScope scope(*writer_, "submodel");
    WriteAppearance(record.Header(), record.ScreenAttributes());
    const ZUN_screenRect& window = record.Window();
    // The submodel's window rectangle is written in addition to its icon position from
    // WriteAppearance. Its contents follow inside the same element.
    WriteRectangle("window", window.centerX, window.centerY, window.width, window.height);
    WriteContents(submodel);
}

void XmlNarvoSaver::WriteNode(int handle) {
    ZUN_node& node = *network_.GetNode(handle);
    writer_->AddAttribute("id", node.GetId());
    const XmlElementScope scope(*writer_, "node");
    const ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    WriteAppearance(node.Header(), screen);
    // Sizes count only when both are set. A set width with an unset height leaves sized false.
    const bool sized = screen.barChartWidth != ZUN_UNSET_ATTRIBUTE && screen.barChartHeight != ZUN_UNSET_ATTRIBUTE;
    // A bar chart element is written when the chart is shown or fully sized. Shown but unsized
    // gives active="true" with no sizes; sized but hidden gives sizes with no "active".
    if (screen.barChartShown != 0 || sized) {
        if (screen.barChartShown != 0) writer_->AddAttribute("active", "true");
        if (sized) {
            writer_->AddIntAttribute("width", screen.barChartWidth);
            writer_->AddIntAttribute("height", screen.barChartHeight);
        }
        writer_->WriteElement("barchart", nullptr, false);
    }
    const ZUN_nodeDef& definition = *node.GetDefinition();
    const int outcomes = definition.GetNumberOfOutcomes();
    // States are written only for definitions with two or more outcomes; other nodes skip straight
    // to the question and links.
    if (outcomes >= 2) {
        const auto& discrete = static_cast<const ZUN_discDef&>(definition);
        ZUN_idArray repaired;
        // repaired is local storage handed to XmlOutcomeIdsToWrite, and ids is read only within
        // this loop, while repaired is still alive.
        const ZUN_idArray* ids = XmlOutcomeIdsToWrite(node, nullptr, repaired);
        for (int i = 0; i < outcomes; ++i) {
            const char *fix = discrete.GetOutcomeFix(i), *description = discrete.GetOutcomeDescription(i);
            const ZUN_documentation* links = discrete.GetOutcomeDocumentation(i);
            const bool linked = links != nullptr && links->GetCount() > 0;
            // An outcome without a fix, description or any link gets no "state" element at all.
            if (!HasText(fix) && !HasText(description) && !linked) continue;
            // By the id its state was written with; an empty one by the outcome's index.
            const char* id = ids->GetString(i);
            // An empty id falls back to the outcome's index, so outcome 2 is written as id="2".
            // The temporary string lives until the end of this full expression, which covers the
            // AddAttribute call.
            writer_->AddAttribute("id", id != nullptr && *id != '\0' ? id : std::to_string(i).c_str());
            const XmlElementScope state(*writer_, "state");
            if (HasText(fix)) writer_->WriteElement("fix", fix, true);
            if (HasText(description)) writer_->WriteElement("comment", description, true);
            WriteLinks(*writer_, links);
        }
    }
    // The question and then the node's own documentation links come last, after the states.
    if (HasText(node.GetQuestion())) writer_->WriteElement("question", node.GetQuestion(), true);
    WriteLinks(*writer_, &node.Header().Documentation());
}
