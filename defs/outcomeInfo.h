// Per-outcome information of a discrete definition: fault flag, texts and
// documentation of each outcome, and the default outcome. A definition creates
// the block on first use; without one every outcome has default information.
#pragma once

#include <string>
#include <vector>

#include "network/header.h"

struct ZUN_outcomeInfo {
    bool fault = false;
    std::string description;
    std::string label;
    std::string fix;
    ZUN_documentation documentation;
};

// Kept at exactly one record per outcome while it exists.
struct ZUN_outcomeInfoBlock {
    explicit ZUN_outcomeInfoBlock(int outcomeCount) : records(static_cast<size_t>(outcomeCount)) {}

    int defaultOutcome = -1;  // -1 = none
    std::vector<ZUN_outcomeInfo> records;
};
