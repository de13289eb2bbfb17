// The data set model: a seeded random sequence of operations against a plain
// model of optional cells, and the documented edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "learning/data/dataset.h"
#include "support/random_networks.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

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
    size_t StoredOf(int r) const { return static_cast<size_t>(index ? (*index)[static_cast<size_t>(r)] : r); }
    std::optional<double>& Cell(int v, int r) { return variables[static_cast<size_t>(v)].cells[StoredOf(r)]; }
    const std::optional<double>& Cell(int v, int r) const {
        return variables[static_cast<size_t>(v)].cells[StoredOf(r)];
    }
    void Resize(int n) {
        index.reset();
        for (ModelVariable& mv : variables) mv.cells.resize(static_cast<size_t>(n), std::nullopt);
    }
    int Find(const std::string& id) const {
        for (int v = 0; v < Variables(); ++v)
            if (!id.empty() && variables[static_cast<size_t>(v)].id == id) return v;
        return -1;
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
    for (int v = 0; v < model.Variables(); ++v) {
        EXPECT_EQ(data.GetVariableId(v), model.variables[static_cast<size_t>(v)].id);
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

TEST(DatasetModel, RandomOperationsAgreeWithPlainModel) {
    const std::vector<std::string> ids = {"", "a", "b", "c", "d e", "", "x1"};
    const std::vector<double> floatValues = {0.0, 1.5, -2.25, std::nan(""), kInf, 7.0};
    for (int seed = 1; seed <= 40; ++seed) {
        velom_test::OracleRandom random(static_cast<std::uint64_t>(seed));
        ZUN_dataset data;
        ZUN_dataset other;  // a second data set, source of CopyCell
        Model model;
        Model otherModel;
        const auto anyId = [&] { return ids[static_cast<size_t>(random.Index(static_cast<int>(ids.size())))]; };
        for (int step = 0; step < 300; ++step) {
            const int op = random.Index(11);
            const int nv = model.Variables();
            const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " +
                                     std::to_string(op);
            if (op == 0) {  // add a variable
                if (nv == 0 && model.index) {  // a caller keeps its index within the stored records
                    data.ClearRecordIndex();
                    model.index.reset();
                }
                ModelVariable mv{anyId(), random.Chance(0.5), random.Chance(0.5) ? -1 : 7,
                                 random.Chance(0.5) ? kNaN : 0.0f, {}};
                const int expected = model.Find(mv.id) >= 0 ? ZUN_DUPLICATED_IDENTIFIER : 0;
                ASSERT_EQ(data.AddVariable(mv.id, mv.discrete, mv.missingInt, mv.missingFloat), expected) << what;
                mv.cells.assign(static_cast<size_t>(model.Stored()), std::nullopt);
                if (expected == 0) model.variables.push_back(mv);
            } else if (op == 1) {  // remove a variable (sometimes a bad index)
                const int v = random.Between(-1, nv);
                const int expected = v >= 0 && v < nv ? 0 : ZUN_OUT_OF_RANGE;
                ASSERT_EQ(data.RemoveVariable(v), expected) << what;
                if (expected == 0) model.variables.erase(model.variables.begin() + v);
            } else if (op == 2) {
                data.AddEmptyRecord();
                model.Resize(model.Stored() + 1);
            } else if (op == 3) {
                const int n = random.Between(0, 12);
                data.SetNumberOfRecords(n);
                model.Resize(n);
            } else if (op == 4) {
                const int r = random.Between(-1, model.Stored());
                const int expected = r >= 0 && nv > 0 && r < model.Stored() ? 0 : ZUN_OUT_OF_RANGE;
                ASSERT_EQ(data.RemoveRecord(r), expected) << what;
                for (ModelVariable& mv : model.variables)
                    if (expected == 0) mv.cells.erase(mv.cells.begin() + r);
                model.index.reset();
            } else if (op == 5 && model.Stored() > 0) {  // a record index with repeats
                std::vector<int> index(static_cast<size_t>(random.Between(0, 8)));
                for (int& i : index) i = random.Index(model.Stored());
                ASSERT_EQ(data.SetRecordIndex(index), 0);
                model.index = index;
            } else if (op == 6) {
                data.ClearRecordIndex();
                model.index.reset();
            } else if ((op == 7 || op == 8) && nv > 0 && model.Visible() > 0) {  // write cells
                const int v = random.Index(nv);
                const int r = random.Index(model.Visible());
                const ModelVariable& mv = model.variables[static_cast<size_t>(v)];
                if (op == 8) {
                    data.SetMissing(v, r);
                    model.Cell(v, r).reset();
                } else if (mv.discrete) {
                    const int value = random.Between(-1, 8);  // may hit the marker
                    data.SetIntValue(v, r, value);
                    model.Cell(v, r) = Model::Written(mv, value);
                } else {
                    const double value = floatValues[static_cast<size_t>(random.Index(6))];
                    data.SetFloatValue(v, r, static_cast<float>(value));
                    model.Cell(v, r) = Model::Written(mv, value);
                }
            } else if (op == 9) {  // copy a cell from the other data set (or from itself)
                const bool self = random.Chance(0.3);
                Model& sourceModel = self ? model : otherModel;
                const int sv = random.Between(-1, sourceModel.Variables());
                const int sr = random.Between(-1, sourceModel.Visible());
                const int v = random.Between(-1, nv);
                const int r = random.Between(-1, model.Visible());
                int expected = ZUN_OUT_OF_RANGE;
                std::optional<double> value;
                if (sv >= 0 && sv < sourceModel.Variables() && sr >= 0 && sr < sourceModel.Visible() && v >= 0 &&
                    v < nv && r >= 0 && r < model.Visible()) {
                    const ModelVariable& from = sourceModel.variables[static_cast<size_t>(sv)];
                    const ModelVariable& to = model.variables[static_cast<size_t>(v)];
                    value = sourceModel.Cell(sv, sr);
                    // A discrete cell does not become a float, nor a present float a state.
                    expected = !to.discrete ? (from.discrete ? ZUN_INVALID_VALUE : 0)
                                            : (!from.discrete && value ? ZUN_INVALID_VALUE : 0);
                    if (value && expected == 0) value = Model::Written(to, *value);
                }
                ASSERT_EQ(data.CopyCell(self ? data : other, sv, sr, v, r), expected) << what;
                if (expected == 0) model.Cell(v, r) = value;
            } else if (op == 10 && random.Chance(0.5) && nv > 0) {  // rename
                const int v = random.Index(nv);
                const std::string id = anyId();
                const int holder = model.Find(id);
                const bool taken = model.variables[static_cast<size_t>(v)].id != id && holder >= 0 && holder != v;
                ASSERT_EQ(data.SetVariableId(v, id), taken ? ZUN_DUPLICATED_IDENTIFIER : 0) << what;
                if (!taken) model.variables[static_cast<size_t>(v)].id = id;
            } else if (op == 10) {  // refresh the other data set as a copy
                other = data;
                otherModel = model;
            }
            ExpectSame(data, model, what);
            if (HasFatalFailure()) return;
        }
        // A copy is independent of its source, and so is a subset.
        ZUN_dataset copy(data);
        ExpectSame(copy, model, "copy");
        std::vector<int> chosen;
        Model subsetModel{{}, model.index};
        for (int v = model.Variables() - 1; v >= 0; v -= 2) {
            chosen.push_back(v);
            subsetModel.variables.push_back(model.variables[static_cast<size_t>(v)]);
        }
        ExpectSame(ZUN_dataset(data, chosen), subsetModel, "subset");
        data.Clear();
        ExpectSame(copy, model, "copy after the source was cleared");
        EXPECT_EQ(data.GetNumberOfVariables(), 0);
        EXPECT_FALSE(data.HasRecordIndex());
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
