// The generator against golden streams of the independent Python model in tests/support/random_reference.py
// (doubles compared by bit pattern; the streams cover every Skip count from 0 to 20, NextInt(1), sd 0 and
// sd < 0); interval lookup and the half-normal tail rule.
#include "core/random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "core/intervals.h"
#include "core/status.h"
#include "support/random_golden.h"

namespace {

namespace golden = random_golden;

// Exact equality of a double with a golden bit pattern; the model writes NaN
// as the default quiet NaN, which only has to come out as some NaN here.
::testing::AssertionResult SameDouble(std::uint64_t expectedBits, double actual) {
    double expected = 0.0;
    std::uint64_t actualBits = 0;
    std::memcpy(&expected, &expectedBits, sizeof expected);
    std::memcpy(&actualBits, &actual, sizeof actualBits);
    if (std::isnan(expected) ? std::isnan(actual) : actualBits == expectedBits) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (bits 0x" << std::hex << expectedBits
                                         << "), got " << actual << " (bits 0x" << actualBits << ")";
}

TEST(RandomGolden, StreamsDistributionsSkipsAndMixedCallsMatchTheReferenceModel) {
    // The normal means and deviations change from call to call, so a spare
    // scaled by the wrong call's arguments, or a draw consumed by a NaN call, shows up.
    for (int s = 0; s < golden::kSeedCount; ++s) {
        SCOPED_TRACE(::testing::Message() << "seed " << golden::kSeeds[s]);
        ZUN_random words(golden::kSeeds[s]), doubles = words, ranges = words, ints = words, normals = words;
        for (int i = 0; i < golden::kDraws; ++i) {
            SCOPED_TRACE(::testing::Message() << "draw " << i);
            ASSERT_EQ(golden::kNext[s][i], words.Next());
            ASSERT_TRUE(SameDouble(golden::kDoubleBits[s][i], doubles.NextDouble()));
            const double a = golden::kRangeLows[i % std::size(golden::kRangeLows)];
            const double b = golden::kRangeHighs[i % std::size(golden::kRangeHighs)];
            ASSERT_TRUE(SameDouble(golden::kRangeBits[s][i], ranges.NextDoubleRange(a, b)));
            const int n = golden::kIntBounds[i % std::size(golden::kIntBounds)];
            ASSERT_EQ(golden::kInt[s][i], ints.NextInt(n)) << "n = " << n;
            const double mean = golden::kNormalMeans[i % std::size(golden::kNormalMeans)];
            const double sd = golden::kNormalSds[i % std::size(golden::kNormalSds)];
            ASSERT_TRUE(SameDouble(golden::kNormalBits[s][i], normals.SampleNormal(mean, sd))) << mean << ", " << sd;
        }

        ZUN_random generator(golden::kSeeds[s]);
        int position = 0;
        for (int call = 0; call < golden::kDistributionCalls; ++call) {
            const int n = golden::kDistributionSizes[call % std::size(golden::kDistributionSizes)];
            std::vector<double> out(n, -1.0);
            generator.NextDistribution(n, out.data());
            for (int k = 0; k < n; ++k, ++position)
                ASSERT_TRUE(SameDouble(golden::kDistributionBits[s][position], out[k])) << "call " << call;
        }

        // The model skips one step at a time; the engine may take two at once.
        for (int i = 0; i < golden::kSkipCases; ++i) {
            ZUN_random skipped(golden::kSeeds[s]);
            skipped.Skip(golden::kSkipCounts[i]);
            EXPECT_EQ(golden::kAfterSkip[s][i], skipped.Next()) << "Skip(" << golden::kSkipCounts[i] << ")";
        }

        ZUN_random mixed(golden::kSeeds[s]);
        for (int i = 0; i < golden::kMixedOps; ++i) {
            SCOPED_TRACE(::testing::Message() << "op " << i);
            const std::uint64_t expected = golden::kMixed[s][i];
            switch (golden::kMixedPattern[i % std::size(golden::kMixedPattern)]) {
                case 0: ASSERT_EQ(expected, mixed.Next()); break;
                case 1: ASSERT_TRUE(SameDouble(expected, mixed.NextDouble())); break;
                case 2: ASSERT_EQ(expected, static_cast<std::uint64_t>(mixed.NextInt(6))); break;
                case 3: ASSERT_TRUE(SameDouble(expected, mixed.SampleNormal(0.0, 1.0))); break;
                case 4: ASSERT_TRUE(SameDouble(expected, mixed.SampleNormal(3.0, 0.25))); break;
                case 5: mixed.Skip(3); break;
                case 6: ASSERT_TRUE(SameDouble(expected, mixed.NextDoubleRange(-4.0, 4.0))); break;
                default: FAIL() << "unknown operation code";
            }
        }
    }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kC = std::sqrt(2.0 / std::acos(-1.0));  // sqrt(2 / pi)

TEST(Random, PickIndexNeedsTheSumToExceedU) {
    // 0.2 does not exceed 0.2; a sum never exceeded gives the last index; a
    // zero weight is never picked at u = 0.
    const double weights[] = {0.2, 0.3, 0.5}, zeroFirst[] = {0.0, 1.0};
    const struct { const double* weights; int n; double u; int index; } rows[] = {
        {weights, 3, 0.1, 0}, {weights, 3, 0.2, 1}, {weights, 3, 0.19999, 0}, {weights, 3, 0.9999, 2},
        {weights, 3, 1.5, 2}, {weights, 3, -1.0, 0}, {zeroFirst, 2, 0.0, 1}, {weights, 1, 0.5, 0},
        {weights, 0, 0.5, -1}};
    for (const auto& row : rows) EXPECT_EQ(row.index, PickIndex(row.weights, row.n, row.u)) << row.n << ", " << row.u;
}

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
    const struct { const std::vector<double>* bounds; const double* p; int i; bool open; double scale, bound, direction; }
        rows[] = {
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

}  // namespace
