/*
 * Row-major shape arithmetic: strides derived from dimension sizes, and an AxisWalk that drops
 * single-element axes and merges contiguous ones, so that Gather copies a sub-block in as few runs
 * as possible. Every product goes through ZUN_smulThrowOnOverflow.
 */
#include "core/matrixLayout.h"

#include <cstring>

namespace matrixLayout {

// count must be at least 1. Sizes {2,3,4} give strides {12,4,1} and return 24 elements.
int ComputeStrides(const int* sizes, int count, ZUN_intArray& strides) {
    strides.SetSize(count);
    strides[count - 1] = 1;
    for (int i = count - 2; i >= 0; --i) strides[i] = ZUN_smulThrowOnOverflow(strides[i + 1], sizes[i + 1]);
    return ZUN_smulThrowOnOverflow(sizes[0], strides[0]);
}

void PrepareShape(const ZUN_intArray& sizes, ZUN_intArray& strides, ZUN_doubleArray& values) {
    // With no dimensions, both strides and values are emptied.
    if (sizes.GetSize() == 0) {
        strides.Flush();
        values.Flush();
        return;
    }
    // Strides are computed into a separate array and swapped in last, so strides are untouched if
    // the computation stops.
    ZUN_intArray newStrides;
    const int elementCount = ComputeStrides(sizes.Items(), sizes.GetSize(), newStrides);
    values.SetSize(elementCount);
    swap(strides, newStrides);
}

AxisWalk::AxisWalk(const int* counts, const int* strides, int axisCount) {
    for (int k = 0; k < axisCount; ++k) {
        if (counts[k] == 1) continue;
        const int last = counts_.GetSize() - 1;
        // Axis k merges into the previous axis when the previous stride equals count times stride.
        // Counts {2,3} with strides {12,4} become one axis of 6 with stride 4.
        if (last >= 0 && strides_[last] == ZUN_smulThrowOnOverflow(counts[k], strides[k])) {
            counts_[last] = ZUN_smulThrowOnOverflow(counts_[last], counts[k]);
            strides_[last] = strides[k];
        } else {
            counts_.Add(counts[k]);
            strides_.Add(strides[k]);
        }
    }
    spans_.SetSize(counts_.GetSize());
    for (int k = 0; k < counts_.GetSize(); ++k) spans_[k] = ZUN_smulThrowOnOverflow(counts_[k], strides_[k]);
}

void Gather(const double* source, int base, const AxisWalk& walk, double* target) {
    const int innerCount = walk.InnerCount();
    const int innerStride = walk.InnerStride();
    // The callback returns true for every run, and target moves on by one run each time; a
    // contiguous run is copied with memcpy.
    walk.ForEachInnerRun(base, [&](int offset) {
        const double* from = source + offset;
        if (innerStride == 1) {
            std::memcpy(target, from, sizeof(double) * static_cast<size_t>(innerCount));
        } else {
            for (int j = 0; j < innerCount; ++j, from += innerStride) target[j] = *from;
        }
        target += innerCount;
        return true;
    });
}

}  // namespace matrixLayout
