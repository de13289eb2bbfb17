// The join-tree drivers (clustering, relevance decomposition and its second
// variant) and the probability of evidence by join trees, against the
// enumeration oracle; the batches of the decomposition are read from the
// clique joints each join tree leaves in the network's matrix cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "inference/clustering.h"
#include "inference/drivers.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::PoisonBeliefs;
using jointree_test::RandomizeTables;
using jointree_test::Targets;
using velom_test::OracleEvidence;

using Driver = int (*)(ZUN_network&);

// Targets hold their posteriors; any other node kept its poisoned beliefs or
// was forced to a point mass, which then is its posterior.
void ExpectPosteriors(const ZUN_network& net, const velom_test::OracleResult& expected,
                      const std::vector<int>& targets) {
    jointree_test::ExpectPosteriors(net, expected, targets, 1e-10, true);
}

// Makes the parents of the observed nodes the only targets, as the
// probability-of-evidence entry of the network does.
void TargetParentsOfEvidence(ZUN_network& net) {
    net.ClearAllTargets();
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE))
            for (int p : net.GetNode(h)->GetParents()) net.SetTarget(p, true);
}

TEST(ClusteringDrivers, RandomNetworksMatchEnumeration) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 1 + static_cast<int>(seed / 4 % 14);  // every size in every scenario
        options.maxStates = options.nodeCount <= 7 ? 4 : options.nodeCount <= 10 ? 3 : 2;
        options.deterministicShare = seed % 3 == 0 ? 0.3 : 0.0;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        velom_test::OracleRandom random(seed);
        const int scenario = static_cast<int>(seed % 4);  // none, hard, hard and virtual, targets
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = scenario == 0 ? 0 : random.Between(1, 3);
        kinds.soft = scenario >= 2 ? 1 : 0;
        kinds.controlled = seed % 10 == 7 ? 1 : 0;
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, kinds, seed);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        if (scenario == 3)
            for (int h : handles)
                if (random.Chance(0.3)) net.SetTarget(h, true);
        net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", std::to_string(random.Between(1, 5)).c_str());
        const std::vector<int> targets = Targets(net);
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        for (int id : {0, 11, 12}) {
            net.SetDefaultBNAlgorithm(id);
            PoisonBeliefs(net);
            EXPECT_EQ(0, net.UpdateBeliefs()) << "algorithm " << id;
            ExpectPosteriors(net, expected, targets);
            EXPECT_EQ(targets, Targets(net));
        }
        if (!evidence.controlled.empty()) continue;  // an intervention is not evidence
        const OracleEvidence hardOnly(evidence.states);
        for (auto& soft : evidence.likelihoods) net.GetNode(soft.first)->GetValue()->ClearVirtualEvidence();
        TargetParentsOfEvidence(net);
        const double hard = oracle.ProbabilityOfEvidence(hardOnly);
        EXPECT_NEAR(hard, ProbEvidenceClustering(net), 1e-10 * hard);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence({}, evidence.likelihoods)));
        net.ClearAllTargets();  // no targets: every component counts, virtual evidence too
        const double all = oracle.ProbabilityOfEvidence(evidence);
        EXPECT_NEAR(all, ProbEvidenceClustering(net), 1e-10 * all);
    }
}

// A has 4 states; B = 1 needs A in {0, 1}, C = 1 needs A in {2, 3}: each
// observation is possible alone but not both, which leaves A and D with zero
// potentials.
TEST(ClusteringDrivers, ImpossibleEvidence) {
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(jointree_test::BuildImpossibleEvidence(net));
    net.Logger().Flush();
    net.SetDefaultBNAlgorithm(0);
    EXPECT_EQ(-43, net.UpdateBeliefs());
    EXPECT_EQ(jointree_test::ImpossibleEvidenceMessages(), jointree_test::LoggedErrors(net, -43));
    for (Driver driver : {UpdateBeliefsRelevanceDecomposition, UpdateBeliefsRelevanceDecomposition2}) {
        net.Logger().Flush();
        EXPECT_EQ(0, driver(net));
        EXPECT_GT(net.Logger().GetNumberOfErrors(), 0);
    }
}

// The node lists of the clique joints in the matrix cache (each handle list descending).
std::set<std::vector<int>> CachedCliques(const ZUN_network& net) {
    std::set<const ZUN_matrixCacheEntry*> entries;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        std::vector<const ZUN_matrixCacheEntry*> found;
        net.GetCachedMatrices(h, found);
        entries.insert(found.begin(), found.end());
    }
    std::set<std::vector<int>> cliques;
    for (const ZUN_matrixCacheEntry* entry : entries) EXPECT_TRUE(cliques.insert(entry->nodes).second);
    return cliques;
}

TEST(ClusteringDrivers, FallbackAndSingleTarget) {
    // A -> B, A -> C, B -> D, C -> D with D observed: every part holding A or
    // B needs cliques of 8 and 4 entries, beyond a threshold of 1.
    for (std::uint64_t seed = 40; seed < 44; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        BuildCptNetwork(net, {3, 2, 2, 2}, {{}, {0}, {0}, {1, 2}});
        RandomizeTables(net, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        const OracleEvidence evidence(std::map<int, int>{{3, static_cast<int>(seed % 2)}});
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        net.SetTarget(1, true);
        net.SetTarget(0, true);
        net.Properties().SetProperty("ZUN_CLUSTERING_INITIAL_THRESHOLD", "1");
        PoisonBeliefs(net);
        EXPECT_EQ(0, UpdateBeliefsClustering(net));  // by the fallback
        ExpectPosteriors(net, expected, {0, 1});
        EXPECT_EQ((std::vector<int>{0, 1}), Targets(net));

        net.Properties().SetProperty("ZUN_REL_DECOMP_DISABLE_FALLBACK", "");
        net.Logger().Flush();
        EXPECT_EQ(-42, UpdateBeliefsClustering(net));
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        EXPECT_EQ((std::vector<int>{0, 1}), Targets(net));
        net.SetTarget(1, false);  // one target: the threshold is lifted
        PoisonBeliefs(net);
        EXPECT_EQ(0, UpdateBeliefsClustering(net));
        ExpectPosteriors(net, expected, {0});
    }
}

TEST(ClusteringDrivers, SingleTargetFailuresGiveMinus42) {
    // A -> B -> D -> F <- E <- C <- A: F's part has a chordless cycle, which
    // heuristic 4 cannot triangulate, whatever the limit.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 2, 2, 2, 2}, {{}, {0}, {0}, {1}, {2}, {3, 4}});
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "4");
    net.SetTarget(5, true);
    net.Logger().Flush();
    EXPECT_EQ(-42, UpdateBeliefsClustering(net));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer allocator aborts on oversized requests
    // Thirty 3-state roots pairwise married by observed children: one clique
    // of 3^30 entries for the single target, beyond memory.
    ZUN_network big;
    jointree_test::BuildMarriedRoots(big);
    big.SetOptions(0);
    for (int h = 30; h < big.GetNumberOfNodes(); ++h) ASSERT_EQ(0, big.GetNode(h)->GetValue()->SetEvidence(0));
    big.SetTarget(0, true);
    EXPECT_EQ(-42, UpdateBeliefsClustering(big));
#endif
}

TEST(RelevanceDecomposition, BatchesFromTheEndOfTheOrder) {
    // A chain of 40: a batch's part runs from its first to its last node (the
    // roots above are absorbed, the nodes below barren), one clique per link.
    ZUN_network net;
    std::vector<std::vector<int>> parents(40);
    for (int i = 1; i < 40; ++i) parents[static_cast<std::size_t>(i)] = {i - 1};
    BuildCptNetwork(net, std::vector<int>(40, 2), parents);
    RandomizeTables(net, 5);
    const velom_test::OracleResult expected = velom_test::VeOracleFromNetwork(net).Solve();
    net.EnableMatrixCache(true);
    struct Case {
        const char* batch;
        const char* limit3;
        const char* limit2;
        Driver driver;
        std::vector<int> cutLinks;  // i: no clique joins i and i + 1
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, UpdateBeliefsRelevanceDecomposition, {7}},  // 39..8, then 7..0
        {nullptr, "-1", nullptr, UpdateBeliefsRelevanceDecomposition, {7}},     // unlimited
        {"0", nullptr, nullptr, UpdateBeliefsRelevanceDecomposition, {}},       // one final batch
        {"10", nullptr, nullptr, UpdateBeliefsRelevanceDecomposition, {9, 19, 29}},
        // 31 links of 4 entries exceed 60: halves 23..8 and 39..24 (15 links each)
        {nullptr, "60", "-2", UpdateBeliefsRelevanceDecomposition, {7, 23}},
        {nullptr, "59", nullptr, UpdateBeliefsRelevanceDecomposition, {7, 15, 23, 31}},
        {nullptr, "60", nullptr, UpdateBeliefsRelevanceDecomposition2, {}},  // id 12 ignores it
        {nullptr, nullptr, "60", UpdateBeliefsRelevanceDecomposition2, {9, 19, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.batch ? c.batch : "-") + " " + (c.limit3 ? c.limit3 : "-") + " " +
                     (c.limit2 ? c.limit2 : "-"));
        net.Properties().Flush();
        if (c.batch) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", c.batch);
        if (c.limit3) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD3", c.limit3);
        if (c.limit2) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD2", c.limit2);
        net.ClearMatrixCache();
        PoisonBeliefs(net);
        EXPECT_EQ(0, c.driver(net));
        ExpectPosteriors(net, expected, {});
        std::set<std::vector<int>> links;
        for (int i = 0; i < 39; ++i)
            if (std::count(c.cutLinks.begin(), c.cutLinks.end(), i) == 0) links.insert({i + 1, i});
        EXPECT_EQ(links, CachedCliques(net));
    }
}

TEST(RelevanceDecomposition, FailedBatchesAreHalvedWithTheHalfLimit) {
    // S0 -> M2 -> T6 <- M3 <- S1 and S1 -> M4 -> T7 <- M5 <- S0: the moral graph
    // of the whole network has a chordless cycle (heuristic 4 fails on it), the
    // parts of T6 or of T7 alone do not.
    ZUN_network net;
    BuildCptNetwork(net, std::vector<int>(8, 2), {{}, {}, {0}, {1}, {1}, {0}, {2, 3}, {4, 5}});
    RandomizeTables(net, 8);
    const velom_test::OracleResult expected = velom_test::JointOracleFromNetwork(net).Solve();
    ASSERT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}),
              std::vector<int>(net.PartialOrdering().begin(), net.PartialOrdering().end()));
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "4");
    net.EnableMatrixCache(true);
    // The batch 7..0 fails; its upper half {3, 2, 1, 0} is two links S-M,
    // which a half limit of -2 fails too (their halves are single records).
    // The lower half {7, 6, 5, 4} fails, and so does {7, 6}; alone, each node
    // is a single record once its ancestors are absorbed.
    const std::set<std::vector<int>> links = {{2, 0}, {3, 1}};
    for (const char* limit2 : {"0", "-2"}) {
        SCOPED_TRACE(limit2);
        net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD2", limit2);
        net.ClearMatrixCache();
        PoisonBeliefs(net);
        EXPECT_EQ(0, UpdateBeliefsRelevanceDecomposition(net));
        ExpectPosteriors(net, expected, {});
        EXPECT_EQ(std::string(limit2) == "0" ? links : std::set<std::vector<int>>{}, CachedCliques(net));
    }
    // Clustering of both sinks falls back to the same decomposition.
    net.SetTarget(6, true);
    net.SetTarget(7, true);
    net.ClearMatrixCache();
    PoisonBeliefs(net);
    EXPECT_EQ(0, UpdateBeliefsClustering(net));
    ExpectPosteriors(net, expected, {6, 7});
    EXPECT_EQ((std::vector<int>{6, 7}), Targets(net));
}

TEST(ProbEvidenceClustering, ObservedNodesOutsideEveryComponent) {
    // A -> B, C -> D, E alone; A and D observed, C the target (the parent of
    // D). A is cut from B and dropped by the split, yet its prior counts.
    ZUN_network net;
    BuildCptNetwork(net, {2, 2, 3, 2, 2}, {{}, {0}, {}, {2}, {}});
    RandomizeTables(net, 11);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    ASSERT_EQ(0, net.GetNode(0)->GetValue()->SetEvidence(1));
    ASSERT_EQ(0, net.GetNode(3)->GetValue()->SetEvidence(0));
    net.SetTarget(2, true);
    net.SetTarget(4, true);
    PoisonBeliefs(net);
    const double pa = (*net.GetNode(0)->GetDefinition()->GetDefinition())[1];
    const ZUN_doubleMatrix& c = *net.GetNode(2)->GetDefinition()->GetDefinition();
    const ZUN_doubleMatrix& d = *net.GetNode(3)->GetDefinition()->GetDefinition();
    const double pd = c[0] * d[0] + c[1] * d[2] + c[2] * d[4];
    EXPECT_NEAR(pa * pd, ProbEvidenceClustering(net), 1e-15);
    EXPECT_NEAR(oracle.ProbabilityOfEvidence(OracleEvidence(std::map<int, int>{{0, 1}, {3, 0}})), pa * pd, 1e-15);
    // E forms a component of one unobserved record: it receives its prior.
    const ZUN_nodeVal& e = *net.GetNode(4)->GetValue();
    ASSERT_TRUE(e.IsValueValid());
    EXPECT_EQ((*net.GetNode(4)->GetDefinition()->GetDefinition())[1], (*e.GetMatrix())[1]);

    // Every node observed: no component is left, the chain of entries is P(e).
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, net.GetNode(2)->GetValue()->SetEvidence(2));
    ASSERT_EQ(0, net.GetNode(4)->GetValue()->SetEvidence(0));
    TargetParentsOfEvidence(net);
    const OracleEvidence all(std::map<int, int>{{0, 1}, {1, 0}, {2, 2}, {3, 0}, {4, 0}});
    EXPECT_NEAR(oracle.ProbabilityOfEvidence(all), ProbEvidenceClustering(net), 1e-15);

    ZUN_network empty;
    EXPECT_EQ(0.0, ProbEvidenceClustering(empty));
}

}  // namespace
