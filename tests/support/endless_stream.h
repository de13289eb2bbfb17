// Reading a file that never ends: a path linked to /dev/zero, read in a child
// process under an alarm, so that a reader that never stops fails the test
// instead of hanging it.
#pragma once

#include <functional>
#include <string>

namespace velom_test {

// Links path to /dev/zero, runs read(path) in a child process given the
// alarm's seconds, removes the link and returns whether the child ended in
// time with read's answer true.
bool EndlessStreamIsRefused(const std::string& path, const std::function<bool(const std::string&)>& read,
                            unsigned seconds = 20);

}  // namespace velom_test
