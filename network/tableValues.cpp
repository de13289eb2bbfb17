/*
 * Checks arrays of node values against a value rule. At the first refused entry it writes a log
 * message naming the entry index, the node id and the value, and returns the logger's status.
 * CheckTableValues picks the rule from the definition's type bit and passes the definition's
 * network and handle on to CheckNodeValues.
 */
#include "network/tableValues.h"

#include <cmath>
#include <string>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Probability refuses NaN, infinities and negatives; utility refuses only NaN and infinities;
// likelihood refuses only NaN, so infinities pass here. For example, -1.0 fails kProbability but
// passes kUtility.
bool Obeys(double value, ZUN_valueRule rule) {
    switch (rule) {
        case ZUN_valueRule::kProbability:
            return std::isfinite(value) && value >= 0.0;
        case ZUN_valueRule::kUtility:
            return std::isfinite(value);
        case ZUN_valueRule::kLikelihood:
            return !std::isnan(value);
    }
    return false;
}

}  // namespace

// i stops at the first refused entry, so the message reports the lowest failing index; with n of 0
// nothing is read and 0 is returned.
int CheckNodeValues(ZUN_network& network, int handle, const double* values, int n, ZUN_valueRule rule) {
    int i = 0;
    while (i < n && Obeys(values[i], rule)) ++i;
    if (i == n) return 0;
    // NaN is written as one word whatever its sign bit; numbers with a "."
    // whatever the locale.
    std::string shown;
    if (std::isnan(values[i])) {
        shown = "NaN";
    } else {
        AppendDouble(shown, values[i]);
    }
    const char* value = shown.c_str();
    const ZUN_node* node = network.GetNode(handle);
    // A missing node or a null id shows as empty brackets, so the message is still written.
    const char* id = node == nullptr || node->GetId() == nullptr ? "" : node->GetId();
    ZUN_logger& log = network.Logger();
    // Likelihood breaks out to the virtual-evidence wording below, so each rule gets its own
    // message.
    switch (rule) {
        case ZUN_valueRule::kProbability:
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Entry %d of the table of node [%s] is not a probability (%s)", i,
                                 id, value);
        case ZUN_valueRule::kUtility:
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Entry %d of the table of node [%s] is not a finite utility (%s)",
                                 i, id, value);
        case ZUN_valueRule::kLikelihood:
            break;
    }
    return log.LogFormat(ZUN_OUT_OF_RANGE, "Entry %d of the virtual evidence of node [%s] is not a likelihood (%s)", i,
                         id, value);
}

int CheckTableValues(const ZUN_nodeDef& definition, const double* values, int n) {
    // Utility tables and MAU weights may be negative.
    const ZUN_valueRule rule = (definition.GetType() & ZUN_TYPE_BIT_UTILITY) != 0 ? ZUN_valueRule::kUtility
                                                                                  : ZUN_valueRule::kProbability;
    // Any type with the utility bit set counts as utility, whatever other bits it carries.
    return CheckNodeValues(*definition.GetNetwork(), definition.GetHandle(), values, n, rule);
}
