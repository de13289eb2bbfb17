#include "core/doubleMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/matrix_reference.h"

namespace {

using matrix_reference::Coords;
using matrix_reference::FlatIndex;
using matrix_reference::ForEachCoords;
using matrix_reference::Matches;
using matrix_reference::MatrixOf;
using matrix_reference::RandomSizes;
using matrix_reference::RandomTable;
using matrix_reference::Table;
using matrix_reference::ToDoubleArray;
using matrix_reference::ToIntArray;
using matrix_reference::ToMatrix;
using matrix_reference::ToVector;
using matrix_reference::ValuesOf;

// Shape and values exactly as before (values compared bit for bit, so NaN counts).
bool SameState(const ZUN_doubleMatrix& a, const ZUN_doubleMatrix& b) {
    if (ToVector(a.GetSizes()) != ToVector(b.GetSizes()) || ToVector(a.GetStrides()) != ToVector(b.GetStrides()) ||
        a.GetSize() != b.GetSize())
        return false;
    return a.GetSize() == 0 || std::memcmp(a.GetItems(), b.GetItems(), sizeof(double) * a.GetSize()) == 0;
}

TEST(DoubleMatrixShape, StridesAndElementCount) {
    const ZUN_doubleMatrix invalid(ToIntArray({2, 0}));
    EXPECT_EQ(invalid.GetNumberOfDimensions(), 0);
    EXPECT_EQ(invalid.GetSize(), 0);

    std::mt19937 rng(1);
    for (int trial = 0; trial < 100; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 6, 5);
        ZUN_doubleMatrix r;
        ASSERT_EQ(r.Setup(sizes.data(), static_cast<int>(sizes.size())), 0);
        EXPECT_EQ(ToVector(r.GetSizes()), sizes);
        EXPECT_EQ(ToVector(r.GetStrides()), matrix_reference::Strides(sizes));
        EXPECT_EQ(r.GetSize(), matrix_reference::ElementCount(sizes));
        EXPECT_EQ(r.GetSizeOfDimension(0), sizes[0]);
    }
}

TEST(DoubleMatrixShape, RefusedSetupLeavesTheMatrix) {
    ZUN_doubleMatrix m = MatrixOf({2, 2}, {1, 2, 3, 4});
    const ZUN_doubleMatrix before = m;
    const int bad[] = {2, 0};
    EXPECT_EQ(m.Setup(bad, 2), -2);
    EXPECT_EQ(m.Setup(bad, -1), -2);
    EXPECT_TRUE(SameState(m, before));

    const int huge[] = {65536, 65536};
    std::string message;
    try {
        m.Setup(huge, 2);
    } catch (const std::overflow_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "ZUN_smulThrowOnOverflow");
    EXPECT_TRUE(SameState(m, before));
    EXPECT_THROW(ZUN_doubleMatrix(ToIntArray({1 << 16, 1 << 15})), std::overflow_error);

    EXPECT_EQ(m.Setup(bad, 0), 0);
    EXPECT_EQ(m.GetNumberOfDimensions(), 0);
    EXPECT_EQ(m.GetSize(), 0);
}

TEST(DoubleMatrixShape, SetSizeAndResizeDimension) {
    ZUN_doubleMatrix m = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m.SetSize(0), -2);
    EXPECT_EQ(m.GetSize(), 6);
    EXPECT_EQ(m.SetSize(5), 0);
    EXPECT_EQ(ToVector(m.GetSizes()), (std::vector<int>{5}));
    EXPECT_EQ(ToVector(m.GetStrides()), (std::vector<int>{1}));

    ZUN_doubleMatrix r = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    const ZUN_doubleMatrix before = r;
    EXPECT_EQ(r.ResizeDimension(2, 4), -2);
    EXPECT_EQ(r.ResizeDimension(-1, 4), -2);
    EXPECT_EQ(r.ResizeDimension(0, 0), -2);
    EXPECT_EQ(r.ResizeDimension(1, 3), 0);  // unchanged size keeps the values too
    EXPECT_TRUE(SameState(r, before));
    EXPECT_EQ(r.ResizeDimension(1, 4), 0);
    EXPECT_EQ(ToVector(r.GetSizes()), (std::vector<int>{2, 4}));
    EXPECT_EQ(ToVector(r.GetStrides()), (std::vector<int>{4, 1}));
    EXPECT_EQ(r.GetSize(), 8);

    r.CleanUp();
    EXPECT_EQ(r.GetNumberOfDimensions(), 0);
    EXPECT_EQ(r.GetSize(), 0);
}

TEST(DoubleMatrixAddressing, IndexAndCoordinatesAgreeWithReference) {
    const ZUN_doubleMatrix fixed(ToIntArray({2, 3, 4}));
    ZUN_intArray decoded = ToIntArray({9});
    EXPECT_EQ(fixed.IndexToCoordinates(24, decoded), -2);
    EXPECT_EQ(fixed.IndexToCoordinates(-1, decoded), -2);
    EXPECT_EQ(ToVector(decoded), (std::vector<int>{9}));

    std::mt19937 rng(2);
    for (int trial = 0; trial < 60; ++trial) {
        const Table t = RandomTable(rng, RandomSizes(rng, 1, 5, 4));
        ZUN_doubleMatrix m = ToMatrix(t);
        ForEachCoords(t.sizes, [&](const Coords& c) {
            const int expected = static_cast<int>(FlatIndex(t.sizes, c));
            EXPECT_EQ(m.CoordinatesToIndex(c.data()), expected);
            std::vector<const int*> pointers;
            for (const int& x : c) pointers.push_back(&x);
            EXPECT_EQ(m.CoordinatesToIndex(pointers.data()), expected);
            ZUN_intArray back;
            EXPECT_EQ(m.IndexToCoordinates(expected, back), 0);
            EXPECT_EQ(ToVector(back), c);
            EXPECT_EQ(m.Subscript(ToIntArray(c)), t.At(c));
        });
    }
}

TEST(DoubleMatrixComparison, ExactEqualityAndCompatibility) {
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    ZUN_doubleMatrix b = a;
    EXPECT_TRUE(a == b);
    b[5] = std::nextafter(6.0, 7.0);
    EXPECT_TRUE(a != b);
    const ZUN_doubleMatrix transposed = MatrixOf({3, 2}, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(a == transposed);
    EXPECT_FALSE(a.CompatibleWith(transposed));
    EXPECT_TRUE(a.CompatibleWith(b));
    EXPECT_TRUE(ZUN_doubleMatrix().CompatibleWith(ZUN_doubleMatrix()));
    EXPECT_TRUE(ZUN_doubleMatrix() == ZUN_doubleMatrix());

    ZUN_doubleMatrix n1 = a;
    ZUN_doubleMatrix n2 = a;
    n1[2] = n2[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(n1 == n2);
    EXPECT_TRUE(MatrixOf({1}, {0.0}) == MatrixOf({1}, {-0.0}));
}

TEST(DoubleMatrixArithmetic, ElementWiseAgainstReference) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 4);
        const Table ta = RandomTable(rng, sizes);
        const Table tb = RandomTable(rng, sizes);
        const ZUN_doubleMatrix a = ToMatrix(ta);
        const ZUN_doubleMatrix b = ToMatrix(tb);
        Table sum = ta, difference = ta, scaled = ta, shifted = ta, weighted = ta;
        std::vector<double> w(sizes.back() + 1);
        for (double& x : w) x = std::uniform_real_distribution<double>(-2, 2)(rng);
        for (size_t i = 0; i < ta.values.size(); ++i) {
            sum.values[i] = ta.values[i] + tb.values[i];
            difference.values[i] = ta.values[i] - tb.values[i];
            scaled.values[i] = ta.values[i] * 1.75;
            shifted.values[i] = ta.values[i] + -0.5;
        }
        ForEachCoords(sizes, [&](const Coords& c) { weighted.At(c) = ta.At(c) * w[c.back()]; });

        ZUN_doubleMatrix m(ToIntArray(sizes));
        EXPECT_EQ(m.Sum(a, b), 0);
        EXPECT_TRUE(Matches(m, sum));
        EXPECT_EQ(m.Difference(a, b), 0);
        EXPECT_TRUE(Matches(m, difference));
        m = a;
        EXPECT_EQ(m.Add(b), 0);
        EXPECT_TRUE(Matches(m, sum));
        m = a;
        EXPECT_EQ(m.MultiplyBy(1.75), 0);
        EXPECT_TRUE(Matches(m, scaled));
        m = a;
        EXPECT_EQ(m.AddScalar(-0.5), 0);
        EXPECT_TRUE(Matches(m, shifted));
        m = a;
        EXPECT_EQ(m.MultiplyByStateWeights(ToDoubleArray(w)), 0);
        EXPECT_TRUE(Matches(m, weighted));
        EXPECT_EQ(m.FillWith(0.25), 0);
        for (int i = 0; i < m.GetSize(); ++i) EXPECT_EQ(m[i], 0.25);
    }

    // Mismatched shapes are refused and change nothing.
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    const ZUN_doubleMatrix other = MatrixOf({3, 2}, {1, 1, 1, 1, 1, 1});
    ZUN_doubleMatrix m = a;
    EXPECT_EQ(m.Sum(a, other), -2);
    EXPECT_EQ(m.Sum(other, a), -2);
    EXPECT_EQ(m.Difference(a, other), -2);
    EXPECT_EQ(m.Add(other), -2);
    ZUN_doubleArray shortWeights;
    shortWeights.Add(2.0);
    shortWeights.Add(3.0);
    EXPECT_EQ(m.MultiplyByStateWeights(shortWeights), -2);
    EXPECT_TRUE(SameState(m, a));
    ZUN_doubleMatrix result = other;
    EXPECT_EQ(result.Sum(a, a), -2);  // the target is not reshaped
    EXPECT_TRUE(SameState(result, other));

    ZUN_doubleMatrix threeByTwo = MatrixOf({3, 2}, {1, 1, 2, 2, 3, 3});
    EXPECT_EQ(threeByTwo.MultiplyByStateWeights(shortWeights), 0);
    EXPECT_EQ(ValuesOf(threeByTwo), (std::vector<double>{2, 3, 4, 6, 6, 9}));
}

TEST(DoubleMatrixCopy, ValuesInAndOut) {
    const ZUN_doubleMatrix a = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    ZUN_doubleMatrix m(ToIntArray({2, 3}));
    EXPECT_EQ(m.CopyValues(a), 0);
    EXPECT_EQ(ValuesOf(m), ValuesOf(a));
    ZUN_doubleMatrix wrong(ToIntArray({3, 2}));
    EXPECT_EQ(wrong.CopyValues(a), -4);
    EXPECT_EQ(ValuesOf(wrong), std::vector<double>(6, 0.0));
    EXPECT_EQ(m.CopyValues(m), 0);

    ZUN_doubleArray data = ToDoubleArray({6.0, 5.0, 4.0, 3.0, 2.0, 1.0});
    EXPECT_EQ(m.SetData(data), 0);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{6, 5, 4, 3, 2, 1}));
    data.Add(0.0);
    EXPECT_EQ(m.SetData(data), -4);
    EXPECT_EQ(m.SetData(std::vector<double>{1, 2}), -4);
    EXPECT_EQ(ValuesOf(m), (std::vector<double>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(m.SetData(std::vector<double>{9, 8, 7, 6, 5, 4}), 0);
    std::vector<double> out(6, -1.0);
    m.CopyDataTo(out.data());
    EXPECT_EQ(out, (std::vector<double>{9, 8, 7, 6, 5, 4}));

    // CopyRange: codes first, then overlapping copies inside one matrix.
    ZUN_doubleMatrix target = MatrixOf({6}, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(target.CopyRange(a, 0, 0, -1), -3);
    EXPECT_EQ(target.CopyRange(a, -1, 0, 1), -2);
    EXPECT_EQ(target.CopyRange(a, 4, 0, 3), -2);
    EXPECT_EQ(target.CopyRange(a, 0, -1, 1), -2);
    EXPECT_EQ(target.CopyRange(a, 0, 4, 3), -2);
    EXPECT_EQ(ValuesOf(target), std::vector<double>(6, 0.0));
    EXPECT_EQ(target.CopyRange(a, 5, 6, 0), 0);
    EXPECT_EQ(target.CopyRange(a, 2, 1, 4), 0);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{0, 3, 4, 5, 6, 0}));
    EXPECT_EQ(target.CopyRange(target, 1, 2, 4), 0);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{0, 3, 3, 4, 5, 6}));

    // CopyRows copies whole runs.
    const ZUN_doubleMatrix rows = MatrixOf({3, 2}, {1, 2, 3, 4, 5, 6});
    ZUN_doubleMatrix grid = MatrixOf({2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0});
    const ZUN_doubleMatrix threeWide(ToIntArray({2, 3}));
    EXPECT_EQ(grid.CopyRows(threeWide, 0, 0, 1), -19);
    EXPECT_EQ(grid.CopyRows(rows, 0, 0, -1), -3);
    EXPECT_EQ(grid.CopyRows(rows, -1, 0, 1), -2);
    EXPECT_EQ(grid.CopyRows(rows, 2, 0, 2), -2);
    EXPECT_EQ(grid.CopyRows(rows, 0, -1, 1), -2);
    EXPECT_EQ(grid.CopyRows(rows, 0, 3, 2), -2);
    EXPECT_EQ(grid.CopyRows(rows, 0, 0, 0), 0);
    EXPECT_EQ(ValuesOf(grid), std::vector<double>(8, 0.0));
    EXPECT_EQ(grid.CopyRows(rows, 1, 2, 2), 0);
    EXPECT_EQ(ValuesOf(grid), (std::vector<double>{0, 0, 0, 0, 3, 4, 5, 6}));
    EXPECT_EQ(grid.CopyRows(rows, 0, 0, 3), 0);
    EXPECT_EQ(ValuesOf(grid), (std::vector<double>{1, 2, 3, 4, 5, 6, 5, 6}));

    ZUN_doubleMatrix unit = MatrixOf({2, 3}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(unit.SetColumnToUnit(1, 2), 0);
    EXPECT_EQ(ValuesOf(unit), (std::vector<double>{1, 2, 3, 0, 0, 1}));
    EXPECT_EQ(unit.SetColumnToUnit(0, 7), 0);
    EXPECT_EQ(ValuesOf(unit), (std::vector<double>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(unit.SetColumnToUnit(2, 0), -2);
    EXPECT_EQ(unit.SetColumnToUnit(-1, 0), -2);
    EXPECT_EQ(ValuesOf(unit), (std::vector<double>{0, 0, 0, 0, 0, 1}));
}

TEST(DoubleMatrixRuns, NormalizeComparesSumsExactly) {
    // A zero run becomes uniform, a run summing to 1 is kept, negative entries are scaled.
    ZUN_doubleMatrix fixed = MatrixOf({3, 3}, {0, 0, 0, 0.25, 0.75, 0.0, -1, 3, 0.0});
    EXPECT_EQ(fixed.Normalize(), 0);
    const double third = 1.0 / 3.0;
    EXPECT_EQ(ValuesOf(fixed), (std::vector<double>{third, third, third, 0.25, 0.75, 0.0, -0.5, 1.5, 0.0}));

    // A sum one ulp above 1.0 is rescaled (no tolerance); opposite values that
    // cancel exactly give uniform; a NaN sum spreads NaN.
    const double justAbove = 0.5 + std::ldexp(1.0, -52);
    ZUN_doubleMatrix edge = MatrixOf({3, 2}, {0.5, justAbove, -1.0, 1.0, 0.5, std::nan("")});
    edge.Normalize();
    const double edgeScale = 1.0 / (0.5 + justAbove);
    EXPECT_EQ(edge[0], 0.5 * edgeScale);
    EXPECT_EQ(edge[1], justAbove * edgeScale);
    EXPECT_EQ(edge[2], 0.5);
    EXPECT_EQ(edge[3], 0.5);
    EXPECT_TRUE(std::isnan(edge[4]));
    EXPECT_TRUE(std::isnan(edge[5]));

    // Random runs: each element times the reciprocal of the left-to-right sum
    // (a division per element would differ in the last bit for some of them).
    std::mt19937 rng(4);
    Table t = RandomTable(rng, {300, 3});
    ZUN_doubleMatrix m = ToMatrix(t);
    m.Normalize();
    for (int r = 0; r < 300; ++r) {
        double sum = 0.0;
        for (int j = 0; j < 3; ++j) sum += t.At({r, j});
        const double reciprocal = 1.0 / sum;
        for (int j = 0; j < 3; ++j) ASSERT_EQ(m[r * 3 + j], t.At({r, j}) * reciprocal) << r << "," << j;
    }

    ZUN_doubleMatrix empty;
    EXPECT_EQ(empty.Normalize(), 0);
}

TEST(DoubleMatrixRuns, SingleRunOperations) {
    const std::vector<double> start = {0.2, 0.3, 0.1, 0.6, 0.4, 0.0};
    ZUN_doubleMatrix m = MatrixOf({2, 3}, start);

    ZUN_intArray coords = ToIntArray({1, 2});
    EXPECT_EQ(m.IsRunNormalized(coords), 1);
    EXPECT_EQ(coords[1], 0);
    coords = ToIntArray({0, 2});
    EXPECT_EQ(m.IsRunNormalized(coords), 0);
    EXPECT_EQ(m.IsRunNormalizedAt(4), 1);
    EXPECT_EQ(m.IsRunNormalizedAt(1), 0);
    EXPECT_EQ(m.IsRunNormalizedAt(6), -2);
    ZUN_intArray bad = ToIntArray({2, 1});
    EXPECT_EQ(m.IsRunNormalized(bad), -2);
    EXPECT_EQ(bad[1], 1);
    bad = ToIntArray({1});
    EXPECT_EQ(m.IsRunNormalized(bad), -2);

    // Completing state 2 of the first run: 0.1 - 0.6 + 1.0 (in that order).
    coords = ToIntArray({0, 2});
    EXPECT_EQ(m.CompleteRun(coords), 0);
    EXPECT_EQ(coords[1], 0);
    EXPECT_EQ(m[2], 0.1 - (0.0 + 0.2 + 0.3 + 0.1) + 1.0);
    EXPECT_EQ(m[0], 0.2);
    ZUN_doubleMatrix c = MatrixOf({2, 2}, {0.5, 0.25, 2.0, 2.0});
    EXPECT_EQ(c.CompleteRunAt(-1), -2);
    bad = ToIntArray({0, 3});
    EXPECT_EQ(c.CompleteRun(bad), -2);
    EXPECT_EQ(bad[1], 3);

    ZUN_doubleMatrix n = MatrixOf({3, 2}, {1, 3, 0, 0, 2, 2});
    coords = ToIntArray({1, 1, 99});  // extra entries are allowed
    EXPECT_EQ(n.NormalizeRun(coords), 0);
    EXPECT_EQ(coords[1], 0);
    EXPECT_EQ(coords[2], 99);
    EXPECT_EQ(ValuesOf(n), (std::vector<double>{1, 3, 0.5, 0.5, 2, 2}));
    EXPECT_EQ(n.NormalizeRunAt(5), 0);
    EXPECT_EQ(ValuesOf(n), (std::vector<double>{1, 3, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(n.NormalizeRunAt(6), -2);
    bad = ToIntArray({-1, 0});
    EXPECT_EQ(n.NormalizeRun(bad), -2);
    EXPECT_EQ(ValuesOf(n), (std::vector<double>{1, 3, 0.5, 0.5, 0.5, 0.5}));

    // Completion on random runs: the element minus the run sum, plus 1.0, in that order.
    std::mt19937 rng(8);
    const Table t = RandomTable(rng, {200, 4});
    ZUN_doubleMatrix r = ToMatrix(t);
    for (int run = 0; run < 200; ++run) {
        const int state = run % 4;
        double sum = 0.0;
        for (int j = 0; j < 4; ++j) sum += t.At({run, j});
        ASSERT_EQ(r.CompleteRunAt(run * 4 + state), 0);
        ASSERT_EQ(r[run * 4 + state], t.At({run, state}) - sum + 1.0) << run;
    }

    EXPECT_TRUE(n.IsValidCoordinates(ToIntArray({2, 1})));
    EXPECT_FALSE(n.IsValidCoordinates(ToIntArray({3, 1})));
    EXPECT_FALSE(n.IsValidCoordinates(ToIntArray({0})));
}

TEST(DoubleMatrixRuns, ConstantSlicesAgainstReference) {
    std::mt19937 rng(5);
    int constantFound = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 4, 3);
        Table t = matrix_reference::MakeTable(sizes);
        const double common = 0.5;
        for (double& v : t.values) v = std::bernoulli_distribution(0.85)(rng) ? common : 1.5;
        const ZUN_doubleMatrix m = ToMatrix(t);
        Coords fixed(sizes.size());
        for (size_t d = 0; d < sizes.size(); ++d)
            fixed[d] = std::bernoulli_distribution(0.5)(rng) ? std::uniform_int_distribution<int>(0, sizes[d] - 1)(rng)
                                                             : -1;
        bool expected = true;
        ForEachCoords(sizes, [&](const Coords& c) {
            for (size_t d = 0; d < sizes.size(); ++d)
                if (fixed[d] >= 0 && c[d] != fixed[d]) return;
            if (t.At(c) != common) expected = false;
        });
        constantFound += expected;
        EXPECT_EQ(m.IsConstantOnSlice(ToIntArray(fixed), common), expected ? 1 : 0);

        // The two-coordinate form against the same reference.
        const int dims = static_cast<int>(sizes.size());
        const int a = std::uniform_int_distribution<int>(-1, dims - 1)(rng);
        const int b = std::uniform_int_distribution<int>(-1, dims - 1)(rng);
        const int sa = a >= 0 ? std::uniform_int_distribution<int>(0, sizes[a] - 1)(rng) : 0;
        const int sb = b >= 0 ? std::uniform_int_distribution<int>(0, sizes[b] - 1)(rng) : 0;
        bool pairExpected = true;
        ForEachCoords(sizes, [&](const Coords& c) {
            if ((a >= 0 && c[a] != sa) || (b >= 0 && c[b] != sb)) return;
            if (t.At(c) != common) pairExpected = false;
        });
        EXPECT_EQ(m.IsConstantOnSlice(a, sa, b, sb, common), pairExpected ? 1 : 0)
            << a << "=" << sa << " " << b << "=" << sb;
    }
    EXPECT_GT(constantFound, 30);
    EXPECT_LT(constantFound, 270);

    ZUN_doubleMatrix m = MatrixOf({2, 2}, {1, 1, 1, std::nan("")});
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({-1, 1}), 1.0), 0);
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({1, 1}), std::nan("")), 0);
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({0}), 1.0), -2);
    EXPECT_EQ(m.IsConstantOnSlice(ToIntArray({0, 2}), 1.0), -2);
    EXPECT_EQ(m.IsConstantOnSlice(2, 0, -1, 0, 1.0), -2);
}

}  // namespace
