/*
 * Stateless helpers over texts, int buffers and the C library's time and file calls. Each one
 * stands alone, shares no state and needs no call order. Failures come back as a null pointer, the
 * ZUN_NO_ITEM index or a status the caller passes on.
 */
#include "core/textRoutines.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "core/status.h"

bool StartsWithByteOrderMark(const char* bytes, std::size_t length) {
    // The length test runs first, so memcmp never reads past the given bytes; fewer than three
    // bytes always gives false.
    return length >= kByteOrderMarkLength && std::memcmp(bytes, kByteOrderMark, kByteOrderMarkLength) == 0;
}

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

std::string ShownWithEscapes(const std::string& text) {
    std::string shown;
    // The input size is only a lower bound, since each escape writes two characters for one.
    shown.reserve(text.size());
    for (const char c : text) {
        if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown;
}

std::string GivenCountText(std::size_t count, const std::string& singular, const std::string& plural) {
    const std::string& noun = count == 1 ? singular : plural;
    // The plural and "are" go with every count but 1, zero included: GivenCountText(0,
    // "likelihood", "likelihoods") gives "0 likelihoods are given", and an empty noun gives "0 are
    // given".
    return std::to_string(count) + (noun.empty() ? "" : " " + noun) + (count == 1 ? " is given" : " are given");
}

int RefuseWithReason(std::string* why, int status, std::string text) {
    // The text is moved into why only when why is not null; the status comes back either way.
    if (why != nullptr) *why = std::move(text);
    return status;
}

char* DuplicateString(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    // The copy takes length + 1 bytes, so the terminating NUL comes with it.
    std::memcpy(copy, text, length + 1);
    return copy;
}

int IndexOfInt(const int* values, int n, int v) {
    for (int i = 0; i < n; ++i)
        if (values[i] == v) return i;
    return ZUN_NO_ITEM;
}

int IndexOfIntVector(const std::vector<int>& values, int v) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == v) return static_cast<int>(i);
    return ZUN_NO_ITEM;
}

std::time_t TimeNow() { return std::time(nullptr); }

std::clock_t ClockNow() { return std::clock(); }

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

std::FILE* OpenFileToRead(const char* path, const char* mode) {
    if (path == nullptr) return nullptr;
    std::FILE* file = std::fopen(path, mode);
    struct stat status {};
    // fstat runs on the stream just opened, so the folder test concerns that very file. The stream
    // is closed and errno set to EISDIR, so the caller sees the same kind of failure as a failed
    // fopen.
    if (file != nullptr && ::fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}
