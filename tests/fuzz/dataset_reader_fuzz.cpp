// Fuzz target: the input bytes read as a data file; a data set that reads is
// written (tab-separated, floats with nine digits, so that every float reads
// back exactly) and read back, and the copy must hold the same records: the
// same ids and kinds, the same integers and floats, and the same texts where
// the file format can carry them. The writer puts ids and most state names as
// they are, so the reader's own rules apply to them on the way back: an
// unquoted field loses its leading blanks and becomes missing when empty or
// equal to the missing token, and a text that reads as a number may turn its
// column numeric. Inputs whose ids cannot come back (a tab, a leading double
// quote, two ids equal once trimmed) and text columns with number-like names
// are checked only as far as that allows.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"
#include "tests/fuzz/scratchFile.h"

namespace {

std::string WithoutLeadingBlanks(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// As the reader takes a number: strtod reads one and only blanks follow.
bool ReadsAsNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    while (*end == ' ') ++end;
    return *end == '\0';
}

// What a state name written by the writer reads back as; "" for a missing
// cell. In the last column a final carriage return ends the line instead.
std::string NameReadBack(const std::string& name, const std::string& missingToken, bool lastColumn) {
    if (name.find('"') != std::string::npos || name.find('\t') != std::string::npos) return name;  // quoted
    std::string kept = WithoutLeadingBlanks(name);
    if (lastColumn && !kept.empty() && kept.back() == '\r') kept.pop_back();
    return EqualsIgnoringCase(kept, missingToken) ? "" : kept;
}

[[noreturn]] void Fail(const std::string& what, const std::string& written) {
    std::fprintf(stderr, "data file round trip: %s\nthe file written:\n%s\n", what.c_str(), written.c_str());
    std::abort();
}

std::string Content(const char* path) {
    std::string text;
    if (std::FILE* file = std::fopen(path, "rb")) {
        char buffer[4096];
        for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, count);
        std::fclose(file);
    }
    return text;
}

// The ids come back when no id holds a tab or starts with a double quote once
// trimmed, and no two are equal once trimmed; the id of a single column is
// the whole first line, so it must hold no separator the reader would guess
// and be at most 128 characters long.
bool IdsComeBack(const ZUN_dataset& data) {
    if (data.GetNumberOfVariables() == 1) {
        const std::string id = WithoutLeadingBlanks(data.GetVariableId(0));
        if (id.size() > 128 || id.find_first_of(",; ") != std::string::npos) return false;
    }
    std::set<std::string> seen;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        std::string id = WithoutLeadingBlanks(data.GetVariableId(v));
        if (v + 1 == data.GetNumberOfVariables() && !id.empty() && id.back() == '\r') id.pop_back();
        if (id.find('\t') != std::string::npos || id.empty() || id[0] == '"' || !seen.insert(id).second) return false;
    }
    return true;
}

void CompareColumn(const ZUN_dataset& before, const ZUN_dataset& after, int v, const std::string& written) {
    const std::string where = "column " + std::to_string(v + 1) + " (" + before.GetVariableId(v) + ")";
    const ZUN_datasetReadOptions read;
    const int records = before.GetNumberOfRecords();
    if (!before.IsDiscrete(v)) {
        // Floats that all happen to be whole numbers are written as such and read back as integers.
        if (after.IsDiscrete(v)) {
            if (!after.GetStateNames(v).empty()) Fail(where + " became a text column", written);
            for (int r = 0; r < records; ++r) {
                const float expected = before.IsMissing(v, r) ? static_cast<float>(read.missingInt) : before.GetFloatValue(v, r);
                if (static_cast<float>(after.GetIntValue(v, r)) != expected)
                    Fail(where + " changed in record " + std::to_string(r + 1), written);
            }
            return;
        }
        for (int r = 0; r < records; ++r) {
            const float a = before.GetFloatValue(v, r), b = after.GetFloatValue(v, r);
            const bool missingA = before.IsMissing(v, r), missingB = after.IsMissing(v, r);
            if (missingA != missingB || (!missingA && std::memcmp(&a, &b, sizeof a) != 0))
                Fail(where + " changed in record " + std::to_string(r + 1), written);
        }
        return;
    }
    const std::vector<std::string>& names = before.GetStateNames(v);
    if (names.empty()) {
        if (!after.IsDiscrete(v) || !after.GetStateNames(v).empty()) Fail(where + " is no longer integral", written);
        for (int r = 0; r < records; ++r)
            if (before.GetIntValue(v, r) != after.GetIntValue(v, r))
                Fail(where + " changed in record " + std::to_string(r + 1), written);
        return;
    }
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back(NameReadBack(name, read.missingToken, v + 1 == before.GetNumberOfVariables()));
        if (ReadsAsNumber(expected.back())) return;  // the column may come back numeric
    }
    if (!after.IsDiscrete(v)) Fail(where + " is no longer a text column", written);
    const std::vector<std::string>& namesAfter = after.GetStateNames(v);
    for (int r = 0; r < records; ++r) {
        const int a = before.GetIntValue(v, r), b = after.GetIntValue(v, r);
        const std::string textA = a < 0 || a >= static_cast<int>(names.size()) ? "" : expected[static_cast<size_t>(a)];
        const std::string textB = b < 0 || b >= static_cast<int>(namesAfter.size()) ? "" : namesAfter[static_cast<size_t>(b)];
        if (textA != textB)
            Fail(where + " record " + std::to_string(r + 1) + ": '" + textA + "' came back as '" + textB + "'",
                 written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile input(".txt");
    static ScratchFile output(".txt");
    input.Replace(data, size);
    ZUN_dataset before;
    if (before.ReadFile(input.Path(), nullptr, nullptr) != 0) return 0;
    ZUN_datasetWriteOptions options;
    options.floatFormat = "%.9g";
    if (before.WriteFile(output.Path(), &options, nullptr) != 0) Fail("the write failed", "");
    if (!IdsComeBack(before)) return 0;
    const std::string written = Content(output.Path());
    ZUN_dataset after;
    std::string error;
    if (after.ReadFile(output.Path(), nullptr, &error) != 0) Fail("the read-back failed: " + error, written);
    if (after.GetNumberOfVariables() != before.GetNumberOfVariables() ||
        after.GetNumberOfRecords() != before.GetNumberOfRecords())
        Fail("the copy has another shape", written);
    for (int v = 0; v < before.GetNumberOfVariables(); ++v) {
        std::string id = WithoutLeadingBlanks(before.GetVariableId(v));
        if (v + 1 == before.GetNumberOfVariables() && !id.empty() && id.back() == '\r') id.pop_back();  // a line end
        if (after.GetVariableId(v) != id)
            Fail("the id of column " + std::to_string(v + 1) + " changed", written);
        CompareColumn(before, after, v, written);
    }
    return 0;
}
