// Helpers of the data set suites: temporary files, a readable description of
// a data set, and the cell summary that tests/support/dataset_summary.py
// computes independently.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "learning/data/dataset.h"

namespace dataset_test {

// A file in the test temporary folder, unique to this process, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& name)
        : path_(testing::TempDir() + "velom_" + std::to_string(getpid()) + "_" + name) {}
    TempFile(const std::string& name, const std::string& content) : TempFile(name) { Write(content); }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Write(const std::string& content) const {
        std::ofstream out(path_, std::ios::binary);
        out << content;
    }
    std::string Read() const;

private:
    std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string TempFile::Read() const { return ReadWholeFile(path_); }

// "id:kind" per column (i integer, f continuous, t with state names, the
// names in brackets), then each visible record: ? for a missing cell, the
// state name, the integer, or the float printed with %g.
inline std::string Describe(const ZUN_dataset& data) {
    std::string out;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        if (v > 0) out += ' ';
        out += data.GetVariableId(v) + ':';
        if (!data.IsDiscrete(v)) {
            out += 'f';
        } else if (data.GetStateNames(v).empty()) {
            out += 'i';
        } else {
            out += "t[";
            for (size_t k = 0; k < data.GetStateNames(v).size(); ++k)
                out += (k > 0 ? "|" : "") + data.GetStateNames(v)[k];
            out += ']';
        }
    }
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        out += " /";
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
            out += ' ';
            if (data.IsMissing(v, r)) {
                out += '?';
            } else if (!data.IsDiscrete(v)) {
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(data.GetFloatValue(v, r)));
                out += buffer;
            } else {
                const int value = data.GetIntValue(v, r);
                const auto& names = data.GetStateNames(v);
                out += value >= 0 && value < static_cast<int>(names.size()) ? names[static_cast<size_t>(value)]
                                                                           : std::to_string(value);
            }
        }
    }
    return out;
}

// The summary block of dataset_summary.py for a data set read with status 0.
inline std::string Summary(const ZUN_dataset& data) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](const char* text) {
        for (const char* p = text; *p != 0; ++p) {
            hash ^= static_cast<unsigned char>(*p);
            hash *= 0x100000001B3ull;
        }
    };
    int missing = 0;
    const int variables = data.GetNumberOfVariables();
    std::string kinds;
    std::string ids;
    std::string states;
    for (int v = 0; v < variables; ++v) {
        const bool text = data.IsDiscrete(v) && !data.GetStateNames(v).empty();
        kinds += !data.IsDiscrete(v) ? 'f' : text ? 't' : 'i';
        ids += (v > 0 ? "\x1f" : "") + data.GetVariableId(v);
        if (!text) continue;
        states += "states\t" + std::to_string(v) + "\t";
        for (size_t k = 0; k < data.GetStateNames(v).size(); ++k)
            states += (k > 0 ? "\x1f" : "") + data.GetStateNames(v)[k];
        states += "\n";
    }
    char buffer[48];
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        for (int v = 0; v < variables; ++v) {
            if (data.IsMissing(v, r)) {
                ++missing;
                mix("?");
            } else if (data.IsDiscrete(v)) {
                std::snprintf(buffer, sizeof buffer, "%d", data.GetIntValue(v, r));
                mix(buffer);
            } else {
                std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(data.GetFloatValue(v, r)));
                mix(buffer);
            }
            mix("\x1f");
        }
        mix("\n");
    }
    char hashText[24];
    std::snprintf(hashText, sizeof hashText, "%016llx", static_cast<unsigned long long>(hash));
    return "status\t0\nrecords\t" + std::to_string(data.GetNumberOfVisibleRecords()) + "\ncolumns\t" +
           std::to_string(variables) + "\nkinds\t" + kinds + "\nids\t" + ids + "\n" + states + "missing\t" +
           std::to_string(missing) + "\nhash\t" + hashText + "\n";
}

}  // namespace dataset_test
