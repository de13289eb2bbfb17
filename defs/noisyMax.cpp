// The noisy-MAX definition: CPT computation, strength orders, Henrion's form,
// parameter checks and the fit of parameters to a given CPT.
#include "defs/noisyMax.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/tableValues.h"

namespace {

// Rows differing from 1 by more than this do not sum to 1.
constexpr double kSumTolerance = 5e-6;

// The strengths of a parent as it joins: outcome k stands for its row k.
ZUN_intArray IdentityStrengths(int parentOutcomes) {
    // For example, a parent with 3 outcomes gets {0, 1, 2}, so each strength position is that
    // outcome.
    ZUN_intArray identity;
    identity.SetIdentity(parentOutcomes);
    return identity;
}

// p becomes its cumulative form from the end: Q[j] = max(0, p[j] + Q[j + 1]).
void MakeCumulative(double* row, int n) {
    // Iterating from the end means row[j + 1] is already cumulative when row[j] uses it. For
    // example, [0.2, 0.3, 0.5] becomes [1.0, 0.8, 0.5].
    for (int j = n - 2; j >= 0; --j) row[j] = std::max(0.0, row[j] + row[j + 1]);
}

// The inverse of MakeCumulative, differences clamped at 0.
void MakeFromCumulative(double* row, int n) {
    // Iterating forward means row[j + 1] still holds its cumulative value when it is subtracted.
    // For example, [1.0, 0.8, 0.5] goes back to [0.2, 0.3, 0.5].
    for (int j = 0; j + 1 < n; ++j) row[j] = std::max(0.0, row[j] - row[j + 1]);
}

void MakeAllRowsCumulative(ZUN_doubleMatrix& matrix) {
    const int n = matrix.GetSizeOfDimension(1);
    const int rows = matrix.GetSizeOfDimension(0);
    // Rows are stored one after another, each of n entries.
    for (int r = 0; r < rows; ++r) MakeCumulative(matrix.GetItems() + r * n, n);
}

void MakeAllRowsFromCumulative(ZUN_doubleMatrix& matrix) {
    const int n = matrix.GetSizeOfDimension(1);
    const int rows = matrix.GetSizeOfDimension(0);
    for (int r = 0; r < rows; ++r) MakeFromCumulative(matrix.GetItems() + r * n, n);
}

// Every free row other than the leak goes to cumulative form, each entry is
// combined with the leak's cumulative entry of its column, and the row goes
// back (differences clamped at 0). The leak and the fixed rows stay as they are.
template <typename Combine>
void CombineFreeRowsWithLeak(ZUN_doubleMatrix& matrix, const std::vector<int>& freeRows, int leakRow,
                             Combine combine) {
    const int n = matrix.GetSizeOfDimension(1);
    // The leak row is copied before any row changes and is skipped in the loop. Every row is
    // therefore combined with the original leak.
    std::vector<double> leak(matrix.GetItems() + leakRow * n, matrix.GetItems() + (leakRow + 1) * n);
    MakeCumulative(leak.data(), n);
    for (int r : freeRows) {
        if (r == leakRow) continue;
        double* row = matrix.GetItems() + r * n;
        MakeCumulative(row, n);
        for (int j = 0; j < n; ++j) row[j] = combine(row[j], leak[static_cast<size_t>(j)]);
        MakeFromCumulative(row, n);
    }
}

// Fixed rows are compared exactly, with no tolerance.
bool IsUnitRowAtLast(const double* row, int n) {
    for (int j = 0; j + 1 < n; ++j)
        if (row[j] != 0.0) return false;
    return row[n - 1] == 1.0;
}

}  // namespace

// With no parents, strengths_ is empty and the leak row is the only row.
ZUN_noisyMAX::ZUN_noisyMAX(ZUN_network* network, int handle) : ZUN_ciDef(network, handle) {}

ZUN_noisyMAX::ZUN_noisyMAX(const ZUN_nodeDefParts& parts) : ZUN_ciDef(parts) {
    if (IsNodeOfNetwork()) {
        // Each parent starts with identity strengths, one block row per outcome.
        for (int parent : GetParents()) strengths_.push_back(IdentityStrengths(GetNodeDefinition(parent)->GetSize()));
    }
    ImposeFixedParameters();
    // A given table is fitted with an initial step of 1/n and a tolerance of 0.0001. See FitToCpt.
    if (parts.GetTable() != nullptr) FitToCpt(*parts.GetTable(), 1.0 / GetNumberOfOutcomes(), 0.0001);
}

ZUN_noisyMAX::ZUN_noisyMAX(const ZUN_noisyMAX& other, ZUN_network* target)
    : ZUN_ciDef(other, target), strengths_(other.strengths_) {}

ZUN_noisyMAX::~ZUN_noisyMAX() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_noisyMAX::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_noisyMAX>(*this, target);
}

// ---- Layout ----

std::vector<int> ZUN_noisyMAX::StrengthOffsets() const {
    // Offsets are the running sums of the strength array sizes. For example, sizes 3 and 2 give 0
    // and 3.
    std::vector<int> offsets;
    offsets.reserve(strengths_.size());
    int offset = 0;
    for (const ZUN_intArray& order : strengths_) {
        offsets.push_back(offset);
        offset += order.GetSize();
    }
    return offsets;
}

// The fixed row of each non-empty block is its last. For example, sizes 3 and 2 make rows 2 and 4
// fixed, while the leak row 5 is free. Once a block ends past row, the search stops.
bool ZUN_noisyMAX::IsFixedRow(int row) const {
    int offset = 0;
    for (const ZUN_intArray& order : strengths_) {
        offset += order.GetSize();
        if (order.GetSize() > 0 && row == offset - 1) return true;
        if (row < offset) return false;
    }
    return false;
}

void ZUN_noisyMAX::GetFreeParameterRows(std::vector<int>& rows) const {
    rows.clear();
    int offset = 0;
    for (const ZUN_intArray& order : strengths_) {
        // Every block row except the last one is free, and the leak row is added at the end.
        for (int k = 0; k + 1 < order.GetSize(); ++k) rows.push_back(offset + k);
        offset += order.GetSize();
    }
    rows.push_back(GetLeakRow());
}

void ZUN_noisyMAX::ImposeFixedParameters() {
    int offset = 0;
    for (const ZUN_intArray& order : strengths_) {
        offset += order.GetSize();
        // CheckParameters and IsUnitRowAtLast expect this row to be all zeros except a 1.0 in the
        // last column.
        if (order.GetSize() > 0) SetParameterRowToUnit(offset - 1, -1);
    }
}

// ---- CPT ----

int ZUN_noisyMAX::BuildCptFromCumulative(const ZUN_doubleMatrix& cumulative,
                                         const std::vector<ZUN_intArray>& strengths,
                                         const std::vector<int>& offsets, ZUN_doubleMatrix& cpt) {
    const int parents = static_cast<int>(strengths.size());
    if (cumulative.GetNumberOfDimensions() != 2 || static_cast<int>(offsets.size()) != parents) return ZUN_OUT_OF_RANGE;
    const int rows = cumulative.GetSizeOfDimension(0);
    const int n = cumulative.GetSizeOfDimension(1);
    ZUN_intArray sizes;
    for (int i = 0; i < parents; ++i) {
        const int m = strengths[static_cast<size_t>(i)].GetSize();
        // Each block must end before the last row, which stays the leak.
        if (m < 1 || offsets[static_cast<size_t>(i)] < 0 || offsets[static_cast<size_t>(i)] + m >= rows)
            return ZUN_OUT_OF_RANGE;
        sizes.Add(m);
    }
    ZUN_intArray cptSizes(sizes);
    cptSizes.Add(n);
    const int status = ShapeCpt(cpt, cptSizes);
    if (status != 0) return status;

    const double* parameters = cumulative.GetItems();
    const double* leak = parameters + (rows - 1) * n;
    // The cumulative column is the leak's times every parent's active row.
    const auto product = [&](double* out, const double* const* rowOf, const ZUN_intArray&) {
        for (int j = 0; j < n; ++j) out[j] = leak[j];
        for (int i = 0; i < parents; ++i) {
            const double* row = rowOf[i];
            for (int j = 0; j < n; ++j) out[j] *= row[j];
        }
        MakeFromCumulative(out, n);
    };
    ForEachParentConfiguration(cpt, parameters, offsets.data(), sizes, n, product);

    // State k of a parent dimension stood for the parent outcome S[k]; move it
    // back to the parent's own outcome order.
    for (int i = 0; i < parents; ++i) {
        const ZUN_intArray& order = strengths[static_cast<size_t>(i)];
        if (order.IsIdentity()) continue;
        ZUN_intArray inverse;
        inverse.SetSize(order.GetSize());
        // For example, S = {2, 0, 1} gives the inverse {1, 2, 0}.
        for (int k = 0; k < order.GetSize(); ++k) inverse[order[k]] = k;
        const int reordered = cpt.ReorderStates(i, inverse);
        if (reordered != 0) return reordered;
    }
    return 0;
}

int ZUN_noisyMAX::ComputeCpt() {
    // A copy is made so that the stored parameters stay in probability form.
    ZUN_doubleMatrix cumulative(Parameters());
    MakeAllRowsCumulative(cumulative);
    return BuildCptFromCumulative(cumulative, strengths_, StrengthOffsets(), Cpt());
}

// ---- Parent edits ----

int ZUN_noisyMAX::AddParent(int parent) {
    // After the base adds the parent's block, identity strengths are appended to match it.
    const int status = ZUN_ciDef::AddParent(parent);
    if (status != 0) return status;
    strengths_.push_back(IdentityStrengths(GetNodeDefinition(parent)->GetSize()));
    return 0;
}

int ZUN_noisyMAX::RemoveParent(int parent) {
    // The position is looked up before the base call, because afterwards the parent is no longer
    // listed.
    const int position = FindParentPosition(parent);
    const int status = ZUN_ciDef::RemoveParent(parent);
    if (status != 0) return status;
    if (position < static_cast<int>(strengths_.size())) strengths_.erase(strengths_.begin() + position);
    return 0;
}

int ZUN_noisyMAX::ReorderParents(const ZUN_intArray& order) {
    const int status = ReorderParentBlocks(order);
    if (status != 0) return status;
    std::vector<ZUN_intArray> reordered;
    reordered.reserve(strengths_.size());
    // order[i] is the old position of the parent that moves to position i.
    for (int i = 0; i < order.GetSize(); ++i) reordered.push_back(strengths_[static_cast<size_t>(order[i])]);
    strengths_ = std::move(reordered);
    return 0;
}

int ZUN_noisyMAX::OnParentOutcomeAdded(int parent, int pos) {
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    ZUN_intArray& order = strengths_[static_cast<size_t>(position)];
    const int m = order.GetSize();
    // Here m is still the old size, so pos may equal m for an appended outcome.
    if (pos < 0 || pos > m) return ZUN_OUT_OF_RANGE;
    // The new outcome takes the strength position of the outcome currently numbered pos, and that
    // outcome moves one position up.
    int k = order.IndexOf(pos);
    if (k < 0) k = m;  // appended: the new outcome becomes the distinguished one
    const int status = InsertParameterRow(position, k, k < m);
    if (status != 0) return status;
    ZUN_intArray updated;
    for (int i = 0; i < m; ++i) {
        if (i == k) updated.Add(pos);
        // Old entries at or above pos shift up by one. For example, {2, 0, 1} with pos = 0 gives k
        // = 1 and {3, 0, 1, 2}.
        updated.Add(order[i] >= pos ? order[i] + 1 : order[i]);
    }
    if (k == m) updated.Add(pos);
    order = updated;
    return 0;
}

int ZUN_noisyMAX::OnParentOutcomeRemoved(int parent, int pos) {
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    ZUN_intArray& order = strengths_[static_cast<size_t>(position)];
    // A pos that no strength entry holds is rejected here.
    const int k = order.IndexOf(pos);
    if (k < 0) return ZUN_OUT_OF_RANGE;
    const int status = RemoveParameterRow(position, k);
    if (status != 0) return status;
    order.RemoveAt(k);
    for (int& entry : order)
        if (entry > pos) --entry;
    // The removed row may have been the fixed last one, so the row now in last place is made the
    // unit row again.
    SetParameterRowToUnit(GetParentOutcomeOffset(position) + order.GetSize() - 1, -1);
    return 0;
}

int ZUN_noisyMAX::OnParentOutcomesReordered(int parent, const ZUN_intArray& order) {
    InvalidateCpt();
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    // Parameter rows follow strength positions, not outcome numbers, so only the strength array is
    // reordered and the rows stay in place.
    return strengths_[static_cast<size_t>(position)].Reorder(order);
}

int ZUN_noisyMAX::DependsOnParent(int parentPos, bool& depends, double) {
    if (parentPos < 0 || parentPos >= static_cast<int>(strengths_.size())) return ZUN_OUT_OF_RANGE;
    const int offset = GetParentOutcomeOffset(parentPos);
    if (offset < 0) return offset;
    const int m = strengths_[static_cast<size_t>(parentPos)].GetSize();
    const int n = Parameters().GetSizeOfDimension(1);
    depends = false;
    for (int k = 0; k < m; ++k) {
        // A row whose last entry is 1.0 is all 1.0 in cumulative form and leaves the product
        // unchanged. The parent counts as influential once any of its rows differs.
        if (Parameters().GetItems()[(offset + k) * n + n - 1] != 1.0) {
            depends = true;
            break;
        }
    }
    return 0;
}

int ZUN_noisyMAX::CopyParameters(ZUN_nodeDef& target) const {
    ZUN_ciDef::CopyParameters(target);
    auto* other = dynamic_cast<ZUN_noisyMAX*>(&target);
    if (other != nullptr && other != this) other->strengths_ = strengths_;
    return 0;
}

// ---- Strength orders ----

const ZUN_intArray& ZUN_noisyMAX::GetParentOutcomeStrengths(int parentIndex) const {
    // parentIndex is not range-checked here.
    return strengths_[static_cast<size_t>(parentIndex)];
}

int ZUN_noisyMAX::SetParentOutcomeStrengths(int parentIndex, const ZUN_intArray& order) {
    if (parentIndex < 0 || parentIndex >= static_cast<int>(strengths_.size())) return ZUN_OUT_OF_RANGE;
    ZUN_intArray& current = strengths_[static_cast<size_t>(parentIndex)];
    if (order.GetSize() != current.GetSize()) return ZUN_OUT_OF_RANGE;
    // A wrong length is reported as ZUN_OUT_OF_RANGE and a non-permutation as ZUN_INVALID_VALUE.
    // The parameter rows are not moved.
    if (!order.IsPermutation()) return ZUN_INVALID_VALUE;
    ZUN_changeGuard guard(*GetNetwork(), true);
    InvalidateCpt();
    current = order;
    return 0;
}

int ZUN_noisyMAX::SetParentOutcomeStrengths(int parentIndex, const std::vector<int>& order) {
    InvalidateCpt();
    if (parentIndex < 0 || parentIndex >= static_cast<int>(strengths_.size())) return ZUN_OUT_OF_RANGE;
    ZUN_intArray& current = strengths_[static_cast<size_t>(parentIndex)];
    const int m = current.GetSize();
    if (static_cast<int>(order.size()) != m) return ZUN_OUT_OF_RANGE;
    const int offset = StrengthOffsets()[static_cast<size_t>(parentIndex)];
    // Here order lists positions: new position k takes old position order[k]. The rows are
    // permuted with the same order.
    const int status = PermuteParameterRows(offset, order.data(), m);
    if (status != 0) return status;
    // The row moved into last place may have been free, so it is re-fixed.
    SetParameterRowToUnit(offset + m - 1, -1);
    ZUN_intArray applied;
    // For example, current {2, 0, 1} with order {1, 2, 0} gives {0, 1, 2}.
    for (int k = 0; k < m; ++k) applied.Add(current[order[static_cast<size_t>(k)]]);
    current = applied;
    return 0;
}

int ZUN_noisyMAX::StoreParentOutcomeStrengths(int parentIndex, const ZUN_intArray& order) {
    InvalidateCpt();
    // Every failure returns ZUN_INVALID_VALUE. Unlike SetParentOutcomeStrengths, there is no
    // change guard and no row movement.
    if (parentIndex < 0 || parentIndex >= static_cast<int>(strengths_.size())) return ZUN_INVALID_VALUE;
    ZUN_intArray& current = strengths_[static_cast<size_t>(parentIndex)];
    if (order.GetSize() != current.GetSize() || !order.IsPermutation()) return ZUN_INVALID_VALUE;
    current = order;
    return 0;
}

int ZUN_noisyMAX::GetTemporalParentOutcomeStrengths(int order, std::vector<ZUN_intArray>& strengths) const {
    const auto* temporal = dynamic_cast<const ZUN_noisyMAX*>(GetTemporalDefinition(order));
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    strengths = temporal->strengths_;
    return 0;
}

int ZUN_noisyMAX::SetTemporalParentOutcomeStrengths(int order, const std::vector<ZUN_intArray>& strengths) {
    auto* temporal = dynamic_cast<ZUN_noisyMAX*>(GetTemporalDefinition(order));
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    // Each temporal block must keep its length and receive a permutation, otherwise nothing is
    // stored.
    if (strengths.size() != temporal->strengths_.size()) return ZUN_INVALID_VALUE;
    for (size_t i = 0; i < strengths.size(); ++i) {
        if (strengths[i].GetSize() != temporal->strengths_[i].GetSize() || !strengths[i].IsPermutation())
            return ZUN_INVALID_VALUE;
    }
    temporal->strengths_ = strengths;
    temporal->InvalidateCpt();
    return 0;
}

// ---- Henrion's form ----

void ZUN_noisyMAX::GetHenrionProbabilities(ZUN_doubleMatrix& out) const {
    out = Parameters();
    std::vector<int> rows;
    GetFreeParameterRows(rows);
    // In Henrion's form each cumulative entry of a free row is multiplied by the leak's cumulative
    // entry of the same column.
    CombineFreeRowsWithLeak(out, rows, GetLeakRow(), [](double q, double leak) { return q * leak; });
}

int ZUN_noisyMAX::SetHenrionProbabilities(const ZUN_doubleMatrix& probabilities) {
    if (!probabilities.CompatibleWith(Parameters())) return ZUN_OUT_OF_RANGE;
    const int n = probabilities.GetSizeOfDimension(1);
    const int rowCount = probabilities.GetSizeOfDimension(0);
    for (int r = 0; r < rowCount; ++r) {
        // Fixed rows must come in already as unit rows at the last outcome.
        if (IsFixedRow(r) && !IsUnitRowAtLast(probabilities.GetItems() + r * n, n)) return ZUN_OUT_OF_RANGE;
    }
    const int refused = CheckTableValues(*this, probabilities.GetItems(), probabilities.GetSize());
    if (refused != 0) return refused;
    ZUN_doubleMatrix canonical(probabilities);
    std::vector<int> rows;
    GetFreeParameterRows(rows);
    CombineFreeRowsWithLeak(canonical, rows, GetLeakRow(),
                            [](double q, double leak) { return leak == 0.0 ? 0.0 : q / leak; });
    Parameters().CopyValues(canonical);
    InvalidateCpt();
    return 0;
}

int ZUN_noisyMAX::SetCompactParameters(const std::vector<double>& values) {
    const int n = Parameters().GetSizeOfDimension(1);
    const int rowCount = Parameters().GetSizeOfDimension(0);
    // Each parent has one fixed row. For example, blocks of 3 and 2 plus the leak give 6 rows, of
    // which 4 are free.
    const int freeRows = rowCount - static_cast<int>(strengths_.size());
    if (static_cast<std::int64_t>(values.size()) != static_cast<std::int64_t>(freeRows) * n) return ZUN_OUT_OF_RANGE;
    ZUN_doubleMatrix henrion;
    // Starting from the current Henrion matrix keeps the fixed rows as unit rows, so
    // SetHenrionProbabilities accepts them.
    GetHenrionProbabilities(henrion);
    size_t next = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (IsFixedRow(r)) continue;
        // Values fill the free rows and the leak in row order, n values per row, the same order
        // GetCompactParameters writes.
        for (int j = 0; j < n; ++j) henrion.GetItems()[r * n + j] = values[next++];
    }
    return SetHenrionProbabilities(henrion);
}

void ZUN_noisyMAX::GetCompactParameters(ZUN_doubleArray& out) const {
    out.Flush();
    ZUN_doubleMatrix henrion;
    GetHenrionProbabilities(henrion);
    const int n = henrion.GetSizeOfDimension(1);
    const int rowCount = henrion.GetSizeOfDimension(0);
    for (int r = 0; r < rowCount; ++r) {
        if (IsFixedRow(r)) continue;
        for (int j = 0; j < n; ++j) out.Add(henrion.GetItems()[r * n + j]);
    }
}

// ---- Checks ----

int ZUN_noisyMAX::CheckParameters(const ZUN_doubleMatrix& candidate, std::string& message, int& column,
                                  int& row) const {
    // Column and row stay at -1 unless a check fails. The first failure found, scanning row by
    // row, is reported.
    column = -1;
    row = -1;
    if (!candidate.CompatibleWith(Parameters())) {
        message = "Invalid dimensions";
        return ZUN_OUT_OF_RANGE;
    }
    const int n = candidate.GetSizeOfDimension(1);
    const int rowCount = n > 0 ? candidate.GetSize() / n : 0;
    for (int r = 0; r < rowCount; ++r) {
        const double* entries = candidate.GetItems() + r * n;
        const bool fixed = IsFixedRow(r);
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            const double value = entries[j];
            if (value < 0.0) {
                message = "Negative probabilitys";
                column = j;
                row = r;
                return ZUN_INVALID_VALUE;
            }
            if (fixed && value != (j == n - 1 ? 1.0 : 0.0)) {
                message = "Constraints violated";
                column = j;
                row = r;
                return ZUN_INVALID_VALUE;
            }
            sum += value;
        }
        // For example, a row summing to 0.999996 passes, while one summing to 0.99999 fails.
        if (std::fabs(sum - 1.0) > kSumTolerance) {
            message = "Probabilities don't sum up to 1";
            column = 0;
            row = r;
            return ZUN_INVALID_VALUE;
        }
    }
    message = "OK";
    return 0;
}

int ZUN_noisyMAX::CheckHenrionParameters(ZUN_doubleMatrix& candidate, std::string& message, int& column, int& row,
                                         bool& leak) const {
    leak = false;
    const int status = CheckParameters(candidate, message, column, row);
    if (status != 0) return status;
    const int n = candidate.GetSizeOfDimension(1);
    const int rowCount = candidate.GetSizeOfDimension(0);
    // The candidate is converted in place. It returns to probability form only when every row
    // passes.
    MakeAllRowsCumulative(candidate);
    const double* leakRow = candidate.GetItems() + (rowCount - 1) * n;
    for (int r = 0; r < rowCount; ++r) {
        if (IsFixedRow(r)) continue;
        const double* entries = candidate.GetItems() + r * n;
        for (int j = 0; j < n; ++j) {
            // A free row's cumulative entry may not exceed the leak's. Dividing by the leak, as
            // SetHenrionProbabilities does, then keeps each cumulative entry at or below 1.
            if (entries[j] - leakRow[j] > kSumTolerance) {
                message = "Leak inconsistent";
                column = j;
                row = r;
                leak = true;
                return ZUN_INVALID_VALUE;
            }
        }
    }
    MakeAllRowsFromCumulative(candidate);
    return 0;
}

// ---- Fit to a CPT ----

double ZUN_noisyMAX::FitError(const ZUN_doubleMatrix& parameters, const ZUN_doubleMatrix& target,
                              const std::vector<int>& offsets, ZUN_doubleMatrix& work, ZUN_doubleMatrix& cpt) const {
    // work and cpt are scratch matrices supplied by the caller and reused across the many calls of
    // a fit.
    work = parameters;
    MakeAllRowsCumulative(work);
    BuildCptFromCumulative(work, strengths_, offsets, cpt);
    double error = 0.0;
    const double* computed = cpt.GetItems();
    const double* wanted = target.GetItems();
    for (int i = 0; i < target.GetSize(); ++i) {
        const double d = computed[i] - wanted[i];
        // The error is the sum of squared differences over every CPT cell.
        error += d * d;
    }
    return error;
}

namespace {

// Leaves a row that is a distribution (entries in [0, 1], summing to 1 within
// rounding) as it is; otherwise negative entries become 0 and the row is
// scaled to sum 1, or made uniform when its sum is 0.
void MakeDistribution(double* row, int n) {
    double sum = 0.0;
    bool inRange = true;
    for (int k = 0; k < n; ++k) {
        inRange = inRange && row[k] >= 0.0 && row[k] <= 1.0;
        sum += row[k];
    }
    // For example, [-0.2, 0.6, 0.6] becomes [0, 0.6, 0.6] and then [0.5, 0.5]. `!(x > 0.0)` also
    // turns NaN into 0.
    if (inRange && std::fabs(sum - 1.0) <= 1e-9) return;
    sum = 0.0;
    for (int k = 0; k < n; ++k) {
        if (!(row[k] > 0.0)) row[k] = 0.0;
        sum += row[k];
    }
    for (int k = 0; k < n; ++k) row[k] = sum > 0.0 ? row[k] / sum : 1.0 / n;
}

}  // namespace

void ZUN_noisyMAX::FitToCpt(const ZUN_doubleMatrix& target, double initialStep, double tolerance) {
    const int n = Parameters().GetSizeOfDimension(1);
    const int parents = static_cast<int>(strengths_.size());
    // Only a CPT of the node's own shape can be fitted.
    if (target.GetNumberOfDimensions() != parents + 1 || target.GetSizeOfDimension(parents) != n) return;
    for (int i = 0; i < parents; ++i)
        if (target.GetSizeOfDimension(i) != strengths_[static_cast<size_t>(i)].GetSize()) return;
    // The target is stored as the CPT before fitting. The fitted parameters then invalidate it at
    // the end.
    Cpt() = target;

    // Start: free row k of parent i from the column with parent i at outcome k
    // and every other parent at outcome 0; the leak from the last column.
    const std::vector<int> offsets = StrengthOffsets();
    ZUN_doubleMatrix parameters(Parameters());
    double* p = parameters.GetItems();
    for (int i = 0; i < parents; ++i) {
        const int m = strengths_[static_cast<size_t>(i)].GetSize();
        // Cells are stored row-major with the node's outcomes last. Stepping k strides along
        // dimension i, with every other index at 0, reaches the column described above.
        const int stride = target.GetStrides()[i];
        for (int k = 0; k + 1 < m; ++k)
            std::copy(target.GetItems() + k * stride, target.GetItems() + k * stride + n,
                      p + (offsets[static_cast<size_t>(i)] + k) * n);
    }
    const int leakRow = GetLeakRow();
    std::copy(target.GetItems() + target.GetSize() - n, target.GetItems() + target.GetSize(), p + leakRow * n);
    std::vector<int> freeRows;
    GetFreeParameterRows(freeRows);
    // Tables are stored as given, so a column may be no distribution: its row
    // starts from the column made one (negative entries as 0, the rest scaled
    // to sum 1; uniform when nothing is left). Moves from a row outside [0, 1]
    // would rescale its other entries without bound.
    for (int r : freeRows) MakeDistribution(p + r * n, n);

    ZUN_doubleMatrix work;
    ZUN_doubleMatrix cpt;
    ZUN_doubleMatrix trial;
    double step = initialStep;
    double error = FitError(parameters, target, offsets, work, cpt);
    // A trial moves entry j of a row by delta and rescales the other entries
    // so that the row keeps its sum.
    auto makeTrial = [&](int r, int j, double delta) {
        trial = parameters;
        double* row = trial.GetItems() + r * n;
        const double e = row[j];
        for (int k = 0; k < n; ++k) {
            if (k == j) continue;
            row[k] = e == 1.0 ? row[k] - delta / (n - 1) : row[k] - delta * row[k] / (1.0 - e);
        }
        row[j] = e + delta;
    };
    // Each round is a greedy search. Every free entry is tried up and down by step, and only the
    // single best improving move is taken. When none improves, the step halves.
    while (error > 0.0) {
        int bestRow = -1;
        int bestEntry = -1;
        double bestDelta = 0.0;
        double bestError = error;
        for (int r : freeRows) {
            for (int j = 0; j < n; ++j) {
                const double e = parameters.GetItems()[r * n + j];
                const double deltas[2] = {step, -step};
                for (double delta : deltas) {
                    // Moves that would take the entry itself outside [0, 1] are not tried.
                    if (delta > 0.0 ? e + delta > 1.0 : e + delta < 0.0) continue;
                    makeTrial(r, j, delta);
                    const double trialError = FitError(trial, target, offsets, work, cpt);
                    if (trialError < bestError) {
                        bestError = trialError;
                        bestRow = r;
                        bestEntry = j;
                        bestDelta = delta;
                    }
                }
            }
        }
        if (bestRow >= 0) {
            // The trial is rebuilt, because trial holds the last move tried rather than the best
            // one.
            makeTrial(bestRow, bestEntry, bestDelta);
            std::swap(parameters, trial);
            error = bestError;
        } else {
            step *= 0.5;
        }
        // For example, a step starting at 0.25 with tolerance 0.0001 stops after twelve halvings,
        // at about 0.000061.
        if (step <= tolerance) break;
    }
    // Rescaling a row can take an entry below zero, by rounding or, from a CPT
    // whose columns do not sum to 1 (tables are stored as given), by far; no
    // probability may be negative.
    for (int i = 0; i < parameters.GetSize(); ++i)
        if (parameters[i] < 0.0) parameters[i] = 0.0;
    // Only the values are copied, so the parameter matrix keeps its shape.
    Parameters().CopyValues(parameters);
    InvalidateCpt();
}
