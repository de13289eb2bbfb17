// Confidence intervals of beliefs: the bounds of a learned root's belief
// against the Beta distribution its Dirichlet draws follow (CDF by numeric
// integration), the order statistics the bounds are taken at (the draws
// redone from the same seed), columns and nodes that keep their tables, the
// refusals, and the caller's network left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/status.h"
#include "expr/randomVariates.h"
#include "learning/data/instanceCounts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

using velom_test::ValuesOf;

namespace {

using Intervals = std::vector<std::vector<std::pair<double, double>>>;

// P(X <= x) for X ~ Beta(a, b), a, b >= 1: Simpson's rule over the
// unnormalised density, divided by its integral over [0, 1].
double BetaCdf(double a, double b, double x) {
    const auto integral = [&](double upper) {
        const int n = 20000;
        const double h = upper / n;
        double sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double t = i * h;
            const double f = std::pow(t, a - 1) * std::pow(1 - t, b - 1);
            sum += f * (i == 0 || i == n ? 1 : i % 2 == 1 ? 4 : 2);
        }
        return sum * h / 3;
    };
    return integral(x) / integral(1.0);
}

int AddCpt(ZUN_network& net, const char* id) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0);
    return h;
}

void SetTable(ZUN_network& net, int h, const std::vector<double>& table) {
    ASSERT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetDefinition(table));
}

ZUN_instanceCounts Counts(const ZUN_network& net, int value) {
    ZUN_instanceCounts counts;
    EXPECT_EQ(ZUN_OK, counts.SetUniform(net, value));
    return counts;
}

}  // namespace

// A root (p, 1 - p) with count c: each sampled belief of its first outcome is
// Beta(pc, (1 - p)c), so the bounds sit at the requested tails of that law, up
// to the order statistic's own spread (binomial, |z| <= 4.9: a false alarm
// rate of 1e-6 per check).
TEST(ConfidenceIntervals, RootBoundsFollowTheBetaLaw) {
    struct Row {
        double p;
        int count;
        int samples;
        double confidence;
    };
    for (const Row& row : {Row{0.3, 20, 4000, 0.9}, Row{0.5, 8, 3000, 0.8}, Row{0.8, 50, 2000, 0.95}}) {
        SCOPED_TRACE(row.p);
        ZUN_network net;
        net.SetRandomSeed(12345);
        const int r = AddCpt(net, "R");
        SetTable(net, r, {row.p, 1 - row.p});
        Intervals intervals;
        ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({r}, Counts(net, row.count), row.samples, intervals,
                                                      row.confidence));
        ASSERT_EQ(1u, intervals.size());
        ASSERT_EQ(2u, intervals[0].size());
        const double tail = (1 - row.confidence) / 2;
        const double spread = 4.9 * std::sqrt(tail * (1 - tail) / row.samples);
        const double a = row.p * row.count, b = (1 - row.p) * row.count;
        EXPECT_NEAR(tail, BetaCdf(a, b, intervals[0][0].first), spread);
        EXPECT_NEAR(1 - tail, BetaCdf(a, b, intervals[0][0].second), spread);
        // Outcome 1 is 1 - outcome 0 in every sample: its bounds mirror them,
        // which holds only with hi = n - 1 - lo.
        EXPECT_NEAR(1 - intervals[0][0].second, intervals[0][1].first, 1e-12);
        EXPECT_NEAR(1 - intervals[0][0].first, intervals[0][1].second, 1e-12);
    }
}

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
        const int r = AddCpt(net, "R");
        SetTable(net, r, {p, 1 - p});
        Intervals intervals;
        ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({r}, Counts(net, count), row.samples, intervals, row.confidence));
        ZUN_random generator(777);
        std::vector<double> beliefs;
        for (int s = 0; s < row.samples; ++s) {
            const double g0 = SampleGamma(generator, p * count, 1.0);
            const double g1 = SampleGamma(generator, (1 - p) * count, 1.0);
            beliefs.push_back(g0 / (g0 + g1));
        }
        std::sort(beliefs.begin(), beliefs.end());
        EXPECT_DOUBLE_EQ(beliefs[static_cast<size_t>(row.lo)], intervals[0][0].first);
        EXPECT_DOUBLE_EQ(beliefs[static_cast<size_t>(row.hi)], intervals[0][0].second);
    }
}

// Nodes and columns that keep their tables give intervals of zero width at
// the exact beliefs: every count 0; a deterministic column under evidence; a
// noisy-MAX child, whose writable table is not the table it computes.
TEST(ConfidenceIntervals, KeptTablesGiveZeroWidth) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, b));
    SetTable(net, a, {0.2, 0.8});
    SetTable(net, b, {1.0, 0.0, 0.4, 0.6});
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
    ASSERT_EQ(ZUN_OK, net.GetNode(a)->GetValue()->SetEvidence(0));
    ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({b}, Counts(net, 100), 50, intervals, 0.9));
    EXPECT_EQ((std::vector<std::pair<double, double>>{{1.0, 1.0}, {0.0, 0.0}}), intervals[0]);
    ASSERT_EQ(ZUN_OK, net.GetNode(a)->GetValue()->ClearEvidence());

    // The same shape with B a noisy-MAX node (counts made on the CPT twin).
    const ZUN_instanceCounts twinCounts = Counts(net, 100);
    ZUN_network noisy(net);
    ASSERT_EQ(ZUN_OK, noisy.GetNode(b)->ChangeType(ZUN_NOISY_MAX));
    ASSERT_EQ(ZUN_OK, noisy.GetNode(a)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, noisy.UpdateBeliefs());
    const std::vector<double> given = ValuesOf(*noisy.GetNode(b)->GetValue()->GetMatrix());
    ASSERT_EQ(ZUN_OK, noisy.CalcConfidenceIntervals({b}, twinCounts, 50, intervals, 0.9));
    EXPECT_NEAR(given[0], intervals[0][0].first, 1e-12);
    EXPECT_NEAR(given[0], intervals[0][0].second, 1e-12);
}

// Refusals leave `intervals` as they were; a successful run leaves the
// caller's tables, targets, evidence and values as they were.
TEST(ConfidenceIntervals, RefusalsAndTheCallersNetwork) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B");
    const int gone = AddCpt(net, "Gone");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, b));
    SetTable(net, a, {0.2, 0.8});
    SetTable(net, b, {0.9, 0.1, 0.4, 0.6});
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

    ASSERT_EQ(ZUN_OK, net.SetTarget(a, true));
    ASSERT_EQ(ZUN_OK, net.GetNode(a)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    const std::vector<double> tableB = ValuesOf(*net.GetNode(b)->GetDefinition()->GetTable());
    const std::vector<double> beliefsA = ValuesOf(*net.GetNode(a)->GetValue()->GetMatrix());
    const bool validB = net.GetNode(b)->GetValue()->IsValueValid();
    Intervals intervals;
    ASSERT_EQ(ZUN_OK, net.CalcConfidenceIntervals({b}, counts, 200, intervals, 0.9));
    EXPECT_LT(intervals[0][0].first, 0.4);
    EXPECT_GT(intervals[0][0].second, 0.4);
    EXPECT_EQ(tableB, ValuesOf(*net.GetNode(b)->GetDefinition()->GetTable()));
    EXPECT_EQ((std::vector<double>{0.2, 0.8}), ValuesOf(*net.GetNode(a)->GetDefinition()->GetTable()));
    EXPECT_EQ(1, net.GetTargetCount());
    EXPECT_EQ(1, net.IsTarget(a));
    EXPECT_EQ(0, net.IsTarget(b));
    EXPECT_EQ(1, net.GetNode(a)->GetValue()->GetEvidence());
    EXPECT_EQ(beliefsA, ValuesOf(*net.GetNode(a)->GetValue()->GetMatrix()));
    EXPECT_EQ(validB, net.GetNode(b)->GetValue()->IsValueValid());
}
