// The outcome ids written for a node by the formats whose readers need an
// identifier for every outcome.
#pragma once

#include "core/stringArrays.h"

class ZUN_logger;
class ZUN_node;
class ZUN_nodeDef;
class ZUN_truthTable;

// The node's outcome ids as such a format writes them: the node's own ids
// when none is empty; otherwise `repaired`, filled with all of them repaired
// as the readers repair state names (MakeIdsValidAndUnique: an empty id
// becomes "x", the next "x1", "x2" ...), so that every format writes the same
// ids. When log is given, each id so changed is noted on it with
// ZUN_ILLEGAL_IDENTIFIER (-30) as "'<id>' : State <i> of node '<node id>'
// written as '<written id>'"; the node keeps its ids. Null for a definition
// without outcome ids.
const ZUN_idArray* OutcomeIdsToWrite(const ZUN_node& node, ZUN_logger* log, ZUN_idArray& repaired);

// True when every outcome of the definition has an empty id and it has
// interval bounds: outcomes that the formats holding bounds (Netica's levels,
// the own XML format) write by their bounds alone, and read back so.
bool HasUnnamedIntervals(const ZUN_nodeDef& definition);

// The resulting state of every parent configuration of the truth table, in
// column order, named by `written`, the ids written for its outcomes, so that
// the names agree with the states list written.
ZUN_stringArray ResultingStatesAsWritten(const ZUN_truthTable& table, const ZUN_idArray& written);
