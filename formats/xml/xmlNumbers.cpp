/*
 * Reads number texts for the XML formats and turns failed reads into reader errors.
 * ParseWholeDouble tries std::from_chars first and falls back to strtod, accepting a text only
 * when every byte is consumed. ReadDecimalInt reads a leading base-10 number with strtoll and
 * sorts the outcome into the four IntReading cases. ReadIntListItem accepts only a whole,
 * non-empty item and reports any other case through the reader.
 */
#include "formats/xml/xmlNumbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "formats/xml/xmlReader.h"

bool ParseWholeDouble(const std::string& text, double& out) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    double value = 0.0;
    const std::from_chars_result fast = std::from_chars(begin, end, value);
    // The fast path counts only when from_chars consumed every byte; "1.5" ends here, while "1.5x"
    // or "+1" go on to strtod.
    if (fast.ec == std::errc() && fast.ptr == end && !text.empty()) {
        out = value;
        return true;
    }
    // '+', hexadecimal, out-of-range values and the rest: strtod decides.
    char* stop = nullptr;
    value = std::strtod(begin, &stop);
    // stop at begin means no number at all ("abc"); stop short of end means trailing bytes, so "
    // 1" passes because strtod skips leading blanks, but "1 " does not.
    if (stop == begin || stop != end) return false;
    out = value;
    return true;
}

IntReading ReadDecimalInt(const char* text, int& out) {
    out = 0;
    char* end = nullptr;
    // errno is cleared because strtoll sets it only on overflow, never on success.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // With no digits read, the empty text is kWhole with 0, while "abc" or a text of blanks only
    // is kNone.
    if (end == text) return *text == '\0' ? IntReading::kWhole : IntReading::kNone;
    // Comparing the long long catches values such as 3000000000, which strtoll reads without error
    // but int cannot hold.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return IntReading::kOutOfRange;
    out = static_cast<int>(value);
    return *end == '\0' ? IntReading::kWhole : IntReading::kPrefix;
}

std::string OutOfIntRange(const std::string& text) {
    return text + ", an integer from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) + " expected";
}

bool ReadIntListItem(IXmlReader& reader, std::size_t count, int& out) {
    const std::string& item = reader.GetText();
    const std::string failed = "Can't read list of integers, failed at element " + std::to_string(count + 1);
    const IntReading reading = ReadDecimalInt(item.c_str(), out);
    if (reading == IntReading::kOutOfRange) {
        reader.ReportError((failed + ": " + OutOfIntRange(item)).c_str());
        return false;
    }
    // The empty text, which ReadDecimalInt takes as a whole 0, is refused here, as is any text
    // after the number.
    if (reading != IntReading::kWhole || item.empty()) {
        reader.ReportError(failed.c_str());
        return false;
    }
    return true;
}
