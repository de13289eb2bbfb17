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

// What the network reader needs of an extension loader: the binding it hangs
// under its "extensions" element.
class IXmlNarvoLoader {
public:
    virtual XmlBinding* GetBinding() const = 0;
    virtual ~IXmlNarvoLoader() = default;
};

// The handler of one binding made by the reader: its events call member
// functions of the loader T, each of which may be null. The binding is
// released with the delegator.
template <typename T>
class XmlDelegator final : public IXmlHandler {
public:
    using Member = void (T::*)(IXmlReader&);

    XmlDelegator(IXmlReader& reader, T* loader, const char* name, unsigned flags, Member start, Member end,
                 Member text)
        : binding_(reader.CreateBinding(this, name, flags).release()),
          loader_(loader),
          start_(start),
          end_(end),
          text_(text) {}
    XmlDelegator(const XmlDelegator&) = delete;
    XmlDelegator& operator=(const XmlDelegator&) = delete;

    XmlBinding* Binding() const { return binding_.get(); }

    void OnStart(IXmlReader& reader) override { Call(start_, reader); }
    void OnEnd(IXmlReader& reader) override { Call(end_, reader); }
    void OnText(IXmlReader& reader) override { Call(text_, reader); }
    bool HasTextHandler() const override { return text_ != nullptr; }

private:
    struct Release {
        void operator()(XmlBinding* binding) const { binding->Release(); }
    };
    void Call(Member member, IXmlReader& reader) {
        if (member != nullptr) (loader_->*member)(reader);
    }

    std::unique_ptr<XmlBinding, Release> binding_;
    T* loader_;
    Member start_;
    Member end_;
    Member text_;
};

class XmlNarvoLoader : public IXmlNarvoLoader {
public:
    // The bindings are made by reader; nodeIds is the network reader's map,
    // filled while the nodes are read.
    XmlNarvoLoader(IXmlReader& reader, ZUN_network& network, const XmlNodeIdMap& nodeIds);
    ~XmlNarvoLoader() override;
    XmlNarvoLoader(const XmlNarvoLoader&) = delete;
    XmlNarvoLoader& operator=(const XmlNarvoLoader&) = delete;

    // The binding of the "narvo" element, owned by the loader.
    XmlBinding* GetBinding() const override { return narvo_; }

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
    // Whether four integers were read whose width and height are ints; reported when not.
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
    IXmlReader& reader_;
    std::vector<std::unique_ptr<XmlDelegator<XmlNarvoLoader>>> bindings_;
    XmlBinding* narvo_ = nullptr;
};
