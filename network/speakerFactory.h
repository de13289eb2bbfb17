// The choice of a format speaker for a network file: format ids, the format
// named by a file name's extension, and the table of the speaker maker of
// each format id. A table can be given other speakers (tests install fakes);
// the engine's own table is shared and never changed.
#pragma once

#include <array>
#include <functional>
#include <memory>

class ZUN_network;
class ZUN_fileFormat;
class ZUN_stringSpeaker;

// Format ids; 0 asks for the format named by the file name's extension.
constexpr int ZUN_FORMAT_FROM_EXTENSION = 0;
constexpr int ZUN_FORMAT_ERGO = 1;     // "erg"
constexpr int ZUN_FORMAT_NETICA = 2;   // "dne"
constexpr int ZUN_FORMAT_MSBN = 3;     // "dsc"
constexpr int ZUN_FORMAT_ZUN = 4;      // "zun", the text network format
constexpr int ZUN_FORMAT_HUGIN = 5;    // "net"
constexpr int ZUN_FORMAT_XMLBIF = 6;   // "bif"
constexpr int ZUN_FORMAT_KI = 7;       // "dxp", read only
constexpr int ZUN_FORMAT_XZUN = 8;     // "xzun" and "qzun", the XML network format
constexpr int ZUN_FORMAT_LAST = ZUN_FORMAT_XZUN;

// Whether a speaker is sought to read a file or to write one.
enum class ZUN_fileAccess { Read, Write };

// The format id of the text after the last '.' of fileName, compared ignoring
// letter case; ZUN_OUT_OF_RANGE when fileName is null, has no '.' or names no format.
int FormatIdFromFileName(const char* fileName);

class ZUN_speakerFactory {
public:
    using SpeakerMaker = std::function<std::unique_ptr<ZUN_fileFormat>(ZUN_network&)>;
    using StringSpeakerMaker = std::function<std::unique_ptr<ZUN_stringSpeaker>(ZUN_network&)>;

    // The engine's built-in speaker for every format id (network/builtins.h).
    ZUN_speakerFactory();
    // The engine's own table, made once and shared.
    static const ZUN_speakerFactory& BuiltIn();

    // Makes the format id (1 to ZUN_FORMAT_LAST) use maker, a speaker that
    // reads files; false, nothing changed, for another id or an empty maker.
    bool SetSpeaker(int formatId, SpeakerMaker maker);
    // Makes reading and writing XML text use maker; false for an empty maker.
    bool SetStringSpeaker(StringSpeakerMaker maker);

    // The maker of the format id's speaker; the caller makes the speaker, bound
    // to network. A formatId of 0 is first replaced by the format of the file
    // name's extension (ZUN_OUT_OF_RANGE when there is none). Any id outside 1 to
    // ZUN_FORMAT_LAST logs ZUN_OUT_OF_RANGE "Unknown File Format" to network's log and gives null;
    // the message goes on with the file name (or the id asked for) and the extensions
    // known for the access: "Unknown File Format: 'out.txt' (known extensions for
    // writing: .xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .bif)".
    const SpeakerMaker* FindSpeakerMaker(ZUN_network& network, const char* fileName, int& formatId,
                                         ZUN_fileAccess access) const;
    // The maker of the speaker of XML text.
    const StringSpeakerMaker& GetStringSpeakerMaker() const { return stringMaker_; }

private:
    std::array<SpeakerMaker, ZUN_FORMAT_LAST + 1> makers_;  // by format id; entry 0 unused
    StringSpeakerMaker stringMaker_;
};
