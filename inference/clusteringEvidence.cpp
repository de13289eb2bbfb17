// The probability of the current evidence by join trees: the product of the
// probabilities of the evidence in every relevant component, times the table
// entries of the observed nodes the reduction left outside every component.
#include <memory>
#include <new>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "inference/drivers.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

constexpr double kFailed = -1.0;

// The evidence or propagated-evidence state of the node, -1 when it has none.
int ObservedState(const ZUN_node& node) {
    const ZUN_nodeVal& value = *node.GetValue();
    if (!value.HasEvidenceOrPropagated()) return -1;
    const int state = value.GetEvidence();
    return state >= 0 ? state : -1;
}

// The node's definition-table entry at its parents' observed states (in
// parent order) and its own; false when the node or one of its parents has
// no observed state, or the table does not have the family's shape.
bool ObservedFamilyEntry(ZUN_network& network, ZUN_node& node, ZUN_intArray& coordinates, double& entry) {
    coordinates.Flush();
    for (const int parent : node.GetParents()) {
        const int state = ObservedState(*network.GetNode(parent));
        if (state < 0) return false;
        coordinates.Add(state);
    }
    const int own = ObservedState(node);
    if (own < 0) return false;
    coordinates.Add(own);
    const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
    if (table == nullptr || table->GetNumberOfDimensions() != coordinates.GetSize()) return false;
    for (int d = 0; d < coordinates.GetSize(); ++d)
        if (coordinates[d] >= table->GetSizeOfDimension(d)) return false;
    entry = table->Subscript(coordinates);
    return true;
}

bool ParentsObserved(ZUN_network& network, const ZUN_node& node) {
    for (const int parent : node.GetParents())
        if (!network.GetNode(parent)->GetValue()->HasEvidenceOrPropagated()) return false;
    return true;
}

// The factor an observed node outside every component brings: its own table
// entry, and before it the entry of each parent whose state was propagated
// from fully observed parents. False when a state it needs is missing.
bool OutsideFactor(ZUN_network& network, ZUN_node& node, ZUN_intArray& coordinates, double& factor) {
    factor = 1.0;
    double entry = 0.0;
    for (const int handle : node.GetParents()) {
        ZUN_node& parent = *network.GetNode(handle);
        if (!parent.GetValue()->HasFlags(ZUN_VALUE_PROPAGATED) || !ParentsObserved(network, parent)) continue;
        if (!ObservedFamilyEntry(network, parent, coordinates, entry)) return false;
        factor *= entry;
    }
    if (!ObservedFamilyEntry(network, node, coordinates, entry)) return false;
    factor *= entry;
    return true;
}

double ComponentsProbability(ZUN_network& network, ZUN_rnetList& list) {
    // Observed nodes not yet met in a component.
    std::vector<unsigned char> outside(static_cast<std::size_t>(network.GetNodeSlotCount()), 0);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE)) outside[static_cast<std::size_t>(h)] = 1;

    double probability = 1.0;
    for (int i = 0; i < list.GetCount(); ++i) {
        ZUN_rnet* component = list.GetComponent(i);
        if (component == nullptr) continue;
        for (const ZUN_rnetNode* record : component->GetNodes())
            if (record->GetNode() != nullptr) outside[static_cast<std::size_t>(record->GetNode()->GetHandle())] = 0;
        if (component->GetNumberOfNodes() == 1) {
            component->GetNode(0)->CopyBeliefsToNode();
        } else {
            ZUN_jtModel model(component, nullptr);
            ZUN_joinTree tree(model);
            const double componentProbability = tree.ProbabilityOfEvidence();
            if (componentProbability < 0.0) return componentProbability;
            probability *= componentProbability;
        }
        ReleaseComponent(&list, i);
    }

    ZUN_intArray coordinates;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (!outside[static_cast<std::size_t>(h)]) continue;
        // A controlled value replaces the node's table by the point mass on the
        // controlled outcome, so it brings a factor of 1.
        if (network.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_CONTROLLED)) continue;
        double factor = 1.0;
        if (!OutsideFactor(network, *network.GetNode(h), coordinates, factor)) return kFailed;
        probability *= factor;
    }
    return probability;
}

}  // namespace

double ProbEvidenceClustering(ZUN_network& network) {
    std::unique_ptr<ZUN_rnetList> list;
    if (!TrySplitIntoRelevantComponents(list, network, ZUN_RNET_ABSORB_ROOTS)) return kFailed;
    // No list: a network without nodes, which holds no evidence, so its
    // probability is 1, as the chain rule gives; or a target count that no node
    // bears out, 0.0. An empty list still goes on, since every observed node it
    // lost is multiplied in below.
    if (!list) return network.GetNumberOfNodes() == 0 ? 1.0 : 0.0;
    try {
        return ComponentsProbability(network, *list);
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
}
