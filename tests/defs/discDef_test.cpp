// Outcome lists of discrete definitions: insert, add, remove, rename, reorder,
// resize, intervals, point values, per-outcome information, and the order in
// which an outcome edit reaches the definition, the network and the children.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "defs/defs_test_util.h"
#include "network/cases.h"
#include "support/matrix_reference.h"

using namespace defs_test;

namespace {

// A node named by its outcomes: RenameOutcomes through the vector form.
void Rename(ZUN_network& net, int h, const std::vector<std::string>& ids) {
    ASSERT_EQ(ZUN_OK, Cpt(net, h).SetNumberOfOutcomes(static_cast<int>(ids.size())));
    ASSERT_EQ(ZUN_OK, Cpt(net, h).RenameOutcomes(ids));
}

}  // namespace

TEST(DiscDefOutcomes, IntervalsPointValuesAndNamesFollowInsertAndRemove) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    auto bounds = [&cpt] {
        std::vector<double> out;
        EXPECT_EQ(ZUN_OK, cpt.GetIntervals(out));
        return out;
    };
    // A refused name becomes prefix + old count; an inserted interval is split
    // at its midpoint, an appended one splits the last; a removed one merges
    // upwards, the last downwards.
    ASSERT_EQ(ZUN_OK, cpt.InsertOutcome(1, nullptr));
    EXPECT_EQ((std::vector<std::string>{"a", "State3", "b", "c"}), Ids(cpt));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 4}), bounds());
    ASSERT_EQ(ZUN_OK, cpt.AddOutcome("d"));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 3, 4}), bounds());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.InsertOutcome(-1, "z"));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.InsertOutcome(6, "z"));
    ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(0));
    EXPECT_EQ((std::vector<double>{0, 1.5, 2, 3, 4}), bounds());
    ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(3));
    EXPECT_EQ((std::vector<double>{0, 1.5, 2, 4}), bounds());
    EXPECT_EQ((std::vector<std::string>{"State3", "b", "c"}), Ids(cpt));

    // No uniqueness check on insert: a bad name may repeat an existing one, and so may a good one.
    ZUN_network dup;
    const int d = AddCpt(dup, "D");
    Rename(dup, d, {"x", "State2"});
    ASSERT_EQ(ZUN_OK, Cpt(dup, d).InsertOutcome(0, "9 lives"));
    ASSERT_EQ(ZUN_OK, Cpt(dup, d).InsertOutcome(0, "x"));
    EXPECT_EQ((std::vector<std::string>{"x", "State2", "x", "State2"}), Ids(Cpt(dup, d)));

    // Point values and the default outcome follow inserts and removals.
    ZUN_network points;
    const int c = AddCpt(points, "C", 4);
    ZUN_cpt& withPoints = Cpt(points, c);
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
        std::vector<double> values;
        ASSERT_EQ(ZUN_OK, withPoints.GetPointValues(values));
        EXPECT_EQ(edit.values, values);
    }
    EXPECT_EQ(static_cast<size_t>(withPoints.GetNumberOfOutcomes()), withPoints.GetOutcomeInfoBlock()->records.size());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, withPoints.RemoveOutcome(4));
}

TEST(DiscDefOutcomes, RenameRules) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    const struct {
        int pos;
        const char* id;
        int code;
    } renames[] = {{1, "a", ZUN_OUT_OF_RANGE},  {1, "1b", ZUN_OUT_OF_RANGE}, {1, nullptr, ZUN_OUT_OF_RANGE},
                   {3, "d", ZUN_OUT_OF_RANGE},  {1, "b", ZUN_OK},            {1, "beta", ZUN_OK}};
    for (const auto& rename : renames)
        EXPECT_EQ(rename.code, cpt.RenameOutcome(rename.pos, rename.id)) << rename.pos << " " << (rename.id ? rename.id : "null");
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
}

TEST(DiscDefOutcomes, SetNumberOfOutcomes) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, cpt.SetNumberOfOutcomes(1));
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, cpt.SetNumberOfOutcomes(-3));
    SetTable(net, a, {0.3, 0.7});
    EXPECT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(2));  // same count: nothing changes
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), Table(net, a));
    // Without children: default names and a uniform table.
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2", "State3", "State4"}), Ids(cpt));
    EXPECT_EQ(std::vector<double>(5, 0.2), Table(net, a));
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(3));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), Ids(cpt));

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
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.SetDefaultOutcome(0));
    ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(2, "third"));
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Ids(cpt));
    EXPECT_EQ(1, cpt.GetDefaultOutcome());
    EXPECT_STREQ("third", cpt.GetOutcomeDescription(0));
    std::vector<double> bounds, values;
    cpt.GetIntervals(bounds);
    EXPECT_EQ((std::vector<double>{0, 1, 2, 4}), bounds);
    ASSERT_EQ(ZUN_OK, cpt.RemoveIntervals());
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{5, 6, 7}));
    ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomes(ToIntArray({1, 2, 0})));
    cpt.GetPointValues(values);
    EXPECT_EQ((std::vector<double>{6, 7, 5}), values);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Ids(cpt));
}

TEST(DiscDefOutcomes, ChangeOrderWithAddAndRemove) {
    // All outcomes replaced: TemporaryNamesDuringAddAndRemove. Keep two, drop one, add one, and reorder; the child's columns follow.
    ZUN_network two;
    const int p = AddCpt(two, "P");
    Rename(two, p, {"a", "b", "c"});
    const int c = AddCpt(two, "C");
    ASSERT_EQ(ZUN_OK, two.AddArc(p, c));
    SetTable(two, p, {0.2, 0.3, 0.5});
    SetTable(two, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    ZUN_intArray keep = ToIntArray({2, -1, 0});
    ASSERT_EQ(ZUN_OK, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"cc", "new", "aa"}, keep));
    EXPECT_EQ((std::vector<std::string>{"cc", "new", "aa"}), Ids(Cpt(two, p)));
    EXPECT_EQ((std::vector<double>{0.5, 0.0, 0.2}), Table(two, p));
    EXPECT_EQ((std::vector<double>{0.3, 0.7, 0.5, 0.5, 0.1, 0.9}), Table(two, c));

    ZUN_intArray shortMap = ToIntArray({0});
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"a", "b"}, shortMap));
}

namespace {

// A CPT that records, at each hook, what the watched parts of the network hold.
class WatchingCpt : public ZUN_cpt {
public:
    WatchingCpt(ZUN_network* network, int handle, std::vector<std::string>* log, std::function<std::string()> snapshot)
        : ZUN_cpt(network, handle), log_(log), snapshot_(std::move(snapshot)) {}

    int OnOutcomeInserted(int pos) override { Record("own"); return ZUN_cpt::OnOutcomeInserted(pos); }
    int OnOutcomeRemoved(int pos) override { Record("own"); return ZUN_cpt::OnOutcomeRemoved(pos); }
    int OnOutcomesReordered(const ZUN_intArray& order) override {
        Record("own"); return ZUN_cpt::OnOutcomesReordered(order);
    }
    int OnParentOutcomeAdded(int parent, int pos) override {
        Record("child"); return ZUN_cpt::OnParentOutcomeAdded(parent, pos);
    }
    int OnParentOutcomeRemoved(int parent, int pos) override {
        Record("child"); return ZUN_cpt::OnParentOutcomeRemoved(parent, pos);
    }
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override {
        Record("child"); return ZUN_cpt::OnParentOutcomesReordered(parent, order);
    }

private:
    void Record(const char* who) { log_->push_back(std::string(who) + " " + snapshot_()); }

    std::vector<std::string>* log_;
    std::function<std::string()> snapshot_;
};

}  // namespace

TEST(DiscDefOutcomes, EditsReachOwnHookThenNetworkHooksThenChildren) {
    ZUN_network net;
    std::vector<std::string> log;
    const int source = AddCpt(net, "S");
    const int child = AddCpt(net, "C");
    const int costChild = AddCpt(net, "K");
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
    log.clear();

    ASSERT_EQ(ZUN_OK, Cpt(net, source).InsertOutcome(0, "first"));
    // The own hook sees nothing else changed yet; the child sees the own table,
    // the cost child and the case already adjusted.
    EXPECT_EQ((std::vector<std::string>{"own table=3 cost=3 case=2", "child table=4 cost=4 case=3"}), log);

    log.clear();
    ASSERT_EQ(ZUN_OK, Cpt(net, source).RemoveOutcome(1));
    EXPECT_EQ((std::vector<std::string>{"own table=4 cost=4 case=3", "child table=3 cost=3 case=2"}), log);

    log.clear();
    ASSERT_EQ(ZUN_OK, Cpt(net, source).ChangeOrderOfOutcomes(ToIntArray({2, 1, 0})));
    EXPECT_EQ((std::vector<std::string>{"own table=3 cost=3 case=2", "child table=3 cost=3 case=0"}), log);
}

TEST(DiscDefOutcomes, TemporaryNamesDuringAddAndRemove) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    // The child records the parent's ids each time it hears of a new outcome.
    struct IdWatcher : ZUN_cpt {
        IdWatcher(ZUN_network* n, int h, int parentHandle) : ZUN_cpt(n, h), parent(parentHandle) {}
        int OnParentOutcomeAdded(int from, int pos) override {
            const ZUN_idArray& ids = *GetNodeDefinition(parent)->GetOutcomeIds();
            seen.push_back(ids.GetString(pos));
            return ZUN_cpt::OnParentOutcomeAdded(from, pos);
        }
        // The removed position and the parent's ids left after the removal.
        int OnParentOutcomeRemoved(int from, int pos) override {
            const ZUN_idArray& ids = *GetNodeDefinition(parent)->GetOutcomeIds();
            std::string left = std::to_string(pos) + ":";
            for (int i = 0; i < ids.GetSize(); ++i) left += std::string(i == 0 ? "" : ",") + ids.GetString(i);
            removed.push_back(left);
            return ZUN_cpt::OnParentOutcomeRemoved(from, pos);
        }
        int parent;
        std::vector<std::string> seen;
        std::vector<std::string> removed;
    };
    auto watcher = std::make_unique<IdWatcher>(&net, c, p);
    IdWatcher* watching = watcher.get();
    net.GetNode(c)->ReplaceDefinition(std::move(watcher));
    ZUN_intArray map = ToIntArray({-1, -1, -1});
    ASSERT_EQ(ZUN_OK, Cpt(net, p).ChangeOrderOfOutcomesWithAddAndRemove({"x", "y", "z"}, map));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "tmpStateUI00", "x", "y", "z"}), watching->seen);
    // The old outcomes go last first; then the temporaries go from the place of
    // the first one (new count - added = 3 - 3 = 0), the first temporary first.
    EXPECT_EQ((std::vector<std::string>{"1:State0,tmpStateUI0,tmpStateUI00", "0:tmpStateUI0,tmpStateUI00",
                                        "0:tmpStateUI00,x,y,z", "0:x,y,z"}),
              watching->removed);
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(Cpt(net, p)));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), Table(net, p));

    // One outcome kept (old index 1 of three): one temporary, which sits after
    // the kept outcome, at new count - added = 2 - 1 = 1.
    watching->seen.clear();
    watching->removed.clear();
    ASSERT_EQ(ZUN_OK, Cpt(net, p).RenameOutcomes(std::vector<std::string>{"x", "y", "z"}));
    ZUN_intArray keepOne = ToIntArray({-1, 1});
    ASSERT_EQ(ZUN_OK, Cpt(net, p).ChangeOrderOfOutcomesWithAddAndRemove({"n", "yy"}, keepOne));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "n"}), watching->seen);
    EXPECT_EQ((std::vector<std::string>{"2:x,y,tmpStateUI0", "0:y,tmpStateUI0", "1:y,n"}), watching->removed);
    EXPECT_EQ((std::vector<std::string>{"n", "yy"}), Ids(Cpt(net, p)));
    EXPECT_EQ((std::vector<int>{2, 2}), Sizes(net, c));
}

TEST(DiscDefValues, IntervalsAndPointValues) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.SetIntervals(std::vector<double>{0, 1}, false));
    EXPECT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));  // one zero-width interval
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetIntervals(std::vector<double>{0, 1, 1, 1}, false));
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetIntervals(std::vector<double>{0, 2, 1}, false));
    EXPECT_EQ(2, cpt.GetNumberOfOutcomes());  // the count changed before the check failed
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));
    EXPECT_TRUE(cpt.HasIntervals());
    double lo = 0, hi = 0;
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
    EXPECT_EQ(0, cpt.FindPointValue(3));  // the index of the first outcome with that value
    EXPECT_EQ(ZUN_NO_ITEM, cpt.FindPointValue(2));
    double v = 0;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.GetPointValue(5, v));
    ASSERT_EQ(ZUN_OK, cpt.RemovePointValues());
    EXPECT_EQ(ZUN_NO_ITEM, cpt.RemovePointValues());
    EXPECT_EQ(ZUN_NO_ITEM, cpt.GetPointValue(0, v));
}

TEST(DiscDefValues, MeanAndDeviation) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    const ZUN_doubleMatrix p = matrix_reference::MatrixOf({3}, {0.2, 0.5, 0.3});
    double mean = 0, sd = 0;
    EXPECT_EQ(ZUN_NO_ITEM, cpt.GetMean(p, mean));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 4}));
    ASSERT_EQ(ZUN_OK, cpt.GetMean(p, mean));
    EXPECT_DOUBLE_EQ(0.2 + 1.0 + 1.2, mean);
    ASSERT_EQ(ZUN_OK, cpt.GetStdDev(p, sd));
    EXPECT_DOUBLE_EQ(std::sqrt(0.2 + 2.0 + 4.8 - 2.4 * 2.4), sd);

    // Intervals: uniform within each, so the mean is of the midpoints.
    const int b = AddCpt(net, "B");
    ASSERT_EQ(ZUN_OK, Cpt(net, b).SetIntervals(std::vector<double>{0, 1, 3}, false));
    const ZUN_doubleMatrix q = matrix_reference::MatrixOf({2}, {0.5, 0.5});
    ASSERT_EQ(ZUN_OK, Cpt(net, b).GetMean(q, mean));
    EXPECT_DOUBLE_EQ(1.25, mean);
    // Second moment: 0.5 * 1/3 + 0.5 * (1 + 3 + 9) / 3.
    ASSERT_EQ(ZUN_OK, Cpt(net, b).GetStdDev(q, sd));
    EXPECT_NEAR(std::sqrt(0.5 / 3.0 + 0.5 * 13.0 / 3.0 - 1.5625), sd, 1e-12);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Cpt(net, b).GetMean(p, mean));  // wrong length
}

TEST(DiscDefInfo, TextsFaultsDocumentationAndUniqueLabels) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    const int b = AddCpt(net, "B");
    ZUN_cpt& ca = Cpt(net, a);
    ZUN_cpt& cb = Cpt(net, b);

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

    // Labels are unique over the whole network.
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeLabel(0, "high"));
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeLabel(0, "high"));  // the same label again
    EXPECT_EQ(ZUN_DUPLICATED_IDENTIFIER, ca.SetOutcomeLabel(1, "high"));
    EXPECT_EQ(ZUN_OK, cb.SetOutcomeLabel(0, "low"));
    EXPECT_EQ(ZUN_DUPLICATED_IDENTIFIER, cb.SetOutcomeLabel(1, "high"));
    EXPECT_EQ(ZUN_DUPLICATED_IDENTIFIER, ca.SetOutcomeLabel(2, "low"));
    net.SetLoadingFlags(ZUN_network::LOADING);
    EXPECT_EQ(ZUN_OK, ca.SetOutcomeLabel(2, "low"));  // files may hold what the check would refuse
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
