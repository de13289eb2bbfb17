// The noisy-MAX definition: its CPT against an enumeration of the latent
// per-parent effects, strength orders across edits, Henrion's form, the
// parameter checks, the fit made by a type change, and belief updating through
// the computed CPT. Table moves under edits are in the definition-kinds suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "canonical_test_util.h"
#include "core/status.h"
#include "defs/noisyMax.h"

using namespace canonical_test;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

// The noisy-MAX model written from its meaning: every parent i in outcome x
// independently produces an effect z_i drawn from the row standing for x (the
// row k with strengths[i][k] = x), the leak produces one more, and the node
// takes the most severe effect, i.e. the smallest outcome index. All effect
// combinations are enumerated; no cumulative products are used.
std::vector<double> ReferenceCpt(const Rows& rows, const std::vector<std::vector<int>>& strengths, int n) {
    const size_t parents = strengths.size();
    std::vector<int> offsets;
    int offset = 0;
    for (const auto& order : strengths) {
        offsets.push_back(offset);
        offset += static_cast<int>(order.size());
    }
    const std::vector<double>& leak = rows.back();
    std::vector<double> cpt;
    std::vector<int> x(parents, 0);
    while (true) {
        std::vector<const std::vector<double>*> active;
        for (size_t i = 0; i < parents; ++i) {
            const auto& order = strengths[i];
            const int k = static_cast<int>(std::find(order.begin(), order.end(), x[i]) - order.begin());
            active.push_back(&rows[static_cast<size_t>(offsets[i] + k)]);
        }
        active.push_back(&leak);
        std::vector<double> column(static_cast<size_t>(n), 0.0);
        std::vector<int> z(active.size(), 0);
        while (true) {
            double p = 1.0;
            int y = n - 1;
            for (size_t a = 0; a < active.size(); ++a) {
                p *= (*active[a])[static_cast<size_t>(z[a])];
                y = std::min(y, z[a]);
            }
            column[static_cast<size_t>(y)] += p;
            size_t a = active.size();
            while (a > 0 && ++z[a - 1] == n) z[--a] = 0;
            if (a == 0) break;
        }
        cpt.insert(cpt.end(), column.begin(), column.end());
        size_t i = parents;
        while (i > 0 && ++x[i - 1] == static_cast<int>(strengths[i - 1].size())) x[--i] = 0;
        if (i == 0) break;
    }
    return cpt;
}

std::vector<std::vector<int>> StrengthsOf(const ZUN_noisyMAX& definition, int parents) {
    std::vector<std::vector<int>> strengths;
    for (int i = 0; i < parents; ++i) strengths.push_back(ToVector(definition.GetParentOutcomeStrengths(i)));
    return strengths;
}

// A (3 outcomes) and B (2 outcomes) feed the noisy-MAX node Y (3 outcomes).
// Parameter rows: A's block 0..2 (row 2 fixed), B's block 3..4 (row 4 fixed), leak 5.
struct TwoParents : canonical_test::NoisyTwoParents<ZUN_noisyMAX> {
    TwoParents() : NoisyTwoParents(ZUN_NOISY_MAX) {}
    std::vector<double> Reference() { return ReferenceCpt(Params(), StrengthsOf(Def(), 2), 3); }
};

const Rows kTwoParentRows = {
    {0.5, 0.3, 0.2}, {0.1, 0.6, 0.3}, {0, 0, 1},  // A
    {0.25, 0.25, 0.5}, {0, 0, 1},                  // B
    {0.05, 0.15, 0.8},                             // leak
};

// Counts the computations of the CPT.
class CountingNoisyMax : public ZUN_noisyMAX {
public:
    using ZUN_noisyMAX::ZUN_noisyMAX;
    int ComputeCpt() override {
        ++computations;
        return ZUN_noisyMAX::ComputeCpt();
    }
    int computations = 0;
};

}  // namespace

TEST(NoisyMax, NewNodeAndHandWorkedOneParentCpt) {
    ZUN_network net;
    const int y = AddNodeOf(net, ZUN_NOISY_MAX, "Y");
    auto& def = DefinitionOf<ZUN_noisyMAX>(net, y);
    // No parents: the parameters are the leak row, and the CPT is that row.
    std::vector<int> rows;
    def.GetFreeParameterRows(rows);
    EXPECT_EQ(std::vector<int>{0}, rows);
    ASSERT_EQ(ZUN_OK, def.SetDefinition(std::vector<double>{0.3, 0.7}));
    ExpectNear({0.3, 0.7}, ValuesOf(*def.GetDefinition()), 1e-15);

    // One parent, rows (a, 1-a) and (0, 1), leak (l, 1-l):
    // parent outcome 0 -> (1 - (1-a)(1-l), (1-a)(1-l)); outcome 1 -> (l, 1-l).
    ASSERT_EQ(ZUN_OK, net.AddArc(defs_test::AddCpt(net, "X"), y));
    const double a = 0.6, l = 0.3;
    ASSERT_EQ(ZUN_OK, def.SetDefinition(std::vector<double>{a, 1 - a, 0, 1, l, 1 - l}));
    ExpectNear({1 - (1 - a) * (1 - l), (1 - a) * (1 - l), l, 1 - l}, ValuesOf(*def.GetDefinition()), 1e-15);
}

TEST(NoisyMax, CptMatchesEnumerationOfEffectsAndLeak) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    EXPECT_EQ((std::vector<int>{3, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    ExpectNear(ReferenceCpt(kTwoParentRows, {{0, 1, 2}, {0, 1}}, 3), f.Cpt(), 1e-14);
    // Both parents at their distinguished outcome: the leak alone.
    const std::vector<double> cpt = f.Cpt();
    ExpectNear(kTwoParentRows.back(), std::vector<double>(cpt.end() - 3, cpt.end()), 1e-15);

    // Random parameters and strength orders, against the enumeration.
    ZUN_random generator(7);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ZUN_OK, f.Def().Randomize(generator));
        ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, ToIntArray(round % 2 ? std::vector<int>{2, 0, 1}
                                                                                 : std::vector<int>{1, 2, 0})));
        ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(1, ToIntArray({1 - round % 2, round % 2})));
        ExpectNear(f.Reference(), f.Cpt(), 1e-14);
        for (int row : {2, 4}) EXPECT_EQ((std::vector<double>{0, 0, 1}), f.Params()[static_cast<size_t>(row)]);
    }
}

TEST(NoisyMax, DependsOnParentLooksAtTheLastEntries) {
    TwoParents f;
    bool depends = true;
    Rows rows = kTwoParentRows;
    rows[0] = rows[1] = {0, 0, 1};  // A never acts
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(rows)));
    EXPECT_EQ(ZUN_OK, f.Def().DependsOnParent(0, depends, 0.0));
    EXPECT_FALSE(depends);
    EXPECT_EQ(ZUN_OK, f.Def().DependsOnParent(1, depends, 0.0));
    EXPECT_TRUE(depends);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().DependsOnParent(2, depends, 0.0));
    // The CPT then does not vary with A.
    const std::vector<double> cpt = f.Cpt();
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(cpt[static_cast<size_t>(i)], cpt[static_cast<size_t>(i + 6)]);
}

TEST(NoisyMax, LazyCptIsComputedOnceAndAfterEveryChange) {
    ZUN_network net;
    CountingNoisyMax def(&net, 0);  // handle 0 is not a node: no parents
    const ZUN_doubleMatrix* first = def.GetDefinition();
    def.GetDefinition();
    EXPECT_EQ(1, def.computations);
    EXPECT_EQ(first, def.GetDefinition());
    EXPECT_EQ(ZUN_OK, def.SetParameters(velom_test::ToDoubleArray({0.2, 0.8})));
    EXPECT_FALSE(def.IsCptValid());
    ExpectNear({0.2, 0.8}, ValuesOf(*def.GetDefinition()), 1e-15);
    EXPECT_EQ(2, def.computations);
    def.GetTable()->GetItems()[0] = 0.4;  // the writable table marks the CPT stale
    def.GetTable()->GetItems()[1] = 0.6;
    ExpectNear({0.4, 0.6}, ValuesOf(*def.GetDefinition()), 1e-15);
    EXPECT_EQ(3, def.computations);
    // A refused copy leaves the parameters but marks the CPT stale.
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetParameters(velom_test::ToDoubleArray({1.0})));
    EXPECT_FALSE(def.IsCptValid());
    EXPECT_EQ((std::vector<double>{0.4, 0.6}), ValuesOf(*static_cast<const CountingNoisyMax&>(def).GetTable()));
    EXPECT_EQ(ZUN_INVALID_VALUE, def.SetParameters(ZUN_doubleMatrix(ToIntArray({2, 2}))));
}

TEST(NoisyMax, StrengthOrdersFollowParentAndOutcomeEdits) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, ToIntArray({2, 0, 1})));
    // Reordered parents take their strength orders along.
    ASSERT_EQ(ZUN_OK, f.net.ChangeOrderOfParents(f.y, ToIntArray({f.b, f.a})));
    EXPECT_EQ((std::vector<int>{0, 1}), ToVector(f.Def().GetParentOutcomeStrengths(0)));
    EXPECT_EQ((std::vector<int>{2, 0, 1}), ToVector(f.Def().GetParentOutcomeStrengths(1)));
    ExpectNear(f.Reference(), f.Cpt(), 1e-14);
    ASSERT_EQ(ZUN_OK, f.net.ChangeOrderOfParents(f.y, ToIntArray({f.a, f.b})));

    // A gains outcome 1: it sits in the strength order where 1 was (position 2),
    // so a uniform row goes in at block row 2; outcomes from 1 up move by one.
    ASSERT_EQ(ZUN_OK, f.net.GetNode(f.a)->GetDefinition()->InsertOutcome(1, "New"));
    EXPECT_EQ((std::vector<int>{3, 0, 1, 2}), ToVector(f.Def().GetParentOutcomeStrengths(0)));
    Rows expected = kTwoParentRows;
    expected.insert(expected.begin() + 2, std::vector<double>(3, 1.0 / 3));
    EXPECT_EQ(expected, f.Params());
    ExpectNear(f.Reference(), f.Cpt(), 1e-14);
    // A loses outcome 0 (block row 1): the block's last row is set to the unit row.
    ASSERT_EQ(ZUN_OK, f.net.GetNode(f.a)->GetDefinition()->RemoveOutcome(0));
    EXPECT_EQ((std::vector<int>{2, 0, 1}), ToVector(f.Def().GetParentOutcomeStrengths(0)));
    expected.erase(expected.begin() + 1);
    expected[2] = {0, 0, 1};
    EXPECT_EQ(expected, f.Params());
    ExpectNear(f.Reference(), f.Cpt(), 1e-14);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().OnParentOutcomesReordered(f.b, ToIntArray({0, 1, 2})));
    // A new outcome count resets the parameters.
    ASSERT_EQ(ZUN_OK, f.Def().SetNumberOfOutcomes(2));
    EXPECT_EQ((Rows{{0.5, 0.5}, {0.5, 0.5}, {0, 1}, {0.5, 0.5}, {0, 1}, {0.5, 0.5}}), f.Params());
}

TEST(NoisyMax, MakeUniformAndRandomizeTouchOnlyFreeRows) {
    TwoParents f;
    Rows rows = kTwoParentRows;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(rows)));
    // Fixed rows are out of reach of both operations even when they were
    // written with something else.
    f.Def().GetTable()->GetItems()[2 * 3] = 0.5;
    f.Def().GetTable()->GetItems()[2 * 3 + 2] = 0.5;
    ASSERT_EQ(ZUN_OK, f.Def().MakeUniform());
    const double third = 1.0 / 3;
    EXPECT_EQ((Rows{{third, third, third}, {third, third, third}, {0.5, 0, 0.5}, {third, third, third}, {0, 0, 1},
                    {third, third, third}}),
              f.Params());
    ZUN_random generator(3);
    ASSERT_EQ(ZUN_OK, f.Def().Randomize(generator));
    const Rows random = f.Params();
    EXPECT_EQ((std::vector<double>{0.5, 0, 0.5}), random[2]);
    for (int r : {0, 1, 3, 5}) {
        double sum = 0;
        for (double v : random[static_cast<size_t>(r)]) sum += v;
        EXPECT_NEAR(1.0, sum, 1e-12);
        EXPECT_NE(random[static_cast<size_t>(r)][0], third);
    }
}

TEST(NoisyMax, StrengthOrderSetters) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetParentOutcomeStrengths(0, ToIntArray({0, 1})));
    EXPECT_EQ(ZUN_INVALID_VALUE, f.Def().SetParentOutcomeStrengths(0, ToIntArray({0, 0, 2})));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetParentOutcomeStrengths(2, ToIntArray({0, 1})));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ToVector(f.Def().GetParentOutcomeStrengths(0)));

    // B with order (1, 0): row 0 of its block stands for outcome 1, so B's
    // outcome 0 is now the distinguished one.
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(1, ToIntArray({1, 0})));
    EXPECT_EQ(kTwoParentRows, f.Params());
    const std::vector<double> cpt = f.Cpt();
    const std::vector<double> identity = ReferenceCpt(kTwoParentRows, {{0, 1, 2}, {0, 1}}, 3);
    for (int xa = 0; xa < 3; ++xa)
        for (int xb = 0; xb < 2; ++xb)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(identity[static_cast<size_t>(xa * 6 + (1 - xb) * 3 + j)],
                            cpt[static_cast<size_t>(xa * 6 + xb * 3 + j)], 1e-14);

    // The reader's form: rows arrive in the parent's own order and are moved
    // so that new row k is old row S[k]; the block's last row becomes the unit row.
    TwoParents g;
    Rows ownOrder = kTwoParentRows;
    ownOrder[0] = {0, 0, 1};  // outcome 0 distinguished
    ownOrder[2] = {0.2, 0.2, 0.6};
    ASSERT_EQ(ZUN_OK, g.Def().SetParameters(MatrixOf(ownOrder)));
    ASSERT_EQ(ZUN_OUT_OF_RANGE, g.Def().SetParentOutcomeStrengths(0, std::vector<int>{2, 1}));
    ASSERT_EQ(ZUN_OK, g.Def().SetParentOutcomeStrengths(0, std::vector<int>{2, 1, 0}));
    EXPECT_EQ((std::vector<int>{2, 1, 0}), ToVector(g.Def().GetParentOutcomeStrengths(0)));
    Rows moved = ownOrder;
    moved[0] = ownOrder[2];
    moved[2] = {0, 0, 1};
    EXPECT_EQ(moved, g.Params());
    ExpectNear(g.Reference(), g.Cpt(), 1e-14);

    // The raw form checks only that the order is a permutation of the right length.
    EXPECT_EQ(ZUN_INVALID_VALUE, g.Def().StoreParentOutcomeStrengths(1, ToIntArray({1, 1})));
    EXPECT_EQ(ZUN_INVALID_VALUE, g.Def().StoreParentOutcomeStrengths(2, ToIntArray({1, 0})));
    EXPECT_EQ(ZUN_INVALID_VALUE, g.Def().StoreParentOutcomeStrengths(-1, ToIntArray({1, 0})));
    EXPECT_EQ(ZUN_OK, g.Def().StoreParentOutcomeStrengths(0, ToIntArray({0, 1, 2})));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ToVector(g.Def().GetParentOutcomeStrengths(0)));
    EXPECT_EQ(ZUN_OK, g.Def().StoreParentOutcomeStrengths(1, ToIntArray({1, 0})));
    EXPECT_EQ((std::vector<int>{1, 0}), ToVector(g.Def().GetParentOutcomeStrengths(1)));
}

TEST(NoisyMax, HenrionFormRoundTripAndMeaning) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ZUN_doubleMatrix henrion;
    f.Def().GetHenrionProbabilities(henrion);
    // A Henrion row is the CPT column in which that parent alone is active
    // (every other parent at its distinguished outcome), leak included; the
    // columns come from the enumeration of the model, not from the engine.
    const Rows h = RowsOf(henrion);
    auto column = [&](int xa, int xb) {
        const std::vector<double> cpt = f.Reference();
        return std::vector<double>(cpt.begin() + xa * 6 + xb * 3, cpt.begin() + xa * 6 + xb * 3 + 3);
    };
    ExpectNear(column(0, 1), h[0], 1e-15);
    ExpectNear(column(1, 1), h[1], 1e-15);
    ExpectNear(column(2, 0), h[3], 1e-15);
    for (size_t fixedOrLeak : {2, 4, 5}) EXPECT_EQ(kTwoParentRows[fixedOrLeak], h[fixedOrLeak]);

    // Setting a Henrion form and reading it back gives it again.
    const Rows given = {{0.2, 0.2, 0.6}, {0.05, 0.25, 0.7}, {0, 0, 1}, {0.1, 0.1, 0.8}, {0, 0, 1}, {0.05, 0.1, 0.85}};
    ASSERT_EQ(ZUN_OK, f.Def().SetHenrionProbabilities(MatrixOf(given)));
    EXPECT_EQ(given[5], f.Params()[5]);
    f.Def().GetHenrionProbabilities(henrion);
    ExpectNear(Flatten(given), ValuesOf(henrion), 1e-14);
    ExpectNear(given[1], column(1, 1), 1e-14);
    ExpectNear(given[3], column(2, 0), 1e-14);

    // Wrong shape or a fixed row that is not the unit row: -2, parameters unchanged.
    const Rows kept = f.Params();
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetHenrionProbabilities(ZUN_doubleMatrix(ToIntArray({5, 3}))));
    Rows badFixed = given;
    badFixed[4] = {0, 1e-9, 1 - 1e-9};
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetHenrionProbabilities(MatrixOf(badFixed)));
    EXPECT_EQ(kept, f.Params());

    // The compact form leaves the fixed rows out and reads back in.
    ZUN_doubleArray compact;
    f.Def().GetCompactParameters(compact);
    std::vector<double> expectedCompact;
    for (int r : {0, 1, 3, 5}) expectedCompact.insert(expectedCompact.end(), given[r].begin(), given[r].end());
    ExpectNear(expectedCompact, ToVector(compact), 1e-14);
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetCompactParameters(ToVector(compact)));
    f.Def().GetHenrionProbabilities(henrion);
    ExpectNear(Flatten(given), ValuesOf(henrion), 1e-14);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetCompactParameters(std::vector<double>(15, 0.2)));

    // A lone leak row of four outcomes fills the matrix's inline storage
    // exactly, so a row loop running past the last row would overwrite the
    // storage itself.
    ZUN_network net;
    auto& lone = DefinitionOf<ZUN_noisyMAX>(net, AddNodeOf(net, ZUN_NOISY_MAX, "L"));
    ASSERT_EQ(ZUN_OK, lone.SetNumberOfOutcomes(4));
    const std::vector<double> leak = {0.1, 0.2, 0.3, 0.4};
    ASSERT_EQ(ZUN_OK, lone.SetCompactParameters(leak));
    EXPECT_EQ(leak, ValuesOf(*static_cast<const ZUN_noisyMAX&>(lone).GetTable()));
    ExpectNear(leak, ValuesOf(*lone.GetDefinition()), 1e-15);
}

TEST(NoisyMax, ParameterChecksReportCodeMessageAndPlace) {
    TwoParents f;
    struct Check {
        const char* name;
        size_t row;
        std::vector<double> values;
        int code;
        const char* message;
        int column, badRow;
    };
    const Check checks[] = {
        {"valid", 0, kTwoParentRows[0], ZUN_OK, "OK", -1, -1},
        {"negative entry", 3, {0.5, -0.1, 0.6}, ZUN_INVALID_VALUE, "Negative probabilitys", 1, 3},
        {"fixed row not the unit row", 4, {0, 0.5, 0.5}, ZUN_INVALID_VALUE, "Constraints violated", 1, 4},
        {"row not summing to 1", 1, {0.1, 0.6, 0.31}, ZUN_INVALID_VALUE, "Probabilities don't sum up to 1", 0, 1},
        {"within the tolerance", 1, {0.1, 0.6, 0.300004}, ZUN_OK, "OK", -1, -1},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        Rows rows = kTwoParentRows;
        rows[check.row] = check.values;
        std::string message;
        int column = -1, row = -1;
        EXPECT_EQ(check.code, f.Def().CheckParameters(MatrixOf(rows), message, column, row));
        EXPECT_EQ(check.message, message);
        if (check.code != ZUN_OK) {
            EXPECT_EQ(check.column, column);
            EXPECT_EQ(check.badRow, row);
        }
    }
    std::string message;
    int column = 7, row = 7;
    bool leak = true;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().CheckParameters(ZUN_doubleMatrix(ToIntArray({6, 2})), message, column, row));
    EXPECT_EQ("Invalid dimensions", message);
    EXPECT_EQ(-1, column);
    EXPECT_EQ(-1, row);

    // Henrion's form: no free row may exceed the leak in cumulative form.
    const Rows henrion = {{0.2, 0.2, 0.6}, {0.05, 0.25, 0.7}, {0, 0, 1}, {0.1, 0.1, 0.8}, {0, 0, 1}, {0.05, 0.1, 0.85}};
    ZUN_doubleMatrix candidate = MatrixOf(henrion);
    EXPECT_EQ(ZUN_OK, f.Def().CheckHenrionParameters(candidate, message, column, row, leak));
    EXPECT_FALSE(leak);
    EXPECT_EQ("OK", message);
    ExpectNear(Flatten(henrion), ValuesOf(candidate), 1e-15);

    Rows inconsistent = henrion;
    inconsistent[1] = {0.02, 0.03, 0.95};  // cumulative (1, 0.98, 0.95), the leak's (1, 0.95, 0.85)
    candidate = MatrixOf(inconsistent);
    EXPECT_EQ(ZUN_INVALID_VALUE, f.Def().CheckHenrionParameters(candidate, message, column, row, leak));
    EXPECT_EQ("Leak inconsistent", message);
    EXPECT_TRUE(leak);
    EXPECT_EQ(1, column);
    EXPECT_EQ(1, row);
    // The candidate is left in cumulative form.
    ExpectNear({1, 0.8, 0.6}, RowsOf(candidate)[0], 1e-15);
}

TEST(NoisyMax, TypeChangeFitsTheCptAndBack) {
    // A noisy-MAX CPT over two parents, held by an ordinary CPT node.
    TwoParents source;
    ASSERT_EQ(ZUN_OK, source.Def().SetParameters(MatrixOf(kTwoParentRows)));
    const std::vector<double> target = ReferenceCpt(kTwoParentRows, {{0, 1, 2}, {0, 1}}, 3);

    canonical_test::CptFamily family;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "A, B and Y not built";
    ZUN_network& net = family.net;
    const int y = family.y;
    defs_test::SetTable(net, y, target);
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->ChangeType(ZUN_NOISY_MAX));
    auto& fitted = dynamic_cast<ZUN_noisyMAX&>(*net.GetNode(y)->GetDefinition());
    EXPECT_EQ((std::vector<std::string>{"State0", "State1", "State2"}), defs_test::Ids(fitted));
    EXPECT_EQ(2, net.GetNode(y)->GetParents().GetSize());
    ExpectNear(target, ValuesOf(*fitted.GetDefinition()), 2e-3);
    const Rows parameters = RowsOf(*static_cast<const ZUN_noisyMAX&>(fitted).GetTable());
    ExpectNear(Flatten(kTwoParentRows), Flatten(parameters), 5e-3);
    std::string message;
    int column = 0, row = 0;
    EXPECT_EQ(ZUN_OK, fitted.CheckParameters(MatrixOf(parameters), message, column, row)) << message;

    // Back to a CPT: the computed probabilities are kept.
    ASSERT_EQ(ZUN_OK, fitted.SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->ChangeType(ZUN_CPT));
    EXPECT_EQ(ZUN_CPT, net.GetNode(y)->GetDefinition()->GetType());
    ExpectNear(target, defs_test::Table(net, y), 1e-14);
}

TEST(NoisyMax, CopiesKeepParametersAndStrengths) {
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, ToIntArray({1, 2, 0})));
    const std::vector<double> cpt = f.Cpt();
    ZUN_network copy(f.net);
    TwoParents other;
    ASSERT_EQ(ZUN_OK, f.Def().CopyParametersTo(other.Def()));
    for (ZUN_noisyMAX* same : {&DefinitionOf<ZUN_noisyMAX>(copy, f.y), &other.Def()}) {
        EXPECT_EQ(kTwoParentRows, RowsOf(*static_cast<const ZUN_noisyMAX*>(same)->GetTable()));
        EXPECT_EQ((std::vector<int>{1, 2, 0}), ToVector(same->GetParentOutcomeStrengths(0)));
        EXPECT_EQ(cpt, ValuesOf(*same->GetDefinition()));
    }
}

TEST(NoisyMax, BeliefUpdatingReadsTheComputedCpt) {
    // A, B -> Y (noisy-MAX) -> C.
    TwoParents f;
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(1, ToIntArray({1, 0})));
    defs_test::SetTable(f.net, f.a, {0.2, 0.3, 0.5});
    defs_test::SetTable(f.net, f.b, {0.6, 0.4});
    const int c = defs_test::AddCpt(f.net, "C", 2);
    ASSERT_EQ(ZUN_OK, f.net.AddArc(f.y, c));
    defs_test::SetTable(f.net, c, {0.9, 0.1, 0.5, 0.5, 0.2, 0.8});

    // The oracle is built from the tables the network hands out: for Y the
    // computed CPT, not the parameter rows.
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(f.net);
    const auto& nodes = oracle.Nodes();
    const auto y = std::find_if(nodes.begin(), nodes.end(), [&](const velom_test::OracleNode& n) { return n.key == f.y; });
    ASSERT_NE(nodes.end(), y);
    ExpectNear(f.Reference(), y->table, 1e-14);

    const std::vector<std::map<int, int>> observations = {{}, {{c, 0}}, {{c, 1}, {f.b, 0}}};
    canonical_test::ExpectPosteriorsMatchOracle(f.net, oracle, observations, {f.a, f.b, f.y, c});
}
