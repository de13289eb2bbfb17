// The public XMLBIF influence diagrams: policy evaluation against backward
// induction (diagrams with one utility node; several childless ones are
// compared on generated diagrams, with the same oracle) and the best policy
// against the enumerated procedure, the first decision's parents observed.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/status.h"
#include "diagram_helpers.h"
#include "support/shared_data.h"
#include "xmlbif_diagrams.h"

using namespace decision_test;

class PublicDiagram : public ::testing::TestWithParam<const char*> {};

TEST_P(PublicDiagram, PolicyEvaluationAndBestPolicy) {
    VELOM_REQUIRE_SHARED_DATA();
    DiagramPlan plan;
    std::string error;
    const std::string path = velom_test::SharedDataPath(std::string("networks/xmlbif/") + GetParam());
    ASSERT_TRUE(ReadXmlBifDiagram(path, plan, error)) << error;
    const std::vector<std::string> utilities = IdsOf(plan, Kind::Utility);
    if (utilities.size() == 1) {
        ZUN_network net;
        BuildNetwork(plan, net);
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        EXPECT_GT(CheckAgainstBackwardInduction(plan, net, {}, utilities[0]), 0);
    }

    ZUN_network net;
    BuildNetwork(plan, net);
    const Assignments evidence = WithFirstDecisionParentsObserved(net, {}, {});
    Observe(net, evidence);
    const std::vector<std::string> decisions = UndecidedDecisions(net);
    const velom_test::BestPolicyResult expected =
        velom_test::InfluenceDiagramOracle(plan, {}, evidence).BestPolicy(decisions);
    net.SetDefaultIDAlgorithm(1);
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    EXPECT_EQ(Indicator(static_cast<int>(expected.posteriors[0].size()), expected.choices[0]),
              ValuesAt(net, decisions[0]));
}

INSTANTIATE_TEST_SUITE_P(Xmlbif, PublicDiagram,
                         ::testing::Values("id_ClemenFigure04.12.xml", "id_IDBIFXMLIO_file.xml", "id_OilWildcatter.xml",
                                           "id_Pinball.xml", "id_decAsia.xml", "id_testFromDavidAndescavage.xml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // "id_OilWildcatter.xml" becomes OilWildcatter; gtest names allow letters, digits and _.
                             std::string name = std::string(info.param).substr(3);
                             name = name.substr(0, name.size() - 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
