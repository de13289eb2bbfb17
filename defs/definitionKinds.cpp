/*
 * Fills the engine's definition table with one pair of makers per type code. The first maker
 * builds a fresh definition for a node handle; the second rebuilds one from the parts lent when a
 * node changes its type. Equation nodes get a first maker that also passes the node id on. Cast
 * and DeMorgan get a second maker that returns null when ZUN_qualDef::CanBuildFromParts refuses
 * the parts.
 */
#include "defs/definitionKinds.h"

#include <memory>

#include "defs/cast.h"
#include "defs/cpt.h"
#include "defs/decision.h"
#include "defs/demorgan.h"
#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "defs/utilityTable.h"
#include "network/builtins.h"

namespace {

// The id argument is ignored here; only the equation maker uses it.
template <typename Definition>
std::unique_ptr<ZUN_nodeDef> MakeNew(ZUN_network* network, int handle, const char*) {
    return std::make_unique<Definition>(network, handle);
}

// A new equation node starts as <id>=0, so its first arc gives <id>=<parent>.
std::unique_ptr<ZUN_nodeDef> MakeNewEquation(ZUN_network* network, int handle, const char* id) {
    return std::make_unique<ZUN_equation>(network, handle, nullptr, id);
}

// Passes the lent parts straight to the definition's parts constructor, which copies what it
// keeps.
template <typename Definition>
std::unique_ptr<ZUN_nodeDef> MakeFromParts(const ZUN_nodeDefParts& parts) {
    return std::make_unique<Definition>(parts);
}

// A qualitative node has exactly two outcomes; other counts are refused.
template <typename Definition>
std::unique_ptr<ZUN_nodeDef> MakeQualitativeFromParts(const ZUN_nodeDefParts& parts) {
    return ZUN_qualDef::CanBuildFromParts(parts) ? std::make_unique<Definition>(parts) : nullptr;
}

// Most kinds need only these two defaults, so one call gives the whole pair.
template <typename Definition>
ZUN_definitionMakers MakersOf() {
    return {MakeNew<Definition>, MakeFromParts<Definition>};
}

}  // namespace

void RegisterDefinitionKinds(ZUN_engineBuiltins& builtins) {
    // Registered by hand because its new-node maker is MakeNewEquation, not MakeNew.
    builtins.definitions[ZUN_EQUATION] = {MakeNewEquation, MakeFromParts<ZUN_equation>};
    builtins.definitions[ZUN_CPT] = MakersOf<ZUN_cpt>();
    builtins.definitions[ZUN_CAST] = {MakeNew<ZUN_cast>, MakeQualitativeFromParts<ZUN_cast>};
    builtins.definitions[ZUN_DEMORGAN] = {MakeNew<ZUN_demorgan>, MakeQualitativeFromParts<ZUN_demorgan>};
    builtins.definitions[ZUN_NOISY_MAX] = MakersOf<ZUN_noisyMAX>();
    // ZUN_LIST is the code that ZUN_decision::GetType returns.
    builtins.definitions[ZUN_LIST] = MakersOf<ZUN_decision>();
    builtins.definitions[ZUN_TRUTHTABLE] = MakersOf<ZUN_truthTable>();
    builtins.definitions[ZUN_TABLE] = MakersOf<ZUN_utility>();
    builtins.definitions[ZUN_NOISY_ADDER] = MakersOf<ZUN_noisyAdder>();
    builtins.definitions[ZUN_MAU] = MakersOf<ZUN_mau>();
}
