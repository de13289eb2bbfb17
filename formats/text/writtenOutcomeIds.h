// The outcome ids written for a node by the formats whose readers need an
// identifier for every outcome.
#pragma once

#include "core/stringArrays.h"

class ZUN_logger;
class ZUN_node;
class ZUN_nodeDef;
class ZUN_truthTable;

// The node's outcome ids as such a format writes them: the node's own ids
// when none is empty; otherwise `repaired`, filled with the node's ids where
// they are not empty, and for each empty one the first of "x", "x1", "x2" ...
// that no outcome of the node has, so that every format writes the same ids.
// When log is given, each id so given is noted on it with
// ZUN_ILLEGAL_IDENTIFIER (-30) as "'' : State <i> of node '<node id>' written
// as '<written id>'"; the node keeps its ids. Null for a definition without
// outcome ids.
const ZUN_idArray* OutcomeIdsToWrite(const ZUN_node& node, ZUN_logger* log, ZUN_idArray& repaired);

// True for the definition types that the own text format and Netica write
// with their outcome list: decisions, chance tables, truth tables and
// noisy-MAX nodes. They write the others without an outcome list.
bool IsWrittenWithOutcomeList(int definitionType);

// True when the definition has outcomes and every one of them has an empty id.
bool HasOnlyEmptyOutcomeIds(const ZUN_nodeDef& definition);

// True when every outcome of the definition has an empty id and it has
// interval bounds: outcomes that the formats holding bounds (Netica's levels,
// the own XML format) write by their bounds alone, and read back so.
bool HasUnnamedIntervals(const ZUN_nodeDef& definition);

// The resulting state of every parent configuration of the truth table, in
// column order, named by `written`, the ids written for its outcomes, so that
// the names agree with the states list written.
ZUN_stringArray ResultingStatesAsWritten(const ZUN_truthTable& table, const ZUN_idArray& written);
