// XmlNarvoLoader: reads the front end's "narvo" extension element back into
// a network: names, comments, submodels and the submodel of each node, screen
// attributes, bar charts, text boxes, question texts, per-outcome texts and
// documentation links. It changes no definition, arc or outcome list. Each
// node, submodel and text box takes effect when its element ends.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/xml/xmlNetLoader.h"

class ZUN_network;

class XmlNarvoLoader {
public:
    // nodeIds is the network reader's map, filled while the nodes are read.
    XmlNarvoLoader(ZUN_network& network, const XmlNodeIdMap& nodeIds);
    ~XmlNarvoLoader();
    XmlNarvoLoader(const XmlNarvoLoader&) = delete;
    XmlNarvoLoader& operator=(const XmlNarvoLoader&) = delete;

    // The binding of the "narvo" element, owned by the loader.
    XmlBinding* GetBinding() const { return narvo_; }

    // The layout read for one node, submodel or text box.
    struct GraphObj {
        virtual ~GraphObj() = default;
        virtual void Apply(ZUN_network&, int) {}
        int interior = 0x00F7F6E5, fontColor = 0, outlineColor = 0, outlineWidth = 1;
        int centerX = 0, centerY = 0, width = 0, height = 0;
        std::string name, comment;
    };

private:
    using Step = void (XmlNarvoLoader::*)(IXmlReader&);
    XmlBinding* Make(const char* name, Step start = nullptr, Step end = nullptr, Step item = nullptr,
                     unsigned flags = XmlBinding::kInherit);
    // The element's unescaped text with each line feed made CR LF.
    static std::string Text(IXmlReader& reader);
    bool ReadColor(IXmlReader& reader, int& color);
    void PopAndApply();

    void OnNarvoStart(IXmlReader& reader);
    void OnNetworkComment(IXmlReader& reader);
    void OnSubmodelStart(IXmlReader& reader);
    void OnSubmodelEnd(IXmlReader& reader);
    void OnNodeStart(IXmlReader& reader);
    void OnNodeEnd(IXmlReader& reader);
    void OnTextBoxStart(IXmlReader& reader);
    void OnTextBoxEnd(IXmlReader& reader);
    void OnComment(IXmlReader& reader);
    void OnName(IXmlReader& reader);
    void OnInterior(IXmlReader& reader);
    void OnOutline(IXmlReader& reader);
    void OnFont(IXmlReader& reader);
    void OnRectangleStart(IXmlReader& reader);
    void OnRectangleItem(IXmlReader& reader);
    void OnPositionEnd(IXmlReader& reader);
    void OnWindowEnd(IXmlReader& reader);
    void OnPlateStart(IXmlReader& reader);
    void OnPlateEnd(IXmlReader& reader);
    void OnBarChart(IXmlReader& reader);
    void OnStateStart(IXmlReader& reader);
    void OnStateEnd(IXmlReader& reader);
    void OnFix(IXmlReader& reader);
    void OnStateComment(IXmlReader& reader);
    void OnStateLink(IXmlReader& reader);
    void OnNodeLink(IXmlReader& reader);
    void OnQuestion(IXmlReader& reader);
    bool HaveRectangle(IXmlReader& reader);
    class ZUN_discDef* OpenStateDefinition();

    std::deque<int> submodels_;
    std::deque<std::unique_ptr<GraphObj>> objects_;
    std::vector<int> integers_;
    std::vector<std::pair<std::string, std::string>> nodeLinks_, stateLinks_;
    int outcome_ = -1;
    int plateLeft_ = 0, plateRight_ = 0;
    ZUN_network& network_;
    const XmlNodeIdMap& nodeIds_;
    std::vector<std::unique_ptr<XmlHandler<XmlNarvoLoader>>> bindings_;
    XmlBinding* narvo_ = nullptr;
};
