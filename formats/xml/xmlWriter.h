// XmlWriter: a streaming writer of indented, escaped XML text into an
// exchangeable sink (a text in memory or a file). It keeps no element tree:
// attributes are queued until the next tag, and the caller names each element
// again when closing it (XmlElementScope keeps the pairs matched).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/text/fileReplacement.h"

class IXmlWriterOutput {
public:
    // True when the text was taken.
    virtual bool Write(const char* text) = 0;
    virtual bool WriteChar(int character) = 0;
    // Bytes [text, text + length); the default passes them one at a time.
    virtual bool WriteBytes(const char* text, size_t length);

protected:
    ~IXmlWriterOutput() = default;
};

// Appends to a caller's string.
class XmlWriterStringOutput : public IXmlWriterOutput {
public:
    explicit XmlWriterStringOutput(std::string* out) : out_(out) {}
    bool Write(const char* text) override;
    bool WriteChar(int character) override;
    bool WriteBytes(const char* text, size_t length) override;

private:
    std::string* out_;
};

// Writes a named file through a temporary file beside it, which Commit puts
// in place of the target once every byte is written (ZUN_fileReplacement).
// A write that is never committed, or whose commit fails, leaves the old
// file as it was and no temporary file.
class XmlWriterFileOutput : public IXmlWriterOutput {
public:
    XmlWriterFileOutput() = default;
    XmlWriterFileOutput(const XmlWriterFileOutput&) = delete;
    XmlWriterFileOutput& operator=(const XmlWriterFileOutput&) = delete;
    ~XmlWriterFileOutput() { Close(); }

    // Opens the file for writing text; false when it cannot be opened.
    bool Open(const char* fileName);
    // Flushes and closes the file and renames it over the target; false when
    // a write, the close or the rename failed.
    bool Commit();
    // Closes the file without committing it.
    void Close();
    bool Write(const char* text) override;
    bool WriteChar(int character) override;
    bool WriteBytes(const char* text, size_t length) override;

private:
    ZUN_fileReplacement replacement_;  // declared before file_: the file closes first
    std::FILE* file_ = nullptr;
};

class IXmlWriter {
public:
    virtual void SetOutput(IXmlWriterOutput* output) = 0;
    virtual void StartElement(const char* name) = 0;
    virtual void EndElement(const char* name) = 0;
    // A whole element on one line; an empty element when text is null.
    virtual void WriteElement(const char* name, const char* text, bool escapeControl) = 0;
    virtual void AddAttribute(const char* name, const char* value) = 0;
    virtual void AddIntAttribute(const char* name, int value) = 0;
    virtual void AddBoolAttribute(const char* name, bool value) = 0;
    virtual void AddDoubleAttribute(const char* name, double value) = 0;
    virtual void Release() = 0;
    virtual ~IXmlWriter() = default;
};

class XmlWriter : public IXmlWriter {
public:
    // Longest text of one formatted number (any RealForm, or "%d").
    static constexpr int kNumberBufferSize = 32;

    // How a finite real is written; infinities and NaN are written as
    // to_chars writes them ("inf", "-inf", "nan", "-nan") in every form.
    enum class RealForm {
        kSixDigits,      // printf's "%g"
        kSixteenDigits,  // printf's "%.16g"
        // "%.16g" where that text reads back as the same double, otherwise
        // the shortest text that does (at most 17 significant digits).
        kReadsBack,
    };

    XmlWriter() = default;
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;
    ~XmlWriter() override = default;

    void SetOutput(IXmlWriterOutput* output) override { output_ = output; }
    // The form of the reals AddDoubleAttribute and WriteNumberListElement
    // write; kSixteenDigits until set.
    void SetRealForm(RealForm form) { realForm_ = form; }
    void StartElement(const char* name) override;
    void EndElement(const char* name) override;
    void WriteElement(const char* name, const char* text, bool escapeControl) override;
    void AddAttribute(const char* name, const char* value) override;
    void AddIntAttribute(const char* name, int value) override;
    void AddBoolAttribute(const char* name, bool value) override;
    void AddDoubleAttribute(const char* name, double value) override;
    void Release() override { delete this; }

    // Depth 0 and, when asked, the XML declaration line.
    void StartDocument(bool prolog);
    // The declaration and a stylesheet processing instruction.
    void StartDocument(const char* stylesheet);
    // The declaration and a document type line.
    void StartDocument(const char* doctypeName, const char* systemId);
    // The values in the writer's RealForm, blank-separated; a value equal to
    // special is written as specialText when that is given.
    void WriteNumberListElement(const char* name, const double* values, int count, const char* specialText,
                                double special);
    // The texts blank-separated, unescaped.
    void WriteStringListElement(const char* name, const char* const* texts, int count);
    void WriteComment(const char* text);
    // Writes text escaped (see the table in xmlWriter.cpp), bytes that are not
    // UTF-8 as the Latin-1 characters of the same numbers.
    void Escape(const char* text, bool escapeControl);
    // The text a reader gets back from Escape (text, false): the text as
    // Escape makes it UTF-8, with each control byte as the "." written for it.
    static std::string PlainTextAsRead(const char* text);

    // The value's text in the form, independent of the locale; the length
    // written into buffer (kNumberBufferSize bytes), NUL-terminated.
    static int FormatDouble(double value, char* buffer, RealForm form);
    static int FormatInt(int value, char* buffer);

protected:
    IXmlWriterOutput* Output() const { return output_; }
    // Drops the attributes queued for a tag that will not be written.
    void DropQueuedAttributes() { attributes_.clear(); }

private:
    // Escape for a text already known to be UTF-8.
    void EscapeUtf8(const char* text, bool escapeControl);
    enum class TagMode { kEmpty, kOpen, kInline };
    void WriteTag(const char* name, TagMode mode);
    void WriteIndent();
    void WriteEndTag(const char* name);

    IXmlWriterOutput* output_ = nullptr;
    RealForm realForm_ = RealForm::kSixteenDigits;
    std::vector<std::pair<std::string, std::string>> attributes_;
    int depth_ = 0;
};

// Starts an element when made and ends it when destroyed, also when an
// exception passes.
class XmlElementScope {
public:
    XmlElementScope(IXmlWriter& writer, const char* name) : writer_(writer), name_(name) {
        writer_.StartElement(name_.c_str());
    }
    ~XmlElementScope() { writer_.EndElement(name_.c_str()); }
    XmlElementScope(const XmlElementScope&) = delete;
    XmlElementScope& operator=(const XmlElementScope&) = delete;

private:
    IXmlWriter& writer_;
    std::string name_;
};
