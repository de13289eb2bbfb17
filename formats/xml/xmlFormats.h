// The XML speakers of this folder as built-in entries of the network's
// speaker table.
#pragma once

struct ZUN_engineBuiltins;

// Puts the XMLBIF and xzun speakers under their format ids and makes the
// xzun speaker the speaker of XML text.
void RegisterXmlFormats(ZUN_engineBuiltins& builtins);
