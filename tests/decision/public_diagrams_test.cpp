// The public XMLBIF influence diagrams: policy evaluation against backward
// induction (diagrams with one utility node; several childless ones need the
// multi-attribute combination the engine does not have) and the best policy
// against the enumerated procedure, the first decision's parents observed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/best_policy_oracle.h"
#include "support/shared_data.h"
#include "xmlbif_diagrams.h"

using namespace decision_test;

namespace {

std::vector<velom_test::DiagramNode> NodesOf(const DiagramPlan& plan) {
    std::vector<velom_test::DiagramNode> nodes;
    for (const NodePlan& node : plan.nodes) {
        const auto kind = node.kind == Kind::Chance     ? velom_test::DiagramKind::Chance
                          : node.kind == Kind::Decision ? velom_test::DiagramKind::Decision
                                                        : velom_test::DiagramKind::Utility;
        nodes.push_back({node.id, kind, node.states, node.parents, node.table});
    }
    return nodes;
}

}  // namespace

class PublicDiagram : public ::testing::TestWithParam<const char*> {};

TEST_P(PublicDiagram, PolicyEvaluationAndBestPolicy) {
    VELOM_REQUIRE_SHARED_DATA();
    DiagramPlan plan;
    std::string error;
    ASSERT_TRUE(ReadXmlBifDiagram(velom_test::SharedDataPath(std::string("networks/xmlbif/") + GetParam()), plan, error))
        << error;
    std::vector<std::string> utilities;
    for (const NodePlan& node : plan.nodes)
        if (node.kind == Kind::Utility) utilities.push_back(node.id);
    if (utilities.size() == 1) {
        ZUN_network net;
        BuildNetwork(plan, net);
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        EXPECT_GT(CheckAgainstBackwardInduction(plan, net, {}, utilities[0]), 0);
    }

    ZUN_network net;
    BuildNetwork(plan, net);
    Assignments evidence;
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    for (int h : order) {
        if (net.GetNode(h)->GetDefinition()->GetType() != ZUN_LIST) continue;
        for (int parent : net.GetNode(h)->GetParents()) {
            ASSERT_EQ(0, net.GetNode(parent)->GetValue()->SetEvidence(0));
            evidence.emplace_back(net.GetNode(parent)->GetId(), 0);
        }
        break;
    }
    const std::vector<std::string> decisions = UndecidedDecisions(net);
    const velom_test::BestPolicyResult expected = velom_test::EnumerateBestPolicy(NodesOf(plan), evidence, decisions);
    net.SetDefaultIDAlgorithm(1);
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    std::vector<double> indicator(expected.posteriors[0].size(), 0.0);
    indicator[static_cast<std::size_t>(expected.choices[0])] = 1.0;
    const ZUN_doubleMatrix& values = *net.GetNode(net.FindNode(decisions[0].c_str()))->GetValue()->GetMatrix();
    EXPECT_EQ(indicator, std::vector<double>(values.GetItems(), values.GetItems() + values.GetSize()));
}

INSTANTIATE_TEST_SUITE_P(Xmlbif, PublicDiagram,
                         ::testing::Values("id_ClemenFigure04.12.xml", "id_IDBIFXMLIO_file.xml", "id_OilWildcatter.xml",
                                           "id_Pinball.xml", "id_decAsia.xml", "id_testFromDavidAndescavage.xml"));
