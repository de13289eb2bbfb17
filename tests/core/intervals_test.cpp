// Interval lookup over sorted bounds, the half-normal tail rule and sampling.
#include "core/intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/random.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kC = std::sqrt(2.0 / std::acos(-1.0));  // sqrt(2 / pi)

TEST(FindInterval, OnBetweenRepeatedAndInfiniteBounds) {
    const double bounds[] = {0.0, 1.0, 2.0};
    EXPECT_EQ(0, FindInterval(bounds, 3, 0.0));
    EXPECT_EQ(0, FindInterval(bounds, 3, std::nextafter(1.0, 0.0)));
    EXPECT_EQ(1, FindInterval(bounds, 3, 1.0));  // a bound opens the next interval
    EXPECT_EQ(1, FindInterval(bounds, 3, 2.0));  // the last bound closes the last interval
    EXPECT_EQ(-2, FindInterval(bounds, 3, std::nextafter(2.0, 3.0)));
    EXPECT_EQ(-2, FindInterval(bounds, 3, std::nextafter(0.0, -1.0)));
    EXPECT_EQ(-2, FindInterval(bounds, 3, kInf));
    EXPECT_EQ(-3, FindInterval(bounds, 1, 0.0));
    EXPECT_EQ(-3, FindInterval(bounds, 0, 0.0));
    EXPECT_EQ(0, FindInterval(bounds, 2, 1.0));  // a single interval holds its upper bound

    // NaN is neither below nor above a bound and no upper bound exceeds it:
    // the scan runs out and answers the last interval.
    EXPECT_EQ(1, FindInterval(bounds, 3, kNaN));
    const double four[] = {0.0, 1.0, 2.0, 3.0};
    EXPECT_EQ(2, FindInterval(four, 4, kNaN));

    const double repeated[] = {0.0, 1.0, 1.0, 2.0};
    EXPECT_EQ(1, FindInterval(repeated, 4, 1.0));  // the zero-width interval
    EXPECT_EQ(2, FindInterval(repeated, 4, 1.5));

    const double open[] = {-kInf, 0.0, 1.0, kInf};
    EXPECT_EQ(0, FindInterval(open, 4, -kInf));
    EXPECT_EQ(1, FindInterval(open, 4, 0.0));
    EXPECT_EQ(2, FindInterval(open, 4, kInf));
}

TEST(TailParameters, ScaleFromTheNeighbouringInterval) {
    // Without probabilities every interval weighs 1/3; both neighbours have width 1.
    ZUN_intervalSampler first;
    first.Init(0, {-kInf, 0.0, 1.0, kInf}, nullptr);
    EXPECT_TRUE(first.open);
    EXPECT_EQ(0.0, first.bound);
    EXPECT_EQ(-1.0, first.direction);
    EXPECT_DOUBLE_EQ(kC, first.scale);

    ZUN_intervalSampler last;
    last.Init(2, {-kInf, 0.0, 1.0, kInf}, nullptr);
    EXPECT_TRUE(last.open);
    EXPECT_EQ(1.0, last.bound);
    EXPECT_EQ(1.0, last.direction);
    EXPECT_DOUBLE_EQ(kC, last.scale);

    ZUN_intervalSampler middle;
    middle.Init(1, {-kInf, 0.0, 1.0, kInf}, nullptr);
    EXPECT_FALSE(middle.open);

    // Both ends of a two-interval list open: 2 x the tail's own probability.
    const double halves[] = {0.3, 0.7};
    ZUN_intervalSampler lowTail;
    lowTail.Init(0, {-kInf, 0.0, kInf}, halves);
    EXPECT_DOUBLE_EQ(0.6, lowTail.scale);
    EXPECT_EQ(-1.0, lowTail.direction);
    EXPECT_EQ(0.0, lowTail.bound);
    ZUN_intervalSampler highTail;
    highTail.Init(1, {-kInf, 0.0, kInf}, halves);
    EXPECT_DOUBLE_EQ(1.4, highTail.scale);
    EXPECT_EQ(1.0, highTail.direction);

    // Weighted: scale = p(tail) x c x width(neighbour) / p(neighbour).
    const std::vector<double> bounds = {-kInf, -2.0, 0.5, 4.0, 10.0, kInf};
    const double p[] = {0.05, 0.2, 0.4, 0.25, 0.1};
    double scale = 0.0, bound = 0.0, direction = 0.0;
    ComputeTailParameters(0, 5, bounds.data(), p, scale, bound, direction);
    EXPECT_DOUBLE_EQ(0.05 * kC * 2.5 / 0.2, scale);
    EXPECT_EQ(-2.0, bound);
    EXPECT_EQ(-1.0, direction);
    ComputeTailParameters(4, 5, bounds.data(), p, scale, bound, direction);
    EXPECT_DOUBLE_EQ(0.1 * kC * 6.0 / 0.25, scale);
    EXPECT_EQ(10.0, bound);

    // Only one end open: the other end is an ordinary closed interval.
    const std::vector<double> halfOpen = {0.0, 2.0, kInf};
    ZUN_intervalSampler tail;
    tail.Init(1, halfOpen, nullptr);
    EXPECT_DOUBLE_EQ(kC * 2.0, tail.scale);  // neighbour width 2, equal weights
    EXPECT_EQ(2.0, tail.bound);
    ZUN_intervalSampler closed;
    closed.Init(0, halfOpen, nullptr);
    EXPECT_FALSE(closed.open);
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
