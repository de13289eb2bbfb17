// The count pass of EM's expectation step over a network holding one
// record's evidence: fully observed families are counted directly, the rest
// per relevant component (one-node components from their own table, larger
// ones through their join tree).
#pragma once

#include <vector>

#include "learning/data/emJoinTree.h"

class ZUN_logger;
class ZUN_network;
class ZUN_progress;

// pairs: per handle of network, the count table its family adds into.
// relevance chooses the ZUN_IMPOSSIBLE_EVIDENCE message; messages go to log. progress, when
// given, is asked once the components exist; false makes the result ZUN_CANCELLED.
// 0, ZUN_GENERAL_ERROR, ZUN_OUT_OF_MEMORY, ZUN_IMPOSSIBLE_EVIDENCE or ZUN_CANCELLED. The counts go where sink says.
int EmCountPass(ZUN_network& network, const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets,
                bool relevance, ZUN_progress* progress, ZUN_logger& log, const ZUN_emCountSink& sink = {});
