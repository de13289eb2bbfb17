// Netica's cost-of-testing diagram: its three utility nodes carry equations,
// so the reader makes them equation nodes, and the diagram is refused by the
// influence-diagram update with the equation-node message, its nodes and
// tables as the file gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/shared_data.h"

namespace {

TEST(NeticaDiagram, CostOfTestingHasEquationUtilitiesAndIsRefused) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network net;
    ASSERT_EQ(ZUN_OK, net.ReadFile(velom_test::SharedDataPath("networks/netica/CostOfTesting.dne").c_str()));
    // Kinds as the file's "kind" and "equation" statements give them.
    const struct { const char* id; int type; } rows[] = {
        {"Skill1", ZUN_CPT},           {"Test", ZUN_LIST},     {"Screening", ZUN_CPT},
        {"Instruction", ZUN_LIST},     {"Skill2", ZUN_CPT},    {"Benefit", ZUN_EQUATION},
        {"InstructionCost", ZUN_EQUATION}, {"TestCost", ZUN_EQUATION},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const int h = net.FindNode(row.id);
        ASSERT_GE(h, 0);
        EXPECT_EQ(row.type, net.GetNode(h)->GetDefinition()->GetType());
    }
    // The screening table of the file, Skill1 and Test as parents.
    const ZUN_doubleMatrix& screening = *net.GetNode(net.FindNode("Screening"))->GetDefinition()->GetDefinition();
    const std::vector<double> expected = {0, 0.1, 0.9, 1, 0, 0, 0, 0.85, 0.15, 1, 0, 0};
    ASSERT_EQ(static_cast<int>(expected.size()), screening.GetSize());
    for (int i = 0; i < screening.GetSize(); ++i) EXPECT_DOUBLE_EQ(expected[static_cast<size_t>(i)], screening.GetItems()[i]);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.UpdateBeliefs());
    EXPECT_STREQ("Equation nodes cannot be used in influence diagrams.", net.Logger().GetLastErrorMessage());
}

}  // namespace
