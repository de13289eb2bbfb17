// Distribution, stream and draw-count checks of the random-variate samplers.
//
// Statistical checks use a fixed seed, so they are deterministic; the
// thresholds are chosen so that a correct sampler would fail a given check for
// a random seed with probability about 1e-6 (Kolmogorov-Smirnov: the
// asymptotic bound 2 exp(-2 n d^2) = 1e-6; moments: 5 standard errors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "core/random.h"
#include "expr/randomVariates.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kSampleCount = 20000;

using Cdf = std::function<double(double)>;
using Sampler = std::function<double(ZUN_random&)>;

// KS distance bound for n samples at the stated false-alarm rate of 1e-6.
double KsThreshold(int n) { return std::sqrt(std::log(2.0 / 1e-6) / (2.0 * n)); }

std::vector<double> Draw(const Sampler& sampler, int n, std::uint32_t seed) {
    ZUN_random generator(seed);
    std::vector<double> values(n);
    for (double& v : values) v = sampler(generator);
    return values;
}

// Largest gap between the empirical and the given distribution function.
double KsDistance(std::vector<double> values, const Cdf& cdf) {
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    double worst = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double f = cdf(values[i]);
        worst = std::max(worst, std::max(f - i / n, (i + 1) / n - f));
    }
    return worst;
}

double Mean(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s / v.size();
}

double Variance(const std::vector<double>& v) {
    const double m = Mean(v);
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    return s / (v.size() - 1);
}

// Mean within 5 standard errors; variance within 5 of its standard errors
// (approximated from the fourth central moment mu4).
void ExpectMoments(const std::vector<double>& v, double mean, double variance, double mu4, const char* what) {
    const double n = static_cast<double>(v.size());
    EXPECT_NEAR(Mean(v), mean, 5.0 * std::sqrt(variance / n)) << what;
    EXPECT_NEAR(Variance(v), variance, 5.0 * std::sqrt((mu4 - variance * variance) / n)) << what;
}

// Regularised lower incomplete gamma P(a, x) by its power series.
double GammaP(double a, double x) {
    if (x <= 0.0) return 0.0;
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 2000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (term < sum * 1e-16) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

double StandardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Distribution function of N(mean, sd) restricted to [low, high].
Cdf TruncatedNormalCdf(double mean, double sd, double low, double high) {
    return [=](double x) {
        const double a = (low - mean) / sd;
        const double b = (high - mean) / sd;
        const double z = (x - mean) / sd;
        if (a > 0.0) {  // far in the upper tail: use upper-tail masses for precision
            const double qa = StandardNormalCdf(-a);
            const double qb = StandardNormalCdf(-b);
            return (qa - StandardNormalCdf(-z)) / (qa - qb);
        }
        const double pa = StandardNormalCdf(a);
        return (StandardNormalCdf(z) - pa) / (StandardNormalCdf(b) - pa);
    };
}

// Advancing a copy of a generator by Skip tells whether a sampler consumed
// exactly `doubles` NextDouble draws (two generator steps each).
void ExpectDraws(const Sampler& sampler, int doubles, std::uint32_t seed, const char* what) {
    ZUN_random used(seed);
    ZUN_random reference(seed);
    sampler(used);
    reference.Skip(2 * doubles);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(used.Next(), reference.Next()) << what;
}

}  // namespace

TEST(RandomVariates, SamplersFollowTheirDistributions) {
    struct Case { const char* what; std::uint32_t seed; Sampler sampler; Cdf cdf; };
    const auto gamma = [](double shape, double scale) {
        return Case{"gamma", 14, [=](ZUN_random& g) { return SampleGamma(g, shape, scale); },
                    [=](double x) { return GammaP(shape, x / scale); }};
    };
    const Case cases[] = {
        {"exponential", 11, [](ZUN_random& g) { return SampleExponential(g, 2.0); },
         [](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-2.0 * x); }},
        {"weibull", 12, [](ZUN_random& g) { return SampleWeibull(g, 2.0, 1.5); },
         [](double x) { return x <= 0 ? 0.0 : 1.0 - std::exp(-std::pow(x / 2.0, 1.5)); }},
        // The other continuous samplers are held bit for bit to reference
        // samplers below; these two check the gamma rejection method and the
        // gamma-ratio Beta, whose density (3/4) x^(-1/2) (1 - x) has the CDF
        // (3/2) sqrt(x) - (1/2) x^(3/2), against their distributions.
        gamma(9.0, 1.5),
        {"beta(0.5,2)", 17, [](ZUN_random& g) { return SampleBeta(g, 0.5, 2.0); },
         [](double x) { return x <= 0 ? 0.0 : x >= 1 ? 1.0 : 1.5 * std::sqrt(x) - 0.5 * x * std::sqrt(x); }},
        // One-sided: below the tail threshold (normal proposals), above it
        // (exponential proposals), bounded below or above only, and unbounded.
        {"tail below threshold", 41, [](ZUN_random& g) { return SampleTruncNormal(g, 0, 1, -0.5); },
         TruncatedNormalCdf(0, 1, -0.5, kInf)},
        {"far tail", 42, [](ZUN_random& g) { return SampleTruncNormal(g, 0, 1, 5); },
         TruncatedNormalCdf(0, 1, 5, kInf)},
        {"lower bound only", 43, [](ZUN_random& g) { return SampleTruncNormal2(g, 2, 0.5, 2.5, kInf); },
         TruncatedNormalCdf(2, 0.5, 2.5, kInf)},
        {"upper bound only", 44, [](ZUN_random& g) { return SampleTruncNormal2(g, 1, 2, -kInf, -1); },
         [](double x) { return 1.0 - TruncatedNormalCdf(-1, 2, 1, kInf)(-x); }},
        {"no bounds", 45, [](ZUN_random& g) { return SampleTruncNormal2(g, 1, 2, -kInf, kInf); },
         [](double x) { return StandardNormalCdf((x - 1) / 2); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const std::vector<double> values = Draw(row.sampler, kSampleCount, row.seed);
        for (double v : values) ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(KsDistance(values, row.cdf), KsThreshold(kSampleCount));
    }

    ZUN_random generator(46);
    // Empty or inverted intervals give NaN.
    const double intervals[][2] = {{1, 1}, {2, 1}, {kInf, -kInf}, {0, -kInf}, {kInf, 0}};
    for (const auto& bounds : intervals) EXPECT_TRUE(std::isnan(SampleTruncNormal2(generator, 0, 1, bounds[0], bounds[1])));
    // An unbounded tail below gives the most negative value the scale allows.
    EXPECT_EQ(SampleNormalTail(generator, -kInf, 1.0, 2.0), -DBL_MAX * 2.0 + 1.0);
}

TEST(RandomVariates, DiscreteSamplersHaveTheirMoments) {
    ZUN_random generator(51);
    std::vector<double> poisson(kSampleCount);
    for (double& v : poisson) v = SamplePoisson(generator, 3.5);
    // Poisson: variance lambda, fourth central moment lambda (1 + 3 lambda).
    ExpectMoments(poisson, 3.5, 3.5, 3.5 * (1 + 3 * 3.5), "poisson");
    std::vector<double> binomial(kSampleCount);
    for (double& v : binomial) v = SampleBinomial(generator, 10, 0.3);
    // Binomial: variance npq, fourth central moment npq (1 + 3 (n - 2) pq).
    const double npq = 10 * 0.3 * 0.7;
    ExpectMoments(binomial, 3.0, npq, npq * (1 + 3 * 8 * 0.21), "binomial");
    for (double v : binomial) ASSERT_TRUE(v >= 0 && v <= 10 && v == std::floor(v));

    std::vector<double> bernoulli(kSampleCount);
    for (double& v : bernoulli) v = SampleBernoulli(generator, 0.25);
    EXPECT_NEAR(Mean(bernoulli), 0.25, 5 * std::sqrt(0.25 * 0.75 / kSampleCount));

    EXPECT_EQ(SampleBinomial(generator, 10, 1.0), 10);
    EXPECT_EQ(SampleBinomial(generator, 10, 0.0), 0);
    EXPECT_EQ(SampleBinomial(generator, 0, 0.5), 0);
    EXPECT_EQ(SampleBinomial(generator, -3, 0.5), 0);
    EXPECT_TRUE(std::isnan(SampleBernoulli(generator, kInf)));
    EXPECT_TRUE(std::isnan(SampleBernoulli(generator, std::nan(""))));
    EXPECT_EQ(SamplePoisson(generator, -2.0), -1);
}

TEST(RandomVariates, InvalidParametersGiveNaN) {
    ZUN_random generator(61);
    for (double bad : {0.0, -1.0, kInf, std::nan("")}) {
        EXPECT_TRUE(std::isnan(SampleGamma(generator, bad, 1.0)));
        EXPECT_TRUE(std::isnan(SampleGamma(generator, 1.0, bad)));
        EXPECT_TRUE(std::isnan(SampleBeta(generator, bad, 1.0)));
        EXPECT_TRUE(std::isnan(SampleBeta(generator, 1.0, bad)));
    }
    EXPECT_TRUE(std::isnan(SampleNormalTail(generator, 1.0, 1.0, 0.0)));
    // Both Beta parameters so small that every power U^(1/a) and U^(1/b)
    // underflows to 0: Johnk's ratio could only be 0 / 0, so NaN without
    // drawing rather than an endless redraw. One of them large enough for a
    // nonzero power still draws (and gives 0 or 1 for such shapes).
    ZUN_random reference(61);  // nothing above drew
    EXPECT_TRUE(std::isnan(SampleBeta(generator, 1e-300, 1e-300)));
    EXPECT_TRUE(std::isnan(SampleBeta(generator, 1e-19, 1e-20)));
    EXPECT_EQ(generator.Next(), reference.Next());
    const double nearBernoulli = SampleBeta(generator, 1e-300, 1e-3);
    EXPECT_TRUE(nearBernoulli >= 0.0 && nearBernoulli <= 1.0);
}

TEST(RandomVariates, DegenerateCallsConsumeTheirStatedDraws) {
    // The other samplers' draw counts are pinned by the stream comparisons.
    const double bounds[] = {0.0, 1.0, 3.0, 4.0};
    const double densities[] = {1.0, 2.0, 0.5};
    const double xs[] = {0.0, 1.0, 2.0};
    const double ys[] = {0.0, 2.0, 1.0};
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        ExpectDraws([&](ZUN_random& g) { return SampleSteps(g, 2, bounds, densities); }, 2, seed, "one step");
        ExpectDraws([&](ZUN_random& g) { return SampleCustomPdf(g, 2, xs, ys); }, 3, seed, "custom pdf, 2 points");
        ExpectDraws([&](ZUN_random& g) { return SampleInterval(g, 1, 3, bounds, nullptr); }, 1, seed, "interval");
        ExpectDraws([](ZUN_random& g) { return SamplePoisson(g, 0.0); }, 0, seed, "poisson(0)");
        ExpectDraws([](ZUN_random& g) { return SampleBernoulli(g, kInf); }, 0, seed, "bernoulli(inf)");
        ExpectDraws([](ZUN_random& g) { return SampleGamma(g, -1, 1); }, 0, seed, "gamma(-1)");
    }
}

TEST(RandomVariates, InnerIntervalsAreUniform) {
    // Dirichlet draws and the open tails of SampleInterval are held to their
    // definitions bit for bit by the stream comparisons below.
    ZUN_random generator(81);
    const double bounds[] = {-kInf, 0.0, 1.0, kInf};
    std::vector<double> middle(kSampleCount);
    for (double& v : middle) {
        v = SampleInterval(generator, 1, 3, bounds, nullptr);
        ASSERT_TRUE(v >= 0.0 && v < 1.0) << v;
    }
    EXPECT_NEAR(Mean(middle), 0.5, 5 * std::sqrt(1.0 / 12 / kSampleCount));
}

namespace {

double Phi(double z) { return 0.3989422804014327 * std::exp(-z * z / 2.0); }

// The five rejection methods of the two-sided truncated normal, written out
// again from their definitions, to tell which one the sampler chose.
double ByNormalRejection(ZUN_random& g, double a, double b) {
    double z;
    do z = g.SampleNormal(0, 1); while (!(a <= z && z <= b));
    return z;
}
double ByHalfNormalRejection(ZUN_random& g, double a, double b) {
    double z;
    do z = std::fabs(g.SampleNormal(0, 1)); while (!(a <= z && z <= b));
    return z;
}
double ByUniformRejection(ZUN_random& g, double a, double b, double bound) {
    double z;
    do z = a + g.NextDouble() * (b - a); while (!(g.NextDouble() * bound <= Phi(z)));
    return z;
}
double ByExponentialRejection(ZUN_random& g, double a, double b) {
    for (;;) {
        double u = g.NextDouble();
        while (u == 0.0) u = g.NextDouble();
        const double z = a - std::log(u) / a;
        if (g.NextDouble() <= std::exp(-(z - a) * (z - a) / 2) && z <= b) return z;
    }
}

}  // namespace

TEST(RandomVariates, TruncatedNormalPicksItsMethodAtTheThresholds) {
    // phi(a) <= 0.15 at |a| >= 1.3986; phi(a)/phi(b) <= 2.18 while
    // b^2 - a^2 <= 1.5586; the half-normal method below a = 0.725.
    using Method = std::function<double(ZUN_random&)>;
    struct Case { double low, high; bool mirrored; Method method; const char* what; };
    constexpr double top = 0.3989422804014327;
    const Case cases[] = {
        {-1.39, 1.39, false, [top](ZUN_random& g) { return ByUniformRejection(g, -1.39, 1.39, top); }, "uniform, 0 inside"},
        {-1.41, 1.0, false, [](ZUN_random& g) { return ByNormalRejection(g, -1.41, 1.0); }, "normal, phi(a) small"},
        {-1.0, 1.41, false, [](ZUN_random& g) { return ByNormalRejection(g, -1.0, 1.41); }, "normal, phi(b) small"},
        {-1.0, 0.0, false, [](ZUN_random& g) { return ByUniformRejection(g, -1.0, 0.0, Phi(-1.0)); }, "b = 0"},
        {0.0, 1.0, false, [](ZUN_random& g) { return ByUniformRejection(g, 0.0, 1.0, Phi(0.0)); }, "a = 0"},
        {0.5, 1.34, false, [](ZUN_random& g) { return ByUniformRejection(g, 0.5, 1.34, Phi(0.5)); }, "uniform above 0"},
        {0.5, 1.35, false, [](ZUN_random& g) { return ByHalfNormalRejection(g, 0.5, 1.35); }, "half-normal"},
        {0.72, 3.0, false, [](ZUN_random& g) { return ByHalfNormalRejection(g, 0.72, 3.0); }, "half-normal at 0.72"},
        {0.73, 3.0, false, [](ZUN_random& g) { return ByExponentialRejection(g, 0.73, 3.0); }, "exponential"},
        {-1.34, -0.5, true, [](ZUN_random& g) { return ByUniformRejection(g, 0.5, 1.34, Phi(0.5)); }, "mirrored uniform"},
        {-1.35, -0.5, true, [](ZUN_random& g) { return ByHalfNormalRejection(g, 0.5, 1.35); }, "mirrored half-normal"},
        {-3.0, -0.72, true, [](ZUN_random& g) { return ByHalfNormalRejection(g, 0.72, 3.0); }, "mirrored, b = -0.72"},
        {-3.0, -0.73, true, [](ZUN_random& g) { return ByExponentialRejection(g, 0.73, 3.0); }, "mirrored exponential"},
    };
    const double mean = 1.5;
    const double sd = 2.0;
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            ZUN_random used(seed);
            ZUN_random reference(seed);
            const double value = SampleTruncNormal2(used, mean, sd, mean + c.low * sd, mean + c.high * sd);
            const double z = c.method(reference);
            EXPECT_DOUBLE_EQ(value, c.mirrored ? mean - z * sd : mean + z * sd) << c.what << " seed " << seed;
            EXPECT_EQ(used.Next(), reference.Next()) << c.what << " seed " << seed;
        }
    }
}

namespace {

// Reference samplers written again from their definitions, one uniform draw
// at a time in the stated order, so that the engine's samplers can be held to
// the same stream bit for bit (values and the number of draws consumed).
double RefPositiveUniform(ZUN_random& g) {
    double u;
    do u = g.NextDouble(); while (!std::isfinite(std::log(u)));
    return u;
}

double RefGamma(ZUN_random& g, double a, double b) {
    if (a >= 1 && a < 7 && a == std::floor(a)) {
        if (a == 1) return -std::log(RefPositiveUniform(g)) * b;
        for (;;) {
            double x = 1;
            for (int i = 0; i < static_cast<int>(a); ++i) x *= g.NextDouble();
            if (std::isfinite(std::log(x))) return -std::log(x) * b;
        }
    }
    if (a >= 1) {
        const double m = a - 1, s = std::sqrt(2 * a - 1);
        for (;;) {
            const double y = std::tan(M_PI * g.NextDouble());
            const double x = m + s * y;
            if (x <= 0) continue;
            const double e = (1 + y * y) * std::exp(m * std::log(x / m) - s * y);
            if (g.NextDouble() <= e) return x * b;
        }
    }
    const double q = M_E / (a + M_E);
    for (;;) {
        const double u1 = g.NextDouble(), u2 = g.NextDouble();
        const double x = u1 < q ? std::pow(u2, 1 / a) : 1 - std::log(u2);
        const double t = u1 < q ? q * std::exp(-x) : q + (1 - q) * std::pow(x, a - 1);
        if (u1 < t) return x * b;
    }
}

double RefBeta(ZUN_random& g, double a, double b) {
    for (;;) {
        double x, y;
        if (a < 1 && b < 1) {
            do {
                x = std::pow(g.NextDouble(), 1 / a);
                y = std::pow(g.NextDouble(), 1 / b);
            } while (x + y > 1);
        } else {
            x = RefGamma(g, a, 1), y = RefGamma(g, b, 1);
        }
        const double r = x / (x + y);
        if (std::isfinite(r)) return r;
    }
}

double RefTriangular(ZUN_random& g, double lo, double mode, double hi) {
    const double u = g.NextDouble();
    if ((mode - lo) / (hi - lo) >= u) return lo + std::sqrt((mode - lo) * (hi - lo) * u);
    return hi - std::sqrt((hi - lo) * (1 - u) * (hi - mode));
}

double RefSteps(ZUN_random& g, const std::vector<double>& b, const std::vector<double>& w) {
    const size_t h = w.size();
    double total = 0;
    for (size_t i = 0; i < h; ++i) total += (b[i + 1] - b[i]) * w[i];
    const double u1 = g.NextDouble();
    size_t chosen = 0;
    double running = 0;
    for (; h > 1 && chosen + 1 < h; ++chosen) {  // the last interval when none reaches the target
        running += (b[chosen + 1] - b[chosen]) * w[chosen];
        if (running >= total * u1) break;
    }
    const double u2 = g.NextDouble();
    return b[chosen] + u2 * (b[chosen + 1] - b[chosen]);
}

double RefCustomPdf(ZUN_random& g, const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    double total = 0;
    for (size_t i = 0; i + 1 < n; ++i) total += (y[i] + y[i + 1]) * (x[i + 1] - x[i]);
    const double u1 = g.NextDouble();
    size_t s = 0;
    if (n >= 3) {
        s = n - 2;
        double running = 0;
        for (size_t i = 0; i < n - 2; ++i) {
            running += (y[i] + y[i + 1]) * (x[i + 1] - x[i]);
            if (running > total * u1) {
                s = i;
                break;
            }
        }
    }
    const double u2 = g.NextDouble(), u3 = g.NextDouble();
    const double w = x[s + 1] - x[s], dy = y[s + 1] - y[s];
    const double low = y[s] < y[s + 1] ? y[s] : y[s + 1];
    if (low / (low + std::fabs(dy) / 2) > u3) return x[s] + u2 * w;
    if (dy > 0) return x[s] + std::sqrt(u2) * w;
    return x[s + 1] - std::sqrt(1 - u2) * w;
}

double RefNormalTail(ZUN_random& g, double bound, double mean, double sd) {
    const double z0 = (bound - mean) / sd;
    if (z0 < 0.45) {
        double z;
        do z = g.SampleNormal(0, 1); while (!(z >= z0));
        return z * sd + mean;
    }
    for (;;) {
        const double u = g.NextDouble();
        if (!std::isfinite(std::log(u))) continue;
        const double e = -std::log(u) / z0;
        if (g.NextDouble() <= std::exp(-e * e / 2)) return (z0 + e) * sd + mean;
    }
}

// Same value bits (NaN is not expected from these calls).
void ExpectSameStream(double value, double expected, ZUN_random& used, ZUN_random& reference, const char* what) {
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << what << ": " << value << " vs " << expected;
    EXPECT_EQ(used.Next(), reference.Next()) << what;
}

}  // namespace

TEST(RandomVariates, SamplersReproduceTheirDefinedStreams) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        ZUN_random g(seed);
        ZUN_random r(seed);
        // Gamma in every regime, and Beta by both methods.
        for (double shape : {0.25, 0.7, 1.0, 2.0, 5.0, 6.0, 1.3, 3.5, 7.0, 12.0}) {
            ExpectSameStream(SampleGamma(g, shape, 1.5), RefGamma(r, shape, 1.5), g, r, "gamma");
        }
        ExpectSameStream(SampleBeta(g, 0.4, 0.7), RefBeta(r, 0.4, 0.7), g, r, "beta, Johnk");
        ExpectSameStream(SampleBeta(g, 0.5, 3.0), RefBeta(r, 0.5, 3.0), g, r, "beta, gamma ratio");
        ExpectSameStream(SampleBeta(g, 2.5, 1.5), RefBeta(r, 2.5, 1.5), g, r, "beta, gamma ratio above 1");
        ExpectSameStream(SampleTriangular(g, -1, 0.5, 4), RefTriangular(r, -1, 0.5, 4), g, r, "triangular");
        // Steps and CustomPDF with several segments, ties and zero heights.
        const std::vector<double> b = {0, 1, 2.5, 3, 7};
        const std::vector<double> w = {0.5, 0, 2, 0.25};
        ExpectSameStream(SampleSteps(g, 5, b.data(), w.data()), RefSteps(r, b, w), g, r, "steps");
        const std::vector<double> xs = {0, 1, 2, 4, 5, 6};
        const std::vector<double> ys = {1, 3, 0, 0, 2, 2};
        ExpectSameStream(SampleCustomPdf(g, 6, xs.data(), ys.data()), RefCustomPdf(r, xs, ys), g, r, "custom pdf");
        const std::vector<double> xs2 = {1, 3}, ys2 = {0.5, 2};
        ExpectSameStream(SampleCustomPdf(g, 2, xs2.data(), ys2.data()), RefCustomPdf(r, xs2, ys2), g, r,
                         "custom pdf, one segment");
        // Normal tails on both sides of the 0.45 threshold, and the
        // upper-bounded truncated normal as a mirrored tail.
        ExpectSameStream(SampleNormalTail(g, 1.5, 1.0, 2.0), RefNormalTail(r, 1.5, 1.0, 2.0), g, r, "tail < 0.45");
        ExpectSameStream(SampleNormalTail(g, 2.0, 1.0, 2.0), RefNormalTail(r, 2.0, 1.0, 2.0), g, r, "tail >= 0.45");
        ExpectSameStream(SampleTruncNormal2(g, 1.0, 2.0, -kInf, -2.0), 1.0 - RefNormalTail(r, 1.5, 0, 1) * 2.0, g, r,
                         "upper bound only");
        // Dirichlet: a gamma variate per nonzero alpha, then normalised.
        const double alphas[] = {0.6, 0.0, 2.0, 9.5};
        double out[4];
        SampleDirichlet(g, alphas, 4, out);
        double expected[4];
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            expected[i] = alphas[i] == 0 ? 0 : RefGamma(r, alphas[i], 1);
            sum += expected[i];
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], expected[i] / sum) << "dirichlet " << i;
        // Open intervals of {-inf, 0, 1, inf} without probabilities (1/3
        // each): the half-normal scale is p(tail) x sqrt(2 / pi) x the
        // neighbour's width 1 / p(neighbour).
        const double bounds[] = {-kInf, 0.0, 1.0, kInf};
        const double third = 1.0 / 3;
        const double c = third * 0.7978845608028654 * 1.0 / third;
        ExpectSameStream(SampleInterval(g, 2, 3, bounds, nullptr), 1.0 + std::fabs(r.SampleNormal(0, c)), g, r,
                         "upper tail");
        ExpectSameStream(SampleInterval(g, 0, 3, bounds, nullptr), 0.0 - std::fabs(r.SampleNormal(0, c)), g, r,
                         "lower tail");
    }
}

TEST(RandomVariates, PiecewiseSamplersBreakTiesAsDefined) {
    // With no mass at all the running sum ties the target 0 at once: Steps
    // (running sum >= target) takes the first interval, CustomPDF (running
    // sum > target) never finds one and takes its last segment, where the
    // flat zero height sends the draw to the falling formula.
    const double bounds[] = {0.0, 1.0, 3.0};
    const double noDensity[] = {0.0, 0.0};
    const double xs[] = {0.0, 1.0, 2.0};
    const double ys[] = {0.0, 0.0, 0.0};
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        ZUN_random g(seed);
        const double step = SampleSteps(g, 3, bounds, noDensity);
        ASSERT_TRUE(step >= 0.0 && step < 1.0) << step;
        const double point = SampleCustomPdf(g, 3, xs, ys);
        ASSERT_TRUE(point > 1.0 && point <= 2.0) << point;
    }
}
