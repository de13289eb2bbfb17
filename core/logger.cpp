/*
 * Keeps or forwards error entries. LogError and LogFormat build one message, and Deliver either
 * hands it to the installed redirect or appends the code and text to two parallel arrays.
 * Redirects to another log, a file or a stream are owned and deleted when replaced, while
 * SetRedirect installs one the caller keeps owning. Copying a log clones an owned redirect; file
 * redirects share their stream through a shared_ptr whose deleter closes it only when the stream
 * is owned.
 */
#include "core/logger.h"

#include <cstring>

#include "core/status.h"
#include "core/textRoutines.h"

namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText kCodeTexts[] = {
    {ZUN_GENERAL_ERROR, "GENERAL ERROR"},
    {ZUN_OUT_OF_RANGE, "OUT OF RANGE"},
    {ZUN_NO_ITEM, "NO ITEM"},
    {ZUN_INVALID_VALUE, "INVALID VALUE"},
    {ZUN_NO_USEFUL_SAMPLES, "NO USEFUL SAMPLES"},
    {ZUN_WRONG_NUM_STATES, "WRONG NUM STATES"},
    {ZUN_ILLEGAL_IDENTIFIER, "ILLEGAL IDENTIFIER"},
    {ZUN_DUPLICATED_IDENTIFIER, "DUPLICATED IDENTIFIER"},
    {ZUN_OUT_OF_MEMORY, "OUT OF MEMORY"},
    {ZUN_WRONG_NODE_TYPE, "WRONG NODE TYPE"},
    {ZUN_FILE_READ_ERROR, "FILE READ ERROR"},
    {ZUN_FILE_WRITE_ERROR, "FILE WRITE ERROR"},
    {ZUN_END_OF_FILE, "END OF FILE"},
    {ZUN_FILE_IO_FAILED, "FILE I/O FAILED"},
    {ZUN_NO_MORE_TOKENS, "NO MORE TOKENS"},
    {ZUN_LEXICAL_ERROR, "LEXICAL ERROR"},
    {ZUN_SYNTAX_ERROR, "SYNTAX ERROR"},
    {ZUN_UNEXPECTED_EOF, "UNEXPECTED EOF"},
};

// Linear search of the table; a code missing from it gets "UNKNOWN ERROR CODE".
const char* FixedTextOf(int code) {
    for (const CodeText& entry : kCodeTexts)
        if (entry.code == code) return entry.text;
    return "UNKNOWN ERROR CODE";
}

constexpr const char* kDefaultLineFormat = "%d: %s\n";

// The deleter is chosen per redirect: KeepStream makes the shared_ptr leave a borrowed stream
// open.
void CloseStream(std::FILE* file) {
    if (file != nullptr) std::fclose(file);
}
void KeepStream(std::FILE*) {}

}  // namespace

// ---- redirects ----

void ZUN_loggerLoggerRedirect::Log(int code, const char* text) { target_->LogError(code, text, nullptr); }

// The clone forwards to the same target, which must outlive every clone.
ZUN_loggerRedirect* ZUN_loggerLoggerRedirect::Clone() const { return new ZUN_loggerLoggerRedirect(target_); }

// A null format falls back to the default; the format is copied, so the caller's buffer need not
// outlive the redirect.
ZUN_loggerFileRedirect::ZUN_loggerFileRedirect(std::FILE* file, const char* format, bool ownsFile)
    : file_(file, ownsFile ? CloseStream : KeepStream),
      format_(format != nullptr ? format : kDefaultLineFormat) {}

// Flushed at once, so that the file holds each entry while the log is still
// open (a caller reads the file to learn what a call refused).
void ZUN_loggerFileRedirect::Log(int code, const char* text) {
    // The format receives the code and then the text, so its conversions must take an int followed
    // by a C string.
    std::fprintf(file_.get(), format_.c_str(), code, text);
    std::fflush(file_.get());
}

// The clone shares the stream, so an owned one is closed once, by the last holder.
ZUN_loggerRedirect* ZUN_loggerFileRedirect::Clone() const { return new ZUN_loggerFileRedirect(*this); }

// ---- ZUN_logger ----

ZUN_logger::ZUN_logger(const ZUN_logger& other)
    : codes_(other.codes_),
      messages_(other.messages_),
      redirect_(other.ownsRedirect_ && other.redirect_ != nullptr ? other.redirect_->Clone() : other.redirect_),
      ownsRedirect_(other.ownsRedirect_) {}

// Cloning is done before anything is changed, so a failed clone leaves this log as it was.
ZUN_logger& ZUN_logger::operator=(const ZUN_logger& other) {
    if (this == &other) return *this;
    std::unique_ptr<ZUN_loggerRedirect> clone;
    if (other.ownsRedirect_ && other.redirect_ != nullptr) clone.reset(other.redirect_->Clone());
    messages_ = other.messages_;
    codes_ = other.codes_;
    ReleaseRedirect();
    // A borrowed or null redirect of the other log is shared as a plain pointer.
    redirect_ = clone ? clone.release() : other.redirect_;
    ownsRedirect_ = other.ownsRedirect_;
    return *this;
}

ZUN_logger::~ZUN_logger() { ReleaseRedirect(); }

// A borrowed redirect is only forgotten, never deleted.
void ZUN_logger::ReleaseRedirect() {
    if (ownsRedirect_) delete redirect_;
    redirect_ = nullptr;
    ownsRedirect_ = false;
}

void ZUN_logger::InstallOwned(std::unique_ptr<ZUN_loggerRedirect> redirect) {
    ReleaseRedirect();
    redirect_ = redirect.release();
    ownsRedirect_ = true;
}

void ZUN_logger::Deliver(int code, const char* message) {
    // A redirected log stores nothing, so GetNumberOfErrors reports no new entries while the
    // redirect is in place.
    if (redirect_ != nullptr) {
        redirect_->Log(code, message);
        return;
    }
    codes_.Add(code);
    messages_.Add(message);
}

int ZUN_logger::LogError(int code, const char* text, const char* prefix) {
    // Code 0 means success, so nothing is delivered.
    if (code == 0) return 0;
    if (text == nullptr) text = FixedTextOf(code);
    if (prefix == nullptr) {
        // An unprefixed text is delivered whole, without the kMaxMessageLength cut.
        Deliver(code, text);
        return code;
    }
    char message[kMaxMessageLength + 1];
    // snprintf cuts prefix plus text at 2047 bytes and always terminates the buffer.
    std::snprintf(message, sizeof message, "%s%s", prefix, text);
    Deliver(code, message);
    return code;
}

int ZUN_logger::LogFormat(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogFormatV(code, format, arguments);
    va_end(arguments);
    return code;
}

int ZUN_logger::LogFormatV(int code, const char* format, va_list arguments) {
    if (code == 0) return 0;
    char message[kMaxMessageLength + 1];
    std::vsnprintf(message, sizeof message, format, arguments);
    Deliver(code, message);
    return code;
}

int ZUN_logger::GetLastErrorCode() const {
    const int n = codes_.GetSize();
    return n > 0 ? codes_[n - 1] : 0;
}

const char* ZUN_logger::GetLastErrorMessage() const {
    const int n = messages_.GetSize();
    return n > 0 ? messages_.GetString(n - 1) : "NO ERRORS SO FAR";
}

int ZUN_logger::GetErrorCode(int i) const { return i >= 0 && i < codes_.GetSize() ? codes_[i] : 0; }

const char* ZUN_logger::GetErrorMessage(int i) const {
    // A null from GetString becomes an empty text.
    const char* message = messages_.GetString(i);
    return message != nullptr ? message : "";
}

void ZUN_logger::Flush() {
    codes_.Flush();
    messages_.Flush();
}

void ZUN_logger::RedirectToLogger(ZUN_logger* target) {
    // Redirecting a log to itself would make Deliver call back into the same log without end.
    if (target == this) return;
    if (target == nullptr) {
        ReleaseRedirect();
        return;
    }
    InstallOwned(std::make_unique<ZUN_loggerLoggerRedirect>(target));
}

int ZUN_logger::RedirectToFile(const char* path, const char* format) {
    if (path == nullptr) {
        ReleaseRedirect();
        return 0;
    }
    // "at" appends in text mode and creates a missing file; on failure the current redirect stays
    // in place.
    std::FILE* file = OpenFile(path, "at");
    if (file == nullptr) return ZUN_FILE_IO_FAILED;
    InstallOwned(std::make_unique<ZUN_loggerFileRedirect>(file, format, true));
    return 0;
}

void ZUN_logger::RedirectToStream(std::FILE* file, const char* format, bool ownsFile) {
    if (file == nullptr) {
        ReleaseRedirect();
        return;
    }
    InstallOwned(std::make_unique<ZUN_loggerFileRedirect>(file, format, ownsFile));
}

void ZUN_logger::SetRedirect(ZUN_loggerRedirect* redirect) {
    // Passing the installed redirect again changes nothing; otherwise the new one is held unowned,
    // because ReleaseRedirect cleared ownsRedirect_.
    if (redirect == redirect_) return;
    ReleaseRedirect();
    redirect_ = redirect;
}

ZUN_logger* ZUN_errorH() {
    // The lambda runs once, with initialisation guarded by the language, so the notice is logged a
    // single time and the log starts with that entry.
    static ZUN_logger* const log = [] {
        static ZUN_logger instance;
        instance.LogError(ZUN_GENERAL_ERROR, "ZUN_errorH is obsolete, use ZUN_network::Logger instead", nullptr);
        return &instance;
    }();
    return log;
}
