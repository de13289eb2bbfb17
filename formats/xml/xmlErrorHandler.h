// Where the XML reader reports problems: errors (code ZUN_FILE_IO_FAILED) and warnings
// about ignored elements and attributes (code ZUN_FILE_READ_ERROR), each with its line and
// column and, when set, the source name, logged to a network's error log.
#pragma once

class ZUN_logger;

// The maker's download page, named in the notices about newer documents.
extern const char* const kXmlDownloadAddress;

class IXmlErrorHandler {
public:
    virtual void Error(const char* message, int line, int column) = 0;
    virtual void WarnUnknownElement(const char* element, const char* parent, int line, int column) = 0;
    virtual void WarnUnknownAttribute(const char* element, const char* attribute, int line, int column) = 0;

protected:
    ~IXmlErrorHandler() = default;
};

class XmlErrorHandler : public IXmlErrorHandler {
public:
    XmlErrorHandler() = default;

    // source (not owned, may be null) names the document in messages; log
    // (not owned, may be null: messages go nowhere) receives them.
    void Init(const char* source, ZUN_logger* log);

    void Error(const char* message, int line, int column) override;
    void WarnUnknownElement(const char* element, const char* parent, int line, int column) override;
    void WarnUnknownAttribute(const char* element, const char* attribute, int line, int column) override;

    // Logs "Warning: " + message + the position, code ZUN_FILE_READ_ERROR; a loader's own
    // warnings about a document it reads on.
    void Warning(const char* message, int line, int column);
    // One summary warning when anything was ignored since Init.
    void ReportIgnored();
    bool HasIgnored() const { return ignored_; }
    ZUN_logger* Log() const { return log_; }

protected:
    ~XmlErrorHandler() = default;

private:
    const char* source_ = nullptr;
    bool ignored_ = false;
    ZUN_logger* log_ = nullptr;
};
