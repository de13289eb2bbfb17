#include "expr/metalog.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/inversion.h"
#include "core/random.h"
#include "core/status.h"

namespace {

// Value of basis term j (1-based) at y, given L and c of y.
void FillBasis(int k, double y, double* row) {
    const double logit = std::log(y / (1.0 - y));
    const double c = y - 0.5;
    double cPower = 1.0;  // c^(j/2 - 1) for even j, c^((j-1)/2) for odd j >= 5
    for (int j = 1; j <= k; ++j) {
        double value;
        switch (j) {
            case 1: value = 1.0; break;
            case 2: value = logit; break;
            case 3: value = c * logit; break;
            case 4: value = c; cPower = c; break;
            default:
                if (j % 2 == 1) {
                    cPower *= c;  // c^2 at j = 5, c^3 at j = 7, ...
                    value = cPower;
                } else {
                    value = cPower * logit;  // same power as the odd term before it
                }
                break;
        }
        row[j - 1] = value;
    }
}

bool IsFinite(double v) { return std::isfinite(v); }

// Determinant of an n x n row-major matrix by Gaussian elimination with
// partial pivoting on a copy; the empty matrix has determinant 1.
double Determinant(std::vector<double> m, int n) {
    double det = 1.0;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int r = k + 1; r < n; ++r) {
            if (std::fabs(m[r * n + k]) > std::fabs(m[pivot * n + k])) pivot = r;
        }
        if (m[pivot * n + k] == 0.0) return 0.0;
        if (pivot != k) {
            for (int col = 0; col < n; ++col) std::swap(m[k * n + col], m[pivot * n + col]);
            det = -det;
        }
        const double p = m[k * n + k];
        det *= p;
        for (int r = k + 1; r < n; ++r) {
            const double f = m[r * n + k] / p;
            if (f == 0.0) continue;
            for (int col = k; col < n; ++col) m[r * n + col] -= f * m[k * n + col];
        }
    }
    return det;
}

}  // namespace

double MetalogQuantile(int k, const double* a, double y) {
    if (k < 1) return 0.0;  // the empty sum
    const double logit = std::log(y / (1.0 - y));
    const double c = y - 0.5;
    double result = a[0];
    if (k >= 2) result += a[1] * logit;
    if (k >= 3) result += a[2] * c * logit;
    if (k >= 4) result += a[3] * c;
    double cPower = c;
    for (int j = 5; j <= k; ++j) {
        if (j % 2 == 1) {
            cPower *= c;
            result += a[j - 1] * cPower;
        } else {
            result += a[j - 1] * cPower * logit;
        }
    }
    return result;
}

double MetalogQuantileDerivative(int k, const double* a, double y) {
    if (k < 2) return 0.0;  // at most the constant term
    const double logit = std::log(y / (1.0 - y));
    const double c = y - 0.5;
    const double v = y * (1.0 - y);
    double result = a[1] / v;
    if (k >= 3) result += a[2] * (c / v + logit);
    if (k >= 4) result += a[3];
    // cLower = c^(p-1), cPower = c^p with p the power of the current term.
    double cLower = 1.0;
    double cPower = c;
    for (int j = 5; j <= k; ++j) {
        if (j % 2 == 1) {
            // a_j c^p with p = (j-1)/2: derivative p c^(p-1).
            cLower = cPower;
            cPower *= c;
            const double p = (j - 1) / 2;
            result += a[j - 1] * p * cLower;
        } else {
            // a_j c^p L with p = j/2 - 1: derivative c^p / v + p c^(p-1) L.
            const double p = j / 2 - 1;
            result += a[j - 1] * (cPower / v + p * cLower * logit);
        }
    }
    return result;
}

double MetalogDensity(int k, const double* a, double y) { return 1.0 / MetalogQuantileDerivative(k, a, y); }

double MetalogSample(ZUN_random& generator, int k, const double* a, double lower, double upper) {
    if (k < 2 || lower >= upper) return std::nan("");
    const double u = generator.NextDouble();
    const double x = MetalogQuantile(k, a, u);
    const bool lowerBounded = IsFinite(lower);
    const bool upperBounded = IsFinite(upper);
    if (!lowerBounded && !upperBounded) return x;
    if (!upperBounded) return lower + std::exp(x);
    if (!lowerBounded) return upper - std::exp(-x);
    const double ex = std::exp(x);
    return (lower + upper * ex) / (1.0 + ex);
}

int MetalogFit(int m, const double* xs, const double* ps, int k, double* a, double lower, double upper,
               double tolerance) {
    if (k < 1) {
        // Nothing to fit; the empty matrix has determinant 1.
        return tolerance >= 0.0 && 1.0 <= tolerance ? ZUN_NO_ITEM : ZUN_OK;
    }
    if (m < 0) m = 0;
    const bool lowerBounded = IsFinite(lower);
    const bool upperBounded = IsFinite(upper);
    std::vector<double> z(m);
    for (int i = 0; i < m; ++i) {
        const double x = xs[i];
        if (lowerBounded && upperBounded) {
            z[i] = std::log((x - lower) / (upper - x));
        } else if (lowerBounded) {
            z[i] = std::log(x - lower);
        } else if (upperBounded) {
            z[i] = -std::log(upper - x);
        } else {
            z[i] = x;
        }
    }
    // Y: row i holds the k basis terms at ps[i].
    std::vector<double> basis(static_cast<size_t>(m) * k);
    for (int i = 0; i < m; ++i) FillBasis(k, ps[i], &basis[static_cast<size_t>(i) * k]);

    // The square system to invert: Y itself when m = k, Y^T Y otherwise; rhs
    // is the vector the inverse is applied to (z, or Y^T z).
    std::vector<double> square(static_cast<size_t>(k) * k);
    std::vector<double> rhs(k);
    if (m == k) {
        square = basis;
        rhs = z;
    } else {
        for (int r = 0; r < k; ++r) {
            for (int col = 0; col < k; ++col) {
                double sum = 0.0;
                for (int i = 0; i < m; ++i) sum += basis[i * k + r] * basis[i * k + col];
                square[r * k + col] = sum;
            }
            double sum = 0.0;
            for (int i = 0; i < m; ++i) sum += basis[i * k + r] * z[i];
            rhs[r] = sum;
        }
    }
    if (tolerance >= 0.0 && std::fabs(Determinant(square, k)) <= tolerance) return ZUN_NO_ITEM;

    // Inverted in place: the matrix borrows the rows of `square`.
    ZUN_rowMatrix inverse(k, k, square.data());
    InvertMatrix(inverse);
    for (int r = 0; r < k; ++r) {
        double sum = 0.0;
        for (int col = 0; col < k; ++col) sum += square[r * k + col] * rhs[col];
        a[r] = sum;
    }
    return 0;
}
