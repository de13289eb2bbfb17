// Run-wise operations of ZUN_doubleMatrix (normalisation, run tests and
// completion) and the constant-slice test.
#include "core/doubleMatrix.h"

#include "core/matrixLayout.h"
#include "core/status.h"

// start must be the first element of a run, a run being the LastSize() contiguous elements of the
// last dimension.
double ZUN_doubleMatrix::RunSum(int start) const {
    const double* run = values_.Items() + start;
    double sum = 0.0;
    for (int j = 0, n = LastSize(); j < n; ++j) sum += run[j];
    return sum;
}

// Exact comparisons by design: only a sum of exactly 1.0 counts as normalised.
void ZUN_doubleMatrix::NormalizeRunFrom(int start) {
    const int runLength = LastSize();
    double* run = values_.Items() + start;
    const double sum = RunSum(start);
    if (sum == 1.0) return;
    // A zero sum cannot be scaled, so the run is set uniform, with each element 1 / runLength.
    if (sum == 0.0) {
        const double uniform = 1.0 / runLength;
        for (int j = 0; j < runLength; ++j) run[j] = uniform;
        return;
    }
    // Example: run {2, 6} sums to 8, and scale 0.125 gives {0.25, 0.75}.
    const double scale = 1.0 / sum;
    for (int j = 0; j < runLength; ++j) run[j] *= scale;
}

int ZUN_doubleMatrix::Normalize() {
    const int runLength = LastSize();
    // Runs lie back to back, so run r starts at r * runLength.
    for (int r = 0, runs = RunCount(); r < runs; ++r) NormalizeRunFrom(r * runLength);
    return 0;
}

bool ZUN_doubleMatrix::IsValidCoordinates(const ZUN_intArray& coordinates) const {
    const int dimensions = GetNumberOfDimensions();
    // Coordinates beyond the dimension count are ignored.
    if (coordinates.GetSize() < dimensions) return false;
    for (int i = 0; i < dimensions; ++i)
        if (coordinates[i] < 0 || coordinates[i] >= sizes_[i]) return false;
    return true;
}

int ZUN_doubleMatrix::NormalizeRun(ZUN_intArray& coordinates) {
    if (GetNumberOfDimensions() == 0 || !IsValidCoordinates(coordinates)) return ZUN_OUT_OF_RANGE;
    // Resetting the last coordinate points at the run's first element, and the caller's array is
    // changed.
    coordinates[GetNumberOfDimensions() - 1] = 0;
    NormalizeRunFrom(CoordinatesToIndex(coordinates));
    return 0;
}

int ZUN_doubleMatrix::NormalizeRunAt(int index) {
    if (index < 0 || index >= GetSize()) return ZUN_OUT_OF_RANGE;
    // index - index % LastSize() is the start of the run holding index. With LastSize 4, index 10
    // gives 8.
    NormalizeRunFrom(index - index % LastSize());
    return 0;
}

int ZUN_doubleMatrix::IsRunNormalized(ZUN_intArray& coordinates) const {
    if (GetNumberOfDimensions() == 0 || !IsValidCoordinates(coordinates)) return ZUN_OUT_OF_RANGE;
    coordinates[GetNumberOfDimensions() - 1] = 0;
    return RunSum(CoordinatesToIndex(coordinates)) == 1.0 ? 1 : 0;
}

int ZUN_doubleMatrix::IsRunNormalizedAt(int index) const {
    if (index < 0 || index >= GetSize()) return ZUN_OUT_OF_RANGE;
    return RunSum(index - index % LastSize()) == 1.0 ? 1 : 0;
}

int ZUN_doubleMatrix::CompleteRun(ZUN_intArray& coordinates) {
    if (GetNumberOfDimensions() == 0 || !IsValidCoordinates(coordinates)) return ZUN_OUT_OF_RANGE;
    const int last = GetNumberOfDimensions() - 1;
    const int state = coordinates[last];
    coordinates[last] = 0;
    // The run start plus the saved state is the element's flat index, since runs are contiguous.
    return CompleteRunAt(CoordinatesToIndex(coordinates) + state);
}

int ZUN_doubleMatrix::CompleteRunAt(int index) {
    if (index < 0 || index >= GetSize()) return ZUN_OUT_OF_RANGE;
    const double sum = RunSum(index - index % LastSize());
    // Shifts the element by 1 - sum so the run sums to 1. Example: for run {0.2, 0.3, 0.1} and its
    // last element, the sum is 0.6 and the element becomes 0.5.
    values_[index] = values_[index] - sum + 1.0;
    return 0;
}

int ZUN_doubleMatrix::IsConstantOnSlice(const ZUN_intArray& coordinates, double value) const {
    const int dimensions = GetNumberOfDimensions();
    if (coordinates.GetSize() < dimensions) return ZUN_OUT_OF_RANGE;
    if (dimensions == 0) return 1;
    // The free dimensions become the axes of a strided walk; the fixed ones
    // only move its starting offset.
    ZUN_intArray freeSizes;
    ZUN_intArray freeStrides;
    int base = 0;
    for (int i = 0; i < dimensions; ++i) {
        const int c = coordinates[i];
        // A negative coordinate leaves its dimension free. A non-negative one fixes it and must be
        // in range.
        if (c < 0) {
            freeSizes.Add(sizes_[i]);
            freeStrides.Add(strides_[i]);
        } else if (c >= sizes_[i]) {
            return ZUN_OUT_OF_RANGE;
        } else {
            base += c * strides_[i];
        }
    }
    // With every dimension fixed the walk has no axes, InnerCount and InnerStride are 1, and only
    // the element at base is checked.
    const matrixLayout::AxisWalk walk(freeSizes.Items(), freeStrides.Items(), freeSizes.GetSize());
    const int innerCount = walk.InnerCount();
    const int innerStride = walk.InnerStride();
    const double* values = values_.Items();
    bool constant = true;
    walk.ForEachInnerRun(base, [&](int offset) {
        const double* element = values + offset;
        for (int j = 0; j < innerCount; ++j, element += innerStride) {
            // Written as !(==) so that a NaN, in the element or in value, counts as differing.
            if (!(*element == value)) {
                constant = false;
                // Returning false ends the walk at the first differing element.
                return false;
            }
        }
        return true;
    });
    return constant ? 1 : 0;
}

int ZUN_doubleMatrix::IsConstantOnSlice(int dimensionA, int stateA, int dimensionB, int stateB,
                                        double value) const {
    const int dimensions = GetNumberOfDimensions();
    // A negative dimension fixes nothing, and every dimension left unset stays free as -1.
    if (dimensionA >= dimensions || dimensionB >= dimensions) return ZUN_OUT_OF_RANGE;
    ZUN_intArray coordinates(dimensions);
    for (int i = 0; i < dimensions; ++i) coordinates[i] = -1;
    if (dimensionA >= 0) coordinates[dimensionA] = stateA;
    if (dimensionB >= 0) {
        // Two different states of one dimension: no element agrees, so none differs.
        if (dimensionB == dimensionA && stateA >= 0 && stateB >= 0 && stateA != stateB) {
            if (stateA >= sizes_[dimensionA] || stateB >= sizes_[dimensionB]) return ZUN_OUT_OF_RANGE;
            return 1;
        }
        // A negative stateB on dimension A would otherwise undo stateA. On another dimension it
        // just leaves that dimension free.
        if (stateB >= 0 || dimensionB != dimensionA) coordinates[dimensionB] = stateB;
    }
    return IsConstantOnSlice(coordinates, value);
}
