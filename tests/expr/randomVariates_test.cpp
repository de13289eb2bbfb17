// Random-variate samplers: distributions, moments and streams.
// Statistical checks use fixed seeds; a correct sampler fails one for a random
// seed with probability about 1e-6 (KS: 2 exp(-2 n d^2) = 1e-6; moments: 5 standard errors).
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
const double kCuts[] = {-kInf, 0.0, 1.0, kInf};  // three intervals, the outer two unbounded

using Cdf = std::function<double(double)>;
using Sampler = std::function<double(ZUN_random&)>;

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

double StandardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// N(mean, sd) restricted to [low, high]; upper-tail masses when low is above the mean.
Cdf TruncatedNormalCdf(double mean, double sd, double low, double high) {
    return [=](double x) {
        const double a = (low - mean) / sd, b = (high - mean) / sd, z = (x - mean) / sd;
        if (a > 0.0) {
            const double qa = StandardNormalCdf(-a);
            return (qa - StandardNormalCdf(-z)) / (qa - StandardNormalCdf(-b));
        }
        const double pa = StandardNormalCdf(a);
        return (StandardNormalCdf(z) - pa) / (StandardNormalCdf(b) - pa);
    };
}

double Phi(double z) { return 0.3989422804014327 * std::exp(-z * z / 2.0); }

// The rejection methods of the two-sided truncated normal, written again from their definitions.
enum Method { kNormal, kHalfNormal, kUniform, kExponential };

double ByMethod(Method method, ZUN_random& g, double a, double b, double bound) {
    for (;;) {
        if (method == kNormal || method == kHalfNormal) {
            const double z = method == kNormal ? g.SampleNormal(0, 1) : std::fabs(g.SampleNormal(0, 1));
            if (a <= z && z <= b) return z;
        } else if (method == kUniform) {
            const double z = a + g.NextDouble() * (b - a);
            if (g.NextDouble() * bound <= Phi(z)) return z;
        } else {
            double u = g.NextDouble();
            while (u == 0.0) u = g.NextDouble();
            const double z = a - std::log(u) / a;
            if (g.NextDouble() <= std::exp(-(z - a) * (z - a) / 2) && z <= b) return z;
        }
    }
}

// Reference samplers written again from their definitions, one uniform at a
// time in the stated order, to hold the engine's to the same stream bit for bit.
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

// The last interval when no running sum reaches the target.
double RefSteps(ZUN_random& g, const std::vector<double>& b, const std::vector<double>& w) {
    const size_t h = w.size();
    double total = 0, running = 0;
    for (size_t i = 0; i < h; ++i) total += (b[i + 1] - b[i]) * w[i];
    const double u1 = g.NextDouble();
    size_t chosen = 0;
    for (; h > 1 && chosen + 1 < h; ++chosen) {
        running += (b[chosen + 1] - b[chosen]) * w[chosen];
        if (running >= total * u1) break;
    }
    return b[chosen] + g.NextDouble() * (b[chosen + 1] - b[chosen]);
}

double RefCustomPdf(ZUN_random& g, const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    double total = 0, running = 0;
    for (size_t i = 0; i + 1 < n; ++i) total += (y[i] + y[i + 1]) * (x[i + 1] - x[i]);
    const double u1 = g.NextDouble();
    size_t s = n >= 3 ? n - 2 : 0;
    for (size_t i = 0; n >= 3 && i < n - 2; ++i) {
        running += (y[i] + y[i + 1]) * (x[i + 1] - x[i]);
        if (running > total * u1) {
            s = i;
            break;
        }
    }
    const double u2 = g.NextDouble(), u3 = g.NextDouble();
    const double w = x[s + 1] - x[s], dy = y[s + 1] - y[s];
    const double low = std::min(y[s], y[s + 1]);
    if (low / (low + std::fabs(dy) / 2) > u3) return x[s] + u2 * w;
    return dy > 0 ? x[s] + std::sqrt(u2) * w : x[s + 1] - std::sqrt(1 - u2) * w;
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

// Same value bits (NaN is not expected from these calls), then the same stream.
void ExpectSameStream(double value, double expected, ZUN_random& used, ZUN_random& reference, const char* what) {
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << what << ": " << value << " vs " << expected;
    EXPECT_EQ(used.Next(), reference.Next()) << what;
}

}  // namespace

TEST(RandomVariates, SamplersFollowTheirDistributionsAndMoments) {
    struct Case { const char* what; std::uint32_t seed; Sampler sampler; Cdf cdf; };
    // Gamma, beta, the one-sided tail and the upper bound alone are held to
    // their defined streams below; exponential and Weibull draws to their
    // formulas through the function rows.
    const Case cases[] = {
        {"lower bound only", 43, [](ZUN_random& g) { return SampleTruncNormal2(g, 2, 0.5, 2.5, kInf); },
         TruncatedNormalCdf(2, 0.5, 2.5, kInf)},
        {"no bounds", 45, [](ZUN_random& g) { return SampleTruncNormal2(g, 1, 2, -kInf, kInf); },
         [](double x) { return StandardNormalCdf((x - 1) / 2); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ZUN_random generator(row.seed);
        std::vector<double> values(kSampleCount);
        for (double& v : values) {
            v = row.sampler(generator);
            ASSERT_TRUE(std::isfinite(v));
        }
        EXPECT_LT(KsDistance(values, row.cdf), std::sqrt(std::log(2.0 / 1e-6) / (2.0 * kSampleCount)));
    }
    ZUN_random edgeGenerator(46);
    const double intervals[][2] = {{1, 1}, {2, 1}, {kInf, -kInf}, {0, -kInf}, {kInf, 0}};
    for (const auto& b : intervals) EXPECT_TRUE(std::isnan(SampleTruncNormal2(edgeGenerator, 0, 1, b[0], b[1])));
    // An unbounded tail below gives the most negative value the scale allows.
    EXPECT_EQ(SampleNormalTail(edgeGenerator, -kInf, 1.0, 2.0), -DBL_MAX * 2.0 + 1.0);

    // Inner intervals of {-inf, 0, 1, inf} are uniform.
    std::vector<double> middle(kSampleCount);
    ZUN_random intervalGenerator(81);
    for (double& v : middle) {
        v = SampleInterval(intervalGenerator, 1, 3, kCuts, nullptr);
        ASSERT_TRUE(v >= 0.0 && v < 1.0) << v;
    }
    EXPECT_NEAR(Mean(middle), 0.5, 5 * std::sqrt(1.0 / 12 / kSampleCount));

    // Poisson, binomial and Bernoulli draws are held to their formulas through
    // the function rows; here their degenerate arguments.
    ZUN_random generator(51);
    EXPECT_EQ(SampleBinomial(generator, 10, 1.0), 10);
    EXPECT_EQ(SampleBinomial(generator, 10, 0.0), 0);
    EXPECT_EQ(SampleBinomial(generator, 0, 0.5), 0);
    EXPECT_EQ(SampleBinomial(generator, -3, 0.5), 0);
    EXPECT_TRUE(std::isnan(SampleBernoulli(generator, kInf)));
    EXPECT_TRUE(std::isnan(SampleBernoulli(generator, std::nan(""))));
    EXPECT_EQ(SamplePoisson(generator, -2.0), -1);
}

TEST(RandomVariates, TruncatedNormalMethodsAndOtherSamplersReproduceTheirDefinedStreams) {
    // phi(a) <= 0.15 at |a| >= 1.3986; phi(a)/phi(b) <= 2.18 while b^2 - a^2 <= 1.5586;
    // the half-normal method below a = 0.725. Bounds below 0 are sampled mirrored.
    struct Case { double low, high; Method method; double bound; };
    const Case cases[] = {
        {-1.39, 1.39, kUniform, Phi(0.0)},   {-1.41, 1.0, kNormal, 0},        {-1.0, 1.41, kNormal, 0},
        {0.0, 1.0, kUniform, Phi(0.0)},      {0.5, 1.34, kUniform, Phi(0.5)}, {0.5, 1.35, kHalfNormal, 0},
        {0.72, 3.0, kHalfNormal, 0},         {0.73, 3.0, kExponential, 0},    {-1.34, -0.5, kUniform, Phi(0.5)},
        {-1.35, -0.5, kHalfNormal, 0},       {-3.0, -0.72, kHalfNormal, 0},   {-3.0, -0.73, kExponential, 0},
    };
    const double mean = 1.5, sd = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
        const bool mirrored = c.high < 0;
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            ZUN_random used(seed), reference(seed);
            const double value = SampleTruncNormal2(used, mean, sd, mean + c.low * sd, mean + c.high * sd);
            const double z = mirrored ? ByMethod(c.method, reference, -c.high, -c.low, c.bound)
                                      : ByMethod(c.method, reference, c.low, c.high, c.bound);
            EXPECT_DOUBLE_EQ(value, mirrored ? mean - z * sd : mean + z * sd) << "seed " << seed;
            EXPECT_EQ(used.Next(), reference.Next()) << "seed " << seed;
        }
    }
    const std::vector<double> b = {0, 1, 2.5, 3, 7}, w = {0.5, 0, 2, 0.25};
    const std::vector<double> xs = {0, 1, 2, 4, 5, 6}, ys = {1, 3, 0, 0, 2, 2}, xs2 = {1, 3}, ys2 = {0.5, 2};
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        ZUN_random g(seed), r(seed);
        for (double shape : {0.25, 0.7, 1.0, 2.0, 5.0, 6.0, 1.3, 3.5, 7.0, 12.0}) {
            ExpectSameStream(SampleGamma(g, shape, 1.5), RefGamma(r, shape, 1.5), g, r, "gamma");
        }
        ExpectSameStream(SampleBeta(g, 0.4, 0.7), RefBeta(r, 0.4, 0.7), g, r, "beta, Johnk");
        ExpectSameStream(SampleBeta(g, 0.5, 3.0), RefBeta(r, 0.5, 3.0), g, r, "beta, gamma ratio");
        ExpectSameStream(SampleBeta(g, 2.5, 1.5), RefBeta(r, 2.5, 1.5), g, r, "beta, gamma ratio above 1");
        ExpectSameStream(SampleTriangular(g, -1, 0.5, 4), RefTriangular(r, -1, 0.5, 4), g, r, "triangular");
        ExpectSameStream(SampleSteps(g, 5, b.data(), w.data()), RefSteps(r, b, w), g, r, "steps");
        ExpectSameStream(SampleCustomPdf(g, 6, xs.data(), ys.data()), RefCustomPdf(r, xs, ys), g, r, "custom pdf");
        ExpectSameStream(SampleCustomPdf(g, 2, xs2.data(), ys2.data()), RefCustomPdf(r, xs2, ys2), g, r, "one segment");
        ExpectSameStream(SampleNormalTail(g, 1.5, 1.0, 2.0), RefNormalTail(r, 1.5, 1.0, 2.0), g, r, "tail < 0.45");
        ExpectSameStream(SampleNormalTail(g, 2.0, 1.0, 2.0), RefNormalTail(r, 2.0, 1.0, 2.0), g, r, "tail >= 0.45");
        ExpectSameStream(SampleTruncNormal2(g, 1.0, 2.0, -kInf, -2.0), 1.0 - RefNormalTail(r, 1.5, 0, 1) * 2.0, g, r,
                         "upper bound only, a mirrored tail");
        // Dirichlet: a gamma variate per nonzero alpha, then normalised.
        const double alphas[] = {0.6, 0.0, 2.0, 9.5};
        double out[4], expected[4], sum = 0;
        SampleDirichlet(g, alphas, 4, out);
        for (int i = 0; i < 4; ++i) sum += expected[i] = alphas[i] == 0 ? 0 : RefGamma(r, alphas[i], 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], expected[i] / sum) << "dirichlet " << i;
        // Open intervals of {-inf, 0, 1, inf} with 1/3 each: half-normal scale
        // p(tail) x sqrt(2 / pi) x the neighbour's width 1 / p(neighbour).
        const double third = 1.0 / 3;
        const double c = third * 0.7978845608028654 * 1.0 / third;
        ExpectSameStream(SampleInterval(g, 2, 3, kCuts, nullptr), 1.0 + std::fabs(r.SampleNormal(0, c)), g, r,
                         "upper tail");
        ExpectSameStream(SampleInterval(g, 0, 3, kCuts, nullptr), 0.0 - std::fabs(r.SampleNormal(0, c)), g, r,
                         "lower tail");
    }
    // No mass at all: Steps (running sum >= target) takes the first interval,
    // CustomPDF (running sum > target) its last segment, by the falling formula.
    const double bounds[] = {0.0, 1.0, 3.0}, noDensity[] = {0.0, 0.0}, flatX[] = {0.0, 1.0, 2.0}, flatY[] = {0, 0, 0};
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        ZUN_random g(seed);
        const double step = SampleSteps(g, 3, bounds, noDensity);
        ASSERT_TRUE(step >= 0.0 && step < 1.0) << step;
        const double point = SampleCustomPdf(g, 3, flatX, flatY);
        ASSERT_TRUE(point > 1.0 && point <= 2.0) << point;
    }
}
