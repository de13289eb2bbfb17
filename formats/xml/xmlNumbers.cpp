#include "formats/xml/xmlNumbers.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

bool ParseWholeDouble(const std::string& text, double& out) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    double value = 0.0;
    const std::from_chars_result fast = std::from_chars(begin, end, value);
    if (fast.ec == std::errc() && fast.ptr == end && !text.empty()) {
        out = value;
        return true;
    }
    // '+', hexadecimal, out-of-range values and the rest: strtod decides.
    char* stop = nullptr;
    value = std::strtod(begin, &stop);
    if (stop == begin || stop != end) return false;
    out = value;
    return true;
}
