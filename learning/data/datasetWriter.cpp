#include <cstring>
#include <string>

#include "core/status.h"
#include "formats/text/fileReplacement.h"
#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"

namespace {

// The output of one write: every call is checked, and after the first failure
// nothing more is written.
class CheckedOutput {
public:
    explicit CheckedOutput(std::FILE* file) : file_(file) {}

    bool Failed() const { return failed_; }
    void Put(const char* text) {
        if (!failed_) failed_ = std::fputs(text, file_) == EOF;
    }
    void Put(char c) {
        if (!failed_) failed_ = std::fputc(c, file_) == EOF;
    }
    // The value printed with a printf format that takes one double.
    void PutFormatted(const char* format, double value) {
        if (!failed_) failed_ = std::fprintf(file_, format, value) < 0;
    }
    void PutInt(int value) { Put(std::to_string(value).c_str()); }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// A state name as a field: between double quotes, each one doubled, when it
// holds a double quote; between double quotes when it holds the separator;
// else as it is.
void PutStateName(CheckedOutput& out, const std::string& name, char separator) {
    const bool quotes = name.find('"') != std::string::npos;
    if (!quotes && (separator == 0 || name.find(separator) == std::string::npos)) {
        out.Put(name.c_str());
        return;
    }
    std::string quoted;
    quoted.reserve(name.size() + 8);
    quoted += '"';
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    out.Put(quoted.c_str());
}

}  // namespace

int ZUN_dataset::Write(std::FILE* file, const ZUN_datasetWriteOptions& options) const {
    CheckedOutput out(file);
    const int variables = GetNumberOfVariables();
    const char separator = options.separator;
    if (options.writeIds && variables > 0)
        for (int v = 0; v < variables; ++v) {
            out.Put(GetVariableId(v).c_str());
            out.Put(v + 1 < variables ? separator : '\n');
        }
    const char* missing = options.missingToken.c_str();
    const char* floatFormat = options.floatFormat.c_str();
    const int records = GetNumberOfVisibleRecords();
    for (int r = 0; r < records && !out.Failed(); ++r) {
        for (int v = 0; v < variables; ++v) {
            const ZUN_datasetVariable& info = GetVariable(v);
            if (!info.discrete) {
                const float value = GetFloatValue(v, r);
                if (IsMissingFloatValue(value, info.missingFloat))
                    out.Put(missing);
                else
                    out.PutFormatted(floatFormat, static_cast<double>(value));
            } else {
                const int value = GetIntValue(v, r);
                if (value == info.missingInt)
                    out.Put(missing);
                else if (value < 0 || value >= static_cast<int>(info.stateNames.size()))
                    out.PutInt(value);
                else
                    PutStateName(out, info.stateNames[static_cast<size_t>(value)], separator);
            }
            out.Put(v + 1 < variables ? separator : '\n');
        }
    }
    return out.Failed() ? ZUN_FILE_IO_FAILED : ZUN_OK;
}

// The data go to a new file that replaces the old one only once every byte is
// written, flushed and closed, as the network writers do: a write that fails
// (a full disk, a file-size limit) leaves the old file as it was.
int ZUN_dataset::WriteFile(const std::string& path, const ZUN_datasetWriteOptions* options,
                           std::string* errorText) const {
    ZUN_fileReplacement replacement;
    std::FILE* const file = replacement.Create(path.c_str());
    if (file == nullptr) {
        if (errorText != nullptr) *errorText = "Can't open data file: " + path;
        return ZUN_FILE_IO_FAILED;
    }
    const ZUN_datasetWriteOptions defaults;
    int status = Write(file, options != nullptr ? *options : defaults);
    if (status == ZUN_OK) {
        status = replacement.Commit(file);
    } else {
        std::fclose(file);
        replacement.Discard();
    }
    if (status != ZUN_OK && errorText != nullptr) *errorText = "Can't write data file: " + path;
    return status;
}
