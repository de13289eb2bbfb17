// Saved cases: names, evidence kinds and their acceptance rules, targets,
// tracking of outcome edits, type changes and node deletion, and copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/discDef.h"
#include "network/cases.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// dynamic_cast on a reference throws std::bad_cast when the definition is not a ZUN_discDef, so a
// wrong handle stops the test rather than yielding a null object.
ZUN_discDef& Discrete(ZUN_network& net, int h) { return dynamic_cast<ZUN_discDef&>(Def(net, h)); }

// CPT nodes A (3 outcomes), B and C (2 outcomes), with the arc A -> C.
struct ThreeNodes {
    ZUN_network net;
    // Members are initialised in declaration order, so net exists before AddCpt uses it and a's
    // handle is ready when it is passed as C's parent; with three nodes, handle 3 is out of range
    // in the tests below.
    const int a = AddCpt(net, "A", 3), b = AddCpt(net, "B"), c = AddCpt(net, "C", 2, {a});
};

// The recorded outcome of the node, -100 without an outcome record.
int OutcomeOf(const ZUN_case& c, int node) {
    int recorded = -1, outcome = -1;
    // Both a missing record (negative index) and a record that is not an outcome record
    // (GetEvidence refuses it) give -100, which cannot be confused with a real outcome or with the
    // -1 start value.
    if (c.FindRecord(node) < 0 || c.GetEvidence(c.FindRecord(node), recorded, outcome) != ZUN_OK) return -100;
    // EXPECT rather than ASSERT, so a mismatched node is reported while the outcome is still
    // returned to the caller.
    EXPECT_EQ(recorded, node);
    return outcome;
}

// Empty when the node has no record; the status of GetVirtualEvidence is ignored, so callers
// compare only the vector, which starts empty.
std::vector<double> LikelihoodsOf(const ZUN_case& c, int node) {
    int recorded = -1;
    std::vector<double> likelihoods;
    if (c.FindRecord(node) >= 0) c.GetVirtualEvidence(c.FindRecord(node), recorded, likelihoods);
    return likelihoods;
}

}  // namespace

TEST(CaseManager, NamesAreNonEmptyAndUnique) {
    ZUN_network net;
    // An empty name is refused by returning null rather than an error code.
    EXPECT_EQ(net.AddCase(""), nullptr);
    ZUN_case* first = net.AddCase("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(net.AddCase("First"), nullptr);
    ZUN_case* second = net.AddCase("Second");
    ZUN_case* third = net.AddCase("first");  // names compare case-sensitively
    ASSERT_TRUE(second && third);
    // A failed rename keeps the old name, and renaming a case to its own name counts as no clash.
    ExpectCodes({{"empty", second->SetName(""), ZUN_ILLEGAL_IDENTIFIER},
                 {"taken", second->SetName("First"), ZUN_DUPLICATED_IDENTIFIER},
                 {"name kept", second->GetName() == "Second", 1},
                 {"its own", second->SetName("Second"), ZUN_OK},
                 {"renamed", second->SetName("Renamed"), ZUN_OK},
                 {"find new", net.FindCase("Renamed"), 1},
                 {"find old", net.FindCase("Second"), -1}});
    // Once "Second" was renamed away, its old name can be taken by a new case.
    EXPECT_EQ(net.AddCase("Second")->GetName(), "Second") << "the old name is free again";
    EXPECT_EQ(net.GetCase(0), first);
    EXPECT_EQ(net.GetCase(std::string("first")), third);
    // The four cases sit at indices 0 to 3 (First, Renamed, first, Second), so 4 is one past the
    // end.
    for (ZUN_case* none : {net.GetCase(std::string("nobody")), net.GetCase(-1), net.GetCase(4)}) EXPECT_EQ(none, nullptr);
    // Deleting index 0 shifts the others down: "first" moves from index 2 to 1 and "Renamed" to 0.
    ExpectCodes({{"delete -1", net.DeleteCase(-1), ZUN_OUT_OF_RANGE}, {"delete 4", net.DeleteCase(4), ZUN_OUT_OF_RANGE},
                 {"count", net.GetNumberOfCases(), 4}, {"delete 0", net.DeleteCase(0), ZUN_OK},
                 {"find after delete", net.FindCase("first"), 1}});
    EXPECT_EQ(net.GetCase(0)->GetName(), "Renamed");
    net.DeleteAllCases();
    EXPECT_EQ(net.GetNumberOfCases(), 0);
    // After DeleteAllCases no name is held, so "First" can be added again.
    EXPECT_NE(net.AddCase("First"), nullptr);
}

TEST(Case, OutcomeEvidenceChecksAndReplaces) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    // A has outcomes 0 to 2, so 3 and -1 are refused; a node with any record refuses another Add
    // of either kind, ReplaceEvidence adds when no record exists, and a refused replace keeps the
    // old outcome.
    ExpectCodes({{"node -1", c.AddEvidence(-1, 0), ZUN_OUT_OF_RANGE}, {"node 3", c.AddEvidence(3, 0), ZUN_OUT_OF_RANGE},
                 {"outcome 3", c.AddEvidence(m.a, 3), ZUN_OUT_OF_RANGE},
                 {"outcome -1", c.AddEvidence(m.a, -1), ZUN_OUT_OF_RANGE}, {"count", c.GetEvidenceCount(), 0},
                 {"add a", c.AddEvidence(m.a, 2), ZUN_OK}, {"add b", c.AddEvidence(m.b, 1), ZUN_OK},
                 {"add a again", c.AddEvidence(m.a, 0), ZUN_DUPLICATED_IDENTIFIER},
                 {"virtual on a", c.AddVirtualEvidence(m.a, {0.5, 0.5, 0.5}), ZUN_DUPLICATED_IDENTIFIER},
                 {"a kept", OutcomeOf(c, m.a), 2}, {"replace a", c.ReplaceEvidence(m.a, 1), ZUN_OK},
                 {"a replaced", OutcomeOf(c, m.a), 1}, {"replace bad", c.ReplaceEvidence(m.a, 7), ZUN_OUT_OF_RANGE},
                 {"a still", OutcomeOf(c, m.a), 1},
                 {"replace adds", c.ReplaceEvidence(m.c, 0), ZUN_OK}, {"count 3", c.GetEvidenceCount(), 3}});
    // Records keep insertion order.
    ExpectCodes({{"node 0", c.GetEvidenceNode(0), m.a}, {"node 1", c.GetEvidenceNode(1), m.b},
                 {"node 2", c.GetEvidenceNode(2), m.c}, {"node 3", c.GetEvidenceNode(3), ZUN_OUT_OF_RANGE},
                 {"node -1", c.GetEvidenceNode(-1), ZUN_OUT_OF_RANGE}, {"record of b", c.FindRecord(m.b), 1}});
    int node = -1, outcome = -1;
    double value = 0.0;
    std::vector<double> likelihoods;
    // Record 1 holds an outcome, so reading it as a value or as likelihoods is refused as the
    // wrong type.
    ExpectCodes({{"read 3", c.GetEvidence(3, node, outcome), ZUN_OUT_OF_RANGE},
                 {"as value", c.GetContEvidence(1, node, value), ZUN_WRONG_NODE_TYPE},
                 {"as likelihoods", c.GetVirtualEvidence(1, node, likelihoods), ZUN_WRONG_NODE_TYPE},
                 {"read 1", c.GetEvidence(1, node, outcome), ZUN_OK}});
    EXPECT_EQ(node, m.b);
    EXPECT_EQ(outcome, 1);
    // A plain outcome record answers as temporal evidence at slice 0 only.
    EXPECT_TRUE(c.IsTemporalEvidence(m.b, 0));
    EXPECT_FALSE(c.IsTemporalContEvidence(m.b, 0) || c.IsTemporalEvidence(m.b, 1));
    // Removing a node without a record still returns ZUN_OK; removing B's record moves C's from
    // index 2 to 1.
    ExpectCodes({{"remove -4", c.RemoveEvidence(-4), ZUN_OUT_OF_RANGE}, {"remove b", c.RemoveEvidence(m.b), ZUN_OK},
                 {"remove missing", c.RemoveEvidence(m.b), ZUN_OK}, {"b gone", c.FindRecord(m.b), ZUN_INVALID_VALUE},
                 {"count 2", c.GetEvidenceCount(), 2}, {"c moved up", c.GetEvidenceNode(1), m.c}});
}

TEST(Case, ContinuousAndVirtualEvidenceNeedFittingNodes) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    int node = -1, outcome = -1;
    double value = 0.0;
    // Continuous values need interval bounds on a discrete node.
    ExpectCodes({{"no intervals", c.AddContEvidence(m.b, 0.25), ZUN_WRONG_NODE_TYPE},
                 {"bad node", c.AddContEvidence(-1, 0.25), ZUN_OUT_OF_RANGE},
                 {"intervals", Discrete(m.net, m.b).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false), ZUN_OK},
                 {"value", c.AddContEvidence(m.b, 1.75), ZUN_OK},
                 {"twice", c.AddContEvidence(m.b, 0.5), ZUN_DUPLICATED_IDENTIFIER},
                 {"read value", c.GetContEvidence(0, node, value), ZUN_OK},
                 {"as outcome", c.GetEvidence(0, node, outcome), ZUN_WRONG_NODE_TYPE}});
    // Pairs compare node and value in one check; 1.75 lies within the interval bounds 0 to 2 set
    // just before.
    EXPECT_EQ(std::make_pair(node, value), std::make_pair(m.b, 1.75));
    // A value record answers as temporal value evidence at slice 0 but not as outcome evidence.
    EXPECT_TRUE(c.IsTemporalContEvidence(m.b, 0) && !c.IsTemporalEvidence(m.b, 0));
    // Overwriting a value with an outcome changes the entry's kind.
    ExpectCodes({CALL_ROW(c.ReplaceContEvidence(m.b, -3.0), ZUN_OK), CALL_ROW(c.GetContEvidence(0, node, value), ZUN_OK),
                 CALL_ROW(value == -3.0, 1), CALL_ROW(c.ReplaceEvidence(m.b, 0), ZUN_OK),
                 CALL_ROW(c.GetContEvidence(0, node, value), ZUN_WRONG_NODE_TYPE), CALL_ROW(OutcomeOf(c, m.b), 0)});
    // Virtual evidence needs one likelihood per outcome.
    ExpectCodes({{"two", c.AddVirtualEvidence(m.a, {0.2, 0.8}), ZUN_WRONG_NODE_TYPE},
                 {"four", c.AddVirtualEvidence(m.a, {0.2, 0.3, 0.4, 0.1}), ZUN_WRONG_NODE_TYPE},
                 {"none", c.AddVirtualEvidence(m.a, {}), ZUN_WRONG_NODE_TYPE},
                 {"no record", c.FindRecord(m.a), ZUN_INVALID_VALUE},
                 {"three", c.AddVirtualEvidence(m.a, {0.2, 0.3, 0.5}), ZUN_OK}});
    EXPECT_EQ(LikelihoodsOf(c, m.a), (std::vector<double>{0.2, 0.3, 0.5}));
    // A has three outcomes, so a two-entry vector is refused; after the accepted replace the
    // record holds likelihoods and cannot be read as an outcome.
    ExpectCodes({CALL_ROW(c.ReplaceVirtualEvidence(m.a, {1.0, 0.0}), ZUN_WRONG_NODE_TYPE),
                 CALL_ROW(c.ReplaceVirtualEvidence(m.a, {1.0, 0.0, 0.0}), ZUN_OK),
                 CALL_ROW(c.GetEvidence(c.FindRecord(m.a), node, outcome), ZUN_WRONG_NODE_TYPE)});
    EXPECT_EQ(LikelihoodsOf(c, m.a), (std::vector<double>{1.0, 0.0, 0.0}));
}

TEST(Case, TemporalFormsRefuseNodesOutsideThePlateAndTargets) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    // A recorded outcome lets the test check afterwards that none of the refusals changed the
    // case.
    ASSERT_EQ(c.AddEvidence(m.a, 1), ZUN_OK);
    // Pre-filled with one entry so that a refused read can be seen to leave the list unchanged.
    ZUN_case::OutcomeList outcomes{{5, 5}};
    ZUN_case::ValueList values;
    ZUN_case::LikelihoodList likelihoods;
    int node = -1;
    // None of these nodes is in the plate, so every temporal form on a valid node is refused as
    // the wrong type; the case has one record, so index 1 is out of range.
    ExpectCodes({{"bad node", c.AddTemporalEvidence(-1, 1, 0), ZUN_OUT_OF_RANGE},
                 {"outcome", c.AddTemporalEvidence(m.a, 1, 0), ZUN_WRONG_NODE_TYPE},
                 {"value", c.AddTemporalContEvidence(m.b, 2, 0.5), ZUN_WRONG_NODE_TYPE},
                 {"likelihoods", c.AddTemporalVirtualEvidence(m.b, 2, {0.5, 0.5}), ZUN_WRONG_NODE_TYPE},
                 {"set", c.SetTemporalEvidence(m.a, {{1, 0}}, {}, {}), ZUN_WRONG_NODE_TYPE},
                 {"set bad node", c.SetTemporalEvidence(99, {}, {}, {}), ZUN_OUT_OF_RANGE},
                 {"read 1", c.GetTemporalEvidence(1, node, outcomes, values, likelihoods), ZUN_OUT_OF_RANGE},
                 {"read 0", c.GetTemporalEvidence(0, node, outcomes, values, likelihoods), ZUN_WRONG_NODE_TYPE}});
    EXPECT_EQ(outcomes.size(), 1u) << "a refused read leaves the lists alone";
    EXPECT_EQ(c.GetEvidenceCount(), 1);  // nothing of the case changed
    EXPECT_EQ(OutcomeOf(c, m.a), 1);

    // Adding C again returns ZUN_OK without a second entry (count stays 2), and targets keep
    // insertion order: C at 0, A at 1.
    ExpectCodes({{"target -1", c.AddTarget(-1), ZUN_OUT_OF_RANGE}, {"target 17", c.AddTarget(17), ZUN_OUT_OF_RANGE},
                 {"target c", c.AddTarget(m.c), ZUN_OK}, {"target a", c.AddTarget(m.a), ZUN_OK},
                 {"target c again", c.AddTarget(m.c), ZUN_OK}, {"count", c.GetTargetCount(), 2},
                 {"first", c.GetTarget(0), m.c}, {"second", c.GetTarget(1), m.a},
                 {"find a", c.FindTarget(m.a), 1}, {"find b", c.FindTarget(m.b), ZUN_INVALID_VALUE}});
    EXPECT_TRUE(c.IsTarget(m.a) && !c.IsTarget(m.b));
    // Removing a node that is not a target changes nothing.
    c.RemoveTarget(m.b);
    EXPECT_EQ(c.GetTargetCount(), 2);
    c.RemoveTarget(m.c);
    // With C removed, A moves up to index 0.
    ExpectCodes({CALL_ROW(c.GetTargetCount(), 1), CALL_ROW(c.GetTarget(0), m.a)});
}

TEST(Case, OutcomeEditsOfTheNetworkReachEveryCase) {
    ThreeNodes m;
    ZUN_case& two = *m.net.AddCase("RecordsTwo");
    ZUN_case& one = *m.net.AddCase("RecordsOne");
    ZUN_case& zero = *m.net.AddCase("RecordsZero");
    ZUN_case& soft = *m.net.AddCase("Virtual");
    ASSERT_TRUE(AllOk({two.AddEvidence(m.a, 2), two.AddEvidence(m.b, 1), one.AddEvidence(m.a, 1),
                       zero.AddEvidence(m.a, 0), soft.AddVirtualEvidence(m.a, {0.1, 0.2, 0.7})}));
    ZUN_discDef& a = Discrete(m.net, m.a);
    // Checks A in all four cases at once, plus B's record in the first case, after each outcome
    // edit.
    const auto expect = [&](int inTwo, int inOne, int inZero, const std::vector<double>& likelihoods) {
        EXPECT_EQ(OutcomeOf(two, m.a), inTwo);
        EXPECT_EQ(OutcomeOf(one, m.a), inOne);
        EXPECT_EQ(OutcomeOf(zero, m.a), inZero);
        EXPECT_EQ(LikelihoodsOf(soft, m.a), likelihoods);
        EXPECT_EQ(OutcomeOf(two, m.b), 1) << "records of other nodes are untouched";
    };
    // Deleting outcome 1: recorded 2 becomes 1, recorded 1 loses its record,
    // recorded 0 stays, the likelihood of outcome 1 goes.
    ASSERT_EQ(a.RemoveOutcome(1), ZUN_OK);
    // A's outcomes were 0, 1, 2: recorded 2 becomes 1, recorded 1 is dropped (-100), recorded 0
    // stays, and {0.1, 0.2, 0.7} loses its middle entry.
    expect(1, -100, 0, {0.1, 0.7});
    // A was the case's only record, so dropping it leaves the case empty.
    EXPECT_EQ(one.GetEvidenceCount(), 0);
    // Inserting at 0: every recorded outcome moves up, likelihood 0.0 at 0.
    ASSERT_EQ(a.InsertOutcome(0, "First"), ZUN_OK);
    // Inserting at 0 shifts 1 to 2 and 0 to 1, and the likelihoods gain 0.0 in front.
    expect(2, -100, 1, {0.0, 0.1, 0.7});
    // Appending moves nothing and adds a trailing 0.0.
    ASSERT_EQ(a.AddOutcome("Last"), ZUN_OK);
    expect(2, -100, 1, {0.0, 0.1, 0.7, 0.0});
    // Reordering: position k receives old outcome order[k].
    ASSERT_EQ(a.ChangeOrderOfOutcomes(ToIntArray({3, 2, 0, 1})), ZUN_OK);
    // A record of old outcome j moves to the k where order[k] == j: old 2 goes to 1, old 1 goes to
    // 3; likelihoods become old {3, 2, 0, 1} = {0.0, 0.7, 0.0, 0.1}.
    expect(1, -100, 3, {0.0, 0.7, 0.0, 0.1});
    // The record of a deleted outcome goes, the case's other records stay.
    ASSERT_EQ(a.RemoveOutcome(1), ZUN_OK);
    EXPECT_EQ(two.FindRecord(m.a), ZUN_INVALID_VALUE);
    // The first case now holds only B's record.
    EXPECT_EQ(two.GetEvidenceCount(), 1);
}

TEST(Case, TrackingSwitch) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ASSERT_TRUE(AllOk({c.AddEvidence(m.a, 2), c.AddEvidence(m.b, 0), c.AddTarget(m.b), c.AddTarget(m.c)}));
    // Tracking is on for a new network.
    EXPECT_TRUE(m.net.IsCaseTracking());
    m.net.SetCaseTracking(false);
    EXPECT_FALSE(m.net.IsCaseTracking());
    ASSERT_EQ(Discrete(m.net, m.a).RemoveOutcome(0), ZUN_OK);
    // With tracking on, removing outcome 0 would have turned recorded 2 into 1.
    EXPECT_EQ(OutcomeOf(c, m.a), 2) << "edits do not reach the cases while tracking is off";
    ASSERT_EQ(m.net.DeleteNode(m.c), ZUN_OK);
    EXPECT_TRUE(c.IsTarget(m.c));

    m.net.SetCaseTracking(true);
    ASSERT_EQ(m.net.DeleteNode(m.b), ZUN_OK);
    EXPECT_FALSE(c.IsTarget(m.b));
    // Switching tracking back on does not catch up on edits made while it was off.
    EXPECT_TRUE(c.IsTarget(m.c)) << "the earlier untracked deletion is not replayed";
    // Only A's record is left; B's handle now counts as out of range for new evidence.
    ExpectCodes({CALL_ROW(c.FindRecord(m.b), ZUN_INVALID_VALUE), CALL_ROW(c.GetEvidenceCount(), 1),
                 CALL_ROW(c.AddEvidence(m.b, 0), ZUN_OUT_OF_RANGE)});  // a deleted node is a bad node
}

TEST(Case, TypeChangesKeepOrDropRecords) {
    // The node definitions available here are CPTs, so the notification is
    // given for a CPT node as if it had just changed from the old type named.
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ZUN_case& other = *m.net.AddCase("Other");
    ASSERT_TRUE(AllOk({c.AddEvidence(m.a, 1), c.AddEvidence(m.b, 1), c.AddTarget(m.a), other.AddEvidence(m.a, 0)}));
    // Notifications are sent straight to the case manager, so old types can be named without a
    // real conversion.
    ZUN_caseManager& cases = m.net.Cases();

    // Into a CPT from another discrete type: the record goes, the target stays.
    cases.OnNodeTypeChanged(m.a, ZUN_NOISY_MAX);
    EXPECT_EQ(c.FindRecord(m.a), ZUN_INVALID_VALUE);
    // The record is dropped from every case, not only the first.
    EXPECT_EQ(other.FindRecord(m.a), ZUN_INVALID_VALUE);
    EXPECT_TRUE(c.IsTarget(m.a));
    EXPECT_EQ(OutcomeOf(c, m.b), 1);

    // From an equation into a discrete node with intervals: kept unchanged.
    ASSERT_EQ(Discrete(m.net, m.b).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false), ZUN_OK);
    // B now has intervals, so its outcome record is replaced by a value record.
    ASSERT_EQ(c.ReplaceContEvidence(m.b, 1.5), ZUN_OK);
    cases.OnNodeTypeChanged(m.b, ZUN_EQUATION);
    double value = 0.0;
    int node = -1;
    ASSERT_EQ(c.GetContEvidence(c.FindRecord(m.b), node, value), ZUN_OK);
    EXPECT_EQ(value, 1.5);
    // From an equation into a discrete node without intervals: dropped.
    ASSERT_EQ(c.AddEvidence(m.c, 0), ZUN_OK);
    // C has no intervals, so its record cannot be kept.
    cases.OnNodeTypeChanged(m.c, ZUN_EQUATION);
    EXPECT_EQ(c.FindRecord(m.c), ZUN_INVALID_VALUE);

    // While tracking is off nothing is dropped.
    m.net.SetCaseTracking(false);
    cases.OnNodeTypeChanged(m.b, ZUN_TRUTHTABLE);
    // B's record is at index 0 because A's record was dropped earlier in this test.
    EXPECT_EQ(c.FindRecord(m.b), 0);
    m.net.SetCaseTracking(true);

    // A change to the node's present type is no change and tells nobody.
    ASSERT_EQ(c.AddEvidence(m.a, 2), ZUN_OK);
    // A is already a CPT node, so the record added just before survives.
    EXPECT_EQ(m.net.GetNode(m.a)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
    // Told that the normal node was an anchor, then a plate node before:
    // leaving the plate keeps the slice-0 entry, the only one a record of a
    // node outside the plate can have.
    cases.OnTemporalTypeChanged(m.a, 1);
    // The second argument names the old temporal type; A's slice-0 record survives both
    // notifications.
    cases.OnTemporalTypeChanged(m.a, 3);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
}

TEST(CaseManager, CopiesAreDeepAndBelongToTheCopy) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    c.SetDescription("desc");
    c.SetCategory("cat");
    ASSERT_TRUE(AllOk({c.AddEvidence(m.a, 2), c.AddVirtualEvidence(m.b, {0.25, 0.75}), c.AddTarget(m.c)}));
    // Tracking is switched off before copying, to show that the switch is copied with the cases.
    m.net.SetCaseTracking(false);

    ZUN_network copy(m.net);
    ASSERT_EQ(copy.GetNumberOfCases(), 1);
    ZUN_case& copied = *copy.GetCase(0);
    // The copy holds its own case object, and that case points at the copied network.
    EXPECT_NE(&copied, &c);
    EXPECT_EQ(copied.GetNetwork(), &copy);
    // Name, description and category are checked in one concatenated string.
    EXPECT_EQ(copied.GetName() + copied.GetDescription() + copied.GetCategory(), "Casedesccat");
    EXPECT_EQ(OutcomeOf(copied, m.a), 2);
    EXPECT_EQ(LikelihoodsOf(copied, m.b), (std::vector<double>{0.25, 0.75}));
    EXPECT_TRUE(copied.IsTarget(m.c));
    EXPECT_FALSE(copy.IsCaseTracking());

    // The copy follows its own network.
    copy.SetCaseTracking(true);
    // Deleting A in the copy drops only the copied case's record; in the source network A still
    // exists, so its case keeps the record and accepts a replace.
    ASSERT_EQ(copy.DeleteNode(m.a), ZUN_OK);
    EXPECT_EQ(copied.FindRecord(m.a), ZUN_INVALID_VALUE);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
    EXPECT_EQ(copied.AddEvidence(m.a, 0), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(c.ReplaceEvidence(m.a, 0), ZUN_OK);
    // The copied case keeps its name, so adding another "Case" to the copy clashes.
    EXPECT_EQ(copy.AddCase("Case"), nullptr) << "the copied name is taken in the copy";

    ZUN_network withoutCases(m.net, ZUN_network::COPY_NO_CASES);
    EXPECT_EQ(withoutCases.GetNumberOfCases(), 0);
    // Without cases the new network reads tracking as on, although the source has it off.
    EXPECT_TRUE(withoutCases.IsCaseTracking());
    // Emptying the network of nodes also removes all its cases.
    m.net.DeleteAllNodes();  // emptying a network drops its cases
    EXPECT_EQ(m.net.GetNumberOfCases(), 0);
}
