/*
 * Fills the built-in speaker table with a maker for each of six text formats, keyed by format id.
 * Each entry is a MakeSpeaker instantiation that builds that speaker class on the network it is
 * given.
 */
#include "formats/text/textFormats.h"

#include "formats/text/ergoSpeaker.h"
#include "formats/text/huginSpeaker.h"
#include "formats/text/kiSpeaker.h"
#include "formats/text/msbnSpeaker.h"
#include "formats/text/neticaSpeaker.h"
#include "formats/text/zunSpeaker.h"
#include "network/builtins.h"

void RegisterTextFormats(ZUN_engineBuiltins& builtins) {
    builtins.speakers[ZUN_FORMAT_HUGIN] = MakeSpeaker<ZUN_huginSpeaker>;
    builtins.speakers[ZUN_FORMAT_ERGO] = MakeSpeaker<ZUN_ergoSpeaker>;
    builtins.speakers[ZUN_FORMAT_NETICA] = MakeSpeaker<ZUN_neticaSpeaker>;
    builtins.speakers[ZUN_FORMAT_MSBN] = MakeSpeaker<ZUN_microsoftSpeaker>;
    builtins.speakers[ZUN_FORMAT_KI] = MakeSpeaker<ZUN_kiSpeaker>;
    builtins.speakers[ZUN_FORMAT_ZUN] = MakeSpeaker<ZUN_zunSpeaker>;
}
