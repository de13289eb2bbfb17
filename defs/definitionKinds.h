// The definition classes of this folder as built-in entries of the network's
// definition factory.
#pragma once

struct ZUN_engineBuiltins;

// Puts the makers of the ten definition classes under their type codes.
void RegisterDefinitionKinds(ZUN_engineBuiltins& builtins);
