// Reading numbers of the XML formats: a whole list item as a number, as
// strtod reads it, and a decimal int, refused past the int range.
#pragma once

#include <cstddef>
#include <string>

class IXmlReader;

// True when the whole text is one number as strtod reads it (signs,
// exponents, hexadecimal forms, infinities and NaNs included); out is then its
// value. The common decimal forms take a fast path that gives strtod's
// correctly rounded value; anything else goes to strtod itself.
bool ParseWholeDouble(const std::string& text, double& out);

// How a text reads as a decimal int, as strtol in base 10 reads it (leading
// blanks and a sign allowed).
enum class IntReading {
    kWhole,       // the whole text is the number; the empty text reads so as 0
    kPrefix,      // a number followed by other text
    kNone,        // no number at the start; out is 0
    kOutOfRange,  // a number past the int range, whatever follows it; out is 0
};
IntReading ReadDecimalInt(const char* text, int& out);

// The reason given for a text that reads past the int range: the text, then
// the range expected.
std::string OutOfIntRange(const std::string& text);

// The reader's text as the next item of a list of ints that holds `count`
// items so far: false, reported with the item's 1-based place, when it is not
// a whole decimal int or lies past the int range.
bool ReadIntListItem(IXmlReader& reader, std::size_t count, int& out);
