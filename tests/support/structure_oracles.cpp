/*
 * Oracles for structure learning: the BDeu family score, the arc prior, every DAG on up to six
 * nodes as parent bitmasks, and orientation of a pattern into a DAG. In a pattern, cell [x][y] = 2
 * marks an arc x→y unless [y][x] is also 2, which makes a bidirected pair, and 1 both ways marks
 * an undirected edge. OrientPatternCells cleans the pattern and rejects directed cycles. It then
 * orients by sink elimination, or failing that by layer ranks, and finally restores nonadjacent
 * bidirected pairs.
 */
#include "support/structure_oracles.h"

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace velom_test {

double BdeuFamilyScore(const std::vector<std::vector<int>>& records, const std::vector<int>& states, int node,
                       std::uint32_t parents, double ess) {
    // Bit p of parents marks variable p as a parent, and q counts parent configurations. The
    // pseudo-counts are ess/(q r) per cell and ess/q per configuration: ess 1, one binary parent
    // and a binary node give 0.25 and 0.5.
    double q = 1.0;
    for (size_t p = 0; p < states.size(); ++p)
        if (parents & (1u << p)) q *= states[p];
    const double r = states[static_cast<size_t>(node)];
    const double a = ess / (q * r);
    const double big = ess / q;
    // Parent configuration (the parents' states in variable order) -> counts per state.
    std::map<std::vector<int>, std::vector<int>> table;
    for (const std::vector<int>& record : records) {
        std::vector<int> key;
        for (size_t p = 0; p < states.size(); ++p)
            if (parents & (1u << p)) key.push_back(record[p]);
        std::vector<int>& counts = table[key];
        counts.resize(static_cast<size_t>(r), 0);
        ++counts[static_cast<size_t>(record[static_cast<size_t>(node)])];
    }
    double score = 0.0;
    // Only configurations seen in the records are summed. An unseen one, like each zero count,
    // would add lgamma(x) - lgamma(x) = 0.
    for (const auto& [key, counts] : table) {
        int m = 0;
        for (const int n : counts) {
            m += n;
            score += std::lgamma(a + n) - std::lgamma(a);
        }
        score += std::lgamma(big) - std::lgamma(big + m);
    }
    return score;
}

double ArcPrior(int parentCount, int nodeCount, double x) {
    // Log of x^k (1 - x)^(n - 1 - k): each other node is a parent independently with probability
    // x. With 4 nodes, 1 parent and x = 0.5, this gives 3 log 0.5.
    return parentCount * std::log(x) + (nodeCount - 1 - parentCount) * std::log(1.0 - x);
}

namespace {

bool Acyclic(const ParentMasks& dag) {
    const size_t n = dag.size();
    std::uint32_t placed = 0;
    // Each round places the nodes whose parents are all placed. A round placing nothing ends the
    // loop, and the graph is acyclic exactly when all n bits end up set.
    for (size_t round = 0; round < n; ++round) {
        bool progress = false;
        for (size_t v = 0; v < n; ++v) {
            if ((placed & (1u << v)) || (dag[v] & ~placed)) continue;
            placed |= 1u << v;
            progress = true;
        }
        if (!progress) break;
    }
    return placed == (n == 0 ? 0u : (1u << n) - 1u);
}

}  // namespace

std::vector<ParentMasks> EnumerateDags(int n) {
    if (n < 0 || n > 6) throw std::invalid_argument("EnumerateDags: 0 .. 6 nodes");
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    std::vector<ParentMasks> dags;
    std::vector<int> choice(pairs.size(), 0);
    // Each pair i < j has three choices (0 none, 1 i→j, 2 j→i), stepped as a base-3 odometer with
    // the first pair fastest. For n = 3, two of the 27 candidates are 3-cycles, leaving 25. With 0
    // or 1 nodes there are no pairs, so the single empty graph is returned.
    for (;;) {
        ParentMasks dag(static_cast<size_t>(n), 0);
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [i, j] = pairs[k];
            if (choice[k] == 1) dag[static_cast<size_t>(j)] |= 1u << i;
            if (choice[k] == 2) dag[static_cast<size_t>(i)] |= 1u << j;
        }
        if (Acyclic(dag)) dags.push_back(dag);
        size_t k = 0;
        while (k < choice.size() && ++choice[k] == 3) choice[k++] = 0;
        if (k == choice.size()) break;
    }
    return dags;
}

namespace {

int CellCount(const PatternCells& g) { return static_cast<int>(g.size()); }
int At(const PatternCells& g, int x, int y) { return g[static_cast<size_t>(x)][static_cast<size_t>(y)]; }
bool Adjacent(const PatternCells& g, int x, int y) { return At(g, x, y) != 0 || At(g, y, x) != 0; }
bool Undirected(const PatternCells& g, int x, int y) { return At(g, x, y) == 1 && At(g, y, x) == 1; }

// A directed path a ~> b (a reaches itself); bidirected pairs are not followed.
bool Reaches(const PatternCells& g, int a, int b) {
    std::vector<char> seen(g.size(), 0);
    std::vector<int> stack{a};
    seen[static_cast<size_t>(a)] = 1;
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        if (x == b) return true;
        for (int y = 0; y < CellCount(g); ++y)
            if (!seen[static_cast<size_t>(y)] && At(g, x, y) == 2 && At(g, y, x) != 2) {
                seen[static_cast<size_t>(y)] = 1;
                stack.push_back(y);
            }
    }
    return false;
}

bool Cyclic(const PatternCells& g) {
    for (int i = 0; i < CellCount(g); ++i)
        for (int j = 0; j < CellCount(g); ++j)
            if (i != j && Reaches(g, i, j) && Reaches(g, j, i)) return true;
    return false;
}

bool FullyDirectedAcyclic(const PatternCells& g) {
    for (int i = 0; i < CellCount(g); ++i)
        for (int j = i + 1; j < CellCount(g); ++j)
            if (At(g, i, j) == 1 || At(g, j, i) == 1 || (At(g, i, j) == 2 && At(g, j, i) == 2)) return false;
    return !Cyclic(g);
}

// Layers by repeated passes: each unplaced node goes one layer above its
// highest placed parent, sending its placed children back to be placed again.
std::vector<std::set<int>> PatternLayers(const PatternCells& g) {
    const int n = CellCount(g);
    std::vector<std::set<int>> layers;
    std::vector<char> unplaced(static_cast<size_t>(n), 1);
    int left = n;
    while (left > 0) {
        for (int x = 0; x < n; ++x) {
            if (!unplaced[static_cast<size_t>(x)]) continue;
            size_t target = 0;
            for (size_t k = 0; k < layers.size(); ++k) {
                for (auto it = layers[k].begin(); it != layers[k].end();) {
                    // A placed child of x is removed and placed again later, above x. With only
                    // 1→0, node 0 lands in layer 0, is removed when 1 is placed there, and returns
                    // in layer 1.
                    if (At(g, x, *it) == 2) {
                        unplaced[static_cast<size_t>(*it)] = 1;
                        ++left;
                        it = layers[k].erase(it);
                    } else {
                        ++it;
                    }
                }
                for (const int m : layers[k])
                    if (At(g, m, x) == 2) target = k + 1;
            }
            if (target == layers.size()) layers.emplace_back();
            layers[target].insert(x);
            unplaced[static_cast<size_t>(x)] = 0;
            --left;
        }
    }
    return layers;
}

// The extension: true when every node could be eliminated as a sink whose
// undirected neighbours see all its other neighbours.
bool SinkElimination(const PatternCells& base, PatternCells& out) {
    const int n = CellCount(base);
    std::vector<char> remaining(static_cast<size_t>(n), 1);
    for (int removed = 0; removed < n; ++removed) {
        int chosen = -1;
        // A node fits when it has no child among the remaining nodes and each undirected neighbour
        // is adjacent to all its other remaining neighbours. The lowest-numbered fitting node is
        // chosen. If none fits, false is returned with out partly oriented.
        for (int x = 0; x < n && chosen < 0; ++x) {
            if (!remaining[static_cast<size_t>(x)]) continue;
            bool fits = true;
            for (int y = 0; y < n && fits; ++y) {
                if (!remaining[static_cast<size_t>(y)] || y == x) continue;
                if (At(base, x, y) == 2) fits = false;
                if (At(base, x, y) == 1)
                    for (int z = 0; z < n && fits; ++z)
                        if (remaining[static_cast<size_t>(z)] && z != x && z != y && Adjacent(base, x, z) &&
                            !Adjacent(base, y, z))
                            fits = false;
            }
            if (fits) chosen = x;
        }
        if (chosen < 0) return false;
        // Every undirected edge still touching the chosen node is turned into it. Adjacency is
        // read from base, where these orientations are never written.
        for (int w = 0; w < n; ++w)
            if (w != chosen && At(out, w, chosen) == 1) {
                out[static_cast<size_t>(w)][static_cast<size_t>(chosen)] = 2;
                out[static_cast<size_t>(chosen)][static_cast<size_t>(w)] = 0;
            }
        remaining[static_cast<size_t>(chosen)] = 0;
    }
    return true;
}

std::vector<int> Ranks(const PatternCells& g) {
    std::vector<int> rank(g.size(), 0);
    int next = 0;
    for (const std::set<int>& layer : PatternLayers(g))
        for (const int x : layer) rank[static_cast<size_t>(x)] = next++;
    return rank;
}

}  // namespace

bool OrientPatternCells(const PatternCells& in, PatternCells& out) {
    const int n = CellCount(in);
    if (FullyDirectedAcyclic(in)) {
        out = in;
        return true;
    }
    // Only arcs whose reverse cell is 0 and undirected edges are kept. Bidirected pairs and mixed
    // cells such as 2 against 1 are dropped.
    PatternCells clean(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            if (At(in, i, j) == 2 && At(in, j, i) == 0) clean[static_cast<size_t>(i)][static_cast<size_t>(j)] = 2;
            if (Undirected(in, i, j)) clean[static_cast<size_t>(i)][static_cast<size_t>(j)] = 1;
        }
    if (Cyclic(clean)) return false;
    out = clean;
    if (!SinkElimination(clean, out)) {
        const std::vector<int> rank = Ranks(out);
        // Nodes are ranked layer by layer, so directed arcs already go from lower to higher rank.
        // Pointing each leftover undirected edge the same way cannot close a cycle.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (x != y && Undirected(out, x, y) && rank[static_cast<size_t>(x)] < rank[static_cast<size_t>(y)]) {
                    out[static_cast<size_t>(x)][static_cast<size_t>(y)] = 2;
                    out[static_cast<size_t>(y)][static_cast<size_t>(x)] = 0;
                }
    }
    const std::vector<int> rank = Ranks(out);
    // A bidirected pair of the input that is left nonadjacent gets an arc from its lower-ranked
    // end. Pairs already joined keep the orientation out gave them.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)] && At(in, a, b) == 2 && At(in, b, a) == 2 &&
                !Adjacent(out, a, b))
                out[static_cast<size_t>(a)][static_cast<size_t>(b)] = 2;
    return true;
}

}  // namespace velom_test
