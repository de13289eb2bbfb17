// Decision evidence, utilities with their range and conversions, expected
// utilities rescaled.
#include <gtest/gtest.h>

#include <vector>

#include "core/numbers.h"
#include "defs/expectedUtility.h"
#include "defs/utilityTable.h"
#include "defs_test_util.h"

using namespace defs_test;

namespace {

ZUN_utility& Utility(ZUN_network& net, int h) { return DefinitionOf<ZUN_utility>(net, h); }
void SetUtilities(ZUN_network& net, int h, const std::vector<double>& values) {
    ASSERT_EQ(ZUN_OK, Utility(net, h).SetDefinition(values));
}

}  // namespace

TEST(Decision, DecisionEvidenceAndDeletion) {
    // P informs the decision D; the utility U depends on D and P.
    ZUN_network net;
    const int p = AddCpt(net, "P"), d = net.AddNode(ZUN_LIST, "D"), u = net.AddNode(ZUN_TABLE, "U");
    for (const auto& arc : {std::pair<int, int>{p, d}, {d, u}, {p, u}})
        ASSERT_EQ(ZUN_OK, net.AddArc(arc.first, arc.second));
    SetUtilities(net, u, {1, 2, 3, 4});
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetValue()->SetEvidence(0));
    EXPECT_EQ(1, net.HasDecisionEvidence());
    bool depends = false;
    ASSERT_EQ(ZUN_OK, net.DependsOnParent(d, u, depends, 0.1));
    EXPECT_TRUE(depends);
    // Only the decision's evidence goes.
    ASSERT_EQ(ZUN_OK, net.ClearDecisionEvidence());
    EXPECT_EQ(0, net.HasDecisionEvidence());
    EXPECT_EQ(0, net.GetNode(p)->GetValue()->GetEvidence());
    // U's parents are (D, P); deleting D keeps the utilities at its first choice.
    ASSERT_EQ(ZUN_OK, net.DeleteNode(d));
    EXPECT_EQ((std::vector<double>{1, 2}), Table(net, u));
}

TEST(Utility, RangeDependenceRescaleAndConversionToChance) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), u = net.AddNode(ZUN_TABLE, "U");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, u));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, u));
    ZUN_utility& utility = Utility(net, u);
    // u(a, b) = 10 a + 0.001 b: the range is 10.001, B moves u by 0.001.
    SetUtilities(net, u, {0.0, 0.001, 10.0, 10.001});
    EXPECT_EQ(0.0, utility.GetMinUtility());
    EXPECT_EQ(10.001, utility.GetMaxUtility());
    const struct {
        int parent;
        double threshold;
        bool depends;
    } rows[] = {{0, 0.5, true}, {1, 1e-3, false}, {1, 1e-5, true}, {2, 0.0, false}};  // 2: the size-1 utility dimension
    for (const auto& row : rows) {
        bool depends = !row.depends;
        ASSERT_EQ(ZUN_OK, utility.DependsOnParent(row.parent, depends, row.threshold));
        EXPECT_EQ(row.depends, depends) << "parent " << row.parent << " threshold " << row.threshold;
    }
    ZUN_random generator(7), reference(7);
    ASSERT_EQ(ZUN_OK, utility.Randomize(generator));
    for (double entry : Table(net, u)) EXPECT_EQ(reference.NextDouble(), entry);
    // The expected utilities rescaled onto [low, high] from [a, b], or from the
    // entries' own range when a = b; the undefined-value marker is kept.
    auto& value = dynamic_cast<ZUN_expectedUtility&>(*net.GetNode(u)->GetValue());
    const struct {
        std::vector<double> entries;
        double a, b, low, high;
        std::vector<double> expected;
    } rescales[] = {
        {{2, 4, 6}, 0, 0, 0, 1, {0.0, 0.5, 1.0}},
        {{1, 2, 3}, 0, 0, 4, 4, {4, 4, 4}},  // low = high
        {{0, ZUN_UNDEFINED_MARKER, 4, 1}, 0, 0, 10, 20, {10, ZUN_UNDEFINED_MARKER, 20, 12.5}},
    };
    for (const auto& rescale : rescales) {
        ASSERT_EQ(ZUN_OK, value.GetMatrix()->SetSize(static_cast<int>(rescale.entries.size())));
        ASSERT_EQ(ZUN_OK, value.GetMatrix()->SetData(rescale.entries));
        EXPECT_EQ(ZUN_OK, value.Rescale(rescale.a, rescale.b, rescale.low, rescale.high));
        EXPECT_EQ(rescale.expected, ValuesOf(*value.GetMatrix())) << rescale.low << " " << rescale.high;
    }
    // A utility holds no evidence: its record is left empty.
    ZUN_evidenceRecord record(&net, u);
    ASSERT_EQ(ZUN_OK, value.GetEvidenceRecord(record));
    EXPECT_EQ(ZUN_EVIDENCE_NONE, record.kind);
    // Normalising a constant table makes every utility 1.
    SetUtilities(net, u, {3.0, 3.0, 3.0, 3.0});
    ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
    EXPECT_EQ(std::vector<double>(4, 1.0), Table(net, u));
    SetUtilities(net, u, {0.0, 0.001, 10.0, 10.001});
    // Into a chance node, each utility becomes a column rating it by its
    // normalised value: (u - 0) / 10.001.
    ASSERT_EQ(ZUN_OK, net.GetNode(u)->ChangeType(ZUN_CPT));
    EXPECT_EQ((std::vector<int>{2, 2, 2}), Sizes(net, u));
    ExpectNear(Columns({0.0, 0.001 / 10.001, 10.0 / 10.001, 1.0}), Table(net, u), 1e-15);
    EXPECT_EQ(3, net.GetNode(u)->GetValue()->GetType());
    // Back into a utility: the parent dimensions stay, the last gets one state.
    ASSERT_EQ(ZUN_OK, net.GetNode(u)->ChangeType(ZUN_TABLE));
    EXPECT_EQ((std::vector<int>{2, 2, 1}), ToVector(Utility(net, u).GetTable()->GetSizes()));
}
