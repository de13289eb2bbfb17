// The DeMorgan definition: its fixed outcomes, the CPT it computes from parent
// types, weights and prior belief (against hand-worked cells), setters and
// their refusals, parent edits, copies, type changes and the temporal
// accessors without a temporal definition. What the qualitative base does for
// both CAST and DeMorgan (the fixed outcomes, the lent CPT, belief updating
// through the computed CPT) is checked in the CAST tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "defs/demorgan.h"
#include "canonical_test_util.h"
#include "defs_test_util.h"
#include "network/network.h"
#include "network/node.h"
#include "support/array_conversions.h"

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
        for (int parent : {a, b, c}) EXPECT_EQ(0, net.AddArc(parent, d));
        ZUN_demorgan& def = Demorgan(net, d);
        EXPECT_EQ(0, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_CAUSE, ZUN_DEMORGAN_BARRIER,
                                                     ZUN_DEMORGAN_REQUIREMENT})));
        EXPECT_EQ(0, def.SetParentWeight(0, 0.5));
        EXPECT_EQ(0, def.SetParentWeight(1, 0.4));
        EXPECT_EQ(0, def.SetParentWeight(2, 0.25));
        EXPECT_EQ(0, def.SetPriorBelief(0.1));
    }
};

// By hand, columns (a, b, c) in storage order. A acts at a = 0
// (p + (1 - p) * 0.5), B at b = 1 (p + (1 - p) * 0.4), C at c = 1 (p * 0.75):
//  (0,0,0) 0.55   (0,0,1) 0.4125   (0,1,0) 0.73   (0,1,1) 0.5475
//  (1,0,0) 0.1    (1,0,1) 0.075    (1,1,0) 0.46   (1,1,1) 0.345
const std::vector<double> kThreeParentTrue = {0.55, 0.4125, 0.73, 0.5475, 0.1, 0.075, 0.46, 0.345};

}  // namespace

TEST(Demorgan, NewNodeHasFixedOutcomesAndItsPriorAsOnlyColumn) {
    ZUN_network net;
    const int h = AddDemorgan(net, "D");
    ZUN_demorgan& def = Demorgan(net, h);
    EXPECT_EQ(82, def.GetType());
    EXPECT_STREQ("DEMORGAN", def.GetTypeName());
    EXPECT_EQ((std::vector<std::string>{"True", "False"}), defs_test::Ids(def));
    // The rest of the fixed outcome set and the missing table belong to the
    // qualitative base and are checked on CAST.
    EXPECT_EQ(-51, def.AddOutcome("Maybe"));

    EXPECT_DOUBLE_EQ(0.5, def.GetPriorBelief());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), CptOf(net, h));
    EXPECT_EQ(0, def.SetPriorBelief(0.2));
    ExpectNear({0.2, 0.8}, CptOf(net, h), 1e-15);
    EXPECT_EQ(-4, def.SetPriorBelief(-0.5));
    EXPECT_EQ(-4, def.SetPriorBelief(1.5));
    EXPECT_DOUBLE_EQ(0.2, def.GetPriorBelief());
    EXPECT_TRUE(def.IsCptValid());
}

TEST(Demorgan, CellProbabilitiesMatchHandWorkedColumns) {
    ZUN_network net;
    const int a = AddDemorgan(net, "A");
    const int b = AddDemorgan(net, "B");
    const int d = AddDemorgan(net, "D");
    ZUN_demorgan& def = Demorgan(net, d);
    ASSERT_EQ(0, def.SetPriorBelief(0.2));

    // One cause of weight 0.5: 0.2 + 0.8 * 0.5 = 0.6 in its first outcome, the
    // prior in the other.
    ASSERT_EQ(0, net.AddArc(a, d));
    EXPECT_EQ(ZUN_DEMORGAN_CAUSE, def.GetParentType(0));
    EXPECT_DOUBLE_EQ(0.0, def.GetParentWeight(0));
    ExpectNear(Columns({0.2, 0.2}), CptOf(net, d), 0);  // a new cause of weight 0 does nothing
    ASSERT_EQ(0, def.SetParentWeight(0, 0.5));
    ExpectNear(Columns({0.6, 0.2}), CptOf(net, d), 1e-15);

    // An inhibitor of weight 0.5 after it: with both in their first outcome
    // 0.6 * 0.5 = 0.3.
    ASSERT_EQ(0, net.AddArc(b, d));
    ASSERT_EQ(0, def.SetParentType(1, ZUN_DEMORGAN_INHIBITOR));
    ASSERT_EQ(0, def.SetParentWeight(1, 0.5));
    ExpectNear(Columns({0.3, 0.6, 0.1, 0.2}), CptOf(net, d), 1e-15);

    // The same with the inhibitor listed first: the cause still applies first
    // (0.3, not 0.2 * 0.5 then + 0.9 * 0.5 = 0.55). Columns (b, a).
    ASSERT_EQ(0, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_INHIBITOR, ZUN_DEMORGAN_CAUSE})));
    ExpectNear(Columns({0.3, 0.1, 0.6, 0.2}), CptOf(net, d), 1e-15);

    // A requirement of weight 1 that is not in its first outcome forces False;
    // a barrier acts when its parent is not in its first outcome.
    ASSERT_EQ(0, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_REQUIREMENT, ZUN_DEMORGAN_BARRIER})));
    ASSERT_EQ(0, def.SetParentWeights(ToDoubleArray({1.0, 0.5})));
    // (0,0): 0.2; (0,1): 0.6; (1,0): 0; (1,1): 0.6 * 0 = 0.
    ExpectNear(Columns({0.2, 0.6, 0.0, 0.0}), CptOf(net, d), 1e-15);

    // Codes outside 0..3 have no effect.
    ASSERT_EQ(0, def.SetParentType(0, 7));
    EXPECT_EQ(7, def.GetParentType(0));
    ExpectNear(Columns({0.2, 0.6, 0.2, 0.6}), CptOf(net, d), 1e-15);

    ThreeParents f;
    ExpectNear(Columns(kThreeParentTrue), CptOf(f.net, f.d), 1e-15);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), ToVector(Demorgan(f.net, f.d).GetDefinition()->GetSizes()));
}

TEST(Demorgan, SettersCheckPositionsSizesAndRanges) {
    ThreeParents f;
    ZUN_demorgan& def = Demorgan(f.net, f.d);
    f.net.GetNode(f.d)->GetDefinition()->GetDefinition();
    ASSERT_TRUE(def.IsCptValid());

    EXPECT_EQ(-2, def.SetParentWeight(3, 0.5));
    EXPECT_EQ(-2, def.SetParentWeight(-1, 0.5));
    EXPECT_EQ(-4, def.SetParentWeight(0, -0.1));
    EXPECT_EQ(-4, def.SetParentWeight(0, 1.1));
    EXPECT_EQ(-2, def.SetParentType(3, ZUN_DEMORGAN_CAUSE));
    EXPECT_EQ(-2, def.SetParentWeights(ToDoubleArray({0.1, 0.2})));
    EXPECT_EQ(-2, def.SetParentTypes(ToIntArray({0, 1, 2, 3})));
    EXPECT_DOUBLE_EQ(-1.0, def.GetParentWeight(3));
    EXPECT_DOUBLE_EQ(-1.0, def.GetParentWeight(-1));
    EXPECT_EQ(-1, def.GetParentType(3));
    EXPECT_EQ(-1, def.GetParentType(-1));
    // Refusals change nothing, the cache included.
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25}), ToVector(def.GetParentWeights()));
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(def.GetParentTypes()));

    // The array form takes weights outside [0, 1] as they are.
    EXPECT_EQ(0, def.SetParentWeights(ToDoubleArray({0.5, 0.4, 1.5})));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_DOUBLE_EQ(1.5, def.GetParentWeight(2));
}

TEST(Demorgan, ParentEditsKeepOneTypeAndWeightPerParent) {
    ThreeParents f;
    ZUN_demorgan& def = Demorgan(f.net, f.d);
    const int cpt = defs_test::AddCpt(f.net, "P");
    EXPECT_EQ(-51, f.net.AddArc(cpt, f.d));
    EXPECT_EQ(-51, f.net.AddArc(f.d, cpt));

    // A new parent is a cause of weight 0 and changes no cell: every old
    // column now appears twice, once per outcome of the new parent.
    const int e = AddDemorgan(f.net, "E");
    ASSERT_EQ(0, f.net.AddArc(e, f.d));
    EXPECT_EQ((std::vector<int>{2, 3, 1, 2}), ToVector(def.GetParentTypes()));
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25, 0.0}), ToVector(def.GetParentWeights()));
    std::vector<double> doubled;
    for (double p : kThreeParentTrue) doubled.insert(doubled.end(), {p, p});
    ExpectNear(Columns(doubled), CptOf(f.net, f.d), 1e-15);

    // Removing B (the barrier) in the middle.
    ASSERT_EQ(0, f.net.RemoveArc(f.b, f.d));
    EXPECT_EQ((std::vector<int>{2, 1, 2}), ToVector(def.GetParentTypes()));
    EXPECT_EQ((std::vector<double>{0.5, 0.25, 0.0}), ToVector(def.GetParentWeights()));
    // (a, c, e): A acts at a = 0, C at c = 1; E does nothing.
    // a=0: 0.55, c=1: 0.4125; a=1: 0.1, c=1: 0.075.
    ExpectNear(Columns({0.55, 0.55, 0.4125, 0.4125, 0.1, 0.1, 0.075, 0.075}), CptOf(f.net, f.d), 1e-15);

    EXPECT_EQ(-2, def.AddParent(f.b));
    EXPECT_EQ(-2, def.RemoveParent(f.b));

    // Reordering: types first, then weights; a bad order changes nothing.
    EXPECT_EQ(-2, def.ReorderParents(ToIntArray({0, 1})));
    EXPECT_EQ(-2, def.ReorderParents(ToIntArray({0, 2, 2})));
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ(0, def.ReorderParents(ToIntArray({2, 0, 1})));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_EQ((std::vector<int>{2, 2, 1}), ToVector(def.GetParentTypes()));
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 0.25}), ToVector(def.GetParentWeights()));

    ASSERT_EQ(0, f.net.DeleteNode(f.a));
    EXPECT_EQ(2, def.GetParentTypes().GetSize());
    EXPECT_EQ(2, def.GetParentWeights().GetSize());
}

TEST(Demorgan, CopiesCarryTypesWeightsAndPrior) {
    ThreeParents f;
    ZUN_network copy(f.net);
    ZUN_demorgan& copied = Demorgan(copy, f.d);
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(copied.GetParentTypes()));
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25}), ToVector(copied.GetParentWeights()));
    EXPECT_DOUBLE_EQ(0.1, copied.GetPriorBelief());
    ExpectNear(Columns(kThreeParentTrue), CptOf(copy, f.d), 1e-15);
    // Changing the copy leaves the original alone.
    ASSERT_EQ(0, copied.SetPriorBelief(0.9));
    EXPECT_DOUBLE_EQ(0.1, Demorgan(f.net, f.d).GetPriorBelief());

    ZUN_network other;
    const int x = AddDemorgan(other, "X");
    ASSERT_EQ(0, Demorgan(f.net, f.d).CopyParametersTo(Demorgan(other, x)));
    EXPECT_DOUBLE_EQ(0.1, Demorgan(other, x).GetPriorBelief());
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(Demorgan(other, x).GetParentTypes()));
}

TEST(Demorgan, TypeChangesInAndOut) {
    ZUN_network net;
    const int p = defs_test::AddCpt(net, "P");
    const int x = defs_test::AddCpt(net, "X");
    ASSERT_EQ(0, net.AddArc(p, x));
    ASSERT_EQ(0, net.GetNode(x)->ChangeType(ZUN_DEMORGAN));
    ZUN_demorgan& def = Demorgan(net, x);
    EXPECT_EQ(0, net.GetNode(x)->GetParents().GetSize());
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), defs_test::Ids(def));
    EXPECT_EQ(-51, def.InsertOutcome(0, "More"));
    EXPECT_EQ(0, def.GetParentTypes().GetSize());
    EXPECT_DOUBLE_EQ(0.5, def.GetPriorBelief());
    ASSERT_EQ(0, def.SetPriorBelief(0.15));
    ASSERT_EQ(0, net.GetNode(x)->ChangeType(ZUN_CPT));
    ExpectNear({0.15, 0.85}, defs_test::Table(net, x), 1e-15);

}

TEST(Demorgan, TemporalAccessorsWithoutATemporalDefinition) {
    ThreeParents f;
    ZUN_demorgan& def = Demorgan(f.net, f.d);
    EXPECT_EQ(-1, def.GetTemporalParentType(1, 0));
    EXPECT_EQ(-1, def.SetTemporalParentType(1, 0, ZUN_DEMORGAN_CAUSE));
    EXPECT_DOUBLE_EQ(-1.0, def.GetTemporalParentWeight(1, 0));
    EXPECT_EQ(-1, def.SetTemporalParentWeight(1, 0, 0.5));
    // The node's own parameters are untouched.
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(def.GetParentTypes()));
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25}), ToVector(def.GetParentWeights()));
}
