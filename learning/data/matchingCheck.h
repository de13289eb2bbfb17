// The check every learner that is handed a matching runs before it reads a
// single cell: each entry must name a column of the data set, a node of the
// network and a time slice that node has, and no node may be matched twice in
// one slice.
#pragma once

#include <string>
#include <vector>

#include "learning/data/dataMatch.h"

class ZUN_dataset;
class ZUN_network;

// 0 when every entry names a column of the data set, a node of the network,
// and slice 0 or, for a plate node, a slice from 1 that is below the
// network's slice count or the data set's column count, and no two entries
// name the same node and slice (a plate node may have one entry per slice).
// Otherwise ZUN_OUT_OF_RANGE (-2), with message describing the first bad
// entry ("Matching entry 3: column 8 is not a column of the data set, which
// has 8 columns", "Matching entry 9: node 'A' is already matched by entry 1");
// nothing is logged here. Linear in the entries.
int CheckDataMatching(const ZUN_dataset& data, const ZUN_network& network,
                      const std::vector<ZUN_dataMatch>& matching, std::string& message);
