/*
 * Checks the shape-changing members of ZUN_doubleMatrix against naive reference operations on
 * matrix_reference tables. The members cover inserting, removing, slicing, reordering and summing
 * out dimensions, selecting states, weighted products with a factor, and editing the states of one
 * dimension. Each reference visits every coordinate of the new shape and reads the old table at a
 * coordinate derived from it. Random tables from fixed seeds drive most cases. Hand cases check
 * that refused arguments leave the matrix as it was, and that size products which overflow throw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "matrix_checks.h"

namespace {

using namespace matrix_reference;
using namespace matrix_checks;

// ---- the naive reference operations -------------------------------------------

Coords Without(const Coords& c, int d) {
    // Drops coordinate d, which maps a coordinate of a table with an inserted dimension back to
    // the table before it.
    Coords r = c;
    r.erase(r.begin() + d);
    return r;
}

// Puts s in at position d, the inverse of Without: With({1, 2}, 1, 0) is {1, 0, 2}.
Coords With(const Coords& c, int d, int s) {
    Coords r = c;
    r.insert(r.begin() + d, s);
    return r;
}

// Each cell of the grown table reads the old cell with the new coordinate removed, so the values
// repeat along the new dimension. Inserting size 3 at position 0 into {a, b} gives the row {a, b}
// three times.
Table RefInsertDimension(const Table& t, int position, int size) {
    std::vector<int> sizes = t.sizes;
    sizes.insert(sizes.begin() + position, size);
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) { r.At(c) = t.At(Without(c, position)); });
    return r;
}

// Keeps the slice where dimension d equals state, and that dimension disappears from the shape.
Table RefRemoveAtState(const Table& t, int d, int state) {
    std::vector<int> sizes = t.sizes;
    sizes.erase(sizes.begin() + d);
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) { r.At(c) = t.At(With(c, d, state)); });
    return r;
}

// order[i] names the old dimension that becomes dimension i, so new coordinate i is written back
// to old position order[i]. Order {1, 0} on sizes {2, 3} gives sizes {3, 2} with r(j, i) = t(i,
// j).
Table RefReorderDimensions(const Table& t, const std::vector<int>& order) {
    std::vector<int> sizes(order.size());
    for (size_t i = 0; i < order.size(); ++i) sizes[i] = t.sizes[order[i]];
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) {
        Coords old(order.size());
        for (size_t i = 0; i < order.size(); ++i) old[order[i]] = c[i];
        r.At(c) = t.At(old);
    });
    return r;
}

// map[i] names the dimension of t that factor dimension i runs along. For each result cell the sum
// runs over the states of d, reading the factor at the coordinates that map picks out. A dimension
// named twice therefore reads the factor's diagonal, and factor dimensions other than d stay fixed
// by the result cell.
Table RefSumOutProduct(const Table& t, int d, const Table& f, const std::vector<int>& map) {
    std::vector<int> sizes = t.sizes;
    sizes.erase(sizes.begin() + d);
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) {
        double sum = 0.0;
        for (int s = 0; s < t.sizes[d]; ++s) {
            const Coords full = With(c, d, s);
            Coords fc(map.size());
            for (size_t i = 0; i < map.size(); ++i) fc[i] = full[map[i]];
            sum += t.At(full) * f.At(fc);
        }
        r.At(c) = sum;
    });
    return r;
}

// The weighted sum over dimension d: the product with a factor of the weights along d.
Table RefSumOut(const Table& t, int d, const std::vector<double>& w) {
    // The weights form a one-dimensional factor whose only dimension runs along d.
    return RefSumOutProduct(t, d, TableOf({t.sizes[d]}, w), {d});
}

// Builds the result state by state from the old table through `source`, which
// names the old state feeding each new one (-1 for 0.0, -2 for `fill`).
template <typename SourceState>
Table RefStates(const Table& t, int d, int newSize, SourceState source, double fill = 0.0) {
    // Only dimension d changes size, and every other coordinate is copied unchanged into the old
    // coordinate.
    std::vector<int> sizes = t.sizes;
    sizes[d] = newSize;
    Table r = MakeTable(sizes);
    ForEachCoords(sizes, [&](const Coords& c) {
        // Any value from source other than -1 or -2 must be a state of the old dimension d.
        const int from = source(c[d]);
        Coords old = c;
        old[d] = from;
        r.At(c) = from == -1 ? 0.0 : from == -2 ? fill : t.At(old);
    });
    return r;
}

// Both bounds are inclusive.
int Pick(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// ---- tests ------------------------------------------------------------------------

TEST(MatrixReshape, DimensionOperationsAgainstReference) {
    // One-dimensional tables among them: removing, slicing or summing out the
    // only dimension leaves the empty matrix.
    std::mt19937 rng(101);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const ZUN_doubleMatrix original = ToMatrix(t);

        // Pick includes dims, so inserting after the last dimension is covered too.
        const int position = Pick(rng, 0, dims);
        const int size = Pick(rng, 1, 4);
        ZUN_doubleMatrix m = original;
        ASSERT_EQ(m.InsertDimension(position, size), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefInsertDimension(t, position, size)));

        const int d = Pick(rng, 0, dims - 1);
        const int state = Pick(rng, 0, t.sizes[d] - 1);
        const Table removed = RefRemoveAtState(t, d, state);
        m = original;
        ASSERT_EQ(m.RemoveDimensionAtState(d, state), ZUN_OK);
        EXPECT_TRUE(Matches(m, removed));
        // The slice target starts with an unrelated shape, which ExtractSlice must replace.
        ZUN_doubleMatrix slice(ToIntArray({5}));
        ASSERT_EQ(original.ExtractSlice(d, state, slice), ZUN_OK);
        EXPECT_TRUE(Matches(slice, removed));
        m = original;
        // Here the source doubles as the target.
        ASSERT_EQ(m.ExtractSlice(d, state, m), ZUN_OK);  // into itself
        EXPECT_TRUE(Matches(m, removed));

        const std::vector<int> order = RandomPermutation(rng, dims);
        m = original;
        ASSERT_EQ(m.ReorderDimensions(ToIntArray(order)), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefReorderDimensions(t, order)));

        std::vector<double> weights(t.sizes[d]);
        for (double& w : weights) w = std::uniform_real_distribution<double>(-2, 2)(rng);
        const Table summed = RefSumOut(t, d, weights);
        m = original;
        ASSERT_EQ(m.SumOutDimension(d, ToDoubleArray(weights)), ZUN_OK);
        EXPECT_TRUE(Matches(m, summed));
        // A preset one-cell target is used, and it must be overwritten by the result.
        ZUN_doubleMatrix out = MatrixOf({1}, {9});
        ASSERT_EQ(original.SumOutDimensionTo(d, ToDoubleArray(weights), out), ZUN_OK);
        EXPECT_TRUE(Matches(out, summed));
        m = original;
        // Without weights each state counts once, the same as weights that are all 1.
        ASSERT_EQ(m.SumOutDimension(d), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefSumOut(t, d, std::vector<double>(t.sizes[d], 1.0))));

        // AppendDimensions repeats the values over the other matrix's shape.
        const std::vector<int> extra = RandomSizes(rng, 0, 2, 3);
        // Each extra size goes after the current last dimension, in order, so the values repeat
        // over the other matrix's shape.
        Table expected = t;
        for (int s : extra) expected = RefInsertDimension(expected, static_cast<int>(expected.sizes.size()), s);
        m = original;
        ZUN_doubleMatrix other(ToIntArray(extra));
        ASSERT_EQ(m.AppendDimensions(other), ZUN_OK);
        EXPECT_TRUE(Matches(m, expected));
    }

    // Appending a matrix to itself uses its sizes from before the call.
    const Table t = TableOf({2}, {1, 2});
    ZUN_doubleMatrix m = ToMatrix(t);
    // Values {1, 2} along a new dimension of size 2 become {1, 1, 2, 2}.
    ASSERT_EQ(m.AppendDimensions(m), ZUN_OK);
    EXPECT_TRUE(Matches(m, RefInsertDimension(t, 1, 2)));
}

TEST(MatrixReshape, SelectStatesAppliesFromTheLastDimension) {
    std::mt19937 rng(202);
    int refused = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const ZUN_doubleMatrix m = ToMatrix(t);
        // The vector now and then has one entry more than there are dimensions; the reference loop
        // starts at dims - 1 and never reads that entry.
        std::vector<int> states(static_cast<size_t>(dims + Pick(rng, 0, 1)));
        for (int d = 0; d < static_cast<int>(states.size()); ++d) {
            const int size = d < dims ? t.sizes[d] : 3;
            const int kind = Pick(rng, 0, 19);
            // Out of 20 draws, 8 leave the dimension free (-1), 11 pick a valid state and 1 names
            // a state 0 to 2 past the end.
            states[d] = kind < 8 ? -1 : kind < 19 ? Pick(rng, 0, size - 1) : size + Pick(rng, 0, 2);
        }
        // Reference: one removal at a time, last dimension first, stopping at a failure.
        Table expected = t;
        int expectedStatus = ZUN_OK;
        // Working from the last dimension keeps the numbers of the dimensions not yet handled
        // valid after each removal. A failure keeps the removals already made, and out must hold
        // exactly that partial result.
        for (int d = dims - 1; d >= 0; --d) {
            if (states[d] < 0) continue;
            if (states[d] >= t.sizes[d]) {
                expectedStatus = ZUN_OUT_OF_RANGE;
                break;
            }
            expected = RefRemoveAtState(expected, d, states[d]);
        }
        // The count lets the closing check require that the refused path is met often enough.
        refused += expectedStatus != ZUN_OK;
        ZUN_doubleMatrix out = MatrixOf({2}, {7, 7});
        // The snapshot confirms that the source is left as it was when the result goes to another
        // matrix.
        const Snapshot source(m);
        EXPECT_EQ(m.SelectStates(ToIntArray(states), out), expectedStatus);
        EXPECT_TRUE(Matches(out, expected));
        EXPECT_TRUE(source.Unchanged(m));
        // Selecting into the matrix itself must give the same result and status.
        ZUN_doubleMatrix self = m;
        EXPECT_EQ(self.SelectStates(ToIntArray(states), self), expectedStatus);
        EXPECT_TRUE(Matches(self, expected));
    }
    EXPECT_GT(refused, 10);

    const ZUN_doubleMatrix m = MatrixOf({2, 2}, {1, 2, 3, 4});
    ZUN_doubleMatrix out = MatrixOf({1}, {5});
    const Snapshot before(out);
    // A single entry for two dimensions is refused before out is touched.
    EXPECT_EQ(m.SelectStates(ToIntArray({0}), out), ZUN_OUT_OF_RANGE);
    EXPECT_TRUE(before.Unchanged(out));
    EXPECT_EQ(m.SelectStates(ToIntArray({1, 0}), out), ZUN_OK);  // every dimension fixed: nothing left
    EXPECT_TRUE(Matches(out, MakeTable({})));
    EXPECT_EQ(m.SelectStates(ToIntArray({-1, -1}), out), ZUN_OK);
    EXPECT_TRUE(out == m);
}

TEST(MatrixReshape, SumOutProductAgainstReference) {
    std::mt19937 rng(303);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const int d = Pick(rng, 0, dims - 1);
        // The factor lies along a random subset of the dimensions in random
        // order, now and then along one dimension twice (its diagonal).
        std::vector<int> map = RandomPermutation(rng, dims);
        // The map keeps between 1 and all entries of the permutation, so d may or may not be among
        // them.
        map.resize(static_cast<size_t>(Pick(rng, 1, dims)));
        // One time in five, a dimension already in the map is added again.
        if (Pick(rng, 0, 4) == 0) map.push_back(map[Pick(rng, 0, static_cast<int>(map.size()) - 1)]);
        std::vector<int> factorSizes;
        for (int k : map) factorSizes.push_back(t.sizes[k]);
        const Table f = RandomTable(rng, factorSizes);

        ZUN_doubleMatrix m = ToMatrix(t);
        ASSERT_EQ(m.SumOutProduct(d, ToMatrix(f), ToIntArray(map)), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefSumOutProduct(t, d, f, map)));
    }

    // Dimension 2 of 2, a factor size 3 along a size-2 dimension, a map longer
    // than the factor or naming dimension 2, an empty factor.
    const ZUN_doubleMatrix f3 = MatrixOf({3}, {1, 10, 100});
    const int R = ZUN_OUT_OF_RANGE;
    // Refused here: d of 2 and of -1, the size-3 factor along size-2 dimension 0, a map longer
    // than the factor's one dimension, map entries 2 and -1, and an empty factor with an empty
    // map.
    ExpectCalls(MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6}),
                {{MATRIX_CALL(m.SumOutProduct(2, f3, ToIntArray({1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(-1, f3, ToIntArray({1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({0}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({1, 0}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({2}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, f3, ToIntArray({-1}))), R},
                 {MATRIX_CALL(m.SumOutProduct(1, ZUN_doubleMatrix(), ZUN_intArray())), R}});
    ZUN_doubleMatrix m = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m.SumOutProduct(1, f3, ToIntArray({1})), ZUN_OK);
    // Row {1, 2, 3} weighted by {1, 10, 100} gives 321, and row {4, 5, 6} gives 654.
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{1 + 20 + 300, 4 + 50 + 600}));
}

TEST(MatrixReshape, StateEditsAgainstReference) {
    std::mt19937 rng(404);
    for (int trial = 0; trial < 200; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        const int dims = static_cast<int>(t.sizes.size());
        const ZUN_doubleMatrix original = ToMatrix(t);
        const int d = Pick(rng, 0, dims - 1);
        const int n = t.sizes[d];

        ZUN_doubleMatrix m = original;
        // AddState appends one state filled with 0.0, which is source -1 in the reference.
        ASSERT_EQ(m.AddState(d), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefStates(t, d, n + 1, [&](int s) { return s < n ? s : -1; })));

        // Sizes can be 1, and the single state of a dimension cannot be removed.
        if (n > 1) {
            m = original;
            ASSERT_EQ(m.RemoveState(d), ZUN_OK);
            // RemoveState drops the last state.
            EXPECT_TRUE(Matches(m, RefStates(t, d, n - 1, [](int s) { return s; })));
        }

        const int position = Pick(rng, 0, n - 1);
        m = original;
        // The size stays n: the new value takes the position and later states move up one, with
        // the last falling off. For n = 3 and position 1 the states become {old 0, 0.625, old 1}.
        ASSERT_EQ(m.InsertState(d, position, 0.625), ZUN_OK);
        EXPECT_TRUE(Matches(
            m, RefStates(t, d, n, [&](int s) { return s < position ? s : s == position ? -2 : s - 1; }, 0.625)));

        m = original;
        // Later states move down one and the freed last state becomes 0.0. For n = 3 and position
        // 1 the states become {old 0, old 2, 0.0}.
        ASSERT_EQ(m.DeleteState(d, position), ZUN_OK);
        EXPECT_TRUE(Matches(m, RefStates(t, d, n, [&](int s) { return s < position ? s : s < n - 1 ? s + 1 : -1; })));

        const std::vector<int> order = RandomPermutation(rng, n);
        m = original;
        ASSERT_EQ(m.ReorderStates(d, ToIntArray(order)), ZUN_OK);
        // New state s takes old state order[s].
        EXPECT_TRUE(Matches(m, RefStates(t, d, n, [&](int s) { return order[s]; })));

        // A state put in (the dimension growing) anywhere from 0 to n, and
        // taken out again, gives the table back.
        const int slot = Pick(rng, 0, n);
        m = original;
        ASSERT_EQ(m.InsertNewState(d, slot, 0.25), ZUN_OK);
        EXPECT_TRUE(Matches(
            m, RefStates(t, d, n + 1, [&](int s) { return s < slot ? s : s == slot ? -2 : s - 1; }, 0.25)));
        // EraseState shrinks the dimension again, so the round trip must restore t exactly.
        ASSERT_EQ(m.EraseState(d, slot), ZUN_OK);
        EXPECT_TRUE(Matches(m, t));
    }
}

TEST(MatrixReshape, RefusedCallsLeaveTheMatrixUnchanged) {
    // Dimensions and states one past their ranges (and below them), bad orders,
    // too few weights; a single state cannot go.
    const ZUN_doubleMatrix start = MatrixOf({2, 3, 1}, {1, 2, 3, 4, 5, 6});
    ZUN_doubleMatrix out;
    const int R = ZUN_OUT_OF_RANGE;
    // Dimension 2 has size 1, so RemoveState(2) and EraseState(2, 0) are refused.
    // InsertDimension(1, 0) asks for an empty dimension, and SumOutDimension(1, ...) gets 2
    // weights for 3 states.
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
        {MATRIX_CALL(m.EraseState(3, 0)), R},
        {MATRIX_CALL(m.ReorderStates(3, ToIntArray({0}))), R}, {MATRIX_CALL(m.ReorderStates(1, ToIntArray({0, 1}))), R},
        {MATRIX_CALL(m.ReorderStates(1, ToIntArray({0, 2, 2}))), R},
        {MATRIX_CALL(m.ReorderStates(-1, ToIntArray({0, 1}))), R},
        {MATRIX_CALL(m.ExtractSlice(0, 2, out)), R}, {MATRIX_CALL(m.SumOutDimensionTo(5, ToDoubleArray({1}), out)), R},
        {MATRIX_CALL(m.SumOutDimensionTo(3, ToDoubleArray({1}), out)), R}});
    // None of the refused calls that name out as target may write to it, so it is still empty.
    EXPECT_TRUE(Matches(out, MakeTable({})));
    // One past the last dimension of a matrix that had one more: refused even
    // with weights, a factor or an order fitting the dropped dimension.
    ZUN_doubleMatrix shrunk = MatrixOf({2, 3, 7}, std::vector<double>(42, 1.0));
    // The sizes become {2, 3}, so dimension 2 no longer exists.
    ASSERT_EQ(shrunk.RemoveDimension(2), ZUN_OK);
    const ZUN_doubleArray sevenWeights = ToDoubleArray(std::vector<double>(7, 1.0));
    EXPECT_EQ(shrunk.SumOutDimensionTo(2, sevenWeights, out), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(shrunk.SumOutDimension(2, sevenWeights), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(shrunk.SumOutProduct(1, MatrixOf({7}, {1, 2, 3, 4, 5, 6, 7}), ToIntArray({2})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(shrunk.ReorderStates(2, ToIntArray({6, 5, 4, 3, 2, 1, 0})), ZUN_OUT_OF_RANGE);
    EXPECT_TRUE(Matches(shrunk, TableOf({2, 3}, std::vector<double>(6, 1.0))));

    // A size product that overflows throws before anything is touched.
    ExpectCalls(ZUN_doubleMatrix(ToIntArray({1 << 16})),
                {{MATRIX_CALL(ThrowsSizeOverflow([&] { m.AddDimension(1 << 15); })), 1, true},
                 {MATRIX_CALL(ThrowsSizeOverflow([&] { m.InsertDimension(0, 1 << 15); })), 1, true}});
}

TEST(MatrixReshape, AppendDimensionsKeepsTheStepsBeforeAFailure) {
    Table t = MakeTable({1000});
    for (int i = 0; i < 1000; ++i) t.values[i] = i * 0.5;
    ZUN_doubleMatrix m = ToMatrix(t);
    // Appending grows m to {1000, 3}, that is 3000 cells, and then the next dimension would need
    // 3000 × 2^20 cells, so the call throws.
    const ZUN_doubleMatrix other(ToIntArray({3, 1 << 20}));
    EXPECT_THROW(m.AppendDimensions(other), std::overflow_error);
    // The first appended dimension stays, as RefInsertDimension of size 3 at the end shows, so the
    // step before the failure is not undone.
    EXPECT_TRUE(Matches(m, RefInsertDimension(t, 1, 3)));
}

}  // namespace
