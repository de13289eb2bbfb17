#include "formats/xml/xmlWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "core/identifiers.h"

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The bytes of a number list passed to the output at once (at most).
constexpr size_t kListChunkSize = 4096;

// What a control byte (below 32) is written as without control escaping.
constexpr const char* kPlainControl = ".";

bool IsControlByte(unsigned char byte) { return byte < 32; }

// True for a whole number of magnitude below 2^53: it has at most 16 digits,
// so its "%.16g" text is exact and reads back unchecked (most entries of
// large tables are 0 or 1).
bool IsWholeBelowTwoTo53(double value) {
    constexpr double kTwoTo53 = 9007199254740992.0;
    return std::fabs(value) < kTwoTo53 && static_cast<double>(static_cast<std::int64_t>(value)) == value;
}

// True when the text [begin, end) reads back as value, parsed as the XML
// readers parse a number (std::from_chars; a text past the double range does
// not read back).
bool ReadsBackAs(const char* begin, const char* end, double value) {
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed);
    return result.ec == std::errc() && result.ptr == end && parsed == value;
}

}  // namespace

bool IXmlWriterOutput::WriteBytes(const char* text, size_t length) {
    bool taken = true;
    for (size_t i = 0; i < length; ++i) taken = WriteChar(static_cast<unsigned char>(text[i])) && taken;
    return taken;
}

bool XmlWriterStringOutput::Write(const char* text) {
    out_->append(text);
    return true;
}

bool XmlWriterStringOutput::WriteChar(int character) {
    out_->push_back(static_cast<char>(character));
    return true;
}

bool XmlWriterStringOutput::WriteBytes(const char* text, size_t length) {
    out_->append(text, length);
    return true;
}

// The one place where an XML file is created for writing.
bool XmlWriterFileOutput::Open(const char* fileName) {
    Close();
    file_ = replacement_.Create(fileName);
    return file_ != nullptr;
}

bool XmlWriterFileOutput::Commit() {
    std::FILE* const file = file_;
    file_ = nullptr;
    return replacement_.Commit(file) == 0;
}

void XmlWriterFileOutput::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    replacement_.Discard();
}

bool XmlWriterFileOutput::Write(const char* text) { return file_ != nullptr && std::fputs(text, file_) != EOF; }

bool XmlWriterFileOutput::WriteChar(int character) {
    return file_ != nullptr && std::fputc(character, file_) != EOF;
}

bool XmlWriterFileOutput::WriteBytes(const char* text, size_t length) {
    return file_ != nullptr && std::fwrite(text, 1, length, file_) == length;
}

int XmlWriter::FormatDouble(double value, char* buffer, RealForm form) {
    char* const last = buffer + kNumberBufferSize - 1;
    const int precision = form == RealForm::kSixDigits ? 6 : 16;
    std::to_chars_result result = std::to_chars(buffer, last, value, std::chars_format::general, precision);
    // Without a precision, to_chars gives the shortest text that reads back.
    if (form == RealForm::kReadsBack && !IsWholeBelowTwoTo53(value) && std::isfinite(value) &&
        !ReadsBackAs(buffer, result.ptr, value))
        result = std::to_chars(buffer, last, value, std::chars_format::general);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - buffer);
}

int XmlWriter::FormatInt(int value, char* buffer) {
    const std::to_chars_result result = std::to_chars(buffer, buffer + kNumberBufferSize - 1, value);
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - buffer);
}

void XmlWriter::StartDocument(bool prolog) {
    depth_ = 0;
    if (prolog) output_->Write(kDeclaration);
}

void XmlWriter::StartDocument(const char* stylesheet) {
    StartDocument(true);
    output_->Write("<?xml-stylesheet type=\"text/xsl\" href=\"");
    output_->Write(stylesheet);
    output_->Write("\"?>\n");
}

void XmlWriter::StartDocument(const char* doctypeName, const char* systemId) {
    StartDocument(true);
    output_->Write("<!DOCTYPE ");
    output_->Write(doctypeName);
    output_->Write(" SYSTEM \"");
    output_->Write(systemId);
    output_->Write("\">\n");
}

void XmlWriter::WriteIndent() {
    for (int i = 0; i < depth_; ++i) output_->WriteChar('\t');
}

void XmlWriter::WriteTag(const char* name, TagMode mode) {
    WriteIndent();
    output_->WriteChar('<');
    output_->Write(name);
    for (const auto& [attribute, value] : attributes_) {
        output_->WriteChar(' ');
        output_->Write(attribute.c_str());
        output_->Write("=\"");
        Escape(value.c_str(), false);
        output_->WriteChar('"');
    }
    attributes_.clear();
    switch (mode) {
        case TagMode::kEmpty:
            output_->Write(" />\n");
            break;
        case TagMode::kOpen:
            output_->Write(">\n");
            ++depth_;
            break;
        case TagMode::kInline:
            output_->WriteChar('>');
            break;
    }
}

void XmlWriter::WriteEndTag(const char* name) {
    output_->Write("</");
    output_->Write(name);
    output_->Write(">\n");
}

void XmlWriter::StartElement(const char* name) { WriteTag(name, TagMode::kOpen); }

void XmlWriter::EndElement(const char* name) {
    --depth_;
    WriteIndent();
    WriteEndTag(name);
}

void XmlWriter::WriteElement(const char* name, const char* text, bool escapeControl) {
    if (text == nullptr) {
        WriteTag(name, TagMode::kEmpty);
        return;
    }
    WriteTag(name, TagMode::kInline);
    Escape(text, escapeControl);
    WriteEndTag(name);
}

void XmlWriter::AddAttribute(const char* name, const char* value) { attributes_.emplace_back(name, value); }

void XmlWriter::AddIntAttribute(const char* name, int value) {
    char buffer[kNumberBufferSize];
    FormatInt(value, buffer);
    attributes_.emplace_back(name, buffer);
}

void XmlWriter::AddBoolAttribute(const char* name, bool value) {
    attributes_.emplace_back(name, value ? "true" : "false");
}

void XmlWriter::AddDoubleAttribute(const char* name, double value) {
    char buffer[kNumberBufferSize];
    FormatDouble(value, buffer, realForm_);
    attributes_.emplace_back(name, buffer);
}

void XmlWriter::WriteNumberListElement(const char* name, const double* values, int count, const char* specialText,
                                       double special) {
    WriteTag(name, TagMode::kInline);
    // The texts are gathered in a buffer that goes out whenever it could not
    // take one more number, rather than each number going out alone.
    char text[kListChunkSize];
    size_t used = 0;
    const auto flush = [&] {
        output_->WriteBytes(text, used);
        used = 0;
    };
    for (int i = 0; i < count; ++i) {
        if (sizeof text - used < kNumberBufferSize + 1) flush();
        if (i > 0) text[used++] = ' ';
        if (specialText != nullptr && values[i] == special) {
            flush();
            output_->Write(specialText);
            continue;
        }
        used += static_cast<size_t>(FormatDouble(values[i], text + used, realForm_));
    }
    if (used > 0) flush();
    WriteEndTag(name);
}

void XmlWriter::WriteStringListElement(const char* name, const char* const* texts, int count) {
    WriteTag(name, TagMode::kInline);
    for (int i = 0; i < count; ++i) {
        if (i > 0) output_->WriteChar(' ');
        output_->Write(texts[i]);
    }
    WriteEndTag(name);
}

void XmlWriter::WriteComment(const char* text) {
    WriteIndent();
    output_->Write("<!-- ");
    output_->Write(text);
    output_->Write(" -->\n");
}

// Byte by byte; bytes of 0x80 and above pass unchanged so UTF-8 survives.
//   byte      plain      with control escaping
//   < > & " ' entities   entities
//   tab       "."        "\t"
//   newline   "."        "\n"
//   CR        "."        nothing
//   backslash "\"        "\\"
//   other <32 "."        "."
void XmlWriter::Escape(const char* text, bool escapeControl) {
    // Bytes that are not UTF-8 (a name read from a file in a one-byte encoding)
    // are written as the Latin-1 characters they would be, so that the
    // document stays well formed and reads back.
    const char* const end = text + std::strlen(text);
    if (!IsCarriableUtf8(text, end)) {
        std::string carriable(text, end);
        ReadNonUtf8BytesAsLatin1(carriable);
        EscapeUtf8(carriable.c_str(), escapeControl);
        return;
    }
    EscapeUtf8(text, escapeControl);
}

std::string XmlWriter::PlainTextAsRead(const char* text) {
    std::string out = text == nullptr ? "" : text;
    if (!IsCarriableUtf8(out.data(), out.data() + out.size())) ReadNonUtf8BytesAsLatin1(out);
    for (char& c : out)
        if (IsControlByte(static_cast<unsigned char>(c))) c = *kPlainControl;
    return out;
}

void XmlWriter::EscapeUtf8(const char* text, bool escapeControl) {
    const char* run = text;  // start of bytes that pass unchanged
    const auto flush = [&](const char* at) {
        if (at > run) output_->WriteBytes(run, static_cast<size_t>(at - run));
    };
    const char* at = text;
    for (; *at != '\0'; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        const char* replacement = nullptr;
        switch (byte) {
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '&': replacement = "&amp;"; break;
            case '"': replacement = "&quot;"; break;
            case '\'': replacement = "&apos;"; break;
            case '\t': replacement = escapeControl ? "\\t" : kPlainControl; break;
            case '\n': replacement = escapeControl ? "\\n" : kPlainControl; break;
            case '\r': replacement = escapeControl ? "" : kPlainControl; break;
            case '\\': replacement = escapeControl ? "\\\\" : nullptr; break;
            default: replacement = IsControlByte(byte) ? kPlainControl : nullptr; break;
        }
        if (replacement == nullptr) continue;
        flush(at);
        output_->Write(replacement);
        run = at + 1;
    }
    flush(at);
}
