// The submodel tree: handles, generated ids, slot reuse and growth, deletion
// and moving rules, node membership, level order, copying, and a random edit
// sequence checked against a separately written reference tree.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "network/submodels.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

std::string IdOf(const ZUN_submodelTable& table, int handle) {
    const ZUN_submodel* record = table.GetSubmodel(handle);
    return record != nullptr && record->Header().GetId() != nullptr ? record->Header().GetId() : "<none>";
}

std::vector<int> Included(const ZUN_network& net, int submodel, int expectedCount) {
    ZUN_intArray out;
    EXPECT_EQ(net.Submodels().GetIncludedNodes(submodel, out), expectedCount);
    return ToVector(out);
}

}  // namespace

TEST(SubmodelTable, DefaultsOfANetworkAndOfAFreshTable) {
    ZUN_network net;
    const ZUN_submodelTable& table = net.Submodels();
    ExpectCodes({{"count", table.GetSubmodelCount(), 1}, {"slots", table.GetSlotCount(), 1},
                 {"first", table.GetFirstSubmodel(), kRoot}, {"next", table.GetNextSubmodel(kRoot), ZUN_OUT_OF_RANGE},
                 {"root parent", table.GetParent(kRoot), -8888},
                 {"background", table.GetSubmodel(kRoot)->GetBackgroundColor(), 0xffffff},
                 {"node's submodel", net.GetNode(AddCpt(net, "A"))->GetSubmodel(), kRoot}});
    // The root is named like the network: its header is the network's header.
    EXPECT_EQ(IdOf(table, kRoot), "Unnamed");
    EXPECT_STREQ(table.GetSubmodel(kRoot)->Header().GetName(), "Unnamed");
    EXPECT_EQ(&net.Header(), &table.GetSubmodel(kRoot)->Header());

    ZUN_submodelTable fresh(nullptr);
    EXPECT_EQ(IdOf(fresh, kRoot), "Sub0");
    const int u = kUnset;
    EXPECT_EQ(Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 3, 0xbb0000, 0, u, u}));
    EXPECT_EQ(Fields(fresh.NodeDefaults()), (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 0, u, u}));
    // A new submodel is drawn with the submodel defaults (a copy of the root's);
    // changed defaults reach only submodels made afterwards.
    const ZUN_submodel* created = fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, "Group"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Fields(created->ScreenAttributes()), Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()));
    EXPECT_STREQ(created->Header().GetName(), "Group");
    EXPECT_TRUE(created->ScreenComments().empty());
    fresh.SubmodelDefaults().color = 0x123456;
    EXPECT_EQ(fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, nullptr))->ScreenAttributes().color, 0x123456);
    EXPECT_EQ(created->ScreenAttributes().color, 0xf7f6e5);
}

TEST(SubmodelTable, SlotFormsQueriesAndBadInput) {
    // The handle bit is cleared on input and set on output; the slot forms work without it.
    ZUN_submodelTable table(nullptr);
    const int s = table.CreateSubmodel(0, "Child");  // the root given as a bare slot
    EXPECT_EQ(table.GetSubmodel(1), table.GetSubmodel(0x8001));
    ZUN_intArray out = ToIntArray({77});
    ExpectCodes({{"created", s, 0x8001}, {"parent", table.GetParent(1), kRoot}, {"parent slot", table.GetParentSlot(s), 0},
                 {"find slot", table.FindSubmodelSlot("Child"), 1}, {"find", table.FindSubmodel("Child"), 0x8001},
                 {"first slot", table.GetFirstSubmodelSlot(), 0}, {"next slot", table.GetNextSubmodelSlot(0), 1},
                 {"next", table.GetNextSubmodel(kRoot), 0x8001},
                 {"create slot", table.CreateSubmodelSlot(1, "Grandchild"), 2},
                 {"its parent", table.GetParentSlot(2), 1}, {"root's parent", table.GetParentSlot(0), -8888},
                 // Bad, free and out-of-range handles and duplicate ids also come up in the random edits.
                 {"root's id", table.CreateSubmodel(kRoot, "Sub0"), ZUN_OUT_OF_RANGE},
                 {"count", table.GetSubmodelCount(), 3}, {"slots", table.GetSlotCount(), 9},
                 {"find null", table.FindSubmodel(nullptr), ZUN_OUT_OF_RANGE},
                 {"case-sensitive", table.FindSubmodel("child"), ZUN_OUT_OF_RANGE},
                 {"exists null", table.IdExists(nullptr), 0}, {"parent -5", table.GetParent(-5), ZUN_OUT_OF_RANGE},
                 {"next of free", table.GetNextSubmodel(0x8003), ZUN_OUT_OF_RANGE},
                 {"next at end", table.GetNextSubmodel(0x8002), ZUN_OUT_OF_RANGE},
                 {"included of free", table.GetIncludedSubmodels(0x8005, out), ZUN_OUT_OF_RANGE},
                 {"nodes of -1", table.GetIncludedNodes(-1, out), ZUN_OUT_OF_RANGE},
                 {"root as bare slot", table.DeleteSubmodel(0), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(table.GetSubmodel(-2), nullptr);
    EXPECT_EQ(table.GetSubmodel(0x8000 + 100), nullptr);
    EXPECT_EQ(ToVector(out), std::vector<int>{77});
    EXPECT_EQ(table.GetSubmodelCount(), 3);
}

TEST(SubmodelTable, DeletingMovesChildSubmodelsAndNodesToTheParent) {
    ZUN_network net;
    ZUN_submodelTable& table = net.Submodels();
    const int outer = table.CreateSubmodel(kRoot, "Outer"), inner = table.CreateSubmodel(outer, "Inner");
    const int deep = table.CreateSubmodel(inner, "Deep"), sibling = table.CreateSubmodel(inner, "Sibling");
    const int n0 = AddCpt(net, "N0"), n1 = AddCpt(net, "N1"), n2 = AddCpt(net, "N2"), n3 = AddCpt(net, "N3");
    ASSERT_TRUE(AllOk({net.GetNode(n0)->SetSubmodel(inner), net.GetNode(n1)->SetSubmodel(outer),
                       net.GetNode(n2)->SetSubmodel(inner & ~0x8000),  // a bare slot index: the same submodel
                       net.GetNode(n3)->SetSubmodel(deep)}));
    EXPECT_EQ(Included(net, inner, 2), (std::vector<int>{n0, n2}));

    ASSERT_EQ(table.DeleteSubmodel(inner), ZUN_OK);
    EXPECT_EQ(table.GetParent(deep), outer);
    EXPECT_EQ(table.GetParent(sibling), outer);
    EXPECT_EQ(table.SlotOf(net.GetNode(n0)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(table.SlotOf(net.GetNode(n2)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(net.GetNode(n3)->GetSubmodel(), deep) << "nodes further down stay where they are";
    ZUN_intArray children;
    EXPECT_EQ(table.GetIncludedSubmodels(outer, children), 2);
    EXPECT_EQ(ToVector(children), (std::vector<int>{deep, sibling}));
    EXPECT_EQ(Included(net, outer, 3), (std::vector<int>{n0, n1, n2}));

    // The network's forwarders reach the same table.
    ZUN_intArray rootNodes;
    ExpectCodes({{"count", net.GetSubmodelCount(), 4}, {"find", net.FindSubmodel("Deep"), deep},
                 {"parent", net.GetSubmodelParent(deep), outer},
                 {"under its child", net.SetSubmodelParent(outer, deep), ZUN_OUT_OF_RANGE},
                 {"root", net.DeleteSubmodel(kRoot), ZUN_OUT_OF_RANGE}, {"delete", net.DeleteSubmodel(outer), ZUN_OK},
                 {"node up", net.GetNode(n1)->GetSubmodel(), kRoot}, {"moved up", net.GetSubmodelParent(deep), kRoot},
                 {"root nodes", net.GetIncludedNodes(kRoot, rootNodes), 3},
                 {"freed slot reused", net.CreateSubmodel(kRoot, nullptr), outer}});

    // Nodes refuse free and bad submodels.
    ZUN_node& node = *net.GetNode(n1);
    const int box = net.CreateSubmodel(kRoot, "Box");
    ExpectCodes({{"free slot", node.SetSubmodel(0x8000 + 9), ZUN_OUT_OF_RANGE},
                 {"negative", node.SetSubmodel(-1), ZUN_OUT_OF_RANGE}, {"kept", node.GetSubmodel(), kRoot},
                 {"by id", node.SetSubmodelById("Box"), ZUN_OK}, {"in box", node.GetSubmodel(), box},
                 {"delete box", net.DeleteSubmodel(box), ZUN_OK}, {"back at root", node.GetSubmodel(), kRoot},
                 {"deleted is free", node.SetSubmodel(box), ZUN_OUT_OF_RANGE}});
}

TEST(SubmodelTable, CopyIsDeepAndKeepsFreeSlotsFree) {
    ZUN_submodelTable table(nullptr);
    const int a = table.CreateSubmodel(kRoot, "A"), b = table.CreateSubmodel(a, "B"), c = table.CreateSubmodel(kRoot, "C");
    ASSERT_EQ(table.DeleteSubmodel(b), ZUN_OK);
    ZUN_submodel& record = *table.GetSubmodel(c);
    record.Header().SetComment("note");
    record.Window() = ZUN_screenRect{10, 20, 300, 400};
    record.SetBackgroundColor(0x00ff00);
    record.ScreenComments().push_back(ZUN_screenComment{"hello", 1, 2, 3, 4});
    table.NodeDefaults().color = 0x010203;

    ZUN_submodelTable copy(table, nullptr);
    const ZUN_submodel& copied = *copy.GetSubmodel(c);
    EXPECT_NE(&copied, &record);
    EXPECT_STREQ(copied.Header().GetComment(), "note");
    ASSERT_EQ(copied.ScreenComments().size(), 1u);
    EXPECT_EQ(copied.ScreenComments()[0].text, "hello");
    ExpectCodes({{"slots", copy.GetSlotCount(), table.GetSlotCount()}, {"count", copy.GetSubmodelCount(), 3},
                 {"free stays free", copy.IsValidHandle(b), 0}, {"parent of a", copy.GetParent(a), kRoot},
                 {"parent of c", copy.GetParent(c), kRoot}, {"window y", copied.Window().centerY, 20},
                 {"window height", copied.Window().height, 400}, {"background", copied.GetBackgroundColor(), 0x00ff00},
                 {"comment height", copied.ScreenComments()[0].height, 4},
                 {"node defaults", copy.NodeDefaults().color, 0x010203},
                 {"reuses the free slot", copy.CreateSubmodel(kRoot, nullptr), b}});
    record.Header().SetId("Renamed");  // changing the source leaves the copy alone
    EXPECT_EQ(IdOf(copy, c), "C");

    // A copied network carries its submodels and memberships along.
    ZUN_network net;
    const int s = net.CreateSubmodel(kRoot, "Box"), n = AddCpt(net, "N");
    ASSERT_EQ(net.GetNode(n)->SetSubmodel(s), ZUN_OK);
    ZUN_network netCopy(net);
    EXPECT_EQ(netCopy.FindSubmodel("Box"), s);
    EXPECT_EQ(Included(netCopy, s, 1), std::vector<int>{n});
    ASSERT_EQ(netCopy.DeleteSubmodel(s), ZUN_OK);
    EXPECT_EQ(netCopy.GetNode(n)->GetSubmodel(), kRoot);
    EXPECT_EQ(net.GetNode(n)->GetSubmodel(), s) << "deleting in the copy leaves the source";
}

TEST(SubmodelTable, LevelOrderOfAHandBuiltTree) {
    // Slots: 1 under 0, 2 under 1, 3 under 0, 4 under 2, 5 under 3, 6 under 1.
    ZUN_submodelTable table(nullptr);
    for (const auto& [parent, id] : {std::pair{0, "S1"}, {1, "S2"}, {0, "S3"}, {2, "S4"}, {3, "S5"}, {1, "S6"}})
        ASSERT_GE(table.CreateSubmodelSlot(parent, id), 0);
    ZUN_intArray order = ToIntArray({99});
    table.GetSubmodelsInOrder(order);
    // Level 0: 0; level 1: 1, 3; level 2: children of 1 (2, 6) then of 3 (5); level 3: 4.
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 1, 3, 2, 6, 5, 4}));
    ASSERT_EQ(table.SetSubmodel(1, 5), ZUN_OK);  // moving 1 under 5: the order follows the new depths
    table.GetSubmodelsInOrder(order);
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 3, 5, 1, 2, 6, 4}));
}

// A reference tree kept with plain maps, against which random edits of the
// table are compared.
namespace {

struct ReferenceTree {
    std::map<int, int> parent;  // slot -> parent slot (-8888 for the root)
    std::map<int, std::string> id{{0, "Sub0"}};
    int slotCount = 1;
    // How often each rule came up, so the random test can show it reached them.
    int grown = 0, reused = 0, skippedIds = 0, reparented = 0, refusedUnderDescendant = 0, moved = 0;

    ReferenceTree() { parent[0] = -8888; }
    bool Used(int slot) const { return parent.count(slot) != 0; }
    bool IdTaken(const std::string& text) const {
        for (const auto& entry : id)
            if (entry.second == text) return true;
        return false;
    }
    int Create(int parentSlot, const char* text) {
        if (!Used(parentSlot) || (text != nullptr && IdTaken(text))) return -2;
        int slot = 0;
        while (Used(slot)) ++slot;
        if (slot >= slotCount) slotCount += 8, ++grown;
        if (Used(slot + 1)) ++reused;
        std::string name = text != nullptr ? text : "";
        for (int k = slot; text == nullptr; ++k) {
            name = "Sub" + std::to_string(k);
            if (!IdTaken(name)) break;
        }
        if (text == nullptr && name != "Sub" + std::to_string(slot)) ++skippedIds;
        parent[slot] = parentSlot;
        id[slot] = name;
        return slot | 0x8000;
    }
    bool IsAncestor(int ancestor, int slot) const {
        while (slot != 0)
            if ((slot = parent.at(slot)) == ancestor) return true;
        return false;
    }
    int Delete(int slot) {
        if (slot == 0 || !Used(slot)) return -2;
        for (auto& entry : parent)
            if (entry.second == slot) entry.second = parent[slot], ++reparented;
        parent.erase(slot);
        id.erase(slot);
        return 0;
    }
    int Move(int slot, int newParent) {
        if (!Used(slot) || !Used(newParent) || slot == 0 || slot == newParent) return -2;
        if (IsAncestor(slot, newParent)) return ++refusedUnderDescendant, -2;
        parent[slot] = newParent;
        ++moved;
        return 0;
    }
    int Depth(int slot) const {
        int depth = 0;
        for (; slot != 0; ++depth) slot = parent.at(slot);
        return depth;
    }
};

}  // namespace

TEST(SubmodelTable, RandomEditsAgreeWithReferenceTree) {
    std::mt19937 rng(20240611u);
    ZUN_submodelTable table(nullptr);
    ReferenceTree ref;
    const char* ids[] = {nullptr, "Alpha", "Beta", "Gamma", "Sub3", "Sub7", nullptr, nullptr};
    const auto withBit = [](int slot) { return slot < 0 ? slot : slot | 0x8000; };
    // Level order: every used slot once, depths never decrease, a parent
    // before its children, and within one level the children of an earlier
    // parent first, one parent's children in slot order.
    const auto checkLevelOrder = [&] {
        ZUN_intArray order;
        table.GetSubmodelsInOrder(order);
        ASSERT_EQ(order.GetSize(), static_cast<int>(ref.parent.size()));
        std::map<int, int> position;
        for (int i = 0; i < order.GetSize(); ++i) position[order[i]] = i;
        ASSERT_EQ(position.size(), ref.parent.size());
        for (int i = 1; i < order.GetSize(); ++i) {
            const int prev = order[i - 1], cur = order[i];
            ASSERT_LE(ref.Depth(prev), ref.Depth(cur));
            ASSERT_LT(position[ref.parent[cur]], i);
            if (ref.Depth(prev) == ref.Depth(cur)) {
                const int pp = position[ref.parent[prev]], pc = position[ref.parent[cur]];
                ASSERT_LE(pp, pc);
                if (pp == pc) {
                    ASSERT_LT(prev, cur);
                }
            }
        }
    };
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        // Half creations, a fifth deletions, the rest moves; slots -1 .. slotCount + 1,
        // so free and out-of-range handles come up too.
        const int op = static_cast<int>(rng() % 10);
        const unsigned range = static_cast<unsigned>(ref.slotCount + 3);
        const int a = static_cast<int>(rng() % range) - 1;
        const int b = static_cast<int>(rng() % range) - 1;
        if (op < 5) {
            const char* text = ids[rng() % 8];
            const int h = a < 0 ? a : (rng() % 2 ? a | 0x8000 : a);
            ASSERT_EQ(table.CreateSubmodel(h, text), ref.Create(a, text));
        } else if (op < 7) {
            ASSERT_EQ(table.DeleteSubmodel(withBit(a)), ref.Delete(a));
        } else {
            ASSERT_EQ(table.SetSubmodel(withBit(a), withBit(b)), ref.Move(a, b));
        }
        ASSERT_EQ(table.GetSubmodelCount(), static_cast<int>(ref.parent.size()));
        ASSERT_EQ(table.GetSlotCount(), ref.slotCount);
        std::vector<int> walked, expected;
        for (int h = table.GetFirstSubmodel(); h >= 0; h = table.GetNextSubmodel(h)) walked.push_back(h & ~0x8000);
        for (const auto& entry : ref.parent) expected.push_back(entry.first);
        ASSERT_EQ(walked, expected);
        for (const auto& [slot, up] : ref.parent) {
            ASSERT_EQ(table.GetParent(slot | 0x8000), withBit(up));
            ASSERT_EQ(IdOf(table, slot), ref.id[slot]);
        }
        for (int slot = 0; slot < ref.slotCount; ++slot)
            if (!ref.Used(slot)) {
                ASSERT_EQ(table.GetSubmodel(slot | 0x8000), nullptr);
                ASSERT_EQ(table.GetParent(slot | 0x8000), ZUN_OUT_OF_RANGE);
            }
        checkLevelOrder();
    }
    // The walk met the rules that matter: growth past the first block of
    // slots, reuse of a freed slot below a used one, generated ids skipping
    // taken ones, children moved up by a deletion, moves refused because the
    // new parent lies below, and moves done.
    EXPECT_GT(ref.grown, 1);
    EXPECT_GT(ref.reused, 10);
    EXPECT_GT(ref.skippedIds, 1);
    EXPECT_GT(ref.reparented, 10);
    EXPECT_GT(ref.refusedUnderDescendant, 3);
    EXPECT_GT(ref.moved, 10);

}
