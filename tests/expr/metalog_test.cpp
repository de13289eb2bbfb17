// Metalog quantile, derivative, density, draw and fit, checked against a
// basis written out term by term, finite differences, numerical integration
// and the logistic distribution (the two-term metalog).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/random.h"
#include "expr/metalog.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Basis term j (1-based) at y, spelled out: 1, L, cL, c, c^2, c^2 L, c^3, c^3 L, c^4, c^4 L.
double Basis(int j, double y) {
    const double L = std::log(y / (1 - y));
    const double c = y - 0.5;
    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    const double terms[] = {1, L, c * L, c, c2, c2 * L, c3, c3 * L, c4, c4 * L};
    return j >= 1 && j <= 10 ? terms[j - 1] : std::nan("");
}

double ReferenceQuantile(const std::vector<double>& a, double y) {
    double sum = 0;
    for (size_t j = 0; j < a.size(); ++j) sum += a[j] * Basis(static_cast<int>(j) + 1, y);
    return sum;
}

const std::vector<double> kCoefficients = {1.5, 0.8, 0.3, -0.2, 0.15, 0.05, -0.1, 0.02, 0.03, -0.01};

}  // namespace

TEST(Metalog, QuantileFollowsTheBasisOrder) {
    for (int k = 2; k <= 10; ++k) {
        const std::vector<double> a(kCoefficients.begin(), kCoefficients.begin() + k);
        for (double y : {0.01, 0.2, 0.5, 0.7, 0.93}) {
            EXPECT_NEAR(MetalogQuantile(k, a.data(), y), ReferenceQuantile(a, y), 1e-13) << "k " << k << " y " << y;
        }
    }
    // Two terms {0, 1}: the logistic quantile; its density at the median is 1/4.
    const double logistic[] = {0, 1};
    EXPECT_EQ(MetalogQuantile(2, logistic, 0.5), 0.0);
    EXPECT_NEAR(MetalogQuantile(2, logistic, 0.9), std::log(9.0), 1e-15);
    EXPECT_NEAR(MetalogDensity(2, logistic, 0.5), 0.25, 1e-15);
    // One term is a constant: no slope, and only a[0] is read (the second
    // entry is there to show if it were).
    const double constant[] = {3.0, 5.0};
    EXPECT_EQ(MetalogQuantile(1, constant, 0.3), 3.0);
    EXPECT_EQ(MetalogQuantileDerivative(1, constant, 0.3), 0.0);
    EXPECT_EQ(MetalogQuantile(0, constant, 0.3), 0.0);
}

TEST(Metalog, DerivativeMatchesCentralDifferences) {
    const double h = 1e-6;
    for (int k = 2; k <= 10; ++k) {
        for (double y : {0.05, 0.3, 0.5, 0.62, 0.9}) {
            const double* a = kCoefficients.data();
            const double numeric = (MetalogQuantile(k, a, y + h) - MetalogQuantile(k, a, y - h)) / (2 * h);
            const double exact = MetalogQuantileDerivative(k, a, y);
            EXPECT_NEAR(exact, numeric, 1e-6 * std::fabs(exact)) << "k " << k << " y " << y;
            EXPECT_DOUBLE_EQ(MetalogDensity(k, a, y), 1.0 / exact);
        }
    }
}

TEST(Metalog, DensityIntegratesToOne) {
    // Trapezoid rule over x = M(y) on a fine y grid; the tails beyond
    // y in [1e-7, 1 - 1e-7] carry 2e-7 of the mass.
    for (int k : {2, 4, 6, 10}) {
        const double* a = kCoefficients.data();
        const int steps = 200000;
        double mass = 0.0, yPrev = 1e-7, xPrev = MetalogQuantile(k, a, yPrev), fPrev = MetalogDensity(k, a, yPrev);
        for (int i = 1; i <= steps; ++i) {
            // Grid dense near both ends, where the density changes fastest.
            const double t = static_cast<double>(i) / steps;
            const double y = 1e-7 + (1 - 2e-7) * (0.5 - 0.5 * std::cos(M_PI * t));
            const double x = MetalogQuantile(k, a, y);
            const double f = MetalogDensity(k, a, y);
            ASSERT_GT(f, 0.0) << "coefficients must give an increasing quantile";
            mass += 0.5 * (f + fPrev) * (x - xPrev);
            yPrev = y, xPrev = x, fPrev = f;
        }
        EXPECT_NEAR(mass, 1.0, 1e-4) << "k " << k;
    }
}

TEST(Metalog, FitRecoversKnownCoefficients) {
    for (int k = 2; k <= 10; ++k) {
        const std::vector<double> a(kCoefficients.begin(), kCoefficients.begin() + k);
        for (int m : {k, k + 5}) {
            std::vector<double> ps(m), xs(m), xsLower(m), xsUpper(m), xsBoth(m);
            for (int i = 0; i < m; ++i) {
                ps[i] = (i + 0.7) / (m + 0.5);
                const double q = ReferenceQuantile(a, ps[i]);
                xs[i] = q;
                xsLower[i] = -2.0 + std::exp(q);
                xsUpper[i] = 5.0 - std::exp(-q);
                xsBoth[i] = (1.0 + 4.0 * std::exp(q)) / (1.0 + std::exp(q));
            }
            struct Bounded { const std::vector<double>& data; double lower, upper; };
            const Bounded fits[] = {
                {xs, -kInf, kInf}, {xsLower, -2.0, kInf}, {xsUpper, -kInf, 5.0}, {xsBoth, 1.0, 4.0}};
            for (const Bounded& fit : fits) {
                std::vector<double> found(k, std::nan(""));
                ASSERT_EQ(MetalogFit(m, fit.data.data(), ps.data(), k, found.data(), fit.lower, fit.upper, -1), 0);
                // The c^j columns shrink fast: the basis matrix's condition
                // number nears 1e7 at ten terms, squared in the least-squares
                // Y^T Y (2e11 at ten terms and fifteen points), and double
                // precision gives the coefficients back to about eps times it.
                // The tolerances leave a margin of 10 to 20 over that.
                const double coefficientTolerance = k < 7 ? 1e-10 : m == k ? 5e-8 : 1e-4;
                const double quantileTolerance = k < 7 ? 1e-10 : m == k ? 1e-9 : 1e-5;
                for (int j = 0; j < k; ++j) {
                    EXPECT_NEAR(found[j], a[j], coefficientTolerance) << "k " << k << " m " << m << " term " << j + 1;
                }
                for (int i = 0; i < m; ++i) {
                    EXPECT_NEAR(MetalogQuantile(k, found.data(), ps[i]), ReferenceQuantile(a, ps[i]), quantileTolerance)
                        << "k " << k << " m " << m << " point " << i;
                }
            }
        }
    }
    // The published logistic pair: (-1, 1/(1+e)) and (1, e/(1+e)) give {0, 1}.
    const double xs[] = {-1.0, 1.0};
    const double ps[] = {0.2689414213699951, 0.7310585786300049};
    double a[2];
    ASSERT_EQ(MetalogFit(2, xs, ps, 2, a, -kInf, kInf, 0.0), 0);
    EXPECT_NEAR(a[0], 0.0, 1e-12);
    EXPECT_NEAR(a[1], 1.0, 1e-12);
}

TEST(Metalog, FitRefusesASingularSystemOnlyWhenAskedTo) {
    // Two equal probabilities make the basis matrix singular; a tolerance above
    // the determinant of a regular system refuses it too, a negative one goes
    // ahead whatever the inversion gives. No terms: the empty matrix has
    // determinant 1, refused by a tolerance of 1 or more. A refusal leaves the
    // coefficients alone.
    const double xs[] = {1.0, 2.0, 3.0}, singular[] = {0.3, 0.3, 0.8}, regular[] = {0.2, 0.5, 0.8};
    struct Case { const double* ps; int terms; double tolerance; int result; };
    const Case cases[] = {{singular, 3, 0.0, -3},  {regular, 3, 1e6, -3},   {regular, 3, 1e-12, 0},
                          {singular, 3, -1.0, 0},  {regular, 0, 1.0, -3},   {regular, 0, 0.999, 0},
                          {regular, 0, -1.0, 0}};
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.terms) + " terms, tolerance " + std::to_string(row.tolerance));
        double a[3] = {7, 7, 7};
        EXPECT_EQ(MetalogFit(3, xs, row.ps, row.terms, a, -kInf, kInf, row.tolerance), row.result);
        if (row.result != 0) {
            EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(3, 7.0));
        }
    }
}

TEST(Metalog, SampleIsTheBoundedQuantileOfOneUniform) {
    const std::vector<double> a = {0.3, 0.9, 0.2, -0.1};
    struct Bounds {
        double lower, upper;
        double (*map)(double x);  // the bounded value of the unbounded quantile x
    };
    const Bounds bounds[] = {{-kInf, kInf, [](double x) { return x; }},
                             {2.0, kInf, [](double x) { return 2.0 + std::exp(x); }},
                             {-kInf, 2.0, [](double x) { return 2.0 - std::exp(-x); }},
                             {0.0, 1.0, [](double x) { return std::exp(x) / (1.0 + std::exp(x)); }}};
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        ZUN_random generator(seed), reference(seed);
        for (const Bounds& b : bounds) {
            const double value = MetalogSample(generator, 4, a.data(), b.lower, b.upper);
            EXPECT_NEAR(value, b.map(ReferenceQuantile(a, reference.NextDouble())), 1e-12) << b.lower << " " << b.upper;
            EXPECT_TRUE(value > b.lower && value < b.upper) << value;
        }
        EXPECT_EQ(generator.Next(), reference.Next());
    }
    // Empty range or too few terms: NaN without drawing.
    ZUN_random generator(5), reference(5);
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 4, a.data(), 1.0, 1.0)));
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 4, a.data(), 2.0, 1.0)));
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 1, a.data(), -kInf, kInf)));
    EXPECT_EQ(generator.Next(), reference.Next());
}
