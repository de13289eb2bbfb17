// The writing half of the format speaker base: text, list, keyword and block
// writers over the speaker's output file. Every text handed in is cut to
// kMaxTextLength characters first; escaping works on the cut text. The
// writers return 0 even when the file fails: its status tells the caller.
#include <cstring>
#include <string>
#include <vector>

#include "core/identifiers.h"
#include "core/numbers.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"

namespace {

constexpr int kMode = ZUN_fileFormat::kWriteMode;

// Keeps at most kMaxTextLength bytes. strnlen stops at the terminator, so a shorter text is copied
// whole; text must not be null.
std::string CutText(const char* text) {
    const size_t length = strnlen(text, static_cast<size_t>(ZUN_fileFormat::kMaxTextLength));
    return std::string(text, length);
}

// The cut text, escaped.
std::string EscapedCopy(const char* text) {
    const std::string cut = CutText(text);
    // Each character escapes to at most two, plus the terminator: a 3-character text a"b gets 7
    // bytes and fills 5 of them with a\"b.
    std::vector<char> buffer(2 * cut.size() + 1);
    ZUN_fileFormat::EscapeText(cut.c_str(), buffer.data());
    return std::string(buffer.data());
}

}  // namespace

// Tab, newline, CR, quote and backslash become a backslash pair, and every other byte is copied.
// out must hold twice the length plus one; a null text or out leaves out untouched.
void ZUN_fileFormat::EscapeText(const char* text, char* out) {
    if (text == nullptr || out == nullptr) return;
    for (; *text != '\0'; ++text) {
        switch (*text) {
            case '\t': *out++ = '\\'; *out++ = 't'; break;
            case '\n': *out++ = '\\'; *out++ = 'n'; break;
            case '\r': *out++ = '\\'; *out++ = 'r'; break;
            case '"': *out++ = '\\'; *out++ = '"'; break;
            case '\\': *out++ = '\\'; *out++ = '\\'; break;
            default: *out++ = *text; break;
        }
    }
    *out = '\0';
}

// Rather than escaping, this swaps each character a quoted text cannot hold for one of the same
// length: quote to apostrophe, backslash to slash, CR or newline to blank, so a"b\c comes back as
// a'b/c.
std::string ZUN_fileFormat::UnescapedQuotedText(const char* text, const std::string& what) {
    if (text == nullptr) return std::string();
    std::string written = text;
    bool changed = false;
    for (char& c : written) {
        const char carried = c == '"' ? '\'' : c == '\\' ? '/' : c == '\n' || c == '\r' ? ' ' : c;
        changed = changed || carried != c;
        c = carried;
    }
    // One error reports the whole text along with what it became. A null text returns empty
    // without a report, and an unchanged text is not reported.
    if (changed)
        ReportError(ZUN_ILLEGAL_IDENTIFIER, RepairedTextNote(text, (what + " written as").c_str(), written).c_str());
    return written;
}

// The output file refuses a width that is negative or not above its indent width with
// ZUN_OUT_OF_RANGE, and caps a larger one at its kMaxLineWidth.
int ZUN_fileFormat::SetLineWidth(int width) { return output_.SetLineWidth(width); }

// Starts at the current indentation and writes the cut name unescaped; the name must not be null,
// which every caller here checks first.
void ZUN_fileFormat::WriteKeywordName(const char* name) {
    // A name is an identifier to the reader: breaking it would make two.
    output_.WriteIndentedUnwrapped(CutText(name).c_str(), kMode);
}

// The text wraps only where the output file allows: at blanks, or inside long words once a
// continuation prefix is set. A null text writes nothing.
int ZUN_fileFormat::WriteString(const char* text, int escape) {
    if (text == nullptr) return 0;
    const std::string written = escape ? EscapedCopy(text) : CutText(text);
    output_.WriteIndented(written.c_str(), kMode);
    return 0;
}

// Unescaped text goes out cut and wrappable at the current column. Escaped text is bracketed by
// the continuation hooks, and as defined below these write nothing.
int ZUN_fileFormat::WriteEscapedString(const char* text, int escape) {
    if (text == nullptr) return 0;
    if (!escape) {
        output_.Write(CutText(text).c_str(), kMode);
        return 0;
    }
    const std::string escaped = EscapedCopy(text);
    BeginContinuation();
    output_.Write(escaped.c_str(), kMode);
    EndContinuation();
    return 0;
}

int ZUN_fileFormat::BeginContinuation() { return 0; }

int ZUN_fileFormat::EndContinuation() { return 0; }

// With on, each break Write inserts ends in backslash-blank before the newline, so the reader
// joins the pieces and a long word may split. Off clears the prefix, and breaks fall only at
// blanks.
int ZUN_fileFormat::SetBackslashContinuation(bool on) {
    output_.SetLinePrefix(on ? "\\ " : nullptr);
    return 0;
}

// ---- Lists ----

int ZUN_fileFormat::WriteIdList(const ZUN_stringArray& list, int) {
    // Items are cut and written unwrapped so that none breaks inside, while the comma-blank
    // separators may wrap. A null item leaves an empty slot, as in (a, , b).
    output_.Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        if (i > 0) output_.Write(", ", kMode);
        const char* item = list.GetString(i);
        if (item != nullptr) output_.WriteUnwrapped(CutText(item).c_str(), kMode);
    }
    output_.Write(")", kMode);
    return 0;
}

// Each item is quoted and escaped. A null item comes out as an empty pair of quotes, since
// WriteEscapedString writes nothing for it.
int ZUN_fileFormat::WriteStringList(const ZUN_stringArray& list, int) {
    output_.Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        if (i == 0) {
            output_.Write("\"", kMode);
        } else {
            // The comma goes unwrapped so it stays against the closing quote. With width 80 at
            // column 78 only 2 columns remain, which is not more than 2, so the next item starts
            // on a new line.
            output_.WriteUnwrapped(",", kMode);
            // A new item begins on this line while a blank and its quote still fit.
            if (output_.LineWidth() - output_.Column() > 2)
                output_.Write(" \"", kMode);
            else
                output_.Write("\n\"", kMode);
        }
        WriteEscapedString(list.GetString(i), 1);
        output_.WriteUnwrapped("\"", kMode);  // a break before it would put the indentation into the text
    }
    output_.Write(")", kMode);
    return 0;
}

int ZUN_fileFormat::WriteRealList(const ZUN_doubleArray& list, int) {
    // FormatReal takes the buffer first and FormatInteger takes it last.
    char number[ZUN_REAL_TEXT_CAPACITY];
    output_.Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        if (i > 0) output_.Write(", ", kMode);
        FormatReal(number, list[i]);
        output_.Write(number, kMode);
    }
    output_.Write(")", kMode);
    return 0;
}

int ZUN_fileFormat::WriteIntList(const ZUN_intArray& list, int) {
    char number[ZUN_INT_TEXT_CAPACITY];
    output_.Write("(", kMode);
    for (int i = 0; i < list.GetSize(); ++i) {
        if (i > 0) output_.Write(", ", kMode);
        FormatInteger(list[i], number);
        output_.Write(number, kMode);
    }
    output_.Write(")", kMode);
    return 0;
}

// ---- Keywords ----

int ZUN_fileFormat::WriteKeywordValue(const char* name, const char* value, int quoted, int escape) {
    // Writes the name, " = ", the value, a semicolon and a newline; quoted with escape, the value
    // a"b gives label = "a\"b";. An unquoted escaped value may wrap, while an unquoted plain one
    // is written unwrapped. A null name or value writes nothing.
    if (name == nullptr || value == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    if (quoted) {
        output_.Write("\"", kMode);
        WriteEscapedString(value, escape);
        output_.WriteUnwrapped("\"", kMode);  // a break before it would put the indentation into the text
    } else if (escape) {
        WriteEscapedString(value, 1);
    } else {
        output_.WriteUnwrapped(CutText(value).c_str(), kMode);
    }
    output_.Write(";\n", kMode);
    return 0;
}

int ZUN_fileFormat::WriteKeywordInt(const char* name, int value) {
    if (name == nullptr) return 0;
    char number[ZUN_INT_TEXT_CAPACITY];
    FormatInteger(value, number);
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    output_.Write(number, kMode);
    output_.Write(";\n", kMode);
    return 0;
}

// Any nonzero value writes TRUE, so 2 gives name = TRUE;.
int ZUN_fileFormat::WriteKeywordBool(const char* name, int value) {
    if (name == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    output_.Write(value != 0 ? "TRUE" : "FALSE", kMode);
    output_.Write(";\n", kMode);
    return 0;
}

int ZUN_fileFormat::WriteKeywordString(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    output_.Write("\"", kMode);
    WriteEscapedString(value, 1);
    output_.WriteUnwrapped("\"", kMode);  // a break before it would put the indentation into the text
    output_.Write(";\n", kMode);
    return 0;
}

// The whole tail after the name goes out in one unwrapped write, so nothing breaks even past the
// line width: quoted and escaped, a"b gives = "a\"b"; after the name.
int ZUN_fileFormat::WriteKeywordValueOnOneLine(const char* name, const char* value, int quoted, int escape) {
    if (name == nullptr || value == nullptr) return 0;
    WriteKeywordName(name);
    const char* const quote = quoted ? "\"" : "";
    const std::string written = escape ? EscapedCopy(value) : CutText(value);
    output_.WriteUnwrapped((" = " + (quote + written) + quote + ";\n").c_str(), kMode);
    return 0;
}

// The name is required, but the list may be empty, which gives name = () and the semicolon; the
// other list keywords below follow the same pattern.
int ZUN_fileFormat::WriteKeywordIdList(const char* name, const ZUN_stringArray& list, int flag) {
    if (name == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    WriteIdList(list, flag);
    output_.Write(";\n", kMode);
    return 0;
}

int ZUN_fileFormat::WriteKeywordStringList(const char* name, const ZUN_stringArray& list, int flag) {
    if (name == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    WriteStringList(list, flag);
    output_.Write(";\n", kMode);
    return 0;
}

int ZUN_fileFormat::WriteKeywordRealList(const char* name, const ZUN_doubleArray& list, int flag) {
    if (name == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    WriteRealList(list, flag);
    output_.Write(";\n", kMode);
    return 0;
}

int ZUN_fileFormat::WriteKeywordIntList(const char* name, const ZUN_intArray& list, int flag) {
    if (name == nullptr) return 0;
    WriteKeywordName(name);
    output_.Write(" = ", kMode);
    WriteIntList(list, flag);
    output_.Write(";\n", kMode);
    return 0;
}

// ---- Blocks ----

int ZUN_fileFormat::WriteBlockOpen(const char*) { return 0; }

// Writes the keyword, puts the brace one level deeper and leaves the content a further level
// deeper: opened at level 1, the brace sits at 2 and the entries at 3. WriteBlockClose undoes both
// indents, so each open needs one close.
int ZUN_fileFormat::WriteEqualsBlockOpen(const char* keyword) {
    if (keyword == nullptr) return 0;
    output_.WriteIndented(keyword, kMode);
    output_.Write(" = \n", kMode);
    output_.Indent();
    output_.WriteIndented("{\n", kMode);
    output_.Indent();
    return 0;
}

// Drops to the brace's level for the closing brace, then back to the keyword's level.
int ZUN_fileFormat::WriteBlockClose() {
    output_.Unindent();
    output_.WriteIndented("};\n", kMode);
    output_.Unindent();
    return 0;
}
