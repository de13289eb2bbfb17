/*
 * Draws random variates of many distributions from a ZUN_random generator, by inverting a uniform,
 * by sums of exponentials or by rejection loops that redraw until a proposal is accepted, so the
 * number of draws per call varies. Each sampler takes the generator by reference and keeps no
 * state of its own. Truncated normals are routed by SampleTruncNormal2: half-infinite ranges go to
 * SampleNormalTail, finite ones to SampleStandardTruncated, which picks a rejection scheme by
 * where [a, b] lies. SampleBeta and SampleDirichlet build on SampleGamma.
 */
#include "expr/randomVariates.h"

#include <cfloat>
#include <cmath>

#include "core/intervals.h"
#include "core/random.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// 1/sqrt(2 pi), the peak of the standard normal density, used by Phi and as the uniform-rejection
// bound when [a, b] holds 0 inside.
constexpr double kInvSqrt2Pi = 0.3989422804014327;

// Standard normal density.
double Phi(double z) { return kInvSqrt2Pi * std::exp(-z * z / 2.0); }

// One uniform draw whose logarithm is finite, i.e. U > 0.
double DrawPositiveUniform(ZUN_random& generator) {
    // A zero draw has log -infinity and is redrawn, so the callers' -log(u) stays finite.
    for (;;) {
        const double u = generator.NextDouble();
        if (std::isfinite(std::log(u))) return u;
    }
}

// Standard normal draws until one falls in [a, b].
double NormalRejection(ZUN_random& generator, double a, double b) {
    for (;;) {
        const double z = generator.SampleNormal(0.0, 1.0);
        if (a <= z && z <= b) return z;
    }
}

// Uniform proposals on [a, b] accepted under the density, with bound B >= phi on [a, b].
double UniformRejection(ZUN_random& generator, double a, double b, double bound) {
    for (;;) {
        // z is uniform on [a, b] and is accepted with probability Phi(z)/bound, so bound must be
        // at least the density's largest value on the interval.
        const double z = a + generator.NextDouble() * (b - a);
        const double u2 = generator.NextDouble();
        if (u2 * bound <= Phi(z)) return z;
    }
}

// |standard normal| draws until one falls in [a, b].
double HalfNormalRejection(ZUN_random& generator, double a, double b) {
    for (;;) {
        const double z = std::fabs(generator.SampleNormal(0.0, 1.0));
        if (a <= z && z <= b) return z;
    }
}

// Shifted exponential proposals of rate a on [a, b] (a > 0).
double ExponentialRejection(ZUN_random& generator, double a, double b) {
    for (;;) {
        const double u = DrawPositiveUniform(generator);
        // a - log(u)/a is an exponential of rate a shifted to start at a; proposals past b are
        // rejected along with those failing the density test.
        const double z = a - std::log(u) / a;
        const double u2 = generator.NextDouble();
        if (u2 <= std::exp(-(z - a) * (z - a) / 2.0) && z <= b) return z;
    }
}

// Standard normal restricted to a finite [a, b] with a < b.
double SampleStandardTruncated(ZUN_random& generator, double a, double b, bool& mirrored) {
    mirrored = false;
    // When the interval holds 0, a small density at either end means that end lies far from 0, and
    // plain normal draws are kept until one lands inside; otherwise uniform proposals are used.
    if (a <= 0.0 && 0.0 <= b) {
        if (Phi(a) <= 0.15 || Phi(b) <= 0.15) return NormalRejection(generator, a, b);
        const double bound = (a < 0.0 && b > 0.0) ? kInvSqrt2Pi : Phi(a);
        return UniformRejection(generator, a, b, bound);
    }
    // With both bounds positive the density falls across [a, b], so Phi(a) is its largest value;
    // the 2.18 ratio and the 0.725 cut choose between uniform, half-normal and exponential
    // proposals.
    if (a > 0.0) {
        if (Phi(a) / Phi(b) <= 2.18) return UniformRejection(generator, a, b, Phi(a));
        if (a < 0.725) return HalfNormalRejection(generator, a, b);
        return ExponentialRejection(generator, a, b);
    }
    // b < 0: sample the mirror image [-b, -a] and let the caller flip the result.
    mirrored = true;
    // The normal density is symmetric, so a draw z from [-b, -a] stands for -z in [a, b]; the
    // caller applies that as mean - z*sd. Phi(b)/Phi(a) equals Phi(lo)/Phi(hi), the same test as
    // the positive case.
    const double lo = -b;
    const double hi = -a;
    if (Phi(b) / Phi(a) <= 2.18) return UniformRejection(generator, lo, hi, Phi(lo));
    if (b > -0.725) return HalfNormalRejection(generator, lo, hi);
    return ExponentialRejection(generator, lo, hi);
}

bool IsPositiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// Inversion: -log(U)/rate is exponential with that rate; rate is used as given.
double SampleExponential(ZUN_random& generator, double rate) {
    const double u = DrawPositiveUniform(generator);
    return -std::log(u) / rate;
}

// Inversion of the Weibull distribution: scale times (-log U) raised to 1/shape.
double SampleWeibull(ZUN_random& generator, double scale, double shape) {
    const double u = DrawPositiveUniform(generator);
    return std::pow(-std::log(u), 1.0 / shape) * scale;
}

double SampleBernoulli(ZUN_random& generator, double p) {
    // An infinite p gives NaN as well, not 0 or 1.
    if (!std::isfinite(p)) return std::nan("");
    return generator.NextDouble() < p ? 1.0 : 0.0;
}

int SampleBinomial(ZUN_random& generator, int n, double p) {
    // One uniform per trial, so the cost grows with n; n below 1 gives 0 without drawing.
    if (n < 1) return 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (generator.NextDouble() < p) ++count;
    }
    return count;
}

int SamplePoisson(ZUN_random& generator, double lambda) {
    // Multiplies uniforms until the product drops to e^-lambda or below; the number of factors
    // minus one is the result. Example lambda = 1: draws 0.5 then 0.3 give products 0.5, above
    // 0.368, then 0.15, so k = 1. A lambda at or below 0 gives -1 without drawing.
    if (lambda <= 0.0) return -1;
    const double limit = std::exp(-lambda);
    int k = -1;
    double product = 1.0;
    do {
        ++k;
        product *= generator.NextDouble();
    } while (product > limit);
    return k;
}

double SampleTriangular(ZUN_random& generator, double min, double mode, double max) {
    const double u = generator.NextDouble();
    // Inversion of the triangular distribution: u at or below (mode-min)/(max-min), the share
    // below the mode, falls on the rising side. Example min 0, mode 1, max 4: the split is 0.25,
    // so u = 0.09 gives sqrt(1*4*0.09) = 0.6.
    if ((mode - min) / (max - min) >= u) return min + std::sqrt((mode - min) * (max - min) * u);
    return max - std::sqrt((max - min) * (1.0 - u) * (max - mode));
}

double SampleGamma(ZUN_random& generator, double shape, double scale) {
    if (!IsPositiveFinite(shape) || !IsPositiveFinite(scale)) return std::nan("");
    const double a = shape;
    // Whole shapes from 1 to 6 take the sum-of-exponentials route, shape 1 as a single
    // exponential; other shapes of 1 or more take the Cauchy envelope.
    if (a >= 1.0 && a < 7.0 && a == std::floor(a)) {
        if (a == 1.0) return -std::log(DrawPositiveUniform(generator)) * scale;
        // Sum of a exponentials as the log of a product of a uniforms; the
        // whole product is redrawn when it underflows to 0.
        const int count = static_cast<int>(a);
        for (;;) {
            double product = 1.0;
            for (int i = 0; i < count; ++i) product *= generator.NextDouble();
            if (std::isfinite(std::log(product))) return -std::log(product) * scale;
        }
    }
    if (a >= 1.0) {
        // Rejection from a Cauchy-shaped envelope centred at the mode.
        const double m = a - 1.0;
        const double s = std::sqrt(2.0 * a - 1.0);
        for (;;) {
            // tan(pi U) is a standard Cauchy draw; x at or below 0 is redrawn because the gamma
            // density is zero there, and e is the ratio of that density to the envelope.
            const double y = std::tan(kPi * generator.NextDouble());
            const double x = m + s * y;
            if (x <= 0.0) continue;
            const double e = (1.0 + y * y) * std::exp(m * std::log(x / m) - s * y);
            if (generator.NextDouble() <= e) return x * scale;
        }
    }
    // a < 1: mixture envelope x^(a-1) on [0, 1] and e^-x beyond; the first
    // uniform picks the branch and also decides acceptance.
    const double q = kE / (a + kE);
    for (;;) {
        const double u1 = generator.NextDouble();
        const double u2 = generator.NextDouble();
        double x;
        double t;
        if (u1 < q) {
            // u2^(1/a) follows a density proportional to x^(a-1) on [0, 1]; 1 - log(u2) is an
            // exponential starting at 1. q = e/(a+e) is the chance of taking the power part.
            x = std::pow(u2, 1.0 / a);
            t = q * std::exp(-x);
        } else {
            x = 1.0 - std::log(u2);
            t = q + (1.0 - q) * std::pow(x, a - 1.0);
        }
        if (u1 < t) return x * scale;
    }
}

double SampleBeta(ZUN_random& generator, double a, double b) {
    if (!IsPositiveFinite(a) || !IsPositiveFinite(b)) return std::nan("");
    if (a < 1.0 && b < 1.0) {
        // U^(1/a) grows with U; when even the largest uniform (1 - 2^-53)
        // underflows to 0 for both parameters (both below about 1.5e-19),
        // every attempt of Johnk's method is 0 / 0 and the redrawing would
        // never end: no value can be drawn.
        const double largestUniform = 1.0 - 1.0 / 9007199254740992.0;
        if (std::pow(largestUniform, 1.0 / a) == 0.0 && std::pow(largestUniform, 1.0 / b) == 0.0) {
            return std::nan("");
        }
    }
    // A result that is not finite, such as 0/0 when both draws are 0, starts the attempt again.
    for (;;) {
        double result;
        if (a < 1.0 && b < 1.0) {
            // Johnk's method.
            double x;
            double y;
            do {
                // Johnk's method keeps only pairs with x + y at most 1; pairs containing NaN fail
                // the test and are redrawn too.
                x = std::pow(generator.NextDouble(), 1.0 / a);
                y = std::pow(generator.NextDouble(), 1.0 / b);
            } while (!(x + y <= 1.0));
            result = x / (x + y);
        } else {
            const double x = SampleGamma(generator, a, 1.0);
            const double y = SampleGamma(generator, b, 1.0);
            result = x / (x + y);
        }
        if (std::isfinite(result)) return result;
    }
}

double SampleSteps(ZUN_random& generator, int boundCount, const double* bounds, const double* densities) {
    // Interval i has mass (bounds[i+1]-bounds[i])*densities[i]; the first interval whose running
    // mass reaches total*u1 is chosen, else the last, and a uniform point inside it is returned.
    // Example bounds 0, 1, 3 with densities 2, 1: masses 2 and 2, total 4; u1 = 0.6 gives target
    // 2.4, reached in interval 1, so the result lies in [1, 3].
    const int intervals = boundCount - 1;
    double total = 0.0;
    for (int i = 0; i < intervals; ++i) total += (bounds[i + 1] - bounds[i]) * densities[i];
    const double u1 = generator.NextDouble();
    int chosen = intervals - 1;
    if (intervals > 1) {
        const double target = total * u1;
        double running = 0.0;
        for (int i = 0; i < intervals; ++i) {
            running += (bounds[i + 1] - bounds[i]) * densities[i];
            if (running >= target) {
                chosen = i;
                break;
            }
        }
    }
    const double u2 = generator.NextDouble();
    return bounds[chosen] + u2 * (bounds[chosen + 1] - bounds[chosen]);
}

double SampleCustomPdf(ZUN_random& generator, int pointCount, const double* xs, const double* ys) {
    const int segments = pointCount - 1;
    double total = 0.0;
    // total and running both use doubled trapezoid areas, so the halving cancels; only segments
    // before the last are searched, and the last is taken when none passes the target.
    for (int i = 0; i < segments; ++i) total += (ys[i] + ys[i + 1]) * (xs[i + 1] - xs[i]);
    const double u1 = generator.NextDouble();
    int chosen = 0;
    if (pointCount >= 3) {
        chosen = segments - 1;
        const double target = total * u1;
        double running = 0.0;
        for (int i = 0; i < pointCount - 2; ++i) {
            running += (ys[i] + ys[i + 1]) * (xs[i + 1] - xs[i]);
            if (running > target) {
                chosen = i;
                break;
            }
        }
    }
    const double u2 = generator.NextDouble();
    const double u3 = generator.NextDouble();
    const double width = xs[chosen + 1] - xs[chosen];
    const double dy = ys[chosen + 1] - ys[chosen];
    // low/(low + |dy|/2) is the rectangle's share of the trapezoid; past it, sqrt(u2) places a
    // point in the triangle leaning toward the higher end. Example ys 1 and 3: low 1, dy 2, share
    // 0.5.
    const double low = std::fmin(ys[chosen], ys[chosen + 1]);
    // A trapezoid is a rectangle of height low plus a triangle of height |dy|.
    if (low / (low + std::fabs(dy) / 2.0) > u3) return xs[chosen] + u2 * width;
    if (dy > 0.0) return xs[chosen] + std::sqrt(u2) * width;
    return xs[chosen + 1] - std::sqrt(1.0 - u2) * width;
}

double SampleNormalTail(ZUN_random& generator, double bound, double mean, double sd) {
    const double z0 = (bound - mean) / sd;
    if (std::isnan(z0)) return std::nan("");
    // Bounds under 0.45 standard deviations above the mean keep plain normal draws at or beyond
    // z0; higher bounds use exponential proposals. A bound of -infinity returns -DBL_MAX*sd + mean
    // without drawing.
    if (z0 < 0.45) {
        if (z0 == -INFINITY) return -DBL_MAX * sd + mean;
        for (;;) {
            const double z = generator.SampleNormal(0.0, 1.0);
            if (z >= z0) return z * sd + mean;
        }
    }
    // Exponential proposals of rate z0 beyond the bound.
    for (;;) {
        const double u = generator.NextDouble();
        if (!std::isfinite(std::log(u))) continue;
        const double e = -std::log(u) / z0;
        const double u2 = generator.NextDouble();
        // Accepting with probability exp(-e^2/2) turns the exponential excess e into the normal
        // tail beyond z0.
        if (u2 <= std::exp(-e * e / 2.0)) return (z0 + e) * sd + mean;
    }
}

double SampleTruncNormal(ZUN_random& generator, double mean, double sd, double low) {
    return SampleNormalTail(generator, low, mean, sd);
}

double SampleTruncNormal2(ZUN_random& generator, double mean, double sd, double low, double high) {
    const bool lowFinite = std::isfinite(low);
    const bool highFinite = std::isfinite(high);
    // With both bounds infinite, only -infinity to +infinity gives an untruncated normal; any
    // other pair gives NaN.
    if (!lowFinite && !highFinite) {
        return high > low ? generator.SampleNormal(mean, sd) : std::nan("");
    }
    if (!highFinite) {
        return high > 0.0 ? SampleNormalTail(generator, low, mean, sd) : std::nan("");
    }
    // Only high is finite: the tail above (mean-high)/sd of a standard normal is drawn and
    // subtracted from mean, so the result stays at or below high; low must be -infinity.
    if (!lowFinite) {
        if (!(low < 0.0)) return std::nan("");
        const double x = SampleNormalTail(generator, (mean - high) / sd, 0.0, 1.0);
        return mean - x * sd;
    }
    const double a = (low - mean) / sd;
    const double b = (high - mean) / sd;
    // Written as "not below" so that NaN standardised bounds also give NaN.
    if (!(a < b)) return std::nan("");
    bool mirrored = false;
    const double z = SampleStandardTruncated(generator, a, b, mirrored);
    return mirrored ? mean - z * sd : mean + z * sd;
}

// Normalised gamma draws of scale 1, one per alpha; a zero alpha puts 0 in out without drawing.
void SampleDirichlet(ZUN_random& generator, const double* alphas, int n, double* out) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        out[i] = alphas[i] == 0.0 ? 0.0 : SampleGamma(generator, alphas[i], 1.0);
        sum += out[i];
    }
    for (int i = 0; i < n; ++i) out[i] /= sum;
}

// A finite interval gives a uniform point between its bounds; an interval with an infinite end is
// placed a half-normal distance from start, in direction, using ComputeTailParameters' scale.
double SampleInterval(ZUN_random& generator, int i, int n, const double* bounds, const double* probabilities) {
    const double lower = bounds[i];
    const double upper = bounds[i + 1];
    if (std::isfinite(lower) && std::isfinite(upper)) return lower + generator.NextDouble() * (upper - lower);
    double scale = 0.0;
    double start = 0.0;
    double direction = 0.0;
    ComputeTailParameters(i, n, bounds, probabilities, scale, start, direction);
    return start + direction * std::fabs(generator.SampleNormal(0.0, scale));
}
