/*
 * Gives brute-force reference answers for small influence diagrams. The constructor enumerates
 * every assignment of the chance and decision nodes. It weights each by the product of its
 * chance-table entries and 1/|D| per decision, keeping the evidence-agreeing ones as rows_. Mass,
 * Belief, ExpectedUtility, Value and the best-policy search all sum weights over those rows. MAU
 * nodes registered by AddMau are looked up by id before diagram nodes and evaluated from their
 * attributes. Value recurses along order_, and BestPolicyOver fixes decisions from the last one
 * back.
 */
#include "influence_diagram_oracle.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace velom_test {

// Odometer enumeration: the last non-utility index increments, and a wrap carries leftward.
// Utility entries stay at -1 and are skipped. For example, nodes with 2 and 3 states visit (0,0),
// (0,1), (0,2), (1,0) and so on.
template <typename Visit>
void InfluenceDiagramOracle::ForEachAssignment(Visit visit) const {
    std::vector<int> assignment(nodes_.size(), 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].kind == DiagramKind::Utility) assignment[i] = -1;
    for (bool more = true; more;) {
        visit(assignment);
        std::size_t i = nodes_.size();
        while (i-- > 0) {
            if (assignment[i] < 0) continue;
            if (++assignment[i] < nodes_[i].states) break;
            assignment[i] = 0;
        }
        // i wraps to size_t(-1) only when every counter has rolled back to 0, which means all
        // assignments have been visited. With no chance or decision node, the single all-(-1)
        // assignment is visited once.
        more = i != static_cast<std::size_t>(-1);
    }
}

InfluenceDiagramOracle::InfluenceDiagramOracle(const std::vector<DiagramNode>& nodes, std::vector<std::string> order,
                                               const Assignments& evidence)
    : nodes_(nodes), evidence_(evidence), order_(std::move(order)) {
    ForEachAssignment([&](const std::vector<int>& assignment) {
        Row row{assignment, 1.0, 0.0};
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].kind == DiagramKind::Chance) row.weight *= Entry(i, assignment);
            // Dividing by the state count makes each decision a uniform free root, so the rows'
            // weights sum to 1 before evidence.
            if (nodes_[i].kind == DiagramKind::Decision) row.weight /= nodes_[i].states;
            if (nodes_[i].kind == DiagramKind::Utility) row.utility += Entry(i, assignment);
        }
        bool agrees = true;
        // Index throws for an evidence id that is not a node.
        for (const auto& [id, outcome] : evidence) agrees &= assignment[Index(id)] == outcome;
        if (agrees) rows_.push_back(row);
    });
}

// Linear search; an unknown id throws invalid_argument.
std::size_t InfluenceDiagramOracle::Index(const std::string& id) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return i;
    throw std::invalid_argument("InfluenceDiagramOracle: no node " + id);
}

// Mixed-radix over the parents in order, with the node's own outcome as the last digit unless it
// is a utility node. For example, parents with 2 and 3 states at 1 and 2, and a 2-state node at 1,
// give ((1*3)+2)*2+1 = 11.
double InfluenceDiagramOracle::Entry(std::size_t node, const std::vector<int>& assignment) const {
    const DiagramNode& plan = nodes_[node];
    std::size_t index = 0;
    for (const std::string& parent : plan.parents) {
        const std::size_t p = Index(parent);
        index = index * static_cast<std::size_t>(nodes_[p].states) + static_cast<std::size_t>(assignment[p]);
    }
    if (plan.kind != DiagramKind::Utility)
        index = index * static_cast<std::size_t>(plan.states) + static_cast<std::size_t>(assignment[node]);
    return plan.table[index];
}

template <typename Term>
double InfluenceDiagramOracle::Sum(const Assignments& fixed, Term term) const {
    std::vector<std::pair<std::size_t, int>> resolved;
    for (const auto& [id, outcome] : fixed) resolved.emplace_back(Index(id), outcome);
    double sum = 0.0;
    for (const Row& row : rows_) {
        bool matches = true;
        for (const auto& [node, outcome] : resolved) matches &= row.assignment[node] == outcome;
        if (matches) sum += row.weight * term(row);
    }
    return sum;
}

double InfluenceDiagramOracle::Mass(const Assignments& fixed) const {
    // Rows are already filtered by evidence, so this is P(fixed, evidence) with decisions uniform.
    return Sum(fixed, [](const Row&) { return 1.0; });
}

std::vector<double> InfluenceDiagramOracle::Belief(const std::string& id, const Assignments& fixed) const {
    std::vector<double> belief(static_cast<std::size_t>(nodes_[Index(id)].states));
    for (std::size_t s = 0; s < belief.size(); ++s) {
        Assignments with = fixed;
        with.emplace_back(id, static_cast<int>(s));
        // A zero Mass(fixed) makes every entry 0/0, which is NaN.
        belief[s] = Mass(with) / Mass(fixed);
    }
    return belief;
}

void InfluenceDiagramOracle::AddMau(MauNode mau) { maus_.push_back(std::move(mau)); }

// Attributes are evaluated recursively, so nested MAU nodes work. The decisions form a mixed-radix
// row, with the first decision most significant. Each choice is taken from fixed first, then from
// evidence; otherwise the call throws.
double InfluenceDiagramOracle::MauExpectedUtility(const MauNode& mau, const Assignments& fixed) const {
    std::vector<double> utilities;
    for (const std::string& attribute : mau.attributes) utilities.push_back(ExpectedUtility(attribute, fixed));
    std::size_t row = 0;
    for (const std::string& decision : mau.decisions) {
        const auto has = [&](const auto& assignment) { return assignment.first == decision; };
        auto found = std::find_if(fixed.begin(), fixed.end(), has);
        // -1 marks the choice as not found, so a negative fixed outcome also falls through to the
        // evidence.
        int choice = found != fixed.end() ? found->second : -1;
        if (choice < 0) {
            found = std::find_if(evidence_.begin(), evidence_.end(), has);
            if (found == evidence_.end()) throw std::invalid_argument("InfluenceDiagramOracle: no choice of " + decision);
            choice = found->second;
        }
        row = row * static_cast<std::size_t>(nodes_[Index(decision)].states) + static_cast<std::size_t>(choice);
    }
    return Combine(mau, row, utilities);
}

double InfluenceDiagramOracle::Combine(const MauNode& mau, std::size_t row, const std::vector<double>& values) {
    // Formulas take precedence over weights. Weights are indexed row*|attributes|+i, so with two
    // attributes row 1 uses weights[2] and weights[3].
    if (!mau.formulas.empty()) return mau.formulas[row](values);
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) sum += mau.weights[row * values.size() + i] * values[i];
    return sum;
}

const MauNode* InfluenceDiagramOracle::FindMau(const std::string& id) const {
    for (const MauNode& mau : maus_)
        if (mau.id == id) return &mau;
    return nullptr;
}

double InfluenceDiagramOracle::ExpectedUtility(const std::string& utility, const Assignments& fixed) const {
    // A MAU id shadows a diagram node of the same id. When fixed has zero mass, the result is 0
    // instead of a division by zero.
    if (const MauNode* mau = FindMau(utility)) return MauExpectedUtility(*mau, fixed);
    const std::size_t node = Index(utility);
    const double mass = Mass(fixed);
    return mass > 0.0 ? Sum(fixed, [&](const Row& row) { return Entry(node, row.assignment); }) / mass : 0.0;
}

Assignments InfluenceDiagramOracle::Fixed(const std::vector<int>& prefix) const {
    Assignments fixed;
    for (std::size_t i = 0; i < prefix.size(); ++i) fixed.emplace_back(order_[i], prefix[i]);
    return fixed;
}

double InfluenceDiagramOracle::Value(const std::string& utility, const std::vector<int>& prefix) const {
    // Backward induction: a full prefix gives the expected utility. A decision next takes the
    // maximum over its outcomes. A chance node next averages with weights P(o | prefix) =
    // Mass(longer)/Mass(prefix), and zero-weight outcomes are skipped.
    if (prefix.size() == order_.size()) return ExpectedUtility(utility, Fixed(prefix));
    const DiagramNode& next = nodes_[Index(order_[prefix.size()])];
    std::vector<int> longer = prefix;
    longer.push_back(0);
    double value = next.kind == DiagramKind::Decision ? -DBL_MAX : 0.0;
    const double mass = Mass(Fixed(prefix));
    for (int o = 0; o < next.states; ++o) {
        longer.back() = o;
        if (next.kind == DiagramKind::Decision) {
            value = std::max(value, Value(utility, longer));
        } else if (const double weight = Mass(Fixed(longer)); weight > 0.0) {
            value += weight / mass * Value(utility, longer);
        }
    }
    return value;
}

template <typename Satisfied>
BestPolicyResult InfluenceDiagramOracle::BestPolicyOver(const std::vector<std::string>& decisions,
                                                        Satisfied satisfied) const {
    BestPolicyResult result{std::vector<std::vector<double>>(decisions.size()), std::vector<int>(decisions.size())};
    Assignments fixed;
    // Decisions are scored from the last to the first. Each one's score is conditioned on the
    // later decisions already fixed at their chosen outcomes.
    for (std::size_t k = decisions.size(); k-- > 0;) {
        std::vector<double>& score = result.posteriors[k];
        double total = 0.0;
        for (int o = 0; o < nodes_[Index(decisions[k])].states; ++o) {
            Assignments with = fixed;
            with.emplace_back(decisions[k], o);
            score.push_back(Sum(with, satisfied));
            total += score.back();
        }
        double best = 0.0;
        for (std::size_t o = 0; o < score.size(); ++o) {
            score[o] = total > 0.0 ? score[o] / total : 0.0;
            // Using >= makes ties go to the later outcome. For example, 0.3 and 0.3 choose 1. A
            // zero total makes every score 0, so the last outcome is chosen.
            if (score[o] >= best) {
                best = score[o];
                result.choices[k] = static_cast<int>(o);
            }
        }
        fixed.emplace_back(decisions[k], result.choices[k]);
    }
    return result;
}

double InfluenceDiagramOracle::UtilityAt(const std::string& id, const std::vector<int>& assignment) const {
    const MauNode* mau = FindMau(id);
    // Plain utility nodes read their table directly; MAU nodes recurse into their attributes and
    // combine them with the row from the assignment's decision outcomes.
    if (mau == nullptr) return Entry(Index(id), assignment);
    std::vector<double> values;
    for (const std::string& attribute : mau->attributes) values.push_back(UtilityAt(attribute, assignment));
    std::size_t row = 0;
    for (const std::string& decision : mau->decisions) {
        const std::size_t d = Index(decision);
        row = row * static_cast<std::size_t>(nodes_[d].states) + static_cast<std::size_t>(assignment[d]);
    }
    return Combine(*mau, row, values);
}

double InfluenceDiagramOracle::TotalUtilityAt(const std::vector<int>& assignment) const {
    const auto listed = [&](const std::string& id) {
        return std::any_of(maus_.begin(), maus_.end(), [&](const MauNode& mau) {
            return std::find(mau.attributes.begin(), mau.attributes.end(), id) != mau.attributes.end();
        });
    };
    double total = 0.0;
    for (const DiagramNode& node : nodes_)
        if (node.kind == DiagramKind::Utility && !listed(node.id)) total += UtilityAt(node.id, assignment);
    for (const MauNode& mau : maus_)
        if (!listed(mau.id)) total += UtilityAt(mau.id, assignment);
    return total;
}

BestPolicyResult InfluenceDiagramOracle::BestPolicyFoldingMau(const std::vector<std::string>& decisions) const {
    // The range over every assignment of the chance and decision nodes.
    double low = DBL_MAX, high = -DBL_MAX;
    // The range comes from all assignments, including those that disagree with the evidence,
    // because ForEachAssignment does not read rows_.
    ForEachAssignment([&](const std::vector<int>& assignment) {
        const double total = TotalUtilityAt(assignment);
        low = std::min(low, total);
        high = std::max(high, total);
    });
    return BestPolicyOver(decisions, [&](const Row& row) {
        // When every total is equal, each row counts as fully satisfied (1.0).
        return high > low ? (TotalUtilityAt(row.assignment) - low) / (high - low) : 1.0;
    });
}

}  // namespace velom_test
