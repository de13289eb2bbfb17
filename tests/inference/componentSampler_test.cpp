// The per-component samplers: loopy propagation (id 9) against clustering on
// singly connected networks, the other samplers against the enumeration
// oracle under a Student-t bound over seeds, reproducibility of every
// sampler, and the starts and cutoff of importance tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "exactCases.h"
#include "inference/componentSampler.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "samplingChecks.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using sampling_test::Update;
using velom_test::OracleEvidence;

// Hard evidence on one or two nodes and virtual evidence on one, drawn from
// a forward sample; random targets on every third seed.
OracleEvidence ObserveRandomly(ZUN_network& net, std::uint64_t seed) {
    velom_test::RandomEvidenceOptions kinds;
    velom_test::OracleRandom random(seed);
    kinds.observed = seed % 3 == 0 ? 0 : random.Between(1, 2);
    kinds.soft = seed % 2;
    const OracleEvidence evidence =
        velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds, seed + 5);
    EXPECT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    if (seed % 3 == 2)
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
            if (random.Chance(0.5)) net.SetTarget(h, true);
    return evidence;
}

// Id 9 on singly connected networks with a propagation length of at least
// the component's node count is exact: it agrees with clustering to 1e-10.
// Virtual evidence enters the component as one extra observed child, so it
// counts as a node; one iteration fewer is not enough on some chains.
TEST(PropagationOnly, ExactOnSinglyConnectedNetworks) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const int n = 1 + static_cast<int>(seed % 12);
        exact_cases::BuildRandomPolytree(net, n, 2, 0.0, seed);
        ObserveRandomly(net, seed);
        int virtualChildren = 0;
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
            virtualChildren += net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_VIRTUAL) ? 1 : 0;
        ZUN_episParams params;
        params.proplen = n + virtualChildren;
        ASSERT_EQ(0, net.SetEpisParams(params));
        ASSERT_EQ(ZUN_OK, Update(net, 0));
        const auto exact = sampling_test::ReadBeliefs(net);
        ASSERT_EQ(ZUN_OK, Update(net, 9));
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        sampling_test::ExpectWithin(exact, sampling_test::ReadBeliefs(net), 1e-10, "id 9");
    }
}

// Logic sampling, likelihood weighting and the importance samplers (ids 1,
// 3, 5, 4, 6, 7 and 8) on random networks with positive tables: over K = 10
// seeds the mean of every posterior lies within the Student-t bound of the
// seeds' spread (9 degrees of freedom, two-sided rate 1e-6 over the M
// numbers), and that bound is at most 0.05.
TEST(Samplers, ConvergeToTheOracle) {
    constexpr int kSeeds = 10;
    for (const int algorithm : {1, 3, 5, 4, 6, 7, 8}) {
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm) + ", seed " + std::to_string(seed));
            ZUN_network net;
            velom_test::RandomNetworkOptions options;
            options.nodeCount = 1 + static_cast<int>(seed * 3 % 10);
            velom_test::BuildRandomNetwork(net, options, 500 + seed);
            jointree_test::RandomizeTables(net, seed);
            const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
            const OracleEvidence evidence = ObserveRandomly(net, seed);
            const auto exact = oracle.Solve(evidence).posteriors;
            ASSERT_EQ(0, net.SetNumberOfSamples(20000));
            sampling_test::ExpectMeanWithinStudentBound(exact, kSeeds, [&](int k) {
                net.SetRandomSeed(100 * k + 1);
                EXPECT_EQ(ZUN_OK, Update(net, algorithm));
                return sampling_test::ReadBeliefs(net);
            });
        }
    }
}

// The Student-t quantile itself: two-sided 5% with 7 and 9 degrees of
// freedom (tables: 2.365, 2.262) and 1e-6 with 9 (11.637, by numerical
// integration of the density).
TEST(ImportanceSamplers, StudentQuantileMatchesTables) {
    EXPECT_NEAR(2.3646, sampling_test::StudentQuantile(0.05, 7), 1e-3);
    EXPECT_NEAR(2.2622, sampling_test::StudentQuantile(0.05, 9), 1e-3);
    EXPECT_NEAR(1e-6, sampling_test::StudentTail(sampling_test::StudentQuantile(1e-6, 9), 9), 1e-9);
    EXPECT_NEAR(11.637, sampling_test::StudentQuantile(1e-6, 9), 1e-3);
}

// A non-zero seed gives the same bits on a second run and on a copy; ids 3
// and 5 agree; seed 0 continues the stream, so two runs differ.
TEST(Samplers, SeedReproducesRuns) {
    ZUN_network net;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 7;
    velom_test::BuildRandomNetwork(net, options, 71);
    jointree_test::RandomizeTables(net, 71);
    ObserveRandomly(net, 4);
    ASSERT_EQ(0, net.SetNumberOfSamples(300));
    net.SetRandomSeed(99);
    for (const int algorithm : {1, 3, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(algorithm);
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        const auto first = sampling_test::ReadBeliefs(net);
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        EXPECT_EQ(first, sampling_test::ReadBeliefs(net)) << "second run";
        ZUN_network copy(net);
        ASSERT_EQ(ZUN_OK, Update(copy, algorithm));
        EXPECT_EQ(first, sampling_test::ReadBeliefs(copy)) << "copy";
        if (algorithm == 3) {
            ASSERT_EQ(ZUN_OK, Update(net, 5));
            EXPECT_EQ(first, sampling_test::ReadBeliefs(net)) << "id 5";
        }
    }
    net.SetRandomSeed(0);
    for (const int algorithm : {1, 3}) {
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        const auto unseeded = sampling_test::ReadBeliefs(net);
        ASSERT_EQ(ZUN_OK, Update(net, algorithm));
        EXPECT_NE(unseeded, sampling_test::ReadBeliefs(net)) << "seed 0, id " << algorithm;
    }
}

// The start of the importance table of a parent of an observed node: small
// entries raised to the threshold of the outcome count (the shortfall taken
// from the largest entry, the first on ties), uniform over the possible
// outcomes on request or from 21 outcomes on; and the epsilon cutoff under
// the default parameters (epsilon 0.006) of a column of 3 outcomes.
TEST(ImportanceSamplers, StartAndCutoffOfAnImportanceTable) {
    const double rest19 = 0.999 / 19;
    enum class Step { kHeuristic, kUniform, kCutoff };
    struct Row {
        const char* label;
        std::vector<double> prior;
        Step step;
        int evidence;
        std::vector<double> expected;
    };
    std::vector<double> twenty(20, rest19), twentyExpected(20, rest19);
    twenty[0] = 0.001;
    twentyExpected[0] = 0.0025;
    twentyExpected[1] = rest19 - 0.0015;
    const std::vector<double> twentyFive(25, 0.04);
    const std::vector<Row> rows = {
        {"two outcomes", {0.05, 0.95}, Step::kHeuristic, 0, {0.1, 0.9}},
        {"a zero stays", {0.02, 0.0, 0.98}, Step::kHeuristic, 0, {0.1, 0.0, 0.9}},
        {"twenty outcomes", twenty, Step::kHeuristic, 0, twentyExpected},
        {"twenty-five outcomes", twentyFive, Step::kHeuristic, 0, twentyFive},
        {"uniform on request", {0.7, 0.3, 0.0}, Step::kUniform, 0, {0.5, 0.5, 0.0}},
        {"epsilon cutoff", {0.9999, 0.0001, 0.0}, Step::kCutoff, 1, {0.994, 0.006, 0.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ZUN_network net;
        jointree_test::BuildCptNetwork(net, {static_cast<int>(row.prior.size()), 2}, {{}, {0}});
        ASSERT_EQ(0, net.GetNode(0)->GetDefinition()->SetDefinition(row.prior));
        ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(row.evidence));
        std::unique_ptr<ZUN_rnetList> list =
            SplitIntoRelevantComponents(net, ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC);
        ASSERT_TRUE(list);
        ASSERT_EQ(1, list->GetCount());
        ZUN_random random(5);
        ZUN_componentView view(net, *list->GetComponent(0), random);
        ZUN_sampler sampler(view);
        sampler.Prepare();
        ASSERT_EQ(static_cast<int>(row.prior.size()), sampler.GetNode(0).outcomes);
        EXPECT_TRUE(sampler.GetNode(0).ancestor);
        EXPECT_FALSE(sampler.GetNode(1).ancestor);
        if (row.step == Step::kCutoff)
            sampler.ApplyEpsilonCutoff(0);
        else
            sampler.InitImportanceHeuristic(0, row.step == Step::kUniform);
        const ZUN_doubleMatrix& q = *sampler.GetNode(0).importance;
        ASSERT_EQ(static_cast<int>(row.expected.size()), q.GetSize());
        for (int k = 0; k < q.GetSize(); ++k) {  // zeros exactly
            const double expected = row.expected[static_cast<size_t>(k)];
            EXPECT_NEAR(expected, q[k], expected == 0.0 ? 0.0 : 1e-15) << k;
        }
        // The observed node is no ancestor: its table stays.
        sampler.InitImportanceHeuristic(1, false);
        for (int k = 0; k < 2 * q.GetSize(); ++k)
            EXPECT_EQ((*sampler.GetNode(1).table)[k], (*sampler.GetNode(1).importance)[k]);
        sampler.Finish();
    }
}

}  // namespace
