// Decision nodes: choices without a table, their children and policy values,
// type changes to and from chance nodes, and belief updating of a network that
// holds them. Parent and outcome edits are in the definition-kinds suite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/decision.h"
#include "defs/defs_test_util.h"
#include "network/nodeVal.h"

using namespace defs_test;

namespace {

// The chance node P informs the decision D; the utility U depends on D and P.
struct PolicyDiagram {
    ZUN_network net;
    int p = AddCpt(net, "P");
    int d = net.AddNode(ZUN_LIST, "D");
    int u = net.AddNode(ZUN_TABLE, "U");
    PolicyDiagram() {
        EXPECT_EQ(ZUN_OK, net.AddArc(p, d));
        EXPECT_EQ(ZUN_OK, net.AddArc(d, u));
        EXPECT_EQ(ZUN_OK, net.AddArc(p, u));
    }
};

std::vector<int> ParentsOf(ZUN_network& net, int h) { return ToVector(net.GetNode(h)->GetParents()); }
std::vector<int> ChildrenOf(ZUN_network& net, int h) { return ToVector(net.GetNode(h)->GetChildren()); }

}  // namespace

TEST(Decision, ChoicesWithoutTableAndTheirChildren) {
    ZUN_network net;
    const int d = net.AddNode(ZUN_LIST, "D");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(d, c));
    ZUN_decision& decision = Decision(net, d);
    ASSERT_EQ(ZUN_OK, decision.AddOutcome(nullptr));
    EXPECT_EQ("Choice2", Ids(decision).back());
    EXPECT_EQ(3, decision.GetSize());
    ZUN_network lone;
    ZUN_decision& resized = Decision(lone, lone.AddNode(ZUN_LIST, "D"));
    ASSERT_EQ(ZUN_OK, resized.SetNumberOfOutcomes(5));
    EXPECT_EQ("Choice4", Ids(resized).back());
    // No table: every table operation does not apply.
    const ZUN_doubleMatrix* table = nullptr;
    for (int code : {decision.GetDefinition(table), decision.SetDefinition(std::vector<double>{0.5, 0.5}),
                     decision.MakeUniform(), decision.ReorderParents(ToIntArray({}))})
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, code);
    // The child's table has a dimension of the choices, and a new choice a uniform column.
    SetTable(net, c, {0.1, 0.9, 0.7, 0.3, 0.2, 0.8});
    ASSERT_EQ(ZUN_OK, decision.InsertOutcome(1, "Middle"));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.5, 0.5, 0.7, 0.3, 0.2, 0.8}), Table(net, c));
    ASSERT_EQ(ZUN_OK, decision.RemoveOutcome(0));
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.7, 0.3, 0.2, 0.8}), Table(net, c));

    // Its value is a policy-values object (copies: DiscreteEvidence.PolicyValues...).
    ZUN_nodeVal& value = *net.GetNode(d)->GetValue();
    EXPECT_EQ(6, value.GetType());
    ASSERT_EQ(ZUN_OK, value.SetEvidence(2));
    EXPECT_STREQ("Choice2", value.GetEvidenceId());
}

TEST(Decision, TypeChangesToAndFromChanceNodes) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int q = AddCpt(net, "Q");
    const int d = net.AddNode(ZUN_LIST, "D");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, Decision(net, d).SetNumberOfOutcomes(3));
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.AddArc(q, d));
    ASSERT_EQ(ZUN_OK, net.AddArc(d, c));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));

    // Into a chance node: the informational arcs go, the choices and the
    // evidence stay, the arc to the child stays.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_CPT));
    EXPECT_EQ(18, net.GetNode(d)->GetDefinition()->GetType());
    EXPECT_TRUE(ParentsOf(net, d).empty());
    for (int parent : {p, q}) EXPECT_TRUE(ChildrenOf(net, parent).empty()) << parent;
    EXPECT_EQ(std::vector<int>{c}, ChildrenOf(net, d));
    EXPECT_EQ((std::vector<std::string>{"Choice0", "Choice1", "Choice2"}), Ids(Cpt(net, d)));
    EXPECT_EQ((std::vector<int>{3}), Sizes(net, d));
    for (double entry : Table(net, d)) EXPECT_DOUBLE_EQ(1.0 / 3.0, entry);
    EXPECT_EQ(3, net.GetNode(d)->GetValue()->GetType());
    EXPECT_EQ(1, net.GetNode(d)->GetValue()->GetEvidence());

    // Back into a decision: arcs from chance parents are allowed and kept.
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_LIST));
    EXPECT_EQ(std::vector<int>{p}, ParentsOf(net, d));
    EXPECT_EQ((std::vector<std::string>{"Choice0", "Choice1", "Choice2"}), Ids(Decision(net, d)));
    EXPECT_EQ(6, net.GetNode(d)->GetValue()->GetType());
    EXPECT_EQ(1, net.GetNode(d)->GetValue()->GetEvidence());
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));

    // Into a utility node: parents go, the arc to the chance child is refused
    // by the arc rule, the node has no outcomes and becomes auxiliary.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_TABLE));
    EXPECT_TRUE(ParentsOf(net, d).empty());
    EXPECT_TRUE(ChildrenOf(net, d).empty());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(d)->GetDefinition()->GetNumberOfOutcomes());
    EXPECT_EQ(ZUN_DIAG_AUXILIARY, net.GetNode(d)->GetFlags());
    EXPECT_EQ(4, net.GetNode(d)->GetValue()->GetType());
    EXPECT_EQ((std::vector<int>{2}), Sizes(net, c));

    // A decision made from a node without outcomes gets State0 and State1.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_LIST));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(Decision(net, d)));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetNode(d)->GetValue()->GetEvidence());
}

TEST(Decision, BeliefUpdateGoesToTheInfluenceDiagramSolvers) {
    // Algorithm 0 evaluates the policies (the stale indexing is replaced);
    // algorithm 1 is not in the engine yet and answers -51 with its message.
    PolicyDiagram diagram;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "P, D and U not built";
    ZUN_network& net = diagram.net;
    const int p = diagram.p, d = diagram.d, u = diagram.u;
    ASSERT_EQ(ZUN_OK, net.GetNode(u)->GetValue()->AddIndexingParent(d));
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(net.GetNode(u)->GetValue()->GetMatrix()->GetSizes()));
    net.GetNode(p)->GetValue()->SetFlags(ZUN_VALUE_VALID);

    EXPECT_EQ(ZUN_OK, net.UpdateBeliefs());
    for (int h : {p, d, u}) EXPECT_TRUE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
    EXPECT_EQ((std::vector<int>{p, d}), ToVector(net.GetNode(u)->GetValue()->GetIndexingParents()));
    EXPECT_EQ((std::vector<int>{2, 2, 1}), ToVector(net.GetNode(u)->GetValue()->GetMatrix()->GetSizes()));
    EXPECT_EQ((std::vector<int>{2, 2}), ToVector(net.GetNode(d)->GetValue()->GetMatrix()->GetSizes()));
    // Every utility is 1.0, and so is every expected utility.
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1}), velom_test::ValuesOf(*net.GetNode(u)->GetValue()->GetMatrix()));

    net.SetDefaultIDAlgorithm(1);
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(0));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.UpdateBeliefs());
    EXPECT_STREQ("Influence diagram algorithm 1 (best policy) is not available yet",
                 net.Logger().GetLastErrorMessage());

    // A decision alone is enough to make the network an influence diagram.
    ZUN_network lone;
    lone.AddNode(ZUN_LIST, "D");
    EXPECT_EQ(ZUN_OK, lone.UpdateBeliefs());
    EXPECT_STREQ("Utilities not specified. Policies cannot be evaluated", lone.Logger().GetLastErrorMessage());
    EXPECT_FALSE(lone.GetNode(0)->GetValue()->IsValueValid());
}

TEST(Decision, DiagramSurvivesNetworkOperations) {
    PolicyDiagram diagram;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "P, D and U not built";
    ZUN_network& net = diagram.net;
    net.EnableRelevance(true);
    const int p = diagram.p, d = diagram.d, u = diagram.u;
    ASSERT_EQ(ZUN_OK, Cpt(net, p).SetDefinition(std::vector<double>{0.3, 0.7}));
    ASSERT_EQ(ZUN_OK, net.GetNode(u)->GetDefinition()->SetDefinition(std::vector<double>{1, 2, 3, 4}));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetValue()->SetEvidence(0));
    EXPECT_EQ(1, net.HasDecisionEvidence());
    EXPECT_EQ((std::vector<int>{p, d, u}), ToVector(net.PartialOrdering()));

    // A copy keeps the kinds, choices, utilities and the decision's evidence.
    ZUN_network copy(net);
    EXPECT_EQ(17, copy.GetNode(d)->GetDefinition()->GetType());
    EXPECT_EQ(8, copy.GetNode(u)->GetDefinition()->GetType());
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), velom_test::ValuesOf(*copy.GetNode(u)->GetDefinition()->GetTable()));
    EXPECT_EQ(1, copy.GetNode(d)->GetValue()->GetEvidence());
    EXPECT_EQ(4, copy.GetNode(u)->GetValue()->GetType());

    bool depends = false;
    ASSERT_EQ(ZUN_OK, net.DependsOnParent(d, u, depends, 0.1));
    EXPECT_TRUE(depends);
    ASSERT_EQ(ZUN_OK, net.ClearDecisionEvidence());
    EXPECT_EQ(0, net.HasDecisionEvidence());
    EXPECT_EQ(0, net.GetNode(p)->GetValue()->GetEvidence());
    ASSERT_EQ(ZUN_OK, net.ClearAllEvidence());
    // U's parents are (D, P); deleting D keeps the utilities at its first choice.
    ASSERT_EQ(ZUN_OK, net.DeleteNode(d));
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(net.GetNode(u)->GetDefinition()->GetTable()->GetSizes()));
    EXPECT_EQ((std::vector<double>{1, 2}), velom_test::ValuesOf(*net.GetNode(u)->GetDefinition()->GetTable()));
    ASSERT_EQ(ZUN_OK, net.RemoveAllNodes());
}
