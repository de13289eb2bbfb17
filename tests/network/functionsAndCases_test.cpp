// User-defined functions replaced across equation and MAU nodes: a list that
// one node cannot use is refused and every node keeps the old functions; an
// accepted one rebinds them all. Saved cases with continuous entries on
// equation nodes and on discrete nodes with intervals: stored, replaced,
// read back, copied with the network, and refused where the node takes no
// value.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/expectedUtility.h"
#include "defs/mau.h"
#include "network/cases.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

ZUN_equation& Eq(ZUN_network& net, int h) { return dynamic_cast<ZUN_equation&>(Def(net, h)); }
ZUN_mau& Mau(ZUN_network& net, int h) { return dynamic_cast<ZUN_mau&>(Def(net, h)); }

// Y's equation evaluated at X = x.
double EvaluateAt(ZUN_network& net, int y, double x) {
    double value = 0.0;
    EXPECT_EQ(ZUN_OK, Eq(net, y).Evaluate({{"X", x}}, value));
    return value;
}

// The MAU node's expected utility combined from its attributes' single entries.
double Combined(ZUN_network& net, int m) {
    auto& value = dynamic_cast<ZUN_mauExpectedUtility&>(Value(net, m));
    EXPECT_EQ(ZUN_OK, value.Combine());
    return (*value.GetMatrix())[0];
}

void SetUtility(ZUN_network& net, int h, double utility) {
    ZUN_doubleMatrix& matrix = *Value(net, h).GetMatrix();
    const int one = 1;
    ASSERT_EQ(ZUN_OK, matrix.Setup(&one, 1));
    matrix[0] = utility;
}

}  // namespace

// M = g(U1, U2) stands before Y = f(X) + 1 in handle order, so a list that
// only Y refuses has been checked against M already.
TEST(UserFunctions, RefusedListsLeaveEquationAndMauNodesOnTheOldFunctions) {
    ZUN_network net;
    const int u1 = net.AddNode(ZUN_TABLE, "U1"), u2 = net.AddNode(ZUN_TABLE, "U2");
    const int m = net.AddNode(ZUN_MAU, "M");
    const int x = net.AddNode(ZUN_EQUATION, "X"), y = net.AddNode(ZUN_EQUATION, "Y");
    int index = -1, position = -1;
    std::string message;
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(x) = 2*x", "g(a, b) = a*b"}, index, position, message)) << message;
    ASSERT_EQ(ZUN_OK, Eq(net, y).SetEquation("Y = f(X) + 1", nullptr, nullptr));
    ASSERT_EQ(ZUN_OK, Mau(net, m).SetExpressions({"g(U1, U2)"}, nullptr));
    ASSERT_EQ((std::vector<int>{x}), Parents(net, y));
    SetUtility(net, u1, 3);
    SetUtility(net, u2, 5);
    const std::string equation = Eq(net, y).GetEquationText();
    std::vector<std::string> expressions;
    ASSERT_EQ(ZUN_OK, Mau(net, m).GetExpressions(expressions));
    std::vector<std::string> functions;
    net.GetExtFunctionList(functions, true);
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(9.0, EvaluateAt(net, y, 4));
    EXPECT_EQ(15.0, Combined(net, m));

    const struct {
        std::vector<std::string> definitions;
        int index;
        const char* message;
    } refused[] = {
        {{"f(x, y) = x + y", "g(a, b) = a - b"}, 0, "f: expected parameter count is 2 in node Y"},
        {{"f(x) = 5*x", "g(a) = a"}, 1, "g: expected parameter count is 1 in node M"},
        {{"f(x) = 5*x", "g(a, b) = a + b*Normal(0, 1)"}, 1, "g: random number generators not allowed in node M"},
        {{"f(x) = 5*x"}, -1, "g: function not found in node M"},
        {{"g(a, b) = a + b"}, -1, "f: function not found in node Y"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.message);
        message.clear();
        EXPECT_EQ(ZUN_INVALID_VALUE, net.SetExtFunctions(row.definitions, index, position, message));
        EXPECT_EQ(row.message, message);
        EXPECT_EQ(row.index, index);
        EXPECT_EQ(0, position);
        EXPECT_EQ(kept, net.ExtFunctions());
        std::vector<std::string> now;
        net.GetExtFunctionList(now, true);
        EXPECT_EQ(functions, now);
        EXPECT_EQ(equation, Eq(net, y).GetEquationText());
        ASSERT_EQ(ZUN_OK, Mau(net, m).GetExpressions(now));
        EXPECT_EQ(expressions, now);
        EXPECT_EQ(9.0, EvaluateAt(net, y, 4));
        EXPECT_EQ(15.0, Combined(net, m));
    }

    // Random functions are allowed in equations: accepted with a deterministic g.
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(x) = 5*x", "g(a, b) = 2*a + b"}, index, position, message)) << message;
    EXPECT_EQ(21.0, EvaluateAt(net, y, 4));
    EXPECT_EQ(11.0, Combined(net, m));
    EXPECT_EQ(equation, Eq(net, y).GetEquationText());
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"F(x) = x + Normal(0, 1)*0", "g(a, b) = a + 0*b"}, index, position, message))
        << message;
    EXPECT_EQ(4.0, EvaluateAt(net, y, 3));
    EXPECT_EQ(3.0, Combined(net, m));
}

TEST(Cases, ContinuousEntriesOnEquationAndIntervalNodes) {
    ZUN_network net;
    const int x = net.AddNode(ZUN_EQUATION, "X"), y = net.AddNode(ZUN_EQUATION, "Y");
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetEquation("X = Normal(0, 1)", nullptr, nullptr));
    ASSERT_EQ(ZUN_OK, Eq(net, y).SetEquation("Y = 2*X + 1", nullptr, nullptr));
    const int d = AddCpt(net, "D", 3), points = AddCpt(net, "P"), plain = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, dynamic_cast<ZUN_discDef&>(Def(net, d)).SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    ASSERT_EQ(ZUN_OK, dynamic_cast<ZUN_discDef&>(Def(net, points)).SetPointValues(std::vector<double>{1, 3}));
    const int utility = net.AddNode(ZUN_TABLE, "U");

    ZUN_case& c = *net.AddCase("Measured");
    // The rows are evaluated in order: a sequence of calls on the case.
    ExpectCodes({
        {"negative handle", c.AddContEvidence(-1, 1.0), ZUN_OUT_OF_RANGE},
        {"free handle", c.AddContEvidence(99, 1.0), ZUN_OUT_OF_RANGE},
        {"no intervals", c.AddContEvidence(plain, 1.0), ZUN_WRONG_NODE_TYPE},
        {"point values", c.AddContEvidence(points, 1.0), ZUN_WRONG_NODE_TYPE},
        {"utility", c.AddContEvidence(utility, 1.0), ZUN_WRONG_NODE_TYPE},
        {"replace on no intervals", c.ReplaceContEvidence(plain, 1.0), ZUN_WRONG_NODE_TYPE},
        {"equation", c.AddContEvidence(x, 4.0), ZUN_OK},
        {"equation again", c.AddContEvidence(x, 5.0), ZUN_DUPLICATED_IDENTIFIER},
        {"outcome on it", c.AddEvidence(x, 0), ZUN_DUPLICATED_IDENTIFIER},
        {"intervals", c.AddContEvidence(d, 2.5), ZUN_OK},
        {"replaced", c.ReplaceContEvidence(x, 4.5), ZUN_OK},
        {"outcome elsewhere", c.AddEvidence(plain, 1), ZUN_OK},
        {"replace creates", c.ReplaceContEvidence(y, 10.0), ZUN_OK},
        {"count", c.GetEvidenceCount(), 4},
    });

    // Read back in insertion order; an entry of another kind is -51.
    const std::vector<std::pair<int, double>> stored = {{x, 4.5}, {d, 2.5}, {y, 10.0}};
    std::vector<std::pair<int, double>> read;
    int node = -1, outcome = -1;
    double value = 0.0;
    for (int i = 0; i < c.GetEvidenceCount(); ++i)
        if (c.GetContEvidence(i, node, value) == ZUN_OK) read.emplace_back(node, value);
    EXPECT_EQ(stored, read);
    std::vector<double> likelihoods;
    ExpectCodes({{"outcome of a value", c.GetEvidence(0, node, outcome), ZUN_WRONG_NODE_TYPE},
                 {"likelihoods of a value", c.GetVirtualEvidence(1, node, likelihoods), ZUN_WRONG_NODE_TYPE},
                 {"value of an outcome", c.GetContEvidence(c.FindRecord(plain), node, value), ZUN_WRONG_NODE_TYPE},
                 {"record 4", c.GetContEvidence(4, node, value), ZUN_OUT_OF_RANGE},
                 {"record -1", c.GetContEvidence(-1, node, value), ZUN_OUT_OF_RANGE}});

    // A plate node's values by slice: one for slice 2 alone leaves slice 0
    // without an entry (-3 for the plain reader).
    const int z = net.AddNode(ZUN_EQUATION, "Z");
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(z, 3));
    ExpectCodes({
        {"slice 2", c.AddTemporalContEvidence(z, 2, 7.5), ZUN_OK},
        {"negative slice", c.AddTemporalContEvidence(z, -1, 1.0), ZUN_OUT_OF_RANGE},
        {"outside the plate", c.AddTemporalContEvidence(d, 1, 1.0), ZUN_WRONG_NODE_TYPE},
        {"slice-0 reader", c.GetContEvidence(c.FindRecord(z), node, value), ZUN_NO_ITEM},
        {"slice 2 is a value", c.IsTemporalContEvidence(z, 2), 1},
        {"slice 0 is not", c.IsTemporalContEvidence(z, 0), 0},
    });
    ZUN_case::OutcomeList outcomes;
    ZUN_case::ValueList values;
    ZUN_case::LikelihoodList virtuals;
    ASSERT_EQ(ZUN_OK, c.GetTemporalEvidence(c.FindRecord(z), node, outcomes, values, virtuals));
    EXPECT_EQ((ZUN_case::ValueList{{2, 7.5}}), values);
    ASSERT_EQ(ZUN_OK, net.DeleteNode(z));
    EXPECT_EQ(ZUN_INVALID_VALUE, c.FindRecord(z));

    // A copy of the network keeps the case, and the two go their own ways.
    ZUN_network copy;
    copy = net;
    ZUN_case* copied = copy.GetCase("Measured");
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(&copy, copied->GetNetwork());
    ASSERT_EQ(ZUN_OK, c.ReplaceContEvidence(d, 1.5));
    read.clear();
    for (int i = 0; i < copied->GetEvidenceCount(); ++i)
        if (copied->GetContEvidence(i, node, value) == ZUN_OK) read.emplace_back(node, value);
    EXPECT_EQ(stored, read);

    // Type changes: into an equation only values survive, so the outcome
    // record of C goes and D keeps its value.
    ASSERT_EQ(ZUN_OK, net.GetNode(plain)->ChangeType(ZUN_EQUATION));
    EXPECT_EQ(ZUN_INVALID_VALUE, c.FindRecord(plain));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_EQUATION));
    ASSERT_EQ(ZUN_OK, c.GetContEvidence(c.FindRecord(d), node, value));
    EXPECT_EQ(std::make_pair(d, 1.5), std::make_pair(node, value));
    // A deleted node takes its record with it.
    ASSERT_EQ(ZUN_OK, net.DeleteNode(x));
    EXPECT_EQ(ZUN_INVALID_VALUE, c.FindRecord(x));
    EXPECT_EQ(2, c.GetEvidenceCount());
}

// A reorder of a node's outcomes carries the saved entries along: the outcome
// moves to its new place and the likelihoods are permuted with the outcomes
// (new position k holds old outcome order[k]).
TEST(Cases, EntriesFollowAReorderOfTheOutcomes) {
    ZUN_network net;
    const int pair = AddCpt(net, "Pair"), three = AddCpt(net, "Three", 3), chosen = AddCpt(net, "Chosen", 3);
    ZUN_case& c = *net.AddCase("Saved");
    ASSERT_TRUE(AllOk({c.AddVirtualEvidence(pair, {0.2, 0.8}), c.AddVirtualEvidence(three, {0.1, 0.3, 0.6}),
                       c.AddEvidence(chosen, 0)}));
    ASSERT_EQ(ZUN_OK, Def(net, pair).ChangeOrderOfOutcomes(ToIntArray({1, 0})));
    for (const int h : {three, chosen}) ASSERT_EQ(ZUN_OK, Def(net, h).ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
    const std::vector<std::vector<double>> expected = {{0.8, 0.2}, {0.6, 0.1, 0.3}};
    for (int i = 0; i < 2; ++i) {
        int node = -1;
        std::vector<double> likelihoods;
        ASSERT_EQ(ZUN_OK, c.GetVirtualEvidence(c.FindRecord(i == 0 ? pair : three), node, likelihoods));
        EXPECT_EQ(expected[static_cast<size_t>(i)], likelihoods);
    }
    int node = -1, outcome = -1;
    ASSERT_EQ(ZUN_OK, c.GetEvidence(c.FindRecord(chosen), node, outcome));
    EXPECT_EQ(1, outcome);
}
