// Parameter estimation by counting: every CPT of a network from a fully
// observed discrete data set, optionally blended with the tables the network
// already holds, and the log-likelihood of the data under the result.
#pragma once

#include <vector>

#include "learning/data/dataMatch.h"

class ZUN_dataset;
class ZUN_network;

// The records are the data set's visible records. With an equivalent sample
// size of 0.0 each row is the plain counts, with 1/n added to every cell of
// a row holding a zero, normalised (a row without records becomes uniform);
// any other size s makes each row s times the current row plus the counts,
// normalised. Tables are written in place without change notifications.
//
// 0; ZUN_OUT_OF_RANGE first for an entry outside the data set or the network
// (CheckDataMatching), then when the matching does not hold one entry per node (its count, a
// node given twice or not a node, a column that is not a discrete variable)
// or a matched cell is not an outcome index of its node; ZUN_WRONG_NODE_TYPE when a node is
// not a CPT. Nothing is written on a failure. With logLikelihood given it
// receives the natural log-likelihood of the records under the new tables.
int EstimateCptParameters(ZUN_network& network, const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching,
                          double* logLikelihood, double equivalentSampleSize);

// A matched cell of a discrete column that is no outcome index of its node:
// the first in entry order, then record order (visible records).
struct ZUN_cellOutsideOutcomes {
    int entry = -1;  // -1: every such cell is an outcome index
    int record = -1;
};
// Of a matching whose entries name columns and nodes that exist; continuous
// columns are passed over.
ZUN_cellOutsideOutcomes FindCellOutsideOutcomes(const ZUN_network& network, const ZUN_dataset& data,
                                                const std::vector<ZUN_dataMatch>& matching);
