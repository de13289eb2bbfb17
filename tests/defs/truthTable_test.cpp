// Truth tables: resulting states against the functions they stand for, and
// belief updating with deterministic nodes against the enumeration oracle.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "defs/truthTable.h"
#include "defs_test_util.h"

using namespace defs_test;
using velom_test::JointOracle;

namespace {

// The 0/1 table of a deterministic node: one column per resulting state.
std::vector<double> UnitColumns(const std::vector<int>& states, int outcomes) {
    std::vector<double> table;
    for (int s : states)
        for (int j = 0; j < outcomes; ++j) table.push_back(j == s ? 1.0 : 0.0);
    return table;
}

std::vector<int> States(const ZUN_truthTable& truth) {
    ZUN_intArray out;
    EXPECT_EQ(ZUN_OK, truth.GetResultingStates(out));
    return ToVector(out);
}

// A (2) and B (3) roots; T (3) = (a + b) mod 3, a truth table; C (2) a CPT
// under T; D (2) = c AND a, a truth table with parents C, A.
struct MixedNetwork {
    ZUN_network net;
    int a = AddCpt(net, "A"), b = AddCpt(net, "B", 3), t = AddNodeOf(net, ZUN_TRUTHTABLE, "T", 3);
    int c = AddCpt(net, "C"), d = AddNodeOf(net, ZUN_TRUTHTABLE, "D");
    const std::vector<double> tableA{0.3, 0.7}, tableB{0.2, 0.5, 0.3}, tableC{0.9, 0.1, 0.4, 0.6, 0.2, 0.8};
    std::vector<int> sum, both;  // T's and D's resulting states, written from the functions
    MixedNetwork() {
        for (const auto& arc : std::vector<std::pair<int, int>>{{a, t}, {b, t}, {t, c}, {c, d}, {a, d}})
            EXPECT_EQ(ZUN_OK, net.AddArc(arc.first, arc.second));
        SetTable(net, a, tableA);
        SetTable(net, b, tableB);
        SetTable(net, c, tableC);
        for (int ia = 0; ia < 2; ++ia)
            for (int ib = 0; ib < 3; ++ib) sum.push_back((ia + ib) % 3);
        for (int ic = 0; ic < 2; ++ic)
            for (int ia = 0; ia < 2; ++ia) both.push_back(ic == 1 && ia == 1 ? 1 : 0);
        EXPECT_EQ(ZUN_OK, DefinitionOf<ZUN_truthTable>(net, t).SetResultingStates(ToIntArray(sum)));
        EXPECT_EQ(ZUN_OK, DefinitionOf<ZUN_truthTable>(net, d).SetResultingStates(ToIntArray(both)));
    }
    JointOracle Oracle() const {
        JointOracle oracle;
        oracle.AddNode(a, 2, {}, tableA);
        oracle.AddNode(b, 3, {}, tableB);
        oracle.AddNode(t, 3, {a, b}, UnitColumns(sum, 3));
        oracle.AddNode(c, 2, {t}, tableC);
        oracle.AddNode(d, 2, {c, a}, UnitColumns(both, 2));
        oracle.Check();
        return oracle;
    }
};

}  // namespace

TEST(TruthTable, ResultingStatesBeliefUpdatingRandomAndAfterEdits) {
    MixedNetwork m;
    ZUN_truthTable& truth = DefinitionOf<ZUN_truthTable>(m.net, m.t);
    EXPECT_EQ(UnitColumns(m.sum, 3), Table(m.net, m.t));
    EXPECT_EQ(m.sum, States(truth));
    // Evidence that forces outcomes up (D = 1 forces C and A; T with A forces B)
    // and down (A and B force T), and plain evidence below a truth table.
    const std::vector<std::map<int, int>> observations = {
        {}, {{m.c, 1}}, {{m.t, 2}, {m.a, 0}}, {{m.d, 1}}, {{m.a, 1}, {m.b, 2}, {m.c, 1}}, {{m.d, 0}, {m.b, 1}}};
    ExpectPosteriorsMatchOracle(m.net, m.Oracle(), observations, {m.a, m.b, m.t, m.c, m.d});
    // Each column's state is one NextInt(own count) draw, in column order.
    ZUN_random generator(11), replay(11);
    ASSERT_EQ(ZUN_OK, truth.Randomize(generator));
    std::vector<int> drawn;
    for (int column = 0; column < 6; ++column) drawn.push_back(replay.NextInt(3));
    EXPECT_EQ(UnitColumns(drawn, 3), Table(m.net, m.t));
    EXPECT_EQ(drawn, States(truth));
    // A column without a 1.0 (a new parent state's uniform column, or one
    // whose outcome was removed) reports state 0.
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(ToIntArray({2, 1, 1, 2, 1, 2})));
    ASSERT_EQ(ZUN_OK, m.net.GetNode(m.a)->GetDefinition()->AddOutcome("extra"));
    EXPECT_EQ((std::vector<int>{2, 1, 1, 2, 1, 2, 0, 0, 0}), States(truth));
    ASSERT_EQ(ZUN_OK, truth.RemoveOutcome(2));
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0, 1, 0, 0, 0, 0}), States(truth));
}
