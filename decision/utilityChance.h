// A utility node of a solver's working copy turned into a two-outcome chance
// node: its table is normalised onto [0, 1] and each parent configuration's
// normalised utility u becomes the probability of the first outcome (1 - u
// the second's), so the belief of the first outcome is the expected
// normalised utility.
#pragma once

#include <string>

class ZUN_logger;
class ZUN_node;

// 0, or the status of the type change or of the new table; utilities whose
// range is past the double range are refused with ZUN_OUT_OF_RANGE (-2) and a
// message naming the subject ("node [U]") in log.
int ZUN_ConvertUtilityToChance(ZUN_node& node, ZUN_logger& log, const std::string& subject);

// As above, the refusal naming the node in its own network's log.
int ZUN_ConvertUtilityToChance(ZUN_node& node);
