// The values the setters of definition tables, noisy parameters and virtual
// evidence accept. Only the entries themselves are checked: a column or row
// that does not sum to 1 is stored as given, and the tiny positive cell
// markers (undefined, illegal, not available) pass as the numbers they are.
#pragma once

class ZUN_network;
class ZUN_nodeDef;

enum class ZUN_valueRule {
    kProbability,  // finite and not negative (-0.0 passes)
    kUtility,      // finite; negative utilities are ordinary
    kLikelihood,   // a number; the caller checks the range [0, 1] itself
};

// 0 when each of the n values obeys the rule. Else ZUN_OUT_OF_RANGE, with a message in the
// network's log naming node handle and the first value refused.
int CheckNodeValues(ZUN_network& network, int handle, const double* values, int n, ZUN_valueRule rule);

// The rule of the definition's table (utility for a utility table,
// probability for every other kind) applied to n values meant for it.
int CheckTableValues(const ZUN_nodeDef& definition, const double* values, int n);
