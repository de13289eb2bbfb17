// Numbers that two computations must give alike, one row per case, with nothing logged: a network's
// reals and those read back from a text format, EM's tables and score with and without deleted nodes
// in the network, and the probability of no evidence by clustering and as 1.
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

using Build = std::function<void(ZUN_network&)>;
using Values = std::function<std::vector<double>(ZUN_network&)>;

// 1. Reals as built, against those read back from a file of the format.
Row ReadBack(const std::string& name, const char* extension, const Build& build, const Values& values) {
    return {name + "_" + (extension + 1),
            [=] {
                ZUN_network network;
                build(network);
                return Numbers{values(network), {}};
            },
            [=] {
                ZUN_network network, back;
                build(network);
                const formats_test::TempFile file("", extension);
                EXPECT_EQ(network.WriteFile(file.Path()), 0);
                EXPECT_EQ(back.ReadFile(file.Path()), 0) << file.Content();
                Strings messages = Messages(network);
                for (const std::string& message : Messages(back)) messages.push_back(message);
                return Numbers{values(back), messages};
            }};
}

// Utility U of decision D, {value, 1.5}; chance node C observed at the cost of value.
Row Utility(const char* extension, double value, const std::string& name) {
    return ReadBack(
        "Utility" + name, extension,
        [=](ZUN_network& network) {
            const int u = network.AddNode(ZUN_TABLE, "U");
            ASSERT_EQ(network.AddArc(network.AddNode(ZUN_LIST, "D"), u), 0);
            ASSERT_EQ(network.GetNode(u)->GetDefinition()->SetDefinition(std::vector<double>{value, 1.5}), 0);
        },
        [](ZUN_network& network) { return TableOf(network, network.FindNode("U")); });
}

Row Cost(const char* extension, double value, const std::string& name) {
    return ReadBack(
        "Cost" + name, extension,
        [=](ZUN_network& network) {
            ASSERT_EQ(network.GetNode(network.AddNode(ZUN_CPT, "C"))->SetCost(std::vector<double>{value}), 0);
        },
        [](ZUN_network& network) { return velom_test::ValuesOf(network.GetNode(network.FindNode("C"))->GetCost()); });
}

// 2. EM on A, B and noisy-MAX M(A, B), with deleted nodes below them and without any.
ZUN_network NoisyMaxNetwork(int deleted) {
    ZUN_network random;
    const int a = AddNode(random, "A", 2), b = AddNode(random, "B", 2);
    const int m = random.AddNode(ZUN_NOISY_MAX, "M");
    EXPECT_EQ(random.AddArc(a, m) | random.AddArc(b, m), 0);
    ZUN_random generator(5);
    EXPECT_EQ(random.RandomizeParameters(&generator), 0);
    ZUN_network network;
    for (int z = 0; z < deleted; ++z) AddNode(network, ("Z" + std::to_string(z)).c_str(), 2);
    const int na = AddNode(network, "A", 2), nb = AddNode(network, "B", 2);
    const int nm = network.AddNode(ZUN_NOISY_MAX, "M");
    EXPECT_EQ(network.AddArc(na, nm) | network.AddArc(nb, nm), 0);
    for (const char* id : {"A", "B", "M"})
        EXPECT_EQ(network.GetNode(network.FindNode(id))->GetDefinition()->SetDefinition(
                      *random.GetNode(random.FindNode(id))->GetDefinition()->GetTable()),
                  0);
    for (int z = 0; z < deleted; ++z)
        EXPECT_EQ(network.DeleteNode(network.FindNode(("Z" + std::to_string(z)).c_str())), 0);
    return network;
}

// The learned parameters of A, B and M and the score, from 60 records with a quarter of the cells missing.
Numbers Learned(int deleted, bool uniformStart, bool withRate) {
    ZUN_network sampled = NoisyMaxNetwork(0);
    std::vector<ZUN_dataMatch> unused;
    ZUN_dataset data = SampledData(sampled, velom_test::JointOracleFromNetwork(sampled), 60, 11, 0.25, unused);
    ZUN_network network = NoisyMaxNetwork(deleted);
    ZUN_em em;
    em.seed = 1;
    if (uniformStart) em.SetUniformizeParameters(true); else em.SetRandomizeParameters(false);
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

// 3. The probability of evidence of a network without nodes, by clustering: 1, as by the chain rule.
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
        ReadBack("MauWeight1e100", ".zun",
                 [](ZUN_network& network) {
                     const int w = network.AddNode(ZUN_MAU, "W");
                     ASSERT_EQ(network.AddArc(network.AddNode(ZUN_TABLE, "U"), w), 0);
                     ASSERT_EQ(network.GetNode(w)->GetDefinition()->SetDefinition(std::vector<double>{1e100}), 0);
                 },
                 [](ZUN_network& network) { return TableOf(network, network.FindNode("W")); }),
        Cost(".zun", 1e60, "1e60"), Cost(".zun", -DBL_MAX, "MinusDblMax"),
        // Netica writes interval bounds in the shortest form: a control row.
        ReadBack("Levels1e300", ".dne",
                 [](ZUN_network& network) {
                     const int a = network.AddNode(ZUN_CPT, "A");
                     ASSERT_EQ(static_cast<ZUN_discDef&>(*network.GetNode(a)->GetDefinition())
                                   .SetIntervals({-1e300, 0.0, 1e300, 1e301}, true),
                               0);
                 },
                 [](ZUN_network& network) {
                     std::vector<double> bounds;
                     static_cast<ZUN_discDef&>(*network.GetNode(network.FindNode("A"))->GetDefinition())
                         .GetIntervals(bounds);
                     return bounds;
                 }),
    };
    const std::pair<double, const char*> large[] = {{1e55, "1e55"},   {1e59, "1e59"},
                                                    {1e67, "1e67"},   {1e68, "1e68"},
                                                    {1e100, "1e100"}, {DBL_MAX, "DblMax"},
                                                    {-DBL_MAX, "MinusDblMax"}};
    for (const char* extension : {".zun", ".dne", ".dsc"})
        for (const auto& [value, name] : large) rows.push_back(Utility(extension, value, name));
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
