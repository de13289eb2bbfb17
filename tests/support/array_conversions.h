// Conversions between the engine's small arrays and standard vectors: test
// inputs written as braced lists, results compared as vectors.
#pragma once

#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"

namespace velom_test {

inline ZUN_intArray ToIntArray(const std::vector<int>& values) {
    ZUN_intArray array;
    for (const int v : values) array.Add(v);
    return array;
}

inline ZUN_doubleArray ToDoubleArray(const std::vector<double>& values) {
    ZUN_doubleArray array;
    for (const double v : values) array.Add(v);
    return array;
}

template <typename T, int N>
std::vector<T> ToVector(const ZUN_smallArray<T, N>& array) {
    return std::vector<T>(array.begin(), array.end());
}

// The elements of a matrix in flat order.
inline std::vector<double> ValuesOf(const ZUN_doubleMatrix& matrix) {
    return std::vector<double>(matrix.GetItems(), matrix.GetItems() + matrix.GetSize());
}

}  // namespace velom_test
