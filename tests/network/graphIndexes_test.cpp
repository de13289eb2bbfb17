// The cycle check and the node-id lookup through their incremental indexes,
// against a plain reachability search and a plain id table over random edit
// sequences: arcs added in every order, arcs and nodes removed, nodes renamed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Whether `to` is reachable from `from` along the arcs (from == to counts).
bool Reaches(const std::vector<std::set<int>>& children, int from, int to) {
    std::vector<int> pending{from};
    std::set<int> seen{from};
    while (!pending.empty()) {
        const int h = pending.back();
        pending.pop_back();
        if (h == to) return true;
        for (int c : children[static_cast<size_t>(h)])
            if (seen.insert(c).second) pending.push_back(c);
    }
    return false;
}

}  // namespace

TEST(GraphIndexes, CycleChecksAndIdLookupsFollowRandomEdits) {
    std::mt19937 random(4242);
    ZUN_network net;
    const int slots = 60;
    std::vector<std::set<int>> children(slots);
    std::map<std::string, int> ids;  // id -> handle
    std::vector<std::string> idOf(slots);
    const auto live = [&](int h) { return !idOf[static_cast<size_t>(h)].empty(); };
    const auto add = [&](int k) {
        const std::string id = "v" + std::to_string(k);
        const int h = net.AddNode(ZUN_CPT, id.c_str());
        ASSERT_GE(h, 0);
        ASSERT_LT(h, slots);
        idOf[static_cast<size_t>(h)] = id;
        ids[id] = h;
    };
    int nextId = 0;
    for (int i = 0; i < 40; ++i) add(nextId++);

    int cycles = 0, added = 0;
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
        const int kind = static_cast<int>(random() % 20);
        const int a = static_cast<int>(random() % slots), b = static_cast<int>(random() % slots);
        if (kind < 14) {
            if (!live(a) || !live(b) || a == b) continue;
            if (children[static_cast<size_t>(a)].count(b) || children[static_cast<size_t>(b)].count(a)) continue;
            const bool cycle = Reaches(children, b, a);
            ASSERT_EQ(cycle ? ZUN_CYCLE : ZUN_OK, net.AddArc(a, b)) << "step " << step << ": " << a << " -> " << b;
            if (!cycle) children[static_cast<size_t>(a)].insert(b);
            cycles += cycle;
            added += !cycle;
        } else if (kind < 17) {
            if (!live(a) || children[static_cast<size_t>(a)].empty()) continue;
            const int child = *children[static_cast<size_t>(a)].begin();
            ASSERT_EQ(ZUN_OK, net.RemoveArc(a, child));
            children[static_cast<size_t>(a)].erase(child);
        } else if (kind == 17) {
            if (!live(a)) {
                add(nextId++);
                continue;
            }
            ASSERT_EQ(ZUN_OK, net.DeleteNode(a));
            ids.erase(idOf[static_cast<size_t>(a)]);
            idOf[static_cast<size_t>(a)].clear();
            children[static_cast<size_t>(a)].clear();
            for (auto& list : children) list.erase(a);
        } else {
            if (!live(a)) continue;
            // A rename, sometimes to an id another node holds (refused).
            const std::string id = b % 3 == 0 && live(b) ? idOf[static_cast<size_t>(b)] : "r" + std::to_string(nextId++);
            const int status = net.GetNode(a)->Header().SetId(id.c_str());
            if (ids.count(id) && ids[id] != a) {
                ASSERT_NE(ZUN_OK, status) << id;
                continue;
            }
            ASSERT_EQ(ZUN_OK, status) << id;
            ids.erase(idOf[static_cast<size_t>(a)]);
            idOf[static_cast<size_t>(a)] = id;
            ids[id] = a;
        }
        // Every id is found at its node; ids no node holds are not found.
        if (step % 50 == 0) {
            for (const auto& [id, h] : ids) ASSERT_EQ(h, net.FindNode(id.c_str())) << id;
            EXPECT_LT(net.FindNode(("v" + std::to_string(nextId)).c_str()), 0);
            EXPECT_LT(net.FindNode("r-none"), 0);
        }
    }
    // The sequence met both outcomes often.
    EXPECT_GT(cycles, 100);
    EXPECT_GT(added, 500);
    EXPECT_TRUE(net.IsAcyclic());
}
