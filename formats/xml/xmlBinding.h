// The grammar of an XML document as a tree of element bindings: each binding
// names one element, its declared attributes, its allowed children with how
// often each may occur, and the handler that receives the element's events.
// XmlHandler<T> binds the events to member functions of a loader T.
#pragma once

#include <string>
#include <utility>
#include <vector>

class IXmlReader;

// Receives the events of one declared element.
class IXmlHandler {
public:
    virtual void OnStart(IXmlReader& reader) = 0;
    virtual void OnEnd(IXmlReader& reader) = 0;
    // One call per whitespace-separated item of the element's text.
    virtual void OnText(IXmlReader& reader) = 0;
    // False: the element's text is collected whole instead of item by item.
    virtual bool HasTextHandler() const = 0;

protected:
    ~IXmlHandler() = default;
};

class IXmlBinding {
public:
    virtual void AddChild(class XmlBinding* child, unsigned occurrence) = 0;
    virtual void AddAttribute(const char* name, bool required) = 0;
    virtual void Release() = 0;
    virtual ~IXmlBinding() = default;
};

class XmlBinding : public IXmlBinding {
public:
    // Occurrence bits of a child.
    static constexpr unsigned kOptional = 0;
    static constexpr unsigned kRequired = 1;
    static constexpr unsigned kRepeatable = 2;
    static constexpr unsigned kOneOrMore = 3;
    // Strictness flags: unknown attributes / unknown children are errors
    // (clear: warnings, and an unknown child's subtree is skipped).
    static constexpr unsigned kStrictAttributes = 1;
    static constexpr unsigned kStrictChildren = 2;
    static constexpr unsigned kStrict = 3;
    // The element takes its parent's strictness (the root takes kStrict).
    static constexpr unsigned kInherit = 4;

    // handler is not owned and may be null (events then go nowhere).
    XmlBinding(IXmlHandler* handler, const char* name, unsigned flags)
        : handler_(handler), name_(name), flags_(flags) {}
    XmlBinding(const XmlBinding&) = delete;
    XmlBinding& operator=(const XmlBinding&) = delete;

    // The child is not owned; it must outlive this binding's parses.
    void AddChild(XmlBinding* child, unsigned occurrence) override { children_.emplace_back(child, occurrence); }
    void AddAttribute(const char* name, bool required) override { attributes_.emplace_back(name, required); }
    // Deletes a binding made by XmlReader::CreateBinding.
    void Release() override { delete this; }
    ~XmlBinding() override = default;

    IXmlHandler* Handler() const { return handler_; }
    const std::string& Name() const { return name_; }
    unsigned Flags() const { return flags_; }
    const std::vector<std::pair<XmlBinding*, unsigned>>& Children() const { return children_; }
    const std::vector<std::pair<std::string, bool>>& Attributes() const { return attributes_; }

protected:
    void SetHandler(IXmlHandler* handler) { handler_ = handler; }

private:
    IXmlHandler* handler_;
    std::string name_;
    std::vector<std::pair<XmlBinding*, unsigned>> children_;
    std::vector<std::pair<std::string, bool>> attributes_;
    unsigned flags_;
};

// A binding whose events call member functions of the loader T (each may be null).
template <typename T>
class XmlHandler : public XmlBinding, public IXmlHandler {
public:
    using Member = void (T::*)(IXmlReader&);

    XmlHandler(T* loader, const char* name, unsigned flags, Member start, Member end = nullptr,
               Member text = nullptr)
        : XmlBinding(nullptr, name, flags), loader_(loader), start_(start), end_(end), text_(text) {
        SetHandler(this);
    }

    void OnStart(IXmlReader& reader) override { Call(start_, reader); }
    void OnEnd(IXmlReader& reader) override { Call(end_, reader); }
    void OnText(IXmlReader& reader) override { Call(text_, reader); }
    bool HasTextHandler() const override { return text_ != nullptr; }

private:
    void Call(Member member, IXmlReader& reader) {
        if (member != nullptr) (loader_->*member)(reader);
    }

    T* loader_;
    Member start_;
    Member end_;
    Member text_;
};
