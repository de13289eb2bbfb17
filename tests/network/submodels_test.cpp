// The submodel tree: handles, generated ids, slot reuse and growth, deletion
// and moving rules, node membership, level order, copying, and a random edit
// sequence checked against a separately written reference tree.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"
#include "support/array_conversions.h"

using velom_test::ToVector;

namespace {

constexpr int kRoot = 0x8000;

std::string IdOf(const ZUN_submodelTable& table, int handle) {
    const ZUN_submodel* record = table.GetSubmodel(handle);
    return record != nullptr && record->Header().GetId() != nullptr ? record->Header().GetId() : "<none>";
}

// The screen attribute fields in declaration order.
std::vector<int> Fields(const ZUN_visualAttributes& a) {
    return {a.centerX, a.centerY, a.width, a.height, a.color, a.selectionColor, a.font, a.fontColor,
            a.borderThickness, a.borderColor, a.barChartShown, a.barChartWidth, a.barChartHeight};
}

}  // namespace

TEST(SubmodelTable, NewNetworkHasOnlyTheRootNamedLikeTheNetwork) {
    ZUN_network net;
    const ZUN_submodelTable& table = net.Submodels();
    EXPECT_EQ(table.GetSubmodelCount(), 1);
    EXPECT_EQ(table.GetSlotCount(), 1);
    EXPECT_EQ(table.GetFirstSubmodel(), kRoot);
    EXPECT_EQ(table.GetNextSubmodel(kRoot), -2);
    EXPECT_EQ(table.GetParent(kRoot), -8888);
    EXPECT_EQ(IdOf(table, kRoot), "Unnamed");
    EXPECT_STREQ(table.GetSubmodel(kRoot)->Header().GetName(), "Unnamed");
    // The root's header is the network's header.
    EXPECT_EQ(&net.Header(), &table.GetSubmodel(kRoot)->Header());
    EXPECT_EQ(table.GetSubmodel(kRoot)->GetBackgroundColor(), 0xffffff);

    const int a = net.AddNode(ZUN_CPT, "A");
    ASSERT_GE(a, 0);
    EXPECT_EQ(net.GetNode(a)->GetSubmodel(), kRoot);
}

TEST(SubmodelTable, FreshTableDefaults) {
    ZUN_submodelTable table(nullptr);
    EXPECT_EQ(IdOf(table, kRoot), "Sub0");
    const int u = static_cast<int>(0x80000001u);
    EXPECT_EQ(Fields(table.GetSubmodel(kRoot)->ScreenAttributes()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 3, 0xbb0000, 0, u, u}));
    EXPECT_EQ(Fields(table.NodeDefaults()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 0, u, u}));

    // A new submodel is drawn with the submodel defaults (a copy of the root's).
    const int s = table.CreateSubmodel(kRoot, "Group");
    ASSERT_GE(s, 0);
    const ZUN_submodel* created = table.GetSubmodel(s);
    EXPECT_EQ(created->ScreenAttributes().borderThickness, 3);
    EXPECT_EQ(created->ScreenAttributes().color, 0xf7f6e5);
    EXPECT_STREQ(created->Header().GetName(), "Group");
    EXPECT_TRUE(created->ScreenComments().empty());

    // Changed submodel defaults reach only submodels made afterwards.
    table.SubmodelDefaults().color = 0x123456;
    const int t = table.CreateSubmodel(kRoot, nullptr);
    EXPECT_EQ(table.GetSubmodel(t)->ScreenAttributes().color, 0x123456);
    EXPECT_EQ(created->ScreenAttributes().color, 0xf7f6e5);
}

TEST(SubmodelTable, HandleBitIsClearedOnInputAndSetOnOutput) {
    ZUN_submodelTable table(nullptr);
    const int s = table.CreateSubmodel(0, "Child");  // the root given as a bare slot
    EXPECT_EQ(s, 0x8001);
    EXPECT_EQ(table.GetSubmodel(1), table.GetSubmodel(0x8001));
    EXPECT_EQ(table.GetParent(1), kRoot);
    EXPECT_EQ(table.GetParentSlot(s), 0);
    EXPECT_EQ(table.FindSubmodelSlot("Child"), 1);
    EXPECT_EQ(table.FindSubmodel("Child"), 0x8001);
    EXPECT_EQ(table.GetFirstSubmodelSlot(), 0);
    EXPECT_EQ(table.GetNextSubmodelSlot(0), 1);
    EXPECT_EQ(table.GetNextSubmodel(kRoot), 0x8001);
    EXPECT_EQ(table.CreateSubmodelSlot(1, "Grandchild"), 2);
    EXPECT_EQ(table.GetParentSlot(2), 1);
    EXPECT_EQ(table.GetParentSlot(0), -8888);
}

TEST(SubmodelTable, BadInputGivesMinusTwoAndChangesNothing) {
    ZUN_submodelTable table(nullptr);
    const int a = table.CreateSubmodel(kRoot, "A");
    ASSERT_EQ(a, 0x8001);

    // Bad, free and out-of-range parents and duplicate ids when creating, and
    // such handles when deleting or moving, also come up in the random edits.
    EXPECT_EQ(table.CreateSubmodel(kRoot, "Sub0"), -2);  // the root's id
    EXPECT_EQ(table.GetSubmodelCount(), 2);
    EXPECT_EQ(table.GetSlotCount(), 9);

    // Queries.
    EXPECT_EQ(table.FindSubmodel(nullptr), -2);
    EXPECT_EQ(table.FindSubmodel("a"), -2) << "ids compare case-sensitively";
    EXPECT_FALSE(table.IdExists(nullptr));
    EXPECT_EQ(table.GetSubmodel(-2), nullptr);
    EXPECT_EQ(table.GetSubmodel(0x8000 + 100), nullptr);
    EXPECT_EQ(table.GetParent(-5), -2);
    EXPECT_EQ(table.GetNextSubmodel(0x8002), -2);  // free slot
    EXPECT_EQ(table.GetNextSubmodel(a), -2);       // the end
    ZUN_intArray out;
    out.Add(77);
    EXPECT_EQ(table.GetIncludedSubmodels(0x8005, out), -2);
    EXPECT_EQ(table.GetIncludedNodes(-1, out), -2);
    EXPECT_EQ(ToVector(out), std::vector<int>{77});

    EXPECT_EQ(table.DeleteSubmodel(0), -2);  // the root as a bare slot
    EXPECT_EQ(table.GetSubmodelCount(), 2);
}

TEST(SubmodelTable, DeletingMovesChildSubmodelsAndNodesToTheParent) {
    ZUN_network net;
    ZUN_submodelTable& table = net.Submodels();
    const int outer = table.CreateSubmodel(kRoot, "Outer");
    const int inner = table.CreateSubmodel(outer, "Inner");
    const int deep = table.CreateSubmodel(inner, "Deep");
    const int sibling = table.CreateSubmodel(inner, "Sibling");

    const int n0 = net.AddNode(ZUN_CPT, "N0");
    const int n1 = net.AddNode(ZUN_CPT, "N1");
    const int n2 = net.AddNode(ZUN_CPT, "N2");
    const int n3 = net.AddNode(ZUN_CPT, "N3");
    ASSERT_GE(n3, 0);
    EXPECT_EQ(net.GetNode(n0)->SetSubmodel(inner), 0);
    EXPECT_EQ(net.GetNode(n1)->SetSubmodel(outer), 0);
    // A node placed by bare slot index belongs to the same submodel.
    EXPECT_EQ(net.GetNode(n2)->SetSubmodel(inner & ~0x8000), 0);
    EXPECT_EQ(net.GetNode(n3)->SetSubmodel(deep), 0);

    ZUN_intArray nodes;
    EXPECT_EQ(table.GetIncludedNodes(inner, nodes), 2);
    EXPECT_EQ(ToVector(nodes), (std::vector<int>{n0, n2}));

    ASSERT_EQ(table.DeleteSubmodel(inner), 0);
    EXPECT_EQ(table.GetParent(deep), outer);
    EXPECT_EQ(table.GetParent(sibling), outer);
    EXPECT_EQ(table.SlotOf(net.GetNode(n0)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(table.SlotOf(net.GetNode(n2)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(net.GetNode(n3)->GetSubmodel(), deep) << "nodes further down stay where they are";

    ZUN_intArray children;
    EXPECT_EQ(table.GetIncludedSubmodels(outer, children), 2);
    EXPECT_EQ(ToVector(children), (std::vector<int>{deep, sibling}));
    nodes.Flush();
    EXPECT_EQ(table.GetIncludedNodes(outer, nodes), 3);
    EXPECT_EQ(ToVector(nodes), (std::vector<int>{n0, n1, n2}));

    // The network's forwarders reach the same table.
    EXPECT_EQ(net.GetSubmodelCount(), 4);
    EXPECT_EQ(net.FindSubmodel("Deep"), deep);
    EXPECT_EQ(net.GetSubmodelParent(deep), outer);
    EXPECT_EQ(net.SetSubmodelParent(outer, deep), -2);
    EXPECT_EQ(net.DeleteSubmodel(kRoot), -2);
    EXPECT_EQ(net.DeleteSubmodel(outer), 0);
    EXPECT_EQ(net.GetNode(n1)->GetSubmodel(), kRoot);
    EXPECT_EQ(net.GetSubmodelParent(deep), kRoot);
    ZUN_intArray rootNodes;
    EXPECT_EQ(net.GetIncludedNodes(kRoot, rootNodes), 3);
    EXPECT_EQ(net.CreateSubmodel(kRoot, nullptr), outer) << "the freed slot is reused";
}

TEST(SubmodelTable, NodesRefuseBadSubmodels) {
    ZUN_network net;
    const int n = net.AddNode(ZUN_CPT, "N");
    ASSERT_GE(n, 0);
    ZUN_node& node = *net.GetNode(n);
    EXPECT_EQ(node.SetSubmodel(0x8001), -2);
    EXPECT_EQ(node.SetSubmodel(-1), -2);
    EXPECT_EQ(node.GetSubmodel(), kRoot);
    const int s = net.CreateSubmodel(kRoot, "Box");
    EXPECT_EQ(node.SetSubmodelById("Box"), 0);
    EXPECT_EQ(node.GetSubmodel(), s);
    EXPECT_EQ(net.DeleteSubmodel(s), 0);
    EXPECT_EQ(node.GetSubmodel(), kRoot);
    EXPECT_EQ(node.SetSubmodel(s), -2) << "a deleted submodel is a free slot";
}

TEST(SubmodelTable, CopyIsDeepAndKeepsFreeSlotsFree) {
    ZUN_submodelTable table(nullptr);
    const int a = table.CreateSubmodel(kRoot, "A");
    const int b = table.CreateSubmodel(a, "B");
    const int c = table.CreateSubmodel(kRoot, "C");
    ASSERT_EQ(table.DeleteSubmodel(b), 0);
    ZUN_submodel& record = *table.GetSubmodel(c);
    record.Header().SetComment("note");
    record.Window() = ZUN_screenRect{10, 20, 300, 400};
    record.SetBackgroundColor(0x00ff00);
    record.ScreenComments().push_back(ZUN_screenComment{"hello", 1, 2, 3, 4});
    table.NodeDefaults().color = 0x010203;

    ZUN_submodelTable copy(table, nullptr);
    EXPECT_EQ(copy.GetSlotCount(), table.GetSlotCount());
    EXPECT_EQ(copy.GetSubmodelCount(), 3);
    EXPECT_FALSE(copy.IsValidHandle(b));
    EXPECT_EQ(copy.GetParent(a), kRoot);
    EXPECT_EQ(copy.GetParent(c), kRoot);
    const ZUN_submodel& copied = *copy.GetSubmodel(c);
    EXPECT_NE(&copied, &record);
    EXPECT_STREQ(copied.Header().GetComment(), "note");
    EXPECT_EQ(copied.Window().centerY, 20);
    EXPECT_EQ(copied.Window().height, 400);
    EXPECT_EQ(copied.GetBackgroundColor(), 0x00ff00);
    ASSERT_EQ(copied.ScreenComments().size(), 1u);
    EXPECT_EQ(copied.ScreenComments()[0].text, "hello");
    EXPECT_EQ(copied.ScreenComments()[0].height, 4);
    EXPECT_EQ(copy.NodeDefaults().color, 0x010203);
    // A new submodel of the copy reuses the free slot, as the source would.
    EXPECT_EQ(copy.CreateSubmodel(kRoot, nullptr), b);

    // Changing the source leaves the copy alone.
    record.Header().SetId("Renamed");
    EXPECT_EQ(IdOf(copy, c), "C");

    // A copied network carries its submodels and memberships along.
    ZUN_network net;
    const int s = net.CreateSubmodel(kRoot, "Box");
    const int n = net.AddNode(ZUN_CPT, "N");
    ASSERT_EQ(net.GetNode(n)->SetSubmodel(s), 0);
    ZUN_network netCopy(net);
    EXPECT_EQ(netCopy.FindSubmodel("Box"), s);
    ZUN_intArray inBox;
    EXPECT_EQ(netCopy.GetIncludedNodes(s, inBox), 1);
    ASSERT_EQ(netCopy.DeleteSubmodel(s), 0);
    EXPECT_EQ(netCopy.GetNode(n)->GetSubmodel(), kRoot);
    EXPECT_EQ(net.GetNode(n)->GetSubmodel(), s) << "deleting in the copy leaves the source";
}

TEST(SubmodelTable, LevelOrderOfAHandBuiltTree) {
    ZUN_submodelTable table(nullptr);
    // Slots: 1 under 0, 2 under 1, 3 under 0, 4 under 2, 5 under 3, 6 under 1.
    ASSERT_EQ(table.CreateSubmodelSlot(0, "S1"), 1);
    ASSERT_EQ(table.CreateSubmodelSlot(1, "S2"), 2);
    ASSERT_EQ(table.CreateSubmodelSlot(0, "S3"), 3);
    ASSERT_EQ(table.CreateSubmodelSlot(2, "S4"), 4);
    ASSERT_EQ(table.CreateSubmodelSlot(3, "S5"), 5);
    ASSERT_EQ(table.CreateSubmodelSlot(1, "S6"), 6);
    ZUN_intArray order;
    order.Add(99);
    table.GetSubmodelsInOrder(order);
    // Level 0: 0; level 1: 1, 3; level 2: children of 1 (2, 6) then of 3 (5); level 3: 4.
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 1, 3, 2, 6, 5, 4}));

    // Moving 1 under 5 makes the order follow the new depths.
    ASSERT_EQ(table.SetSubmodel(1, 5), 0);
    table.GetSubmodelsInOrder(order);
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 3, 5, 1, 2, 6, 4}));
}

// A reference tree kept with plain maps, against which random edits of the
// table are compared.
namespace {

struct ReferenceTree {
    std::map<int, int> parent;  // slot -> parent slot (-8888 for the root)
    std::map<int, std::string> id;
    int slotCount = 1;
    // How often each rule came up, so the random test can show it reached them.
    int grown = 0, reused = 0, skippedIds = 0, reparented = 0, refusedUnderDescendant = 0, moved = 0;

    ReferenceTree() {
        parent[0] = -8888;
        id[0] = "Sub0";
    }
    bool Used(int slot) const { return parent.count(slot) != 0; }
    bool IdTaken(const std::string& text) const {
        for (const auto& entry : id)
            if (entry.second == text) return true;
        return false;
    }
    int Create(int parentSlot, const char* text) {
        if (!Used(parentSlot)) return -2;
        if (text != nullptr && IdTaken(text)) return -2;
        int slot = 0;
        while (Used(slot)) ++slot;
        if (slot >= slotCount) {
            slotCount += 8;
            ++grown;
        }
        if (Used(slot + 1)) ++reused;
        std::string name;
        if (text != nullptr) {
            name = text;
        } else {
            for (int k = slot;; ++k) {
                name = "Sub" + std::to_string(k);
                if (!IdTaken(name)) break;
            }
            if (name != "Sub" + std::to_string(slot)) ++skippedIds;
        }
        parent[slot] = parentSlot;
        id[slot] = name;
        return slot | 0x8000;
    }
    bool IsAncestor(int ancestor, int slot) const {
        while (slot != 0) {
            slot = parent.at(slot);
            if (slot == ancestor) return true;
        }
        return false;
    }
    int Delete(int slot) {
        if (slot == 0 || !Used(slot)) return -2;
        const int up = parent[slot];
        for (auto& entry : parent)
            if (entry.second == slot) {
                entry.second = up;
                ++reparented;
            }
        parent.erase(slot);
        id.erase(slot);
        return 0;
    }
    int Move(int slot, int newParent) {
        if (!Used(slot) || !Used(newParent) || slot == 0 || slot == newParent) return -2;
        if (IsAncestor(slot, newParent)) {
            ++refusedUnderDescendant;
            return -2;
        }
        parent[slot] = newParent;
        ++moved;
        return 0;
    }
    int Depth(int slot) const {
        int depth = 0;
        while (slot != 0) {
            slot = parent.at(slot);
            ++depth;
        }
        return depth;
    }
};

}  // namespace

TEST(SubmodelTable, RandomEditsAgreeWithReferenceTree) {
    std::mt19937 rng(20240611u);
    ZUN_submodelTable table(nullptr);
    ReferenceTree ref;
    const char* ids[] = {nullptr, "Alpha", "Beta", "Gamma", "Sub3", "Sub7", nullptr, nullptr};

    for (int step = 0; step < 1500; ++step) {
        // Half creations, a fifth deletions, the rest moves; slots -1 .. slotCount + 1,
        // so free and out-of-range handles come up too.
        const int op = static_cast<int>(rng() % 10);
        const unsigned range = static_cast<unsigned>(ref.slotCount + 3);
        const int a = static_cast<int>(rng() % range) - 1;
        const int b = static_cast<int>(rng() % range) - 1;
        if (op < 5) {
            const char* text = ids[rng() % 8];
            const int h = a < 0 ? a : (rng() % 2 ? a | 0x8000 : a);
            ASSERT_EQ(table.CreateSubmodel(h, text), ref.Create(a, text)) << "step " << step;
        } else if (op < 7) {
            ASSERT_EQ(table.DeleteSubmodel(a < 0 ? a : a | 0x8000), ref.Delete(a)) << "step " << step;
        } else {
            ASSERT_EQ(table.SetSubmodel(a < 0 ? a : a | 0x8000, b < 0 ? b : b | 0x8000), ref.Move(a, b))
                << "step " << step;
        }

        ASSERT_EQ(table.GetSubmodelCount(), static_cast<int>(ref.parent.size()));
        ASSERT_EQ(table.GetSlotCount(), ref.slotCount);
        std::vector<int> walked;
        for (int h = table.GetFirstSubmodel(); h >= 0; h = table.GetNextSubmodel(h)) walked.push_back(h & ~0x8000);
        std::vector<int> expected;
        for (const auto& entry : ref.parent) expected.push_back(entry.first);
        ASSERT_EQ(walked, expected);
        for (const auto& entry : ref.parent) {
            const int want = entry.second < 0 ? entry.second : entry.second | 0x8000;
            ASSERT_EQ(table.GetParent(entry.first | 0x8000), want);
            ASSERT_EQ(IdOf(table, entry.first), ref.id[entry.first]);
        }
        for (int slot = 0; slot < ref.slotCount; ++slot)
            if (!ref.Used(slot)) {
                ASSERT_EQ(table.GetSubmodel(slot | 0x8000), nullptr);
                ASSERT_EQ(table.GetParent(slot | 0x8000), -2);
            }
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

    // Level order: every used slot once, depths never decrease, a parent
    // before its children, and within one level the children of an earlier
    // parent first, one parent's children in slot order.
    ZUN_intArray order;
    table.GetSubmodelsInOrder(order);
    ASSERT_EQ(order.GetSize(), static_cast<int>(ref.parent.size()));
    std::map<int, int> position;
    for (int i = 0; i < order.GetSize(); ++i) position[order[i]] = i;
    ASSERT_EQ(position.size(), ref.parent.size());
    for (int i = 1; i < order.GetSize(); ++i) {
        const int prev = order[i - 1];
        const int cur = order[i];
        ASSERT_LE(ref.Depth(prev), ref.Depth(cur));
        ASSERT_LT(position[ref.parent[cur]], i);
        if (ref.Depth(prev) == ref.Depth(cur)) {
            const int pp = position[ref.parent[prev]];
            const int pc = position[ref.parent[cur]];
            ASSERT_LE(pp, pc);
            if (pp == pc) {
                ASSERT_LT(prev, cur);
            }
        }
    }
}
