#include "support/structure_oracles.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace velom_test {

double BdeuFamilyScore(const std::vector<std::vector<int>>& records, const std::vector<int>& states, int node,
                       std::uint32_t parents, double ess) {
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
    return parentCount * std::log(x) + (nodeCount - 1 - parentCount) * std::log(1.0 - x);
}

namespace {

bool Acyclic(const ParentMasks& dag) {
    const size_t n = dag.size();
    std::uint32_t placed = 0;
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

}  // namespace velom_test
