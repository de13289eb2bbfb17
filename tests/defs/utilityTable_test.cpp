// Utility tables: their range and the dependence test, normalisation,
// conversions to and from chance nodes, and the expected-utility values. How
// the table moves under edits is in the definition-kinds suite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/decision.h"
#include "defs/defs_test_util.h"
#include "defs/expectedUtility.h"
#include "defs/utilityTable.h"

using namespace defs_test;

namespace {

// A dynamic_cast to a reference throws std::bad_cast when the node's definition is not a
// ZUN_utility, so these helpers suit utility nodes only.
ZUN_utility& Utility(ZUN_network& net, int h) { return dynamic_cast<ZUN_utility&>(*net.GetNode(h)->GetDefinition()); }
std::vector<double> Utilities(ZUN_network& net, int h) { return velom_test::ValuesOf(*Utility(net, h).GetTable()); }
std::vector<int> UtilitySizes(ZUN_network& net, int h) { return ToVector(Utility(net, h).GetTable()->GetSizes()); }
// ASSERT_EQ inside a void helper returns only from the helper when it fails, so the calling test
// carries on after a failed SetDefinition.
void SetUtilities(ZUN_network& net, int h, const std::vector<double>& values) {
    ASSERT_EQ(ZUN_OK, Utility(net, h).SetDefinition(values));
}

// Unlike Utility, this reads the node's value (its expected-utility matrix), not its definition.
ZUN_expectedUtility& Expected(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_expectedUtility&>(*net.GetNode(h)->GetValue());
}

// A utility node U under one CPT parent with the given outcome count.
struct OneParent {
    // The members below are initialised in declaration order before this body runs, so net exists
    // by the time AddCpt and AddNode use it, and a and u are then overwritten.
    explicit OneParent(int states) {
        a = AddCpt(net, "A", states);
        u = net.AddNode(ZUN_TABLE, "U");
        EXPECT_EQ(ZUN_OK, net.AddArc(a, u));
    }
    ZUN_network net;
    int a = -1;
    int u = -1;
};

std::vector<double> MatrixValues(const ZUN_nodeVal& value) { return velom_test::ValuesOf(*value.GetMatrix()); }

// SetSize with one count turns the matrix into a single flat dimension of entries.size() before
// SetData fills it, whatever its shape was before.
void SetMatrix(ZUN_nodeVal& value, const std::vector<double>& entries) {
    ZUN_doubleMatrix& matrix = *value.GetMatrix();
    ASSERT_EQ(ZUN_OK, matrix.SetSize(static_cast<int>(entries.size())));
    ASSERT_EQ(ZUN_OK, matrix.SetData(entries));
}

}  // namespace

TEST(Utility, RangeAndDependenceRelativeToIt) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), u = net.AddNode(ZUN_TABLE, "U");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, u));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, u));
    // A utility definition answers GetSize with an error code instead of an outcome count.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, Utility(net, u).GetSize());
    EXPECT_EQ(4, net.GetNode(u)->GetValue()->GetType());
    // Before any update the expected-utility matrix holds a single dimension of size 1.
    EXPECT_EQ((std::vector<int>{1}), ToVector(net.GetNode(u)->GetValue()->GetMatrix()->GetSizes()));
    // u(a, b) = 10 a + 0.001 b: the range is 10.001, B moves u by 0.001.
    SetUtilities(net, u, {0.0, 0.001, 10.0, 10.001});
    ZUN_utility& utility = Utility(net, u);
    EXPECT_EQ(0.0, utility.GetMinUtility());
    EXPECT_EQ(10.001, utility.GetMaxUtility());
    // Parent 0 is A, which moves u by 10, above 0.5. Parent 1 is B, whose differences of about
    // 0.001 do not pass a threshold of 1e-3 but do pass 1e-5. Parent 2 is the utility's own size-1
    // dimension, which varies nothing even at threshold 0.
    const struct {
        int parent;
        double threshold;
        bool depends;
    } rows[] = {{0, 0.5, true}, {1, 1e-3, false}, {1, 1e-5, true}, {2, 0.0, false}};  // 2: the size-1 utility dimension
    for (const auto& row : rows) {
        // The flag starts as the opposite of the expected answer, so the check shows that
        // DependsOnParent really wrote it.
        bool depends = !row.depends;
        ASSERT_EQ(ZUN_OK, utility.DependsOnParent(row.parent, depends, row.threshold));
        EXPECT_EQ(row.depends, depends) << "parent " << row.parent << " threshold " << row.threshold;
    }
    bool depends = false;
    // The table has three dimensions (A, B and the utility dimension), so 3 is one past the end
    // and -1 lies before the start.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, utility.DependsOnParent(3, depends, 0.0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, utility.DependsOnParent(-1, depends, 0.0));
    SetUtilities(net, u, {5.0, 5.0, 5.0, 5.0});
    // With a constant table no parent moves u, so even threshold 0 yields false; the flag is
    // preset to true to show that it was overwritten.
    depends = true;
    ASSERT_EQ(ZUN_OK, utility.DependsOnParent(0, depends, 0.0));
    EXPECT_FALSE(depends);
}

TEST(Utility, NormalizeUniformAndRandom) {
    OneParent three(3);
    ZUN_utility& utility = Utility(three.net, three.u);
    SetUtilities(three.net, three.u, {2.0, 4.0, 6.0});
    // The entries map linearly from [min, max] onto [0, 1]: (x - 2) / (6 - 2) turns 2, 4, 6 into
    // 0, 0.5, 1.
    ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 1.0}), Utilities(three.net, three.u));
    // Normalising is a table change and reaches the network like the others: the expected utility worked out
    // before it is no longer valid.
    SetUtilities(three.net, three.u, {2.0, 4.0, 6.0});
    // The valid flag is set by hand so that the next check shows normalising cleared it.
    three.net.GetNode(three.u)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
    EXPECT_FALSE(three.net.GetNode(three.u)->GetValue()->IsValueValid());
    // The undefined-value marker stays; it still counts as the smallest entry.
    SetUtilities(three.net, three.u, {2.0, ZUN_UNDEFINED_MARKER, 6.0});
    ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
    // The expected value takes lo as the minimum instead of 2, so the entry 2 maps to (2 - lo) /
    // (6 - lo), about 1/3 rather than 0.
    const double lo = 2 * 2.2250738585072014e-308;
    const std::vector<double> withMarker = Utilities(three.net, three.u);
    EXPECT_DOUBLE_EQ((2.0 - lo) / (6.0 - lo), withMarker[0]);
    EXPECT_EQ(ZUN_UNDEFINED_MARKER, withMarker[1]);
    // 6 stays the maximum, so it still maps to exactly 1.
    EXPECT_EQ(1.0, withMarker[2]);

    OneParent two(2);
    // A constant table becomes all 1.0; one already on [0, 1] stays.
    const std::pair<std::vector<double>, std::vector<double>> normalised[] = {{{3, 3}, {1, 1}}, {{1, 0}, {1, 0}}};
    for (const auto& row : normalised) {
        SetUtilities(two.net, two.u, row.first);
        ASSERT_EQ(ZUN_OK, Utility(two.net, two.u).NormalizeUtilities());
        EXPECT_EQ(row.second, Utilities(two.net, two.u));
    }

    // Both generators share a seed. Randomize draws one NextDouble per entry in table order, and
    // reference replays that sequence.
    ZUN_random generator(7);
    ZUN_random reference(7);
    ASSERT_EQ(ZUN_OK, utility.Randomize(generator));
    for (double entry : Utilities(three.net, three.u)) EXPECT_EQ(reference.NextDouble(), entry);
    // MakeUniform sets every utility to 1.0, not to 1/3.
    ASSERT_EQ(ZUN_OK, utility.MakeUniform());
    EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), Utilities(three.net, three.u));
}

TEST(Utility, ConversionsToAndFromChanceNodes) {
    // Each utility becomes a column rating it by its normalised value.
    OneParent rated(2);
    SetUtilities(rated.net, rated.u, {2.0, 4.0});
    // The parts own a fresh table and carry no outcome ids, because a utility has no outcomes of
    // its own.
    ZUN_nodeDefParts parts(&rated.net, rated.u);
    ASSERT_EQ(ZUN_OK, Utility(rated.net, rated.u).GetParts(parts));
    EXPECT_TRUE(parts.OwnsTable());
    EXPECT_EQ(nullptr, parts.GetOutcomeIds());
    // Worked example: 2 and 4 normalise to 0 and 1. A column holds (value, 1 - value), so a0 gives
    // (0, 1) and a1 gives (1, 0), under sizes {2, 2}: A's two states and the two new outcomes.
    ASSERT_EQ(ZUN_OK, rated.net.GetNode(rated.u)->ChangeType(ZUN_CPT));
    EXPECT_EQ((std::vector<int>{2, 2}), Sizes(rated.net, rated.u));
    EXPECT_EQ((std::vector<double>{0.0, 1.0, 1.0, 0.0}), Table(rated.net, rated.u));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(Cpt(rated.net, rated.u)));
    EXPECT_EQ(std::vector<int>{rated.a}, ToVector(rated.net.GetNode(rated.u)->GetParents()));
    // The value type moves away from the utility's 4 to that of a chance node.
    EXPECT_EQ(3, rated.net.GetNode(rated.u)->GetValue()->GetType());

    OneParent constant(3);
    SetUtilities(constant.net, constant.u, {3.0, 3.0, 3.0});
    // A constant table gives uniform columns of 0.5 instead of the (1, 0) its normalised values
    // would produce: 3 parent states × 2 outcomes make 6 entries.
    ASSERT_EQ(ZUN_OK, constant.net.GetNode(constant.u)->ChangeType(ZUN_CPT));
    EXPECT_EQ(std::vector<double>(6, 0.5), Table(constant.net, constant.u));

    // A chance node becoming a utility keeps its parent dimensions, gets one
    // state in the last, loses the arc to its chance child and its evidence.
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int c = AddCpt(net, "C", 3);
    const int child = AddCpt(net, "Child");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(c, child));
    // C receives a flag, a question and evidence first, so the checks below can show that the
    // conversion drops each of them.
    net.GetNode(c)->SetFlags(ZUN_DIAG_TARGET);
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->SetQuestion("Is it?"));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->GetValue()->SetEvidence(2));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_TABLE));
    // Sizes {2, 1}: P's two states, then the one-state utility dimension. C's own three outcomes
    // are gone.
    EXPECT_EQ((std::vector<int>{2, 1}), UtilitySizes(net, c));
    EXPECT_EQ(std::vector<int>{p}, ToVector(net.GetNode(c)->GetParents()));
    EXPECT_TRUE(net.GetNode(c)->GetChildren().GetSize() == 0);
    // Child lost C as a parent along with the arc, so its table keeps only its own dimension.
    EXPECT_EQ((std::vector<int>{2}), Sizes(net, child));
    // The target flag is replaced by ZUN_DIAG_AUXILIARY rather than added to.
    EXPECT_EQ(ZUN_DIAG_AUXILIARY, net.GetNode(c)->GetFlags());
    EXPECT_EQ(nullptr, net.GetNode(c)->GetQuestion());
    EXPECT_EQ(4, net.GetNode(c)->GetValue()->GetType());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(c)->GetValue()->GetEvidence());
}

TEST(ExpectedUtility, SingleEntryIndexingAndClearing) {
    ZUN_network net;
    const int d = net.AddNode(ZUN_LIST, "D");
    ASSERT_EQ(ZUN_OK, Decision(net, d).SetNumberOfOutcomes(3));
    const int u = net.AddNode(ZUN_TABLE, "U");
    ZUN_network other;
    // The multi-attribute value is built directly for u, so both value kinds go through the same
    // loop of checks.
    ZUN_mauExpectedUtility mau(&net, u);
    // The value of a utility (type 4) and of a multi-attribute utility (type 7) alike.
    for (ZUN_nodeVal* value : {static_cast<ZUN_nodeVal*>(&Expected(net, u)), static_cast<ZUN_nodeVal*>(&mau)}) {
        const int type = value == static_cast<ZUN_nodeVal*>(&mau) ? 7 : 4;
        SCOPED_TRACE(type);
        EXPECT_EQ(type, value->GetType());
        EXPECT_EQ((std::vector<double>{0.0}), MatrixValues(*value));
        // 99 is not a node handle in net, so the call is rejected as out of range.
        EXPECT_EQ(ZUN_OUT_OF_RANGE, value->AddIndexingParent(99));
        ASSERT_EQ(ZUN_OK, value->AddIndexingParent(d));
        // Adding d a second time still returns OK but adds nothing: there is still only one
        // indexing parent, and the sizes are d's three outcomes followed by the size-1 dimension.
        ASSERT_EQ(ZUN_OK, value->AddIndexingParent(d));
        EXPECT_EQ((std::vector<int>{3, 1}), ToVector(value->GetMatrix()->GetSizes()));
        EXPECT_EQ(std::vector<int>{d}, ToVector(value->GetIndexingParents()));

        // No evidence of any kind.
        for (int code : {value->SetEvidence(0), value->SetVirtualEvidence(std::vector<double>{1.0}),
                         value->GetEvidence(), value->ValidateTemporalEvidence({{0, 0}}, {}, {})})
            EXPECT_EQ(ZUN_WRONG_NODE_TYPE, code);
        ZUN_evidenceRecord record(&net, u);
        // The outcome is preset to 5 to show that GetEvidenceRecord leaves it alone and sets only
        // the kind.
        record.outcome = 5;
        ASSERT_EQ(ZUN_OK, value->GetEvidenceRecord(record));
        EXPECT_EQ(ZUN_EVIDENCE_NONE, record.kind);
        EXPECT_EQ(5, record.outcome);

        // The valid flag is set so that the clone below can show the flags are carried over.
        value->SetFlags(ZUN_VALUE_VALID);
        // The clone is made for another network; it reports that network and keeps the type,
        // flags, shape and indexing parents.
        std::unique_ptr<ZUN_nodeVal> copy = value->Clone(&other);
        EXPECT_EQ(type, copy->GetType());
        EXPECT_EQ(&other, copy->GetNetwork());
        EXPECT_TRUE(copy->IsValueValid());
        EXPECT_EQ((std::vector<int>{3, 1}), ToVector(copy->GetMatrix()->GetSizes()));
        EXPECT_EQ(std::vector<int>{d}, ToVector(copy->GetIndexingParents()));

        // ClearValue resets the flags to 0, drops the indexing parents and shrinks the matrix back
        // to a single size-1 dimension.
        ASSERT_EQ(ZUN_OK, value->ClearValue());
        EXPECT_EQ(0, value->GetFlags());
        EXPECT_EQ(0, value->GetIndexingParents().GetSize());
        EXPECT_EQ((std::vector<int>{1}), ToVector(value->GetMatrix()->GetSizes()));
    }
}

TEST(ExpectedUtility, Rescale) {
    ZUN_network net;
    ZUN_expectedUtility& value = Expected(net, net.AddNode(ZUN_TABLE, "U"));
    // Onto [low, high] from [a, b], or from the entries' own range when a = b;
    // 0 lies below the tiny marker, which is kept.
    const struct {
        std::vector<double> entries;
        double a, b, low, high;
        std::vector<double> expected;
    } rows[] = {
        {{2, 4, 6}, 0, 0, 0, 1, {0.0, 0.5, 1.0}},
        {{5, 5}, 0, 0, 0, -3, {-3, -3}},
        {{1, 2, 3}, 0, 0, 4, 4, {4, 4, 4}},  // low = high
        {{1, 3, 2}, 0, 0, 1, 3, {1, 3, 2}},  // already on [low, high]
        {{0, ZUN_UNDEFINED_MARKER, 4, 1}, 0, 0, 10, 20, {10, ZUN_UNDEFINED_MARKER, 20, 12.5}},
    };
    for (const auto& row : rows) {
        SetMatrix(value, row.entries);
        EXPECT_EQ(ZUN_OK, value.Rescale(row.a, row.b, row.low, row.high));
        EXPECT_EQ(row.expected, MatrixValues(value)) << row.low << " " << row.high;
    }
    SetMatrix(value, {2, 4, 6});
    // With an explicit source range [0, 10], x maps to x / 10: 0.2, 0.4, 0.6. These are not exact
    // in binary, hence DOUBLE_EQ.
    ASSERT_EQ(ZUN_OK, value.Rescale(0, 10, 0, 1));
    const std::vector<double> widened = MatrixValues(value);
    ASSERT_EQ(3u, widened.size());
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(0.2 * static_cast<double>(i + 1), widened[i]);
    SetMatrix(value, {-2, 7, 3});
    // GetMinimum and GetMaximum read the current entries, so the new matrix {-2, 7, 3} gives -2
    // and 7.
    EXPECT_EQ(-2.0, value.GetMinimum());
    EXPECT_EQ(7.0, value.GetMaximum());
}
