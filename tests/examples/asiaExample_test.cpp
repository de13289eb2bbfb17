// The bundled example's numbers: the posteriors it prints must be those of the
// brute-force joint oracle and of the published chest-clinic figures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "examples/asiaExample.h"
#include "network/network.h"
#include "support/joint_oracle.h"

namespace {

// VELOM_EXAMPLES_DIR comes from the build as a string macro, so the path depends on where the
// examples are placed.
const std::string kExampleNetwork = std::string(VELOM_EXAMPLES_DIR) + "/asia.net";

TEST(AsiaExample, PriorsAndPosteriorsMatchTheOracleAndThePublishedFigures) {
    ZUN_network network;
    ASSERT_EQ(0, network.ReadFile(kExampleNetwork.c_str()));
    // The oracle copies the network's tables before any findings are entered.
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(network);

    std::string failedCall;
    std::vector<velom_example::NodeBeliefs> priors, posteriors;
    ASSERT_EQ(0, velom_example::UpdateAndCollect(network, priors, failedCall)) << failedCall;
    // The findings have to be entered after the priors are collected; the evidence is then read
    // back from the network and must number two.
    ASSERT_EQ(0, velom_example::EnterFindings(network, failedCall)) << failedCall;
    const velom_test::OracleEvidence findings = velom_test::EvidenceFromNetwork(network);
    ASSERT_EQ(2u, findings.states.size());
    ASSERT_EQ(0, velom_example::UpdateAndCollect(network, posteriors, failedCall)) << failedCall;
    ASSERT_EQ(8u, priors.size());

    const velom_test::OracleResult before = oracle.Solve();
    const velom_test::OracleResult after = oracle.Solve(findings);
    // The priors and posteriors come out in the same node order, and each id is turned into a
    // handle for the oracle lookups, within 1e-12.
    for (size_t n = 0; n < priors.size(); ++n) {
        const int handle = network.FindNode(priors[n].id.c_str());
        ASSERT_EQ(before.posteriors.at(handle).size(), priors[n].beliefs.size());
        for (size_t i = 0; i < priors[n].beliefs.size(); ++i) {
            EXPECT_NEAR(before.posteriors.at(handle)[i], priors[n].beliefs[i], 1e-12) << priors[n].id;
            EXPECT_NEAR(after.posteriors.at(handle)[i], posteriors[n].beliefs[i], 1e-12) << posteriors[n].id;
        }
    }

    // Published P(yes) with asia = yes and dysp = yes (gRain's chest-clinic
    // vignette, printed to four or five digits), and the priors printed there.
    const std::map<std::string, double> publishedPosterior = {{"tub", 0.08775},  {"lung", 0.09953},
                                                              {"either", 0.1823}, {"bronc", 0.8114},
                                                              {"smoke", 0.62592}, {"xray", 0.21954}};
    const std::map<std::string, double> publishedPrior = {{"tub", 0.0104}, {"lung", 0.055}, {"bronc", 0.45}};
    // Each published figure is compared with the node's first belief, and the 5e-5 tolerance
    // allows for four- or five-digit printing.
    for (size_t n = 0; n < posteriors.size(); ++n) {
        const auto post = publishedPosterior.find(posteriors[n].id);
        if (post != publishedPosterior.end()) {
            EXPECT_NEAR(post->second, posteriors[n].beliefs[0], 5e-5) << post->first;
        }
        const auto prior = publishedPrior.find(priors[n].id);
        if (prior != publishedPrior.end()) {
            EXPECT_NEAR(prior->second, priors[n].beliefs[0], 5e-5) << prior->first;
        }
    }
    // The oracle's probability of the two findings is compared with the published figure to within
    // 5e-7.
    EXPECT_NEAR(0.004501, after.probabilityOfEvidence, 5e-7);
}

}  // namespace
