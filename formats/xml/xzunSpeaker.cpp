/*
 * Each read and write passes the network, the stored extension and either a file name or text to
 * the shared XML reader or writer, and turns its success flag into ZUN_OK or ZUN_FILE_IO_FAILED.
 */
#include "formats/xml/xzunSpeaker.h"

#include "core/status.h"
#include "formats/xml/xmlNetLoader.h"
#include "formats/xml/xmlNetworkSaver.h"

int ZUN_xzunSpeaker::ReadFile(const char* fileName) {
    return ReadXmlNetwork(fileName, nullptr, Network(), NetworkIdOnRead(), extension_) ? ZUN_OK : ZUN_FILE_IO_FAILED;
}

int ZUN_xzunSpeaker::ReadString(const char* text) {
    // A null text is read as an empty document.
    return ReadXmlNetwork(nullptr, text == nullptr ? "" : text, Network(), NetworkIdOnRead(), extension_)
               ? ZUN_OK
               : ZUN_FILE_IO_FAILED;
}

int ZUN_xzunSpeaker::WriteFile(const char* fileName) {
    return WriteXmlNetwork(fileName, nullptr, Network(), extension_) ? ZUN_OK : ZUN_FILE_IO_FAILED;
}

int ZUN_xzunSpeaker::WriteString(std::string& out) {
    return WriteXmlNetwork(nullptr, &out, Network(), extension_) ? ZUN_OK : ZUN_FILE_IO_FAILED;
}
