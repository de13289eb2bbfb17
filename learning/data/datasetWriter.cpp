#include <cstring>
#include <memory>
#include <string>

#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"

namespace {

// A state name as a field: between double quotes, each one doubled, when it
// holds a double quote; between double quotes when it holds the separator;
// else as it is.
void WriteStateName(std::FILE* file, const std::string& name, char separator) {
    if (name.find('"') != std::string::npos) {
        std::string doubled;
        doubled.reserve(name.size() + 8);
        for (const char c : name) {
            if (c == '"') doubled += '"';
            doubled += c;
        }
        std::fprintf(file, "\"%s\"", doubled.c_str());
    } else if (separator != 0 && name.find(separator) != std::string::npos) {
        std::fprintf(file, "\"%s\"", name.c_str());
    } else {
        std::fputs(name.c_str(), file);
    }
}

}  // namespace

int ZUN_dataset::Write(std::FILE* file, const ZUN_datasetWriteOptions& options) const {
    const int variables = GetNumberOfVariables();
    const char separator = options.separator;
    if (options.writeIds && variables > 0)
        for (int v = 0; v < variables; ++v)
            std::fprintf(file, "%s%c", GetVariableId(v).c_str(), v + 1 < variables ? separator : '\n');
    const char* missing = options.missingToken.c_str();
    const char* floatFormat = options.floatFormat.c_str();
    const int records = GetNumberOfVisibleRecords();
    for (int r = 0; r < records; ++r) {
        for (int v = 0; v < variables; ++v) {
            const ZUN_datasetVariable& info = GetVariable(v);
            if (!info.discrete) {
                const float value = GetFloatValue(v, r);
                if (IsMissingFloatValue(value, info.missingFloat))
                    std::fputs(missing, file);
                else
                    std::fprintf(file, floatFormat, static_cast<double>(value));
            } else {
                const int value = GetIntValue(v, r);
                if (value == info.missingInt)
                    std::fputs(missing, file);
                else if (value < 0 || value >= static_cast<int>(info.stateNames.size()))
                    std::fprintf(file, "%d", value);
                else
                    WriteStateName(file, info.stateNames[static_cast<size_t>(value)], separator);
            }
            std::fputc(v + 1 < variables ? separator : '\n', file);
        }
    }
    return ZUN_OK;
}

int ZUN_dataset::WriteFile(const std::string& path, const ZUN_datasetWriteOptions* options,
                           std::string* errorText) const {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path.c_str(), "wt"), &std::fclose);
    if (!file) {
        if (errorText != nullptr) *errorText = "Can't open data file: " + path;
        return ZUN_FILE_IO_FAILED;
    }
    const ZUN_datasetWriteOptions defaults;
    return Write(file.get(), options != nullptr ? *options : defaults);
}
