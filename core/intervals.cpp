/*
 * Finds which interval of a sorted bound list holds a value, and samples inside one interval:
 * uniformly when both ends are finite, otherwise as a half-normal tail off the finite end.
 * ComputeTailParameters derives the tail's start, direction and scale; ZUN_intervalSampler::Init
 * stores them once, so Sample only draws.
 */
#include "core/intervals.h"

#include <cfloat>
#include <cmath>

#include "core/random.h"
#include "core/status.h"

namespace {

// Finite means inside [-DBL_MAX, DBL_MAX]; infinities and NaN are not.
bool IsFinite(double value) { return value >= -DBL_MAX && value <= DBL_MAX; }

// √(2/π), the mean of a half-normal of scale 1; it multiplies the neighbour's width in the tail
// scale.
constexpr double kSqrtTwoOverPi = 0.7978845608028654;

}  // namespace

int FindInterval(const double* bounds, int count, double value) {
    if (count < 2) return ZUN_NO_ITEM;
    if (value < bounds[0] || value > bounds[count - 1]) return ZUN_OUT_OF_RANGE;
    // The last interval is never tested; it takes whatever the loop lets through. With bounds
    // {0,1,1,3}, 0.5 gives 0, 1 gives the zero-width interval 1, and 3 gives 2.
    const int last = count - 2;
    for (int i = 0; i < last; ++i) {
        const double lowerBound = bounds[i];
        const double upperBound = bounds[i + 1];
        if (lowerBound == upperBound) {
            if (lowerBound == value) return i;
        } else if (upperBound > value) {
            return i;
        }
    }
    return last;
}

void ComputeTailParameters(int i, int n, const double* bounds, const double* probabilities, double& scale,
                           double& bound, double& direction) {
    const auto probability = [&](int k) { return probabilities ? probabilities[k] : 1.0 / n; };
    // A finite lower bound means the infinite end is above, so interval i is taken to be the last
    // one.
    if (IsFinite(bounds[i])) {
        // The last interval, open upwards.
        bound = bounds[i];
        direction = 1.0;
        // With two intervals and an infinite first bound, the only neighbour is itself open.
        if (n < 2 || (n == 2 && !IsFinite(bounds[0]))) {
            // No finite neighbour to take a width from.
            scale = 2.0 * probability(n - 1);
        } else {
            // With null probabilities, bounds {-inf,0,1,2,inf} and i = 3: scale =
            // 0.25·0.798·(2−1)/0.25 ≈ 0.798.
            scale = probability(n - 1) * kSqrtTwoOverPi * (bounds[n - 1] - bounds[n - 2]) / probability(n - 2);
        }
    } else {
        // The first interval, open downwards.
        bound = bounds[i + 1];
        direction = -1.0;
        if (n < 2 || (n == 2 && !IsFinite(bounds[2]))) {
            scale = 2.0 * probability(0);
        } else {
            scale = probability(0) * kSqrtTwoOverPi * (bounds[2] - bounds[1]) / probability(1);
        }
    }
}

// Only an open interval computes tail parameters; a closed one leaves scale, bound and direction
// unchanged.
void ZUN_intervalSampler::Init(int i, const std::vector<double>& bounds, const double* probabilities) {
    lower = bounds[i];
    upper = bounds[i + 1];
    open = !IsFinite(lower) || !IsFinite(upper);
    if (open) {
        const int intervalCount = static_cast<int>(bounds.size()) - 1;
        ComputeTailParameters(i, intervalCount, bounds.data(), probabilities, scale, bound, direction);
    }
}

double ZUN_intervalSampler::Sample(ZUN_random& generator) const {
    if (!open) return generator.NextDoubleRange(lower, upper);
    // With bound 2 and direction +1, every draw is at least 2.
    return bound + direction * std::fabs(generator.SampleNormal(0.0, scale));
}
