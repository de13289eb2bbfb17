// The data set's rules worked by hand: scripts of operations, each with the
// status it returns and the data set it leaves; copies and subsets; the
// documented edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "dataset_text.h"

namespace {

using dataset_test::Describe;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const int kDuplicated = ZUN_DUPLICATED_IDENTIFIER;
const int kRange = ZUN_OUT_OF_RANGE;
const int kInvalid = ZUN_INVALID_VALUE;
const int kIllegal = ZUN_ILLEGAL_IDENTIFIER;

// Describe() (ids, kinds, the visible records with ? for a missing cell),
// the stored record count and the record index, if any.
std::string State(const ZUN_dataset& data) {
    std::string state = Describe(data) + " #" + std::to_string(data.GetNumberOfRecords());
    if (data.HasRecordIndex()) {
        state += " index";
        for (const int r : *data.GetRecordIndex()) state += " " + std::to_string(r);
    }
    return state;
}

// One operation: its status (0 for a call that returns none), the status
// expected and the state expected after it.
struct Step {
    const char* name;
    std::function<int(ZUN_dataset&)> call;
    int status;
    std::string state;
};

// A call that returns no status, as the call of a step (status 0).
std::function<int(ZUN_dataset&)> NoStatus(std::function<void(ZUN_dataset&)> call) {
    return [call](ZUN_dataset& d) {
        call(d);
        return 0;
    };
}

// Sets the record index, as the call of a step.
std::function<int(ZUN_dataset&)> Index(std::vector<int> index) {
    return [index](ZUN_dataset& d) { return d.SetRecordIndex(index); };
}

// Runs the steps on the data set (a new one by default), which it returns.
ZUN_dataset RunSteps(const std::vector<Step>& steps, ZUN_dataset data = ZUN_dataset()) {
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k) + ": " + steps[k].name);
        EXPECT_EQ(steps[k].call(data), steps[k].status);
        EXPECT_EQ(State(data), steps[k].state);
    }
    return data;
}

// Variables i (state, marker -1), j (state, marker 7), g (float, marker 0)
// and f (float, NaN marker); records and the record index.
TEST(DatasetModel, VariablesRecordsAndTheIndex) {
    const std::string none = " / ? ? ? ? / ? ? ? ?";
    const std::string full = "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 ? ? -2.25 / ? ? ? ? #3";
    const std::vector<Step> steps = {
        {"add", [](ZUN_dataset& d) { return d.AddIntVariable("i", -1); }, 0, "i:i #0"},
        {"an id names one variable", [](ZUN_dataset& d) { return d.AddFloatVariable("i", kNaN); }, kDuplicated,
         "i:i #0"},
        {"an empty id never clashes", [](ZUN_dataset& d) { return d.AddFloatVariable("", kNaN); }, 0, "i:i :f #0"},
        {"nor does a second one", [](ZUN_dataset& d) { return d.AddVariable("", true, 7, 0.0f); }, 0, "i:i :f :i #0"},
        {"new records hold the markers", NoStatus([](ZUN_dataset& d) { d.SetNumberOfRecords(2); }), 0,
         "i:i :f :i / ? ? ? / ? ? ? #2"},
        {"a new variable's cells are missing", [](ZUN_dataset& d) { return d.AddVariable("g", false, -1, 0.0f); }, 0,
         "i:i :f :i g:f" + none + " #2"},
        {"renaming to a taken id", [](ZUN_dataset& d) { return d.SetVariableId(1, "i"); }, kDuplicated,
         "i:i :f :i g:f" + none + " #2"},
        {"renaming to an empty id", [](ZUN_dataset& d) { return d.SetVariableId(0, ""); }, 0,
         ":i :f :i g:f" + none + " #2"},
        {"renaming to its own id", [](ZUN_dataset& d) { return d.SetVariableId(3, "g"); }, 0,
         ":i :f :i g:f" + none + " #2"},
        {"renaming", [](ZUN_dataset& d) { return d.SetVariableId(0, "i"); }, 0, "i:i :f :i g:f" + none + " #2"},
        {"renaming beyond the variables", [](ZUN_dataset& d) { return d.SetVariableId(4, "z"); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        // No file format nor Java could carry an id that is not UTF-8 or holds U+FFFF.
        {"renaming to an id not UTF-8", [](ZUN_dataset& d) { return d.SetVariableId(1, "j\xff"); }, kIllegal,
         "i:i :f :i g:f" + none + " #2"},
        {"adding one", [](ZUN_dataset& d) { return d.AddIntVariable("\xc3", -1); }, kIllegal,
         "i:i :f :i g:f" + none + " #2"},
        {"or one holding U+FFFF", [](ZUN_dataset& d) { return d.AddFloatVariable("h\xef\xbf\xbf", kNaN); }, kIllegal,
         "i:i :f :i g:f" + none + " #2"},
        // Nor could a data file's line of column names hold a line break.
        {"renaming to an id holding a line break", [](ZUN_dataset& d) { return d.SetVariableId(1, "j\nk"); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        {"adding one", [](ZUN_dataset& d) { return d.AddIntVariable("a\r", -1); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        {"or a continuous one", [](ZUN_dataset& d) { return d.AddFloatVariable("x\r\ny", kNaN); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        {"removing before the variables", [](ZUN_dataset& d) { return d.RemoveVariable(-1); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        {"removing beyond them", [](ZUN_dataset& d) { return d.RemoveVariable(4); }, kRange,
         "i:i :f :i g:f" + none + " #2"},
        {"removing one", [](ZUN_dataset& d) { return d.RemoveVariable(1); }, 0, "i:i :i g:f / ? ? ? / ? ? ? #2"},
        {"", [](ZUN_dataset& d) { return d.SetVariableId(1, "j"); }, 0, "i:i j:i g:f / ? ? ? / ? ? ? #2"},
        {"", [](ZUN_dataset& d) { return d.AddFloatVariable("f", kNaN); }, 0, "i:i j:i g:f f:f" + none + " #2"},
        {"", NoStatus([](ZUN_dataset& d) { d.SetNumberOfRecords(3); }), 0,
         "i:i j:i g:f f:f / ? ? ? ? / ? ? ? ? / ? ? ? ? #3"},
        {"a state", NoStatus([](ZUN_dataset& d) { d.SetIntValue(0, 0, 3); }), 0,
         "i:i j:i g:f f:f / 3 ? ? ? / ? ? ? ? / ? ? ? ? #3"},
        {"", NoStatus([](ZUN_dataset& d) { d.SetIntValue(0, 1, 7); }), 0,
         "i:i j:i g:f f:f / 3 ? ? ? / 7 ? ? ? / ? ? ? ? #3"},
        {"a state is missing only as the marker", NoStatus([](ZUN_dataset& d) { d.IntColumn(1) = {-1, 2, 7}; }), 0,
         "i:i j:i g:f f:f / 3 -1 ? ? / 7 2 ? ? / ? ? ? ? #3"},
        {"a NaN is a value under marker 0", NoStatus([](ZUN_dataset& d) { d.FloatColumn(2) = {1.5f, kNaN, 0.0f}; }),
         0, "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 2 nan ? / ? ? ? ? #3"},
        {"a float", NoStatus([](ZUN_dataset& d) { d.SetFloatValue(3, 1, -2.25f); }), 0,
         "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 2 nan -2.25 / ? ? ? ? #3"},
        {"a missing state takes the marker", NoStatus([](ZUN_dataset& d) { d.SetMissing(1, 1); }), 0,
         "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 ? nan -2.25 / ? ? ? ? #3"},
        {"so does a missing float", NoStatus([](ZUN_dataset& d) { d.SetMissing(2, 1); }), 0, full},
        {"a record index with repeats", Index({2, 0, 0}), 0,
         "i:i j:i g:f f:f / ? ? ? ? / 3 -1 1.5 ? / 3 -1 1.5 ? #3 index 2 0 0"},
        {"cells are written through it", NoStatus([](ZUN_dataset& d) { d.SetIntValue(0, 0, 5); }), 0,
         "i:i j:i g:f f:f / 5 ? ? ? / 3 -1 1.5 ? / 3 -1 1.5 ? #3 index 2 0 0"},
        {"a refused removal drops the index", [](ZUN_dataset& d) { return d.RemoveRecord(3); }, kRange,
         "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 ? ? -2.25 / 5 ? ? ? #3"},
        {"removing before the records", [](ZUN_dataset& d) { return d.RemoveRecord(-1); }, kRange,
         "i:i j:i g:f f:f / 3 -1 1.5 ? / 7 ? ? -2.25 / 5 ? ? ? #3"},
        {"", Index({2}), 0, "i:i j:i g:f f:f / 5 ? ? ? #3 index 2"},
        {"a removal takes a stored record", [](ZUN_dataset& d) { return d.RemoveRecord(0); }, 0,
         "i:i j:i g:f f:f / 7 ? ? -2.25 / 5 ? ? ? #2"},
        {"", Index({1}), 0, "i:i j:i g:f f:f / 5 ? ? ? #2 index 1"},
        {"an empty record drops the index", NoStatus([](ZUN_dataset& d) { d.AddEmptyRecord(); }), 0,
         "i:i j:i g:f f:f / 7 ? ? -2.25 / 5 ? ? ? / ? ? ? ? #3"},
        {"", Index({1}), 0, "i:i j:i g:f f:f / 5 ? ? ? #3 index 1"},
        {"so does a record count", NoStatus([](ZUN_dataset& d) { d.SetNumberOfRecords(1); }), 0,
         "i:i j:i g:f f:f / 7 ? ? -2.25 #1"},
        {"a count below 0", NoStatus([](ZUN_dataset& d) { d.SetNumberOfRecords(-1); }), 0, "i:i j:i g:f f:f #0"},
        {"no record to remove", [](ZUN_dataset& d) { return d.RemoveRecord(0); }, kRange, "i:i j:i g:f f:f #0"},
    };
    RunSteps(steps);
}

// CopyCell from a source s (state, marker -1) and h (float, NaN marker)
// seen through the record index {2, 0, 1}: visible record 0 holds (?, 1),
// 1 holds (4, 2.5), 2 holds (7, ?). A state never becomes a float, nor a
// present float a state; a missing cell takes the target's marker. Then
// copies and subsets of the result.
TEST(DatasetModel, CopiedCellsCopiesAndSubsets) {
    ZUN_dataset source;
    source.AddIntVariable("s", -1);
    source.AddFloatVariable("h", kNaN);
    source.SetNumberOfRecords(3);
    source.IntColumn(0) = {4, 7, -1};
    source.FloatColumn(1) = {2.5f, kNaN, 1.0f};
    source.SetRecordIndex({2, 0, 1});
    const auto copy = [&source](int sv, int sr, int v, int r) {
        return [&source, sv, sr, v, r](ZUN_dataset& d) { return d.CopyCell(source, sv, sr, v, r); };
    };
    // The target: i (marker -1), j (marker 7) holding 1s, g (marker 0).
    ZUN_dataset target;
    target.AddIntVariable("i", -1);
    target.AddVariable("j", true, 7, 0.0f);
    target.AddFloatVariable("g", 0.0f);
    target.SetNumberOfRecords(2);
    target.IntColumn(1) = {1, 1};
    const std::string empty = "i:i j:i g:f / ? ? ? / ? ? ? #2";
    const std::vector<Step> steps = {
        {"a state", copy(0, 1, 0, 0), 0, "i:i j:i g:f / 4 1 ? / ? 1 ? #2"},
        {"a state equal to the target's marker", copy(0, 2, 1, 0), 0, "i:i j:i g:f / 4 ? ? / ? 1 ? #2"},
        {"a missing state", copy(0, 0, 1, 1), 0, "i:i j:i g:f / 4 ? ? / ? ? ? #2"},
        {"a missing state to a float", copy(0, 0, 2, 0), kInvalid, "i:i j:i g:f / 4 ? ? / ? ? ? #2"},
        {"a present float to a state", copy(1, 1, 0, 1), kInvalid, "i:i j:i g:f / 4 ? ? / ? ? ? #2"},
        {"a missing float to a state", copy(1, 2, 0, 0), 0, empty},
        {"a float", copy(1, 1, 2, 1), 0, "i:i j:i g:f / ? ? ? / ? ? 2.5 #2"},
        {"a missing float to a finite marker", copy(1, 2, 2, 1), 0, empty},
        {"source variable -1", copy(-1, 1, 0, 0), kRange, empty},
        {"source variable 2", copy(2, 1, 0, 0), kRange, empty},
        {"source record -1", copy(0, -1, 0, 0), kRange, empty},
        {"source record 3", copy(0, 3, 0, 0), kRange, empty},
        {"variable -1", copy(0, 1, -1, 0), kRange, empty},
        {"variable 3", copy(0, 1, 3, 0), kRange, empty},
        {"record -1", copy(0, 1, 0, -1), kRange, empty},
        {"record 2", copy(0, 1, 0, 2), kRange, empty},
        {"", NoStatus([](ZUN_dataset& d) { d.SetIntValue(0, 1, 6); }), 0, "i:i j:i g:f / ? ? ? / 6 ? ? #2"},
        {"", Index({1, 0}), 0, "i:i j:i g:f / 6 ? ? / ? ? ? #2 index 1 0"},
        {"from itself, between visible records", [](ZUN_dataset& d) { return d.CopyCell(d, 0, 0, 0, 1); }, 0,
         "i:i j:i g:f / 6 ? ? / 6 ? ? #2 index 1 0"},
        {"", Index({0}), 0, "i:i j:i g:f / 6 ? ? #2 index 0"},
        {"beyond the visible records", [](ZUN_dataset& d) { return d.CopyCell(d, 0, 0, 0, 1); }, kRange,
         "i:i j:i g:f / 6 ? ? #2 index 0"},
    };
    ZUN_dataset data = RunSteps(steps, target);
    // A copy and a subset are independent of their source.
    data.SetFloatValue(2, 0, 1.5f);
    const ZUN_dataset copied(data);
    const ZUN_dataset subset(data, {2, 0});
    ZUN_dataset assigned;
    assigned.AddIntVariable("old", -1);
    assigned = data;
    data.Clear();
    EXPECT_EQ(State(data), " #0");
    EXPECT_EQ(State(copied), "i:i j:i g:f / 6 ? 1.5 #2 index 0");
    EXPECT_EQ(State(assigned), State(copied));
    EXPECT_EQ(State(subset), "g:f i:i / 1.5 6 #2 index 0");
}

TEST(DatasetModel, EdgeCases) {
    ZUN_dataset data;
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

// A written file names each cell by its state: an empty name would read back
// as missing, two equal names as one state, a line break would end the
// record's line and a byte that is not UTF-8 would read back as '_', so all
// four are refused and the old names stay.
TEST(DatasetModel, StateNamesAreNonEmptyAndDistinct) {
    const struct {
        std::vector<std::string> names;
        int status;
        const char* message;
    } rows[] = {
        {{"a", "a"}, kRange, "Duplicated state name: a (indices 0 and 1)"},
        {{"a", "b", "c", "b"}, kRange, "Duplicated state name: b (indices 1 and 3)"},
        {{"", ""}, kRange, "State name can't be empty (index 0)"},
        {{"a", "b", ""}, kRange, "State name can't be empty (index 2)"},
        {{"a", "b\r\nc"}, kRange, "State name can't hold a line break: 'b\\r\\nc' (index 1)"},
        {{"x\n", "x"}, kRange, "State name can't hold a line break: 'x\\n' (index 0)"},
        // Read back with '_' for the byte, and carried by no Java string, as an id that is not UTF-8.
        {{"a", "b\xff"}, kRange,
         "State name can't hold a byte that is not UTF-8, nor U+FFFE or U+FFFF: 'b\xff' (index 1)"},
        {{"a", "A", "a "}, 0, ""},  // compared byte for byte
        {{}, 0, ""},                // no names: the cells are plain integers
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.names.size() == 0 ? "none" : row.names.front() + "...");
        ZUN_dataset data = dataset_test::Columns({{"v", {0, 1}, {"p", "q"}}});
        std::string message = "untouched";
        EXPECT_EQ(data.SetStateNames(0, row.names, &message), row.status);
        EXPECT_EQ(message, row.status == 0 ? "untouched" : row.message);
        const std::vector<std::string> old = {"p", "q"};
        EXPECT_EQ(data.GetStateNames(0), row.status == 0 ? row.names : old);
    }
}

}  // namespace
