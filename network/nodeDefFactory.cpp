// The definition factory by type code and the converter of the type change,
// both served by the built-in makers of the definition classes.
#include "network/builtins.h"
#include "network/nodeDef.h"

std::unique_ptr<ZUN_nodeDef> ZUN_nodeDef::CreateDefinition(int code, ZUN_network* network, int handle,
                                                           const char* id) {
    const ZUN_definitionMakers* makers = EngineBuiltins().FindDefinition(code);
    return makers != nullptr ? makers->makeNew(network, handle, id) : nullptr;
}

std::unique_ptr<ZUN_nodeDef> ZUN_nodeDef::ConvertDefinition(ZUN_nodeDef& old, int newCode) {
    if (!IsValidNodeType(newCode)) return nullptr;
    ZUN_nodeDefParts parts(old.GetNetwork(), old.GetHandle());
    old.GetParts(parts);
    const ZUN_definitionMakers* makers = EngineBuiltins().FindDefinition(newCode);
    return makers != nullptr ? makers->makeFromParts(parts) : nullptr;
}
