// The glue's checks of handles, outcomes and slices, which need no Java machine.
#include "jni/glue.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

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
