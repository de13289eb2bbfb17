// The CAST definition: weights and baseline, their bookkeeping across parent
// edits, and the probability of True of one parent configuration.
#include "defs/cast.h"

#include <algorithm>

#include "core/status.h"

ZUN_cast::ZUN_cast(ZUN_network* network, int handle) : ZUN_qualDef(network, handle) {}

ZUN_cast::ZUN_cast(const ZUN_nodeDefParts& parts) : ZUN_qualDef(parts) {
    // One zero weight of each sign per parent, so both arrays index like the parent list.
    const int parents = CurrentParentCount();
    for (int i = 0; i < parents; ++i) {
        positiveWeights_.Add(0.0);
        negativeWeights_.Add(0.0);
    }
}

ZUN_cast::ZUN_cast(const ZUN_cast& other, ZUN_network* target)
    : ZUN_qualDef(other, target),
      positiveWeights_(other.positiveWeights_),
      negativeWeights_(other.negativeWeights_),
      baseline_(other.baseline_) {}

ZUN_cast::~ZUN_cast() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_cast::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_cast>(*this, target);
}

// ---- Parent edits ----

int ZUN_cast::AddParent(int parent) {
    // OnParentChanged yields the parent's position or a negative status; the new parent gets zero
    // weights at that position, keeping both arrays aligned with the parents.
    const int position = OnParentChanged(parent);
    if (position < 0) return position;
    InsertEntry(positiveWeights_, position, 0.0);
    InsertEntry(negativeWeights_, position, 0.0);
    return 0;
}

int ZUN_cast::RemoveParent(int parent) {
    // The removed parent's weights are taken from the same position in both arrays.
    const int position = OnParentChanged(parent);
    if (position < 0) return position;
    positiveWeights_.RemoveAt(position);
    negativeWeights_.RemoveAt(position);
    return 0;
}

int ZUN_cast::ReorderParents(const ZUN_intArray& order) {
    // Both arrays take the same permutation; the CPT is invalidated only when both permutations
    // succeed.
    int status = PermuteDoubleArray(positiveWeights_, order.Items(), order.GetSize());
    if (status != 0) return status;
    status = PermuteDoubleArray(negativeWeights_, order.Items(), order.GetSize());
    if (status != 0) return status;
    InvalidateCpt();
    return 0;
}

int ZUN_cast::CopyParameters(ZUN_nodeDef& target) const {
    ZUN_qualDef::CopyParameters(target);
    auto* cast = dynamic_cast<ZUN_cast*>(&target);
    // A target of another kind, or this definition itself, receives only the base parameters.
    if (cast == nullptr || cast == this) return 0;
    cast->positiveWeights_ = positiveWeights_;
    cast->negativeWeights_ = negativeWeights_;
    cast->baseline_ = baseline_;
    return 0;
}

// ---- Parameters ----

int ZUN_cast::SetBaseline(double baseline) {
    // Written as a negated range test so that NaN is refused as well.
    if (!(baseline >= 0.0 && baseline <= 1.0)) return ZUN_INVALID_VALUE;
    baseline_ = baseline;
    InvalidateCpt();
    return 0;
}

int ZUN_cast::SetWeight(int parentIndex, bool positive, double weight) {
    ZUN_doubleArray& weights = positive ? positiveWeights_ : negativeWeights_;
    if (parentIndex < 0 || parentIndex >= weights.GetSize()) return ZUN_OUT_OF_RANGE;
    if (!(weight >= -1.0 && weight <= 1.0)) return ZUN_INVALID_VALUE;
    weights[parentIndex] = weight;
    InvalidateCpt();
    return 0;
}

int ZUN_cast::SetWeights(ZUN_doubleArray& target, const ZUN_doubleArray& weights) {
    // The new array must hold exactly one weight per current parent.
    if (weights.GetSize() != CurrentParentCount()) return ZUN_OUT_OF_RANGE;
    target = weights;
    InvalidateCpt();
    return 0;
}

int ZUN_cast::SetPositiveWeights(const ZUN_doubleArray& weights) { return SetWeights(positiveWeights_, weights); }

int ZUN_cast::SetNegativeWeights(const ZUN_doubleArray& weights) { return SetWeights(negativeWeights_, weights); }

// ---- CPT ----

double ZUN_cast::GetCellProbability(const ZUN_intArray& coordinates) const {
    const double b = baseline_;
    // Promoting and inhibiting products over the parents' active strengths.
    double promoting = 1.0;
    double inhibiting = 1.0;
    const int parents = std::min(positiveWeights_.GetSize(), coordinates.GetSize());
    for (int i = 0; i < parents; ++i) {
        // Parent state 0 uses the positive weight and any other state the negative one; only as
        // many parents as both arrays cover are counted.
        const double w = coordinates[i] == 0 ? positiveWeights_[i] : negativeWeights_[i];
        if (w >= 0.0) {
            promoting *= 1.0 - w;
        } else {
            inhibiting *= 1.0 + w;
        }
    }
    // Both products are zero when full-strength promoting and inhibiting weights (1 and -1) are
    // active together; the baseline is returned then.
    if (promoting + inhibiting == 0.0) return b;
    // Example: baseline 0.5 and an active weight of 0.6 give promoting 0.4 and inhibiting 1, so r
    // = 0.6 and the result is 0.5 + 0.5 times 0.6 = 0.8.
    if (inhibiting > promoting) {
        const double r = 1.0 - promoting / inhibiting;
        return r >= 0.0 ? b + (1.0 - b) * r : b + r * b;
    }
    // Example: an active weight of -0.6 instead gives r = 0.4 - 1 = -0.6, so the result is 0.5 -
    // 0.6 times 0.5 = 0.2.
    const double r = inhibiting / promoting - 1.0;
    return r < 0.0 ? b + r * b : b + (1.0 - b) * r;
}
