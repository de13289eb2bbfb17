// Discrete definitions beyond the shared edit rules: resizing, reorders with
// add and remove, intervals and point values, labels, conversions; evidence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "defs_test_util.h"
#include "network/cases.h"
#include "support/matrix_reference.h"

using namespace defs_test;

// Starts A with three outcomes and R with two, so R can be resized while it has no children and A
// while it has some.
TEST(DiscDefOutcomes, ResizeAndChangeOrderWithAddAndRemove) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3), r = AddCpt(net, "R");
    ZUN_cpt& cpt = Cpt(net, a);
    ZUN_cpt& resized = Cpt(net, r);
    // Fewer than two outcomes are refused.
    EXPECT_EQ(ZUN_WRONG_NUM_STATES, resized.SetNumberOfOutcomes(1));
    // Without children: default names and a uniform table.
    ASSERT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(5));
    // Growing a node without children renames every outcome to the default ids and resets its
    // table to uniform, 1/5 = 0.2 each.
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2", "State3", "State4"}), Ids(resized));
    EXPECT_EQ(std::vector<double>(5, 0.2), Table(net, r));
    // The renamed last outcome is the one the shrink to four drops, so the remaining ids are all
    // default ones.
    ASSERT_EQ(ZUN_OK, resized.RenameOutcome(4, "last"));
    ASSERT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(4));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2", "State3"}), Ids(resized));
    // With children: through Add / Remove, so the own new entries are 0.0 and
    // every child gets uniform columns for the new states.
    const int c = AddCpt(net, "C"), other = AddCpt(net, "O");
    // A now has two children. C gets a table below, while O keeps its default table and only its
    // sizes are checked.
    ASSERT_EQ(ZUN_OK, net.AddArc(a, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(a, other));
    SetTable(net, a, {0.2, 0.3, 0.5});
    // C's table is three columns of two, one column per outcome of A: (0.1, 0.9) for A's first,
    // (0.2, 0.8) for its second, (0.3, 0.7) for its third.
    SetTable(net, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    // Growing A from three to five outcomes with children present leaves A's old entries as they
    // were and gives the two new outcomes 0.0.
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(5));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5, 0.0, 0.0}), Table(net, a));
    // C gains two columns of 0.5, uniform over its own two outcomes, one for each new outcome of
    // A.
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.5, 0.5, 0.5, 0.5}), Table(net, c));
    // Sizes list the parent's dimension first and the node's own outcomes last.
    EXPECT_EQ((std::vector<int>{5, 2}), Sizes(net, other));
    // Shrinking back to three drops the added outcomes and their columns, so both tables return
    // exactly to their earlier values.
    ASSERT_EQ(ZUN_OK, cpt.SetNumberOfOutcomes(3));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), Table(net, a));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7}), Table(net, c));

    // A map of another length is refused. Keeping fewer than two needs
    // temporary outcomes, which go again (the list changes are compared with
    // the single edits below).
    ZUN_intArray shortMap = ToIntArray({0}), none = ToIntArray({-1, -1, -1});
    // The map has one entry for two ids.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.ChangeOrderOfOutcomesWithAddAndRemove({"a", "b"}, shortMap));
    // Every entry is -1, so no old outcome is kept. The result has three fresh outcomes whose
    // entries are all 0.0, and C keeps its 3-by-2 shape.
    ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomesWithAddAndRemove({"x", "y", "z"}, none));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(cpt));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), Table(net, a));
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
}

namespace {

// What a node shows of its outcomes: ids, table, point values, records.
struct OutcomeState {
    // Each member holds one per-outcome view of the node, in outcome order.
    std::vector<std::string> ids;
    std::vector<double> table, points;
    std::vector<std::string> descriptions;
    std::vector<bool> faults;
    int defaultOutcome;
    // Returning the members as a tuple of references lets one EXPECT_EQ compare two states field
    // by field and print both when they differ.
    auto Fields() const { return std::tie(ids, table, points, descriptions, faults, defaultOutcome); }
};

OutcomeState StateOf(ZUN_network& net, int h) {
    ZUN_cpt& cpt = Cpt(net, h);
    // Ids, table and default outcome are read at once; the three empty vectors are filled below.
    OutcomeState s{Ids(cpt), Table(net, h), {}, {}, {}, cpt.GetDefaultOutcome()};
    cpt.GetPointValues(s.points);
    for (int i = 0; i < cpt.GetNumberOfOutcomes(); ++i) {
        // A null description is stored as an empty string, so null and empty compare equal between
        // the two paths.
        s.descriptions.push_back(cpt.GetOutcomeDescription(i) ? cpt.GetOutcomeDescription(i) : "");
        s.faults.push_back(cpt.IsFaultOutcome(i));
    }
    return s;
}

// The change as single edits, in the documented order.
void ChangeStepByStep(ZUN_cpt& cpt, const std::vector<std::string>& ids, std::vector<int> map) {
    // newCount is the length of the target list; oldCount is the node's outcome count before any
    // edit.
    const int newCount = static_cast<int>(ids.size()), oldCount = cpt.GetNumberOfOutcomes();
    // kept counts the map entries that name an old outcome, which is how many old outcomes
    // survive.
    const int kept = static_cast<int>(std::count_if(map.begin(), map.end(), [](int i) { return i >= 0; }));
    // Temporaries keep the node at two outcomes or more while the unkept ones are removed. Keeping
    // 0 adds two, keeping 1 adds one, and keeping two or more adds none.
    const int temporaries = std::max(0, 2 - kept);
    // Temporaries are appended behind the old outcomes, so the removals below never reach them.
    for (int t = 0; t < temporaries; ++t) ASSERT_EQ(ZUN_OK, cpt.AddOutcome(t == 0 ? "tmpStateUI0" : "tmpStateUI00"));
    for (int i = oldCount - 1; i >= 0; --i) {
        if (std::find(map.begin(), map.end(), i) != map.end()) continue;
        ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(i));
        for (int& m : map) m -= m > i ? 1 : 0;
    }
    // m is kept plus temporaries, the count right after the removals.
    const int m = cpt.GetNumberOfOutcomes();
    int added = 0;
    for (int k = 0; k < newCount; ++k) {
        if (map[k] >= 0) continue;
        ASSERT_EQ(ZUN_OK, cpt.AddOutcome(ids[k].c_str()));
        // Each new outcome is appended after the temporaries, but the map records the index it
        // will have once they are gone. With kept 1 and one temporary, m is 2, the first new
        // outcome is appended at index 2, and the map stores 1.
        map[k] = m - temporaries + added++;
    }
    // kept + added equals newCount, so newCount - added is the index of the first temporary.
    // Removing at that index twice removes both temporaries, because the second shifts down into
    // the first one's place.
    for (int t = 0; t < temporaries; ++t) ASSERT_EQ(ZUN_OK, cpt.RemoveOutcome(newCount - added));
    // The map now gives, for each target position, the outcome's current index. The order is only
    // changed when that map is not already the identity.
    ZUN_intArray order = ToIntArray(map);
    if (!order.IsIdentity()) {
        ASSERT_EQ(ZUN_OK, cpt.ChangeOrderOfOutcomes(order));
    }
    // Ids are set last, after the order is final, which also replaces the temporary ids of the new
    // outcomes.
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(ids));
}

}  // namespace

// Applying a whole list in one call ends where the single edits end: ids,
// kept columns unchanged, 0.0 for new outcomes, point values, records, the
// default outcome; with a child, whose table follows, too.
TEST(DiscDefOutcomes, ListChangeEqualsTheSingleEdits) {
    // The fixed seed makes all 60 rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round picks 2 to 6 old outcomes and 2 to 7 new ones.
        const int oldCount = 2 + static_cast<int>(random() % 5), newCount = 2 + static_cast<int>(random() % 6);
        std::vector<int> map(static_cast<size_t>(newCount), -1), olds(static_cast<size_t>(oldCount));
        std::iota(olds.begin(), olds.end(), 0);
        std::shuffle(olds.begin(), olds.end(), random);
        // Walking the shuffled old indices, each target slot takes the next one about two times in
        // three while any remain. The map therefore never names an old outcome twice, and it may
        // keep none.
        for (int k = 0, next = 0; k < newCount; ++k)
            if (next < oldCount && random() % 3 != 0) map[k] = olds[static_cast<size_t>(next++)];
        std::vector<std::string> ids;
        // In every seventh round, id 1 is "9bad", an id that starts with a digit, and both paths
        // receive it alike.
        for (int k = 0; k < newCount; ++k) ids.push_back(k == 1 && round % 7 == 0 ? "9bad" : "n" + std::to_string(k));

        // Falls in [0, oldCount), so it names an existing old outcome.
        const int defaultOutcome = static_cast<int>(random() % static_cast<unsigned>(oldCount));
        ZUN_network one, steps;
        for (ZUN_network* net : {&one, &steps}) {
            // P has three outcomes, so A's table holds three columns of oldCount entries.
            const int parent = AddCpt(*net, "P", 3), a = AddCpt(*net, "A", oldCount);
            ASSERT_EQ(ZUN_OK, net->AddArc(parent, a));
            if (round % 2 == 1) {
                ASSERT_EQ(ZUN_OK, net->AddArc(a, AddCpt(*net, "C")));
            }
            ZUN_cpt& cpt = Cpt(*net, a);
            std::vector<double> table, points;
            // Entries 0.5, 1.5, 2.5 and so on are all distinct, so a moved entry can be traced.
            // The asserted SetDefinition shows that these columns need not sum to one.
            for (int i = 0; i < 3 * oldCount; ++i) table.push_back(0.5 + i);
            for (int i = 0; i < oldCount; ++i) points.push_back(10.0 * i + 1);
            ASSERT_EQ(ZUN_OK, cpt.SetDefinition(table));
            // Records vary by round: point values are skipped when round % 3 is 0; description,
            // fault flag and default outcome are skipped when round % 4 is 0.
            if (round % 3 != 0) {
                ASSERT_EQ(ZUN_OK, cpt.SetPointValues(points));
            }
            if (round % 4 != 0) {
                ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(oldCount - 1, "last"));
                ASSERT_EQ(ZUN_OK, cpt.SetFaultOutcome(0, true));
                ASSERT_EQ(ZUN_OK, cpt.SetDefaultOutcome(defaultOutcome));
            }
        }
        ZUN_intArray oldIndex = ToIntArray(map);
        ASSERT_EQ(ZUN_OK, Cpt(one, 1).ChangeOrderOfOutcomesWithAddAndRemove(ids, oldIndex));
        ChangeStepByStep(Cpt(steps, 1), ids, map);
        // The single call and the single edits must agree in ids, table, point values,
        // descriptions, fault flags and default outcome.
        const OutcomeState got = StateOf(one, 1), want = StateOf(steps, 1);
        EXPECT_EQ(got.Fields(), want.Fields());
        // In odd rounds, A's child C must also end with the same table on both paths.
        if (round % 2 == 1) {
            EXPECT_EQ(Table(one, 2), Table(steps, 2));
        }
    }

    // 100,000 ids from two outcomes: both old columns kept, the rest 0.0.
    ZUN_network net;
    // A second check at scale. P and A each have two outcomes, so A's table holds two columns of 2
    // entries before the change.
    const int parent = AddCpt(net, "P"), a = AddCpt(net, "A");
    ASSERT_EQ(ZUN_OK, net.AddArc(parent, a));
    SetTable(net, a, {0.25, 0.75, 0.6, 0.4});
    const int count = 100000;
    std::vector<std::string> ids;
    std::vector<int> map(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k) ids.push_back("s" + std::to_string(k));
    // Old outcome 1 goes to the first position and old outcome 0 to the last. Every other position
    // is new.
    map[0] = 1;
    map[count - 1] = 0;
    ZUN_intArray oldIndex = ToIntArray(map);
    ASSERT_EQ(ZUN_OK, Cpt(net, a).ChangeOrderOfOutcomesWithAddAndRemove(ids, oldIndex));
    ASSERT_EQ(count, Cpt(net, a).GetNumberOfOutcomes());
    // The given ids are taken as they are at any position.
    EXPECT_STREQ("s54321", Cpt(net, a).GetOutcomeId(54321));
    const std::vector<double> table = Table(net, a);
    ASSERT_EQ(2u * count, table.size());
    // The first column (P in outcome 0) fills entries 0 to count-1. Old outcome 1's 0.75 moves to
    // the front, new outcomes read 0.0, and old outcome 0's 0.25 lands at count-1. The second
    // column does the same with 0.4 and 0.6.
    EXPECT_EQ((std::vector<double>{0.75, 0.0, 0.25}), (std::vector<double>{table[0], table[1], table[count - 1]}));
    EXPECT_EQ((std::vector<double>{0.4, 0.0, 0.6}), (std::vector<double>{table[count], table[count + 1], table.back()}));
}

// A map naming one old outcome twice is refused with the table and ids kept;
// an outcome added behind the kept ones gives a saved case's likelihoods a 0.
TEST(DiscDefOutcomes, ListChangeRefusalAndSavedLikelihoods) {
    ZUN_network net;
    const int x = AddCpt(net, "X");
    SetTable(net, x, {0.3, 0.7});
    // Both target positions name old outcome 0.
    ZUN_intArray twice = ToIntArray({0, 0});
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Cpt(net, x).ChangeOrderOfOutcomesWithAddAndRemove({"a", "b"}, twice));
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), Table(net, x));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(Cpt(net, x)));

    // A saved case holds likelihoods sized for X's two outcomes, so later outcome edits must reach
    // it as well.
    ZUN_case& saved = *net.AddCase("Saved");
    ASSERT_EQ(ZUN_OK, saved.AddVirtualEvidence(x, {0.2, 0.8}));
    // Keeps both old outcomes in place and appends the new outcome c behind them.
    ZUN_intArray grown = ToIntArray({0, 1, -1});
    ASSERT_EQ(ZUN_OK, Cpt(net, x).ChangeOrderOfOutcomesWithAddAndRemove({"a", "b", "c"}, grown));
    int node = -1;
    std::vector<double> likelihoods;
    // Index 0 is the case's first virtual-evidence entry, the one added above.
    ASSERT_EQ(ZUN_OK, saved.GetVirtualEvidence(0, node, likelihoods));
    // The saved likelihoods gain a 0.0 for c, and X's own table gains a 0.0 as well.
    EXPECT_EQ((std::vector<double>{0.2, 0.8, 0.0}), likelihoods);
    EXPECT_EQ((std::vector<double>{0.3, 0.7, 0.0}), Table(net, x));
}

// A refused SetIntervals leaves the node as it was, also when its count would
// have resized the outcomes: their count and ids, the bounds, and the child's
// table. A fixed outcome set refuses the resize before the bounds are judged.
TEST(DiscDefValues, RefusedIntervalsLeaveTheNodeAsItWas) {
    // A NaN bound is one of the refused inputs listed in the rows below.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::string> ids{"lo", "mid", "hi"};
    // Four bounds give A its three intervals: [0,1], [1,2] and [2,3].
    const std::vector<double> kept{0, 1, 2, 3};
    const std::vector<double> childTable{0.1, 0.9, 0.2, 0.8, 0.3, 0.7};
    // A bound count of n means n - 1 outcomes. So {0, 2, 1} would resize A to two outcomes and {0,
    // 1, 2, 3, 2.5} to four, had either been accepted.
    const struct {
        std::vector<double> bounds;
        int status;
        // This is the exact text CheckIntervals writes through its last argument.
        std::string why;  // the check's reason
    } rows[] = {
        {{0, 5}, ZUN_OUT_OF_RANGE, "Intervals need 3 bounds or more (two outcomes), and 2 are given"},
        // Two outcomes, then four, then the same three.
        {{0, 2, 1}, ZUN_INVALID_VALUE, "Interval bound 2 (1) is below bound 1 (2)"},
        {{0, 1, 2, 3, 2.5}, ZUN_INVALID_VALUE, "Interval bound 4 (2.5) is below bound 3 (3)"},
        {{0, 1, 1, 1, 4}, ZUN_INVALID_VALUE, "Interval bounds 1 to 3 are all 1: two intervals in a row have no width"},
        {{0, 2, 1, 3}, ZUN_INVALID_VALUE, "Interval bound 2 (1) is below bound 1 (2)"},
        // A NaN bound, first, in the middle, last or everywhere, with the same count or another.
        {{kNaN, 1, 2, 3}, ZUN_OUT_OF_RANGE, "Interval bound 0 of node 'A' is NaN"},
        {{0, 1, kNaN, 3}, ZUN_OUT_OF_RANGE, "Interval bound 2 of node 'A' is NaN"},
        {{0, 1, 2, kNaN}, ZUN_OUT_OF_RANGE, "Interval bound 3 of node 'A' is NaN"},
        {{kNaN, kNaN, kNaN}, ZUN_OUT_OF_RANGE, "Interval bound 0 of node 'A' is NaN"},
        {{0, 1, 2, 3, kNaN}, ZUN_OUT_OF_RANGE, "Interval bound 4 of node 'A' is NaN"},
    };
    // Each row starts from a fresh network, so one refusal cannot affect the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.bounds));
        ZUN_network net;
        const int a = AddCpt(net, "A", 3), c = AddCpt(net, "C");
        ZUN_cpt& cpt = Cpt(net, a);
        ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(ids));
        ASSERT_EQ(ZUN_OK, cpt.SetIntervals(kept, false));
        ASSERT_EQ(ZUN_OK, net.AddArc(a, c));
        SetTable(net, c, childTable);

        std::string why;
        // CheckIntervals and SetIntervals give the same status for every row.
        EXPECT_EQ(row.status, cpt.CheckIntervals(row.bounds.data(), static_cast<int>(row.bounds.size()), &why));
        EXPECT_EQ(row.why, why);
        EXPECT_EQ(row.status, cpt.SetIntervals(row.bounds, true));
        EXPECT_EQ(ids, Ids(cpt));
        std::vector<double> bounds;
        ASSERT_EQ(ZUN_OK, cpt.GetIntervals(bounds));
        EXPECT_EQ(kept, bounds);
        // C keeps its 3-by-2 shape, so even a refused count change never resized A.
        EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
        EXPECT_EQ(childTable, Table(net, c));
    }

    ZUN_network net;
    // A DeMorgan node, viewed through its discrete base, has a fixed outcome set of two.
    ZUN_discDef& fixed = DefinitionOf<ZUN_discDef>(net, AddNodeOf(net, ZUN_DEMORGAN, "D"));
    const std::vector<std::string> fixedIds = Ids(fixed);
    const std::vector<double> misordered{0, 2, 1, 3};
    std::string why;
    // The four bounds would need three outcomes, so the count is refused first, even though the
    // bounds are also misordered.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, fixed.CheckIntervals(misordered.data(), 4, &why));
    EXPECT_EQ("", why);  // the resize's refusal has no reason of the bounds
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, fixed.SetIntervals(misordered, false));
    EXPECT_EQ(fixedIds, Ids(fixed));
    EXPECT_FALSE(fixed.HasIntervals());
}

TEST(DiscDefValues, IntervalsPointValuesMomentsLabelsDocumentationAndConversion) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    ZUN_cpt& b = Cpt(net, AddCpt(net, "B"));
    // Two bounds describe a single outcome, which is refused.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.SetIntervals(std::vector<double>{0, 1}, false));
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetIntervals(std::vector<double>{0, 2, 1}, false));
    EXPECT_EQ(3, cpt.GetNumberOfOutcomes());  // the refusal leaves the count as it was
    // Four bounds keep the count at three. A single zero-width interval [1,1] is accepted, unlike
    // two zero-width intervals in a row in the rows above.
    ASSERT_EQ(ZUN_OK, cpt.SetIntervals(std::vector<double>{0, 1, 1, 2}, false));  // one zero-width interval
    // The value 1.0 maps to interval 1. A value above the last bound gets the OUT_OF_RANGE code
    // instead of an index.
    EXPECT_EQ(1, cpt.FindInterval(1.0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.FindInterval(2.5));
    ASSERT_EQ(ZUN_OK, cpt.RemoveIntervals());
    double v = 0;
    // Without point values, an outcome's value is its index. Outcome 3 does not exist, so its
    // value is NaN.
    EXPECT_EQ(1.0, cpt.GetPointValue(1));  // the index without point values
    EXPECT_TRUE(std::isnan(cpt.GetPointValue(3)));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{3, -1, 3}));
    // Equal point values are allowed, and the lookup returns the lowest matching index.
    EXPECT_EQ(0, cpt.FindPointValue(3));  // the first outcome with that value
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.GetPointValue(5, v));

    const ZUN_doubleMatrix p = matrix_reference::MatrixOf({3}, {0.2, 0.5, 0.3});
    double mean = 0, sd = 0;
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 4}));
    // Mean = 0.2*1 + 0.5*2 + 0.3*4 = 2.4. The second moment is 0.2*1 + 0.5*4 + 0.3*16 = 7.0, so
    // the variance is 7.0 - 5.76 = 1.24.
    ASSERT_EQ(ZUN_OK, cpt.GetMean(p, mean));
    EXPECT_DOUBLE_EQ(0.2 + 1.0 + 1.2, mean);
    ASSERT_EQ(ZUN_OK, cpt.GetStdDev(p, sd));
    EXPECT_DOUBLE_EQ(std::sqrt(0.2 + 2.0 + 4.8 - 2.4 * 2.4), sd);
    // Intervals: uniform within each, so the mean is of the midpoints and the
    // second moment 0.5 * 1/3 + 0.5 * (1 + 3 + 9) / 3.
    ASSERT_EQ(ZUN_OK, b.SetIntervals(std::vector<double>{0, 1, 3}, false));
    // B's intervals are [0,1] and [1,3]. Their midpoints 0.5 and 2 give a mean of 1.25. Uniform
    // second moments are 1/3 and (1 + 3 + 9)/3, so the variance is about 0.771.
    const ZUN_doubleMatrix q = matrix_reference::MatrixOf({2}, {0.5, 0.5});
    ASSERT_EQ(ZUN_OK, b.GetMean(q, mean));
    EXPECT_DOUBLE_EQ(1.25, mean);
    ASSERT_EQ(ZUN_OK, b.GetStdDev(q, sd));
    EXPECT_NEAR(std::sqrt(0.5 / 3.0 + 0.5 * 13.0 / 3.0 - 1.5625), sd, 1e-12);
    // p has three entries while B has two outcomes.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, b.GetMean(p, mean));  // wrong length

    // Labels are unique over the whole network, except while loading.
    const struct {
        // A reference member lets a single row target either definition.
        ZUN_cpt& definition;
        int pos;
        const char* label;
        int code;
    } labels[] = {{cpt, 0, "high", ZUN_OK}, {cpt, 0, "high", ZUN_OK}, {cpt, 1, "high", ZUN_DUPLICATED_IDENTIFIER},
                  {b, 0, "low", ZUN_OK},    {b, 1, "high", ZUN_DUPLICATED_IDENTIFIER},
                  {cpt, 2, "low", ZUN_DUPLICATED_IDENTIFIER}};
    // Setting the same label again on the same outcome is accepted. Any other outcome, whether in
    // the same node or another, is refused that label.
    for (const auto& label : labels)
        EXPECT_EQ(label.code, label.definition.SetOutcomeLabel(label.pos, label.label)) << label.label << label.pos;
    // While the LOADING flag is set, the uniqueness check is lifted. Setting the flags back to 0
    // restores it.
    net.SetLoadingFlags(ZUN_network::LOADING);
    EXPECT_EQ(ZUN_OK, cpt.SetOutcomeLabel(2, "low"));
    net.SetLoadingFlags(0);
    EXPECT_STREQ("low", cpt.GetOutcomeLabel(2));

    // Documentation can be attached to one outcome and removed again with nullptr.
    ZUN_documentation doc;
    doc.Add("manual", "http://example/manual");
    EXPECT_EQ(ZUN_OK, cpt.SetOutcomeDocumentation(0, &doc));
    ASSERT_NE(nullptr, cpt.GetOutcomeDocumentation(0));
    EXPECT_STREQ("manual", cpt.GetOutcomeDocumentation(0)->GetTitle(0));
    EXPECT_EQ(ZUN_OK, cpt.SetOutcomeDocumentation(0, nullptr));
    EXPECT_EQ(nullptr, cpt.GetOutcomeDocumentation(0));

    // A converted definition copies the ids, the table and the records.
    ASSERT_EQ(ZUN_OK, net.AddArc(AddCpt(net, "P"), a));
    // A gains a parent first, so its six-entry table is two columns of three.
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"lo", "mid", "hi"}));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 3}));
    ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(1, "middle"));
    SetTable(net, a, {0.1, 0.2, 0.7, 0.3, 0.3, 0.4});
    // The converted definition belongs to no node; the unique_ptr owns it for the rest of the
    // test.
    std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(cpt, ZUN_CPT);
    ASSERT_NE(nullptr, converted);
    auto& copy = dynamic_cast<ZUN_cpt&>(*converted);
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(copy));
    EXPECT_EQ(*cpt.GetTable(), *copy.GetTable());
    // The table contents are equal, but they are held in separate storage.
    EXPECT_NE(cpt.GetTable(), copy.GetTable());
    EXPECT_STREQ("middle", copy.GetOutcomeDescription(1));
    std::vector<double> values;
    EXPECT_EQ(ZUN_OK, copy.GetPointValues(values));
    EXPECT_EQ((std::vector<double>{1, 2, 3}), values);
}

TEST(DiscreteEvidence, VirtualEvidenceAndValuesFromRecords) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    // The value of a CPT node is used through its belief-vector type, which carries the evidence
    // calls.
    auto& value = dynamic_cast<ZUN_beliefVector&>(*net.GetNode(a)->GetValue());
    std::vector<double> stored;
    // Before any virtual evidence is set, reading it gives OUT_OF_RANGE and clearing it gives
    // NO_ITEM.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    EXPECT_EQ(ZUN_NO_ITEM, value.ClearVirtualEvidence());
    // Checked in order: length, then range, then NaN (logged), then a zero sum.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // {2.0, 0, 0} fails on length before range. {1.5, NaN} fails on range before the NaN is seen.
    // A NaN with every other entry in range gives OUT_OF_RANGE and a log line.
    const struct {
        std::vector<double> likelihoods;
        int code;
    } refusals[] = {{{0.5}, ZUN_OUT_OF_RANGE},       {{}, ZUN_OUT_OF_RANGE},          {{2.0, 0.0, 0.0}, ZUN_OUT_OF_RANGE},
                    {{1.2, 0.0}, ZUN_INVALID_VALUE}, {{-0.1, 0.5}, ZUN_INVALID_VALUE}, {{0.0, 0.0}, ZUN_NO_ITEM},
                    {{inf, 0.0}, ZUN_INVALID_VALUE}, {{-inf, 1.0}, ZUN_INVALID_VALUE}, {{1.5, nan}, ZUN_INVALID_VALUE},
                    {{nan, 0.5}, ZUN_OUT_OF_RANGE},  {{1.0, nan}, ZUN_OUT_OF_RANGE}};
    for (const auto& refusal : refusals) {
        EXPECT_EQ(refusal.code, value.SetVirtualEvidence(refusal.likelihoods)) << refusal.likelihoods.size();
        // A refusal never leaves the virtual flag set.
        EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    }
    // The log holds exactly two lines, one for each NaN refusal, with the entry's index in the
    // message.
    EXPECT_EQ((std::vector<std::string>{"-2 Entry 0 of the virtual evidence of node [A] is not a likelihood (NaN)",
                       "-2 Entry 1 of the virtual evidence of node [A] is not a likelihood (NaN)"}),
              LogOf(net));
    // Scaled to sum 1, unless within 5e-6 of it: then kept exactly as given.
    const std::pair<std::vector<double>, std::vector<double>> stores[] = {{{0.2, 0.2}, {0.5, 0.5}},
                                                                          {{0.5, 0.500004}, {0.5, 0.500004}}};
    // {0.2, 0.2} sums to 0.4 and is stored scaled as {0.5, 0.5}. {0.5, 0.500004} sums to 1.000004,
    // within 5e-6 of one, so it is stored exactly as given.
    for (const auto& store : stores) {
        ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(store.first));
        ASSERT_EQ(ZUN_OK, value.GetVirtualEvidence(stored));
        EXPECT_EQ(store.second, stored);
        EXPECT_TRUE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    }
    // A finding replaces virtual evidence, virtual evidence replaces a finding.
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.9, 0.1}));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    // The record is bound to node a and is filled by the value with its kind and likelihoods.
    ZUN_evidenceRecord soft(&net, a);
    ASSERT_EQ(ZUN_OK, value.GetEvidenceRecord(soft));
    EXPECT_EQ(ZUN_EVIDENCE_VIRTUAL, soft.kind);
    EXPECT_EQ((std::vector<double>{0.9, 0.1}), soft.virtualEvidence);
    // ClearValue keeps the virtual-evidence bit; ClearEvidence removes virtual evidence.
    ASSERT_EQ(ZUN_OK, value.ClearValue());
    EXPECT_EQ(ZUN_VALUE_VIRTUAL, value.GetFlags());
    EXPECT_EQ((std::vector<double>{0, 0}), ValuesOf(*value.GetMatrix()));
    ASSERT_EQ(ZUN_OK, value.ClearEvidence());
    EXPECT_EQ(0, value.GetFlags() & ZUN_VALUE_VIRTUAL);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    // Evidence over time steps is for plate nodes only; there, every slice
    // from 0 up takes outcomes, values (with intervals) and likelihoods.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.ValidateTemporalEvidence({{1, 0}}, {}, {}));
    {
        // P is a plate node with two intervals, [0,1] and [1,2], so the values 0.5 and 1.5 both
        // fall inside them.
        ZUN_network dynamic;
        const int p = AddCpt(dynamic, "P");
        ASSERT_EQ(ZUN_OK, dynamic.SetTemporalType(p, ZUN_TEMPORAL_PLATE));
        ASSERT_EQ(ZUN_OK, Cpt(dynamic, p).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false));
        const ZUN_nodeVal& plate = *dynamic.GetNode(p)->GetValue();
        const struct {
            std::vector<std::pair<int, int>> outcomes;
            std::vector<std::pair<int, double>> values;
            std::vector<std::pair<int, std::vector<double>>> virtuals;
            int code;
        } rows[] = {{{{0, 1}}, {}, {}, ZUN_OK},           {{}, {{0, 0.5}}, {}, ZUN_OK},
                    {{}, {}, {{0, {0.2, 0.8}}}, ZUN_OK},  {{{3, 0}}, {{1, 1.5}}, {{2, {1, 0}}}, ZUN_OK},
                    {{{-1, 0}}, {}, {}, ZUN_OUT_OF_RANGE}, {{}, {{-1, 0.5}}, {}, ZUN_OUT_OF_RANGE},
                    {{}, {}, {{-1, {0.2, 0.8}}}, ZUN_OUT_OF_RANGE}, {{}, {}, {}, ZUN_NO_ITEM}};
        // The first item of each pair is the slice. Any slice from 0 up is accepted, including 3;
        // a negative slice gives OUT_OF_RANGE; three empty lists give NO_ITEM.
        for (const auto& row : rows)
            EXPECT_EQ(row.code, plate.ValidateTemporalEvidence(row.outcomes, row.values, row.virtuals))
                << row.outcomes.size() << " outcomes, " << row.values.size() << " values, " << row.virtuals.size()
                << " likelihood vectors";
    }
    // A value built from an evidence record takes its finding over.
    ZUN_evidenceRecord hard(&net, a);
    // An outcome-kind record is set to each outcome in turn; the value created from it must report
    // that outcome as its finding.
    hard.kind = ZUN_EVIDENCE_OUTCOME;
    for (int outcome : {0, 1}) {
        hard.outcome = outcome;
        EXPECT_EQ(outcome, Cpt(net, a).CreateValue(hard)->GetEvidence());
    }
}
