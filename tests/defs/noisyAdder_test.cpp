// The noisy-adder definition: its CPT under both combination functions
// against the model written out here, the setters' codes, the weights across
// parent edits, its fields in copies and type changes, and belief updating
// against the brute-force oracle. Table moves under edits are in the
// definition-kinds suite.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "canonical_test_util.h"
#include "core/status.h"
#include "defs/noisyAdder.h"

using namespace canonical_test;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

// The model as the user describes it: per parent the outcome count, the
// distinguished outcome and the weight; rows in blocks (parent outcome k at
// block row k), the leak row and the leak weight last.
struct AdderModel {
    Rows rows;
    std::vector<int> sizes;
    std::vector<int> distinguished;
    std::vector<double> weights;
    int function = 0;
};

// Each column decoded from its flat index (last parent fastest); the active
// parents are those away from their distinguished outcome. Function 0
// averages the active rows and the leak by weight; function 1 takes the row of
// the single active parent, or the leak when there are none or several.
std::vector<double> ReferenceCpt(const AdderModel& model) {
    const size_t parents = model.sizes.size();
    const std::vector<double>& leak = model.rows.back();
    size_t configurations = 1;
    for (int m : model.sizes) configurations *= static_cast<size_t>(m);
    std::vector<double> cpt;
    for (size_t c = 0; c < configurations; ++c) {
        std::vector<size_t> active;
        std::vector<double> weights;
        std::vector<int> x(parents);
        size_t rest = c;
        for (size_t i = parents; i-- > 0;) {
            x[i] = static_cast<int>(rest % static_cast<size_t>(model.sizes[i]));
            rest /= static_cast<size_t>(model.sizes[i]);
        }
        size_t offset = 0;
        for (size_t i = 0; i < parents; ++i) {
            if (x[i] != model.distinguished[i]) {
                active.push_back(offset + static_cast<size_t>(x[i]));
                weights.push_back(model.weights[i]);
            }
            offset += static_cast<size_t>(model.sizes[i]);
        }
        for (size_t j = 0; j < leak.size(); ++j) {
            if (model.function == 1) {
                cpt.push_back(active.size() == 1 ? model.rows[active[0]][j] : leak[j]);
                continue;
            }
            double numerator = model.weights.back() * leak[j];
            double denominator = model.weights.back();
            for (size_t a = 0; a < active.size(); ++a) {
                numerator += weights[a] * model.rows[active[a]][j];
                denominator += weights[a];
            }
            cpt.push_back(numerator / denominator);
        }
    }
    return cpt;
}

std::vector<double> Column(const std::vector<double>& cpt, int column, int n) {
    return std::vector<double>(cpt.begin() + column * n, cpt.begin() + (column + 1) * n);
}

// A (3 outcomes) and B (2 outcomes) feed Y (3 outcomes). Rows: A's block
// 0..2, B's block 3..4, leak 5; A's row 2 and B's row 4 start distinguished.
struct TwoParents : NoisyTwoParents<ZUN_noisyAdder> {
    TwoParents() : NoisyTwoParents(ZUN_NOISY_ADDER) {}
    // The model built from what the definition reports of its fields.
    std::vector<double> Reference() {
        AdderModel model{Params(), {}, ToVector(Def().GetParentDistinguishedStates()), ToVector(Def().GetWeights()),
                         Def().GetFunction()};
        for (int parent : net.GetNode(y)->GetParents()) model.sizes.push_back(net.GetNode(parent)->GetDefinition()->GetSize());
        return ReferenceCpt(model);
    }
};

const Rows kTwoParentRows = {
    {0.5, 0.3, 0.2}, {0.1, 0.6, 0.3}, {0, 0, 1},  // A
    {0.25, 0.25, 0.5}, {0, 0, 1},                  // B
    {0.05, 0.15, 0.8},                             // leak
};

}  // namespace

TEST(NoisyAdder, NewNodeHasTheLeakAloneAndDefaultFields) {
    ZUN_network net;
    auto& def = DefinitionOf<ZUN_noisyAdder>(net, AddNodeOf(net, ZUN_NOISY_ADDER, "Y"));
    EXPECT_EQ(1, def.GetDistinguishedState());
    EXPECT_EQ(std::vector<double>{1.0}, ToVector(def.GetWeights()));
    EXPECT_EQ(0, def.GetFunction());
    EXPECT_EQ(0, def.GetParentDistinguishedStates().GetSize());
    std::vector<int> rows;
    def.GetFreeParameterRows(rows);
    EXPECT_EQ(std::vector<int>{0}, rows);
    // Without parents the CPT is the leak row under both functions.
    ASSERT_EQ(ZUN_OK, def.SetDefinition(std::vector<double>{0.3, 0.7}));
    for (int function : {0, 1}) {
        ASSERT_EQ(ZUN_OK, def.SetFunction(function));
        EXPECT_EQ((std::vector<double>{0.3, 0.7}), ValuesOf(*def.GetDefinition()));
    }
}

TEST(NoisyAdder, HandWorkedColumnsUnderBothFunctions) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetWeight(0, 2.0));
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    // Columns are (xa, xb) -> xa * 2 + xb. Both distinguished: the leak; A
    // alone at 0, weight 2 against the leak's 1: (L + 2 P) / 3; A at 1 and B at
    // 0: (L + 2 P_A1 + P_B0) / 4.
    std::vector<double> cpt = f.Cpt();
    ExpectNear(kTwoParentRows[5], Column(cpt, 5, 3), 0.0);
    ExpectNear({(0.05 + 1.0) / 3, (0.15 + 0.6) / 3, (0.8 + 0.4) / 3}, Column(cpt, 1, 3), 1e-15);
    ExpectNear({(0.05 + 0.2 + 0.25) / 4, (0.15 + 1.2 + 0.25) / 4, (0.8 + 0.6 + 0.5) / 4}, Column(cpt, 2, 3), 1e-15);

    // Single cause: the active parent's row, the leak with none or two active.
    ASSERT_EQ(ZUN_OK, f.Def().SetFunction(1));
    cpt = f.Cpt();
    for (const auto& cell : std::vector<std::pair<int, size_t>>{{1, 0}, {4, 3}, {0, 5}, {5, 5}})
        ExpectNear(kTwoParentRows[cell.second], Column(cpt, cell.first, 3), 0.0);

    // Another code: ComputeCpt reports it and the last CPT is kept.
    ASSERT_EQ(ZUN_OK, f.Def().SetFunction(2));
    EXPECT_FALSE(f.Def().IsCptValid());
    EXPECT_EQ(cpt, f.Cpt());
    EXPECT_TRUE(f.Def().IsCptValid());
    EXPECT_EQ(2, f.Def().ComputeCpt());
    EXPECT_EQ(cpt, f.Cpt());
}

TEST(NoisyAdder, CptMatchesTheModelForRandomParameters) {
    TwoParents f;
    ZUN_random generator(11);
    const std::vector<std::vector<double>> weightSets = {{1, 1, 1}, {2.5, 0.5, 1}, {0.1, 4, 0.3}};
    const std::vector<std::vector<int>> states = {{2, 1}, {0, 0}, {1, 1}};
    for (int function : {0, 1}) {
        for (size_t round = 0; round < weightSets.size(); ++round) {
            SCOPED_TRACE("function " + std::to_string(function) + " round " + std::to_string(round));
            ASSERT_EQ(ZUN_OK, f.Def().SetFunction(function));
            ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(0, states[round][0]));
            ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(1, states[round][1]));
            ASSERT_EQ(ZUN_OK, f.Def().SetDistinguishedState(static_cast<int>(round)));
            ASSERT_EQ(ZUN_OK, f.Def().Randomize(generator));
            for (int i = 0; i < 3; ++i) ASSERT_EQ(ZUN_OK, f.Def().SetWeight(i, weightSets[round][static_cast<size_t>(i)]));
            const AdderModel model{f.Params(), {3, 2}, states[round], weightSets[round], function};
            ExpectNear(ReferenceCpt(model), f.Cpt(), 1e-15);
        }
    }
}

TEST(NoisyAdder, ColumnsFillingTheInlineStorageExactly) {
    // A CPT of four entries fills the matrix's inline storage, so a column
    // loop running one entry past the last column would overwrite the storage
    // pointer itself and every later read of the CPT would go wrong. The
    // layouts reach each loop of the weighted average in the last column: a
    // leak weight other than 1, and a parent active in the last column.
    struct Layout {
        const char* name;
        int outcomes;
        bool parent;
        int parentDistinguished;
        std::vector<double> weights;
        Rows rows;
    };
    const Layout layouts[] = {
        {"no parent, four outcomes", 4, false, 0, {0.5}, {{0.1, 0.2, 0.3, 0.4}}},
        {"parent active last", 2, true, 0, {2.0, 3.0}, {{0, 1}, {0.3, 0.7}, {0.6, 0.4}}},
        {"parent inactive last", 2, true, 1, {0.7, 0.4}, {{0.2, 0.8}, {0, 1}, {0.9, 0.1}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ZUN_network net;
        const int y = AddNodeOf(net, ZUN_NOISY_ADDER, "Y");
        auto& def = DefinitionOf<ZUN_noisyAdder>(net, y);
        ASSERT_EQ(ZUN_OK, def.SetNumberOfOutcomes(layout.outcomes));
        std::vector<int> sizes, distinguished;
        if (layout.parent) {
            ASSERT_EQ(ZUN_OK, net.AddArc(defs_test::AddCpt(net, "X"), y));
            ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(0, layout.parentDistinguished));
            sizes = {2};
            distinguished = {layout.parentDistinguished};
        }
        ASSERT_EQ(ZUN_OK, def.SetParameters(MatrixOf(layout.rows)));
        for (size_t i = 0; i < layout.weights.size(); ++i)
            ASSERT_EQ(ZUN_OK, def.SetWeight(static_cast<int>(i), layout.weights[i]));
        const std::vector<double> expected = ReferenceCpt({layout.rows, sizes, distinguished, layout.weights, 0});
        ASSERT_EQ(4u, expected.size());
        ExpectNear(expected, ValuesOf(*def.GetDefinition()), 1e-15);
        // Computed again into the same storage, and read through a copy.
        ASSERT_EQ(ZUN_OK, def.SetFunction(0));
        ExpectNear(expected, ValuesOf(*def.GetDefinition()), 1e-15);
        ZUN_network copy(net);
        ExpectNear(expected, CptOf(copy, y), 1e-15);
    }
}

TEST(NoisyAdder, SetterCodesAndEffects) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    f.Cpt();
    // Refusals and no-op settings leave the fields and the computed CPT alone.
    ZUN_noisyAdder& def = f.Def();
    ZUN_doubleArray weights;  // outputs of the temporal getters
    ZUN_intArray states;
    int function = 0;
    const struct {
        const char* call;
        int code;
        int expected;
    } refusals[] = {
        {"SetDistinguishedState(2), the current one", def.SetDistinguishedState(2), ZUN_OK},
        {"SetDistinguishedState(-1)", def.SetDistinguishedState(-1), ZUN_OUT_OF_RANGE},
        {"SetDistinguishedState(3)", def.SetDistinguishedState(3), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(-1, 0)", def.SetParentDistinguishedState(-1, 0), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(2, 0)", def.SetParentDistinguishedState(2, 0), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(1, 2)", def.SetParentDistinguishedState(1, 2), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(1, -1)", def.SetParentDistinguishedState(1, -1), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(0, 2), the current one", def.SetParentDistinguishedState(0, 2), ZUN_OK},
        {"GetParentDistinguishedState(2)", def.GetParentDistinguishedState(2), ZUN_OUT_OF_RANGE},
        {"SetWeight(1, 0)", def.SetWeight(1, 0.0), ZUN_OUT_OF_RANGE},
        {"SetWeight(0, -1)", def.SetWeight(0, -1.0), ZUN_OUT_OF_RANGE},
        {"SetWeight(0, NaN)", def.SetWeight(0, std::nan("")), ZUN_OUT_OF_RANGE},
        {"SetWeight(3, 1)", def.SetWeight(3, 1.0), ZUN_OUT_OF_RANGE},
        {"SetWeight(-1, 1)", def.SetWeight(-1, 1.0), ZUN_OUT_OF_RANGE},
        // The temporal forms need a temporal definition, which a plain node has not.
        {"GetTemporalFunction", def.GetTemporalFunction(1, function), ZUN_WRONG_NODE_TYPE},
        {"SetTemporalFunction", def.SetTemporalFunction(1, 0), ZUN_WRONG_NODE_TYPE},
        {"GetTemporalDistinguishedState", def.GetTemporalDistinguishedState(1), ZUN_WRONG_NODE_TYPE},
        {"SetTemporalDistinguishedState", def.SetTemporalDistinguishedState(1, 0), ZUN_WRONG_NODE_TYPE},
        {"GetTemporalWeights", def.GetTemporalWeights(1, weights, states), ZUN_WRONG_NODE_TYPE},
        {"SetTemporalWeights", def.SetTemporalWeights(1, weights, states), ZUN_WRONG_NODE_TYPE},
    };
    for (const auto& refusal : refusals) EXPECT_EQ(refusal.expected, refusal.code) << refusal.call;
    EXPECT_TRUE(def.IsCptValid());
    EXPECT_EQ(2, def.GetDistinguishedState());
    EXPECT_EQ((std::vector<double>{1, 1, 1}), ToVector(def.GetWeights()));
    EXPECT_TRUE(std::isnan(def.GetWeight(3)));
    EXPECT_EQ(kTwoParentRows, f.Params());

    // A new distinguished state moves the 1.0 of every distinguished row,
    // a parent's first outcome included.
    ASSERT_EQ(ZUN_OK, def.SetDistinguishedState(0));
    EXPECT_FALSE(def.IsCptValid());
    Rows expected = kTwoParentRows;
    expected[2] = expected[4] = {1, 0, 0};
    EXPECT_EQ(expected, f.Params());
    TwoParents g;
    ASSERT_EQ(ZUN_OK, g.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, g.Def().SetParentDistinguishedState(0, 0));
    ASSERT_EQ(ZUN_OK, g.Def().SetDistinguishedState(1));
    Rows moved = kTwoParentRows;
    moved[0] = moved[4] = {0, 1, 0};
    EXPECT_EQ(moved, g.Params());
    // A parent's new distinguished row becomes the unit row at D; the old one
    // keeps its values and is free.
    f.Cpt();
    ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(0, 1));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_EQ(1, def.GetParentDistinguishedState(0));
    expected[1] = {1, 0, 0};
    EXPECT_EQ(expected, f.Params());
    std::vector<int> rows;
    def.GetFreeParameterRows(rows);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), rows);
    // The index after the parents is the leak's weight; a heavier leak pulls
    // the columns towards it: (4 L + P_A0 + P_B0) / 6.
    f.Cpt();
    ASSERT_EQ(ZUN_OK, def.SetWeight(2, 4.0));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_EQ(4.0, def.GetWeight(2));
    const std::vector<double> cpt = f.Cpt();
    ExpectNear({(4 * 0.05 + 0.5 + 0.25) / 6, (4 * 0.15 + 0.3 + 0.25) / 6, (4 * 0.8 + 0.2 + 0.5) / 6},
               Column(cpt, 0, 3), 1e-15);
    ExpectNear(f.Reference(), cpt, 1e-15);
    // The function is stored unchecked.
    EXPECT_EQ(ZUN_OK, def.SetFunction(7));
    EXPECT_EQ(7, def.GetFunction());
    // A new outcome count resets the parameters with D the last outcome; A's
    // distinguished row is row 1 now.
    ASSERT_EQ(ZUN_OK, def.SetNumberOfOutcomes(2));
    EXPECT_EQ(1, def.GetDistinguishedState());
    EXPECT_EQ((Rows{{0.5, 0.5}, {0, 1}, {0.5, 0.5}, {0.5, 0.5}, {0, 1}, {0.5, 0.5}}), f.Params());
}

TEST(NoisyAdder, WeightsFollowTheirParents) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ZUN_OK, f.Def().SetWeight(i, std::vector<double>{2, 0.5, 3}[i]));
    // A new parent's weight goes in before the leak's, at 1.
    const int c = defs_test::AddCpt(f.net, "C", 2);
    ASSERT_EQ(ZUN_OK, f.net.AddArc(c, f.y));
    EXPECT_EQ((std::vector<double>{2, 0.5, 1, 3}), ToVector(f.Def().GetWeights()));
    ASSERT_EQ(ZUN_OK, f.Def().SetWeight(2, 1.5));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(1, 0));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);
    const std::vector<double> before = f.Cpt();

    // Parents reordered (C, A, B): the weights follow, the leak's stays last,
    // and the CPT is the old one with its dimensions permuted.
    ASSERT_EQ(ZUN_OK, f.net.ChangeOrderOfParents(f.y, ToIntArray({c, f.a, f.b})));
    EXPECT_EQ((std::vector<double>{1.5, 2, 0.5, 3}), ToVector(f.Def().GetWeights()));
    const std::vector<double> reordered = f.Cpt();
    for (int xa = 0; xa < 3; ++xa)
        for (int xb = 0; xb < 2; ++xb)
            for (int xc = 0; xc < 2; ++xc)
                ExpectNear(Column(before, (xa * 2 + xb) * 2 + xc, 3), Column(reordered, (xc * 3 + xa) * 2 + xb, 3),
                           1e-15);
    // Removing a parent drops its weight; the last leaves the leak's alone.
    ASSERT_EQ(ZUN_OK, f.net.RemoveArc(f.a, f.y));
    EXPECT_EQ((std::vector<double>{1.5, 0.5, 3}), ToVector(f.Def().GetWeights()));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);
    ASSERT_EQ(ZUN_OK, f.net.RemoveArc(f.b, f.y));
    ASSERT_EQ(ZUN_OK, f.net.RemoveArc(c, f.y));
    EXPECT_EQ(std::vector<double>{3}, ToVector(f.Def().GetWeights()));
    ExpectNear(kTwoParentRows[5], f.Cpt(), 1e-15);
    // A reordered parent's outcomes take its distinguished outcome along; bad orders are refused.
    TwoParents g;
    ASSERT_EQ(ZUN_OK, g.net.GetNode(g.b)->GetDefinition()->ChangeOrderOfOutcomes(ToIntArray({1, 0})));
    EXPECT_EQ((std::vector<int>{2, 0}), ToVector(g.Def().GetParentDistinguishedStates()));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, g.Def().OnParentOutcomesReordered(g.b, ToIntArray({0, 0})));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, g.Def().OnParentOutcomesReordered(g.b, ToIntArray({0, 1, 2})));
}

TEST(NoisyAdder, MakeUniformAndRandomizeLeaveDistinguishedRows) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(0, 1));  // row 1 fixed, row 2 free
    ASSERT_EQ(ZUN_OK, f.Def().MakeUniform());
    const double third = 1.0 / 3;
    const std::vector<double> uniform(3, third);
    EXPECT_EQ((Rows{uniform, {0, 0, 1}, uniform, uniform, {0, 0, 1}, uniform}), f.Params());
    ZUN_random generator(5);
    ASSERT_EQ(ZUN_OK, f.Def().Randomize(generator));
    const Rows random = f.Params();
    for (size_t fixed : {1, 4}) EXPECT_EQ((std::vector<double>{0, 0, 1}), random[fixed]);
    for (size_t r : {0, 2, 3, 5}) {
        EXPECT_NEAR(1.0, random[r][0] + random[r][1] + random[r][2], 1e-12);
        EXPECT_NE(third, random[r][0]);
    }
}

TEST(NoisyAdder, TypeChangeStartsAtTheDefaultsAndCopiesKeepEveryField) {
    CptFamily family;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "A, B and Y not built";
    ZUN_random generator(2);
    ASSERT_EQ(ZUN_OK, family.net.GetNode(family.y)->GetDefinition()->Randomize(generator));
    ASSERT_EQ(ZUN_OK, family.net.GetNode(family.y)->ChangeType(ZUN_NOISY_ADDER));
    auto& adder = DefinitionOf<ZUN_noisyAdder>(family.net, family.y);
    EXPECT_EQ(2, adder.GetDistinguishedState());
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(adder.GetParentDistinguishedStates()));
    EXPECT_EQ((std::vector<double>{1, 1, 1}), ToVector(adder.GetWeights()));
    EXPECT_EQ(0, adder.GetFunction());
    EXPECT_EQ((std::vector<int>{6, 3}), ToVector(static_cast<const ZUN_noisyAdder&>(adder).GetTable()->GetSizes()));
    for (double v : ValuesOf(*static_cast<const ZUN_noisyAdder&>(adder).GetTable())) EXPECT_DOUBLE_EQ(1.0 / 3, v);
    for (double v : ValuesOf(*adder.GetDefinition())) EXPECT_DOUBLE_EQ(1.0 / 3, v);
    std::vector<int> rows;
    adder.GetFreeParameterRows(rows);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 5}), rows);

    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetDistinguishedState(1));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(0, 0));
    ASSERT_EQ(ZUN_OK, f.Def().SetWeight(1, 2.5));
    ASSERT_EQ(ZUN_OK, f.Def().SetFunction(1));
    const Rows params = f.Params();
    const std::vector<double> cpt = f.Cpt();
    ZUN_network copy(f.net);
    TwoParents other;
    ASSERT_EQ(ZUN_OK, f.Def().CopyParametersTo(other.Def()));
    for (ZUN_noisyAdder* same : {&DefinitionOf<ZUN_noisyAdder>(copy, f.y), &other.Def()}) {
        EXPECT_EQ(params, RowsOf(*static_cast<const ZUN_noisyAdder*>(same)->GetTable()));
        EXPECT_EQ(1, same->GetDistinguishedState());
        EXPECT_EQ((std::vector<int>{0, 1}), ToVector(same->GetParentDistinguishedStates()));
        EXPECT_EQ((std::vector<double>{1, 2.5, 1}), ToVector(same->GetWeights()));
        EXPECT_EQ(1, same->GetFunction());
        EXPECT_EQ(cpt, ValuesOf(*same->GetDefinition()));
    }
}

TEST(NoisyAdder, BeliefUpdatingMatchesTheOracle) {
    // A, B -> Y (noisy-adder) -> C; the oracle holds Y's table from the model.
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetWeight(0, 2.0));
    ASSERT_EQ(ZUN_OK, f.Def().SetWeight(2, 0.5));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentDistinguishedState(1, 0));
    const std::vector<double> tableA = {0.2, 0.3, 0.5}, tableB = {0.6, 0.4}, tableC = {0.9, 0.1, 0.5, 0.5, 0.2, 0.8};
    defs_test::SetTable(f.net, f.a, tableA);
    defs_test::SetTable(f.net, f.b, tableB);
    const int c = defs_test::AddCpt(f.net, "C", 2);
    ASSERT_EQ(ZUN_OK, f.net.AddArc(f.y, c));
    defs_test::SetTable(f.net, c, tableC);
    // B's distinguished row 3 is the unit row at D (0, 0, 1).
    Rows rows = kTwoParentRows;
    rows[3] = {0, 0, 1};
    velom_test::JointOracle oracle;
    oracle.AddNode(f.a, 3, {}, tableA);
    oracle.AddNode(f.b, 2, {}, tableB);
    oracle.AddNode(f.y, 3, {f.a, f.b}, ReferenceCpt({rows, {3, 2}, {2, 0}, {2, 1, 0.5}, 0}));
    oracle.AddNode(c, 2, {f.y}, tableC);
    oracle.Check();
    const std::vector<std::map<int, int>> observations = {{}, {{c, 0}}, {{c, 1}, {f.b, 1}}, {{f.y, 0}}};
    ExpectPosteriorsMatchOracle(f.net, oracle, observations, {f.a, f.b, f.y, c});
}
