// ScratchFile: a temporary file that a fuzz target rewrites with each input,
// for readers that take a file name only. It is made in TMPDIR (else /tmp)
// with the given suffix, which some readers look at, and removed when the
// object is destroyed. Any failure to make or write it aborts the process:
// a fuzz run must not go on reading something else than its input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class ScratchFile {
public:
    explicit ScratchFile(const char* suffix) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                              "/velom-fuzz-XXXXXX" + suffix;
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        descriptor_ = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
        if (descriptor_ < 0) Fail("cannot make a scratch file like", pattern.c_str());
        path_ = name.data();
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        close(descriptor_);
        unlink(path_.c_str());
    }

    // Makes the file hold exactly the given bytes.
    void Replace(const std::uint8_t* data, std::size_t size) const {
        if (ftruncate(descriptor_, 0) != 0) Fail("cannot empty", path_.c_str());
        std::size_t written = 0;
        while (written < size) {
            const ssize_t count = pwrite(descriptor_, data + written, size - written, static_cast<off_t>(written));
            if (count <= 0) Fail("cannot write", path_.c_str());
            written += static_cast<std::size_t>(count);
        }
    }

    const char* Path() const { return path_.c_str(); }

private:
    [[noreturn]] static void Fail(const char* what, const char* path) {
        std::fprintf(stderr, "scratch file: %s %s\n", what, path);
        std::abort();
    }

    int descriptor_ = -1;
    std::string path_;
};
