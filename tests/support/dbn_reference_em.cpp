/*
 * Reference EM for dynamic networks. The constructor fixes the start tables and copies them into
 * the current tables. AddExpectedCounts lays one record's slices out as a list of copies and
 * enumerates every joint assignment that agrees with the record, adding each copy's normalised
 * family weight into the table key it uses. Iterate and LearnWithRate turn those counts into new
 * current tables through Normalised. start_ never changes after construction: it is the prior that
 * Iterate blends in and the fallback for rows that end with no weight.
 */
#include "support/dbn_reference_em.h"

#include <cmath>
#include <stdexcept>

namespace velom_test {

namespace {

bool IsPlateNode(const DbnDescription& model, int node) { return model.nodes[static_cast<size_t>(node)].type == 3; }

// One node of a record's static network: its model node, its table and the
// positions (in the copy list) of its parents.
struct Copy {
    int node;
    std::pair<int, int> table;
    std::vector<int> parents;
    int states;
};

}  // namespace

// Key (node, 0) holds the node's own table. Each temporal order k of the node gets key (node, k),
// holding the set table or else the default one.
DbnReferenceEm::DbnReferenceEm(DbnDescription model, double equivalentSampleSize)
    : model_(std::move(model)), size_(equivalentSampleSize) {
    for (size_t i = 0; i < model_.nodes.size(); ++i) {
        if (model_.nodes[i].type == 1 || model_.nodes[i].type == 2)
            throw std::invalid_argument("the reference takes no anchor or terminal nodes");
        const int node = static_cast<int>(i);
        start_[{node, 0}] = model_.nodes[i].table;
        for (const int order : TemporalOrders(model_, node)) {
            const auto given = model_.temporalTables.find({node, order});
            start_[{node, order}] =
                given != model_.temporalTables.end() ? given->second : DefaultTemporalTable(model_, node, order);
        }
    }
    tables_ = start_;
}

// Keeps the last order not above slice, relying on TemporalOrders being ascending. With orders {1,
// 3}: slice 0 gives 0, slice 2 gives 1, slice 5 gives 3.
int DbnReferenceEm::OrderInSlice(int node, int slice) const {
    int order = 0;
    for (const int k : TemporalOrders(model_, node))
        if (k <= slice) order = k;
    return order;
}

double DbnReferenceEm::AddExpectedCounts(const DbnRecord& record, DbnTables& counts) const {
    const int n = static_cast<int>(model_.nodes.size());
    std::vector<Copy> copies;
    std::map<std::pair<int, int>, int> position;  // (node, slice) -> copy
    // Copies are made slice by slice, so each parent's position exists before position.at needs
    // it. Nodes outside the plate get one copy, in slice 0, and later slices refer back to it
    // there. Since order <= s, every s - k is at least 0.
    for (int s = 0; s < record.slices; ++s) {
        for (int i = 0; i < n; ++i) {
            if (s > 0 && !IsPlateNode(model_, i)) continue;
            const int order = s == 0 ? 0 : OrderInSlice(i, s);
            Copy copy{i, {i, order}, {}, model_.nodes[static_cast<size_t>(i)].states};
            if (s == 0) {
                for (const int p : model_.nodes[static_cast<size_t>(i)].parents)
                    copy.parents.push_back(position.at({p, 0}));
            } else {
                for (const auto& [p, k] : DefinitionParents(model_, i, order))
                    copy.parents.push_back(position.at({p, IsPlateNode(model_, p) ? s - k : 0}));
            }
            position[{i, s}] = static_cast<int>(copies.size());
            copies.push_back(copy);
        }
    }
    // -1 marks a free copy. An observed cell whose (node, slice) has no copy throws.
    std::vector<int> fixed(copies.size(), -1);
    for (const auto& [key, state] : record.states) {
        const auto found = position.find(key);
        if (found == position.end()) throw std::invalid_argument("a record cell outside its slices");
        fixed[static_cast<size_t>(found->second)] = state;
    }
    // The cell of each copy's family under an assignment, parents first.
    const auto cellOf = [&](const std::vector<int>& state, const Copy& copy) {
        size_t cell = 0;
        for (const int p : copy.parents)
            cell = cell * static_cast<size_t>(copies[static_cast<size_t>(p)].states) +
                   static_cast<size_t>(state[static_cast<size_t>(p)]);
        return cell * static_cast<size_t>(copy.states) + static_cast<size_t>(state[&copy - copies.data()]);
    };
    std::vector<std::vector<double>> weights(copies.size());
    for (size_t c = 0; c < copies.size(); ++c) weights[c].assign(tables_.at(copies[c].table).size(), 0.0);
    std::vector<int> state(copies.size(), 0);
    for (size_t c = 0; c < copies.size(); ++c) state[c] = std::max(fixed[c], 0);
    double total = 0.0;
    // Odometer over the free copies, with the last copy turning fastest and fixed copies skipped.
    // The loop ends when every free copy has wrapped. With no free copy, exactly one assignment is
    // scored. w is the product of each copy's table entry, and total sums w into P(record).
    for (bool more = true; more;) {
        double w = 1.0;
        for (const Copy& copy : copies) w *= tables_.at(copy.table)[cellOf(state, copy)];
        total += w;
        for (size_t c = 0; c < copies.size(); ++c) weights[c][cellOf(state, copies[c])] += w;
        more = false;
        for (size_t c = copies.size(); c-- > 0;) {
            if (fixed[c] >= 0) continue;
            if (++state[c] < copies[c].states) {
                more = true;
                break;
            }
            state[c] = 0;
        }
    }
    // Dividing by total gives each family's posterior. Plate copies that share a table key add
    // into the same entries. A record of probability 0 adds nothing.
    if (total > 0.0)
        for (size_t c = 0; c < copies.size(); ++c) {
            std::vector<double>& into = counts[copies[c].table];
            into.resize(weights[c].size(), 0.0);
            for (size_t k = 0; k < into.size(); ++k) into[k] += weights[c][k] / total;
        }
    return total;
}

// Each run of k entries (k = the node's states) is scaled to sum 1. A run summing to zero takes
// the same entries of start_.
DbnTables DbnReferenceEm::Normalised(DbnTables blended) const {
    for (auto& [key, table] : blended) {
        const size_t k = static_cast<size_t>(model_.nodes[static_cast<size_t>(key.first)].states);
        for (size_t row = 0; row + k <= table.size(); row += k) {
            double sum = 0.0;
            for (size_t i = row; i < row + k; ++i) sum += table[i];
            for (size_t i = row; i < row + k; ++i) table[i] = sum == 0.0 ? start_.at(key)[i] : table[i] * (1.0 / sum);
        }
    }
    return blended;
}

bool DbnReferenceEm::Iterate(const std::vector<DbnRecord>& records) {
    DbnTables counts;
    for (const auto& [key, table] : tables_) counts[key].assign(table.size(), 0.0);
    double s = 0.0;
    for (const DbnRecord& record : records) s += std::log(AddExpectedCounts(record, counts));
    // Scores are sums of log-probabilities, so improvement means s rising toward 0. previous_
    // -10.002 and s -10 give a ratio of 1.0002, so iterating continues. previous_ == 0 skips the
    // test on the first call. The tables are still updated on the pass that reports done.
    bool done = records.empty() || s == 0.0 || (previous_ != 0.0 && !(previous_ < s && previous_ / s >= 1.0001));
    DbnTables blended = counts;
    for (auto& [key, table] : blended)
        for (size_t i = 0; i < table.size(); ++i) table[i] += size_ * start_.at(key)[i];
    tables_ = Normalised(std::move(blended));
    score_ = s;
    previous_ = s;
    return done;
}

void DbnReferenceEm::LearnWithRate(const std::vector<DbnRecord>& records, float rate, int threshold, int offset) {
    DbnTables counts;
    for (const auto& [key, table] : tables_) counts[key].assign(table.size(), 0.0);
    // Counts keep gathering across the records at or below threshold and all go into the first
    // update. For example, rate 0.5 at k = 4 gives eta = 0.5. counts is cleared after each update.
    for (size_t r = 0; r < records.size(); ++r) {
        AddExpectedCounts(records[r], counts);
        const int k = static_cast<int>(r) + offset;
        if (k <= threshold) continue;
        const float eta = std::pow(static_cast<float>(k), -rate);
        const double weight = static_cast<double>(eta), keep = static_cast<double>(1.0f - eta);
        DbnTables blended = tables_;
        for (auto& [key, table] : blended) {
            for (size_t i = 0; i < table.size(); ++i) table[i] = keep * table[i] + weight * counts[key][i];
            counts[key].assign(table.size(), 0.0);
        }
        tables_ = Normalised(std::move(blended));
    }
}

}  // namespace velom_test
