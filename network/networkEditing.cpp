// Adding and deleting nodes, node ids and their rules, and the editing queries
// that go with them.
#include <cstring>
#include <strings.h>

#include "core/identifiers.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "network/cases.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"
#include "network/temporalStructure.h"

namespace {

// Generated ids are this prefix followed by a number, for example "Node7".
const char* const kGeneratedIdPrefix = "Node";
const char* const kTestGroupCostProperty = "DIAG_TESTGROUPCOST";

}  // namespace

// Returns 1 when id is held by a node other than ignoreHandle, or by a submodel. A null id gives
// 0.
int ZUN_network::IsIdInUse(const char* id, int ignoreHandle) const {
    if (id == nullptr) return 0;
    const int found = idIndex_.Find(nodes_, id);
    if (found >= 0 && found != ignoreHandle) return 1;
    // Only an id held twice can hide another node behind ignoreHandle.
    if (found < 0 || !idIndex_.HasDuplicates(nodes_)) return submodels_->IdExists(id) ? 1 : 0;
    for (size_t h = 0; h < nodes_.size(); ++h) {
        const ZUN_node* node = nodes_[h].get();
        if (node == nullptr || static_cast<int>(h) == ignoreHandle) continue;
        const char* nodeId = node->GetId();
        if (nodeId != nullptr && std::strcmp(nodeId, id) == 0) return 1;
    }
    return submodels_->IdExists(id) ? 1 : 0;
}

void ZUN_network::GenerateNodeId(std::string& out, int start) const {
    // A negative start begins at nodeCount_ and counts up until an id is free. For example, with
    // three nodes and "Node3" taken, the result is "Node4".
    for (int k = start < 0 ? nodeCount_ : start;; ++k) {
        out = kGeneratedIdPrefix;
        AppendInt(out, k);
        if (!IsIdInUse(out.c_str(), -1)) return;
    }
}

// The id a new node gets: 0, or ZUN_OUT_OF_RANGE for an id already in use.
int ZUN_network::SettleNodeId(const char* id, std::string& settled) const {
    // A null or invalid id gets a generated one with no error. Ids beginning with '@' skip both
    // the validity and the uniqueness checks.
    if (id == nullptr || (id[0] != '@' && !IsValidIdentifier(id))) {
        GenerateNodeId(settled, -1);
        return 0;
    }
    // Under LOADING_DUPLICATE_IDS, an id already in use is accepted.
    if (id[0] != '@' && (loadingFlags_ & LOADING_DUPLICATE_IDS) == 0) {
        if (FindNode(id) >= 0) return ZUN_OUT_OF_RANGE;
        if (submodels_->IdExists(id)) return ZUN_OUT_OF_RANGE;
    }
    settled = id;
    return 0;
}

// The handle of a new node: the provider's answer, else the lowest free slot,
// else a new slot at the end. Grows the node vector as needed.
int ZUN_network::ChooseHandle(int definitionType, const char* id) {
    if (handleProvider_ != nullptr) {
        const int handle = handleProvider_->GetHandle(*this, definitionType, id);
        // A negative answer from the provider is passed on as the status.
        if (handle < 0) return handle;
        const int length = GetNodeSlotCount();
        if (handle >= length) {
            // Here handle >= length, so larger is handle + 1 and the vector doubles that. For
            // example, handle 10 with length 4 resizes to 22.
            const int larger = handle + 1 > length ? handle + 1 : length;
            nodes_.resize(static_cast<size_t>(2) * static_cast<size_t>(larger));
        }
        // A provider answering a used handle breaks its contract; refuse it
        // rather than overwrite a node.
        if (nodes_[static_cast<size_t>(handle)]) return ZUN_OUT_OF_RANGE;
        return handle;
    }
    // A free slot can exist only when the node count is below the slot count. The first empty slot
    // is then reused.
    if (nodeCount_ != GetNodeSlotCount()) {
        for (size_t h = 0; h < nodes_.size(); ++h)
            if (!nodes_[h]) return static_cast<int>(h);
    }
    nodes_.emplace_back();
    return GetNodeSlotCount() - 1;
}

int ZUN_network::AddNode(int definitionType, const char* id) {
    if (!IsValidNodeType(definitionType)) return ZUN_WRONG_NODE_TYPE;

    std::string settledId;
    const int idStatus = SettleNodeId(id, settledId);
    if (idStatus != 0) return idStatus;

    // The caches are dropped before the handle is chosen, so a later failure still leaves them
    // invalid.
    orderValid_ = 0;
    tableBuffers_.Release();
    const int handle = ChooseHandle(definitionType, settledId.c_str());
    if (handle < 0) return handle;

    auto node = std::make_unique<ZUN_node>(definitionType, handle, settledId.c_str(), this);
    // If the definition is missing, the slot stays empty but keeps any growth made by
    // ChooseHandle.
    if (!node->HasDefinition()) return ZUN_WRONG_NODE_TYPE;
    nodes_[static_cast<size_t>(handle)] = std::move(node);
    ++nodeCount_;
    // The id index and the arc order hear of the node only after its slot is filled.
    idIndex_.OnNodeAdded(handle, nodes_[static_cast<size_t>(handle)]->GetId());
    arcOrder_.OnNodeAdded(handle);
    return handle;
}

int ZUN_network::DeleteNode(int h) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    // One batch for the whole deletion, so the arcs it removes update once.
    ZUN_changeGuard guard(*this, true);
    orderValid_ = 0;
    tableBuffers_.Release();
    // The temporal structure hears of the deletion before any arc is removed.
    if (temporal_) temporal_->OnNodeDeleted(h);

    ZUN_node& node = *nodes_[static_cast<size_t>(h)];
    // Arcs are always removed at index 0 until the list is empty. The loop stops on a failed
    // removal so that it cannot run forever.
    while (node.GetChildren().GetSize() > 0)
        if (RemoveArc(h, node.GetChildren()[0], ARC_LAYER_NORMAL) != 0) break;
    while (node.GetParents().GetSize() > 0)
        if (RemoveArc(node.GetParents()[0], h, ARC_LAYER_NORMAL) != 0) break;

    // The cost lists are copied because RemoveArc changes them during the loop.
    const ZUN_intArray costChildren = node.GetCostChildren();
    for (int child : costChildren) RemoveArc(h, child, ARC_LAYER_COST);
    const ZUN_intArray costParents = node.GetCostParents();
    for (int parent : costParents) RemoveArc(parent, h, ARC_LAYER_COST);

    if (node.IsTarget()) --targetCount_;
    idIndex_.OnNodeRemoved(h, node.GetId());
    nodes_[static_cast<size_t>(h)].reset();
    --nodeCount_;
    cases_->OnNodeDeleted(h);
    return 0;
}

int ZUN_network::RemoveAllNodes() {
    ZUN_changeGuard guard(*this, true);
    // RemoveAllNodes runs under its own guard, so the deletions form one batch.
    for (int h = GetNodeSlotCount() - 1; h >= 0; --h)
        if (nodes_[static_cast<size_t>(h)]) DeleteNode(h);
    return 0;
}

int ZUN_network::OnNodeIdChanging(int h, const char* oldId, const char* newId) {
    // The new id is checked first for validity, then for being the same as the old one, which is a
    // no-op, then for duplicates, and only then is the handle checked.
    if (!IsValidIdentifier(newId)) return ZUN_ILLEGAL_IDENTIFIER;
    if (oldId != nullptr && std::strcmp(oldId, newId) == 0) return 0;
    if ((loadingFlags_ & LOADING_DUPLICATE_IDS) == 0 && IsIdInUse(newId, h)) return ZUN_DUPLICATED_IDENTIFIER;
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;

    ZUN_node& node = *nodes_[static_cast<size_t>(h)];
    // Children's definitions learn the new id first, then the node's own definition, then the
    // temporal equations.
    for (int child : node.GetChildren()) GetNode(child)->GetDefinition()->OnParentIdChanged(h, oldId, newId);
    node.GetDefinition()->OnNodeIdChanged(oldId, newId, h);
    if (temporal_) temporal_->RenameInTemporalEquations(oldId, newId);
    return 0;
}

void ZUN_network::OnNodeIdChanged(int h, const char* oldId, const char* newId) {
    // Runs after the change: the old id leaves the index and the new one enters it.
    idIndex_.OnNodeRemoved(h, oldId);
    idIndex_.OnNodeAdded(h, newId);
}

bool ZUN_network::HasTestGroupCost(int h) const {
    const ZUN_node* node = GetNode(h);
    if (node == nullptr) return false;
    const ZUN_propertyList& properties = node->Header().Properties();
    const int index = properties.FindProperty(kTestGroupCostProperty);
    if (index < 0) return false;
    const char* value = properties.GetPropertyValue(index);
    return value != nullptr && strcasecmp(value, "True") == 0;
}

int ZUN_network::IsNeighbour(int a, int b) const {
    // No handle check is made here, so a must be a valid handle.
    const ZUN_node& node = *nodes_[static_cast<size_t>(a)];
    for (int parent : node.GetParents())
        if (parent == b) return 1;
    for (int child : node.GetChildren())
        if (child == b) return 1;
    return 0;
}

int ZUN_network::GetTemporalType(int h) const { return nodes_[static_cast<size_t>(h)]->GetTemporalType(); }

int ZUN_network::DependsOnParent(int parent, int child, bool& depends, double tolerance) {
    if (!IsValidNodeHandle(parent) || !IsValidNodeHandle(child)) return ZUN_OUT_OF_RANGE;
    ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    // position is the parent's index in the child's parent list. ZUN_NO_ITEM is returned when the
    // node is not a parent.
    int position = -1;
    for (int i = 0; i < childNode.GetParents().GetSize(); ++i)
        if (childNode.GetParents()[i] == parent) {
            position = i;
            break;
        }
    if (position < 0) return ZUN_NO_ITEM;

    const int status = childNode.GetDefinition()->DependsOnParent(position, depends, tolerance);
    // Returns at once on error, on dependence, or when the child is not in the plate.
    if (status != 0 || depends || childNode.GetTemporalType() != ZUN_TEMPORAL_PLATE) return status;

    // A plate child may depend on the parent through one of its temporal
    // definitions, asked in increasing temporal order.
    ZUN_temporalStructure& temporal = TemporalStructure();
    ZUN_intArray orders;
    // A failure to list temporal orders is ignored, and the base status is returned.
    if (temporal.GetTemporalOrders(child, orders) != 0) return status;
    for (int order : orders) {
        ZUN_nodeDef* definition = temporal.GetTemporalDefinition(child, order);
        const int temporalPosition = temporal.FindTemporalParentPosition(parent, child, order);
        if (definition == nullptr || temporalPosition < 0) continue;
        const int temporalStatus = definition->DependsOnParent(temporalPosition, depends, tolerance);
        // A temporal error is returned. Otherwise the base status is returned, which is 0 here.
        if (temporalStatus != 0) return temporalStatus;
        if (depends) break;
    }
    return status;
}
