// The parameter matrix of the causal-independence definitions and how it
// follows edits of the parents and of the own outcomes.
#include "defs/ciDef.h"

#include <algorithm>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/tableValues.h"

namespace {

// A matrix of rows x n with every entry value.
ZUN_doubleMatrix FilledMatrix(int rows, int n, double value) {
    // Dimension 0 holds the rows and dimension 1 the node's own outcomes; every other method here
    // indexes the matrix in that order.
    const int sizes[2] = {rows, n};
    ZUN_doubleMatrix matrix;
    matrix.Setup(sizes, 2);
    matrix.FillWith(value);
    return matrix;
}

}  // namespace

void ZUN_ciDef::Uniformizator::Apply(double* row, int n) {
    // The guard keeps an empty row from dividing by zero; with n = 4 each entry becomes 0.25.
    if (n <= 0) return;
    for (int j = 0; j < n; ++j) row[j] = 1.0 / n;
}

// The generator writes n entries straight into the row, so the parameter matrix changes in place.
void ZUN_ciDef::Randomizator::Apply(double* row, int n) { generator_.NextDistribution(n, row); }

ZUN_ciDef::ZUN_ciDef(ZUN_network* network, int handle) : ZUN_lazyDef(network, handle, nullptr) {
    // A node without parents needs only the leak row, so the matrix is 1 x own outcome count.
    ShapeUniformParameters(1);
}

ZUN_ciDef::ZUN_ciDef(const ZUN_nodeDefParts& parts) : ZUN_lazyDef(parts) {
    // Parents with 2 and 3 outcomes give 1 + 5 = 6 rows: rows 0-1 and 2-4 are their blocks and row
    // 5 is the leak.
    ShapeUniformParameters(1 + SumOfParentOutcomeCounts());
}

ZUN_ciDef::ZUN_ciDef(const ZUN_ciDef& other, ZUN_network* target)
    : ZUN_lazyDef(other, target), parameters_(other.parameters_) {}

ZUN_ciDef::~ZUN_ciDef() = default;

void ZUN_ciDef::ShapeUniformParameters(int rows) {
    const int n = GetNumberOfOutcomes();
    // With 3 own outcomes every entry is 1/3, so each row starts as a uniform distribution.
    parameters_ = FilledMatrix(rows, n, 1.0 / n);
}

int ZUN_ciDef::SumOfParentOutcomeCounts() const {
    // While the handle is not yet a node of the network, there are no parents to count and the
    // result is 0.
    if (!IsNodeOfNetwork()) return 0;
    int sum = 0;
    for (int parent : GetParents()) sum += GetNodeDefinition(parent)->GetSize();
    return sum;
}

ZUN_doubleMatrix* ZUN_ciDef::GetTable() {
    // The caller may write through the pointer, so the cached CPT is marked stale before the
    // matrix is handed out.
    InvalidateCpt();
    return &parameters_;
}

int ZUN_ciDef::GetParentOutcomeOffset(int parentIndex) const {
    // Any index below 1, negative ones included, gives 0. An index equal to the parent count is
    // accepted and gives the leak row: with parent sizes 2 and 3, offset(1) = 2 and offset(2) = 5.
    if (parentIndex < 1) return 0;
    const ZUN_intArray& parents = GetParents();
    if (parentIndex > parents.GetSize()) return ZUN_OUT_OF_RANGE;
    int offset = 0;
    for (int i = 0; i < parentIndex; ++i) offset += GetNodeDefinition(parents[i])->GetSize();
    return offset;
}

int ZUN_ciDef::GetParentOutcomeCount(int parentIndex) const {
    const ZUN_intArray& parents = GetParents();
    if (parentIndex < 0 || parentIndex >= parents.GetSize()) return ZUN_OUT_OF_RANGE;
    return GetNodeDefinition(parents[parentIndex])->GetSize();
}

void ZUN_ciDef::SetParameterRowToUnit(int row, int state) {
    // The second argument is the column, that is the own outcome; a negative state picks column n
    // - 1.
    parameters_.SetColumnToUnit(row, state < 0 ? parameters_.GetSizeOfDimension(1) - 1 : state);
}

int ZUN_ciDef::InsertParameterRow(int parentIndex, int k, bool uniform) {
    InvalidateCpt();
    const int offset = GetParentOutcomeOffset(parentIndex);
    if (offset < 0) return offset;
    // Example: parentIndex 1 with offset 2 and k = 1 gives row 3. An error from the offset is
    // passed on before any row is touched.
    const int row = offset + k;
    const int status = parameters_.InsertNewState(0, row, uniform ? 1.0 / parameters_.GetSizeOfDimension(1) : 0.0);
    if (status != 0) return status;
    if (!uniform) SetParameterRowToUnit(row, -1);
    return 0;
}

int ZUN_ciDef::RemoveParameterRow(int parentIndex, int k) {
    InvalidateCpt();
    const int offset = GetParentOutcomeOffset(parentIndex);
    if (offset < 0) return offset;
    // Only the row offset + k is erased; the caller keeps the block sizes consistent with the
    // parents.
    return parameters_.EraseState(0, offset + k);
}

int ZUN_ciDef::AddParent(int parent) {
    InvalidateCpt();
    // The parent must already be in the node's parent list; the position only validates that,
    // since the new block is always placed before the leak.
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    const int m = GetNodeDefinition(parent)->GetSize();
    const int leak = GetLeakRow();
    // The new block goes after all older blocks, just before the leak.
    for (int k = 0; k < m; ++k) {
        // Each insertion at the leak index pushes the leak down. With the leak at 5 and m = 2,
        // rows 5 and 6 form the new block and the leak moves to 7.
        const int status = parameters_.InsertNewState(0, leak, 0.0);
        if (status != 0) return status;
    }
    const int status = parameters_.Normalize();
    if (status != 0) return status;
    // After normalizing, the block's last row, 6 in the example, becomes the unit vector at the
    // last own outcome.
    SetParameterRowToUnit(leak + m - 1, -1);
    return 0;
}

int ZUN_ciDef::RemoveParent(int parent) {
    InvalidateCpt();
    // The parent must still be listed, because its position and outcome count locate the block.
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    const int offset = GetParentOutcomeOffset(position);
    const int m = GetParentOutcomeCount(position);
    for (int k = 0; k < m; ++k) {
        // Erasing at the same offset m times works because each erase shifts the later rows up:
        // offset 2 and m = 3 remove old rows 2, 3 and 4.
        const int status = parameters_.EraseState(0, offset);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_ciDef::ReorderParentBlocks(const ZUN_intArray& order) {
    InvalidateCpt();
    const ZUN_intArray& parents = GetParents();
    const int count = parents.GetSize();
    if (order.GetSize() != count || !order.IsPermutation()) return ZUN_OUT_OF_RANGE;
    // Block sizes and offsets in the old order: old position order[i] belonged
    // to the parent now at i.
    std::vector<int> oldSizes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        oldSizes[static_cast<size_t>(order[i])] = GetNodeDefinition(parents[i])->GetSize();
    std::vector<int> oldOffsets(static_cast<size_t>(count), 0);
    // Prefix sums of the old sizes give each old block's first row.
    for (int j = 1; j < count; ++j)
        oldOffsets[static_cast<size_t>(j)] = oldOffsets[static_cast<size_t>(j - 1)] + oldSizes[static_cast<size_t>(j - 1)];

    // New row r holds old row rowOrder[r]: each block in its new place, the leak last.
    ZUN_intArray rowOrder;
    // Example: old A(2), B(3) reordered to B, A gives order [1, 0], oldOffsets [0, 2] and rowOrder
    // [2, 3, 4, 0, 1, 5].
    for (int i = 0; i < count; ++i) {
        const size_t old = static_cast<size_t>(order[i]);
        for (int k = 0; k < oldSizes[old]; ++k) rowOrder.Add(oldOffsets[old] + k);
    }
    rowOrder.Add(GetLeakRow());
    return parameters_.ReorderStates(0, rowOrder);
}

int ZUN_ciDef::PermuteParameterRows(int offset, const int* order, int m) {
    ZUN_intArray rowOrder;
    // Rows outside the slice map to themselves. With offset 2, m = 2 and order [1, 0], rowOrder is
    // [0, 1, 3, 2, 4, ...].
    rowOrder.SetIdentity(parameters_.GetSizeOfDimension(0));
    for (int k = 0; k < m; ++k) rowOrder[offset + k] = offset + order[k];
    return parameters_.ReorderStates(0, rowOrder);
}

int ZUN_ciDef::ShapeCpt(ZUN_doubleMatrix& cpt, const ZUN_intArray& sizes) {
    const ZUN_intArray& current = cpt.GetSizes();
    // When the dimension count and every size match, Setup is not called again.
    if (current.GetSize() == sizes.GetSize() && std::equal(sizes.begin(), sizes.end(), current.begin())) return 0;
    return cpt.Setup(sizes.Items(), sizes.GetSize());
}

int ZUN_ciDef::OnOutcomeInserted(int pos) {
    InvalidateCpt();
    // The new column is 0 in every row, so the free rows keep their sums; the fixed rows are then
    // rewritten by the subclass.
    const int status = parameters_.InsertNewState(1, pos, 0.0);
    if (status != 0) return status;
    ImposeFixedParameters();
    return 0;
}

int ZUN_ciDef::OnOutcomeRemoved(int pos) {
    InvalidateCpt();
    // The column is erased from every row, and the fixed rows are then reimposed to match the new
    // outcome count.
    const int status = parameters_.EraseState(1, pos);
    if (status != 0) return status;
    ImposeFixedParameters();
    return 0;
}

int ZUN_ciDef::OnOutcomesReordered(const ZUN_intArray& order) {
    InvalidateCpt();
    // The permutation runs on a copy, so a failing ReorderStates leaves the parameters untouched.
    ZUN_doubleMatrix reordered(parameters_);
    const int status = reordered.ReorderStates(1, order);
    if (status != 0) return status;
    // Fixed rows keep their entries where they are.
    std::vector<int> rows;
    GetFreeParameterRows(rows);
    for (int row : rows) parameters_.CopyRows(reordered, row, row, 1);
    return 0;
}

int ZUN_ciDef::SetDefaultParameters() {
    InvalidateCpt();
    const int n = GetNumberOfOutcomes();
    // Only the column count is resized; the row count still follows the parents.
    const int status = parameters_.ResizeDimension(1, n);
    if (status != 0) return status;
    parameters_.FillWith(1.0 / n);
    ImposeFixedParameters();
    return 0;
}

int ZUN_ciDef::ApplyToFreeRows(ColumnMutator& mutator) {
    // The change guard brackets the rewrite as one batch of network changes.
    ZUN_changeGuard guard(*GetNetwork(), true);
    InvalidateCpt();
    const int n = parameters_.GetSizeOfDimension(1);
    std::vector<int> rows;
    GetFreeParameterRows(rows);
    // Storage is row-major: with n = 3, row 2 starts at item 6. Only the free rows reach the
    // mutator.
    for (int row : rows) mutator.Apply(parameters_.GetItems() + row * n, n);
    return 0;
}

int ZUN_ciDef::MakeUniform() {
    Uniformizator uniform;
    return ApplyToFreeRows(uniform);
}

int ZUN_ciDef::Randomize(ZUN_random& generator) {
    Randomizator random(generator);
    return ApplyToFreeRows(random);
}

int ZUN_ciDef::CopyParameters(ZUN_nodeDef& target) const {
    // The method returns 0 even when the target is not a causal-independence definition; then only
    // the lazy part is copied. Copying onto itself is skipped.
    ZUN_lazyDef::CopyParameters(target);
    auto* other = dynamic_cast<ZUN_ciDef*>(&target);
    if (other != nullptr && other != this) other->parameters_ = parameters_;
    return 0;
}

int ZUN_ciDef::SetParameters(const ZUN_doubleMatrix& values) {
    // Refused entries leave the parameters and the computed CPT as they are.
    if (parameters_.CompatibleWith(values)) {
        const int refused = CheckTableValues(*this, values.GetItems(), values.GetSize());
        if (refused != 0) return refused;
    }
    ZUN_changeGuard guard(*GetNetwork(), true);
    InvalidateCpt();
    return parameters_.CopyValues(values);
}

int ZUN_ciDef::SetParameters(const ZUN_doubleArray& values) {
    // A size mismatch skips the check and leaves SetData to refuse. Unlike the matrix form, the
    // CPT is invalidated and the values stored before any guard opens.
    if (values.GetSize() == parameters_.GetSize()) {
        const int refused = CheckTableValues(*this, values.Items(), values.GetSize());
        if (refused != 0) return refused;
    }
    InvalidateCpt();
    const int status = parameters_.SetData(values);
    if (status != 0) return status;
    // Opened and released at once: automatic updating runs unless an outer
    // batch is open.
    { ZUN_changeGuard guard(*GetNetwork(), true); }
    return 0;
}

const ZUN_doubleMatrix* ZUN_ciDef::GetTemporalCiWeights(int order) const {
    const ZUN_nodeDef* temporal = GetTemporalDefinition(order);
    // For a causal-independence temporal definition this const GetTable yields its parameter
    // matrix, not a CPT.
    return temporal == nullptr ? nullptr : temporal->GetTable();
}

int ZUN_ciDef::SetTemporalCiWeights(int order, const ZUN_doubleMatrix& values) {
    // A temporal definition of another kind also fails the cast and gives ZUN_OUT_OF_RANGE.
    auto* temporal = dynamic_cast<ZUN_ciDef*>(GetTemporalDefinition(order));
    if (temporal == nullptr) return ZUN_OUT_OF_RANGE;
    // The temporal definition's SetParameters opens its own guard; a refusal is returned before
    // this node's guard.
    const int status = temporal->SetParameters(values);
    if (status != 0) return status;
    { ZUN_changeGuard guard(*GetNetwork(), true); }
    return 0;
}
