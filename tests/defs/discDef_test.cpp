// Discrete definitions beyond the shared edit rules: intervals, point values,
// per-outcome information, name repair, add-and-remove reorders and the order
// in which an outcome edit reaches the definition, the network and the
// children; and evidence on discrete values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "defs_test_util.h"
#include "network/cases.h"
#include "support/matrix_reference.h"

using namespace defs_test;

namespace {

std::vector<double> Bounds(const ZUN_discDef& definition) {
    std::vector<double> out;
    EXPECT_EQ(ZUN_OK, definition.GetIntervals(out));
    return out;
}

std::vector<double> PointValues(const ZUN_discDef& definition) {
    std::vector<double> out;
    EXPECT_EQ(ZUN_OK, definition.GetPointValues(out));
    return out;
}

std::vector<double> Matrix(ZUN_network& net, int h) { return ValuesOf(*Belief(net, h).GetMatrix()); }

// A CPT that records, at each hook, what the watched parts of the network hold.
class WatchingCpt : public ZUN_cpt {
public:
    WatchingCpt(ZUN_network* network, int handle, std::vector<std::string>* log, std::function<std::string()> snapshot)
        : ZUN_cpt(network, handle), log_(log), snapshot_(std::move(snapshot)) {}
    int OnOutcomeInserted(int pos) override {
        Record("own");
        return ZUN_cpt::OnOutcomeInserted(pos);
    }
    int OnOutcomeRemoved(int pos) override {
        Record("own");
        return ZUN_cpt::OnOutcomeRemoved(pos);
    }
    int OnOutcomesReordered(const ZUN_intArray& order) override {
        Record("own");
        return ZUN_cpt::OnOutcomesReordered(order);
    }
    int OnParentOutcomeAdded(int parent, int pos) override {
        Record("child");
        return ZUN_cpt::OnParentOutcomeAdded(parent, pos);
    }
    int OnParentOutcomeRemoved(int parent, int pos) override {
        Record("child");
        return ZUN_cpt::OnParentOutcomeRemoved(parent, pos);
    }
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override {
        Record("child");
        return ZUN_cpt::OnParentOutcomesReordered(parent, order);
    }

private:
    void Record(const char* who) { log_->push_back(std::string(who) + " " + snapshot_()); }
    std::vector<std::string>* log_;
    std::function<std::string()> snapshot_;
};

bool LogHas(const ZUN_network& net, int code, const std::string& text) {
    const ZUN_logger& log = net.Logger();
    for (int i = 0; i < log.GetNumberOfErrors(); ++i)
        if (log.GetErrorCode(i) == code && text == log.GetErrorMessage(i)) return true;
    return false;
}

}  // namespace

TEST(DiscDefOutcomes, IntervalsPointValuesAndNamesFollowInsertAndRemove) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    // A refused name becomes prefix + old count, unchecked for uniqueness; an
    // inserted interval is split at its midpoint, an appended one splits the
    // last; a removed one merges upwards, the last downwards.
    ASSERT_EQ(ZUN_OK, cpt.InsertOutcome(1, nullptr));
    EXPECT_EQ((std::vector<std::string>{"a", "State3", "b", "c"}), Ids(cpt));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 4}), Bounds(cpt));
    ASSERT_EQ(ZUN_OK, cpt.AddOutcome("d"));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 3, 4}), Bounds(cpt));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.InsertOutcome(-1, "z"));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.InsertOutcome(6, "z"));
    ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(0));
    EXPECT_EQ((std::vector<double>{0, 1.5, 2, 3, 4}), Bounds(cpt));
    ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(3));
    EXPECT_EQ((std::vector<double>{0, 1.5, 2, 4}), Bounds(cpt));
    ASSERT_EQ(ZUN_OK, cpt.InsertOutcome(0, "9 lives"));
    ASSERT_EQ(ZUN_OK, cpt.InsertOutcome(0, "b"));
    EXPECT_EQ((std::vector<std::string>{"b", "State3", "State3", "b", "c"}), Ids(cpt));

    // Point values and the default outcome follow inserts and removals.
    const int c = AddCpt(net, "C", 4);
    ZUN_cpt& withPoints = Cpt(net, c);
    EXPECT_EQ(-1, withPoints.GetDefaultOutcome());
    EXPECT_EQ(ZUN_OK, withPoints.SetDefaultOutcome(-1));  // no block, nothing to do
    EXPECT_EQ(nullptr, withPoints.GetOutcomeInfoBlock());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, withPoints.SetDefaultOutcome(4));
    ASSERT_EQ(ZUN_OK, withPoints.SetDefaultOutcome(2));
    ASSERT_EQ(ZUN_OK, withPoints.SetPointValues(std::vector<double>{10, 20, 30, 40}));
    const struct {
        bool insert;
        int pos, defaultOutcome;
        std::vector<double> values;
    } edits[] = {{true, 2, 3, {10, 20, 0, 30, 40}},
                 {true, 4, 3, {10, 20, 0, 30, 0, 40}},
                 {false, 0, 2, {20, 0, 30, 0, 40}},
                 {false, 2, -1, {20, 0, 0, 40}}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.pos);
        ASSERT_EQ(ZUN_OK, edit.insert ? withPoints.InsertOutcome(edit.pos, "n") : withPoints.RemoveOutcome(edit.pos));
        EXPECT_EQ(edit.defaultOutcome, withPoints.GetDefaultOutcome());
        EXPECT_EQ(edit.values, PointValues(withPoints));
    }
    EXPECT_EQ(static_cast<size_t>(withPoints.GetNumberOfOutcomes()), withPoints.GetOutcomeInfoBlock()->records.size());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, withPoints.RemoveOutcome(4));
}

TEST(DiscDefOutcomes, RenameAndResize) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"a", "b", "c"}));
    const struct {
        int pos;
        const char* id;
        int code;
    } renames[] = {{1, "a", ZUN_OUT_OF_RANGE}, {1, "1b", ZUN_OUT_OF_RANGE}, {1, nullptr, ZUN_OUT_OF_RANGE},
                   {3, "d", ZUN_OUT_OF_RANGE}, {1, "b", ZUN_OK},            {1, "beta", ZUN_OK}};
    for (const auto& rename : renames) EXPECT_EQ(rename.code, cpt.RenameOutcome(rename.pos, rename.id)) << rename.pos;
    EXPECT_EQ((std::vector<std::string>{"a", "beta", "c"}), Ids(cpt));
    // The string-array form repairs names and does not compare them.
    ZUN_stringArray names;
    for (const char* name : {"1abc", static_cast<const char*>(nullptr), "1abc"}) names.Add(name);
    EXPECT_EQ(ZUN_OK, cpt.RenameOutcomes(names));
    EXPECT_EQ((std::vector<std::string>{"xabc", "x", "xabc"}), Ids(cpt));
    names.Add("d");
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.RenameOutcomes(names));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.RenameOutcomes(std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"p", "a b", ""}));
    EXPECT_EQ((std::vector<std::string>{"p", "a_b", "x"}), Ids(cpt));


    const int r = AddCpt(net, "R");
    ZUN_cpt& resized = Cpt(net, r);
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, resized.SetNumberOfOutcomes(1));
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, resized.SetNumberOfOutcomes(-3));
    SetTable(net, r, {0.3, 0.7});
    EXPECT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(2));  // same count: nothing changes
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), Table(net, r));
    // Without children: default names and a uniform table.
    ASSERT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2", "State3", "State4"}), Ids(resized));
    EXPECT_EQ(std::vector<double>(5, 0.2), Table(net, r));
    ASSERT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(3));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), Ids(resized));
    // With children: through Add / Remove, so the own new entries are 0.0 and
    // the child gets uniform columns for the new states.
    const int c = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, c));
    SetTable(net, a, {0.2, 0.3, 0.5});
    SetTable(net, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5, 0.0, 0.0}), Table(net, a));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.5, 0.5, 0.5, 0.5}), Table(net, c));
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(2));
    EXPECT_EQ((std::vector<double>{0.2, 0.3}), Table(net, a));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8}), Table(net, c));
    // The id form installs the ids and rebuilds the own table at default values.
    ZUN_idArray ids, one;
    for (const char* id : {"lo", "mid", "hi"}) ids.Add(id);
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(ids));
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(cpt));
    EXPECT_EQ(std::vector<double>(3, 1.0 / 3.0), Table(net, a));
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
    one.Add("only");
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, cpt.SetNumberOfOutcomes(one));
}

TEST(DiscDefOutcomes, ReorderMovesIdsInfoPointValuesButNotBounds) {
    ZUN_network net;
    ZUN_cpt& cpt = Cpt(net, AddCpt(net, "A", 3));
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(ZUN_OK, cpt.SetDefaultOutcome(0));
    ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(2, "third"));
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Ids(cpt));
    EXPECT_EQ(1, cpt.GetDefaultOutcome());
    EXPECT_STREQ("third", cpt.GetOutcomeDescription(0));
    EXPECT_EQ((std::vector<double>{0, 1, 2, 4}), Bounds(cpt));
    ASSERT_EQ(ZUN_OK, cpt.RemoveIntervals());
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{5, 6, 7}));
    ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomes(ToIntArray({1, 2, 0})));
    EXPECT_EQ((std::vector<double>{6, 7, 5}), PointValues(cpt));
}

TEST(DiscDefOutcomes, EditsReachOwnHookThenNetworkHooksThenChildren) {
    ZUN_network net;
    std::vector<std::string> log;
    const int source = AddCpt(net, "S"), child = AddCpt(net, "C"), costChild = AddCpt(net, "K");
    ZUN_case* savedCase = nullptr;
    // The source's own table size, the cost child's cost dimension for the
    // source, and the outcome the saved case holds for the source.
    auto snapshot = [&]() {
        const int own = Cpt(net, source).GetTable()->GetSize();
        const int cost = net.GetNode(costChild)->GetCost().GetSizeOfDimension(0);
        int node = -1, outcome = -1;
        savedCase->GetEvidence(0, node, outcome);
        return "table=" + std::to_string(own) + " cost=" + std::to_string(cost) + " case=" + std::to_string(outcome);
    };
    net.GetNode(source)->ReplaceDefinition(std::make_unique<WatchingCpt>(&net, source, &log, snapshot));
    ASSERT_EQ(ZUN_OK, Cpt(net, source).SetNumberOfOutcomes(3));
    net.GetNode(child)->ReplaceDefinition(std::make_unique<WatchingCpt>(&net, child, &log, snapshot));
    ASSERT_EQ(ZUN_OK, net.AddArc(source, child));
    ASSERT_EQ(ZUN_OK, net.AddArc(source, costChild, ZUN_network::ARC_LAYER_COST));
    savedCase = net.AddCase("saved");
    ASSERT_NE(nullptr, savedCase);
    ASSERT_EQ(ZUN_OK, savedCase->AddEvidence(source, 2));
    // The own hook sees nothing else changed yet; the child sees the own table,
    // the cost child and the case already adjusted.
    const struct {
        std::function<int()> edit;
        std::vector<std::string> expected;
    } edits[] = {
        {[&] { return Cpt(net, source).InsertOutcome(0, "first"); },
         {"own table=3 cost=3 case=2", "child table=4 cost=4 case=3"}},
        {[&] { return Cpt(net, source).RemoveOutcome(1); },
         {"own table=4 cost=4 case=3", "child table=3 cost=3 case=2"}},
        {[&] { return Cpt(net, source).ChangeOrderOfOutcomes(ToIntArray({2, 1, 0})); },
         {"own table=3 cost=3 case=2", "child table=3 cost=3 case=0"}},
    };
    for (const auto& edit : edits) {
        log.clear();
        ASSERT_EQ(ZUN_OK, edit.edit());
        EXPECT_EQ(edit.expected, log);
    }
}

TEST(DiscDefOutcomes, ChangeOrderWithAddAndRemoveUsesTemporaryNames) {
    // Keep two, drop one, add one, and reorder; the child's columns follow.
    ZUN_network two;
    const int p = AddCpt(two, "P", 3), c = AddCpt(two, "C");
    ASSERT_EQ(ZUN_OK, Cpt(two, p).RenameOutcomes(std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(ZUN_OK, two.AddArc(p, c));
    SetTable(two, p, {0.2, 0.3, 0.5});
    SetTable(two, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    ZUN_intArray keep = ToIntArray({2, -1, 0}), shortMap = ToIntArray({0});
    ASSERT_EQ(ZUN_OK, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"cc", "new", "aa"}, keep));
    EXPECT_EQ((std::vector<std::string>{"cc", "new", "aa"}), Ids(Cpt(two, p)));
    EXPECT_EQ((std::vector<double>{0.5, 0.0, 0.2}), Table(two, p));
    EXPECT_EQ((std::vector<double>{0.3, 0.7, 0.5, 0.5, 0.1, 0.9}), Table(two, c));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"a", "b"}, shortMap));

    ZUN_network net;
    const int q = AddCpt(net, "P"), k = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(q, k));
    // The child records the parent's ids at each new outcome, and the removed
    // position with the parent's ids left after each removal.
    struct IdWatcher : ZUN_cpt {
        IdWatcher(ZUN_network* n, int h, int parentHandle) : ZUN_cpt(n, h), parent(parentHandle) {}
        int OnParentOutcomeAdded(int from, int pos) override {
            seen.push_back(GetNodeDefinition(parent)->GetOutcomeIds()->GetString(pos));
            return ZUN_cpt::OnParentOutcomeAdded(from, pos);
        }
        int OnParentOutcomeRemoved(int from, int pos) override {
            const ZUN_idArray& ids = *GetNodeDefinition(parent)->GetOutcomeIds();
            std::string left = std::to_string(pos) + ":";
            for (int i = 0; i < ids.GetSize(); ++i) left += std::string(i == 0 ? "" : ",") + ids.GetString(i);
            removed.push_back(left);
            return ZUN_cpt::OnParentOutcomeRemoved(from, pos);
        }
        int parent;
        std::vector<std::string> seen, removed;
    };
    auto watcher = std::make_unique<IdWatcher>(&net, k, q);
    IdWatcher* watching = watcher.get();
    net.GetNode(k)->ReplaceDefinition(std::move(watcher));
    ZUN_intArray map = ToIntArray({-1, -1, -1});
    ASSERT_EQ(ZUN_OK, Cpt(net, q).ChangeOrderOfOutcomesWithAddAndRemove({"x", "y", "z"}, map));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "tmpStateUI00", "x", "y", "z"}), watching->seen);
    // The old outcomes go last first; then the temporaries go from the place of
    // the first one (new count - added = 3 - 3 = 0), the first temporary first.
    EXPECT_EQ((std::vector<std::string>{"1:State0,tmpStateUI0,tmpStateUI00", "0:tmpStateUI0,tmpStateUI00",
                                        "0:tmpStateUI00,x,y,z", "0:x,y,z"}),
              watching->removed);
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, k));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(Cpt(net, q)));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), Table(net, q));
    // One outcome kept (old index 1 of three): one temporary, which sits after
    // the kept outcome, at new count - added = 2 - 1 = 1.
    watching->seen.clear();
    watching->removed.clear();
    ZUN_intArray keepOne = ToIntArray({-1, 1});
    ASSERT_EQ(ZUN_OK, Cpt(net, q).ChangeOrderOfOutcomesWithAddAndRemove({"n", "yy"}, keepOne));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "n"}), watching->seen);
    EXPECT_EQ((std::vector<std::string>{"2:x,y,tmpStateUI0", "0:y,tmpStateUI0", "1:y,n"}), watching->removed);
    EXPECT_EQ((std::vector<std::string>{"n", "yy"}), Ids(Cpt(net, q)));
}

TEST(DiscDefValues, IntervalsPointValuesMeanAndDeviation) {
    ZUN_network net;
    ZUN_cpt& cpt = Cpt(net, AddCpt(net, "A", 3));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.SetIntervals(std::vector<double>{0, 1}, false));
    EXPECT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));  // one zero-width interval
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetIntervals(std::vector<double>{0, 1, 1, 1}, false));
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetIntervals(std::vector<double>{0, 2, 1}, false));
    EXPECT_EQ(2, cpt.GetNumberOfOutcomes());  // the count changed before the check failed
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));
    EXPECT_TRUE(cpt.HasIntervals());
    double lo = 0, hi = 0, v = 0;
    EXPECT_EQ(ZUN_OK, cpt.GetInterval(2, lo, hi));
    EXPECT_EQ(1.0, lo);
    EXPECT_EQ(2.0, hi);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.GetInterval(3, lo, hi));
    EXPECT_EQ(1, cpt.FindInterval(1.0));  // the zero-width interval
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.FindInterval(2.5));
    ZUN_doubleArray array;
    ASSERT_EQ(ZUN_OK, cpt.GetIntervals(array));
    EXPECT_EQ((std::vector<double>{0, 1, 1, 2}), ToVector(array));
    // Clearing ids: the outcomes are known by their intervals only.
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 2, 3}, true));
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Ids(cpt));
    EXPECT_FALSE(cpt.HasOutcomeIds());
    ASSERT_EQ(ZUN_OK, cpt.RemoveIntervals());
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), Ids(cpt));
    EXPECT_EQ(ZUN_NO_ITEM, cpt.RemoveIntervals());
    EXPECT_EQ(ZUN_NO_ITEM, cpt.FindInterval(0.5));
    EXPECT_EQ(ZUN_NO_ITEM, cpt.GetInterval(0, lo, hi));

    EXPECT_EQ(1.0, cpt.GetPointValue(1));  // the index without point values
    EXPECT_TRUE(std::isnan(cpt.GetPointValue(3)));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.SetPointValues(std::vector<double>{1, 2}));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{3, -1, 3}));
    EXPECT_EQ(-1.0, cpt.GetPointValue(1));
    EXPECT_EQ(0, cpt.FindPointValue(3));  // the first outcome with that value
    EXPECT_EQ(ZUN_NO_ITEM, cpt.FindPointValue(2));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.GetPointValue(5, v));
    ASSERT_EQ(ZUN_OK, cpt.RemovePointValues());
    EXPECT_EQ(ZUN_NO_ITEM, cpt.RemovePointValues());
    EXPECT_EQ(ZUN_NO_ITEM, cpt.GetPointValue(0, v));

    const ZUN_doubleMatrix p = matrix_reference::MatrixOf({3}, {0.2, 0.5, 0.3});
    double mean = 0, sd = 0;
    EXPECT_EQ(ZUN_NO_ITEM, cpt.GetMean(p, mean));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 4}));
    ASSERT_EQ(ZUN_OK, cpt.GetMean(p, mean));
    EXPECT_DOUBLE_EQ(0.2 + 1.0 + 1.2, mean);
    ASSERT_EQ(ZUN_OK, cpt.GetStdDev(p, sd));
    EXPECT_DOUBLE_EQ(std::sqrt(0.2 + 2.0 + 4.8 - 2.4 * 2.4), sd);
    // Intervals: uniform within each, so the mean is of the midpoints and the
    // second moment 0.5 * 1/3 + 0.5 * (1 + 3 + 9) / 3.
    ZUN_cpt& b = Cpt(net, AddCpt(net, "B"));
    ASSERT_EQ(ZUN_OK, b.SetIntervals(std::vector<double>{0, 1, 3}, false));
    const ZUN_doubleMatrix q = matrix_reference::MatrixOf({2}, {0.5, 0.5});
    ASSERT_EQ(ZUN_OK, b.GetMean(q, mean));
    EXPECT_DOUBLE_EQ(1.25, mean);
    ASSERT_EQ(ZUN_OK, b.GetStdDev(q, sd));
    EXPECT_NEAR(std::sqrt(0.5 / 3.0 + 0.5 * 13.0 / 3.0 - 1.5625), sd, 1e-12);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, b.GetMean(p, mean));  // wrong length
}

TEST(DiscDefInfo, TextsFaultsDocumentationAndUniqueLabels) {
    ZUN_network net;
    ZUN_cpt& ca = Cpt(net, AddCpt(net, "A", 3));
    ZUN_cpt& cb = Cpt(net, AddCpt(net, "B"));
    // Clearing never creates the block.
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeDescription(0, ""));
    EXPECT_EQ(ZUN_OK, ca.SetFaultOutcome(1, false));
    EXPECT_EQ(nullptr, ca.GetOutcomeInfoBlock());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, ca.SetOutcomeDescription(3, "x"));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, ca.SetFaultOutcome(-1, true));
    EXPECT_EQ(ZUN_OK, ca.SetFaultOutcome(1, true));
    EXPECT_TRUE(ca.IsFaultOutcome(1));
    EXPECT_FALSE(ca.IsFaultOutcome(0));
    EXPECT_FALSE(ca.IsFaultOutcome(7));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeFix(2, "replace it"));
    EXPECT_STREQ("replace it", ca.GetOutcomeFix(2));
    EXPECT_EQ(nullptr, ca.GetOutcomeFix(0));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeFix(2, nullptr));
    EXPECT_EQ(nullptr, ca.GetOutcomeFix(2));
    // Labels are unique over the whole network, except while loading.
    const struct {
        ZUN_cpt& definition;
        int pos;
        const char* label;
        int code;
    } labels[] = {{ca, 0, "high", ZUN_OK}, {ca, 0, "high", ZUN_OK}, {ca, 1, "high", ZUN_DUPLICATED_IDENTIFIER},
                  {cb, 0, "low", ZUN_OK},  {cb, 1, "high", ZUN_DUPLICATED_IDENTIFIER},
                  {ca, 2, "low", ZUN_DUPLICATED_IDENTIFIER}};
    for (const auto& label : labels)
        EXPECT_EQ(label.code, label.definition.SetOutcomeLabel(label.pos, label.label)) << label.label << label.pos;
    net.SetLoadingFlags(ZUN_network::LOADING);
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeLabel(2, "low"));
    net.SetLoadingFlags(0);
    EXPECT_STREQ("low", ca.GetOutcomeLabel(2));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeLabel(2, ""));
    EXPECT_EQ(nullptr, ca.GetOutcomeLabel(2));

    ZUN_documentation doc;
    doc.Add("manual", "http://example/manual");
    EXPECT_EQ(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeDocumentation(0, &doc));
    ASSERT_NE(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_STREQ("manual", ca.GetOutcomeDocumentation(0)->GetTitle(0));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeDocumentation(0, nullptr));
    EXPECT_EQ(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, ca.SetOutcomeDocumentation(4, &doc));
    // Copies of the definition carry a deep copy of the block.
    ZUN_network other;
    std::unique_ptr<ZUN_nodeDef> copy = ca.Clone(&other);
    ca.SetOutcomeFix(1, "changed");
    const auto& copied = dynamic_cast<ZUN_discDef&>(*copy);
    EXPECT_TRUE(copied.IsFaultOutcome(1));
    EXPECT_STREQ("high", copied.GetOutcomeLabel(0));
    EXPECT_EQ(nullptr, copied.GetOutcomeFix(1));
}

TEST(DefinitionConversion, CptPartsCarryIdsValuesInfoAndTable) {
    ZUN_network net;
    const int p = AddCpt(net, "P"), a = AddCpt(net, "A", 3);
    ASSERT_EQ(ZUN_OK, net.AddArc(p, a));
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"lo", "mid", "hi"}));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 3}));
    ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(1, "middle"));
    SetTable(net, a, {0.1, 0.2, 0.7, 0.3, 0.3, 0.4});
    ZUN_nodeDefParts parts(&net, a);
    ASSERT_EQ(ZUN_OK, cpt.GetParts(parts));
    EXPECT_EQ(cpt.GetOutcomeIds(), parts.GetOutcomeIds());  // lent, not copied
    EXPECT_EQ(cpt.GetTable(), parts.GetTable());
    EXPECT_FALSE(parts.OwnsOutcomeIds());
    EXPECT_FALSE(parts.OwnsTable());
    std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(cpt, ZUN_CPT);
    ASSERT_NE(nullptr, converted);
    auto& copy = dynamic_cast<ZUN_cpt&>(*converted);
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(copy));
    EXPECT_EQ(*cpt.GetTable(), *copy.GetTable());
    EXPECT_NE(cpt.GetTable(), copy.GetTable());
    EXPECT_STREQ("middle", copy.GetOutcomeDescription(1));
    EXPECT_EQ(2.0, copy.GetPointValue(1));
    // Classes not built in this version, and invalid codes, give nothing.
    net.Logger().Flush();
    EXPECT_EQ(nullptr, ZUN_nodeDef::ConvertDefinition(cpt, ZUN_MAU));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.Logger().GetLastErrorCode());
    EXPECT_EQ(nullptr, ZUN_nodeDef::ConvertDefinition(cpt, 16));
    // Owned parts are the record's own copies; without ids a new definition
    // has State0 and State1 and the default table.
    ZUN_nodeDefParts owned(&net, a);
    owned.GiveOutcomeIds(*cpt.GetOutcomeIds());
    owned.GiveTable(*cpt.GetTable());
    EXPECT_TRUE(owned.OwnsOutcomeIds());
    EXPECT_TRUE(owned.OwnsTable());
    EXPECT_NE(cpt.GetOutcomeIds(), owned.GetOutcomeIds());
    ZUN_cpt fromOwned(owned);
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(fromOwned));
    EXPECT_EQ(*cpt.GetTable(), *fromOwned.GetTable());
    owned.LendTable(nullptr);
    EXPECT_EQ(nullptr, owned.GetTable());
    EXPECT_FALSE(owned.OwnsTable());
    ZUN_nodeDefParts empty(&net, a);
    ZUN_cpt fromNothing(empty);
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(fromNothing));
    EXPECT_EQ((std::vector<int>{2, 2}), ToVector(fromNothing.GetTable()->GetSizes()));
}

TEST(DiscreteEvidence, FindingsPropagatedAndContinuousEvidence) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    EXPECT_EQ(3, value.GetType());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    EXPECT_EQ(nullptr, value.GetEvidenceId());
    ASSERT_EQ(ZUN_OK, value.SetEvidence(2));
    EXPECT_STREQ("State2", value.GetEvidenceId());
    EXPECT_EQ((std::vector<double>{0, 0, 1}), Matrix(net, a));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID, value.GetFlags());
    ASSERT_EQ(ZUN_OK, value.SetEvidence(0));  // the first finding is cleared
    EXPECT_EQ((std::vector<double>{1, 0, 0}), Matrix(net, a));
    // A refused finding leaves no evidence at all (the old one was cleared first).
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(3));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    EXPECT_EQ(0, value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(-1));
    EXPECT_EQ(ZUN_OK, value.SetEvidence("State1"));
    EXPECT_EQ(1, value.GetEvidence());
    EXPECT_EQ(ZUN_ILLEGAL_IDENTIFIER, value.SetEvidence("nope"));
    EXPECT_EQ(ZUN_ILLEGAL_IDENTIFIER, value.SetEvidence(static_cast<const char*>(nullptr)));
    EXPECT_EQ(ZUN_OK, value.ClearEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearPropagatedEvidence());

    // Propagated evidence blocks a finding on another outcome.
    ASSERT_EQ(ZUN_OK, value.SetPropagatedEvidence(1));
    EXPECT_EQ(ZUN_VALUE_PROPAGATED | ZUN_VALUE_VALID, value.GetFlags());
    EXPECT_EQ((std::vector<double>{0, 1, 0}), Matrix(net, a));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetPropagatedEvidence(0));  // already has evidence
    net.Logger().Flush();
    EXPECT_EQ(ZUN_CONFLICTING_EVIDENCE, value.SetEvidence(0));
    EXPECT_TRUE(LogHas(net, ZUN_CONFLICTING_EVIDENCE, "ERROR: conficting evidence between nodes [A] and [A]"));
    EXPECT_EQ(1, value.GetEvidence());
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_EVIDENCE));
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID, value.GetFlags());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearPropagatedEvidence());
    ASSERT_EQ(ZUN_OK, value.ClearEvidence());
    ASSERT_EQ(ZUN_OK, value.SetPropagatedEvidence(0));
    EXPECT_EQ(ZUN_OK, value.ClearPropagatedEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetPropagatedEvidence(3));

    // A continuous value selects an interval; an outcome finding has no value.
    EXPECT_EQ(ZUN_NO_ITEM, value.SetEvidence(1.5));
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(4.5));
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1.5));
    EXPECT_EQ(1, value.GetEvidence());
    double x = 0;
    ASSERT_EQ(ZUN_OK, value.GetEvidence(x));
    EXPECT_EQ(1.5, x);
    ZUN_evidenceRecord record(&net, a);
    value.GetEvidenceRecord(record);
    EXPECT_EQ(ZUN_EVIDENCE_VALUE, record.kind);
    EXPECT_EQ(1, record.outcome);
    EXPECT_EQ(1.5, record.value);
    ASSERT_EQ(ZUN_OK, value.SetEvidence(2));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.GetEvidence(x));
}

TEST(DiscreteEvidence, VirtualEvidenceChecksAndNormalisation) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_beliefVector& value = Belief(net, a);
    std::vector<double> stored;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    EXPECT_EQ(ZUN_NO_ITEM, value.ClearVirtualEvidence());
    // Checked in order: length, then range, then a zero sum.
    const struct {
        std::vector<double> likelihoods;
        int code;
    } refusals[] = {{{0.5}, ZUN_OUT_OF_RANGE},       {{}, ZUN_OUT_OF_RANGE},          {{2.0, 0.0, 0.0}, ZUN_OUT_OF_RANGE},
                    {{1.2, 0.0}, ZUN_INVALID_VALUE}, {{-0.1, 0.5}, ZUN_INVALID_VALUE}, {{0.0, 0.0}, ZUN_NO_ITEM}};
    for (const auto& refusal : refusals)
        EXPECT_EQ(refusal.code, value.SetVirtualEvidence(refusal.likelihoods)) << refusal.likelihoods.size();
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    // Scaled to sum 1, unless within 5e-6 of it: then kept exactly as given.
    const std::pair<std::vector<double>, std::vector<double>> stores[] = {{{0.2, 0.2}, {0.5, 0.5}},
                                                                          {{0.5, 0.500004}, {0.5, 0.500004}}};
    for (const auto& store : stores) {
        ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(store.first));
        ASSERT_EQ(ZUN_OK, value.GetVirtualEvidence(stored));
        EXPECT_EQ(store.second, stored);
        EXPECT_TRUE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    }
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.5, 0.500006}));
    value.GetVirtualEvidence(stored);
    EXPECT_DOUBLE_EQ(0.5 / 1.000006, stored[0]);
    EXPECT_DOUBLE_EQ(0.500006 / 1.000006, stored[1]);
    ZUN_doubleArray out;
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(ToDoubleArray({0.1, 0.3})));
    ASSERT_EQ(ZUN_OK, value.GetVirtualEvidence(out));
    EXPECT_DOUBLE_EQ(0.25, out[0]);
    EXPECT_DOUBLE_EQ(0.75, out[1]);
    // A finding replaces virtual evidence, virtual evidence replaces a finding.
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.9, 0.1}));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    // ClearValue keeps the virtual-evidence bit; ClearEvidence removes virtual evidence.
    ASSERT_EQ(ZUN_OK, value.ClearValue());
    EXPECT_EQ(ZUN_VALUE_VIRTUAL, value.GetFlags());
    EXPECT_EQ((std::vector<double>{0, 0}), Matrix(net, a));
    ASSERT_EQ(ZUN_OK, value.ClearEvidence());
    EXPECT_EQ(0, value.GetFlags() & ZUN_VALUE_VIRTUAL);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));

    // The mean needs valid results and values for the outcomes.
    double mean = 0, sd = 0;
    EXPECT_EQ(ZUN_INVALID_VALUE, value.GetMean(mean));
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_EQ(ZUN_NO_ITEM, value.GetMean(mean));
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetPointValues(std::vector<double>{10, 20}));
    ASSERT_EQ(ZUN_OK, value.GetMean(mean));
    EXPECT_EQ(20.0, mean);
    ASSERT_EQ(ZUN_OK, value.GetStdDev(sd));
    EXPECT_EQ(0.0, sd);
    std::vector<double> means, deviations;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.GetTemporalMeanStdDev(means, deviations));  // not a plate node
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.ValidateTemporalEvidence({{1, 0}}, {}, {}));
}

TEST(DiscreteEvidence, ControlledValuesAndTheirDescendants) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C"), other = AddCpt(net, "Other");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, b));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, c));
    EXPECT_TRUE(Belief(net, a).CanControlValue());
    ASSERT_EQ(ZUN_OK, Belief(net, c).SetEvidence(0));
    EXPECT_FALSE(Belief(net, a).CanControlValue());  // a grandchild holds a finding
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Belief(net, a).ControlValue(1));
    EXPECT_FALSE(Belief(net, a).HasFlags(ZUN_VALUE_EVIDENCE));
    // A controlled descendant does not block.
    ASSERT_EQ(ZUN_OK, Belief(net, c).ClearEvidence());
    ASSERT_EQ(ZUN_OK, Belief(net, c).ControlValue(1));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_CONTROLLED, Belief(net, c).GetFlags());
    EXPECT_TRUE(Belief(net, a).CanControlValue());
    // Controlling invalidates every other value without a finding.
    Belief(net, other).SetFlags(ZUN_VALUE_VALID);
    Belief(net, other).SetValidityMark(77);
    ASSERT_EQ(ZUN_OK, Belief(net, a).ControlValue(1));
    EXPECT_EQ(1, Belief(net, a).GetEvidence());
    EXPECT_TRUE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    EXPECT_FALSE(Belief(net, other).IsValueValid());
    EXPECT_EQ(0u, Belief(net, other).GetValidityMark());
    EXPECT_TRUE(Belief(net, c).HasFlags(ZUN_VALUE_EVIDENCE));
    // Controlling again moves the control; clearing the evidence ends it.
    ASSERT_EQ(ZUN_OK, Belief(net, a).ControlValue(0));
    EXPECT_EQ(0, Belief(net, a).GetEvidence());
    EXPECT_TRUE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    ASSERT_EQ(ZUN_OK, Belief(net, a).ClearEvidence());
    EXPECT_FALSE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    EXPECT_EQ(ZUN_OK, Belief(net, a).ClearControlledValue());  // nothing to clear
    ASSERT_EQ(ZUN_OK, Belief(net, c).ClearControlledValue());
    EXPECT_EQ(0, Belief(net, c).GetFlags() & (ZUN_VALUE_CONTROLLED | ZUN_VALUE_EVIDENCE));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Belief(net, b).ControlValue(5));
}

TEST(DiscreteEvidence, EvidenceRecordsAndValuesBuiltFromThem) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    const ZUN_cpt& cpt = Cpt(net, a);
    ZUN_evidenceRecord none(&net, a), propagated(&net, a), soft(&net, a);
    value.GetEvidenceRecord(none);
    EXPECT_EQ(ZUN_EVIDENCE_NONE, none.kind);
    EXPECT_TRUE(none.virtualEvidence.empty());
    ASSERT_EQ(ZUN_OK, value.SetPropagatedEvidence(2));
    value.GetEvidenceRecord(propagated);
    EXPECT_EQ(ZUN_EVIDENCE_OUTCOME, propagated.kind);
    EXPECT_EQ(2, propagated.outcome);
    value.ClearPropagatedEvidence();
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}));
    value.GetEvidenceRecord(soft);
    EXPECT_EQ(ZUN_EVIDENCE_VIRTUAL, soft.kind);
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), soft.virtualEvidence);

    // New values take over what fits the definition.
    std::unique_ptr<ZUN_nodeVal> fromSoft = cpt.CreateValue(soft);
    std::vector<double> likelihoods;
    ASSERT_EQ(ZUN_OK, fromSoft->GetVirtualEvidence(likelihoods));
    EXPECT_EQ(soft.virtualEvidence, likelihoods);
    EXPECT_TRUE(fromSoft->HasFlags(ZUN_VALUE_VIRTUAL));
    soft.virtualEvidence = {0.5, 0.5};
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.CreateValue(soft)->GetVirtualEvidence(likelihoods));  // wrong length
    ZUN_evidenceRecord hard(&net, a);
    hard.kind = ZUN_EVIDENCE_OUTCOME;
    hard.outcome = 1;
    EXPECT_EQ(1, cpt.CreateValue(hard)->GetEvidence());
    EXPECT_EQ(3, cpt.CreateValue(hard)->GetType());
    hard.outcome = 3;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.CreateValue(hard)->GetEvidence());  // outside the outcomes
    ZUN_evidenceRecord continuous(&net, a);
    continuous.kind = ZUN_EVIDENCE_VALUE;
    continuous.outcome = 0;
    continuous.value = 0.25;
    double x = 0;
    std::unique_ptr<ZUN_nodeVal> noIntervals = cpt.CreateValue(continuous);
    EXPECT_EQ(0, noIntervals->GetEvidence());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, noIntervals->GetEvidence(x));  // the value needs intervals
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetIntervals(std::vector<double>{0, 1, 2, 3}, false));
    ASSERT_EQ(ZUN_OK, cpt.CreateValue(continuous)->GetEvidence(x));
    EXPECT_EQ(0.25, x);

    // Copies for another network carry flags, evidence, matrix and likelihoods.
    ZUN_network copyTarget;
    std::unique_ptr<ZUN_nodeVal> clone = fromSoft->Clone(&copyTarget);
    EXPECT_EQ(&copyTarget, clone->GetNetwork());
    EXPECT_EQ(fromSoft->GetFlags(), clone->GetFlags());
    ASSERT_EQ(ZUN_OK, clone->GetVirtualEvidence(likelihoods));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), likelihoods);

    // Policy values are discrete values of their own type without virtual evidence.
    net.GetNode(a)->ReplaceValue(std::make_unique<ZUN_policyValues>(&net, a));
    ZUN_nodeVal& policy = *net.GetNode(a)->GetValue();
    EXPECT_EQ(6, policy.GetType());
    ASSERT_EQ(ZUN_OK, policy.SetEvidence(1));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, policy.SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, policy.GetVirtualEvidence(likelihoods));
    std::unique_ptr<ZUN_nodeVal> policyCopy = policy.Clone(&net);
    EXPECT_EQ(6, policyCopy->GetType());
    EXPECT_EQ(1, policyCopy->GetEvidence());
}
