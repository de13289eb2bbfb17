// The CPTs of the CAST and DeMorgan definitions against hand-worked cells.
#include <gtest/gtest.h>

#include <vector>

#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs_test_util.h"

using namespace defs_test;

namespace {

// C with the parents A and B, in that order:
// A: positive 0.6, negative -0.4; B: positive -0.5, negative 0.2; baseline 0.4.
// Worked by hand, columns (A, B) = (0,0), (0,1), (1,0), (1,1):
//  (0,0): P = 0.4, N = 0.5, N > P, r = 1 - 0.8 = 0.2, p = 0.4 + 0.6 * 0.2 = 0.52
//  (0,1): P = 0.4 * 0.8 = 0.32, N = 1, r = 0.68, p = 0.4 + 0.6 * 0.68 = 0.808
//  (1,0): P = 1, N = 0.6 * 0.5 = 0.3, r = 0.3 - 1 = -0.7, p = 0.4 - 0.7 * 0.4 = 0.12
//  (1,1): P = 0.8, N = 0.6, r = 0.75 - 1 = -0.25, p = 0.4 - 0.25 * 0.4 = 0.3
const std::vector<double> kCastTrue = {0.52, 0.808, 0.12, 0.3};

// D with the parents A (cause, 0.5), B (barrier, 0.4), C (requirement, 0.25),
// in that order, and prior belief 0.1.
struct DemorganFamily {
    ZUN_network net;
    int a = AddNodeOf(net, ZUN_DEMORGAN, "A");
    int b = AddNodeOf(net, ZUN_DEMORGAN, "B");
    int c = AddNodeOf(net, ZUN_DEMORGAN, "C");
    int d = AddNodeOf(net, ZUN_DEMORGAN, "D");
    ZUN_demorgan& def = DefinitionOf<ZUN_demorgan>(net, d);
    DemorganFamily() {
        for (int parent : {a, b, c}) EXPECT_EQ(ZUN_OK, net.AddArc(parent, d));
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
const std::vector<double> kDemorganTrue = {0.55, 0.4125, 0.73, 0.5475, 0.1, 0.075, 0.46, 0.345};

}  // namespace

TEST(Cast, CellProbabilitiesMatchHandWorkedColumns) {
    // One parent, positive 0.8 and negative -0.5, baseline 0.5: the first
    // column has P = 0.2, N = 1, r = 0.8, p = 0.9; the second P = 1, N = 0.5,
    // r = -0.5, p = 0.25.
    ZUN_network net;
    const int a = AddNodeOf(net, ZUN_CAST, "A");
    const int c = AddNodeOf(net, ZUN_CAST, "C");
    auto& def = DefinitionOf<ZUN_cast>(net, c);
    ASSERT_EQ(ZUN_OK, net.AddArc(a, c));
    ASSERT_EQ(ZUN_OK, def.SetWeight(0, true, 0.8));
    ASSERT_EQ(ZUN_OK, def.SetWeight(0, false, -0.5));
    ExpectNear(Columns({0.9, 0.25}), CptOf(net, c), 1e-15);
    // Strengths of exactly 1 and -1 cancel (P = N = 0): the baseline.
    const int b = AddNodeOf(net, ZUN_CAST, "B");
    ASSERT_EQ(ZUN_OK, net.AddArc(b, c));
    ASSERT_EQ(ZUN_OK, def.SetWeight(0, true, 1.0));
    ASSERT_EQ(ZUN_OK, def.SetWeight(1, true, -1.0));
    ASSERT_EQ(ZUN_OK, def.SetBaseline(0.35));
    // (0,0): P = 0, N = 0 -> b. (0,1): P = 0, N = 1 (B's negative weight is
    // 0, promoting nothing) -> r = 1, p = 1. (1,0): A negative -0.5, B
    // positive -1: N = 0, P = 1 -> r = -1, p = 0. (1,1): N = 0.5, P = 1 ->
    // r = -0.5, p = 0.175.
    ExpectNear(Columns({0.35, 1.0, 0.0, 0.175}), CptOf(net, c), 1e-15);
    ASSERT_EQ(ZUN_OK, def.SetPositiveWeights(ToDoubleArray({0.6, -0.5})));
    ASSERT_EQ(ZUN_OK, def.SetNegativeWeights(ToDoubleArray({-0.4, 0.2})));
    ASSERT_EQ(ZUN_OK, def.SetBaseline(0.4));
    ExpectNear(Columns(kCastTrue), CptOf(net, c), 1e-15);
    EXPECT_EQ((std::vector<int>{2, 2, 2}), ToVector(def.GetDefinition()->GetSizes()));
    // Equal products (P = N = 0.5): r = 0, every such cell is the baseline.
    ASSERT_EQ(ZUN_OK, def.SetPositiveWeights(ToDoubleArray({0.5, -0.5})));
    ASSERT_EQ(ZUN_OK, def.SetNegativeWeights(ToDoubleArray({0.0, 0.0})));
    // (0,0): P = 0.5, N = 0.5 -> 0.4; (0,1): P = 0.5, N = 1 -> r = 0.5,
    // p = 0.7; (1,0): P = 1, N = 0.5 -> r = -0.5, p = 0.2; (1,1): 0.4.
    ExpectNear(Columns({0.4, 0.7, 0.2, 0.4}), CptOf(net, c), 1e-15);
    ASSERT_EQ(ZUN_OK, def.SetPositiveWeights(ToDoubleArray({0.0, 0.0})));
    ExpectNear(Columns({0.4, 0.4, 0.4, 0.4}), CptOf(net, c), 0);
    // A parentless CAST node's CPT is its baseline.
    ASSERT_EQ(ZUN_OK, DefinitionOf<ZUN_cast>(net, a).SetBaseline(0.7));
    ExpectNear({0.7, 0.3}, CptOf(net, a), 1e-15);
}

TEST(Demorgan, CellProbabilitiesMatchHandWorkedColumnsAndSettersCheckTheirArguments) {
    ZUN_network net;
    const int a = AddNodeOf(net, ZUN_DEMORGAN, "A");
    const int b = AddNodeOf(net, ZUN_DEMORGAN, "B");
    const int d = AddNodeOf(net, ZUN_DEMORGAN, "D");
    auto& def = DefinitionOf<ZUN_demorgan>(net, d);
    // No parents: the prior is the only column.
    EXPECT_DOUBLE_EQ(0.5, def.GetPriorBelief());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), CptOf(net, d));
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetPriorBelief(-0.5));
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetPriorBelief(1.5));
    EXPECT_TRUE(def.IsCptValid());
    ASSERT_EQ(ZUN_OK, def.SetPriorBelief(0.2));
    ExpectNear({0.2, 0.8}, CptOf(net, d), 1e-15);

    // One cause of weight 0.5: 0.2 + 0.8 * 0.5 = 0.6 in its first outcome, the
    // prior in the other.
    ASSERT_EQ(ZUN_OK, net.AddArc(a, d));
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
    // (0,0): 0.2; (0,1): 0.6; (1,0): 0; (1,1): 0.6 * 0 = 0.
    ASSERT_EQ(ZUN_OK, def.SetParentTypes(ToIntArray({ZUN_DEMORGAN_REQUIREMENT, ZUN_DEMORGAN_BARRIER})));
    ASSERT_EQ(ZUN_OK, def.SetParentWeights(ToDoubleArray({1.0, 0.5})));
    ExpectNear(Columns({0.2, 0.6, 0.0, 0.0}), CptOf(net, d), 1e-15);
    // Codes outside 0..3 have no effect.
    ASSERT_EQ(ZUN_OK, def.SetParentType(0, 7));
    EXPECT_EQ(7, def.GetParentType(0));
    ExpectNear(Columns({0.2, 0.6, 0.2, 0.6}), CptOf(net, d), 1e-15);

    DemorganFamily f;
    ExpectNear(Columns(kDemorganTrue), CptOf(f.net, f.d), 1e-15);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), ToVector(f.def.GetDefinition()->GetSizes()));
    // On a copy, a new parent changes no cell: every old column appears twice.
    // Removing the barrier B in the middle; over (a, c, e) A acts at a = 0, C at c = 1.
    ZUN_network grown(f.net);
    ASSERT_EQ(ZUN_OK, grown.AddArc(AddNodeOf(grown, ZUN_DEMORGAN, "E"), f.d));
    std::vector<double> doubled;
    for (double p : kDemorganTrue) doubled.insert(doubled.end(), {p, p});
    ExpectNear(Columns(doubled), CptOf(grown, f.d), 1e-15);
    ASSERT_EQ(ZUN_OK, grown.RemoveArc(f.b, f.d));
    ExpectNear(Columns({0.55, 0.55, 0.4125, 0.4125, 0.1, 0.1, 0.075, 0.075}), CptOf(grown, f.d), 1e-15);
    // The setters on the family itself, its CPT computed.
    ASSERT_TRUE(f.def.IsCptValid());
    const struct {
        int code, expected;
    } refusals[] = {
        {f.def.SetParentWeight(3, 0.5), ZUN_OUT_OF_RANGE},
        {f.def.SetParentWeight(-1, 0.5), ZUN_OUT_OF_RANGE},
        {f.def.SetParentWeight(0, -0.1), ZUN_INVALID_VALUE},
        {f.def.SetParentWeight(0, 1.1), ZUN_INVALID_VALUE},
        {f.def.SetParentType(3, ZUN_DEMORGAN_CAUSE), ZUN_OUT_OF_RANGE},
        {f.def.SetParentWeights(ToDoubleArray({0.1, 0.2})), ZUN_OUT_OF_RANGE},
        {f.def.SetParentTypes(ToIntArray({0, 1, 2, 3})), ZUN_OUT_OF_RANGE},
        {f.def.ReorderParents(ToIntArray({0, 1})), ZUN_OUT_OF_RANGE},
        {f.def.ReorderParents(ToIntArray({0, 2, 2})), ZUN_OUT_OF_RANGE},
        // Without a temporal definition.
        {f.def.GetTemporalParentType(1, 0), -1},
        {f.def.SetTemporalParentType(1, 0, ZUN_DEMORGAN_CAUSE), -1},
        {f.def.SetTemporalParentWeight(1, 0, 0.5), -1},
        {f.def.GetParentType(3), -1},
        {f.def.GetParentType(-1), -1},
    };
    for (size_t i = 0; i < std::size(refusals); ++i) EXPECT_EQ(refusals[i].expected, refusals[i].code) << "refusal " << i;
    for (double weight : {f.def.GetParentWeight(3), f.def.GetParentWeight(-1), f.def.GetTemporalParentWeight(1, 0)})
        EXPECT_DOUBLE_EQ(-1.0, weight);
    EXPECT_TRUE(f.def.IsCptValid());
    EXPECT_EQ((std::vector<double>{0.5, 0.4, 0.25}), ToVector(f.def.GetParentWeights()));
    EXPECT_EQ((std::vector<int>{2, 3, 1}), ToVector(f.def.GetParentTypes()));
    EXPECT_EQ(ZUN_OK, f.def.SetParentWeight(0, 0.0));
    EXPECT_EQ(ZUN_OK, f.def.SetParentWeight(1, 1.0));
    EXPECT_EQ((std::vector<double>{0.0, 1.0, 0.25}), ToVector(f.def.GetParentWeights()));
    // The array form takes weights outside [0, 1] as they are.
    EXPECT_EQ(ZUN_OK, f.def.SetParentWeights(ToDoubleArray({0.5, 0.4, 1.5})));
    EXPECT_FALSE(f.def.IsCptValid());
    EXPECT_DOUBLE_EQ(1.5, f.def.GetParentWeight(2));
    f.def.GetDefinition();
    EXPECT_EQ(ZUN_OK, f.def.ReorderParents(ToIntArray({2, 0, 1})));
    EXPECT_FALSE(f.def.IsCptValid());
}
