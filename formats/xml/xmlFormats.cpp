/*
 * Fills the engine's built-in speaker table with the XMLBIF and xzun speakers under their format
 * ids, and sets the factory used for XML held as text.
 */
#include "formats/xml/xmlFormats.h"

#include <memory>

#include "formats/text/textFormats.h"
#include "formats/xml/xmlbifSpeaker.h"
#include "formats/xml/xzunSpeaker.h"
#include "network/builtins.h"

namespace {

std::unique_ptr<ZUN_stringSpeaker> MakeStringSpeaker(ZUN_network& network) {
    return std::make_unique<ZUN_xzunSpeaker>(network);
}

}  // namespace

void RegisterXmlFormats(ZUN_engineBuiltins& builtins) {
    builtins.speakers[ZUN_FORMAT_XMLBIF] = MakeSpeaker<ZUN_xmlbifSpeaker>;
    builtins.speakers[ZUN_FORMAT_XZUN] = MakeSpeaker<ZUN_xzunSpeaker>;
    builtins.stringSpeaker = MakeStringSpeaker;
}
