// The glue's checks of handles, outcomes and slices, the messages its
// failures carry, and its numeric-locale scope, which need no Java machine.
#include "jni/glue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

std::string Refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// The message and status of the velom_exception the call throws.
std::string EngineRefusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const velom_exception& e) {
        return std::to_string(e.status) + " " + e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(Resolution, HandlesOutcomesAndSlices) {
    ZUN_network network;
    ASSERT_EQ(0, network.AddNode(ZUN_CPT, "X"));
    ASSERT_EQ(1, network.AddNode(ZUN_CPT, "Gone"));
    ASSERT_EQ(2, network.AddNode(ZUN_CPT, "Y"));
    ASSERT_EQ(0, network.DeleteNode(1));
    ZUN_node& x = ValidateNodeHandle(network, 0);
    ASSERT_EQ(0, x.GetDefinition()->SetNumberOfOutcomes(3));
    EXPECT_EQ(&x, network.GetNode(0));

    const std::pair<std::function<void()>, const char*> refusals[] = {
        {[&] { ValidateNodeHandle(network, -1); }, "Invalid node handle: -1"},
        {[&] { ValidateNodeHandle(network, 1); }, "Invalid node handle: 1"},
        {[&] { ValidateNodeHandle(network, 3); }, "Invalid node handle: 3"},
        {[&] { ValidateOutcomeIndex(network, 0, 3); }, "Invalid outcome index 3 for node 'X', valid indices are 0..2"},
        {[&] { ValidateOutcomeIndex(network, 2, -1); }, "Invalid outcome index -1 for node 'Y', valid indices are 0..1"},
        {[&] { ValidateOutcomeIndex(network, 1, 0); }, "Invalid node handle: 1"},
        {[&] { FindOutcomeIndex(x, "state0"); }, "Invalid outcome identifier 'state0' for node 'X'"},
        {[&] { ValidateSliceIndex(x, -1); }, "Slice cannot be negative"},
        {[&] { ValidateSliceIndex(x, 0); }, "Slice index must be less than slice count, which is set to 0"}};
    for (const auto& [call, message] : refusals) EXPECT_EQ(message, Refusal(call));
    EXPECT_EQ(&x, &ValidateOutcomeIndex(network, 0, 2));
    const ZUN_idArray& ids = *x.GetDefinition()->GetOutcomeIds();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, FindOutcomeIndex(x, ids.GetString(i)));
}

// A failure carries what the log received during the call, and the log keeps
// every message; a log emptied or made anew meanwhile is reported whole.
TEST(CallLog, CarriesTheMessagesOfTheCallOnly) {
    ZUN_network network;
    network.Logger().LogError(ZUN_GENERAL_ERROR, "earlier", nullptr);
    const auto failing = [&](int status, std::vector<const char*> messages) {
        return [&network, status, messages] {
            CallWithLog(network, "Op", [&] {
                for (const char* message : messages) network.Logger().LogError(status, message, nullptr);
                return status;
            });
        };
    };
    EXPECT_EQ("-2 VELOM error -2 in function Op. \nfirst\nsecond",
              EngineRefusal(failing(ZUN_OUT_OF_RANGE, {"first", "second"})));
    EXPECT_EQ(3, network.Logger().GetNumberOfErrors());
    EXPECT_EQ("-4 VELOM error -4 in function Op", EngineRefusal(failing(ZUN_INVALID_VALUE, {})));
    EXPECT_EQ("(nothing thrown)", EngineRefusal(failing(0, {})));
    // Emptied first, only what the call logs is left.
    EXPECT_EQ("-3 VELOM error -3 in function Op. \nthird", EngineRefusal([&] {
        CallWithEmptiedLog(network, "Op", [&] { return network.Logger().LogError(ZUN_NO_ITEM, "third", nullptr); });
    }));
    EXPECT_EQ(1, network.Logger().GetNumberOfErrors());
    // A call that rebuilds the network leaves a new, shorter log.
    network.Logger().LogError(ZUN_GENERAL_ERROR, "fourth", nullptr);
    EXPECT_EQ("-1 VELOM error -1 in function Rebuild. \nnew", EngineRefusal([&] {
        const CallLog log(network);
        network.DeleteAllNodes();
        network.Logger().LogError(ZUN_GENERAL_ERROR, "new", nullptr);
        log.Fail("Rebuild", ZUN_GENERAL_ERROR);
    }));
}

// The binding's reason stands in for the log only where the engine logged
// nothing during the call, and is asked for the status of the failure.
TEST(CallLog, TheBindingsReasonWhereTheCallLoggedNothing) {
    ZUN_network network;
    network.Logger().LogError(ZUN_GENERAL_ERROR, "earlier", nullptr);
    std::vector<int> asked;
    const auto reason = [&asked](int status) {
        asked.push_back(status);
        return status == ZUN_NO_ITEM ? std::string() : "reason " + std::to_string(status);
    };
    const auto failing = [&](int status, const char* message) {
        return [&, status, message] {
            CallWithLog(
                network, "Op",
                [&] { return message == nullptr ? status : network.Logger().LogError(status, message, nullptr); },
                reason);
        };
    };
    EXPECT_EQ("-2 VELOM error -2 in function Op. reason -2", EngineRefusal(failing(ZUN_OUT_OF_RANGE, nullptr)));
    EXPECT_EQ("-4 VELOM error -4 in function Op. \nlogged", EngineRefusal(failing(ZUN_INVALID_VALUE, "logged")));
    // An empty reason leaves the bare status; success asks for none.
    EXPECT_EQ("-3 VELOM error -3 in function Op", EngineRefusal(failing(ZUN_NO_ITEM, nullptr)));
    EXPECT_EQ("(nothing thrown)", EngineRefusal(failing(0, nullptr)));
    EXPECT_EQ((std::vector<int>{ZUN_OUT_OF_RANGE, ZUN_NO_ITEM}), asked);
    // A log emptied by the call and holding nothing more: nothing was logged.
    EXPECT_EQ("-1 VELOM error -1 in function Op. reason -1", EngineRefusal([&] {
        CallWithEmptiedLog(network, "Op", [] { return ZUN_GENERAL_ERROR; }, reason);
    }));
}

// Calls on two networks on two threads may overlap without nesting: A starts,
// B starts, A ends, B ends. Numbers stay in "C" while either runs, and the
// locale in force before both is back afterwards.
TEST(NumericLocale, OverlappingGuardsOnTwoThreads) {
    constexpr const char* kCommaLocale = "de_DE.UTF-8";
    const std::string original = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, kCommaLocale) == nullptr)
        GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed; scripts/setup-machine generates it";
    const std::string comma = std::setlocale(LC_NUMERIC, nullptr);

    // One thread's guard, started and ended when the test says so.
    struct Call {
        std::promise<void> start, end;
        std::promise<void> started, ended;
        std::thread thread;
        Call() {
            thread = std::thread([this] {
                start.get_future().wait();
                std::optional<NumericLocaleGuard> guard;
                guard.emplace();
                started.set_value();
                end.get_future().wait();
                guard.reset();
                ended.set_value();
            });
        }
        void Step(std::promise<void>& order, std::promise<void>& done) {
            order.set_value();
            done.get_future().wait();
        }
    } a, b;
    a.Step(a.start, a.started);
    b.Step(b.start, b.started);
    a.Step(a.end, a.ended);
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr)) << "B is still running";
    b.Step(b.end, b.ended);
    a.thread.join();
    b.thread.join();
    EXPECT_EQ(comma, std::setlocale(LC_NUMERIC, nullptr));
    std::setlocale(LC_NUMERIC, original.c_str());
}
