#include "ve_oracle.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

namespace velom_test {

namespace {

// Largest factor the elimination builds before giving up (2^25 doubles, 256 MiB).
constexpr double kMaxFactorEntries = 33554432.0;

// A table over some variables (positions in the model's node list), laid out
// row-major with the last variable fastest.
struct Factor {
    std::vector<std::size_t> vars;
    std::vector<std::size_t> sizes;
    std::vector<double> values;
};

// Row-major strides of a layout.
std::vector<std::size_t> StridesOf(const std::vector<std::size_t>& sizes) {
    std::vector<std::size_t> strides(sizes.size(), 1);
    for (std::size_t d = sizes.size(); d-- > 1;) strides[d - 1] = strides[d] * sizes[d];
    return strides;
}

// The evidence laid out by node position.
struct EvidencePlan {
    std::vector<int> fixedState;  // -1 for a free variable
    std::vector<char> controlled;
    std::vector<std::size_t> stateCount;
};

EvidencePlan MakePlan(const OracleModel& model, const OracleEvidence& evidence) {
    model.Check();
    model.CheckEvidence(evidence);
    EvidencePlan plan;
    const std::size_t n = model.Nodes().size();
    plan.fixedState.assign(n, -1);
    plan.controlled.assign(n, 0);
    for (const OracleNode& node : model.Nodes()) plan.stateCount.push_back(static_cast<std::size_t>(node.states));
    for (const auto& entry : evidence.states) plan.fixedState[model.IndexOf(entry.first)] = entry.second;
    for (const auto& entry : evidence.controlled) {
        const std::size_t i = model.IndexOf(entry.first);
        plan.fixedState[i] = entry.second;
        plan.controlled[i] = 1;
    }
    return plan;
}

// The table over vars (in table order) cut down to the fixed states of the
// plan; an odometer over the free variables walks the source offsets.
Factor RestrictTable(const std::vector<std::size_t>& vars, const std::vector<double>& table, const EvidencePlan& plan) {
    std::vector<std::size_t> sizes;
    for (std::size_t v : vars) sizes.push_back(plan.stateCount[v]);
    const std::vector<std::size_t> strides = StridesOf(sizes);
    Factor factor;
    std::vector<std::size_t> freeStrides;
    std::size_t base = 0;
    for (std::size_t d = 0; d < vars.size(); ++d) {
        const int fixed = plan.fixedState[vars[d]];
        if (fixed >= 0) {
            base += static_cast<std::size_t>(fixed) * strides[d];
        } else {
            factor.vars.push_back(vars[d]);
            factor.sizes.push_back(sizes[d]);
            freeStrides.push_back(strides[d]);
        }
    }
    std::size_t total = 1;
    for (std::size_t size : factor.sizes) total *= size;
    factor.values.resize(total);
    std::vector<std::size_t> coordinates(factor.vars.size(), 0);
    std::size_t offset = base;
    for (std::size_t out = 0; out < total; ++out) {
        factor.values[out] = table[offset];
        for (std::size_t d = coordinates.size(); d-- > 0;) {
            offset += freeStrides[d];
            if (++coordinates[d] < factor.sizes[d]) break;
            offset -= freeStrides[d] * factor.sizes[d];
            coordinates[d] = 0;
        }
    }
    return factor;
}

// The factors of a network under the plan, plus the product of every factor
// that the evidence reduced to a number.
struct FactorSet {
    std::vector<Factor> factors;
    double scalar = 1.0;
};

FactorSet MakeFactors(const OracleModel& model, const OracleEvidence& evidence, const EvidencePlan& plan) {
    FactorSet set;
    auto keep = [&](Factor factor) {
        if (factor.vars.empty()) {
            set.scalar *= factor.values[0];
        } else {
            set.factors.push_back(std::move(factor));
        }
    };
    const std::vector<OracleNode>& nodes = model.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A controlled node's table is the point mass on its state, which the
        // cut to that state turns into the number 1: it contributes nothing.
        if (plan.controlled[i]) continue;
        std::vector<std::size_t> vars;
        for (int parent : nodes[i].parents) vars.push_back(model.IndexOf(parent));
        vars.push_back(i);
        keep(RestrictTable(vars, nodes[i].table, plan));
    }
    for (const auto& entry : evidence.likelihoods) {
        keep(RestrictTable({model.IndexOf(entry.first)}, entry.second, plan));
    }
    return set;
}

// Greedy min-fill order over the free variables of the factors' interaction
// graph; ties go to the smaller clique weight (product of the state counts of
// the variable and its neighbours), then to the earlier variable. Scores are
// kept per variable and recomputed only around each elimination.
std::vector<std::size_t> MinFillOrder(const FactorSet& set, const EvidencePlan& plan) {
    const std::size_t n = plan.fixedState.size();
    std::vector<std::vector<char>> adjacent(n, std::vector<char>(n, 0));
    std::vector<std::vector<std::size_t>> neighbours(n);
    auto connect = [&](std::size_t a, std::size_t b) {
        if (a == b || adjacent[a][b]) return;
        adjacent[a][b] = adjacent[b][a] = 1;
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    };
    for (const Factor& factor : set.factors) {
        for (std::size_t a : factor.vars) {
            for (std::size_t b : factor.vars) connect(a, b);
        }
    }
    std::vector<char> alive(n, 0);
    std::size_t aliveCount = 0;
    for (std::size_t v = 0; v < n; ++v) {
        if (plan.fixedState[v] < 0) {
            alive[v] = 1;
            ++aliveCount;
        }
    }
    std::vector<std::size_t> fill(n, 0);
    std::vector<double> weight(n, 0.0);
    auto score = [&](std::size_t v) {
        const std::vector<std::size_t>& around = neighbours[v];
        fill[v] = 0;
        weight[v] = static_cast<double>(plan.stateCount[v]);
        for (std::size_t a = 0; a < around.size(); ++a) {
            weight[v] *= static_cast<double>(plan.stateCount[around[a]]);
            for (std::size_t b = a + 1; b < around.size(); ++b) fill[v] += adjacent[around[a]][around[b]] ? 0 : 1;
        }
    };
    for (std::size_t v = 0; v < n; ++v) {
        if (alive[v]) score(v);
    }
    std::vector<std::size_t> order;
    std::vector<std::size_t> stamp(n, 0);
    while (order.size() < aliveCount) {
        std::size_t chosen = n;
        for (std::size_t v = 0; v < n; ++v) {
            if (!alive[v]) continue;
            if (chosen == n || fill[v] < fill[chosen] || (fill[v] == fill[chosen] && weight[v] < weight[chosen])) {
                chosen = v;
            }
        }
        alive[chosen] = 0;
        order.push_back(chosen);
        const std::vector<std::size_t> around = neighbours[chosen];
        for (std::size_t u : around) {
            std::vector<std::size_t>& list = neighbours[u];
            list.erase(std::find(list.begin(), list.end(), chosen));
        }
        for (std::size_t a = 0; a < around.size(); ++a) {
            for (std::size_t b = a + 1; b < around.size(); ++b) connect(around[a], around[b]);
        }
        // Only the neighbours and their neighbours can have a new score.
        for (std::size_t u : around) {
            if (stamp[u] != order.size()) {
                stamp[u] = order.size();
                score(u);
            }
            for (std::size_t w : neighbours[u]) {
                if (stamp[w] != order.size()) {
                    stamp[w] = order.size();
                    score(w);
                }
            }
        }
    }
    return order;
}

// The product of parts with the variable eliminated summed out (eliminated
// == none keeps every variable). The result's variables are sorted; the
// eliminated one runs innermost so each result entry is one contiguous sum.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

Factor MultiplyAndSumOut(const std::vector<const Factor*>& parts, std::size_t eliminated,
                         const std::vector<std::size_t>& stateCount) {
    Factor result;
    for (const Factor* part : parts) {
        for (std::size_t v : part->vars) {
            if (v != eliminated) result.vars.push_back(v);
        }
    }
    std::sort(result.vars.begin(), result.vars.end());
    result.vars.erase(std::unique(result.vars.begin(), result.vars.end()), result.vars.end());
    double entries = 1.0;
    for (std::size_t v : result.vars) {
        result.sizes.push_back(stateCount[v]);
        entries *= static_cast<double>(stateCount[v]);
    }
    const std::size_t inner = eliminated == kNone ? 1 : stateCount[eliminated];
    if (entries * static_cast<double>(inner) > kMaxFactorEntries) {
        throw std::length_error("VeOracle: a factor of " + std::to_string(entries * static_cast<double>(inner)) +
                                " entries is too large");
    }
    const std::size_t dims = result.vars.size();
    // strides[p * (dims + 1) + d]: the step of part p along result dimension d
    // (dimension dims is the eliminated variable), 0 where p lacks it.
    const std::size_t width = dims + 1;
    std::vector<std::size_t> strides(parts.size() * width, 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::vector<std::size_t> own = StridesOf(parts[p]->sizes);
        for (std::size_t k = 0; k < parts[p]->vars.size(); ++k) {
            const std::size_t v = parts[p]->vars[k];
            const std::size_t d =
                v == eliminated ? dims
                                : static_cast<std::size_t>(std::lower_bound(result.vars.begin(), result.vars.end(), v) -
                                                           result.vars.begin());
            strides[p * width + d] = own[k];
        }
    }
    result.values.resize(static_cast<std::size_t>(entries));
    std::vector<std::size_t> offsets(parts.size(), 0);
    std::vector<std::size_t> coordinates(dims, 0);
    for (std::size_t out = 0; out < result.values.size(); ++out) {
        double sum = 0.0;
        for (std::size_t e = 0; e < inner; ++e) {
            double product = 1.0;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                product *= parts[p]->values[offsets[p] + e * strides[p * width + dims]];
            }
            sum += product;
        }
        result.values[out] = sum;
        for (std::size_t d = dims; d-- > 0;) {
            const std::size_t size = result.sizes[d];
            const bool carry = ++coordinates[d] == size;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const std::size_t stride = strides[p * width + d];
                offsets[p] = carry ? offsets[p] - stride * (size - 1) : offsets[p] + stride;
            }
            if (!carry) break;
            coordinates[d] = 0;
        }
    }
    return result;
}

// Eliminates every variable of order except kept (kNone: all of them) and
// returns the product of what is left: a factor over kept, or a number.
// Bucket elimination: each factor waits in the bucket of its first variable
// in the order (kept counts as last), so eliminating a variable multiplies
// exactly the factors of its bucket.
Factor EliminateAllBut(const FactorSet& set, const std::vector<std::size_t>& order, std::size_t kept,
                       const std::vector<std::size_t>& stateCount, double* largest = nullptr) {
    std::vector<std::size_t> sequence;
    std::vector<std::size_t> rank(stateCount.size(), 0);
    for (std::size_t v : order) {
        if (v == kept) continue;
        rank[v] = sequence.size();
        sequence.push_back(v);
    }
    if (kept != kNone) rank[kept] = sequence.size();
    std::vector<std::vector<const Factor*>> buckets(sequence.size() + 1);
    auto place = [&](const Factor& factor) {
        std::size_t first = sequence.size();
        for (std::size_t v : factor.vars) first = std::min(first, rank[v]);
        buckets[first].push_back(&factor);
    };
    for (const Factor& factor : set.factors) place(factor);
    std::deque<Factor> made;  // owns the factors built on the way (stable addresses)
    double scalar = set.scalar;
    for (std::size_t r = 0; r < sequence.size(); ++r) {
        if (buckets[r].empty()) continue;
        const std::size_t v = sequence[r];
        Factor combined = MultiplyAndSumOut(buckets[r], v, stateCount);
        if (largest != nullptr) *largest = std::max(*largest, static_cast<double>(combined.values.size() * stateCount[v]));
        if (combined.vars.empty()) {
            scalar *= combined.values[0];
        } else {
            made.push_back(std::move(combined));
            place(made.back());
        }
    }
    Factor rest = MultiplyAndSumOut(buckets.back(), kNone, stateCount);
    for (double& value : rest.values) value *= scalar;
    return rest;
}

}  // namespace

double VeOracle::ProbabilityOfEvidence(const OracleEvidence& evidence) const {
    const EvidencePlan plan = MakePlan(*this, evidence);
    const FactorSet set = MakeFactors(*this, evidence, plan);
    return EliminateAllBut(set, MinFillOrder(set, plan), kNone, plan.stateCount).values[0];
}

std::vector<double> VeOracle::Marginal(int key, const OracleEvidence& evidence) const {
    const std::size_t query = IndexOf(key);
    const EvidencePlan plan = MakePlan(*this, evidence);
    std::vector<double> marginal(plan.stateCount[query], 0.0);
    const FactorSet set = MakeFactors(*this, evidence, plan);
    const std::vector<std::size_t> order = MinFillOrder(set, plan);
    if (plan.fixedState[query] >= 0) {
        if (EliminateAllBut(set, order, kNone, plan.stateCount).values[0] == 0.0) {
            throw std::domain_error("VeOracle: the evidence has probability 0");
        }
        marginal[static_cast<std::size_t>(plan.fixedState[query])] = 1.0;
        return marginal;
    }
    const Factor joint = EliminateAllBut(set, order, query, plan.stateCount);
    double total = 0.0;
    for (double value : joint.values) total += value;
    if (total == 0.0) throw std::domain_error("VeOracle: the evidence has probability 0");
    for (std::size_t s = 0; s < marginal.size(); ++s) marginal[s] = joint.values[s] / total;
    return marginal;
}

OracleResult VeOracle::Solve(const OracleEvidence& evidence) const {
    const EvidencePlan plan = MakePlan(*this, evidence);
    const FactorSet set = MakeFactors(*this, evidence, plan);
    const std::vector<std::size_t> order = MinFillOrder(set, plan);
    OracleResult result;
    result.probabilityOfEvidence = EliminateAllBut(set, order, kNone, plan.stateCount).values[0];
    if (result.probabilityOfEvidence == 0.0) throw std::domain_error("VeOracle: the evidence has probability 0");
    const std::vector<OracleNode>& nodes = Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::vector<double> posterior(plan.stateCount[i], 0.0);
        if (plan.fixedState[i] >= 0) {
            posterior[static_cast<std::size_t>(plan.fixedState[i])] = 1.0;
        } else {
            const Factor joint = EliminateAllBut(set, order, i, plan.stateCount);
            double total = 0.0;
            for (double value : joint.values) total += value;
            for (std::size_t s = 0; s < posterior.size(); ++s) posterior[s] = joint.values[s] / total;
        }
        result.posteriors[nodes[i].key] = std::move(posterior);
    }
    return result;
}

std::vector<int> VeOracle::EliminationOrder(const OracleEvidence& evidence) const {
    const EvidencePlan plan = MakePlan(*this, evidence);
    std::vector<int> keys;
    for (std::size_t v : MinFillOrder(MakeFactors(*this, evidence, plan), plan)) keys.push_back(Nodes()[v].key);
    return keys;
}

double VeOracle::LargestFactorSize(const OracleEvidence& evidence) const {
    const EvidencePlan plan = MakePlan(*this, evidence);
    const FactorSet set = MakeFactors(*this, evidence, plan);
    double largest = 0.0;
    EliminateAllBut(set, MinFillOrder(set, plan), kNone, plan.stateCount, &largest);
    return largest;
}

VeOracle VeOracleFromNetwork(ZUN_network& network) { return VeOracle(OracleModelFromNetwork(network)); }

}  // namespace velom_test
