// ZUN_xzunSpeaker: the program's own XML network format, for files named
// "*.xzun" or "*.qzun" and for networks read from and written to text. The
// extension chooses the front-end element: null the default one,
// kNoXmlExtension none, else the caller's (a reader's XmlBinding or a
// writer's IXmlWriterExtension). While it reads, the network neither checks
// node ids for uniqueness nor arcs for cycles: the reader does its own checks.
#pragma once

#include "formats/text/stringSpeaker.h"

class ZUN_xzunSpeaker : public ZUN_stringSpeaker {
public:
    explicit ZUN_xzunSpeaker(ZUN_network& network) : ZUN_stringSpeaker(network) {}
    ~ZUN_xzunSpeaker() override = default;

    // 0, or ZUN_FILE_IO_FAILED with the positioned messages in the network's log.
    int ReadFile(const char* fileName) override;
    // 0, or ZUN_FILE_IO_FAILED (nothing logged) when the file cannot be opened.
    int WriteFile(const char* fileName) override;
    bool AllowsDuplicateIds() const override { return true; }
    bool SkipsCycleCheck() const override { return true; }
    void SetExtension(void* extension) override { extension_ = extension; }
    int ReadString(const char* text) override;
    // Appends the document to out.
    int WriteString(std::string& out) override;

private:
    void* extension_ = nullptr;
};
