// The expression table of a multi-attribute utility node: one utility formula
// per combination of the decision parents' choices. Cells are in row-major
// order over the decision dimensions, the last fastest; without decision
// parents the table is the single dimension [1]. The table owns its
// expressions; an empty cell holds null.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/arrays.h"

class ZUN_expression;

class ZUN_mauExpressionTable {
public:
    ZUN_mauExpressionTable();
    // Deep copies.
    ZUN_mauExpressionTable(const ZUN_mauExpressionTable& other);
    ZUN_mauExpressionTable& operator=(const ZUN_mauExpressionTable& other);
    ~ZUN_mauExpressionTable();

    // Gives the table these dimension sizes (an empty list means [1]) and
    // that many empty cells.
    void Resize(const ZUN_intArray& sizes);
    const ZUN_intArray& GetSizes() const { return sizes_; }
    const ZUN_intArray& GetStrides() const { return strides_; }
    int GetCellCount() const { return static_cast<int>(cells_.size()); }
    // Checked access: an index past the last cell throws std::out_of_range
    // instead of reading a stray expression.
    ZUN_expression* GetCell(int index) const { return cells_.at(static_cast<size_t>(index)).get(); }
    // Takes ownership of the tree (the old one is deleted).
    void SetCell(int index, ZUN_expression* tree);
    // Hands the cell's tree to the caller, leaving the cell empty.
    ZUN_expression* ReleaseCell(int index);
    // Same number of dimensions with the same sizes.
    bool SameShape(const ZUN_mauExpressionTable& other) const;

    // From the single dimension [1]: one dimension of `size`, every cell a
    // copy of the former single cell.
    void SpreadSingleCell(int size);
    // A dimension of `size` at `position`, every cell copied along it.
    void InsertDimension(int position, int size);
    // Keeps the cells of the dimension's first choice; removing the only
    // dimension leaves the single dimension [1] holding the first cell.
    void RemoveDimension(int dimension);
    // A new choice at pos of the dimension, each of its cells made by `make`
    // (the table owns what it returns).
    void InsertChoice(int dimension, int pos, const std::function<ZUN_expression*()>& make);
    // Choice pos of the dimension taken out.
    void EraseChoice(int dimension, int pos);
    // New choice i of the dimension holds old choice order[i].
    void ReorderChoices(int dimension, const ZUN_intArray& order);
    // New dimension i is old dimension order[i].
    void ReorderDimensions(const ZUN_intArray& order);

private:
    // A table of newSizes whose cell at coordinates c is a copy of the old
    // cell source(c), or empty where source gives -1.
    void Rebuild(const ZUN_intArray& newSizes, const std::function<int(const ZUN_intArray&)>& source);
    int OldIndex(const ZUN_intArray& coordinates) const;

    std::vector<std::unique_ptr<ZUN_expression>> cells_;
    ZUN_intArray sizes_;
    ZUN_intArray strides_;
};
