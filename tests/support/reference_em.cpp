/*
 * Reference EM computed by brute force. ReferenceEm keeps the start tables beside the current
 * ones. ExpectedCounts enumerates every completion of each record through a JointOracle built from
 * the current tables, and Iterate turns those counts into new tables and a convergence verdict.
 * ReferenceLearnWithRate calls ExpectedCounts one record at a time, with a zero sample size, and
 * blends the summed counts into the tables with a decaying weight.
 */
#include "support/reference_em.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace velom_test {

ReferenceEm::ReferenceEm(const OracleModel& start, std::vector<std::vector<int>> records, double equivalentSampleSize,
                         std::set<int> fixed, std::map<int, std::vector<int>> keptRows)
    : model_(start),
      records_(std::move(records)),
      size_(equivalentSampleSize),
      fixed_(std::move(fixed)),
      keptRows_(std::move(keptRows)) {
    // start_ stays as the prior and the fallback for kept or weightless rows, while tables_ is
    // rewritten by each Iterate.
    for (const OracleNode& node : model_.Nodes()) start_[node.key] = tables_[node.key] = node.table;
}

JointOracle ReferenceEm::Oracle() const {
    JointOracle oracle;
    for (const OracleNode& node : model_.Nodes())
        oracle.AddNode(node.key, node.states, node.parents, tables_.at(node.key));
    return oracle;
}

double ReferenceEm::ExpectedCounts(std::map<int, std::vector<double>>& counts) const {
    const JointOracle oracle = Oracle();
    const std::vector<OracleNode>& nodes = model_.Nodes();
    for (const OracleNode& node : nodes) counts[node.key].assign(node.table.size(), 0.0);
    double score = 0.0;
    for (const std::vector<int>& record : records_) {
        std::vector<size_t> hidden;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (record[i] < 0) hidden.push_back(i);
        // Every completion of the record with its joint probability.
        std::vector<std::pair<std::map<int, int>, double>> completions;
        std::vector<int> states = record;
        for (const size_t i : hidden) states[i] = 0;
        double evidence = 0.0;
        // An odometer over the hidden nodes, the first hidden node turning fastest. Two hidden
        // binary nodes give (0,0), (1,0), (0,1), (1,1). With no hidden node it runs once, on the
        // record itself.
        for (bool more = true; more;) {
            std::map<int, int> assignment;
            for (size_t i = 0; i < nodes.size(); ++i) assignment[nodes[i].key] = states[i];
            const double p = oracle.JointProbability(assignment);
            evidence += p;
            completions.emplace_back(std::move(assignment), p);
            more = false;
            for (const size_t i : hidden) {
                if (++states[i] < nodes[i].states) {
                    more = true;
                    break;
                }
                states[i] = 0;
            }
        }
        score += std::log(evidence);
        for (const auto& [assignment, p] : completions) {
            for (const OracleNode& node : nodes) {
                size_t cell = 0;
                // Mixed radix, with the parents in listed order and the node's own state fastest.
                // Parents with 3 and 2 states in states 2 and 1, and node state 0 of 2, give (2·2
                // + 1)·2 + 0 = 10.
                for (const int parent : node.parents)
                    cell = cell * static_cast<size_t>(model_.GetStateCount(parent)) +
                           static_cast<size_t>(assignment.at(parent));
                cell = cell * static_cast<size_t>(node.states) + static_cast<size_t>(assignment.at(node.key));
                counts[node.key][cell] += p / evidence;
            }
        }
    }
    return score;
}

bool ReferenceEm::Iterate() {
    std::map<int, std::vector<double>> counts;
    score_ = records_.empty() ? 0.0 : ExpectedCounts(counts);
    // Log-likelihoods are negative, so previous_ < score_ is an improvement, and the ratio asks
    // for at least about 0.01 %: -100 then -99.995 gives 1.00005, which stops. previous_ starts at
    // 0, so a first pass stops only on no records or a score of exactly 0. The tables are still
    // updated on a converging pass.
    bool done = records_.empty() || score_ == 0.0 ||
                (previous_ != 0.0 && !(previous_ < score_ && previous_ / score_ >= 1.0001));
    for (const OracleNode& node : model_.Nodes()) {
        if (fixed_.count(node.key) > 0) continue;
        const std::vector<double>& start = start_.at(node.key);
        std::vector<double>& table = tables_.at(node.key);
        const std::vector<int> kept = keptRows_.count(node.key) > 0 ? keptRows_.at(node.key) : std::vector<int>{};
        const bool keepAll = std::find(kept.begin(), kept.end(), -1) != kept.end();
        const size_t k = static_cast<size_t>(node.states);
        for (size_t row = 0; row * k < table.size(); ++row) {
            double sum = 0.0;
            for (size_t i = row * k; i < row * k + k; ++i) {
                // Sample size 2, start (0.5, 0.5) and counts (3, 1) give (4, 2), normalised to
                // (2/3, 1/3). With no records the counts map is empty and only the prior remains.
                table[i] = size_ * start[i] + (counts.empty() ? 0.0 : counts.at(node.key)[i]);
                sum += table[i];
            }
            const bool keep = keepAll || std::find(kept.begin(), kept.end(), static_cast<int>(row)) != kept.end();
            for (size_t i = row * k; i < row * k + k; ++i) {
                // Entries that overflow or fall below DBL_MIN after normalising become 0.
                table[i] = keep || sum == 0.0 ? start[i] : table[i] * (1.0 / sum);
                if (!keep && sum != 0.0 && (std::fabs(table[i]) > DBL_MAX || std::fabs(table[i]) < DBL_MIN))
                    table[i] = 0.0;
            }
        }
    }
    previous_ = score_;
    return done;
}

std::map<int, std::vector<double>> ReferenceLearnWithRate(const OracleModel& start,
                                                          const std::vector<std::vector<int>>& records, float rate,
                                                          int threshold, int offset) {
    OracleModel current = start;
    std::map<int, std::vector<double>> counts;
    for (const OracleNode& node : start.Nodes()) counts[node.key].assign(node.table.size(), 0.0);
    for (size_t r = 0; r < records.size(); ++r) {
        std::map<int, std::vector<double>> record;
        ReferenceEm(current, {records[r]}, 0.0).ExpectedCounts(record);
        for (auto& [key, table] : counts)
            for (size_t i = 0; i < table.size(); ++i) table[i] += record.at(key)[i];
        const int k = static_cast<int>(r) + offset;
        // Records up to the threshold only accumulate, so the first update blends all of their
        // counts.
        if (k <= threshold) continue;
        const float eta = std::pow(static_cast<float>(k), -rate);
        // With rate 0.5 at k = 4, eta = 0.5, so a row (0.2, 0.8) with counts (1, 0) becomes (0.6,
        // 0.4).
        const double weight = static_cast<double>(eta), keep = static_cast<double>(1.0f - eta);
        OracleModel next;
        for (const OracleNode& node : current.Nodes()) {
            std::vector<double> table = node.table;
            const size_t n = static_cast<size_t>(node.states);
            for (size_t row = 0; row < table.size(); row += n) {
                double sum = 0.0;
                for (size_t i = row; i < row + n; ++i) sum += table[i] = keep * table[i] + weight * counts[node.key][i];
                for (size_t i = row; i < row + n; ++i)
                    table[i] = sum == 0.0 ? start.Nodes()[start.IndexOf(node.key)].table[i] : table[i] * (1.0 / sum);
            }
            next.AddNode(node.key, node.states, node.parents, table);
            // Emptied per node as its table is replaced, so the next update sees only later
            // records.
            counts[node.key].assign(table.size(), 0.0);
        }
        current = next;
    }
    std::map<int, std::vector<double>> tables;
    for (const OracleNode& node : current.Nodes()) tables[node.key] = node.table;
    return tables;
}

}  // namespace velom_test
