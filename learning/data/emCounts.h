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
// relevance chooses the -43 message; messages go to log. progress, when
// given, is asked once the components exist; false makes the result -99.
// 0, -1, -42, -43 or -99. The counts go where sink says.
int EmCountPass(ZUN_network& network, const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets,
                bool relevance, ZUN_progress* progress, ZUN_logger& log, const ZUN_emCountSink& sink = {});
