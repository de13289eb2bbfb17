/*
 * Tests a reader against an endless input. path becomes a symlink to /dev/zero, and read runs in a
 * forked child limited by alarm(seconds). A child still reading when the alarm fires is killed by
 * the signal, so it does not exit normally and the result is false.
 */
#include "support/endless_stream.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace velom_test {

bool EndlessStreamIsRefused(const std::string& path, const std::function<bool(const std::string&)>& read,
                            unsigned seconds) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        // _exit leaves the child without running the parent's exit handlers.
        _exit(read(path) ? 0 : 1);
    }
    int childStatus = 0;
    // A failed fork (-1) counts as refused-not-confirmed and returns false.
    const bool waited = child > 0 && waitpid(child, &childStatus, 0) == child;
    std::filesystem::remove(path);
    return waited && WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0;
}

}  // namespace velom_test
