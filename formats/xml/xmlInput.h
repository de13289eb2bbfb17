// The byte sources the XML reader parses: a text in memory or an open file.
#pragma once

#include <cstdio>

class IXmlInputStream {
public:
    // Copies up to size bytes into buffer; fewer than size only at the end.
    virtual int Read(char* buffer, int size) = 0;

protected:
    ~IXmlInputStream() = default;
};

// Delivers the bytes [begin, end) of a text the caller keeps alive.
class XmlInputStringStream : public IXmlInputStream {
public:
    XmlInputStringStream(const char* begin, const char* end) : current_(begin), end_(end) {}
    int Read(char* buffer, int size) override;

private:
    const char* current_;
    const char* end_;
};

// Reads a file the caller opened and closes.
class XmlInputFileStream : public IXmlInputStream {
public:
    explicit XmlInputFileStream(std::FILE* file) : file_(file) {}
    int Read(char* buffer, int size) override;

private:
    std::FILE* file_;
};
