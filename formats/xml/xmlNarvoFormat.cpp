#include "formats/xml/xmlNarvoFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
    if (text == nullptr || std::strlen(text) != 6) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    color = static_cast<int>(SwapRedBlue(value));
    return true;
}

std::string NarvoRectangleText(int centerX, int centerY, int width, int height) {
    const long left = static_cast<long>(centerX) - width / 2, top = static_cast<long>(centerY) - height / 2;
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(left + width) + " " +
           std::to_string(top + height);
}

void NarvoRectangleFromCorners(const int corners[4], int& centerX, int& centerY, int& width, int& height) {
    const long a = corners[0], b = corners[1], c = corners[2], d = corners[3];
    centerX = static_cast<int>((a + c) / 2);
    centerY = static_cast<int>((b + d) / 2);
    width = static_cast<int>(c > a ? c - a : a - c);
    height = static_cast<int>(d > b ? d - b : b - d);
}
