// The DeMorgan definition: the CPT it computes from parent types, weights and
// prior belief (against hand-worked cells), setters and their refusals, the
// cells under parent edits, copies and type changes. What the qualitative base
// does for CAST and DeMorgan alike (the lent CPT, belief updating through the
// computed CPT) is checked in the CAST tests, parent edits and fixed outcomes
// in the definition-kinds suite.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "canonical_test_util.h"
#include "defs/demorgan.h"

using canonical_test::Columns;
using canonical_test::CptOf;
using canonical_test::ExpectNear;
using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;

namespace {

int AddDemorgan(ZUN_network& net, const char* id) { return canonical_test::AddNodeOf(net, ZUN_DEMORGAN, id); }

ZUN_demorgan& Demorgan(ZUN_network& net, int h) { return canonical_test::DefinitionOf<ZUN_demorgan>(net, h); }

// D with the parents A (cause, 0.5), B (barrier, 0.4), C (requirement, 0.25),
// in that order, and prior belief 0.1.
struct ThreeParents {
    ZUN_network net;
    int a = AddDemorgan(net, "A");
    int b = AddDemorgan(net, "B");
    int c = AddDemorgan(net, "C");
    int d = AddDemorgan(net, "D");

    ThreeParents() {
        for (int parent : {a, b, c}) EXPECT_EQ(ZUN_OK, net.AddArc(parent, d));
        ZUN_demorgan& def = Demorgan(net, d);
        EXPECT_EQ(ZUN_OK, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_CAUSE, ZUN_DEMORGAN_BARRIER,
                                                     ZUN_DEMORGAN_REQUIREMENT})));
        EXPECT_EQ(ZUN_OK, def.SetParentWeights(ToDoubleArray({0.5, 0.4, 0.25})));
        EXPECT_EQ(ZUN_OK, def.SetPriorBelief(0.1));
    }
};

// By hand, columns (a, b, c) in storage order. A acts at a = 0
// (p + (1 - p) * 0.5), B at b = 1 (p + (1 - p) * 0.4), C at c = 1 (p * 0.75):
//  (0,0,0) 0.55   (0,0,1) 0.4125   (0,1,0) 0.73   (0,1,1) 0.5475
//  (1,0,0) 0.1    (1,0,1) 0.075    (1,1,0) 0.46   (1,1,1) 0.345
const std::vector<double> kThreeParentTrue = {0.55, 0.4125, 0.73, 0.5475, 0.1, 0.075, 0.46, 0.345};

}  // namespace

TEST(Demorgan, ThePriorIsTheOnlyColumnOfANewNode) {
    ZUN_network net;
    const int h = AddDemorgan(net, "D");
    ZUN_demorgan& def = Demorgan(net, h);
    EXPECT_DOUBLE_EQ(0.5, def.GetPriorBelief());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), CptOf(net, h));
    EXPECT_EQ(ZUN_OK, def.SetPriorBelief(0.2));
    ExpectNear({0.2, 0.8}, CptOf(net, h), 1e-15);
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetPriorBelief(-0.5));
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetPriorBelief(1.5));
    EXPECT_DOUBLE_EQ(0.2, def.GetPriorBelief());
    EXPECT_TRUE(def.IsCptValid());
}

TEST(Demorgan, CellProbabilitiesMatchHandWorkedColumns) {
    ZUN_network net;
    const int a = AddDemorgan(net, "A");
    const int b = AddDemorgan(net, "B");
    const int d = AddDemorgan(net, "D");
    ZUN_demorgan& def = Demorgan(net, d);
    ASSERT_EQ(ZUN_OK, def.SetPriorBelief(0.2));

    // One cause of weight 0.5: 0.2 + 0.8 * 0.5 = 0.6 in its first outcome, the
    // prior in the other.
    ASSERT_EQ(ZUN_OK, net.AddArc(a, d));
    EXPECT_EQ(ZUN_DEMORGAN_CAUSE, def.GetParentType(0));
    EXPECT_DOUBLE_EQ(0.0, def.GetParentWeight(0));
    ExpectNear(Columns({0.2, 0.2}), CptOf(net, d), 0);  // a new cause of weight 0 does nothing
    ASSERT_EQ(ZUN_OK, def.SetParentWeight(0, 0.5));
    ExpectNear(Columns({0.6, 0.2}), CptOf(net, d), 1e-15);

    // An inhibitor of weight 0.5 after it: with both in their first outcome
    // 0.6 * 0.5 = 0.3.
    ASSERT_EQ(ZUN_OK, net.AddArc(b, d));
    ASSERT_EQ(ZUN_OK, def.SetParentType(1, ZUN_DEMORGAN_INHIBITOR));
    ASSERT_EQ(ZUN_OK, def.SetParentWeight(1, 0.5));
    ExpectNear(Columns({0.3, 0.6, 0.1, 0.2}), CptOf(net, d), 1e-15);

    // The same with the inhibitor listed first: the cause still applies first
    // (0.3, not 0.2 * 0.5 then + 0.9 * 0.5 = 0.55). Columns (b, a).
    ASSERT_EQ(ZUN_OK, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_INHIBITOR, ZUN_DEMORGAN_CAUSE})));
    ExpectNear(Columns({0.3, 0.1, 0.6, 0.2}), CptOf(net, d), 1e-15);

    // A requirement of weight 1 that is not in its first outcome forces False;
    // a barrier acts when its parent is not in its first outcome.
    ASSERT_EQ(ZUN_OK, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_REQUIREMENT, ZUN_DEMORGAN_BARRIER})));
    ASSERT_EQ(ZUN_OK, def.SetParentWeights(ToDoubleArray({1.0, 0.5})));
    // (0,0): 0.2; (0,1): 0.6; (1,0): 0; (1,1): 0.6 * 0 = 0.
    ExpectNear(Columns({0.2, 0.6, 0.0, 0.0}), CptOf(net, d), 1e-15);

    // Codes outside 0..3 have no effect.
    ASSERT_EQ(ZUN_OK, def.SetParentType(0, 7));
    EXPECT_EQ(7, def.GetParentType(0));
    ExpectNear(Columns({0.2, 0.6, 0.2, 0.6}), CptOf(net, d), 1e-15);

    ThreeParents f;
    ExpectNear(Columns(kThreeParentTrue), CptOf(f.net, f.d), 1e-15);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), ToVector(Demorgan(f.net, f.d).GetDefinition()->GetSizes()));
}

TEST(Demorgan, SettersCheckPositionsSizesAndRanges) {
    ThreeParents f;
    ZUN_demorgan& def = Demorgan(f.net, f.d);
    def.GetDefinition();
    ASSERT_TRUE(def.IsCptValid());
    const struct {
        int code, expected;
    } refusals[] = {
        {def.SetParentWeight(3, 0.5), ZUN_OUT_OF_RANGE},
        {def.SetParentWeight(-1, 0.5), ZUN_OUT_OF_RANGE},
        {def.SetParentWeight(0, -0.1), ZUN_INVALID_VALUE},
        {def.SetParentWeight(0, 1.1), ZUN_INVALID_VALUE},
        {def.SetParentType(3, ZUN_DEMORGAN_CAUSE), ZUN_OUT_OF_RANGE},
        {def.SetParentWeights(ToDoubleArray({0.1, 0.2})), ZUN_OUT_OF_RANGE},
        {def.SetParentTypes(ToIntArray({0, 1, 2, 3})), ZUN_OUT_OF_RANGE},
        {def.ReorderParents(ToIntArray({0, 1})), ZUN_OUT_OF_RANGE},
        {def.ReorderParents(ToIntArray({0, 2, 2})), ZUN_OUT_OF_RANGE},
        // Without a temporal definition.
        {def.GetTemporalParentType(1, 0), -1},
        {def.SetTemporalParentType(1, 0, ZUN_DEMORGAN_CAUSE), -1},
        {def.SetTemporalParentWeight(1, 0, 0.5), -1},
        {def.GetParentType(3), -1},
        {def.GetParentType(-1), -1},
    };
    for (size_t i = 0; i < std::size(refusals); ++i) EXPECT_EQ(refusals[i].expected, refusals[i].code) << "refusal " << i;
    for (double weight : {def.GetParentWeight(3), def.GetParentWeight(-1), def.GetTemporalParentWeight(1, 0)})
        EXPECT_DOUBLE_EQ(-1.0, weight);
    // Refusals change nothing, the cache included.
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25}), ToVector(def.GetParentWeights()));
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(def.GetParentTypes()));
    // Both ends of [0, 1] are weights.
    EXPECT_EQ(ZUN_OK, def.SetParentWeight(0, 0.0));
    EXPECT_EQ(ZUN_OK, def.SetParentWeight(1, 1.0));
    EXPECT_EQ((std::vector<double>{0.0, 1.0, 0.25}), ToVector(def.GetParentWeights()));
    // The array form takes weights outside [0, 1] as they are.
    EXPECT_EQ(ZUN_OK, def.SetParentWeights(ToDoubleArray({0.5, 0.4, 1.5})));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_DOUBLE_EQ(1.5, def.GetParentWeight(2));
    def.GetDefinition();
    EXPECT_EQ(ZUN_OK, def.ReorderParents(ToIntArray({2, 0, 1})));
    EXPECT_FALSE(def.IsCptValid());
}

TEST(Demorgan, ParentEditsKeepTheCellsOfTheOtherParents) {
    // A new parent is a cause of weight 0 and changes no cell: every old
    // column now appears twice, once per outcome of the new parent.
    ThreeParents f;
    ASSERT_EQ(ZUN_OK, f.net.AddArc(AddDemorgan(f.net, "E"), f.d));
    std::vector<double> doubled;
    for (double p : kThreeParentTrue) doubled.insert(doubled.end(), {p, p});
    ExpectNear(Columns(doubled), CptOf(f.net, f.d), 1e-15);
    // Removing B (the barrier) in the middle; over (a, c, e) A acts at a = 0,
    // C at c = 1, E does nothing.
    ASSERT_EQ(ZUN_OK, f.net.RemoveArc(f.b, f.d));
    ExpectNear(Columns({0.55, 0.55, 0.4125, 0.4125, 0.1, 0.1, 0.075, 0.075}), CptOf(f.net, f.d), 1e-15);
}

TEST(Demorgan, CopiesCarryThePrior) {
    ThreeParents f;
    ZUN_network copy(f.net);
    ZUN_demorgan& copied = Demorgan(copy, f.d);
    EXPECT_DOUBLE_EQ(0.1, copied.GetPriorBelief());
    ExpectNear(Columns(kThreeParentTrue), CptOf(copy, f.d), 1e-15);
    ASSERT_EQ(ZUN_OK, copied.SetPriorBelief(0.9));
    EXPECT_DOUBLE_EQ(0.1, Demorgan(f.net, f.d).GetPriorBelief());
    ZUN_network other;
    const int x = AddDemorgan(other, "X");
    ASSERT_EQ(ZUN_OK, Demorgan(f.net, f.d).CopyParametersTo(Demorgan(other, x)));
    EXPECT_DOUBLE_EQ(0.1, Demorgan(other, x).GetPriorBelief());
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(Demorgan(other, x).GetParentTypes()));
}

TEST(Demorgan, TypeChangeStartsWithoutParentsAtThePrior) {
    ZUN_network net;
    const int x = defs_test::AddCpt(net, "X");
    ASSERT_EQ(ZUN_OK, net.AddArc(defs_test::AddCpt(net, "P"), x));
    ASSERT_EQ(ZUN_OK, net.GetNode(x)->ChangeType(ZUN_DEMORGAN));
    EXPECT_EQ(0, Demorgan(net, x).GetParentTypes().GetSize());
    EXPECT_DOUBLE_EQ(0.5, Demorgan(net, x).GetPriorBelief());
}
