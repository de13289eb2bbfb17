// Dimension-changing operations of ZUN_doubleMatrix: inserting, removing,
// slicing, selecting, reordering and summing out dimensions. Each builds the
// new sizes, strides and values aside and swaps them in at the end.
#include <cstring>

#include "core/doubleMatrix.h"
#include "core/matrixLayout.h"
#include "core/status.h"

namespace {

// Sizes with one dimension left out.
ZUN_intArray SizesWithout(const ZUN_intArray& sizes, int dimension) {
    // Assumes 0 <= dimension < sizes.GetSize(), so exactly one entry is skipped and j fills all
    // GetSize() - 1 slots of the result.
    ZUN_intArray result(sizes.GetSize() - 1);
    for (int i = 0, j = 0; i < sizes.GetSize(); ++i)
        if (i != dimension) result[j++] = sizes[i];
    return result;
}

// Elements in the dimension's block (its size times its stride) and the
// number of such blocks.
struct DimensionBlocks {
    int stride;
    int size;
    int block;
    int outer;
};

// A dimension's block spans that dimension and every later one, so the blocks lie back to back.
// Example: sizes {2,3,4} with strides {12,4,1} and dimension 1 give stride 4, size 3, block 12 and
// outer 24 / 12 = 2.
DimensionBlocks BlocksOf(const ZUN_doubleMatrix& matrix, int dimension) {
    DimensionBlocks b;
    b.stride = matrix.GetStrides()[dimension];
    b.size = matrix.GetSizeOfDimension(dimension);
    b.block = ZUN_smulThrowOnOverflow(b.size, b.stride);
    b.outer = matrix.GetSize() / b.block;
    return b;
}

// The elements at `state` of the dimension, in flat order.
void CopySlice(const ZUN_doubleMatrix& matrix, int dimension, int state, double* target) {
    // Within each block, the state's elements are the stride elements starting at state * stride.
    // With the example above, state 2 copies elements 8..11 and 20..23 into target 0..7, which is
    // outer * stride elements in all.
    const DimensionBlocks b = BlocksOf(matrix, dimension);
    const double* source = matrix.GetItems() + state * b.stride;
    const size_t bytes = sizeof(double) * static_cast<size_t>(b.stride);
    for (int o = 0; o < b.outer; ++o, source += b.block, target += b.stride) std::memcpy(target, source, bytes);
}

// Weighted sum over the dimension, accumulated from 0.0 in state order into a
// zero-filled target of outer x stride elements.
void SumOverDimension(const ZUN_doubleMatrix& matrix, int dimension, const double* weights, double* target) {
    const DimensionBlocks b = BlocksOf(matrix, dimension);
    const double* source = matrix.GetItems();
    // Stride 1 means the dimension is the last one, so each block is one contiguous run and its
    // weighted sum goes straight into one target element.
    if (b.stride == 1) {
        for (int o = 0; o < b.outer; ++o, source += b.block) {
            double sum = 0.0;
            for (int s = 0; s < b.size; ++s) sum += source[s] * weights[s];
            target[o] = sum;
        }
        return;
    }
    // Otherwise each state adds a whole row of stride elements. Source moves on by stride per
    // state, so after size states it has moved exactly one block.
    std::memset(target, 0, sizeof(double) * static_cast<size_t>(b.outer) * static_cast<size_t>(b.stride));
    for (int o = 0; o < b.outer; ++o, target += b.stride) {
        for (int s = 0; s < b.size; ++s, source += b.stride) {
            const double w = weights[s];
            for (int j = 0; j < b.stride; ++j) target[j] += source[j] * w;
        }
    }
}

}  // namespace

int ZUN_doubleMatrix::InsertDimension(int position, int size) {
    const int dimensions = GetNumberOfDimensions();
    if (position < 0 || position > dimensions || size < 1) return ZUN_OUT_OF_RANGE;
    // A matrix with no dimensions is handed to Setup as one dimension of the given size.
    if (dimensions == 0) return Setup(&size, 1);

    ZUN_intArray newSizes(dimensions + 1);
    for (int i = 0, j = 0; i <= dimensions; ++i) newSizes[i] = i == position ? size : sizes_[j++];
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);

    // Each block of the old dimensions from `position` on is written `size` times.
    const int inner = position < dimensions ? ZUN_smulThrowOnOverflow(sizes_[position], strides_[position]) : 1;
    // inner is the block of the dimensions from position on, or 1 when appending last. Example:
    // sizes {2,3} with size 4 inserted at position 1 give inner 3, outer 2 and new sizes {2,4,3},
    // so each row of 3 is written 4 times.
    const int outer = GetSize() / inner;
    const double* source = values_.Items();
    double* target = newValues.Items();
    // With inner 1, single elements are repeated without memcpy.
    if (inner == 1) {
        for (int o = 0; o < outer; ++o) {
            const double v = source[o];
            for (int r = 0; r < size; ++r) *target++ = v;
        }
    } else {
        const size_t bytes = sizeof(double) * static_cast<size_t>(inner);
        for (int o = 0; o < outer; ++o, source += inner)
            for (int r = 0; r < size; ++r, target += inner) std::memcpy(target, source, bytes);
    }
    // Nothing of this matrix changes before Adopt, so an overflow thrown while building leaves it
    // as it was.
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::AppendDimensions(const ZUN_doubleMatrix& other) {
    const ZUN_intArray added(other.sizes_);  // other may be this matrix
    for (int size : added) {
        // Stops at the first failing AddDimension, and the dimensions already added stay.
        const int status = AddDimension(size);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_doubleMatrix::RemoveDimensionAtState(int dimension, int state) {
    ZUN_doubleMatrix slice;
    // Slicing into a separate matrix leaves this one unchanged when the arguments are out of
    // range.
    const int status = ExtractSlice(dimension, state, slice);
    if (status != 0) return status;
    *this = std::move(slice);
    return 0;
}

int ZUN_doubleMatrix::ExtractSlice(int dimension, int state, ZUN_doubleMatrix& out) const {
    const int dimensions = GetNumberOfDimensions();
    if (dimension < 0 || dimension >= dimensions || state < 0 || state >= sizes_[dimension]) return ZUN_OUT_OF_RANGE;
    ZUN_intArray newSizes = SizesWithout(sizes_, dimension);
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);
    if (newSizes.GetSize() > 0) CopySlice(*this, dimension, state, newValues.Items());
    out.Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::SelectStates(const ZUN_intArray& states, ZUN_doubleMatrix& out) const {
    const int dimensions = GetNumberOfDimensions();
    // Entries beyond the dimension count are ignored. A negative state keeps its dimension, and an
    // in-range one fixes it.
    if (states.GetSize() < dimensions) return ZUN_OUT_OF_RANGE;
    // Dimensions are removed from the last to the first; an out-of-range state
    // stops the removal there, with the dimensions after it already gone.
    int stop = -1;
    // stop is the highest dimension whose state is too large, and every dimension up to it is kept
    // whatever its state. Example: sizes {2,3,4} with states {1,5,2} give stop 1. Dimensions 0 and
    // 1 are kept and dimension 2 is fixed at base 2. out gets sizes {2,3} and ZUN_OUT_OF_RANGE is
    // returned.
    for (int d = dimensions - 1; d >= 0; --d) {
        if (states[d] >= sizes_[d]) {
            stop = d;
            break;
        }
    }
    ZUN_intArray keptSizes;
    ZUN_intArray keptStrides;
    int base = 0;
    for (int d = 0; d < dimensions; ++d) {
        if (d <= stop || states[d] < 0) {
            keptSizes.Add(sizes_[d]);
            keptStrides.Add(strides_[d]);
        } else {
            // A fixed dimension only moves the walk's starting offset into the source.
            base += states[d] * strides_[d];
        }
    }
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(keptSizes, newStrides, newValues);
    if (keptSizes.GetSize() > 0) {
        const matrixLayout::AxisWalk walk(keptSizes.Items(), keptStrides.Items(), keptSizes.GetSize());
        matrixLayout::Gather(values_.Items(), base, walk, newValues.Items());
    }
    out.Adopt(keptSizes, newStrides, newValues);
    // out is filled even when ZUN_OUT_OF_RANGE is returned.
    return stop >= 0 ? ZUN_OUT_OF_RANGE : ZUN_OK;
}

int ZUN_doubleMatrix::ReorderDimensions(const ZUN_intArray& order) {
    ZUN_intArray newSizes(sizes_);
    // Only a copy of the sizes is reordered, so a rejected order leaves this matrix untouched.
    const int status = newSizes.Reorder(order);
    if (status != 0) return status;
    const int dimensions = newSizes.GetSize();
    if (dimensions == 0) return 0;
    ZUN_intArray sourceStrides(dimensions);
    // New dimension i takes old dimension order[i], so walking the new sizes with the old strides
    // reads the source in the new row-major order. Example: sizes {2,3}, strides {3,1} and order
    // {1,0} give new sizes {3,2} and source strides {1,3}, and Gather reads 0,3,1,4,2,5.
    for (int i = 0; i < dimensions; ++i) sourceStrides[i] = strides_[order[i]];
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);
    const matrixLayout::AxisWalk walk(newSizes.Items(), sourceStrides.Items(), dimensions);
    matrixLayout::Gather(values_.Items(), 0, walk, newValues.Items());
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::SumOutDimensionTo(int dimension, const ZUN_doubleArray& weights, ZUN_doubleMatrix& out) const {
    const int dimensions = GetNumberOfDimensions();
    // Weights beyond the dimension's size are ignored.
    if (dimension < 0 || dimension >= dimensions || weights.GetSize() < sizes_[dimension]) return ZUN_OUT_OF_RANGE;
    ZUN_intArray newSizes = SizesWithout(sizes_, dimension);
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);
    if (newSizes.GetSize() > 0) SumOverDimension(*this, dimension, weights.Items(), newValues.Items());
    // out may be this matrix, as SumOutDimension passes it, because every read of the old values
    // happens before out.Adopt.
    out.Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::SumOutDimension(int dimension, const ZUN_doubleArray& weights) {
    return SumOutDimensionTo(dimension, weights, *this);
}

int ZUN_doubleMatrix::SumOutDimension(int dimension) {
    // Checked here because sizes_[dimension] is read before SumOutDimensionTo checks anything.
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return ZUN_OUT_OF_RANGE;
    ZUN_doubleArray ones(sizes_[dimension]);
    for (double& w : ones) w = 1.0;
    return SumOutDimensionTo(dimension, ones, *this);
}

int ZUN_doubleMatrix::SumOutProduct(int dimension, const ZUN_doubleMatrix& factor, const ZUN_intArray& map) {
    const int dimensions = GetNumberOfDimensions();
    if (dimension < 0 || dimension >= dimensions) return ZUN_OUT_OF_RANGE;
    if (map.GetSize() != factor.GetNumberOfDimensions() || factor.GetSize() == 0) return ZUN_OUT_OF_RANGE;
    // Stride of the factor along each of this matrix's dimensions (summed when
    // several factor dimensions lie along one of ours).
    ZUN_intArray factorStrides(dimensions);
    // A dimension of ours that no factor dimension maps to keeps stride 0, so the factor's values
    // repeat along it. Two factor dimensions mapped to one of ours add their strides and walk the
    // factor's diagonal.
    for (int k = 0; k < dimensions; ++k) factorStrides[k] = 0;
    for (int i = 0; i < map.GetSize(); ++i) {
        const int k = map[i];
        // Each factor dimension must map into range and match the size of the dimension it lies
        // along.
        if (k < 0 || k >= dimensions || factor.GetSizeOfDimension(i) != sizes_[k]) return ZUN_OUT_OF_RANGE;
        factorStrides[k] += factor.GetStrides()[i];
    }

    ZUN_intArray newSizes = SizesWithout(sizes_, dimension);
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);
    const int axes = newSizes.GetSize();
    if (axes == 0) {
        Adopt(newSizes, newStrides, newValues);
        return 0;
    }
    // The result's axes with their strides in this matrix and in the factor.
    ZUN_intArray ownStride(axes), facStride(axes), ownSpan(axes), facSpan(axes), position(axes);
    // A span undoes a full pass of an axis: after sizes_[k] steps of its stride, the offset is one
    // span past its start.
    for (int k = 0, a = 0; k < dimensions; ++k) {
        if (k == dimension) continue;
        ownStride[a] = strides_[k];
        facStride[a] = factorStrides[k];
        ownSpan[a] = ZUN_smulThrowOnOverflow(sizes_[k], strides_[k]);
        facSpan[a] = ZUN_smulThrowOnOverflow(sizes_[k], factorStrides[k]);
        position[a] = 0;
        ++a;
    }
    // Example: this matrix is {2,3} with strides {3,1}, the factor has size 3 with map {1}, and
    // dimension 0 is summed out. The factor strides are {0,1}, with one result axis of 3, states
    // 2, sumOwnStride 3 and sumFacStride 0. So target[j] = own[j]*fac[j] + own[3+j]*fac[j].
    const int states = sizes_[dimension];
    const int sumOwnStride = strides_[dimension];
    const int sumFacStride = factorStrides[dimension];
    const int innerCount = newSizes[axes - 1];
    const int innerOwn = ownStride[axes - 1];
    const int innerFac = facStride[axes - 1];
    const double* own = values_.Items();
    const double* fac = factor.GetItems();
    double* target = newValues.Items();
    // The runs below only add into target, so it must start at zero.
    std::memset(target, 0, sizeof(double) * static_cast<size_t>(newValues.GetSize()));

    int ownOffset = 0;
    int facOffset = 0;
    for (;;) {
        // One run of the innermost result axis, summed over the states in order.
        const double* a = own + ownOffset;
        const double* f = fac + facOffset;
        // Each result element is accumulated from 0.0 in state order.
        for (int s = 0; s < states; ++s, a += sumOwnStride, f += sumFacStride) {
            const double* x = a;
            const double* y = f;
            for (int j = 0; j < innerCount; ++j, x += innerOwn, y += innerFac) target[j] += *x * *y;
        }
        // The result is contiguous and row-major, so the next run starts innerCount elements on.
        target += innerCount;
        // The j loop covers the innermost axis, so the odometer starts one axis out. With a single
        // axis, k starts at -1 and the outer loop runs once.
        int k = axes - 2;
        for (; k >= 0; --k) {
            ownOffset += ownStride[k];
            facOffset += facStride[k];
            if (++position[k] < newSizes[k]) break;
            ownOffset -= ownSpan[k];
            facOffset -= facSpan[k];
            position[k] = 0;
        }
        if (k < 0) break;
    }
    Adopt(newSizes, newStrides, newValues);
    return 0;
}
