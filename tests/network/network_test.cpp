// The network record: every setting with its default, accepted and refused
// values, the parameter blocks and their rules, copying with its option bits,
// the random stream of a copy, self-assignment, the cached order of a copy,
// emptying with DeleteAllNodes, and the clustering matrix cache.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "network/cases.h"
#include "network/submodels.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// A scalar setting: getter, setter (returning its status; 0 for those that
// return nothing), default, a changed value and whether DeleteAllNodes keeps
// it; values refused with refusedCode (0: silently ignored), boundary values taken.
struct Setting {
    const char* name;
    std::function<int(const ZUN_network&)> get;
    std::function<int(ZUN_network&, int)> set;
    int byDefault, changed;
    bool keptByDeleteAll;
    std::vector<int> refused;
    int refusedCode;
    std::vector<int> accepted;
};

template <typename F>
int StatusOf(F call) {
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        return ZUN_OK;
    } else {
        return call();
    }
}

// The name, getter and setter of a setting; a setter returning nothing gives ZUN_OK.
#define SETTING(Get, Set)                                                   \
    #Get, [](const ZUN_network& n) { return static_cast<int>(n.Get()); }, \
        [](ZUN_network& n, int v) { return StatusOf([&] { return n.Set(v); }); }

const std::vector<Setting>& Settings() {
    static const std::vector<Setting> rows = {
        {SETTING(GetNumberOfSamples, SetNumberOfSamples), 10000, 77, false, {0, -5}, ZUN_OUT_OF_RANGE, {1}},
        {SETTING(GetNumberOfDiscretizationSamples, SetNumberOfDiscretizationSamples), 10000, 88, false, {0, -5},
         ZUN_OUT_OF_RANGE, {1}},
        {SETTING(GetIntegerParameter, SetIntegerParameter), 5, 12, true, {0, -1}, ZUN_OUT_OF_RANGE, {1}},
        {SETTING(GetDefaultBNAlgorithm, SetDefaultBNAlgorithm), 0, 7, false, {13, -1, INT_MIN, INT_MAX}, 0, {12, 0}},
        {SETTING(GetDefaultIDAlgorithm, SetDefaultIDAlgorithm), 0, 1, false, {2, -1, INT_MIN}, 0, {0, 1}},
        {SETTING(GetRandomSeed, SetRandomSeed), 0, 1234, false, {}, 0, {}},
        {SETTING(IsZeroAvoidanceEnabled, EnableZeroAvoidance), 1, 0, false, {}, 0, {}},
        {SETTING(IsOutlierRejectionEnabled, EnableOutlierRejection), 0, 1, false, {}, 0, {}},
        {SETTING(IsNoisyDecompEnabled, EnableNoisyDecomp), 0, 1, false, {}, 0, {}},
        {SETTING(GetNoisyDecompLimit, SetNoisyDecompLimit), 4, 9, false, {}, 0, {}},
        {SETTING(GetOptions, SetOptions), 3, 1, false, {}, 0, {}},
        {SETTING(GetLoadingFlags, SetLoadingFlags), 0, 4, false, {}, 0, {}},
    };
    return rows;
}
#undef SETTING

std::vector<double> Fields(const ZUN_episParams& p) {
    return {double(p.proplen), double(p.numstates1), double(p.numstates2), double(p.numstates3),
            p.eps1, p.eps2, p.eps3, p.eps4};
}
std::vector<double> Fields(const ZUN_annealedMapTuning& t) {
    return {t.speed, t.Tmin, t.Tinit, t.kReheat, double(t.kMAP), t.kRFC,
            double(t.numCycle), double(t.iReheatSteps), double(t.iStopSteps)};
}
const ZUN_episParams kEpis{9, 2, 3, 4, 0.5, 0.25, 0.125, 0.75};
ZUN_annealedMapTuning ChangedTuning() {
    ZUN_annealedMapTuning t;
    t.speed = 0.6, t.Tmin = 0.01, t.Tinit = 0.5, t.kReheat = 0.2, t.kMAP = 3, t.kRFC = 0.7;
    t.numCycle = 4, t.iReheatSteps = 5, t.iStopSteps = 6;
    return t;
}

// The record of an empty network; the settings at their defaults, or at
// their changed values where DeleteAllNodes keeps them.
void ExpectEmpty(const ZUN_network& net, bool afterDeleteAll) {
    for (const Setting& s : Settings())
        EXPECT_EQ(s.get(net), afterDeleteAll && s.keptByDeleteAll ? s.changed : s.byDefault) << s.name;
    EXPECT_EQ((std::vector<int>{net.GetNumberOfNodes(), net.GetTargetCount(), net.GetBatchDepth(),
                                net.Properties().GetNumberOfProperties(), net.Documentation().GetCount(),
                                net.Submodels().GetSubmodelCount(), net.GetNumberOfCases(),
                                net.Logger().GetNumberOfErrors(), net.GetFirstNode(), net.GetNodeSlotCount()}),
              (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, -2, 0}));
    EXPECT_FALSE(net.IsUpdating() || net.IsOrderValid() || net.HasRandomGenerator() || net.IsMatrixCacheEnabled());
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.ExtFunctions(), nullptr);
    EXPECT_EQ(net.GetUpdateListener(), nullptr);
    EXPECT_EQ(net.GetNodeHandleProvider(), nullptr);
    EXPECT_STREQ(net.Header().GetId(), "Unnamed");
    EXPECT_STREQ(net.Header().GetName(), "Unnamed");
}

class FixedHandleProvider : public ZUN_nodeHandleProvider {
public:
    int GetHandle(ZUN_network&, int, const char*) override { return next++; }
    int next = 0;
};

// Every setting away from its default and every owned object present.
void FillEverything(ZUN_network& net, RecordingListener& listener, FixedHandleProvider& provider) {
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a});
    ASSERT_EQ(net.SetTarget(b, true), ZUN_OK);
    net.PartialOrdering();
    for (const Setting& s : Settings()) ASSERT_EQ(s.set(net, s.changed), ZUN_OK) << s.name;
    ASSERT_EQ(net.SetEpisParams(kEpis), ZUN_OK);
    ASSERT_EQ(net.SetAnnealedMapTuning(ChangedTuning()), ZUN_OK);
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
    ASSERT_NE(net.AddCachedMatrix({a}), nullptr);
    net.SetUpdateListener(&listener);
    net.SetNodeHandleProvider(&provider);
}

}  // namespace

TEST(NetworkSettings, DefaultsAcceptedAndRefusedValues) {
    ZUN_network fresh;
    ExpectEmpty(fresh, false);
    EXPECT_EQ(Fields(fresh.GetEpisParams()), (std::vector<double>{5, 5, 8, 20, 0.006, 0.0001, 5e-05, 5e-05}));
    EXPECT_EQ(Fields(fresh.GetAnnealedMapTuning()), (std::vector<double>{0.8, 0.001, 0.99, 0.1, 0, 0, 1, 10, 20}));
    for (const Setting& s : Settings()) {
        SCOPED_TRACE(s.name);
        ZUN_network net;
        ASSERT_EQ(s.set(net, s.changed), ZUN_OK);
        for (int v : s.refused) {
            EXPECT_EQ(s.set(net, v), s.refusedCode) << v;
            EXPECT_EQ(s.get(net), s.changed) << v;
        }
        for (int v : s.accepted) {
            EXPECT_EQ(s.set(net, v), ZUN_OK) << v;
            EXPECT_EQ(s.get(net), v);
        }
    }
}

TEST(NetworkSettings, ParameterBlockRulesAtTheirBoundaries) {
    const std::vector<std::pair<std::function<void(ZUN_episParams&)>, bool>> epis = {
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
        SCOPED_TRACE(i);
        ZUN_network net;
        ZUN_episParams p;
        epis[i].first(p);
        EXPECT_EQ(p.IsValid(), epis[i].second);
        EXPECT_EQ(net.SetEpisParams(p), epis[i].second ? ZUN_OK : ZUN_OUT_OF_RANGE);
        EXPECT_TRUE(net.GetEpisParams() == (epis[i].second ? p : ZUN_episParams()));
        EXPECT_FALSE(p == ZUN_episParams()) << "every field takes part in equality";
    }
    const std::vector<std::pair<std::function<void(ZUN_annealedMapTuning&)>, bool>> tuning = {
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.5; }, true},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.99; }, true},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.995; }, false},
        {[](ZUN_annealedMapTuning& t) { t.speed = 0.49; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tmin = 0.0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.kReheat = 0.0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tinit = 0.0005; }, false},
        {[](ZUN_annealedMapTuning& t) { t.Tinit = t.Tmin; }, false},
        {[](ZUN_annealedMapTuning& t) { t.numCycle = 0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.iReheatSteps = 0, t.iStopSteps = 0; }, false},
        {[](ZUN_annealedMapTuning& t) { t.iStopSteps = t.iReheatSteps; }, true},
        {[](ZUN_annealedMapTuning& t) { t.iStopSteps = t.iReheatSteps - 1; }, false},
    };
    for (size_t i = 0; i < tuning.size(); ++i) {
        SCOPED_TRACE(i);
        ZUN_network net;
        ZUN_annealedMapTuning t;
        tuning[i].first(t);
        EXPECT_EQ(t.IsValid(), tuning[i].second);
        EXPECT_EQ(net.SetAnnealedMapTuning(t), tuning[i].second ? ZUN_OK : ZUN_OUT_OF_RANGE);
        EXPECT_EQ(Fields(net.GetAnnealedMapTuning()), Fields(tuning[i].second ? t : ZUN_annealedMapTuning()));
    }
    // SetDefaults leaves kMAP and kRFC, which have no default.
    ZUN_annealedMapTuning t = ChangedTuning();
    t.SetDefaults();
    EXPECT_EQ(Fields(t), (std::vector<double>{0.8, 0.001, 0.99, 0.1, 3, 0.7, 1, 10, 20}));
}

TEST(NetworkSettings, MatrixCache) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 3), c = AddCpt(net, "C");
    std::vector<const ZUN_matrixCacheEntry*> found;
    EXPECT_EQ(net.GetCachedMatrices(a, found), ZUN_NO_ITEM);
    EXPECT_EQ(net.AddCachedMatrix({a}), nullptr);

    net.EnableMatrixCache(true);
    ZUN_doubleMatrix* ab = net.AddCachedMatrix({b, a});
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ToVector(ab->GetSizes()), (std::vector<int>{3, 2}));
    net.AddCachedMatrix({c});
    net.EnableMatrixCache(true);  // an existing cache is kept
    EXPECT_EQ(net.GetCachedMatrices(a, found), ZUN_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->matrix.get(), ab);
    EXPECT_EQ(found[0]->nodes, (std::vector<int>{b, a}));
    found.clear();
    EXPECT_EQ(net.GetCachedMatrices(c, found), ZUN_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->nodes, std::vector<int>{c});
    EXPECT_EQ(net.GetCachedMatrices(7, found), ZUN_OUT_OF_RANGE);

    net.ClearMatrixCache();
    found.clear();
    EXPECT_EQ(net.GetCachedMatrices(a, found), ZUN_OK);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(net.IsMatrixCacheEnabled());
    net.EnableMatrixCache(false);
    EXPECT_FALSE(net.IsMatrixCacheEnabled());
    EXPECT_EQ(net.GetCachedMatrices(a, found), ZUN_NO_ITEM);
}

TEST(NetworkRecord, DeleteAllNodesRestoresDefaultsAndKeepsParameterBlocks) {
    ZUN_network net;
    RecordingListener listener;
    FixedHandleProvider provider;
    FillEverything(net, listener, provider);
    ZUN_logger sink;
    net.Logger().RedirectToLogger(&sink);  // the redirect of the old log goes with it

    net.DeleteAllNodes();
    ExpectEmpty(net, true);
    EXPECT_EQ(net.Submodels().FindSubmodel("Group"), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.Header().GetComment(), nullptr);
    net.Logger().LogError(-2, nullptr, nullptr);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(sink.GetNumberOfErrors(), 0);
    EXPECT_TRUE(net.GetEpisParams() == kEpis);
    EXPECT_EQ(Fields(net.GetAnnealedMapTuning()), Fields(ChangedTuning()));

    // The emptied network works as a new one: handles from 0, generated ids from Node0.
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 0);
    EXPECT_STREQ(net.GetNode(0)->GetId(), "Node0");
    EXPECT_EQ(provider.next, 0);  // the provider is no longer asked
    EXPECT_EQ(listener.Calls(), 0);
}

TEST(NetworkRecord, CopyHonoursOptionBits) {
    ZUN_network source;
    RecordingListener listener;
    FixedHandleProvider provider;
    FillEverything(source, listener, provider);

    for (int options : {0, 1, 2, 4, 8, 15}) {
        SCOPED_TRACE(options);
        ZUN_network copy(source, options);
        for (const Setting& s : Settings()) EXPECT_EQ(s.get(copy), s.changed) << s.name;
        ExpectCodes({{"nodes", copy.GetNumberOfNodes(), 2}, {"targets", copy.GetTargetCount(), 1},
                     {"batch", copy.GetBatchDepth(), 0}, {"updating", copy.IsUpdating(), 0},
                     {"EPIS", copy.GetEpisParams() == kEpis, 1},
                     {"tuning", Fields(copy.GetAnnealedMapTuning()) == Fields(ChangedTuning()), 1},
                     {"group", copy.Submodels().FindSubmodel("Group") != ZUN_OUT_OF_RANGE, 1},
                     {"errors", copy.Logger().GetNumberOfErrors(), 1},
                     {"cache and generator", copy.IsMatrixCacheEnabled() && copy.HasRandomGenerator(), 1}});
        EXPECT_STREQ(copy.Properties().GetPropertyValue(0), "3");
        EXPECT_STREQ(copy.Header().GetId(), "Net");
        EXPECT_STREQ(copy.Header().GetName(), "My network");
        EXPECT_STREQ(copy.Logger().GetLastErrorMessage(), "kept message");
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
    for (const char* id : {"Old", "Older", "Oldest"}) AddCpt(target, id);
    target.Documentation().Add("old", "old.txt");
    EXPECT_EQ(target.CopyFrom(source, 1 | 4), ZUN_OK);
    EXPECT_EQ(target.GetNumberOfNodes(), 2);
    EXPECT_EQ(target.GetNodeSlotCount(), 2);
    EXPECT_EQ(target.FindNode("Old"), ZUN_OUT_OF_RANGE);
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
    ZUN_random reference(987654);
    for (ZUN_random* g : {&source.GetRandomGenerator(), &reference}) {
        for (int i = 0; i < 5; ++i) g->Next();
        g->SampleNormal(0.0, 1.0);  // leaves a spare deviate behind
    }
    ZUN_network copy(source, 0);
    ZUN_network assigned;
    assigned = source;
    ZUN_random* streams[] = {&source.GetRandomGenerator(), &copy.GetRandomGenerator(), &assigned.GetRandomGenerator()};
    EXPECT_NE(streams[0], streams[1]);
    const double spare = reference.SampleNormal(1.0, 2.0);
    for (ZUN_random* g : streams) EXPECT_EQ(g->SampleNormal(1.0, 2.0), spare);
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t expected = reference.Next();
        for (ZUN_random* g : streams) EXPECT_EQ(g->Next(), expected);
    }

    // A network whose generator was never used gets one from its seed on first use.
    ZUN_network fresh;
    fresh.SetRandomSeed(55);
    ZUN_network freshCopy(fresh, 0);
    EXPECT_FALSE(freshCopy.HasRandomGenerator());
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), ZUN_random(55).Next());
    freshCopy.ReseedGenerator();  // restarts the stream
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), ZUN_random(55).Next());
}

TEST(NetworkRecord, AssignmentSelfAssignmentAndCachedOrder) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C");
    ASSERT_EQ(net.AddArc(c, a), ZUN_OK);
    ASSERT_EQ(net.AddArc(b, a), ZUN_OK);

    ZUN_network& same = net;
    net = same;
    EXPECT_EQ(net.GetNumberOfNodes(), 3);
    EXPECT_STREQ(net.GetNode(b)->GetId(), "B");
    // A direct copy into itself is no change either.
    net.Documentation().Add("Doc", "doc.txt");
    ASSERT_NE(net.AddCase("kept"), nullptr);
    EXPECT_EQ(net.CopyFrom(same, ZUN_network::COPY_NO_CASES | ZUN_network::COPY_NO_DOCUMENTATION), ZUN_OK);
    EXPECT_EQ(net.GetNumberOfNodes(), 3);
    EXPECT_EQ(net.FindNode("C"), c);
    EXPECT_EQ(Parents(net, a), (std::vector<int>{c, b}));
    EXPECT_EQ(net.GetNumberOfCases(), 1);
    EXPECT_EQ(net.Documentation().GetCount(), 1);
    EXPECT_STREQ(net.Header().GetId(), "Unnamed");

    // Without a valid order the copy has none and builds it on first use.
    ASSERT_FALSE(net.IsOrderValid());
    ZUN_network copy(net, 0);
    EXPECT_FALSE(copy.IsOrderValid());
    EXPECT_EQ(ToVector(copy.PartialOrdering()), (std::vector<int>{c, b, a}));
    EXPECT_TRUE(copy.IsOrderValid());
    // A valid order is copied with the network.
    net.PartialOrdering();
    ZUN_network other;
    AddCpt(other, "Z");
    other = net;
    EXPECT_TRUE(other.IsOrderValid());
    EXPECT_EQ(ToVector(other.PartialOrdering()), (std::vector<int>{c, b, a}));
    EXPECT_EQ(other.FindNode("Z"), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(other.GetNumberOfNodes(), 3);
}
