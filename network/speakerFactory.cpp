#include "network/speakerFactory.h"

#include <strings.h>

#include <cstring>
#include <string>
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

// In the order the refusal lists them: the engine's own formats first.
constexpr ExtensionEntry kExtensions[] = {
    {"xzun", ZUN_FORMAT_XZUN}, {"qzun", ZUN_FORMAT_XZUN}, {"zun", ZUN_FORMAT_ZUN},  {"net", ZUN_FORMAT_HUGIN},
    {"dne", ZUN_FORMAT_NETICA}, {"erg", ZUN_FORMAT_ERGO},  {"dsc", ZUN_FORMAT_MSBN}, {"dxp", ZUN_FORMAT_KI},
    {"bif", ZUN_FORMAT_XMLBIF},
};

// "Unknown File Format", then what was asked for (the format id the caller
// gave, or else the file name) and the extensions known for the access (KI
// files are only read): "Unknown File Format: 'out.txt' (known extensions for
// writing: .xzun, ...)". askedId is ZUN_FORMAT_FROM_EXTENSION for a format
// asked for by the name's extension.
std::string UnknownFormatText(const char* fileName, int askedId, ZUN_fileAccess access) {
    const bool writing = access == ZUN_fileAccess::Write;
    std::string text = "Unknown File Format: ";
    if (askedId != ZUN_FORMAT_FROM_EXTENSION)
        text += "format id " + std::to_string(askedId);
    else if (fileName != nullptr)
        text += std::string("'") + fileName + "'";
    else
        text += "no file name";
    text += writing ? " (known extensions for writing: " : " (known extensions: ";
    const char* separator = "";
    for (const ExtensionEntry& entry : kExtensions) {
        if (writing && entry.formatId == ZUN_FORMAT_KI) continue;
        text += separator;
        text += '.';
        text += entry.extension;
        separator = ", ";
    }
    return text + ")";
}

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
                                                                           const char* fileName, int& formatId,
                                                                           ZUN_fileAccess access) const {
    const int askedId = formatId;
    if (formatId == ZUN_FORMAT_FROM_EXTENSION) formatId = FormatIdFromFileName(fileName);
    if (formatId < 1 || formatId > ZUN_FORMAT_LAST) {
        network.Logger().LogError(ZUN_OUT_OF_RANGE, UnknownFormatText(fileName, askedId, access).c_str(), nullptr);
        return nullptr;
    }
    return &makers_[static_cast<size_t>(formatId)];
}
