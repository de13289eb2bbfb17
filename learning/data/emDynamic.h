// The dynamic-network side of EM: the structure checks that each learning
// operation makes before its tables are built, a matched value set as
// evidence at its time slice, and the map from the nodes of a record's
// unrolled network to the table (node, temporal order) their families count
// into.
#pragma once

#include <string>
#include <vector>

#include "learning/data/dataMatch.h"
#include "learning/data/emJoinTree.h"

class ZUN_logger;
class ZUN_network;

// The check of the iterated EM: the first learnable plate node with an
// anchor parent but no temporal orders logs ZUN_WRONG_NODE_TYPE and returns it; else 0.
int EmCheckAnchoredPlates(ZUN_network& network, const std::vector<bool>& learnable, ZUN_logger& log);

// The check of EM with a learning rate for node h: a plate node with anchor
// parents must have as many temporal parents of order 1, position by
// position with the same outcome counts; ZUN_WRONG_NUM_STATES (logged) when not, else 0.
int EmCheckPlateParents(ZUN_network& network, int h, ZUN_logger& log);

// Sets the value (an outcome, not missing) of entry m of record r (counted
// from 0) as evidence in the network, raising its slice count when the
// entry's slice lies beyond it (dynamic networks only). A plate node with
// temporal orders (orders[h], empty for the others) takes slice-0 values as
// ordinary evidence, any other plate node takes evidence at the entry's
// slice, other nodes ordinary evidence. A refusal is logged with its own
// status and returned; 0 otherwise.
int EmSetEntryEvidence(ZUN_network& network, bool dynamic, const std::vector<std::vector<int>>& orders,
                       const ZUN_dataMatch& m, int value, int r, ZUN_logger& log);

// The text of that refusal: "EM: can't set evidence in record 5 for node A"
// (record r + 1), with " at slice 2" for evidence at a slice.
std::string EmEntryEvidenceRefusal(const ZUN_network& network, const ZUN_dataMatch& m, int r, bool atSlice);

// How the copies of plate nodes in slices after the first choose their
// temporal order: the largest order of the node not above the slice (0 when
// there is none); with the learning-rate rule, also 0 for a copy without
// parents.
enum class ZUN_emOrderRule { LARGEST_NOT_ABOVE, LEARNING_RATE };

// The count pair of every handle of unrolled, the network that network
// unrolled into with the handle table map (one block per slice, block 0
// the plate nodes in handle order). Nodes outside the plate and the slice-0
// plate nodes keep their handle and count into order 0. orders[h] lists the
// temporal orders of plate node h, ascending.
void EmUnrolledCountPairs(const ZUN_network& network, const ZUN_network& unrolled, const std::vector<int>& map,
                          const std::vector<std::vector<int>>& orders, ZUN_emOrderRule rule,
                          std::vector<ZUN_emCountPair>& pairs);
