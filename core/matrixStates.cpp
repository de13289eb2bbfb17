// State edits along one dimension of ZUN_doubleMatrix: adding, removing,
// inserting, deleting and reordering states. Operations that change the shape
// build the new table aside and swap it in.
#include <cstring>

#include "core/doubleMatrix.h"
#include "core/matrixLayout.h"

namespace {

size_t Bytes(int count) { return sizeof(double) * static_cast<size_t>(count); }

}  // namespace

int ZUN_doubleMatrix::AddState(int dimension) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return -2;
    const int stride = strides_[dimension];
    const int size = sizes_[dimension];
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] = size + 1;
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);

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
    if (dimension < 0 || dimension >= GetNumberOfDimensions() || sizes_[dimension] < 2) return -2;
    const int stride = strides_[dimension];
    const int size = sizes_[dimension];
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] = size - 1;
    ZUN_intArray newStrides;
    ZUN_doubleArray newValues;
    matrixLayout::PrepareShape(newSizes, newStrides, newValues);

    const int oldBlock = ZUN_smulThrowOnOverflow(size, stride);
    const int newBlock = oldBlock - stride;
    const int outer = GetSize() / oldBlock;
    const double* source = values_.Items();
    double* target = newValues.Items();
    for (int o = 0; o < outer; ++o, source += oldBlock, target += newBlock) std::memcpy(target, source, Bytes(newBlock));
    Adopt(newSizes, newStrides, newValues);
    return 0;
}

int ZUN_doubleMatrix::InsertState(int dimension, int position, double value) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return -2;
    const int size = sizes_[dimension];
    if (position < 0 || position >= size) return -2;
    const int stride = strides_[dimension];
    const int block = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = GetSize() / block;
    double* values = values_.Items();
    for (int o = 0; o < outer; ++o, values += block) {
        double* at = values + position * stride;
        std::memmove(at + stride, at, Bytes((size - 1 - position) * stride));
        for (int j = 0; j < stride; ++j) at[j] = value;
    }
    return 0;
}

int ZUN_doubleMatrix::DeleteState(int dimension, int position) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return -2;
    const int size = sizes_[dimension];
    if (position < 0 || position >= size) return -2;
    const int stride = strides_[dimension];
    const int block = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = GetSize() / block;
    double* values = values_.Items();
    for (int o = 0; o < outer; ++o, values += block) {
        double* at = values + position * stride;
        std::memmove(at, at + stride, Bytes((size - 1 - position) * stride));
        std::memset(values + (size - 1) * stride, 0, Bytes(stride));
    }
    return 0;
}

int ZUN_doubleMatrix::ReorderStates(int dimension, const ZUN_intArray& order) {
    if (dimension < 0 || dimension >= GetNumberOfDimensions()) return -2;
    const int size = sizes_[dimension];
    if (order.GetSize() != size || !order.IsPermutation()) return -2;
    const int stride = strides_[dimension];
    const int block = ZUN_smulThrowOnOverflow(size, stride);
    const int outer = GetSize() / block;
    ZUN_doubleArray newValues(GetSize());
    const double* source = values_.Items();
    double* target = newValues.Items();
    for (int o = 0; o < outer; ++o, source += block) {
        for (int i = 0; i < size; ++i, target += stride) std::memcpy(target, source + order[i] * stride, Bytes(stride));
    }
    swap(values_, newValues);
    return 0;
}
