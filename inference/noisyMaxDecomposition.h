// Noisy-MAX decomposition inside a reduced network under construction.
#pragma once

#include "core/arrays.h"

class ZUN_rnet;

// Gives the auxiliary records in front of each decomposed noisy-MAX node
// their tables and links, and the node's own record its table and parents:
// the records of one node's inputs are combined `limit` (at least 2) at a
// time. The builder lays the records out: a decomposed node's auxiliary
// records (no node, no table, no links) stand directly in front of its
// record, which has no table and no parents and is no parent's child;
// recordOf maps a node handle to the position of its record.
void DecomposeNoisyMax(ZUN_rnet& reduced, const ZUN_smallArray<int, 2048>& recordOf, int limit);
