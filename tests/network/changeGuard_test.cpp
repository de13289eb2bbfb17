// Change batches and automatic updating, the in-update flag and the update
// listener, and the relevance flag guard.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Counts updates and records what the network looked like while each ran.
class RecordingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network& network, int) override {
        ++calls;
        updatingDuringCall.push_back(network.IsUpdating());
        if (action) action(network);
    }
    int calls = 0;
    std::vector<bool> updatingDuringCall;
    std::function<void(ZUN_network&)> action;
};

struct Fixture {
    Fixture() {
        for (const char* id : {"A", "B", "C", "D"}) net.AddNode(ZUN_CPT, id);
        net.SetUpdateListener(&listener);
    }
    void AutoUpdateOn() { net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE); }
    ZUN_network net;
    RecordingListener listener;
};

}  // namespace

TEST(ChangeGuard, GuardsCountOnlyWhileAutomaticUpdatingIsOn) {
    Fixture f;
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), -1);
        EXPECT_EQ(f.net.GetBatchDepth(), 0);
        ASSERT_EQ(f.net.AddArc(0, 1), 0);
        ASSERT_EQ(f.net.SetTarget(2, true), 0);
        ASSERT_EQ(f.net.RemoveArc(0, 1), 0);
        EXPECT_EQ(f.net.GetBatchDepth(), 0);
    }
    f.net.ClearAllTargets();
    f.net.ClearAllEvidence();
    EXPECT_EQ(f.listener.calls, 0);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);

    // Switched on inside a batch: only the guards taken afterwards count.
    {
        ZUN_changeGuard before(f.net, true);
        EXPECT_EQ(before.GetTicket(), -1);
        f.AutoUpdateOn();
        {
            ZUN_changeGuard later(f.net, true);
            EXPECT_EQ(later.GetTicket(), 0);
            EXPECT_EQ(f.net.GetBatchDepth(), 1);
        }
        // The later guard was outermost among the counted ones.
        EXPECT_EQ(f.listener.calls, 1);
    }
    EXPECT_EQ(f.listener.calls, 1);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
}

TEST(ChangeGuard, OneUpdatePerOutermostBatch) {
    Fixture f;
    f.AutoUpdateOn();
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), 0);
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        {
            ZUN_changeGuard inner(f.net, true);
            EXPECT_EQ(inner.GetTicket(), 1);
            EXPECT_EQ(f.net.GetBatchDepth(), 2);
        }
        ASSERT_EQ(f.net.AddArc(0, 1), 0);
        ASSERT_EQ(f.net.AddArc(1, 2), 0);
        ASSERT_EQ(f.net.AddArc(2, 3), 0);
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        EXPECT_EQ(f.listener.calls, 0);
    }
    EXPECT_EQ(f.listener.calls, 1);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);

    // Each operation on its own is its own outermost batch.
    ASSERT_EQ(f.net.RemoveArc(2, 3), 0);
    EXPECT_EQ(f.listener.calls, 2);
    ASSERT_EQ(f.net.SetTarget(3, true), 0);
    EXPECT_EQ(f.listener.calls, 3);
    EXPECT_EQ(f.net.SetTarget(3, true), -4);  // refused before the guard
    EXPECT_EQ(f.listener.calls, 3);
    f.net.ClearAllTargets();
    EXPECT_EQ(f.listener.calls, 4);
    // A failed arc check takes no guard.
    EXPECT_EQ(f.net.AddArc(1, 0), -2);
    EXPECT_EQ(f.net.AddArc(2, 0), -11);
    EXPECT_EQ(f.listener.calls, 4);
    // AddNode takes no guard.
    f.net.AddNode(ZUN_CPT, "E");
    EXPECT_EQ(f.listener.calls, 4);
    // DeleteNode is one batch, however many arcs it removes (1->2, 1->3, 0->1).
    ASSERT_EQ(f.net.AddArc(1, 3), 0);
    EXPECT_EQ(f.listener.calls, 5);
    ASSERT_EQ(f.net.DeleteNode(1), 0);
    EXPECT_EQ(f.listener.calls, 6);
    EXPECT_EQ(f.net.DeleteNode(1), -2);  // refused before the guard
    EXPECT_EQ(f.listener.calls, 6);
    EXPECT_EQ(f.net.RemoveAllNodes(), 0);
    EXPECT_EQ(f.listener.calls, 7);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
    for (bool updating : f.listener.updatingDuringCall) EXPECT_TRUE(updating);
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, NotifyFalseAtTheTopSuppressesTheBatch) {
    Fixture f;
    f.AutoUpdateOn();
    {
        ZUN_changeGuard outer(f.net, false);
        ASSERT_EQ(f.net.AddArc(0, 1), 0);
        ASSERT_EQ(f.net.AddArc(1, 2), 0);
    }
    EXPECT_EQ(f.listener.calls, 0);
    {
        ZUN_changeGuard outer(f.net, false);
        outer.SetNotify(true);
        ASSERT_EQ(f.net.AddArc(2, 3), 0);
    }
    EXPECT_EQ(f.listener.calls, 1);
    // An inner guard's notify does not matter.
    {
        ZUN_changeGuard outer(f.net, true);
        ZUN_changeGuard inner(f.net, false);
    }
    EXPECT_EQ(f.listener.calls, 2);
}

TEST(ChangeGuard, GuardsDuringAnUpdateTakeNoTicket) {
    Fixture f;
    f.AutoUpdateOn();
    std::vector<int> ticketsSeen;
    f.listener.action = [&](ZUN_network& net) {
        ZUN_changeGuard guard(net, true);
        ticketsSeen.push_back(guard.GetTicket());
        // Edits made by the update itself start no nested update.
        if (net.GetNode(2)->GetParents().GetSize() == 0) {
            EXPECT_EQ(net.AddArc(3, 2), 0);
        }
        EXPECT_EQ(net.GetBatchDepth(), 0);
    };
    ASSERT_EQ(f.net.AddArc(0, 1), 0);
    EXPECT_EQ(f.listener.calls, 1);
    EXPECT_EQ(ticketsSeen, std::vector<int>{-1});
    EXPECT_EQ(f.net.GetNode(2)->GetParents()[0], 3);
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, ExceptionFromTheUpdateLeavesTheRelease) {
    Fixture f;
    f.AutoUpdateOn();
    f.listener.action = [](ZUN_network&) { throw std::runtime_error("listener failed"); };
    bool caught = false;
    try {
        ZUN_changeGuard outer(f.net, true);
        ASSERT_EQ(f.net.GetBatchDepth(), 1);
    } catch (const std::runtime_error& error) {
        caught = true;
        EXPECT_STREQ(error.what(), "listener failed");
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(f.listener.calls, 1);
    EXPECT_FALSE(f.net.IsUpdating());  // the flag is reset on the way out
    EXPECT_EQ(f.net.GetBatchDepth(), 0);

    // The exception also leaves an editing operation that holds the guard,
    // after the edit itself is complete.
    EXPECT_THROW(f.net.AddArc(0, 1), std::runtime_error);
    EXPECT_EQ(f.net.GetNode(1)->GetParents()[0], 0);
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_EQ(f.net.GetBatchDepth(), 0);

    // And the network goes on working.
    f.listener.action = nullptr;
    ASSERT_EQ(f.net.AddArc(1, 2), 0);
    EXPECT_EQ(f.listener.calls, 3);
}

TEST(FlagGuard, RestoresTheRelevanceBitExactly) {
    ZUN_network net;
    ASSERT_TRUE(net.IsRelevanceEnabled());
    {
        ZUN_flagGuard guard(net);
        EXPECT_FALSE(net.IsRelevanceEnabled());
        EXPECT_EQ(net.GetOptions(), 2);  // other bits untouched
    }
    EXPECT_EQ(net.GetOptions(), 3);

    net.SetOptions(8 | 2);
    {
        ZUN_flagGuard guard(net);
        net.EnableRelevance(true);  // set inside: left alone, since it was clear
    }
    EXPECT_TRUE(net.IsRelevanceEnabled());
    net.SetOptions(8 | 2);
    {
        ZUN_flagGuard guard(net);
    }
    EXPECT_EQ(net.GetOptions(), 8 | 2);

    net.SetOptions(3);
    try {
        ZUN_flagGuard guard(net);
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(net.GetOptions(), 3);
}
