/*
 * Builds test oracles for structure learning from plain formulas. RandomDag draws an acyclic arc
 * matrix; StrongBinaryModel turns it into a binary OracleModel, LinearGaussianSample turns it into
 * continuous records, and VStructures lists its colliders for comparison with learned graphs.
 * ChiSquareTail, GSquareStatistic and PartialCorrelationByInverse compute the test quantities
 * directly, apart from the engine. Each generator seeds its own OracleRandom, so equal seeds give
 * equal output.
 */
#include "support/pc_oracles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>

#include "support/random_networks.h"

namespace velom_test {

namespace {

// The share of a child's variance that its parents explain.
constexpr double kExplained = 0.6;

}  // namespace

ArcMatrix RandomDag(int n, int maxParents, std::uint64_t seed) {
    OracleRandom random(seed);
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
    // Fisher-Yates shuffle: each step swaps position k-1 with a position drawn among the first k,
    // which gives a random order.
    for (int k = n; k > 1; --k)
        std::swap(order[static_cast<size_t>(k - 1)], order[static_cast<size_t>(random.Index(k))]);
    ArcMatrix arcs(static_cast<size_t>(n), std::vector<char>(static_cast<size_t>(n), 0));
    // Arcs only run from an earlier to a later position in order, so the matrix is acyclic, and
    // the node at position 0 gets no parents.
    for (int k = 1; k < n; ++k) {
        const int wanted = random.Between(0, std::min(maxParents, k));
        // A drawn parent that is already chosen is drawn again without being counted; since wanted
        // never exceeds the k candidates, the loop ends.
        for (int chosen = 0; chosen < wanted;) {
            const int parent = order[static_cast<size_t>(random.Index(k))];
            char& arc = arcs[static_cast<size_t>(parent)][static_cast<size_t>(order[static_cast<size_t>(k)])];
            if (arc) continue;
            arc = 1;
            ++chosen;
        }
    }
    return arcs;
}

OracleModel StrongBinaryModel(const ArcMatrix& dag, std::uint64_t seed) {
    OracleRandom random(seed);
    const int n = static_cast<int>(dag.size());
    OracleModel model;
    for (int v = 0; v < n; ++v) {
        std::vector<int> parents;
        std::vector<double> weights;
        for (int p = 0; p < n; ++p)
            if (dag[static_cast<size_t>(p)][static_cast<size_t>(v)]) {
                parents.push_back(p);
                weights.push_back(1.0 + random.Uniform());
            }
        double total = 0.0;
        for (const double w : weights) total += w;
        std::vector<double> table;
        // Each row is a parent configuration read as bits, so the table has 2^parents rows of
        // (P(0), P(1)), and a root has one row.
        const int rows = 1 << parents.size();
        for (int row = 0; row < rows; ++row) {
            // Row index: the first parent varies slowest.
            double share = 0.0;
            for (size_t k = 0; k < parents.size(); ++k)
                if ((row >> (parents.size() - 1 - k)) & 1) share += weights[k] / total;
            // Example: two parents with weights 1.5 and 1.0 (total 2.5). Row 2, binary 10, puts
            // only the first parent in state 1, so share is 0.6 and P(1) = 0.1 + 0.48 = 0.58.
            // Share lies in [0, 1], which keeps P(1) within [0.1, 0.9].
            const double p1 = parents.empty() ? 0.3 + 0.4 * random.Uniform() : 0.1 + 0.8 * share;
            table.push_back(1.0 - p1);
            table.push_back(p1);
        }
        model.AddNode(v, 2, parents, table);
    }
    model.Check();
    return model;
}

std::vector<std::vector<double>> LinearGaussianSample(const ArcMatrix& dag, int count, std::uint64_t seed) {
    OracleRandom random(seed);
    const int n = static_cast<int>(dag.size());
    std::vector<std::vector<double>> weight(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (int p = 0; p < n; ++p)
        for (int v = 0; v < n; ++v)
            if (dag[static_cast<size_t>(p)][static_cast<size_t>(v)])
                weight[static_cast<size_t>(p)][static_cast<size_t>(v)] =
                    (random.Chance(0.5) ? -1.0 : 1.0) * (0.6 + 0.6 * random.Uniform());
    // Parents before children: repeatedly place a node whose parents are placed.
    std::vector<int> order;
    std::vector<char> placed(static_cast<size_t>(n), 0);
    // The matrix must be acyclic: each sweep places every node whose parents are all placed, and
    // the nodes of a cycle would never become ready.
    while (static_cast<int>(order.size()) < n)
        for (int v = 0; v < n; ++v) {
            if (placed[static_cast<size_t>(v)]) continue;
            bool ready = true;
            for (int p = 0; p < n; ++p)
                ready =
                    ready && (!dag[static_cast<size_t>(p)][static_cast<size_t>(v)] || placed[static_cast<size_t>(p)]);
            if (!ready) continue;
            placed[static_cast<size_t>(v)] = 1;
            order.push_back(v);
        }
    // Column by column in that order: the parents' weighted sum scaled to
    // unit sample variance, so that every variable keeps the same share of
    // its own noise and none is nearly determined by its parents.
    std::mt19937_64 engine(seed * 31 + 7);
    // The noise draws come from their own engine seeded by seed * 31 + 7, so they don't shift the
    // OracleRandom draws.
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::vector<double>> records(static_cast<size_t>(count),
                                             std::vector<double>(static_cast<size_t>(n), 0.0));
    std::vector<double> sum(static_cast<size_t>(count));
    for (const int v : order) {
        const size_t sv = static_cast<size_t>(v);
        // Columns not yet filled are 0 and non-parents have weight 0, so only the placed parents
        // enter sum; mean and square are its population mean and variance.
        double mean = 0.0, square = 0.0;
        for (size_t r = 0; r < records.size(); ++r) {
            double value = 0.0;
            for (int p = 0; p < n; ++p)
                value += weight[static_cast<size_t>(p)][sv] * records[r][static_cast<size_t>(p)];
            sum[r] = value;
            mean += value / count;
        }
        for (const double value : sum) square += (value - mean) * (value - mean) / count;
        // Example: a parent sum with variance 2.4 gives scale sqrt(0.6 / 2.4) = 0.5, so the
        // centred parent part has variance 0.6. Noise with deviation sqrt(0.4) then brings the
        // total near 1. A root has variance 0, so it takes scale 0 and plain N(0, 1) noise.
        const double scale = square > 0.0 ? std::sqrt(kExplained / square) : 0.0;
        const double own = square > 0.0 ? std::sqrt(1.0 - kExplained) : 1.0;
        for (size_t r = 0; r < records.size(); ++r) records[r][sv] = scale * (sum[r] - mean) + own * noise(engine);
    }
    return records;
}

std::vector<VStructure> VStructures(const ArcMatrix& dag) {
    const int n = static_cast<int>(dag.size());
    const auto arc = [&dag](int a, int b) { return dag[static_cast<size_t>(a)][static_cast<size_t>(b)] != 0; };
    std::vector<VStructure> found;
    // Each collider c yields each unordered pair a < b of non-adjacent parents once, ordered by c,
    // then a, then b.
    for (int c = 0; c < n; ++c)
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (a != c && b != c && arc(a, c) && arc(b, c) && !arc(a, b) && !arc(b, a)) found.push_back({a, b, c});
    return found;
}

double ChiSquareTail(double x, int df) {
    if (df < 1) throw std::invalid_argument("ChiSquareTail: df < 1");
    const double h = x / 2.0;
    double sum = 0.0;
    // Example: df = 2 sums only k = 0 and gives exp(-x/2); df = 4 gives exp(-h)(1 + h). Each term
    // is the previous one times h/k.
    if (df % 2 == 0) {
        // Q = exp(-h) sum_{k < df/2} h^k / k!
        double term = 1.0;
        for (int k = 0; k < df / 2; ++k) {
            if (k > 0) term *= h / k;
            sum += term;
        }
        return std::exp(-h) * sum;
    }
    // Q = erfc(sqrt(h)) + exp(-h) sum_{k=1}^{(df-1)/2} h^(k-1/2) / Gamma(k + 1/2)
    double term = std::sqrt(h) / std::tgamma(1.5);
    for (int k = 1; k <= (df - 1) / 2; ++k) {
        if (k > 1) term *= h / (k - 0.5);
        sum += term;
    }
    return std::erfc(std::sqrt(h)) + std::exp(-h) * sum;
}

double GSquareStatistic(const std::vector<std::vector<int>>& records, int x, int y, const std::vector<int>& z) {
    std::map<std::vector<int>, double> nxyz, nxz, nyz, nz;
    for (const std::vector<int>& record : records) {
        // One key grows through the counts: the z values give n_z, appending x gives n_xz, and
        // appending y gives n_xyz. Erasing x, second from last, leaves (z, y) for n_yz.
        std::vector<int> key;
        for (const int v : z) key.push_back(record[static_cast<size_t>(v)]);
        nz[key] += 1.0;
        key.push_back(record[static_cast<size_t>(x)]);
        nxz[key] += 1.0;
        key.push_back(record[static_cast<size_t>(y)]);
        nxyz[key] += 1.0;
        key.erase(key.end() - 2);
        nyz[key] += 1.0;
    }
    double g2 = 0.0;
    // Only observed cells are in nxyz, so empty cells, whose 0 ln 0 terms count as 0, add nothing.
    // The margins rebuilt from each cell key always exist in their maps.
    for (const auto& [key, count] : nxyz) {
        std::vector<int> zKey(key.begin(), key.end() - 2);
        std::vector<int> xKey(key.begin(), key.end() - 1);
        std::vector<int> yKey = zKey;
        yKey.push_back(key.back());
        // Example: n_xyz 10, n_z 40, n_xz 20, n_yz 20 gives ln(400/400) = 0, a cell exactly as
        // independence predicts.
        g2 += 2.0 * count * std::log(count * nz[zKey] / (nxz[xKey] * nyz[yKey]));
    }
    return g2;
}

double PartialCorrelationByInverse(const std::vector<std::vector<double>>& records, int x, int y,
                                   const std::vector<int>& z) {
    std::vector<int> vars = {x, y};
    vars.insert(vars.end(), z.begin(), z.end());
    const size_t m = vars.size();
    const double count = static_cast<double>(records.size());
    std::vector<double> mean(m, 0.0);
    for (const auto& record : records)
        for (size_t a = 0; a < m; ++a) mean[a] += record[static_cast<size_t>(vars[a])] / count;
    std::vector<std::vector<double>> c(m, std::vector<double>(m, 0.0));
    for (const auto& record : records)
        for (size_t a = 0; a < m; ++a)
            for (size_t b = 0; b < m; ++b)
                c[a][b] +=
                    (record[static_cast<size_t>(vars[a])] - mean[a]) * (record[static_cast<size_t>(vars[b])] - mean[b]);
    // r is the augmented matrix [R | I]. Gauss-Jordan turns the left half into the identity and so
    // the right half into R^-1, with the rows back in variable order.
    std::vector<std::vector<double>> r(m, std::vector<double>(2 * m, 0.0));
    for (size_t a = 0; a < m; ++a) {
        for (size_t b = 0; b < m; ++b) r[a][b] = c[a][b] / std::sqrt(c[a][a] * c[b][b]);
        r[a][m + a] = 1.0;
    }
    for (size_t col = 0; col < m; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < m; ++row)
            if (std::fabs(r[row][col]) > std::fabs(r[pivot][col])) pivot = row;
        std::swap(r[col], r[pivot]);
        const double d = r[col][col];
        for (double& value : r[col]) value /= d;
        for (size_t row = 0; row < m; ++row) {
            if (row == col) continue;
            const double f = r[row][col];
            for (size_t k = 0; k < 2 * m; ++k) r[row][k] -= f * r[col][k];
        }
    }
    // Columns m and m+1 of rows 0 and 1 hold P_xx, P_xy and P_yy. Example with empty z: R = [[1,
    // p], [p, 1]] has inverse [[1, -p], [-p, 1]] / (1 - p^2), so the result is p, the plain
    // correlation.
    return -r[0][m + 1] / std::sqrt(r[0][m] * r[1][m + 1]);
}

}  // namespace velom_test
