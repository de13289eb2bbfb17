// State edits along one dimension of ZUN_doubleMatrix: adding, removing,
// inserting, deleting and reordering states. Operations that change the shape
// build the new table aside and swap it in.
#include <cstring>

#include "core/doubleMatrix.h"
#include "core/matrixLayout.h"
#include "core/status.h"

namespace {

// Converting to size_t first keeps the byte count out of int arithmetic.
size_t Bytes(int count) { return sizeof(double) * static_cast<size_t>(count); }

// Checks a dimension and a state of it, then calls edit(block, size, stride)
// for each block of the matrix holding every state of that dimension once.
template <typename Edit>
int EditStateInEachBlock(ZUN_doubleMatrix& matrix, int dimension, int position, Edit edit) {
    if (dimension < 0 || dimension >= matrix.GetNumberOfDimensions()) return ZUN_OUT_OF_RANGE;
    const int size = matrix.GetSizeOfDimension(dimension);
    // position must be an existing state, 0 to size - 1. The shape never changes, and each edit
    // works in place.
    if (position < 0 || position >= size) return ZUN_OUT_OF_RANGE;
    const int stride = matrix.GetStrides()[dimension];
    const int block = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = matrix.GetSize() / block;
    double* values = matrix.GetItems();
    // There are outer blocks of size * stride elements each, lying back to back.
    for (int o = 0; o < outer; ++o, values += block) edit(values, size, stride);
    return 0;
}

}  // namespace

int ZUN_doubleMatrix::AddState(int dimension) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return ZUN_OUT_OF_RANGE;
    const int stride = strides_[dimension];
    const int size = sizes_[dimension];
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] = size + 1;
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);

    // The new state becomes the last of the dimension: each old block is copied and followed by
    // stride zeros. Example: with sizes {2,3} and dimension 1, the block is 3 and outer 2, so each
    // row gets one trailing 0.
    const int oldBlock = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = GetSize() / oldBlock;
    const double* source = values_.Items();
    double* target = newValues.Items();
    for (int o = 0; o < outer; ++o, source += oldBlock) {
        std::memcpy(target, source, Bytes(oldBlock));
        target += oldBlock;
        std::memset(target, 0, Bytes(stride));
        target += stride;
    }
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::RemoveState(int dimension) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions() || sizes_[dimension] < 2) return ZUN_OUT_OF_RANGE;
    const int stride = strides_[dimension];
    const int size = sizes_[dimension];
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] = size - 1;
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);

    const int oldBlock = ZUN_smulThrowOnOverflow(size, stride);
    // Dropping the last state keeps the first block - stride elements of each block.
    const int newBlock = oldBlock - stride;
    const int outer = GetSize() / oldBlock;
    const double* source = values_.Items();
    double* target = newValues.Items();
    for (int o = 0; o < outer; ++o, source += oldBlock, target += newBlock) std::memcpy(target, source, Bytes(newBlock));
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::InsertState(int dimension, int position, double value) {
    return EditStateInEachBlock(*this, dimension, position, [position, value](double* values, int size, int stride) {
        double* at = values + position * stride;
        // memmove because the ranges overlap. States position..size-2 move up one and the old last
        // state is overwritten, so the size stays the same. Example: with size 4 and position 1,
        // states 1 and 2 move to 2 and 3.
        std::memmove(at + stride, at, Bytes((size - 1 - position) * stride));
        for (int j = 0; j < stride; ++j) at[j] = value;
    });
}

int ZUN_doubleMatrix::DeleteState(int dimension, int position) {
    return EditStateInEachBlock(*this, dimension, position, [position](double* values, int size, int stride) {
        double* at = values + position * stride;
        // States after position move down one, and the freed last state is then zero-filled.
        std::memmove(at, at + stride, Bytes((size - 1 - position) * stride));
        std::memset(values + (size - 1) * stride, 0, Bytes(stride));
    });
}

int ZUN_doubleMatrix::ReorderStates(int dimension, const ZUN_intArray& order) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return ZUN_OUT_OF_RANGE;
    const int size = sizes_[dimension];
    if (order.GetSize() != size || !order.IsPermutation()) return ZUN_OUT_OF_RANGE;
    const int stride = strides_[dimension];
    const int block = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = GetSize() / block;
    ZUN_doubleArray newValues(GetSize());
    const double* source = values_.Items();
    double* target = newValues.Items();
    for (int o = 0; o < outer; ++o, source += block) {
        // New state i takes old state order[i]. Only values are swapped in, since sizes and
        // strides do not change.
        for (int i = 0; i < size; ++i, target += stride) std::memcpy(target, source + order[i] * stride, Bytes(stride));
    }
    swap(values_, newValues);
    return 0;
}

int ZUN_doubleMatrix::InsertNewState(int dimension, int position, double value) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return ZUN_OUT_OF_RANGE;
    // Checked before AddState so that a bad position adds no state. Position equal to the size
    // appends.
    if (position < 0 || position > sizes_[dimension]) return ZUN_OUT_OF_RANGE;
    const int status = AddState(dimension);
    if (status != 0) return status;
    // AddState appends a zero state, which InsertState's shift overwrites, or which value fills
    // directly when appending.
    return InsertState(dimension, position, value);
}

int ZUN_doubleMatrix::EraseState(int dimension, int position) {
    // The size check comes first because RemoveState would reject a size below 2 only after
    // DeleteState had already shifted the values.
    if (dimension < 0 || dimension >= GetNumberOfDimensions() || sizes_[dimension] < 2) return ZUN_OUT_OF_RANGE;
    const int status = DeleteState(dimension, position);
    if (status != 0) return status;
    // DeleteState shifts the erased state out and zeroes the last one, which RemoveState then
    // drops.
    return RemoveState(dimension);
}
