/*
 * Keeps submodels in a vector of slots, each holding an optional record and its parent's slot; a
 * slot without a record is free for reuse. Slot 0 is the root, made at construction and never
 * deleted or moved. Handles given by callers go through SlotOf, and results go back through
 * HandleOf. The parent links form a tree that SetSubmodel keeps acyclic. DeleteSubmodel moves the
 * children and nodes of a deleted submodel to its parent. Which nodes belong to a submodel is read
 * from the network's nodes.
 */
#include "network/submodels.h"

#include <cstring>

#include "core/status.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Screen attributes shared by the root submodel and the defaults; only the
// border thickness differs between submodels (3) and nodes (1).
ZUN_visualAttributes InitialAttributes(int borderThickness) {
    ZUN_visualAttributes attributes;
    attributes.centerX = 0;
    attributes.centerY = 0;
    attributes.width = 76;
    attributes.height = 36;
    attributes.color = 0xf7f6e5;
    attributes.selectionColor = 0xbbbbbb;
    attributes.font = 1;
    attributes.fontColor = 0;
    attributes.borderThickness = borderThickness;
    attributes.borderColor = 0xbb0000;
    attributes.barChartShown = 0;
    attributes.barChartWidth = ZUN_UNSET_ATTRIBUTE;
    attributes.barChartHeight = ZUN_UNSET_ATTRIBUTE;
    return attributes;
}

}  // namespace

ZUN_submodel::ZUN_submodel(const char* id, const ZUN_visualAttributes& attributes)
    : header_(id), screen_(attributes) {}

ZUN_submodelTable::ZUN_submodelTable(ZUN_network* network)
    : network_(network), slots_(1), nodeDefaults_(InitialAttributes(1)) {
    const ZUN_visualAttributes rootAttributes = InitialAttributes(3);
    // The root has the fixed id Sub0 and no parent.
    slots_[0].record = std::make_unique<ZUN_submodel>("Sub0", rootAttributes);
    slots_[0].parent = ZUN_SUBMODEL_NO_PARENT;
    submodelDefaults_ = rootAttributes;
}

// Copies slot by slot, so indexes, free slots and parent links match the source. Each record is
// copied into a new ZUN_submodel, and the copy is tied to the given network.
ZUN_submodelTable::ZUN_submodelTable(const ZUN_submodelTable& other, ZUN_network* network)
    : network_(network),
      slots_(other.slots_.size()),
      nodeDefaults_(other.nodeDefaults_),
      submodelDefaults_(other.submodelDefaults_) {
    for (size_t i = 0; i < other.slots_.size(); ++i) {
        const Slot& source = other.slots_[i];
        slots_[i].parent = source.parent;
        if (source.record) slots_[i].record = std::make_unique<ZUN_submodel>(*source.record);
    }
}

ZUN_submodelTable::~ZUN_submodelTable() = default;

bool ZUN_submodelTable::IsUsedSlot(int slot) const {
    return slot >= 0 && slot < GetSlotCount() && slots_[slot].record != nullptr;
}

bool ZUN_submodelTable::IsValidHandle(int handle) const { return IsUsedSlot(SlotOf(handle)); }

// Counts records, not slots: free slots left by growth or deletion are skipped.
int ZUN_submodelTable::GetSubmodelCount() const {
    int count = 0;
    for (const Slot& slot : slots_) {
        if (slot.record) ++count;
    }
    return count;
}

ZUN_submodel* ZUN_submodelTable::GetSubmodel(int handle) {
    const int slot = SlotOf(handle);
    return IsUsedSlot(slot) ? slots_[slot].record.get() : nullptr;
}

const ZUN_submodel* ZUN_submodelTable::GetSubmodel(int handle) const {
    const int slot = SlotOf(handle);
    return IsUsedSlot(slot) ? slots_[slot].record.get() : nullptr;
}

int ZUN_submodelTable::GetParentSlot(int slot) const {
    // The argument goes through SlotOf before it is checked.
    slot = SlotOf(slot);
    if (!IsUsedSlot(slot)) return ZUN_OUT_OF_RANGE;
    return slots_[slot].parent;
}

int ZUN_submodelTable::GetParent(int handle) const { return HandleOf(GetParentSlot(handle)); }

int ZUN_submodelTable::GetFirstSubmodelSlot() const {
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        if (slots_[slot].record) return slot;
    }
    return ZUN_OUT_OF_RANGE;
}

int ZUN_submodelTable::GetFirstSubmodel() const { return HandleOf(GetFirstSubmodelSlot()); }

int ZUN_submodelTable::GetNextSubmodelSlot(int slot) const {
    slot = SlotOf(slot);
    // A free or out-of-range starting point gives ZUN_OUT_OF_RANGE rather than the next used slot.
    if (!IsUsedSlot(slot)) return ZUN_OUT_OF_RANGE;
    for (int next = slot + 1; next < GetSlotCount(); ++next) {
        if (slots_[next].record) return next;
    }
    return ZUN_OUT_OF_RANGE;
}

int ZUN_submodelTable::GetNextSubmodel(int handle) const { return HandleOf(GetNextSubmodelSlot(handle)); }

// A linear scan by exact, case-sensitive id. Ids are unique because CreateSubmodelSlot refuses one
// already in use.
int ZUN_submodelTable::FindSubmodelSlot(const char* id) const {
    if (id == nullptr) return ZUN_OUT_OF_RANGE;
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        const ZUN_submodel* record = slots_[slot].record.get();
        if (record == nullptr) continue;
        const char* own = record->Header().GetId();
        if (own != nullptr && std::strcmp(own, id) == 0) return slot;
    }
    return ZUN_OUT_OF_RANGE;
}

int ZUN_submodelTable::FindSubmodel(const char* id) const { return HandleOf(FindSubmodelSlot(id)); }

bool ZUN_submodelTable::IdExists(const char* id) const { return FindSubmodelSlot(id) >= 0; }

// Reuses the lowest free slot. Only when none is free does the vector grow by kGrowthStep empty
// slots; the first new one is returned and the rest stay free.
int ZUN_submodelTable::TakeFreeSlot() {
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        if (!slots_[slot].record) return slot;
    }
    const int first = GetSlotCount();
    slots_.resize(slots_.size() + kGrowthStep);
    return first;
}

std::string ZUN_submodelTable::MakeId(int slot) const {
    // Tries Sub followed by the slot number, then the numbers after it, until one is unused.
    // Example: for slot 2, when a caller already named a submodel Sub2, the result is Sub3.
    for (long number = slot;; ++number) {
        std::string id = "Sub" + std::to_string(number);
        if (!IdExists(id.c_str())) return id;
    }
}

int ZUN_submodelTable::CreateSubmodelSlot(int parentSlot, const char* id) {
    parentSlot = SlotOf(parentSlot);
    if (!IsUsedSlot(parentSlot)) return ZUN_OUT_OF_RANGE;
    // A null id asks for a generated one. An id already in use fails before any slot is taken.
    if (id != nullptr && IdExists(id)) return ZUN_OUT_OF_RANGE;

    const int slot = TakeFreeSlot();
    const std::string ownId = id != nullptr ? std::string(id) : MakeId(slot);
    // New submodels take submodelDefaults_, not their parent's screen attributes.
    slots_[slot].record = std::make_unique<ZUN_submodel>(ownId.c_str(), submodelDefaults_);
    slots_[slot].parent = parentSlot;
    return slot;
}

int ZUN_submodelTable::CreateSubmodel(int parent, const char* id) {
    return HandleOf(CreateSubmodelSlot(parent, id));
}

int ZUN_submodelTable::DeleteSubmodel(int handle) {
    const int slot = SlotOf(handle);
    if (!IsUsedSlot(slot) || slot == 0) return ZUN_OUT_OF_RANGE;
    const int parentSlot = slots_[slot].parent;

    // Children of the deleted slot move up to its parent, so no slot is left pointing at a free
    // slot.
    for (Slot& other : slots_) {
        if (other.record && other.parent == slot) other.parent = parentSlot;
    }
    if (network_ != nullptr) {
        for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
            ZUN_node* node = network_->GetNode(h);
            // The nodes of the deleted submodel move to its parent too. Without network_ only the
            // table changes.
            if (SlotOf(node->GetSubmodel()) == slot) node->SetSubmodel(HandleOf(parentSlot));
        }
    }
    slots_[slot].record.reset();
    // The slot can now be taken again by TakeFreeSlot.
    slots_[slot].parent = ZUN_SUBMODEL_FREE_SLOT;
    return 0;
}

bool ZUN_submodelTable::LiesBelow(int slot, int ancestor) const {
    // Parents always form a tree rooted at slot 0, so the walk ends; the step
    // bound guards against a corrupted table all the same.
    for (int steps = 0; slot > 0 && steps < GetSlotCount(); ++steps) {
        slot = slots_[slot].parent;
        if (slot == ancestor) return true;
    }
    return false;
}

int ZUN_submodelTable::SetSubmodel(int handle, int newParent) {
    const int slot = SlotOf(handle);
    const int parentSlot = SlotOf(newParent);
    if (!IsUsedSlot(slot) || !IsUsedSlot(parentSlot)) return ZUN_OUT_OF_RANGE;
    // Prevents a cycle. Example: slot 4 has parent 2 and slot 5 has parent 4. Moving 2 under 5
    // walks 5 to 4 to 2, which finds 2 and refuses the move.
    if (slot == 0 || parentSlot == slot || LiesBelow(parentSlot, slot)) return ZUN_OUT_OF_RANGE;
    slots_[slot].parent = parentSlot;
    return 0;
}

// Only direct children are appended. out is not flushed first, and the return value is the number
// appended.
int ZUN_submodelTable::GetIncludedSubmodels(int handle, ZUN_intArray& out) const {
    const int slot = SlotOf(handle);
    if (!IsUsedSlot(slot)) return ZUN_OUT_OF_RANGE;
    int appended = 0;
    for (int child = 0; child < GetSlotCount(); ++child) {
        if (slots_[child].record && slots_[child].parent == slot) {
            out.Add(HandleOf(child));
            ++appended;
        }
    }
    return appended;
}

// Scans every network node for the ones directly in this submodel, and out is not flushed. Without
// network_ a valid handle gives 0.
int ZUN_submodelTable::GetIncludedNodes(int handle, ZUN_intArray& out) const {
    const int slot = SlotOf(handle);
    if (!IsUsedSlot(slot)) return ZUN_OUT_OF_RANGE;
    int appended = 0;
    if (network_ == nullptr) return appended;
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        if (SlotOf(network_->GetNode(h)->GetSubmodel()) == slot) {
            out.Add(h);
            ++appended;
        }
    }
    return appended;
}

void ZUN_submodelTable::GetSubmodelsInOrder(ZUN_intArray& out) const {
    out.Flush();
    if (!IsUsedSlot(0)) return;
    // Entries are slots as stored in the parent links, the root first. Example: if root 0 has
    // children 1 and 2, and 1 has child 3, the order is 0, 1, 2, 3.
    out.Add(0);
    // Breadth first: each pass appends the children of the previous level.
    for (int levelStart = 0; levelStart < out.GetSize();) {
        const int levelEnd = out.GetSize();
        for (int i = levelStart; i < levelEnd; ++i) {
            const int parent = out[i];
            for (int child = 0; child < GetSlotCount(); ++child) {
                if (slots_[child].record && slots_[child].parent == parent) out.Add(child);
            }
        }
        levelStart = levelEnd;
    }
}
