// Logic sampling (id 1), likelihood weighting (ids 3 and 5) and the two
// importance samplers (ids 4 and 6): the exact draw order against a
// separately written Python model, and the failure of a component without a
// usable sample (componentSampler_test holds their oracle comparisons under
// a stated bound).
#include <gtest/gtest.h>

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
