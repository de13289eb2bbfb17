// Files in the temporary folder for the text-format tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace formats_test {

inline std::string Slurp(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

// A file of its own name (the extension picks the format speaker), removed with the object; the
// process id keeps the tests that ctest runs side by side apart.
class TempFile {
public:
    explicit TempFile(const std::string& content = "", const std::string& extension = ".net")
        : path_((std::filesystem::temp_directory_path() /
                 ("velom_formats_" + std::to_string(getpid()) + "_" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)) + extension))
                    .string()) {
        Write(content);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    void Write(const std::string& content) const { std::ofstream(path_, std::ios::binary) << content; }
    const char* Path() const { return path_.c_str(); }
    std::string Content() const { return Slurp(path_); }

private:
    std::string path_;
};

}  // namespace formats_test
