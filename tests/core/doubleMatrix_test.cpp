/*
 * Checks ZUN_doubleMatrix, a multi-dimensional array of doubles, against plain reference tables
 * built by the matrix_reference helpers: RandomSizes and RandomTable make shapes and values,
 * ToMatrix and MatrixOf build the matrix, and Matches compares shape and every element. Elements
 * are stored row-major, so the last coordinate varies fastest and each stretch of consecutive
 * elements along the last dimension forms a run. ExpectCalls applies each MATRIX_CALL row to a
 * matrix built from the given start and checks the returned status. Random cases use fixed seeds,
 * so every run of the tests sees the same shapes and values.
 */
#include "core/doubleMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/status.h"
#include "matrix_checks.h"

namespace {

using namespace matrix_reference;
using namespace matrix_checks;
using Values = std::vector<double>;

TEST(DoubleMatrixShape, SetupResizeAndRefusals) {
    const int R = ZUN_OUT_OF_RANGE;  // the refusal of the rows marked R
    std::mt19937 rng(1);
    for (int trial = 0; trial < 100; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 6, 5);
        ZUN_doubleMatrix m;
        ASSERT_EQ(m.Setup(sizes.data(), static_cast<int>(sizes.size())), ZUN_OK);
        EXPECT_TRUE(Matches(m, MakeTable(sizes)));  // sizes, strides and zeros
        EXPECT_EQ(m.GetSizeOfDimension(0), sizes[0]);
    }
    // A zero in the sizes does not give a 2x0 shape: the constructed matrix is the empty one, with
    // no elements and no dimensions.
    EXPECT_EQ(ZUN_doubleMatrix(ToIntArray({2, 0})).GetSize(), 0);
    EXPECT_EQ(ZUN_doubleMatrix(ToIntArray({2, 0})).GetNumberOfDimensions(), 0);
    // 65536 x 32768 is 2^31, one more than an int can hold, so the size computation throws instead
    // of wrapping around.
    EXPECT_THROW(ZUN_doubleMatrix(ToIntArray({1 << 16, 1 << 15})), std::overflow_error);

    // bad holds a zero size and huge multiplies to 2^32; both are refused below while a valid 2x3
    // matrix is in place.
    const int bad[] = {2, 0}, huge[] = {65536, 65536};
    // Refused here: a zero size, a negative dimension count, a size that overflows, SetSize(0),
    // dimension index 2 of a two-dimensional matrix, a negative index and a new size of 0.
    // Resizing dimension 1 to its current size 3 succeeds.
    ExpectCalls(MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}),
                {{MATRIX_CALL(m.Setup(bad, 2)), R}, {MATRIX_CALL(m.Setup(bad, -1)), R},
                 {MATRIX_CALL(ThrowsSizeOverflow([&] { m.Setup(huge, 2); })), 1, true}, {MATRIX_CALL(m.SetSize(0)), R},
                 {MATRIX_CALL(m.ResizeDimension(2, 4)), R}, {MATRIX_CALL(m.ResizeDimension(-1, 4)), R},
                 {MATRIX_CALL(m.ResizeDimension(0, 0)), R}, {MATRIX_CALL(m.ResizeDimension(1, 3)), ZUN_OK, true}});

    ZUN_doubleMatrix m = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    // Resizing does not keep old values: the result matches a fresh zero table of the new 2x4
    // shape.
    EXPECT_EQ(m.ResizeDimension(1, 4), ZUN_OK);
    EXPECT_TRUE(Matches(m, MakeTable({2, 4})));
    EXPECT_EQ(m.ResizeDimension(0, 1), ZUN_OK);  // the smallest size
    EXPECT_TRUE(Matches(m, MakeTable({1, 4})));
    // SetSize replaces the 1x4 shape with a single dimension of 5 elements.
    EXPECT_EQ(m.SetSize(5), ZUN_OK);
    EXPECT_TRUE(Matches(m, MakeTable({5})));
    EXPECT_EQ(m.SetSize(3), ZUN_OK);  // one dimension: resized
    EXPECT_TRUE(Matches(m, MakeTable({3})));
    EXPECT_EQ(m.SetSize(1), ZUN_OK);
    EXPECT_TRUE(Matches(m, MakeTable({1})));
    // With a count of 0 the contents of bad are not read, so its zero size is not refused and the
    // result is the empty matrix.
    EXPECT_EQ(m.Setup(bad, 0), ZUN_OK);
    EXPECT_TRUE(Matches(m, MakeTable({})));
    m = MatrixOf({2}, {1, 2});
    // CleanUp brings a filled matrix back to the same empty state as Setup with no dimensions.
    m.CleanUp();
    EXPECT_TRUE(Matches(m, MakeTable({})));
}

TEST(DoubleMatrixAddressing, IndexCoordinatesAndComparison) {
    ZUN_intArray decoded = ToIntArray({9});
    const ZUN_doubleMatrix fixed(ToIntArray({2, 3, 4}));
    // 24 is 2 x 3 x 4, one past the last flat index. Both refused calls leave decoded as it was,
    // still holding 9.
    EXPECT_EQ(fixed.IndexToCoordinates(24, decoded), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(fixed.IndexToCoordinates(-1, decoded), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(decoded), (std::vector<int>{9}));
    std::mt19937 rng(2);
    for (int trial = 0; trial < 60; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const ZUN_doubleMatrix m = ToMatrix(t);
        // For every coordinate tuple the flat index must equal the row-major reference, e.g. (1,
        // 2, 3) in 2x3x4 gives 1 x 12 + 2 x 4 + 3 = 23. Decoding that index gives the tuple back.
        ForEachCoords(t.sizes, [&](const Coords& c) {
            const int expected = static_cast<int>(FlatIndex(t.sizes, c));
            // CoordinatesToIndex also accepts an array of pointers, one per coordinate; both forms
            // must agree.
            std::vector<const int*> pointers;
            for (const int& x : c) pointers.push_back(&x);
            ZUN_intArray back;
            EXPECT_EQ(m.CoordinatesToIndex(c.data()), expected);
            EXPECT_EQ(m.CoordinatesToIndex(pointers.data()), expected);
            EXPECT_EQ(m.IndexToCoordinates(expected, back), ZUN_OK);
            EXPECT_EQ(ToVector(back), c);
            EXPECT_EQ(m.Subscript(ToIntArray(c)), t.At(c));
        });
    }

    // Exact equality (NaN never equal, -0.0 equal to 0.0); compatibility ignores values.
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}), transposed = MatrixOf({3, 2}, {1, 2, 3, 4, 5, 6});
    ZUN_doubleMatrix b = a, n1 = a, n2 = a;
    EXPECT_TRUE(a == b);
    // nextafter moves the last element by one ulp, which is enough for inequality: comparison has
    // no tolerance.
    b[5] = std::nextafter(6.0, 7.0);
    EXPECT_TRUE(a != b);
    b = a;
    // The change here is at index 0, so the comparison must not skip the first element.
    b[0] = 7.0;  // the first element counts too
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a.CompatibleWith(b));
    // The same six values in a 3x2 shape are neither equal nor compatible, so shape counts as well
    // as size.
    EXPECT_FALSE(a == transposed);
    EXPECT_FALSE(a.CompatibleWith(transposed));
    EXPECT_FALSE(a.CompatibleWith(MatrixOf({2}, {1, 2})));
    EXPECT_TRUE(ZUN_doubleMatrix() == ZUN_doubleMatrix());
    EXPECT_TRUE(ZUN_doubleMatrix().CompatibleWith(ZUN_doubleMatrix()));
    // Both copies hold NaN at the same place, and they still compare unequal, since NaN is never
    // equal to itself.
    n1[2] = n2[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(n1 == n2);
    EXPECT_TRUE(MatrixOf({1}, {0.0}) == MatrixOf({1}, {-0.0}));
}

TEST(DoubleMatrixArithmetic, ElementWiseAgainstReference) {
    const int R = ZUN_OUT_OF_RANGE;  // the refusal of the rows marked R
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 4);
        const Table ta = RandomTable(rng, sizes), tb = RandomTable(rng, sizes);
        const ZUN_doubleMatrix a = ToMatrix(ta), b = ToMatrix(tb);
        // One more weight than the last dimension has states: extra weights are allowed, and only
        // too few are refused below.
        std::vector<double> w(sizes.back() + 1);
        for (double& x : w) x = std::uniform_real_distribution<double>(-2, 2)(rng);
        const struct {
            const char* name;
            std::function<int(ZUN_doubleMatrix&)> apply;
            std::function<double(double, double, const Coords&)> element;
            bool intoZeros = false;  // applied to a zero matrix of the shape instead of a copy of a
        } ops[] = {
            {"Sum", [&](auto& m) { return m.Sum(a, b); }, [](double x, double y, auto&) { return x + y; }, true},
            {"Difference", [&](auto& m) { return m.Difference(a, b); }, [](double x, double y, auto&) { return x - y; },
             true},
            {"Add", [&](auto& m) { return m.Add(b); }, [](double x, double y, auto&) { return x + y; }},
            {"MultiplyBy", [](auto& m) { return m.MultiplyBy(1.75); },
             [](double x, double, auto&) { return x * 1.75; }},
            {"AddScalar", [](auto& m) { return m.AddScalar(-0.5); }, [](double x, double, auto&) { return x + -0.5; }},
            {"FillWith", [](auto& m) { return m.FillWith(0.25); }, [](double, double, auto&) { return 0.25; }},
            {"MultiplyByStateWeights", [&](auto& m) { return m.MultiplyByStateWeights(ToDoubleArray(w)); },
             [&](double x, double, const Coords& c) { return x * w[c.back()]; }}};
        for (const auto& op : ops) {
            SCOPED_TRACE(op.name);
            Table expected = ta;
            // The expected table applies each operation's element rule at every coordinate, using
            // a and b values and, for the weights, the last coordinate.
            ForEachCoords(sizes, [&](const Coords& c) { expected.At(c) = op.element(ta.At(c), tb.At(c), c); });
            // Sum and Difference get their result from a and b alone, so they run on a zero matrix
            // of the shape. The in-place operations modify a copy of a.
            ZUN_doubleMatrix m = op.intoZeros ? ZUN_doubleMatrix(ToIntArray(sizes)) : a;
            EXPECT_EQ(op.apply(m), ZUN_OK);
            EXPECT_TRUE(Matches(m, expected));
        }
    }

    // Mismatched shapes and too few weights are refused; the target is not reshaped.
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}), other = MatrixOf({3, 2}, {1, 1, 1, 1, 1, 1});
    const ZUN_doubleArray twoWeights = ToDoubleArray({2.0, 3.0});
    // A shape mismatch is refused in either argument order, and three states with only two weights
    // is refused too.
    ExpectCalls(a, {{MATRIX_CALL(m.Sum(a, other)), R}, {MATRIX_CALL(m.Sum(other, a)), R},
                    {MATRIX_CALL(m.Difference(a, other)), R}, {MATRIX_CALL(m.Difference(other, a)), R},
                    {MATRIX_CALL(m.Add(other)), R}, {MATRIX_CALL(m.MultiplyByStateWeights(twoWeights)), R}});
    // The target's own shape must match as well: a 3x2 target is not reshaped to receive the sum
    // of two 2x3 matrices.
    ExpectCalls(other, {{MATRIX_CALL(m.Sum(a, a)), R}});
    ZUN_doubleMatrix threeByTwo = MatrixOf({3, 2}, {1, 1, 2, 2, 3, 3});
    // Each run of two is scaled by (2, 3): {1,1} becomes {2,3}, {2,2} becomes {4,6} and {3,3}
    // becomes {6,9}.
    EXPECT_EQ(threeByTwo.MultiplyByStateWeights(twoWeights), ZUN_OK);
    EXPECT_EQ(ValuesOf(threeByTwo), (Values{2, 3, 4, 6, 6, 9}));
    ZUN_doubleMatrix empty;
    // An empty matrix accepts an empty weight array.
    EXPECT_EQ(empty.MultiplyByStateWeights(ZUN_doubleArray()), ZUN_OK);
}

TEST(DoubleMatrixCopy, ValuesInAndOut) {
    const int R = ZUN_OUT_OF_RANGE;  // the refusal of the rows marked R
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    const ZUN_doubleMatrix rows = MatrixOf({3, 2}, {1, 2, 3, 4, 5, 6}), threeWide(ToIntArray({2, 3}));
    ZUN_doubleArray seven = ToDoubleArray({6, 5, 4, 3, 2, 1, 0});
    // Into a 3x2 target a 2x3 source is refused although both hold six values, and data of seven
    // or two values is refused because the count must equal the size.
    ExpectCalls(ZUN_doubleMatrix(ToIntArray({3, 2})),
                {{MATRIX_CALL(m.CopyValues(a)), ZUN_INVALID_VALUE}, {MATRIX_CALL(m.SetData(seven)), ZUN_INVALID_VALUE},
                 {MATRIX_CALL(m.SetData(Values{1, 2})), ZUN_INVALID_VALUE}});
    // CopyRange takes source, source start, target start and count. A negative count gives
    // ZUN_NO_ITEM. Either start negative, or start 4 with count 3 past six elements, is out of
    // range.
    ExpectCalls(MatrixOf({6}, {0, 0, 0, 0, 0, 0}),
                {{MATRIX_CALL(m.CopyRange(a, 0, 0, -1)), ZUN_NO_ITEM}, {MATRIX_CALL(m.CopyRange(a, -1, 0, 1)), R},
                 {MATRIX_CALL(m.CopyRange(a, 4, 0, 3)), R}, {MATRIX_CALL(m.CopyRange(a, 0, -1, 1)), R},
                 {MATRIX_CALL(m.CopyRange(a, 0, 4, 3)), R}});
    // CopyRows needs runs of equal length: threeWide has runs of 3 and the 2x2x2 target runs of 2.
    // rows has three runs, and the target has four, so source row 2 plus 2 rows or target row 3
    // plus 2 rows overruns.
    ExpectCalls(ZUN_doubleMatrix(ToIntArray({2, 2, 2})),
                {{MATRIX_CALL(m.CopyRows(threeWide, 0, 0, 1)), ZUN_WRONG_NUM_STATES},
                 {MATRIX_CALL(m.CopyRows(rows, 0, 0, -1)), ZUN_NO_ITEM}, {MATRIX_CALL(m.CopyRows(rows, -1, 0, 1)), R},
                 {MATRIX_CALL(m.CopyRows(rows, 2, 0, 2)), R}, {MATRIX_CALL(m.CopyRows(rows, 0, -1, 1)), R},
                 {MATRIX_CALL(m.CopyRows(rows, 0, 3, 2)), R}, {MATRIX_CALL(m.CopyRows(rows, 0, 0, 0)), ZUN_OK, true}});
    // SetColumnToUnit takes run and state; a 2x3 matrix has runs 0 and 1 only. Copying a matrix
    // onto itself succeeds.
    ExpectCalls(a, {{MATRIX_CALL(m.SetColumnToUnit(2, 0)), R}, {MATRIX_CALL(m.SetColumnToUnit(-1, 0)), R},
                    {MATRIX_CALL(m.CopyValues(m)), ZUN_OK, true}});

    ZUN_doubleMatrix m(ToIntArray({2, 3}));
    EXPECT_EQ(m.CopyValues(a), ZUN_OK);
    EXPECT_EQ(ValuesOf(m), ValuesOf(a));
    // Dropping the seventh value leaves exactly six, which a 2x3 matrix accepts.
    seven.RemoveAt(6);
    EXPECT_EQ(m.SetData(seven), ZUN_OK);
    EXPECT_EQ(ValuesOf(m), (Values{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(m.SetData(Values{9, 8, 7, 6, 5, 4}), ZUN_OK);
    Values out(6, -1.0);
    // CopyDataTo writes all six elements in flat order into the caller's buffer, which must have
    // room for them.
    m.CopyDataTo(out.data());
    EXPECT_EQ(out, (Values{9, 8, 7, 6, 5, 4}));

    // Ranges up to the last element, and overlapping copies inside one matrix.
    ZUN_doubleMatrix target = MatrixOf({6}, {0, 0, 0, 0, 0, 0});
    // A zero count starting at 6, one past the end, is accepted.
    EXPECT_EQ(target.CopyRange(a, 5, 6, 0), ZUN_OK);
    // Source elements 2..5 (3, 4, 5, 6) land at target positions 1..4.
    EXPECT_EQ(target.CopyRange(a, 2, 1, 4), ZUN_OK);
    EXPECT_EQ(ValuesOf(target), (Values{0, 3, 4, 5, 6, 0}));
    // An overlapping copy one place forward behaves as if the source were read first: a naive
    // forward copy would give 0, 3, 3, 3, 3, 3.
    EXPECT_EQ(target.CopyRange(target, 1, 2, 4), ZUN_OK);
    EXPECT_EQ(ValuesOf(target), (Values{0, 3, 3, 4, 5, 6}));
    EXPECT_EQ(target.CopyRange(a, 0, 0, 6), ZUN_OK);  // from the first to the last element
    EXPECT_EQ(ValuesOf(target), ValuesOf(a));
    ZUN_doubleMatrix grid(ToIntArray({2, 2, 2}));
    // Source rows 1 and 2 ({3,4} and {5,6}) go to target rows 2 and 3 of the 2x2x2 grid.
    EXPECT_EQ(grid.CopyRows(rows, 1, 2, 2), ZUN_OK);
    EXPECT_EQ(ValuesOf(grid), (Values{0, 0, 0, 0, 3, 4, 5, 6}));
    // Three rows overwrite rows 0 to 2. Row 3 keeps {5,6} from the previous copy.
    EXPECT_EQ(grid.CopyRows(rows, 0, 0, 3), ZUN_OK);
    EXPECT_EQ(ValuesOf(grid), (Values{1, 2, 3, 4, 5, 6, 5, 6}));

    ZUN_doubleMatrix unit = a;
    EXPECT_EQ(unit.SetColumnToUnit(0, 1), ZUN_OK);  // the next run untouched
    EXPECT_EQ(ValuesOf(unit), (Values{0, 1, 0, 4, 5, 6}));
    unit = a;
    EXPECT_EQ(unit.SetColumnToUnit(1, 2), ZUN_OK);
    EXPECT_EQ(ValuesOf(unit), (Values{1, 2, 3, 0, 0, 1}));
    // State 7 lies outside the run of three and is not refused: the whole run becomes zeros, and
    // run 1 keeps its earlier unit value.
    EXPECT_EQ(unit.SetColumnToUnit(0, 7), ZUN_OK);  // a state outside the run: all zeros
    EXPECT_EQ(ValuesOf(unit), (Values{0, 0, 0, 0, 0, 1}));
}

TEST(DoubleMatrixRuns, NormalizeComparesSumsExactly) {
    // A zero run becomes uniform, a run summing to 1 is kept, negative entries
    // are scaled; a sum one ulp above 1.0 is rescaled (no tolerance); opposite
    // values that cancel exactly give uniform; a NaN sum spreads NaN.
    const double third = 1.0 / 3.0, justAbove = 0.5 + std::ldexp(1.0, -52), scale = 1.0 / (0.5 + justAbove);
    const double nan = std::nan("");
    // Five runs of three: all zeros, summing to 1, {-1,3,0} with sum 2, the sum one ulp above 1.0,
    // and {-1,1,0} with sum exactly 0.
    ZUN_doubleMatrix fixed = MatrixOf({5, 3}, {0, 0, 0, 0.25, 0.75, 0.0, -1, 3, 0.0, 0.5, justAbove, 0, -1, 1, 0});
    EXPECT_EQ(fixed.Normalize(), ZUN_OK);
    EXPECT_EQ(ValuesOf(fixed), (Values{third, third, third, 0.25, 0.75, 0.0, -0.5, 1.5, 0.0, 0.5 * scale,
                                       justAbove * scale, 0.0, third, third, third}));
    ZUN_doubleMatrix withNaN = MatrixOf({1, 2}, {0.5, nan});
    withNaN.Normalize();
    EXPECT_TRUE(std::isnan(withNaN[0]) && std::isnan(withNaN[1]));
    ZUN_doubleMatrix empty;
    EXPECT_EQ(empty.Normalize(), ZUN_OK);

    // Random runs: each element times the reciprocal of the left-to-right sum
    // (a division per element would differ in the last bit for some of them).
    std::mt19937 rng(4);
    const Table t = RandomTable(rng, {300, 3});
    Table expected = t;
    for (int r = 0; r < 300; ++r) {
        // The run is summed left to right and its reciprocal multiplies each element, matching the
        // code bit for bit.
        const double reciprocal = 1.0 / (t.At({r, 0}) + t.At({r, 1}) + t.At({r, 2}));
        for (int j = 0; j < 3; ++j) expected.At({r, j}) = t.At({r, j}) * reciprocal;
    }
    ZUN_doubleMatrix m = ToMatrix(t);
    m.Normalize();
    EXPECT_TRUE(Matches(m, expected));
}

TEST(DoubleMatrixRuns, SingleRunOperationsAndTheirBounds) {
    const int R = ZUN_OUT_OF_RANGE;  // the refusal of the rows marked R
    // Every index and coordinate one past its range is refused with the matrix
    // unchanged; the last valid one is accepted.
    const ZUN_doubleMatrix start = MatrixOf({2, 3}, {0.2, 0.3, 0.1, 0.6, 0.4, 0.0});
    auto at = [](std::vector<int> c) { return ToIntArray(c); };
    ZUN_intArray c;
    // In the two-coordinate slice form, fixing dimension 1 at both 2 and 0 selects no element, and
    // an empty slice counts as constant. Dimension or state indices past their range are refused.
    const std::vector<CallRow> rows = {
        {MATRIX_CALL(m.NormalizeRunAt(6)), R}, {MATRIX_CALL(m.NormalizeRunAt(-1)), R},
        {MATRIX_CALL(m.NormalizeRunAt(5)), 0},
        {MATRIX_CALL(m.IsRunNormalizedAt(6)), R}, {MATRIX_CALL(m.IsRunNormalizedAt(-1)), R},
        {MATRIX_CALL(m.IsRunNormalizedAt(5)), 1}, {MATRIX_CALL(m.IsRunNormalizedAt(0)), 0},
        {MATRIX_CALL(m.NormalizeRunAt(0)), 0}, {MATRIX_CALL(m.IsRunNormalizedAt(2)), 0},
        {MATRIX_CALL(m.CompleteRunAt(6)), R}, {MATRIX_CALL(m.CompleteRunAt(-1)), R},
        {MATRIX_CALL(m.NormalizeRun(c = at({2, 0}))), R}, {MATRIX_CALL(m.NormalizeRun(c = at({1, 3}))), R},
        {MATRIX_CALL(m.NormalizeRun(c = at({-1, 0}))), R}, {MATRIX_CALL(m.IsRunNormalized(c = at({2, 0}))), R},
        {MATRIX_CALL(m.IsRunNormalized(c = at({1, 3}))), R}, {MATRIX_CALL(m.IsRunNormalized(c = at({1}))), R},
        {MATRIX_CALL(m.IsRunNormalized(c = at({1, 2}))), 1}, {MATRIX_CALL(m.IsRunNormalized(c = at({0, 2}))), 0},
        {MATRIX_CALL(m.CompleteRun(c = at({2, 0}))), R},
        {MATRIX_CALL(m.CompleteRun(c = at({1, 3}))), R}, {MATRIX_CALL(m.IsConstantOnSlice(at({2, -1}), 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(at({-1, 3}), 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(at({0}), 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(at({1, 2}), 0.0)), 1}, {MATRIX_CALL(m.IsConstantOnSlice(2, 0, -1, 0, 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(-1, 0, 2, 0, 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(0, 2, 1, 0, 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(0, 0, 1, 3, 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(1, 3, 1, 0, 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(1, 0, 1, 3, 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(1, 2, 1, 0, 0.2)), 1},
        {MATRIX_CALL(m.IsConstantOnSlice(0, 1, 1, 2, 0.0)), 1}};
    ExpectCalls(start, rows);
    EXPECT_TRUE(start.IsValidCoordinates(ToIntArray({1, 2})));
    // Valid coordinates need exactly one entry per dimension, each within its dimension's size.
    for (const std::vector<int>& invalid : {std::vector<int>{2, 0}, {1, 3}, {0}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(start.IsValidCoordinates(ToIntArray(invalid))) << ::testing::PrintToString(invalid);

    // The coordinate forms zero the caller's last coordinate and leave extra entries.
    ZUN_doubleMatrix m = start;
    ZUN_intArray coords = ToIntArray({1, 2, 99});
    // Coordinates {1, 2} select run 1, which sums to 1.0. The state coordinate is reset to 0 and
    // the extra 99 is left alone.
    EXPECT_EQ(m.IsRunNormalized(coords), 1);
    EXPECT_EQ(ToVector(coords), (std::vector<int>{1, 0, 99}));
    ZUN_intArray bad = ToIntArray({1, 3});
    EXPECT_EQ(m.CompleteRun(bad), ZUN_OUT_OF_RANGE);
    // A refused call leaves the caller's coordinates as they were.
    EXPECT_EQ(ToVector(bad), (std::vector<int>{1, 3}));
    // Completing state 2 of the first run: 0.1 - 0.6 + 1.0 (in that order).
    coords = ToIntArray({0, 2});
    EXPECT_EQ(m.CompleteRun(coords), ZUN_OK);
    EXPECT_EQ(coords[1], 0);
    // The run sum starts at 0.0 and adds every state, the completed one included, before the
    // subtraction.
    EXPECT_EQ(ValuesOf(m), (Values{0.2, 0.3, 0.1 - (0.0 + 0.2 + 0.3 + 0.1) + 1.0, 0.6, 0.4, 0.0}));
    m = start;
    // Run 1 sums to 1.0, so its last element stays 0.0 - 1.0 + 1.0.
    EXPECT_EQ(m.CompleteRunAt(5), ZUN_OK);  // the last element
    EXPECT_EQ(m[5], 0.0 - 1.0 + 1.0);
    m = MatrixOf({3, 2}, {1, 3, 0, 0, 2, 2});
    coords = ToIntArray({2, 1, 99});
    EXPECT_EQ(m.NormalizeRun(coords), ZUN_OK);
    EXPECT_EQ(ToVector(coords), (std::vector<int>{2, 0, 99}));
    // Any flat index inside a run selects the whole run: index 2 is run 1, the all-zero {0,0},
    // which becomes uniform.
    EXPECT_EQ(m.NormalizeRunAt(2), ZUN_OK);
    EXPECT_EQ(ValuesOf(m), (Values{1, 3, 0.5, 0.5, 0.5, 0.5}));
    // Index 1 is the second state of run 0: {1, 3} divided by 4.
    EXPECT_EQ(m.NormalizeRunAt(1), ZUN_OK);
    EXPECT_EQ(ValuesOf(m), (Values{0.25, 0.75, 0.5, 0.5, 0.5, 0.5}));

    // Completion on random runs: the element minus the run sum, plus 1.0, in that order.
    std::mt19937 rng(8);
    const Table t = RandomTable(rng, {200, 4});
    Table expected = t;
    ZUN_doubleMatrix r = ToMatrix(t);
    for (int run = 0; run < 200; ++run) {
        const double sum = t.At({run, 0}) + t.At({run, 1}) + t.At({run, 2}) + t.At({run, 3});
        expected.At({run, run % 4}) = t.At({run, run % 4}) - sum + 1.0;
        // run * 4 + run % 4 is the flat index of state run % 4 in that run; for run 5 it is 21,
        // state 1.
        ASSERT_EQ(r.CompleteRunAt(run * 4 + run % 4), ZUN_OK);
    }
    EXPECT_TRUE(Matches(r, expected));
}

TEST(DoubleMatrixRuns, ConstantSlicesAgainstReference) {
    std::mt19937 rng(5);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int constantFound = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 3);
        const int dims = static_cast<int>(sizes.size());
        Table t = MakeTable(sizes);
        const double common = 0.5;
        // About 85% of the values equal common, so slices are often, but not always, constant.
        for (double& v : t.values) v = std::bernoulli_distribution(0.85)(rng) ? common : 1.5;
        const ZUN_doubleMatrix m = ToMatrix(t);
        Coords fixed(sizes.size());
        // Each dimension is fixed at a random state with probability one half and otherwise left
        // free as -1.
        for (int d = 0; d < dims; ++d) fixed[d] = std::bernoulli_distribution(0.5)(rng) ? pick(0, sizes[d] - 1) : -1;
        // The two-coordinate form fixes dimension a at sa and b at sb (none for -1).
        const int a = pick(-1, dims - 1), b = pick(-1, dims - 1);
        const int sa = a >= 0 ? pick(0, sizes[a] - 1) : 0, sb = b >= 0 ? pick(0, sizes[b] - 1) : 0;
        bool expected = true, pairExpected = true;
        ForEachCoords(sizes, [&](const Coords& c) {
            bool agrees = true;
            for (int d = 0; d < dims; ++d) agrees = agrees && (fixed[d] < 0 || c[d] == fixed[d]);
            if (agrees && t.At(c) != common) expected = false;
            if ((a < 0 || c[a] == sa) && (b < 0 || c[b] == sb) && t.At(c) != common) pairExpected = false;
        });
        constantFound += expected;
        EXPECT_EQ(m.IsConstantOnSlice(ToIntArray(fixed), common), expected ? 1 : 0);
        EXPECT_EQ(m.IsConstantOnSlice(a, sa, b, sb, common), pairExpected ? 1 : 0)
            << a << "=" << sa << " " << b << "=" << sb;
    }
    // Both bounds make sure the random slices gave constant and non-constant answers often enough
    // to mean something.
    EXPECT_GT(constantFound, 30);
    EXPECT_LT(constantFound, 270);

    const ZUN_doubleMatrix m = MatrixOf({2, 2}, {1, 1, 1, std::nan("")});
    // Column 1 holds the NaN, and NaN never equals 1.0.
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({-1, 1}), 1.0), 0);
    // Even a single NaN element does not match NaN as the value.
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({1, 1}), std::nan("")), 0);
    // An empty matrix with no coordinates is constant for any value.
    EXPECT_EQ(ZUN_doubleMatrix().IsConstantOnSlice(ZUN_intArray(), 1.0), 1);
    // A negative state fixes nothing, also when the other coordinate names the same dimension.
    const ZUN_doubleMatrix column = MatrixOf({2, 3}, {1, 2, 5, 1, 4, 5});
    // Only the state-2 constraint on dimension 1 counts, so the slice is column 2, {5, 5}.
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, 1, 2, 5.0), 1);
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, 1, 0, 1.0), 1);
    EXPECT_EQ(column.IsConstantOnSlice(1, 2, 1, -1, 5.0), 1);
    // With nothing fixed the slice is the whole matrix, which is not all 5.
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, -1, 0, 5.0), 0);
}

}  // namespace
