/*
 * Builds the binding tree of the narvo element in the constructor, one XmlDelegator per element,
 * and turns the element events into changes to the network. Node, submodel and text box elements
 * push a GraphObj at their start. Child elements fill in the innermost one, and PopAndApply writes
 * it out at the element's end. submodels_ tracks submodel nesting, so nodes and text boxes land in
 * the innermost submodel. integers_ buffers rectangle items between a rectangle element's start
 * and end, and outcome_ with stateLinks_ carries one state's outcome to its children.
 */
#include "formats/xml/xmlNarvoLoader.h"

#include <algorithm>
#include <string>

#include "dbn/dbnImpl.h"
#include "defs/discDef.h"
#include "formats/text/writtenOutcomeIds.h"
#include "formats/xml/xmlNarvoFormat.h"
#include "formats/xml/xmlNumbers.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace {

// kOnce is kOptional, with neither the required nor the repeatable bit, so the child may appear at
// most once; kAny has only the repeatable bit, so it may appear any number of times, none
// included.
constexpr unsigned kOnce = XmlBinding::kOptional, kRequired = XmlBinding::kRequired, kAny = XmlBinding::kRepeatable;

// Interior becomes the fill colour and outline becomes the border.
void ApplyScreen(const XmlNarvoLoader::GraphObj& object, ZUN_visualAttributes& screen) {
    screen.centerX = object.centerX;
    screen.centerY = object.centerY;
    screen.width = object.width;
    screen.height = object.height;
    screen.color = object.interior;
    screen.fontColor = object.fontColor;
    screen.borderColor = object.outlineColor;
    screen.borderThickness = object.outlineWidth;
}

// The submodel argument is unused: the handle taken at the submodel's start names the record.
struct SubmodelObject : XmlNarvoLoader::GraphObj {
    explicit SubmodelObject(int h) : handle(h) {}
    void Apply(ZUN_network& network, int) override {
        ZUN_submodel* record = network.Submodels().GetSubmodel(handle);
        if (record == nullptr) return;
        ApplyScreen(*this, record->ScreenAttributes());
        record->Header().SetName(name.c_str());
        record->Header().SetComment(comment.c_str());
    }
    int handle;
};

// A node's layout plus its bar chart; a node that is gone by the time it is applied is skipped.
struct NodeObject : XmlNarvoLoader::GraphObj {
    explicit NodeObject(int h) : handle(h) {}
    void Apply(ZUN_network& network, int) override {
        ZUN_node* node = network.GetNode(handle);
        if (node == nullptr) return;
        ZUN_visualAttributes& screen = node->Header().ScreenAttributes();
        ApplyScreen(*this, screen);
        screen.barChartShown = barChart ? 1 : 0;
        screen.barChartWidth = barChartWidth;
        screen.barChartHeight = barChartHeight;
        node->Header().SetName(name.c_str());
        node->Header().SetComment(comment.c_str());
    }
    int handle;
    bool barChart = false;
    int barChartWidth = ZUN_UNSET_ATTRIBUTE, barChartHeight = ZUN_UNSET_ATTRIBUTE;
};

// Its colours, font and comment are not kept.
struct TextBoxObject : XmlNarvoLoader::GraphObj {
    // The caption becomes a screen comment of the submodel that enclosed the text box, placed by
    // its position.
    void Apply(ZUN_network& network, int submodel) override {
        ZUN_submodel* record = network.Submodels().GetSubmodel(submodel);
        if (record == nullptr) return;
        ZUN_screenComment box;
        box.text = name;
        box.centerX = centerX;
        box.centerY = centerY;
        box.width = width;
        box.height = height;
        record->ScreenComments().push_back(box);
    }
};

}  // namespace

// Each delegator stays in bindings_, so every binding and its handler live as long as the loader;
// the returned pointer is not owned by the caller.
XmlBinding* XmlNarvoLoader::Make(const char* name, Step start, Step end, Step item, unsigned flags) {
    bindings_.push_back(std::make_unique<XmlDelegator<XmlNarvoLoader>>(reader_, this, name, flags, start, end, item));
    return bindings_.back()->Binding();
}

XmlNarvoLoader::XmlNarvoLoader(IXmlReader& reader, ZUN_network& network, const XmlNodeIdMap& nodeIds)
    : network_(network), nodeIds_(nodeIds), reader_(reader) {
    using L = XmlNarvoLoader;
    // Seeds the submodel stack with the root, so nodes and text boxes outside any submodel element
    // go to the root and top-level submodels nest under it.
    if (network.Submodels().GetSubmodel(ZUN_ROOT_SUBMODEL) != nullptr) submodels_.push_back(ZUN_ROOT_SUBMODEL);
    // Flags 0 here, with kInherit the default of every other binding, turn unknown attributes and
    // children under narvo into warnings whose subtrees are skipped, not errors.
    narvo_ = Make("narvo", &L::OnNarvoStart, nullptr, nullptr, 0);
    narvo_->AddAttribute("version", true);
    narvo_->AddAttribute("name", true);
    for (const char* attribute : {"app", "faultnameformat", "arccolor", "costarccolor", "arcwidth", "costarcwidth",
                                  "nodebarchartfontsize"})
        narvo_->AddAttribute(attribute, false);
    // Plate items go into the same integers_ buffer as position and window items, which is why
    // OnPlateStart clears it.
    XmlBinding* plate = Make("plate", &L::OnPlateStart, &L::OnPlateEnd, &L::OnRectangleItem);
    plate->AddAttribute("leftwidth", true);
    plate->AddAttribute("rightwidth", true);
    // Three separate comment bindings exist, and the parent decides which one is used: the text
    // goes to the network header, the open object or the current outcome.
    XmlBinding* networkComment = Make("comment", nullptr, &L::OnNetworkComment);
    XmlBinding* submodel = Make("submodel", &L::OnSubmodelStart, &L::OnSubmodelEnd);
    submodel->AddAttribute("id", true);
    XmlBinding* node = Make("node", &L::OnNodeStart, &L::OnNodeEnd);
    node->AddAttribute("id", true);
    node->AddAttribute("faultnameformat", false);
    XmlBinding* textbox = Make("textbox", &L::OnTextBoxStart, &L::OnTextBoxEnd);
    XmlBinding* comment = Make("comment", nullptr, &L::OnComment);
    XmlBinding* name = Make("name", nullptr, &L::OnName);
    // Both name and caption set the open object's name; for a text box that name becomes the box's
    // text.
    XmlBinding* caption = Make("caption", nullptr, &L::OnName);
    XmlBinding* interior = Make("interior", &L::OnInterior);
    interior->AddAttribute("color", true);
    XmlBinding* outline = Make("outline", &L::OnOutline);
    outline->AddAttribute("color", true);
    outline->AddAttribute("width", false);
    XmlBinding* font = Make("font", &L::OnFont);
    // A second font binding, because only the text box font accepts align; both keep only the
    // colour.
    XmlBinding* textFont = Make("font", &L::OnFont);
    for (XmlBinding* f : {font, textFont}) {
        f->AddAttribute("color", true);
        for (const char* attribute : {"name", "size", "bold", "italic"}) f->AddAttribute(attribute, false);
    }
    textFont->AddAttribute("align", false);
    // Position and window share the rectangle start and item steps and differ only in where the
    // end step writes the corners.
    XmlBinding* position = Make("position", &L::OnRectangleStart, &L::OnPositionEnd, &L::OnRectangleItem);
    XmlBinding* window = Make("window", &L::OnRectangleStart, &L::OnWindowEnd, &L::OnRectangleItem);
    XmlBinding* barchart = Make("barchart", &L::OnBarChart);
    for (const char* attribute : {"active", "width", "height"}) barchart->AddAttribute(attribute, false);
    XmlBinding* state = Make("state", &L::OnStateStart, &L::OnStateEnd);
    state->AddAttribute("id", true);
    state->AddAttribute("faultname", false);
    XmlBinding* fix = Make("fix", nullptr, &L::OnFix);
    XmlBinding* stateComment = Make("comment", nullptr, &L::OnStateComment);
    // Two link bindings, so links inside a state go to that outcome's list and links directly in a
    // node go to the node's list.
    XmlBinding* stateLink = Make("link", &L::OnStateLink);
    XmlBinding* nodeLink = Make("link", &L::OnNodeLink);
    for (XmlBinding* link : {stateLink, nodeLink}) {
        link->AddAttribute("title", true);
        link->AddAttribute("path", true);
    }
    XmlBinding* question = Make("question", nullptr, &L::OnQuestion);
    // Declared with no steps, so these elements and their row and col attributes are accepted, but
    // nothing is kept from them.
    XmlBinding* defcomment = Make("defcomment");
    XmlBinding* costcomment = Make("costcomment");
    for (XmlBinding* c : {defcomment, costcomment}) {
        c->AddAttribute("row", true);
        c->AddAttribute("col", true);
    }

    narvo_->AddChild(plate, kOnce);
    narvo_->AddChild(networkComment, kOnce);
    // The submodel binding is its own child, so submodels nest to any depth, each holding nodes
    // and text boxes.
    for (XmlBinding* holder : {narvo_, submodel}) {
        holder->AddChild(submodel, kAny);
        holder->AddChild(node, kAny);
        holder->AddChild(textbox, kAny);
    }
    // These are recognised, so they raise no unknown-element warning, but they have no steps.
    narvo_->AddChild(Make("arccomment"), kAny);
    narvo_->AddChild(Make("arcformat"), kAny);
    narvo_->AddChild(Make("diagautoformat"), kOnce);
    narvo_->AddChild(Make("qualcolors"), kOnce);
    // Each node and each submodel needs one name, interior, outline, font and position.
    for (XmlBinding* drawn : {submodel, node}) {
        drawn->AddChild(name, kRequired);
        drawn->AddChild(interior, kRequired);
        drawn->AddChild(outline, kRequired);
        drawn->AddChild(font, kRequired);
        drawn->AddChild(position, kRequired);
        drawn->AddChild(comment, kOnce);
    }
    submodel->AddChild(window, kOnce);
    node->AddChild(barchart, kOnce);
    node->AddChild(state, kAny);
    node->AddChild(question, kOnce);
    node->AddChild(nodeLink, kAny);
    node->AddChild(defcomment, kAny);
    node->AddChild(costcomment, kAny);
    state->AddChild(fix, kOnce);
    state->AddChild(stateComment, kOnce);
    state->AddChild(stateLink, kAny);
    textbox->AddChild(caption, kRequired);
    textbox->AddChild(textFont, kRequired);
    // The text box shares the position binding, so its rectangle also lands in the innermost
    // GraphObj.
    textbox->AddChild(position, kRequired);
    textbox->AddChild(comment, kOnce);
}

XmlNarvoLoader::~XmlNarvoLoader() = default;

std::string XmlNarvoLoader::Text(IXmlReader& reader) {
    std::string text, out;
    reader.GetUnescapedText(text);
    out.reserve(text.size());
    for (const char c : text) {
        // A carriage return goes before each line feed, e.g. "a\nb" becomes "a\r\nb"; the reserve
        // covers only the text without line feeds.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool XmlNarvoLoader::ReadColor(IXmlReader& reader, int& color) {
    std::string text;
    // color changes only on a successful parse; otherwise the error is reported and the old colour
    // stays.
    reader.GetAttribute("color", text);
    if (ParseNarvoColor(text.c_str(), color)) return true;
    reader.ReportError("Color value 'rrggbb' expected");
    return false;
}

void XmlNarvoLoader::PopAndApply() {
    if (objects_.empty()) return;
    // The innermost submodel is passed, which a text box uses as its destination; -1 when the
    // stack is empty.
    objects_.back()->Apply(network_, submodels_.empty() ? -1 : submodels_.back());
    objects_.pop_back();
}

void XmlNarvoLoader::OnNarvoStart(IXmlReader& reader) {
    std::string version, name;
    reader.GetAttribute("version", version);
    // When CheckXmlVersion refuses the version, the name is not read.
    if (!CheckXmlVersion(reader, version, "1.0")) return;
    reader.GetAttribute("name", name);
    // An empty name keeps the network's current one.
    if (!name.empty()) network_.Header().SetName(name.c_str());
}

// Only narvo's own comment child reaches this, and it replaces the network header's comment.
void XmlNarvoLoader::OnNetworkComment(IXmlReader& reader) { network_.Header().SetComment(Text(reader).c_str()); }

// A submodel id the table refuses (one another submodel has) fails the read,
// so nothing is ever applied to a missing record.
void XmlNarvoLoader::OnSubmodelStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    // With the stack empty, the new submodel is still created under the root id.
    const int parent = submodels_.empty() ? ZUN_ROOT_SUBMODEL : submodels_.back();
    const int handle = network_.Submodels().CreateSubmodel(parent, id.c_str());
    // CreateSubmodel signals refusal with a negative handle, and nothing is pushed then.
    if (handle < 0) return reader.ReportError(("Can't create submodel '" + id + "'").c_str());
    // Pushed on both stacks so nested elements see this submodel as innermost and its end step can
    // pop both.
    submodels_.push_back(handle);
    objects_.push_back(std::make_unique<SubmodelObject>(handle));
}

void XmlNarvoLoader::OnSubmodelEnd(IXmlReader&) {
    PopAndApply();
    // PopAndApply runs while this submodel is still on the stack; the guard keeps an empty stack
    // from being popped.
    if (!submodels_.empty()) submodels_.pop_back();
}

void XmlNarvoLoader::OnNodeStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    // Ids are looked up in the network reader's map, so an id not yet read from the nodes is
    // reported as missing.
    const auto found = nodeIds_.find(id);
    if (found == nodeIds_.end() || network_.GetNode(found->second) == nullptr)
        return reader.ReportError(("Node '" + id + "' doesn't exist in VELOM network").c_str());
    // The node moves into the innermost open submodel.
    if (!submodels_.empty()) network_.GetNode(found->second)->SetSubmodel(submodels_.back());
    objects_.push_back(std::make_unique<NodeObject>(found->second));
    // Node links gather across the node's children and are written at its end.
    nodeLinks_.clear();
}

void XmlNarvoLoader::OnNodeEnd(IXmlReader&) {
    if (objects_.empty()) return;
    // The back object is this node's: a node holds no node, submodel or text box, so every object
    // pushed inside it has already been popped.
    ZUN_node* node = network_.GetNode(static_cast<NodeObject&>(*objects_.back()).handle);
    // Links are added before PopAndApply, which removes the object that holds the handle.
    for (const auto& [title, path] : nodeLinks_) node->Header().Documentation().Add(title.c_str(), path.c_str());
    PopAndApply();
}

// Text boxes have no handle; their submodel comes from the stack when the box is applied.
void XmlNarvoLoader::OnTextBoxStart(IXmlReader&) { objects_.push_back(std::make_unique<TextBoxObject>()); }
void XmlNarvoLoader::OnTextBoxEnd(IXmlReader&) { PopAndApply(); }

void XmlNarvoLoader::OnComment(IXmlReader& reader) {
    if (!objects_.empty()) objects_.back()->comment = Text(reader);
}

void XmlNarvoLoader::OnName(IXmlReader& reader) {
    if (!objects_.empty()) objects_.back()->name = Text(reader);
}

void XmlNarvoLoader::OnInterior(IXmlReader& reader) {
    if (!objects_.empty()) ReadColor(reader, objects_.back()->interior);
}

void XmlNarvoLoader::OnOutline(IXmlReader& reader) {
    if (objects_.empty()) return;
    GraphObj& object = *objects_.back();
    // When GetIntAttribute refuses the width, the colour is not read; without the attribute the
    // width stays at its current value (1 from GraphObj).
    if (!reader.GetIntAttribute("width", object.outlineWidth, object.outlineWidth)) return;
    // Zero and negative widths are errors.
    if (object.outlineWidth < 1) return reader.ReportError("Invalid width attribute");
    ReadColor(reader, object.outlineColor);
}

void XmlNarvoLoader::OnFont(IXmlReader& reader) {
    if (!objects_.empty()) ReadColor(reader, objects_.back()->fontColor);
}

// Drops the items of the previous rectangle before a position or window is read.
void XmlNarvoLoader::OnRectangleStart(IXmlReader&) { integers_.clear(); }

void XmlNarvoLoader::OnRectangleItem(IXmlReader& reader) {
    int value = 0;
    // The item's index is the count read so far; an item that ReadIntListItem refuses adds
    // nothing.
    if (!ReadIntListItem(reader, integers_.size(), value)) return;
    // A fifth item is an error, and only four are ever kept.
    if (integers_.size() == 4) return reader.ReportError("Exactly 4 integers expected");
    integers_.push_back(value);
}

bool XmlNarvoLoader::HaveRectangle(IXmlReader& reader) {
    // Fewer than four items, e.g. "10 20 30", are reported here at the element's end.
    if (integers_.size() != 4) {
        reader.ReportError("Error while reading object position");
        return false;
    }
    // Corners such as -2000000000 0 2000000000 10 are refused, since their width would not fit an
    // int.
    const std::string refusal = NarvoRectangleSizeRefusal(integers_.data());
    if (refusal.empty()) return true;
    reader.ReportError(refusal.c_str());
    return false;
}

void XmlNarvoLoader::OnPositionEnd(IXmlReader& reader) {
    // The rectangle is checked before the stack, so a bad one is reported even with no open
    // object.
    if (!HaveRectangle(reader) || objects_.empty()) return;
    GraphObj& object = *objects_.back();
    NarvoRectangleFromCorners(integers_.data(), object.centerX, object.centerY, object.width, object.height);
}

void XmlNarvoLoader::OnWindowEnd(IXmlReader& reader) {
    // window is only a child of submodel, so the back of the stack is the submodel pushed at its
    // start.
    if (!HaveRectangle(reader) || submodels_.empty()) return;
    ZUN_submodel* record = network_.Submodels().GetSubmodel(submodels_.back());
    if (record == nullptr) return;
    ZUN_screenRect& window = record->Window();
    NarvoRectangleFromCorners(integers_.data(), window.centerX, window.centerY, window.width, window.height);
}

void XmlNarvoLoader::OnPlateStart(IXmlReader& reader) {
    integers_.clear();
    // Both widths default to 0, and a refused leftwidth skips rightwidth.
    if (!reader.GetIntAttribute("leftwidth", plateLeft_, 0)) return;
    reader.GetIntAttribute("rightwidth", plateRight_, 0);
}

// The plate layout belongs to the temporal structure; a network without one
// ignores the element.
void XmlNarvoLoader::OnPlateEnd(IXmlReader& reader) {
    if (!HaveRectangle(reader)) return;
    ZUN_dbnImpl* temporal = ZUN_FindDbnImpl(network_);
    if (temporal == nullptr) return;
    ZUN_plateLayout plate;
    // Same halving as a position; e.g. 0 0 100 50 gives x 50, y 25, width 100 and height 50.
    NarvoRectangleFromCorners(integers_.data(), plate.x, plate.y, plate.width, plate.height);
    plate.leftWidth = plateLeft_;
    plate.rightWidth = plateRight_;
    temporal->SetPlateLayout(plate);
}

void XmlNarvoLoader::OnBarChart(IXmlReader& reader) {
    if (objects_.empty()) return;
    // barchart is only a child of node, so the back object is a NodeObject.
    auto& node = static_cast<NodeObject&>(*objects_.back());
    // Attributes are read in the order active, width, height; the first refused one ends the step,
    // and the rest keep their earlier values.
    if (!reader.GetBoolAttribute("active", node.barChart, false)) return;
    if (!reader.GetIntAttribute("width", node.barChartWidth, ZUN_UNSET_ATTRIBUTE)) return;
    reader.GetIntAttribute("height", node.barChartHeight, ZUN_UNSET_ATTRIBUTE);
}

ZUN_discDef* XmlNarvoLoader::OpenStateDefinition() {
    // outcome_ is -1 after a failed state start, so a bad state's children and its end step do
    // nothing.
    if (objects_.empty() || outcome_ < 0) return nullptr;
    ZUN_node* node = network_.GetNode(static_cast<NodeObject&>(*objects_.back()).handle);
    return node == nullptr ? nullptr : static_cast<ZUN_discDef*>(node->GetDefinition());
}

void XmlNarvoLoader::OnStateStart(IXmlReader& reader) {
    std::string id;
    reader.GetAttribute("id", id);
    // Reset before any check, so a failed state keeps no outcome or links from the previous state.
    outcome_ = -1;
    stateLinks_.clear();
    if (objects_.empty()) return;
    const ZUN_nodeDef& definition = *network_.GetNode(static_cast<NodeObject&>(*objects_.back()).handle)->GetDefinition();
    // A node with no outcomes cannot carry state info.
    if (definition.GetNumberOfOutcomes() < 1)
        return reader.ReportError(("unexpected state info : '" + id + "'").c_str());
    outcome_ = definition.GetOutcomeIds()->FindString(id.c_str());
    // The outcomes of a node that has no outcome ids are named by their
    // index; a node with ids is named by them alone.
    const bool digits = !id.empty() && id.size() < 10 && std::all_of(id.begin(), id.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // E.g. a node with three outcomes and no ids accepts "2" as outcome 2 and reports "3".
    if (outcome_ < 0 && digits && HasOnlyEmptyOutcomeIds(definition)) {
        // Under ten digits keeps std::stoi within int: the largest such id, 999999999, is below
        // INT_MAX.
        const int index = std::stoi(id);
        if (index < definition.GetNumberOfOutcomes()) outcome_ = index;
    }
    if (outcome_ < 0) reader.ReportError(("Invalid state id: '" + id + "'").c_str());
}

void XmlNarvoLoader::OnStateEnd(IXmlReader&) {
    ZUN_discDef* definition = OpenStateDefinition();
    if (definition == nullptr) return;
    ZUN_documentation links;
    for (const auto& [title, path] : stateLinks_) links.Add(title.c_str(), path.c_str());
    // Set even when no links were read, which gives the outcome an empty link list.
    definition->SetOutcomeDocumentation(outcome_, &links);
}

void XmlNarvoLoader::OnFix(IXmlReader& reader) {
    // Fix and comment texts get the same CR LF conversion as names.
    if (ZUN_discDef* definition = OpenStateDefinition()) definition->SetOutcomeFix(outcome_, Text(reader).c_str());
}

void XmlNarvoLoader::OnStateComment(IXmlReader& reader) {
    if (ZUN_discDef* definition = OpenStateDefinition())
        definition->SetOutcomeDescription(outcome_, Text(reader).c_str());
}

void XmlNarvoLoader::OnStateLink(IXmlReader& reader) {
    std::string title, path;
    reader.GetAttribute("title", title);
    reader.GetAttribute("path", path);
    // Collected even for an invalid state; OnStateEnd then drops them.
    stateLinks_.emplace_back(title, path);
}

void XmlNarvoLoader::OnNodeLink(IXmlReader& reader) {
    std::string title, path;
    reader.GetAttribute("title", title);
    reader.GetAttribute("path", path);
    // Kept until OnNodeEnd, which adds them to the node's documentation.
    nodeLinks_.emplace_back(title, path);
}

void XmlNarvoLoader::OnQuestion(IXmlReader& reader) {
    if (objects_.empty()) return;
    ZUN_node* node = network_.GetNode(static_cast<NodeObject&>(*objects_.back()).handle);
    // The question text, with CR LF line breaks, replaces the node's question.
    if (node != nullptr) node->SetQuestion(Text(reader).c_str());
}
