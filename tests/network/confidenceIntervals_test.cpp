// Confidence intervals of beliefs: the order statistics the bounds are taken
// at (the Dirichlet draws redone from the same seed), columns and nodes that
// keep their tables, the refusals, and the caller's network left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/random.h"
#include "expr/randomVariates.h"
#include "learning/data/instanceCounts.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

using Intervals = std::vector<std::vector<std::pair<double, double>>>;

ZUN_instanceCounts Counts(const ZUN_network& net, int value) {
    ZUN_instanceCounts counts;
    EXPECT_EQ(ZUN_OK, counts.SetUniform(net, value));
    return counts;
}

}  // namespace

// The draws redone from the network's seed (handle order, column order,
// outcome order, a gamma draw per outcome): the bounds are the lo-th and
// hi-th smallest, lo = trunc((1 - confidence) n / 2), hi = n - 1 - lo
// (confidence 0 with an even n gives hi < lo: both bounds are then the lo-th).
TEST(ConfidenceIntervals, BoundsAreTheOrderStatistics) {
    const double p = 0.35;
    const int count = 12;
    struct Row {
        int samples;
        double confidence;
        int lo, hi;
    };
    for (const Row& row : {Row{1000, 0.95, 25, 974}, Row{1000, 1.0, 0, 999}, Row{7, 0.5, 1, 5}, Row{9, 0.0, 4, 4},
                           Row{10, 0.0, 5, 5}, Row{1, 0.9, 0, 0}}) {
        SCOPED_TRACE(row.samples);
        ZUN_network net;
        net.SetRandomSeed(777);
        const int r = AddCpt(net, "R", 2, {}, {p, 1 - p});
        Intervals intervals;
        ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({r}, Counts(net, count), row.samples, intervals, row.confidence));
        ASSERT_EQ(1u, intervals.size());
        ASSERT_EQ(2u, intervals[0].size());
        ZUN_random generator(777);
        std::vector<double> beliefs[2];  // per outcome, each sorted on its own
        for (int s = 0; s < row.samples; ++s) {
            const double g0 = SampleGamma(generator, p * count, 1.0);
            const double g1 = SampleGamma(generator, (1 - p) * count, 1.0);
            beliefs[0].push_back(g0 / (g0 + g1));
            beliefs[1].push_back(g1 / (g0 + g1));
        }
        for (int k = 0; k < 2; ++k) {
            std::sort(beliefs[k].begin(), beliefs[k].end());
            EXPECT_DOUBLE_EQ(beliefs[k][static_cast<size_t>(row.lo)], intervals[0][k].first) << k;
            EXPECT_DOUBLE_EQ(beliefs[k][static_cast<size_t>(row.hi)], intervals[0][k].second) << k;
        }
    }
}

// Nodes and columns that keep their tables give intervals of zero width at
// the exact beliefs: every count 0; a deterministic column under evidence; a
// noisy-MAX child, whose writable table is not the table it computes.
TEST(ConfidenceIntervals, KeptTablesGiveZeroWidth) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.2, 0.8});
    const int b = AddCpt(net, "B", 2, {a}, {1.0, 0.0, 0.4, 0.6});
    Intervals intervals;
    ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({b, a}, Counts(net, 0), 50, intervals, 0.9));
    const double b0 = 0.2 * 1.0 + 0.8 * 0.4;
    const Intervals exact = {{{b0, b0}, {1 - b0, 1 - b0}}, {{0.2, 0.2}, {0.8, 0.8}}};
    ASSERT_EQ(exact.size(), intervals.size());
    for (size_t t = 0; t < exact.size(); ++t)
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(exact[t][k].first, intervals[t][k].first, 1e-12);
            EXPECT_NEAR(exact[t][k].second, intervals[t][k].second, 1e-12);
        }

    // A's evidence selects B's column (1, 0): it holds a 1.0 and never moves.
    ASSERT_EQ(ZUN_OK, Value(net, a).SetEvidence(0));
    ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({b}, Counts(net, 100), 50, intervals, 0.9));
    EXPECT_EQ((std::vector<std::pair<double, double>>{{1.0, 1.0}, {0.0, 0.0}}), intervals[0]);
    ASSERT_EQ(ZUN_OK, Value(net, a).ClearEvidence());

    // The same shape with B a noisy-MAX node (counts made on the CPT twin).
    const ZUN_instanceCounts twinCounts = Counts(net, 100);
    ZUN_network noisy(net);
    ASSERT_TRUE(AllOk({noisy.GetNode(b)->ChangeType(ZUN_NOISY_MAX), Value(noisy, a).SetEvidence(1),
                       noisy.UpdateBeliefs()}));
    const std::vector<double> given = ValuesOf(*Value(noisy, b).GetMatrix());
    ASSERT_EQ(ZUN_OK, noisy.CalcConfidenceIntervals({b}, twinCounts, 50, intervals, 0.9));
    EXPECT_NEAR(given[0], intervals[0][0].first, 1e-12);
    EXPECT_NEAR(given[0], intervals[0][0].second, 1e-12);
}

// Refusals leave `intervals` as they were; a successful run leaves the
// caller's tables, targets, evidence and values as they were.
TEST(ConfidenceIntervals, RefusalsAndTheCallersNetwork) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.2, 0.8});
    const int b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.4, 0.6});
    const int gone = AddCpt(net, "Gone");
    const ZUN_instanceCounts counts = Counts(net, 30);
    ASSERT_EQ(ZUN_OK, net.DeleteNode(gone));
    ZUN_network smaller;
    AddCpt(smaller, "A");
    const ZUN_instanceCounts shortCounts = Counts(smaller, 30);

    const Intervals sentinel = {{{-7.0, -7.0}}};
    struct Row {
        std::vector<int> targets;
        const ZUN_instanceCounts* counts;
        int samples;
        double confidence;
        int status;
    };
    for (const Row& row : {Row{{-1}, &counts, 10, 0.9, ZUN_OUT_OF_RANGE}, Row{{a, 99}, &counts, 10, 0.9, ZUN_OUT_OF_RANGE},
                           Row{{gone}, &counts, 10, 0.9, ZUN_OUT_OF_RANGE},
                           Row{{a, b, a}, &counts, 10, 0.9, ZUN_INVALID_VALUE},
                           Row{{a}, &shortCounts, 10, 0.9, ZUN_OUT_OF_RANGE},
                           Row{{a}, &counts, 0, 0.9, ZUN_OUT_OF_RANGE}, Row{{a}, &counts, 10, 1.5, ZUN_OUT_OF_RANGE}}) {
        Intervals intervals = sentinel;
        EXPECT_EQ(row.status, net.CalcConfidenceIntervals(row.targets, *row.counts, row.samples, intervals,
                                                          row.confidence));
        EXPECT_EQ(sentinel, intervals);
    }

    ASSERT_TRUE(AllOk({net.SetTarget(a, true), Value(net, a).SetEvidence(1), net.UpdateBeliefs()}));
    const std::vector<double> tableB = Table(net, b);
    const std::vector<double> beliefsA = ValuesOf(*Value(net, a).GetMatrix());
    const int validB = Value(net, b).IsValueValid();
    Intervals intervals;
    ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({b}, counts, 200, intervals, 0.9));
    EXPECT_LT(intervals[0][0].first, 0.4);
    EXPECT_GT(intervals[0][0].second, 0.4);
    EXPECT_EQ(tableB, Table(net, b));
    EXPECT_EQ((std::vector<double>{0.2, 0.8}), Table(net, a));
    EXPECT_EQ(beliefsA, ValuesOf(*Value(net, a).GetMatrix()));
    ExpectCodes({{"targets", net.GetTargetCount(), 1}, {"a", net.IsTarget(a), 1}, {"b", net.IsTarget(b), 0},
                 {"evidence", Value(net, a).GetEvidence(), 1}, {"valid", Value(net, b).IsValueValid(), validB}});
}
