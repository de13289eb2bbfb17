// The tree of submodels into which a network's nodes are grouped for display,
// and the table that keeps it. A submodel handle is its slot index with bit
// 0x8000 set, so it never equals a node handle; the root submodel is slot 0,
// handle 0x8000, and always exists. Operations that take a handle clear bit
// 0x8000 first, so a bare slot index addresses the same submodel; operations
// that return a handle set it (negative results are returned as they are).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "network/header.h"

class ZUN_network;

// Bit that marks a submodel handle.
constexpr int ZUN_SUBMODEL_HANDLE_BIT = 0x8000;
// Parent slot of the root submodel, as GetParent returns it.
constexpr int ZUN_SUBMODEL_NO_PARENT = -8888;
// Parent slot recorded for a free slot.
constexpr int ZUN_SUBMODEL_FREE_SLOT = -8889;

// A rectangle given by its centre and size.
struct ZUN_screenRect {
    int centerX = 0;
    int centerY = 0;
    int width = 0;
    int height = 0;
};

// A free text label drawn inside a submodel.
struct ZUN_screenComment {
    std::string text;
    int centerX = 0;
    int centerY = 0;
    int width = 0;
    int height = 0;
};

// One submodel: its header (id, name, comment), how it is drawn, the window
// it opens into, its background colour and its text labels.
class ZUN_submodel {
public:
    // Background colour of a new submodel (white).
    static constexpr int kDefaultBackground = 0xffffff;

    // id and name both copies of id; screen attributes as given.
    ZUN_submodel(const char* id, const ZUN_visualAttributes& attributes);
    ZUN_submodel(const ZUN_submodel& other) = default;
    ZUN_submodel& operator=(const ZUN_submodel&) = delete;

    ZUN_header& Header() { return header_; }
    const ZUN_header& Header() const { return header_; }
    ZUN_visualAttributes& ScreenAttributes() { return screen_; }
    const ZUN_visualAttributes& ScreenAttributes() const { return screen_; }
    ZUN_screenRect& Window() { return window_; }
    const ZUN_screenRect& Window() const { return window_; }
    int GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(int color) { backgroundColor_ = color; }
    std::vector<ZUN_screenComment>& ScreenComments() { return comments_; }
    const std::vector<ZUN_screenComment>& ScreenComments() const { return comments_; }

private:
    ZUN_header header_;
    ZUN_visualAttributes screen_;
    ZUN_screenRect window_;
    int backgroundColor_ = kDefaultBackground;
    std::vector<ZUN_screenComment> comments_;
};

class ZUN_submodelTable {
public:
    // Slots added at a time when no free slot is left.
    static constexpr int kGrowthStep = 8;

    // One slot: the root "Sub0", plus the default screen attributes of new
    // nodes and new submodels.
    explicit ZUN_submodelTable(ZUN_network* network);
    // Copy bound to another network: used slots copied whole, free slots stay
    // free, both default records copied.
    ZUN_submodelTable(const ZUN_submodelTable& other, ZUN_network* network);
    ~ZUN_submodelTable();
    ZUN_submodelTable(const ZUN_submodelTable&) = delete;
    ZUN_submodelTable& operator=(const ZUN_submodelTable&) = delete;

    // Slot index of a handle (bit 0x8000 cleared) and handle of a slot
    // (negative values unchanged).
    static int SlotOf(int handle) { return handle < 0 ? handle : (handle & ~ZUN_SUBMODEL_HANDLE_BIT); }
    static int HandleOf(int slot) { return slot < 0 ? slot : (slot | ZUN_SUBMODEL_HANDLE_BIT); }

    // ---- Handle forms ----
    // New submodel under parent: its handle, or ZUN_OUT_OF_RANGE for a bad or free parent or
    // an id that a submodel already has. Without an id (null) it is named
    // "Sub" + its slot index (counted up past ids in use).
    int CreateSubmodel(int parent, const char* id);
    // 0, or ZUN_OUT_OF_RANGE for a bad or free handle or the root. Child submodels and the
    // nodes of the deleted one move to its parent.
    int DeleteSubmodel(int handle);
    // Moves a submodel under another parent: 0, or ZUN_OUT_OF_RANGE for bad or free handles,
    // the root, the submodel itself or a submodel below it as new parent.
    int SetSubmodel(int handle, int newParent);
    // Parent handle; ZUN_SUBMODEL_NO_PARENT for the root; ZUN_OUT_OF_RANGE for a bad or free handle.
    int GetParent(int handle) const;
    // Null for a bad or free handle.
    ZUN_submodel* GetSubmodel(int handle);
    const ZUN_submodel* GetSubmodel(int handle) const;
    // First used slot / next used slot after handle; ZUN_OUT_OF_RANGE at the end or for a
    // bad or free handle.
    int GetFirstSubmodel() const;
    int GetNextSubmodel(int handle) const;
    // Handle of the used submodel whose id equals id exactly; ZUN_OUT_OF_RANGE for null or absent.
    int FindSubmodel(const char* id) const;
    bool IdExists(const char* id) const;
    // An id no submodel has: "Sub" + slot, the number counted up past ids in use.
    std::string MakeId(int slot) const;
    bool IsValidHandle(int handle) const;
    int GetSubmodelCount() const;
    // Appends the handles of the direct children, in slot order; the number
    // appended, or ZUN_OUT_OF_RANGE for a bad or free handle.
    int GetIncludedSubmodels(int handle, ZUN_intArray& out) const;
    // Appends the handles of the nodes in the submodel, in node order; the
    // number appended, or ZUN_OUT_OF_RANGE for a bad or free handle.
    int GetIncludedNodes(int handle, ZUN_intArray& out) const;
    // out := the slot index of every used submodel, level by level from the
    // root, so that a submodel always comes after its parent.
    void GetSubmodelsInOrder(ZUN_intArray& out) const;

    // ---- Slot forms: as the handle forms, answering bare slot indices ----
    int CreateSubmodelSlot(int parentSlot, const char* id);
    int GetParentSlot(int slot) const;
    int GetFirstSubmodelSlot() const;
    int GetNextSubmodelSlot(int slot) const;
    int FindSubmodelSlot(const char* id) const;

    // Number of slots, used and free.
    int GetSlotCount() const { return static_cast<int>(slots_.size()); }

    // Screen attributes given to new nodes and to new submodels.
    ZUN_visualAttributes& NodeDefaults() { return nodeDefaults_; }
    const ZUN_visualAttributes& NodeDefaults() const { return nodeDefaults_; }
    ZUN_visualAttributes& SubmodelDefaults() { return submodelDefaults_; }
    const ZUN_visualAttributes& SubmodelDefaults() const { return submodelDefaults_; }

private:
    struct Slot {
        std::unique_ptr<ZUN_submodel> record;  // null in a free slot
        int parent = ZUN_SUBMODEL_FREE_SLOT;
    };

    bool IsUsedSlot(int slot) const;
    // Whether walking up from slot reaches ancestor before the root.
    bool LiesBelow(int slot, int ancestor) const;
    // First free slot, growing the array by kGrowthStep when none is left.
    int TakeFreeSlot();

    ZUN_network* network_;
    std::vector<Slot> slots_;
    ZUN_visualAttributes nodeDefaults_;
    ZUN_visualAttributes submodelDefaults_;
};
