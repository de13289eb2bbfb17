// Saved cases: names, evidence kinds and their acceptance rules, targets,
// tracking of outcome edits, type changes and node deletion, and copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/discDef.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"

namespace {

ZUN_discDef& Discrete(ZUN_network& net, int h) {
    auto* definition = dynamic_cast<ZUN_discDef*>(net.GetNode(h)->GetDefinition());
    EXPECT_NE(definition, nullptr);
    return *definition;
}

// A network of CPT nodes A (3 outcomes), B (2 outcomes) and C (2 outcomes),
// with the arc A -> C.
struct ThreeNodes {
    ZUN_network net;
    int a = -1, b = -1, c = -1;
    ThreeNodes() {
        a = net.AddNode(ZUN_CPT, "A");
        b = net.AddNode(ZUN_CPT, "B");
        c = net.AddNode(ZUN_CPT, "C");
        EXPECT_GE(c, 0);
        EXPECT_EQ(Discrete(net, a).AddOutcome("Third"), 0);
        EXPECT_EQ(net.AddArc(a, c), 0);
    }
};

int OutcomeOf(const ZUN_case& c, int node) {
    const int i = c.FindRecord(node);
    int recorded = -1;
    int outcome = -1;
    if (i < 0 || c.GetEvidence(i, recorded, outcome) != 0) return -100;
    EXPECT_EQ(recorded, node);
    return outcome;
}

std::vector<double> LikelihoodsOf(const ZUN_case& c, int node) {
    const int i = c.FindRecord(node);
    int recorded = -1;
    std::vector<double> likelihoods;
    if (i >= 0) c.GetVirtualEvidence(i, recorded, likelihoods);
    return likelihoods;
}

}  // namespace

TEST(CaseManager, NamesAreNonEmptyAndUnique) {
    ZUN_network net;
    EXPECT_EQ(net.AddCase(""), nullptr);
    ZUN_case* first = net.AddCase("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(net.AddCase("First"), nullptr);
    ZUN_case* second = net.AddCase("Second");
    ASSERT_NE(second, nullptr);
    ZUN_case* third = net.AddCase("first");  // names compare case-sensitively
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(net.GetNumberOfCases(), 3);

    EXPECT_EQ(second->SetName(""), -30);
    EXPECT_EQ(second->SetName("First"), -32);
    EXPECT_EQ(second->GetName(), "Second");
    EXPECT_EQ(second->SetName("Second"), 0) << "a case may be renamed to its own name";
    EXPECT_EQ(second->SetName("Renamed"), 0);
    EXPECT_EQ(net.FindCase("Renamed"), 1);
    EXPECT_EQ(net.FindCase("Second"), -1);
    EXPECT_EQ(net.AddCase("Second")->GetName(), "Second") << "the old name is free again";

    EXPECT_EQ(net.GetCase(0), first);
    EXPECT_EQ(net.GetCase(std::string("first")), third);
    EXPECT_EQ(net.GetCase(std::string("nobody")), nullptr);
    EXPECT_EQ(net.GetCase(-1), nullptr);
    EXPECT_EQ(net.GetCase(4), nullptr);

    EXPECT_EQ(net.DeleteCase(-1), -2);
    EXPECT_EQ(net.DeleteCase(4), -2);
    EXPECT_EQ(net.GetNumberOfCases(), 4);
    EXPECT_EQ(net.DeleteCase(0), 0);
    EXPECT_EQ(net.GetCase(0)->GetName(), "Renamed");
    EXPECT_EQ(net.FindCase("first"), 1);
    net.DeleteAllCases();
    EXPECT_EQ(net.GetNumberOfCases(), 0);
    EXPECT_NE(net.AddCase("First"), nullptr);
}

TEST(Case, OutcomeEvidenceChecksAndReplaces) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");

    EXPECT_EQ(c.AddEvidence(-1, 0), -2);
    EXPECT_EQ(c.AddEvidence(3, 0), -2);
    EXPECT_EQ(c.AddEvidence(m.a, 3), -2);
    EXPECT_EQ(c.AddEvidence(m.a, -1), -2);
    EXPECT_EQ(c.GetEvidenceCount(), 0);

    EXPECT_EQ(c.AddEvidence(m.a, 2), 0);
    EXPECT_EQ(c.AddEvidence(m.b, 1), 0);
    EXPECT_EQ(c.AddEvidence(m.a, 0), -32);
    EXPECT_EQ(c.AddVirtualEvidence(m.a, {0.5, 0.5, 0.5}), -32);
    EXPECT_EQ(OutcomeOf(c, m.a), 2) << "the refused call left the record alone";
    EXPECT_EQ(c.ReplaceEvidence(m.a, 1), 0);
    EXPECT_EQ(OutcomeOf(c, m.a), 1);
    EXPECT_EQ(c.ReplaceEvidence(m.a, 7), -2);
    EXPECT_EQ(OutcomeOf(c, m.a), 1);
    EXPECT_EQ(c.ReplaceEvidence(m.c, 0), 0) << "without a record the replace form adds";
    EXPECT_EQ(c.GetEvidenceCount(), 3);

    // Records keep insertion order.
    EXPECT_EQ(c.GetEvidenceNode(0), m.a);
    EXPECT_EQ(c.GetEvidenceNode(1), m.b);
    EXPECT_EQ(c.GetEvidenceNode(2), m.c);
    EXPECT_EQ(c.GetEvidenceNode(3), -2);
    EXPECT_EQ(c.GetEvidenceNode(-1), -2);
    EXPECT_EQ(c.FindRecord(m.b), 1);

    int node = -1, outcome = -1;
    double value = 0.0;
    std::vector<double> likelihoods;
    EXPECT_EQ(c.GetEvidence(3, node, outcome), -2);
    EXPECT_EQ(c.GetContEvidence(1, node, value), -51);
    EXPECT_EQ(c.GetVirtualEvidence(1, node, likelihoods), -51);
    EXPECT_EQ(c.GetEvidence(1, node, outcome), 0);
    EXPECT_EQ(node, m.b);
    EXPECT_EQ(outcome, 1);
    EXPECT_TRUE(c.IsTemporalEvidence(m.b, 0));
    EXPECT_FALSE(c.IsTemporalContEvidence(m.b, 0));
    EXPECT_FALSE(c.IsTemporalEvidence(m.b, 1));

    EXPECT_EQ(c.RemoveEvidence(-4), -2);
    EXPECT_EQ(c.RemoveEvidence(m.b), 0);
    EXPECT_EQ(c.RemoveEvidence(m.b), 0) << "removing a missing record is no error";
    EXPECT_EQ(c.FindRecord(m.b), -4);
    EXPECT_EQ(c.GetEvidenceCount(), 2);
    EXPECT_EQ(c.GetEvidenceNode(1), m.c);
}

TEST(Case, ContinuousAndVirtualEvidenceNeedFittingNodes) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");

    // Continuous values need interval bounds on a discrete node.
    EXPECT_EQ(c.AddContEvidence(m.b, 0.25), -51);
    EXPECT_EQ(c.AddContEvidence(-1, 0.25), -2);
    ASSERT_EQ(Discrete(m.net, m.b).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false), 0);
    EXPECT_EQ(c.AddContEvidence(m.b, 1.75), 0);
    EXPECT_EQ(c.AddContEvidence(m.b, 0.5), -32);
    int node = -1, outcome = -1;
    double value = 0.0;
    EXPECT_EQ(c.GetContEvidence(0, node, value), 0);
    EXPECT_EQ(node, m.b);
    EXPECT_EQ(value, 1.75);
    EXPECT_EQ(c.GetEvidence(0, node, outcome), -51);
    EXPECT_TRUE(c.IsTemporalContEvidence(m.b, 0));
    EXPECT_FALSE(c.IsTemporalEvidence(m.b, 0));
    EXPECT_EQ(c.ReplaceContEvidence(m.b, -3.0), 0);
    EXPECT_EQ(c.GetContEvidence(0, node, value), 0);
    EXPECT_EQ(value, -3.0);
    // Overwriting a value with an outcome changes the entry's kind.
    EXPECT_EQ(c.ReplaceEvidence(m.b, 0), 0);
    EXPECT_EQ(c.GetContEvidence(0, node, value), -51);
    EXPECT_EQ(OutcomeOf(c, m.b), 0);

    // Virtual evidence needs one likelihood per outcome.
    EXPECT_EQ(c.AddVirtualEvidence(m.a, {0.2, 0.8}), -51);
    EXPECT_EQ(c.AddVirtualEvidence(m.a, {0.2, 0.3, 0.4, 0.1}), -51);
    EXPECT_EQ(c.AddVirtualEvidence(m.a, {}), -51);
    EXPECT_EQ(c.FindRecord(m.a), -4);
    EXPECT_EQ(c.AddVirtualEvidence(m.a, {0.2, 0.3, 0.5}), 0);
    EXPECT_EQ(LikelihoodsOf(c, m.a), (std::vector<double>{0.2, 0.3, 0.5}));
    EXPECT_EQ(c.ReplaceVirtualEvidence(m.a, {1.0, 0.0}), -51);
    EXPECT_EQ(c.ReplaceVirtualEvidence(m.a, {1.0, 0.0, 0.0}), 0);
    EXPECT_EQ(LikelihoodsOf(c, m.a), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(c.GetEvidence(c.FindRecord(m.a), node, outcome), -51);
}

TEST(Case, TemporalFormsRefuseNodesOutsideThePlate) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ASSERT_EQ(c.AddEvidence(m.a, 1), 0);

    EXPECT_EQ(c.AddTemporalEvidence(-1, 1, 0), -2);
    EXPECT_EQ(c.AddTemporalEvidence(m.a, 1, 0), -51);
    EXPECT_EQ(c.AddTemporalContEvidence(m.b, 2, 0.5), -51);
    EXPECT_EQ(c.AddTemporalVirtualEvidence(m.b, 2, {0.5, 0.5}), -51);
    EXPECT_EQ(c.SetTemporalEvidence(m.a, {{1, 0}}, {}, {}), -51);
    EXPECT_EQ(c.SetTemporalEvidence(99, {}, {}, {}), -2);

    ZUN_case::OutcomeList outcomes{{5, 5}};
    ZUN_case::ValueList values;
    ZUN_case::LikelihoodList likelihoods;
    int node = -1;
    EXPECT_EQ(c.GetTemporalEvidence(1, node, outcomes, values, likelihoods), -2);
    EXPECT_EQ(c.GetTemporalEvidence(0, node, outcomes, values, likelihoods), -51);
    EXPECT_EQ(outcomes.size(), 1u) << "a refused read leaves the lists alone";

    // Nothing of the case changed.
    EXPECT_EQ(c.GetEvidenceCount(), 1);
    EXPECT_EQ(OutcomeOf(c, m.a), 1);
}

TEST(Case, Targets) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    EXPECT_EQ(c.AddTarget(-1), -2);
    EXPECT_EQ(c.AddTarget(17), -2);
    EXPECT_EQ(c.AddTarget(m.c), 0);
    EXPECT_EQ(c.AddTarget(m.a), 0);
    EXPECT_EQ(c.AddTarget(m.c), 0);
    ASSERT_EQ(c.GetTargetCount(), 2);
    EXPECT_EQ(c.GetTarget(0), m.c);
    EXPECT_EQ(c.GetTarget(1), m.a);
    EXPECT_TRUE(c.IsTarget(m.a));
    EXPECT_FALSE(c.IsTarget(m.b));
    EXPECT_EQ(c.FindTarget(m.a), 1);
    EXPECT_EQ(c.FindTarget(m.b), -4);
    c.RemoveTarget(m.b);
    EXPECT_EQ(c.GetTargetCount(), 2);
    c.RemoveTarget(m.c);
    ASSERT_EQ(c.GetTargetCount(), 1);
    EXPECT_EQ(c.GetTarget(0), m.a);
}

TEST(Case, OutcomeEditsOfTheNetworkReachEveryCase) {
    ThreeNodes m;
    ZUN_case& two = *m.net.AddCase("RecordsTwo");
    ZUN_case& one = *m.net.AddCase("RecordsOne");
    ZUN_case& zero = *m.net.AddCase("RecordsZero");
    ZUN_case& soft = *m.net.AddCase("Virtual");
    ASSERT_EQ(two.AddEvidence(m.a, 2), 0);
    ASSERT_EQ(two.AddEvidence(m.b, 1), 0);
    ASSERT_EQ(one.AddEvidence(m.a, 1), 0);
    ASSERT_EQ(zero.AddEvidence(m.a, 0), 0);
    ASSERT_EQ(soft.AddVirtualEvidence(m.a, {0.1, 0.2, 0.7}), 0);
    ZUN_discDef& a = Discrete(m.net, m.a);

    // Deleting outcome 1: recorded 2 becomes 1, recorded 1 loses its record,
    // recorded 0 stays, the likelihood of outcome 1 goes.
    ASSERT_EQ(a.RemoveOutcome(1), 0);
    EXPECT_EQ(OutcomeOf(two, m.a), 1);
    EXPECT_EQ(one.FindRecord(m.a), -4);
    EXPECT_EQ(one.GetEvidenceCount(), 0);
    EXPECT_EQ(OutcomeOf(zero, m.a), 0);
    EXPECT_EQ(LikelihoodsOf(soft, m.a), (std::vector<double>{0.1, 0.7}));
    EXPECT_EQ(OutcomeOf(two, m.b), 1) << "records of other nodes are untouched";

    // Inserting at 0: every recorded outcome moves up, likelihood 0.0 at 0.
    ASSERT_EQ(a.InsertOutcome(0, "First"), 0);
    EXPECT_EQ(OutcomeOf(two, m.a), 2);
    EXPECT_EQ(OutcomeOf(zero, m.a), 1);
    EXPECT_EQ(LikelihoodsOf(soft, m.a), (std::vector<double>{0.0, 0.1, 0.7}));
    // Appending moves nothing and adds a trailing 0.0.
    ASSERT_EQ(a.AddOutcome("Last"), 0);
    EXPECT_EQ(OutcomeOf(two, m.a), 2);
    EXPECT_EQ(LikelihoodsOf(soft, m.a), (std::vector<double>{0.0, 0.1, 0.7, 0.0}));

    // Reordering: position k receives old outcome order[k].
    ASSERT_EQ(a.ChangeOrderOfOutcomes(velom_test::ToIntArray({3, 2, 0, 1})), 0);
    EXPECT_EQ(OutcomeOf(two, m.a), 1);   // old 2 now at position 1
    EXPECT_EQ(OutcomeOf(zero, m.a), 3);  // old 1 now at position 3
    EXPECT_EQ(LikelihoodsOf(soft, m.a), (std::vector<double>{0.0, 0.7, 0.0, 0.1}));

    // The record of a deleted outcome that was the node's only entry goes.
    ASSERT_EQ(a.RemoveOutcome(1), 0);
    EXPECT_EQ(two.FindRecord(m.a), -4);
    EXPECT_EQ(two.GetEvidenceCount(), 1);
}

TEST(Case, TrackingSwitch) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ASSERT_EQ(c.AddEvidence(m.a, 2), 0);
    ASSERT_EQ(c.AddEvidence(m.b, 0), 0);
    ASSERT_EQ(c.AddTarget(m.b), 0);
    ASSERT_EQ(c.AddTarget(m.c), 0);
    EXPECT_TRUE(m.net.IsCaseTracking());

    m.net.SetCaseTracking(false);
    EXPECT_FALSE(m.net.IsCaseTracking());
    ASSERT_EQ(Discrete(m.net, m.a).RemoveOutcome(0), 0);
    EXPECT_EQ(OutcomeOf(c, m.a), 2) << "edits do not reach the cases while tracking is off";
    ASSERT_EQ(m.net.DeleteNode(m.c), 0);
    EXPECT_TRUE(c.IsTarget(m.c));

    m.net.SetCaseTracking(true);
    ASSERT_EQ(m.net.DeleteNode(m.b), 0);
    EXPECT_EQ(c.FindRecord(m.b), -4);
    EXPECT_FALSE(c.IsTarget(m.b));
    EXPECT_TRUE(c.IsTarget(m.c)) << "the earlier untracked deletion is not replayed";
    EXPECT_EQ(c.GetEvidenceCount(), 1);
    EXPECT_EQ(c.AddEvidence(m.b, 0), -2) << "a deleted node is a bad node";
}

TEST(Case, TypeChangesKeepOrDropRecords) {
    // The node definitions available here are CPTs, so the notification is
    // given for a CPT node as if it had just changed from the old type named.
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ZUN_case& other = *m.net.AddCase("Other");
    ASSERT_EQ(c.AddEvidence(m.a, 1), 0);
    ASSERT_EQ(c.AddEvidence(m.b, 1), 0);
    ASSERT_EQ(c.AddTarget(m.a), 0);
    ASSERT_EQ(other.AddEvidence(m.a, 0), 0);
    ZUN_caseManager& cases = m.net.Cases();

    // Into a CPT from another discrete type: the record goes, the target stays.
    cases.OnNodeTypeChanged(m.a, ZUN_NOISY_MAX);
    EXPECT_EQ(c.FindRecord(m.a), -4);
    EXPECT_EQ(other.FindRecord(m.a), -4);
    EXPECT_TRUE(c.IsTarget(m.a));
    EXPECT_EQ(OutcomeOf(c, m.b), 1);

    // From an equation into a discrete node with intervals: kept unchanged.
    ASSERT_EQ(Discrete(m.net, m.b).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false), 0);
    ASSERT_EQ(c.ReplaceContEvidence(m.b, 1.5), 0);
    cases.OnNodeTypeChanged(m.b, ZUN_EQUATION);
    double value = 0.0;
    int node = -1;
    ASSERT_EQ(c.GetContEvidence(c.FindRecord(m.b), node, value), 0);
    EXPECT_EQ(value, 1.5);
    // From an equation into a discrete node without intervals: dropped.
    ASSERT_EQ(c.AddEvidence(m.c, 0), 0);
    cases.OnNodeTypeChanged(m.c, ZUN_EQUATION);
    EXPECT_EQ(c.FindRecord(m.c), -4);

    // While tracking is off nothing is dropped.
    m.net.SetCaseTracking(false);
    cases.OnNodeTypeChanged(m.b, ZUN_TRUTHTABLE);
    EXPECT_EQ(c.FindRecord(m.b), 0);
    m.net.SetCaseTracking(true);

    // A change to the node's present type is no change and tells nobody.
    ASSERT_EQ(c.AddEvidence(m.a, 2), 0);
    EXPECT_EQ(m.net.GetNode(m.a)->ChangeType(ZUN_CPT), 0);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);

    // Told that the normal node was an anchor, then a plate node before:
    // leaving the plate keeps the slice-0 entry, the only one a record of a
    // node outside the plate can have.
    cases.OnTemporalTypeChanged(m.a, 1);
    cases.OnTemporalTypeChanged(m.a, 3);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
}

TEST(CaseManager, CopiesAreDeepAndBelongToTheCopy) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    c.SetDescription("desc");
    c.SetCategory("cat");
    ASSERT_EQ(c.AddEvidence(m.a, 2), 0);
    ASSERT_EQ(c.AddVirtualEvidence(m.b, {0.25, 0.75}), 0);
    ASSERT_EQ(c.AddTarget(m.c), 0);
    m.net.SetCaseTracking(false);

    ZUN_network copy(m.net);
    ASSERT_EQ(copy.GetNumberOfCases(), 1);
    ZUN_case& copied = *copy.GetCase(0);
    EXPECT_NE(&copied, &c);
    EXPECT_EQ(copied.GetNetwork(), &copy);
    EXPECT_EQ(copied.GetName(), "Case");
    EXPECT_EQ(copied.GetDescription(), "desc");
    EXPECT_EQ(copied.GetCategory(), "cat");
    EXPECT_EQ(OutcomeOf(copied, m.a), 2);
    EXPECT_EQ(LikelihoodsOf(copied, m.b), (std::vector<double>{0.25, 0.75}));
    EXPECT_TRUE(copied.IsTarget(m.c));
    EXPECT_FALSE(copy.IsCaseTracking());

    // The copy follows its own network.
    copy.SetCaseTracking(true);
    ASSERT_EQ(copy.DeleteNode(m.a), 0);
    EXPECT_EQ(copied.FindRecord(m.a), -4);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
    EXPECT_EQ(copied.AddEvidence(m.a, 0), -2);
    EXPECT_EQ(c.ReplaceEvidence(m.a, 0), 0);
    EXPECT_EQ(copy.AddCase("Case"), nullptr) << "the copied name is taken in the copy";

    ZUN_network withoutCases(m.net, ZUN_network::COPY_NO_CASES);
    EXPECT_EQ(withoutCases.GetNumberOfCases(), 0);
    EXPECT_TRUE(withoutCases.IsCaseTracking());

    // Emptying a network drops its cases.
    m.net.DeleteAllNodes();
    EXPECT_EQ(m.net.GetNumberOfCases(), 0);
}
