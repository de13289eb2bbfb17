// Outcome lists of discrete definitions: insert, add, remove, rename, reorder,
// resize, intervals, point values, per-outcome information, and the order in
// which an outcome edit reaches the definition, the network and the children.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "defs/defs_test_util.h"
#include "network/cases.h"
#include "support/matrix_reference.h"

using namespace defs_test;

namespace {

// A node named by its outcomes: RenameOutcomes through the vector form.
void Rename(ZUN_network& net, int h, const std::vector<std::string>& ids) {
    ASSERT_EQ(0, Cpt(net, h).SetNumberOfOutcomes(static_cast<int>(ids.size())));
    ASSERT_EQ(0, Cpt(net, h).RenameOutcomes(ids));
}

}  // namespace

TEST(DiscDefOutcomes, InsertNamesAndIntervals) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));

    // A refused name becomes prefix + old count; the interval is split at its midpoint.
    ASSERT_EQ(0, cpt.InsertOutcome(1, nullptr));
    EXPECT_EQ((std::vector<std::string>{"a", "State3", "b", "c"}), Ids(cpt));
    std::vector<double> bounds;
    ASSERT_EQ(0, cpt.GetIntervals(bounds));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 4}), bounds);

    // Appending splits the last interval.
    ASSERT_EQ(0, cpt.AddOutcome("d"));
    bounds.clear();
    ASSERT_EQ(0, cpt.GetIntervals(bounds));
    EXPECT_EQ((std::vector<double>{0, 1, 1.5, 2, 3, 4}), bounds);

    // No uniqueness check: a bad name may repeat an existing one, and so may a good one.
    ZUN_network dup;
    const int d = AddCpt(dup, "D");
    Rename(dup, d, {"x", "State2"});
    ASSERT_EQ(0, Cpt(dup, d).InsertOutcome(0, "9 lives"));
    ASSERT_EQ(0, Cpt(dup, d).InsertOutcome(0, "x"));
    EXPECT_EQ((std::vector<std::string>{"x", "State2", "x", "State2"}), Ids(Cpt(dup, d)));

    EXPECT_EQ(-2, cpt.InsertOutcome(-1, "z"));
    EXPECT_EQ(-2, cpt.InsertOutcome(6, "z"));
    EXPECT_EQ(0, cpt.InsertOutcome(5, "z"));
    EXPECT_EQ("z", Ids(cpt)[5]);
}

TEST(DiscDefOutcomes, RemoveMergesIntervalsAndKeepsTheFloor) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c", "d"});
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4, 8}, false));
    ASSERT_EQ(0, cpt.RemoveOutcome(0));  // the first interval merges upwards
    std::vector<double> bounds;
    cpt.GetIntervals(bounds);
    EXPECT_EQ((std::vector<double>{0, 2, 4, 8}), bounds);
    ASSERT_EQ(0, cpt.RemoveOutcome(2));  // the last merges downwards
    bounds.clear();
    cpt.GetIntervals(bounds);
    EXPECT_EQ((std::vector<double>{0, 2, 8}), bounds);
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), Ids(cpt));

    // At two outcomes nothing can go.
    const std::vector<double> table = Table(net, a);
    EXPECT_EQ(-2, cpt.RemoveOutcome(0));
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), Ids(cpt));
    EXPECT_EQ(table, Table(net, a));

    // Point values follow inserts and removals.
    ZUN_network points;
    const int c = AddCpt(points, "C", 3);
    ASSERT_EQ(0, Cpt(points, c).SetPointValues(std::vector<double>{10, 20, 30}));
    ASSERT_EQ(0, Cpt(points, c).InsertOutcome(1, "n"));
    std::vector<double> values;
    ASSERT_EQ(0, Cpt(points, c).GetPointValues(values));
    EXPECT_EQ((std::vector<double>{10, 0, 20, 30}), values);
    ASSERT_EQ(0, Cpt(points, c).RemoveOutcome(2));
    ASSERT_EQ(0, Cpt(points, c).GetPointValues(values));
    EXPECT_EQ((std::vector<double>{10, 0, 30}), values);
    EXPECT_EQ(-2, Cpt(points, c).RemoveOutcome(3));
}

TEST(DiscDefOutcomes, RenameRules) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(-2, cpt.RenameOutcome(1, "a"));     // duplicate
    EXPECT_EQ(-2, cpt.RenameOutcome(1, "1b"));    // not an identifier
    EXPECT_EQ(-2, cpt.RenameOutcome(1, nullptr));
    EXPECT_EQ(-2, cpt.RenameOutcome(3, "d"));     // position out of range
    EXPECT_EQ(0, cpt.RenameOutcome(1, "b"));      // own id
    EXPECT_EQ(0, cpt.RenameOutcome(1, "beta"));
    EXPECT_EQ((std::vector<std::string>{"a", "beta", "c"}), Ids(cpt));

    // The string-array form repairs names and does not compare them.
    ZUN_stringArray names;
    names.Add("1abc");
    names.Add(nullptr);
    names.Add("1abc");
    EXPECT_EQ(0, cpt.RenameOutcomes(names));
    EXPECT_EQ((std::vector<std::string>{"xabc", "x", "xabc"}), Ids(cpt));
    names.Add("d");
    EXPECT_EQ(-2, cpt.RenameOutcomes(names));
    EXPECT_EQ(-2, cpt.RenameOutcomes(std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(0, cpt.RenameOutcomes(std::vector<std::string>{"p", "a b", ""}));
    EXPECT_EQ((std::vector<std::string>{"p", "a_b", "x"}), Ids(cpt));
}

TEST(DiscDefOutcomes, SetNumberOfOutcomes) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(-19, cpt.SetNumberOfOutcomes(1));
    EXPECT_EQ(-19, cpt.SetNumberOfOutcomes(-3));
    SetTable(net, a, {0.3, 0.7});
    EXPECT_EQ(0, cpt.SetNumberOfOutcomes(2));  // same count: nothing changes
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), Table(net, a));

    // Without children: default names and a uniform table.
    ASSERT_EQ(0, cpt.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2", "State3", "State4"}), Ids(cpt));
    EXPECT_EQ(std::vector<double>(5, 0.2), Table(net, a));
    ASSERT_EQ(0, cpt.SetNumberOfOutcomes(3));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), Ids(cpt));

    // With children: through Add / Remove, so the own new entries are 0.0 and
    // the child gets uniform columns for the new states.
    const int c = AddCpt(net, "C");
    ASSERT_EQ(0, net.AddArc(a, c));
    SetTable(net, a, {0.2, 0.3, 0.5});
    SetTable(net, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    ASSERT_EQ(0, cpt.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5, 0.0, 0.0}), Table(net, a));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.5, 0.5, 0.5, 0.5}), Table(net, c));
    ASSERT_EQ(0, cpt.SetNumberOfOutcomes(2));
    EXPECT_EQ((std::vector<double>{0.2, 0.3}), Table(net, a));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8}), Table(net, c));

    // The id form installs the ids and rebuilds the own table at default values.
    ZUN_idArray ids;
    for (const char* id : {"lo", "mid", "hi"}) ids.Add(id);
    ASSERT_EQ(0, cpt.SetNumberOfOutcomes(ids));
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(cpt));
    const double third = 1.0 / 3.0;
    EXPECT_EQ((std::vector<double>{third, third, third}), Table(net, a));
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
    ZUN_idArray one;
    one.Add("only");
    EXPECT_EQ(-19, cpt.SetNumberOfOutcomes(one));
}

TEST(DiscDefOutcomes, ReorderMovesIdsInfoPointValuesButNotBounds) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    Rename(net, a, {"a", "b", "c"});
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(0, cpt.SetDefaultOutcome(0));
    ASSERT_EQ(0, cpt.SetOutcomeDescription(2, "third"));
    ASSERT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    ASSERT_EQ(0, cpt.ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Ids(cpt));
    EXPECT_EQ(1, cpt.GetDefaultOutcome());
    EXPECT_STREQ("third", cpt.GetOutcomeDescription(0));
    std::vector<double> bounds;
    cpt.GetIntervals(bounds);
    EXPECT_EQ((std::vector<double>{0, 1, 2, 4}), bounds);

    ASSERT_EQ(0, cpt.RemoveIntervals());
    ASSERT_EQ(0, cpt.SetPointValues(std::vector<double>{5, 6, 7}));
    ASSERT_EQ(0, cpt.ChangeOrderOfOutcomes(ToIntArray({1, 2, 0})));
    std::vector<double> values;
    cpt.GetPointValues(values);
    EXPECT_EQ((std::vector<double>{6, 7, 5}), values);

    EXPECT_EQ(-2, cpt.ChangeOrderOfOutcomes(ToIntArray({0, 0, 1})));
    EXPECT_EQ(-2, cpt.ChangeOrderOfOutcomes(ToIntArray({1, 0})));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Ids(cpt));
}

TEST(DiscDefOutcomes, DefaultOutcomeFollowsInsertAndRemove) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 4);
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(-1, cpt.GetDefaultOutcome());
    EXPECT_EQ(0, cpt.SetDefaultOutcome(-1));  // no block, nothing to do
    EXPECT_EQ(nullptr, cpt.GetOutcomeInfoBlock());
    EXPECT_EQ(-2, cpt.SetDefaultOutcome(4));
    ASSERT_EQ(0, cpt.SetDefaultOutcome(2));
    ASSERT_EQ(0, cpt.InsertOutcome(2, "n"));
    EXPECT_EQ(3, cpt.GetDefaultOutcome());
    ASSERT_EQ(0, cpt.InsertOutcome(4, "m"));
    EXPECT_EQ(3, cpt.GetDefaultOutcome());
    ASSERT_EQ(0, cpt.RemoveOutcome(0));
    EXPECT_EQ(2, cpt.GetDefaultOutcome());
    ASSERT_EQ(0, cpt.RemoveOutcome(2));
    EXPECT_EQ(-1, cpt.GetDefaultOutcome());
    ASSERT_EQ(static_cast<size_t>(cpt.GetNumberOfOutcomes()), cpt.GetOutcomeInfoBlock()->records.size());
}

TEST(DiscDefOutcomes, ChangeOrderWithAddAndRemove) {
    // Two outcomes, all replaced: temporaries keep the floor, the result is exactly the new ids.
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_intArray map = ToIntArray({-1, -1, -1});
    ASSERT_EQ(0, Cpt(net, a).ChangeOrderOfOutcomesWithAddAndRemove({"x", "y", "z"}, map));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(Cpt(net, a)));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), Table(net, a));

    // Keep two, drop one, add one, and reorder; the child's columns follow.
    ZUN_network two;
    const int p = AddCpt(two, "P");
    Rename(two, p, {"a", "b", "c"});
    const int c = AddCpt(two, "C");
    ASSERT_EQ(0, two.AddArc(p, c));
    SetTable(two, p, {0.2, 0.3, 0.5});
    SetTable(two, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    ZUN_intArray keep = ToIntArray({2, -1, 0});
    ASSERT_EQ(0, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"cc", "new", "aa"}, keep));
    EXPECT_EQ((std::vector<std::string>{"cc", "new", "aa"}), Ids(Cpt(two, p)));
    EXPECT_EQ((std::vector<double>{0.5, 0.0, 0.2}), Table(two, p));
    EXPECT_EQ((std::vector<double>{0.3, 0.7, 0.5, 0.5, 0.1, 0.9}), Table(two, c));

    ZUN_intArray shortMap = ToIntArray({0});
    EXPECT_EQ(-2, Cpt(two, p).ChangeOrderOfOutcomesWithAddAndRemove({"a", "b"}, shortMap));
}

namespace {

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
    ASSERT_EQ(0, Cpt(net, source).SetNumberOfOutcomes(3));
    net.GetNode(child)->ReplaceDefinition(std::make_unique<WatchingCpt>(&net, child, &log, snapshot));
    ASSERT_EQ(0, net.AddArc(source, child));
    ASSERT_EQ(0, net.AddArc(source, costChild, ZUN_network::ARC_LAYER_COST));
    savedCase = net.AddCase("saved");
    ASSERT_NE(nullptr, savedCase);
    ASSERT_EQ(0, savedCase->AddEvidence(source, 2));
    log.clear();

    ASSERT_EQ(0, Cpt(net, source).InsertOutcome(0, "first"));
    // The own hook sees nothing else changed yet; the child sees the own table,
    // the cost child and the case already adjusted.
    EXPECT_EQ((std::vector<std::string>{"own table=3 cost=3 case=2", "child table=4 cost=4 case=3"}), log);

    log.clear();
    ASSERT_EQ(0, Cpt(net, source).RemoveOutcome(1));
    EXPECT_EQ((std::vector<std::string>{"own table=4 cost=4 case=3", "child table=3 cost=3 case=2"}), log);

    log.clear();
    ASSERT_EQ(0, Cpt(net, source).ChangeOrderOfOutcomes(ToIntArray({2, 1, 0})));
    EXPECT_EQ((std::vector<std::string>{"own table=3 cost=3 case=2", "child table=3 cost=3 case=0"}), log);
}

TEST(DiscDefOutcomes, TemporaryNamesDuringAddAndRemove) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(0, net.AddArc(p, c));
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
    ASSERT_EQ(0, Cpt(net, p).ChangeOrderOfOutcomesWithAddAndRemove({"x", "y", "z"}, map));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "tmpStateUI00", "x", "y", "z"}), watching->seen);
    // The old outcomes go last first; then the temporaries go from the place of
    // the first one (new count - added = 3 - 3 = 0), the first temporary first.
    EXPECT_EQ((std::vector<std::string>{"1:State0,tmpStateUI0,tmpStateUI00", "0:tmpStateUI0,tmpStateUI00",
                                        "0:tmpStateUI00,x,y,z", "0:x,y,z"}),
              watching->removed);
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));

    // One outcome kept (old index 1 of three): one temporary, which sits after
    // the kept outcome, at new count - added = 2 - 1 = 1.
    watching->seen.clear();
    watching->removed.clear();
    ASSERT_EQ(0, Cpt(net, p).RenameOutcomes(std::vector<std::string>{"x", "y", "z"}));
    ZUN_intArray keepOne = ToIntArray({-1, 1});
    ASSERT_EQ(0, Cpt(net, p).ChangeOrderOfOutcomesWithAddAndRemove({"n", "yy"}, keepOne));
    EXPECT_EQ((std::vector<std::string>{"tmpStateUI0", "n"}), watching->seen);
    EXPECT_EQ((std::vector<std::string>{"2:x,y,tmpStateUI0", "0:y,tmpStateUI0", "1:y,n"}), watching->removed);
    EXPECT_EQ((std::vector<std::string>{"n", "yy"}), Ids(Cpt(net, p)));
    EXPECT_EQ((std::vector<int>{2, 2}), Sizes(net, c));
}

TEST(DiscDefValues, IntervalsAndPointValues) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(-2, cpt.SetIntervals(std::vector<double>{0, 1}, false));
    EXPECT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));  // one zero-width interval
    EXPECT_EQ(-4, cpt.SetIntervals(std::vector<double>{0, 1, 1, 1}, false));
    EXPECT_EQ(-4, cpt.SetIntervals(std::vector<double>{0, 2, 1}, false));
    EXPECT_EQ(2, cpt.GetNumberOfOutcomes());  // the count changed before the check failed
    ASSERT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));
    EXPECT_TRUE(cpt.HasIntervals());
    double lo = 0, hi = 0;
    EXPECT_EQ(0, cpt.GetInterval(2, lo, hi));
    EXPECT_EQ(1.0, lo);
    EXPECT_EQ(2.0, hi);
    EXPECT_EQ(-2, cpt.GetInterval(3, lo, hi));
    EXPECT_EQ(1, cpt.FindInterval(1.0));  // the zero-width interval
    EXPECT_EQ(-2, cpt.FindInterval(2.5));
    ZUN_doubleArray array;
    ASSERT_EQ(0, cpt.GetIntervals(array));
    EXPECT_EQ((std::vector<double>{0, 1, 1, 2}), ToVector(array));

    // Clearing ids: the outcomes are known by their intervals only.
    ASSERT_EQ(0, cpt.SetIntervals(std::vector<double>{0, 1, 2, 3}, true));
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Ids(cpt));
    EXPECT_FALSE(cpt.HasOutcomeIds());
    ASSERT_EQ(0, cpt.RemoveIntervals());
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), Ids(cpt));
    EXPECT_EQ(-3, cpt.RemoveIntervals());
    EXPECT_EQ(-3, cpt.FindInterval(0.5));
    EXPECT_EQ(-3, cpt.GetInterval(0, lo, hi));

    EXPECT_EQ(1.0, cpt.GetPointValue(1));  // the index without point values
    EXPECT_TRUE(std::isnan(cpt.GetPointValue(3)));
    EXPECT_EQ(-2, cpt.SetPointValues(std::vector<double>{1, 2}));
    ASSERT_EQ(0, cpt.SetPointValues(std::vector<double>{3, -1, 3}));
    EXPECT_EQ(-1.0, cpt.GetPointValue(1));
    EXPECT_EQ(0, cpt.FindPointValue(3));
    EXPECT_EQ(-3, cpt.FindPointValue(2));
    double v = 0;
    EXPECT_EQ(-2, cpt.GetPointValue(5, v));
    ASSERT_EQ(0, cpt.RemovePointValues());
    EXPECT_EQ(-3, cpt.RemovePointValues());
    EXPECT_EQ(-3, cpt.GetPointValue(0, v));
}

TEST(DiscDefValues, MeanAndDeviation) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    const ZUN_doubleMatrix p = matrix_reference::MatrixOf({3}, {0.2, 0.5, 0.3});
    double mean = 0, sd = 0;
    EXPECT_EQ(-3, cpt.GetMean(p, mean));
    ASSERT_EQ(0, cpt.SetPointValues(std::vector<double>{1, 2, 4}));
    ASSERT_EQ(0, cpt.GetMean(p, mean));
    EXPECT_DOUBLE_EQ(0.2 + 1.0 + 1.2, mean);
    ASSERT_EQ(0, cpt.GetStdDev(p, sd));
    EXPECT_DOUBLE_EQ(std::sqrt(0.2 + 2.0 + 4.8 - 2.4 * 2.4), sd);

    // Intervals: uniform within each, so the mean is of the midpoints.
    const int b = AddCpt(net, "B");
    ASSERT_EQ(0, Cpt(net, b).SetIntervals(std::vector<double>{0, 1, 3}, false));
    const ZUN_doubleMatrix q = matrix_reference::MatrixOf({2}, {0.5, 0.5});
    ASSERT_EQ(0, Cpt(net, b).GetMean(q, mean));
    EXPECT_DOUBLE_EQ(1.25, mean);
    // Second moment: 0.5 * 1/3 + 0.5 * (1 + 3 + 9) / 3.
    ASSERT_EQ(0, Cpt(net, b).GetStdDev(q, sd));
    EXPECT_NEAR(std::sqrt(0.5 / 3.0 + 0.5 * 13.0 / 3.0 - 1.5625), sd, 1e-12);
    EXPECT_EQ(-2, Cpt(net, b).GetMean(p, mean));  // wrong length
}

TEST(DiscDefInfo, TextsFaultsDocumentationAndUniqueLabels) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    const int b = AddCpt(net, "B");
    ZUN_cpt& ca = Cpt(net, a);
    ZUN_cpt& cb = Cpt(net, b);

    // Clearing never creates the block.
    EXPECT_EQ(0, ca.SetOutcomeDescription(0, ""));
    EXPECT_EQ(0, ca.SetFaultOutcome(1, false));
    EXPECT_EQ(nullptr, ca.GetOutcomeInfoBlock());
    EXPECT_EQ(-2, ca.SetOutcomeDescription(3, "x"));
    EXPECT_EQ(-2, ca.SetFaultOutcome(-1, true));
    EXPECT_EQ(0, ca.SetFaultOutcome(1, true));
    EXPECT_TRUE(ca.IsFaultOutcome(1));
    EXPECT_FALSE(ca.IsFaultOutcome(0));
    EXPECT_FALSE(ca.IsFaultOutcome(7));
    EXPECT_EQ(0, ca.SetOutcomeFix(2, "replace it"));
    EXPECT_STREQ("replace it", ca.GetOutcomeFix(2));
    EXPECT_EQ(nullptr, ca.GetOutcomeFix(0));
    EXPECT_EQ(0, ca.SetOutcomeFix(2, nullptr));
    EXPECT_EQ(nullptr, ca.GetOutcomeFix(2));

    // Labels are unique over the whole network.
    EXPECT_EQ(0, ca.SetOutcomeLabel(0, "high"));
    EXPECT_EQ(0, ca.SetOutcomeLabel(0, "high"));  // the same label again
    EXPECT_EQ(-32, ca.SetOutcomeLabel(1, "high"));
    EXPECT_EQ(0, cb.SetOutcomeLabel(0, "low"));
    EXPECT_EQ(-32, cb.SetOutcomeLabel(1, "high"));
    EXPECT_EQ(-32, ca.SetOutcomeLabel(2, "low"));
    net.SetLoadingFlags(ZUN_network::LOADING);
    EXPECT_EQ(0, ca.SetOutcomeLabel(2, "low"));  // files may hold what the check would refuse
    net.SetLoadingFlags(0);
    EXPECT_STREQ("low", ca.GetOutcomeLabel(2));
    EXPECT_EQ(0, ca.SetOutcomeLabel(2, ""));
    EXPECT_EQ(nullptr, ca.GetOutcomeLabel(2));

    ZUN_documentation doc;
    doc.Add("manual", "http://example/manual");
    EXPECT_EQ(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_EQ(0, ca.SetOutcomeDocumentation(0, &doc));
    ASSERT_NE(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_STREQ("manual", ca.GetOutcomeDocumentation(0)->GetTitle(0));
    EXPECT_EQ(0, ca.SetOutcomeDocumentation(0, nullptr));
    EXPECT_EQ(nullptr, ca.GetOutcomeDocumentation(0));
    EXPECT_EQ(-2, ca.SetOutcomeDocumentation(4, &doc));

    // Copies of the definition carry a deep copy of the block.
    ZUN_network other;
    std::unique_ptr<ZUN_nodeDef> copy = ca.Clone(&other);
    ca.SetOutcomeFix(1, "changed");
    const auto& copied = dynamic_cast<ZUN_discDef&>(*copy);
    EXPECT_TRUE(copied.IsFaultOutcome(1));
    EXPECT_STREQ("high", copied.GetOutcomeLabel(0));
    EXPECT_EQ(nullptr, copied.GetOutcomeFix(1));
}
