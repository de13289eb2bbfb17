// The data set model: a state-keeping runner that applies each operation to
// the data set and to a plain model of optional cells, fed by seeded random
// operations and by hand-worked rows with their statuses; the documented
// edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "learning/data/dataset.h"
#include "support/random_networks.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// A row that pins no status: a call that returns none (0), or a random
// operation (0, or a refusal that must change nothing).
constexpr int kNotPinned = 1;

// The reference: per variable its record and one optional value per stored
// record (empty = missing); the record index as an optional list.
struct ModelVariable {
    std::string id;
    bool discrete = true;
    int missingInt = -1;
    float missingFloat = kNaN;
    std::vector<std::optional<double>> cells;
};

struct Model {
    std::vector<ModelVariable> variables;
    std::optional<std::vector<int>> index;

    int Variables() const { return static_cast<int>(variables.size()); }
    int Stored() const { return variables.empty() ? 0 : static_cast<int>(variables[0].cells.size()); }
    int Visible() const { return index ? static_cast<int>(index->size()) : Stored(); }
    // Checked: an operation the data set accepts on a cell the model lacks throws, and fails the test.
    size_t StoredOf(int r) const { return static_cast<size_t>(index ? index->at(static_cast<size_t>(r)) : r); }
    std::optional<double>& Cell(int v, int r) { return variables.at(static_cast<size_t>(v)).cells.at(StoredOf(r)); }
    const std::optional<double>& Cell(int v, int r) const {
        return variables.at(static_cast<size_t>(v)).cells.at(StoredOf(r));
    }
    void Resize(int n) {
        index.reset();
        for (ModelVariable& mv : variables) mv.cells.resize(static_cast<size_t>(n), std::nullopt);
    }
    // The missing rule written out: a discrete cell equal to its marker; a
    // float cell equal to a finite marker, or not finite under a NaN or
    // infinite marker.
    static std::optional<double> Written(const ModelVariable& v, double value) {
        if (v.discrete) return static_cast<int>(value) == v.missingInt ? std::nullopt : std::optional<double>(value);
        const float f = static_cast<float>(value);
        const bool finiteMarker = !std::isnan(v.missingFloat) && !std::isinf(v.missingFloat);
        const bool missing = finiteMarker ? f == v.missingFloat : (std::isnan(f) || std::isinf(f));
        return missing ? std::nullopt : std::optional<double>(f);
    }
};

void ExpectSame(const ZUN_dataset& data, const Model& model, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(data.GetNumberOfVariables(), model.Variables());
    ASSERT_EQ(data.GetNumberOfRecords(), model.Stored());
    ASSERT_EQ(data.GetNumberOfVisibleRecords(), model.Visible());
    ASSERT_EQ(data.HasRecordIndex(), model.index.has_value());
    std::set<std::string> ids;  // an id names one variable at most; "" names none
    for (int v = 0; v < model.Variables(); ++v) {
        const std::string& id = model.variables[static_cast<size_t>(v)].id;
        EXPECT_EQ(data.GetVariableId(v), id);
        EXPECT_TRUE(id.empty() || ids.insert(id).second) << "id " << id << " twice";
        ASSERT_EQ(data.IsDiscrete(v), model.variables[static_cast<size_t>(v)].discrete);
        for (int r = 0; r < model.Visible(); ++r) {
            const std::optional<double>& cell = model.Cell(v, r);
            ASSERT_EQ(data.IsMissing(v, r), !cell.has_value()) << "variable " << v << " record " << r;
            int i = 0;
            float f = 0;
            if (cell && data.IsDiscrete(v)) {
                ASSERT_EQ(data.GetInt(v, r, i), 0);
                EXPECT_EQ(i, static_cast<int>(*cell));
            } else if (cell) {
                ASSERT_EQ(data.GetFloat(v, r, f), 0);
                EXPECT_EQ(std::isnan(f), std::isnan(*cell));  // a NaN is present under a finite marker
                if (!std::isnan(f)) {
                    EXPECT_EQ(f, static_cast<float>(*cell));
                }
            }
        }
    }
}

enum Kind {
    kAddVariable,
    kRemoveVariable,
    kAddEmptyRecord,
    kSetRecords,
    kRemoveRecord,
    kSetIndex,
    kClearIndex,
    kSetInt,
    kSetFloat,
    kSetMissing,
    kCopyCell,
    kRename,
    kRefreshOther,  // the other data set becomes a copy of this one
};

// One operation: its integer arguments in call order (the record index of
// kSetIndex), an id, a float value, the kind of a new variable or whether
// CopyCell reads the data set itself; the expected status of a hand-worked row.
struct Operation {
    Kind kind;
    std::vector<int> args = {};
    std::string id = "";
    double value = 0.0;
    bool flag = false;
    int expected = kNotPinned;
    int operator[](size_t k) const { return args[k]; }
};

Operation Plain(Kind kind, std::vector<int> args = {}, int expected = kNotPinned) {
    return {kind, std::move(args), "", 0.0, false, expected};
}
Operation Add(const std::string& id, bool discrete, int missingInt, double missingFloat, int expected = kNotPinned) {
    return {kAddVariable, {missingInt}, id, missingFloat, discrete, expected};
}
Operation Rename(int v, const std::string& id, int expected = kNotPinned) {
    return {kRename, {v}, id, 0.0, false, expected};
}
Operation Copy(bool self, std::vector<int> args, int expected = kNotPinned) {
    return {kCopyCell, std::move(args), "", 0.0, self, expected};
}
Operation SetFloat(int v, int r, double value) { return {kSetFloat, {v, r}, "", value}; }
Operation Index(std::vector<int> index) { return {kSetIndex, std::move(index)}; }

// Removes item k of the model; one the model lacks throws, and fails the test.
template <class T>
void EraseAt(std::vector<T>& items, int k) {
    if (k < 0 || k >= static_cast<int>(items.size())) throw std::out_of_range("no item " + std::to_string(k));
    items.erase(items.begin() + k);
}

// The data set and its model side by side, with a second pair as the source
// of CopyCell. An operation the data set refuses (status < 0) must leave it
// as the model is; one it accepts is applied to the model, and the data set
// must then show the model's state. A record removal drops the record index
// either way.
class Runner {
public:
    ZUN_dataset data, other;
    Model model, otherModel;

    int Apply(const Operation& op) {
        int status = 0;
        Model next = model;
        switch (op.kind) {
            case kAddVariable:
                status = data.AddVariable(op.id, op.flag, op[0], static_cast<float>(op.value));
                next.variables.push_back({op.id, op.flag, op[0], static_cast<float>(op.value), {}});
                next.variables.back().cells.assign(static_cast<size_t>(model.Stored()), std::nullopt);
                break;
            case kRemoveVariable:
                status = data.RemoveVariable(op[0]);
                if (status >= 0) EraseAt(next.variables, op[0]);
                break;
            case kAddEmptyRecord:
                data.AddEmptyRecord();
                next.Resize(model.Stored() + 1);
                break;
            case kSetRecords:
                data.SetNumberOfRecords(op[0]);
                next.Resize(op[0]);
                break;
            case kRemoveRecord:
                status = data.RemoveRecord(op[0]);
                next.index.reset();
                model.index.reset();
                if (status >= 0)
                    for (ModelVariable& mv : next.variables) EraseAt(mv.cells, op[0]);
                break;
            case kSetIndex:
                status = data.SetRecordIndex(op.args);
                next.index = op.args;
                break;
            case kClearIndex:
                data.ClearRecordIndex();
                next.index.reset();
                break;
            case kSetInt:
                data.SetIntValue(op[0], op[1], op[2]);
                next.Cell(op[0], op[1]) = Model::Written(next.variables[static_cast<size_t>(op[0])], op[2]);
                break;
            case kSetFloat:
                data.SetFloatValue(op[0], op[1], static_cast<float>(op.value));
                next.Cell(op[0], op[1]) = Model::Written(next.variables[static_cast<size_t>(op[0])], op.value);
                break;
            case kSetMissing:
                data.SetMissing(op[0], op[1]);
                next.Cell(op[0], op[1]).reset();
                break;
            case kCopyCell:
                status = data.CopyCell(op.flag ? data : other, op[0], op[1], op[2], op[3]);
                if (status >= 0) {
                    const std::optional<double> value = (op.flag ? model : otherModel).Cell(op[0], op[1]);
                    next.Cell(op[2], op[3]) =
                        value ? Model::Written(next.variables[static_cast<size_t>(op[2])], *value) : std::nullopt;
                }
                break;
            case kRename:
                status = data.SetVariableId(op[0], op.id);
                if (status >= 0) next.variables.at(static_cast<size_t>(op[0])).id = op.id;
                break;
            case kRefreshOther:
                other = data;
                otherModel = model;
                break;
        }
        if (status >= 0) model = next;
        return status;
    }
};

// A random operation on the runner's present state: indices partly out of
// range for the operations that check them, in range for the others.
Operation RandomOperation(velom_test::OracleRandom& random, const Runner& runner) {
    const std::vector<std::string> ids = {"", "a", "b", "c", "d e", "", "x1"};
    const std::vector<double> floatValues = {0.0, 1.5, -2.25, std::nan(""), kInf, 7.0};
    const std::string id = ids[static_cast<size_t>(random.Index(static_cast<int>(ids.size())))];
    const Model& model = runner.model;
    const int nv = model.Variables();
    const int op = random.Index(11);
    // A caller keeps its index within the stored records.
    if (op == 0 && nv == 0 && model.index) return Plain(kClearIndex);
    if (op == 0) return Add(id, random.Chance(0.5), random.Chance(0.5) ? -1 : 7, random.Chance(0.5) ? kNaN : 0.0);
    if (op == 1) return Plain(kRemoveVariable, {random.Between(-1, nv)});
    if (op == 2) return Plain(kAddEmptyRecord);
    if (op == 3) return Plain(kSetRecords, {random.Between(0, 12)});
    if (op == 4) return Plain(kRemoveRecord, {random.Between(-1, model.Stored())});
    if (op == 5 && model.Stored() > 0) {  // a record index with repeats
        std::vector<int> index(static_cast<size_t>(random.Between(0, 8)));
        for (int& i : index) i = random.Index(model.Stored());
        return Index(index);
    }
    if ((op == 7 || op == 8) && nv > 0 && model.Visible() > 0) {  // write cells
        const int v = random.Index(nv);
        const int r = random.Index(model.Visible());
        if (op == 8) return Plain(kSetMissing, {v, r});
        if (model.variables[static_cast<size_t>(v)].discrete) return Plain(kSetInt, {v, r, random.Between(-1, 8)});
        return SetFloat(v, r, floatValues[static_cast<size_t>(random.Index(6))]);  // may hit the marker
    }
    if (op == 9) {  // copy a cell from the other data set (or from itself)
        const bool self = random.Chance(0.3);
        const Model& source = self ? model : runner.otherModel;
        const int sv = random.Between(-1, source.Variables());
        const int sr = random.Between(-1, source.Visible());
        return Copy(self, {sv, sr, random.Between(-1, nv), random.Between(-1, model.Visible())});
    }
    if (op == 10 && random.Chance(0.5) && nv > 0) return Rename(random.Index(nv), id);
    return Plain(op == 10 ? kRefreshOther : kClearIndex);
}

TEST(DatasetModel, RandomOperationsAgreeWithPlainModel) {
    for (int seed = 1; seed <= 40; ++seed) {
        velom_test::OracleRandom random(static_cast<std::uint64_t>(seed));
        Runner runner;
        for (int step = 0; step < 300; ++step) {
            const Operation op = RandomOperation(random, runner);
            const std::string what =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + " kind " + std::to_string(op.kind);
            EXPECT_LE(runner.Apply(op), 0) << what;
            ExpectSame(runner.data, runner.model, what);
            if (HasFatalFailure()) return;
        }
        // A copy is independent of its source, and so is a subset.
        const Model& model = runner.model;
        ZUN_dataset copy(runner.data);
        ExpectSame(copy, model, "copy");
        std::vector<int> chosen;
        Model subsetModel{{}, model.index};
        for (int v = model.Variables() - 1; v >= 0; v -= 2) {
            chosen.push_back(v);
            subsetModel.variables.push_back(model.variables[static_cast<size_t>(v)]);
        }
        ExpectSame(ZUN_dataset(runner.data, chosen), subsetModel, "subset");
        runner.data.Clear();
        ExpectSame(copy, model, "copy after the source was cleared");
        EXPECT_EQ(runner.data.GetNumberOfVariables(), 0);
        EXPECT_FALSE(runner.data.HasRecordIndex());
    }
}

// The statuses that matter, worked by hand, through the same runner.
TEST(DatasetModel, HandWorkedOperationsGiveTheirStatuses) {
    const int kDuplicated = ZUN_DUPLICATED_IDENTIFIER;
    const int kRange = ZUN_OUT_OF_RANGE;
    const int kInvalid = ZUN_INVALID_VALUE;
    const std::pair<const char*, std::vector<Operation>> scripts[] = {
        // "" names no variable; renaming to its own id is no clash.
        {"ids",
         {Add("a", true, -1, 0.0, 0), Add("a", false, -1, kNaN, kDuplicated), Add("", false, -1, kNaN, 0),
          Add("", true, 7, 0.0, 0), Rename(1, "a", kDuplicated), Rename(0, "a", 0), Rename(2, "b", 0),
          Rename(0, "", 0), Rename(1, "", 0), Add("a", true, -1, 0.0, 0), Rename(4, "z", kRange),
          Plain(kRemoveVariable, {-1}, kRange), Plain(kRemoveVariable, {4}, kRange),
          Plain(kRemoveVariable, {2}, 0), Add("b", true, -1, 0.0, 0)}},
        // A refused removal drops the record index all the same.
        {"records",
         {Plain(kRemoveRecord, {0}, kRange), Add("i", true, -1, 0.0, 0), Plain(kSetRecords, {3}),
          Plain(kSetInt, {0, 2, 5}), Index({2, 2}), Plain(kRemoveRecord, {3}, kRange), Index({1}),
          Plain(kRemoveRecord, {-1}, kRange), Plain(kRemoveRecord, {0}, 0), Plain(kAddEmptyRecord)}},
        // i: a state (marker -1), f: a float (NaN), j: a state (marker 7),
        // g: a float (marker 0). A state does not become a float, nor a
        // present float a state; a missing float makes the state missing.
        {"copied cells",
         {Add("i", true, -1, 0.0, 0), Add("f", false, -1, kNaN, 0), Add("j", true, 7, 0.0, 0),
          Add("g", false, -1, 0.0, 0), Plain(kSetRecords, {2}), Plain(kSetInt, {0, 0, 3}),
          Plain(kSetInt, {0, 1, 7}), SetFloat(1, 0, 1.5), Plain(kRefreshOther),
          Copy(true, {0, 0, 1, 0}, kInvalid), Copy(true, {0, 1, 1, 1}, kInvalid),
          Copy(true, {1, 0, 0, 1}, kInvalid), Copy(true, {1, 1, 0, 1}, 0), Copy(false, {0, 0, 2, 0}, 0),
          Copy(false, {0, 1, 2, 1}, 0), Copy(false, {1, 0, 3, 0}, 0), Copy(false, {1, 1, 3, 1}, 0),
          Copy(true, {3, 1, 1, 0}, 0), Copy(false, {-1, 0, 0, 0}, kRange), Copy(false, {4, 0, 0, 0}, kRange),
          Copy(false, {0, 2, 0, 0}, kRange), Copy(false, {0, 0, 4, 0}, kRange),
          Copy(false, {0, 0, 0, -1}, kRange), Index({0}), Copy(true, {0, 0, 2, 1}, kRange),
          Copy(false, {0, 1, 2, 0}, 0)}},
    };
    for (const auto& [name, operations] : scripts) {
        Runner runner;
        for (size_t k = 0; k < operations.size(); ++k) {
            const std::string what = std::string(name) + " operation " + std::to_string(k);
            const int expected = operations[k].expected;
            EXPECT_EQ(runner.Apply(operations[k]), expected == kNotPinned ? 0 : expected) << what;
            ExpectSame(runner.data, runner.model, what);
        }
    }
}

TEST(DatasetModel, EdgeCases) {
    ZUN_dataset data;
    data.AddEmptyRecord();
    EXPECT_EQ(data.GetNumberOfRecords(), 0);  // nothing to add a cell to
    data.AddIntVariable("i", 9);
    data.AddFloatVariable("f", 0.0f);
    EXPECT_TRUE(std::isnan(data.GetMissingFloat(0)));
    EXPECT_EQ(data.GetMissingInt(1), -1);
    EXPECT_EQ(data.SetStateNames(1, {"s"}), ZUN_INVALID_VALUE);
    EXPECT_EQ(data.SetStateNames(2, {"s"}), ZUN_OUT_OF_RANGE);
    int i = 0, low = 0, high = 0;
    float f = 0, flow = 0, fhigh = 0;
    data.SetNumberOfRecords(5);
    EXPECT_EQ(data.GetInt(1, 0, i), ZUN_WRONG_CELL_KIND);
    EXPECT_EQ(data.GetFloat(0, 0, f), ZUN_WRONG_CELL_KIND);
    EXPECT_EQ(data.GetIntValue(0, 4), 9);  // new cells hold the marker
    data.IntColumn(0) = {0, 10, 20, 30, 40};
    data.SetRecordIndex({4, 2});
    EXPECT_EQ(data.GetValueRange(0, low, high), 0);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(20, 40));
    EXPECT_EQ(data.GetValueRange(0, flow, fhigh), ZUN_WRONG_CELL_KIND);
    EXPECT_EQ(data.GetValueRange(1, flow, fhigh), ZUN_NO_ITEM);  // every cell is 0.0, the marker

    // Float markers: NaN and infinity take every NaN and infinity, a finite one only itself.
    const float cells[] = {kNaN, kInf, -kInf, 0.0f, 2.5f};
    const float markers[] = {kNaN, kInf, 0.0f, 2.5f};
    const bool missing[4][5] = {{true, true, true, false, false},
                                {true, true, true, false, false},
                                {false, false, false, true, false},
                                {false, false, false, false, true}};
    for (int m = 0; m < 4; ++m)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(ZUN_dataset::IsMissingFloatValue(cells[c], markers[m]), missing[m][c]) << m << " " << c;

    // CopyVariables: a bad index changes nothing; records are not copied.
    ZUN_dataset copy;
    copy.AddIntVariable("keep", -1);
    EXPECT_EQ(copy.CopyVariables(data, {0, 9}), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(copy.GetVariableId(0), "keep");
    EXPECT_EQ(copy.CopyVariables(data, {1, 0}), 0);
    ASSERT_EQ(copy.GetNumberOfVariables(), 2);
    EXPECT_EQ(copy.GetVariableId(1), "i");
    EXPECT_EQ(copy.GetMissingInt(1), 9);
    EXPECT_FALSE(copy.IsDiscrete(0));
    EXPECT_EQ(copy.GetNumberOfRecords(), 0);
}

}  // namespace
