// Lookup of a value among sorted interval bounds, and sampling inside one
// interval. The first and last bounds may be infinite; such an open end
// interval is sampled as a half-normal tail hanging off its finite bound.
#pragma once

#include <vector>

class ZUN_random;

// Index of the interval [bounds[i], bounds[i+1]) holding the value, i in
// 0..count-2. A value equal to the last bound belongs to the last interval; a
// zero-width interval is found only by a value equal to its bound. Returns ZUN_NO_ITEM
// when count < 2, ZUN_OUT_OF_RANGE when the value lies below the first or above the last
// bound. NaN is neither below nor above any bound and lands in the last interval.
int FindInterval(const double* bounds, int count, double value);

// Tail parameters of an open first or last interval i among n intervals
// (n + 1 bounds): the finite end it extends from, the direction (+1 upwards,
// -1 downwards) and the half-normal scale, the width of the neighbouring
// finite interval weighted by the tail's probability over its neighbour's.
// probabilities holds one entry per interval, or is null for 1/n each.
void ComputeTailParameters(int i, int n, const double* bounds, const double* probabilities, double& scale,
                           double& bound, double& direction);

// Draws values from one interval of a sorted bound list.
struct ZUN_intervalSampler {
    double lower = 0.0;
    double upper = 0.0;
    bool open = false;       // either bound is infinite (or NaN)
    double scale = 0.0;      // half-normal scale of an open interval
    double direction = 0.0;  // +1 for an upward tail, -1 for a downward one
    double bound = 0.0;      // the finite end an open interval extends from

    // Prepares interval i of the bounds; probabilities as in ComputeTailParameters.
    void Init(int i, const std::vector<double>& bounds, const double* probabilities);

    // A closed interval gives a uniform draw in [lower, upper); an open one
    // gives bound + direction * |N(0, scale)|.
    double Sample(ZUN_random& generator) const;
};
