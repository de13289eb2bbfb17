/*
 * Enumerates every joint assignment of the chance and decision nodes into weighted rows, rescales
 * the rows' utilities onto [0, 1], then walks the decisions from last to first. Each outcome is
 * scored by summing weight times rescaled utility over the rows that agree with the choices
 * already made. Utility nodes get no state of their own, so their entry in an assignment stays 0.
 * Ids are resolved through IndexOf, so an unknown parent, evidence or decision id throws
 * invalid_argument.
 */
#include "best_policy_oracle.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace velom_test {

namespace {

struct Row {
    std::vector<int> assignment;
    double weight;   // chance tables times 1/|D| per decision, 0 against the evidence
    double utility;  // sum of the utility tables
};

std::size_t IndexOf(const std::vector<DiagramNode>& nodes, const std::string& id) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return i;
    throw std::invalid_argument("EnumerateBestPolicy: no node " + id);
}

}  // namespace

BestPolicyResult EnumerateBestPolicy(const std::vector<DiagramNode>& nodes,
                                     const std::vector<std::pair<std::string, int>>& evidence,
                                     const std::vector<std::string>& decisions) {
    const std::size_t n = nodes.size();
    std::vector<std::vector<std::size_t>> parents(n);
    for (std::size_t i = 0; i < n; ++i)
        for (const std::string& parent : nodes[i].parents) parents[i].push_back(IndexOf(nodes, parent));
    // Flat index into a node's table: parents in their listed order with the last one fastest,
    // then the node's own state unless it is a utility. Parents with 2 and 3 states at (1, 2), and
    // own state 1 of 2, give (1*3+2)*2+1 = 11.
    const auto entry = [&](std::size_t i, const std::vector<int>& assignment) {
        std::size_t index = 0;
        for (std::size_t p : parents[i])
            index = index * static_cast<std::size_t>(nodes[p].states) + static_cast<std::size_t>(assignment[p]);
        if (nodes[i].kind != DiagramKind::Utility)
            index = index * static_cast<std::size_t>(nodes[i].states) + static_cast<std::size_t>(assignment[i]);
        return nodes[i].table[index];
    };

    std::vector<Row> rows;
    std::vector<int> assignment(n, 0);
    double low = DBL_MAX, high = -DBL_MAX;
    for (bool more = true; more;) {
        Row row{assignment, 1.0, 0.0};
        for (std::size_t i = 0; i < n; ++i) {
            if (nodes[i].kind == DiagramKind::Chance) row.weight *= entry(i, assignment);
            if (nodes[i].kind == DiagramKind::Decision) row.weight /= nodes[i].states;
            if (nodes[i].kind == DiagramKind::Utility) row.utility += entry(i, assignment);
        }
        for (const auto& [id, outcome] : evidence)
            if (assignment[IndexOf(nodes, id)] != outcome) row.weight = 0.0;
        low = std::min(low, row.utility);
        high = std::max(high, row.utility);
        rows.push_back(row);
        // Odometer step over the non-utility nodes, last one fastest. When every digit wraps, i
        // steps past zero to the largest size_t, which ends the loop; an empty node list yields
        // exactly one row.
        std::size_t i = n;
        while (i-- > 0) {
            if (nodes[i].kind == DiagramKind::Utility) continue;
            if (++assignment[i] < nodes[i].states) break;
            assignment[i] = 0;
        }
        more = i != static_cast<std::size_t>(-1);
    }
    // Utilities 2, 5 and 8 become 0, 0.5 and 1. When all rows share one utility, each becomes 1,
    // so the weights alone decide.
    for (Row& row : rows) row.utility = high > low ? (row.utility - low) / (high - low) : 1.0;

    BestPolicyResult result;
    result.posteriors.resize(decisions.size());
    result.choices.resize(decisions.size());
    std::vector<std::pair<std::size_t, int>> fixed;
    // Later decisions are settled first, so each earlier one is scored with their chosen outcomes
    // pinned through fixed.
    for (std::size_t k = decisions.size(); k-- > 0;) {
        const std::size_t d = IndexOf(nodes, decisions[k]);
        std::vector<double> score(static_cast<std::size_t>(nodes[d].states), 0.0);
        for (const Row& row : rows) {
            bool agrees = true;
            for (const auto& [node, outcome] : fixed) agrees &= row.assignment[node] == outcome;
            if (agrees) score[static_cast<std::size_t>(row.assignment[d])] += row.weight * row.utility;
        }
        double total = 0.0;
        for (double s : score) total += s;
        for (double& s : score) s = total > 0.0 ? s / total : 0.0;
        double best = 0.0;
        int choice = 0;
        for (std::size_t o = 0; o < score.size(); ++o) {
            // Using >= keeps the last of tied maxima. When every score is 0, as when the evidence
            // rules out all rows, the last outcome is chosen.
            if (score[o] >= best) {
                best = score[o];
                choice = static_cast<int>(o);
            }
        }
        result.posteriors[k] = score;
        result.choices[k] = choice;
        fixed.emplace_back(d, choice);
    }
    return result;
}

}  // namespace velom_test
