// The program's own XML format: seeded networks of every node kind written
// and read back, compared by node id with the network that was written;
// posteriors agree and a second write is byte-identical.
#include <gtest/gtest.h>

#include <string>

#include "core/status.h"
#include "formats/text/temp_file.h"
#include "formats/xml/annotated_networks.h"
#include "formats/xml/xml_test_support.h"
#include "network/nodeVal.h"

namespace {

using xml_test::Messages;
using xml_test::Strings;

// Every node's value matrix after an update, by id; empty when the update fails.
std::map<std::string, std::vector<double>> Posteriors(ZUN_network& network) {
    std::map<std::string, std::vector<double>> out;
    if (network.UpdateBeliefs() != 0) return out;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_doubleMatrix& value = *network.GetNode(h)->GetValue()->GetMatrix();
        out[network.GetNode(h)->GetId()] = std::vector<double>(value.GetItems(), value.GetItems() + value.GetSize());
    }
    return out;
}

TEST(XzunRoundTrip, SeededNetworksOfEveryKindComeBack) {
    int updated = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network original;
        xml_test::BuildAnnotatedNetwork(original, seed);
        std::string text;
        ASSERT_EQ(original.WriteString(text), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadString(text.c_str()), ZUN_OK) << Messages(read).front() << "\n" << text;
        EXPECT_EQ(Messages(read), Strings());
        xml_test::ExpectSameSnapshot(xml_test::Snapshot(original, true), xml_test::Snapshot(read, false));
        // Names lose their backslash escapes once (written raw, read
        // unescaped); from the second written text on, writing is a fixed point.
        std::string second, again;
        ASSERT_EQ(read.WriteString(second), ZUN_OK);
        ZUN_network third;
        ASSERT_EQ(third.ReadString(second.c_str()), ZUN_OK);
        ASSERT_EQ(third.WriteString(again), ZUN_OK);
        EXPECT_EQ(again, second);
        const auto expected = Posteriors(original), actual = Posteriors(read);
        ASSERT_EQ(actual.size(), expected.size());
        updated += expected.empty() ? 0 : 1;
        for (const auto& [id, values] : expected) {
            ASSERT_EQ(actual.at(id).size(), values.size()) << id;
            for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(actual.at(id)[i], values[i], 1e-12) << id;
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(updated, 100);
}

}  // namespace
