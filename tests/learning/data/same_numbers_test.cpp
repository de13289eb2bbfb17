// Numbers that two computations must give alike, one row per case, with nothing logged: a large real
// as set and as read back from a text format, EM's tables and score with and without deleted nodes in
// the network, and the probability of no evidence, 1, and as clustering gives it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "dataset_text.h"
#include "formats/text/network_snapshot.h"
#include "formats/text/temp_file.h"
#include "support/array_conversions.h"

namespace {

using namespace dataset_test;
using formats_test::Messages;
using formats_test::Strings;

struct Numbers {
    std::vector<double> values;
    Strings messages;  // what the computation logged
};

struct Row {
    std::string name;
    std::function<Numbers()> expected;  // apart from what the row tests
    std::function<Numbers()> actual;
    double tolerance = 0.0;  // relative to the expected value
};

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// 1. Where node N holds the real: the first entry of its table (a utility over decision P, a MAU weight
// over utility P), its observation cost, or its interval bounds (-value, 0, value) with no outcome ids.
enum class Place { kTable, kCost, kBounds };

std::vector<double> Held(ZUN_network& network, Place place) {
    ZUN_node& node = *network.GetNode(network.FindNode("N"));
    if (place == Place::kCost) return velom_test::ValuesOf(node.GetCost());
    if (place == Place::kTable) return velom_test::ValuesOf(*node.GetDefinition()->GetTable());
    std::vector<double> bounds;
    static_cast<ZUN_discDef&>(*node.GetDefinition()).GetIntervals(bounds);
    return bounds;
}

void BuildLarge(ZUN_network& network, int type, int parentType, Place place, double value) {
    ZUN_node& node = *network.GetNode(network.AddNode(type, "N"));
    if (parentType >= 0) {
        EXPECT_EQ(network.AddArc(network.AddNode(parentType, "P"), node.GetHandle()), 0);
    }
    if (place == Place::kCost) {
        EXPECT_EQ(node.SetCost(std::vector<double>{value}), 0);
    } else if (place == Place::kBounds) {
        EXPECT_EQ(static_cast<ZUN_discDef&>(*node.GetDefinition()).SetIntervals({-value, 0.0, value}, true), 0);
    } else {
        std::vector<double> table = Held(network, Place::kTable);
        table[0] = value;
        EXPECT_EQ(node.GetDefinition()->SetDefinition(table), 0);
    }
}

Row Large(const char* extension, const std::string& name, int type, int parentType, Place place, double value) {
    return {name + "_" + (extension + 1),
            [=] {
                ZUN_network network;
                BuildLarge(network, type, parentType, place, value);
                return Numbers{Held(network, place), {}};
            },
            [=] {
                ZUN_network network, back;
                BuildLarge(network, type, parentType, place, value);
                const formats_test::TempFile file("", extension);
                EXPECT_EQ(network.WriteFile(file.Path()), 0);
                EXPECT_EQ(back.ReadFile(file.Path()), 0) << file.Content();
                Strings messages = Messages(network);
                for (const std::string& message : Messages(back)) messages.push_back(message);
                return Numbers{Held(back, place), messages};
            }};
}

// 2. EM on A, B and noisy-MAX M(A, B), the parameters drawn after the deleted nodes went.
ZUN_network NoisyMaxNetwork(int deleted) {
    ZUN_network network;
    for (int z = 0; z < deleted; ++z) AddNode(network, ("Z" + std::to_string(z)).c_str(), 2);
    const int a = AddNode(network, "A", 2), b = AddNode(network, "B", 2), m = network.AddNode(ZUN_NOISY_MAX, "M");
    EXPECT_EQ(network.AddArc(a, m) | network.AddArc(b, m), 0);
    for (int z = 0; z < deleted; ++z) EXPECT_EQ(network.DeleteNode(z), 0);
    ZUN_random generator(5);
    EXPECT_EQ(network.RandomizeParameters(&generator), 0);
    return network;
}

// The score and the learned parameters of A, B and M, from 60 records with a quarter of the cells missing.
Numbers Learned(int deleted, bool uniformStart, bool withRate) {
    ZUN_network sampled = NoisyMaxNetwork(0), network = NoisyMaxNetwork(deleted);
    std::vector<ZUN_dataMatch> unused;
    ZUN_dataset data = SampledData(sampled, velom_test::JointOracleFromNetwork(sampled), 60, 11, 0.25, unused);
    ZUN_em em;
    em.SetUniformizeParameters(uniformStart);
    if (!uniformStart) em.SetRandomizeParameters(false);
    double score = 0.0;
    const std::vector<ZUN_dataMatch> matching = Matched(data, network);
    EXPECT_EQ(withRate ? em.LearnWithRate(data, network, matching, &score, nullptr)
                       : em.Learn(data, network, matching, &score, nullptr),
              0);
    Numbers learned{{score}, Messages(network)};
    for (const char* id : {"A", "B", "M"}) {
        const std::vector<double> table =
            velom_test::ValuesOf(*network.GetNode(network.FindNode(id))->GetDefinition()->GetTable());
        learned.values.insert(learned.values.end(), table.begin(), table.end());
    }
    return learned;
}

Row Em(const std::string& name, int deleted, bool uniformStart, bool withRate = false) {
    return {name, [=] { return Learned(0, uniformStart, withRate); },
            [=] { return Learned(deleted, uniformStart, withRate); }, 1e-9};
}

// 3. The probability of evidence of a network without nodes, by clustering.
Numbers NoNodesEvidence() {
    ZUN_network network;
    double probability = -1.0;
    EXPECT_EQ(network.ProbEvidence(probability, false), 0);
    return Numbers{{probability}, Messages(network)};
}

std::vector<Row> Rows() {
    std::vector<Row> rows = {
        Em("EmOneDeletedUniformStart", 1, true), Em("EmOneDeletedOwnStart", 1, false),
        Em("EmTwoDeletedUniformStart", 2, true), Em("EmTwoDeletedOwnStart", 2, false),
        Em("EmWithRateOneDeleted", 1, false, true),
        {"NoNodesEvidence", [] { return Numbers{{1.0}, {}}; }, NoNodesEvidence},
        Large(".zun", "MauWeight1e100", ZUN_MAU, ZUN_TABLE, Place::kTable, 1e100),
        Large(".zun", "Cost1e60", ZUN_CPT, -1, Place::kCost, 1e60),
        Large(".zun", "CostMinusDblMax", ZUN_CPT, -1, Place::kCost, -DBL_MAX),
        // Netica writes interval bounds in the shortest form: a control row.
        Large(".dne", "Levels1e300", ZUN_CPT, -1, Place::kBounds, 1e300),
    };
    const std::pair<double, const char*> large[] = {{1e55, "1e55"},   {1e59, "1e59"},     {1e67, "1e67"},
                                                    {1e68, "1e68"},   {1e100, "1e100"},   {DBL_MAX, "DblMax"},
                                                    {-DBL_MAX, "MinusDblMax"}};
    for (const char* extension : {".zun", ".dne", ".dsc"})
        for (const auto& [value, name] : large)
            rows.push_back(Large(extension, std::string("Utility") + name, ZUN_TABLE, ZUN_LIST, Place::kTable, value));
    return rows;
}

class SameNumbers : public testing::TestWithParam<Row> {};

TEST_P(SameNumbers, BothComputationsAgree) {
    const Row& row = GetParam();
    const Numbers expected = row.expected(), actual = row.actual();
    EXPECT_EQ(actual.messages, expected.messages);
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_NEAR(actual.values[i], expected.values[i], row.tolerance * std::fabs(expected.values[i]))
            << i << ": " << std::hexfloat << actual.values[i];
}

INSTANTIATE_TEST_SUITE_P(EveryCase, SameNumbers, testing::ValuesIn(Rows()), RowName);

}  // namespace
