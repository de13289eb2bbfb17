#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
    EXPECT_EQ(FormatReal(out, value), 0);
    return out;
}

struct MarkerCase {
    std::uint64_t bits;
    double multiple;  // of DBL_MIN = 2^-1022
    const char* written;
    const char* alias;
};

const MarkerCase kMarkers[] = {
    {0x0020000000000000ULL, 2.0, "0.0E-2", "UNDEF."},
    {0x0028000000000000ULL, 3.0, "0.0E-3", "ILLEGAL"},
    {0x0030000000000000ULL, 4.0, "0.0E-4", "NA"},
};

}  // namespace

TEST(Numbers, MarkerBitPatternsAndTexts) {
    EXPECT_EQ(BitsOf(ZUN_UNDEFINED_MARKER), 0x0020000000000000ULL);
    EXPECT_EQ(BitsOf(ZUN_ILLEGAL_MARKER), 0x0028000000000000ULL);
    EXPECT_EQ(BitsOf(ZUN_NOT_AVAILABLE_MARKER), 0x0030000000000000ULL);
    for (const MarkerCase& m : kMarkers) {
        EXPECT_EQ(FromBits(m.bits), m.multiple * std::ldexp(1.0, -1022));
        for (const char* text : {m.written, m.alias}) {
            double value = -1.0;
            EXPECT_EQ(ParseReal(text, &value), 0) << text;
            EXPECT_EQ(BitsOf(value), m.bits) << text;
        }
    }

    // Near misses of the marker texts go to strtod, which reads "0.0E-2" style
    // texts as plain zero and nothing at all from the word forms.
    struct Case {
        const char* text;
        int status;
        double value;
    };
    const Case cases[] = {
        {"na", -2, 0.0},      {"undef.", -2, 0.0}, {"illegal", -2, 0.0}, {" NA", -2, 0.0},  {"NA ", -2, 0.0},
        {"UNDEF", -2, 0.0},   {"0.0E-20", 0, 0.0}, {"0.0E-2 ", 0, 0.0},  {"0.0e-4", 0, 0.0},
    };
    for (const Case& c : cases) {
        double value = 99.0;
        EXPECT_EQ(ParseReal(c.text, &value), c.status) << c.text;
        EXPECT_EQ(BitsOf(value), BitsOf(c.value)) << c.text;
    }
}

TEST(Numbers, ParseRealConvertsOrdinaryTextWithStrtodRules) {
    double value = 0.0;
    EXPECT_EQ(ParseReal("1.5abc", &value), 0);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(ParseReal("  -2.25e3", &value), 0);
    EXPECT_EQ(value, -2250.0);
    EXPECT_EQ(ParseReal("1,5", &value), 0);  // the comma ends the number
    EXPECT_EQ(value, 1.0);
    value = 7.0;
    EXPECT_EQ(ParseReal("", &value), -2);
    EXPECT_EQ(value, 0.0);
    value = 7.0;
    EXPECT_EQ(ParseReal(nullptr, &value), -2);
    EXPECT_EQ(value, 0.0);
}

TEST(Numbers, FormatRealWritesMarkersAndEightDecimals) {
    for (const MarkerCase& m : kMarkers) {
        EXPECT_EQ(Formatted(FromBits(m.bits)), m.written);
        // Neighbours and negatives of a marker are ordinary tiny numbers.
        EXPECT_EQ(Formatted(FromBits(m.bits + 1)), "0.00000000");
        EXPECT_EQ(Formatted(FromBits(m.bits - 1)), "0.00000000");
        EXPECT_EQ(Formatted(-FromBits(m.bits)), "-0.00000000");
    }
    EXPECT_EQ(Formatted(DBL_MIN), "0.00000000");
    EXPECT_EQ(Formatted(-3.0), "-3.00000000");
    EXPECT_EQ(Formatted(123456.789), "123456.78900000");
    EXPECT_EQ(Formatted(2.0 / 3.0), "0.66666667");
    EXPECT_EQ(Formatted(1e20), "100000000000000000000.00000000");
    // The widest value fits the documented room: 309 digits, '-', '.', 8 decimals.
    const std::string widest = Formatted(-DBL_MAX);
    EXPECT_EQ(widest.size(), 319u);
    EXPECT_EQ(widest.substr(0, 4), "-179");
    EXPECT_EQ(widest.substr(widest.size() - 9), ".00000000");
}

TEST(Numbers, RealTextsRoundTrip) {
    for (const MarkerCase& m : kMarkers) {
        double value = 0.0;
        ASSERT_EQ(ParseReal(Formatted(FromBits(m.bits)).c_str(), &value), 0);
        EXPECT_EQ(BitsOf(value), m.bits);
    }
    for (const double v : {0.0, 0.25, -17.125, 1024.5, 1e-3}) {
        double value = 1.0;
        ASSERT_EQ(ParseReal(Formatted(v).c_str(), &value), 0);
        EXPECT_EQ(value, v);
    }
}

TEST(Numbers, ParseIntegerEdgeRules) {
    struct Case {
        const char* text;
        int status;
        int value;
    };
    const Case cases[] = {
        {"-7", 0, -7},  {"+5", 0, 5},    {"  42", 0, 42}, {"", 0, 0},     {"12 ", -2, 12}, {"1.5", -2, 1},
        {"abc", -2, 0}, {"   ", -2, 0},  {"0x10", -2, 0}, {"-", -2, 0},    {"007", 0, 7},
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(ParseInteger(c.text, &value), c.status) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    int value = 99;
    EXPECT_EQ(ParseInteger(nullptr, &value), -2);
    EXPECT_EQ(value, 0);
    // Out of the int range is not detected: the whole text was used.
    EXPECT_EQ(ParseInteger("99999999999", &value), 0);
}

TEST(Numbers, IntegerAndAppendTexts) {
    char out[ZUN_INT_TEXT_CAPACITY];
    EXPECT_EQ(FormatInteger(-2147483647 - 1, out), 0);
    EXPECT_STREQ(out, "-2147483648");
    FormatInt(305, out);
    EXPECT_STREQ(out, "305");

    std::string text = "n=";
    AppendInt(text, -12);
    text += ' ';
    AppendDouble(text, 0.1);
    text += ' ';
    AppendDouble(text, 1234567.0);
    text += ' ';
    AppendDouble(text, 2.5e-7);
    text += ' ';
    AppendDouble(text, 100.0);
    EXPECT_EQ(text, "n=-12 0.1 1.23457e+06 2.5e-07 100");
}

TEST(Numbers, ConversionsUseDotUnderCommaLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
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
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(written, "0.25000000");
    EXPECT_EQ(appended, "2.5");
}

// ---- moments of interval distributions, checked by numerical integration ----

namespace {

constexpr double kPi = 3.14159265358979323846;

// Composite Simpson rule of f over [a, b] with an even number of steps.
template <typename F>
double Simpson(F f, double a, double b, int steps = 20000) {
    const double h = (b - a) / steps;
    double sum = f(a) + f(b);
    for (int i = 1; i < steps; ++i) sum += f(a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

struct Moments {
    double mean;
    double stdDev;
};

// Builds the density the routines describe (uniform pieces, half-normal tails
// whose scale follows the neighbour rule) and integrates x and x^2 against it.
Moments IntegrateMoments(const std::vector<double>& bounds, const std::vector<double>& p) {
    const int n = static_cast<int>(p.size());
    const double k = std::sqrt(2.0 / kPi);
    double m1 = 0.0;
    double m2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = bounds[i];
        const double b = bounds[i + 1];
        if (std::isfinite(a) && std::isfinite(b)) {
            const double height = p[i] / (b - a);
            m1 += Simpson([&](double x) { return x * height; }, a, b);
            m2 += Simpson([&](double x) { return x * x * height; }, a, b);
            continue;
        }
        const bool below = !std::isfinite(a);
        double sigma;
        if (n == 2 && !std::isfinite(bounds[0]) && !std::isfinite(bounds[2])) {
            sigma = 2.0 * p[i];
        } else {
            const int next = below ? 1 : n - 2;
            sigma = k * p[i] * (bounds[next + 1] - bounds[next]) / p[next];
        }
        const double c = below ? b : a;
        const double s = below ? -1.0 : 1.0;
        // Half-normal density in the distance t >= 0 from c, times the tail mass.
        auto density = [&](double t) { return p[i] * 2.0 / (sigma * std::sqrt(2.0 * kPi)) * std::exp(-t * t / (2.0 * sigma * sigma)); };
        const double reach = 14.0 * sigma;
        m1 += Simpson([&](double t) { return (c + s * t) * density(t); }, 0.0, reach);
        m2 += Simpson([&](double t) { return (c + s * t) * (c + s * t) * density(t); }, 0.0, reach);
    }
    return {m1, std::sqrt(m2 - m1 * m1)};
}

void ExpectMomentsMatchIntegration(const std::vector<double>& bounds, const std::vector<double>& p) {
    const int n = static_cast<int>(p.size());
    const Moments expected = IntegrateMoments(bounds, p);
    EXPECT_NEAR(DiscreteMean(n, bounds.data(), p.data()), expected.mean, 1e-9);
    EXPECT_NEAR(DiscreteStdDev(n, bounds.data(), p.data()), expected.stdDev, 1e-9);
}

}  // namespace

TEST(DiscreteMoments, ClosedIntervalsAreUniform) {
    const double bounds[] = {0.0, 1.0, 3.0};
    const double p[] = {0.5, 0.5};
    EXPECT_DOUBLE_EQ(DiscreteMean(2, bounds, p), 1.25);
    // E[x^2] = 0.5 * 1/3 + 0.5 * 13/3 = 7/3.
    EXPECT_DOUBLE_EQ(DiscreteStdDev(2, bounds, p), std::sqrt(7.0 / 3.0 - 1.25 * 1.25));
    ExpectMomentsMatchIntegration({-2.0, -0.5, 0.0, 4.0, 4.5}, {0.1, 0.2, 0.6, 0.1});
}

TEST(DiscreteMoments, OpenEndsAreHalfNormalTails) {
    const double inf = InfinityValue();
    ExpectMomentsMatchIntegration({-inf, 0.0, 1.0, 2.0, inf}, {0.1, 0.3, 0.4, 0.2});
    ExpectMomentsMatchIntegration({-inf, -1.0, 2.0}, {0.25, 0.75});
    ExpectMomentsMatchIntegration({5.0, 6.0, 8.0, inf}, {0.2, 0.5, 0.3});
    // Two open intervals: each tail's scale is twice its own probability.
    ExpectMomentsMatchIntegration({-inf, 0.5, inf}, {0.3, 0.7});
    // -DBL_MAX is a finite bound (a uniform interval, not a tail); NaN is not.
    const double widest[] = {-DBL_MAX, 0.0, 1.0};
    const double halves[] = {0.5, 0.5};
    EXPECT_DOUBLE_EQ(DiscreteMean(2, widest, halves), 0.5 * (-DBL_MAX / 2) + 0.5 * 0.5);
    const double nanBounds[] = {NaNValue(), 0.0, 1.0, 2.0};
    const double infBounds[] = {-inf, 0.0, 1.0, 2.0};
    const double p[] = {0.2, 0.5, 0.3};
    EXPECT_DOUBLE_EQ(DiscreteMean(3, nanBounds, p), DiscreteMean(3, infBounds, p));
    // Probabilities are not normalised: doubling them doubles the mean.
    const double doubled[] = {0.4, 1.0, 0.6};
    EXPECT_DOUBLE_EQ(DiscreteMean(3, infBounds, doubled), 2.0 * DiscreteMean(3, infBounds, p));
}

TEST(DiscreteMoments, DegenerateInputs) {
    const double inf = InfinityValue();
    const double bounds[] = {-inf, 0.0, 1.0};
    const double p[] = {0.5, 0.5};
    EXPECT_EQ(DiscreteMean(0, bounds, p), 0.0);
    EXPECT_EQ(DiscreteStdDev(-1, bounds, p), 0.0);
    // A tail next to an interval of probability 0 has no finite mean.
    const double zeroNext[] = {0.5, 0.0};
    EXPECT_TRUE(std::isinf(DiscreteMean(2, bounds, zeroNext)));
    // One open interval alone has nothing to scale its tail from.
    const double single[] = {0.0, inf};
    const double one[] = {1.0};
    EXPECT_TRUE(std::isnan(DiscreteMean(1, single, one)));
    // An interval of probability 0 adds nothing, even a tail whose neighbour
    // has probability 0 too (its scale would be 0/0): uniform on [1, 3] remains.
    const double tailBesideEmpty[] = {-inf, 0.0, 1.0, 3.0};
    const double onlyLast[] = {0.0, 0.0, 1.0};
    EXPECT_DOUBLE_EQ(DiscreteMean(3, tailBesideEmpty, onlyLast), 2.0);
    EXPECT_DOUBLE_EQ(DiscreteStdDev(3, tailBesideEmpty, onlyLast), 2.0 / std::sqrt(12.0));
    const double closed[] = {2.0, 4.0};
    EXPECT_DOUBLE_EQ(DiscreteMean(1, closed, one), 3.0);
    EXPECT_DOUBLE_EQ(DiscreteStdDev(1, closed, one), 2.0 / std::sqrt(12.0));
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
    EXPECT_EQ(IndexOfInt(values, 3, -1), -3);
    EXPECT_EQ(IndexOfInt(values, -2, 4), -3);
    EXPECT_EQ(IndexOfIntVector({4, 7, 7}, 7), 1);
    EXPECT_EQ(IndexOfIntVector({}, 0), -3);
}
