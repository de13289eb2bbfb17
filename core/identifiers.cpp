#include "core/identifiers.h"

#include "core/numbers.h"

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsAsciiDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsHighByte(unsigned char b) { return b >= 0x80; }

// The repair shared by MakeValidIdentifierInPlace and MakeValidIdentifier.
void RepairSameLength(char* begin, char* end) {
    if (begin == end) return;
    if (!IsIdentifierChar(*begin, true)) *begin = 'x';
    for (char* p = begin + 1; p != end; ++p)
        if (!IsIdentifierChar(*p, false)) *p = '_';
}

}  // namespace

bool IsIdentifierChar(int byte, bool first) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsHighByte(b) || IsAsciiLetter(b)) return true;
    if (first) return false;
    return b == '_' || IsAsciiDigit(b);
}

bool IsValidIdentifier(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    if (!IsIdentifierChar(*text, true)) return false;
    for (const char* p = text + 1; *p != '\0'; ++p)
        if (!IsIdentifierChar(*p, false)) return false;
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
    std::string repaired;
    repaired.reserve(text.size() + 1);
    if (!IsIdentifierChar(text[0], true)) repaired.push_back(lead);
    for (const char c : text) repaired.push_back(IsIdentifierChar(c, false) ? c : '_');
    text.swap(repaired);
}

bool MakeIdentifierFromString(std::string& text, int number) {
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
