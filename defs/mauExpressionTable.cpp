// The expression table of a multi-attribute utility node and its reshaping
// under edits of the decision parents: every reshape builds the new cells
// aside from copies and swaps them in.
#include "defs/mauExpressionTable.h"

#include <utility>

#include "expr/expression.h"

namespace {

// Row-major strides, with the last dimension at 1. For sizes [2,3], d=1 gets 1 and the running
// stride becomes 3, then d=0 gets 3, giving [3,1].
void StridesOf(const ZUN_intArray& sizes, ZUN_intArray& strides) {
    strides.SetSize(sizes.GetSize());
    int stride = 1;
    for (int d = sizes.GetSize() - 1; d >= 0; --d) {
        strides[d] = stride;
        stride = ZUN_smulThrowOnOverflow(stride, sizes[d]);
    }
}

// The product of all sizes: [2,3] gives 6. An empty list gives 1, and any zero size gives no
// cells.
int CellCount(const ZUN_intArray& sizes) {
    int count = 1;
    for (int size : sizes) count = ZUN_smulThrowOnOverflow(count, size);
    return count;
}

// A null cell stays null, so empty cells remain empty in every copy and rebuild.
std::unique_ptr<ZUN_expression> CopyOf(const ZUN_expression* tree) {
    return std::unique_ptr<ZUN_expression>(tree != nullptr ? tree->Clone() : nullptr);
}

}  // namespace

// A new table is the single dimension [1] with one empty cell.
ZUN_mauExpressionTable::ZUN_mauExpressionTable() { Resize(ZUN_intArray()); }

ZUN_mauExpressionTable::ZUN_mauExpressionTable(const ZUN_mauExpressionTable& other)
    : sizes_(other.sizes_), strides_(other.strides_) {
    cells_.reserve(other.cells_.size());
    for (const auto& cell : other.cells_) cells_.push_back(CopyOf(cell.get()));
}

// Copy and swap: the whole deep copy is built before any member changes, so a failure while
// cloning leaves this table as it was. Self-assignment returns at once.
ZUN_mauExpressionTable& ZUN_mauExpressionTable::operator=(const ZUN_mauExpressionTable& other) {
    if (this == &other) return *this;
    ZUN_mauExpressionTable copy(other);
    std::swap(cells_, copy.cells_);
    swap(sizes_, copy.sizes_);
    swap(strides_, copy.strides_);
    return *this;
}

ZUN_mauExpressionTable::~ZUN_mauExpressionTable() = default;

// Every old cell is dropped, so each cell of the new shape starts empty. The count is taken before
// strides_ or sizes_ change.
void ZUN_mauExpressionTable::Resize(const ZUN_intArray& sizes) {
    ZUN_intArray shape(sizes);
    if (shape.GetSize() == 0) shape.Add(1);
    const int count = CellCount(shape);
    std::vector<std::unique_ptr<ZUN_expression>> cells(static_cast<size_t>(count));
    StridesOf(shape, strides_);
    sizes_ = shape;
    cells_ = std::move(cells);
}

// index must lie in [0, GetCellCount()).
void ZUN_mauExpressionTable::SetCell(int index, ZUN_expression* tree) {
    cells_[static_cast<size_t>(index)].reset(tree);
}

ZUN_expression* ZUN_mauExpressionTable::ReleaseCell(int index) { return cells_[static_cast<size_t>(index)].release(); }

// Strides are not compared, because they follow from the sizes.
bool ZUN_mauExpressionTable::SameShape(const ZUN_mauExpressionTable& other) const {
    if (sizes_.GetSize() != other.sizes_.GetSize()) return false;
    for (int d = 0; d < sizes_.GetSize(); ++d)
        if (sizes_[d] != other.sizes_[d]) return false;
    return true;
}

// Uses the current strides_, so coordinates must have the old dimension count. Rebuild's source
// callbacks run before strides_ is replaced, which keeps this call correct during a rebuild.
int ZUN_mauExpressionTable::OldIndex(const ZUN_intArray& coordinates) const {
    int index = 0;
    for (int d = 0; d < coordinates.GetSize(); ++d) index += coordinates[d] * strides_[d];
    return index;
}

// Visits the new coordinates in row-major order and asks source for an old index. It clones that
// old cell rather than moving it, so cells_ stays intact for every later source call. For newSizes
// [2,2], the order is (0,0), (0,1), (1,0), (1,1).
void ZUN_mauExpressionTable::Rebuild(const ZUN_intArray& newSizes,
                                     const std::function<int(const ZUN_intArray&)>& source) {
    ZUN_intArray strides;
    StridesOf(newSizes, strides);
    const int count = CellCount(newSizes);
    std::vector<std::unique_ptr<ZUN_expression>> cells(static_cast<size_t>(count));
    ZUN_intArray coordinates(newSizes.GetSize());
    for (int d = 0; d < coordinates.GetSize(); ++d) coordinates[d] = 0;
    for (int index = 0; index < count; ++index) {
        const int old = source(coordinates);
        if (old >= 0) cells[static_cast<size_t>(index)] = CopyOf(cells_[static_cast<size_t>(old)].get());
        // Odometer step: the last coordinate is raised, and each one that reaches its size wraps
        // to 0 and carries left.
        for (int d = newSizes.GetSize() - 1; d >= 0; --d) {
            if (++coordinates[d] < newSizes[d]) break;
            coordinates[d] = 0;
        }
    }
    // The new cells, sizes and strides replace the old ones only after every copy exists. The old
    // expressions are destroyed here.
    cells_ = std::move(cells);
    sizes_ = newSizes;
    strides_ = strides;
}

// Every new cell reads old index 0, so size 3 gives three copies of the single cell.
void ZUN_mauExpressionTable::SpreadSingleCell(int size) {
    ZUN_intArray newSizes;
    newSizes.Add(size);
    Rebuild(newSizes, [](const ZUN_intArray&) { return 0; });
}

// Sizes [2,3] with position 1 and size 4 give [2,4,3]. The callback drops coordinate 1, so new
// cell (1,2,0) reads old (1,0), which is index 3.
void ZUN_mauExpressionTable::InsertDimension(int position, int size) {
    ZUN_intArray newSizes;
    for (int d = 0; d < sizes_.GetSize(); ++d) {
        if (d == position) newSizes.Add(size);
        newSizes.Add(sizes_[d]);
    }
    // A position at or past the last dimension appends the new dimension.
    if (position >= sizes_.GetSize()) newSizes.Add(size);
    Rebuild(newSizes, [&](const ZUN_intArray& c) {
        ZUN_intArray old;
        for (int d = 0; d < c.GetSize(); ++d)
            if (d != position) old.Add(c[d]);
        return OldIndex(old);
    });
}

// The removed dimension's old coordinate is fixed at 0. For sizes [2,3], removing dimension 0
// gives [3], and new cell k reads old (0,k).
void ZUN_mauExpressionTable::RemoveDimension(int dimension) {
    ZUN_intArray newSizes;
    for (int d = 0; d < sizes_.GetSize(); ++d)
        if (d != dimension) newSizes.Add(sizes_[d]);
    // Removing the only dimension keeps the first cell in the single dimension [1].
    if (newSizes.GetSize() == 0) {
        newSizes.Add(1);
        Rebuild(newSizes, [](const ZUN_intArray&) { return 0; });
        return;
    }
    Rebuild(newSizes, [&](const ZUN_intArray& c) {
        ZUN_intArray old;
        for (int d = 0, k = 0; d < sizes_.GetSize(); ++d) old.Add(d == dimension ? 0 : c[k++]);
        return OldIndex(old);
    });
}

// For size 3 and pos 1, new choices 0, 2 and 3 read old choices 0, 1 and 2, and choice 1 stays
// empty. The loop afterwards fills every null cell through make, including cells that were already
// empty before the insert.
void ZUN_mauExpressionTable::InsertChoice(int dimension, int pos, const std::function<ZUN_expression*()>& make) {
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] += 1;
    Rebuild(newSizes, [&](const ZUN_intArray& c) {
        if (c[dimension] == pos) return -1;
        ZUN_intArray old(c);
        if (old[dimension] > pos) old[dimension] -= 1;
        return OldIndex(old);
    });
    for (int index = 0; index < GetCellCount(); ++index)
        if (!cells_[static_cast<size_t>(index)]) cells_[static_cast<size_t>(index)].reset(make());
}

// Choices from pos on read one further: for size 3 and pos 1, new choices 0 and 1 read old choices
// 0 and 2.
void ZUN_mauExpressionTable::EraseChoice(int dimension, int pos) {
    ZUN_intArray newSizes(sizes_);
    newSizes[dimension] -= 1;
    Rebuild(newSizes, [&](const ZUN_intArray& c) {
        ZUN_intArray old(c);
        if (old[dimension] >= pos) old[dimension] += 1;
        return OldIndex(old);
    });
}

// With order [2,0,1], new choice 0 holds old choice 2, new 1 holds old 0, and new 2 holds old 1.
void ZUN_mauExpressionTable::ReorderChoices(int dimension, const ZUN_intArray& order) {
    Rebuild(sizes_, [&](const ZUN_intArray& c) {
        ZUN_intArray old(c);
        old[dimension] = order[c[dimension]];
        return OldIndex(old);
    });
}

// For sizes [2,3] and order [1,0], the new sizes are [3,2] and new cell (j,i) reads old (i,j).
// order must have one entry per old dimension.
void ZUN_mauExpressionTable::ReorderDimensions(const ZUN_intArray& order) {
    ZUN_intArray newSizes;
    for (int d = 0; d < order.GetSize(); ++d) newSizes.Add(sizes_[order[d]]);
    Rebuild(newSizes, [&](const ZUN_intArray& c) {
        ZUN_intArray old(c);
        for (int d = 0; d < order.GetSize(); ++d) old[order[d]] = c[d];
        return OldIndex(old);
    });
}
