#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/inversion.h"
#include "core/random.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string Formatted(double value) {
    char out[ZUN_REAL_TEXT_CAPACITY];
    EXPECT_EQ(FormatReal(out, value), ZUN_OK);
    return out;
}

// The markers are 2, 3 and 4 times DBL_MIN = 2^-1022.
const std::uint64_t kUndefinedBits = 0x0020000000000000ULL, kIllegalBits = 0x0028000000000000ULL,
                    kNotAvailableBits = 0x0030000000000000ULL;

TEST(Numbers, MarkerBitPatterns) {
    const struct { double marker; std::uint64_t bits; double multiple; } rows[] = {
        {ZUN_UNDEFINED_MARKER, kUndefinedBits, 2.0}, {ZUN_ILLEGAL_MARKER, kIllegalBits, 3.0},
        {ZUN_NOT_AVAILABLE_MARKER, kNotAvailableBits, 4.0}};
    for (const auto& row : rows) {
        EXPECT_EQ(BitsOf(row.marker), row.bits);
        EXPECT_EQ(FromBits(row.bits), row.multiple * std::ldexp(1.0, -1022));
    }
}

TEST(Numbers, ParseRealReadsMarkersExactlyAndTheRestWithStrtod) {
    // Near misses of the marker texts go to strtod, which reads "0.0E-2" style
    // texts as plain zero and nothing at all from the word forms.
    const struct { const char* text; int status; std::uint64_t bits; } rows[] = {
        {"0.0E-2", ZUN_OK, kUndefinedBits}, {"UNDEF.", ZUN_OK, kUndefinedBits}, {"0.0E-3", ZUN_OK, kIllegalBits},
        {"ILLEGAL", ZUN_OK, kIllegalBits}, {"0.0E-4", ZUN_OK, kNotAvailableBits}, {"NA", ZUN_OK, kNotAvailableBits},
        {"na", ZUN_OUT_OF_RANGE, 0}, {"undef.", ZUN_OUT_OF_RANGE, 0}, {"illegal", ZUN_OUT_OF_RANGE, 0},
        {" NA", ZUN_OUT_OF_RANGE, 0}, {"NA ", ZUN_OUT_OF_RANGE, 0}, {"UNDEF", ZUN_OUT_OF_RANGE, 0},
        {"0.0E-20", ZUN_OK, 0}, {"0.0E-2 ", ZUN_OK, 0}, {"0.0e-4", ZUN_OK, 0}, {"", ZUN_OUT_OF_RANGE, 0},
        {nullptr, ZUN_OUT_OF_RANGE, 0}, {"1.5abc", ZUN_OK, BitsOf(1.5)}, {"  -2.25e3", ZUN_OK, BitsOf(-2250.0)},
        {"1,5", ZUN_OK, BitsOf(1.0)}};  // the comma ends the number
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        double value = 99.0;
        EXPECT_EQ(ParseReal(row.text, &value), row.status);
        EXPECT_EQ(BitsOf(value), row.bits);
    }
}

TEST(Numbers, FormatRealWritesMarkersAndEightDecimals) {
    // Neighbours and negatives of a marker are ordinary tiny numbers.
    const struct { double value; const char* text; } rows[] = {
        {FromBits(kUndefinedBits), "0.0E-2"}, {FromBits(kIllegalBits), "0.0E-3"},
        {FromBits(kNotAvailableBits), "0.0E-4"},
        {FromBits(kUndefinedBits + 1), "0.00000000"}, {FromBits(kIllegalBits - 1), "0.00000000"},
        {FromBits(kNotAvailableBits + 1), "0.00000000"}, {FromBits(kUndefinedBits - 1), "0.00000000"},
        {FromBits(kNotAvailableBits - 1), "0.00000000"}, {FromBits(kIllegalBits + 1), "0.00000000"},
        {-FromBits(kUndefinedBits), "-0.00000000"}, {-FromBits(kIllegalBits), "-0.00000000"},
        {-FromBits(kNotAvailableBits), "-0.00000000"}, {DBL_MIN, "0.00000000"}, {-3.0, "-3.00000000"},
        {123456.789, "123456.78900000"}, {2.0 / 3.0, "0.66666667"}, {1e20, "100000000000000000000.00000000"}};
    for (const auto& row : rows) EXPECT_EQ(Formatted(row.value), row.text);
    // The widest value fits the documented room: 309 digits, '-', '.', 8 decimals.
    const std::string widest = Formatted(-DBL_MAX);
    EXPECT_EQ(widest.size(), 319u);
    EXPECT_EQ(widest.substr(0, 4), "-179");
    EXPECT_EQ(widest.substr(widest.size() - 9), ".00000000");

    for (const double v : {FromBits(kUndefinedBits), FromBits(kIllegalBits), FromBits(kNotAvailableBits), 0.0, 0.25,
                           -17.125, 1024.5, 1e-3}) {
        double value = 1.0;
        ASSERT_EQ(ParseReal(Formatted(v).c_str(), &value), ZUN_OK);
        EXPECT_EQ(BitsOf(value), BitsOf(v)) << v;
    }
}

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
    int value = 0;
    EXPECT_EQ(ParseInteger("99999999999", &value), ZUN_OK);  // beyond the int range, not detected

    char out[ZUN_INT_TEXT_CAPACITY];
    EXPECT_EQ(FormatInteger(-2147483647 - 1, out), ZUN_OK);
    EXPECT_STREQ(out, "-2147483648");
    FormatInt(305, out);
    EXPECT_STREQ(out, "305");
    std::string text = "n=";
    AppendInt(text, -12);
    for (const double v : {0.1, 1234567.0, 2.5e-7, 100.0}) AppendDouble(text += ' ', v);
    EXPECT_EQ(text, "n=-12 0.1 1.23457e+06 2.5e-07 100");
}

TEST(Numbers, ConversionsUseDotUnderCommaLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const bool commaLocale = std::string(probe) == "1,5";
    double value = 0.0;
    const int status = ParseReal("1.5", &value);
    const std::string written = Formatted(0.25);
    std::string appended;
    AppendDouble(appended, 2.5);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(commaLocale);
    EXPECT_EQ(status, ZUN_OK);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(written, "0.25000000");
    EXPECT_EQ(appended, "2.5");
}

// ---- moments of interval distributions, checked by numerical integration ----

constexpr double kPi = 3.14159265358979323846;

// Composite Simpson rule of f over [a, b] with an even number of steps.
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

TEST(DiscreteMoments, AgainstNumericalIntegration) {
    // Uniform closed intervals, half-normal open ends; with two open intervals
    // each tail's scale is twice its own probability.
    const double inf = InfinityValue();
    const struct { std::vector<double> bounds, p; } rows[] = {
        {{-2.0, -0.5, 0.0, 4.0, 4.5}, {0.1, 0.2, 0.6, 0.1}}, {{-inf, 0.0, 1.0, 2.0, inf}, {0.1, 0.3, 0.4, 0.2}},
        {{-inf, -1.0, 2.0}, {0.25, 0.75}}, {{5.0, 6.0, 8.0, inf}, {0.2, 0.5, 0.3}}, {{-inf, 0.5, inf}, {0.3, 0.7}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.bounds));
        const int n = static_cast<int>(row.p.size());
        const auto [mean, sd] = IntegrateMoments(row.bounds, row.p);
        EXPECT_NEAR(DiscreteMean(n, row.bounds.data(), row.p.data()), mean, 1e-9);
        EXPECT_NEAR(DiscreteStdDev(n, row.bounds.data(), row.p.data()), sd, 1e-9);
    }
}

TEST(DiscreteMoments, HandCasesAndDegenerateInputs) {
    const double inf = InfinityValue(), nan = NaNValue();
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

// ---- texts and int buffers ----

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

// ---- Gauss-Jordan inversion: hand cases, random diagonally dominant matrices checked by A x A^-1 = I ----

using Rows = std::vector<std::vector<double>>;

ZUN_rowMatrix MakeMatrix(const Rows& rows) {
    ZUN_rowMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) m[static_cast<int>(r)][c] = rows[r][c];
    return m;
}

Rows Inverse(const Rows& rows) {
    ZUN_rowMatrix m = MakeMatrix(rows);
    InvertMatrix(m);
    Rows out = rows;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) out[r][c] = m[static_cast<int>(r)][c];
    return out;
}

TEST(InvertMatrix, HandCasesPivotingOnExactZeroOnlyAndSingularInput) {
    // A 3-cycle permutation needs the search to reach past a zero row entry; the
    // inverse is the transpose. A tiny but nonzero pivot is used as it is: worked
    // by hand with t = 2^-60 (all steps exact except 1 - 2^60, which rounds to
    // -2^60), the result is {{0, 1}, {1, -t}}, where pivoting on magnitude would
    // give about {{-1, 1}, {1, -t}}. Singular {{1, 2}, {2, 4}}: after the first
    // column row 1 of the copy is {0, 0}, with no row below to exchange with, so
    // the pivot 0 is kept and its reciprocal is +inf; row 1 of the result
    // becomes {-2 inf, inf} and eliminating with f = 2 turns row 0 into {1 + inf, -inf}.
    const double t = std::ldexp(1.0, -60), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Inverse({{4.0}}), (Rows{{0.25}}));
    EXPECT_EQ(Inverse({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), (Rows{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(Inverse({{t, 1.0}, {1.0, 1.0}}), (Rows{{0.0, 1.0}, {1.0, -t}}));
    EXPECT_EQ(Inverse({{1.0, 2.0}, {2.0, 4.0}}), (Rows{{inf, -inf}, {-inf, inf}}));

    // The zero matrix: the first pivot is 0 with no nonzero row below, and 0 x inf
    // products make everything NaN. A NaN entry counts as a nonzero pivot
    // candidate and spreads NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Rows& singular : {Rows{{0, 0}, {0, 0}}, Rows{{0.0, 1.0}, {nan, 1.0}}})
        for (const auto& row : Inverse(singular))
            for (const double v : row) EXPECT_TRUE(std::isnan(v)) << ::testing::PrintToString(singular);
}

TEST(InvertMatrix, StorageKinds) {
    ZUN_rowMatrix none;
    InvertMatrix(none);  // left alone
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, none.GetStorage());
    EXPECT_EQ(0, none.GetRows());
    double cell = 1.0;
    for (const ZUN_rowMatrix& empty : {ZUN_rowMatrix(0, 3), ZUN_rowMatrix(3, 0), ZUN_rowMatrix(0, 1, &cell),
                                       ZUN_rowMatrix(1, 0, &cell)})
        EXPECT_EQ(ZUN_rowMatrix::kNoStorage, empty.GetStorage());
    // Borrowed rows: the inverse lands in the caller's block in row order, also
    // when rows were exchanged on the way.
    std::vector<double> data = {0.0, 2.0, 4.0, 0.0};
    ZUN_rowMatrix borrowed(2, 2, data.data());
    EXPECT_EQ(ZUN_rowMatrix::kBorrowedRows, borrowed.GetStorage());
    InvertMatrix(borrowed);
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.5, 0.0}), data);
    EXPECT_EQ(data.data(), borrowed[0]);
    ZUN_rowMatrix owned(3, 3);
    EXPECT_EQ(0.0, owned[2][1]);
    ZUN_rowMatrix moved = std::move(owned);
    EXPECT_EQ(ZUN_rowMatrix::kOwnedBlock, moved.GetStorage());
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, owned.GetStorage());  // NOLINT(bugprone-use-after-move)
    moved[0][0] = moved[1][1] = moved[2][2] = 8.0;
    InvertMatrix(moved);
    EXPECT_EQ(0.125, moved[1][1]);
}

TEST(InvertMatrix, RandomDiagonallyDominantMatricesInvert) {
    ZUN_random generator(77u);
    for (int n = 1; n <= 12; ++n) {
        for (int trial = 0; trial < 5; ++trial) {
            SCOPED_TRACE(::testing::Message() << "n = " << n << ", trial " << trial);
            Rows original(n, std::vector<double>(n));
            for (int r = 0; r < n; ++r) {
                double rowSum = 0.0;
                for (int c = 0; c < n; ++c) rowSum += std::fabs(original[r][c] = generator.NextDoubleRange(-1.0, 1.0));
                // Dominant diagonal of either sign keeps the matrix well conditioned.
                original[r][r] = (generator.NextInt(2) ? 1.0 : -1.0) * (rowSum + 1.0);
            }
            const Rows inverse = Inverse(original);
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
