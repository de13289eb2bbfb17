/*
 * Deterministic test generators built on OracleRandom: random CPT networks, a fixed binary chain,
 * random evidence from a forward sample of an oracle model, and its transfer into a network.
 * BuildRandomNetwork decides states and parents in a hidden shuffled order before touching the
 * engine, then adds nodes, arcs and finally tables. PickRandomEvidence works on the oracle model
 * alone; ApplyEvidence then writes controlled values, hard states and likelihoods, in that order,
 * stopping at the first failure.
 */
#include "random_networks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "defs/discreteValues.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace velom_test {

int OracleRandom::Index(int count) {
    if (count < 1) throw std::invalid_argument("OracleRandom: empty range");
    // Multiply-shift of 32 random bits: unbiased enough for test generation
    // and the same on every platform (unlike the standard distributions).
    const std::uint64_t bits = engine_() >> 32;
    // (bits * count) >> 32 maps the 32 bits onto 0 .. count - 1: with count 3, bits 2^31 gives 1.
    return static_cast<int>((bits * static_cast<std::uint64_t>(count)) >> 32);
}

// The top 53 bits scaled by 2^-53 give a double in [0, 1), all values equally spaced.
double OracleRandom::Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

namespace {

// Uniform in the open interval (0, 1).
double OpenUniform(OracleRandom& random) { return random.Uniform() + 0x1.0p-54; }

void Shuffle(std::vector<std::size_t>& items, OracleRandom& random) {
    // Fisher–Yates from the back: each position swaps with a uniformly chosen position at or
    // before it.
    for (std::size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[static_cast<std::size_t>(random.Index(static_cast<int>(i)))]);
    }
}

void Require(int status, const std::string& call) {
    if (status < 0) throw std::runtime_error("BuildRandomNetwork: " + call + " returned " + std::to_string(status));
}

// A distribution over count states: a point mass with probability
// deterministicShare, else a flat-Dirichlet draw (normalised exponentials).
void AppendRow(std::vector<double>& table, int count, double deterministicShare, OracleRandom& random) {
    // deterministicShare is the chance of a one-hot row: 0 never gives one, 1 always does.
    if (random.Chance(deterministicShare)) {
        const int hit = random.Index(count);
        for (int s = 0; s < count; ++s) table.push_back(s == hit ? 1.0 : 0.0);
        return;
    }
    const std::size_t first = table.size();
    double sum = 0.0;
    for (int s = 0; s < count; ++s) {
        // OpenUniform never returns 0, so -log stays finite.
        table.push_back(-std::log(OpenUniform(random)));
        sum += table.back();
    }
    for (std::size_t k = first; k < table.size(); ++k) table[k] /= sum;
}

// Draws a state of the row at offset (positive entries only).
int SampleRow(const std::vector<double>& table, std::size_t offset, int count, OracleRandom& random) {
    double total = 0.0;
    for (int s = 0; s < count; ++s) total += table[offset + static_cast<std::size_t>(s)];
    const double u = random.Uniform() * total;
    double cumulative = 0.0;
    int last = -1;
    for (int s = 0; s < count; ++s) {
        const double p = table[offset + static_cast<std::size_t>(s)];
        // Zero entries are skipped, so even u = 0 cannot select a state of probability 0, and
        // evidence drawn from the sample stays possible.
        if (p <= 0.0) continue;
        last = s;
        cumulative += p;
        if (u < cumulative) return s;
    }
    // last < 0 only when no entry is positive; otherwise rounding that leaves u at or above the
    // final cumulative sum falls back to the last positive state.
    if (last < 0) throw std::invalid_argument("PickRandomEvidence: a table row has no positive entry");
    return last;
}

}  // namespace

std::vector<int> AddBinaryChain(ZUN_network& network, const std::vector<std::string>& ids) {
    std::vector<int> handles;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int h = network.AddNode(ZUN_CPT, ids[i].c_str());
        Require(h, "AddNode(" + ids[i] + ")");
        if (i > 0) Require(network.AddArc(handles.back(), h), "AddArc");
        std::vector<double> table;
        // Roots have one column, later nodes two, one per state of the previous node; p = 0.1(i +
        // 1) + 0.3 column, so node 1 gets rows 0.2/0.8 and 0.5/0.5.
        for (std::size_t column = 0; column < (i > 0 ? 2u : 1u); ++column) {
            const double p = 0.1 * static_cast<double>(i + 1) + 0.3 * static_cast<double>(column);
            table.insert(table.end(), {p, 1.0 - p});
        }
        Require(network.GetNode(h)->GetDefinition()->SetDefinition(table), "SetDefinition");
        handles.push_back(h);
    }
    return handles;
}

std::vector<int> BuildRandomNetwork(ZUN_network& network, const RandomNetworkOptions& options, std::uint64_t seed) {
    // maxTableSize must hold a parentless node with the most states, hence at least maxStates.
    if (options.nodeCount < 0 || options.maxParents < 0 || options.minStates < 2 ||
        options.maxStates < options.minStates || options.deterministicShare < 0.0 ||
        options.deterministicShare > 1.0 || options.maxTableSize < options.maxStates || options.parentWindow < 0) {
        throw std::invalid_argument("BuildRandomNetwork: options out of range");
    }
    OracleRandom random(seed);
    const std::size_t n = static_cast<std::size_t>(options.nodeCount);
    std::vector<int> states(n);
    for (int& count : states) count = random.Between(options.minStates, options.maxStates);
    // parents[i]: creation indices of node i's parents, drawn among the nodes
    // placed before i in a shuffled order.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // order is a hidden topological order: parents are drawn only from nodes placed earlier in it,
    // so the arcs cannot form a cycle whatever the creation indices.
    Shuffle(order, random);
    std::vector<std::vector<std::size_t>> parents(n);
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t child = order[t];
        const int wanted = random.Between(0, std::min(options.maxParents, static_cast<int>(t)));
        // With a positive parentWindow only the last parentWindow placed nodes are candidates; 0
        // means all earlier ones.
        const std::size_t first =
            options.parentWindow > 0 && t > static_cast<std::size_t>(options.parentWindow)
                ? t - static_cast<std::size_t>(options.parentWindow)
                : 0;
        std::vector<std::size_t> earlier(order.begin() + static_cast<std::ptrdiff_t>(first),
                                         order.begin() + static_cast<std::ptrdiff_t>(t));
        Shuffle(earlier, random);
        long long tableSize = states[child];
        // Candidates are tried in random order and one that would push the table past maxTableSize
        // is skipped, so a node may get fewer than `wanted` parents: a 3-state child with
        // candidates of 4 and 2 states and maxTableSize 20 takes the first (12) and skips the
        // second (24).
        for (std::size_t k = 0; k < earlier.size() && static_cast<int>(parents[child].size()) < wanted; ++k) {
            if (tableSize * states[earlier[k]] > options.maxTableSize) continue;
            tableSize *= states[earlier[k]];
            parents[child].push_back(earlier[k]);
        }
    }

    std::vector<int> handles;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string id = "N" + std::to_string(i);
        const int h = network.AddNode(ZUN_CPT, id.c_str());
        Require(h, "AddNode(" + id + ")");
        if (states[i] != 2) Require(network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states[i]), "SetNumberOfOutcomes");
        handles.push_back(h);
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t p : parents[i]) Require(network.AddArc(handles[p], handles[i]), "AddArc");
    }
    // Tables last, shaped by the parent lists the engine keeps.
    for (std::size_t i = 0; i < n; ++i) {
        ZUN_node& node = *network.GetNode(handles[i]);
        std::size_t rows = 1;
        for (int parent : node.GetParents()) {
            rows *= static_cast<std::size_t>(network.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes());
        }
        std::vector<double> table;
        for (std::size_t r = 0; r < rows; ++r) AppendRow(table, states[i], options.deterministicShare, random);
        Require(node.GetDefinition()->SetDefinition(table), "SetDefinition");
    }
    // handles[i] belongs to node "Ni", with index i as in states and parents.
    return handles;
}

OracleEvidence PickRandomEvidence(const OracleModel& model, const RandomEvidenceOptions& options, std::uint64_t seed) {
    const std::vector<OracleNode>& nodes = model.Nodes();
    const std::vector<std::size_t> topological = model.TopologicalOrder();
    OracleRandom random(seed);
    OracleEvidence evidence;

    std::vector<std::size_t> shuffled(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) shuffled[i] = i;
    Shuffle(shuffled, random);
    // The first controlledCount shuffled nodes are controlled; a negative option counts as 0 and a
    // count above the node total is capped.
    const std::size_t controlledCount = std::min(nodes.size(), static_cast<std::size_t>(std::max(0, options.controlled)));
    // Descendants of controlled nodes (and the controlled nodes) may not be
    // observed: mark them walking the topological order forwards.
    std::vector<char> blocked(nodes.size(), 0);
    for (std::size_t k = 0; k < controlledCount; ++k) blocked[shuffled[k]] = 1;
    // Parents come before children in the topological order, so one forward pass spreads blocking
    // to every descendant.
    for (std::size_t i : topological) {
        for (int parent : nodes[i].parents) blocked[i] = blocked[i] || blocked[model.IndexOf(parent)];
    }

    std::vector<int> sample(nodes.size(), 0);
    for (std::size_t i : topological) {
        std::size_t row = 0;
        for (int parent : nodes[i].parents) {
            const std::size_t p = model.IndexOf(parent);
            // Row index is row-major over the parents in list order, the last parent varying
            // fastest; the row's entries start at row * states.
            row = row * static_cast<std::size_t>(nodes[p].states) + static_cast<std::size_t>(sample[p]);
        }
        sample[i] = SampleRow(nodes[i].table, row * static_cast<std::size_t>(nodes[i].states), nodes[i].states, random);
    }
    // Controlled nodes take their state from the same sample the observed evidence comes from.
    for (std::size_t k = 0; k < controlledCount; ++k) evidence.controlled[nodes[shuffled[k]].key] = sample[shuffled[k]];

    std::vector<std::size_t> candidates;
    // Candidates keep the shuffled order, so observed and soft nodes are a random choice among
    // unblocked nodes: hard evidence takes the first, likelihoods the next.
    for (std::size_t k = controlledCount; k < shuffled.size(); ++k) {
        if (!blocked[shuffled[k]]) candidates.push_back(shuffled[k]);
    }
    const std::size_t observed = std::min(candidates.size(), static_cast<std::size_t>(std::max(0, options.observed)));
    const std::size_t soft =
        std::min(candidates.size() - observed, static_cast<std::size_t>(std::max(0, options.soft)));
    for (std::size_t k = 0; k < observed; ++k) evidence.states[nodes[candidates[k]].key] = sample[candidates[k]];
    for (std::size_t k = observed; k < observed + soft; ++k) {
        const std::size_t i = candidates[k];
        std::vector<double> likelihoods(static_cast<std::size_t>(nodes[i].states));
        double sum = 0.0;
        for (int s = 0; s < nodes[i].states; ++s) {
            double& value = likelihoods[static_cast<std::size_t>(s)];
            // The sampled state gets a weight of at least 0.1, others 0 with probability 0.2 or a
            // uniform weight, so the sum is positive and the sampled state keeps positive
            // likelihood.
            value = s == sample[i] ? 0.1 + 0.9 * random.Uniform() : (random.Chance(0.2) ? 0.0 : random.Uniform());
            sum += value;
        }
        for (double& value : likelihoods) value /= sum;
        evidence.likelihoods[nodes[i].key] = std::move(likelihoods);
    }
    return evidence;
}

int ApplyEvidence(ZUN_network& network, const OracleEvidence& evidence) {
    // Returns -2 for an unknown handle and -51 for a value that is not a belief vector; entries
    // applied before a failure stay applied.
    for (const auto& entry : evidence.controlled) {
        ZUN_node* node = network.GetNode(entry.first);
        if (node == nullptr) return -2;
        auto* belief = dynamic_cast<ZUN_beliefVector*>(node->GetValue());
        if (belief == nullptr) return -51;
        const int status = belief->ControlValue(entry.second);
        if (status != 0) return status;
    }
    for (const auto& entry : evidence.states) {
        ZUN_node* node = network.GetNode(entry.first);
        if (node == nullptr) return -2;
        const int status = node->GetValue()->SetEvidence(entry.second);
        if (status != 0) return status;
    }
    for (const auto& entry : evidence.likelihoods) {
        ZUN_node* node = network.GetNode(entry.first);
        if (node == nullptr) return -2;
        const int status = node->GetValue()->SetVirtualEvidence(entry.second);
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace velom_test
