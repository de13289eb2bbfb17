/*
 * Implements the int-only members of ZUN_intArray, the permutation test they share, odometer
 * stepping of coordinates and overflow-checked multiplications. Both reorder routines go through
 * GatherInto, which refuses unless order is a permutation of the array's count. It then fills a
 * fresh array and swaps it in, so a refused call leaves the target untouched.
 */
#include "core/arrays.h"

#include <stdexcept>
#include <vector>

#include "core/status.h"

bool IsPermutation(const int* values, int n) {
    if (n < 1) return true;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const int v = values[i];
        // A value outside 0..n-1, or one seen twice, fails the test; e.g. {2,0,1} passes and
        // {0,0,2} fails at the second 0.
        if (v < 0 || v >= n || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

template <>
bool ZUN_intArray::IsPermutation() const {
    return ::IsPermutation(data_, count_);
}

template <>
bool ZUN_intArray::IsIdentity() const {
    for (int i = 0; i < count_; ++i)
        if (data_[i] != i) return false;
    return true;
}

template <>
void ZUN_intArray::SetIdentity(int n) {
    if (n < 0) return;
    SetSize(n);
    for (int i = 0; i < n; ++i) data_[i] = i;
}

namespace {

// Gathers: result[i] = source[order[i]], built aside and swapped in.
template <typename Array>
int GatherInto(Array& array, const int* order, int n) {
    // Reading from array while writing into result keeps every source entry intact; e.g. {a,b,c}
    // with order {2,0,1} becomes {c,a,b}.
    if (n != array.GetSize() || !IsPermutation(order, n)) return ZUN_OUT_OF_RANGE;
    Array result(n);
    for (int i = 0; i < n; ++i) result[i] = array[order[i]];
    swap(array, result);
    return 0;
}

}  // namespace

template <>
int ZUN_intArray::Reorder(const ZUN_intArray& order) {
    return GatherInto(*this, order.Items(), order.GetSize());
}

int PermuteDoubleArray(ZUN_doubleArray& array, const int* order, int n) {
    return GatherInto(array, order, n);
}

int NextCoordinates(ZUN_intArray& coords, const ZUN_intArray& sizes) {
    // With sizes {2,3}, coords {0,2} cannot grow at position 1, so position 0 rises and the later
    // positions reset, giving {1,0}.
    for (int p = sizes.GetSize() - 1; p >= 0; --p) {
        if (coords[p] < sizes[p] - 1) {
            ++coords[p];
            for (int q = p + 1; q < sizes.GetSize(); ++q) coords[q] = 0;
            return 0;
        }
    }
    return ZUN_OUT_OF_RANGE;
}

int PreviousCoordinates(ZUN_intArray& coords, const ZUN_intArray& sizes) {
    for (int p = sizes.GetSize() - 1; p >= 0; --p) {
        if (coords[p] > 0) {
            --coords[p];
            for (int q = p + 1; q < sizes.GetSize(); ++q) coords[q] = sizes[q] - 1;
            return 0;
        }
    }
    return ZUN_OUT_OF_RANGE;
}

int ZUN_smulThrowOnOverflow(int a, int b) {
    int product;
    // The builtin reports overflow instead of letting the product wrap; in the 64-bit forms x is
    // written only once the product fits.
    if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("ZUN_smulThrowOnOverflow");
    return product;
}

void ZUN_ptrDiffMulThrowOnOverflow(std::int64_t& x, int b) {
    std::int64_t product;
    if (__builtin_mul_overflow(x, static_cast<std::int64_t>(b), &product))
        throw std::overflow_error("ZUN_ptrDiffMulThrowOnOverflow");
    x = product;
}

bool MulNoOverflow(std::int64_t& x, std::int64_t b) {
    std::int64_t product;
    if (__builtin_mul_overflow(x, b, &product)) return false;
    x = product;
    return true;
}
