// The text-format speakers of this folder as built-in entries of the
// network's speaker table.
#pragma once

#include <memory>

class ZUN_fileFormat;
class ZUN_network;
struct ZUN_engineBuiltins;

// The speaker table's maker of the speaker class Speaker (this folder's and
// the XML folder's).
template <typename Speaker>
std::unique_ptr<ZUN_fileFormat> MakeSpeaker(ZUN_network& network) {
    return std::make_unique<Speaker>(network);
}

// Puts the speakers of the Ergo, Netica, MSBN, KI, zun and Hugin formats
// under their format ids.
void RegisterTextFormats(ZUN_engineBuiltins& builtins);
