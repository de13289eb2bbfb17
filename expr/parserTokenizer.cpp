// The tokenizer of the expression parser. Characters are read with the scan
// index already advanced past them, so the token start is one more than the
// index of the token's first character. Numbers are read with '.' as the
// decimal separator whatever the process locale.
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/identifiers.h"
#include "expr/parser.h"

namespace {

// The white space of the "C" classification (bytes below 128 only).
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The "C" locale, made once and never changed, so that numbers are read with
// '.' whatever locale the process has set.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// strtod in the "C" locale: the longest prefix of `first` that it converts,
// decimal or hexadecimal, with out-of-range values as it gives them (an
// infinity for an overflow, zero or a denormal for an underflow). Null when
// nothing converts.
const char* ScanReal(const char* first, double& value) {
    char* end = nullptr;
    const locale_t locale = CLocale();
    value = locale != static_cast<locale_t>(nullptr) ? strtod_l(first, &end, locale) : strtod(first, &end);
    return end == first ? nullptr : end;
}

}  // namespace

void ZUN_expressionParser::NextToken() {
    while (text_[index_] != '\0' && IsBlank(text_[index_])) ++index_;
    tokenStart_ = index_ + 1;
    const char c = text_[index_++];
    switch (c) {
        case '\0':
            --index_;  // the scan index stays on the terminator
            token_ = kEnd;
            return;
        case '(': case ')': case '*': case '+': case ',': case '-': case '/':
        case ':': case '=': case '?': case '^': case '{': case '}':
            token_ = c;
            return;
        case '"': ScanTextLiteral(); return;
        case '<':
            if (text_[index_] == '>') {
                ++index_;
                token_ = kNotEqual;
            } else if (text_[index_] == '=') {
                ++index_;
                token_ = kLessEqual;
            } else {
                token_ = '<';
            }
            return;
        case '>':
            if (text_[index_] == '=') {
                ++index_;
                token_ = kGreaterEqual;
            } else {
                token_ = '>';
            }
            return;
        default: break;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
        ScanNumber();
        return;
    }
    if (IsIdentifierChar(c, true)) {
        const int start = index_ - 1;
        while (IsIdentifierChar(text_[index_], false)) ++index_;
        tokenText_.assign(text_ + start, static_cast<std::size_t>(index_ - start));
        token_ = kIdentifier;
        return;
    }
    Error("Invalid token");
    token_ = kEnd;
}

// After the opening quote: everything up to the next quote, unchanged.
void ZUN_expressionParser::ScanTextLiteral() {
    const char* start = text_ + index_;
    const char* close = std::strchr(start, '"');
    if (close == nullptr) {
        index_ = length_;
        Error("Invalid text literal, missing closing quote");
        token_ = kEnd;
        return;
    }
    tokenText_.assign(start, static_cast<std::size_t>(close - start));
    index_ = static_cast<int>(close - text_) + 1;
    token_ = kTextLiteral;
}

// After the first digit or '.'. A literal past the double range is refused
// once read whole: as an infinity it could not be written back as a number.
// One that underflows keeps the zero or denormal strtod gives, which write
// back as they are.
void ZUN_expressionParser::ScanNumber() {
    const char* first = text_ + index_ - 1;
    double value = 0.0;
    const char* end = ScanReal(first, value);
    if (end == nullptr) {
        Error("Invalid numeric literal");
        token_ = kEnd;
        return;
    }
    index_ = static_cast<int>(end - text_);
    if (std::isinf(value)) {
        Error("Numeric literal out of range: " + std::string(first, end));
        token_ = kEnd;
        return;
    }
    number_ = value;
    token_ = kNumber;
}
