// Helpers of the XML format tests: documents, nodes by name, ids, parents and tables, a damaged
// read's check, and the annotated networks (annotated_networks.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "defs/equation.h"
#include "formats/text/format_checks.h"
#include "network/nodeVal.h"

namespace xml_test {

using formats_test::Messages;
using formats_test::Strings;

// A document of the own format with these nodes, then what follows the nodes.
inline std::string Doc(const std::string& nodes, const std::string& after = "") {
    return "<?xml version=\"1.0\"?>\n<velom version=\"1.0\" id=\"Net\">\n<nodes>\n" + nodes + "</nodes>\n" + after +
           "</velom>\n";
}

inline ZUN_equation& Eq(ZUN_network& network, int h) {
    return dynamic_cast<ZUN_equation&>(*network.GetNode(h)->GetDefinition());
}

// The handle of the node whose name is name, -1 when none.
inline int FindByName(const ZUN_network& network, const std::string& name) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->GetName() != nullptr && name == network.GetNode(h)->GetName()) return h;
    return -1;
}

inline Strings OutcomeIds(const ZUN_network& network, int h) {
    Strings out;
    const ZUN_idArray* ids = network.GetNode(h)->GetDefinition()->GetOutcomeIds();
    for (int i = 0; ids != nullptr && i < ids->GetSize(); ++i) out.push_back(ids->GetString(i));
    return out;
}

// The parents' names, or their ids.
inline Strings Parents(const ZUN_network& network, int h, bool names) {
    Strings out;
    for (const int p : network.GetNode(h)->GetParents())
        out.push_back(names ? network.GetNode(p)->GetName() : network.GetNode(p)->GetId());
    return out;
}

inline std::vector<double> Table(ZUN_network& network, int h) {
    return formats_test::Items(*network.GetNode(h)->GetDefinition()->GetDefinition());
}

// The sample counts, the random seed, zero avoidance, outlier rejection and noisy decomposition
// as 0 or 1, and the decomposition limit.
inline std::string Settings(const ZUN_network& network) {
    return std::to_string(network.GetNumberOfSamples()) + " " +
           std::to_string(network.GetNumberOfDiscretizationSamples()) + " " + std::to_string(network.GetRandomSeed()) +
           " " + std::to_string(network.IsZeroAvoidanceEnabled()) + std::to_string(network.IsOutlierRejectionEnabled()) +
           std::to_string(network.IsNoisyDecompEnabled()) + " " + std::to_string(network.GetNoisyDecompLimit());
}

// A damaged document reads whole, or fails with -103 and a last message
// "-103 Error at L, C" followed by `after`.
inline void ExpectCleanXmlRead(const ZUN_network& network, int status, const std::string& after) {
    ASSERT_TRUE(status == ZUN_OK || status == ZUN_FILE_IO_FAILED) << status;
    if (status == ZUN_OK) return;
    const std::string last = Messages(network).back();
    int line = 0, column = 0;
    EXPECT_EQ(std::sscanf(last.c_str(), ("-103 Error at %d, %d" + after).c_str(), &line, &column), 2) << last;
    EXPECT_GE(line, 1) << last;
}

// Seeded networks of the eight node kinds carrying everything the XML network format keeps, with
// texts holding tab, LF, CR LF, backslash, <&"' and UTF-8.
void BuildAnnotatedNetwork(ZUN_network& network, std::uint64_t seed);

// What a write and read must keep, by node id (the temporal structure and per-slice case
// evidence of dynamic networks too).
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
