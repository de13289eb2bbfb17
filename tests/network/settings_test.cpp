// Validation of the algorithm settings and parameter blocks, rule by rule at
// their boundaries, and the clustering algorithm's matrix cache.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/nodeDef.h"
#include "network/node.h"

// An out-of-range id is ignored rather than reported: the getter keeps returning the last accepted
// id. The cases show 12 accepted and 13 ignored for Bayesian networks, and 0 and 1 accepted but 2
// ignored for influence diagrams.
TEST(Settings, AlgorithmIdsOutOfRangeAreIgnored) {
    ZUN_network net;
    // Setting 7 first, away from any default, lets each ignored id show up as the getter still
    // reading 7.
    net.SetDefaultBNAlgorithm(7);
    for (int id : {13, -1, INT_MIN, INT_MAX}) {
        net.SetDefaultBNAlgorithm(id);
        EXPECT_EQ(net.GetDefaultBNAlgorithm(), 7) << id;
    }
    net.SetDefaultIDAlgorithm(1);
    for (int id : {2, -1, INT_MIN}) {
        net.SetDefaultIDAlgorithm(id);
        EXPECT_EQ(net.GetDefaultIDAlgorithm(), 1) << id;
    }
    net.SetDefaultIDAlgorithm(0);
    EXPECT_EQ(net.GetDefaultIDAlgorithm(), 0);
    net.SetDefaultBNAlgorithm(12);
    EXPECT_EQ(net.GetDefaultBNAlgorithm(), 12);

    // Counts and the integer parameter: below 1 refused and left alone.
    EXPECT_EQ(net.SetNumberOfSamples(0), -2);
    // Refused counts return -2, and the getters below still read the starting values 10000, 10000
    // and 5, so a refusal changes nothing.
    EXPECT_EQ(net.SetNumberOfDiscretizationSamples(-5), -2);
    EXPECT_EQ(net.SetIntegerParameter(0), -2);
    EXPECT_EQ(net.GetNumberOfSamples(), 10000);
    EXPECT_EQ(net.GetNumberOfDiscretizationSamples(), 10000);
    EXPECT_EQ(net.GetIntegerParameter(), 5);
    // 1 is the smallest count accepted, with status 0.
    EXPECT_EQ(net.SetNumberOfSamples(1), 0);
    EXPECT_EQ(net.GetNumberOfSamples(), 1);
    EXPECT_EQ(net.SetIntegerParameter(1), 0);
    EXPECT_EQ(net.GetIntegerParameter(), 1);
}

// Each case changes a default-constructed block. A valid block is stored with status 0; an invalid
// one returns -2 and leaves the network's default block in place.
TEST(Settings, ParameterBlockRulesAtTheirBoundaries) {
    struct EpisCase {
        std::function<void(ZUN_episParams&)> change;
        bool valid;
    };
    // Rules these cases pin: proplen at least 1; numstates1 < numstates2 < numstates3 strictly;
    // doubling eps2 past eps1, or eps3 past eps2, is refused, but all three equal is accepted;
    // eps4 is not checked at all.
    const std::vector<EpisCase> epis = {
        {[](ZUN_episParams& p) { p.proplen = 0; }, false},
        {[](ZUN_episParams& p) { p.proplen = 1; }, true},
        {[](ZUN_episParams& p) { p.numstates2 = p.numstates3; }, false},
        {[](ZUN_episParams& p) { p.numstates2 = p.numstates1; }, false},
        {[](ZUN_episParams& p) { p.numstates1 = p.numstates2 - 1; }, true},
        {[](ZUN_episParams& p) { p.eps2 = p.eps1 * 2; }, false},
        {[](ZUN_episParams& p) { p.eps3 = p.eps2 * 2; }, false},
        {[](ZUN_episParams& p) { p.eps1 = p.eps2 = p.eps3; }, true},
        {[](ZUN_episParams& p) { p.eps4 = -7.0; }, true},
    };
    for (size_t i = 0; i < epis.size(); ++i) {
        ZUN_network net;
        ZUN_episParams p;
        epis[i].change(p);
        EXPECT_EQ(p.IsValid(), epis[i].valid) << i;
        EXPECT_EQ(net.SetEpisParams(p), epis[i].valid ? 0 : -2) << i;
        EXPECT_EQ(net.GetEpisParams() == (epis[i].valid ? p : ZUN_episParams()), true) << i;
        // Every case moves the block off its defaults, so a field left out of operator== would
        // make its case compare equal here.
        EXPECT_FALSE(p == ZUN_episParams()) << "every field takes part in equality, case " << i;
    }

    struct TuningCase {
        std::function<void(ZUN_annealedMapTuning&)> change;
        bool valid;
    };
    // Bounds shown: speed within 0.5 to 0.99; Tmin and kReheat above zero; Tinit above Tmin
    // (0.0005 lies below the default Tmin of 0.001); numCycle at least 1; iStopSteps not below
    // iReheatSteps.
    const std::vector<TuningCase> tuning = {
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.5; }, true},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.99; }, true},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.995; }, false},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.49; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tmin = 0.0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.kReheat = 0.0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tinit = 0.0005; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tinit = t.Tmin; }, false},
        {[](ZUN_annealedMapTuning& t) { t.numCycle = 0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.iReheatSteps = 0; t.iStopSteps = 0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.iStopSteps = t.iReheatSteps; }, true},
        {[](ZUN_annealedMapTuning& t) { t.iStopSteps = t.iReheatSteps - 1; }, false},
    };
    for (size_t i = 0; i < tuning.size(); ++i) {
        ZUN_network net;
        ZUN_annealedMapTuning t;
        tuning[i].change(t);
        EXPECT_EQ(t.IsValid(), tuning[i].valid) << i;
        EXPECT_EQ(net.SetAnnealedMapTuning(t), tuning[i].valid ? 0 : -2) << i;
        // After a refusal the stored values stay at their defaults: speed 0.8, Tmin 0.001,
        // iStopSteps 20.
        EXPECT_EQ(net.GetAnnealedMapTuning().speed, tuning[i].valid ? t.speed : 0.8) << i;
        EXPECT_EQ(net.GetAnnealedMapTuning().Tmin, tuning[i].valid ? t.Tmin : 0.001) << i;
        EXPECT_EQ(net.GetAnnealedMapTuning().iStopSteps, tuning[i].valid ? t.iStopSteps : 20) << i;
    }

    ZUN_annealedMapTuning t;
    t.kMAP = 9;
    t.kRFC = 0.25;
    t.speed = 0.6;
    t.numCycle = 4;
    // SetDefaults resets speed and numCycle but leaves kMAP and kRFC as set.
    t.SetDefaults();
    EXPECT_EQ(t.speed, 0.8);
    EXPECT_EQ(t.numCycle, 1);
    EXPECT_EQ(t.kMAP, 9);
    EXPECT_EQ(t.kRFC, 0.25);
}

// While the cache is disabled, lookups return -3 and AddCachedMatrix returns null.
TEST(Settings, MatrixCache) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->SetNumberOfOutcomes(3), 0);
    std::vector<const ZUN_matrixCacheEntry*> found;
    EXPECT_EQ(net.GetCachedMatrices(a, found), -3);
    EXPECT_EQ(net.AddCachedMatrix({a}), nullptr);

    net.EnableMatrixCache(true);
    // Dimensions follow the order of the given handles: B's 3 outcomes first, then A's 2.
    ZUN_doubleMatrix* ab = net.AddCachedMatrix({b, a});
    ASSERT_NE(ab, nullptr);
    ASSERT_EQ(ab->GetNumberOfDimensions(), 2);
    EXPECT_EQ(ab->GetSizeOfDimension(0), 3);
    EXPECT_EQ(ab->GetSizeOfDimension(1), 2);
    net.AddCachedMatrix({c});
    // Enabling an enabled cache keeps its entries, which the lookups below still find.
    net.EnableMatrixCache(true);  // an existing cache is kept
    // A lookup collects each entry whose node list holds the node, so A finds only the {B, A}
    // entry.
    EXPECT_EQ(net.GetCachedMatrices(a, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->matrix.get(), ab);
    EXPECT_EQ(found[0]->nodes, (std::vector<int>{b, a}));
    found.clear();
    EXPECT_EQ(net.GetCachedMatrices(c, found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->nodes, std::vector<int>{c});
    // A handle that names no node returns -2, apart from the -3 of a disabled cache.
    EXPECT_EQ(net.GetCachedMatrices(7, found), -2);

    // Clearing drops the entries but keeps the cache enabled, so lookups succeed with nothing
    // found.
    net.ClearMatrixCache();
    found.clear();
    EXPECT_EQ(net.GetCachedMatrices(a, found), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(net.IsMatrixCacheEnabled());
    net.EnableMatrixCache(false);
    EXPECT_FALSE(net.IsMatrixCacheEnabled());
    EXPECT_EQ(net.GetCachedMatrices(a, found), -3);
}
