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

// Every default the network record has, as this test expects them.
struct Defaults {
    int nodes = 0;
    int targets = 0;
    int bnAlgorithm = 0;
    int idAlgorithm = 0;
    int seed = 0;
    int samples = 10000;
    int discretizationSamples = 10000;
    bool zeroAvoidance = true;
    bool outlierRejection = false;
    bool noisyDecomposition = false;
    int noisyLimit = 4;
    int options = 3;
    int loadingFlags = 0;
    bool updating = false;
    int batchDepth = 0;
    bool orderValid = false;
    int properties = 0;
    int documentation = 0;
    int submodels = 1;
    int cases = 0;
    int logEntries = 0;
    bool hasTemporal = false;
    bool hasRandom = false;
    bool hasMatrixCache = false;
    bool hasExtFunctions = false;
    bool hasListener = false;
    bool hasProvider = false;
    std::string id = "Unnamed";
    std::string name = "Unnamed";
};

void ExpectDefaults(const ZUN_network& net, const char* when) {
    SCOPED_TRACE(when);
    const Defaults d;
    EXPECT_EQ(net.GetNumberOfNodes(), d.nodes);
    EXPECT_EQ(net.GetTargetCount(), d.targets);
    EXPECT_EQ(net.GetDefaultBNAlgorithm(), d.bnAlgorithm);
    EXPECT_EQ(net.GetDefaultIDAlgorithm(), d.idAlgorithm);
    EXPECT_EQ(net.GetRandomSeed(), d.seed);
    EXPECT_EQ(net.GetNumberOfSamples(), d.samples);
    EXPECT_EQ(net.GetNumberOfDiscretizationSamples(), d.discretizationSamples);
    EXPECT_EQ(net.IsZeroAvoidanceEnabled(), d.zeroAvoidance);
    EXPECT_EQ(net.IsOutlierRejectionEnabled(), d.outlierRejection);
    EXPECT_EQ(net.IsNoisyDecompEnabled(), d.noisyDecomposition);
    EXPECT_EQ(net.GetNoisyDecompLimit(), d.noisyLimit);
    EXPECT_EQ(net.GetOptions(), d.options);
    EXPECT_EQ(net.GetLoadingFlags(), d.loadingFlags);
    EXPECT_EQ(net.IsUpdating(), d.updating);
    EXPECT_EQ(net.GetBatchDepth(), d.batchDepth);
    EXPECT_EQ(net.IsOrderValid(), d.orderValid);
    EXPECT_EQ(net.Properties().GetNumberOfProperties(), d.properties);
    EXPECT_EQ(net.Documentation().GetCount(), d.documentation);
    EXPECT_EQ(net.Submodels().GetSubmodelCount(), d.submodels);
    EXPECT_EQ(net.GetNumberOfCases(), d.cases);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), d.logEntries);
    EXPECT_EQ(net.FindTemporalStructure() != nullptr, d.hasTemporal);
    EXPECT_EQ(net.HasRandomGenerator(), d.hasRandom);
    EXPECT_EQ(net.IsMatrixCacheEnabled(), d.hasMatrixCache);
    EXPECT_EQ(net.ExtFunctions() != nullptr, d.hasExtFunctions);
    EXPECT_EQ(net.GetUpdateListener() != nullptr, d.hasListener);
    EXPECT_EQ(net.GetNodeHandleProvider() != nullptr, d.hasProvider);
    EXPECT_EQ(net.Header().GetId(), d.id);
    EXPECT_EQ(net.Header().GetName(), d.name);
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

void ExpectTuning(const ZUN_annealedMapTuning& a, const ZUN_annealedMapTuning& b) {
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.Tmin, b.Tmin);
    EXPECT_EQ(a.Tinit, b.Tinit);
    EXPECT_EQ(a.kReheat, b.kReheat);
    EXPECT_EQ(a.kMAP, b.kMAP);
    EXPECT_EQ(a.kRFC, b.kRFC);
    EXPECT_EQ(a.numCycle, b.numCycle);
    EXPECT_EQ(a.iReheatSteps, b.iReheatSteps);
    EXPECT_EQ(a.iStopSteps, b.iStopSteps);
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
    // The root submodel's header is the network's header.
    EXPECT_EQ(&net.Header(), &net.Submodels().GetSubmodel(kRoot)->Header());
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
    ExpectTuning(net.GetAnnealedMapTuning(), ChangedTuning());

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
        ExpectTuning(copy.GetAnnealedMapTuning(), ChangedTuning());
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

TEST(NetworkRecord, SettingsValidation) {
    ZUN_network net;
    EXPECT_EQ(net.SetNumberOfSamples(0), -2);
    EXPECT_EQ(net.SetNumberOfDiscretizationSamples(-5), -2);
    EXPECT_EQ(net.GetNumberOfSamples(), 10000);
    EXPECT_EQ(net.GetNumberOfDiscretizationSamples(), 10000);
    net.SetDefaultBNAlgorithm(13);
    net.SetDefaultBNAlgorithm(-1);
    EXPECT_EQ(net.GetDefaultBNAlgorithm(), 0);
    net.SetDefaultBNAlgorithm(12);
    EXPECT_EQ(net.GetDefaultBNAlgorithm(), 12);
    net.SetDefaultIDAlgorithm(2);
    EXPECT_EQ(net.GetDefaultIDAlgorithm(), 0);
    EXPECT_EQ(net.SetIntegerParameter(0), -2);
    EXPECT_EQ(net.GetIntegerParameter(), 5);

    ZUN_episParams epis;
    epis.numstates2 = epis.numstates1;
    EXPECT_EQ(net.SetEpisParams(epis), -2);
    epis = ZUN_episParams();
    epis.eps4 = 1.0;  // free
    EXPECT_EQ(net.SetEpisParams(epis), 0);
    EXPECT_FALSE(net.GetEpisParams() == ZUN_episParams());

    ZUN_annealedMapTuning tuning;
    tuning.speed = 0.995;
    EXPECT_EQ(net.SetAnnealedMapTuning(tuning), -2);
    tuning = ZUN_annealedMapTuning();
    tuning.Tinit = tuning.Tmin;
    EXPECT_EQ(net.SetAnnealedMapTuning(tuning), -2);
    tuning = ZUN_annealedMapTuning();
    tuning.iStopSteps = tuning.iReheatSteps - 1;
    EXPECT_EQ(net.SetAnnealedMapTuning(tuning), -2);
    EXPECT_EQ(net.GetAnnealedMapTuning().iStopSteps, 20);
}
