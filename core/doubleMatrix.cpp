// Construction, addressing, comparison, element-wise arithmetic and copying
// of ZUN_doubleMatrix.
#include "core/doubleMatrix.h"

#include <cstring>

#include "core/matrixLayout.h"
#include "core/status.h"

ZUN_doubleMatrix::ZUN_doubleMatrix(const ZUN_intArray& sizes) {
    // Any size below 1 leaves the default empty matrix; an empty sizes array reaches Setup with
    // count 0, which also leaves it empty.
    for (int size : sizes)
        if (size < 1) return;
    Setup(sizes.Items(), sizes.GetSize());
}

void ZUN_doubleMatrix::Adopt(ZUN_intArray& sizes, ZUN_intArray& strides, ZUN_doubleArray& values) noexcept {
    // Swapping hands the old sizes, strides and values to the caller's temporaries, which free
    // them when they go out of scope.
    swap(sizes_, sizes);
    swap(strides_, strides);
    swap(values_, values);
}

int ZUN_doubleMatrix::Setup(const int* sizes, int count) {
    if (count < 0) return ZUN_OUT_OF_RANGE;
    // Every size is checked before anything changes, so a refusal leaves the matrix as it was.
    for (int i = 0; i < count; ++i)
        if (sizes[i] < 1) return ZUN_OUT_OF_RANGE;
    if (count == 0) {
        CleanUp();
        return 0;
    }
    ZUN_intArray newSizes;
    newSizes.Assign(sizes, count);
    ZUN_intArray newStrides;
    // The element count returned here sizes the value array.
    const int elementCount = matrixLayout::ComputeStrides(sizes, count, newStrides);
    ZUN_doubleArray newValues(elementCount);
    // The size constructor leaves entries unset, so they are zeroed explicitly.
    std::memset(newValues.Items(), 0, sizeof(double) * static_cast<size_t>(elementCount));
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

void ZUN_doubleMatrix::CleanUp() {
    // Flush only resets the counts; the blocks stay for reuse.
    sizes_.Flush();
    strides_.Flush();
    values_.Flush();
}

int ZUN_doubleMatrix::SetSize(int n) {
    if (n < 1) return ZUN_OUT_OF_RANGE;
    // A one-dimensional matrix keeps its dimension and is resized; any other shape, the empty one
    // included, is dropped and rebuilt as a single dimension.
    if (GetNumberOfDimensions() == 1) return ResizeDimension(0, n);
    CleanUp();
    return AddDimension(n);
}

int ZUN_doubleMatrix::ResizeDimension(int dimension, int newSize) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions() || newSize < 1) return ZUN_OUT_OF_RANGE;
    // Only an unchanged size keeps the values; otherwise Setup zeroes every element.
    if (sizes_[dimension] == newSize) return 0;
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] = newSize;
    return Setup(newSizes.Items(), newSizes.GetSize());
}

bool ZUN_doubleMatrix::CompatibleWith(const ZUN_doubleMatrix& other) const {
    if (sizes_.GetSize() != other.sizes_.GetSize()) return false;
    for (int i = 0; i < sizes_.GetSize(); ++i)
        if (sizes_[i] != other.sizes_[i]) return false;
    return true;
}

bool ZUN_doubleMatrix::operator==(const ZUN_doubleMatrix& other) const {
    if (!CompatibleWith(other) || GetSize() != other.GetSize()) return false;
    const double* a = values_.Items();
    const double* b = other.values_.Items();
    for (int i = 0; i < GetSize(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

int ZUN_doubleMatrix::CoordinatesToIndex(const int* coordinates) const {
    int index = 0;
    // Sum of coordinate times stride; with sizes {2,3} and strides {3,1}, coordinates {1,2} give
    // 1*3 + 2*1 = 5.
    for (int i = 0; i < strides_.GetSize(); ++i) index += coordinates[i] * strides_[i];
    return index;
}

int ZUN_doubleMatrix::CoordinatesToIndex(const int* const* coordinatePointers) const {
    int index = 0;
    for (int i = 0; i < strides_.GetSize(); ++i) index += *coordinatePointers[i] * strides_[i];
    return index;
}

int ZUN_doubleMatrix::IndexToCoordinates(int index, ZUN_intArray& coordinates) const {
    if (index < 0 || index >= GetSize()) return ZUN_OUT_OF_RANGE;
    const int dimensions = GetNumberOfDimensions();
    coordinates.SetSize(dimensions);
    int remaining = index;
    // Divides by each stride in turn; index 5 with strides {3,1} gives 5/3 = 1, remainder 2, so
    // {1,2}. The last coordinate takes the remainder because its stride is 1.
    for (int i = 0; i < dimensions - 1; ++i) {
        coordinates[i] = remaining / strides_[i];
        remaining %= strides_[i];
    }
    coordinates[dimensions - 1] = remaining;
    return 0;
}

// ---- element-wise arithmetic ----------------------------------------------

int ZUN_doubleMatrix::Sum(const ZUN_doubleMatrix& a, const ZUN_doubleMatrix& b) {
    // The target must match both operands, so all three share one shape; aliasing is harmless
    // because each step reads and writes only index i.
    if (!CompatibleWith(a) || !CompatibleWith(b)) return ZUN_OUT_OF_RANGE;
    double* out = values_.Items();
    const double* x = a.values_.Items();
    const double* y = b.values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] = x[i] + y[i];
    return 0;
}

int ZUN_doubleMatrix::Difference(const ZUN_doubleMatrix& a, const ZUN_doubleMatrix& b) {
    if (!CompatibleWith(a) || !CompatibleWith(b)) return ZUN_OUT_OF_RANGE;
    double* out = values_.Items();
    const double* x = a.values_.Items();
    const double* y = b.values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] = x[i] - y[i];
    return 0;
}

int ZUN_doubleMatrix::Add(const ZUN_doubleMatrix& other) {
    if (!CompatibleWith(other)) return ZUN_OUT_OF_RANGE;
    double* out = values_.Items();
    const double* x = other.values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] += x[i];
    return 0;
}

int ZUN_doubleMatrix::MultiplyBy(double factor) {
    // No shape check: the scalar operations apply to whatever elements exist, none for the empty
    // matrix.
    double* out = values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] *= factor;
    return 0;
}

int ZUN_doubleMatrix::AddScalar(double addend) {
    double* out = values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] += addend;
    return 0;
}

int ZUN_doubleMatrix::MultiplyByStateWeights(const ZUN_doubleArray& weights) {
    const int runLength = LastSize();
    // Only the empty matrix has run length 0. With sizes {2,3} there are 2 runs of 3, and weights
    // w0..w2 scale the elements of each run in the same order.
    if (runLength == 0) return 0;
    if (weights.GetSize() < runLength) return ZUN_OUT_OF_RANGE;
    const double* w = weights.Items();
    double* run = values_.Items();
    for (int r = 0, runs = RunCount(); r < runs; ++r, run += runLength)
        for (int j = 0; j < runLength; ++j) run[j] *= w[j];
    return 0;
}

int ZUN_doubleMatrix::FillWith(double value) {
    double* out = values_.Items();
    for (int i = 0, n = GetSize(); i < n; ++i) out[i] = value;
    return 0;
}

// ---- copying -----------------------------------------------------------------

int ZUN_doubleMatrix::CopyValues(const ZUN_doubleMatrix& other) {
    if (!CompatibleWith(other)) return ZUN_INVALID_VALUE;
    // Copying onto itself is skipped, since memcpy must not overlap.
    if (&other != this && GetSize() > 0)
        std::memcpy(values_.Items(), other.values_.Items(), sizeof(double) * static_cast<size_t>(GetSize()));
    return 0;
}

int ZUN_doubleMatrix::SetData(const ZUN_doubleArray& data) {
    // A size mismatch gives ZUN_INVALID_VALUE, unlike the ZUN_OUT_OF_RANGE of the arithmetic
    // routines.
    if (data.GetSize() != GetSize()) return ZUN_INVALID_VALUE;
    if (GetSize() > 0) std::memmove(values_.Items(), data.Items(), sizeof(double) * static_cast<size_t>(GetSize()));
    return 0;
}

int ZUN_doubleMatrix::SetData(const std::vector<double>& data) {
    if (data.size() != static_cast<size_t>(GetSize())) return ZUN_INVALID_VALUE;
    if (GetSize() > 0) std::memcpy(values_.Items(), data.data(), sizeof(double) * data.size());
    return 0;
}

void ZUN_doubleMatrix::CopyDataTo(double* out) const {
    // out must have room for GetSize doubles; nothing is written for an empty matrix.
    if (GetSize() > 0) std::memcpy(out, values_.Items(), sizeof(double) * static_cast<size_t>(GetSize()));
}

int ZUN_doubleMatrix::CopyRange(const ZUN_doubleMatrix& source, int firstSource, int firstTarget, int count) {
    if (count < 0) return ZUN_NO_ITEM;
    // The sums are formed in 64 bits so that a start plus count near the int limit cannot wrap;
    // e.g. source size 6, firstSource 4, count 3 reaches 7 and is refused.
    if (firstSource < 0 || static_cast<std::int64_t>(firstSource) + count > source.GetSize()) return ZUN_OUT_OF_RANGE;
    if (firstTarget < 0 || static_cast<std::int64_t>(firstTarget) + count > GetSize()) return ZUN_OUT_OF_RANGE;
    // memmove because source may be this matrix with overlapping ranges.
    if (count > 0)
        std::memmove(values_.Items() + firstTarget, source.values_.Items() + firstSource,
                     sizeof(double) * static_cast<size_t>(count));
    return 0;
}

int ZUN_doubleMatrix::CopyRows(const ZUN_doubleMatrix& source, int firstSourceRun, int firstTargetRun,
                               int runCount) {
    const int runLength = LastSize();
    // Runs of different length cannot be copied run for run.
    if (source.LastSize() != runLength) return ZUN_WRONG_NUM_STATES;
    // Run numbers times the run length, in 64 bits so that no product can wrap.
    std::int64_t count = runCount;
    // These products can throw std::overflow_error before any range check. Run count 2 from run 1
    // with run length 3 covers elements 3..8, so the source needs at least 9 elements.
    ZUN_ptrDiffMulThrowOnOverflow(count, runLength);
    if (count < 0) return ZUN_NO_ITEM;
    std::int64_t sourceStart = firstSourceRun;
    ZUN_ptrDiffMulThrowOnOverflow(sourceStart, runLength);
    std::int64_t sourceEnd = static_cast<std::int64_t>(runCount) + firstSourceRun;
    ZUN_ptrDiffMulThrowOnOverflow(sourceEnd, runLength);
    if (sourceStart < 0 || sourceEnd > source.GetSize()) return ZUN_OUT_OF_RANGE;
    std::int64_t targetStart = firstTargetRun;
    ZUN_ptrDiffMulThrowOnOverflow(targetStart, runLength);
    if (targetStart < 0 || targetStart + count > GetSize()) return ZUN_OUT_OF_RANGE;
    if (count > 0)
        std::memmove(values_.Items() + targetStart, source.values_.Items() + sourceStart,
                     sizeof(double) * static_cast<size_t>(count));
    return 0;
}

int ZUN_doubleMatrix::SetColumnToUnit(int run, int state) {
    if (run < 0 || run >= RunCount()) return ZUN_OUT_OF_RANGE;
    const int runLength = LastSize();
    // The run's offset is formed in 64 bits; a state outside 0..runLength-1 matches no element,
    // leaving the whole run 0.0.
    double* values = values_.Items() + static_cast<std::int64_t>(run) * runLength;
    for (int j = 0; j < runLength; ++j) values[j] = j == state ? 1.0 : 0.0;
    return 0;
}

int ZUN_doubleMatrix::RunCount() const {
    const int runLength = LastSize();
    // Sizes {2,3} give 6/3 = 2 runs; the guard avoids dividing by zero for the empty matrix.
    return runLength == 0 ? 0 : GetSize() / runLength;
}
