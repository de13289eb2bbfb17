#include "network/speakerFactory.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "core/logger.h"
#include "core/status.h"
#include "network/builtins.h"
#include "network/network.h"

namespace {

struct ExtensionEntry {
    const char* extension;
    int formatId;
};

constexpr ExtensionEntry kExtensions[] = {
    {"erg", ZUN_FORMAT_ERGO},   {"dne", ZUN_FORMAT_NETICA}, {"dsc", ZUN_FORMAT_MSBN},
    {"zun", ZUN_FORMAT_ZUN},    {"net", ZUN_FORMAT_HUGIN},  {"bif", ZUN_FORMAT_XMLBIF},
    {"dxp", ZUN_FORMAT_KI},     {"xzun", ZUN_FORMAT_XZUN},  {"qzun", ZUN_FORMAT_XZUN},
};

}  // namespace

int FormatIdFromFileName(const char* fileName) {
    if (fileName == nullptr) return ZUN_OUT_OF_RANGE;
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr) return ZUN_OUT_OF_RANGE;
    for (const ExtensionEntry& entry : kExtensions)
        if (strcasecmp(dot + 1, entry.extension) == 0) return entry.formatId;
    return ZUN_OUT_OF_RANGE;
}

ZUN_speakerFactory::ZUN_speakerFactory()
    : makers_(EngineBuiltins().speakers), stringMaker_(EngineBuiltins().stringSpeaker) {}

const ZUN_speakerFactory& ZUN_speakerFactory::BuiltIn() {
    static const ZUN_speakerFactory table;
    return table;
}

bool ZUN_speakerFactory::SetSpeaker(int formatId, SpeakerMaker maker) {
    if (formatId < 1 || formatId > ZUN_FORMAT_LAST || !maker) return false;
    makers_[static_cast<size_t>(formatId)] = std::move(maker);
    return true;
}

bool ZUN_speakerFactory::SetStringSpeaker(StringSpeakerMaker maker) {
    if (!maker) return false;
    stringMaker_ = std::move(maker);
    return true;
}

const ZUN_speakerFactory::SpeakerMaker* ZUN_speakerFactory::FindSpeakerMaker(ZUN_network& network,
                                                                           const char* fileName,
                                                                           int& formatId) const {
    if (formatId == ZUN_FORMAT_FROM_EXTENSION) formatId = FormatIdFromFileName(fileName);
    if (formatId < 1 || formatId > ZUN_FORMAT_LAST) {
        network.Logger().LogError(ZUN_OUT_OF_RANGE, "Unknown File Format", nullptr);
        return nullptr;
    }
    return &makers_[static_cast<size_t>(formatId)];
}
