// ZUN_instanceCounts: for every node of a network, how many records of a data
// set fall into each row (parent configuration) of its table. Rows are
// numbered as the table orders them, parents in parent order with the last
// fastest; a node without parents has one row. The confidence-interval
// computation reads these counts as the observations behind each row.
//
// Parent states a record leaves open come from belief updating on a private
// copy of the network; the network itself is never changed. The object keeps
// no pointer to the network or the data set.
#pragma once

#include <vector>

#include "learning/data/dataMatch.h"

class ZUN_dataset;
class ZUN_network;

class ZUN_instanceCounts {
public:
    // One zero count per table row of every node, one (possibly empty)
    // vector per handle up to the last. ZUN_WRONG_NODE_TYPE, and no vectors at all, when a
    // node is neither a CPT nor a truth table.
    int Rebuild(const ZUN_network& network);
    // ZUN_OUT_OF_RANGE, nothing changed, for a matching entry outside the
    // data set or the network (CheckDataMatching); else Rebuild, then one
    // count per visible record in each node's row. A record
    // leaving a node open (an unmatched node, a missing cell, or a matching
    // with fewer entries than nodes) takes the open parents' most probable
    // states (first on ties) given the record's present cells, from a copy
    // with relevance reasoning off. 0; ZUN_WRONG_NODE_TYPE as Rebuild; or the status of a
    // failing SetEvidence or UpdateBeliefs on the copy, the records before
    // it counted.
    int Calculate(const ZUN_network& network, const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching);
    // Rebuild, then every count set to value.
    int SetUniform(const ZUN_network& network, int value);
    // ZUN_OUT_OF_RANGE for a handle without counts; else every count of the node set to value.
    int SetNodeCount(int node, int value);

    // The vector of node h (empty for a free handle); no range check.
    const std::vector<int>& GetNodeCounts(int node) const { return counts_[static_cast<size_t>(node)]; }
    int GetNumberOfHandles() const { return static_cast<int>(counts_.size()); }
    // Count of row r of node h, 0 outside the counts.
    int GetCount(int node, int row) const;

private:
    std::vector<std::vector<int>> counts_;
};
