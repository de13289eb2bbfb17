#include "core/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "core/inversion.h"
#include "core/random.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

TEST(Numbers, IntegerTexts) {
    const struct { const char* text; int status; int value; } rows[] = {
        {"-7", ZUN_OK, -7}, {"+5", ZUN_OK, 5}, {"  42", ZUN_OK, 42}, {"", ZUN_OK, 0}, {"12 ", ZUN_OUT_OF_RANGE, 12},
        {"1.5", ZUN_OUT_OF_RANGE, 1}, {"abc", ZUN_OUT_OF_RANGE, 0}, {"   ", ZUN_OUT_OF_RANGE, 0},
        {"0x10", ZUN_OUT_OF_RANGE, 0}, {"-", ZUN_OUT_OF_RANGE, 0}, {"007", ZUN_OK, 7}, {nullptr, ZUN_OUT_OF_RANGE, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        int value = 99;
        EXPECT_EQ(ParseInteger(row.text, &value), row.status);
        EXPECT_EQ(value, row.value);
    }
}

// Marker texts match exactly and case-sensitively; anything else goes to
// strtod, text after a number ignored, -2 only when nothing converts.
TEST(Numbers, RealTexts) {
    const struct { const char* text; int status; double value; } rows[] = {
        {"0.0E-2", ZUN_OK, ZUN_UNDEFINED_MARKER},     {"UNDEF.", ZUN_OK, ZUN_UNDEFINED_MARKER},
        {"0.0E-3", ZUN_OK, ZUN_ILLEGAL_MARKER},       {"ILLEGAL", ZUN_OK, ZUN_ILLEGAL_MARKER},
        {"0.0E-4", ZUN_OK, ZUN_NOT_AVAILABLE_MARKER}, {"NA", ZUN_OK, ZUN_NOT_AVAILABLE_MARKER},
        {"0.0E-5", ZUN_OK, 0.0},                      {"0.0E-20", ZUN_OK, 0.0},
        {"0.0e-2", ZUN_OK, 0.0},                      {"na", ZUN_OUT_OF_RANGE, 0.0},
        {"NAN", ZUN_OK, NAN},                         {"UNDEF", ZUN_OUT_OF_RANGE, 0.0},
        {"1.5abc", ZUN_OK, 1.5},                      {"0.25", ZUN_OK, 0.25},
        {"-3e2", ZUN_OK, -300.0},                     {"INF", ZUN_OK, INFINITY},
        {"", ZUN_OUT_OF_RANGE, 0.0},                  {nullptr, ZUN_OUT_OF_RANGE, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        double value = 99.0;
        EXPECT_EQ(ParseReal(row.text, &value), row.status);
        if (std::isnan(row.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(TextRoutines, DuplicateStringAndIntSearch) {
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    const char original[] = "r\xc3\xa9sum\xc3\xa9";
    char* copy = DuplicateString(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy, original);
    delete[] copy;
    const int values[] = {4, 7, 4, -1};
    EXPECT_EQ(IndexOfInt(values, 4, 4), 0);
    EXPECT_EQ(IndexOfInt(values, 4, -1), 3);
    EXPECT_EQ(IndexOfInt(values, 3, -1), ZUN_NO_ITEM);
    EXPECT_EQ(IndexOfInt(values, -2, 4), ZUN_NO_ITEM);
    EXPECT_EQ(IndexOfIntVector({4, 7, 7}, 7), 1);
    EXPECT_EQ(IndexOfIntVector({}, 0), ZUN_NO_ITEM);
}

// ---- moments of interval distributions, checked by numerical integration ----

constexpr double kPi = 3.14159265358979323846;

template <typename F>
double Simpson(F f, double a, double b, int steps = 20000) {
    const double h = (b - a) / steps;
    double sum = f(a) + f(b);
    for (int i = 1; i < steps; ++i) sum += f(a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// Builds the density the routines describe (uniform on closed intervals, half-normal tails
// whose scale follows the neighbour rule) and integrates x and x^2 against it:
// the expected mean and standard deviation.
std::pair<double, double> IntegrateMoments(const std::vector<double>& bounds, const std::vector<double>& p) {
    const int n = static_cast<int>(p.size());
    double m1 = 0.0, m2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = bounds[i], b = bounds[i + 1];
        if (std::isfinite(a) && std::isfinite(b)) {
            const double height = p[i] / (b - a);
            m1 += Simpson([&](double x) { return x * height; }, a, b);
            m2 += Simpson([&](double x) { return x * x * height; }, a, b);
            continue;
        }
        const bool below = !std::isfinite(a);
        const int next = below ? 1 : n - 2;
        const double sigma = n == 2 && !std::isfinite(bounds[0]) && !std::isfinite(bounds[2])
                                 ? 2.0 * p[i]
                                 : std::sqrt(2.0 / kPi) * p[i] * (bounds[next + 1] - bounds[next]) / p[next];
        const double c = below ? b : a, s = below ? -1.0 : 1.0;
        // Half-normal density in the distance t >= 0 from c, times the tail mass.
        auto density = [&](double t) {
            return p[i] * 2.0 / (sigma * std::sqrt(2.0 * kPi)) * std::exp(-t * t / (2.0 * sigma * sigma));
        };
        m1 += Simpson([&](double t) { return (c + s * t) * density(t); }, 0.0, 14.0 * sigma);
        m2 += Simpson([&](double t) { return (c + s * t) * (c + s * t) * density(t); }, 0.0, 14.0 * sigma);
    }
    return {m1, std::sqrt(m2 - m1 * m1)};
}

TEST(DiscreteMoments, AgainstNumericalIntegrationHandCasesAndDegenerateInputs) {
    // Uniform closed intervals, half-normal open ends; with two open intervals
    // each tail's scale is twice its own probability.
    const double inf = InfinityValue();
    const struct { std::vector<double> bounds, p; } integrated[] = {
        {{-2.0, -0.5, 0.0, 4.0, 4.5}, {0.1, 0.2, 0.6, 0.1}}, {{-inf, 0.0, 1.0, 2.0, inf}, {0.1, 0.3, 0.4, 0.2}},
        {{-inf, -1.0, 2.0}, {0.25, 0.75}}, {{5.0, 6.0, 8.0, inf}, {0.2, 0.5, 0.3}}, {{-inf, 0.5, inf}, {0.3, 0.7}}};
    for (const auto& row : integrated) {
        SCOPED_TRACE(::testing::PrintToString(row.bounds));
        const int n = static_cast<int>(row.p.size());
        const auto [mean, sd] = IntegrateMoments(row.bounds, row.p);
        EXPECT_NEAR(DiscreteMean(n, row.bounds.data(), row.p.data()), mean, 1e-9);
        EXPECT_NEAR(DiscreteStdDev(n, row.bounds.data(), row.p.data()), sd, 1e-9);
    }
    const double nan = NaNValue();
    // E[x^2] = 0.5 * 1/3 + 0.5 * 13/3 = 7/3 on {[0,1], [1,3]}. -DBL_MAX and
    // DBL_MAX are finite bounds (uniform intervals, not tails). An interval of probability
    // 0 adds nothing, even a tail whose neighbour has probability 0 too (its
    // scale would be 0/0): uniform on [1, 3] remains. n < 1 gives 0.
    const struct { std::vector<double> bounds, p; int n; double mean, sd; } rows[] = {
        {{0.0, 1.0, 3.0}, {0.5, 0.5}, 2, 1.25, std::sqrt(7.0 / 3.0 - 1.25 * 1.25)},
        {{-DBL_MAX, 0.0, 1.0}, {0.5, 0.5}, 2, 0.5 * (-DBL_MAX / 2) + 0.5 * 0.5, nan},
        {{0.0, 1.0, DBL_MAX}, {0.5, 0.5}, 2, 0.5 * 0.5 + 0.5 * (DBL_MAX / 2), nan},
        {{-inf, 0.0, 1.0, 3.0}, {0.0, 0.0, 1.0}, 3, 2.0, 2.0 / std::sqrt(12.0)},
        {{2.0, 4.0}, {1.0}, 1, 3.0, 2.0 / std::sqrt(12.0)},
        {{-inf, 0.0, 1.0}, {0.5, 0.5}, 0, 0.0, 0.0},
        {{-inf, 0.0, 1.0}, {0.5, 0.5}, -1, 0.0, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.bounds));
        EXPECT_DOUBLE_EQ(DiscreteMean(row.n, row.bounds.data(), row.p.data()), row.mean);
        if (!std::isnan(row.sd)) {
            EXPECT_DOUBLE_EQ(DiscreteStdDev(row.n, row.bounds.data(), row.p.data()), row.sd);
        }
    }
    // A NaN bound is open like an infinite one; probabilities are not normalised.
    const double nanBounds[] = {nan, 0.0, 1.0, 2.0}, infBounds[] = {-inf, 0.0, 1.0, 2.0};
    const double p[] = {0.2, 0.5, 0.3}, doubled[] = {0.4, 1.0, 0.6};
    EXPECT_DOUBLE_EQ(DiscreteMean(3, nanBounds, p), DiscreteMean(3, infBounds, p));
    EXPECT_DOUBLE_EQ(DiscreteMean(3, infBounds, doubled), 2.0 * DiscreteMean(3, infBounds, p));
    // A tail next to an interval of probability 0 has no finite mean; one open
    // interval alone has nothing to scale its tail from.
    const double zeroNext[] = {0.5, 0.0}, single[] = {0.0, inf}, one[] = {1.0};
    EXPECT_TRUE(std::isinf(DiscreteMean(2, infBounds, zeroNext)));
    EXPECT_TRUE(std::isnan(DiscreteMean(1, single, one)));
}

// ---- Gauss-Jordan inversion: random diagonally dominant matrices checked by A x A^-1 = I ----

TEST(InvertMatrix, StorageKindsAndRandomDiagonallyDominantMatrices) {
    // Borrowed rows: the inverse lands in the caller's block in row order, also
    // when rows were exchanged on the way.
    std::vector<double> data = {0.0, 2.0, 4.0, 0.0};
    ZUN_rowMatrix borrowed(2, 2, data.data());
    InvertMatrix(borrowed);
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.5, 0.0}), data);
    ZUN_rowMatrix owned(3, 3);
    ZUN_rowMatrix moved = std::move(owned);
    EXPECT_EQ(ZUN_rowMatrix::kOwnedBlock, moved.GetStorage());
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, owned.GetStorage());  // NOLINT(bugprone-use-after-move)
    moved[0][0] = moved[1][1] = moved[2][2] = 8.0;
    InvertMatrix(moved);
    EXPECT_EQ(0.125, moved[1][1]);

    ZUN_random generator(77u);
    for (int n = 1; n <= 12; ++n) {
        for (int trial = 0; trial < 5; ++trial) {
            SCOPED_TRACE(::testing::Message() << "n = " << n << ", trial " << trial);
            std::vector<std::vector<double>> original(n, std::vector<double>(n));
            ZUN_rowMatrix inverse(n, n);
            for (int r = 0; r < n; ++r) {
                double rowSum = 0.0;
                for (int c = 0; c < n; ++c) rowSum += std::fabs(original[r][c] = generator.NextDoubleRange(-1.0, 1.0));
                // Dominant diagonal of either sign keeps the matrix well conditioned.
                original[r][r] = (generator.NextInt(2) ? 1.0 : -1.0) * (rowSum + 1.0);
                std::copy(original[r].begin(), original[r].end(), inverse[r]);
            }
            InvertMatrix(inverse);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    double product = 0.0;
                    for (int k = 0; k < n; ++k) product += original[r][k] * inverse[k][c];
                    ASSERT_NEAR(r == c ? 1.0 : 0.0, product, 1e-12) << "entry (" << r << ", " << c << ")";
                }
            }
        }
    }
}

}  // namespace
