// Decision and utility nodes: choices without a table, utilities with their
// range, normalisation and conversions, expected-utility values, and a small
// influence diagram through belief updating and network operations. Parent
// and outcome edits are in the definition-kinds suite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers.h"
#include "defs/expectedUtility.h"
#include "defs/utilityTable.h"
#include "defs_test_util.h"

using namespace defs_test;

namespace {

ZUN_utility& Utility(ZUN_network& net, int h) { return DefinitionOf<ZUN_utility>(net, h); }
void SetUtilities(ZUN_network& net, int h, const std::vector<double>& values) {
    ASSERT_EQ(ZUN_OK, Utility(net, h).SetDefinition(values));
}
std::vector<int> ParentsOf(ZUN_network& net, int h) { return ToVector(net.GetNode(h)->GetParents()); }
std::vector<double> MatrixValues(const ZUN_nodeVal& value) { return ValuesOf(*value.GetMatrix()); }
std::vector<int> MatrixSizes(const ZUN_nodeVal& value) { return ToVector(value.GetMatrix()->GetSizes()); }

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

}  // namespace

TEST(Decision, ChoicesWithoutTableAndTypeChanges) {
    ZUN_network net;
    const int p = AddCpt(net, "P"), d = net.AddNode(ZUN_LIST, "D"), c = AddCpt(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(d, c));
    ZUN_decision& decision = Decision(net, d);
    ASSERT_EQ(ZUN_OK, decision.AddOutcome(nullptr));
    EXPECT_EQ("Choice2", Ids(decision).back());
    EXPECT_EQ(3, decision.GetSize());
    const ZUN_doubleMatrix* table = nullptr;
    for (int code : {decision.GetDefinition(table), decision.SetDefinition(std::vector<double>{0.5, 0.5}),
                     decision.MakeUniform(), decision.ReorderParents(ToIntArray({}))})
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, code);
    // The child's table has a dimension of the choices, and a new choice a uniform column.
    SetTable(net, c, {0.1, 0.9, 0.7, 0.3, 0.2, 0.8});
    ASSERT_EQ(ZUN_OK, decision.InsertOutcome(1, "Middle"));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.5, 0.5, 0.7, 0.3, 0.2, 0.8}), Table(net, c));
    ASSERT_EQ(ZUN_OK, decision.RemoveOutcome(1));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.7, 0.3, 0.2, 0.8}), Table(net, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));
    EXPECT_EQ(6, net.GetNode(d)->GetValue()->GetType());
    EXPECT_STREQ("Choice1", net.GetNode(d)->GetValue()->GetEvidenceId());

    // Into a chance node: the informational arc goes, the choices, the
    // evidence and the arc to the child stay.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_CPT));
    EXPECT_TRUE(ParentsOf(net, d).empty());
    EXPECT_EQ(0, net.GetNode(p)->GetChildren().GetSize());
    EXPECT_EQ((std::vector<std::string>{"Choice0", "Choice1", "Choice2"}), Ids(Cpt(net, d)));
    for (double entry : Table(net, d)) EXPECT_DOUBLE_EQ(1.0 / 3.0, entry);
    EXPECT_EQ(3, net.GetNode(d)->GetValue()->GetType());
    EXPECT_EQ(1, net.GetNode(d)->GetValue()->GetEvidence());
    // Back into a decision: arcs from chance parents are kept.
    ASSERT_EQ(ZUN_OK, net.AddArc(p, d));
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_LIST));
    EXPECT_EQ(std::vector<int>{p}, ParentsOf(net, d));
    EXPECT_EQ(6, net.GetNode(d)->GetValue()->GetType());
    EXPECT_EQ(1, net.GetNode(d)->GetValue()->GetEvidence());
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
    // Through a utility node (no outcomes, no informational parents) back to
    // a decision: State0 and State1.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_TABLE));
    EXPECT_TRUE(ParentsOf(net, d).empty());
    EXPECT_EQ((std::vector<int>{2}), Sizes(net, c));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(d)->GetValue()->GetEvidence());
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->ChangeType(ZUN_LIST));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(Decision(net, d)));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetNode(d)->GetValue()->GetEvidence());
}

TEST(Decision, DiagramThroughBeliefUpdatingAndNetworkOperations) {
    // Algorithm 0 evaluates the policies (the stale indexing is replaced);
    // algorithm 1 is not in the engine yet and says so.
    PolicyDiagram diagram;
    ASSERT_FALSE(::testing::Test::HasFailure()) << "P, D and U not built";
    ZUN_network& net = diagram.net;
    const int p = diagram.p, d = diagram.d, u = diagram.u;
    ASSERT_EQ(ZUN_OK, net.GetNode(u)->GetValue()->AddIndexingParent(d));
    EXPECT_EQ((std::vector<int>{2, 1}), MatrixSizes(*net.GetNode(u)->GetValue()));
    net.GetNode(p)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    EXPECT_EQ(ZUN_OK, net.UpdateBeliefs());
    for (int h : {p, d, u}) EXPECT_TRUE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
    EXPECT_EQ((std::vector<int>{p, d}), ToVector(net.GetNode(u)->GetValue()->GetIndexingParents()));
    EXPECT_EQ((std::vector<int>{2, 2, 1}), MatrixSizes(*net.GetNode(u)->GetValue()));
    EXPECT_EQ((std::vector<int>{2, 2}), MatrixSizes(*net.GetNode(d)->GetValue()));
    // Every utility is 1.0, and so is every expected utility.
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1}), MatrixValues(*net.GetNode(u)->GetValue()));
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

    net.EnableRelevance(true);
    ASSERT_EQ(ZUN_OK, Cpt(net, p).SetDefinition(std::vector<double>{0.3, 0.7}));
    SetUtilities(net, u, {1, 2, 3, 4});
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetValue()->SetEvidence(0));
    EXPECT_EQ(1, net.HasDecisionEvidence());
    EXPECT_EQ((std::vector<int>{p, d, u}), ToVector(net.PartialOrdering()));
    // A copy keeps the kinds, utilities and the decision's evidence.
    ZUN_network copy(net);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), Table(copy, u));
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
    EXPECT_EQ((std::vector<double>{1, 2}), Table(net, u));
    ASSERT_EQ(ZUN_OK, net.RemoveAllNodes());
}

TEST(Utility, RangeDependenceAndNormalisation) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), u = net.AddNode(ZUN_TABLE, "U");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, u));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, u));
    ZUN_utility& utility = Utility(net, u);
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, utility.GetSize());
    EXPECT_EQ((std::vector<int>{1}), MatrixSizes(*net.GetNode(u)->GetValue()));
    // u(a, b) = 10 a + 0.001 b: the range is 10.001, B moves u by 0.001.
    SetUtilities(net, u, {0.0, 0.001, 10.0, 10.001});
    EXPECT_EQ(0.0, utility.GetMinUtility());
    EXPECT_EQ(10.001, utility.GetMaxUtility());
    const struct {
        int parent;
        double threshold;
        bool depends;
    } rows[] = {{0, 0.5, true}, {1, 1e-3, false}, {1, 1e-5, true}, {2, 0.0, false}};  // 2: the size-1 utility dimension
    for (const auto& row : rows) {
        bool depends = !row.depends;
        ASSERT_EQ(ZUN_OK, utility.DependsOnParent(row.parent, depends, row.threshold));
        EXPECT_EQ(row.depends, depends) << "parent " << row.parent << " threshold " << row.threshold;
    }
    bool depends = false;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, utility.DependsOnParent(3, depends, 0.0));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, utility.DependsOnParent(-1, depends, 0.0));
    SetUtilities(net, u, {5.0, 5.0, 5.0, 5.0});
    depends = true;
    ASSERT_EQ(ZUN_OK, utility.DependsOnParent(0, depends, 0.0));
    EXPECT_FALSE(depends);

    // Onto [0, 1]; a constant table becomes all 1.0, one already on [0, 1]
    // stays; the undefined-value marker stays and still counts as the smallest.
    const double lo = 2 * 2.2250738585072014e-308;
    const std::pair<std::vector<double>, std::vector<double>> normalised[] = {
        {{2, 4, 6, 6}, {0, 0.5, 1, 1}}, {{3, 3, 3, 3}, {1, 1, 1, 1}}, {{1, 0, 0, 1}, {1, 0, 0, 1}}};
    for (const auto& row : normalised) {
        SetUtilities(net, u, row.first);
        net.GetNode(u)->GetValue()->SetFlags(ZUN_VALUE_VALID);
        ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
        // A table change reaches the network like the others.
        if (row.first != row.second) {
            EXPECT_FALSE(net.GetNode(u)->GetValue()->IsValueValid());
        }
        EXPECT_EQ(row.second, Table(net, u));
    }
    SetUtilities(net, u, {2.0, ZUN_UNDEFINED_MARKER, 6.0, 6.0});
    ASSERT_EQ(ZUN_OK, utility.NormalizeUtilities());
    const std::vector<double> withMarker = Table(net, u);
    EXPECT_DOUBLE_EQ((2.0 - lo) / (6.0 - lo), withMarker[0]);
    EXPECT_EQ(ZUN_UNDEFINED_MARKER, withMarker[1]);
    EXPECT_EQ(1.0, withMarker[2]);
    ZUN_random generator(7), reference(7);
    ASSERT_EQ(ZUN_OK, utility.Randomize(generator));
    for (double entry : Table(net, u)) EXPECT_EQ(reference.NextDouble(), entry);
    ASSERT_EQ(ZUN_OK, utility.MakeUniform());
    EXPECT_EQ(std::vector<double>(4, 1.0), Table(net, u));
}

TEST(Utility, ConversionsToAndFromChanceNodes) {
    // Each utility becomes a column rating it by its normalised value; a
    // constant table gives uniform columns.
    for (const auto& row : {std::pair<std::vector<double>, std::vector<double>>{{2, 4}, {0, 1, 1, 0}},
                            {{3, 3}, {0.5, 0.5, 0.5, 0.5}}}) {
        ZUN_network net;
        const int a = AddCpt(net, "A"), u = net.AddNode(ZUN_TABLE, "U");
        ASSERT_EQ(ZUN_OK, net.AddArc(a, u));
        SetUtilities(net, u, row.first);
        ZUN_nodeDefParts parts(&net, u);
        ASSERT_EQ(ZUN_OK, Utility(net, u).GetParts(parts));
        EXPECT_TRUE(parts.OwnsTable());
        EXPECT_EQ(nullptr, parts.GetOutcomeIds());
        ASSERT_EQ(ZUN_OK, net.GetNode(u)->ChangeType(ZUN_CPT));
        EXPECT_EQ((std::vector<int>{2, 2}), Sizes(net, u));
        EXPECT_EQ(row.second, Table(net, u));
        EXPECT_EQ(std::vector<int>{a}, ParentsOf(net, u));
        EXPECT_EQ(3, net.GetNode(u)->GetValue()->GetType());
    }
    // A chance node becoming a utility keeps its parent dimensions, gets one
    // state in the last, loses the arc to its chance child, its flags, question and evidence.
    ZUN_network net;
    const int p = AddCpt(net, "P"), c = AddCpt(net, "C", 3), child = AddCpt(net, "Child");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, c));
    ASSERT_EQ(ZUN_OK, net.AddArc(c, child));
    net.GetNode(c)->SetFlags(ZUN_DIAG_TARGET);
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->SetQuestion("Is it?"));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->GetValue()->SetEvidence(2));
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_TABLE));
    EXPECT_EQ((std::vector<int>{2, 1}), ToVector(Utility(net, c).GetTable()->GetSizes()));
    EXPECT_EQ(std::vector<int>{p}, ParentsOf(net, c));
    EXPECT_EQ(0, net.GetNode(c)->GetChildren().GetSize());
    EXPECT_EQ((std::vector<int>{2}), Sizes(net, child));
    EXPECT_EQ(ZUN_DIAG_AUXILIARY, net.GetNode(c)->GetFlags());
    EXPECT_EQ(nullptr, net.GetNode(c)->GetQuestion());
    EXPECT_EQ(4, net.GetNode(c)->GetValue()->GetType());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(c)->GetValue()->GetEvidence());
}

TEST(ExpectedUtility, IndexingClearingAndRescale) {
    ZUN_network net;
    const int d = net.AddNode(ZUN_LIST, "D");
    ASSERT_EQ(ZUN_OK, Decision(net, d).SetNumberOfOutcomes(3));
    const int u = net.AddNode(ZUN_TABLE, "U");
    ZUN_network other;
    ZUN_mauExpectedUtility mau(&net, u);
    // The value of a utility (type 4) and of a multi-attribute utility (type 7) alike.
    for (ZUN_nodeVal* value : {net.GetNode(u)->GetValue(), static_cast<ZUN_nodeVal*>(&mau)}) {
        const int type = value == static_cast<ZUN_nodeVal*>(&mau) ? 7 : 4;
        SCOPED_TRACE(type);
        EXPECT_EQ(type, value->GetType());
        EXPECT_EQ((std::vector<double>{0.0}), MatrixValues(*value));
        EXPECT_EQ(ZUN_OUT_OF_RANGE, value->AddIndexingParent(99));
        ASSERT_EQ(ZUN_OK, value->AddIndexingParent(d));
        ASSERT_EQ(ZUN_OK, value->AddIndexingParent(d));
        EXPECT_EQ((std::vector<int>{3, 1}), MatrixSizes(*value));
        EXPECT_EQ(std::vector<int>{d}, ToVector(value->GetIndexingParents()));
        for (int code : {value->SetEvidence(0), value->SetVirtualEvidence(std::vector<double>{1.0}),
                         value->GetEvidence(), value->ValidateTemporalEvidence({{0, 0}}, {}, {})})
            EXPECT_EQ(ZUN_WRONG_NODE_TYPE, code);
        ZUN_evidenceRecord record(&net, u);
        record.outcome = 5;
        ASSERT_EQ(ZUN_OK, value->GetEvidenceRecord(record));
        EXPECT_EQ(ZUN_EVIDENCE_NONE, record.kind);
        EXPECT_EQ(5, record.outcome);
        value->SetFlags(ZUN_VALUE_VALID);
        std::unique_ptr<ZUN_nodeVal> copy = value->Clone(&other);
        EXPECT_EQ(type, copy->GetType());
        EXPECT_EQ(&other, copy->GetNetwork());
        EXPECT_TRUE(copy->IsValueValid());
        EXPECT_EQ((std::vector<int>{3, 1}), MatrixSizes(*copy));
        EXPECT_EQ(std::vector<int>{d}, ToVector(copy->GetIndexingParents()));
        ASSERT_EQ(ZUN_OK, value->ClearValue());
        EXPECT_EQ(0, value->GetFlags());
        EXPECT_EQ(0, value->GetIndexingParents().GetSize());
        EXPECT_EQ((std::vector<int>{1}), MatrixSizes(*value));
    }

    // Onto [low, high] from [a, b], or from the entries' own range when a = b;
    // 0 lies below the tiny marker, which is kept.
    auto& value = dynamic_cast<ZUN_expectedUtility&>(*net.GetNode(u)->GetValue());
    auto setMatrix = [&value](const std::vector<double>& entries) {
        ASSERT_EQ(ZUN_OK, value.GetMatrix()->SetSize(static_cast<int>(entries.size())));
        ASSERT_EQ(ZUN_OK, value.GetMatrix()->SetData(entries));
    };
    const struct {
        std::vector<double> entries;
        double a, b, low, high;
        std::vector<double> expected;
    } rows[] = {
        {{2, 4, 6}, 0, 0, 0, 1, {0.0, 0.5, 1.0}},
        {{5, 5}, 0, 0, 0, -3, {-3, -3}},
        {{1, 2, 3}, 0, 0, 4, 4, {4, 4, 4}},  // low = high
        {{1, 3, 2}, 0, 0, 1, 3, {1, 3, 2}},  // already on [low, high]
        {{0, ZUN_UNDEFINED_MARKER, 4, 1}, 0, 0, 10, 20, {10, ZUN_UNDEFINED_MARKER, 20, 12.5}},
    };
    for (const auto& row : rows) {
        setMatrix(row.entries);
        EXPECT_EQ(ZUN_OK, value.Rescale(row.a, row.b, row.low, row.high));
        EXPECT_EQ(row.expected, MatrixValues(value)) << row.low << " " << row.high;
    }
    setMatrix({2, 4, 6});
    ASSERT_EQ(ZUN_OK, value.Rescale(0, 10, 0, 1));
    const std::vector<double> widened = MatrixValues(value);
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(0.2 * static_cast<double>(i + 1), widened[i]);
    setMatrix({-2, 7, 3});
    EXPECT_EQ(-2.0, value.GetMinimum());
    EXPECT_EQ(7.0, value.GetMaximum());
}
