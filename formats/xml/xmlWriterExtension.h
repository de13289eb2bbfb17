// A writer of one extension subtree of the XML network format (the front
// end's layout, by default), and the values that choose it.
#pragma once

#include <string>

class IXmlWriter;

class IXmlWriterExtension {
public:
    virtual void Write(IXmlWriter& writer) = 0;
    // The text of the document's leading comment; empty for none.
    virtual void GetComment(std::string& out) = 0;
    virtual void Release() = 0;

protected:
    ~IXmlWriterExtension() = default;
};

// The extension argument of the XML network readers and writers: null is the
// default front-end extension, this value none, any other value the
// caller's extension.
inline void* const kNoXmlExtension = reinterpret_cast<void*>(~static_cast<unsigned long>(0));
