// Building a reduced network from a network: one record per node in handle
// order, then one virtual-evidence record per node with virtual evidence;
// evidence, tables and links read from the nodes.
//
// With noisy decomposition, a noisy-MAX node with more parents than the
// network's limit gets auxiliary records in front of its own and is turned
// into a tree of small tables (noisyMaxDecomposition.cpp).
//
// An equation node stands in with its discretised table, which has
// dimensions only for the parents that are neither observed nor constant
// equations; those parents are left out of its record, and it out of theirs.
#include <utility>
#include <vector>

#include "core/status.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/equation.h"
#include "inference/noisyMaxDecomposition.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

int NoisyMaxAuxiliaryCount(int parentCount, int limit) {
    if (limit < 2 || parentCount <= limit) return 0;
    if (limit == 2) return parentCount - 2;
    const int inputs = limit - 1;
    return parentCount / inputs - (parentCount % inputs < 2 ? 1 : 0);
}

namespace {

bool IsControlled(const ZUN_node& node) { return node.GetValue()->HasFlags(ZUN_VALUE_CONTROLLED); }
bool HasVirtualEvidence(const ZUN_node& node) { return node.GetValue()->HasFlags(ZUN_VALUE_VIRTUAL); }

bool IsEquation(const ZUN_node& node) { return node.GetDefinition()->GetType() == ZUN_EQUATION; }

bool IsObservedOrPropagated(const ZUN_node& node) { return node.GetValue()->HasEvidenceOrPropagated(); }

// An equation node whose children do not take it as a dimension: its value is
// fixed by its constant equation.
bool IsExcludedFromChildren(const ZUN_node& node) {
    return IsEquation(node) && static_cast<const ZUN_equation*>(node.GetDefinition())->IsConstant();
}


// A controlled CAST or DeMorgan node stands alone with the table (q, 1 - q),
// q its CAST baseline or DeMorgan prior belief; false for other nodes.
bool StoreControlledQualitativeTable(const ZUN_node& node, ZUN_rnetNode& record) {
    if (!IsControlled(node)) return false;
    const ZUN_nodeDef& definition = *node.GetDefinition();
    double q = 0.0;
    if (definition.GetType() == ZUN_CAST)
        q = static_cast<const ZUN_cast&>(definition).GetBaseline();
    else if (definition.GetType() == ZUN_DEMORGAN)
        q = static_cast<const ZUN_demorgan&>(definition).GetPriorBelief();
    else
        return false;
    ZUN_intArray sizes(1);
    sizes[0] = 2;
    ZUN_doubleMatrix table(sizes);
    table.GetItems()[0] = q;
    table.GetItems()[1] = 1.0 - q;
    record.SetOwnedTable(std::move(table));
    return true;
}

// The owned table of a virtual-evidence record: (states of the node, 2), the
// row of state i holding (v[i], 1 - v[i]).
ZUN_doubleMatrix VirtualEvidenceTable(const ZUN_node& node, int states) {
    std::vector<double> likelihoods;
    node.GetValue()->GetVirtualEvidence(likelihoods);
    const int sizes[2] = {states, 2};
    ZUN_doubleMatrix table;
    table.Setup(sizes, 2);
    for (int i = 0; i < states; ++i) {
        const double v = i < static_cast<int>(likelihoods.size()) ? likelihoods[static_cast<size_t>(i)] : 0.0;
        table[2 * i] = v;
        table[2 * i + 1] = 1.0 - v;
    }
    return table;
}

// Auxiliary records of the node under the decomposition limit (0 when it
// is not decomposed): uncontrolled noisy-MAX nodes with more than `limit` parents.
int AuxiliaryCount(const ZUN_node& node, int limit) {
    if (limit < 2 || node.GetDefinition()->GetType() != ZUN_NOISY_MAX || IsControlled(node)) return 0;
    return NoisyMaxAuxiliaryCount(node.GetParents().GetSize(), limit);
}

}  // namespace

bool IsReducedParentLink(const ZUN_node& parent, const ZUN_node& child) {
    if (!IsEquation(child)) return true;
    return !IsObservedOrPropagated(parent) && !IsExcludedFromChildren(parent);
}

int ReducedEvidenceState(const ZUN_node& node, bool includePropagated) {
    const ZUN_nodeVal& value = *node.GetValue();
    const bool observed =
        value.HasFlags(ZUN_VALUE_EVIDENCE) || (includePropagated && value.HasFlags(ZUN_VALUE_PROPAGATED));
    if (!observed) return -1;
    if (IsEquation(node)) {
        double x = 0.0;
        value.GetEvidence(x);
        return static_cast<const ZUN_equation*>(node.GetDefinition())->FindInterval(x);
    }
    const int state = value.GetEvidence();
    return state >= 0 ? state : -1;
}


int ZUN_rnet::Build(ZUN_network& network, bool includePropagated, bool decomposeNoisyMax) {
    if (nodes_.GetSize() != 0 || storage_) return ZUN_OUT_OF_RANGE;
    const int limit = decomposeNoisyMax && network.IsNoisyDecompEnabled() ? network.GetNoisyDecompLimit() : 0;

    int count = 0, auxiliaries = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        count += HasVirtualEvidence(node) ? 2 : 1;
        auxiliaries += AuxiliaryCount(node, limit);
    }
    count += auxiliaries;
    storage_ = std::make_shared<ZUN_rnetStorage>(count);
    Reserve(count);

    // Handle -> position of the node's record.
    ZUN_smallArray<int, 2048> recordOf(network.GetNodeSlotCount());
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        const int auxiliary = AuxiliaryCount(node, limit);
        for (int i = 0; i < auxiliary; ++i) nodes_.Add(storage_->NewRecord(nullptr, this));
        recordOf[h] = nodes_.GetSize();
        ZUN_rnetNode* record = storage_->NewRecord(&node, this);
        nodes_.Add(record);
        record->StoreEvidence(ReducedEvidenceState(node, includePropagated));
        // A decomposed node receives its table from the decomposition: its
        // full table is never asked for.
        if (auxiliary == 0 && !StoreControlledQualitativeTable(node, *record)) {
            const ZUN_doubleMatrix* table =
                IsEquation(node) ? static_cast<ZUN_equation*>(node.GetDefinition())->GetDiscretizedDefinition()
                                 : node.GetDefinition()->GetDefinition();
            record->BorrowTable(table, table);
        }
    }

    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        ZUN_rnetNode* record = nodes_[recordOf[h]];
        // A controlled node keeps no parents: nothing flows from it upwards.
        // A decomposed node's parents feed its auxiliary records instead.
        if (!IsControlled(node) && AuxiliaryCount(node, limit) == 0)
            for (int parent : node.GetParents())
                if (IsReducedParentLink(*network.GetNode(parent), node)) record->AddParent(nodes_[recordOf[parent]]);
        for (int child : node.GetChildren()) {
            const ZUN_node& childNode = *network.GetNode(child);
            if (!IsControlled(childNode) && AuxiliaryCount(childNode, limit) == 0 && IsReducedParentLink(node, childNode))
                record->AddChild(nodes_[recordOf[child]]);
        }
    }
    if (auxiliaries > 0) DecomposeNoisyMax(*this, recordOf, limit);

    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        if (!HasVirtualEvidence(node)) continue;
        ZUN_rnetNode* owner = nodes_[recordOf[h]];
        ZUN_rnetNode* record = storage_->NewRecord(nullptr, this);
        nodes_.Add(record);
        record->SetOwnedTable(VirtualEvidenceTable(node, owner->GetNumberOfOutcomes()));
        record->StoreEvidence(0);
        record->AddParent(owner);
        owner->AddChild(record);
    }
    return 0;
}
