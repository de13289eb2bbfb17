/*
 * Generates small random influence diagrams with a sample and evidence. Chance and decision nodes
 * come in random interleaving, with 2 or 3 states and at most two earlier parents each, and the
 * chance nodes get random tables. Utility nodes over earlier nodes follow. Then every non-utility
 * node is forward-sampled once, and evidence on some chance nodes is copied from that sample. One
 * OracleRandom drives every draw in a fixed order, so the seed fixes the whole diagram.
 */
#include "random_diagrams.h"

#include <algorithm>
#include <cmath>

#include "random_networks.h"

namespace velom_test {

namespace {

int StatesOf(const std::vector<DiagramNode>& nodes, const std::string& id) {
    for (const DiagramNode& other : nodes)
        if (other.id == id) return other.states;
    // Returns 0 for an unknown id, which would make RowCount 0.
    return 0;
}

int RowCount(const std::vector<DiagramNode>& nodes, const DiagramNode& node) {
    int rows = 1;
    for (const std::string& parent : node.parents) rows *= StatesOf(nodes, parent);
    return rows;
}

// Up to count distinct parents drawn from candidates.
std::vector<std::string> DrawParents(const std::vector<std::string>& candidates, int count, OracleRandom& random) {
    // Draws without replacement. chosen keeps the draw order, which becomes the parents' order and
    // so the row layout of the node's table.
    std::vector<std::string> pool = candidates, chosen;
    while (count-- > 0 && !pool.empty()) {
        const std::size_t pick = static_cast<std::size_t>(random.Index(static_cast<int>(pool.size())));
        chosen.push_back(pool[pick]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return chosen;
}

void FillChanceTable(DiagramNode& node, int rows, OracleRandom& random) {
    for (int r = 0; r < rows; ++r) {
        double sum = 0.0;
        const std::size_t first = node.table.size();
        for (int s = 0; s < node.states; ++s) {
            // -log of a uniform draw is exponential, and normalised exponentials spread a row
            // uniformly over the probability simplex. The 2^-54 offset keeps log finite when
            // Uniform returns 0.
            node.table.push_back(-std::log(random.Uniform() + 0x1.0p-54));
            sum += node.table.back();
        }
        for (std::size_t k = first; k < node.table.size(); ++k) node.table[k] /= sum;
    }
}

int StateOf(const std::vector<std::pair<std::string, int>>& states, const std::string& id) {
    for (const auto& [name, state] : states)
        if (name == id) return state;
    return 0;
}

}  // namespace

RandomDiagram MakeRandomDiagram(const RandomDiagramOptions& options, std::uint64_t seed) {
    OracleRandom random(seed);
    const int chance = random.Between(options.minChance, options.maxChance);
    const int decisions = random.Between(options.minDecisions, options.maxDecisions);
    const int utilities = random.Between(options.minUtilities, options.maxUtilities);
    // Decision positions among the chance nodes.
    std::vector<bool> isDecision(static_cast<std::size_t>(chance + decisions), false);
    // Positions are drawn again until decisions distinct ones are marked.
    for (int placed = 0; placed < decisions;) {
        const std::size_t at = static_cast<std::size_t>(random.Index(chance + decisions));
        if (!isDecision[at]) {
            isDecision[at] = true;
            ++placed;
        }
    }

    RandomDiagram diagram;
    std::vector<std::string> earlier;
    int joint = 1, chanceIndex = 0, decisionIndex = 0;
    const int remaining = chance + decisions;
    for (int i = 0; i < remaining; ++i) {
        DiagramNode node;
        const bool decision = isDecision[static_cast<std::size_t>(i)];
        node.kind = decision ? DiagramKind::Decision : DiagramKind::Chance;
        node.id = decision ? "D" + std::to_string(decisionIndex++) : "C" + std::to_string(chanceIndex++);
        // Three states now and then, while the joint stays enumerable.
        const int left = remaining - i - 1;
        // A node gets 3 states only if the joint would stay within maxJoint even with every later
        // node at 2. Example: maxJoint 64 with 4 nodes left gives 1 * 3 * 16 = 48, so 3 is
        // allowed. After that joint is 3, and with 3 left 3 * 3 * 8 = 72 forces 2.
        node.states = random.Chance(0.25) && joint * 3 * (1 << left) <= options.maxJoint ? 3 : 2;
        joint *= node.states;
        if (decision) {
            // Decisions see earlier chance nodes; an earlier decision only sometimes.
            std::vector<std::string> candidates;
            for (const std::string& id : earlier)
                if (id[0] == 'C' || random.Chance(0.4)) candidates.push_back(id);
            node.parents = DrawParents(candidates, random.Between(0, 2), random);
        } else {
            node.parents = DrawParents(earlier, random.Between(0, 2), random);
            FillChanceTable(node, RowCount(diagram.nodes, node), random);
        }
        earlier.push_back(node.id);
        diagram.nodes.push_back(std::move(node));
    }
    // Utility parents; every decision is among some utility node's parents.
    std::vector<std::vector<std::string>> utilityParents(static_cast<std::size_t>(utilities));
    for (auto& parents : utilityParents) parents = DrawParents(earlier, random.Between(1, 3), random);
    for (const std::string& id : earlier) {
        if (id[0] != 'D') continue;
        bool used = false;
        for (const auto& parents : utilityParents) used |= std::find(parents.begin(), parents.end(), id) != parents.end();
        // A decision not yet among any utility's parents joins a randomly drawn utility, which may
        // then have more than three parents.
        if (!used) utilityParents[static_cast<std::size_t>(random.Index(utilities))].push_back(id);
    }
    for (int u = 0; u < utilities; ++u) {
        DiagramNode node;
        node.kind = DiagramKind::Utility;
        node.id = "U" + std::to_string(u);
        node.states = 0;
        node.parents = utilityParents[static_cast<std::size_t>(u)];
        const bool integral = random.Chance(options.integerUtilityShare);
        const int rows = RowCount(diagram.nodes, node);
        for (int r = 0; r < rows; ++r)
            node.table.push_back(integral ? random.Between(0, 4) : std::round(random.Uniform() * 1e6) / 1e4);
        diagram.nodes.push_back(std::move(node));
    }

    // Forward sample, parents first.
    for (const DiagramNode& node : diagram.nodes) {
        if (node.kind == DiagramKind::Utility) continue;
        // This draw is a decision's state. For chance nodes it is drawn and then overwritten, yet
        // it still advances the seeded sequence.
        int state = random.Index(node.states);
        if (node.kind == DiagramKind::Chance) {
            std::size_t row = 0;
            // Parents come earlier in nodes, so their sampled states already exist. row numbers
            // the parent configuration with the first parent slowest, matching FillChanceTable's
            // row order.
            for (const std::string& parent : node.parents)
                row = row * static_cast<std::size_t>(StatesOf(diagram.nodes, parent)) +
                      static_cast<std::size_t>(StateOf(diagram.sample, parent));
            const double u = random.Uniform();
            double cumulative = 0.0;
            // Inverse-CDF draw; starting from the last state covers rounding that leaves
            // cumulative just below u.
            state = node.states - 1;
            for (int s = 0; s < node.states; ++s) {
                cumulative += node.table[row * static_cast<std::size_t>(node.states) + static_cast<std::size_t>(s)];
                if (u < cumulative) {
                    state = s;
                    break;
                }
            }
        }
        diagram.sample.emplace_back(node.id, state);
    }
    const int observed = random.Between(0, options.maxObserved);
    std::vector<std::string> chanceIds;
    for (const DiagramNode& node : diagram.nodes)
        if (node.kind == DiagramKind::Chance) chanceIds.push_back(node.id);
    // Up to observed distinct chance nodes become evidence, each with the state it took in the
    // sample.
    for (const std::string& id : DrawParents(chanceIds, observed, random))
        diagram.evidence.emplace_back(id, StateOf(diagram.sample, id));
    return diagram;
}

}  // namespace velom_test
