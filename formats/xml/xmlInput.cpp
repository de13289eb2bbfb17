/*
 * The string stream copies from a pointer it advances; the file stream hands the request to fread.
 */
#include "formats/xml/xmlInput.h"

#include <algorithm>
#include <cstring>

int XmlInputStringStream::Read(char* buffer, int size) {
    // Clamped to the bytes left, so it returns 0 at the end.
    const int count = static_cast<int>(std::min<long>(end_ - current_, size));
    std::memcpy(buffer, current_, static_cast<size_t>(count));
    current_ += count;
    return count;
}

int XmlInputFileStream::Read(char* buffer, int size) {
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), file_));
}
