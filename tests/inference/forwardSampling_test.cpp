// Logic sampling (id 1), likelihood weighting (ids 3 and 5) and the two
// importance samplers (ids 4 and 6): the exact draw order against a
// separately written Python model, the convergence of the importance
// samplers, and the failure of a component without a usable sample (the
// cross-algorithm suite holds their oracle comparisons under stated bounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "samplingChecks.h"
#include "support/joint_oracle.h"
#include "support/sampling_golden.h"

namespace {

using sampling_golden::GoldenNetwork;
using sampling_test::Update;

void BuildGolden(ZUN_network& net, const GoldenNetwork& golden) {
    std::vector<int> states;
    std::vector<std::vector<int>> parents;
    for (const auto& node : golden.nodes) {
        states.push_back(node.states);
        parents.push_back(node.parents);
    }
    jointree_test::BuildCptNetwork(net, states, parents);
    for (std::size_t i = 0; i < golden.nodes.size(); ++i)
        ASSERT_EQ(0, net.GetNode(static_cast<int>(i))->GetDefinition()->SetDefinition(golden.nodes[i].table));
    for (const auto& [h, state] : golden.evidence) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(state));
    net.SetRandomSeed(static_cast<int>(golden.seed));
    ASSERT_EQ(0, net.SetNumberOfSamples(golden.samples));
}

// The engine reproduces the Python model's beliefs bit for bit: the
// evidence-first order, interleaved components, rejections and early ends;
// the importance tables of id 4, learned and re-estimated every 100 samples;
// the backward walks of id 6 and the weights of both, on extreme tables too.
TEST(ForwardSampling, MatchesTheModelBitForBit) {
    for (const GoldenNetwork* golden :
         {&sampling_golden::kTwoComponents, &sampling_golden::kLoopyComponent, &sampling_golden::kExtremeTables}) {
        const std::pair<int, const std::vector<std::vector<double>>*> runs[] = {
            {1, &golden->logicSampling},      {3, &golden->likelihoodWeighting}, {5, &golden->likelihoodWeighting},
            {4, &golden->adaptiveImportance}, {6, &golden->evidenceImportance}};
        for (const auto& [algorithm, results] : runs) {
            if (results->empty()) continue;  // no sample of logic sampling would be accepted
            SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", seed " + std::to_string(golden->seed));
            ZUN_network net;
            ASSERT_NO_FATAL_FAILURE(BuildGolden(net, *golden));
            ASSERT_EQ(ZUN_OK, Update(net, algorithm));
            const auto& expected = *results;
            const auto beliefs = sampling_test::ReadBeliefs(net);
            ASSERT_EQ(expected.size(), beliefs.size());
            for (const auto& [h, values] : beliefs) EXPECT_EQ(expected.at(static_cast<size_t>(h)), values) << h;
        }
    }
}

// Each importance sampler on a small network of the kind that slows it
// most, against the enumeration oracle: the median over seeds of the
// largest error falls at least threefold from 10^3 to 10^5 samples and ends
// below 0.03. Id 4: the rare root state R = 2 explains the evidence, and
// under it both children are deterministic; until a recorded sample reaches
// R = 2 the learned column is uniform, so the children's importance tables
// give their impossible states 1/6 each and such samples are often dropped.
// Id 6: the first observation's likelihood is flat over its three skewed
// parents, so the walk draws them uniformly and the weights carry their
// priors; the second one's walk finds one parent drawn, so its likelihood
// sum differs from sample to sample.
TEST(ImportanceSampling, ErrorFallsOnTheirHardestSmallNetworks) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<sampling_golden::GoldenNode> nodes;
        std::map<int, int> evidence;
    };
    const Case cases[] = {
        {"rare root state with deterministic children", 4,
         {{3, {}, {0.97, 0.025, 0.005}},
          {3, {0}, {0.9, 0.1, 0.0, 0.2, 0.7, 0.1, 0.0, 0.0, 1.0}},
          {3, {0}, {0.8, 0.2, 0.0, 0.3, 0.6, 0.1, 0.0, 0.0, 1.0}},
          {2, {0}, {0.998, 0.002, 0.95, 0.05, 0.1, 0.9}}},
         {{3, 1}}},
        {"flat likelihood over skewed parents", 6,
         {{2, {}, {0.97, 0.03}},
          {2, {}, {0.9, 0.1}},
          {2, {}, {0.99, 0.01}},
          {2, {0, 1, 2}, {0.5, 0.5, 0.4, 0.6, 0.5, 0.5, 0.6, 0.4, 0.45, 0.55, 0.5, 0.5, 0.3, 0.7, 0.5, 0.5}},
          {2, {1}, {0.7, 0.3, 0.2, 0.8}},
          {2, {0, 4}, {0.9, 0.1, 0.8, 0.2, 0.2, 0.8, 0.1, 0.9}}},
         {{3, 1}, {5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoldenNetwork golden{1, 1, c.nodes, c.evidence, {}, {}, {}, {}};
        ZUN_network net;
        ASSERT_NO_FATAL_FAILURE(BuildGolden(net, golden));
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        const auto exact = oracle.Solve(velom_test::EvidenceFromNetwork(net)).posteriors;
        std::vector<double> medians;
        for (const int samples : {1000, 100000}) {
            std::vector<double> largest;
            for (int seed = 1; seed <= 5; ++seed) {
                ASSERT_EQ(0, net.SetNumberOfSamples(samples));
                net.SetRandomSeed(seed);
                ASSERT_EQ(ZUN_OK, Update(net, c.algorithm));
                double worst = 0.0;
                for (const auto& [h, beliefs] : sampling_test::ReadBeliefs(net))
                    for (std::size_t s = 0; s < beliefs.size(); ++s)
                        worst = std::max(worst, std::fabs(beliefs[s] - exact.at(h)[s]));
                largest.push_back(worst);
            }
            std::nth_element(largest.begin(), largest.begin() + 2, largest.end());
            medians.push_back(largest[2]);
        }
        EXPECT_LE(3 * medians[1], medians[0]) << "median largest errors " << medians[0] << ", " << medians[1];
        EXPECT_LT(medians[1], 0.03);
    }
}

// Two components, A -> B and C -> D, one with the finding B = 1 impossible
// (B's table (1, 0) under every state of A) and one with D = 1 possible: the
// impossible pair has handles 0, 1 (first component) or 2, 3 (last). No
// parent state is forced by the impossible finding. Returns A's handle.
int BuildImpossibleComponent(ZUN_network& net, bool impossibleFirst) {
    const int bad = impossibleFirst ? 0 : 2, good = 2 - bad;
    jointree_test::BuildCptNetwork(net, impossibleFirst ? std::vector<int>{3, 2, 2, 2} : std::vector<int>{2, 2, 3, 2},
                                   {{}, {0}, {}, {2}});
    EXPECT_EQ(0, net.GetNode(bad + 1)->GetDefinition()->SetDefinition(std::vector<double>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(0, net.GetNode(good + 1)->GetDefinition()->SetDefinition(std::vector<double>{0.3, 0.7, 0.8, 0.2}));
    net.SetOptions(0);  // no consistency check to refuse the finding
    EXPECT_EQ(0, net.GetNode(bad + 1)->GetValue()->SetEvidence(1));
    EXPECT_EQ(0, net.GetNode(good + 1)->GetValue()->SetEvidence(1));
    return bad;
}

// Evidence of probability 0 in one of two components, the failing one first
// or last: one message is logged and the failing component's unobserved
// nodes are not valid. Ids 1, 3, 4 and 6 finish the other component and
// return the status of the last one; ids 7 to 9 stop at the failing one with
// -5, so only an earlier component keeps its beliefs.
TEST(ForwardSampling, ComponentWithoutUsefulSamples) {
    struct Row {
        int algorithm, samples;
        bool stops;
    };
    const Row rows[] = {{1, 2000, false}, {3, 2000, false}, {4, 2000, false}, {6, 2000, false},
                        {7, 500, true},   {8, 500, true},   {9, 500, true}};
    for (const bool impossibleFirst : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(impossibleFirst ? "failing first" : "failing last") + ", algorithm " +
                         std::to_string(row.algorithm));
            ZUN_network net;
            const int bad = BuildImpossibleComponent(net, impossibleFirst), good = 2 - bad;
            ASSERT_EQ(0, net.SetNumberOfSamples(row.samples));
            net.SetRandomSeed(3);
            jointree_test::PoisonBeliefs(net);
            EXPECT_EQ(impossibleFirst && !row.stops ? ZUN_OK : ZUN_NO_USEFUL_SAMPLES, Update(net, row.algorithm));
            EXPECT_EQ(std::multiset<std::string>{"No useful samples have been generated for some of nodes."},
                      jointree_test::LoggedErrors(net, ZUN_NO_USEFUL_SAMPLES));
            EXPECT_FALSE(net.GetNode(bad)->GetValue()->IsValueValid());
            EXPECT_EQ(!row.stops || !impossibleFirst, net.GetNode(good)->GetValue()->IsValueValid());
        }
    }
}

// The sample count is never below 1.
TEST(ForwardSampling, SampleCountBelowOneIsRefused) {
    ZUN_network net;
    ASSERT_EQ(0, net.SetNumberOfSamples(300));
    for (const int n : {0, -1}) {
        EXPECT_EQ(ZUN_OUT_OF_RANGE, net.SetNumberOfSamples(n));
        EXPECT_EQ(300, net.GetNumberOfSamples());
    }
}

}  // namespace
