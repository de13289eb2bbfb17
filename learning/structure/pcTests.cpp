/*
 * Computes the p-values of the PC independence tests. For discrete data, GSquare counts the table
 * of x and y for each configuration of z through the counting tree. It sums g = Σ n ln(...) and
 * takes the chi-square tail of 2g through ZUN_pcGammaQ. ZUN_pcGammaQ evaluates that tail by series
 * or continued fraction, using LnGamma. For continuous data, Test passes the cached partial
 * correlation to ZUN_pcFisherP. The tester's vectors are reserved once in the constructor and
 * reused by every test.
 */
#include "learning/structure/pcTests.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "learning/structure/countsTree.h"
#include "learning/structure/partialCorrelationCache.h"

namespace {

constexpr int kMaxSteps = 100;
constexpr double kTolerance = 3e-7;
constexpr double kTiny = 1e-30;
constexpr double kLn4 = 1.3862943611198906;

double LnGamma(double a) {
    const double ser = 1.000000000190015 + 76.18009172947146 / (a + 1) - 86.50532032941678 / (a + 2) +
                       24.01409824083091 / (a + 3) - 1.231739572450155 / (a + 4) + 0.001208650973866179 / (a + 5) -
                       5.395239384953e-06 / (a + 6);
    // a must be positive, which ZUN_pcGammaQ ensures before calling.
    return (a + 0.5) * std::log(a + 5.5) - (a + 5.5) + std::log(2.5066282746310005 * ser / a);
}

// Q = 1 - P, P the regularised lower incomplete gamma function by its series.
double SeriesQ(double a, double x, double lnGamma) {
    // At x = 0 the lower function P is 0, so Q is exactly 1.
    if (x == 0.0) return 1.0;
    double term = 1.0 / a;
    double sum = term;
    for (int step = 1; step <= kMaxSteps; ++step) {
        term *= x / (a + step);
        sum += term;
        // Stops once the last term falls below kTolerance of the sum. The prefactor x^a e^-x /
        // Gamma(a) is formed in logarithms.
        if (std::fabs(term) < std::fabs(sum) * kTolerance) return 1.0 - sum * std::exp(a * std::log(x) - x - lnGamma);
    }
    // -1 reports no convergence within kMaxSteps; GSquare passes it on, and edge tests treat it as
    // untestable.
    return -1.0;
}

// Q by the continued fraction (modified Lentz); h as reached when it has not converged.
double FractionQ(double a, double x, double lnGamma) {
    double b = x + 1.0 - a;
    // c starts huge, and tiny values replace near-zero c and d, which keeps every division finite.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kMaxSteps; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kTolerance) break;
    }
    return std::exp(a * std::log(x) - x - lnGamma) * h;
}

}  // namespace

double ZUN_pcGammaQ(double a, double x) {
    if (x < 0.0 || a <= 0.0) return -1.0;
    const double lnGamma = LnGamma(a);
    // The series converges quickly below a + 1, and the continued fraction beyond it.
    return x < a + 1.0 ? SeriesQ(a, x, lnGamma) : FractionQ(a, x, lnGamma);
}

double ZUN_pcFisherP(double r, int records, int conditioningSize) {
    const double z =
        0.5 * std::sqrt(static_cast<double>(records - conditioningSize - 3)) * std::log((1.0 + r) / (1.0 - r));
    const double absZ = std::fabs(z);
    if (absZ > 6.0) return 0.0;
    // Example: r = 0 gives z = 0 and t = 1. The bracket sums to 1.253314136, so q ≈ 0.5 and the
    // returned p-value is about 1.
    const double t = 1.0 / (1.0 + 0.2316419 * absZ);
    const double q = 0.3989423 * std::exp(-z * z / 2.0) * t *
                     (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 2.0 * q;
}

ZUN_pcTester::ZUN_pcTester(ZUN_countsTree* tree, ZUN_partialCorrelationCache* cache) : tree_(tree), cache_(cache) {
    // Only the tree is asked for state counts; with a cache the margin vectors stay empty.
    variableCount_ = tree_ ? tree_->GetNumberOfVariables() : cache_->GetNumberOfVariables();
    const size_t n = static_cast<size_t>(variableCount_);
    int maxStates = 0;
    for (int v = 0; tree_ && v < variableCount_; ++v) maxStates = std::max(maxStates, tree_->GetNumberOfStates(v));
    candidates.reserve(n);
    positions.reserve(n);
    subset.reserve(n);
    visited.assign(n, 0);
    reaching.assign(n, 0);
    sideX.reserve(n);
    sideY.reserve(n);
    query_.reserve(n);
    zStates_.reserve(n);
    // Margin scratch is sized for the largest state count, which is enough for either x or y.
    xMargins_.assign(static_cast<size_t>(maxStates), 0);
    yMargins_.assign(static_cast<size_t>(maxStates), 0);
}

int ZUN_pcTester::GetNumberOfRecords() const {
    return tree_ ? tree_->GetNumberOfRecords() : cache_->GetNumberOfRecords();
}

double ZUN_pcTester::Test(int x, int y, const std::vector<int>& z, double& strength, int& degreesOfFreedom) {
    if (tree_) return GSquare(x, y, z, strength, degreesOfFreedom);
    const double r = cache_->GetPartialCorrelation(x, y, z);
    return ZUN_pcFisherP(r, cache_->GetNumberOfRecords(), static_cast<int>(z.size()));
}

double ZUN_pcTester::GSquare(int x, int y, const std::vector<int>& z, double& strength, int& degreesOfFreedom) {
    const int records = tree_->GetNumberOfRecords();
    const int rx = tree_->GetNumberOfStates(x);
    const int ry = tree_->GetNumberOfStates(y);
    // The cells of the table, refused when the product leaves the int range.
    long long cells = static_cast<long long>(rx) * ry;
    long long zCells = 1;
    for (const int v : z) {
        const int r = tree_->GetNumberOfStates(v);
        cells *= r;
        zCells *= r;
        if (cells > INT_MAX) return -1.0;
    }
    // More than five records per cell on average are required: 2 × 2 × 2 cells need more than 40
    // records.
    if (5 * cells >= records) return -1.0;

    // One Z configuration after the other (an odometer, the last variable
    // fastest); within it the margins of x and of y and the full cells.
    const size_t k = z.size();
    zStates_.assign(k, 0);
    query_.clear();
    // query_ holds the z pairs first. During the margin counts one entry for x, then for y,
    // follows them; for the cells, y sits at index k with x after it.
    for (size_t i = 0; i < k; ++i) query_.emplace_back(z[i], 0);
    double g = 0.0;
    long long zeroConfigurations = 0;
    long long adjusted = 0;
    for (long long configuration = 0; configuration < zCells; ++configuration) {
        for (size_t i = 0; i < k; ++i) query_[i].second = zStates_[i];
        // An empty configuration (nz == 0) sets every margin to 0 without asking the tree, so none
        // of its cells is counted.
        const int nz = tree_->GetCount(query_);
        int zx = 0, zy = 0;
        query_.emplace_back(x, 0);
        for (int s = 0; s < rx; ++s) {
            query_.back().second = s;
            xMargins_[static_cast<size_t>(s)] = nz > 0 ? tree_->GetCount(query_) : 0;
            zx += xMargins_[static_cast<size_t>(s)] == 0 ? 1 : 0;
        }
        query_.back() = {y, 0};
        for (int s = 0; s < ry; ++s) {
            query_.back().second = s;
            yMargins_[static_cast<size_t>(s)] = nz > 0 ? tree_->GetCount(query_) : 0;
            zy += yMargins_[static_cast<size_t>(s)] == 0 ? 1 : 0;
        }
        // The y entry stays at index k for the cell counts, and x is appended after it.
        query_.emplace_back(x, 0);
        for (int sx = 0; sx < rx; ++sx) {
            const int nxz = xMargins_[static_cast<size_t>(sx)];
            if (nxz == 0) continue;
            query_.back().second = sx;
            for (int sy = 0; sy < ry; ++sy) {
                const int nyz = yMargins_[static_cast<size_t>(sy)];
                if (nyz == 0) continue;
                query_[k].second = sy;
                const int nxyz = tree_->GetCount(query_);
                // n (ln n_xyz + ln n_z - ln n_xz - ln n_yz) as one logarithm of
                // the ratio of exact products, so that an exactly independent
                // table sums to exactly 0.
                if (nxyz > 0) g += nxyz * std::log((static_cast<double>(nxyz) * nz) / (static_cast<double>(nxz) * nyz));
            }
        }
        // Back to the z entries only, ready for the next configuration.
        query_.resize(k);
        // A configuration with empty margins contributes (rx - 1 - zx)(ry - 1 - zy) instead of (rx
        // - 1)(ry - 1). For example, rx = ry = 3 with one empty x state gives 1 × 2 = 2 instead of
        // 4. An empty configuration has ax < 0 and contributes nothing.
        if (zx > 0 || zy > 0) {
            ++zeroConfigurations;
            const long long ax = rx - 1 - zx;
            if (ax >= 0) adjusted += ax * (ry - 1 - zy);
        }
        // Odometer step: the last z variable turns fastest and carries into the one before it.
        for (size_t i = k; i-- > 0;) {
            if (++zStates_[i] < tree_->GetNumberOfStates(z[i])) break;
            zStates_[i] = 0;
        }
    }
    const long long base = static_cast<long long>(rx - 1) * (ry - 1);
    // df is kept at least 1, so the gamma function always gets a positive a.
    const long long df = std::max((zCells - zeroConfigurations) * base + adjusted, 1LL);
    degreesOfFreedom = static_cast<int>(df);
    // g is N times the mutual information in nats, so 2g / (N ln 4) = g / (N ln 2) is the mutual
    // information in bits. strength is written even when g is negative.
    strength = 2.0 * g / (records * kLn4);
    if (g < 0.0) return -1.0;
    // Q(df / 2, g) is the chi-square tail with df degrees of freedom at G² = 2g.
    return ZUN_pcGammaQ(static_cast<double>(df) / 2.0, g);
}
