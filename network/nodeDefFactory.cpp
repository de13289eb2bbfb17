// The definition factory by type code and the converter of the type change.
#include "core/logger.h"
#include "core/status.h"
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
#include "network/network.h"
#include "network/nodeDef.h"

std::unique_ptr<ZUN_nodeDef> ZUN_nodeDef::CreateDefinition(int code, ZUN_network* network, int handle,
                                                           const char* id) {
    switch (code) {
        // A new equation node starts as <id>=0, so its first arc gives <id>=<parent>.
        case ZUN_EQUATION:
            return std::make_unique<ZUN_equation>(network, handle, nullptr, id);
        case ZUN_CPT:
            return std::make_unique<ZUN_cpt>(network, handle);
        case ZUN_CAST:
            return std::make_unique<ZUN_cast>(network, handle);
        case ZUN_DEMORGAN:
            return std::make_unique<ZUN_demorgan>(network, handle);
        case ZUN_NOISY_MAX:
            return std::make_unique<ZUN_noisyMAX>(network, handle);
        case ZUN_LIST:
            return std::make_unique<ZUN_decision>(network, handle);
        case ZUN_TRUTHTABLE:
            return std::make_unique<ZUN_truthTable>(network, handle);
        case ZUN_TABLE:
            return std::make_unique<ZUN_utility>(network, handle);
        case ZUN_NOISY_ADDER:
            return std::make_unique<ZUN_noisyAdder>(network, handle);
        case ZUN_MAU:
            return std::make_unique<ZUN_mau>(network, handle);
        default:  // not one of the ten codes
            return nullptr;
    }
}

std::unique_ptr<ZUN_nodeDef> ZUN_nodeDef::ConvertDefinition(ZUN_nodeDef& old, int newCode) {
    if (!IsValidNodeType(newCode)) return nullptr;
    ZUN_nodeDefParts parts(old.GetNetwork(), old.GetHandle());
    old.GetParts(parts);
    switch (newCode) {
        case ZUN_EQUATION:
            return std::make_unique<ZUN_equation>(parts);
        case ZUN_CPT:
            return std::make_unique<ZUN_cpt>(parts);
        // A qualitative node has exactly two outcomes; other counts are refused.
        case ZUN_CAST:
            return ZUN_qualDef::CanBuildFromParts(parts) ? std::make_unique<ZUN_cast>(parts) : nullptr;
        case ZUN_DEMORGAN:
            return ZUN_qualDef::CanBuildFromParts(parts) ? std::make_unique<ZUN_demorgan>(parts) : nullptr;
        case ZUN_NOISY_MAX:
            return std::make_unique<ZUN_noisyMAX>(parts);
        case ZUN_LIST:
            return std::make_unique<ZUN_decision>(parts);
        case ZUN_TRUTHTABLE:
            return std::make_unique<ZUN_truthTable>(parts);
        case ZUN_TABLE:
            return std::make_unique<ZUN_utility>(parts);
        case ZUN_NOISY_ADDER:
            return std::make_unique<ZUN_noisyAdder>(parts);
        case ZUN_MAU:
            return std::make_unique<ZUN_mau>(parts);
        default:  // unreachable: the code is one of the ten
            return nullptr;
    }
}
