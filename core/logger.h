// The error log: a list of (status code, message) entries, or, when a redirect
// is installed, a pass-through that hands every entry to that redirect (another
// log, a file or a standard stream) and keeps nothing itself.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "core/arrays.h"
#include "core/stringArrays.h"

class ZUN_logger;

// Receives the entries of a redirected log.
class ZUN_loggerRedirect {
public:
    virtual ~ZUN_loggerRedirect() = default;
    virtual void Log(int code, const char* text) = 0;
    // A new redirect of the same kind and state, owned by the caller.
    virtual ZUN_loggerRedirect* Clone() const = 0;

protected:
    ZUN_loggerRedirect() = default;
    ZUN_loggerRedirect(const ZUN_loggerRedirect&) = default;
    ZUN_loggerRedirect& operator=(const ZUN_loggerRedirect&) = default;
};

// Passes every entry on to another log (not owned), which applies its own
// redirect in turn.
class ZUN_loggerLoggerRedirect : public ZUN_loggerRedirect {
public:
    explicit ZUN_loggerLoggerRedirect(ZUN_logger* target) : target_(target) {}
    void Log(int code, const char* text) override;
    ZUN_loggerRedirect* Clone() const override;

private:
    ZUN_logger* target_;
};

// Writes one line per entry with fprintf (stream, format, code, text) and
// flushes the stream, so each entry is in the file once it is logged. The
// format defaults to "%d: %s\n" and is copied. An owned stream is closed when
// the last redirect sharing it (clones included) is destroyed; a borrowed one
// is never closed here.
class ZUN_loggerFileRedirect : public ZUN_loggerRedirect {
public:
    ZUN_loggerFileRedirect(std::FILE* file, const char* format, bool ownsFile);
    void Log(int code, const char* text) override;
    ZUN_loggerRedirect* Clone() const override;

private:
    std::shared_ptr<std::FILE> file_;
    std::string format_;
};

class ZUN_logger {
public:
    // Longest message kept, in bytes; longer prefixed or formatted texts are cut.
    static constexpr int kMaxMessageLength = 2047;

    ZUN_logger() = default;
    // Entries are copied; an owned redirect is cloned, a borrowed one shared.
    ZUN_logger(const ZUN_logger& other);
    ZUN_logger& operator=(const ZUN_logger& other);
    ~ZUN_logger();

    // Logs (code, prefix + text), a null text taking the fixed text of the
    // code; code 0 logs nothing. Returns the code.
    int LogError(int code, const char* text, const char* prefix);
    // Logs the printf-formatted text; code 0 logs nothing. Returns the code.
    int LogFormat(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int LogFormatV(int code, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));

    int GetNumberOfErrors() const { return codes_.GetSize(); }
    // Code of the newest stored entry, 0 when none.
    int GetLastErrorCode() const;
    // Text of the newest stored entry, "NO ERRORS SO FAR" when none.
    const char* GetLastErrorMessage() const;
    // Code of entry i, 0 when out of range.
    int GetErrorCode(int i) const;
    // Text of entry i, an empty text when out of range.
    const char* GetErrorMessage(int i) const;
    // Removes every stored entry.
    void Flush();

    // Hands later entries to target (not owned). Nothing when target is this
    // log; a null target returns the log to storing.
    void RedirectToLogger(ZUN_logger* target);
    // Appends later entries to the file at path, one line each by format (null
    // = "%d: %s\n"). ZUN_FILE_IO_FAILED when the file cannot be opened, nothing changed then.
    // A null path returns the log to storing. 0 otherwise.
    int RedirectToFile(const char* path, const char* format);
    // Writes later entries to an open stream; the stream is closed with the
    // redirect when ownsFile is set. A null stream returns the log to storing.
    void RedirectToStream(std::FILE* file, const char* format, bool ownsFile);
    // Installs a redirect the caller keeps owning; null returns to storing.
    void SetRedirect(ZUN_loggerRedirect* redirect);

private:
    void InstallOwned(std::unique_ptr<ZUN_loggerRedirect> redirect);
    void ReleaseRedirect();
    // Hands a finished entry to the redirect, or stores it.
    void Deliver(int code, const char* message);

    ZUN_intArray codes_;
    ZUN_stringArray messages_;
    ZUN_loggerRedirect* redirect_ = nullptr;
    bool ownsRedirect_ = false;
};

// The process-wide log of old callers, made on first use (which logs ZUN_GENERAL_ERROR
// "ZUN_errorH is obsolete, use ZUN_network::Logger instead") and destroyed at
// exit. New code logs to its network's log instead.
ZUN_logger* ZUN_errorH();
