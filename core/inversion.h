// A dense matrix held as row pointers, and its in-place inversion by
// Gauss-Jordan elimination.
#pragma once

#include <vector>

// Rows of doubles reached through an array of row pointers. The rows either
// lie in one block owned by the matrix or belong to the caller, who keeps
// them alive for the matrix's lifetime.
class ZUN_rowMatrix {
public:
    enum Storage {
        kNoStorage = 0,    // nothing allocated
        kOwnedBlock = 1,   // one rows x columns block owned by the matrix
        kBorrowedRows = 2  // only the row-pointer array is owned
    };

    // An empty matrix without storage.
    ZUN_rowMatrix() = default;
    // rows x columns zeros in a block of its own; non-positive sizes give no storage.
    ZUN_rowMatrix(int rows, int columns);
    // Wraps the caller's row-major block of rows x columns doubles in place.
    ZUN_rowMatrix(int rows, int columns, double* rowMajorData);

    ZUN_rowMatrix(const ZUN_rowMatrix&) = delete;
    ZUN_rowMatrix& operator=(const ZUN_rowMatrix&) = delete;
    // Moves leave the source empty, without storage.
    ZUN_rowMatrix(ZUN_rowMatrix&& other) noexcept;
    ZUN_rowMatrix& operator=(ZUN_rowMatrix&& other) noexcept;

    int GetRows() const { return rows_; }
    Storage GetStorage() const { return storage_; }

    double* operator[](int row) { return rowPointers_[row]; }
    const double* operator[](int row) const { return rowPointers_[row]; }
    double* const* RowPointers() { return rowPointers_.data(); }

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<double*> rowPointers_;
    Storage storage_ = kNoStorage;
    std::vector<double> block_;  // the rows when storage_ is kOwnedBlock
};

// Replaces a square matrix by its inverse by Gauss-Jordan elimination on a
// copy. A pivot is exchanged only when it is exactly 0.0, for the first row
// below with a nonzero (or NaN) entry in that column; there is no pivoting on
// magnitude and no singularity test, so a singular matrix silently turns into
// infinite and NaN entries. A matrix without storage is left alone.
void InvertMatrix(ZUN_rowMatrix& matrix);
