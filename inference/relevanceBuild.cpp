// Building a reduced network from a network: one record per node in handle
// order, then one virtual-evidence record per node with virtual evidence;
// evidence, tables and links read from the nodes.
//
// Not built here yet: noisy-MAX nodes are kept whole (their decomposition into
// auxiliary records needs the noisy-MAX decomposer, which the engine does not
// have), and networks with equation nodes or controlled CAST or DeMorgan
// nodes are refused with std::logic_error, because those definition classes
// (discretised equation tables, CAST baselines, DeMorgan priors) do not exist
// in the engine yet.
#include <stdexcept>
#include <vector>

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

// Refuses the nodes whose reduction needs definition classes the engine lacks.
void CheckReducible(const ZUN_node& node) {
    const int type = node.GetDefinition()->GetType();
    if (type == ZUN_EQUATION)
        throw std::logic_error("relevance reduction: equation nodes are not supported by this engine yet");
    if ((type == ZUN_CAST || type == ZUN_DEMORGAN) && IsControlled(node))
        throw std::logic_error("relevance reduction: controlled CAST and DeMorgan nodes are not supported yet");
}

// The node's observed state, -1 when it counts as unobserved.
int ReadEvidence(const ZUN_node& node, bool includePropagated) {
    const ZUN_nodeVal& value = *node.GetValue();
    const bool observed =
        value.HasFlags(ZUN_VALUE_EVIDENCE) || (includePropagated && value.HasFlags(ZUN_VALUE_PROPAGATED));
    if (!observed) return -1;
    const int state = value.GetEvidence();
    return state >= 0 ? state : -1;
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

}  // namespace

int ZUN_rnet::Build(ZUN_network& network, bool includePropagated, bool /*decomposeNoisyMax*/) {
    if (nodes_.GetSize() != 0 || storage_) return -2;

    int count = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        CheckReducible(node);
        count += HasVirtualEvidence(node) ? 2 : 1;
    }
    storage_ = std::make_shared<ZUN_rnetStorage>(count);
    Reserve(count);

    // Handle -> position of the node's record.
    ZUN_smallArray<int, 2048> recordOf(network.GetNodeSlotCount());
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        recordOf[h] = nodes_.GetSize();
        ZUN_rnetNode* record = storage_->NewRecord(&node, this);
        nodes_.Add(record);
        record->StoreEvidence(ReadEvidence(node, includePropagated));
        const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
        record->BorrowTable(table, table);
    }

    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        ZUN_rnetNode* record = nodes_[recordOf[h]];
        // A controlled node keeps no parents: nothing flows from it upwards.
        if (!IsControlled(node))
            for (int parent : node.GetParents()) record->AddParent(nodes_[recordOf[parent]]);
        for (int child : node.GetChildren())
            if (!IsControlled(*network.GetNode(child))) record->AddChild(nodes_[recordOf[child]]);
    }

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
