// XmlReader: runs expat over a document and turns its events into calls on a
// tree of element bindings. It checks the document against the declared
// grammar (root name, unknown, repeated and missing elements, unknown and
// missing attributes), gives typed access to the attributes of the element
// being started, collects element text (item by item for elements with a text
// handler, so long number lists are never held whole) and reports every
// problem with its position through an IXmlErrorHandler.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>

#include "formats/xml/xmlBinding.h"
#include "formats/xml/xmlErrorHandler.h"
#include "formats/xml/xmlInput.h"

class IXmlReader {
public:
    virtual bool ReadFile(const char* fileName, XmlBinding* root, IXmlErrorHandler* handler) = 0;
    virtual bool ReadString(const char* text, XmlBinding* root, IXmlErrorHandler* handler) = 0;
    virtual bool Parse(IXmlInputStream& input, XmlBinding* root, IXmlErrorHandler* handler) = 0;
    // Reports a semantic error at the current position and stops the parse.
    virtual void ReportError(const char* message) = 0;
    virtual void GetPosition(int& line, int& column) = 0;
    // The innermost open element's text (the current item for list elements).
    virtual const std::string& GetText() const = 0;
    // The same with the writer's control escapes undone.
    virtual void GetUnescapedText(std::string& out) const = 0;
    // Attributes of the element being started (valid in OnStart only).
    virtual void GetAttribute(const char* name, std::string& out) const = 0;
    virtual bool GetBoolAttribute(const char* name, bool& out, bool defaultValue) = 0;
    virtual bool GetIntAttribute(const char* name, int& out, int defaultValue) = 0;
    virtual bool GetDoubleAttribute(const char* name, double& out, double defaultValue) = 0;
    virtual std::unique_ptr<XmlBinding> CreateBinding(IXmlHandler* handler, const char* name, unsigned flags) = 0;
    virtual void Release() = 0;
    virtual ~IXmlReader() = default;
};

class XmlReader : public IXmlReader {
public:
    // Bytes handed to the parser per call. A call that brings no event (the
    // parser is inside one long tag, attribute or comment, which expat scans
    // again from its start on every call) doubles the next chunk, up to
    // kLargestChunk, so that a token of any length costs time linear in it;
    // the next event brings the chunk back to kChunkSize.
    static constexpr int kChunkSize = 4096;
    static constexpr int kLargestChunk = 1 << 30;
    // Elements open at once beyond which the document is refused (each open
    // element costs the parser and the reader a few hundred bytes, so a
    // document of nothing but nested tags would cost 36 times its length).
    static constexpr int kMaxDepth = 10000;

    XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;
    ~XmlReader() override;

    bool ReadFile(const char* fileName, XmlBinding* root, IXmlErrorHandler* handler) override;
    bool ReadString(const char* text, XmlBinding* root, IXmlErrorHandler* handler) override;
    bool Parse(IXmlInputStream& input, XmlBinding* root, IXmlErrorHandler* handler) override;
    void ReportError(const char* message) override;
    void GetPosition(int& line, int& column) override;
    const std::string& GetText() const override;
    void GetUnescapedText(std::string& out) const override;
    void GetAttribute(const char* name, std::string& out) const override;
    bool GetBoolAttribute(const char* name, bool& out, bool defaultValue) override;
    bool GetIntAttribute(const char* name, int& out, int defaultValue) override;
    bool GetDoubleAttribute(const char* name, double& out, double defaultValue) override;
    std::unique_ptr<XmlBinding> CreateBinding(IXmlHandler* handler, const char* name, unsigned flags) override;
    void Release() override { delete this; }
    // Whether the element being started carries the attribute (valid in
    // OnStart only), which GetAttribute's empty text does not tell.
    bool HasAttribute(const char* name) const { return FindAttribute(name) != nullptr; }

private:
    struct OpenElement {
        XmlBinding* binding = nullptr;  // null inside an ignored subtree
        std::set<std::string> seen;     // names of the children met so far
        std::string text;
        unsigned mode = 0;
    };
    struct ParserDeleter {
        void operator()(void* parser) const;
    };

    static void StartHandler(void* self, const char* name, const char** attributes);
    static void EndHandler(void* self, const char* name);
    static void TextHandler(void* self, const char* bytes, int length);
    void OnElementStart(const char* name, const char** attributes);
    void OnElementEnd();
    void OnCharacters(const char* bytes, int length);
    bool CheckAttributes(const XmlBinding& binding, const char* element, const char** attributes, unsigned mode);
    const char* FindAttribute(const char* name) const;
    void Push(XmlBinding* binding, unsigned mode);
    void Fail(const std::string& message) { ReportError(message.c_str()); }

    std::deque<std::unique_ptr<OpenElement>> stack_;
    XmlBinding* root_ = nullptr;
    const char** attributes_ = nullptr;
    std::unique_ptr<void, ParserDeleter> parser_;
    bool stopped_ = false;
    bool sawEvent_ = false;  // an element or text event came in the current chunk
    // The lines ended and the columns of the last line in the white space
    // passed over before the document.
    int skippedLines_ = 0;
    int skippedColumns_ = 0;
    IXmlErrorHandler* handler_ = nullptr;
    std::string empty_;
};
