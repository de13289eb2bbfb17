// Small shared routines over texts and int buffers, and thin wrappers of the
// clock, the calendar time and fopen.
#pragma once

#include <cstdio>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "core/arrays.h"  // IsPermutation (const int*, int) lives beside the arrays

// "1 is given", "3 are given", or with the noun: "1 likelihood is given",
// "3 likelihoods are given": the count of what a refused call was given.
std::string GivenCountText(std::size_t count, const std::string& singular = "", const std::string& plural = "");

// For a check that tells why it refuses: the text goes to why when given,
// and the refusal's status is returned.
int RefuseWithReason(std::string* why, int status, std::string text);

// Whether the NUL-terminated text equals b when the ASCII letters A-Z are
// taken as a-z (the data files' missing-token rule); inline, as the data file
// reader compares every field with it.
inline bool EqualsIgnoringAsciiCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const int lx = x >= 'A' && x <= 'Z' ? x + 32 : x;
        const int ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (lx != ly) return false;
    }
    return a[i] == 0 && i == b.size();
}

// The three bytes of a UTF-8 byte-order mark, which some editors put before a text.
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::size_t kByteOrderMarkLength = sizeof kByteOrderMark;
// Whether the first length bytes begin with the mark.
bool StartsWithByteOrderMark(const char* bytes, std::size_t length);

// Whether the text holds a line feed or a carriage return, either of which
// ends a line of a data file.
bool HoldsLineBreak(const std::string& text);
// The text as a message shows it: its tabs, carriage returns and line feeds
// written \t, \r and \n.
std::string ShownWithEscapes(const std::string& text);

// A new[] copy of the text, owned by the caller (release with delete[]);
// null for null.
char* DuplicateString(const char* text);

// First index holding v among the first n values; ZUN_NO_ITEM when none or n < 1.
int IndexOfInt(const int* values, int n, int v);
// First index holding v; ZUN_NO_ITEM when none or the vector is empty.
int IndexOfIntVector(const std::vector<int>& values, int v);

std::time_t TimeNow();
std::clock_t ClockNow();
// fopen (path, mode); the caller owns the stream.
std::FILE* OpenFile(const char* path, const char* mode);
// fopen of a file to read, null for a folder as for a file that cannot be
// opened: on Linux fopen opens a folder for reading, and only the first read
// then fails.
std::FILE* OpenFileToRead(const char* path, const char* mode);
