// Seeded networks of the eight node kinds carrying everything the XML network format keeps, with
// texts holding tab, LF, CR LF, backslash, <&"' and UTF-8, and a snapshot by node id of what a
// write and read must keep (written: as the format changes each kind of text).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZUN_network;

namespace xml_test {

void BuildAnnotatedNetwork(ZUN_network& network, std::uint64_t seed);

struct NetworkSnapshot {
    std::map<std::string, std::string> texts;            // everything but table numbers
    std::map<std::string, std::vector<double>> numbers;  // tables and parameter lists
};

// written: take the snapshot of a network as it will read back (texts
// changed as the format changes them); false: as it stands.
NetworkSnapshot Snapshot(ZUN_network& network, bool written);

// Equal texts; numbers equal to 1e-15 relative plus `absolute` (by default
// 1e-15, for the tables definitions compute from their parameters).
void ExpectSameSnapshot(const NetworkSnapshot& expected, const NetworkSnapshot& actual, double absolute = 1e-15);

}  // namespace xml_test
