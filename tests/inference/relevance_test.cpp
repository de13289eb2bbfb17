// Relevance reduction and what clustering and the relevance decomposition
// (ids 0, 11, 12) do beyond the posteriors checked in exactUpdating_test:
// the orderings, controlled qualitative nodes, the fallback to the
// decomposition, its batches and their halving read from the clique joints
// each join tree leaves in the matrix cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/discreteValues.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/ve_oracle.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::LoggedErrors;
using jointree_test::RandomizeTables;
using jointree_test::Targets;

int AddCpt(ZUN_network& net, const char* id, int states, const std::vector<int>& parents,
           const std::vector<double>& table) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states));
    for (int p : parents) EXPECT_EQ(0, net.AddArc(p, h));
    EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetDefinition(table));
    return h;
}

ZUN_rnetNode* RecordOf(const ZUN_rnet& rnet, int handle) {
    for (ZUN_rnetNode* r : rnet.GetNodes())
        if (r->GetNode() != nullptr && r->GetNode()->GetHandle() == handle) return r;
    return nullptr;
}

std::vector<double> Entries(const ZUN_doubleMatrix& m) { return {m.GetItems(), m.GetItems() + m.GetSize()}; }
std::vector<double> Beliefs(ZUN_network& net, int h) { return Entries(*net.GetNode(h)->GetValue()->GetMatrix()); }

TEST(Relevance, BarrenNodesArePrunedOnlyWhenTargetsAreCounted) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.3, 0.7});
    const int b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.2, 0.8});
    const int c = AddCpt(net, "C", 2, {b}, {0.5, 0.5, 0.6, 0.4});
    AddCpt(net, "D", 2, {a}, {0.1, 0.9, 0.4, 0.6});
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, 0);
    ASSERT_EQ(1, list->GetCount());
    EXPECT_EQ(4, (*list)[0]->GetNumberOfNodes());
    ASSERT_EQ(0, net.SetTarget(b, true));
    list = SplitIntoRelevantComponents(net, 0);
    ASSERT_EQ(1, list->GetCount());
    EXPECT_EQ(2, (*list)[0]->GetNumberOfNodes());
    EXPECT_EQ(nullptr, RecordOf(*(*list)[0], c));
    ReleaseComponent(list.get(), 0);
    EXPECT_EQ(nullptr, (*list)[0]);
    ReleaseRelevantComponents(list);
    EXPECT_EQ(nullptr, list);
}

TEST(Relevance, EvidenceIsForcedThroughDeterministicRows) {
    ZUN_network net;
    net.EnableRelevance(false);  // only the reduction may force anything here
    const int a = AddCpt(net, "A", 2, {}, {0.4, 0.6});
    const int c = AddCpt(net, "C", 2, {a}, {0.0, 1.0, 0.3, 0.7});  // C = 1 under A = 0
    const int x = AddCpt(net, "X", 2, {}, {0.5, 0.5});
    const int y = AddCpt(net, "Y", 2, {x}, {1.0, 0.0, 0.7, 0.3});  // Y = 1 only under X = 1
    ASSERT_EQ(0, net.GetNode(a)->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, net.GetNode(y)->GetValue()->SetEvidence(1));
    ZUN_rnet reduced;
    ReduceNetwork(reduced, net, ZUN_RNET_DETERMINISTIC);
    EXPECT_EQ(1, RecordOf(reduced, c)->GetEvidence());
    EXPECT_EQ(1, RecordOf(reduced, x)->GetEvidence());
}

TEST(Relevance, OrderingsPutParentsFirstAndSparseEvidenceLeading) {
    ZUN_network net;
    net.EnableRelevance(false);
    const int u0 = AddCpt(net, "U0", 2, {}, {0.5, 0.5});
    const int o1 = AddCpt(net, "O1", 2, {}, {1.0, 0.0});  // half its entries are zero
    const int o2 = AddCpt(net, "O2", 2, {}, {0.6, 0.4});
    const int c3 = AddCpt(net, "C3", 2, {u0}, {0.5, 0.5, 0.2, 0.8});
    const int o4 = AddCpt(net, "O4", 2, {c3}, {0.5, 0.5, 0.2, 0.8});
    for (int h : {o1, o2, o4}) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(0));
    const auto handles = [](const ZUN_rnet& r) {
        std::vector<int> out;
        for (const ZUN_rnetNode* n : r.GetNodes()) out.push_back(n->GetNode()->GetHandle());
        return out;
    };
    ZUN_rnet rnet;
    rnet.Build(net, false, false);
    rnet.SortTopologically();
    EXPECT_EQ((std::vector<int>{u0, o1, o2, c3, o4}), handles(rnet));
    EXPECT_EQ(ZUN_RNET_MARK_ORDERED, rnet.GetNode(4)->GetMark());
    // Observed records by zero share (O2 before O4 on the tie, then O1); each
    // visit places the record's ancestors first.
    rnet.SortEvidenceFirst();
    EXPECT_EQ((std::vector<int>{o2, u0, c3, o4, o1}), handles(rnet));
}

// A controlled CAST or DeMorgan node stands alone with the table (q, 1 - q) of
// its baseline or prior belief, and nothing below it informs its parent.
TEST(Relevance, ControlledQualitativeNodesStandAloneWithTheirBaseline) {
    for (const int type : {ZUN_CAST, ZUN_DEMORGAN}) {
        SCOPED_TRACE(type);
        ZUN_network net;
        // Parentless, so their tables are their baselines or prior beliefs.
        const auto setBase = [&](int h, double q) {
            ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition();
            return type == ZUN_CAST ? dynamic_cast<ZUN_cast&>(*definition).SetBaseline(q)
                                    : dynamic_cast<ZUN_demorgan&>(*definition).SetPriorBelief(q);
        };
        const int p = net.AddNode(type, "P"), x = net.AddNode(type, "X"), z = net.AddNode(type, "Z");
        ASSERT_EQ(0, net.AddArc(p, x));
        ASSERT_EQ(0, net.AddArc(x, z));
        ASSERT_EQ(0, setBase(p, 0.6));
        ASSERT_EQ(0, setBase(x, 0.35));
        ASSERT_EQ(0, dynamic_cast<ZUN_beliefVector&>(*net.GetNode(x)->GetValue()).ControlValue(1));
        ZUN_rnet rnet;
        ASSERT_EQ(0, rnet.Build(net, false, false));
        EXPECT_EQ(0, RecordOf(rnet, x)->GetNumberOfParents());
        EXPECT_EQ((std::vector<double>{0.35, 0.65}), Entries(*RecordOf(rnet, x)->GetTable()));
        ASSERT_EQ(0, net.GetNode(z)->GetValue()->SetEvidence(0));
        for (const int algorithm : {0, 11}) {
            SCOPED_TRACE(algorithm);
            net.SetDefaultBNAlgorithm(algorithm);
            ASSERT_EQ(0, net.UpdateBeliefs());
            EXPECT_TRUE(velom_test::PosteriorsNear({{p, {0.6, 0.4}}}, {{p, Beliefs(net, p)}}, 1e-15));
            EXPECT_EQ((std::vector<double>{0.0, 1.0}), Beliefs(net, x));
        }
    }
}

// ---- clustering and the relevance decomposition ----

using Driver = int (*)(ZUN_network&);
using Cliques = std::set<std::vector<int>>;

// Runs the driver over poisoned beliefs: success and the targets' posteriors (every node's when there are none).
void ExpectSolved(ZUN_network& net, Driver driver, const velom_test::OracleResult& expected,
                  const std::vector<int>& targets) {
    jointree_test::PoisonBeliefs(net);
    EXPECT_EQ(ZUN_OK, driver(net));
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
    const struct {
        const char *batch, *limit3, *limit2;
        Driver driver;
        std::vector<int> cutLinks;  // i: no clique joins i and i + 1
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.batch ? c.batch : "-") + " " + (c.limit3 ? c.limit3 : "-") + " " +
                     (c.limit2 ? c.limit2 : "-"));
        net.Properties().Flush();
        if (c.batch) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", c.batch);
        if (c.limit3) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD3", c.limit3);
        if (c.limit2) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD2", c.limit2);
        net.ClearMatrixCache();
        ExpectSolved(net, c.driver, expected, {});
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
    const struct {
        const char *batch, *limit2;
        Cliques cliques;
    } cases[] = {{nullptr, "0", {{2, 0}, {3, 1}}}, {nullptr, "-2", {}}, {"2", "0", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.batch ? c.batch : "-") + " " + c.limit2);
        if (c.batch) net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", c.batch);
        net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD2", c.limit2);
        net.ClearMatrixCache();
        ExpectSolved(net, UpdateBeliefsRelevanceDecomposition, expected, {});
        EXPECT_EQ(c.cliques, CachedCliques(net));
    }
    // Clustering of both sinks, beyond a threshold of one entry, falls back to
    // the same decomposition; without the fallback it fails, logging the
    // code alone.
    net.Properties().Flush();
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "4");
    net.Properties().SetProperty("ZUN_CLUSTERING_INITIAL_THRESHOLD", "1");
    net.SetTarget(6, true);
    net.SetTarget(7, true);
    ExpectSolved(net, UpdateBeliefsClustering, expected, {6, 7});
    EXPECT_EQ((std::vector<int>{6, 7}), Targets(net));
    net.Properties().SetProperty("ZUN_REL_DECOMP_DISABLE_FALLBACK", "");
    net.Logger().Flush();
    EXPECT_EQ(ZUN_OUT_OF_MEMORY, UpdateBeliefsClustering(net));
    EXPECT_EQ(std::multiset<std::string>{"OUT OF MEMORY"}, LoggedErrors(net, ZUN_OUT_OF_MEMORY));
    EXPECT_EQ((std::vector<int>{6, 7}), Targets(net));
    net.SetTarget(7, false);  // one target: the threshold is lifted
    ExpectSolved(net, UpdateBeliefsClustering, expected, {6});
    // One target whose part is still a tree, M2 - T6 with T6 observed, beyond the threshold.
    const velom_test::OracleEvidence observed(std::map<int, int>{{6, 0}});
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, observed));
    net.SetTarget(6, false);
    net.SetTarget(2, true);
    ExpectSolved(net, UpdateBeliefsClustering, velom_test::JointOracleFromNetwork(net).Solve(observed), {2});
}

}  // namespace
