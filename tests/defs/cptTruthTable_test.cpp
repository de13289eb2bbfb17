// CPTs and truth tables: uniform, random and refused tables, resulting
// states, conversions, and what edits do to the distribution, checked with
// the enumeration oracle on tables written here by hand or from the functions
// the truth tables stand for. Table moves under edits are in the
// definition-kinds suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "defs/truthTable.h"
#include "defs_test_util.h"
#include "support/matrix_reference.h"

using namespace defs_test;
using velom_test::JointOracle;
using velom_test::JointOracleFromNetwork;
using velom_test::OracleEvidence;

namespace {

ZUN_truthTable& Truth(ZUN_network& net, int h) { return DefinitionOf<ZUN_truthTable>(net, h); }

// The 0/1 table of a deterministic node: one column per resulting state.
std::vector<double> UnitColumns(const std::vector<int>& states, int outcomes) {
    std::vector<double> table;
    for (int s : states)
        for (int j = 0; j < outcomes; ++j) table.push_back(j == s ? 1.0 : 0.0);
    return table;
}

std::vector<int> States(const ZUN_truthTable& truth, std::vector<int> prefix = {}) {
    ZUN_intArray out = ToIntArray(prefix);
    EXPECT_EQ(ZUN_OK, truth.GetResultingStates(out));
    return ToVector(out);
}

ZUN_stringArray Strings(const std::vector<std::string>& texts) {
    ZUN_stringArray array;
    for (const std::string& text : texts) array.Add(text.c_str());
    return array;
}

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
        EXPECT_EQ(ZUN_OK, Truth(net, t).SetResultingStates(ToIntArray(sum)));
        EXPECT_EQ(ZUN_OK, Truth(net, d).SetResultingStates(ToIntArray(both)));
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

TEST(Cpt, UniformRandomAndRefusedTables) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3), c = AddCpt(net, "C", 4);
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
    EXPECT_EQ(ZUN_INVALID_VALUE, cpt.SetDefinition(ToDoubleArray({1.0})));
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
    for (int key : before.GetKeys()) ExpectNear(before.Marginal(key), after.Marginal(key), 1e-12);
    EXPECT_NEAR(before.ProbabilityOfEvidence(onD2), after.ProbabilityOfEvidence(onD2), 1e-12);
    ExpectNear(before.Marginal(model.a, onD), after.Marginal(model.a, onD), 1e-12);
    EXPECT_EQ((std::vector<int>{2, 3, 3, 2}), Sizes(model.net, model.c));
    // Removing a root parent R of D leaves D as it was given R's first state.
    const int r = AddCpt(model.net, "R");
    SetTable(model.net, r, {0.35, 0.65});
    ASSERT_EQ(ZUN_OK, model.net.AddArc(r, model.d));
    SetTable(model.net, model.d, {0.1, 0.3, 0.6, 0.5, 0.4, 0.1, 0.8, 0.15, 0.05, 0.2, 0.2, 0.6});
    const JointOracle withR = JointOracleFromNetwork(model.net);
    ASSERT_EQ(ZUN_OK, model.net.RemoveArc(r, model.d));
    const JointOracle withoutR = JointOracleFromNetwork(model.net);
    ExpectNear(withR.Marginal(model.d, OracleEvidence{{{r, 0}}, {}}), withoutR.Marginal(model.d), 1e-12);
    ExpectNear(withR.Marginal(model.c), withoutR.Marginal(model.c), 1e-12);
}

TEST(CptOracle, OwnOutcomeEditsMoveExactlyTheirMass) {
    // A new outcome has probability zero and changes nothing else.
    Diamond model;
    const JointOracle before = JointOracleFromNetwork(model.net);
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).InsertOutcome(1, "extra"));
    const JointOracle inserted = JointOracleFromNetwork(model.net);
    EXPECT_NEAR(1.0, inserted.ProbabilityOfEvidence(), 1e-12);
    const std::vector<double> b = before.Marginal(model.b);
    ExpectNear({b[0], 0.0, b[1], b[2]}, inserted.Marginal(model.b), 1e-12);
    for (int key : {model.a, model.c, model.d}) ExpectNear(before.Marginal(key), inserted.Marginal(key), 1e-12);
    // A removed outcome takes exactly its mass along.
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).RemoveOutcome(1));
    ASSERT_EQ(ZUN_OK, Cpt(model.net, model.b).RemoveOutcome(1));
    const JointOracle removed = JointOracleFromNetwork(model.net);
    const OracleEvidence joint{{{model.b, 0}, {model.c, 1}}, {}};
    EXPECT_NEAR(1.0 - b[1], removed.ProbabilityOfEvidence(), 1e-12);
    EXPECT_NEAR(before.ProbabilityOfEvidence(joint), removed.ProbabilityOfEvidence(joint), 1e-12);
}

TEST(TruthTable, ResultingStatesByIndexIdAndAfterEdits) {
    MixedNetwork m;
    ZUN_truthTable& truth = Truth(m.net, m.t);
    ASSERT_EQ(ZUN_OK, truth.RenameOutcomes(std::vector<std::string>{"lo", "mid", "hi"}));
    EXPECT_EQ(UnitColumns(m.sum, 3), Table(m.net, m.t));
    // Getting appends to what the output already holds.
    EXPECT_EQ((std::vector<int>{9, 0, 1, 2, 1, 2, 0}), States(truth, {9}));
    ZUN_stringArray ids = Strings({"first"});
    ASSERT_EQ(ZUN_OK, truth.GetResultingStateIds(ids));
    const std::vector<std::string> expectedIds = {"first", "lo", "mid", "hi", "mid", "hi", "lo"};
    for (int i = 0; i < ids.GetSize(); ++i) EXPECT_STREQ(expectedIds[size_t(i)].c_str(), ids.GetString(i)) << i;
    EXPECT_EQ(7, ids.GetSize());
    // Refusals leave the table as it is.
    const std::vector<double> before = Table(m.net, m.t);
    const struct {
        const char* what;
        int code, expected;
    } refusals[] = {
        {"one state too few", truth.SetResultingStates(ToIntArray({0, 0, 0, 0, 0})), ZUN_INVALID_VALUE},
        {"one too many", truth.SetResultingStates(ToIntArray({0, 0, 0, 0, 0, 0, 0})), ZUN_INVALID_VALUE},
        {"the outcome count", truth.SetResultingStates(ToIntArray({0, 0, 0, 0, 0, 3})), ZUN_OUT_OF_RANGE},
        {"negative", truth.SetResultingStates(ToIntArray({-1, 0, 0, 0, 0, 0})), ZUN_OUT_OF_RANGE},
        {"no outcome", truth.SetResultingStates(Strings({"lo", "lo", "lo", "lo", "lo", "top"})), ZUN_OUT_OF_RANGE},
        {"ids too few", truth.SetResultingStates(Strings({"lo"})), ZUN_INVALID_VALUE},
        {"no uniform form", truth.MakeUniform(), ZUN_WRONG_NODE_TYPE},
    };
    for (const auto& refusal : refusals) EXPECT_EQ(refusal.expected, refusal.code) << refusal.what;
    EXPECT_EQ(before, Table(m.net, m.t));
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(Strings({"hi", "hi", "lo", "mid", "lo", "mid"})));
    EXPECT_EQ(UnitColumns({2, 2, 0, 1, 0, 1}, 3), Table(m.net, m.t));
    ZUN_intArray temporal;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, truth.GetTemporalResultingStates(1, temporal));
    EXPECT_EQ(0, temporal.GetSize());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, truth.SetTemporalResultingStates(1, ToIntArray(m.sum)));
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
    // A new own count on a childless node goes through the default parameters.
    ASSERT_EQ(ZUN_OK, m.net.RemoveArc(m.t, m.c));
    ASSERT_EQ(ZUN_OK, m.net.RemoveArc(m.a, m.t));
    ASSERT_EQ(ZUN_OK, m.net.RemoveArc(m.b, m.t));
    ASSERT_EQ(ZUN_OK, truth.SetNumberOfOutcomes(4));
    EXPECT_EQ(UnitColumns({0}, 4), Table(m.net, m.t));
    // The factory for a handle that is no node yet: one dimension.
    std::unique_ptr<ZUN_nodeDef> loose = ZUN_nodeDef::CreateDefinition(ZUN_TRUTHTABLE, &m.net, 7, "X");
    ASSERT_NE(nullptr, loose);
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), ValuesOf(*loose->GetTable()));
}

TEST(TruthTable, ConversionsKeepTheMostProbableOutcome) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 4), c = AddCpt(net, "C", 3), child = AddCpt(net, "K");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(c, child));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"x", "y", "z"}));
    // The first column's largest entry is below the next column's first.
    SetTable(net, c, {0.3, 0.4, 0.3, 0.5, 0.5, 0.0, 0.2, 0.4, 0.4, 0.1, 0.1, 0.8});
    ASSERT_EQ(ZUN_OK, Belief(net, c).SetEvidence(1));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_TRUTHTABLE));
    // The largest entry wins; of equal largest entries the first.
    EXPECT_EQ(UnitColumns({1, 0, 1, 2}, 3), Table(net, c));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(Truth(net, c)));
    EXPECT_EQ(1, net.GetNode(c)->GetChildren().GetSize());
    EXPECT_EQ(1, Belief(net, c).GetEvidence());
    // A decision has no table and loses its parents: the first outcome, its choices kept.
    const int d = net.AddNode(ZUN_LIST, "D");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_TRUTHTABLE));
    EXPECT_EQ(0, net.GetNode(d)->GetParents().GetSize());
    EXPECT_EQ((std::vector<std::string>{"Choice0", "Choice1"}), Ids(*net.GetNode(d)->GetDefinition()));
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), Table(net, d));
}

TEST(TruthTableOracle, BeliefUpdatingWithDeterministicNodes) {
    const MixedNetwork model;
    const JointOracle oracle = model.Oracle();
    // Evidence that forces outcomes up (D = 1 forces C and A; T with A forces B)
    // and down (A and B force T), and plain evidence below a truth table.
    const std::vector<std::map<int, int>> observations = {
        {}, {{model.c, 1}}, {{model.t, 2}, {model.a, 0}}, {{model.d, 1}}, {{model.a, 1}, {model.b, 2}, {model.c, 1}},
        {{model.d, 0}, {model.b, 1}}};
    for (const std::map<int, int>& observed : observations) {
        const OracleEvidence evidence(observed);
        ZUN_network net(model.net);
        ASSERT_EQ(ZUN_OK, velom_test::ApplyEvidence(net, evidence));
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        SCOPED_TRACE(::testing::Message() << observed.size() << " findings");
        ASSERT_NO_FATAL_FAILURE(ExpectUpdatedPosteriors(net, expected, {model.a, model.b, model.t, model.c, model.d}));
        double probability = -1.0;
        ASSERT_EQ(ZUN_OK, net.ProbEvidence(probability)) << net.Logger().GetLastErrorMessage();
        EXPECT_NEAR(expected.probabilityOfEvidence, probability, 1e-12);
    }
    // The forced outcomes are there as propagated evidence, and new resulting
    // states ask for propagation again.
    ZUN_network net(model.net);
    ASSERT_EQ(ZUN_OK, Belief(net, model.d).SetEvidence(1));
    for (int h : {model.c, model.a}) {
        EXPECT_TRUE(net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED)) << h;
        EXPECT_EQ(1, net.GetNode(h)->GetValue()->GetEvidence()) << h;
    }
    EXPECT_FALSE(net.GetNode(model.b)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    ASSERT_EQ(ZUN_OK, Belief(net, model.b).SetEvidence(2));
    EXPECT_TRUE(net.GetNode(model.t)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(0, net.GetNode(model.t)->GetValue()->GetEvidence());  // (1 + 2) mod 3
    ASSERT_EQ(ZUN_OK, Truth(net, model.t).SetResultingStates(ToIntArray({2, 2, 2, 2, 2, 1})));
    EXPECT_TRUE(net.GetNode(model.t)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(1, net.GetNode(model.t)->GetValue()->GetEvidence());
}

TEST(TruthTableHugin, WrittenAsAChanceNodeWithItsUnitTable) {
    MixedNetwork model;
    char path[] = "/tmp/velom_truthTable_XXXXXX.net";
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(ZUN_OK, model.net.WriteFile(path)) << model.net.Logger().GetLastErrorMessage();
    ZUN_network reread;
    const int status = reread.ReadFile(path);
    std::remove(path);
    ASSERT_EQ(ZUN_OK, status);
    // Hugin has no truth-table class: the node comes back as a CPT with the
    // same outcomes and 0/1 columns.
    for (const char* id : {"T", "D"}) {
        const int h = reread.FindNode(id), original = model.net.FindNode(id);
        ASSERT_GE(h, 0) << id;
        EXPECT_EQ(ZUN_CPT, reread.GetNode(h)->GetDefinition()->GetType()) << id;
        EXPECT_EQ(Ids(*model.net.GetNode(original)->GetDefinition()), Ids(*reread.GetNode(h)->GetDefinition()));
        EXPECT_EQ(Table(model.net, original), Table(reread, h)) << id;
    }
}
