// Where the tests find their data: the public networks and data sets shared
// beside the checkout, and the small files kept in tests/data.
#pragma once

#include <string>

namespace velom_test {

// Root of the shared public data (the VELOM_SHARED_DATA cache path).
std::string SharedDataDir();
// Path of a file under the shared data root, e.g. "networks/hugin/asia.net".
std::string SharedDataPath(const std::string& relative);
// True when the shared data folder exists on this machine.
bool HaveSharedData();
// Path of a file kept in tests/data.
std::string TestDataPath(const std::string& relative);

}  // namespace velom_test

// Skips the current test, with the reason, when the shared data is absent.
#define VELOM_REQUIRE_SHARED_DATA()                                                   \
    do {                                                                              \
        if (!::velom_test::HaveSharedData())                                          \
            GTEST_SKIP() << "shared data folder not found at "                        \
                         << ::velom_test::SharedDataDir()                             \
                         << " (set the CMake cache path VELOM_SHARED_DATA)";         \
    } while (0)
