// The cycle check through its incremental order of the nodes, against a plain
// reachability search over random edit sequences: arcs added in every order,
// arcs and nodes removed.
#include <gtest/gtest.h>

#include <random>
#include <set>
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

// Node ids and their lookup are compared with the model in the editing sequences.
TEST(GraphIndexes, CycleChecksFollowRandomEdits) {
    std::mt19937 random(4242);
    ZUN_network net;
    const int slots = 60;
    std::vector<std::set<int>> children(slots);
    std::vector<bool> live(slots);
    const auto add = [&] {
        const int h = net.AddNode(ZUN_CPT, nullptr);
        ASSERT_GE(h, 0);
        ASSERT_LT(h, slots);
        live[static_cast<size_t>(h)] = true;
    };
    for (int i = 0; i < 40; ++i) add();

    int cycles = 0, added = 0;
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
        const int kind = static_cast<int>(random() % 18);
        const int a = static_cast<int>(random() % slots), b = static_cast<int>(random() % slots);
        if (kind < 14) {
            if (!live[a] || !live[b] || a == b) continue;
            if (children[static_cast<size_t>(a)].count(b) || children[static_cast<size_t>(b)].count(a)) continue;
            const bool cycle = Reaches(children, b, a);
            ASSERT_EQ(cycle ? ZUN_CYCLE : ZUN_OK, net.AddArc(a, b)) << "step " << step << ": " << a << " -> " << b;
            if (!cycle) children[static_cast<size_t>(a)].insert(b);
            cycles += cycle;
            added += !cycle;
        } else if (kind < 17) {
            if (!live[a] || children[static_cast<size_t>(a)].empty()) continue;
            const int child = *children[static_cast<size_t>(a)].begin();
            ASSERT_EQ(ZUN_OK, net.RemoveArc(a, child));
            children[static_cast<size_t>(a)].erase(child);
        } else if (kind == 17) {
            if (!live[a]) {
                add();
                continue;
            }
            ASSERT_EQ(ZUN_OK, net.DeleteNode(a));
            live[static_cast<size_t>(a)] = false;
            children[static_cast<size_t>(a)].clear();
            for (auto& list : children) list.erase(a);
        }
    }
    // The sequence met both outcomes often.
    EXPECT_GT(cycles, 100);
    EXPECT_GT(added, 500);
    EXPECT_TRUE(net.IsAcyclic());
}
