// The dense multi-dimensional table of doubles, its coordinate cursor and the
// operations that change its shape.
//
// Layout: row-major, the last dimension fastest (stride 1). A node table has one
// dimension per parent, in parent order, and the node's own outcomes last; a
// "run" is the set of elements that differ only in the last coordinate.
//
// Status codes: 0 success, ZUN_OUT_OF_RANGE out of range or shape mismatch, ZUN_NO_ITEM negative count
// in a copy, ZUN_INVALID_VALUE data source of the wrong size, ZUN_WRONG_NUM_STATES runs of different length.
// Nothing here logs; callers report. Every product of sizes and strides goes
// through ZUN_smulThrowOnOverflow, so a table too large for int indexing throws
// std::overflow_error before the matrix is touched. Shape-changing operations
// build the new sizes, strides and values aside and swap them in, so a refused
// call leaves the matrix as it was.
#pragma once

#include <vector>

#include "core/arrays.h"

class ZUN_doubleMatrix {
public:
    // The empty matrix: no dimensions, no elements.
    ZUN_doubleMatrix() = default;
    // A matrix of the given sizes; stays empty (no error) when a size is below 1.
    explicit ZUN_doubleMatrix(const ZUN_intArray& sizes);

    ZUN_doubleMatrix(const ZUN_doubleMatrix&) = default;
    ZUN_doubleMatrix(ZUN_doubleMatrix&&) noexcept = default;
    ZUN_doubleMatrix& operator=(const ZUN_doubleMatrix&) = default;
    ZUN_doubleMatrix& operator=(ZUN_doubleMatrix&&) noexcept = default;

    // ---- shape -------------------------------------------------------------
    // ZUN_OUT_OF_RANGE (unchanged) when count < 0 or a size < 1; count 0 empties the matrix.
    // The new elements are 0.0.
    int Setup(const int* sizes, int count);
    // Drops every dimension; memory is kept.
    void CleanUp();
    // Makes the matrix one-dimensional with n elements (ZUN_OUT_OF_RANGE when n < 1).
    int SetSize(int n);
    // Changes one dimension's size; the elements are reset to 0.0, not carried over.
    int ResizeDimension(int dimension, int newSize);

    int GetNumberOfDimensions() const { return sizes_.GetSize(); }
    int GetSizeOfDimension(int dimension) const { return sizes_[dimension]; }
    const ZUN_intArray& GetSizes() const { return sizes_; }
    const ZUN_intArray& GetStrides() const { return strides_; }
    // Number of elements.
    int GetSize() const { return values_.GetSize(); }
    double* GetItems() { return values_.Items(); }
    const double* GetItems() const { return values_.Items(); }

    // ---- comparison --------------------------------------------------------
    // Same sizes in order and exactly equal elements (a NaN never compares equal).
    bool operator==(const ZUN_doubleMatrix& other) const;
    bool operator!=(const ZUN_doubleMatrix& other) const { return !(*this == other); }
    // Same dimension sizes in number and order; values ignored.
    bool CompatibleWith(const ZUN_doubleMatrix& other) const;

    // ---- element addressing (no range checks) -------------------------------
    double& operator[](int index) { return values_[index]; }
    double operator[](int index) const { return values_[index]; }
    double& Subscript(const ZUN_intArray& coordinates) { return values_[CoordinatesToIndex(coordinates)]; }
    double Subscript(const ZUN_intArray& coordinates) const { return values_[CoordinatesToIndex(coordinates)]; }
    int CoordinatesToIndex(const ZUN_intArray& coordinates) const { return CoordinatesToIndex(coordinates.Items()); }
    int CoordinatesToIndex(const int* coordinates) const;
    // One pointer per dimension, each at that dimension's current coordinate.
    int CoordinatesToIndex(const int* const* coordinatePointers) const;
    // ZUN_OUT_OF_RANGE when the index is outside 0..GetSize()-1.
    int IndexToCoordinates(int index, ZUN_intArray& coordinates) const;

    // ---- element-wise arithmetic (ZUN_OUT_OF_RANGE on a shape mismatch) -------------------
    int Sum(const ZUN_doubleMatrix& a, const ZUN_doubleMatrix& b);
    int Difference(const ZUN_doubleMatrix& a, const ZUN_doubleMatrix& b);
    int Add(const ZUN_doubleMatrix& other);
    int MultiplyBy(double factor);
    int AddScalar(double addend);
    // Each run multiplied state by state by the weights (at least last-size of them).
    int MultiplyByStateWeights(const ZUN_doubleArray& weights);
    int FillWith(double value);

    // ---- copying values in and out ------------------------------------------
    int CopyValues(const ZUN_doubleMatrix& other);
    int SetData(const ZUN_doubleArray& data);
    int SetData(const std::vector<double>& data);
    void CopyDataTo(double* out) const;
    int CopyRange(const ZUN_doubleMatrix& source, int firstSource, int firstTarget, int count);
    int CopyRows(const ZUN_doubleMatrix& source, int firstSourceRun, int firstTargetRun, int runCount);
    // Run `run` becomes the unit vector of `state` (all 0.0 when state is outside the run).
    int SetColumnToUnit(int run, int state);

    // ---- runs ---------------------------------------------------------------
    // A run summing exactly to 1.0 is kept, one summing exactly to 0.0 becomes
    // uniform, any other is multiplied by 1/sum. Exact comparisons, no tolerance.
    int Normalize();
    // The coordinate forms zero the caller's last coordinate when they are valid.
    int NormalizeRun(ZUN_intArray& coordinates);
    int NormalizeRunAt(int index);
    bool IsValidCoordinates(const ZUN_intArray& coordinates) const;
    // 1 when the run sums exactly to 1.0, 0 otherwise, ZUN_OUT_OF_RANGE for an invalid address.
    int IsRunNormalized(ZUN_intArray& coordinates) const;
    int IsRunNormalizedAt(int index) const;
    // The addressed element absorbs the run's deficit so that the run sums to 1.
    int CompleteRun(ZUN_intArray& coordinates);
    int CompleteRunAt(int index);
    // 1 when every element agreeing with the fixed coordinates (entries >= 0)
    // equals value exactly, 0 otherwise, ZUN_OUT_OF_RANGE for too few or out-of-range coordinates.
    int IsConstantOnSlice(const ZUN_intArray& coordinates, double value) const;
    // The same with two fixed coordinates; a negative dimension or state fixes nothing.
    int IsConstantOnSlice(int dimensionA, int stateA, int dimensionB, int stateB, double value) const;
    int SliceEquals(const ZUN_intArray& coordinates, double value) const { return IsConstantOnSlice(coordinates, value); }
    int SliceEquals(int dimensionA, int stateA, int dimensionB, int stateB, double value) const {
        return IsConstantOnSlice(dimensionA, stateA, dimensionB, stateB, value);
    }

    // ---- dimensions -----------------------------------------------------------
    // The old elements are repeated over every state of the new dimension.
    int InsertDimension(int position, int size);
    int AddDimension(int size) { return InsertDimension(GetNumberOfDimensions(), size); }
    // AddDimension for each of other's sizes; earlier steps stay applied when a
    // later one fails or throws.
    int AppendDimensions(const ZUN_doubleMatrix& other);
    // Keeps the slice at `state` and drops the dimension.
    int RemoveDimensionAtState(int dimension, int state);
    int RemoveDimension(int dimension) { return RemoveDimensionAtState(dimension, 0); }
    // out becomes the slice; this matrix unchanged.
    int ExtractSlice(int dimension, int state, ZUN_doubleMatrix& out) const;
    // out becomes this matrix with every dimension d where states[d] >= 0 reduced
    // to that state's slice, from the last dimension to the first; at the first
    // out-of-range state it stops with ZUN_OUT_OF_RANGE, the later dimensions already removed.
    int SelectStates(const ZUN_intArray& states, ZUN_doubleMatrix& out) const;
    // New dimension i is old dimension order[i].
    int ReorderDimensions(const ZUN_intArray& order);
    // Weighted sum over one dimension (weights indexed by state), which is dropped.
    int SumOutDimension(int dimension, const ZUN_doubleArray& weights);
    // Plain marginalisation: every weight 1.
    int SumOutDimension(int dimension);
    int SumOutDimensionTo(int dimension, const ZUN_doubleArray& weights, ZUN_doubleMatrix& out) const;
    // Sums over dimension d the product of this matrix with factor, factor's
    // dimension i lying along this matrix's dimension map[i]; d is dropped.
    int SumOutProduct(int dimension, const ZUN_doubleMatrix& factor, const ZUN_intArray& map);

    // ---- states of one dimension ------------------------------------------------
    // One more state at the end, its elements 0.0.
    int AddState(int dimension);
    // Drops the last state.
    int RemoveState(int dimension);
    // Same shape: states position..size-2 move up one (the last is lost), state
    // position becomes value.
    int InsertState(int dimension, int position, double value);
    // Same shape: states position+1.. move down one, the last state becomes 0.0.
    int DeleteState(int dimension, int position);
    // New state i holds old state order[i].
    int ReorderStates(int dimension, const ZUN_intArray& order);
    // The dimension grows by one state, put in at position with every element
    // value (AddState, then InsertState); ZUN_OUT_OF_RANGE for a position outside 0..size.
    int InsertNewState(int dimension, int position, double value);
    // State position taken out, the dimension shrinking by one (DeleteState,
    // then RemoveState); ZUN_OUT_OF_RANGE, the matrix unchanged, when it has one state.
    int EraseState(int dimension, int position);

private:
    // Number of runs (element count / last size); 0 for the empty matrix.
    int RunCount() const;
    int LastSize() const { return sizes_.GetSize() == 0 ? 0 : sizes_[sizes_.GetSize() - 1]; }
    void NormalizeRunFrom(int start);
    double RunSum(int start) const;
    // Takes over new sizes, strides and values (swapped, never copied).
    void Adopt(ZUN_intArray& sizes, ZUN_intArray& strides, ZUN_doubleArray& values) noexcept;

    ZUN_intArray sizes_;
    ZUN_intArray strides_;
    ZUN_doubleArray values_;
};

// Walks the coordinates of a matrix in flat order with some dimensions held
// fixed. It keeps no reference to the matrix: each call that needs sizes or
// strides is given the matrix, which must keep one shape throughout.
class ZUN_matrixCursor {
public:
    explicit ZUN_matrixCursor(const ZUN_doubleMatrix& matrix);

    void LockDimension(int dimension) { locked_[dimension] = 1; }
    // Locks the dimension at the given coordinate.
    void LockDimension(int dimension, int coordinate) {
        locked_[dimension] = 1;
        coordinates_[dimension] = coordinate;
    }
    void UnlockDimension(int dimension) { locked_[dimension] = 0; }
    void UnlockAllDimensions();

    // Index 0 and every unlocked coordinate 0 (locked ones kept).
    void GoFirst();
    // Index count-1 and every unlocked coordinate at its last state.
    void GoLast(const ZUN_doubleMatrix& matrix);
    // Decodes the index into all coordinates, locks ignored; ZUN_OUT_OF_RANGE for a bad index.
    int GoToIndex(const ZUN_doubleMatrix& matrix, int index);
    // Index of the current coordinates; a negative one resets the free
    // coordinates and the index to 0 and gives ZUN_OUT_OF_RANGE.
    int SetCoordinatesIndex(const ZUN_doubleMatrix& matrix);
    // The next / previous configuration of the unlocked dimensions; ZUN_OUT_OF_RANGE (and no
    // change) when there is none.
    int Next(const ZUN_doubleMatrix& matrix);
    int Previous(const ZUN_doubleMatrix& matrix);

    // Callers read the coordinates and may set those of locked dimensions.
    ZUN_intArray& GetCoordinates() { return coordinates_; }
    const ZUN_intArray& GetCoordinates() const { return coordinates_; }
    int GetIndex() const { return index_; }

private:
    ZUN_intArray coordinates_;
    int index_ = 0;
    ZUN_intArray locked_;
};
