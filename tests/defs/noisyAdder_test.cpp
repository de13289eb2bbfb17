// The noisy-adder definition: its CPT under both combination functions
// against the model written out in the test, the setters' codes, the
// parameter bookkeeping across parent and outcome edits, type changes, copies,
// and belief updating on a small network against the brute-force oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "defs/cpt.h"
#include "defs/noisyAdder.h"
#include "canonical_test_util.h"
#include "defs_test_util.h"
#include "network/network.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

using canonical_test::ExpectNear;
using canonical_test::ExpectRowsNear;
using canonical_test::Flatten;
using canonical_test::MatrixOf;
using canonical_test::Rows;
using canonical_test::RowsOf;

// The noisy-adder model as the user describes it: per parent the outcome
// count, the distinguished outcome and the weight; the parameter rows in
// blocks (parent outcome k at block row k) and the leak row last; the leak
// weight last in the weights.
struct AdderModel {
    Rows rows;
    std::vector<int> sizes;
    std::vector<int> distinguished;
    std::vector<double> weights;
    int function = 0;
};

// Written from the definition of the model: the CPT column of a parent
// configuration is decoded from its flat index (last parent fastest); the
// active parents are those away from their distinguished outcome. Function 0
// averages the active rows and the leak by weight; function 1 takes the row of
// the single active parent, or the leak when there are none or several.
std::vector<double> ReferenceCpt(const AdderModel& model) {
    const size_t parents = model.sizes.size();
    const size_t n = model.rows.back().size();
    const std::vector<double>& leak = model.rows.back();
    const double leakWeight = model.weights.back();
    size_t configurations = 1;
    for (int m : model.sizes) configurations *= static_cast<size_t>(m);
    std::vector<double> cpt;
    for (size_t c = 0; c < configurations; ++c) {
        std::vector<size_t> activeRows;
        std::vector<double> activeWeights;
        size_t rest = c;
        std::vector<int> x(parents);
        for (size_t i = parents; i-- > 0;) {
            x[i] = static_cast<int>(rest % static_cast<size_t>(model.sizes[i]));
            rest /= static_cast<size_t>(model.sizes[i]);
        }
        size_t offset = 0;
        for (size_t i = 0; i < parents; ++i) {
            if (x[i] != model.distinguished[i]) {
                activeRows.push_back(offset + static_cast<size_t>(x[i]));
                activeWeights.push_back(model.weights[i]);
            }
            offset += static_cast<size_t>(model.sizes[i]);
        }
        for (size_t j = 0; j < n; ++j) {
            double p = 0.0;
            if (model.function == 0) {
                double numerator = leakWeight * leak[j];
                double denominator = leakWeight;
                for (size_t a = 0; a < activeRows.size(); ++a) {
                    numerator += activeWeights[a] * model.rows[activeRows[a]][j];
                    denominator += activeWeights[a];
                }
                p = numerator / denominator;
            } else {
                p = activeRows.size() == 1 ? model.rows[activeRows[0]][j] : leak[j];
            }
            cpt.push_back(p);
        }
    }
    return cpt;
}

std::vector<double> Column(const std::vector<double>& cpt, int column, int n) {
    return std::vector<double>(cpt.begin() + column * n, cpt.begin() + (column + 1) * n);
}

// A (3 outcomes) and B (2 outcomes) feed the noisy-adder node Y (3 outcomes).
// Parameter rows: A's block 0..2, B's block 3..4, leak 5; by default A's row 2
// and B's row 4 are the distinguished (fixed) ones.
struct TwoParents : canonical_test::NoisyTwoParents<ZUN_noisyAdder> {
    TwoParents() : NoisyTwoParents(ZUN_NOISY_ADDER) {}
    std::vector<int> ParentSizes() {
        std::vector<int> sizes;
        for (int parent : net.GetNode(y)->GetParents()) sizes.push_back(net.GetNode(parent)->GetDefinition()->GetSize());
        return sizes;
    }
    // The reference built from what the definition reports of its fields.
    std::vector<double> Reference() {
        AdderModel model;
        model.rows = Params();
        model.sizes = ParentSizes();
        model.distinguished = ToVector(Def().GetParentDistinguishedStates());
        model.weights = ToVector(Def().GetWeights());
        model.function = Def().GetFunction();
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
    const int y = net.AddNode(ZUN_NOISY_ADDER, "Y");
    ASSERT_GE(y, 0);
    auto& def = dynamic_cast<ZUN_noisyAdder&>(*net.GetNode(y)->GetDefinition());
    EXPECT_EQ(274, def.GetType());
    EXPECT_STREQ("NOISY_ADDER", def.GetTypeName());
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), defs_test::Ids(def));
    EXPECT_EQ(1, def.GetDistinguishedState());
    EXPECT_EQ(std::vector<double>{1.0}, ToVector(def.GetWeights()));
    EXPECT_EQ(0, def.GetFunction());
    EXPECT_EQ(0, def.GetParentDistinguishedStates().GetSize());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), ValuesOf(*static_cast<const ZUN_noisyAdder&>(def).GetTable()));
    std::vector<int> rows;
    def.GetFreeParameterRows(rows);
    EXPECT_EQ(std::vector<int>{0}, rows);
    // Without parents the CPT is the leak row under both functions.
    ASSERT_EQ(0, def.SetDefinition(std::vector<double>{0.3, 0.7}));
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), ValuesOf(*def.GetDefinition()));
    ASSERT_EQ(0, def.SetFunction(1));
    EXPECT_EQ((std::vector<double>{0.3, 0.7}), ValuesOf(*def.GetDefinition()));
    EXPECT_EQ(std::vector<int>{2}, ToVector(def.GetDefinition()->GetSizes()));

    // The factory makes the same initial state.
    const std::unique_ptr<ZUN_nodeDef> made = ZUN_nodeDef::CreateDefinition(ZUN_NOISY_ADDER, &net, y, "Y");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(274, made->GetType());
}

TEST(NoisyAdder, HandWorkedColumnsUnderBothFunctions) {
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetWeight(0, 2.0));
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    EXPECT_EQ(2, f.Def().GetDistinguishedState());
    EXPECT_EQ((std::vector<int>{3, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    // Columns are (xa, xb) -> xa * 2 + xb.
    std::vector<double> cpt = f.Cpt();
    // Both parents distinguished: the leak.
    ExpectNear(kTwoParentRows[5], Column(cpt, 2 * 2 + 1, 3), 0.0);
    // A alone active at outcome 0 with weight 2, leak weight 1: (L + 2 P) / 3.
    ExpectNear({(0.05 + 1.0) / 3, (0.15 + 0.6) / 3, (0.8 + 0.4) / 3}, Column(cpt, 0 * 2 + 1, 3), 1e-15);
    // A at 1 and B at 0 with weights 2 and 1: (L + 2 P_A1 + P_B0) / 4.
    ExpectNear({(0.05 + 0.2 + 0.25) / 4, (0.15 + 1.2 + 0.25) / 4, (0.8 + 0.6 + 0.5) / 4}, Column(cpt, 1 * 2 + 0, 3),
               1e-15);

    // Single cause: the active parent's row, the leak with none or two active.
    ASSERT_EQ(0, f.Def().SetFunction(1));
    cpt = f.Cpt();
    ExpectNear(kTwoParentRows[0], Column(cpt, 0 * 2 + 1, 3), 0.0);
    ExpectNear(kTwoParentRows[3], Column(cpt, 2 * 2 + 0, 3), 0.0);
    ExpectNear(kTwoParentRows[5], Column(cpt, 0 * 2 + 0, 3), 0.0);
    ExpectNear(kTwoParentRows[5], Column(cpt, 2 * 2 + 1, 3), 0.0);

    // Another code: ComputeCpt reports it and the last CPT is kept.
    ASSERT_EQ(0, f.Def().SetFunction(2));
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
            ASSERT_EQ(0, f.Def().SetFunction(function));
            ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, states[round][0]));
            ASSERT_EQ(0, f.Def().SetParentDistinguishedState(1, states[round][1]));
            ASSERT_EQ(0, f.Def().SetDistinguishedState(static_cast<int>(round)));
            ASSERT_EQ(0, f.Def().Randomize(generator));
            for (int i = 0; i < 3; ++i) ASSERT_EQ(0, f.Def().SetWeight(i, weightSets[round][static_cast<size_t>(i)]));
            AdderModel model;
            model.rows = f.Params();
            model.sizes = {3, 2};
            model.distinguished = states[round];
            model.weights = weightSets[round];
            model.function = function;
            ExpectNear(ReferenceCpt(model), f.Cpt(), 1e-15);
        }
    }
}

TEST(NoisyAdder, SetterCodesAndEffects) {
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    f.Cpt();
    ASSERT_TRUE(f.Def().IsCptValid());

    // Distinguished state of the node: the current value changes nothing.
    EXPECT_EQ(0, f.Def().SetDistinguishedState(2));
    EXPECT_TRUE(f.Def().IsCptValid());
    EXPECT_EQ(-2, f.Def().SetDistinguishedState(-1));
    EXPECT_EQ(-2, f.Def().SetDistinguishedState(3));
    EXPECT_TRUE(f.Def().IsCptValid());
    EXPECT_EQ(2, f.Def().GetDistinguishedState());
    // A new one moves the 1.0 of every distinguished row.
    ASSERT_EQ(0, f.Def().SetDistinguishedState(0));
    EXPECT_FALSE(f.Def().IsCptValid());
    Rows expected = kTwoParentRows;
    expected[2] = expected[4] = {1, 0, 0};
    EXPECT_EQ(expected, f.Params());

    // Distinguished state of a parent.
    EXPECT_EQ(-2, f.Def().SetParentDistinguishedState(-1, 0));
    EXPECT_EQ(-2, f.Def().SetParentDistinguishedState(2, 0));
    EXPECT_EQ(-2, f.Def().SetParentDistinguishedState(1, 2));
    EXPECT_EQ(-2, f.Def().SetParentDistinguishedState(1, -1));
    EXPECT_EQ(-2, f.Def().GetParentDistinguishedState(2));
    f.Cpt();
    EXPECT_EQ(0, f.Def().SetParentDistinguishedState(0, 2));
    EXPECT_TRUE(f.Def().IsCptValid());
    // The new row becomes the unit row at D; the old one keeps its values and is free.
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, 1));
    EXPECT_FALSE(f.Def().IsCptValid());
    EXPECT_EQ(1, f.Def().GetParentDistinguishedState(0));
    expected[1] = {1, 0, 0};
    EXPECT_EQ(expected, f.Params());
    std::vector<int> rows;
    f.Def().GetFreeParameterRows(rows);
    EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), rows);

    // Weights: the index after the parents is the leak's; non-positive refused.
    f.Cpt();
    EXPECT_EQ(-2, f.Def().SetWeight(1, 0.0));
    EXPECT_EQ(-2, f.Def().SetWeight(0, -1.0));
    EXPECT_EQ(-2, f.Def().SetWeight(0, std::nan("")));
    EXPECT_EQ(-2, f.Def().SetWeight(3, 1.0));
    EXPECT_EQ(-2, f.Def().SetWeight(-1, 1.0));
    EXPECT_TRUE(f.Def().IsCptValid());
    EXPECT_EQ((std::vector<double>{1, 1, 1}), ToVector(f.Def().GetWeights()));
    ASSERT_EQ(0, f.Def().SetWeight(2, 4.0));
    EXPECT_FALSE(f.Def().IsCptValid());
    EXPECT_EQ((std::vector<double>{1, 1, 4}), ToVector(f.Def().GetWeights()));
    EXPECT_EQ(4.0, f.Def().GetWeight(2));
    EXPECT_TRUE(std::isnan(f.Def().GetWeight(3)));
    // A heavier leak pulls the columns with active parents towards it:
    // (4 L + P_A0 + P_B0) / 6.
    const std::vector<double> cpt = f.Cpt();
    ExpectNear({(4 * 0.05 + 0.5 + 0.25) / 6, (4 * 0.15 + 0.3 + 0.25) / 6, (4 * 0.8 + 0.2 + 0.5) / 6},
               Column(cpt, 0, 3), 1e-15);
    ExpectNear(f.Reference(), cpt, 1e-15);

    // The function is stored unchecked.
    EXPECT_EQ(0, f.Def().SetFunction(7));
    EXPECT_EQ(7, f.Def().GetFunction());

    // The temporal forms need a temporal definition, which a plain node has not.
    int function = 0;
    ZUN_doubleArray weights;
    ZUN_intArray states;
    EXPECT_EQ(-51, f.Def().GetTemporalFunction(1, function));
    EXPECT_EQ(-51, f.Def().SetTemporalFunction(1, 0));
    EXPECT_EQ(-51, f.Def().GetTemporalDistinguishedState(1));
    EXPECT_EQ(-51, f.Def().SetTemporalDistinguishedState(1, 0));
    EXPECT_EQ(-51, f.Def().GetTemporalWeights(1, weights, states));
    EXPECT_EQ(-51, f.Def().SetTemporalWeights(1, weights, states));
}

TEST(NoisyAdder, FieldsFollowParentEdits) {
    TwoParents f;
    const double third = 1.0 / 3;
    // New blocks: uniform rows and a last row (0, 0, 1), before the leak.
    ExpectRowsNear({{third, third, third}, {third, third, third}, {0, 0, 1}, {third, third, third}, {0, 0, 1},
                    {third, third, third}},
                   f.Params());
    EXPECT_EQ((std::vector<double>{1, 1, 1}), ToVector(f.Def().GetWeights()));

    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetWeight(0, 2.0));
    ASSERT_EQ(0, f.Def().SetWeight(1, 0.5));
    ASSERT_EQ(0, f.Def().SetWeight(2, 3.0));
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(1, 0));
    Rows expected = kTwoParentRows;
    expected[3] = {0, 0, 1};
    ASSERT_EQ(expected, f.Params());

    // A third parent: its weight goes in before the leak's, d at its last outcome.
    const int c = defs_test::AddCpt(f.net, "C", 2);
    ASSERT_EQ(0, f.net.AddArc(c, f.y));
    expected.insert(expected.end() - 1, {{third, third, third}, {0, 0, 1}});
    ExpectRowsNear(expected, f.Params());
    EXPECT_EQ((std::vector<double>{2, 0.5, 1, 3}), ToVector(f.Def().GetWeights()));
    EXPECT_EQ((std::vector<int>{2, 0, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    std::vector<int> rows;
    f.Def().GetFreeParameterRows(rows);
    EXPECT_EQ((std::vector<int>{0, 1, 4, 5, 7}), rows);
    ASSERT_EQ(0, f.Def().SetWeight(2, 1.5));
    EXPECT_EQ((std::vector<int>{3, 2, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);
    const std::vector<double> before = f.Cpt();

    // Parents reordered (C, A, B): blocks, d entries and weights follow their
    // parents; the leak row and weight stay last. The CPT is the old one with
    // its dimensions permuted.
    ASSERT_EQ(0, f.net.ChangeOrderOfParents(f.y, ToIntArray({c, f.a, f.b})));
    ExpectRowsNear({expected[5], expected[6], expected[0], expected[1], expected[2], expected[3], expected[4],
                    expected[7]},
                   f.Params());
    EXPECT_EQ((std::vector<double>{1.5, 2, 0.5, 3}), ToVector(f.Def().GetWeights()));
    EXPECT_EQ((std::vector<int>{1, 2, 0}), ToVector(f.Def().GetParentDistinguishedStates()));
    const std::vector<double> reordered = f.Cpt();
    for (int xa = 0; xa < 3; ++xa)
        for (int xb = 0; xb < 2; ++xb)
            for (int xc = 0; xc < 2; ++xc)
                ExpectNear(Column(before, (xa * 2 + xb) * 2 + xc, 3), Column(reordered, (xc * 3 + xa) * 2 + xb, 3),
                           1e-15);
    ASSERT_EQ(0, f.net.ChangeOrderOfParents(f.y, ToIntArray({f.a, f.b, c})));
    ExpectRowsNear(expected, f.Params());
    EXPECT_EQ((std::vector<double>{2, 0.5, 1.5, 3}), ToVector(f.Def().GetWeights()));

    // Removing A drops its block, its d entry and its weight.
    ASSERT_EQ(0, f.net.RemoveArc(f.a, f.y));
    ExpectRowsNear(Rows(expected.begin() + 3, expected.end()), f.Params());
    EXPECT_EQ((std::vector<double>{0.5, 1.5, 3}), ToVector(f.Def().GetWeights()));
    EXPECT_EQ((std::vector<int>{0, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    EXPECT_EQ((std::vector<int>{2, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);

    // Removing the others leaves the leak and its weight.
    ASSERT_EQ(0, f.net.RemoveArc(f.b, f.y));
    ASSERT_EQ(0, f.net.RemoveArc(c, f.y));
    ExpectRowsNear({expected[7]}, f.Params());
    EXPECT_EQ(std::vector<double>{3}, ToVector(f.Def().GetWeights()));
    ExpectNear(expected[7], f.Cpt(), 1e-15);
}

TEST(NoisyAdder, FieldsFollowParentOutcomeEdits) {
    TwoParents f;
    Rows rows = kTwoParentRows;
    rows[0] = {0, 0, 1};
    rows[2] = {0.2, 0.2, 0.6};
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(rows)));
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, 0));
    ASSERT_EQ(0, f.Def().SetDistinguishedState(1));  // distinguished rows become (0, 1, 0)
    Rows expected = rows;
    expected[0] = expected[4] = {0, 1, 0};
    ASSERT_EQ(expected, f.Params());

    // A gains outcome 0: a unit row at D goes in at block row 0, d moves up.
    ASSERT_EQ(0, f.net.GetNode(f.a)->GetDefinition()->InsertOutcome(0, "New"));
    expected.insert(expected.begin(), {0, 1, 0});
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ((std::vector<int>{1, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    // An outcome after d leaves d alone.
    ASSERT_EQ(0, f.net.GetNode(f.a)->GetDefinition()->InsertOutcome(3, "Later"));
    expected.insert(expected.begin() + 3, {0, 1, 0});
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ((std::vector<int>{1, 1}), ToVector(f.Def().GetParentDistinguishedStates()));
    EXPECT_EQ((std::vector<int>{5, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);

    // A loses outcome 0 (before d): d moves down.
    ASSERT_EQ(0, f.net.GetNode(f.a)->GetDefinition()->RemoveOutcome(0));
    expected.erase(expected.begin());
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ(0, f.Def().GetParentDistinguishedState(0));
    // A loses its distinguished outcome: outcome 0 is the new one and its row
    // becomes the unit row at D.
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, 1));  // row 1 (0.1, 0.6, 0.3) -> (0, 1, 0)
    expected[1] = {0, 1, 0};
    EXPECT_EQ(expected, f.Params());
    f.Def().GetTable()->GetItems()[0] = 0.3;                    // row 0 -> (0.3, 0.4, 0.3)
    f.Def().GetTable()->GetItems()[1] = 0.4;
    f.Def().GetTable()->GetItems()[2] = 0.3;
    expected[0] = {0.3, 0.4, 0.3};
    ASSERT_EQ(0, f.net.GetNode(f.a)->GetDefinition()->RemoveOutcome(1));
    expected.erase(expected.begin() + 1);
    expected[0] = {0, 1, 0};
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ(0, f.Def().GetParentDistinguishedState(0));
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);

    // B's outcomes swapped: its rows swap and d follows its outcome.
    const std::vector<double> before = f.Cpt();
    ASSERT_EQ(0, f.net.GetNode(f.b)->GetDefinition()->ChangeOrderOfOutcomes(ToIntArray({1, 0})));
    std::swap(expected[3], expected[4]);
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ((std::vector<int>{0, 0}), ToVector(f.Def().GetParentDistinguishedStates()));
    const std::vector<double> after = f.Cpt();
    for (int xa = 0; xa < 3; ++xa)
        for (int xb = 0; xb < 2; ++xb)
            ExpectNear(Column(before, xa * 2 + xb, 3), Column(after, xa * 2 + (1 - xb), 3), 1e-15);
    EXPECT_EQ(-2, f.Def().OnParentOutcomesReordered(f.b, ToIntArray({0, 0})));
    EXPECT_EQ(-2, f.Def().OnParentOutcomesReordered(f.b, ToIntArray({0, 1, 2})));
}

TEST(NoisyAdder, FieldsFollowOwnOutcomeEdits) {
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetDistinguishedState(1));
    // An outcome inserted before D: D moves, every row gets a 0.0 there, the
    // distinguished rows are rewritten at the new D.
    ASSERT_EQ(0, f.Def().InsertOutcome(0, "First"));
    EXPECT_EQ(2, f.Def().GetDistinguishedState());
    Rows expected;
    for (const auto& row : kTwoParentRows) expected.push_back({0.0, row[0], row[1], row[2]});
    expected[2] = expected[4] = {0, 0, 1, 0};
    EXPECT_EQ(expected, f.Params());
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);
    // Inserted after D: D stays.
    ASSERT_EQ(0, f.Def().InsertOutcome(4, "Last"));
    EXPECT_EQ(2, f.Def().GetDistinguishedState());
    for (auto& row : expected) row.push_back(0.0);
    EXPECT_EQ(expected, f.Params());

    // Removing D: the last remaining outcome becomes D; no renormalisation.
    ASSERT_EQ(0, f.Def().RemoveOutcome(2));
    EXPECT_EQ(3, f.Def().GetDistinguishedState());
    for (auto& row : expected) row.erase(row.begin() + 2);
    expected[2] = expected[4] = {0, 0, 0, 1};
    EXPECT_EQ(expected, f.Params());
    // Removing an outcome before D moves D down.
    ASSERT_EQ(0, f.Def().RemoveOutcome(0));
    EXPECT_EQ(2, f.Def().GetDistinguishedState());
    for (auto& row : expected) row.erase(row.begin());
    EXPECT_EQ(expected, f.Params());
    EXPECT_EQ((std::vector<int>{3, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));

    // Reordering: D follows its outcome; free rows are permuted while the
    // distinguished rows keep their entries where they are.
    ASSERT_EQ(0, f.Def().ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
    EXPECT_EQ(0, f.Def().GetDistinguishedState());
    for (int r : {0, 1, 3, 5}) {
        auto& row = expected[static_cast<size_t>(r)];
        row = {row[2], row[0], row[1]};
    }
    EXPECT_EQ(expected, f.Params());
    ExpectNear(f.Reference(), f.Cpt(), 1e-15);

    // A new outcome count resets the parameters with D the last outcome.
    ASSERT_EQ(0, f.Def().SetNumberOfOutcomes(2));
    EXPECT_EQ(1, f.Def().GetDistinguishedState());
    EXPECT_EQ((Rows{{0.5, 0.5}, {0.5, 0.5}, {0, 1}, {0.5, 0.5}, {0, 1}, {0.5, 0.5}}), f.Params());
}

TEST(NoisyAdder, MakeUniformAndRandomizeLeaveDistinguishedRows) {
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, 1));  // row 1 fixed, row 2 free
    ASSERT_EQ(0, f.Def().MakeUniform());
    const double third = 1.0 / 3;
    EXPECT_EQ((Rows{{third, third, third}, {0, 0, 1}, {third, third, third}, {third, third, third}, {0, 0, 1},
                    {third, third, third}}),
              f.Params());
    ZUN_random generator(5);
    ASSERT_EQ(0, f.Def().Randomize(generator));
    const Rows random = f.Params();
    EXPECT_EQ((std::vector<double>{0, 0, 1}), random[1]);
    EXPECT_EQ((std::vector<double>{0, 0, 1}), random[4]);
    for (int r : {0, 2, 3, 5}) {
        const auto& row = random[static_cast<size_t>(r)];
        EXPECT_NEAR(1.0, row[0] + row[1] + row[2], 1e-12);
        EXPECT_NE(third, row[0]);
    }
}

TEST(NoisyAdder, TypeChangesToAndFromCpt) {
    canonical_test::CptFamily family;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "A, B and Y not built";
    ZUN_network& net = family.net;
    const int y = family.y;
    ASSERT_EQ(0, net.GetNode(y)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"Lo", "Mid", "Hi"}));
    ZUN_random generator(2);
    ASSERT_EQ(0, net.GetNode(y)->GetDefinition()->Randomize(generator));

    // CPT -> noisy-adder: ids and arcs kept, the model at its defaults.
    ASSERT_EQ(0, net.GetNode(y)->ChangeType(ZUN_NOISY_ADDER));
    auto& adder = dynamic_cast<ZUN_noisyAdder&>(*net.GetNode(y)->GetDefinition());
    EXPECT_EQ((std::vector<std::string>{"Lo", "Mid", "Hi"}), defs_test::Ids(adder));
    EXPECT_EQ(2, net.GetNode(y)->GetParents().GetSize());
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

    // Noisy-adder -> CPT: the computed probabilities are kept.
    ASSERT_EQ(0, adder.SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, adder.SetWeight(1, 3.0));
    ASSERT_EQ(0, adder.SetFunction(0));
    AdderModel model{kTwoParentRows, {3, 2}, {2, 1}, {1, 3, 1}, 0};
    const std::vector<double> expected = ReferenceCpt(model);
    ASSERT_EQ(0, net.GetNode(y)->ChangeType(ZUN_CPT));
    EXPECT_EQ(ZUN_CPT, net.GetNode(y)->GetDefinition()->GetType());
    EXPECT_EQ((std::vector<std::string>{"Lo", "Mid", "Hi"}), defs_test::Ids(*net.GetNode(y)->GetDefinition()));
    ExpectNear(expected, defs_test::Table(net, y), 1e-15);
    EXPECT_EQ((std::vector<int>{3, 2, 3}), defs_test::Sizes(net, y));
}

TEST(NoisyAdder, CopiesKeepEveryField) {
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetDistinguishedState(1));
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(0, 0));
    ASSERT_EQ(0, f.Def().SetWeight(1, 2.5));
    ASSERT_EQ(0, f.Def().SetFunction(1));
    const Rows params = f.Params();
    const std::vector<double> cpt = f.Cpt();

    auto same = [&](ZUN_noisyAdder& other) {
        EXPECT_EQ(params, RowsOf(*static_cast<const ZUN_noisyAdder&>(other).GetTable()));
        EXPECT_EQ(1, other.GetDistinguishedState());
        EXPECT_EQ((std::vector<int>{0, 1}), ToVector(other.GetParentDistinguishedStates()));
        EXPECT_EQ((std::vector<double>{1, 2.5, 1}), ToVector(other.GetWeights()));
        EXPECT_EQ(1, other.GetFunction());
        EXPECT_EQ(cpt, ValuesOf(*other.GetDefinition()));
    };
    ZUN_network copy(f.net);
    same(dynamic_cast<ZUN_noisyAdder&>(*copy.GetNode(f.y)->GetDefinition()));

    TwoParents other;
    ASSERT_EQ(0, f.Def().CopyParametersTo(other.Def()));
    same(other.Def());
}

TEST(NoisyAdder, BeliefUpdatingMatchesTheOracle) {
    // A, B -> Y (noisy-adder) -> C.
    TwoParents f;
    ASSERT_EQ(0, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(0, f.Def().SetWeight(0, 2.0));
    ASSERT_EQ(0, f.Def().SetWeight(2, 0.5));
    ASSERT_EQ(0, f.Def().SetParentDistinguishedState(1, 0));
    const std::vector<double> tableA = {0.2, 0.3, 0.5};
    const std::vector<double> tableB = {0.6, 0.4};
    const std::vector<double> tableC = {0.9, 0.1, 0.5, 0.5, 0.2, 0.8};
    defs_test::SetTable(f.net, f.a, tableA);
    defs_test::SetTable(f.net, f.b, tableB);
    const int c = defs_test::AddCpt(f.net, "C", 2);
    ASSERT_EQ(0, f.net.AddArc(f.y, c));
    defs_test::SetTable(f.net, c, tableC);

    // Both functions give the CPT of the model (checked above); the solvers
    // read it like any other table, so one function is enough here.
    // The oracle holds Y's table from the model, not from the engine.
    // B's distinguished row 3 is the unit row at D (0, 0, 1).
    Rows rows = kTwoParentRows;
    rows[3] = {0, 0, 1};
    const AdderModel model{rows, {3, 2}, {2, 0}, {2, 1, 0.5}, 0};
    velom_test::JointOracle oracle;
    oracle.AddNode(f.a, 3, {}, tableA);
    oracle.AddNode(f.b, 2, {}, tableB);
    oracle.AddNode(f.y, 3, {f.a, f.b}, ReferenceCpt(model));
    oracle.AddNode(c, 2, {f.y}, tableC);
    oracle.Check();

    const std::vector<std::map<int, int>> observations = {{}, {{c, 0}}, {{c, 1}, {f.b, 1}}, {{f.y, 0}}};
    canonical_test::ExpectPosteriorsMatchOracle(f.net, oracle, observations, {f.a, f.b, f.y, c});
}
