// Reading and writing whole networks: the speaker is chosen by format id or by
// the file name's extension, the network is emptied before a read (its log,
// update listener and node-handle provider survive), the loading flags relax
// the editing checks while the speaker reads, and the network has no id until
// the speaker is done (its nodes may take any id). A read that cannot start
// (no reader for the format, a file that does not open or is empty) leaves
// the network as it was.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"
#include "formats/text/stringSpeaker.h"
#include "formats/text/textFile.h"
#include "network/network.h"
#include "network/speakerFactory.h"

namespace {

// Owns the speaker of one read. However the read ends, returned or thrown, the
// network takes its id (see ZUN_networkIdOnRead), the speaker is destroyed and
// the network's loading flags go back to 0.
class ReadScope {
public:
    ReadScope(ZUN_network& network, std::unique_ptr<ZUN_fileFormat> speaker)
        : network_(network), speaker_(std::move(speaker)) {}
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    ~ReadScope() {
        speaker_->NetworkIdOnRead().Give();
        speaker_.reset();
        network_.SetLoadingFlags(0);
    }

private:
    ZUN_network& network_;
    std::unique_ptr<ZUN_fileFormat> speaker_;
};

// Whether the file can be read at all: 0; ZUN_FILE_IO_FAILED when it does not open (logged
// "OPEN FILE FAILED: <name>", as the speaker would) or cannot be read; ZUN_END_OF_FILE,
// logged "END OF FILE: the file '<name>' is empty", when it holds nothing (a
// byte-order mark aside). A FIFO, a device or a socket is read once only, so
// it is left for the speaker to open.
int CheckReadable(const char* fileName, ZUN_logger& log) {
    struct stat entry {};
    if (fileName != nullptr && stat(fileName, &entry) == 0 &&
        (S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode) || S_ISSOCK(entry.st_mode)))
        return 0;
    ZUN_textFile file;
    if (file.Open(fileName, ZUN_textFile::kReadMode, &log) != 0) return ZUN_FILE_IO_FAILED;
    char first[2];
    const int status = file.ReadTextLine(first, sizeof first);
    return status == ZUN_END_OF_FILE ? file.ReportEmptyFile() : status;
}

// A new speaker, bound to network, made by the table's maker of the format id;
// null when the table has none (the table logs why).
std::unique_ptr<ZUN_fileFormat> MakeSpeaker(const ZUN_speakerFactory& speakers, ZUN_network& network,
                                            const char* fileName, int& formatId, ZUN_fileAccess access) {
    const ZUN_speakerFactory::SpeakerMaker* maker = speakers.FindSpeakerMaker(network, fileName, formatId, access);
    return maker != nullptr ? (*maker)(network) : nullptr;
}

}  // namespace

std::unique_ptr<ZUN_fileFormat> ZUN_network::CreateSpeaker(const char* fileName, int& formatId) {
    return MakeSpeaker(ZUN_speakerFactory::BuiltIn(), *this, fileName, formatId, ZUN_fileAccess::Read);
}

void ZUN_network::PrepareForLoad(ZUN_fileFormat& speaker) {
    // The log is taken out so that the emptying does not delete it; a scratch
    // log takes whatever the emptying might report and is dropped with it.
    std::unique_ptr<ZUN_logger> keptLog = std::move(log_);
    log_ = std::make_unique<ZUN_logger>();
    ZUN_updateListener* const keptListener = updateListener_;
    ZUN_nodeHandleProvider* const keptProvider = handleProvider_;

    DeleteAllNodes();

    log_ = std::move(keptLog);
    updateListener_ = keptListener;
    handleProvider_ = keptProvider;
    speaker.NetworkIdOnRead().SetAside(*this);

    int flags = LOADING;
    if (speaker.AllowsDuplicateIds()) flags |= LOADING_DUPLICATE_IDS;
    if (speaker.SkipsCycleCheck()) flags |= LOADING_SKIP_CYCLE_TEST;
    loadingFlags_ = flags;
}

int ZUN_network::ReadFile(const char* fileName, int formatId, void* extensionHandler) {
    return ReadFile(fileName, formatId, extensionHandler, ZUN_speakerFactory::BuiltIn());
}

int ZUN_network::ReadFile(const char* fileName, int formatId, void* extensionHandler,
                          const ZUN_speakerFactory& speakers) {
    std::unique_ptr<ZUN_fileFormat> made = MakeSpeaker(speakers, *this, fileName, formatId, ZUN_fileAccess::Read);
    if (!made) return ZUN_OUT_OF_RANGE;
    ZUN_fileFormat& speaker = *made;
    ReadScope scope(*this, std::move(made));
    if (extensionHandler != nullptr) speaker.SetExtension(extensionHandler);
    const int readable = CheckReadable(fileName, Logger());
    if (readable != 0) return readable;
    PrepareForLoad(speaker);
    return speaker.ReadFile(fileName);
}

int ZUN_network::WriteFile(const char* fileName, int formatId, void* extensionHandler) {
    return WriteFile(fileName, formatId, extensionHandler, ZUN_speakerFactory::BuiltIn());
}

int ZUN_network::WriteFile(const char* fileName, int formatId, void* extensionHandler,
                           const ZUN_speakerFactory& speakers) {
    const std::unique_ptr<ZUN_fileFormat> speaker =
        MakeSpeaker(speakers, *this, fileName, formatId, ZUN_fileAccess::Write);
    if (!speaker) return ZUN_OUT_OF_RANGE;
    if (extensionHandler != nullptr) speaker->SetExtension(extensionHandler);
    return speaker->WriteFile(fileName);
}

int ZUN_network::ReadString(const char* text, void* extensionHandler) {
    return ReadString(text, extensionHandler, ZUN_speakerFactory::BuiltIn());
}

int ZUN_network::ReadString(const char* text, void* extensionHandler, const ZUN_speakerFactory& speakers) {
    std::unique_ptr<ZUN_stringSpeaker> made = speakers.GetStringSpeakerMaker()(*this);
    ZUN_stringSpeaker& speaker = *made;
    ReadScope scope(*this, std::move(made));
    // The XML speaker reads a null handler as "the default extension".
    speaker.SetExtension(extensionHandler);
    PrepareForLoad(speaker);
    return speaker.ReadString(text);
}

int ZUN_network::WriteString(std::string& out, void* extensionHandler) {
    return WriteString(out, extensionHandler, ZUN_speakerFactory::BuiltIn());
}

int ZUN_network::WriteString(std::string& out, void* extensionHandler, const ZUN_speakerFactory& speakers) {
    out.clear();
    const std::unique_ptr<ZUN_stringSpeaker> speaker = speakers.GetStringSpeakerMaker()(*this);
    speaker->SetExtension(extensionHandler);
    return speaker->WriteString(out);
}
