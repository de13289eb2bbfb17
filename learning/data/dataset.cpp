/*
 * Stores a table of records column by column. variables_ holds each variable's description (id,
 * discrete flag, missing markers, state names), and columns_ holds its cells at the same index, in
 * ints for a discrete variable and floats otherwise. GetNumberOfRecords reads the count from the
 * first column. The record edits therefore change every column together, and any new cell holds
 * its variable's missing marker. The optional record index index_ is dropped by each call that
 * changes the number of records. Edits report refusals as status codes, and ids and state names
 * are checked so that a written file and the Java side can carry them.
 */
#include "learning/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

// The float marker that a discrete variable is given; such a variable stores no floats.
float NaNFloat() { return std::numeric_limits<float>::quiet_NaN(); }

// An id every file format and the Java side can carry, as node ids must be.
bool IsCarriableId(const std::string& id) { return IsCarriableUtf8(id.data(), id.data() + id.size()); }

// The status of an id that no data file or Java string could carry, else 0.
int IdRefusal(const std::string& id) {
    // The UTF-8 check comes first, so an id with both a bad byte and a line break gets
    // ZUN_ILLEGAL_IDENTIFIER.
    if (!IsCarriableId(id)) return ZUN_ILLEGAL_IDENTIFIER;
    if (HoldsLineBreak(id)) return ZUN_OUT_OF_RANGE;
    return ZUN_OK;
}

}  // namespace

ZUN_dataset::ZUN_dataset() = default;

// Delegates to operator=, which copies only the cells of each variable's own kind.
ZUN_dataset::ZUN_dataset(const ZUN_dataset& other) { *this = other; }

// Takes the listed variables and their whole columns in list order. Entries must lie in
// 0..count-1, since they are not checked here, and a repeated entry copies the variable twice. The
// record index is copied as it is.
ZUN_dataset::ZUN_dataset(const ZUN_dataset& other, const std::vector<int>& variables) {
    variables_.reserve(variables.size());
    columns_.reserve(variables.size());
    for (int v : variables) {
        variables_.push_back(other.variables_[static_cast<size_t>(v)]);
        columns_.push_back(other.columns_[static_cast<size_t>(v)]);
    }
    if (other.index_) index_ = std::make_unique<std::vector<int>>(*other.index_);
}

ZUN_dataset& ZUN_dataset::operator=(const ZUN_dataset& other) {
    // Without this guard, Clear would empty other before it is read.
    if (this == &other) return *this;
    Clear();
    variables_ = other.variables_;
    // columns_ is sized first so that each copied vector lands at its variable's index.
    columns_.resize(variables_.size());
    for (size_t v = 0; v < variables_.size(); ++v) {
        // Only the column of the variable's own kind is copied.
        if (variables_[v].discrete)
            columns_[v].ints = other.columns_[v].ints;
        else
            columns_[v].floats = other.columns_[v].floats;
    }
    // A deep copy of the index; with none in other, it stays null after Clear.
    if (other.index_) index_ = std::make_unique<std::vector<int>>(*other.index_);
    return *this;
}

ZUN_dataset::~ZUN_dataset() = default;

void ZUN_dataset::Clear() {
    columns_.clear();
    variables_.clear();
    index_.reset();
}

// All indices are checked before anything changes, so a bad one leaves this dataset as it was. The
// copies are taken before Clear, so other may be this dataset. Only descriptions carry over: every
// new column is empty, which gives zero records.
int ZUN_dataset::CopyVariables(const ZUN_dataset& other, const std::vector<int>& variables) {
    for (int v : variables)
        if (v < 0 || v >= other.GetNumberOfVariables()) return ZUN_OUT_OF_RANGE;
    std::vector<ZUN_datasetVariable> copies;
    copies.reserve(variables.size());
    for (int v : variables) copies.push_back(other.variables_[static_cast<size_t>(v)]);
    Clear();
    variables_ = std::move(copies);
    columns_.resize(variables_.size());
    return ZUN_OK;
}

int ZUN_dataset::GetNumberOfRecords() const {
    // With no variables there are no records; otherwise the first variable's column of its own
    // kind gives the count.
    if (columns_.empty()) return 0;
    const Column& first = columns_.front();
    return static_cast<int>(variables_.front().discrete ? first.ints.size() : first.floats.size());
}

int ZUN_dataset::FindVariable(const std::string& id) const {
    // An empty id never matches. Otherwise the first variable holding the id wins.
    if (id.empty()) return -1;
    for (size_t v = 0; v < variables_.size(); ++v)
        if (variables_[v].id == id) return static_cast<int>(v);
    return -1;
}

// n cells holding the variable's marker, in the vector of its kind only.
ZUN_dataset::Column ZUN_dataset::MissingColumn(const ZUN_datasetVariable& variable, size_t n) {
    Column column;
    if (variable.discrete)
        column.ints.assign(n, variable.missingInt);
    else
        column.floats.assign(n, variable.missingFloat);
    return column;
}

int ZUN_dataset::AddVariable(const std::string& id, bool discrete, int missingInt, float missingFloat) {
    if (const int refusal = IdRefusal(id); refusal != ZUN_OK) return refusal;
    // The form of the id is checked before the duplicate check, so a malformed id reports its form
    // even when it is also taken.
    if (FindVariable(id) >= 0) return ZUN_DUPLICATED_IDENTIFIER;
    AppendVariable(id, discrete, missingInt, missingFloat);
    return ZUN_OK;
}

void ZUN_dataset::AppendVariable(const std::string& id, bool discrete, int missingInt, float missingFloat) {
    ZUN_datasetVariable variable;
    variable.discrete = discrete;
    variable.id = id;
    variable.missingInt = missingInt;
    variable.missingFloat = missingFloat;
    // The count is read before the push, so the new column gets as many missing cells as the
    // records already held (0 in an empty dataset), keeping all columns one length.
    Column column = MissingColumn(variable, static_cast<size_t>(GetNumberOfRecords()));
    variables_.push_back(std::move(variable));
    columns_.push_back(std::move(column));
}

int ZUN_dataset::AddIntVariable(const std::string& id, int missingInt) {
    return AddVariable(id, true, missingInt, NaNFloat());
}

int ZUN_dataset::AddFloatVariable(const std::string& id, float missingFloat) {
    // A float variable keeps -1 as its unused int marker.
    return AddVariable(id, false, -1, missingFloat);
}

int ZUN_dataset::SetVariableId(int variable, const std::string& id) {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    ZUN_datasetVariable& record = variables_[static_cast<size_t>(variable)];
    // Renaming to the current id succeeds before any check runs.
    if (record.id == id) return ZUN_OK;
    if (const int refusal = IdRefusal(id); refusal != ZUN_OK) return refusal;
    const int holder = FindVariable(id);
    if (holder >= 0 && holder != variable) return ZUN_DUPLICATED_IDENTIFIER;
    record.id = id;
    return ZUN_OK;
}

int ZUN_dataset::RemoveVariable(int variable) {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    // Later variables shift down by one; the record index is kept.
    variables_.erase(variables_.begin() + variable);
    columns_.erase(columns_.begin() + variable);
    return ZUN_OK;
}

std::string ZUN_dataset::StateNamesRefusal(const std::vector<std::string>& names) {
    // A cell stands for its state's name in a written file: an empty name
    // would read back as missing, two equal names as one state, a line break
    // would end the record's line, and bytes that are not UTF-8 would read
    // back as '_' (nor could the name reach Java).
    std::unordered_map<std::string_view, size_t> firstIndex;
    // The keys are views into names, which outlives the map because both live only for this call.
    firstIndex.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // The index text is built only when a refusal needs it.
        const auto index = [i] { return "(index " + std::to_string(i) + ")"; };
        if (name.empty()) return "State name can't be empty " + index();
        if (HoldsLineBreak(name))
            return "State name can't hold a line break: '" + ShownWithEscapes(name) + "' " + index();
        if (!IsCarriableUtf8(name.data(), name.data() + name.size()))
            return "State name can't hold a byte that is not UTF-8, nor U+FFFE or U+FFFF: '" + name + "' " + index();
        // try_emplace keeps the first index. Example: names {"a","b","a"} give "Duplicated state
        // name: a (indices 0 and 2)".
        if (const auto [first, fresh] = firstIndex.try_emplace(name, i); !fresh)
            return "Duplicated state name: " + name + " (indices " + std::to_string(first->second) + " and " +
                   std::to_string(i) + ")";
    }
    // An empty result means accepted; an empty list of names passes.
    return "";
}

int ZUN_dataset::SetStateNames(int variable, const std::vector<std::string>& names, std::string* errorText) {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    ZUN_datasetVariable& record = variables_[static_cast<size_t>(variable)];
    if (!record.discrete) return ZUN_INVALID_VALUE;
    if (std::string refusal = StateNamesRefusal(names); !refusal.empty())
        return RefuseWithReason(errorText, ZUN_OUT_OF_RANGE, std::move(refusal));
    record.stateNames = names;
    return ZUN_OK;
}

// Unlike SetStateNames, this stores the names without the StateNamesRefusal checks.
int ZUN_dataset::AssignStateNames(int variable, std::vector<std::string> names) {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    ZUN_datasetVariable& record = variables_[static_cast<size_t>(variable)];
    if (!record.discrete) return ZUN_INVALID_VALUE;
    record.stateNames = std::move(names);
    return ZUN_OK;
}

void ZUN_dataset::AddEmptyRecord() {
    // The record index is dropped before the number of records changes.
    index_.reset();
    for (size_t v = 0; v < variables_.size(); ++v) {
        if (variables_[v].discrete)
            columns_[v].ints.push_back(variables_[v].missingInt);
        else
            columns_[v].floats.push_back(variables_[v].missingFloat);
    }
}

void ZUN_dataset::SetNumberOfRecords(int n) {
    index_.reset();
    // A negative n counts as 0 and empties every column. Growing fills with each variable's
    // missing marker, and shrinking drops the last records.
    const size_t size = static_cast<size_t>(std::max(n, 0));
    for (size_t v = 0; v < variables_.size(); ++v) {
        if (variables_[v].discrete)
            columns_[v].ints.resize(size, variables_[v].missingInt);
        else
            columns_[v].floats.resize(size, variables_[v].missingFloat);
    }
}

int ZUN_dataset::RemoveRecord(int storedRecord) {
    // The index is dropped even when the removal is then refused.
    index_.reset();
    if (storedRecord < 0 || variables_.empty() || storedRecord >= GetNumberOfRecords()) return ZUN_OUT_OF_RANGE;
    for (size_t v = 0; v < variables_.size(); ++v) {
        if (variables_[v].discrete)
            columns_[v].ints.erase(columns_[v].ints.begin() + storedRecord);
        else
            columns_[v].floats.erase(columns_[v].floats.begin() + storedRecord);
    }
    return ZUN_OK;
}

// The index is stored as given, and its entries are not compared with the record count.
int ZUN_dataset::SetRecordIndex(const std::vector<int>& index) {
    index_ = std::make_unique<std::vector<int>>(index);
    return ZUN_OK;
}

int ZUN_dataset::GetInt(int variable, int record, int& out) const {
    // A float variable gives ZUN_WRONG_CELL_KIND and leaves out untouched.
    if (!IsDiscrete(variable)) return ZUN_WRONG_CELL_KIND;
    out = GetIntValue(variable, record);
    return ZUN_OK;
}

int ZUN_dataset::GetFloat(int variable, int record, float& out) const {
    if (IsDiscrete(variable)) return ZUN_WRONG_CELL_KIND;
    out = GetFloatValue(variable, record);
    return ZUN_OK;
}

// A finite marker matches only itself. A NaN or infinite marker treats every NaN or infinity as
// missing, which == alone could not do for NaN. Example: with marker NaN, +inf is missing; with
// marker -1, NaN is present.
bool ZUN_dataset::IsMissingFloatValue(float value, float marker) {
    if (std::isfinite(marker)) return value == marker;
    return !std::isfinite(value);
}

bool ZUN_dataset::IsMissing(int variable, int record) const {
    const ZUN_datasetVariable& info = GetVariable(variable);
    if (info.discrete) return GetIntValue(variable, record) == info.missingInt;
    return IsMissingFloatValue(GetFloatValue(variable, record), info.missingFloat);
}

void ZUN_dataset::SetMissing(int variable, int record) {
    const ZUN_datasetVariable& info = GetVariable(variable);
    if (info.discrete)
        SetIntValue(variable, record, info.missingInt);
    else
        SetFloatValue(variable, record, info.missingFloat);
}

// Both records are checked against the visible record counts before any cell is read or written.
int ZUN_dataset::CopyCell(const ZUN_dataset& source, int sourceVariable, int sourceRecord, int variable,
                          int record) {
    if (sourceVariable < 0 || sourceVariable >= source.GetNumberOfVariables() || sourceRecord < 0 ||
        sourceRecord >= source.GetNumberOfVisibleRecords() || !IsValidVariable(variable) || record < 0 ||
        record >= GetNumberOfVisibleRecords())
        return ZUN_OUT_OF_RANGE;
    const bool fromDiscrete = source.IsDiscrete(sourceVariable);
    const bool toDiscrete = IsDiscrete(variable);
    // A discrete cell is never copied into a float variable, not even a missing one.
    if (fromDiscrete && !toDiscrete) return ZUN_INVALID_VALUE;
    // The missing check comes before the float-to-discrete refusal, so a missing float cell still
    // marks a discrete target missing, using the target's own marker.
    if (source.IsMissing(sourceVariable, sourceRecord)) {
        SetMissing(variable, record);
        return ZUN_OK;
    }
    // A present continuous value has no state index to become.
    if (!fromDiscrete && toDiscrete) return ZUN_INVALID_VALUE;
    if (toDiscrete)
        SetIntValue(variable, record, source.GetIntValue(sourceVariable, sourceRecord));
    else
        SetFloatValue(variable, record, source.GetFloatValue(sourceVariable, sourceRecord));
    return ZUN_OK;
}

// low and high are written only from present cells, and both stay as they were when none is
// present (ZUN_NO_ITEM). Example: cells 3, missing, 1, 4 give low 1 and high 4.
int ZUN_dataset::GetValueRange(int variable, int& low, int& high) const {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    if (!IsDiscrete(variable)) return ZUN_WRONG_CELL_KIND;
    bool seen = false;
    const int n = GetNumberOfVisibleRecords();
    for (int r = 0; r < n; ++r) {
        if (IsMissing(variable, r)) continue;
        const int value = GetIntValue(variable, r);
        // The first present value sets both bounds, whatever they held before.
        if (!seen || value < low) low = value;
        if (!seen || value > high) high = value;
        seen = true;
    }
    return seen ? ZUN_OK : ZUN_NO_ITEM;
}

int ZUN_dataset::GetValueRange(int variable, float& low, float& high) const {
    if (!IsValidVariable(variable)) return ZUN_OUT_OF_RANGE;
    if (IsDiscrete(variable)) return ZUN_WRONG_CELL_KIND;
    bool seen = false;
    const int n = GetNumberOfVisibleRecords();
    for (int r = 0; r < n; ++r) {
        // Missing cells follow IsMissingFloatValue, so with a NaN or infinite marker every NaN and
        // infinity is skipped.
        if (IsMissing(variable, r)) continue;
        const float value = GetFloatValue(variable, r);
        if (!seen || value < low) low = value;
        if (!seen || value > high) high = value;
        seen = true;
    }
    return seen ? ZUN_OK : ZUN_NO_ITEM;
}

// The variable becomes continuous with the given cells, and its int cells are replaced by an empty
// vector. The length of cells is not compared with the record count.
void ZUN_dataset::ReplaceWithFloatColumn(int variable, float missingFloat, std::vector<float> cells) {
    ZUN_datasetVariable& record = variables_[static_cast<size_t>(variable)];
    record.discrete = false;
    record.missingFloat = missingFloat;
    Column& column = columns_[static_cast<size_t>(variable)];
    column.ints = std::vector<int>();
    column.floats = std::move(cells);
}

// The discrete counterpart of ReplaceWithFloatColumn; the float cells are replaced by an empty
// vector.
void ZUN_dataset::ReplaceWithIntColumn(int variable, int missingInt, std::vector<int> cells) {
    ZUN_datasetVariable& record = variables_[static_cast<size_t>(variable)];
    record.discrete = true;
    record.missingInt = missingInt;
    Column& column = columns_[static_cast<size_t>(variable)];
    column.floats = std::vector<float>();
    column.ints = std::move(cells);
}

// Puts back a description and its cells, keeping only the vector of the description's own kind and
// emptying the other.
void ZUN_dataset::RestoreColumn(int variable, ZUN_datasetVariable record, std::vector<int> ints,
                                std::vector<float> floats) {
    Column& column = columns_[static_cast<size_t>(variable)];
    column.ints = record.discrete ? std::move(ints) : std::vector<int>();
    column.floats = record.discrete ? std::vector<float>() : std::move(floats);
    // Moved in last because the two lines above still read record.discrete.
    variables_[static_cast<size_t>(variable)] = std::move(record);
}
