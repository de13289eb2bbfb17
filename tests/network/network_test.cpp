// The network record and its settings, change batches and automatic updating,
// the belief-update entry, bulk delegations and the choice of file speakers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "defs/cpt.h"
#include "expr/userFunctions.h"
#include "formats/text/fileFormat.h"
#include "formats/text/stringSpeaker.h"
#include "inference/dispatch.h"
#include "inference/drivers.h"
#include "inference/equationSampler.h"
#include "network/cases.h"
#include "network/changeGuard.h"
#include "network/speakerFactory.h"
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
    EXPECT_EQ(Fields(fresh.GetEpisParams()), (std::vector<double>{5, 5, 8, 20, 0.006, 0.0001, 5e-05, 5e-05}));
    EXPECT_EQ(Fields(fresh.GetAnnealedMapTuning()), (std::vector<double>{0.8, 0.001, 0.99, 0.1, 0, 0, 1, 10, 20}));
    for (const Setting& s : Settings()) {
        SCOPED_TRACE(s.name);
        ZUN_network net;
        EXPECT_EQ(s.get(net), s.byDefault);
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
    EXPECT_EQ(net.GetCachedMatrices(7, found), ZUN_OUT_OF_RANGE);
    net.ClearMatrixCache();
    found.clear();
    EXPECT_EQ(net.GetCachedMatrices(c, found), ZUN_OK);
    EXPECT_TRUE(found.empty());
    net.EnableMatrixCache(false);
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
    for (const Setting& s : Settings()) EXPECT_EQ(s.get(net), s.keptByDeleteAll ? s.changed : s.byDefault) << s.name;
    EXPECT_EQ((std::vector<int>{net.GetNumberOfNodes(), net.GetTargetCount(), net.GetBatchDepth(),
                                net.Properties().GetNumberOfProperties(), net.Documentation().GetCount(),
                                net.Submodels().GetSubmodelCount(), net.GetNumberOfCases(),
                                net.Logger().GetNumberOfErrors(), net.GetFirstNode(), net.GetNodeSlotCount()}),
              (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, -2, 0}));
    EXPECT_FALSE(net.IsOrderValid());
    EXPECT_FALSE(net.HasRandomGenerator());
    EXPECT_FALSE(net.IsMatrixCacheEnabled());
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.GetUpdateListener(), nullptr);
    EXPECT_EQ(net.GetNodeHandleProvider(), nullptr);
    EXPECT_STREQ(net.Header().GetId(), "Unnamed");
    EXPECT_STREQ(net.Header().GetName(), "Unnamed");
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
                     {"EPIS", copy.GetEpisParams() == kEpis, 1},
                     {"tuning", Fields(copy.GetAnnealedMapTuning()) == Fields(ChangedTuning()), 1},
                     {"group", copy.Submodels().FindSubmodel("Group") != ZUN_OUT_OF_RANGE, 1},
                     {"errors", copy.Logger().GetNumberOfErrors(), 1}, {"cache", copy.IsMatrixCacheEnabled(), 1},
                     {"generator", copy.HasRandomGenerator(), 1}});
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
        EXPECT_NE(&copy.Logger(), &source.Logger());
        EXPECT_NE(&copy.Submodels(), &source.Submodels());
        EXPECT_NE(copy.GetNode(0), source.GetNode(0));
    }
    // CopyFrom on a network that already holds things replaces all of it.
    ZUN_network target;
    for (const char* id : {"Old", "Older", "Oldest"}) AddCpt(target, id);
    target.Documentation().Add("old", "old.txt");
    EXPECT_EQ(target.CopyFrom(source, 1 | 4), ZUN_OK);
    EXPECT_EQ(target.GetNodeSlotCount(), 2);
    EXPECT_EQ(target.FindNode("Old"), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(target.GetNode(1)->GetId(), "B");
    EXPECT_STREQ(target.Documentation().GetTitle(0), "old");  // bit 1: its own list is not replaced
    EXPECT_EQ(target.GetNumberOfCases(), 0);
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
    // A generator never used comes from the seed on first use; reseeding restarts the stream.
    ZUN_network fresh;
    fresh.SetRandomSeed(55);
    ZUN_network freshCopy(fresh, 0);
    EXPECT_FALSE(freshCopy.HasRandomGenerator());
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), ZUN_random(55).Next());
    freshCopy.ReseedGenerator();
    EXPECT_EQ(freshCopy.GetRandomGenerator().Next(), ZUN_random(55).Next());
}

TEST(NetworkRecord, SelfAssignmentAndTheCachedOrderOfACopy) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C");
    ASSERT_EQ(net.AddArc(c, a), ZUN_OK);
    ASSERT_EQ(net.AddArc(b, a), ZUN_OK);
    net.Documentation().Add("Doc", "doc.txt");
    ASSERT_NE(net.AddCase("kept"), nullptr);
    ZUN_network& same = net;
    net = same;
    EXPECT_EQ(net.CopyFrom(same, ZUN_network::COPY_NO_CASES | ZUN_network::COPY_NO_DOCUMENTATION), ZUN_OK);
    EXPECT_EQ(net.FindNode("C"), c);
    EXPECT_EQ(Parents(net, a), (std::vector<int>{c, b}));
    EXPECT_EQ(net.GetNumberOfCases(), 1);
    EXPECT_EQ(net.Documentation().GetCount(), 1);
    // Without a valid order the copy builds it on first use; a valid order is copied.
    ASSERT_FALSE(net.IsOrderValid());
    ZUN_network copy(net, 0);
    EXPECT_FALSE(copy.IsOrderValid());
    EXPECT_EQ(ToVector(copy.PartialOrdering()), (std::vector<int>{c, b, a}));
    net.PartialOrdering();
    ZUN_network other;
    AddCpt(other, "Z");
    other = net;
    EXPECT_TRUE(other.IsOrderValid());
    EXPECT_EQ(ToVector(other.PartialOrdering()), (std::vector<int>{c, b, a}));
    EXPECT_EQ(other.FindNode("Z"), ZUN_OUT_OF_RANGE);
}

namespace {

struct GuardFixture {
    explicit GuardFixture(bool autoUpdate) {
        for (const char* id : {"A", "B", "C", "D"}) AddCpt(net, id);
        net.SetUpdateListener(&listener);
        if (autoUpdate) net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    }
    ZUN_network net;
    RecordingListener listener;
};

}  // namespace

TEST(ChangeGuard, GuardsCountOnlyWhileAutomaticUpdatingIsOn) {
    GuardFixture f(false);
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), -1);
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.SetTarget(2, true), f.net.RemoveArc(0, 1)}));
        EXPECT_EQ(f.net.GetBatchDepth(), 0);
    }
    EXPECT_EQ(f.listener.Calls(), 0);
    // Switched on inside a batch: only the guards taken afterwards count.
    {
        ZUN_changeGuard before(f.net, true);
        f.net.SetOptions(f.net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
        {
            ZUN_changeGuard later(f.net, true);
            EXPECT_EQ(later.GetTicket(), 0);
        }
        EXPECT_EQ(f.listener.Calls(), 1);
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
}

TEST(ChangeGuard, OneUpdatePerOutermostBatch) {
    GuardFixture f(true);
    {
        ZUN_changeGuard outer(f.net, true);
        EXPECT_EQ(outer.GetTicket(), 0);
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        {
            ZUN_changeGuard inner(f.net, true);
            EXPECT_EQ(inner.GetTicket(), 1);
            EXPECT_EQ(f.net.GetBatchDepth(), 2);
        }
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.AddArc(1, 2), f.net.AddArc(2, 3)}));
        EXPECT_EQ(f.net.GetBatchDepth(), 1);
        EXPECT_EQ(f.listener.Calls(), 0);
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    // Each operation on its own is its own outermost batch; refusals before the
    // guard, failed arc checks and AddNode take none; DeleteNode is one batch
    // however many arcs it removes (1->2, 1->3, 0->1).
    const auto updates = [&] { return f.listener.Calls(); };
    ExpectCodes({{"RemoveArc", f.net.RemoveArc(2, 3), ZUN_OK}, {"one", updates(), 2},
                 {"SetTarget", f.net.SetTarget(3, true), ZUN_OK}, {"two", updates(), 3},
                 {"SetTarget again", f.net.SetTarget(3, true), ZUN_INVALID_VALUE}, {"none", updates(), 3},
                 {"ClearAllTargets", f.net.ClearAllTargets(), ZUN_OK}, {"three", updates(), 4},
                 {"reverse arc", f.net.AddArc(1, 0), ZUN_OUT_OF_RANGE}, {"cycle", f.net.AddArc(2, 0), ZUN_CYCLE},
                 {"still", updates(), 4}, {"AddNode", f.net.AddNode(ZUN_CPT, "E"), 4}, {"no guard", updates(), 4},
                 {"AddArc", f.net.AddArc(1, 3), ZUN_OK}, {"four", updates(), 5},
                 {"DeleteNode", f.net.DeleteNode(1), ZUN_OK}, {"five", updates(), 6},
                 {"DeleteNode again", f.net.DeleteNode(1), ZUN_OUT_OF_RANGE}, {"refused", updates(), 6},
                 {"RemoveAllNodes", f.net.RemoveAllNodes(), ZUN_OK}, {"six", updates(), 7},
                 {"depth", f.net.GetBatchDepth(), 0}});
    for (bool updating : f.listener.updating) EXPECT_TRUE(updating);
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, NotifyFalseAtTheTopSuppressesTheBatch) {
    GuardFixture f(true);
    {
        ZUN_changeGuard outer(f.net, false);
        ASSERT_TRUE(AllOk({f.net.AddArc(0, 1), f.net.AddArc(1, 2)}));
    }
    EXPECT_EQ(f.listener.Calls(), 0);
    {
        ZUN_changeGuard outer(f.net, false);
        outer.SetNotify(true);
        ASSERT_EQ(f.net.AddArc(2, 3), ZUN_OK);
    }
    EXPECT_EQ(f.listener.Calls(), 1);
    {
        ZUN_changeGuard outer(f.net, true);
        ZUN_changeGuard inner(f.net, false);  // an inner guard's notify does not matter
    }
    EXPECT_EQ(f.listener.Calls(), 2);
}

TEST(ChangeGuard, GuardsDuringAnUpdateTakeNoTicket) {
    GuardFixture f(true);
    std::vector<int> ticketsSeen;
    f.listener.action = [&](ZUN_network& net) {
        ZUN_changeGuard guard(net, true);
        ticketsSeen.push_back(guard.GetTicket());
        // Edits made by the update itself start no nested update.
        if (net.GetNode(2)->GetParents().GetSize() == 0) {
            EXPECT_EQ(net.AddArc(3, 2), ZUN_OK);
        }
        EXPECT_EQ(net.GetBatchDepth(), 0);
    };
    ASSERT_EQ(f.net.AddArc(0, 1), ZUN_OK);
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_EQ(ticketsSeen, std::vector<int>{-1});
    EXPECT_EQ(Parents(f.net, 2), std::vector<int>{3});
    EXPECT_FALSE(f.net.IsUpdating());
}

TEST(ChangeGuard, ExceptionFromTheUpdateLeavesTheRelease) {
    GuardFixture f(true);
    f.listener.action = [](ZUN_network&) { throw std::runtime_error("listener failed"); };
    EXPECT_THROW({ ZUN_changeGuard outer(f.net, true); }, std::runtime_error);
    EXPECT_EQ(f.listener.Calls(), 1);
    EXPECT_FALSE(f.net.IsUpdating());  // the flag is reset on the way out
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
    // The exception also leaves an editing operation that holds the guard,
    // after the edit itself is complete.
    EXPECT_THROW(f.net.AddArc(0, 1), std::runtime_error);
    EXPECT_EQ(Parents(f.net, 1), std::vector<int>{0});
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_EQ(f.net.GetBatchDepth(), 0);
    // And the network goes on working.
    f.listener.action = nullptr;
    ASSERT_EQ(f.net.AddArc(1, 2), ZUN_OK);
    EXPECT_EQ(f.listener.Calls(), 3);
}

TEST(FlagGuard, RestoresTheRelevanceBitExactly) {
    ZUN_network net;
    {
        ZUN_flagGuard guard(net);
        EXPECT_EQ(net.GetOptions(), 2);  // relevance off, the other bits untouched
    }
    EXPECT_EQ(net.GetOptions(), 3);
    net.SetOptions(8 | 2);
    {
        ZUN_flagGuard guard(net);
        net.EnableRelevance(true);  // set inside: left alone, since it was clear
    }
    EXPECT_EQ(net.GetOptions(), 8 | 2 | 1);
    net.SetOptions(3);
    try {
        ZUN_flagGuard guard(net);
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(net.GetOptions(), 3);
}

namespace {

// Writes what it saw into the network's log as "updating=U cached=C valid=V"
// under the code -1000 - Tag and returns that code: the in-update flag, the
// number of cached matrices keyed by node 0 and the number of valid values.
template <int Tag>
int Recorder(ZUN_network& net) {
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(0, cached);
    int valid = 0;
    for (int h : NodesOf(net)) valid += Value(net, h).IsValueValid();
    return net.Logger().LogFormat(-1000 - Tag, "updating=%d cached=%d valid=%d", net.IsUpdating() ? 1 : 0,
                                  static_cast<int>(cached.size()), valid);
}

template <int... Tags>
std::vector<ZUN_networkSolver> Recorders(std::integer_sequence<int, Tags...>) {
    return {Recorder<Tags>...};
}

struct SolverFixture {
    SolverFixture() {
        AddCpt(net, "B", 2, {AddCpt(net, "A")});
        net.SetUpdateListener(&listener);
        net.EnableMatrixCache(true);
        const std::vector<ZUN_networkSolver> recorders = Recorders(std::make_integer_sequence<int, 13>());
        for (int id = 0; id < 13; ++id) EXPECT_TRUE(net.Solvers().SetBayesianSolver(id, recorders[id]));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(0, Recorder<100>));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(1, Recorder<101>));
    }
    void FillCacheAndValidate() {
        net.AddCachedMatrix({0, 1});
        for (int h : {0, 1}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    }
    std::string LastMessage() const { return net.Logger().GetLastErrorMessage(); }
    ZUN_network net;
    RecordingListener listener;
};

ZUN_updateKind::Kind KindOf(const std::vector<std::pair<int, int>>& nodes, size_t* visited = nullptr) {
    ZUN_updateKind kind;
    size_t count = 0;
    for (const auto& node : nodes)
        if (++count, !kind.AddNode(node.first, node.second)) break;
    if (visited != nullptr) *visited = count;
    return kind.Get();
}

}  // namespace

// Networks with equation, decision, utility or plate nodes cannot be built in
// this engine yet (their definition classes and the temporal structure
// refuse), so the decision is checked on (temporal type, definition type)
// sequences as the update body reads them from the nodes.
TEST(UpdateEntry, KindOfUpdateFromTheNodes) {
    using K = ZUN_updateKind;
    EXPECT_EQ(KindOf({}), K::BAYESIAN_NETWORK);
    EXPECT_EQ(KindOf({{0, ZUN_CPT}, {1, ZUN_TRUTHTABLE}, {2, ZUN_NOISY_MAX}, {0, ZUN_CAST}, {0, ZUN_DEMORGAN},
                      {0, ZUN_NOISY_ADDER}}),
              K::BAYESIAN_NETWORK);
    EXPECT_EQ(KindOf({{0, ZUN_CPT}, {0, ZUN_EQUATION}}), K::EQUATION_NETWORK);
    for (int type : {ZUN_TABLE, ZUN_LIST, ZUN_MAU}) {
        EXPECT_EQ(KindOf({{0, ZUN_CPT}, {0, type}}), K::INFLUENCE_DIAGRAM) << type;
        EXPECT_EQ(KindOf({{0, type}, {0, ZUN_EQUATION}}), K::INFLUENCE_DIAGRAM_WITH_EQUATIONS) << type;
        EXPECT_EQ(KindOf({{0, ZUN_EQUATION}, {0, type}}), K::INFLUENCE_DIAGRAM_WITH_EQUATIONS) << type;
    }
    // A plate node anywhere wins over everything and ends the visit.
    size_t visited = 0;
    EXPECT_EQ(KindOf({{0, ZUN_LIST}, {0, ZUN_EQUATION}, {3, ZUN_CPT}, {0, ZUN_TABLE}}, &visited), K::DYNAMIC_NETWORK);
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(KindOf({{3, ZUN_EQUATION}}), K::DYNAMIC_NETWORK);
}

TEST(UpdateEntry, BayesianIdsReachTheirSolverWithAnEmptyCache) {
    SolverFixture f;
    for (int id = 0; id < 13; ++id) {
        f.net.SetDefaultBNAlgorithm(id);
        f.FillCacheAndValidate();
        EXPECT_EQ(f.net.UpdateBeliefs(), -1000 - id);
        EXPECT_EQ(f.LastMessage(), "updating=1 cached=0 valid=2") << id;
        ASSERT_EQ(f.listener.Calls(), id + 1);
        EXPECT_EQ(f.listener.statuses[id], -1000 - id);
        EXPECT_TRUE(f.listener.updating[id]);
    }
    EXPECT_FALSE(f.net.IsUpdating());

    ZUN_solverTable table;
    EXPECT_EQ(table.GetBayesianSolver(13), nullptr);
    EXPECT_EQ(table.GetBayesianSolver(-1), nullptr);
    EXPECT_FALSE(table.SetBayesianSolver(13, Recorder<0>));
    EXPECT_FALSE(table.SetBayesianSolver(2, nullptr));
    EXPECT_FALSE(table.SetInfluenceDiagramSolver(2, Recorder<0>));
    EXPECT_EQ(table.GetBayesianSolver(2), &UpdateBeliefsPolytree);
}

TEST(UpdateEntry, InfluenceDiagramPathResetsValuesAndKeepsTheCache) {
    SolverFixture f;
    // B's value indexed by A: a 2 x 2 matrix; A's value of the wrong size.
    ZUN_nodeVal& valueB = Value(f.net, 1);
    ASSERT_TRUE(AllOk({valueB.ClearValue(), valueB.AddIndexingParent(0), Def(f.net, 0).SetNumberOfOutcomes(3)}));
    ASSERT_EQ(valueB.GetMatrix()->GetNumberOfDimensions(), 2);
    Value(f.net, 0).GetMatrix()->SetSize(5);
    for (int id : {0, 1}) {
        f.net.SetDefaultIDAlgorithm(id);
        f.FillCacheAndValidate();
        EXPECT_EQ(f.net.UpdateInfluenceDiagram(), -1100 - id);
        // Values were reset before the solver ran; the cache was not emptied.
        EXPECT_EQ(f.LastMessage(), "updating=0 cached=" + std::to_string(id + 1) + " valid=0");
    }
    EXPECT_EQ(valueB.GetIndexingParents().GetSize(), 0);
    EXPECT_EQ(ToVector(Value(f.net, 0).GetMatrix()->GetSizes()), std::vector<int>{3});
    EXPECT_EQ(ToVector(valueB.GetMatrix()->GetSizes()), std::vector<int>{2});
    EXPECT_EQ(f.listener.Calls(), 0);  // not through UpdateBeliefs

    // The best-policy solver is not built yet and says so.
    ZUN_network plain;
    plain.SetDefaultIDAlgorithm(1);
    EXPECT_EQ(plain.UpdateInfluenceDiagram(), ZUN_WRONG_NODE_TYPE);
    const std::string message = plain.Logger().GetLastErrorMessage();
    EXPECT_NE(message.find("best policy"), std::string::npos) << message;
}

TEST(UpdateEntry, ThrowingSolverAutoUpdateAndSeams) {
    SolverFixture f;
    f.net.Solvers().SetBayesianSolver(0, [](ZUN_network&) -> int { throw std::runtime_error("solver failed"); });
    EXPECT_THROW(f.net.UpdateBeliefs(), std::runtime_error);
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_EQ(f.listener.Calls(), 0);

    // Switching automatic updating on runs one update through the entry; an
    // edit then updates once; switching off runs none.
    f.net.SetDefaultBNAlgorithm(4);
    ExpectCodes({{"off while off", f.net.SetAutoUpdate(false), ZUN_OK}, {"on", f.net.SetAutoUpdate(true), -1004},
                 {"is on", f.net.IsAutoUpdate(), 1}, {"on again", f.net.SetAutoUpdate(true), ZUN_OK},
                 {"one update", f.listener.Calls(), 1}, {"its status", f.listener.statuses[0], -1004},
                 {"edit", f.net.SetTarget(1, true), ZUN_OK}, {"two updates", f.listener.Calls(), 2},
                 {"off", f.net.SetAutoUpdate(false), ZUN_OK}, {"is off", f.net.IsAutoUpdate(), 0},
                 {"still two", f.listener.Calls(), 2}});
    EXPECT_TRUE(f.listener.updating[0]);

    // The drivers of algorithms not built yet: -51 with a message naming the
    // algorithm and the chosen id.
    ZUN_network plain;
    for (int id : {1, 3, 4, 5, 6, 7, 8, 9}) {
        plain.SetDefaultBNAlgorithm(id);
        EXPECT_EQ(plain.UpdateBeliefs(), ZUN_WRONG_NODE_TYPE);
        const std::string message = plain.Logger().GetLastErrorMessage();
        EXPECT_NE(message.find("(algorithm " + std::to_string(id) + ") is not available"), std::string::npos) << message;
    }
    ZUN_equationSampler sampler(plain);
    EXPECT_TRUE(sampler.ComputeSingleValues());
    EXPECT_EQ(sampler.Run(0), ZUN_WRONG_NODE_TYPE);
    EXPECT_STREQ(plain.Logger().GetLastErrorMessage(), "Belief updating of networks with equation nodes is not available yet");
}

namespace {

// A -> C <- B, with 2, 3 and 4 outcomes.
struct ThreeNodes {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 3), c = AddCpt(net, "C", 4, {a, b});
    // The tables the listed nodes get when each column of k outcomes, in
    // storage order, takes the next NextDistribution(k) of a generator with
    // this seed.
    void ExpectDrawn(std::uint32_t seed, const std::vector<int>& order, const std::vector<std::vector<double>>& before) {
        std::vector<std::vector<double>> tables = before;
        ZUN_random reference(seed);
        for (int h : order) {
            const int k = Def(net, h).GetNumberOfOutcomes();
            for (size_t start = 0; start < tables[h].size(); start += k) reference.NextDistribution(k, &tables[h][start]);
        }
        for (int h = 0; h < 3; ++h) EXPECT_EQ(Table(net, h), tables[h]) << h;
    }
    std::vector<std::vector<double>> Tables() { return {Table(net, a), Table(net, b), Table(net, c)}; }
};

// A CPT that refuses any set of user functions holding "bad" and counts rebinds.
class PickyCpt : public ZUN_cpt {
public:
    PickyCpt(ZUN_network* network, int handle, int* rebinds) : ZUN_cpt(network, handle), rebinds_(rebinds) {}
    int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                          std::string& message) override {
        functionIndex = functions.IndexOf("bad");
        if (functionIndex < 0) return ZUN_OK;
        message = "function bad is not deterministic";
        return ZUN_INVALID_VALUE;
    }
    int RebindExtFunctions(const ZUN_extFunctionContainer&) override { return ++*rebinds_, ZUN_OK; }

private:
    int* rebinds_;
};

}  // namespace

// Without plate nodes every temporal change is refused by the temporal
// structure, so only its refusals and the queries can be checked here.
TEST(Delegations, TemporalForwardersOfAStaticNetwork) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a});
    ZUN_network out;
    std::vector<std::pair<int, int>> mapping;
    ExpectCodes({{"slices", net.GetSliceCount(), 0}, {"max order", net.GetMaxTemporalOrder(), 0},
                 {"temporal nodes", net.HasTemporalNodes(), 0},
                 {"unroll without structure", net.UnrollNetwork(out, mapping), ZUN_OUT_OF_RANGE},
                 {"normal", net.SetTemporalType(a, ZUN_TEMPORAL_NORMAL), ZUN_OK},
                 {"bad node", net.SetTemporalType(5, ZUN_TEMPORAL_PLATE), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.GetMaxNodeTemporalOrder(a), ZUN_OUT_OF_RANGE);
    ASSERT_NE(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.UnrollNetwork(out, mapping), ZUN_OK);
    EXPECT_EQ(out.GetNumberOfNodes(), 2);
    Value(net, b).SetFlags(ZUN_VALUE_VALID);
    ExpectCodes({{"plate", net.SetTemporalType(a, ZUN_TEMPORAL_PLATE), ZUN_WRONG_NODE_TYPE},
                 {"type kept", net.GetTemporalType(a), ZUN_TEMPORAL_NORMAL},
                 {"slice count", net.SetSliceCount(4), ZUN_WRONG_NODE_TYPE},
                 {"nothing invalidated", Value(net, b).IsValueValid(), 1},
                 {"temporal arc", net.AddTemporalArc(a, b, 1), ZUN_WRONG_NODE_TYPE},
                 {"slices", net.GetSliceCount(), 0}, {"parent position", net.FindTemporalParentPosition(a, b, 1), -1}});
}

TEST(Delegations, RandomizeParametersDrawsColumnByColumn) {
    {
        ThreeNodes t;
        ZUN_random generator(12345);
        const auto before = t.Tables();
        EXPECT_EQ(t.net.RandomizeParameters(&generator, nullptr), ZUN_OK);
        t.ExpectDrawn(12345, {0, 1, 2}, before);
    }
    {
        // The network's own generator, seeded with the network's seed; a list
        // in its own order, cut at the first bad handle.
        ThreeNodes t;
        t.net.SetRandomSeed(77);
        const auto before = t.Tables();
        const std::vector<int> list{2, 0, -1, 1};
        EXPECT_EQ(t.net.RandomizeParameters(nullptr, &list), ZUN_OK);
        t.ExpectDrawn(77, {2, 0}, before);
    }
    ThreeNodes t;
    const auto before = Table(t.net, 2);
    const std::vector<int> list{0, 9, 2};
    ZUN_random generator(5);
    t.net.RandomizeParameters(&generator, &list);
    EXPECT_EQ(Table(t.net, 2), before);
}

TEST(Delegations, BulkChangesDropPropagatedEvidenceInOneBatch) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a}, {1, 0, 0, 1}), c = AddCpt(net, "C", 2, {a}, {0, 1, 1, 0});
    ASSERT_EQ(Value(net, a).SetEvidence(0), ZUN_OK);
    ASSERT_TRUE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED) && Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    const std::vector<int> onlyB{b};
    EXPECT_EQ(net.UniformizeParameters(&onlyB), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 1);
    EXPECT_EQ(Table(net, b), std::vector<double>(4, 0.5));
    EXPECT_FALSE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));  // not visited
    EXPECT_TRUE(net.IsRelevanceEnabled());
    ZUN_random generator(3);
    EXPECT_EQ(net.RandomizeParameters(&generator), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 2);
    EXPECT_FALSE(Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(Value(net, a).HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_FALSE(net.HasDecisionOrUtilityNodes());
}

TEST(Delegations, SetExtFunctionsRollsBackOnRefusal) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), picky = AddCpt(net, "Picky");
    int rebinds = 0;
    net.GetNode(picky)->ReplaceDefinition(std::make_unique<PickyCpt>(&net, picky, &rebinds));
    int index = -1, position = -1;
    std::string message;
    std::vector<std::string> list{"stale"};
    net.GetExtFunctionList(list, true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(net.ExtFunctions(), nullptr);

    // Accepted: rebound, cache emptied, values without evidence invalidated.
    net.EnableMatrixCache(true);
    net.AddCachedMatrix({a});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    for (int h : {a, picky}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    const std::vector<std::string> good{"f(x) = 2*x", "r(x) = x + Normal(0, 1)"};
    ASSERT_EQ(net.SetExtFunctions(good, index, position, message), ZUN_OK) << message;
    EXPECT_EQ(rebinds, 1);
    ZUN_extFunctionContainer reference;
    ASSERT_TRUE(reference.SetDefinitions(good, index, position, message));
    std::vector<std::string> expected;
    reference.GetDefinitions(expected, true);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    net.GetExtFunctionList(list, false);
    EXPECT_EQ(list, std::vector<std::string>{expected[0]});
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(a, cached);
    EXPECT_TRUE(cached.empty());
    EXPECT_TRUE(Value(net, a).IsValueValid());
    EXPECT_FALSE(Value(net, picky).IsValueValid());

    // Refused by the node: the old functions stay, the message names the node.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(net.SetExtFunctions({"g(y) = y", "bad(z) = z"}, index, position, message), ZUN_INVALID_VALUE);
    EXPECT_EQ(std::make_pair(index, position), std::make_pair(1, 0));
    EXPECT_EQ(message, "function bad is not deterministic in node Picky");
    EXPECT_EQ(net.ExtFunctions(), kept);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(rebinds, 1);

    // Not parsed: the container's own error outputs.
    message.clear();
    EXPECT_EQ(net.SetExtFunctions({"p(x) = x", "q(y) = y + z"}, index, position, message), ZUN_INVALID_VALUE);
    EXPECT_EQ(std::make_pair(index, position), std::make_pair(1, 11));
    EXPECT_EQ(message, "z: not a function parameter");
    EXPECT_EQ(net.ExtFunctions(), kept);
}

namespace {

// What the fake speakers saw.
struct Seen {
    std::vector<int> madeFor;  // format ids whose maker ran
    std::vector<std::string> calls;
    std::vector<void*> handlers;
    int loadingFlags = -1, nodeCount = -1, logCount = -1;
    ZUN_updateListener* listener = nullptr;
    ZUN_nodeHandleProvider* provider = nullptr;
    std::vector<int> added;  // AddNode results of the nodes the reader adds
};

struct Behaviour {
    bool duplicates = false, skipCycles = false;
    int status = 0;
    bool throws = false;
    std::vector<const char*> nodesToAdd;
};

// Records the network as the speaker finds it, then adds the asked nodes.
class FakeSpeaker : public ZUN_stringSpeaker {
public:
    FakeSpeaker(ZUN_network& net, Seen& seen, const Behaviour& behaviour)
        : ZUN_stringSpeaker(net), seen_(seen), behaviour_(behaviour) {}
    int ReadFile(const char* name) override { return Run(std::string("ReadFile ") + name, true); }
    int WriteFile(const char* name) override { return Run(std::string("WriteFile ") + name, false); }
    int ReadString(const char* text) override { return Run(std::string("ReadString ") + text, true); }
    int WriteString(std::string& out) override {
        out += "<smile/>";
        return Run("WriteString", false);
    }
    bool AllowsDuplicateIds() const override { return behaviour_.duplicates; }
    bool SkipsCycleCheck() const override { return behaviour_.skipCycles; }
    void SetExtension(void* handler) override { seen_.handlers.push_back(handler); }

private:
    int Run(const std::string& call, bool reading) {
        ZUN_network& net = Network();
        seen_.calls.push_back(call);
        seen_.loadingFlags = net.GetLoadingFlags();
        seen_.nodeCount = net.GetNumberOfNodes();
        seen_.logCount = net.Logger().GetNumberOfErrors();
        seen_.listener = net.GetUpdateListener();
        seen_.provider = net.GetNodeHandleProvider();
        if (reading)
            for (const char* id : behaviour_.nodesToAdd) seen_.added.push_back(net.AddNode(ZUN_CPT, id));
        if (behaviour_.throws) throw std::runtime_error("reader failed");
        return net.Logger().LogError(behaviour_.status, "ERROR: bad token", nullptr);
    }
    Seen& seen_;
    Behaviour behaviour_;
};

// A table whose every format id, and the string speaker, makes a fake.
ZUN_speakerFactory FakeTable(Seen& seen, const Behaviour& behaviour) {
    ZUN_speakerFactory table;
    for (int id = 1; id <= ZUN_FORMAT_LAST; ++id) {
        table.SetSpeaker(id, [&seen, behaviour, id](ZUN_network& net) -> std::unique_ptr<ZUN_fileFormat> {
            seen.madeFor.push_back(id);
            return std::make_unique<FakeSpeaker>(net, seen, behaviour);
        });
    }
    table.SetStringSpeaker([&seen, behaviour](ZUN_network& net) -> std::unique_ptr<ZUN_stringSpeaker> {
        return std::make_unique<FakeSpeaker>(net, seen, behaviour);
    });
    return table;
}

// Hands out 7, 8, ... so the test can tell the provider was used.
struct HandleFromSeven : ZUN_nodeHandleProvider {
    int GetHandle(ZUN_network& net, int, const char*) override { return 7 + net.GetNumberOfNodes(); }
};

std::string LastMessage(const ZUN_network& net) { return net.Logger().GetLastErrorMessage(); }

}  // namespace

TEST(FileChoice, ExtensionAfterLastDotIgnoringCaseAndExplicitIds) {
    const std::vector<std::pair<const char*, int>> names = {
        {"a.erg", 1}, {"a.DNE", 2}, {"a.Dsc", 3}, {"a.zun", 4}, {"dir.v2/a.NET", 5}, {"a.bif", 6}, {"a.dxp", 7},
        {"a.XZUN", 8}, {"a.qzun", 8}, {"a.net.zun", 4}, {"a.txt", -2}, {"noext", -2}, {"a.", -2}, {"a.zunx", -2},
        {"a.zun.bak", -2}, {"dir.zun/a", -2}, {nullptr, -2}};
    for (const auto& [name, id] : names) EXPECT_EQ(FormatIdFromFileName(name), id) << (name ? name : "<null>");

    Seen seen;
    const ZUN_speakerFactory table = FakeTable(seen, {});
    ZUN_network net;
    int id = 0;
    EXPECT_NE(table.CreateSpeaker(net, "model.Qzun", id), nullptr);
    EXPECT_EQ(id, 8);
    id = 4;  // an explicit id wins over the extension
    EXPECT_NE(table.CreateSpeaker(net, "model.net", id), nullptr);
    EXPECT_EQ(seen.madeFor, (std::vector<int>{8, 4}));
    for (int bad : {0, 9, -1}) {
        SCOPED_TRACE(bad);
        net.Logger().Flush();
        id = bad;
        EXPECT_EQ(table.CreateSpeaker(net, "model.txt", id), nullptr);
        EXPECT_EQ(id, bad == 0 ? -2 : bad);
        ASSERT_EQ(net.Logger().GetNumberOfErrors(), 1);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(LastMessage(net), "Unknown File Format");
    }
    EXPECT_EQ(seen.madeFor.size(), 2u);
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(9, [](ZUN_network&) { return nullptr; }));
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(1, nullptr));
}

TEST(FileChoice, ReadEmptiesTheNetworkButKeepsLogListenerAndProvider) {
    RecordingListener listener;
    HandleFromSeven provider;
    // (AllowsDuplicateIds, SkipsCycleCheck) -> loading flags during the read.
    for (const auto& [duplicates, skip, flags] :
         std::vector<std::tuple<bool, bool, int>>{{false, false, 1}, {true, false, 5}, {false, true, 3}, {true, true, 7}}) {
        SCOPED_TRACE(flags);
        Seen seen;
        Behaviour behaviour;
        behaviour.duplicates = duplicates;
        behaviour.skipCycles = skip;
        behaviour.nodesToAdd = {"X", "X"};
        ZUN_network net;
        AddCpt(net, "Old");
        ASSERT_GE(net.CreateSubmodel(kRoot, "Sub"), 0);
        ASSERT_NE(net.AddCase("case"), nullptr);
        net.SetNumberOfSamples(500);
        net.SetDefaultBNAlgorithm(3);
        ZUN_episParams epis = net.GetEpisParams();
        epis.proplen = 9;
        ASSERT_EQ(net.SetEpisParams(epis), ZUN_OK);
        net.SetOptions(8);
        net.SetUpdateListener(&listener);
        net.SetNodeHandleProvider(&provider);
        net.Logger().LogError(-4, "before the read", nullptr);
        const ZUN_logger* log = &net.Logger();

        ASSERT_EQ(net.ReadFile("model.DNE", 0, nullptr, FakeTable(seen, behaviour)), ZUN_OK);
        EXPECT_EQ(seen.calls, (std::vector<std::string>{"ReadFile model.DNE"}));
        // The speaker found an empty network with the old log, listener and provider.
        ExpectCodes({{"flags seen", seen.loadingFlags, flags}, {"nodes seen", seen.nodeCount, 0},
                     {"log seen", seen.logCount, 1}, {"flags after", net.GetLoadingFlags(), 0},
                     {"old node", net.FindNode("Old"), ZUN_OUT_OF_RANGE}, {"read node", net.FindNode("X"), 7},
                     {"cases", net.GetNumberOfCases(), 0}, {"samples", net.GetNumberOfSamples(), 10000},
                     {"algorithm", net.GetDefaultBNAlgorithm(), 0}, {"options", net.GetOptions(), 3},
                     {"EPIS kept", net.GetEpisParams().proplen, 9}});
        EXPECT_TRUE(seen.listener == &listener && seen.provider == &provider);
        EXPECT_TRUE(seen.handlers.empty());  // no handler given: SetExtension not called
        // The provider chose the handle; the second "X" passes only with duplicates allowed.
        EXPECT_EQ(seen.added, (std::vector<int>{7, duplicates ? 8 : -2}));
        EXPECT_EQ(&net.Logger(), log);
        EXPECT_STREQ(net.Logger().GetErrorMessage(0), "before the read");
        EXPECT_LT(net.FindSubmodel("Sub"), 0);
        EXPECT_TRUE(net.GetUpdateListener() == &listener && net.GetNodeHandleProvider() == &provider);
    }
}

TEST(FileChoice, FailedReadsWritesAndHandlers) {
    Seen seen;
    Behaviour behaviour;
    behaviour.status = ZUN_SYNTAX_ERROR;
    behaviour.nodesToAdd = {"Read"};
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    AddCpt(net, "Kept");
    // Unknown formats change nothing and make no speaker.
    for (const char* name : {"model.txt", "model", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(net.ReadFile(name, 0, nullptr, table), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(net.WriteFile(name, 0, nullptr, table), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(LastMessage(net), "Unknown File Format");
    }
    EXPECT_TRUE(seen.madeFor.empty());
    EXPECT_EQ(net.FindNode("Kept"), 0);

    // Writing leaves the network and its loading flags alone; a nonzero handler reaches the speaker.
    int handler = 0;
    net.SetLoadingFlags(6);
    EXPECT_EQ(net.WriteFile("out.bif", 0, &handler, table), ZUN_SYNTAX_ERROR);
    ExpectCodes({{"flags seen", seen.loadingFlags, 6}, {"nodes seen", seen.nodeCount, 1},
                 {"flags after", net.GetLoadingFlags(), 6}, {"kept", net.FindNode("Kept"), 0}});
    EXPECT_EQ(seen.handlers, (std::vector<void*>{&handler}));
    net.SetLoadingFlags(0);

    // A failed read keeps what was read before the error, and the speaker's message.
    EXPECT_EQ(net.ReadFile("in.zun", 5, &handler, table), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(seen.calls.back(), "ReadFile in.zun");
    ExpectCodes({{"format", seen.madeFor.back(), 5}, {"flags after", net.GetLoadingFlags(), 0},
                 {"old gone", net.FindNode("Kept"), ZUN_OUT_OF_RANGE}, {"read kept", net.FindNode("Read"), 0}});
    EXPECT_EQ(LastMessage(net), "ERROR: bad token");

    // A reader that throws still leaves the loading flags cleared.
    behaviour.throws = true;
    EXPECT_THROW(net.ReadFile("in.zun", 0, nullptr, FakeTable(seen, behaviour)), std::runtime_error);
    EXPECT_EQ(net.GetLoadingFlags(), 0);
}

TEST(FileChoice, StringsGoThroughTheXmlSpeakerWithTheHandlerUnchanged) {
    Seen seen;
    Behaviour behaviour;
    behaviour.duplicates = behaviour.skipCycles = true;
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    AddCpt(net, "Old");
    void* const none = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
    std::string out = "stale";
    EXPECT_EQ(net.WriteString(out, none, table), ZUN_OK);
    EXPECT_EQ(out, "<smile/>");
    EXPECT_EQ(seen.nodeCount, 1);
    EXPECT_EQ(net.ReadString("<smile/>", nullptr, table), ZUN_OK);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"WriteString", "ReadString <smile/>"}));
    EXPECT_EQ(seen.handlers, (std::vector<void*>{none, nullptr}));  // null is handed over as well
    ExpectCodes({{"flags seen", seen.loadingFlags, 7}, {"nodes seen", seen.nodeCount, 0},
                 {"flags after", net.GetLoadingFlags(), 0}, {"nodes after", net.GetNumberOfNodes(), 0}});
}

TEST(FileChoice, FormatsNotBuiltYetRefuseWithAMessage) {
    ZUN_network net;
    AddCpt(net, "A");
    int id = 0;
    EXPECT_EQ(net.CreateSpeaker("a.txt", id), nullptr);
    EXPECT_EQ(id, -2);
    EXPECT_EQ(net.WriteFile("a.dne"), ZUN_WRONG_NODE_TYPE);
    EXPECT_NE(LastMessage(net).find("Writing Netica files is not available yet"), std::string::npos) << LastMessage(net);
    EXPECT_EQ(net.FindNode("A"), 0);
    std::string out;
    EXPECT_EQ(net.WriteString(out), ZUN_WRONG_NODE_TYPE);
    for (const char* name : {"a.erg", "a.dne", "a.dsc", "a.zun", "a.bif", "a.dxp", "a.xzun"}) {
        SCOPED_TRACE(name);
        net.Logger().Flush();
        EXPECT_EQ(net.ReadFile(name), ZUN_WRONG_NODE_TYPE);
        EXPECT_NE(LastMessage(net).find("not available yet"), std::string::npos) << LastMessage(net);
        EXPECT_EQ(net.GetLoadingFlags(), 0);
    }
    EXPECT_EQ(net.ReadString("<smile/>"), ZUN_WRONG_NODE_TYPE);
}
