// What is particular to clustering and the relevance decomposition (the
// posteriors are checked for every algorithm in exactUpdating_test): the
// fallback to the decomposition and its limits, the batches and their
// halving read from the clique joints each join tree leaves in the matrix
// cache, the failures, and the probability of evidence of observed nodes left
// outside every component.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "inference/clustering.h"
#include "inference/drivers.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/ve_oracle.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::PoisonBeliefs;
using jointree_test::RandomizeTables;
using jointree_test::Targets;
using velom_test::OracleEvidence;

using Driver = int (*)(ZUN_network&);
using Cliques = std::set<std::vector<int>>;

void ExpectPosteriors(const ZUN_network& net, const velom_test::OracleResult& expected,
                      const std::vector<int>& targets) {
    jointree_test::ExpectPosteriors(net, expected, targets, 1e-10, true);
}

// The node lists of the clique joints in the matrix cache (each handle list descending).
Cliques CachedCliques(const ZUN_network& net) {
    std::set<const ZUN_matrixCacheEntry*> entries;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        std::vector<const ZUN_matrixCacheEntry*> found;
        net.GetCachedMatrices(h, found);
        entries.insert(found.begin(), found.end());
    }
    Cliques cliques;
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
        const OracleEvidence evidence(std::map<int, int>{{3, static_cast<int>(seed % 2)}});
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        const velom_test::OracleResult expected = velom_test::JointOracleFromNetwork(net).Solve(evidence);
        net.SetTarget(1, true);
        net.SetTarget(0, true);
        net.Properties().SetProperty("ZUN_CLUSTERING_INITIAL_THRESHOLD", "1");
        PoisonBeliefs(net);
        EXPECT_EQ(ZUN_OK, UpdateBeliefsClustering(net));  // by the fallback
        ExpectPosteriors(net, expected, {0, 1});
        EXPECT_EQ((std::vector<int>{0, 1}), Targets(net));

        net.Properties().SetProperty("ZUN_REL_DECOMP_DISABLE_FALLBACK", "");
        net.Logger().Flush();
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsClustering(net));
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        EXPECT_EQ((std::vector<int>{0, 1}), Targets(net));
        net.SetTarget(1, false);  // one target: the threshold is lifted
        PoisonBeliefs(net);
        EXPECT_EQ(ZUN_OK, UpdateBeliefsClustering(net));
        ExpectPosteriors(net, expected, {0});
    }
}

// A -> B -> D -> F <- E <- C <- A and G, a child of A: F's part has a
// chordless cycle, which heuristic 4 cannot triangulate, whatever the limit.
void BuildUntriangulable(ZUN_network& net) {
    BuildCptNetwork(net, std::vector<int>(7, 2), {{}, {0}, {0}, {1}, {2}, {3, 4}, {0}});
    RandomizeTables(net, 6);
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "4");
}

TEST(ClusteringDrivers, SingleTargetFailuresGiveMinus42) {
    ZUN_network net;
    BuildUntriangulable(net);
    net.SetTarget(5, true);
    net.Logger().Flush();
    EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsClustering(net));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer allocator aborts on oversized requests
    // Thirty 3-state roots pairwise married by observed children: one clique
    // of 3^30 entries for the single target, beyond memory.
    ZUN_network big;
    jointree_test::BuildMarriedRoots(big);
    big.SetOptions(0);
    for (int h = 30; h < big.GetNumberOfNodes(); ++h) ASSERT_EQ(0, big.GetNode(h)->GetValue()->SetEvidence(0));
    big.SetTarget(0, true);
    EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsClustering(big));
#endif
}

TEST(RelevanceDecomposition, FailedSingleTargetBatchFailsTheRun) {
    // Targets C, F and G, batches of one from the end of the order: G's
    // batch is solved, F's fails even unlimited and ends the run. In one
    // final batch of the three, and in the second variant, the list is
    // halved (G | F C), then (F | C): C is solved, F fails.
    struct Case {
        Driver driver;
        const char* batch;
        std::vector<int> solved, untouched;
    };
    const Case cases[] = {{UpdateBeliefsRelevanceDecomposition, "1", {6}, {0, 1, 2, 3, 4, 5}},
                          {UpdateBeliefsRelevanceDecomposition, "4", {2}, {0, 1, 3, 4, 5, 6}},
                          {UpdateBeliefsRelevanceDecomposition2, "1", {2}, {0, 1, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver == UpdateBeliefsRelevanceDecomposition ? "id 11" : "id 12") + ", batch " +
                     c.batch);
        ZUN_network net;
        BuildUntriangulable(net);
        const velom_test::OracleResult expected = velom_test::JointOracleFromNetwork(net).Solve();
        net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", c.batch);
        for (int t : {2, 5, 6}) net.SetTarget(t, true);
        PoisonBeliefs(net);
        net.Logger().Flush();
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, c.driver(net));
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        EXPECT_EQ((std::vector<int>{2, 5, 6}), Targets(net));  // restored
        jointree_test::ExpectPosteriors(net, expected, c.solved, 1e-10, false);
        for (int h : c.untouched) EXPECT_FALSE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
    }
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
        const char *batch, *limit3, *limit2;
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
        EXPECT_EQ(ZUN_OK, c.driver(net));
        ExpectPosteriors(net, expected, {});
        Cliques links;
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
    // is a single record once its ancestors are absorbed. Batches of two
    // fail at {7, 6} and are halved the same way; in {5, 4}, {3, 2} and
    // {1, 0} the roots are absorbed or alone.
    struct Case {
        const char *batch, *limit2;
        Cliques cliques;
    };
    const Case cases[] = {{nullptr, "0", {{2, 0}, {3, 1}}}, {nullptr, "-2", {}}, {"2", "0", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.batch ? c.batch : "-") + " " + c.limit2);
        if (c.batch) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", c.batch);
        net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD2", c.limit2);
        net.ClearMatrixCache();
        PoisonBeliefs(net);
        EXPECT_EQ(ZUN_OK, UpdateBeliefsRelevanceDecomposition(net));
        ExpectPosteriors(net, expected, {});
        EXPECT_EQ(c.cliques, CachedCliques(net));
    }
    // Clustering of both sinks falls back to the same decomposition.
    net.Properties().Flush();
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "4");
    net.SetTarget(6, true);
    net.SetTarget(7, true);
    PoisonBeliefs(net);
    EXPECT_EQ(ZUN_OK, UpdateBeliefsClustering(net));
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
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence(std::map<int, int>{{0, 1}, {3, 0}})));
    net.SetTarget(2, true);
    net.SetTarget(4, true);
    PoisonBeliefs(net);
    const auto table = [&net](int h) { return *net.GetNode(h)->GetDefinition()->GetDefinition(); };
    const double pd = table(2)[0] * table(3)[0] + table(2)[1] * table(3)[2] + table(2)[2] * table(3)[4];
    EXPECT_NEAR(table(0)[1] * pd, ProbEvidenceClustering(net), 1e-15);
    EXPECT_NEAR(oracle.ProbabilityOfEvidence(OracleEvidence(std::map<int, int>{{0, 1}, {3, 0}})), table(0)[1] * pd,
                1e-15);
    // E forms a component of one unobserved record: it receives its prior.
    ASSERT_TRUE(net.GetNode(4)->GetValue()->IsValueValid());
    EXPECT_EQ(table(4)[1], (*net.GetNode(4)->GetValue()->GetMatrix())[1]);

    // Every node observed: no component is left, the chain of entries is P(e).
    const OracleEvidence all(std::map<int, int>{{0, 1}, {1, 0}, {2, 2}, {3, 0}, {4, 0}});
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence(std::map<int, int>{{1, 0}, {2, 2}, {4, 0}})));
    net.ClearAllTargets();
    net.SetTarget(0, true);
    net.SetTarget(2, true);  // the parents of the observed nodes
    EXPECT_NEAR(oracle.ProbabilityOfEvidence(all), ProbEvidenceClustering(net), 1e-15);

    ZUN_network empty;
    EXPECT_EQ(0.0, ProbEvidenceClustering(empty));
}

}  // namespace
