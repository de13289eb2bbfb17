/*
 * Tests and repairs byte strings against identifier rules and against UTF-8 that an XML document
 * can carry. IsCarriableUtf8 is the shared test: valid UTF-8 without U+FFFE or U+FFFF, checked
 * only from the first byte at or above 0x80. The same-length repairs overwrite offending bytes
 * with '_', or an invalid first character with 'x'. ReadNonUtf8BytesAsLatin1 instead keeps each
 * offending byte by re-encoding it as a Latin-1 character, which lengthens the text. Identifier
 * characters are ASCII letters and any high byte, plus '_' and digits after the first, so
 * non-ASCII names pass once their UTF-8 is carriable.
 */
#include "core/identifiers.h"

#include <utf8cpp/utf8.h>

#include "core/numbers.h"

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsAsciiDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsHighByte(unsigned char b) { return b >= 0x80; }

// U+FFFE and U+FFFF are UTF-8, but no XML document may hold them.
bool IsNonCharacterAt(const char* p, const char* end) {
    // EF BF BE and EF BF BF encode U+FFFE and U+FFFF; the length check keeps all three reads
    // inside the text.
    return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBF &&
           (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF);
}

// Each byte that is not part of a carriable UTF-8 character becomes '_'.
bool RepairUtf8SameLength(char* begin, char* end) {
    // Returns false when the text needed no change.
    if (IsCarriableUtf8(begin, end)) return false;
    for (char* p = begin; p != end;) {
        char* bad = utf8::find_invalid(p, end);
        // The stretch before bad is valid UTF-8 but may hold non-characters; q + 2 < bad keeps all
        // three bytes of a match inside it.
        for (char* q = p; q + 2 < bad; ++q)
            if (IsNonCharacterAt(q, bad)) {
                q[0] = q[1] = q[2] = '_';
                q += 2;
            }
        if (bad == end) break;
        *bad = '_';
        p = bad + 1;
    }
    return true;
}

// The repair shared by MakeValidIdentifierInPlace and MakeValidIdentifier.
void RepairSameLength(char* begin, char* end) {
    if (begin == end) return;
    RepairUtf8SameLength(begin, end);
    // e.g. "9a b" becomes "xa_b": the leading digit is overwritten rather than prefixed, so the
    // length stays the same.
    if (!IsIdentifierChar(*begin, true)) *begin = 'x';
    for (char* p = begin + 1; p != end; ++p)
        if (!IsIdentifierChar(*p, false)) *p = '_';
}

}  // namespace

// Only texts holding a high byte are decoded.
bool IsCarriableUtf8(const char* begin, const char* end) {
    const char* p = begin;
    while (p != end && !IsHighByte(static_cast<unsigned char>(*p))) ++p;
    if (p == end) return true;
    if (!utf8::is_valid(p, end)) return false;
    for (; p != end; ++p)
        if (IsNonCharacterAt(p, end)) return false;
    return true;
}

bool IsIdentifierChar(int byte, bool first) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsHighByte(b) || IsAsciiLetter(b)) return true;
    if (first) return false;
    return b == '_' || IsAsciiDigit(b);
}

bool IsValidIdentifier(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    if (!IsIdentifierChar(*text, true)) return false;
    const char* p = text + 1;
    for (; *p != '\0'; ++p)
        if (!IsIdentifierChar(*p, false)) return false;
    return IsCarriableUtf8(text, p);
}

bool ReplaceNonUtf8Bytes(std::string& text) {
    return !text.empty() && RepairUtf8SameLength(&text[0], &text[0] + text.size());
}

std::string RepairedTextNote(const std::string& written, const char* what, const std::string& read) {
    return "'" + written + "' : " + what + " '" + read + "'";
}

bool ReadNonUtf8BytesAsLatin1(std::string& text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    if (IsCarriableUtf8(begin, end)) return false;
    std::string read;
    read.reserve(text.size() + text.size() / 4);
    // Each bad byte is read as Latin-1 and re-encoded as two bytes, e.g. 0xE9 becomes C3 A9.
    const auto latin1 = [&read](char byte) {
        const auto b = static_cast<unsigned char>(byte);
        read.push_back(static_cast<char>(0xC0 | (b >> 6)));
        read.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    };
    for (const char* p = begin; p != end;) {
        const char* const bad = utf8::find_invalid(p, end);
        for (const char* q = p; q != bad; ++q) {
            if (IsNonCharacterAt(q, bad)) {
                latin1(q[0]);
                latin1(q[1]);
                latin1(q[2]);
                q += 2;
            } else {
                read.push_back(*q);
            }
        }
        if (bad == end) break;
        latin1(*bad);
        p = bad + 1;
    }
    text.swap(read);
    return true;
}

bool MakeValidIdentifierInPlace(char* text) {
    if (text == nullptr || *text == '\0') return false;
    char* end = text;
    while (*end != '\0') ++end;
    RepairSameLength(text, end);
    return true;
}

bool MakeValidIdentifier(std::string& text) {
    if (text.empty()) return false;
    RepairSameLength(&text[0], &text[0] + text.size());
    return true;
}

void RepairIdentifier(std::string& text, char lead) {
    if (text.empty()) {
        text.assign(1, lead);
        return;
    }
    if (IsValidIdentifier(text.c_str())) return;
    ReplaceNonUtf8Bytes(text);
    std::string repaired;
    repaired.reserve(text.size() + 1);
    // Unlike the in-place forms, a bad first character gets lead prepended, so "1x" with lead 'n'
    // becomes "n1x".
    if (!IsIdentifierChar(text[0], true)) repaired.push_back(lead);
    for (const char c : text) repaired.push_back(IsIdentifierChar(c, false) ? c : '_');
    text.swap(repaired);
}

bool MakeIdentifierFromString(std::string& text, int number) {
    // Only ASCII letters and digits survive, so high bytes become '_' here although identifiers
    // allow them. A number of 0 or more adds the prefix o__, then the number, then __.
    if (IsValidIdentifier(text.c_str())) return false;
    std::string result;
    if (number >= 0) {
        result = "o__";
        AppendInt(result, number);
        result += "__";
    }
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        result.push_back(IsAsciiLetter(b) || IsAsciiDigit(b) ? c : '_');
    }
    text.swap(result);
    return true;
}
