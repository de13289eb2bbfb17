// The glue services that need no Java virtual machine: exception texts, the
// numeric-locale scope and the checks of handles, outcomes and slices.
#include "jni/glue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "core/logger.h"
#include "core/stringArrays.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The text of what the call throws.
template <typename Exception, typename Call>
std::string Thrown(Call&& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(VelomException, MessageTextAndStatus) {
    const velom_exception plain("UpdateBeliefs", -51, nullptr);
    EXPECT_EQ(-51, plain.status);
    EXPECT_STREQ("VELOM error -51 in function UpdateBeliefs", plain.what());
    EXPECT_STREQ("VELOM error 7 in function SetId", velom_exception("SetId", 7, "").what());
    EXPECT_STREQ("VELOM error -2 in function F. some detail", velom_exception("F", -2, "some detail").what());
    try {
        ThrowVelomExceptionWithText(nullptr, "SetEquation", -4, "Syntax error at 3");
        ADD_FAILURE() << "nothing thrown";
    } catch (const velom_exception& e) {
        EXPECT_STREQ("VELOM error -4 in function SetEquation. Syntax error at 3", e.what());
        EXPECT_EQ(-4, e.status);
    }

    // Every logged message on its own line, in log order; a redirected log keeps nothing.
    ZUN_logger log, target, redirected;
    const auto withLog = [](const char* operation, int status, const ZUN_logger& from) {
        return Thrown<velom_exception>([&] { ThrowVelomExceptionWithLog(nullptr, operation, status, from); });
    };
    EXPECT_EQ("VELOM error -100 in function ReadFile", withLog("ReadFile", -100, log));
    log.LogError(-100, "first message", nullptr);
    log.LogError(-127, nullptr, "Line 3: ");
    EXPECT_EQ("VELOM error -100 in function ReadFile. \nfirst message\nLine 3: SYNTAX ERROR",
              withLog("ReadFile", -100, log));
    redirected.RedirectToLogger(&target);
    redirected.LogError(-1, "gone elsewhere", nullptr);
    EXPECT_EQ("VELOM error -1 in function UpdateBeliefs", withLog("UpdateBeliefs", -1, redirected));
}

TEST(NumericLocaleGuard, SetsCAndRestoresTheLocaleInForce) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    char text[32];
    {
        const NumericLocaleGuard guard;
        EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
        std::snprintf(text, sizeof text, "%.1f", 2.5);
        EXPECT_STREQ("2.5", text);
    }
    EXPECT_STREQ("de_DE.UTF-8", std::setlocale(LC_NUMERIC, nullptr));
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ("2,5", text);
    // Left through an exception as well.
    Thrown<velom_exception>([] {
        const NumericLocaleGuard guard;
        ThrowVelomException(nullptr, "ReadFile", -100);
    });
    EXPECT_STREQ("de_DE.UTF-8", std::setlocale(LC_NUMERIC, nullptr));
    std::setlocale(LC_NUMERIC, before.c_str());
}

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
    for (const auto& [call, message] : refusals) EXPECT_EQ(message, Thrown<std::invalid_argument>(call));
    EXPECT_EQ(&x, &ValidateOutcomeIndex(network, 0, 2));
    const ZUN_idArray& ids = *x.GetDefinition()->GetOutcomeIds();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, FindOutcomeIndex(x, ids.GetString(i)));
}
