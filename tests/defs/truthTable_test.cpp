// Truth tables: resulting states, what they report after edits, conversions,
// the propagation a new table asks for, and belief updating checked against a
// brute-force model whose tables are written here from the functions the truth
// tables stand for. How the table moves under edits is in the definition-kinds suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/random.h"
#include "core/status.h"
#include "defs/defs_test_util.h"
#include "defs/truthTable.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace defs_test;
using velom_test::JointOracle;
using velom_test::OracleEvidence;

namespace {

ZUN_truthTable& Truth(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_truthTable&>(*net.GetNode(h)->GetDefinition());
}

int AddTruth(ZUN_network& net, const char* id, int outcomes = 2) {
    const int h = net.AddNode(ZUN_TRUTHTABLE, id);
    EXPECT_GE(h, 0);
    if (outcomes != 2) {
        EXPECT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes));
    }
    return h;
}

std::vector<double> TableOf(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*net.GetNode(h)->GetDefinition()->GetTable());
}

// The 0/1 table of a deterministic node: one column of `outcomes` entries per
// resulting state, 1.0 at that state.
std::vector<double> UnitColumns(const std::vector<int>& states, int outcomes) {
    std::vector<double> table;
    for (int s : states)
        for (int j = 0; j < outcomes; ++j) table.push_back(j == s ? 1.0 : 0.0);
    return table;
}

std::vector<int> States(const ZUN_truthTable& truth, std::vector<int> prefix = {}) {
    ZUN_intArray out = velom_test::ToIntArray(prefix);
    EXPECT_EQ(ZUN_OK, truth.GetResultingStates(out));
    return ToVector(out);
}

ZUN_stringArray Strings(const std::vector<std::string>& texts) {
    ZUN_stringArray array;
    for (const std::string& text : texts) array.Add(text.c_str());
    return array;
}

std::vector<std::string> StringsOf(const ZUN_stringArray& array) {
    std::vector<std::string> texts;
    for (int i = 0; i < array.GetSize(); ++i) texts.push_back(array.GetString(i) ? array.GetString(i) : "<null>");
    return texts;
}

}  // namespace

TEST(TruthTable, StatesUnderEditsAndLooseDefinitions) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int t = AddTruth(net, "T", 3);
    ASSERT_EQ(ZUN_OK, net.AddArc(p, t));
    ZUN_truthTable& truth = Truth(net, t);
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(velom_test::ToIntArray({2, 1})));
    // A new parent state gets a uniform column, which holds no 1.0: state 0.
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->AddOutcome("extra"));
    EXPECT_EQ((std::vector<int>{2, 1, 0}), States(truth));
    // A new own outcome at 0 shifts the states; removing the outcome a column
    // relied on leaves that column without a 1.0.
    ASSERT_EQ(ZUN_OK, truth.InsertOutcome(0, "zero"));
    EXPECT_EQ((std::vector<int>{3, 2, 0}), States(truth));
    ASSERT_EQ(ZUN_OK, truth.RemoveOutcome(3));
    EXPECT_EQ((std::vector<int>{0, 2, 0}), States(truth));
    // Reordered parent and own outcomes move the unit entries with them: old
    // state s is now at the position k with order[k] = s.
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(velom_test::ToIntArray({0, 1, 2})));
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->ChangeOrderOfOutcomes(velom_test::ToIntArray({2, 0, 1})));
    EXPECT_EQ((std::vector<int>{2, 0, 1}), States(truth));
    ASSERT_EQ(ZUN_OK, truth.ChangeOrderOfOutcomes(velom_test::ToIntArray({1, 2, 0})));
    EXPECT_EQ((std::vector<int>{1, 2, 0}), States(truth));
    ASSERT_EQ(ZUN_OK, net.RemoveArc(p, t));
    EXPECT_EQ((std::vector<int>{1}), States(truth));
    // A new own count on a childless node goes through the default
    // parameters: the first outcome again.
    ASSERT_EQ(ZUN_OK, truth.SetNumberOfOutcomes(4));
    EXPECT_EQ(UnitColumns({0}, 4), TableOf(net, t));

    // The factory for a handle that is no node yet: one dimension.
    std::unique_ptr<ZUN_nodeDef> loose = ZUN_nodeDef::CreateDefinition(ZUN_TRUTHTABLE, &net, 7, "X");
    ASSERT_NE(nullptr, loose);
    EXPECT_EQ(ZUN_TRUTHTABLE, loose->GetType());
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), velom_test::ValuesOf(*loose->GetTable()));
}

TEST(TruthTable, ResultingStatesByIndexAndById) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B", 3);
    const int t = AddTruth(net, "T", 3);
    ASSERT_EQ(ZUN_OK, net.AddArc(a, t));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, t));
    ZUN_truthTable& truth = Truth(net, t);
    ASSERT_EQ(ZUN_OK, truth.RenameOutcomes(std::vector<std::string>{"lo", "mid", "hi"}));

    // Six columns over (A, B): T = (a + b) mod 3. Getting appends to what the
    // output already holds.
    const std::vector<int> sum = {0, 1, 2, 1, 2, 0};
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(velom_test::ToIntArray(sum)));
    EXPECT_EQ(UnitColumns(sum, 3), TableOf(net, t));
    EXPECT_EQ((std::vector<int>{9, 0, 1, 2, 1, 2, 0}), States(truth, {9}));
    ZUN_stringArray ids = Strings({"first"});
    ASSERT_EQ(ZUN_OK, truth.GetResultingStateIds(ids));
    EXPECT_EQ((std::vector<std::string>{"first", "lo", "mid", "hi", "mid", "hi", "lo"}), StringsOf(ids));

    // Refusals leave the table as it is.
    const std::vector<double> before = TableOf(net, t);
    const struct {
        const char* what;
        int code, expected;
    } refusals[] = {
        {"one state too few", truth.SetResultingStates(velom_test::ToIntArray({0, 0, 0, 0, 0})), ZUN_INVALID_VALUE},
        {"one too many", truth.SetResultingStates(velom_test::ToIntArray({0, 0, 0, 0, 0, 0, 0})), ZUN_INVALID_VALUE},
        {"the outcome count", truth.SetResultingStates(velom_test::ToIntArray({0, 0, 0, 0, 0, 3})), ZUN_OUT_OF_RANGE},
        {"negative", truth.SetResultingStates(velom_test::ToIntArray({-1, 0, 0, 0, 0, 0})), ZUN_OUT_OF_RANGE},
        {"no outcome", truth.SetResultingStates(Strings({"lo", "lo", "lo", "lo", "lo", "top"})), ZUN_OUT_OF_RANGE},
        {"ids too few", truth.SetResultingStates(Strings({"lo"})), ZUN_INVALID_VALUE},
    };
    for (const auto& refusal : refusals) EXPECT_EQ(refusal.expected, refusal.code) << refusal.what;
    EXPECT_EQ(before, TableOf(net, t));
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(Strings({"hi", "hi", "lo", "mid", "lo", "mid"})));
    EXPECT_EQ(UnitColumns({2, 2, 0, 1, 0, 1}, 3), TableOf(net, t));

    // No temporal definition exists for a node outside a plate.
    ZUN_intArray temporal;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, truth.GetTemporalResultingStates(1, temporal));
    EXPECT_EQ(0, temporal.GetSize());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, truth.SetTemporalResultingStates(1, velom_test::ToIntArray(sum)));
}

TEST(TruthTable, NoUniformFormAndRandomUnitColumns) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3);
    const int q = AddCpt(net, "Q");
    const int t = AddTruth(net, "T", 4);
    ASSERT_EQ(ZUN_OK, net.AddArc(p, t));
    ASSERT_EQ(ZUN_OK, net.AddArc(q, t));
    ZUN_truthTable& truth = Truth(net, t);
    ASSERT_EQ(ZUN_OK, truth.SetResultingStates(velom_test::ToIntArray({3, 1, 2, 0, 1, 1})));
    const std::vector<double> before = TableOf(net, t);
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, truth.MakeUniform());
    EXPECT_EQ(before, TableOf(net, t));

    // Each column's state is one NextInt(own count) draw, in column order.
    ZUN_random generator(11);
    ASSERT_EQ(ZUN_OK, truth.Randomize(generator));
    ZUN_random replay(11);
    std::vector<int> expected;
    for (int column = 0; column < 6; ++column) expected.push_back(replay.NextInt(4));
    EXPECT_EQ(UnitColumns(expected, 4), TableOf(net, t));
    EXPECT_EQ(expected, States(truth));
}

TEST(TruthTable, ConversionsKeepTheMostProbableOutcome) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 4);
    const int c = AddCpt(net, "C", 3);
    const int child = AddCpt(net, "K");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(c, child));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"x", "y", "z"}));
    // The first column's largest entry is below the next column's first.
    SetTable(net, c, {0.3, 0.4, 0.3, 0.5, 0.5, 0.0, 0.2, 0.4, 0.4, 0.1, 0.1, 0.8});
    ASSERT_EQ(ZUN_OK, Belief(net, c).SetEvidence(1));

    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_TRUTHTABLE));
    ZUN_truthTable& truth = Truth(net, c);
    // The largest entry wins; of equal largest entries the first.
    EXPECT_EQ(UnitColumns({1, 0, 1, 2}, 3), TableOf(net, c));
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Ids(truth));
    EXPECT_EQ(1, net.GetNode(c)->GetParents().GetSize());
    EXPECT_EQ(1, net.GetNode(c)->GetChildren().GetSize());
    EXPECT_EQ(1, Belief(net, c).GetEvidence());

    // Back to a CPT the 0/1 table stays.
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_CPT));
    EXPECT_EQ(ZUN_CPT, net.GetNode(c)->GetDefinition()->GetType());
    EXPECT_EQ(UnitColumns({1, 0, 1, 2}, 3), TableOf(net, c));

    // A decision has no table and loses its parents: the first outcome, its
    // choices kept.
    const int d = net.AddNode(ZUN_LIST, "D");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_TRUTHTABLE));
    EXPECT_EQ(0, net.GetNode(d)->GetParents().GetSize());
    EXPECT_EQ((std::vector<std::string>{"Choice0", "Choice1"}), Ids(*net.GetNode(d)->GetDefinition()));
    EXPECT_EQ((std::vector<double>{1.0, 0.0}), TableOf(net, d));
}

// ---- Deterministic evidence propagation through truth tables ----

namespace {

// A -> T -> U, both truth tables copying their parent.
struct CopyChain {
    ZUN_network net;
    int a, t, u;
    CopyChain() {
        a = AddCpt(net, "A");
        t = AddTruth(net, "T");
        u = AddTruth(net, "U");
        EXPECT_EQ(ZUN_OK, net.AddArc(a, t));
        EXPECT_EQ(ZUN_OK, net.AddArc(t, u));
        EXPECT_EQ(ZUN_OK, Truth(net, t).SetResultingStates(velom_test::ToIntArray({0, 1})));
        EXPECT_EQ(ZUN_OK, Truth(net, u).SetResultingStates(velom_test::ToIntArray({0, 1})));
        SetTable(net, a, {0.4, 0.6});
    }
    bool Propagated(int h) { return net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED); }
    int Evidence(int h) { return net.GetNode(h)->GetValue()->GetEvidence(); }
};

}  // namespace

TEST(TruthTablePropagation, NewResultingStatesArePropagated) {
    // Forcing, conflicts and impossible outcomes through deterministic tables
    // are the propagation's own (network tests); what is the truth table's is
    // that setting its states asks for propagation: evidence on A, then T's
    // states change and T and U follow.
    CopyChain m;
    ASSERT_EQ(ZUN_OK, Belief(m.net, m.a).SetEvidence(0));
    EXPECT_TRUE(m.Propagated(m.t));
    EXPECT_EQ(0, m.Evidence(m.u));
    ASSERT_EQ(ZUN_OK, Truth(m.net, m.t).SetResultingStates(velom_test::ToIntArray({1, 0})));
    EXPECT_TRUE(m.Propagated(m.t));
    EXPECT_EQ(1, m.Evidence(m.t));
    EXPECT_EQ(1, m.Evidence(m.u));
}

// ---- Belief updating against the brute-force model ----

namespace {

// A (2) and B (3) roots; T (3) = (a + b) mod 3, a truth table; C (2) a CPT
// under T; D (2) = c AND a, a truth table with parents C, A.
struct MixedNetwork {
    ZUN_network net;
    int a, b, t, c, d;
    const std::vector<double> tableA{0.3, 0.7};
    const std::vector<double> tableB{0.2, 0.5, 0.3};
    const std::vector<double> tableC{0.9, 0.1, 0.4, 0.6, 0.2, 0.8};

    // T's and D's resulting states, written from the functions.
    std::vector<int> sum, both;

    MixedNetwork() {
        a = AddCpt(net, "A");
        b = AddCpt(net, "B", 3);
        t = AddTruth(net, "T", 3);
        c = AddCpt(net, "C");
        d = AddTruth(net, "D");
        for (const auto& arc : std::vector<std::pair<int, int>>{{a, t}, {b, t}, {t, c}, {c, d}, {a, d}})
            EXPECT_EQ(ZUN_OK, net.AddArc(arc.first, arc.second));
        SetTable(net, a, tableA);
        SetTable(net, b, tableB);
        SetTable(net, c, tableC);
        for (int ia = 0; ia < 2; ++ia)
            for (int ib = 0; ib < 3; ++ib) sum.push_back((ia + ib) % 3);
        for (int ic = 0; ic < 2; ++ic)
            for (int ia = 0; ia < 2; ++ia) both.push_back(ic == 1 && ia == 1 ? 1 : 0);
        EXPECT_EQ(ZUN_OK, Truth(net, t).SetResultingStates(velom_test::ToIntArray(sum)));
        EXPECT_EQ(ZUN_OK, Truth(net, d).SetResultingStates(velom_test::ToIntArray(both)));
    }

    // The same network described from the functions, not read from the engine.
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
        ASSERT_NO_FATAL_FAILURE(
            defs_test::ExpectUpdatedPosteriors(net, expected, {model.a, model.b, model.t, model.c, model.d}));
        double probability = -1.0;
        ASSERT_EQ(ZUN_OK, net.ProbEvidence(probability)) << net.Logger().GetLastErrorMessage();
        EXPECT_NEAR(expected.probabilityOfEvidence, probability, 1e-12);
    }
    // The forced outcomes are there as propagated evidence.
    ZUN_network net(model.net);
    ASSERT_EQ(ZUN_OK, Belief(net, model.d).SetEvidence(1));
    for (int h : {model.c, model.a}) {
        EXPECT_TRUE(net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED)) << h;
        EXPECT_EQ(1, net.GetNode(h)->GetValue()->GetEvidence()) << h;
    }
    EXPECT_FALSE(net.GetNode(model.b)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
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
        const int h = reread.FindNode(id);
        ASSERT_GE(h, 0) << id;
        const int original = model.net.FindNode(id);
        EXPECT_EQ(ZUN_CPT, reread.GetNode(h)->GetDefinition()->GetType()) << id;
        EXPECT_EQ(Ids(*model.net.GetNode(original)->GetDefinition()), Ids(*reread.GetNode(h)->GetDefinition()));
        EXPECT_EQ(TableOf(model.net, original), TableOf(reread, h)) << id;
    }
}
