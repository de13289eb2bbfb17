// Internal helpers of the matrix operations: checked stride computation and
// strided walks that visit a row-major table block by block, so the element
// loops carry no per-element coordinate arithmetic.
#pragma once

#include "core/arrays.h"

namespace matrixLayout {

// Writes the row-major strides of sizes[0..count-1] (count >= 1) into strides
// and returns the element count; every product is overflow-checked.
int ComputeStrides(const int* sizes, int count, ZUN_intArray& strides);

// Fills strides for sizes (any count; none for no dimensions) and sizes values
// to the element count, leaving the values unset. Throws before writing
// anything when the element count overflows.
void PrepareShape(const ZUN_intArray& sizes, ZUN_intArray& strides, ZUN_doubleArray& values);

// A set of axes over a source table, outermost first: axis k has counts[k]
// positions that lie strides[k] elements apart in the source. Building merges
// axes that are contiguous in the source and drops one-position axes.
class AxisWalk {
public:
    AxisWalk(const int* counts, const int* strides, int axisCount);

    int AxisCount() const { return counts_.GetSize(); }
    int InnerCount() const { return AxisCount() == 0 ? 1 : counts_[AxisCount() - 1]; }
    int InnerStride() const { return AxisCount() == 0 ? 1 : strides_[AxisCount() - 1]; }

    // Calls visit(offset) once per configuration of every axis but the innermost,
    // in row-major order, offset being base plus the source offset of that
    // configuration; stops early when visit returns false. With no axes at all
    // it visits base once.
    template <typename Visit>
    void ForEachInnerRun(int base, Visit&& visit) const {
        const int outer = AxisCount() - 1;
        if (outer <= 0) {
            visit(base);
            return;
        }
        ZUN_intArray position(outer);
        for (int k = 0; k < outer; ++k) position[k] = 0;
        int offset = base;
        for (;;) {
            if (!visit(offset)) return;
            int k = outer - 1;
            for (; k >= 0; --k) {
                offset += strides_[k];
                if (++position[k] < counts_[k]) break;
                offset -= spans_[k];
                position[k] = 0;
            }
            if (k < 0) return;
        }
    }

private:
    ZUN_intArray counts_;
    ZUN_intArray strides_;
    ZUN_intArray spans_;  // counts_[k] * strides_[k], checked once
};

// Copies the elements the walk visits, starting at source + base, into target
// in row-major order of the walk's axes.
void Gather(const double* source, int base, const AxisWalk& walk, double* target);

}  // namespace matrixLayout
