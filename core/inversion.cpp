#include "core/inversion.h"

#include <algorithm>
#include <cstddef>
#include <utility>

ZUN_rowMatrix::ZUN_rowMatrix(int rows, int columns) {
    if (rows <= 0 || columns <= 0) return;
    block_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
    rowPointers_.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) rowPointers_[r] = block_.data() + static_cast<std::size_t>(r) * columns;
    rows_ = rows;
    columns_ = columns;
    storage_ = kOwnedBlock;
}

ZUN_rowMatrix::ZUN_rowMatrix(int rows, int columns, double* rowMajorData) {
    if (rows <= 0 || columns <= 0 || rowMajorData == nullptr) return;
    rowPointers_.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) rowPointers_[r] = rowMajorData + static_cast<std::size_t>(r) * columns;
    rows_ = rows;
    columns_ = columns;
    storage_ = kBorrowedRows;
}

ZUN_rowMatrix::ZUN_rowMatrix(ZUN_rowMatrix&& other) noexcept { *this = std::move(other); }

ZUN_rowMatrix& ZUN_rowMatrix::operator=(ZUN_rowMatrix&& other) noexcept {
    if (this != &other) {
        // Moving a vector keeps its buffer, so row pointers into block_ stay valid.
        rows_ = other.rows_;
        columns_ = other.columns_;
        rowPointers_ = std::move(other.rowPointers_);
        storage_ = other.storage_;
        block_ = std::move(other.block_);
        other.rows_ = 0;
        other.columns_ = 0;
        other.rowPointers_.clear();
        other.storage_ = kNoStorage;
        other.block_.clear();
    }
    return *this;
}

namespace {

// row -= f * pivotRow over n entries.
void SubtractScaledRow(double* row, const double* pivotRow, double f, int n) {
    for (int j = 0; j < n; ++j) row[j] -= f * pivotRow[j];
}

void ScaleRow(double* row, double p, int n) {
    for (int j = 0; j < n; ++j) row[j] *= p;
}

}  // namespace

void InvertMatrix(ZUN_rowMatrix& matrix) {
    if (matrix.GetStorage() == ZUN_rowMatrix::kNoStorage) return;
    const int n = matrix.GetRows();

    // Working copy W in one block with its own row pointers, exchanged by pointer.
    std::vector<double> workBlock(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    std::vector<double*> w(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        w[r] = workBlock.data() + static_cast<std::size_t>(r) * n;
        std::copy(matrix[r], matrix[r] + n, w[r]);
    }

    // The caller's rows become the identity and accumulate the inverse; they
    // may belong to the caller, so their contents (not pointers) are exchanged.
    double* const* a = matrix.RowPointers();
    for (int r = 0; r < n; ++r) {
        std::fill(a[r], a[r] + n, 0.0);
        a[r][r] = 1.0;
    }

    for (int k = 0; k < n; ++k) {
        if (w[k][k] == 0.0) {
            for (int r = k + 1; r < n; ++r) {
                if (w[r][k] != 0.0) {  // NaN compares unequal, so it counts as nonzero
                    std::swap(w[k], w[r]);
                    std::swap_ranges(a[k], a[k] + n, a[r]);
                    break;
                }
            }
        }
        const double p = 1.0 / w[k][k];
        ScaleRow(w[k], p, n);
        ScaleRow(a[k], p, n);
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = w[i][k];
            SubtractScaledRow(w[i], w[k], f, n);
            SubtractScaledRow(a[i], a[k], f, n);
        }
    }
}
