#include "learning/data/datasetReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/identifiers.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"

namespace {

constexpr size_t kStartLength = 128;
constexpr size_t kMinFree = 100;
// The characters a file's separator is guessed among, in order of preference.
constexpr char kSeparatorCandidates[] = {'\t', ',', ';', ' '};

// What a token reads as: no number, a short run of decimal digits (the
// common case, converted directly, which gives the value strtod gives), or
// another number strtod reads.
enum class NumberKind { kNone, kShortInt, kReal };

// strtod, accepted when a number was read and nothing but spaces follows it,
// into real; a short run of digits with an optional sign is also read into
// shortInt (-0 is the integer 0, as its truncation is, and the float -0).
// The reader's cells and the writer's check (through ReadDatasetField) share
// it; inline, so that each cell that StoreCell reads pays no call for it.
inline NumberKind ParseNumber(const char* text, int& shortInt, double& real) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    int digits = 0;
    int value = 0;
    while (p[digits] >= '0' && p[digits] <= '9' && digits < 9) value = value * 10 + (p[digits++] - '0');
    if (digits > 0 && (p[digits] == 0 || p[digits] == ' ')) {
        const char* rest = p + digits;
        while (*rest == ' ') ++rest;
        if (*rest == 0) {
            shortInt = negative ? -value : value;
            real = negative ? -static_cast<double>(value) : static_cast<double>(value);
            return NumberKind::kShortInt;
        }
    }
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text) return NumberKind::kNone;
    while (*end == ' ') ++end;
    if (*end != 0) return NumberKind::kNone;
    real = x;
    return NumberKind::kReal;
}

// Whole, within the 32-bit signed range, not NaN and not infinite.
bool IsInt32(double x) { return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x); }

// Whether x, read from the text, is a number written finitely whose float is
// infinite: one at least as far from 0 as the halfway point past the largest
// float (smaller ones round to it), or one beyond the double range, which
// strtod reads as an infinity. A written infinity ("inf", "-Infinity") is
// none.
bool IsBeyondFloatRange(const char* text, double x) {
    if (!std::isinf(static_cast<float>(x))) return false;
    if (std::isfinite(x)) return true;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') ++p;
    return *p != 'i' && *p != 'I';
}

std::string FormatWith(const char* format, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

}  // namespace

char GuessDatasetSeparator(std::string_view firstLine) {
    for (const char candidate : kSeparatorCandidates)
        if (firstLine.find(candidate) != std::string_view::npos) return candidate;
    return 0;
}

bool IsGuessableDatasetSeparator(char c) {
    return std::find(std::begin(kSeparatorCandidates), std::end(kSeparatorCandidates), c) !=
           std::end(kSeparatorCandidates);
}

ZUN_datasetFieldReading ReadDatasetField(const char* text) {
    int shortInt = 0;
    double x = 0.0;
    switch (ParseNumber(text, shortInt, x)) {
        case NumberKind::kNone:
            return ZUN_datasetFieldReading::kText;
        case NumberKind::kShortInt:
            return ZUN_datasetFieldReading::kNumber;
        case NumberKind::kReal:
            break;
    }
    return IsBeyondFloatRange(text, x) ? ZUN_datasetFieldReading::kBeyondFloatRange
                                       : ZUN_datasetFieldReading::kNumber;
}

ZUN_datasetReader::ZUN_datasetReader(ZUN_dataset& data, std::FILE* file, const ZUN_datasetReadOptions& options,
                                     ZUN_logger* notes)
    : data_(data), file_(file), options_(options), notes_(notes) {}

bool ZUN_datasetReader::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool ZUN_datasetReader::FailInQuotes(const char* message, size_t column) {
    return Fail(std::string(message) + ", line " + std::to_string(lineNumber_) + ", column " +
                std::to_string(column + 1));
}

bool ZUN_datasetReader::ReadLine() {
    ++lineNumber_;
    line_.resize(kStartLength);  // the storage is kept from line to line
    size_t length = 0;
    int c = 0;
    // Byte by byte, so that a NUL byte is seen where it stands: a text file
    // holds none, and a stream of them (a link to /dev/zero) would otherwise
    // be one endless line.
    while ((c = getc_unlocked(file_)) != EOF && c != '\n' && c != '\r') {
        if (c == 0) {
            char message[96];
            std::snprintf(message, sizeof message, "Line %d: NUL character in the data file", lineNumber_);
            return Fail(message);
        }
        if (length + 1 >= line_.size()) line_.resize(line_.size() * 2 + kMinFree);
        line_[length++] = static_cast<char>(c);
    }
    if (c == EOF && length == 0) return false;
    // A lone carriage return ends a line, as in files of old Mac programs;
    // one followed by a line feed ends it with the line feed.
    if (c == '\r') {
        const int next = getc_unlocked(file_);
        if (next != '\n' && next != EOF) ungetc(next, file_);
    }
    // A byte-order mark, which some editors put before the text, is no part
    // of the first column's name or value.
    if (lineNumber_ == 1 && StartsWithByteOrderMark(line_.data(), length)) {
        length -= kByteOrderMarkLength;
        std::memmove(line_.data(), line_.data() + kByteOrderMarkLength, length);
    }
    line_[length] = 0;
    lineLength_ = length;
    return true;
}

bool ZUN_datasetReader::SplitLine() {
    const bool header = tokens_.empty();
    const size_t expected = tokens_.size();
    size_t found = 0;
    const char separator = separator_;
    char* p = line_.data();
    for (;;) {
        const char* text = nullptr;
        bool quoted = false;
        bool more = false;
        if (*p == '"') {
            // Quoted: the separator is plain text, "" stands for one double quote.
            char* write = p + 1;
            char* read = p + 1;
            text = write;
            for (;;) {
                if (*read == 0) return FailInQuotes("Unexpected endline in the quoted string", found);
                if (*read == '"') {
                    if (read[1] == '"') {
                        *write++ = '"';
                        read += 2;
                        continue;
                    }
                    break;
                }
                *write++ = *read++;
            }
            const char next = read[1];
            if (next != 0 && (separator == 0 || next != separator))
                return FailInQuotes("Unexpected character in the quoted string", found);
            *write = 0;
            quoted = true;
            more = next != 0;
            p = read + 2;
        } else {
            while (*p == ' ') ++p;
            text = p;
            while (*p != 0 && *p != separator) ++p;
            more = *p != 0;
            *p = 0;
            ++p;
        }
        if (header) {
            Token token;
            token.text = text;
            token.quoted = quoted;
            tokens_.push_back(token);
            ++found;
        } else {
            if (found < expected) {
                Token& token = tokens_[found];
                token.text = text;
                token.quoted = quoted;
                token.missing = false;
            }
            ++found;
        }
        if (!more) break;
    }
    if (header) {
        if (tokens_.back().text[0] == 0)
            return Fail(tokens_.size() == 1 ? "The header line is empty" : "Trailing separator found in the header line");
        return true;
    }
    if (found != expected) {
        char message[160];
        std::snprintf(message, sizeof message, "Line %d: expected %d columns of data but found %d", lineNumber_,
                      static_cast<int>(expected), static_cast<int>(found));
        return Fail(message);
    }
    for (Token& token : tokens_)
        if (!token.quoted && EqualsIgnoringAsciiCase(token.text, options_.missingToken)) token.missing = true;
    return true;
}

bool ZUN_datasetReader::ReadHeader() {
    if (!ReadLine()) return error_.empty() ? Fail("Can't read first line of file") : false;
    const size_t length = std::strlen(line_.data());
    separator_ = GuessDatasetSeparator(std::string_view(line_.data(), length));
    if (separator_ == 0 && length > kMaxUnseparatedFirstLine)
        return Fail("First line has more than 128 characters and no separators were found");
    tokens_.clear();
    tokens_.reserve(32);
    if (!SplitLine()) return false;
    if (tokens_.empty()) return Fail("Can't recognize column names/values in the first line");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The names met so far, by hash, so that a header of many columns is
    // checked for repeats in time linear in its length.
    std::unordered_set<std::string_view> names;
    // Stable storage of the names read otherwise than written.
    std::deque<std::string> repaired;
    if (options_.columnNames) names.reserve(tokens_.size());
    for (size_t k = 0; k < tokens_.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        if (options_.columnNames) {
            const std::string_view name = ColumnName(tokens_[k].text, repaired);
            if (name.empty()) return Fail(FormatWith("Column name %d is empty", number));
            if (!names.insert(name).second) return Fail("Duplicated column name: " + std::string(name));
            data_.AppendVariable(std::string(name), true, options_.missingInt, nan);
        } else {
            data_.AppendVariable("", true, options_.missingInt, nan);
        }
    }
    if (!options_.columnNames) {
        // The first line is read again as data; line numbers stay those of the file.
        std::rewind(file_);
        lineNumber_ = 0;
    }
    return true;
}

std::string_view ZUN_datasetReader::ColumnName(const char* text, std::deque<std::string>& repaired) {
    const std::string_view written(text);
    if (IsCarriableUtf8(written.data(), written.data() + written.size())) return written;
    // Repaired as a state name is, so that the id reaches Java and a network
    // learned from the data; two columns that become one name are refused
    // as any two equal names are.
    std::string& name = repaired.emplace_back(written);
    ReplaceNonUtf8Bytes(name);
    Note(RepairedTextNote(std::string(written), "Column name not UTF-8, read as", name));
    return name;
}

void ZUN_datasetReader::Note(const std::string& note) {
    if (notes_ == nullptr) return;
    if (readingRecords_)
        changes_.notes.push_back(note);
    else
        LogNote(note);
}

void ZUN_datasetReader::LogNote(const std::string& note) const {
    notes_->LogError(ZUN_ILLEGAL_IDENTIFIER, note.c_str(), ("Line " + std::to_string(lineNumber_) + ": ").c_str());
}

int ZUN_datasetReader::FindOrAddState(int column, std::string_view text) {
    StateTable& table = states_[static_cast<size_t>(column)];
    const auto found = table.index.find(text);
    if (found != table.index.end()) return found->second;
    if (IsCarriableUtf8(text.data(), text.data() + text.size())) return AddState(column, std::string(text));
    // Each byte that is not UTF-8 becomes '_', as the network readers read
    // ids, so that the name can be written in any format and reach Java. The
    // text as written becomes a key of its own for the state it is read as,
    // so that it is repaired and noted once.
    std::string name(text);
    ReplaceNonUtf8Bytes(name);
    const auto same = table.index.find(name);
    const int index = same != table.index.end() ? same->second : AddState(column, name);
    table.repaired.emplace_back(text);
    table.index.emplace(std::string_view(table.repaired.back()), index);
    changes_.keys.push_back({column, true});
    Note(RepairedTextNote(table.repaired.back(), "State not UTF-8, read as", name));
    return index;
}

int ZUN_datasetReader::AddState(int column, std::string text) {
    StateTable& table = states_[static_cast<size_t>(column)];
    const int index = static_cast<int>(table.texts.size());
    table.texts.push_back(std::move(text));
    table.index.emplace(std::string_view(table.texts.back()), index);
    changes_.keys.push_back({column, false});
    return index;
}

// The integer column's cells are kept in the line's changes, so that a
// refused line can give them back.
void ZUN_datasetReader::MakeColumnFloat(int column, int record, double value) {
    KindChange& change = changes_.kinds.emplace_back(
        KindChange{column, data_.GetVariable(column), std::move(data_.IntColumn(column)), {}});
    const std::vector<int>& ints = change.ints;
    std::vector<float> cells(ints.size());
    for (size_t r = 0; r < ints.size(); ++r)
        cells[r] = ints[r] == options_.missingInt ? options_.missingFloat : static_cast<float>(ints[r]);
    cells[static_cast<size_t>(record)] = static_cast<float>(value);
    data_.ReplaceWithFloatColumn(column, options_.missingFloat, std::move(cells));
}

void ZUN_datasetReader::MakeColumnDiscrete(int column, int record, std::string_view text) {
    const size_t n = static_cast<size_t>(data_.GetNumberOfRecords());
    std::vector<int> cells(n, -1);
    KindChange change{column, data_.GetVariable(column), {}, {}};
    char buffer[64];
    if (data_.IsDiscrete(column)) {
        change.ints = std::move(data_.IntColumn(column));
        for (size_t r = 0; r < static_cast<size_t>(record); ++r) {
            if (change.ints[r] == options_.missingInt) continue;
            std::snprintf(buffer, sizeof buffer, "%d", change.ints[r]);
            cells[r] = FindOrAddState(column, buffer);
        }
    } else {
        change.floats = std::move(data_.FloatColumn(column));
        for (size_t r = 0; r < static_cast<size_t>(record); ++r) {
            if (ZUN_dataset::IsMissingFloatValue(change.floats[r], options_.missingFloat)) continue;
            std::snprintf(buffer, sizeof buffer, "%.16g", static_cast<double>(change.floats[r]));
            cells[r] = FindOrAddState(column, buffer);
        }
    }
    cells[static_cast<size_t>(record)] = FindOrAddState(column, text);
    changes_.kinds.push_back(std::move(change));
    data_.ReplaceWithIntColumn(column, -1, std::move(cells));
}

void ZUN_datasetReader::SortStates(int column) {
    StateTable& table = states_[static_cast<size_t>(column)];
    const size_t n = table.texts.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // std::string compares as unsigned bytes, a prefix first.
    std::sort(order.begin(), order.end(), [&table](int a, int b) {
        return table.texts[static_cast<size_t>(a)] < table.texts[static_cast<size_t>(b)];
    });
    std::vector<int> rank(n);
    std::vector<std::string> names(n);
    for (size_t k = 0; k < n; ++k) {
        rank[static_cast<size_t>(order[k])] = static_cast<int>(k);
        names[k] = std::move(table.texts[static_cast<size_t>(order[k])]);
    }
    for (int& cell : data_.IntColumn(column))
        if (cell >= 0) cell = rank[static_cast<size_t>(cell)];
    table.index.clear();
    table.texts.clear();
    table.repaired.clear();
    // The names are distinct, none is empty (an empty token is a missing
    // cell) and none holds a line break (one ends the line): they are what
    // SetStateNames takes, without its check.
    data_.AssignStateNames(column, std::move(names));
}

void ZUN_datasetReader::NameTextColumns() {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].IsText()) SortStates(static_cast<int>(i));
}

bool ZUN_datasetReader::StoreCell(int column, int record, const Token& token) {
    if (states_[static_cast<size_t>(column)].IsText()) {
        data_.SetIntValue(column, record, FindOrAddState(column, token.text));
        return true;
    }
    int shortInt = 0;
    double x = 0.0;
    switch (ParseNumber(token.text, shortInt, x)) {
        case NumberKind::kNone:
            MakeColumnDiscrete(column, record, token.text);
            return true;
        case NumberKind::kShortInt:
            if (data_.IsDiscrete(column))
                data_.SetIntValue(column, record, shortInt);
            else
                data_.SetFloatValue(column, record, static_cast<float>(x));
            return true;
        case NumberKind::kReal:
            break;
    }
    if (IsBeyondFloatRange(token.text, x))
        return Fail("Line " + std::to_string(lineNumber_) + ": number '" + token.text + "' in column " +
                    std::to_string(column + 1) + " is outside the float range");
    if (!data_.IsDiscrete(column))
        data_.SetFloatValue(column, record, static_cast<float>(x));
    else if (IsInt32(x))
        data_.SetIntValue(column, record, static_cast<int>(x));
    else
        MakeColumnFloat(column, record, x);
    return true;
}

void ZUN_datasetReader::KeepLine() {
    for (const std::string& note : changes_.notes) LogNote(note);
    changes_.keys.clear();
    changes_.kinds.clear();
    changes_.notes.clear();
}

void ZUN_datasetReader::TakeBackLine() {
    // In the reverse of the order the line made them: the keys a kind change
    // added come after it, and a restored column still holds the record.
    for (auto key = changes_.keys.rbegin(); key != changes_.keys.rend(); ++key) {
        StateTable& table = states_[static_cast<size_t>(key->column)];
        std::deque<std::string>& texts = key->repaired ? table.repaired : table.texts;
        table.index.erase(std::string_view(texts.back()));
        texts.pop_back();
    }
    for (auto change = changes_.kinds.rbegin(); change != changes_.kinds.rend(); ++change)
        data_.RestoreColumn(change->column, std::move(change->variable), std::move(change->ints),
                            std::move(change->floats));
    data_.SetNumberOfRecords(data_.GetNumberOfRecords() - 1);
    changes_ = LineChanges();
}

bool ZUN_datasetReader::ReadRecords() {
    const int columns = data_.GetNumberOfVariables();
    readingRecords_ = true;
    while (ReadLine()) {
        if (!SplitLine()) return false;
        data_.AddEmptyRecord();
        const int record = data_.GetNumberOfRecords() - 1;
        for (int i = 0; i < columns; ++i) {
            const Token& token = tokens_[static_cast<size_t>(i)];
            if (token.missing || token.text[0] == 0) continue;
            if (!StoreCell(i, record, token)) {
                TakeBackLine();
                return false;
            }
        }
        if (!changes_.Empty()) KeepLine();
    }
    return error_.empty();  // false for a line refused by ReadLine
}

bool ZUN_datasetReader::Read() {
    if (!ReadHeader()) return false;
    states_.assign(static_cast<size_t>(data_.GetNumberOfVariables()), StateTable());
    const bool complete = ReadRecords();
    // Also after a refused line, so that the records before it stay and read
    // as they would from the file cut before that line.
    NameTextColumns();
    return complete;
}

int ZUN_dataset::ReadFile(const std::string& path, const ZUN_datasetReadOptions* options, std::string* errorText,
                          ZUN_logger* notes) {
    // A folder is refused as a file that cannot be opened, before the data set is cleared.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileToRead(path.c_str(), "rt"), &std::fclose);
    if (!file) {
        if (errorText != nullptr) *errorText = "Can't open data file: " + path;
        return ZUN_FILE_IO_FAILED;
    }
    const ZUN_datasetReadOptions defaults;
    Clear();
    ZUN_datasetReader reader(*this, file.get(), options != nullptr ? *options : defaults, notes);
    if (reader.Read()) return ZUN_OK;
    if (errorText != nullptr) *errorText = reader.GetError();
    return ZUN_FILE_IO_FAILED;
}
