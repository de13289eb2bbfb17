// The double matrix: addressing, element-wise arithmetic, runs, reshaping and
// the cursor, each against the naive table of support/matrix_reference.h.
#include "core/doubleMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "core/status.h"
#include "support/matrix_reference.h"

namespace {

using namespace matrix_reference;
using Values = std::vector<double>;
using Visit = std::pair<Coords, int>;
// Short alias so each refused row in the call tables fits on one line; every row expecting R
// expects the out-of-range refusal.
const int R = ZUN_OUT_OF_RANGE;

// Shape, values and value block, to show that a refused call did not touch (or swap) anything.
struct Snapshot {
    // Records the address of the value block as well as a copy, so a call that puts in a new block
    // holding equal values is still caught.
    explicit Snapshot(const ZUN_doubleMatrix& m) : copy(m), block(m.GetItems()) {}
    ::testing::AssertionResult Unchanged(const ZUN_doubleMatrix& m) const {
        // Sizes and strides are both compared, so a call that kept the sizes but re-strode the
        // values counts as a shape change.
        if (ToVector(m.GetSizes()) != ToVector(copy.GetSizes()) || ToVector(m.GetStrides()) != ToVector(copy.GetStrides()))
            return ::testing::AssertionFailure() << "shape changed";
        // Pointer identity, not content: this is the check that catches a swapped block.
        if (m.GetItems() != block) return ::testing::AssertionFailure() << "value block replaced";
        // Sizes are compared first so that memcmp reads only as many doubles as both hold, and an
        // empty matrix skips memcmp. Comparing bits rather than using == means a sign flip of zero
        // or a rewritten NaN also counts as a change.
        if (m.GetSize() != copy.GetSize() ||
            (m.GetSize() > 0 && std::memcmp(m.GetItems(), copy.GetItems(), sizeof(double) * m.GetSize()) != 0))
            return ::testing::AssertionFailure() << "values changed";
        return ::testing::AssertionSuccess();
    }
    // The state from before the call, compared against the matrix after it.
    ZUN_doubleMatrix copy;
    // The block address seen at construction, compared only as a pointer and never read through.
    const double* block;
};

// One call on a copy of a matrix; a call not answering ZUN_OK (refused, or a query's 1) keeps it untouched.
struct CallRow {
    // The call's own source text, supplied by MATRIX_CALL and shown by SCOPED_TRACE when the row
    // fails.
    const char* name;
    // Runs on the copy made for the row, never on the start matrix.
    std::function<int(ZUN_doubleMatrix&)> call;
    // The exact return value expected; every value other than ZUN_OK also triggers the unchanged
    // check.
    int status;
};

// Expands to two initializers, the text and a lambda. The lambda captures by reference, so a
// test's locals such as c or out can be assigned inside the expression, and its parameter m is the
// row's copy.
#define MATRIX_CALL(expression) #expression, [&](ZUN_doubleMatrix & m) { return (expression); }

// Each row gets a fresh copy of start, so one row's effects never reach the next. The snapshot is
// taken of that copy, which is the matrix the call sees.
void ExpectCalls(const ZUN_doubleMatrix& start, const std::vector<CallRow>& rows) {
    for (const CallRow& row : rows) {
        SCOPED_TRACE(row.name);
        ZUN_doubleMatrix m = start;
        const Snapshot before(m);
        // A mismatched status is reported but does not stop the row: the unchanged check still
        // runs.
        EXPECT_EQ(row.call(m), row.status);
        // Rows expected to answer ZUN_OK only have their status checked, because those calls may
        // rightly change the matrix.
        if (row.status != ZUN_OK) { EXPECT_TRUE(before.Unchanged(m)); }
    }
}

// Both bounds are inclusive; for example, Pick(rng, -1, 2) yields one of -1, 0, 1 or 2.
int Pick(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

TEST(DoubleMatrixAddressing, IndexCoordinatesAndComparison) {
    ZUN_intArray decoded;
    // Sizes 2, 3 and 4 give flat indices 0 to 23, so 24 is the first index past the end.
    EXPECT_EQ(ZUN_doubleMatrix(ToIntArray({2, 3, 4})).IndexToCoordinates(24, decoded), ZUN_OUT_OF_RANGE);
    std::mt19937 rng(2);
    for (int trial = 0; trial < 60; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const ZUN_doubleMatrix m = ToMatrix(t);
        ForEachCoords(t.sizes, [&](const Coords& c) {
            // The reference's flat index for c is the answer that both CoordinatesToIndex
            // overloads must give.
            const int expected = static_cast<int>(FlatIndex(t.sizes, c));
            // The pointer overload takes one pointer per coordinate. These point into c, which
            // outlives this lambda call.
            std::vector<const int*> pointers;
            for (const int& x : c) pointers.push_back(&x);
            ZUN_intArray back;
            EXPECT_EQ(m.CoordinatesToIndex(c.data()), expected);
            EXPECT_EQ(m.CoordinatesToIndex(pointers.data()), expected);
            // Round trip: the index decodes back to exactly the coordinates it came from.
            EXPECT_EQ(m.IndexToCoordinates(expected, back), ZUN_OK);
            EXPECT_EQ(ToVector(back), c);
            // Subscript must read the same value as the naive table at those coordinates.
            EXPECT_EQ(m.Subscript(ToIntArray(c)), t.At(c));
        });
    }

    // Exact equality: NaN never equal, -0.0 equal to 0.0, first and last element count.
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}), transposed = MatrixOf({3, 2}, {1, 2, 3, 4, 5, 6});
    // Each copy differs from a in a single place, so equality is tested one element at a time.
    ZUN_doubleMatrix last = a, first = a, n1 = a, n2 = a;
    // The smallest double above 6.0, in the last element: a tolerance or a skipped last element
    // would wrongly report these as equal.
    last[5] = std::nextafter(6.0, 7.0);
    first[0] = 7.0;
    // Both copies hold a NaN in the same place, yet they must compare unequal, because NaN != NaN
    // under IEEE comparison.
    n1[2] = n2[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(a == ZUN_doubleMatrix(a));
    EXPECT_TRUE(a != last);
    EXPECT_FALSE(a == first);
    EXPECT_FALSE(n1 == n2);
    // The values are the same but the shapes differ (2 by 3 against 3 by 2), so equality must
    // include the sizes.
    EXPECT_FALSE(a == transposed);
    // -0.0 == 0.0 under ==, so matrix equality compares values, not bit patterns as Snapshot does.
    EXPECT_TRUE(MatrixOf({1}, {0.0}) == MatrixOf({1}, {-0.0}));
}

TEST(DoubleMatrixArithmetic, ElementWiseAgainstReference) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 4);
        const Table ta = RandomTable(rng, sizes), tb = RandomTable(rng, sizes);
        const ZUN_doubleMatrix a = ToMatrix(ta), b = ToMatrix(tb);
        // One weight more than the last dimension has states, showing that a longer weight array
        // is accepted. The expected values use only w[0] to w[sizes.back() - 1].
        std::vector<double> w(sizes.back() + 1);
        for (double& x : w) x = std::uniform_real_distribution<double>(-2, 2)(rng);
        const struct {
            const char* name;
            std::function<int(ZUN_doubleMatrix&)> apply;
            std::function<double(double, double, const Coords&)> element;
            // Sum and Difference write into m, so starting from zeros shows the result does not
            // depend on m's previous contents.
            bool intoZeros = false;  // applied to a zero matrix of the shape instead of a copy of a
        } ops[] = {
            {"Sum", [&](auto& m) { return m.Sum(a, b); }, [](double x, double y, auto&) { return x + y; }, true},
            {"Difference", [&](auto& m) { return m.Difference(a, b); }, [](double x, double y, auto&) { return x - y; },
             true},
            {"Add", [&](auto& m) { return m.Add(b); }, [](double x, double y, auto&) { return x + y; }},
            {"MultiplyBy", [](auto& m) { return m.MultiplyBy(1.75); }, [](double x, double, auto&) { return x * 1.75; }},
            {"AddScalar", [](auto& m) { return m.AddScalar(-0.5); }, [](double x, double, auto&) { return x + -0.5; }},
            {"FillWith", [](auto& m) { return m.FillWith(0.25); }, [](double, double, auto&) { return 0.25; }},
            {"MultiplyByStateWeights", [&](auto& m) { return m.MultiplyByStateWeights(ToDoubleArray(w)); },
             [&](double x, double, const Coords& c) { return x * w[c.back()]; }}};
        for (const auto& op : ops) {
            SCOPED_TRACE(op.name);
            Table expected = ta;
            // Each expected element comes from the two reference values at c and from c itself;
            // weighting by the last coordinate is how a state weight is picked.
            ForEachCoords(sizes, [&](const Coords& c) { expected.At(c) = op.element(ta.At(c), tb.At(c), c); });
            // The other rows work in place on a copy of a.
            ZUN_doubleMatrix m = op.intoZeros ? ZUN_doubleMatrix(ToIntArray(sizes)) : a;
            EXPECT_EQ(op.apply(m), ZUN_OK);
            EXPECT_TRUE(Matches(m, expected));
        }
    }
    EXPECT_EQ(ZUN_doubleMatrix().MultiplyByStateWeights(ZUN_doubleArray()), ZUN_OK);  // no runs to weigh
}

TEST(DoubleMatrixRuns, SingleRunOperationsAndTheirBounds) {
    // Every index and coordinate one past its range is refused; the last valid one is accepted.
    const ZUN_doubleMatrix start = MatrixOf({2, 3}, {0.2, 0.3, 0.1, 0.6, 0.4, 0.0});
    // Shortens the coordinate rows below.
    auto at = [](std::vector<int> c) { return ToIntArray(c); };
    // Lives outside the lambdas so the rows can assign to it. The coordinate forms write to their
    // argument, as the checks further down show.
    ZUN_intArray c;
    // In start the two runs are 0.2, 0.3, 0.1 (sum 0.6) and 0.6, 0.4, 0.0 (sum 1.0), at flat
    // indices 0 to 2 and 3 to 5. So flat index 6 is one past the end, the run at 5 is already
    // normalized (1), and the run at 0 is not (0). The coordinate {1, 2} reads 0.0, {0} has too
    // few entries, and in the two-coordinate form a dimension of 2 or a state of 2 or 3 is past
    // its range.
    ExpectCalls(start, {
        {MATRIX_CALL(m.NormalizeRunAt(6)), R}, {MATRIX_CALL(m.NormalizeRunAt(-1)), R},
        {MATRIX_CALL(m.NormalizeRunAt(5)), 0}, {MATRIX_CALL(m.NormalizeRun(c = at({1, 2}))), 0},
        {MATRIX_CALL(m.IsRunNormalizedAt(6)), R}, {MATRIX_CALL(m.IsRunNormalizedAt(-1)), R},
        {MATRIX_CALL(m.IsRunNormalizedAt(5)), 1}, {MATRIX_CALL(m.IsRunNormalizedAt(0)), 0},
        {MATRIX_CALL(m.CompleteRunAt(6)), R}, {MATRIX_CALL(m.CompleteRunAt(-1)), R},
        {MATRIX_CALL(m.NormalizeRun(c = at({2, 0}))), R}, {MATRIX_CALL(m.NormalizeRun(c = at({1, 3}))), R},
        {MATRIX_CALL(m.IsRunNormalized(c = at({1, 3}))), R}, {MATRIX_CALL(m.IsRunNormalized(c = at({1}))), R},
        {MATRIX_CALL(m.CompleteRun(c = at({2, 0}))), R}, {MATRIX_CALL(m.CompleteRun(c = at({1, 3}))), R},
        {MATRIX_CALL(m.IsConstantOnSlice(at({2, -1}), 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(at({-1, 3}), 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(at({0}), 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(at({1, 2}), 0.0)), 1},
        {MATRIX_CALL(m.IsConstantOnSlice(2, 0, -1, 0, 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(0, 2, 1, 0, 0.2)), R},
        {MATRIX_CALL(m.IsConstantOnSlice(1, 3, 1, 0, 0.2)), R}, {MATRIX_CALL(m.IsConstantOnSlice(1, 0, 1, 3, 0.2)), R}});

    // The coordinate forms zero the caller's last coordinate and leave extra entries.
    ZUN_doubleMatrix m = start;
    ZUN_intArray coords = ToIntArray({1, 2, 99});
    // The run {1, *} sums to 1.0, so the answer is 1; afterwards its last coordinate is 0, and the
    // extra entry 99 is not touched.
    EXPECT_EQ(m.IsRunNormalized(coords), 1);
    EXPECT_EQ(ToVector(coords), (std::vector<int>{1, 0, 99}));
    coords = ToIntArray({1, 2, 99});
    // Normalizing a run that is already normalized still succeeds, and still zeroes the last
    // coordinate.
    EXPECT_EQ(m.NormalizeRun(coords), ZUN_OK);
    EXPECT_EQ(ToVector(coords), (std::vector<int>{1, 0, 99}));
    // Completing state 2 of the first run: 0.1 - 0.6 + 1.0 (in that order).
    coords = ToIntArray({0, 2});
    EXPECT_EQ(m.CompleteRun(coords), ZUN_OK);
    // CompleteRun also leaves the caller's last coordinate at 0.
    EXPECT_EQ(coords[1], 0);
    // The run sum is written as 0.0 + 0.2 + 0.3 + 0.1 so that the expected value rounds exactly as
    // a sum accumulated from zero in state order; the comparison is exact.
    EXPECT_EQ(ValuesOf(m), (Values{0.2, 0.3, 0.1 - (0.0 + 0.2 + 0.3 + 0.1) + 1.0, 0.6, 0.4, 0.0}));

    // Completion on random runs: the element minus the run sum, plus 1.0, in that order.
    std::mt19937 rng(8);
    // 200 runs of 4 states each, so run r starts at flat index r * 4.
    const Table t = RandomTable(rng, {200, 4});
    Table expected = t;
    ZUN_doubleMatrix r = ToMatrix(t);
    for (int run = 0; run < 200; ++run) {
        // Added left to right from state 0, matching the accumulation order that the exact
        // comparison at the end depends on.
        const double sum = t.At({run, 0}) + t.At({run, 1}) + t.At({run, 2}) + t.At({run, 3});
        // run % 4 cycles the completed state through 0 to 3; for example, run 6 completes state 2
        // at flat index 26.
        expected.At({run, run % 4}) = t.At({run, run % 4}) - sum + 1.0;
        // Stops at the first refusal, so the comparison below never runs on a half-processed
        // matrix.
        ASSERT_EQ(r.CompleteRunAt(run * 4 + run % 4), ZUN_OK);
    }
    EXPECT_TRUE(Matches(r, expected));
}

TEST(DoubleMatrixRuns, ConstantSlicesAgainstReference) {
    std::mt19937 rng(5);
    int constantFound = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 3);
        const int dims = static_cast<int>(sizes.size());
        Table t = MakeTable(sizes);
        const double common = 0.5;
        // With 85 percent of entries common, small slices are often constant and large ones
        // rarely; the bounds on constantFound check that both answers occur.
        for (double& v : t.values) v = std::bernoulli_distribution(0.85)(rng) ? common : 1.5;
        const ZUN_doubleMatrix m = ToMatrix(t);
        // An entry of -1 leaves that dimension free; any other value fixes it.
        Coords fixed(sizes.size());
        for (int d = 0; d < dims; ++d)
            fixed[d] = std::bernoulli_distribution(0.5)(rng) ? Pick(rng, 0, sizes[d] - 1) : -1;
        // The two-coordinate form fixes dimension a at sa and b at sb (none for -1).
        const int a = Pick(rng, -1, dims - 1), b = Pick(rng, -1, dims - 1);
        // When a dimension is -1 its state is unused, so 0 is passed.
        const int sa = a >= 0 ? Pick(rng, 0, sizes[a] - 1) : 0, sb = b >= 0 ? Pick(rng, 0, sizes[b] - 1) : 0;
        bool expected = true, pairExpected = true;
        ForEachCoords(sizes, [&](const Coords& c) {
            bool agrees = true;
            // The coordinates agree when every fixed dimension matches.
            for (int d = 0; d < dims; ++d) agrees = agrees && (fixed[d] < 0 || c[d] == fixed[d]);
            if (agrees && t.At(c) != common) expected = false;
            // a and b may name the same dimension. If sa and sb then differ, no element satisfies
            // both, the slice is empty, and the expected answer stays 1.
            if ((a < 0 || c[a] == sa) && (b < 0 || c[b] == sb) && t.At(c) != common) pairExpected = false;
        });
        constantFound += expected;
        // Answers only 1 or 0 here, never a refusal, since every coordinate is in range or -1.
        EXPECT_EQ(m.IsConstantOnSlice(ToIntArray(fixed), common), expected ? 1 : 0);
        EXPECT_EQ(m.IsConstantOnSlice(a, sa, b, sb, common), pairExpected ? 1 : 0)
            << a << "=" << sa << " " << b << "=" << sb;
    }
    // Over 300 trials neither answer may take more than 270, so a function stuck on one answer
    // fails.
    EXPECT_GT(constantFound, 30);
    EXPECT_LT(constantFound, 270);

    // A negative state fixes nothing, also when the other coordinate names the same dimension.
    const ZUN_doubleMatrix column = MatrixOf({2, 3}, {1, 2, 5, 1, 4, 5});
    // Rows {1, 2, 5} and {1, 4, 5}: with the first state negative, only column 2 is fixed, and it
    // holds 5 and 5.
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, 1, 2, 5.0), 1);
    // Column 0 holds 1 and 1.
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, 1, 0, 1.0), 1);
    // The same as the first check with the two coordinates swapped, so the order of the pair does
    // not matter.
    EXPECT_EQ(column.IsConstantOnSlice(1, 2, 1, -1, 5.0), 1);
    // Neither coordinate fixes anything, so the whole matrix is tested against 5, and it holds
    // other values.
    EXPECT_EQ(column.IsConstantOnSlice(1, -1, -1, 0, 5.0), 0);
}

// ---- the naive reference operations -------------------------------------------

// The table of the given sizes whose entry at c is value(c).
template <typename Value>
Table Built(const std::vector<int>& sizes, Value value) {
    // Fills the entries in ForEachCoords order, calling value once per coordinate.
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) { r.At(c) = value(c); });
    return r;
}

// The new coordinate at position is erased before reading t, so the values repeat along the
// inserted dimension.
Table RefInsertDimension(const Table& t, int position, int size) {
    std::vector<int> sizes = t.sizes;
    sizes.insert(sizes.begin() + position, size);
    return Built(sizes, [&](Coords c) {
        c.erase(c.begin() + position);
        return t.At(c);
    });
}

// The removed dimension is read at the fixed state, so the result is the slice at that state.
Table RefRemoveAtState(const Table& t, int d, int state) {
    std::vector<int> sizes = t.sizes;
    sizes.erase(sizes.begin() + d);
    return Built(sizes, [&](Coords c) {
        c.insert(c.begin() + d, state);
        return t.At(c);
    });
}

// New dimension i is old dimension order[i]. For example, order {2, 0, 1} turns sizes {a, b, c}
// into {c, a, b}, and new coordinates (x, y, z) read old (y, z, x).
Table RefReorderDimensions(const Table& t, const std::vector<int>& order) {
    std::vector<int> sizes(order.size());
    for (size_t i = 0; i < order.size(); ++i) sizes[i] = t.sizes[order[i]];
    return Built(sizes, [&](const Coords& c) {
        Coords old(order.size());
        for (size_t i = 0; i < order.size(); ++i) old[order[i]] = c[i];
        return t.At(old);
    });
}

// For each coordinate of the smaller table, the old coordinate is rebuilt with s at d, and f is
// read at the entries of that full coordinate named by map. A repeated map entry reads f on its
// diagonal; s runs from 0 upward, adding to 0.0.
Table RefSumOutProduct(const Table& t, int d, const Table& f, const std::vector<int>& map) {
    std::vector<int> sizes = t.sizes;
    sizes.erase(sizes.begin() + d);
    return Built(sizes, [&](const Coords& c) {
        double sum = 0.0;
        for (int s = 0; s < t.sizes[d]; ++s) {
            Coords full = c, fc(map.size());
            full.insert(full.begin() + d, s);
            for (size_t i = 0; i < map.size(); ++i) fc[i] = full[map[i]];
            sum += t.At(full) * f.At(fc);
        }
        return sum;
    });
}

// The weighted sum over dimension d: the product with a factor of the weights along d.
Table RefSumOut(const Table& t, int d, const std::vector<double>& w) {
    // The weights become a one-dimensional factor lying along d itself.
    return RefSumOutProduct(t, d, TableOf({t.sizes[d]}, w), {d});
}

// Builds the result state by state from the old table through `source`, which
// names the old state feeding each new one (-1 for 0.0, -2 for `fill`).
template <typename SourceState>
Table RefStates(const Table& t, int d, int newSize, SourceState source, double fill = 0.0) {
    // Only dimension d changes size; the other dimensions keep their sizes and coordinates.
    std::vector<int> sizes = t.sizes;
    sizes[d] = newSize;
    return Built(sizes, [&](Coords c) {
        // c[d] is overwritten with the source state, so the sentinels -1 and -2 are tested on that
        // same slot.
        c[d] = source(c[d]);
        return c[d] == -1 ? 0.0 : c[d] == -2 ? fill : t.At(c);
    });
}

// Each call on its own copy of the matrix succeeds and gives the reference table.
struct OpRow {
    // Shown by SCOPED_TRACE.
    const char* name;
    // Applied to a fresh copy of the original.
    std::function<int(ZUN_doubleMatrix&)> call;
    // The full table expected after the call.
    Table expected;
};

// ASSERT_EQ returns from this helper on a failed status, so the remaining rows are skipped and
// Matches never runs on a matrix the call refused.
void ExpectOps(const ZUN_doubleMatrix& original, const std::vector<OpRow>& ops) {
    for (const OpRow& op : ops) {
        SCOPED_TRACE(op.name);
        ZUN_doubleMatrix m = original;
        ASSERT_EQ(op.call(m), ZUN_OK);
        EXPECT_TRUE(Matches(m, op.expected));
    }
}

TEST(MatrixReshape, DimensionOperationsAgainstReference) {
    // Removing, slicing or summing out the only dimension of a table leaves the empty matrix.
    std::mt19937 rng(101);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const ZUN_doubleMatrix original = ToMatrix(t);
        // Runs up to dims inclusive, so inserting after the last dimension is covered.
        const int position = Pick(rng, 0, dims);
        const int size = Pick(rng, 1, 4);
        const int d = Pick(rng, 0, dims - 1);
        const int state = Pick(rng, 0, t.sizes[d] - 1);
        const std::vector<int> order = RandomPermutation(rng, dims);
        std::vector<double> weights(t.sizes[d]);
        for (double& w : weights) w = std::uniform_real_distribution<double>(-2, 2)(rng);
        // AppendDimensions repeats the values over the other matrix's shape.
        const std::vector<int> extra = RandomSizes(rng, 0, 2, 3);
        Table appended = t;
        // Each extra dimension is added after the current last one, in the order the other matrix
        // lists them.
        for (int s : extra) appended = RefInsertDimension(appended, static_cast<int>(appended.sizes.size()), s);
        const Table removed = RefRemoveAtState(t, d, state), summed = RefSumOut(t, d, weights);
        const ZUN_doubleArray w = ToDoubleArray(weights);
        // Only its shape is used; the expected table repeats t's values over it.
        const ZUN_doubleMatrix other(ToIntArray(extra));
        // The comma rows first give m a different shape (5 elements, or one element holding 9) and
        // then write the result into it from original, so the output's old shape and values must
        // not show through. The row ExtractSlice(d, state, m) reads and writes the same matrix.
        // SumOutDimension(d) without weights must equal weighting every state by 1.0.
        ExpectOps(original, {
            {MATRIX_CALL(m.InsertDimension(position, size)), RefInsertDimension(t, position, size)},
            {MATRIX_CALL(m.RemoveDimensionAtState(d, state)), removed},
            {MATRIX_CALL((m = ZUN_doubleMatrix(ToIntArray({5})), original.ExtractSlice(d, state, m))), removed},
            {MATRIX_CALL(m.ExtractSlice(d, state, m)), removed},  // into itself
            {MATRIX_CALL(m.ReorderDimensions(ToIntArray(order))), RefReorderDimensions(t, order)},
            {MATRIX_CALL(m.SumOutDimension(d, w)), summed},
            {MATRIX_CALL((m = MatrixOf({1}, {9}), original.SumOutDimensionTo(d, w, m))), summed},
            {MATRIX_CALL(m.SumOutDimension(d)), RefSumOut(t, d, std::vector<double>(t.sizes[d], 1.0))},
            {MATRIX_CALL(m.AppendDimensions(other)), appended}});
    }

    // Appending a matrix to itself uses its sizes from before the call.
    const Table two = TableOf({2}, {1, 2});
    // {1, 2} becomes 1, 1, 2, 2 with sizes {2, 2}. Reading its own sizes after growing would give
    // a different shape.
    ExpectOps(ToMatrix(two), {{MATRIX_CALL(m.AppendDimensions(m)), RefInsertDimension(two, 1, 2)}});
}

TEST(MatrixReshape, SumOutProductAgainstReference) {
    std::mt19937 rng(303);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const int d = Pick(rng, 0, dims - 1);
        // The factor lies along random dimensions in random order, now and then one twice (its diagonal).
        std::vector<int> map = RandomPermutation(rng, dims);
        // The factor keeps between 1 and dims of the permuted dimensions.
        map.resize(static_cast<size_t>(Pick(rng, 1, dims)));
        // One trial in five repeats an entry of the map, so the factor is read along its diagonal.
        if (Pick(rng, 0, 4) == 0) map.push_back(map[Pick(rng, 0, static_cast<int>(map.size()) - 1)]);
        std::vector<int> factorSizes;
        // Each factor dimension takes the size of the dimension of t it lies along, so the shapes
        // always agree in these trials.
        for (int k : map) factorSizes.push_back(t.sizes[k]);
        const Table f = RandomTable(rng, factorSizes);

        ZUN_doubleMatrix m = ToMatrix(t);
        ASSERT_EQ(m.SumOutProduct(d, ToMatrix(f), ToIntArray(map)), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefSumOutProduct(t, d, f, map)));
    }

    // Dimension 2 of 2, a factor size 3 along a size-2 dimension, bad maps, an empty factor.
    const ZUN_doubleMatrix f3 = MatrixOf({3}, {1, 10, 100});
    // Against sizes {2, 3}: dimension 2 and dimension -1 do not exist, map {0} lays size 3 along
    // size 2, map {1, 0} has two entries for a one-dimensional factor, 2 and -1 are not
    // dimensions, and the empty factor with an empty map is refused.
    ExpectCalls(MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}),
                {{MATRIX_CALL(m.SumOutProduct(2, f3, ToIntArray({1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(-1, f3, ToIntArray({1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({0}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({1, 0}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({2}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({-1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, ZUN_doubleMatrix(), ZUN_intArray())), R}});
}

TEST(MatrixReshape, StateEditsAgainstReference) {
    std::mt19937 rng(404);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const ZUN_doubleMatrix original = ToMatrix(t);
        const int d = Pick(rng, 0, dims - 1);
        // n is the size of dimension d, and the state edits are measured against it.
        const int n = t.sizes[d];
        const int position = Pick(rng, 0, n - 1);
        const std::vector<int> order = RandomPermutation(rng, n);
        // AddState adds a state n filled with 0.0. InsertState keeps the size n: with n = 3 and
        // position 1 the states read old 0, the fill, old 1, and old 2 is lost. DeleteState also
        // keeps n: with position 0 the states read old 1, old 2, then 0.0. ReorderStates makes new
        // state s read old order[s].
        std::vector<OpRow> ops = {
            {MATRIX_CALL(m.AddState(d)), RefStates(t, d, n + 1, [&](int s) { return s < n ? s : -1; })},
            {MATRIX_CALL(m.InsertState(d, position, 0.625)),
             RefStates(t, d, n, [&](int s) { return s < position ? s : s == position ? -2 : s - 1; }, 0.625)},
            {MATRIX_CALL(m.DeleteState(d, position)),
             RefStates(t, d, n, [&](int s) { return s < position ? s : s < n - 1 ? s + 1 : -1; })},
            {MATRIX_CALL(m.ReorderStates(d, ToIntArray(order))), RefStates(t, d, n, [&](int s) { return order[s]; })}};
        // RemoveState drops the last state; it is only tried when there is a state left over,
        // since a single state cannot go.
        if (n > 1) ops.push_back({MATRIX_CALL(m.RemoveState(d)), RefStates(t, d, n - 1, [](int s) { return s; })});
        ExpectOps(original, ops);

        // A state put in (the dimension growing) anywhere from 0 to n and taken out gives the table back.
        const int slot = Pick(rng, 0, n);
        ZUN_doubleMatrix m = original;
        ASSERT_EQ(m.InsertNewState(d, slot, 0.25), ZUN_OK);
        EXPECT_TRUE(Matches(
            m, RefStates(t, d, n + 1, [&](int s) { return s < slot ? s : s == slot ? -2 : s - 1; }, 0.25)));
        // Erasing the same slot must undo the insertion exactly, shrinking the dimension back to
        // n.
        ASSERT_EQ(m.EraseState(d, slot), ZUN_OK);
        EXPECT_TRUE(Matches(m, t));
    }
}

TEST(MatrixReshape, RefusedCallsLeaveTheMatrixUnchanged) {
    // Dimensions and states past their ranges, bad orders, too few weights; a single state cannot go.
    const ZUN_doubleMatrix start = MatrixOf({2, 3, 1}, {1, 2, 3, 4, 5, 6});
    // Written to only by the refused ExtractSlice and SumOutDimensionTo rows, then checked to be
    // still empty.
    ZUN_doubleMatrix out;
    // For example, InsertDimension allows positions 0 to 3, so 4 is refused; InsertNewState allows
    // slots 0 to 3 on dimension 1, so 4 is refused. RemoveState(2) and EraseState(2, 0) would take
    // dimension 2's only state. ReorderStates(1, {0, 1}) is one entry short and {0, 2, 2} repeats
    // a state. SumOutDimension(1, {1, 1}) gives two weights for three states, and
    // ResizeDimension(1, 0) asks for a size of zero.
    ExpectCalls(start, {
        {MATRIX_CALL(m.InsertDimension(-1, 2)), R}, {MATRIX_CALL(m.InsertDimension(4, 2)), R},
        {MATRIX_CALL(m.InsertDimension(1, 0)), R}, {MATRIX_CALL(m.RemoveDimensionAtState(3, 0)), R},
        {MATRIX_CALL(m.RemoveDimensionAtState(-1, 0)), R}, {MATRIX_CALL(m.RemoveDimensionAtState(1, 3)), R},
        {MATRIX_CALL(m.RemoveDimensionAtState(1, -1)), R}, {MATRIX_CALL(m.RemoveDimension(3)), R},
        {MATRIX_CALL(m.ReorderDimensions(ToIntArray({0, 1}))), R},
        {MATRIX_CALL(m.ReorderDimensions(ToIntArray({0, 1, 1}))), R},
        {MATRIX_CALL(m.ReorderDimensions(ToIntArray({0, 1, 3}))), R}, {MATRIX_CALL(m.SumOutDimension(3)), R},
        {MATRIX_CALL(m.SumOutDimension(3, ToDoubleArray({1, 1, 1}))), R}, {MATRIX_CALL(m.SumOutDimension(-1)), R},
        {MATRIX_CALL(m.SumOutDimension(1, ToDoubleArray({1, 1}))), R}, {MATRIX_CALL(m.AddState(3)), R},
        {MATRIX_CALL(m.AddState(-1)), R}, {MATRIX_CALL(m.RemoveState(2)), R}, {MATRIX_CALL(m.RemoveState(3)), R},
        {MATRIX_CALL(m.RemoveState(-1)), R}, {MATRIX_CALL(m.InsertState(1, 3, 9.0)), R},
        {MATRIX_CALL(m.InsertState(1, -1, 9.0)), R}, {MATRIX_CALL(m.InsertState(3, 0, 9.0)), R},
        {MATRIX_CALL(m.InsertState(-1, 0, 9.0)), R}, {MATRIX_CALL(m.DeleteState(1, 3)), R},
        {MATRIX_CALL(m.DeleteState(1, -1)), R}, {MATRIX_CALL(m.DeleteState(-1, 0)), R},
        {MATRIX_CALL(m.InsertNewState(1, 4, 9.0)), R}, {MATRIX_CALL(m.InsertNewState(1, -1, 9.0)), R},
        {MATRIX_CALL(m.InsertNewState(3, 0, 9.0)), R}, {MATRIX_CALL(m.InsertNewState(-1, 0, 9.0)), R},
        {MATRIX_CALL(m.EraseState(2, 0)), R}, {MATRIX_CALL(m.EraseState(1, 3)), R},
        {MATRIX_CALL(m.EraseState(3, 0)), R}, {MATRIX_CALL(m.ResizeDimension(3, 2)), R},
        {MATRIX_CALL(m.ResizeDimension(-1, 2)), R}, {MATRIX_CALL(m.ResizeDimension(1, 0)), R},
        {MATRIX_CALL(m.ReorderStates(3, ToIntArray({0}))), R}, {MATRIX_CALL(m.ReorderStates(1, ToIntArray({0, 1}))), R},
        {MATRIX_CALL(m.ReorderStates(1, ToIntArray({0, 2, 2}))), R},
        {MATRIX_CALL(m.ReorderStates(-1, ToIntArray({0, 1}))), R},
        {MATRIX_CALL(m.ExtractSlice(0, 2, out)), R}, {MATRIX_CALL(m.SumOutDimensionTo(5, ToDoubleArray({1}), out)), R},
        {MATRIX_CALL(m.SumOutDimensionTo(3, ToDoubleArray({1}), out)), R}});
    // The refused calls on out must not have reshaped it.
    EXPECT_TRUE(Matches(out, MakeTable({})));
    ZUN_doubleMatrix resized = start;
    ASSERT_EQ(resized.ResizeDimension(0, 1), ZUN_OK);  // a dimension may shrink to a single state
    EXPECT_EQ(resized.GetSizeOfDimension(0), 1);
    ZUN_doubleMatrix flat = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    // Sizes {2, 3} become a single dimension of 4.
    ASSERT_EQ(flat.SetSize(4), ZUN_OK);  // on more than one dimension SetSize starts over
    EXPECT_EQ(flat.GetNumberOfDimensions(), 1);
    EXPECT_EQ(flat.GetSize(), 4);
}

TEST(MatrixCursor, LocksEndsDirectCoordinateChangesAndTheFirstDimension) {
    const ZUN_doubleMatrix m(ToIntArray({2, 3})), wide(ToIntArray({3, 4})), empty;
    // Dimension 1 is locked and set directly to 2, so only dimension 0 moves. SetCoordinatesIndex
    // brings the index to 2 for coordinates (0, 2).
    ZUN_matrixCursor cursor(m);
    cursor.LockDimension(1);
    cursor.GetCoordinates()[1] = 2;
    EXPECT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
    // Dimension 0 steps from 0 to 1, giving index 1 * 3 + 2 = 5, the last element of the locked
    // column.
    EXPECT_EQ(cursor.Next(m), ZUN_OK);
    EXPECT_EQ(cursor.Next(m), ZUN_OUT_OF_RANGE);  // at the end the step is refused and the cursor stays
    EXPECT_EQ(Visit(ToVector(cursor.GetCoordinates()), cursor.GetIndex()), Visit({1, 2}, 5));
    // A matrix with no elements refuses steps in both directions.
    ZUN_matrixCursor none(empty);
    EXPECT_EQ(none.Next(empty), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(none.Previous(empty), ZUN_OUT_OF_RANGE);

    // A locked coordinate changed directly is picked up by the next step.
    ZUN_matrixCursor moved(wide);
    // Dimension 0 is locked at 0, so the first Next moves dimension 1 to (0, 1).
    moved.LockDimension(0);
    EXPECT_EQ(moved.Next(wide), ZUN_OK);
    // Set without SetCoordinatesIndex, so the stored index is now stale.
    moved.GetCoordinates()[0] = 2;
    EXPECT_EQ(moved.Next(wide), ZUN_OK);
    // (2, 2) on width 4 gives 2 * 4 + 2 = 10, so the step recomputed the index from the
    // coordinates instead of adding to the stale index 1.
    EXPECT_EQ(Visit(ToVector(moved.GetCoordinates()), moved.GetIndex()), Visit({2, 2}, 10));

    // A stale unlocked coordinate 5 just past the last dimension, in the inline storage: stepping back
    // from the first configuration must still refuse rather than step that slot. The place is zeroed, so
    // GoLast or GoFirst reading a flag before the first entry would write into the guard word before the cursor.
    struct alignas(8) StalePlace { int guard[2]; unsigned char object[sizeof(ZUN_matrixCursor)]; } stalePlace{};
    // The object starts at offset 8, so an alignment of at most 8 keeps the placement valid.
    static_assert(alignof(ZUN_matrixCursor) <= 8, "placed at offset 8");
    stalePlace.guard[1] = 5;
    const ZUN_doubleMatrix flat(ToIntArray({3}));
    auto* stale = new (stalePlace.object) ZUN_matrixCursor(flat);
    // The storage must have a slot at index 1, past the single coordinate in use, for the stale
    // value.
    ASSERT_GE(stale->GetCoordinates().GetCapacity(), 2);
    // Written through Items() beyond the coordinates in use.
    stale->GetCoordinates().Items()[1] = 5;
    stale->GoLast(flat);
    // On size 3 the last configuration is coordinate 2, at index 2.
    EXPECT_EQ(Visit(ToVector(stale->GetCoordinates()), stale->GetIndex()), Visit({2}, 2));
    stale->GoFirst();
    // The slot holding 5 must not be stepped in its place.
    EXPECT_EQ(stale->Previous(flat), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(stale->GetIndex(), 0);
    EXPECT_EQ(stalePlace.guard[1], 5);
    // Ends the cursor's lifetime; the bytes themselves belong to stalePlace.
    stale->~ZUN_matrixCursor();
}

TEST(MatrixCursor, VisitedSetUnderRandomLocks) {
    std::mt19937 rng(6);
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 5, 4);
        const ZUN_doubleMatrix m(ToIntArray(sizes));
        const size_t dims = sizes.size();
        // -1 means free; any other value is the state that dimension is locked at.
        Coords lockedAt(dims, -1);
        for (size_t d = 0; d < dims; ++d)
            if (std::bernoulli_distribution(0.4)(rng)) lockedAt[d] = Pick(rng, 0, sizes[d] - 1);

        std::vector<Visit> expected;
        // The reference visits every coordinate in ForEachCoords order; those disagreeing with a
        // lock are skipped.
        ForEachCoords(sizes, [&](const Coords& c) {
            for (size_t d = 0; d < dims; ++d)
                if (lockedAt[d] >= 0 && c[d] != lockedAt[d]) return;
            expected.emplace_back(c, static_cast<int>(FlatIndex(sizes, c)));
        });

        ZUN_matrixCursor cursor(m);
        for (size_t d = 0; d < dims; ++d) {
            if (lockedAt[d] < 0) continue;
            cursor.LockDimension(static_cast<int>(d));
            cursor.GetCoordinates()[static_cast<int>(d)] = lockedAt[d];
        }
        // The expected first visit carries the locked states, so GoFirst must keep them;
        // SetCoordinatesIndex then brings the index in line before the first record.
        cursor.GoFirst();
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
        std::vector<Visit> forward;
        do {
            forward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Next(m) == ZUN_OK && forward.size() <= expected.size());
        EXPECT_EQ(forward, expected);

        // Starts from the last configuration under the same locks.
        cursor.GoLast(m);
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
        std::vector<Visit> backward;
        do {
            backward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Previous(m) == ZUN_OK && backward.size() <= expected.size());
        // Reversed, so that stepping backward must visit exactly the forward set in exact reverse
        // order.
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
    }
}

}  // namespace
