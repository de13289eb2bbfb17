#include "formats/text/fileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "core/status.h"

namespace {

// Links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Names tried for the temporary file before giving up.
constexpr int kMaxNameTries = 100;
// Part of the target's name kept in the temporary name, so that it stays
// within the 255 bytes a folder entry may have.
constexpr size_t kMaxKeptName = 200;

// The file a name stands for once every symbolic link at its end is followed;
// a link to a missing file gives that missing file's name.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// A new file beside target, open for writing and made with O_EXCL so that no
// existing file is ever taken over; its name goes to `name`. -1 on failure.
int CreateBeside(const std::filesystem::path& target, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    const std::string stem = "." + target.filename().string().substr(0, kMaxKeptName) + ".";
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix) c = kLetters[letter(random)];
        name = (target.parent_path() / (stem + suffix)).string();
        // 0666 less the umask, as a new file written in place would get.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::FILE* ZUN_fileReplacement::Create(const char* fileName) {
    Discard();
    if (fileName == nullptr || *fileName == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    const std::filesystem::path target = FollowLinks(fileName);
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return std::fopen(fileName, "w");
    // A file that may not be written is not replaced either.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return nullptr;

    std::string temporary;
    const int fd = CreateBeside(target, temporary);
    if (fd < 0) return nullptr;
    // The replacement keeps the old file's permissions; where the file system
    // cannot set them the write goes on with the new file's own.
    if (exists) (void)fchmod(fd, existing.st_mode & 07777);
    std::FILE* const file = fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return nullptr;
    }
    target_ = target.string();
    temporary_ = std::move(temporary);
    return file;
}

int ZUN_fileReplacement::Commit(std::FILE* file) {
    if (file == nullptr) {
        Discard();
        return ZUN_FILE_IO_FAILED;
    }
    const bool replacing = !temporary_.empty();
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    // The bytes reach the disk before the name does, so that a crash cannot
    // leave an empty file in place of the old one.
    if (written && replacing) written = fsync(fileno(file)) == 0;
    written = std::fclose(file) == 0 && written;
    if (written && replacing) {
        written = std::rename(temporary_.c_str(), target_.c_str()) == 0;
        if (written) temporary_.clear();
    }
    Discard();
    return written ? 0 : ZUN_FILE_IO_FAILED;
}

void ZUN_fileReplacement::Discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    target_.clear();
}
