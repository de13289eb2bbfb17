// Logic sampling (id 1) and likelihood weighting (ids 3 and 5): the exact
// draw order against a separately written Python model, convergence to the
// enumeration oracle under stated Hoeffding bounds, reproducibility with a
// seed, and the failure of a component without a usable sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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
#include "support/random_networks.h"
#include "support/sampling_golden.h"
#include "support/shared_data.h"

namespace {

using sampling_golden::GoldenNetwork;
using sampling_test::Update;
using velom_test::OracleEvidence;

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
// evidence-first order, interleaved components, rejections and early ends.
TEST(ForwardSampling, MatchesTheModelBitForBit) {
    for (const GoldenNetwork* golden : {&sampling_golden::kTwoComponents, &sampling_golden::kLoopyComponent}) {
        for (const int algorithm : {1, 3, 5}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", seed " + std::to_string(golden->seed));
            ZUN_network net;
            ASSERT_NO_FATAL_FAILURE(BuildGolden(net, *golden));
            ASSERT_EQ(ZUN_OK, Update(net, algorithm));
            const auto& expected = algorithm == 1 ? golden->logicSampling : golden->likelihoodWeighting;
            const auto beliefs = sampling_test::ReadBeliefs(net);
            ASSERT_EQ(expected.size(), beliefs.size());
            for (const auto& [h, values] : beliefs) EXPECT_EQ(expected.at(static_cast<size_t>(h)), values) << h;
        }
    }
}

// A non-zero seed gives the same bits on a second run and on a copy; ids 3
// and 5 agree; seed 0 continues the stream, so two runs differ.
TEST(ForwardSampling, SeedReproducesRuns) {
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(BuildGolden(net, sampling_golden::kLoopyComponent));
    ASSERT_EQ(0, net.SetNumberOfSamples(500));
    for (const int algorithm : {1, 3}) {
        SCOPED_TRACE(algorithm);
        const auto first = sampling_test::ExpectSeedReproduces(net, algorithm);
        if (algorithm == 3) {
            ASSERT_EQ(ZUN_OK, Update(net, 5));
            EXPECT_EQ(first, sampling_test::ReadBeliefs(net)) << "id 5";
        }
        net.SetRandomSeed(0);
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        const auto unseeded = sampling_test::ReadBeliefs(net);
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        EXPECT_NE(unseeded, sampling_test::ReadBeliefs(net)) << "seed 0";
        net.SetRandomSeed(7);
    }
}

// Random networks of 1 to 10 nodes with 2 or 3 states, deterministic rows
// on every second seed, no, hard and virtual evidence and random targets:
// every posterior lies within its Hoeffding bound (rate 1e-6 per network
// and algorithm), N chosen so that the bound is at most 0.05.
TEST(ForwardSampling, ConvergesToTheOracle) {
    constexpr int kCases = 16;
    constexpr double kMaxSamples = 1.5e6;
    int compared = 0;
    for (int seed = 1; seed <= kCases; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 1 + (seed * 7) % 10;
        options.deterministicShare = seed % 2 == 0 ? 0.3 : 0.0;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, 900 + seed);
        velom_test::OracleRandom random(seed);
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = seed % 4 == 0 ? 0 : random.Between(1, 2);
        kinds.soft = seed % 4 >= 2 ? 1 : 0;
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, kinds, 77 + seed);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        if (seed % 4 == 3)
            for (int h : handles)
                if (random.Chance(0.4)) net.SetTarget(h, true);
        const velom_test::OracleResult exact = oracle.Solve(evidence);
        int m = 0;
        for (int h : handles)
            if (net.GetTargetCount() == 0 || net.GetNode(h)->IsTarget())
                m += net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
        for (const int algorithm : {1, 3}) {
            const auto bound = [&](double n) {
                return sampling_test::ForwardBound(algorithm, n, exact.probabilityOfEvidence, m);
            };
            const double n = sampling_test::SamplesForBound(bound, sampling_test::kWidestUsefulBound, 1.5, kMaxSamples);
            if (bound(n) > sampling_test::kWidestUsefulBound) continue;  // P(e) too small to test here
            ASSERT_EQ(0, net.SetNumberOfSamples(static_cast<int>(n)));
            net.SetRandomSeed(1000 * seed + algorithm);
            ASSERT_EQ(ZUN_OK, Update(net, algorithm)) << net.Logger().GetLastErrorMessage();
            sampling_test::ExpectWithin(exact.posteriors, sampling_test::ReadBeliefs(net), bound(n),
                                        "algorithm " + std::to_string(algorithm) + ", N " + std::to_string(n));
            ++compared;
        }
    }
    EXPECT_GE(compared, 3 * kCases / 2) << "too few cases with a useful bound";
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
            const int bad = sampling_test::BuildImpossibleComponent(net, impossibleFirst), good = 2 - bad;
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

// Reads networks/hugin-bnlearn/NAME.net and observes xmlbif-bnlearn/NAME.evid
// ("node<TAB>state" a line, '#' comments); false (with a skip) when absent.
bool ReadPublicCase(ZUN_network& net, const std::string& name, bool observe) {
    const std::string path = velom_test::SharedDataPath("networks/hugin-bnlearn/" + name + ".net");
    EXPECT_EQ(0, net.ReadFile(path.c_str())) << path;
    if (!observe) return net.GetNumberOfNodes() > 0;
    std::ifstream in(velom_test::SharedDataPath("networks/xmlbif-bnlearn/" + name + ".evid"));
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        const int h = net.FindNode(line.substr(0, tab).c_str());
        EXPECT_GE(h, 0) << line;
        if (h < 0) return false;
        EXPECT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(
                         sampling_test::HuginOutcomeId(line.substr(tab + 1)).c_str())) << line;
    }
    return true;
}

// Alarm with its evidence file and hailfinder without evidence, against
// clustering (id 0), under the bounds of the whole network's P(e): each
// component's own evidence is at least as likely, so the bounds are
// conservative. (Hailfinder's evidence file has P(e) = 3.1e-4, which would
// need some 10^7 samples for a bound of 0.05.)
TEST(ForwardSampling, PublicNetworksConvergeToClustering) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const auto& [name, observe] : {std::pair<std::string, bool>{"alarm", true}, {"hailfinder", false}}) {
        SCOPED_TRACE(name);
        ZUN_network net;
        if (!ReadPublicCase(net, name, observe)) GTEST_SKIP() << "no " << name << " or its evidence file";
        double pe = 0.0;
        ASSERT_EQ(0, net.ProbEvidence(pe));
        // No sample weighs more than the product of the largest likelihood of
        // each observation: Hoeffding on [0, wmax] scales t by wmax.
        double wmax = 1.0;
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
            const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
            if (!value.HasFlags(ZUN_VALUE_EVIDENCE)) continue;
            const ZUN_doubleMatrix& table = *net.GetNode(h)->GetDefinition()->GetDefinition();
            const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
            double largest = 0.0;
            for (int c = value.GetEvidence(); c < table.GetSize(); c += states) largest = std::max(largest, table[c]);
            wmax *= largest;
        }
        ASSERT_EQ(ZUN_OK, Update(net, 0));
        const auto exact = sampling_test::ReadBeliefs(net);
        const int m = sampling_test::CountEntries(exact);
        for (const int algorithm : {1, 3}) {
            const auto boundOf = [&](double n) { return sampling_test::ForwardBound(algorithm, n, pe, m, wmax); };
            const double n = sampling_test::SamplesForBound(boundOf);
            const double bound = boundOf(n);
            ASSERT_LE(bound, sampling_test::kWidestUsefulBound) << "P(e) " << pe;
            ASSERT_EQ(0, net.SetNumberOfSamples(static_cast<int>(n)));
            net.SetRandomSeed(11 + algorithm);
            ASSERT_EQ(ZUN_OK, Update(net, algorithm));
            sampling_test::ExpectWithin(exact, sampling_test::ReadBeliefs(net), bound, "algorithm " + std::to_string(algorithm));
        }
    }
}

}  // namespace
