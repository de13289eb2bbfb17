// The generator against golden streams of the independent Python model in
// tests/support/random_reference.py (doubles compared by bit pattern; the
// streams cover every Skip count from 0 to 20, NextInt(1), sd 0 and sd < 0),
// plus reseeding, the clock seed and PickIndex.
#include "core/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/random_golden.h"

namespace {

namespace golden = random_golden;

std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename T, std::size_t N>
constexpr int Length(const T (&)[N]) {
    return static_cast<int>(N);
}

// Exact equality of a double with a golden bit pattern; the model writes NaN
// as the default quiet NaN, which only has to come out as some NaN here.
::testing::AssertionResult SameDouble(std::uint64_t expectedBits, double actual) {
    double expected = 0.0;
    std::memcpy(&expected, &expectedBits, sizeof expected);
    if (std::isnan(expected) ? std::isnan(actual) : Bits(actual) == expectedBits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (bits 0x" << std::hex << expectedBits
                                         << "), got " << actual << " (bits 0x" << Bits(actual) << ")";
}

TEST(RandomGolden, SingleKindStreamsMatchTheReferenceModel) {
    // The normal means and deviations change from call to call, so a spare
    // scaled by the wrong call's arguments, or a draw consumed by a NaN call, shows up.
    for (int s = 0; s < golden::kSeedCount; ++s) {
        SCOPED_TRACE(::testing::Message() << "seed " << golden::kSeeds[s]);
        ZUN_random words(golden::kSeeds[s]), doubles = words, ranges = words, ints = words, normals = words;
        for (int i = 0; i < golden::kDraws; ++i) {
            SCOPED_TRACE(::testing::Message() << "draw " << i);
            ASSERT_EQ(golden::kNext[s][i], words.Next());
            const double u = doubles.NextDouble();
            ASSERT_TRUE(SameDouble(golden::kDoubleBits[s][i], u));
            ASSERT_TRUE(u >= 0.0 && u < 1.0);
            const double a = golden::kRangeLows[i % Length(golden::kRangeLows)];
            const double b = golden::kRangeHighs[i % Length(golden::kRangeHighs)];
            ASSERT_TRUE(SameDouble(golden::kRangeBits[s][i], ranges.NextDoubleRange(a, b)));
            const int n = golden::kIntBounds[i % Length(golden::kIntBounds)];
            const int value = ints.NextInt(n);
            ASSERT_EQ(golden::kInt[s][i], value) << "n = " << n;
            ASSERT_TRUE(value >= 0 && value < n);
            const double mean = golden::kNormalMeans[i % Length(golden::kNormalMeans)];
            const double sd = golden::kNormalSds[i % Length(golden::kNormalSds)];
            ASSERT_TRUE(SameDouble(golden::kNormalBits[s][i], normals.SampleNormal(mean, sd))) << mean << ", " << sd;
        }
    }
}

TEST(RandomGolden, DistributionsSkipsAndMixedCallsMatchTheReferenceModel) {
    for (int s = 0; s < golden::kSeedCount; ++s) {
        SCOPED_TRACE(::testing::Message() << "seed " << golden::kSeeds[s]);
        ZUN_random generator(golden::kSeeds[s]);
        int position = 0;
        for (int call = 0; call < golden::kDistributionCalls; ++call) {
            const int n = golden::kDistributionSizes[call % Length(golden::kDistributionSizes)];
            std::vector<double> out(n, -1.0);
            generator.NextDistribution(n, out.data());
            double sum = 0.0;
            for (int k = 0; k < n; ++k, ++position) {
                ASSERT_TRUE(SameDouble(golden::kDistributionBits[s][position], out[k])) << "call " << call;
                ASSERT_GT(out[k], 0.0);
                sum += out[k];
            }
            ASSERT_NEAR(1.0, sum, 1e-12);
            ASSERT_TRUE(n != 1 || out[0] == 1.0);
        }
        EXPECT_EQ(Length(golden::kDistributionBits[s]), position);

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
            switch (golden::kMixedPattern[i % Length(golden::kMixedPattern)]) {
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

TEST(Random, ReseedingRestartsTheStreamAndDropsTheSpare) {
    ZUN_random generator(2024u);
    const double first = generator.SampleNormal(0.0, 1.0);
    const double spare = generator.SampleNormal(0.0, 1.0);
    const std::uint32_t afterNormals = generator.Next();

    generator.Seed(2024u);
    EXPECT_EQ(Bits(first), Bits(generator.SampleNormal(0.0, 1.0)));  // leaves a spare behind
    generator.Seed(2024u);
    // Had the spare survived, this would return it instead of a fresh deviate.
    EXPECT_EQ(Bits(first), Bits(generator.SampleNormal(0.0, 1.0)));
    EXPECT_EQ(Bits(spare), Bits(generator.SampleNormal(0.0, 1.0)));
    EXPECT_EQ(afterNormals, generator.Next());

    // Copies continue the same stream independently.
    ZUN_random copy = generator;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(generator.Next(), copy.Next());
}

TEST(Random, ClockSeedGivesAUsableStream) {
    ZUN_random generator(0u);
    const int draws = 20000;
    double sum = 0.0;
    bool allEqual = true;
    const double first = generator.NextDouble();
    for (int i = 0; i < draws; ++i) {
        const double u = generator.NextDouble();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        allEqual = allEqual && u == first;
        sum += u;
    }
    EXPECT_FALSE(allEqual);
    // Uniform mean 1/2, standard error sqrt(1/12 / draws); allow 6 of them.
    EXPECT_NEAR(0.5, sum / draws, 6.0 * std::sqrt(1.0 / 12.0 / draws));
    generator.Seed(0u);
    EXPECT_FALSE(std::isnan(generator.SampleNormal(0.0, 1.0)));
}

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

}  // namespace
