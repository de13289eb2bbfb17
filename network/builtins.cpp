/*
 * Looks up the definition makers registered for a type code, and builds the engine's built-in
 * tables once, on first use, through RegisterEngineBuiltins.
 */
#include "network/builtins.h"

const ZUN_definitionMakers* ZUN_engineBuiltins::FindDefinition(int typeCode) const {
    const auto found = definitions.find(typeCode);
    return found != definitions.end() ? &found->second : nullptr;
}

const ZUN_engineBuiltins& EngineBuiltins() {
    // A function-local static: initialised exactly once, thread-safely.
    static const ZUN_engineBuiltins builtins = [] {
        ZUN_engineBuiltins entries;
        RegisterEngineBuiltins(entries);
        return entries;
    }();
    return builtins;
}
