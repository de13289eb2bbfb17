// The base of the causal-independence definitions (noisy-MAX, noisy-adder):
// instead of a full CPT the node keeps one distribution over its outcomes for
// every outcome of every parent, plus a leak distribution. The CPT follows
// from these parameters through the lazy cache of ZUN_lazyDef.
//
// Parameter layout: a two-dimensional matrix (rows, own outcome count). Rows
// come in blocks, one per parent in parent-list order, block i holding one row
// per outcome of parent i from row GetParentOutcomeOffset(i); the last row is
// the leak. Which rows are fixed by the model is up to the subclass.
#pragma once

#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/random.h"
#include "defs/lazyDef.h"

class ZUN_ciDef : public ZUN_lazyDef {
public:
    // Rewrites one parameter row of n entries in place.
    class ColumnMutator {
    public:
        virtual ~ColumnMutator() = default;
        virtual void Apply(double* row, int n) = 0;
    };
    // Every entry 1/n.
    class Uniformizator : public ColumnMutator {
    public:
        void Apply(double* row, int n) override;
    };
    // A random distribution from the generator.
    class Randomizator : public ColumnMutator {
    public:
        explicit Randomizator(ZUN_random& generator) : generator_(generator) {}
        void Apply(double* row, int n) override;

    private:
        ZUN_random& generator_;
    };

    // The leak row alone, uniform (a new node has no parents).
    ZUN_ciDef(ZUN_network* network, int handle);
    // From a type change: one uniform row per outcome of every current parent
    // and the leak row.
    explicit ZUN_ciDef(const ZUN_nodeDefParts& parts);
    ZUN_ciDef(const ZUN_ciDef& other, ZUN_network* target);
    ~ZUN_ciDef() override;

    // ---- Definition slots ----
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    // Only the rows the user may set are changed.
    int MakeUniform() override;
    int Randomize(ZUN_random& generator) override;
    // The lazy part, then the parameter matrix (causal-independence targets).
    int CopyParameters(ZUN_nodeDef& target) const override;
    // The parameter matrix; the writable form marks the CPT stale.
    const ZUN_doubleMatrix* GetTable() const override { return &parameters_; }
    ZUN_doubleMatrix* GetTable() override;
    int OnOutcomeInserted(int pos) override;
    int OnOutcomeRemoved(int pos) override;
    int OnOutcomesReordered(const ZUN_intArray& order) override;
    int SetDefaultParameters() override;

    // ---- Slots added here ----
    // Indices of the rows the user may set, ascending, the leak row last.
    virtual void GetFreeParameterRows(std::vector<int>& rows) const = 0;
    // Rewrites every fixed row to its prescribed value.
    virtual void ImposeFixedParameters() = 0;

    // ---- Parameters ----
    // Copies the values (ZUN_INVALID_VALUE when the dimension sizes differ); inside a change batch.
    int SetParameters(const ZUN_doubleMatrix& values);
    // Copies a flat array of the same element count (ZUN_INVALID_VALUE otherwise).
    int SetParameters(const ZUN_doubleArray& values);
    // The parameter matrix of the temporal definition of that order; null when none.
    const ZUN_doubleMatrix* GetTemporalCiWeights(int order) const;
    // ZUN_OUT_OF_RANGE without a temporal definition of that order.
    int SetTemporalCiWeights(int order, const ZUN_doubleMatrix& values);

    // First row of parent i's block: the sum of the outcome counts of the
    // parents before it; 0 for i < 1, ZUN_OUT_OF_RANGE for i beyond the parent count.
    int GetParentOutcomeOffset(int parentIndex) const;
    // Outcome count of the parent at that position (ZUN_OUT_OF_RANGE for a bad position).
    int GetParentOutcomeCount(int parentIndex) const;
    // Index of the leak row.
    int GetLeakRow() const { return parameters_.GetSizeOfDimension(0) - 1; }

protected:
    // The row becomes the unit vector of state (the last outcome when negative).
    void SetParameterRowToUnit(int row, int state);
    // Inserts row k of parent i's block: uniform, or the unit row at the last outcome.
    int InsertParameterRow(int parentIndex, int k, bool uniform);
    int RemoveParameterRow(int parentIndex, int k);
    // Moves the blocks after the parent list was reordered; order[i] is the old
    // position of the parent now at i.
    int ReorderParentBlocks(const ZUN_intArray& order);
    // Permutes the m parameter rows from offset: new row offset + k is old row
    // offset + order[k] (order must be a permutation of 0 .. m - 1).
    int PermuteParameterRows(int offset, const int* order, int m);
    // Sets the CPT up with these dimension sizes unless it has them already.
    static int ShapeCpt(ZUN_doubleMatrix& cpt, const ZUN_intArray& sizes);
    // Walks the CPT columns in storage order (last parent fastest). For each,
    // visit(out, rowOf, coordinates): out the column's n entries, rowOf[i] the
    // parameter row of parent i's outcome coordinates[i]. sizes holds the
    // parents' outcome counts, offsets their first parameter rows.
    template <typename Visit>
    static void ForEachParentConfiguration(ZUN_doubleMatrix& cpt, const double* parameters, const int* offsets,
                                           const ZUN_intArray& sizes, int n, Visit visit) {
        const int parents = sizes.GetSize();
        ZUN_intArray coordinates(parents);
        ZUN_smallArray<const double*, 8> rowOf(parents);
        for (int i = 0; i < parents; ++i) {
            coordinates[i] = 0;
            rowOf[i] = parameters + offsets[i] * n;
        }
        double* out = cpt.GetItems();
        const int columns = n > 0 ? cpt.GetSize() / n : 0;
        for (int c = 0; c < columns; ++c, out += n) {
            visit(out, rowOf.Items(), coordinates);
            for (int i = parents - 1; i >= 0; --i) {
                if (++coordinates[i] < sizes[i]) {
                    rowOf[i] += n;
                    break;
                }
                coordinates[i] = 0;
                rowOf[i] = parameters + offsets[i] * n;
            }
        }
    }
    ZUN_doubleMatrix& Parameters() { return parameters_; }
    const ZUN_doubleMatrix& Parameters() const { return parameters_; }

private:
    // (1 + sum of the current parents' outcome counts) x own count, every entry 1/n.
    void ShapeUniformParameters(int rows);
    int SumOfParentOutcomeCounts() const;
    int ApplyToFreeRows(ColumnMutator& mutator);

    ZUN_doubleMatrix parameters_;
};
