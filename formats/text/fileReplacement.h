// ZUN_fileReplacement: where a write of a named file goes, so that a write
// that fails leaves the old file as it was. The output goes to a new
// temporary file in the target's folder (".<name>.XXXXXX", made with O_EXCL
// and the mode 0666 less the umask, or the mode of the file it replaces),
// which Commit renames over the target once every byte is written. A target
// that is a symbolic link is followed: the file it names is replaced and the
// link stays. A target that exists and is not a regular file (a device such
// as /dev/full, a FIFO) cannot be replaced and is written directly.
#pragma once

#include <cstdio>
#include <string>

class ZUN_fileReplacement {
public:
    ZUN_fileReplacement() = default;
    ZUN_fileReplacement(const ZUN_fileReplacement&) = delete;
    ZUN_fileReplacement& operator=(const ZUN_fileReplacement&) = delete;
    // Removes a temporary file not committed.
    ~ZUN_fileReplacement() { Discard(); }

    // The stream a write of fileName goes to, owned by the caller until it is
    // handed to Commit; null when the target exists and may not be written or
    // the temporary file cannot be made (errno tells why). A temporary file
    // not yet committed is removed first.
    std::FILE* Create(const char* fileName);
    // Flushes, syncs and closes file (the stream Create gave), then renames
    // the temporary file over the target. 0, or ZUN_FILE_IO_FAILED when any of these fails;
    // the temporary file is then removed and the target stays as it was.
    int Commit(std::FILE* file);
    // Removes the temporary file, if any; the target stays as it was. The
    // caller closes the stream first.
    void Discard();

private:
    std::string target_;     // the file replaced, symbolic links followed
    std::string temporary_;  // empty when nothing is to be renamed
};
