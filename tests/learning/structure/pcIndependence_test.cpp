// PC's independence tests against separate computations: G2 against a
// chi-square tail of a direct count, Fisher's z against erfc, partial
// correlations against the inverse of the correlation submatrix.

#include <algorithm>
#include <cmath>

#include "learning/structure/countsTree.h"
#include "learning/structure/partialCorrelationCache.h"
#include "learning/structure/pc.h"
#include "learning/structure/pcTests.h"
#include "pc_data.h"
#include "structure_data.h"

namespace {

using velom_test::OracleRandom;

// One test of x and y given z on the records, through a counts tree of their own.
double TestOn(const std::vector<std::vector<int>>& records, const std::vector<int>& states, int x, int y,
              const std::vector<int>& z, double& strength, int& df) {
    const ZUN_dataset data = velom_test::DiscreteDataset(records, states);
    ZUN_countsTree tree(data);
    ZUN_pcTester tester(&tree, nullptr);
    return tester.Test(x, y, z, strength, df);
}

TEST(PcIndependence, GSquarePValuesAgreeWithASeparateChiSquareTail) {
    OracleRandom random(2207);
    for (int trial = 0; trial < 12; ++trial) {
        // Four variables, the fourth a noisy copy of the first, so that both
        // dependent and independent pairs are tested.
        std::vector<int> states = {random.Between(2, 3), random.Between(2, 3), random.Between(2, 3), 0};
        states[3] = states[0];
        std::vector<std::vector<int>> records(1500);
        for (auto& record : records) {
            record = {random.Index(states[0]), random.Index(states[1]), random.Index(states[2]), 0};
            record[3] = random.Chance(0.7) ? record[0] : random.Index(states[3]);
        }
        const ZUN_dataset data = velom_test::DiscreteDataset(records, states);
        ZUN_countsTree tree(data);
        ZUN_pcTester tester(&tree, nullptr);
        const struct {
            int x, y;
            std::vector<int> z;
        } rows[] = {{0, 1, {}}, {0, 3, {}}, {1, 2, {0}}, {0, 3, {2}}, {1, 3, {0, 2}}, {2, 1, {0, 3}}};
        for (const auto& row : rows) {
            double strength = -1.0;
            int df = 0;
            const double p = tester.Test(row.x, row.y, row.z, strength, df);
            // Every cell is filled, so no margin is zero.
            int expectedDf = (states[static_cast<size_t>(row.x)] - 1) * (states[static_cast<size_t>(row.y)] - 1);
            for (const int v : row.z) expectedDf *= states[static_cast<size_t>(v)];
            EXPECT_EQ(df, expectedDf) << trial;
            const double g2 = velom_test::GSquareStatistic(records, row.x, row.y, row.z);
            EXPECT_NEAR(p, velom_test::ChiSquareTail(g2, expectedDf), 1e-6) << trial << " g2 " << g2;
            EXPECT_NEAR(strength, g2 / (1500 * std::log(4.0)), 1e-12) << trial;
        }
    }
}

TEST(PcIndependence, ZeroMarginsReduceTheDegreesOfFreedomAndTooFewRecordsGiveMinusOne) {
    // x in 0..2, y in 0..1, z in 0..1; x = 2 never occurs with z = 0.
    std::vector<std::vector<int>> records;
    for (int k = 0; k < 120; ++k) {
        const int z = k % 2, y = (k / 2) % 2;
        const int x = z == 0 ? (k / 4) % 2 : (k / 4) % 3;
        records.push_back({x, y, z});
    }
    // With z = 0: zx = 1, zy = 0, term (3 - 1 - 1)(2 - 1) = 1; z = 1 keeps
    // (3 - 1)(2 - 1) = 2: df = 3.
    double strength = 0.0;
    int df = 0;
    const double p = TestOn(records, {3, 2, 2}, 0, 1, {2}, strength, df);
    EXPECT_EQ(df, 3);
    EXPECT_NEAR(p, velom_test::ChiSquareTail(velom_test::GSquareStatistic(records, 0, 1, {2}), 3), 1e-6);

    // A state of y that never occurs at level 0: (3 - 1)(3 - 1 - 1) = 2.
    TestOn(records, {3, 3, 2}, 0, 1, {}, strength, df);
    EXPECT_EQ(df, 2);

    // A variable fixed in one state leaves no degree of freedom; df is
    // raised to 1.
    for (auto& record : records) record[1] = 0;
    TestOn(records, {3, 2, 2}, 0, 1, {}, strength, df);
    EXPECT_EQ(df, 1);
    EXPECT_NEAR(strength, 0.0, 1e-12);

    // Too few records for the table: -1, nothing counted.
    for (const int n : {19, 20, 21}) {
        records.clear();
        for (int k = 0; k < n; ++k) records.push_back({k % 2, (k / 2) % 2});
        strength = 7.0;
        const double q = TestOn(records, {2, 2}, 0, 1, {}, strength, df);
        if (n <= 20) {
            EXPECT_EQ(q, -1.0) << n;
            EXPECT_EQ(strength, 7.0) << n;
        } else {
            EXPECT_GE(q, 0.0) << n;
        }
    }
}

TEST(PcIndependence, GammaTailEdgesAndFisherZAgainstTheNormalTail) {
    EXPECT_EQ(ZUN_pcGammaQ(1.0, -0.5), -1.0);
    EXPECT_EQ(ZUN_pcGammaQ(0.0, 1.0), -1.0);
    EXPECT_EQ(ZUN_pcGammaQ(2.0, 0.0), 1.0);
    const int records = 103;  // sqrt(N - |Z| - 3) = 10 with |Z| = 0
    for (const double z : {0.0, 0.5, 1.96, 3.0, 5.9, 6.0}) {
        const double r = std::tanh(z / 10.0);
        EXPECT_NEAR(ZUN_pcFisherP(r, records, 0), std::erfc(z / std::sqrt(2.0)), 2e-7) << z;
    }
    EXPECT_EQ(ZUN_pcFisherP(std::tanh(6.0001 / 10.0), records, 0), 0.0);
    EXPECT_EQ(ZUN_pcFisherP(1.0, records, 0), 0.0);
    EXPECT_TRUE(std::isnan(ZUN_pcFisherP(0.3, 4, 2)));
}

TEST(PcIndependence, PartialCorrelationsAgreeWithTheInverseOfTheCorrelationMatrix) {
    const int n = 7;
    const velom_test::ArcMatrix dag = velom_test::RandomDag(n, 2, 51);
    const auto records = velom_test::AsFloats(velom_test::LinearGaussianSample(dag, 400, 52));
    const ZUN_dataset data = velom_test::ContinuousDataset(records);
    ZUN_partialCorrelationCache cache(data);
    ASSERT_EQ(cache.GetNumberOfVariables(), n);
    ASSERT_EQ(cache.GetNumberOfRecords(), 400);
    OracleRandom random(53);
    for (int trial = 0; trial < 60; ++trial) {
        const std::vector<int> order = velom_test::Shuffled(random, n);
        const int x = order[0], y = order[1];
        std::vector<int> z(order.begin() + 2, order.begin() + 2 + random.Between(0, 4));
        std::sort(z.begin(), z.end());
        const double oracle = velom_test::PartialCorrelationByInverse(records, x, y, z);
        EXPECT_NEAR(cache.GetPartialCorrelation(x, y, z), oracle, 1e-10) << trial;
        EXPECT_NEAR(cache.GetPartialCorrelation(y, x, z), oracle, 1e-10) << trial;
    }
}

TEST(PcIndependence, TheCacheDropsEverythingPastItsLimit) {
    const int n = 14;
    const auto records =
        velom_test::AsFloats(velom_test::LinearGaussianSample(velom_test::RandomDag(n, 2, 61), 200, 62));
    const ZUN_dataset data = velom_test::ContinuousDataset(records);
    ZUN_partialCorrelationCache bounded(data), free(data);
    bounded.sizeLimit = 0;
    // Over 25,000 values of about 20 bytes each pass 256 KiB at least once.
    for (int x = 0; x < n; ++x)
        for (int y = x + 1; y < n; ++y) {
            std::vector<int> rest;
            for (int k = 0; k < n; ++k)
                if (k != x && k != y) rest.push_back(k);
            const int m = static_cast<int>(rest.size());
            for (int a = 0; a < m; ++a)
                for (int b = a + 1; b < m; ++b)
                    for (int c = b + 1; c < m; ++c) {
                        const std::vector<int> z = {rest[static_cast<size_t>(a)], rest[static_cast<size_t>(b)],
                                                    rest[static_cast<size_t>(c)]};
                        ASSERT_EQ(bounded.GetPartialCorrelation(x, y, z), free.GetPartialCorrelation(x, y, z));
                    }
        }
    EXPECT_EQ(bounded.GetCacheSize(), 0u);
    EXPECT_GT(free.GetCacheSize(), 0u);
}

TEST(PcIndependence, ThePathFilterDropsDeadEndNeighbours) {
    // 0 - 2 - 1, 0 - 3 - 5 - 1, 0 - 4 (a dead end), 6 joined to 1 only; the
    // edge 0 - 1 itself is taken out while the filter runs.
    ZUN_pattern pattern;
    pattern.SetSize(7);
    for (const auto& [a, b] :
         std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {0, 3}, {3, 5}, {5, 1}, {0, 4}, {6, 1}}) {
        pattern.SetEdge(a, b, 1);
        pattern.SetEdge(b, a, 1);
    }
    std::vector<char> visited(7, 0), reaching(7, 0);
    EXPECT_TRUE(ZUN_pc::MarkPathNodes(pattern, visited, reaching, 0, 1, 0));
    EXPECT_EQ(visited, (std::vector<char>{1, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(reaching, (std::vector<char>{1, 0, 1, 1, 0, 1, 0}));
}

}  // namespace
