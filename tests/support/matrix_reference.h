// Naive reference model of a row-major table for the matrix tests: coordinate
// loops written from scratch (no strides, no engine routines), random shapes
// and an element-by-element comparison against a ZUN_doubleMatrix.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/doubleMatrix.h"
#include "support/array_conversions.h"

namespace matrix_reference {

using Coords = std::vector<int>;

// Flat row-major index by Horner's rule over the sizes.
inline std::int64_t FlatIndex(const std::vector<int>& sizes, const Coords& coords) {
    std::int64_t index = 0;
    for (size_t i = 0; i < sizes.size(); ++i) index = index * sizes[i] + coords[i];
    return index;
}

inline std::int64_t ElementCount(const std::vector<int>& sizes) {
    if (sizes.empty()) return 0;
    std::int64_t count = 1;
    for (int s : sizes) count *= s;
    return count;
}

// Stride of dimension i: the product of the later sizes.
inline std::vector<int> Strides(const std::vector<int>& sizes) {
    std::vector<int> strides(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::int64_t product = 1;
        for (size_t j = i + 1; j < sizes.size(); ++j) product *= sizes[j];
        strides[i] = static_cast<int>(product);
    }
    return strides;
}

// Every coordinate tuple in row-major order, by recursion over the dimensions.
inline void ForEachCoords(const std::vector<int>& sizes, const std::function<void(const Coords&)>& visit) {
    if (sizes.empty()) return;
    Coords coords(sizes.size(), 0);
    std::function<void(size_t)> level = [&](size_t d) {
        if (d == sizes.size()) {
            visit(coords);
            return;
        }
        for (int s = 0; s < sizes[d]; ++s) {
            coords[d] = s;
            level(d + 1);
        }
    };
    level(0);
}

struct Table {
    std::vector<int> sizes;
    std::vector<double> values;

    double At(const Coords& coords) const { return values[static_cast<size_t>(FlatIndex(sizes, coords))]; }
    double& At(const Coords& coords) { return values[static_cast<size_t>(FlatIndex(sizes, coords))]; }
};

inline Table MakeTable(const std::vector<int>& sizes) {
    Table t;
    t.sizes = sizes;
    t.values.assign(static_cast<size_t>(ElementCount(sizes)), 0.0);
    return t;
}

inline std::vector<int> RandomSizes(std::mt19937& rng, int minDims, int maxDims, int maxSize) {
    const int dims = std::uniform_int_distribution<int>(minDims, maxDims)(rng);
    std::vector<int> sizes(static_cast<size_t>(dims));
    for (int& s : sizes) s = std::uniform_int_distribution<int>(1, maxSize)(rng);
    return sizes;
}

inline Table RandomTable(std::mt19937& rng, const std::vector<int>& sizes) {
    Table t = MakeTable(sizes);
    std::uniform_real_distribution<double> value(-4.0, 4.0);
    for (double& v : t.values) v = value(rng);
    return t;
}

using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

inline Table TableOf(const std::vector<int>& sizes, const std::vector<double>& values) {
    Table t;
    t.sizes = sizes;
    t.values = values;
    return t;
}

// A matrix holding the table, its values placed through the reference index.
inline ZUN_doubleMatrix ToMatrix(const Table& t) {
    ZUN_doubleMatrix m;
    EXPECT_EQ(m.Setup(t.sizes.data(), static_cast<int>(t.sizes.size())), 0);
    EXPECT_EQ(static_cast<size_t>(m.GetSize()), t.values.size());
    for (size_t i = 0; i < t.values.size(); ++i) m[static_cast<int>(i)] = t.values[i];
    return m;
}

inline ZUN_doubleMatrix MatrixOf(const std::vector<int>& sizes, const std::vector<double>& values) {
    return ToMatrix(TableOf(sizes, values));
}

// Shape, strides and every element (exactly) of m against the table.
inline ::testing::AssertionResult Matches(const ZUN_doubleMatrix& m, const Table& t) {
    if (ToVector(m.GetSizes()) != t.sizes) return ::testing::AssertionFailure() << "sizes differ";
    if (ToVector(m.GetStrides()) != Strides(t.sizes)) return ::testing::AssertionFailure() << "strides differ";
    if (static_cast<size_t>(m.GetSize()) != t.values.size())
        return ::testing::AssertionFailure() << "element count " << m.GetSize() << " != " << t.values.size();
    for (size_t i = 0; i < t.values.size(); ++i) {
        if (!(m[static_cast<int>(i)] == t.values[i]))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << m[static_cast<int>(i)] << " != " << t.values[i];
    }
    return ::testing::AssertionSuccess();
}

// A uniformly random permutation of 0..n-1.
inline std::vector<int> RandomPermutation(std::mt19937& rng, int n) {
    std::vector<int> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i;
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

}  // namespace matrix_reference
