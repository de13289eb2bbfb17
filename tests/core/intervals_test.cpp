// Interval lookup over sorted bounds, the half-normal tail rule and sampling.
#include "core/intervals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "core/random.h"
#include "core/status.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kC = std::sqrt(2.0 / std::acos(-1.0));  // sqrt(2 / pi)

TEST(FindInterval, OnBetweenRepeatedAndInfiniteBounds) {
    // A bound opens the next interval, the last bound closes the last interval,
    // a single interval holds its upper bound, a zero-width interval is found
    // only at its bound. NaN is neither below nor above a bound and no upper
    // bound exceeds it: the scan runs out and answers the last interval.
    const std::vector<double> three = {0.0, 1.0, 2.0}, four = {0.0, 1.0, 2.0, 3.0}, repeated = {0.0, 1.0, 1.0, 2.0};
    const std::vector<double> open = {-kInf, 0.0, 1.0, kInf};
    const struct { const std::vector<double>* bounds; int count; double value; int interval; } rows[] = {
        {&three, 3, 0.0, 0}, {&three, 3, std::nextafter(1.0, 0.0), 0}, {&three, 3, 1.0, 1}, {&three, 3, 2.0, 1},
        {&three, 3, std::nextafter(2.0, 3.0), ZUN_OUT_OF_RANGE},
        {&three, 3, std::nextafter(0.0, -1.0), ZUN_OUT_OF_RANGE},
        {&three, 3, kInf, ZUN_OUT_OF_RANGE}, {&three, 1, 0.0, ZUN_NO_ITEM}, {&three, 0, 0.0, ZUN_NO_ITEM},
        {&three, 2, 1.0, 0}, {&three, 3, kNaN, 1}, {&four, 4, kNaN, 2}, {&repeated, 4, 1.0, 1}, {&repeated, 4, 1.5, 2},
        {&open, 4, -kInf, 0}, {&open, 4, 0.0, 1}, {&open, 4, kInf, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(row.interval, FindInterval(row.bounds->data(), row.count, row.value))
            << row.value << " of " << row.count;
}

TEST(TailParameters, ScaleFromTheNeighbouringInterval) {
    // Without probabilities every interval weighs 1/n. Two open ends: twice the
    // tail's own probability. Otherwise p(tail) x c x width(neighbour) / p(neighbour).
    const std::vector<double> open = {-kInf, 0.0, 1.0, kInf}, halves = {-kInf, 0.0, kInf}, halfOpen = {0.0, 2.0, kInf};
    const std::vector<double> weighted = {-kInf, -2.0, 0.5, 4.0, 10.0, kInf}, lowOpen = {-kInf, 1.0, 3.0};
    const std::vector<double> widest = {-DBL_MAX, 0.0, DBL_MAX};  // finite bounds: closed intervals
    const double p2[] = {0.3, 0.7}, p5[] = {0.05, 0.2, 0.4, 0.25, 0.1};
    const struct {
        const std::vector<double>* bounds;
        const double* p;
        int i;
        bool open;
        double scale, bound, direction;
    } rows[] = {
        {&open, nullptr, 0, true, kC, 0.0, -1.0}, {&open, nullptr, 2, true, kC, 1.0, 1.0},
        {&open, nullptr, 1, false, 0, 0, 0}, {&halves, p2, 0, true, 0.6, 0.0, -1.0},
        {&halves, p2, 1, true, 1.4, 0.0, 1.0},
        {&weighted, p5, 0, true, 0.05 * kC * 2.5 / 0.2, -2.0, -1.0},
        {&weighted, p5, 4, true, 0.1 * kC * 6.0 / 0.25, 10.0, 1.0},
        {&halfOpen, nullptr, 1, true, kC * 2.0, 2.0, 1.0}, {&halfOpen, nullptr, 0, false, 0, 0, 0},
        {&lowOpen, nullptr, 0, true, kC * 2.0, 1.0, -1.0}, {&lowOpen, nullptr, 1, false, 0, 0, 0},
        {&widest, nullptr, 0, false, 0, 0, 0}, {&widest, nullptr, 1, false, 0, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "interval " << row.i << " of " << row.bounds->size() - 1);
        ZUN_intervalSampler sampler;
        sampler.Init(row.i, *row.bounds, row.p);
        EXPECT_EQ(row.open, sampler.open);
        EXPECT_EQ((*row.bounds)[row.i], sampler.lower);
        EXPECT_EQ((*row.bounds)[row.i + 1], sampler.upper);
        if (!row.open) continue;
        EXPECT_DOUBLE_EQ(row.scale, sampler.scale);
        EXPECT_EQ(row.bound, sampler.bound);
        EXPECT_EQ(row.direction, sampler.direction);
        double scale = 0.0, bound = 0.0, direction = 0.0;
        ComputeTailParameters(row.i, static_cast<int>(row.bounds->size()) - 1, row.bounds->data(), row.p, scale, bound,
                              direction);
        EXPECT_DOUBLE_EQ(row.scale, scale);
        EXPECT_EQ(row.bound, bound);
        EXPECT_EQ(row.direction, direction);
    }
}

TEST(IntervalSampler, ClosedIntervalIsUniform) {
    ZUN_intervalSampler sampler;
    sampler.Init(1, {0.0, 2.0, 5.0, 9.0}, nullptr);
    ASSERT_FALSE(sampler.open);
    ZUN_random generator(12345u);
    const int draws = 100000;
    double sum = 0.0;
    for (int i = 0; i < draws; ++i) {
        const double x = sampler.Sample(generator);
        ASSERT_GE(x, 2.0);
        ASSERT_LE(x, 5.0);
        sum += x;
    }
    // Uniform on [2, 5]: mean 3.5, sd 3 / sqrt(12).
    const double standardError = 3.0 / std::sqrt(12.0) / std::sqrt(static_cast<double>(draws));
    EXPECT_NEAR(3.5, sum / draws, 5.0 * standardError);

    // Each draw is exactly lower + U x width from the same stream.
    ZUN_random a(9u), b(9u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(2.0 + b.NextDouble() * 3.0, sampler.Sample(a));
}

TEST(IntervalSampler, OpenTailMeanMatchesTheHalfNormal) {
    // A half-normal with scale s has mean s x sqrt(2/pi) and variance s^2 (1 - 2/pi).
    struct Case {
        std::vector<double> bounds;
        std::vector<double> probabilities;
        int interval;
    };
    const std::vector<Case> cases = {
        {{-kInf, 0.0, 1.0, kInf}, {0.25, 0.5, 0.25}, 2},
        {{-kInf, -1.0, 3.0, kInf}, {0.1, 0.6, 0.3}, 0},
        {{-kInf, 0.0, kInf}, {0.3, 0.7}, 1},
    };
    ZUN_random generator(4242u);
    const int draws = 200000;
    for (const Case& c : cases) {
        ZUN_intervalSampler sampler;
        sampler.Init(c.interval, c.bounds, c.probabilities.data());
        ASSERT_TRUE(sampler.open);
        double sum = 0.0;
        for (int i = 0; i < draws; ++i) {
            const double x = sampler.Sample(generator);
            ASSERT_TRUE(sampler.direction > 0 ? x >= sampler.bound : x <= sampler.bound);
            sum += x;
        }
        const double expectedMean = sampler.bound + sampler.direction * sampler.scale * kC;
        const double standardError = sampler.scale * std::sqrt((1.0 - 2.0 / std::acos(-1.0)) / draws);
        EXPECT_NEAR(expectedMean, sum / draws, 5.0 * standardError) << "interval " << c.interval;
    }
}

}  // namespace
