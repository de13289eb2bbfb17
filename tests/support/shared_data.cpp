/*
 * Joins relative paths onto the directories compiled in as VELOM_SHARED_DATA_DIR and
 * VELOM_TEST_DATA_DIR.
 */
#include "support/shared_data.h"

#include <sys/stat.h>

namespace velom_test {

std::string SharedDataDir() { return VELOM_SHARED_DATA_DIR; }

std::string SharedDataPath(const std::string& relative) { return SharedDataDir() + "/" + relative; }

bool HaveSharedData() {
    struct stat info;
    // A plain file at that path counts as absent.
    return stat(SharedDataDir().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TestDataPath(const std::string& relative) { return std::string(VELOM_TEST_DATA_DIR) + "/" + relative; }

}  // namespace velom_test
