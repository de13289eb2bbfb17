// The coordinate cursor of ZUN_doubleMatrix: an odometer over the unlocked
// dimensions, last dimension fastest.
#include "core/doubleMatrix.h"

#include "core/status.h"

// Every coordinate starts at 0, and every dimension starts unlocked.
ZUN_matrixCursor::ZUN_matrixCursor(const ZUN_doubleMatrix& matrix) {
    const int dimensions = matrix.GetNumberOfDimensions();
    coordinates_.SetSize(dimensions);
    locked_.SetSize(dimensions);
    for (int i = 0; i < dimensions; ++i) {
        coordinates_[i] = 0;
        locked_[i] = 0;
    }
}

void ZUN_matrixCursor::UnlockAllDimensions() {
    for (int& flag : locked_) flag = 0;
}

// Locked coordinates keep their values, while index_ is set to 0 whatever they hold.
void ZUN_matrixCursor::GoFirst() {
    index_ = 0;
    for (int i = 0; i < coordinates_.GetSize(); ++i)
        if (!locked_[i]) coordinates_[i] = 0;
}

void ZUN_matrixCursor::GoLast(const ZUN_doubleMatrix& matrix) {
    // The flat index of the last element, whose unlocked coordinates are each at their size minus
    // one.
    index_ = matrix.GetSize() - 1;
    for (int i = 0; i < coordinates_.GetSize(); ++i)
        if (!locked_[i]) coordinates_[i] = matrix.GetSizeOfDimension(i) - 1;
}

int ZUN_matrixCursor::GoToIndex(const ZUN_doubleMatrix& matrix, int index) {
    index_ = index;
    // The matrix's status is returned as it is, and index_ is set even when the conversion fails.
    return matrix.IndexToCoordinates(index, coordinates_);
}

int ZUN_matrixCursor::SetCoordinatesIndex(const ZUN_doubleMatrix& matrix) {
    index_ = matrix.CoordinatesToIndex(coordinates_);
    // On failure the index becomes 0 and unlocked coordinates are reset, while locked ones keep
    // the values that failed.
    if (index_ >= 0) return 0;
    index_ = 0;
    for (int i = 0; i < coordinates_.GetSize(); ++i)
        if (!locked_[i]) coordinates_[i] = 0;
    return ZUN_OUT_OF_RANGE;
}

namespace {

// Flat index of the coordinates: the sum of coordinate times stride.
int IndexOf(const int* coordinates, const int* strides, int dimensions) {
    // With sizes {2,3} and strides {3,1}, coordinates {1,2} give 1·3 + 2·1 = 5.
    int index = 0;
    for (int i = 0; i < dimensions; ++i) index += coordinates[i] * strides[i];
    return index;
}

}  // namespace

// The index is recomputed from every coordinate, so a locked coordinate the
// caller changed directly is taken into account.
int ZUN_matrixCursor::Next(const ZUN_doubleMatrix& matrix) {
    const int dimensions = matrix.GetNumberOfDimensions();
    const int* sizes = matrix.GetSizes().Items();
    const int* locked = locked_.Items();
    int* coordinates = coordinates_.Items();
    // The loop scans from the last dimension to find the rightmost unlocked coordinate below its
    // maximum, increments it and zeroes the unlocked ones after it. With sizes {2,3}, {0,2}
    // becomes {1,0}, index 3.
    for (int p = dimensions - 1; p >= 0; --p) {
        if (locked[p] || coordinates[p] >= sizes[p] - 1) continue;
        ++coordinates[p];
        for (int q = p + 1; q < dimensions; ++q)
            if (!locked[q]) coordinates[q] = 0;
        index_ = IndexOf(coordinates, matrix.GetStrides().Items(), dimensions);
        return 0;
    }
    // Every unlocked coordinate is at its maximum; the coordinates and index are left unchanged.
    return ZUN_OUT_OF_RANGE;
}

int ZUN_matrixCursor::Previous(const ZUN_doubleMatrix& matrix) {
    const int dimensions = matrix.GetNumberOfDimensions();
    const int* sizes = matrix.GetSizes().Items();
    const int* locked = locked_.Items();
    int* coordinates = coordinates_.Items();
    for (int p = dimensions - 1; p >= 0; --p) {
        // This mirrors Next: it decrements the rightmost unlocked coordinate above 0 and sets the
        // later unlocked ones to their maximum, so with sizes {2,3}, {1,0} becomes {0,2}.
        if (locked[p] || coordinates[p] <= 0) continue;
        --coordinates[p];
        for (int q = p + 1; q < dimensions; ++q)
            if (!locked[q]) coordinates[q] = sizes[q] - 1;
        index_ = IndexOf(coordinates, matrix.GetStrides().Items(), dimensions);
        return 0;
    }
    return ZUN_OUT_OF_RANGE;
}
