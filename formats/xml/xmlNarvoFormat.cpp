/*
 * Converts colours and rectangles between the in-memory forms and the narvo text forms, and checks
 * that corners read back give a size that fits an int.
 */
#include "formats/xml/xmlNarvoFormat.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Swaps bits 0-7 with bits 16-23, keeps bits 8-15 and drops the rest, so one call serves both
// directions; e.g. 0x123456 becomes 0x563412.
unsigned SwapRedBlue(unsigned long value) {
    return static_cast<unsigned>(((value & 0xff) << 16) | (value & 0xff00) | ((value >> 16) & 0xff));
}

}  // namespace

std::string NarvoColorText(int color) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%06lx", static_cast<unsigned long>(SwapRedBlue(static_cast<unsigned>(color))));
    return buffer;
}

bool ParseNarvoColor(const char* text, int& color) {
    // The length test comes first, and color is written only when the whole text parses.
    if (text == nullptr || std::strlen(text) != 6) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    color = static_cast<int>(SwapRedBlue(value));
    return true;
}

std::string NarvoRectangleText(int centerX, int centerY, int width, int height) {
    // width / 2 halves toward zero; e.g. centre (2, 2) with width and height 5 gives "0 0 5 5".
    const long left = static_cast<long>(centerX) - width / 2, top = static_cast<long>(centerY) - height / 2;
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(left + width) + " " +
           std::to_string(top + height);
}

namespace {

// |to - from|, which is an int unless the two lie more than INT_MAX apart.
long long Span(int from, int to) {
    // Formed in long long so that, e.g., from -2000000000 and to 2000000000 give 4000000000
    // instead of wrapping.
    const long long difference = static_cast<long long>(to) - from;
    return difference < 0 ? -difference : difference;
}

}  // namespace

// Width is checked before height, so only the first oversized one is named.
std::string NarvoRectangleSizeRefusal(const int corners[4]) {
    const struct {
        const char* name;
        long long size;
    } sizes[] = {{"width", Span(corners[0], corners[2])}, {"height", Span(corners[1], corners[3])}};
    for (const auto& size : sizes)
        if (size.size > INT_MAX)
            return std::string("Invalid rectangle ") + size.name + ": " + std::to_string(size.size) + ", at most " +
                   std::to_string(INT_MAX) + " expected";
    return {};
}

void NarvoRectangleFromCorners(const int corners[4], int& centerX, int& centerY, int& width, int& height) {
    // Sums are formed in long long so two corners near INT_MAX do not wrap before halving; e.g. 10
    // 20 30 60 give centre (20, 40), width 20 and height 40.
    const long long a = corners[0], b = corners[1], c = corners[2], d = corners[3];
    centerX = static_cast<int>((a + c) / 2);
    centerY = static_cast<int>((b + d) / 2);
    width = static_cast<int>(Span(corners[0], corners[2]));
    height = static_cast<int>(Span(corners[1], corners[3]));
}
