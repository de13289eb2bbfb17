/*
 * Turns each reader problem into one line of text for the logger: errors go under
 * ZUN_FILE_IO_FAILED and warnings under ZUN_FILE_READ_ERROR. Init comes first; it sets the source
 * name and the logger and clears the ignored flag. The two unknown-item warnings then set that
 * flag, so ReportIgnored can close a parse with a single summary notice.
 */
#include "formats/xml/xmlErrorHandler.h"

#include <string>

#include "core/logger.h"
#include "core/status.h"

const char* const kXmlDownloadAddress = "https://www.velom.org/download";

namespace {

// Appends " at line, column" and then, only when a source is set, " while loading" and its name;
// e.g. 12, 5 and "net.xml" give " at 12, 5 while loading net.xml".
void AppendPosition(std::string& out, int line, int column, const char* source) {
    out += " at ";
    out += std::to_string(line);
    out += ", ";
    out += std::to_string(column);
    if (source != nullptr) {
        out += " while loading ";
        out += source;
    }
}

}  // namespace

void XmlErrorHandler::Init(const char* source, ZUN_logger* log) {
    source_ = source;
    log_ = log;
    ignored_ = false;
}

void XmlErrorHandler::Error(const char* message, int line, int column) {
    if (log_ == nullptr) return;
    std::string text = "Error";
    AppendPosition(text, line, column, source_);
    text += ": ";
    text += message;
    log_->LogError(ZUN_FILE_IO_FAILED, text.c_str(), nullptr);
}

void XmlErrorHandler::WarnUnknownElement(const char* element, const char*, int line, int column) {
    // Set before the logger check, so HasIgnored reports it even when messages go nowhere.
    ignored_ = true;
    if (log_ == nullptr) return;
    std::string text = "Warning: Ignored unknown element '";
    text += element;
    text += "'";
    AppendPosition(text, line, column, source_);
    log_->LogError(ZUN_FILE_READ_ERROR, text.c_str(), nullptr);
}

void XmlErrorHandler::WarnUnknownAttribute(const char* element, const char* attribute, int line, int column) {
    ignored_ = true;
    if (log_ == nullptr) return;
    std::string text = "Warning: Ignored unknown attribute '";
    text += attribute;
    text += "' in '";
    text += element;
    text += "'";
    AppendPosition(text, line, column, source_);
    log_->LogError(ZUN_FILE_READ_ERROR, text.c_str(), nullptr);
}

void XmlErrorHandler::Warning(const char* message, int line, int column) {
    if (log_ == nullptr) return;
    std::string text = "Warning: ";
    text += message;
    AppendPosition(text, line, column, source_);
    log_->LogError(ZUN_FILE_READ_ERROR, text.c_str(), nullptr);
}

void XmlErrorHandler::ReportIgnored() {
    // Nothing is logged unless an unknown element or attribute was seen since the last Init.
    if (!ignored_ || log_ == nullptr) return;
    std::string text =
        "XML contains unknown elements and/or attributes. Please download most recent version of VELOM/Narvo from:\n";
    text += kXmlDownloadAddress;
    log_->LogError(ZUN_FILE_READ_ERROR, text.c_str(), nullptr);
}
