// Change batches and automatic updating, the in-update flag and the update
// listener, and the relevance flag guard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "network/changeGuard.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

struct Fixture {
    explicit Fixture(bool autoUpdate) {
        for (const char* id : {"A", "B", "C", "D"}) AddCpt(net, id);
        net.SetUpdateListener(&listener);
        if (autoUpdate) net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    }
    ZUN_network net;
    RecordingListener listener;
};

}  // namespace

TEST(ChangeGuard, GuardsCountOnlyWhileAutomaticUpdatingIsOn) {
    Fixture f(false);
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), -1);
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.SetTarget(2, true), f.net.RemoveArc(0, 1)}));
        EXPECT_EQ(f.net.GetBatchDepth(), 0);
    }
    f.net.ClearAllTargets();
    f.net.ClearAllEvidence();
    EXPECT_EQ(f.listener.Calls(), 0);
    // Switched on inside a batch: only the guards taken afterwards count.
    {
        ZUN_changeGuard before(f.net, true);
        EXPECT_EQ(before.GetTicket(), -1);
        f.net.SetOptions(f.net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
        {
            ZUN_changeGuard later(f.net, true);
            EXPECT_EQ(later.GetTicket(), 0);
            EXPECT_EQ(f.net.GetBatchDepth(), 1);
        }
        EXPECT_EQ(f.listener.Calls(), 1);  // the later guard was outermost among the counted ones
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
}

TEST(ChangeGuard, OneUpdatePerOutermostBatch) {
    Fixture f(true);
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), 0);
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        {
            ZUN_changeGuard inner(f.net, true);
            EXPECT_EQ(inner.GetTicket(), 1);
            EXPECT_EQ(f.net.GetBatchDepth(), 2);
        }
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.AddArc(1, 2), f.net.AddArc(2, 3)}));
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        EXPECT_EQ(f.listener.Calls(), 0);
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    // Each operation on its own is its own outermost batch; refusals before the
    // guard, failed arc checks and AddNode take none; DeleteNode is one batch
    // however many arcs it removes (1->2, 1->3, 0->1).
    const auto updates = [&] { return f.listener.Calls(); };
    ExpectCodes({{"RemoveArc", f.net.RemoveArc(2, 3), ZUN_OK}, {"one", updates(), 2},
                 {"SetTarget", f.net.SetTarget(3, true), ZUN_OK}, {"two", updates(), 3},
                 {"SetTarget again", f.net.SetTarget(3, true), ZUN_INVALID_VALUE}, {"none", updates(), 3},
                 {"ClearAllTargets", f.net.ClearAllTargets(), ZUN_OK}, {"three", updates(), 4},
                 {"reverse arc", f.net.AddArc(1, 0), ZUN_OUT_OF_RANGE}, {"cycle", f.net.AddArc(2, 0), ZUN_CYCLE},
                 {"still", updates(), 4}, {"AddNode", f.net.AddNode(ZUN_CPT, "E"), 4}, {"no guard", updates(), 4},
                 {"AddArc", f.net.AddArc(1, 3), ZUN_OK}, {"four", updates(), 5},
                 {"DeleteNode", f.net.DeleteNode(1), ZUN_OK}, {"five", updates(), 6},
                 {"DeleteNode again", f.net.DeleteNode(1), ZUN_OUT_OF_RANGE}, {"refused", updates(), 6},
                 {"RemoveAllNodes", f.net.RemoveAllNodes(), ZUN_OK}, {"six", updates(), 7},
                 {"depth", f.net.GetBatchDepth(), 0}});
    for (bool updating : f.listener.updating) EXPECT_TRUE(updating);
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, NotifyFalseAtTheTopSuppressesTheBatch) {
    Fixture f(true);
    {
        ZUN_changeGuard outer(f.net, false);
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.AddArc(1, 2)}));
    }
    EXPECT_EQ(f.listener.Calls(), 0);
    {
        ZUN_changeGuard outer(f.net, false);
        outer.SetNotify(true);
        ASSERT_EQ(f.net.AddArc(2, 3), ZUN_OK);
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    {
        ZUN_changeGuard outer(f.net, true);
        ZUN_changeGuard inner(f.net, false);  // an inner guard's notify does not matter
    }
    EXPECT_EQ(f.listener.Calls(), 2);
}

TEST(ChangeGuard, GuardsDuringAnUpdateTakeNoTicket) {
    Fixture f(true);
    std::vector<int> ticketsSeen;
    f.listener.action = [&](ZUN_network& net) {
        ZUN_changeGuard guard(net, true);
        ticketsSeen.push_back(guard.GetTicket());
        // Edits made by the update itself start no nested update.
        if (net.GetNode(2)->GetParents().GetSize() == 0) {
            EXPECT_EQ(net.AddArc(3, 2), ZUN_OK);
        }
        EXPECT_EQ(net.GetBatchDepth(), 0);
    };
    ASSERT_EQ(f.net.AddArc(0, 1), ZUN_OK);
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_EQ(ticketsSeen, std::vector<int>{-1});
    EXPECT_EQ(Parents(f.net, 2), std::vector<int>{3});
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, ExceptionFromTheUpdateLeavesTheRelease) {
    Fixture f(true);
    f.listener.action = [](ZUN_network&) { throw std::runtime_error("listener failed"); };
    EXPECT_THROW({ ZUN_changeGuard outer(f.net, true); }, std::runtime_error);
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_FALSE(f.net.IsUpdating());  // the flag is reset on the way out
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
    // The exception also leaves an editing operation that holds the guard,
    // after the edit itself is complete.
    EXPECT_THROW(f.net.AddArc(0, 1), std::runtime_error);
    EXPECT_EQ(Parents(f.net, 1), std::vector<int>{0});
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
    // And the network goes on working.
    f.listener.action = nullptr;
    ASSERT_EQ(f.net.AddArc(1, 2), ZUN_OK);
    EXPECT_EQ(f.listener.Calls(), 3);
}

TEST(FlagGuard, RestoresTheRelevanceBitExactly) {
    ZUN_network net;
    ASSERT_TRUE(net.IsRelevanceEnabled());
    {
        ZUN_flagGuard guard(net);
        EXPECT_EQ(net.GetOptions(), 2);  // relevance off, the other bits untouched
    }
    EXPECT_EQ(net.GetOptions(), 3);
    net.SetOptions(8 | 2);
    {
        ZUN_flagGuard guard(net);
        net.EnableRelevance(true);  // set inside: left alone, since it was clear
    }
    EXPECT_TRUE(net.IsRelevanceEnabled());
    net.SetOptions(8 | 2);
    { ZUN_flagGuard guard(net); }
    EXPECT_EQ(net.GetOptions(), 8 | 2);
    net.SetOptions(3);
    try {
        ZUN_flagGuard guard(net);
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(net.GetOptions(), 3);
}
