// The check every reader makes before it joins a node to the parents a file
// lists: the table those parents would give the node must stay within the
// engine's table size limit, so that a file declaring a table of billions of
// entries is refused before anything is allocated rather than grown arc by arc.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class ZUN_network;

// The matrix indexes its entries with int: a table of more entries is refused
// by the size guard of every shape change.
constexpr std::int64_t kTableEntryLimit = std::numeric_limits<int>::max();

// Whether the child's table stays within kTableEntryLimit once every listed
// parent is joined to it and, when ownStates is positive, the child has that
// many outcomes. Only the parents that would add a dimension count: found
// (handles below 0 are not), not the child, not yet a parent, listed for the
// first time, with states. Arcs that fail for another reason (a cycle, the arc
// rule) may make this an overestimate; such a list is refused rather than grown.
bool TableFitsWithParents(const ZUN_network& network, int child, const std::vector<int>& parents, int ownStates = 0);

// Whether the node's table stays within kTableEntryLimit when it takes
// `outcomes` outcomes under the parents it has now: the check a reader makes
// before it sets a node's outcomes, so that a state list read after the
// parents is refused rather than overflowing the table.
bool OutcomesFit(const ZUN_network& network, int node, std::int64_t outcomes);

// The length in bytes of the file a reader reads, which bounds a count the
// file declares ahead of describing its items one by one (each takes at least
// a byte), so that a small file declaring billions of states is refused before
// anything is made for them. The largest int64 when the file is no regular
// file (a stream, a device) or cannot be measured.
std::int64_t InputLength(const char* fileName);
