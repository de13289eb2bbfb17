// Parameter estimation by counting against a direct count written here
// (forward samples of random networks, no records), the log-likelihood as a
// sum of logs; the refusals.

#include <algorithm>
#include <cmath>

#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/estimateCpt.h"
#include "network/nodeVal.h"

namespace {

using namespace dataset_test;

// ---- The direct count ----

// The expected table of node h: its family's counts over the visible
// records, then the 1/n rule (size 0) or the blend with the prior row.
std::vector<double> CountedTable(ZUN_network& net, const ZUN_dataset& data, const std::map<int, int>& columnOf, int h,
                                 double size, const std::vector<double>& prior) {
    std::vector<double> counts(prior.size(), 0.0);
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) counts[FamilyCell(net, data, columnOf, h, r)] += 1.0;
    const int n = net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
    for (size_t row = 0; row < counts.size(); row += static_cast<size_t>(n)) {
        bool zero = false;
        for (int k = 0; k < n; ++k) zero = zero || counts[row + k] == 0.0;
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            counts[row + k] += size != 0.0 ? size * prior[row + k] : zero ? 1.0 / n : 0.0;
            sum += counts[row + k];
        }
        for (int k = 0; k < n; ++k) counts[row + k] = sum == 0.0 ? 1.0 / n : counts[row + k] / sum;
    }
    return counts;
}

// Learns with the given size and compares every table and the log-likelihood
// with the direct count.
void CheckAgainstDirectCount(ZUN_network& net, const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching,
                             double size, const std::string& what) {
    const std::map<int, int> columnOf = ColumnOf(matching);
    std::map<int, std::vector<double>> expected;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        expected[h] = CountedTable(net, data, columnOf, h, size, TableOf(net, h));
    double logLikelihood = 1.0;
    ASSERT_EQ(EstimateCptParameters(net, data, matching, &logLikelihood, size), 0) << what;
    double expectedLogLikelihood = 0.0;
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r)
        for (const auto& [h, table] : expected)
            expectedLogLikelihood += std::log(table[FamilyCell(net, data, columnOf, h, r)]);
    ExpectTablesNear(net, expected, 1e-12, what);
    EXPECT_NEAR(logLikelihood, expectedLogLikelihood, 1e-9 * (1.0 + std::fabs(expectedLogLikelihood))) << what;
}

TEST(EstimateCpt, RefusalsChangeNothing) {
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int b = AddNode(net, "B", 3, {a});
    ZUN_dataset data = Columns({{"a", {0, 1}}, {"b", {0, 2}}, {"b missing", {-1, 2}}});
    data.AddFloatVariable("f", 0.0f);
    const std::vector<double> before = TableOf(net, b);
    const std::pair<const char*, std::vector<ZUN_dataMatch>> refusals[] = {
        {"one entry short", {{a, 0, 0}}},
        {"one entry too many", {{a, 0, 0}, {b, 0, 1}, {b, 0, 1}}},
        {"a node twice", {{a, 0, 0}, {a, 0, 1}}},
        {"not a node", {{a, 0, 0}, {9, 0, 1}}},
        {"a continuous column", {{a, 0, 0}, {b, 0, 3}}},
        {"a value beyond the outcomes", {{a, 0, 1}, {b, 0, 0}}},
        {"a missing cell", {{a, 0, 0}, {b, 0, 2}}},
    };
    for (const auto& [name, matching] : refusals) {
        double logLikelihood = 3.0;
        EXPECT_EQ(EstimateCptParameters(net, data, matching, &logLikelihood, 0.0), ZUN_OUT_OF_RANGE) << name;
        EXPECT_EQ(TableOf(net, b), before) << name;
        EXPECT_EQ(logLikelihood, 3.0) << name;
    }

    // A noisy-MAX or truth-table node anywhere: -51, no table touched.
    for (const int type : {ZUN_NOISY_MAX, ZUN_TRUTHTABLE}) {
        ZUN_network mixed;
        const int x = AddNode(mixed, "X", 2);
        const int y = mixed.AddNode(type, "Y");
        ASSERT_GE(y, 0);
        ASSERT_EQ(mixed.AddArc(x, y), 0);
        const std::vector<double> tableX = TableOf(mixed, x);
        EXPECT_EQ(EstimateCptParameters(mixed, data, {{x, 0, 0}, {y, 0, 0}}, nullptr, 0.0), ZUN_WRONG_NODE_TYPE);
        EXPECT_EQ(TableOf(mixed, x), tableX);
    }
}

TEST(EstimateCpt, RandomNetworksAgreeWithDirectCount) {
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        // Every fifth without records: the 1/n rule at size 0, the prior at any other.
        const int count = seed % 5 == 0 ? 0 : static_cast<int>(20 + 37 * seed);
        SampledNetwork s(3 + static_cast<int>(seed % 6), seed, count, seed * 7919, 0.0);
        const std::string what = "seed " + std::to_string(seed);
        if (seed % 4 == 1) std::reverse(s.matching.begin(), s.matching.end());  // out of node order
        if (seed % 3 == 0) {
            // A record index of repeated and skipped records.
            std::vector<int> index;
            for (int r = 0; r < count; r += 3) index.insert(index.end(), {r, r});
            s.data.SetRecordIndex(index);
        }
        CheckAgainstDirectCount(s.net, s.data, s.matching, seed % 2 == 0 ? 0.0 : 4.0, what);

        // Belief updating sees the tables written in place.
        ASSERT_EQ(s.net.UpdateBeliefs(), 0);
        CheckAgainstDirectCount(s.net, s.data, s.matching, 0.0, what + " relearned");
        ASSERT_EQ(s.net.UpdateBeliefs(), 0);
        const velom_test::JointOracle learned = velom_test::JointOracleFromNetwork(s.net);
        for (const velom_test::OracleNode& node : learned.Nodes()) {
            ExpectNear(velom_test::ValuesOf(*s.net.GetNode(node.key)->GetValue()->GetMatrix()),
                       learned.Marginal(node.key), 1e-12, what + " beliefs");
        }
    }
}

}  // namespace
