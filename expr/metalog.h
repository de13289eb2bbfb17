// The metalog distribution: a quantile function that is a linear combination
// of basis functions of the cumulative probability y, optionally bounded on
// either side. With L = ln(y / (1 - y)) and c = y - 0.5 the basis, in
// coefficient order, is 1, L, c L, c, c^2, c^2 L, c^3, c^3 L, ...
// Coefficient arrays belong to the caller.
#pragma once

class ZUN_random;

// M(y) = sum of a[j] times basis j, for the first k terms (0 for k < 1).
double MetalogQuantile(int k, const double* a, double y);

// dM/dy of the k-term quantile function (0 for k < 2: at most a constant).
double MetalogQuantileDerivative(int k, const double* a, double y);

// 1 / dM/dy: the density of the unbounded metalog at the quantile M(y).
double MetalogDensity(int k, const double* a, double y);

// Inverse-transform draw of one uniform, mapped through the bounds: a bound
// that is not finite leaves that side open. NaN, without drawing, when k < 2
// or lower >= upper.
double MetalogSample(ZUN_random& generator, int k, const double* a, double lower, double upper);

// Fits k coefficients to the m quantile points (xs[i], ps[i]), exactly when
// m = k and by least squares otherwise, and writes them to a[0..k-1]; 0.
// With tolerance >= 0 the fit fails with ZUN_NO_ITEM (a untouched) when the absolute
// determinant of the matrix to invert is not above it (k < 1 leaves an empty
// matrix, of determinant 1); a negative tolerance skips that test.
int MetalogFit(int m, const double* xs, const double* ps, int k, double* a, double lower, double upper,
               double tolerance);
