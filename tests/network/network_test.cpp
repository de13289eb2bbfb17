// The network record: defaults, copying with its option bits, the random
// stream of a copy, self-assignment, the cached order of a copy, and
// emptying with DeleteAllNodes checked field by field against a table of
// defaults written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"
#include "support/array_conversions.h"

namespace {

constexpr int kRoot = 0x8000;

using velom_test::ToVector;

// Every default of the network record, as this test expects them.
void ExpectDefaults(const ZUN_network& net, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(net.GetNumberOfNodes(), 0);
    EXPECT_EQ(net.GetTargetCount(), 0);
    EXPECT_EQ(net.GetDefaultBNAlgorithm(), 0);
    EXPECT_EQ(net.GetDefaultIDAlgorithm(), 0);
    EXPECT_EQ(net.GetRandomSeed(), 0);
    EXPECT_EQ(net.GetNumberOfSamples(), 10000);
    EXPECT_EQ(net.GetNumberOfDiscretizationSamples(), 10000);
    EXPECT_TRUE(net.IsZeroAvoidanceEnabled());
    EXPECT_FALSE(net.IsOutlierRejectionEnabled());
    EXPECT_FALSE(net.IsNoisyDecompEnabled());
    EXPECT_EQ(net.GetNoisyDecompLimit(), 4);
    EXPECT_EQ(net.GetOptions(), 3);
    EXPECT_EQ(net.GetLoadingFlags(), 0);
    EXPECT_FALSE(net.IsUpdating());
    EXPECT_EQ(net.GetBatchDepth(), 0);
    EXPECT_FALSE(net.IsOrderValid());
    EXPECT_EQ(net.Properties().GetNumberOfProperties(), 0);
    EXPECT_EQ(net.Documentation().GetCount(), 0);
    EXPECT_EQ(net.Submodels().GetSubmodelCount(), 1);
    EXPECT_EQ(net.GetNumberOfCases(), 0);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_FALSE(net.HasRandomGenerator());
    EXPECT_FALSE(net.IsMatrixCacheEnabled());
    EXPECT_EQ(net.ExtFunctions(), nullptr);
    EXPECT_EQ(net.GetUpdateListener(), nullptr);
    EXPECT_EQ(net.GetNodeHandleProvider(), nullptr);
    EXPECT_STREQ(net.Header().GetId(), "Unnamed");
    EXPECT_STREQ(net.Header().GetName(), "Unnamed");
    EXPECT_EQ(net.GetFirstNode(), -2);
    EXPECT_EQ(net.GetNodeSlotCount(), 0);
}

class CountingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int status) override {
        ++calls;
        lastStatus = status;
    }
    int calls = 0;
    int lastStatus = 0;
};

class FixedHandleProvider : public ZUN_nodeHandleProvider {
public:
    int GetHandle(ZUN_network&, int, const char*) override { return next++; }
    int next = 0;
};

ZUN_episParams ChangedEpis() {
    ZUN_episParams p;
    p.proplen = 9;
    p.numstates1 = 2;
    p.numstates2 = 3;
    p.numstates3 = 4;
    p.eps1 = 0.5;
    p.eps2 = 0.25;
    p.eps3 = 0.125;
    p.eps4 = 0.75;
    return p;
}

ZUN_annealedMapTuning ChangedTuning() {
    ZUN_annealedMapTuning t;
    t.speed = 0.6;
    t.Tmin = 0.01;
    t.Tinit = 0.5;
    t.kReheat = 0.2;
    t.kMAP = 3;
    t.kRFC = 0.7;
    t.numCycle = 4;
    t.iReheatSteps = 5;
    t.iStopSteps = 6;
    return t;
}

// Every field of the tuning, for comparing two of them.
std::vector<double> Fields(const ZUN_annealedMapTuning& t) {
    return {t.speed, t.Tmin, t.Tinit, t.kReheat, static_cast<double>(t.kMAP), t.kRFC,
            static_cast<double>(t.numCycle), static_cast<double>(t.iReheatSteps), static_cast<double>(t.iStopSteps)};
}

// A network with every setting away from its default and every owned object present.
void FillEverything(ZUN_network& net, CountingListener& listener, FixedHandleProvider& provider) {
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.SetTarget(b, true), 0);
    net.PartialOrdering();
    net.SetDefaultBNAlgorithm(7);
    net.SetDefaultIDAlgorithm(1);
    net.SetRandomSeed(1234);
    ASSERT_EQ(net.SetNumberOfSamples(77), 0);
    ASSERT_EQ(net.SetNumberOfDiscretizationSamples(88), 0);
    net.EnableZeroAvoidance(false);
    net.EnableOutlierRejection(true);
    net.EnableNoisyDecomp(true);
    net.SetNoisyDecompLimit(9);
    net.SetOptions(1);
    net.SetLoadingFlags(4);
    ASSERT_EQ(net.SetEpisParams(ChangedEpis()), 0);
    ASSERT_EQ(net.SetAnnealedMapTuning(ChangedTuning()), 0);
    ASSERT_EQ(net.SetIntegerParameter(12), 0);
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "3");
    net.Documentation().Add("Paper", "paper.pdf");
    net.Header().SetId("Net");
    net.Header().SetName("My network");
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
    ASSERT_NE(net.AddCase("first"), nullptr);
    net.Logger().LogError(-4, "kept message", nullptr);
    net.GetTemporalStructure();
    net.GetRandomGenerator().Next();
    net.EnableMatrixCache(true);
    std::vector<int> key{a};
    ASSERT_NE(net.AddCachedMatrix(key), nullptr);
    net.SetUpdateListener(&listener);
    net.SetNodeHandleProvider(&provider);
}

}  // namespace

TEST(NetworkRecord, NewNetworkDefaults) {
    ZUN_network net;
    ExpectDefaults(net, "new network");
    const ZUN_episParams epis = net.GetEpisParams();
    EXPECT_EQ(epis.proplen, 5);
    EXPECT_EQ(epis.numstates1, 5);
    EXPECT_EQ(epis.numstates2, 8);
    EXPECT_EQ(epis.numstates3, 20);
    EXPECT_EQ(epis.eps1, 0.006);
    EXPECT_EQ(epis.eps2, 0.0001);
    EXPECT_EQ(epis.eps3, 5e-05);
    EXPECT_EQ(epis.eps4, 5e-05);
    const ZUN_annealedMapTuning& tuning = net.GetAnnealedMapTuning();
    EXPECT_EQ(tuning.speed, 0.8);
    EXPECT_EQ(tuning.Tmin, 0.001);
    EXPECT_EQ(tuning.Tinit, 0.99);
    EXPECT_EQ(tuning.kReheat, 0.1);
    EXPECT_EQ(tuning.numCycle, 1);
    EXPECT_EQ(tuning.iReheatSteps, 10);
    EXPECT_EQ(tuning.iStopSteps, 20);
    EXPECT_EQ(net.GetIntegerParameter(), 5);
}

TEST(NetworkRecord, DeleteAllNodesRestoresDefaultsAndKeepsParameterBlocks) {
    ZUN_network net;
    CountingListener listener;
    FixedHandleProvider provider;
    FillEverything(net, listener, provider);
    // The redirect of the old log goes with it.
    ZUN_logger sink;
    net.Logger().RedirectToLogger(&sink);

    net.DeleteAllNodes();
    ExpectDefaults(net, "after DeleteAllNodes");
    EXPECT_EQ(net.Submodels().FindSubmodel("Group"), -2);
    EXPECT_EQ(net.Header().GetComment(), nullptr);
    net.Logger().LogError(-2, nullptr, nullptr);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(sink.GetNumberOfErrors(), 0);

    // Kept: the EPIS block, the integer parameter and the annealing tuning.
    EXPECT_TRUE(net.GetEpisParams() == ChangedEpis());
    EXPECT_EQ(net.GetIntegerParameter(), 12);
    EXPECT_EQ(Fields(net.GetAnnealedMapTuning()), Fields(ChangedTuning()));

    // The emptied network works as a new one: handles from 0, generated ids from Node0.
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 0);
    EXPECT_STREQ(net.GetNode(0)->GetId(), "Node0");
    EXPECT_EQ(provider.next, 0);  // the provider is no longer asked
    EXPECT_EQ(listener.calls, 0);
}

TEST(NetworkRecord, CopyHonoursOptionBits) {
    ZUN_network source;
    CountingListener listener;
    FixedHandleProvider provider;
    FillEverything(source, listener, provider);

    for (int options : {0, 1, 2, 4, 8, 15}) {
        SCOPED_TRACE(options);
        ZUN_network copy(source, options);
        EXPECT_EQ(copy.GetNumberOfNodes(), 2);
        EXPECT_EQ(copy.GetTargetCount(), 1);
        EXPECT_EQ(copy.GetDefaultBNAlgorithm(), 7);
        EXPECT_EQ(copy.GetDefaultIDAlgorithm(), 1);
        EXPECT_EQ(copy.GetRandomSeed(), 1234);
        EXPECT_EQ(copy.GetNumberOfSamples(), 77);
        EXPECT_EQ(copy.GetNumberOfDiscretizationSamples(), 88);
        EXPECT_FALSE(copy.IsZeroAvoidanceEnabled());
        EXPECT_TRUE(copy.IsOutlierRejectionEnabled());
        EXPECT_TRUE(copy.IsNoisyDecompEnabled());
        EXPECT_EQ(copy.GetNoisyDecompLimit(), 9);
        EXPECT_EQ(copy.GetOptions(), 1);
        EXPECT_EQ(copy.GetLoadingFlags(), 4);
        EXPECT_EQ(copy.GetBatchDepth(), 0);
        EXPECT_FALSE(copy.IsUpdating());
        EXPECT_TRUE(copy.GetEpisParams() == ChangedEpis());
        EXPECT_EQ(copy.GetIntegerParameter(), 12);
        EXPECT_EQ(Fields(copy.GetAnnealedMapTuning()), Fields(ChangedTuning()));
        EXPECT_STREQ(copy.Properties().GetPropertyValue(0), "3");
        EXPECT_STREQ(copy.Header().GetId(), "Net");
        EXPECT_STREQ(copy.Header().GetName(), "My network");
        EXPECT_NE(copy.Submodels().FindSubmodel("Group"), -2);
        EXPECT_EQ(copy.Logger().GetNumberOfErrors(), 1);
        EXPECT_STREQ(copy.Logger().GetLastErrorMessage(), "kept message");
        EXPECT_TRUE(copy.IsMatrixCacheEnabled());
        EXPECT_TRUE(copy.HasRandomGenerator());
        EXPECT_EQ(copy.GetNodeHandleProvider(), &provider);  // always copied

        EXPECT_EQ(copy.Documentation().GetCount(), (options & 1) ? 0 : 1);
        EXPECT_EQ(copy.FindTemporalStructure() != nullptr, (options & 2) == 0);
        EXPECT_EQ(copy.GetNumberOfCases(), (options & 4) ? 0 : 1);
        EXPECT_EQ(copy.GetUpdateListener(), (options & 8) ? nullptr : &listener);
        if (copy.FindTemporalStructure() != nullptr) {
            EXPECT_EQ(copy.FindTemporalStructure()->GetNetwork(), &copy);
        }

        // Owned objects are the copy's own.
        EXPECT_NE(&copy.Logger(), &source.Logger());
        EXPECT_NE(&copy.Submodels(), &source.Submodels());
        EXPECT_NE(copy.GetNode(0), source.GetNode(0));
    }

    // CopyFrom on a network that already holds things replaces all of it.
    ZUN_network target;
    target.AddNode(ZUN_CPT, "Old");
    target.AddNode(ZUN_CPT, "Older");
    target.AddNode(ZUN_CPT, "Oldest");
    target.Documentation().Add("old", "old.txt");
    EXPECT_EQ(target.CopyFrom(source, 1 | 4), 0);
    EXPECT_EQ(target.GetNumberOfNodes(), 2);
    EXPECT_EQ(target.GetNodeSlotCount(), 2);
    EXPECT_EQ(target.FindNode("Old"), -2);
    EXPECT_STREQ(target.GetNode(1)->GetId(), "B");
    EXPECT_EQ(target.Documentation().GetCount(), 1);  // bit 1: its own list is not replaced
    EXPECT_STREQ(target.Documentation().GetTitle(0), "old");
    EXPECT_EQ(target.GetNumberOfCases(), 0);
    EXPECT_NE(target.FindTemporalStructure(), nullptr);
    EXPECT_EQ(target.GetUpdateListener(), &listener);
}

TEST(NetworkRecord, CopyContinuesTheRandomStream) {
    ZUN_network source;
    source.SetRandomSeed(987654);
    ZUN_random& generator = source.GetRandomGenerator();
    for (int i = 0; i < 5; ++i) generator.Next();
    generator.SampleNormal(0.0, 1.0);  // leaves a spare deviate behind

    ZUN_random reference(987654);
    for (int i = 0; i < 5; ++i) reference.Next();
    reference.SampleNormal(0.0, 1.0);

    ZUN_network copy(source, 0);
    ZUN_network assigned;
    assigned = source;
    ZUN_random& a = source.GetRandomGenerator();
    ZUN_random& b = copy.GetRandomGenerator();
    ZUN_random& c = assigned.GetRandomGenerator();
    EXPECT_NE(&a, &b);
    const double spare = reference.SampleNormal(1.0, 2.0);
    EXPECT_EQ(a.SampleNormal(1.0, 2.0), spare);
    EXPECT_EQ(b.SampleNormal(1.0, 2.0), spare);
    EXPECT_EQ(c.SampleNormal(1.0, 2.0), spare);
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t expected = reference.Next();
        EXPECT_EQ(a.Next(), expected);
        EXPECT_EQ(b.Next(), expected);
        EXPECT_EQ(c.Next(), expected);
    }

    // A network whose generator was never used gets one from its seed on first use.
    ZUN_network fresh;
    fresh.SetRandomSeed(55);
    ZUN_network freshCopy(fresh, 0);
    EXPECT_FALSE(freshCopy.HasRandomGenerator());
    ZUN_random seeded(55);
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), seeded.Next());
    // Reseeding restarts the stream; with seed 0 nothing happens.
    freshCopy.ReseedGenerator();
    ZUN_random again(55);
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), again.Next());
}

TEST(NetworkRecord, AssignmentSelfAssignmentAndCachedOrder) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    ASSERT_EQ(net.AddArc(c, a), 0);
    ASSERT_EQ(net.AddArc(b, a), 0);

    ZUN_network& same = net;
    net = same;
    EXPECT_EQ(net.GetNumberOfNodes(), 3);
    EXPECT_STREQ(net.GetNode(b)->GetId(), "B");
    EXPECT_EQ(net.GetNode(a)->GetParents().GetSize(), 2);
    // A direct copy into itself is no change either.
    net.Documentation().Add("Doc", "doc.txt");
    ASSERT_NE(net.AddCase("kept"), nullptr);
    EXPECT_EQ(net.CopyFrom(same, ZUN_network::COPY_NO_CASES | ZUN_network::COPY_NO_DOCUMENTATION), 0);
    EXPECT_EQ(net.GetNumberOfNodes(), 3);
    EXPECT_EQ(net.FindNode("C"), c);
    EXPECT_EQ(ToVector(net.GetNode(a)->GetParents()), (std::vector<int>{c, b}));
    EXPECT_EQ(net.GetNumberOfCases(), 1);
    EXPECT_EQ(net.Documentation().GetCount(), 1);
    EXPECT_STREQ(net.Header().GetId(), "Unnamed");

    // The order is not valid yet: the copy has none and builds it on first use.
    ASSERT_FALSE(net.IsOrderValid());
    ZUN_network copy(net, 0);
    EXPECT_FALSE(copy.IsOrderValid());
    const ZUN_intArray& order = copy.PartialOrdering();
    EXPECT_EQ(ToVector(order), (std::vector<int>{c, b, a}));
    EXPECT_TRUE(copy.IsOrderValid());

    // A valid order is copied with the network.
    net.PartialOrdering();
    ZUN_network other;
    other.AddNode(ZUN_CPT, "Z");
    other = net;
    EXPECT_TRUE(other.IsOrderValid());
    EXPECT_EQ(ToVector(other.PartialOrdering()), (std::vector<int>{c, b, a}));
    EXPECT_EQ(other.FindNode("Z"), -2);
    EXPECT_EQ(other.GetNumberOfNodes(), 3);
}
