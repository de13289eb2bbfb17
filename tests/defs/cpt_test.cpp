// CPT tables: uniform and random tables, the shape checks of a new table,
// refused hook calls, and what edits do to the distribution, checked with the
// brute-force oracle. How the table moves under edits is in the
// definition-kinds suite.
#include <gtest/gtest.h>

#include <map>

#include "core/random.h"
#include "core/status.h"
#include "defs/defs_test_util.h"
#include "support/joint_oracle.h"
#include "support/matrix_reference.h"

using namespace defs_test;
using velom_test::JointOracle;
using velom_test::JointOracleFromNetwork;
using velom_test::OracleEvidence;

namespace {

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual) {
    defs_test::ExpectNear(expected, actual, 1e-12);
}

}  // namespace

TEST(Cpt, UniformRandomAndRefusedTables) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3);
    const int c = AddCpt(net, "C", 4);
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    SetTable(net, c, std::vector<double>(12, 0.1));
    ASSERT_EQ(ZUN_OK, Cpt(net, c).MakeUniform());
    EXPECT_EQ(std::vector<double>(12, 0.25), Table(net, c));
    // Each column is its own draw of the generator's NextDistribution.
    ZUN_random generator(7), replay(7);
    ASSERT_EQ(ZUN_OK, Cpt(net, c).Randomize(generator));
    std::vector<double> expected(12);
    for (int column = 0; column < 3; ++column) replay.NextDistribution(4, expected.data() + column * 4);
    EXPECT_EQ(expected, Table(net, c));

    // A new table must have the table's shape.
    ZUN_cpt& cpt = Cpt(net, p);
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetDefinition(std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetDefinition(velom_test::ToDoubleArray({1.0})));
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetDefinition(ZUN_doubleMatrix(ToIntArray({2}))));
    EXPECT_EQ(std::vector<double>(3, 1.0 / 3.0), Table(net, p));
    EXPECT_EQ(ZUN_OK, cpt.SetDefinition(matrix_reference::MatrixOf({3}, {0.2, 0.3, 0.5})));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), Table(net, p));

    // Hook calls naming a handle that is no parent, or a bad position or order, change nothing.
    const int stranger = AddCpt(net, "S");
    const std::vector<double> before = Table(net, c);
    ZUN_cpt& child = Cpt(net, c);
    const ZUN_intArray order = ToIntArray({1, 0});
    for (int code : {child.OnParentOutcomeAdded(stranger, 0), child.OnParentOutcomeRemoved(-7, 0),
                     child.OnParentOutcomesReordered(stranger, order), child.OnParentOutcomeAdded(p, 4),
                     child.OnParentOutcomeRemoved(p, 3), child.OnParentOutcomesReordered(p, order)})
        EXPECT_EQ(ZUN_OUT_OF_RANGE, code);
    EXPECT_EQ(before, Table(net, c));
    EXPECT_EQ((std::vector<int>{3, 4}), Sizes(net, c));
}

// ---- Distribution-level checks with the brute-force oracle ----

namespace {

// A: root; B <- A; C <- A, B; D <- C. Tables chosen by hand, none uniform.
struct Diamond {
    ZUN_network net;
    int a = AddCpt(net, "A"), b = AddCpt(net, "B", 3), c = AddCpt(net, "C"), d = AddCpt(net, "D", 3);
    Diamond() {
        for (const auto& arc : {std::pair<int, int>{a, b}, {a, c}, {b, c}, {c, d}})
            EXPECT_EQ(ZUN_OK, net.AddArc(arc.first, arc.second));
        SetTable(net, a, {0.3, 0.7});
        SetTable(net, b, {0.2, 0.5, 0.3, 0.6, 0.1, 0.3});
        SetTable(net, c, {0.9, 0.1, 0.4, 0.6, 0.25, 0.75, 0.5, 0.5, 0.05, 0.95, 0.7, 0.3});
        SetTable(net, d, {0.1, 0.3, 0.6, 0.8, 0.15, 0.05});
    }
};

}  // namespace

TEST(CptOracle, ParentEditsKeepTheDistribution) {
    // A new parent E, correlated with C's other parents through A, keeps every
    // marginal, the probability of evidence and a posterior below C.
    Diamond model;
    const int e = AddCpt(model.net, "E", 3);
    ASSERT_EQ(ZUN_OK, model.net.AddArc(model.a, e));
    SetTable(model.net, e, {0.1, 0.1, 0.8, 0.6, 0.3, 0.1});
    const JointOracle before = JointOracleFromNetwork(model.net);
    const OracleEvidence onD{{{model.d, 0}}, {}}, onD2{{{model.d, 2}}, {}};
    ASSERT_EQ(ZUN_OK, model.net.AddArc(e, model.c));
    const JointOracle after = JointOracleFromNetwork(model.net);
    for (int key : before.GetKeys()) ExpectNear(before.Marginal(key), after.Marginal(key));
    EXPECT_NEAR(before.ProbabilityOfEvidence(onD2), after.ProbabilityOfEvidence(onD2), 1e-12);
    ExpectNear(before.Marginal(model.a, onD), after.Marginal(model.a, onD));
    EXPECT_EQ((std::vector<int>{2, 3, 3, 2}), Sizes(model.net, model.c));

    // Removing a root parent R of D leaves D as it was given R's first state.
    const int r = AddCpt(model.net, "R");
    SetTable(model.net, r, {0.35, 0.65});
    ASSERT_EQ(ZUN_OK, model.net.AddArc(r, model.d));
    SetTable(model.net, model.d, {0.1, 0.3, 0.6, 0.5, 0.4, 0.1, 0.8, 0.15, 0.05, 0.2, 0.2, 0.6});
    const JointOracle withR = JointOracleFromNetwork(model.net);
    ASSERT_EQ(ZUN_OK, model.net.RemoveArc(r, model.d));
    const JointOracle withoutR = JointOracleFromNetwork(model.net);
    ExpectNear(withR.Marginal(model.d, OracleEvidence{{{r, 0}}, {}}), withoutR.Marginal(model.d));
    ExpectNear(withR.Marginal(model.c), withoutR.Marginal(model.c));
}

TEST(CptOracle, OwnOutcomeEditsMoveExactlyTheirMass) {
    // A new outcome has probability zero and changes nothing else.
    Diamond model;
    const JointOracle before = JointOracleFromNetwork(model.net);
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).InsertOutcome(1, "extra"));
    const JointOracle inserted = JointOracleFromNetwork(model.net);
    EXPECT_NEAR(1.0, inserted.ProbabilityOfEvidence(), 1e-12);
    const std::vector<double> b = before.Marginal(model.b);
    ExpectNear({b[0], 0.0, b[1], b[2]}, inserted.Marginal(model.b));
    for (int key : {model.a, model.c, model.d}) ExpectNear(before.Marginal(key), inserted.Marginal(key));

    // A removed outcome takes exactly its mass along.
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).RemoveOutcome(1));
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).RemoveOutcome(1));
    const JointOracle removed = JointOracleFromNetwork(model.net);
    const OracleEvidence joint{{{model.b, 0}, {model.c, 1}}, {}};
    EXPECT_NEAR(1.0 - b[1], removed.ProbabilityOfEvidence(), 1e-12);
    EXPECT_NEAR(before.ProbabilityOfEvidence(joint), removed.ProbabilityOfEvidence(joint), 1e-12);
}
