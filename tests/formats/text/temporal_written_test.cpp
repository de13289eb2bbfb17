// A dynamic network written to a text format keeps its slice-0 network only:
// every node once, with its arcs and its own table, and no temporal arc,
// temporal type, slice count or temporal table, none of which these formats
// hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "temp_file.h"

namespace {

struct NodeReading {
    std::string id;
    std::vector<std::string> parents;
    std::vector<double> table;
};

// Ids and parents exactly, tables to the eight decimals the formats write.
void ExpectSame(const std::vector<NodeReading>& expected, const std::vector<NodeReading>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(expected[i].id, actual[i].id);
        EXPECT_EQ(expected[i].parents, actual[i].parents);
        ASSERT_EQ(expected[i].table.size(), actual[i].table.size());
        for (std::size_t k = 0; k < expected[i].table.size(); ++k)
            EXPECT_NEAR(expected[i].table[k], actual[i].table[k], 5e-9);
    }
}

std::vector<NodeReading> Read(ZUN_network& net) {
    std::vector<NodeReading> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        ZUN_node& node = *net.GetNode(h);
        NodeReading reading{node.GetId(), {}, {}};
        const ZUN_intArray& parents = node.GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) reading.parents.emplace_back(net.GetNode(parents[k])->GetId());
        const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
        reading.table.assign(table->GetItems(), table->GetItems() + table->GetSize());
        out.push_back(reading);
    }
    return out;
}

TEST(TemporalNetworkWritten, EachTextFormatKeepsTheSliceZeroNetwork) {
    // A (normal) -> P (plate, self arc of order 1, arc of order 2 into Q) -> Q (plate).
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A"), p = net.AddNode(ZUN_CPT, "P"), q = net.AddNode(ZUN_CPT, "Q");
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->SetNumberOfOutcomes(3));
    for (int h : {p, q}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, net.AddArc(a, p));
    ASSERT_EQ(ZUN_OK, net.AddArc(p, q));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, q, 2));
    ZUN_random generator(11);
    ASSERT_EQ(ZUN_OK, net.RandomizeParameters(&generator));
    const std::vector<NodeReading> expected = Read(net);

    for (const char* extension : {".net", ".dne", ".dsc", ".zun", ".erg"}) {
        SCOPED_TRACE(extension);
        const formats_test::TempFile file("", extension);
        ASSERT_EQ(ZUN_OK, net.WriteFile(file.Path()));
        ZUN_network back;
        ASSERT_EQ(ZUN_OK, back.ReadFile(file.Path()));
        EXPECT_EQ(3, back.GetNumberOfNodes());
        EXPECT_FALSE(back.HasTemporalNodes());
        EXPECT_EQ(0, back.GetMaxTemporalOrder());
        ExpectSame(expected, Read(back));
    }
    // Writing changed nothing of the dynamic part.
    EXPECT_TRUE(net.TemporalArcExists(p, p, 1));
    EXPECT_TRUE(net.TemporalArcExists(p, q, 2));
    EXPECT_EQ(4, net.GetSliceCount());
}

}  // namespace
