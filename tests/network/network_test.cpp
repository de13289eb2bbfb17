// The network record and its settings, the update entry, user functions, the string speaker and
// the file-format choice's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "expr/userFunctions.h"
#include "formats/text/stringSpeaker.h"
#include "network/solverTable.h"
#include "network/cases.h"
#include "network/speakerFactory.h"
#include "network/submodels.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// A scalar setting: getter, setter, default, a changed value, whether DeleteAllNodes keeps it
// and whether it is a count that takes 1 and refuses 0.
struct Setting {
    // Label streamed into failure messages so a failing row can be identified.
    const char* name;
    // Getter, converted to int so bool and int settings share one table.
    std::function<int(const ZUN_network&)> get;
    // Setter returning a status code.
    std::function<int(ZUN_network&, int)> set;
    // byDefault is the value on a fresh network; changed is a value different from it that the
    // tests set.
    int byDefault, changed;
    // keptByDeleteAll marks rows that DeleteAllNodes must leave at their changed value. count
    // marks rows whose lowest accepted value is 1.
    bool keptByDeleteAll, count;
};

// Lets one lambda form wrap setters returning either void or a status; the branch is chosen at
// compile time, and a void setter reports ZUN_OK so every row can be checked the same way.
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

// Built once on first call and shared by every test. IntegerParameter is the only row kept by
// DeleteAllNodes; the first three rows are counts.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> rows = {
        {SETTING(GetNumberOfSamples, SetNumberOfSamples), 10000, 77, false, true},
        {SETTING(GetNumberOfDiscretizationSamples, SetNumberOfDiscretizationSamples), 10000, 88, false, true},
        {SETTING(GetIntegerParameter, SetIntegerParameter), 5, 12, true, true},
        {SETTING(GetDefaultBNAlgorithm, SetDefaultBNAlgorithm), 0, 7, false, false},
        {SETTING(GetDefaultIDAlgorithm, SetDefaultIDAlgorithm), 0, 1, false, false},
        {SETTING(GetRandomSeed, SetRandomSeed), 0, 1234, false, false},
        {SETTING(IsZeroAvoidanceEnabled, EnableZeroAvoidance), 1, 0, false, false},
        {SETTING(IsOutlierRejectionEnabled, EnableOutlierRejection), 0, 1, false, false},
        {SETTING(IsNoisyDecompEnabled, EnableNoisyDecomp), 0, 1, false, false},
        {SETTING(GetNoisyDecompLimit, SetNoisyDecompLimit), 4, 9, false, false},
        {SETTING(GetOptions, SetOptions), 3, 1, false, false},
        {SETTING(GetLoadingFlags, SetLoadingFlags), 0, 4, false, false},
    };
    return rows;
}
#undef SETTING

// Flattens the nine tuning fields into doubles in a fixed order, so two tunings compare with
// vector equality and a mismatch prints every field.
std::vector<double> Fields(const ZUN_annealedMapTuning& t) {
    return {t.speed, t.Tmin, t.Tinit, t.kReheat, double(t.kMAP), t.kRFC,
            double(t.numCycle), double(t.iReheatSteps), double(t.iStopSteps)};
}
// A valid block that differs from the default, so a copy or a kept block can be told apart from a
// reset one.
const ZUN_episParams kEpis{9, 2, 3, 4, 0.5, 0.25, 0.125, 0.75};
// A tuning whose fields all differ from the defaults, including kMAP and kRFC, which SetDefaults
// does not touch.
ZUN_annealedMapTuning ChangedTuning() {
    ZUN_annealedMapTuning t;
    t.speed = 0.6, t.Tmin = 0.01, t.Tinit = 0.5, t.kReheat = 0.2, t.kMAP = 3, t.kRFC = 0.7;
    t.numCycle = 4, t.iReheatSteps = 5, t.iStopSteps = 6;
    return t;
}

class FixedHandleProvider : public ZUN_nodeHandleProvider {
public:
    // Hands out 0, 1, 2, … and counts the requests through next; a next still at 0 later shows the
    // provider was not asked.
    int GetHandle(ZUN_network&, int, const char*) override { return next++; }
    int next = 0;
};

// Every setting away from its default and every owned object present.
void FillEverything(ZUN_network& net, RecordingListener& listener, FixedHandleProvider& provider) {
    // Both nodes are added before the listener and the provider are attached at the end, so
    // neither is involved in these edits.
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a});
    ASSERT_EQ(net.SetTarget(b, true), ZUN_OK);
    // Computes the cached node order, which the copies are expected to report as valid.
    net.PartialOrdering();
    for (const Setting& s : Settings()) ASSERT_EQ(s.set(net, s.changed), ZUN_OK) << s.name;
    ASSERT_TRUE(AllOk({net.SetEpisParams(kEpis), net.SetAnnealedMapTuning(ChangedTuning())}));
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", "3");
    net.Documentation().Add("Paper", "paper.pdf");
    net.Header().SetId("Net");
    net.Header().SetName("My network");
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
    ASSERT_NE(net.AddCase("first"), nullptr);
    // One logged error whose message the copies must carry.
    net.Logger().LogError(-4, "kept message", nullptr);
    // Calling the getter creates the temporal structure, so the copy options can be seen to keep
    // or drop it.
    net.GetTemporalStructure();
    // Drawing a number makes the network hold a random generator, which HasRandomGenerator then
    // reports.
    net.GetRandomGenerator().Next();
    // The cache must be enabled before AddCachedMatrix can store an entry.
    net.EnableMatrixCache(true);
    ASSERT_NE(net.AddCachedMatrix({a}), nullptr);
    net.SetUpdateListener(&listener);
    net.SetNodeHandleProvider(&provider);
}

// Writes what it saw into the network's log as "updating=U cached=C valid=V"
// under the code -1000 - Tag and returns that code: the in-update flag, the
// number of cached matrices keyed by node 0 and the number of valid values.
template <int Tag>
int Recorder(ZUN_network& net) {
    std::vector<const ZUN_matrixCacheEntry*> cached;
    // Only matrices keyed by node 0 are counted.
    net.GetCachedMatrices(0, cached);
    int valid = 0;
    for (int h : NodesOf(net)) valid += Value(net, h).IsValueValid();
    // LogFormat returns the code it logged, so the solver's status is -1000 - Tag; for example,
    // Recorder<4> returns -1004 and leaves its text as the last error message.
    return net.Logger().LogFormat(-1000 - Tag, "updating=%d cached=%d valid=%d", net.IsUpdating() ? 1 : 0,
                                  static_cast<int>(cached.size()), valid);
}

// Expands the tag pack into one solver per tag, so given 0 … N-1 the element at index i is
// Recorder<i>.
template <int... Tags>
std::vector<ZUN_networkSolver> Recorders(std::integer_sequence<int, Tags...>) {
    return {Recorder<Tags>...};
}

struct Seen {
    std::vector<std::string> calls;
    std::vector<void*> handlers;
    // -1 marks that the speaker has not run yet.
    int loadingFlags = -1, nodeCount = -1;
};

// A string speaker that allows duplicate ids, skips the cycle check and records its calls.
class FakeSpeaker : public ZUN_stringSpeaker {
public:
    FakeSpeaker(ZUN_network& net, Seen& seen) : ZUN_stringSpeaker(net), seen_(seen) {}
    int ReadFile(const char*) override { return Run("ReadFile"); }
    int WriteFile(const char*) override { return Run("WriteFile"); }
    int ReadString(const char* text) override { return Run(std::string("ReadString ") + text); }
    // It appends, so the exact "<smile/>" expected from a buffer that started as "stale" holds
    // only if the caller empties the buffer first.
    int WriteString(std::string& out) override {
        out += "<smile/>";
        return Run("WriteString");
    }
    bool AllowsDuplicateIds() const override { return true; }
    bool SkipsCycleCheck() const override { return true; }
    // Records each handler passed in, null included, so the test can check what the network handed
    // over.
    void SetExtension(void* handler) override { seen_.handlers.push_back(handler); }

private:
    int Run(const std::string& call) {
        seen_.calls.push_back(call);
        // A snapshot taken while the speaker runs; it shows the loading flags in force and whether
        // the network was already emptied.
        seen_.loadingFlags = Network().GetLoadingFlags();
        seen_.nodeCount = Network().GetNumberOfNodes();
        return ZUN_OK;
    }
    Seen& seen_;
};

}  // namespace

// The tuning block's bounds are checked with the annealed MAP solver.
TEST(NetworkSettings, ParameterBlockRulesAtTheirBoundaries) {
    // Each row changes one default block and states whether the result is valid. Together they
    // require proplen ≥ 1 and strictly rising state counts (equal neighbours are refused). The
    // first three eps values may not rise but may be equal, and no row limits eps4.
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
        // A refused block leaves the network's default block unchanged.
        EXPECT_TRUE(net.GetEpisParams() == (epis[i].second ? p : ZUN_episParams()));
        // Each row changes at least one field, so finding the block unequal to the default shows
        // the comparison takes that field into account.
        EXPECT_FALSE(p == ZUN_episParams()) << "every field takes part in equality";
    }
    // The rows bound speed to [0.5, 0.99] and require Tmin and kReheat above 0. Tinit must exceed
    // Tmin (0.0005 is below the default Tmin of 0.001), numCycle must be at least 1, and
    // iStopSteps may equal iReheatSteps but not fall below it.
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
    // A count's lowest value is 1; 0 is refused and leaves the default.
    for (const Setting& s : Settings()) {
        if (!s.count) continue;
        ZUN_network net;
        EXPECT_EQ(s.set(net, 0), ZUN_OUT_OF_RANGE) << s.name;
        EXPECT_EQ(s.get(net), s.byDefault) << s.name;
        EXPECT_EQ(s.set(net, 1), ZUN_OK) << s.name;
        EXPECT_EQ(s.get(net), 1) << s.name;
    }
    EXPECT_TRUE(ZUN_network().GetEpisParams() == (ZUN_episParams{5, 5, 8, 20, 0.006, 0.0001, 5e-05, 5e-05}));
    EXPECT_EQ(Fields(ZUN_network().GetAnnealedMapTuning()), (std::vector<double>{0.8, 0.001, 0.99, 0.1, 0, 0, 1, 10, 20}));
    // SetDefaults leaves kMAP and kRFC, which have no default.
    ZUN_annealedMapTuning t = ChangedTuning();
    // Trace: the seven fields with defaults return to 0.8, 0.001, 0.99, 0.1, 1, 10 and 20, while
    // kMAP stays 3 and kRFC stays 0.7.
    t.SetDefaults();
    EXPECT_EQ(Fields(t), (std::vector<double>{0.8, 0.001, 0.99, 0.1, 3, 0.7, 1, 10, 20}));
}

TEST(NetworkRecord, CopyHonoursOptionBitsAndDeleteAllNodesRestoresDefaults) {
    ZUN_network net;
    RecordingListener listener;
    FixedHandleProvider provider;
    FillEverything(net, listener, provider);
    // Bit 1 drops the documentation, bit 2 the temporal structure, bit 4 the cases and bit 8 the
    // listener; 0 and 15 cover none and all of them.
    for (int options : {0, 1, 2, 4, 8, 15}) {
        SCOPED_TRACE(options);
        ZUN_network copy(net, options);
        // Settings, nodes, targets, parameter blocks, submodels, log, cache flag and generator are
        // copied whatever the bits say.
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
        EXPECT_TRUE(copy.IsOrderValid());  // the source's cached order comes along
        if (copy.FindTemporalStructure() != nullptr) {
            // A copied temporal structure must point back at the copy, not at the source network.
            EXPECT_EQ(copy.FindTemporalStructure()->GetNetwork(), &copy);
        }
    }
    // CopyFrom on a network that already holds things replaces all of it.
    ZUN_network target;
    for (const char* id : {"Old", "Older", "Oldest"}) AddCpt(target, id);
    target.Documentation().Add("old", "old.txt");
    // Bits 1 and 4 are given, so documentation and cases are not copied. The three old nodes are
    // replaced by the source's two, which is why the slot count is 2.
    EXPECT_EQ(target.CopyFrom(net, 1 | 4), ZUN_OK);
    EXPECT_EQ(target.GetNodeSlotCount(), 2);
    EXPECT_EQ(target.FindNode("Old"), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(target.GetNode(1)->GetId(), "B");
    EXPECT_STREQ(target.Documentation().GetTitle(0), "old");  // bit 1: its own list is not replaced
    ZUN_network& same = target;
    // Going through a reference avoids a self-assignment warning while still exercising assignment
    // of an object to itself.
    target = same;  // copying onto itself changes nothing
    EXPECT_EQ(target.FindNode("B"), 1);

    // DeleteAllNodes restores the defaults and keeps the parameter blocks.
    ZUN_logger sink;
    // The redirect is dropped together with the old log: after the reset, errors stay in the
    // network's own log and the sink receives none.
    net.Logger().RedirectToLogger(&sink);  // the redirect of the old log goes with it
    net.DeleteAllNodes();
    for (const Setting& s : Settings()) EXPECT_EQ(s.get(net), s.keptByDeleteAll ? s.changed : s.byDefault) << s.name;
    // After the reset, everything is empty except that one submodel remains; the first-node query
    // returns -2 when there are no nodes.
    EXPECT_EQ((std::vector<int>{net.GetNumberOfNodes(), net.GetTargetCount(), net.GetBatchDepth(),
                                net.Properties().GetNumberOfProperties(), net.Documentation().GetCount(),
                                net.Submodels().GetSubmodelCount(), net.GetNumberOfCases(),
                                net.Logger().GetNumberOfErrors(), net.GetFirstNode(), net.GetNodeSlotCount()}),
              (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, -2, 0}));
    ExpectCodes({{"order", net.IsOrderValid(), 0}, {"generator", net.HasRandomGenerator(), 0},
                 {"cache", net.IsMatrixCacheEnabled(), 0}, {"listener", net.GetUpdateListener() != nullptr, 0},
                 {"temporal", net.FindTemporalStructure() != nullptr, 0},
                 {"provider", net.GetNodeHandleProvider() != nullptr, 0}});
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
    // DeleteAllNodes cleared the provider, so the new node's handle came from the network itself.
    EXPECT_EQ(provider.next, 0);  // the provider is no longer asked
    EXPECT_EQ(listener.Calls(), 0);
}

TEST(UpdateEntry, InfluenceDiagramPathThrowingSolverAndAutoUpdate) {
    ZUN_network net;
    RecordingListener listener;
    AddCpt(net, "B", 2, {AddCpt(net, "A")});
    net.SetUpdateListener(&listener);
    net.EnableMatrixCache(true);
    // Bayesian solver ids 0 to 12 each get Recorder<id>, and the two influence-diagram ids get
    // tags 100 and 101, so a returned code names the solver that ran.
    const std::vector<ZUN_networkSolver> recorders = Recorders(std::make_integer_sequence<int, 13>());
    for (int id = 0; id < 13; ++id) EXPECT_TRUE(net.Solvers().SetBayesianSolver(id, recorders[id]));
    EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(0, Recorder<100>));
    EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(1, Recorder<101>));
    // B's value indexed by A: a 2 x 2 matrix; A's value of the wrong size.
    ZUN_nodeVal& valueB = Value(net, 1);
    // B's value is cleared and indexed by A, and A is given three outcomes while its value matrix
    // is later resized to 5; the update must repair both shapes.
    ASSERT_TRUE(AllOk({valueB.ClearValue(), valueB.AddIndexingParent(0), Def(net, 0).SetNumberOfOutcomes(3)}));
    ASSERT_EQ(valueB.GetMatrix()->GetNumberOfDimensions(), 2);
    Value(net, 0).GetMatrix()->SetSize(5);
    // Trace: each pass adds one more cached matrix keyed by node 0, so the solver sees 1 and then
    // 2. Both values are marked valid, yet the solver sees none valid and the in-update flag off,
    // and it returns -1100 or -1101.
    for (int id : {0, 1}) {
        net.SetDefaultIDAlgorithm(id);
        net.AddCachedMatrix({0, 1});
        for (int h : {0, 1}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
        EXPECT_EQ(net.UpdateInfluenceDiagram(), -1100 - id);
        // Values were reset before the solver ran; the cache was not emptied.
        EXPECT_EQ(net.Logger().GetLastErrorMessage(), "updating=0 cached=" + std::to_string(id + 1) + " valid=0");
    }
    // After the updates, B's added indexing parent is gone, A's matrix matches its three outcomes
    // and B's has one dimension of size 2.
    EXPECT_EQ(valueB.GetIndexingParents().GetSize(), 0);
    EXPECT_EQ(ToVector(Value(net, 0).GetMatrix()->GetSizes()), std::vector<int>{3});
    EXPECT_EQ(ToVector(valueB.GetMatrix()->GetSizes()), std::vector<int>{2});
    EXPECT_EQ(listener.Calls(), 0);  // not through UpdateBeliefs

    // The exception passes out of UpdateBeliefs, yet the in-update flag is reset and the listener
    // is not told.
    net.Solvers().SetBayesianSolver(0, [](ZUN_network&) -> int { throw std::runtime_error("solver failed"); });
    EXPECT_THROW(net.UpdateBeliefs(), std::runtime_error);
    EXPECT_FALSE(net.IsUpdating());
    EXPECT_EQ(listener.Calls(), 0);

    // Switching automatic updating on runs one update through the entry; an
    // edit then updates once; switching off runs none.
    net.SetDefaultBNAlgorithm(4);
    ExpectCodes({{"off while off", net.SetAutoUpdate(false), ZUN_OK}, {"on", net.SetAutoUpdate(true), -1004},
                 {"is on", net.IsAutoUpdate(), 1}, {"on again", net.SetAutoUpdate(true), ZUN_OK},
                 {"one update", listener.Calls(), 1}, {"its status", listener.statuses[0], -1004},
                 {"edit", net.SetTarget(1, true), ZUN_OK}, {"two updates", listener.Calls(), 2},
                 {"off", net.SetAutoUpdate(false), ZUN_OK}, {"is off", net.IsAutoUpdate(), 0},
                 {"still two", listener.Calls(), 2}});
    EXPECT_TRUE(listener.updating[0]);
}

// An automatic update that fails after an edit: the edit keeps its own 0, the
// listener is told the update's status and the network's log holds its entry.
TEST(UpdateEntry, FailedAutomaticUpdateIsLogged) {
    ZUN_network net;
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    // A list node named D is what the network's update treats as a decision here; the equation
    // node E is what makes the automatic update fail.
    const int decision = net.AddNode(ZUN_LIST, "D");
    ASSERT_GE(decision, 0);
    ASSERT_GE(net.AddNode(ZUN_EQUATION, "E"), 0);
    // The switch reports the failed update's status yet stays on, since the later edit still
    // triggers an update.
    ASSERT_EQ(net.SetAutoUpdate(true), ZUN_OUT_OF_RANGE);
    // Clears the entry from the switch's failed update, so the single entry left comes from the
    // edit's update.
    net.Logger().Flush();
    EXPECT_EQ(net.SetTarget(decision, true), ZUN_OK);
    ASSERT_EQ(listener.Calls(), 2);
    EXPECT_EQ(listener.statuses[1], ZUN_OUT_OF_RANGE);
    ASSERT_EQ(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(net.Logger().GetErrorCode(0), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(net.Logger().GetErrorMessage(0), "Equation nodes cannot be used in influence diagrams.");
}

// The temporal forwarders: queries that must not make the structure, a type
// change the arc rules refuse, and a slice count that invalidates values.
TEST(Delegations, TemporalForwardersOfAStaticNetwork) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a});
    // Read-only queries and setting the normal type on a static network do not create the temporal
    // structure; node 5 does not exist.
    ExpectCodes({{"slices", net.GetSliceCount(), 0}, {"temporal nodes", net.HasTemporalNodes(), 0},
                 {"normal", net.SetTemporalType(a, ZUN_TEMPORAL_NORMAL), ZUN_OK},
                 {"bad node", net.SetTemporalType(5, ZUN_TEMPORAL_PLATE), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    // Unlike the queries above, asking about an arc creates the structure.
    EXPECT_FALSE(net.TemporalArcExists(a, b, 1));  // a query creates the structure
    ASSERT_NE(net.FindTemporalStructure(), nullptr);
    ASSERT_EQ(ZUN_OK, Value(net, b).SetEvidence(1));
    Value(net, a).SetFlags(ZUN_VALUE_VALID);
    // A plate type for A is refused because its child B is normal, and the type stays normal. A
    // slice count of 0 is refused without touching values, while 4 is accepted and invalidates A
    // but not B, which holds evidence.
    ExpectCodes({{"plate above a normal child", net.SetTemporalType(a, ZUN_TEMPORAL_PLATE), ZUN_OUT_OF_RANGE},
                 {"type kept", net.GetTemporalType(a), ZUN_TEMPORAL_NORMAL},
                 {"slice count 0", net.SetSliceCount(0), ZUN_INVALID_VALUE},
                 {"still valid", Value(net, a).IsValueValid(), 1},
                 {"slice count", net.SetSliceCount(4), ZUN_OK},
                 {"slices now", net.GetSliceCount(), 4},
                 {"invalidated", Value(net, a).IsValueValid(), 0},
                 {"evidence kept valid", Value(net, b).IsValueValid(), 1}});
}

// Refusals by the nodes themselves are checked with equation and MAU nodes.
TEST(Delegations, SetExtFunctionsEmptiesTheCacheAndKeepsTheOldOnesWhenUnparsed) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B");
    int index = -1, position = -1;
    std::string message;
    std::vector<std::string> list{"stale"};
    // With no functions set, the output list is cleared rather than left holding "stale".
    net.GetExtFunctionList(list, true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(net.ExtFunctions(), nullptr);

    // Accepted: cache emptied, values without evidence invalidated.
    net.EnableMatrixCache(true);
    net.AddCachedMatrix({a});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    for (int h : {a, b}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    const std::vector<std::string> good{"f(x) = 2*x", "r(x) = x + Normal(0, 1)"};
    ASSERT_EQ(net.SetExtFunctions(good, index, position, message), ZUN_OK) << message;
    // A separate container parses the same definitions, so the expected listing comes from the
    // same formatter instead of hard-coded text.
    ZUN_extFunctionContainer reference;
    ASSERT_TRUE(reference.SetDefinitions(good, index, position, message));
    std::vector<std::string> expected;
    reference.GetDefinitions(expected, true);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    // With false, only the first entry comes back.
    net.GetExtFunctionList(list, false);
    EXPECT_EQ(list, std::vector<std::string>{expected[0]});
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(a, cached);
    EXPECT_TRUE(cached.empty());
    // A keeps its valid value because it holds evidence; B, without evidence, is invalidated.
    EXPECT_TRUE(Value(net, a).IsValueValid());
    EXPECT_FALSE(Value(net, b).IsValueValid());

    // Not parsed: the container's own error outputs, the old functions kept.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    message.clear();
    // The second definition (index 1) uses z, which is not one of its parameters; position 11 is
    // z's zero-based offset in that text.
    EXPECT_EQ(net.SetExtFunctions({"p(x) = x", "q(y) = y + z"}, index, position, message), ZUN_INVALID_VALUE);
    EXPECT_EQ(std::make_pair(index, position), std::make_pair(1, 11));
    EXPECT_EQ(message, "z: not a function parameter");
    // The old container object stays in place, unchanged.
    EXPECT_EQ(net.ExtFunctions(), kept);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
}

// Strings go through the string speaker with the handler unchanged; a file
// read is checked before the network is emptied.
TEST(FileChoice, StringsAndFilesReachTheirSpeakers) {
    Seen seen;
    // table supplies only a string speaker and files only a speaker for ZUN_FORMAT_ZUN, so each
    // call can reach just one fake.
    ZUN_speakerFactory table, files;  // the file table has no string speaker
    table.SetStringSpeaker([&seen](ZUN_network& net) -> std::unique_ptr<ZUN_stringSpeaker> {
        return std::make_unique<FakeSpeaker>(net, seen);
    });
    files.SetSpeaker(ZUN_FORMAT_ZUN, [&seen](ZUN_network& net) -> std::unique_ptr<ZUN_fileFormat> {
        return std::make_unique<FakeSpeaker>(net, seen);
    });
    ZUN_network net;
    AddCpt(net, "Old");
    // An all-ones pointer that is only compared, never dereferenced, so it cannot be confused with
    // null.
    void* const none = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
    std::string out = "stale";
    EXPECT_EQ(net.WriteString(out, none, table), ZUN_OK);
    EXPECT_EQ(out, "<smile/>");
    // Writing does not empty the network: the speaker saw the one node.
    EXPECT_EQ(seen.nodeCount, 1);
    // During the read the speaker saw flags 7 and no nodes, so the network is emptied and the
    // flags are raised before the speaker runs, then set back to 0 afterwards.
    EXPECT_EQ(net.ReadString("<smile/>", nullptr, table), ZUN_OK);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"WriteString", "ReadString <smile/>"}));
    EXPECT_EQ(seen.handlers, (std::vector<void*>{none, nullptr}));  // null is handed over as well
    ExpectCodes({{"flags seen", seen.loadingFlags, 7}, {"nodes seen", seen.nodeCount, 0},
                 {"flags after", net.GetLoadingFlags(), 0}, {"nodes after", net.GetNumberOfNodes(), 0}});

    const std::string file = (std::filesystem::temp_directory_path() / "velom_network_read_check.zun").string();
    AddCpt(net, "Old");
    seen = Seen();
    // A missing file and an empty one: the speaker is never asked, the node stays.
    std::ofstream{file};
    // A missing file gives ZUN_FILE_IO_FAILED and an empty one gives ZUN_END_OF_FILE; neither call
    // reaches the speaker or removes the node.
    const std::pair<const char*, int> refused[] = {{"/nonexistent/folder/x.zun", ZUN_FILE_IO_FAILED},
                                                   {file.c_str(), ZUN_END_OF_FILE}};
    for (const auto& [path, status] : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(net.ReadFile(path, 0, nullptr, files), status);
        ExpectCodes({{"calls", static_cast<int>(seen.calls.size()), 0}, {"nodes", net.GetNumberOfNodes(), 1},
                     {"flags", net.GetLoadingFlags(), 0}});
    }
    // One byte is enough for the read to get past the check and reach the speaker.
    std::ofstream{file} << "x";
    EXPECT_EQ(net.ReadFile(file.c_str(), 0, nullptr, files), ZUN_OK);
    EXPECT_EQ(seen.calls, std::vector<std::string>{"ReadFile"});
    ExpectCodes({{"flags seen", seen.loadingFlags, 7}, {"nodes seen", seen.nodeCount, 0}});
    std::remove(file.c_str());
}

// A format that cannot be chosen says what was asked for and which extensions the direction
// knows (KI files are only read); an empty file, or one of a byte-order mark alone, says it is empty.
TEST(FileChoice, RefusalsNameWhatWasAskedForAndWhatIsKnown) {
    const std::string reading = "known extensions: .xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .dxp, .bif)";
    const std::string writing = "known extensions for writing: .xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .bif)";
    ZUN_network net;
    AddCpt(net, "Old");
    // Each call logs one error in row order, so log entry i belongs to row i. The reading list
    // includes .dxp, while the writing list leaves it out.
    const struct {
        int status;
        std::string message;
    } rows[] = {
        {net.ReadFile("a.b/network"), "Unknown File Format: 'a.b/network' (" + reading},
        {net.ReadFile("model"), "Unknown File Format: 'model' (" + reading},
        {net.ReadFile(nullptr), "Unknown File Format: no file name (" + reading},
        {net.WriteFile("out.txt"), "Unknown File Format: 'out.txt' (" + writing},
        {net.WriteFile("x.net", 9), "Unknown File Format: format id 9 (" + writing},
        {net.ReadFile("x.net", -1), "Unknown File Format: format id -1 (" + reading},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.status, ZUN_OUT_OF_RANGE) << row.message;
    }
    ASSERT_EQ(net.Logger().GetNumberOfErrors(), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(net.Logger().GetErrorCode(static_cast<int>(i)), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(net.Logger().GetErrorMessage(static_cast<int>(i)), rows[i].message);
    }

    const std::string file = (std::filesystem::temp_directory_path() / "velom_network_empty_check.zun").string();
    // The empty file and the file holding only the byte-order mark are both reported as empty, and
    // the node stays.
    for (const char* content : {"", "\xEF\xBB\xBF"}) {
        std::ofstream(file, std::ios::binary) << content;
        // Clears earlier entries, so the single error checked comes from this read.
        net.Logger().Flush();
        EXPECT_EQ(net.ReadFile(file.c_str()), ZUN_END_OF_FILE);
        ASSERT_EQ(net.Logger().GetNumberOfErrors(), 1);
        EXPECT_EQ(net.Logger().GetErrorCode(0), ZUN_END_OF_FILE);
        EXPECT_EQ(net.Logger().GetErrorMessage(0), "END OF FILE: the file '" + file + "' is empty");
        EXPECT_EQ(net.GetNumberOfNodes(), 1);
    }
    std::remove(file.c_str());
}
