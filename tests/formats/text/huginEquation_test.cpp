// Writing a network with an equation node in the Hugin format: the write
// stops at that node with -2 and, as every failed write, leaves the target
// file as it was.
#include <gtest/gtest.h>

#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/nodeDef.h"
#include "temp_file.h"

namespace {

TEST(HuginEquationWrite, StopsAtTheEquationNode) {
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "A");
    const int e = network.AddNode(ZUN_EQUATION, "E");
    const int b = network.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(network.AddArc(a, e), ZUN_OK);
    ASSERT_EQ(network.AddArc(e, b), ZUN_OK);
    const formats_test::TempFile file("old contents");
    EXPECT_EQ(network.WriteFile(file.Path()), ZUN_OUT_OF_RANGE);
    const std::string message = network.Logger().GetLastErrorMessage();
    EXPECT_NE(message.find("ERROR: 'E' : Node type not supported by Hugin"), std::string::npos) << message;
    EXPECT_EQ(file.Content(), "old contents");
}

}  // namespace
