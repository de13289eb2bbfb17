// Definition type codes, their names and the arc rule between node types.
#include <cstring>

#include "core/status.h"
#include "network/nodeDef.h"

namespace {

struct TypeName {
    int code;
    const char* name;
};

// Name lookup order of NodeTypeFromName; EQUATION is deliberately not a name
// that can be looked up.
constexpr TypeName kLookupNames[] = {
    {ZUN_CPT, "CPT"},         {ZUN_TRUTHTABLE, "TRUTHTABLE"},   {ZUN_LIST, "LIST"},
    {ZUN_TABLE, "TABLE"},     {ZUN_NOISY_MAX, "NOISY_MAX"},     {ZUN_NOISY_ADDER, "NOISY_ADDER"},
    {ZUN_MAU, "MAU"},         {ZUN_CAST, "CAST"},               {ZUN_DEMORGAN, "DEMORGAN"},
};

}  // namespace

bool IsValidNodeType(int code) {
    switch (code) {
        case ZUN_EQUATION:
        case ZUN_TABLE:
        case ZUN_LIST:
        case ZUN_CPT:
        case ZUN_TRUTHTABLE:
        case ZUN_CAST:
        case ZUN_DEMORGAN:
        case ZUN_NOISY_MAX:
        case ZUN_NOISY_ADDER:
        case ZUN_MAU:
            return true;
        default:
            return false;
    }
}

const char* NodeTypeName(int code) {
    if (code == ZUN_EQUATION) return "EQUATION";
    for (const TypeName& entry : kLookupNames) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

int NodeTypeFromName(const char* name) {
    if (name == nullptr) return ZUN_OUT_OF_RANGE;
    for (const TypeName& entry : kLookupNames) {
        if (std::strcmp(entry.name, name) == 0) return entry.code;
    }
    return ZUN_OUT_OF_RANGE;
}

bool IsArcAllowed(int parentType, int childType) {
    // Qualitative children accept only parents of their own kind.
    if (childType == ZUN_CAST || childType == ZUN_DEMORGAN) return parentType == childType;
    // Multi-attribute utility combines utilities and decisions.
    if (childType == ZUN_MAU) return parentType == ZUN_TABLE || parentType == ZUN_LIST || parentType == ZUN_MAU;
    switch (parentType) {
        case ZUN_EQUATION:
            return childType != ZUN_TABLE && childType != ZUN_LIST;
        case ZUN_LIST:
            return childType != ZUN_EQUATION;
        case ZUN_TABLE:
        case ZUN_CAST:
        case ZUN_DEMORGAN:
        case ZUN_MAU:
            return false;
        default:
            return true;
    }
}
