// The DeMorgan definition: parent types and weights, the prior belief, their
// bookkeeping across parent edits, the temporal accessors and the probability
// of True of one parent configuration.
#include "defs/demorgan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/status.h"
#include "network/network.h"

namespace {

// Both ends are inclusive, so 0.0 and 1.0 pass; a NaN fails both comparisons and is refused.
bool IsUnitWeight(double weight) { return weight >= 0.0 && weight <= 1.0; }

}  // namespace

ZUN_demorgan::ZUN_demorgan(ZUN_network* network, int handle) : ZUN_qualDef(network, handle) {}

// One cause of weight 0.0 per current parent keeps types_ and weights_ the length of the parent
// list. A cause of weight 0.0 adds nothing in GetCellProbability, so the converted node starts at
// the prior for every configuration.
ZUN_demorgan::ZUN_demorgan(const ZUN_nodeDefParts& parts) : ZUN_qualDef(parts) {
    const int parents = CurrentParentCount();
    for (int i = 0; i < parents; ++i) {
        types_.Add(ZUN_DEMORGAN_CAUSE);
        weights_.Add(0.0);
    }
}

ZUN_demorgan::ZUN_demorgan(const ZUN_demorgan& other, ZUN_network* target)
    : ZUN_qualDef(other, target), types_(other.types_), weights_(other.weights_), priorBelief_(other.priorBelief_) {}

ZUN_demorgan::~ZUN_demorgan() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_demorgan::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_demorgan>(*this, target);
}

// ---- Parent edits ----

int ZUN_demorgan::AddParent(int parent) {
    // A negative result from OnParentChanged is returned as the status, and both arrays stay as
    // they were.
    const int position = OnParentChanged(parent);
    if (position < 0) return position;
    InsertEntry(types_, position, ZUN_DEMORGAN_CAUSE);
    InsertEntry(weights_, position, 0.0);
    return 0;
}

int ZUN_demorgan::RemoveParent(int parent) {
    const int position = OnParentChanged(parent);
    if (position < 0) return position;
    // Drops the type and the weight at the position reported for the parent, so later entries move
    // down one place with their parents.
    types_.RemoveAt(position);
    weights_.RemoveAt(position);
    return 0;
}

int ZUN_demorgan::ReorderParents(const ZUN_intArray& order) {
    // The types are reordered first, so a refusal there leaves both arrays unchanged.
    int status = types_.Reorder(order);
    if (status != 0) return status;
    status = PermuteDoubleArray(weights_, order.Items(), order.GetSize());
    if (status != 0) return status;
    // The table is invalidated only after both arrays moved, because cell probabilities are read
    // per parent position.
    InvalidateCpt();
    return 0;
}

int ZUN_demorgan::CopyParameters(ZUN_nodeDef& target) const {
    ZUN_qualDef::CopyParameters(target);
    auto* demorgan = dynamic_cast<ZUN_demorgan*>(&target);
    // A target of another kind receives only the base part. A copy onto itself is skipped.
    if (demorgan == nullptr || demorgan == this) return 0;
    demorgan->types_ = types_;
    demorgan->weights_ = weights_;
    demorgan->priorBelief_ = priorBelief_;
    return 0;
}

// ---- Parameters ----

int ZUN_demorgan::SetPriorBelief(double prior) {
    if (!IsUnitWeight(prior)) return ZUN_INVALID_VALUE;
    priorBelief_ = prior;
    InvalidateCpt();
    return 0;
}

int ZUN_demorgan::SetParentWeight(int parentIndex, double weight) {
    // The position is checked before the value, so a bad position reports ZUN_OUT_OF_RANGE even
    // when the weight is also bad.
    if (parentIndex < 0 || parentIndex >= weights_.GetSize()) return ZUN_OUT_OF_RANGE;
    if (!IsUnitWeight(weight)) return ZUN_INVALID_VALUE;
    weights_[parentIndex] = weight;
    InvalidateCpt();
    return 0;
}

double ZUN_demorgan::GetParentWeight(int parentIndex) const {
    if (parentIndex < 0 || parentIndex >= weights_.GetSize()) return -1.0;
    return weights_[parentIndex];
}

int ZUN_demorgan::SetParentType(int parentIndex, int type) {
    if (parentIndex < 0 || parentIndex >= types_.GetSize()) return ZUN_OUT_OF_RANGE;
    types_[parentIndex] = type;
    InvalidateCpt();
    return 0;
}

int ZUN_demorgan::GetParentType(int parentIndex) const {
    if (parentIndex < 0 || parentIndex >= types_.GetSize()) return -1;
    return types_[parentIndex];
}

int ZUN_demorgan::SetParentWeights(const ZUN_doubleArray& weights) {
    if (weights.GetSize() != weights_.GetSize()) return ZUN_OUT_OF_RANGE;
    weights_ = weights;
    InvalidateCpt();
    return 0;
}

int ZUN_demorgan::SetParentTypes(const ZUN_intArray& types) {
    if (types.GetSize() != types_.GetSize()) return ZUN_OUT_OF_RANGE;
    types_ = types;
    InvalidateCpt();
    return 0;
}

// ---- Temporal forms ----

ZUN_demorgan* ZUN_demorgan::FindTemporalDemorgan(int order) const {
    return dynamic_cast<ZUN_demorgan*>(GetTemporalDefinition(order));
}

// parents lists the node's temporal parents of that order; k picks one, and the network maps that
// parent to its place in the temporal definition's arrays.
int ZUN_demorgan::FindTemporalParent(int order, int k) const {
    ZUN_network& network = *GetNetwork();
    ZUN_intArray parents;
    if (network.GetTemporalParents(GetHandle(), order, parents) != 0) return -1;
    if (k < 0 || k >= parents.GetSize()) return -1;
    return network.FindTemporalParentPosition(parents[k], GetHandle(), order);
}

int ZUN_demorgan::GetTemporalParentType(int order, int k) const {
    const ZUN_demorgan* temporal = FindTemporalDemorgan(order);
    if (temporal == nullptr) return -1;
    const int position = FindTemporalParent(order, k);
    if (position < 0) return position;
    // The temporal definition's arrays may be shorter than the position found, so it is checked
    // against their own size.
    if (position >= temporal->types_.GetSize()) return -1;
    return temporal->types_[position];
}

int ZUN_demorgan::SetTemporalParentType(int order, int k, int type) {
    ZUN_demorgan* temporal = FindTemporalDemorgan(order);
    if (temporal == nullptr) return ZUN_GENERAL_ERROR;
    const int position = FindTemporalParent(order, k);
    if (position < 0) return position;
    if (position >= temporal->types_.GetSize()) return ZUN_OUT_OF_RANGE;
    temporal->types_[position] = type;
    temporal->InvalidateCpt();
    return 0;
}

double ZUN_demorgan::GetTemporalParentWeight(int order, int k) const {
    const ZUN_demorgan* temporal = FindTemporalDemorgan(order);
    if (temporal == nullptr) return -1.0;
    const int position = FindTemporalParent(order, k);
    // The negative position is returned as a double.
    if (position < 0) return position;
    if (position >= temporal->weights_.GetSize()) return -1.0;
    return temporal->weights_[position];
}

int ZUN_demorgan::SetTemporalParentWeight(int order, int k, double weight) {
    ZUN_demorgan* temporal = FindTemporalDemorgan(order);
    if (temporal == nullptr) return ZUN_GENERAL_ERROR;
    const int position = FindTemporalParent(order, k);
    if (position < 0) return position;
    if (position >= temporal->weights_.GetSize()) return ZUN_OUT_OF_RANGE;
    if (!IsUnitWeight(weight)) return ZUN_INVALID_VALUE;
    temporal->weights_[position] = weight;
    temporal->InvalidateCpt();
    return 0;
}

// ---- CPT ----

double ZUN_demorgan::GetCellProbability(const ZUN_intArray& coordinates) const {
    // Only the first parents counted by the shortest of the three arrays take part; a shorter
    // coordinate array ignores the later parents.
    const int parents = std::min({types_.GetSize(), weights_.GetSize(), coordinates.GetSize()});
    // Example: prior 0.5, an acting cause of weight 0.4, and an acting inhibitor of weight 0.5.
    // The first loop gives 0.5 + 0.5 * 0.4 = 0.7, and the second gives 0.7 * 0.5 = 0.35.
    double p = priorBelief_;
    // Every promoting factor comes before any inhibiting one.
    for (int i = 0; i < parents; ++i) {
        // A coordinate is the parent's outcome index, so first means the parent is in outcome 0.
        const bool first = coordinates[i] == 0;
        const int type = types_[i];
        if ((type == ZUN_DEMORGAN_CAUSE && first) || (type == ZUN_DEMORGAN_BARRIER && !first))
            p += (1.0 - p) * weights_[i];
    }
    // Each acting inhibiting parent scales the probability by one minus its weight; a weight of
    // 1.0 forces 0.
    for (int i = 0; i < parents; ++i) {
        const bool first = coordinates[i] == 0;
        const int type = types_[i];
        if ((type == ZUN_DEMORGAN_REQUIREMENT && !first) || (type == ZUN_DEMORGAN_INHIBITOR && first))
            p *= 1.0 - weights_[i];
    }
    return p;
}
