// A plain EM for discrete oracle models, written from the definition: each
// record's family posteriors come from JointOracle joint probabilities summed
// over the record's hidden nodes; the maximisation blends the expected counts
// with the start tables (equivalent sample size), keeps listed rows and rows
// without weight at their start values, and stops when the log-likelihood
// improves by less than 0.01 %.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "support/joint_oracle.h"

namespace velom_test {

class ReferenceEm {
public:
    // records[r][i] is the state of model.Nodes()[i], -1 when hidden.
    // keptRows: per node key, the rows kept at their start values (all rows
    // when the list holds -1); fixed nodes are not learned.
    ReferenceEm(const OracleModel& start, std::vector<std::vector<int>> records, double equivalentSampleSize,
                std::set<int> fixed = {}, std::map<int, std::vector<int>> keptRows = {});

    // Expected family counts of every node under the current tables (laid
    // out like the tables) and the log-likelihood of the records.
    double ExpectedCounts(std::map<int, std::vector<double>>& counts) const;
    // One expectation and maximisation; true when this pass converged.
    bool Iterate();

    const std::map<int, std::vector<double>>& Tables() const { return tables_; }
    double Score() const { return score_; }
    JointOracle Oracle() const;

private:
    OracleModel model_;
    std::vector<std::vector<int>> records_;
    double size_;
    std::set<int> fixed_;
    std::map<int, std::vector<int>> keptRows_;
    std::map<int, std::vector<double>> start_;
    std::map<int, std::vector<double>> tables_;
    double score_ = 0.0;
    double previous_ = 0.0;
};

// Learning with a rate written out: each record's family posteriors under the
// current tables add into the counts; at step k = record + offset above the
// threshold every table becomes (1 - eta) x itself + eta x the counts, eta =
// k^-rate in single precision, its rows normalised (rows summing to 0 from
// the start tables), and the counts are emptied. Returns the final tables.
std::map<int, std::vector<double>> ReferenceLearnWithRate(const OracleModel& start,
                                                          const std::vector<std::vector<int>>& records, float rate,
                                                          int threshold, int offset);

}  // namespace velom_test
