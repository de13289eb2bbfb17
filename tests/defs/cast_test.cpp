// The CAST definition: the CPT it computes from weights and baseline (against
// hand-worked cells), its setters, the lazy cache, copies, type changes, and
// belief updating through the computed CPT against a brute-force joint of
// hand-written tables. Parent edits and fixed outcomes are in the
// definition-kinds suite.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "canonical_test_util.h"
#include "defs/cast.h"

using canonical_test::Columns;
using canonical_test::CptOf;
using canonical_test::ExpectNear;
using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

int AddCast(ZUN_network& net, const char* id) { return canonical_test::AddNodeOf(net, ZUN_CAST, id); }

ZUN_cast& Cast(ZUN_network& net, int h) { return canonical_test::DefinitionOf<ZUN_cast>(net, h); }

// C with the parents A and B, in that order:
// A: positive 0.6, negative -0.4; B: positive -0.5, negative 0.2; baseline 0.4.
struct TwoParents {
    ZUN_network net;
    int a = AddCast(net, "A");
    int b = AddCast(net, "B");
    int c = AddCast(net, "C");

    TwoParents() {
        EXPECT_EQ(ZUN_OK, net.AddArc(a, c));
        EXPECT_EQ(ZUN_OK, net.AddArc(b, c));
        EXPECT_EQ(ZUN_OK, Cast(net, c).SetPositiveWeights(ToDoubleArray({0.6, -0.5})));
        EXPECT_EQ(ZUN_OK, Cast(net, c).SetNegativeWeights(ToDoubleArray({-0.4, 0.2})));
        EXPECT_EQ(ZUN_OK, Cast(net, c).SetBaseline(0.4));
    }
};

// Worked by hand, columns (A, B) = (0,0), (0,1), (1,0), (1,1):
//  (0,0): P = 0.4, N = 0.5, N > P, r = 1 - 0.8 = 0.2, p = 0.4 + 0.6 * 0.2 = 0.52
//  (0,1): P = 0.4 * 0.8 = 0.32, N = 1, r = 0.68, p = 0.4 + 0.6 * 0.68 = 0.808
//  (1,0): P = 1, N = 0.6 * 0.5 = 0.3, r = 0.3 - 1 = -0.7, p = 0.4 - 0.7 * 0.4 = 0.12
//  (1,1): P = 0.8, N = 0.6, r = 0.75 - 1 = -0.25, p = 0.4 - 0.25 * 0.4 = 0.3
const std::vector<double> kTwoParentTrue = {0.52, 0.808, 0.12, 0.3};

}  // namespace

TEST(Cast, NoEditableTableAndTheBaselineAsOnlyColumn) {
    ZUN_network net;
    const int h = AddCast(net, "C");
    ZUN_cast& def = Cast(net, h);
    // The parameters are edited, not a table.
    EXPECT_EQ(nullptr, static_cast<const ZUN_cast&>(def).GetTable());
    EXPECT_EQ(nullptr, def.GetTable());
    const ZUN_doubleMatrix* table = nullptr;
    for (int code : {def.GetDefinition(table), def.SetDefinition(std::vector<double>{0.5, 0.5}), def.MakeUniform()})
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, code);

    // No parents: the one column is the baseline.
    EXPECT_DOUBLE_EQ(0.5, def.GetBaseline());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), CptOf(net, h));
    EXPECT_EQ(ZUN_OK, def.SetBaseline(0.3));
    ExpectNear({0.3, 0.7}, CptOf(net, h), 1e-15);
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetBaseline(-0.01));
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetBaseline(1.01));
    EXPECT_DOUBLE_EQ(0.3, def.GetBaseline());
    EXPECT_EQ(ZUN_OK, def.SetBaseline(1.0));
    EXPECT_EQ(ZUN_OK, def.SetBaseline(0.0));
    ExpectNear({0.0, 1.0}, CptOf(net, h), 0);
}

TEST(Cast, CellProbabilitiesMatchHandWorkedColumns) {
    {
        // One parent, positive 0.8 and negative -0.5, baseline 0.5: the first
        // column has P = 0.2, N = 1, r = 0.8, p = 0.9; the second P = 1, N = 0.5,
        // r = -0.5, p = 0.25.
        ZUN_network net;
        const int a = AddCast(net, "A");
        const int c = AddCast(net, "C");
        ASSERT_EQ(ZUN_OK, net.AddArc(a, c));
        ASSERT_EQ(ZUN_OK, Cast(net, c).SetWeight(0, true, 0.8));
        ASSERT_EQ(ZUN_OK, Cast(net, c).SetWeight(0, false, -0.5));
        ExpectNear(Columns({0.9, 0.25}), CptOf(net, c), 1e-15);
        EXPECT_EQ((std::vector<int>{2, 2}), ToVector(Cast(net, c).GetDefinition()->GetSizes()));

        // Strengths of exactly 1 and -1 cancel (P = N = 0): the baseline.
        const int b = AddCast(net, "B");
        ASSERT_EQ(ZUN_OK, net.AddArc(b, c));
        ASSERT_EQ(ZUN_OK, Cast(net, c).SetWeight(0, true, 1.0));
        ASSERT_EQ(ZUN_OK, Cast(net, c).SetWeight(1, true, -1.0));
        ASSERT_EQ(ZUN_OK, Cast(net, c).SetBaseline(0.35));
        // (0,0): P = 0, N = 0 -> b. (0,1): P = 0, N = 1 (B's negative weight is
        // 0, promoting nothing) -> r = 1, p = 1. (1,0): A negative -0.5, B
        // positive -1: N = 0, P = 1 -> r = -1, p = 0. (1,1): N = 0.5, P = 1 ->
        // r = -0.5, p = 0.175.
        ExpectNear(Columns({0.35, 1.0, 0.0, 0.175}), CptOf(net, c), 1e-15);
    }
    {
        TwoParents f;
        ExpectNear(Columns(kTwoParentTrue), CptOf(f.net, f.c), 1e-15);
        EXPECT_EQ((std::vector<int>{2, 2, 2}), ToVector(Cast(f.net, f.c).GetDefinition()->GetSizes()));
        // Equal products (P = N = 0.5): r = 0, every such cell is the baseline.
        ZUN_cast& def = Cast(f.net, f.c);
        ASSERT_EQ(ZUN_OK, def.SetPositiveWeights(ToDoubleArray({0.5, -0.5})));
        ASSERT_EQ(ZUN_OK, def.SetNegativeWeights(ToDoubleArray({0.0, 0.0})));
        // (0,0): P = 0.5, N = 0.5 -> 0.4; (0,1): P = 0.5, N = 1 -> r = 0.5,
        // p = 0.7; (1,0): P = 1, N = 0.5 -> r = -0.5, p = 0.2; (1,1): 0.4.
        ExpectNear(Columns({0.4, 0.7, 0.2, 0.4}), CptOf(f.net, f.c), 1e-15);
        // All weights 0: every cell is the baseline.
        ASSERT_EQ(ZUN_OK, def.SetPositiveWeights(ToDoubleArray({0.0, 0.0})));
        ExpectNear(Columns({0.4, 0.4, 0.4, 0.4}), CptOf(f.net, f.c), 0);
    }
}

TEST(Cast, WeightSettersCheckPositionsAndRanges) {
    TwoParents f;
    ZUN_cast& def = Cast(f.net, f.c);
    const struct {
        int parent;
        bool positive;
        double weight;
    } stored[] = {{0, true, 0.6}, {0, false, -0.4}, {1, true, -0.5}, {1, false, 0.2}, {2, true, -1.0}, {-1, false, -1.0}};
    for (const auto& w : stored) EXPECT_DOUBLE_EQ(w.weight, def.GetWeight(w.parent, w.positive)) << w.parent;
    const struct {
        int code, expected;
    } refusals[] = {
        {def.SetWeight(2, true, 0.1), ZUN_OUT_OF_RANGE},
        {def.SetWeight(-1, false, 0.1), ZUN_OUT_OF_RANGE},
        {def.SetWeight(0, true, 1.0001), ZUN_INVALID_VALUE},
        {def.SetWeight(1, false, -1.0001), ZUN_INVALID_VALUE},
        {def.SetPositiveWeights(ToDoubleArray({0.1})), ZUN_OUT_OF_RANGE},
        {def.SetNegativeWeights(ToDoubleArray({0.1, 0.2, 0.3})), ZUN_OUT_OF_RANGE},
        {def.SetBaseline(2.0), ZUN_INVALID_VALUE},
        {def.SetWeight(5, true, 0.0), ZUN_OUT_OF_RANGE},
    };
    for (size_t i = 0; i < std::size(refusals); ++i) EXPECT_EQ(refusals[i].expected, refusals[i].code) << "refusal " << i;
    EXPECT_EQ((std::vector<double>{0.6, -0.5}), ToVector(def.GetPositiveWeights()));
    EXPECT_EQ((std::vector<double>{-0.4, 0.2}), ToVector(def.GetNegativeWeights()));
    EXPECT_EQ(ZUN_OK, def.SetWeight(1, false, -1.0));
    EXPECT_EQ(ZUN_OK, def.SetWeight(1, false, 0.2));
    ExpectNear(Columns(kTwoParentTrue), CptOf(f.net, f.c), 1e-15);
    // The array setters take values outside [-1, 1] as they are.
    EXPECT_EQ(ZUN_OK, def.SetNegativeWeights(ToDoubleArray({-2.0, 0.0})));
    EXPECT_DOUBLE_EQ(-2.0, def.GetWeight(0, false));
}

TEST(Cast, CptIsComputedOnDemandAndRecomputedAfterChanges) {
    TwoParents f;
    ZUN_cast& def = Cast(f.net, f.c);
    EXPECT_FALSE(def.IsCptValid());
    const ZUN_doubleMatrix* first = def.GetDefinition();
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ(first, def.GetDefinition());
    ExpectNear(Columns(kTwoParentTrue), ValuesOf(*first), 1e-15);
    // Refused changes keep the cache valid; accepted ones make it stale.
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetBaseline(2.0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, def.SetWeight(5, true, 0.0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, def.ReorderParents(ToIntArray({0, 0})));
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ(ZUN_OK, def.SetWeight(0, true, 0.0));
    EXPECT_FALSE(def.IsCptValid());
    // A: positive 0 now. (0,0): P = 1, N = 0.5 -> r = -0.5, p = 0.2.
    // (0,1): P = 0.8, N = 1 -> r = 0.2, p = 0.52. (1,*) unchanged.
    ExpectNear(Columns({0.2, 0.52, 0.12, 0.3}), CptOf(f.net, f.c), 1e-15);
    for (const auto& change : std::vector<std::function<int()>>{
             [&] { return def.SetBaseline(0.4); }, [&] { return def.ReorderParents(ToIntArray({1, 0})); },
             [&] { return f.net.AddArc(AddCast(f.net, "D"), f.c); }}) {
        def.GetDefinition();
        EXPECT_EQ(ZUN_OK, change());
        EXPECT_FALSE(def.IsCptValid());
    }
    // The new parent has no influence: the CPT does not depend on it.
    bool depends = true;
    ASSERT_EQ(ZUN_OK, def.DependsOnParent(2, depends, 0.0));
    EXPECT_FALSE(depends);
    ASSERT_EQ(ZUN_OK, def.DependsOnParent(0, depends, 0.0));
    EXPECT_TRUE(depends);
}

TEST(Cast, CopiesCarryTheBaseline) {
    TwoParents f;
    ZUN_network copy(f.net);
    EXPECT_DOUBLE_EQ(0.4, Cast(copy, f.c).GetBaseline());
    ExpectNear(Columns(kTwoParentTrue), CptOf(copy, f.c), 1e-15);
    // CopyParameters into another CAST node of the same shape.
    TwoParents other;
    ASSERT_EQ(ZUN_OK, Cast(other.net, other.c).SetBaseline(0.9));
    ASSERT_EQ(ZUN_OK, Cast(other.net, other.c).SetPositiveWeights(ToDoubleArray({0.0, 0.0})));
    ASSERT_EQ(ZUN_OK, Cast(f.net, f.c).CopyParametersTo(Cast(other.net, other.c)));
    EXPECT_DOUBLE_EQ(0.4, Cast(other.net, other.c).GetBaseline());
    EXPECT_EQ((std::vector<double>{0.6, -0.5}), ToVector(Cast(other.net, other.c).GetPositiveWeights()));
    ExpectNear(Columns(kTwoParentTrue), CptOf(other.net, other.c), 1e-15);
}

TEST(Cast, TypeChangesInAndOut) {
    {
        // From a CPT the weights start empty and the baseline at 0.5.
        ZUN_network net;
        const int x = defs_test::AddCpt(net, "X");
        ASSERT_EQ(ZUN_OK, net.AddArc(defs_test::AddCpt(net, "P"), x));
        ASSERT_EQ(ZUN_OK, net.GetNode(x)->ChangeType(ZUN_CAST));
        EXPECT_EQ(0, Cast(net, x).GetPositiveWeights().GetSize());
        EXPECT_DOUBLE_EQ(0.5, Cast(net, x).GetBaseline());
        EXPECT_EQ((std::vector<double>{0.5, 0.5}), CptOf(net, x));
    }
    {
        // A CAST node cannot keep CAST parents as a CPT (those arcs go before
        // the conversion), so the conversion step itself is checked on the
        // parts record: it lends the computed CPT, and a CPT takes it over.
        TwoParents f;
        ZUN_nodeDefParts parts(&f.net, f.c);
        ASSERT_EQ(ZUN_OK, Cast(f.net, f.c).GetParts(parts));
        ASSERT_NE(nullptr, parts.GetTable());
        EXPECT_FALSE(parts.OwnsTable());
        ExpectNear(Columns(kTwoParentTrue), ValuesOf(*parts.GetTable()), 1e-15);
        const ZUN_cpt converted(parts);
        ExpectNear(Columns(kTwoParentTrue), ValuesOf(*converted.GetTable()), 1e-15);
    }
    {
        // A DeMorgan node with DeMorgan parents becomes a CAST node without them.
        ZUN_network net;
        const int a = net.AddNode(ZUN_DEMORGAN, "A");
        const int m = net.AddNode(ZUN_DEMORGAN, "M");
        ASSERT_EQ(ZUN_OK, net.AddArc(a, m));
        ASSERT_EQ(ZUN_OK, net.GetNode(m)->ChangeType(ZUN_CAST));
        EXPECT_EQ(ZUN_CAST, net.GetNode(m)->GetDefinition()->GetType());
        EXPECT_EQ(0, net.GetNode(m)->GetParents().GetSize());
        EXPECT_EQ((std::vector<std::string>{"True", "False"}), defs_test::Ids(*net.GetNode(m)->GetDefinition()));
    }
    {
        // Three outcomes cannot become a qualitative node: the conversion is
        // refused and the node keeps its CPT.
        ZUN_network net;
        const int x = defs_test::AddCpt(net, "X", 3);
        EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetNode(x)->ChangeType(ZUN_CAST));
        EXPECT_EQ(ZUN_CPT, net.GetNode(x)->GetDefinition()->GetType());
        EXPECT_EQ(3, net.GetNode(x)->GetDefinition()->GetNumberOfOutcomes());
        EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetNode(x)->ChangeType(ZUN_DEMORGAN));
        EXPECT_EQ(ZUN_CPT, net.GetNode(x)->GetDefinition()->GetType());
    }
}

TEST(Cast, BeliefUpdatingMatchesTheJointOfHandWrittenTables) {
    // A and B are parentless CAST nodes, so their CPTs are their baselines.
    TwoParents f;
    ASSERT_EQ(ZUN_OK, Cast(f.net, f.a).SetBaseline(0.7));
    ASSERT_EQ(ZUN_OK, Cast(f.net, f.b).SetBaseline(0.25));

    velom_test::JointOracle oracle;
    oracle.AddNode(f.a, 2, {}, {0.7, 0.3});
    oracle.AddNode(f.b, 2, {}, {0.25, 0.75});
    oracle.AddNode(f.c, 2, {f.a, f.b}, Columns(kTwoParentTrue));

    const std::vector<std::map<int, int>> observations = {{}, {{f.c, 0}}, {{f.c, 1}, {f.b, 0}}};
    canonical_test::ExpectPosteriorsMatchOracle(f.net, oracle, observations, {f.a, f.b, f.c});
}
