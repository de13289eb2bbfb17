// A utility node of a solver's working copy turned into a two-outcome chance
// node: its table is normalised onto [0, 1] and each parent configuration's
// normalised utility u becomes the probability of the first outcome (1 - u
// the second's), so the belief of the first outcome is the expected
// normalised utility.
#pragma once

class ZUN_node;

// 0, or the status of the type change or of the new table.
int ZUN_ConvertUtilityToChance(ZUN_node& node);
