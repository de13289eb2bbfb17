// A plain EM for small dynamic networks, written from what a record of a
// dynamic network means: the record's slices are laid out as one static
// network (slice s of a plate node takes its definition of the highest
// temporal order <= s, its own table when there is none; an order-k parent
// comes from slice s - k; nodes outside the plate exist once), every joint
// assignment of it that agrees with the record is enumerated, and each
// copy's family weight is added into the table (node, order) that the copy
// uses. The maximisation and the learning-rate update follow the static
// reference (reference_em.h). Models without anchor or terminal nodes only.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "support/dbn_model.h"

namespace velom_test {

// One record: its slice count and its observed cells, (node, slice) -> state.
struct DbnRecord {
    int slices = 1;
    std::map<std::pair<int, int>, int> states;
};

// (node, order) -> table over the definition's parents, own states last.
using DbnTables = std::map<std::pair<int, int>, std::vector<double>>;

class DbnReferenceEm {
public:
    // Start tables: the model's own tables and its temporal tables (the
    // default temporal table where none is given).
    DbnReferenceEm(DbnDescription model, double equivalentSampleSize);

    // The temporal order whose table the copy of node in slice uses.
    int OrderInSlice(int node, int slice) const;
    // Expected counts of one record under the current tables, added into
    // counts (laid out like the tables); returns P(record).
    double AddExpectedCounts(const DbnRecord& record, DbnTables& counts) const;
    // One expectation over the records and one maximisation (the start
    // tables weighted by the sample size plus the counts, rows without
    // weight from the start tables); true when the score stopped improving
    // by 0.01 %.
    bool Iterate(const std::vector<DbnRecord>& records);
    // One pass with a learning rate: from step k = record + offset above
    // threshold on, every table becomes (1 - eta) x itself + eta x the counts
    // gathered since the last update, eta = k^-rate in single precision.
    void LearnWithRate(const std::vector<DbnRecord>& records, float rate, int threshold, int offset);

    const DbnTables& Tables() const { return tables_; }
    double Score() const { return score_; }

private:
    DbnTables Normalised(DbnTables blended) const;

    DbnDescription model_;
    double size_;
    DbnTables start_;
    DbnTables tables_;
    double score_ = 0.0;
    double previous_ = 0.0;
};

}  // namespace velom_test
