// Forward sampling of an oracle model: each record draws the nodes in
// topological order from their table rows given the parents' drawn states.
// Seeded with the suites' own generator, so samples repeat on every platform.
#pragma once

#include <cstdint>
#include <vector>

#include "support/joint_oracle.h"

namespace velom_test {

// count records; record[i] is the state of model.Nodes()[i].
std::vector<std::vector<int>> ForwardSample(const OracleModel& model, int count, std::uint64_t seed);

}  // namespace velom_test
