#include <cstdio>
#include <string>
#include <vector>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/textRoutines.h"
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

private:
    std::FILE* file_;
    bool failed_ = false;
};

// The value printed with a printf format that takes one double, however long.
void AppendFormatted(std::string& line, const char* format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buffer) {
        line.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::vector<char> longer(static_cast<size_t>(n) + 1);
    std::snprintf(longer.data(), longer.size(), format, value);
    line.append(longer.data(), static_cast<size_t>(n));
}

std::string SeparatorName(char c) {
    if (c == '\t') return "a tab";
    if (c == ' ') return "a space";
    return std::string("'") + c + "'";
}

// "Column 2 ('x')", or "Column 2" for an empty id.
std::string ColumnLabel(const ZUN_dataset& data, int variable) {
    const std::string& id = data.GetVariableId(variable);
    return "Column " + std::to_string(variable + 1) + (id.empty() ? "" : " ('" + ShownWithEscapes(id) + "')");
}

// How the fields of a file are written so that the reader gives them back.
struct FieldRules {
    char separator;        // written between the fields of a line
    char split;            // the character the reader will split lines at (0: none)
    const std::string* missing;  // the missing token

    // Between double quotes (each one doubled) goes a name that starts with
    // a space (which the reader drops), holds a double quote, the separator
    // or the character the reader splits at, or, in a cell, equals the
    // missing token without regard to case.
    bool NeedsQuotes(const std::string& name, bool cell) const {
        if (!name.empty() && name[0] == ' ') return true;
        if (name.find('"') != std::string::npos || name.find(separator) != std::string::npos) return true;
        if (split != 0 && name.find(split) != std::string::npos) return true;
        return cell && EqualsIgnoringAsciiCase(name.c_str(), *missing);
    }
    void Append(std::string& line, const std::string& name, bool cell) const {
        if (!NeedsQuotes(name, cell)) {
            line += name;
            return;
        }
        line += '"';
        for (const char c : name) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
};

// Appends the text of a cell: the missing token, a continuous value in the
// float format, a state name (quoted by the rules, when given, as the reader
// needs), or the integer of a cell without a state name.
void AppendCell(std::string& line, const ZUN_dataset& data, int v, int r, const ZUN_datasetWriteOptions& options,
                const FieldRules* rules) {
    const ZUN_datasetVariable& info = data.GetVariable(v);
    if (!info.discrete) {
        const float value = data.GetFloatValue(v, r);
        if (ZUN_dataset::IsMissingFloatValue(value, info.missingFloat))
            line += options.missingToken;
        else
            AppendFormatted(line, options.floatFormat.c_str(), static_cast<double>(value));
        return;
    }
    const int value = data.GetIntValue(v, r);
    if (value == info.missingInt) {
        line += options.missingToken;
    } else if (value < 0 || value >= static_cast<int>(info.stateNames.size())) {
        line += std::to_string(value);
    } else {
        const std::string& name = info.stateNames[static_cast<size_t>(value)];
        if (rules != nullptr) rules->Append(line, name, true);
        else line += name;
    }
}

// Why the data set cannot be written so that it reads back, or "" when it
// can; split is then the character the reader will split the file's lines at.
class WriteCheck {
public:
    WriteCheck(const ZUN_dataset& data, const ZUN_datasetWriteOptions& options) : data_(data), options_(options) {}

    std::string Refusal(char& split) const {
        std::string refusal = IdRefusal();
        if (refusal.empty()) refusal = StateRefusal();
        if (refusal.empty()) refusal = FirstLineRefusal(split);
        return refusal;
    }

private:
    // Ids go into the first line when it is written: none may be empty or
    // hold a line break.
    std::string IdRefusal() const {
        if (!options_.writeIds) return "";
        for (int v = 0; v < data_.GetNumberOfVariables(); ++v) {
            const std::string& id = data_.GetVariableId(v);
            if (id.empty())
                return "Column " + std::to_string(v + 1) +
                       " has an empty id, which a line of column names cannot hold: give it an id, or write the "
                       "file without ids";
            if (HoldsLineBreak(id))
                return "Column " + std::to_string(v + 1) + ": the id '" + ShownWithEscapes(id) +
                       "' holds a line break, which would end the line of column names";
        }
        return "";
    }

    // A state name that a visible cell holds is written in its record's
    // line: an empty one would read back as a missing cell, one holding a
    // line break would end the line, one not UTF-8 would read back repaired.
    // Until the first cell of a column that is no number, the reader takes
    // the column's cells for numbers, and refuses one outside the float range.
    std::string StateRefusal() const {
        for (int v = 0; v < data_.GetNumberOfVariables(); ++v) {
            if (!data_.IsDiscrete(v)) continue;
            const std::vector<std::string>& names = data_.GetStateNames(v);
            bool anyBad = false;
            for (const std::string& name : names)
                anyBad = anyBad || name.empty() || HoldsLineBreak(name) || !IsCarriableName(name) ||
                         ReadDatasetField(name.c_str()) == ZUN_datasetFieldReading::kBeyondFloatRange;
            if (!anyBad) continue;
            const int missing = data_.GetMissingInt(v);
            bool text = false;  // whether the reader has met the column's first cell that is no number
            for (int r = 0; r < data_.GetNumberOfVisibleRecords(); ++r) {
                const int value = data_.GetIntValue(v, r);
                if (value == missing || value < 0 || value >= static_cast<int>(names.size())) continue;
                const std::string& name = names[static_cast<size_t>(value)];
                const auto state = [&] { return ColumnLabel(data_, v) + ": state " + std::to_string(value); };
                if (name.empty()) return state() + " has an empty name, which would read back as a missing cell";
                if (HoldsLineBreak(name))
                    return state() + " '" + ShownWithEscapes(name) +
                           "' holds a line break, which would end its record's line";
                if (!IsCarriableName(name)) {
                    std::string read = name;
                    ReplaceNonUtf8Bytes(read);
                    return state() + " '" + name + "' is not UTF-8 (or holds U+FFFE or U+FFFF), which would read " +
                           "back as '" + read + "'";
                }
                if (text) continue;
                const ZUN_datasetFieldReading reading = ReadDatasetField(name.c_str());
                if (reading == ZUN_datasetFieldReading::kBeyondFloatRange)
                    return state() + " '" + name +
                           "' would read back as a number outside the float range, which the reader refuses";
                text = reading == ZUN_datasetFieldReading::kText;
            }
        }
        return "";
    }

    static bool IsCarriableName(const std::string& name) {
        return IsCarriableUtf8(name.data(), name.data() + name.size());
    }

    // The reader takes the first of tab, ',', ';' and ' ' found anywhere in
    // the first line, quoted or not, as the separator of the whole file.
    std::string FirstLineRefusal(char& split) const {
        const int variables = data_.GetNumberOfVariables();
        split = options_.separator;
        std::vector<std::string> fields;
        // An id names its column itself; a cell is named with its column's id.
        const auto label = [this](int v) {
            if (options_.writeIds) return "Column " + std::to_string(v + 1) + ": the id";
            return ColumnLabel(data_, v) + ": the first record's cell";
        };
        if (options_.writeIds)
            for (int v = 0; v < variables; ++v) fields.push_back(data_.GetVariableId(v));
        else if (data_.GetNumberOfVisibleRecords() > 0)
            for (int v = 0; v < variables; ++v) fields.push_back(CellText(v, 0));
        if (fields.empty()) return "";  // no line is written
        if (variables == 1) {
            // No separator is written: the reader splits at the character it
            // finds, and the one field holding it is quoted.
            split = GuessDatasetSeparator(fields[0]);
            if (split != 0) return "";
            std::string line;
            FieldRules{options_.separator, 0, &options_.missingToken}.Append(line, fields[0], !options_.writeIds);
            if (line.size() <= kMaxUnseparatedFirstLine) return "";
            return label(0) + " is written as a first line of " + std::to_string(line.size()) +
                   " characters without a tab, ',', ';' or space, which the reader refuses beyond " +
                   std::to_string(kMaxUnseparatedFirstLine);
        }
        if (!IsGuessableDatasetSeparator(options_.separator))
            return "Separator " + SeparatorName(options_.separator) +
                   " is none the reader finds (a tab, ',', ';' or a space), so a file of several columns would " +
                   "not read back";
        // The first line's characters but its quotes, which are no candidates.
        std::string line;
        for (const std::string& field : fields) (line += field) += options_.separator;
        const char guess = GuessDatasetSeparator(line);
        if (guess == options_.separator) return "";
        size_t k = 0;
        while (fields[k].find(guess) == std::string::npos) ++k;
        return label(static_cast<int>(k)) + " '" + ShownWithEscapes(fields[k]) + "' holds " + SeparatorName(guess) +
               ", which the reader would take in the first line for the separator instead of " +
               SeparatorName(options_.separator);
    }

    // The text of a cell before any quoting.
    std::string CellText(int v, int r) const {
        std::string text;
        AppendCell(text, data_, v, r, options_, nullptr);
        return text;
    }

    const ZUN_dataset& data_;
    const ZUN_datasetWriteOptions& options_;
};

}  // namespace

int ZUN_dataset::Write(std::FILE* file, const ZUN_datasetWriteOptions& options, std::string* errorText) const {
    char split = 0;
    const std::string refusal = WriteCheck(*this, options).Refusal(split);
    if (!refusal.empty()) {
        if (errorText != nullptr) *errorText = refusal;
        return ZUN_OUT_OF_RANGE;
    }
    const FieldRules rules{options.separator, split, &options.missingToken};
    CheckedOutput out(file);
    const int variables = GetNumberOfVariables();
    const char separator = options.separator;
    std::string line;  // one line's text, its storage kept from line to line
    if (options.writeIds && variables > 0) {
        for (int v = 0; v < variables; ++v) {
            rules.Append(line, GetVariableId(v), false);
            line += v + 1 < variables ? separator : '\n';
        }
        out.Put(line.c_str());
    }
    const int records = GetNumberOfVisibleRecords();
    for (int r = 0; r < records && !out.Failed(); ++r) {
        line.clear();
        for (int v = 0; v < variables; ++v) {
            AppendCell(line, *this, v, r, options, &rules);
            line += v + 1 < variables ? separator : '\n';
        }
        out.Put(line.c_str());
    }
    if (out.Failed() && errorText != nullptr) *errorText = "Can't write the data";
    return out.Failed() ? ZUN_FILE_IO_FAILED : ZUN_OK;
}

// The data go to a new file that replaces the old one only once every byte is
// written, flushed and closed, as the network writers do: a write that fails
// (a full disk, a file-size limit) or is refused leaves the old file as it was.
int ZUN_dataset::WriteFile(const std::string& path, const ZUN_datasetWriteOptions* options,
                           std::string* errorText) const {
    ZUN_fileReplacement replacement;
    std::FILE* const file = replacement.Create(path.c_str());
    if (file == nullptr) {
        if (errorText != nullptr) *errorText = "Can't open data file: " + path;
        return ZUN_FILE_IO_FAILED;
    }
    const ZUN_datasetWriteOptions defaults;
    std::string refusal;
    int status = Write(file, options != nullptr ? *options : defaults, &refusal);
    if (status == ZUN_OK) {
        status = replacement.Commit(file);
    } else {
        std::fclose(file);
        replacement.Discard();
    }
    if (status == ZUN_OUT_OF_RANGE) {
        if (errorText != nullptr) *errorText = refusal;
    } else if (status != ZUN_OK && errorText != nullptr) {
        *errorText = "Can't write data file: " + path;
    }
    return status;
}
