// The text forms the front-end extension element shares between its writer
// and its reader: colours as "rrggbb" and rectangles as "left top right bottom".
#pragma once

#include <string>

// The low 24 bits of a colour held with red in bits 0-7, as six lower-case
// hexadecimal digits red first.
std::string NarvoColorText(int color);
// False unless text is six characters that strtoul base 16 reads whole.
bool ParseNarvoColor(const char* text, int& color);
// "left top right bottom" of a rectangle held as centre and size.
std::string NarvoRectangleText(int centerX, int centerY, int width, int height);
// The reason a rectangle of left, top, right, bottom is refused: a width
// |right - left| or a height |bottom - top| past the int range, which would
// wrap into another size; empty when both are ints.
std::string NarvoRectangleSizeRefusal(const int corners[4]);
// Centre and size from left, top, right, bottom (halving toward zero), for
// corners that NarvoRectangleSizeRefusal does not refuse.
void NarvoRectangleFromCorners(const int corners[4], int& centerX, int& centerY, int& width, int& height);
