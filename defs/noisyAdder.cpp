// The noisy-adder definition: CPT computation, its model fields and how they
// follow edits of the parents and of the own outcomes.
#include "defs/noisyAdder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/status.h"
#include "network/network.h"

// There are no parents yet, so the single weight is the leak's. D starts at the last outcome.
ZUN_noisyAdder::ZUN_noisyAdder(ZUN_network* network, int handle) : ZUN_ciDef(network, handle) {
    distinguishedState_ = GetNumberOfOutcomes() - 1;
    weights_.Add(1.0);
}

// For a node in a network, each parent gets d_i at its last outcome and weight 1.0. The leak
// weight is appended after the loop so that weights_ always ends with it. ParentCount() is read
// from parentStates_, so these two arrays set the parent count.
ZUN_noisyAdder::ZUN_noisyAdder(const ZUN_nodeDefParts& parts) : ZUN_ciDef(parts) {
    distinguishedState_ = GetNumberOfOutcomes() - 1;
    if (IsNodeOfNetwork()) {
        for (int parent : GetParents()) {
            parentStates_.Add(GetNodeDefinition(parent)->GetSize() - 1);
            weights_.Add(1.0);
        }
    }
    weights_.Add(1.0);
}

// All four model fields are copied along with the base parts, so a clone computes the same CPT.
ZUN_noisyAdder::ZUN_noisyAdder(const ZUN_noisyAdder& other, ZUN_network* target)
    : ZUN_ciDef(other, target),
      distinguishedState_(other.distinguishedState_),
      parentStates_(other.parentStates_),
      weights_(other.weights_),
      function_(other.function_) {}

ZUN_noisyAdder::~ZUN_noisyAdder() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_noisyAdder::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_noisyAdder>(*this, target);
}

// ---- Layout ----

void ZUN_noisyAdder::GetFreeParameterRows(std::vector<int>& rows) const {
    // Blocks are laid out parent by parent, one row per parent outcome. For example, parents with
    // 3 and 2 outcomes and d = {2, 1} give free rows 0, 1 and 3, then the leak row.
    rows.clear();
    int offset = 0;
    for (int i = 0; i < ParentCount(); ++i) {
        const int m = GetParentOutcomeCount(i);
        for (int k = 0; k < m; ++k)
            if (k != parentStates_[i]) rows.push_back(offset + k);
        offset += m;
    }
    rows.push_back(GetLeakRow());
}

void ZUN_noisyAdder::ImposeFixedParameters() {
    // The bounds test keeps a d_i outside its block, or a row at or past the leak, from being
    // overwritten.
    const int leak = GetLeakRow();
    int offset = 0;
    for (int i = 0; i < ParentCount(); ++i) {
        const int m = GetParentOutcomeCount(i);
        const int d = parentStates_[i];
        if (d >= 0 && d < m && offset + d < leak) SetParameterRowToUnit(offset + d, distinguishedState_);
        offset += m;
    }
}

// ---- CPT ----

int ZUN_noisyAdder::ComputeCpt() {
    // Any other function code is returned as the status, and the CPT is left untouched.
    if (function_ != kWeightedAverage && function_ != kSingleCause) return function_;
    const int parents = ParentCount();
    const ZUN_doubleMatrix& parameters = Parameters();
    // ComputeCpt needs one weight per parent plus the leak weight. It also needs exactly one row
    // per parent outcome plus the leak row, which is checked below.
    if (parameters.GetNumberOfDimensions() != 2 || weights_.GetSize() != parents + 1) return ZUN_OUT_OF_RANGE;
    const int rows = parameters.GetSizeOfDimension(0);
    const int n = parameters.GetSizeOfDimension(1);

    ZUN_intArray sizes;
    ZUN_intArray offsets;
    int offset = 0;
    for (int i = 0; i < parents; ++i) {
        const int m = GetParentOutcomeCount(i);
        if (m < 1) return ZUN_OUT_OF_RANGE;
        offsets.Add(offset);
        sizes.Add(m);
        offset += m;
    }
    if (offset + 1 != rows) return ZUN_OUT_OF_RANGE;
    ZUN_intArray cptSizes(sizes);
    cptSizes.Add(n);
    const int status = ShapeCpt(Cpt(), cptSizes);
    if (status != 0) return status;

    const double* base = parameters.GetItems();
    // The leak is the last parameter row.
    const double* leak = base + (rows - 1) * n;
    const double leakWeight = weights_[parents];
    const ZUN_intArray& states = parentStates_;
    // The leak always counts with its own weight, and only parents away from their distinguished
    // state add their row. For example, with leak [0.2, 0.8], one active parent's row [0.6, 0.4]
    // and all weights 1, the sum is [0.8, 1.2] over 2, giving [0.4, 0.6]. With every parent
    // distinguished the column is the leak itself.
    const auto weightedAverage = [&](double* out, const double* const* rowOf, const ZUN_intArray& x) {
        double denominator = leakWeight;
        for (int j = 0; j < n; ++j) out[j] = leakWeight * leak[j];
        for (int i = 0; i < parents; ++i) {
            if (x[i] == states[i]) continue;
            const double w = weights_[i];
            const double* row = rowOf[i];
            for (int j = 0; j < n; ++j) out[j] += w * row[j];
            denominator += w;
        }
        for (int j = 0; j < n; ++j) out[j] /= denominator;
    };
    // For example, with three parents and only parent 1 away from its distinguished state, the
    // column is parent 1's row. With none active, or two active, it is the leak.
    const auto singleCause = [&](double* out, const double* const* rowOf, const ZUN_intArray& x) {
        int active = 0;
        const double* cause = leak;
        for (int i = 0; i < parents; ++i) {
            if (x[i] == states[i]) continue;
            ++active;
            cause = rowOf[i];
        }
        if (active != 1) cause = leak;
        std::copy(cause, cause + n, out);
    };
    if (function_ == kWeightedAverage)
        ForEachParentConfiguration(Cpt(), base, offsets.Items(), sizes, n, weightedAverage);
    else
        ForEachParentConfiguration(Cpt(), base, offsets.Items(), sizes, n, singleCause);
    return 0;
}

// ---- Parent edits ----

int ZUN_noisyAdder::AddParent(int parent) {
    // The base call runs first; if it fails, the model fields are left as they were.
    const int status = ZUN_ciDef::AddParent(parent);
    if (status != 0) return status;
    parentStates_.Add(GetNodeDefinition(parent)->GetSize() - 1);
    // The new parent's weight goes just before the leak weight.
    const double leakWeight = weights_[weights_.GetSize() - 1];
    // For example, weights [2, 3] (one parent, leak 3) become [2, 1, 3].
    weights_[weights_.GetSize() - 1] = 1.0;
    weights_.Add(leakWeight);
    return 0;
}

int ZUN_noisyAdder::RemoveParent(int parent) {
    // The position is looked up before the base call, because after removal the parent is no
    // longer listed. ParentCount() still reports the old count until parentStates_ shrinks.
    const int position = FindParentPosition(parent);
    const int status = ZUN_ciDef::RemoveParent(parent);
    if (status != 0) return status;
    if (position < ParentCount()) {
        parentStates_.RemoveAt(position);
        // Removing at the same position keeps the leak weight last.
        weights_.RemoveAt(position);
    }
    return 0;
}

// order[i] is the old position of the parent that moves to position i. For example, {1, 0} turns
// weights {w0, w1, leak} into {w1, w0, leak}.
int ZUN_noisyAdder::ReorderParents(const ZUN_intArray& order) {
    const int status = ReorderParentBlocks(order);
    if (status != 0) return status;
    ZUN_intArray states;
    ZUN_doubleArray weights;
    for (int i = 0; i < order.GetSize(); ++i) {
        states.Add(parentStates_[order[i]]);
        weights.Add(weights_[order[i]]);
    }
    // The leak weight is not part of the permutation and is re-appended last.
    weights.Add(weights_[weights_.GetSize() - 1]);
    parentStates_ = states;
    weights_ = weights;
    return 0;
}

int ZUN_noisyAdder::OnParentOutcomeAdded(int parent, int pos) {
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    // The parent already holds the new outcome; the block does not yet.
    if (pos < 0 || pos >= GetParentOutcomeCount(position)) return ZUN_OUT_OF_RANGE;
    // The new row starts as the unit row at D.
    const int status = InsertParameterRow(position, pos, true);
    if (status != 0) return status;
    SetParameterRowToUnit(GetParentOutcomeOffset(position) + pos, distinguishedState_);
    // d_i shifts so that it still names the same outcome. For example, d = 2 with an insert at 1
    // gives 3.
    if (parentStates_[position] >= pos) ++parentStates_[position];
    return 0;
}

int ZUN_noisyAdder::OnParentOutcomeRemoved(int parent, int pos) {
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    // The parent has already lost the outcome; the block still holds its row.
    if (pos < 0 || pos > GetParentOutcomeCount(position)) return ZUN_OUT_OF_RANGE;
    const int status = RemoveParameterRow(position, pos);
    if (status != 0) return status;
    int& d = parentStates_[position];
    // When the distinguished outcome itself is removed, outcome 0 takes its place, and its row is
    // overwritten with the unit row at D to keep the block's fixed row.
    if (d == pos) {
        d = 0;
        SetParameterRowToUnit(GetParentOutcomeOffset(position), distinguishedState_);
    } else if (d > pos) {
        --d;
    }
    return 0;
}

int ZUN_noisyAdder::OnParentOutcomesReordered(int parent, const ZUN_intArray& order) {
    // The CPT is invalidated first, so it is stale even when the checks below fail.
    InvalidateCpt();
    const int position = FindParentPosition(parent);
    if (position < 0) return position;
    const int m = GetParentOutcomeCount(position);
    if (order.GetSize() != m || !order.IsPermutation()) return ZUN_OUT_OF_RANGE;
    const int status = PermuteParameterRows(GetParentOutcomeOffset(position), order.Items(), m);
    if (status != 0) return status;
    // IndexOf finds the new position whose entry is the old d. For example, order {2, 0, 1} with d
    // = 0 gives d = 1.
    const int moved = order.IndexOf(parentStates_[position]);
    if (moved >= 0) parentStates_[position] = moved;
    return 0;
}

int ZUN_noisyAdder::CopyParameters(ZUN_nodeDef& target) const {
    // The model fields are copied only when the target is another noisy adder. Copying to self is
    // skipped.
    ZUN_ciDef::CopyParameters(target);
    auto* other = dynamic_cast<ZUN_noisyAdder*>(&target);
    if (other != nullptr && other != this) {
        other->distinguishedState_ = distinguishedState_;
        other->parentStates_ = parentStates_;
        other->weights_ = weights_;
        other->function_ = function_;
    }
    return 0;
}

// ---- Own outcome edits ----

int ZUN_noisyAdder::OnOutcomeInserted(int pos) {
    // The id list already has the new outcome; the parameters do not yet.
    if (pos < 0 || pos > Parameters().GetSizeOfDimension(1)) return ZUN_OUT_OF_RANGE;
    // D is adjusted before the base inserts the column, and it follows the same outcome. For
    // example, D = 2 with an insert at 0 gives 3.
    if (distinguishedState_ >= pos) ++distinguishedState_;
    return ZUN_ciDef::OnOutcomeInserted(pos);
}

int ZUN_noisyAdder::OnOutcomeRemoved(int pos) {
    if (pos < 0 || pos >= Parameters().GetSizeOfDimension(1)) return ZUN_OUT_OF_RANGE;
    // When D itself is removed, it falls back to the last outcome as GetNumberOfOutcomes() reports
    // it.
    if (distinguishedState_ == pos)
        distinguishedState_ = GetNumberOfOutcomes() - 1;
    else if (distinguishedState_ > pos)
        --distinguishedState_;
    return ZUN_ciDef::OnOutcomeRemoved(pos);
}

int ZUN_noisyAdder::OnOutcomesReordered(const ZUN_intArray& order) {
    if (order.GetSize() != Parameters().GetSizeOfDimension(1) || !order.IsPermutation()) return ZUN_OUT_OF_RANGE;
    // As with parent reorders, D moves to the position whose entry equals its old value.
    const int moved = order.IndexOf(distinguishedState_);
    if (moved < 0) return ZUN_OUT_OF_RANGE;
    distinguishedState_ = moved;
    return ZUN_ciDef::OnOutcomesReordered(order);
}

int ZUN_noisyAdder::SetDefaultParameters() {
    // D goes back to the last outcome, as at construction, before the base resets the parameters.
    distinguishedState_ = GetNumberOfOutcomes() - 1;
    return ZUN_ciDef::SetDefaultParameters();
}

// ---- Model fields ----

int ZUN_noisyAdder::SetDistinguishedState(int state) {
    // A call with the current D returns without invalidating the CPT.
    if (state == distinguishedState_) return 0;
    const int n = Parameters().GetSizeOfDimension(1);
    if (state < 0 || state >= GetNumberOfOutcomes() || state >= n) return ZUN_OUT_OF_RANGE;
    InvalidateCpt();
    double* items = Parameters().GetItems();
    const int leak = GetLeakRow();
    int offset = 0;
    for (int i = 0; i < ParentCount(); ++i) {
        // Each distinguished row is a unit row, so moving its 1.0 from column D to column state
        // keeps it a unit row. For example, with n = 3 and D going from 2 to 0, [0, 0, 1] becomes
        // [1, 0, 0].
        const int row = offset + parentStates_[i];
        if (parentStates_[i] >= 0 && row < leak) {
            items[row * n + distinguishedState_] = 0.0;
            items[row * n + state] = 1.0;
        }
        offset += GetParentOutcomeCount(i);
    }
    // D is stored only after the loop, because the loop needs the old D to clear its column.
    distinguishedState_ = state;
    return 0;
}

int ZUN_noisyAdder::GetParentDistinguishedState(int parentIndex) const {
    if (parentIndex < 0 || parentIndex >= ParentCount()) return ZUN_OUT_OF_RANGE;
    return parentStates_[parentIndex];
}

int ZUN_noisyAdder::SetParentDistinguishedState(int parentIndex, int state) {
    if (parentIndex < 0 || parentIndex >= ParentCount()) return ZUN_OUT_OF_RANGE;
    if (state < 0 || state >= GetParentOutcomeCount(parentIndex)) return ZUN_OUT_OF_RANGE;
    if (state == parentStates_[parentIndex]) return 0;
    InvalidateCpt();
    SetParameterRowToUnit(GetParentOutcomeOffset(parentIndex) + state, distinguishedState_);
    parentStates_[parentIndex] = state;
    return 0;
}

double ZUN_noisyAdder::GetWeight(int index) const {
    // Valid indices run to parent count inclusive, the last being the leak weight.
    if (index < 0 || index >= weights_.GetSize()) return std::numeric_limits<double>::quiet_NaN();
    return weights_[index];
}

int ZUN_noisyAdder::SetWeight(int index, double weight) {
    // Written so that NaN is refused as well.
    if (index < 0 || index > ParentCount() || !(weight > 0.0)) return ZUN_OUT_OF_RANGE;
    InvalidateCpt();
    weights_[index] = weight;
    return 0;
}

int ZUN_noisyAdder::SetFunction(int function) {
    InvalidateCpt();
    // Any code is stored. ComputeCpt returns a code other than 0 or 1 as its status.
    function_ = function;
    return 0;
}

// ---- Temporal forms ----

ZUN_noisyAdder* ZUN_noisyAdder::TemporalAdder(int order) const {
    // The result is null both when there is no temporal definition of this order and when it is
    // not a noisy adder. Every caller reports both as ZUN_WRONG_NODE_TYPE.
    return dynamic_cast<ZUN_noisyAdder*>(GetTemporalDefinition(order));
}

int ZUN_noisyAdder::GetTemporalFunction(int order, int& function) const {
    const ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    function = temporal->function_;
    return 0;
}

int ZUN_noisyAdder::SetTemporalFunction(int order, int function) {
    ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    return temporal->SetFunction(function);
}

// D is returned directly in the status channel, so it shares the range of values with the error
// code.
int ZUN_noisyAdder::GetTemporalDistinguishedState(int order) const {
    const ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    return temporal->distinguishedState_;
}

int ZUN_noisyAdder::SetTemporalDistinguishedState(int order, int state) {
    ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    return temporal->SetDistinguishedState(state);
}

int ZUN_noisyAdder::GetTemporalWeights(int order, ZUN_doubleArray& weights, ZUN_intArray& parentStates) const {
    const ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    weights = temporal->weights_;
    parentStates = temporal->parentStates_;
    return 0;
}

int ZUN_noisyAdder::SetTemporalWeights(int order, const ZUN_doubleArray& weights, const ZUN_intArray& parentStates) {
    ZUN_noisyAdder* temporal = TemporalAdder(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    // The CPT computation relies on one weight per parent plus the leak, all
    // positive, and one state per parent.
    if (weights.GetSize() != temporal->weights_.GetSize() ||
        parentStates.GetSize() != temporal->parentStates_.GetSize())
        return ZUN_OUT_OF_RANGE;
    // `!(w > 0.0)` also rejects NaN.
    for (double w : weights)
        if (!(w > 0.0)) return ZUN_OUT_OF_RANGE;
    for (int s : parentStates)
        if (s < 0) return ZUN_OUT_OF_RANGE;
    // Only the two arrays are replaced. Unlike SetParentDistinguishedState, no parameter row is
    // rewritten here.
    temporal->InvalidateCpt();
    temporal->weights_ = weights;
    temporal->parentStates_ = parentStates;
    return 0;
}
