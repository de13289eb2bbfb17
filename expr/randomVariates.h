// Samplers of the random distributions used by the expression language and
// the engine's sampling algorithms. Each draws only from the generator it is
// handed, in a fixed order, so a seeded generator gives the same variates (and
// consumes the same number of draws) everywhere.
#pragma once

class ZUN_random;

// -ln(U) / rate, U redrawn while ln U is not finite.
double SampleExponential(ZUN_random& generator, double rate);

// scale * (-ln U)^(1 / shape), U redrawn while ln U is not finite.
double SampleWeibull(ZUN_random& generator, double scale, double shape);

// NaN when p is not finite; otherwise 1 when U < p, else 0.
double SampleBernoulli(ZUN_random& generator, double p);

// The number of draws with U < p among n draws; 0 when n < 1.
int SampleBinomial(ZUN_random& generator, int n, double p);

// Poisson count by multiplying uniforms until the product falls to e^-lambda;
// -1 (without drawing) when lambda <= 0.
int SamplePoisson(ZUN_random& generator, double lambda);

// Inverse transform of the triangular distribution; exactly one draw.
double SampleTriangular(ZUN_random& generator, double min, double mode, double max);

// Gamma variate; NaN unless shape and scale are finite and positive.
double SampleGamma(ZUN_random& generator, double shape, double scale);

// Beta variate; NaN unless a and b are finite and positive, and NaN (without
// drawing) when both are so small (below about 1.5e-19) that no uniform draw
// gives a nonzero power in Johnk's method.
double SampleBeta(ZUN_random& generator, double a, double b);

// Piecewise-uniform variate over the boundCount - 1 intervals
// [bounds[i], bounds[i+1]] with densities densities[i]; exactly two draws.
double SampleSteps(ZUN_random& generator, int boundCount, const double* bounds, const double* densities);

// Variate of the piecewise-linear density through the points (xs[i], ys[i]);
// exactly three draws.
double SampleCustomPdf(ZUN_random& generator, int pointCount, const double* xs, const double* ys);

// Normal(mean, sd) conditioned on being at least bound. A bound whose
// standardised value is NaN (sd = 0 at the mean, NaN arguments) gives NaN.
double SampleNormalTail(ZUN_random& generator, double bound, double mean, double sd);

// Normal(mean, sd) truncated below at low.
double SampleTruncNormal(ZUN_random& generator, double mean, double sd, double low);

// Normal(mean, sd) restricted to [low, high]; NaN for an empty interval.
double SampleTruncNormal2(ZUN_random& generator, double mean, double sd, double low, double high);

// A Dirichlet vector: a zero alpha gives 0, every other a Gamma(alpha, 1)
// variate; the n values are then divided by their sum.
void SampleDirichlet(ZUN_random& generator, const double* alphas, int n, double* out);

// A value from interval i of the n intervals over bounds[0..n]: uniform for a
// closed interval, a half-normal tail from the finite end for an open first
// or last interval. probabilities (one per interval) may be null.
double SampleInterval(ZUN_random& generator, int i, int n, const double* bounds, const double* probabilities);
