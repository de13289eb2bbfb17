// The type change of a node: arcs the new type may not have are removed, the
// definition is converted through its reusable parts and the evidence is
// carried into the new value.
#include "core/logger.h"
#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

int ZUN_node::ChangeType(int newType) {
    if (!IsValidNodeType(newType)) return ZUN_WRONG_NODE_TYPE;
    const int oldType = definition_->GetType();
    if (oldType == newType) return 0;
    ZUN_changeGuard guard(*network_, true);

    const ZUN_intArray parents = parents_;
    for (int i = parents.GetSize() - 1; i >= 0; --i) {
        const int parent = parents[i];
        if (!IsArcAllowed(network_->GetNode(parent)->GetDefinition()->GetType(), newType)) {
            network_->RemoveArc(parent, handle_);
        }
    }
    const ZUN_intArray children = children_;
    for (int i = children.GetSize() - 1; i >= 0; --i) {
        const int child = children[i];
        if (!IsArcAllowed(newType, network_->GetNode(child)->GetDefinition()->GetType())) {
            network_->RemoveArc(handle_, child);
        }
    }

    std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(*definition_, newType);
    if (!converted) return ZUN_OUT_OF_RANGE;
    definition_ = std::move(converted);

    ZUN_evidenceRecord evidence(network_, handle_);
    value_->GetEvidenceRecord(evidence);
    value_.reset();
    value_ = definition_->CreateValue(evidence);

    if (definition_->GetNumberOfOutcomes() <= 0) {
        flags_ = ZUN_DIAG_AUXILIARY;
        question_.reset();
    }
    network_->OnNodeTypeChanged(handle_, oldType);
    return 0;
}
