// The text-format speakers of this folder as built-in entries of the
// network's speaker table.
#pragma once

struct ZUN_engineBuiltins;

// Puts the speakers of the Ergo, Netica, MSBN, KI, zun and Hugin formats
// under their format ids.
void RegisterTextFormats(ZUN_engineBuiltins& builtins);
