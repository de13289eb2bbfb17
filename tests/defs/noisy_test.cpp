// The noisy-MAX and noisy-adder CPTs against models written out here from
// their meaning, and their own parameter forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs_test_util.h"

using namespace defs_test;

namespace {

const Rows kTwoParentRows = {
    {0.5, 0.3, 0.2}, {0.1, 0.6, 0.3}, {0, 0, 1},  // A
    {0.25, 0.25, 0.5}, {0, 0, 1},                  // B
    {0.05, 0.15, 0.8},                             // leak
};
const Rows kHenrionRows = {
    {0.2, 0.2, 0.6}, {0.05, 0.25, 0.7}, {0, 0, 1}, {0.1, 0.1, 0.8}, {0, 0, 1}, {0.05, 0.1, 0.85},
};
const double kThird = 1.0 / 3;

// Noisy-MAX from its meaning: every parent i in outcome x independently
// produces an effect drawn from the row standing for x (the row k with
// strengths[i][k] = x), the leak one more, and the node takes the most severe
// effect (the smallest index). All effect combinations are enumerated.
std::vector<double> MaxReference(const Rows& rows, const std::vector<std::vector<int>>& strengths, int n) {
    const size_t parents = strengths.size();
    std::vector<int> offsets;
    int offset = 0;
    for (const auto& order : strengths) {
        offsets.push_back(offset);
        offset += static_cast<int>(order.size());
    }
    std::vector<double> cpt;
    std::vector<int> x(parents, 0);
    while (true) {
        std::vector<const std::vector<double>*> active;
        for (size_t i = 0; i < parents; ++i) {
            const auto& order = strengths[i];
            const int k = static_cast<int>(std::find(order.begin(), order.end(), x[i]) - order.begin());
            active.push_back(&rows[static_cast<size_t>(offsets[i] + k)]);
        }
        active.push_back(&rows.back());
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

// The two-parent family of a noisy kind, holding these parameter rows when given.
template <class Definition, int kKind>
struct NoisyFamily : TwoParentFamily<Definition> {
    explicit NoisyFamily(const Rows& rows = {}) : TwoParentFamily<Definition>(kKind) {
        if (!rows.empty()) { EXPECT_EQ(ZUN_OK, this->Def().SetParameters(MatrixOf(rows))); }
    }
};

struct MaxFamily : NoisyFamily<ZUN_noisyMAX, ZUN_NOISY_MAX> {
    using NoisyFamily::NoisyFamily;
    std::vector<double> Reference() {
        std::vector<std::vector<int>> strengths;
        for (int i = 0; i < 2; ++i) strengths.push_back(ToVector(Def().GetParentOutcomeStrengths(i)));
        return MaxReference(Params(), strengths, 3);
    }
};

// Noisy-adder as the user describes it: per parent the outcome count, the
// distinguished outcome and the weight; rows in blocks (parent outcome k at
// block row k), the leak row and the leak weight last. The active parents are
// those away from their distinguished outcome. Function 0 averages the active
// rows and the leak by weight; function 1 takes the row of the single active
// parent, or the leak when there are none or several.
struct AdderModel {
    Rows rows;
    std::vector<int> sizes;
    std::vector<int> distinguished;
    std::vector<double> weights;
    int function = 0;
};

std::vector<double> AdderReference(const AdderModel& model) {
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

using AdderFamily = NoisyFamily<ZUN_noisyAdder, ZUN_NOISY_ADDER>;

}  // namespace

TEST(NoisyMax, CptsParameterFormsFreeRowsStrengthOrdersAndEnumeration) {
    MaxFamily f(kTwoParentRows);
    EXPECT_EQ((std::vector<int>{3, 2, 3}), ToVector(f.Def().GetDefinition()->GetSizes()));
    ExpectNear(MaxReference(kTwoParentRows, {{0, 1, 2}, {0, 1}}, 3), f.Cpt(), 1e-14);
    ZUN_doubleMatrix henrion;
    f.Def().GetHenrionProbabilities(henrion);
    // A Henrion row is the CPT column in which that parent alone is active
    // (every other parent at its distinguished outcome), leak included.
    const Rows h = RowsOf(henrion);
    auto column = [&](int xa, int xb) { return Column(f.Reference(), xa * 2 + xb, 3); };
    const int aloneAt[][3] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 3}};  // A's state, B's state, Henrion row
    for (const auto& alone : aloneAt) ExpectNear(column(alone[0], alone[1]), h[size_t(alone[2])], 1e-15);
    for (size_t fixedOrLeak : {2, 4, 5}) EXPECT_EQ(kTwoParentRows[fixedOrLeak], h[fixedOrLeak]);

    ASSERT_EQ(ZUN_OK, f.Def().SetHenrionProbabilities(MatrixOf(kHenrionRows)));
    EXPECT_EQ(kHenrionRows[5], f.Params()[5]);
    f.Def().GetHenrionProbabilities(henrion);
    ExpectNear(Flatten(kHenrionRows), ValuesOf(henrion), 1e-14);
    ExpectNear(kHenrionRows[1], column(1, 1), 1e-14);
    ExpectNear(kHenrionRows[3], column(2, 0), 1e-14);

    // The compact form leaves the fixed rows out and reads back in.
    ZUN_doubleArray compact;
    f.Def().GetCompactParameters(compact);
    std::vector<double> expectedCompact;
    for (int r : {0, 1, 3, 5})
        expectedCompact.insert(expectedCompact.end(), kHenrionRows[r].begin(), kHenrionRows[r].end());
    ExpectNear(expectedCompact, ToVector(compact), 1e-14);
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(kTwoParentRows)));
    ASSERT_EQ(ZUN_OK, f.Def().SetCompactParameters(ToVector(compact)));
    f.Def().GetHenrionProbabilities(henrion);
    ExpectNear(Flatten(kHenrionRows), ValuesOf(henrion), 1e-14);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetCompactParameters(std::vector<double>(15, 0.2)));

    // A fixed row written with something else is out of reach of both.
    f.Def().GetTable()->GetItems()[2 * 3] = 0.5;
    f.Def().GetTable()->GetItems()[2 * 3 + 2] = 0.5;
    ASSERT_EQ(ZUN_OK, f.Def().MakeUniform());
    const std::vector<double> uniform(3, kThird);
    EXPECT_EQ((Rows{uniform, uniform, {0.5, 0, 0.5}, uniform, {0, 0, 1}, uniform}), f.Params());
    ZUN_random freeRows(3);
    ASSERT_EQ(ZUN_OK, f.Def().Randomize(freeRows));
    EXPECT_EQ((std::vector<double>{0.5, 0, 0.5}), f.Params()[2]);
    for (size_t r : {0, 1, 3, 5}) {
        EXPECT_NEAR(1.0, f.Params()[r][0] + f.Params()[r][1] + f.Params()[r][2], 1e-12) << r;
        EXPECT_NE(kThird, f.Params()[r][0]) << r;
    }

    Rows rows = kTwoParentRows;
    rows[0] = rows[1] = {0, 0, 1};  // A never acts
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(rows)));
    bool depends = true;
    EXPECT_EQ(ZUN_OK, f.Def().DependsOnParent(0, depends, 0.0));
    EXPECT_FALSE(depends);
    EXPECT_EQ(ZUN_OK, f.Def().DependsOnParent(1, depends, 0.0));
    EXPECT_TRUE(depends);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, f.Def().DependsOnParent(2, depends, 0.0));
    const std::vector<double> cpt = f.Cpt();
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(cpt[i], cpt[i + 6]);

    // The reader's form: rows arrive in the parent's own order and are moved
    // so that new row k is old row S[k]; the block's last row becomes the unit row.
    Rows ownOrder = kTwoParentRows;
    ownOrder[0] = {0, 0, 1};
    ownOrder[2] = {0.2, 0.2, 0.6};
    ASSERT_EQ(ZUN_OK, f.Def().SetParameters(MatrixOf(ownOrder)));
    ASSERT_EQ(ZUN_OUT_OF_RANGE, f.Def().SetParentOutcomeStrengths(0, std::vector<int>{2, 1}));
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, std::vector<int>{2, 1, 0}));
    EXPECT_EQ((std::vector<int>{2, 1, 0}), ToVector(f.Def().GetParentOutcomeStrengths(0)));
    Rows moved = ownOrder;
    moved[0] = ownOrder[2];
    moved[2] = {0, 0, 1};
    EXPECT_EQ(moved, f.Params());
    ExpectNear(f.Reference(), f.Cpt(), 1e-14);

    // A lone leak row of four outcomes fills the matrix's inline storage
    // exactly: a row loop running past the last row would overwrite it.
    auto& lone = DefinitionOf<ZUN_noisyMAX>(f.net, AddNodeOf(f.net, ZUN_NOISY_MAX, "L", 4));
    const std::vector<double> leak = {0.1, 0.2, 0.3, 0.4};
    ASSERT_EQ(ZUN_OK, lone.SetCompactParameters(leak));
    EXPECT_EQ(leak, ValuesOf(*static_cast<const ZUN_noisyMAX&>(lone).GetTable()));
    ExpectNear(leak, ValuesOf(*lone.GetDefinition()), 1e-15);

    ZUN_random generator(7);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ZUN_OK, f.Def().Randomize(generator));
        const std::vector<int> order = round % 2 ? std::vector<int>{2, 0, 1} : std::vector<int>{1, 2, 0};
        ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, ToIntArray(order)));
        ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(1, ToIntArray({1 - round % 2, round % 2})));
        ExpectNear(f.Reference(), f.Cpt(), 1e-14);
        for (int row : {2, 4}) EXPECT_EQ((std::vector<double>{0, 0, 1}), f.Params()[static_cast<size_t>(row)]);
    }
}

TEST(NoisyMax, ParameterChecksTypeChangesAndCopies) {
    MaxFamily other;
    const struct {
        const char* name;
        size_t row;
        std::vector<double> values;
        int code;
        const char* message;
        int column, badRow;
    } checks[] = {
        {"valid", 0, kTwoParentRows[0], ZUN_OK, "OK", -1, -1},
        {"negative entry", 3, {0.5, -0.1, 0.6}, ZUN_INVALID_VALUE, "Negative probabilitys", 1, 3},
        {"fixed row not the unit row", 4, {0, 0.5, 0.5}, ZUN_INVALID_VALUE, "Constraints violated", 1, 4},
        {"row not summing to 1", 1, {0.1, 0.6, 0.31}, ZUN_INVALID_VALUE, "Probabilities don't sum up to 1", 0, 1},
        {"within the tolerance", 1, {0.1, 0.6, 0.300004}, ZUN_OK, "OK", -1, -1},
    };
    std::string message;
    int column = 7, row = 7;
    for (const auto& check : checks) {
        SCOPED_TRACE(check.name);
        Rows rows = kTwoParentRows;
        rows[check.row] = check.values;
        EXPECT_EQ(check.code, other.Def().CheckParameters(MatrixOf(rows), message, column, row));
        EXPECT_EQ(check.message, message);
        if (check.code != ZUN_OK) {
            EXPECT_EQ(check.column, column);
            EXPECT_EQ(check.badRow, row);
        }
    }

    // Henrion's form: no free row may exceed the leak in cumulative form.
    bool leak = true;
    ZUN_doubleMatrix candidate = MatrixOf(kHenrionRows);
    EXPECT_EQ(ZUN_OK, other.Def().CheckHenrionParameters(candidate, message, column, row, leak));
    EXPECT_FALSE(leak);
    EXPECT_EQ("OK", message);
    ExpectNear(Flatten(kHenrionRows), ValuesOf(candidate), 1e-15);
    Rows inconsistent = kHenrionRows;
    inconsistent[1] = {0.02, 0.03, 0.95};  // cumulative (1, 0.98, 0.95), the leak's (1, 0.95, 0.85)
    candidate = MatrixOf(inconsistent);
    EXPECT_EQ(ZUN_INVALID_VALUE, other.Def().CheckHenrionParameters(candidate, message, column, row, leak));
    EXPECT_EQ("Leak inconsistent", message);
    EXPECT_TRUE(leak);
    EXPECT_EQ(1, column);
    EXPECT_EQ(1, row);

    const std::vector<double> target = MaxReference(kTwoParentRows, {{0, 1, 2}, {0, 1}}, 3);
    TwoParentFamily<ZUN_cpt> family(ZUN_CPT);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "A, B and Y not built";
    // The same family with a random CPT turned into a noisy-adder takes its defaults.
    ZUN_network adderNet(family.net);
    ZUN_random tables(2);
    ASSERT_EQ(ZUN_OK, adderNet.GetNode(family.y)->GetDefinition()->Randomize(tables));
    ASSERT_EQ(ZUN_OK, adderNet.GetNode(family.y)->ChangeType(ZUN_NOISY_ADDER));
    auto& adder = DefinitionOf<ZUN_noisyAdder>(adderNet, family.y);
    EXPECT_EQ(2, adder.GetDistinguishedState());
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(adder.GetParentDistinguishedStates()));
    EXPECT_EQ((std::vector<double>{1, 1, 1}), ToVector(adder.GetWeights()));
    EXPECT_EQ(0, adder.GetFunction());
    EXPECT_EQ((std::vector<int>{6, 3}), ToVector(static_cast<const ZUN_noisyAdder&>(adder).GetTable()->GetSizes()));
    for (double v : ValuesOf(*static_cast<const ZUN_noisyAdder&>(adder).GetTable())) EXPECT_DOUBLE_EQ(kThird, v);
    for (double v : ValuesOf(*adder.GetDefinition())) EXPECT_DOUBLE_EQ(kThird, v);
    SetTable(family.net, family.y, target);
    ASSERT_EQ(ZUN_OK, family.net.GetNode(family.y)->ChangeType(ZUN_NOISY_MAX));
    auto& fitted = DefinitionOf<ZUN_noisyMAX>(family.net, family.y);
    ExpectNear(target, ValuesOf(*fitted.GetDefinition()), 2e-3);
    const Rows parameters = RowsOf(*static_cast<const ZUN_noisyMAX&>(fitted).GetTable());
    ExpectNear(Flatten(kTwoParentRows), Flatten(parameters), 5e-3);
    EXPECT_EQ(ZUN_OK, fitted.CheckParameters(MatrixOf(parameters), message, column, row)) << message;

    // Tables are stored without a column-sum check, so a fit may be given columns that are no
    // distributions: the fitted parameters must still be.
    ZUN_random unnormalised(7);
    const TwoParentFamily<ZUN_cpt> plain(ZUN_CPT);
    for (int round = 0; round < 40; ++round) {
        ZUN_network net(plain.net);
        std::vector<double> entries(target.size());
        for (double& e : entries) e = unnormalised.NextInt(4) == 0 ? 0.0 : 3.0 * unnormalised.NextDouble();
        SetTable(net, plain.y, entries);
        ASSERT_EQ(ZUN_OK, net.GetNode(plain.y)->ChangeType(ZUN_NOISY_MAX));
        const auto& fit = DefinitionOf<ZUN_noisyMAX>(net, plain.y);
        // Each row a distribution: the fit starts from the columns made distributions.
        for (const std::vector<double>& row : RowsOf(*static_cast<const ZUN_noisyMAX&>(fit).GetTable())) {
            double sum = 0.0;
            for (double v : row) {
                ASSERT_GE(v, 0.0) << round;
                sum += v;
            }
            ASSERT_NEAR(1.0, sum, 1e-9) << round;
        }
    }

    MaxFamily f(kTwoParentRows);
    ASSERT_EQ(ZUN_OK, f.Def().SetParentOutcomeStrengths(0, ToIntArray({1, 2, 0})));
    const std::vector<double> cpt = f.Cpt();
    ZUN_network copy(f.net);
    ASSERT_EQ(ZUN_OK, f.Def().CopyParametersTo(other.Def()));
    for (ZUN_noisyMAX* same : {&DefinitionOf<ZUN_noisyMAX>(copy, f.y), &other.Def()}) {
        EXPECT_EQ(kTwoParentRows, RowsOf(*static_cast<const ZUN_noisyMAX*>(same)->GetTable()));
        EXPECT_EQ((std::vector<int>{1, 2, 0}), ToVector(same->GetParentOutcomeStrengths(0)));
        EXPECT_EQ(cpt, ValuesOf(*same->GetDefinition()));
    }
}

TEST(NoisyAdder, ColumnsFillingTheInlineStorageExactly) {
    // A CPT of four entries fills the matrix's inline storage: a column loop
    // running past the last column would overwrite the storage pointer. The
    // layouts reach each loop of the weighted average in the last column.
    const struct {
        const char* name;
        int outcomes;
        bool parent;
        int parentDistinguished;
        std::vector<double> weights;
        Rows rows;
    } layouts[] = {
        {"no parent, four outcomes", 4, false, 0, {0.5}, {{0.1, 0.2, 0.3, 0.4}}},
        {"parent active last", 2, true, 0, {2.0, 3.0}, {{0, 1}, {0.3, 0.7}, {0.6, 0.4}}},
        {"parent inactive last", 2, true, 1, {0.7, 0.4}, {{0.2, 0.8}, {0, 1}, {0.9, 0.1}}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ZUN_network net;
        const int y = AddNodeOf(net, ZUN_NOISY_ADDER, "Y", layout.outcomes);
        auto& def = DefinitionOf<ZUN_noisyAdder>(net, y);
        std::vector<int> sizes, distinguished;
        if (layout.parent) {
            ASSERT_EQ(ZUN_OK, net.AddArc(AddCpt(net, "X"), y));
            ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(0, layout.parentDistinguished));
            sizes = {2};
            distinguished = {layout.parentDistinguished};
        }
        ASSERT_EQ(ZUN_OK, def.SetParameters(MatrixOf(layout.rows)));
        for (size_t i = 0; i < layout.weights.size(); ++i)
            ASSERT_EQ(ZUN_OK, def.SetWeight(static_cast<int>(i), layout.weights[i]));
        const std::vector<double> expected = AdderReference({layout.rows, sizes, distinguished, layout.weights, 0});
        ASSERT_EQ(4u, expected.size());
        ExpectNear(expected, ValuesOf(*def.GetDefinition()), 1e-15);
        // Computed again into the same storage, and read through a copy.
        ASSERT_EQ(ZUN_OK, def.SetFunction(0));
        ExpectNear(expected, ValuesOf(*def.GetDefinition()), 1e-15);
        ZUN_network copy(net);
        ExpectNear(expected, CptOf(copy, y), 1e-15);
    }
}

TEST(NoisyAdder, SetterCodesAndRandomParametersAgainstTheModel) {
    AdderFamily f(kTwoParentRows);
    f.Cpt();
    ZUN_noisyAdder& def = f.Def();
    ZUN_doubleArray weights;
    ZUN_intArray states;
    int temporal = 0;
    const struct {
        const char* call;
        int code;
        int expected;
    } refusals[] = {
        {"SetDistinguishedState(3)", def.SetDistinguishedState(3), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(2, 0)", def.SetParentDistinguishedState(2, 0), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(1, 2)", def.SetParentDistinguishedState(1, 2), ZUN_OUT_OF_RANGE},
        {"SetParentDistinguishedState(0, 2), the current one", def.SetParentDistinguishedState(0, 2), ZUN_OK},
        {"GetParentDistinguishedState(2)", def.GetParentDistinguishedState(2), ZUN_OUT_OF_RANGE},
        {"SetWeight(1, 0)", def.SetWeight(1, 0.0), ZUN_OUT_OF_RANGE},
        {"SetWeight(0, NaN)", def.SetWeight(0, std::nan("")), ZUN_OUT_OF_RANGE},
        {"SetWeight(3, 1)", def.SetWeight(3, 1.0), ZUN_OUT_OF_RANGE},
        // The temporal forms need a temporal definition, which a plain node has not.
        {"GetTemporalFunction", def.GetTemporalFunction(1, temporal), ZUN_WRONG_NODE_TYPE},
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
    std::vector<int> freeRows;
    def.GetFreeParameterRows(freeRows);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 5}), freeRows);

    // B's distinguished row 3 becomes the unit row at D (0, 0, 1).
    ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(1, 0));
    Rows rows = kTwoParentRows;
    rows[3] = {0, 0, 1};
    EXPECT_EQ(rows, f.Params());
    // A new distinguished state moves the 1.0 of every parent's distinguished row.
    ASSERT_EQ(ZUN_OK, def.SetDistinguishedState(0));
    rows[2] = rows[3] = {1, 0, 0};
    EXPECT_EQ(rows, f.Params());
    // Random parameters under both functions against the model.
    ZUN_random generator(11);
    const std::vector<std::vector<double>> weightSets = {{1, 1, 1}, {2.5, 0.5, 1}, {0.1, 4, 0.3}};
    const std::vector<std::vector<int>> distinguished = {{2, 1}, {0, 0}, {1, 1}};
    for (int function : {0, 1}) {
        for (size_t round = 0; round < weightSets.size(); ++round) {
            SCOPED_TRACE("function " + std::to_string(function) + " round " + std::to_string(round));
            ASSERT_EQ(ZUN_OK, def.SetFunction(function));
            ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(0, distinguished[round][0]));
            ASSERT_EQ(ZUN_OK, def.SetParentDistinguishedState(1, distinguished[round][1]));
            ASSERT_EQ(ZUN_OK, def.SetDistinguishedState(static_cast<int>(round)));
            ASSERT_EQ(ZUN_OK, def.Randomize(generator));
            for (int i = 0; i < 3; ++i) ASSERT_EQ(ZUN_OK, def.SetWeight(i, weightSets[round][size_t(i)]));
            ExpectNear(AdderReference({f.Params(), {3, 2}, distinguished[round], weightSets[round], function}), f.Cpt(),
                       1e-15);
        }
    }
}
