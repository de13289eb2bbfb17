// Saved cases, the evidence snapshot, and relevance reasoning (deterministic
// propagation and invalidation against exact posteriors).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "network/cases.h"
#include "network/evidenceSnapshot.h"
#include "network_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

ZUN_discDef& Discrete(ZUN_network& net, int h) { return dynamic_cast<ZUN_discDef&>(Def(net, h)); }

// CPT nodes A (3 outcomes), B and C (2 outcomes), with the arc A -> C.
struct ThreeNodes {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3), b = AddCpt(net, "B"), c = AddCpt(net, "C", 2, {a});
};

// The recorded outcome of the node, -100 without an outcome record.
int OutcomeOf(const ZUN_case& c, int node) {
    int recorded = -1, outcome = -1;
    if (c.FindRecord(node) < 0 || c.GetEvidence(c.FindRecord(node), recorded, outcome) != ZUN_OK) return -100;
    EXPECT_EQ(recorded, node);
    return outcome;
}

std::vector<double> LikelihoodsOf(const ZUN_case& c, int node) {
    int recorded = -1;
    std::vector<double> likelihoods;
    if (c.FindRecord(node) >= 0) c.GetVirtualEvidence(c.FindRecord(node), recorded, likelihoods);
    return likelihoods;
}

// Each node's evidence by handle: its outcome, "v<value>", "virtual" or "-" for none,
// with "p" appended for propagated and "c" for controlled; then "T" for a target.
std::string Describe(ZUN_network& net) {
    std::string out;
    for (int h : NodesOf(net)) {
        const ZUN_beliefVector& v = Belief(net, h);
        std::vector<double> likelihoods;
        double value = 0.0;
        std::string text = "-";
        if (v.GetEvidence(value) == 0) text = "v" + std::to_string(value).substr(0, 3);
        else if (v.HasEvidenceOrPropagated()) text = std::to_string(v.GetEvidence());
        else if (v.GetVirtualEvidence(likelihoods) == 0) text = "virtual";
        if (v.HasFlags(ZUN_VALUE_PROPAGATED)) text += "p";
        if (v.HasFlags(ZUN_VALUE_CONTROLLED)) text += "c";
        if (net.IsTarget(h) == 1) text += "T";
        out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

// A -> B with B a copy of A (evidence on A propagates to B), C with the
// intervals [0,1) [1,2], D and E unconnected.
void Build(ZUN_network& net) {
    AddCpt(net, "B", 2, {AddCpt(net, "A")}, {1, 0, 0, 1});
    const int c = AddCpt(net, "C");
    ASSERT_EQ(Discrete(net, c).SetIntervals(std::vector<double>{0, 1, 2}, false), ZUN_OK);
    AddCpt(net, "D");
    AddCpt(net, "E");
}

// Sets or clears evidence with relevance reasoning off.
void Quietly(ZUN_network& net, const std::function<void()>& change) {
    net.EnableRelevance(false);
    change();
    net.EnableRelevance(true);
    net.Logger().Flush();
}

const std::vector<double> kUniform{0.5, 0.5};
const std::vector<double> kCopy{1, 0, 0, 1};
// C = A or B; table rows (A, B) = 00, 01, 10, 11.
const std::vector<double> kOr{1, 0, 0, 1, 0, 1, 0, 1};

}  // namespace

TEST(CaseManager, NamesAreNonEmptyAndUnique) {
    ZUN_network net;
    EXPECT_EQ(net.AddCase(""), nullptr);
    ZUN_case* first = net.AddCase("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(net.AddCase("First"), nullptr);
    ZUN_case* second = net.AddCase("Second");
    ZUN_case* third = net.AddCase("first");  // names compare case-sensitively
    ASSERT_TRUE(second && third);
    ExpectCodes({{"empty", second->SetName(""), ZUN_ILLEGAL_IDENTIFIER},
                 {"taken", second->SetName("First"), ZUN_DUPLICATED_IDENTIFIER},
                 {"name kept", second->GetName() == "Second", 1},
                 {"its own", second->SetName("Second"), ZUN_OK},
                 {"renamed", second->SetName("Renamed"), ZUN_OK},
                 {"find new", net.FindCase("Renamed"), 1},
                 {"find old", net.FindCase("Second"), -1}});
    EXPECT_EQ(net.AddCase("Second")->GetName(), "Second") << "the old name is free again";
    EXPECT_EQ(net.GetCase(0), first);
    EXPECT_EQ(net.GetCase(std::string("first")), third);
    for (ZUN_case* none : {net.GetCase(std::string("nobody")), net.GetCase(-1), net.GetCase(4)}) EXPECT_EQ(none, nullptr);
    ExpectCodes({{"delete -1", net.DeleteCase(-1), ZUN_OUT_OF_RANGE}, {"delete 4", net.DeleteCase(4), ZUN_OUT_OF_RANGE},
                 {"count", net.GetNumberOfCases(), 4}, {"delete 0", net.DeleteCase(0), ZUN_OK},
                 {"find after delete", net.FindCase("first"), 1}});
    EXPECT_EQ(net.GetCase(0)->GetName(), "Renamed");
    net.DeleteAllCases();
    EXPECT_EQ(net.GetNumberOfCases(), 0);
    EXPECT_NE(net.AddCase("First"), nullptr);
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
    expect(1, -100, 0, {0.1, 0.7});
    EXPECT_EQ(one.GetEvidenceCount(), 0);
    // Inserting at 0: every recorded outcome moves up, likelihood 0.0 at 0.
    ASSERT_EQ(a.InsertOutcome(0, "First"), ZUN_OK);
    expect(2, -100, 1, {0.0, 0.1, 0.7});
    // Appending moves nothing and adds a trailing 0.0.
    ASSERT_EQ(a.AddOutcome("Last"), ZUN_OK);
    expect(2, -100, 1, {0.0, 0.1, 0.7, 0.0});
    // Reordering: position k receives old outcome order[k].
    ASSERT_EQ(a.ChangeOrderOfOutcomes(ToIntArray({3, 2, 0, 1})), ZUN_OK);
    expect(1, -100, 3, {0.0, 0.7, 0.0, 0.1});
    // The record of a deleted outcome goes, the case's other records stay.
    ASSERT_EQ(a.RemoveOutcome(1), ZUN_OK);
    EXPECT_EQ(two.FindRecord(m.a), ZUN_INVALID_VALUE);
    EXPECT_EQ(two.GetEvidenceCount(), 1);
}

TEST(Case, TargetsTemporalFormsAndTypeChangesOfNodesOutsideThePlate) {
    ThreeNodes m;
    ZUN_case& c = *m.net.AddCase("Case");
    ASSERT_EQ(c.AddEvidence(m.a, 1), ZUN_OK);
    ZUN_case::OutcomeList outcomes{{5, 5}};
    ZUN_case::ValueList values;
    ZUN_case::LikelihoodList likelihoods;
    int node = -1;
    ExpectCodes({{"bad node", c.AddTemporalEvidence(-1, 1, 0), ZUN_OUT_OF_RANGE},
                 {"outcome", c.AddTemporalEvidence(m.a, 1, 0), ZUN_WRONG_NODE_TYPE},
                 {"set", c.SetTemporalEvidence(m.a, {{1, 0}}, {}, {}), ZUN_WRONG_NODE_TYPE},
                 {"read 1", c.GetTemporalEvidence(1, node, outcomes, values, likelihoods), ZUN_OUT_OF_RANGE},
                 {"read 0", c.GetTemporalEvidence(0, node, outcomes, values, likelihoods), ZUN_WRONG_NODE_TYPE}});
    EXPECT_EQ(outcomes.size(), 1u) << "a refused read leaves the lists alone";
    EXPECT_EQ(OutcomeOf(c, m.a), 1);

    ExpectCodes({{"target -1", c.AddTarget(-1), ZUN_OUT_OF_RANGE}, {"target 17", c.AddTarget(17), ZUN_OUT_OF_RANGE},
                 {"target c", c.AddTarget(m.c), ZUN_OK}, {"target a", c.AddTarget(m.a), ZUN_OK},
                 {"target c again", c.AddTarget(m.c), ZUN_OK}, {"count", c.GetTargetCount(), 2},
                 {"second", c.GetTarget(1), m.a}, {"find b", c.FindTarget(m.b), ZUN_INVALID_VALUE}});
    c.RemoveTarget(m.b);
    EXPECT_EQ(c.GetTargetCount(), 2);
    c.RemoveTarget(m.c);
    ExpectCodes({{"count after", c.GetTargetCount(), 1}, {"left", c.GetTarget(0), m.a}});

    // Type changes: the node definitions available here are CPTs, so the notification
    // is given for a CPT node as if it had just changed from the old type named.
    ZUN_case& other = *m.net.AddCase("Other");
    ASSERT_TRUE(AllOk({c.AddEvidence(m.b, 1), other.AddEvidence(m.a, 0)}));
    ZUN_caseManager& cases = m.net.Cases();

    // Into a CPT from another discrete type: the record goes, the target stays.
    cases.OnNodeTypeChanged(m.a, ZUN_NOISY_MAX);
    EXPECT_EQ(c.FindRecord(m.a), ZUN_INVALID_VALUE);
    EXPECT_EQ(other.FindRecord(m.a), ZUN_INVALID_VALUE);
    EXPECT_TRUE(c.IsTarget(m.a));
    EXPECT_EQ(OutcomeOf(c, m.b), 1);

    // From an equation into a discrete node with intervals: kept unchanged.
    ASSERT_TRUE(AllOk({Discrete(m.net, m.b).SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, false),
                       c.ReplaceContEvidence(m.b, 1.5)}));
    cases.OnNodeTypeChanged(m.b, ZUN_EQUATION);
    double value = 0.0;
    ASSERT_EQ(c.GetContEvidence(c.FindRecord(m.b), node, value), ZUN_OK);
    EXPECT_EQ(value, 1.5);
    // From an equation into a discrete node without intervals: dropped.
    ASSERT_EQ(c.AddEvidence(m.c, 0), ZUN_OK);
    cases.OnNodeTypeChanged(m.c, ZUN_EQUATION);
    EXPECT_EQ(c.FindRecord(m.c), ZUN_INVALID_VALUE);

    // While tracking is off nothing is dropped.
    m.net.SetCaseTracking(false);
    cases.OnNodeTypeChanged(m.b, ZUN_TRUTHTABLE);
    EXPECT_EQ(c.FindRecord(m.b), 0);
    m.net.SetCaseTracking(true);

    // A change to the node's present type is no change and tells nobody.
    ASSERT_EQ(c.AddEvidence(m.a, 2), ZUN_OK);
    EXPECT_EQ(m.net.GetNode(m.a)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
    // Told that the normal node was an anchor, then a plate node before:
    // leaving the plate keeps the slice-0 entry, the only one a record of a
    // node outside the plate can have.
    cases.OnTemporalTypeChanged(m.a, 1);
    cases.OnTemporalTypeChanged(m.a, 3);
    EXPECT_EQ(OutcomeOf(c, m.a), 2);
}

TEST(EvidenceSnapshot, RestoresEvidenceAndTargetsAndNothingRecordedGivesNothingBack) {
    ZUN_network net, later;
    Build(net);
    Build(later);
    // Controlling a value drops the propagated evidence of other nodes, so it goes first.
    ASSERT_TRUE(AllOk({Belief(net, 4).ControlValue(0), Belief(net, 0).SetEvidence(1), Belief(net, 2).SetEvidence(1.5),
                       Belief(net, 3).SetVirtualEvidence(std::vector<double>{0.2, 0.8}), net.SetTarget(3, true),
                       net.SetTarget(1, true)}));
    const std::string before = "1 1pT v1.5 virtualT 0c";
    ASSERT_EQ(Describe(net), before);
    {
        ZUN_evidenceSnapshot snapshot(net, false);
        EXPECT_EQ(Describe(net), before);
        net.ClearAllEvidence();
        ASSERT_TRUE(AllOk({Belief(net, 1).SetEvidence(0), Belief(net, 3).SetEvidence(1), net.ClearAllTargets(),
                           net.SetTarget(4, true)}));
        net.EnableRelevance(false);
    }
    // Propagated evidence comes back as evidence; virtual evidence and control are lost.
    EXPECT_EQ(Describe(net), "1 1T v1.5 -T 0");
    EXPECT_EQ(Belief(net, 2).GetEvidence(), 1);
    EXPECT_EQ(net.GetTargetCount(), 2);
    EXPECT_TRUE(net.IsRelevanceEnabled());

    ZUN_network empty;
    { ZUN_evidenceSnapshot snapshot(empty, false); }
    EXPECT_EQ(empty.GetTargetCount(), 0);
    later.EnableRelevance(false);
    {
        ZUN_evidenceSnapshot snapshot(later, false);
        // A node added meanwhile lies beyond the recorded handles.
        ASSERT_TRUE(AllOk({Belief(later, 0).SetEvidence(0), later.SetTarget(0, true)}));
        ASSERT_EQ(later.AddNode(ZUN_CPT, "Late"), 5);
        ASSERT_EQ(Belief(later, 5).SetEvidence(1), ZUN_OK);
        later.EnableRelevance(true);
    }
    EXPECT_EQ(Describe(later), "- - - - - -");
    EXPECT_TRUE(later.IsRelevanceEnabled());  // off at the snapshot: left as the change left it
    later.EnableRelevance(false);
    { ZUN_evidenceSnapshot snapshot(later, true); }
    EXPECT_FALSE(later.IsRelevanceEnabled());
}

TEST(EvidencePropagation, ForcesDownwardAndUpwardAlongDeterministicChains) {
    // Each step: the node, the outcome set (-1: evidence cleared), and every node's state after it.
    struct Step {
        int node, outcome;
        const char* after;
    };
    const auto run = [](ZUN_network& n, std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            ASSERT_EQ(s.outcome < 0 ? Value(n, s.node).ClearEvidence() : Value(n, s.node).SetEvidence(s.outcome), ZUN_OK);
            EXPECT_EQ(Describe(n), s.after) << s.node << " " << s.outcome;
        }
    };
    ZUN_network chain;  // A -> B -> C, each a copy of its parent
    AddCpt(chain, "C", 2, {AddCpt(chain, "B", 2, {AddCpt(chain, "A", 2, {}, kUniform)}, kCopy)}, kCopy);
    // Withdrawing takes the forced outcomes back; the leaf forces its ancestors.
    run(chain, {{0, 1, "1 1p 1p"}, {0, -1, "- - -"}, {2, 0, "0p 0p 0"}});
    ZUN_network orGate;  // C = A or B: "true" forces nothing, "false" both parents, a true parent the child
    AddCpt(orGate, "C", 2, {AddCpt(orGate, "A", 2, {}, kUniform), AddCpt(orGate, "B", 2, {}, kUniform)}, kOr);
    run(orGate, {{2, 1, "- - 1"}, {2, -1, "- - -"}, {2, 0, "0p 0p 0"}, {2, -1, "- - -"}, {0, 1, "1 - 1p"}});
    ZUN_network plain;  // without the consistency option nothing is forced
    AddCpt(plain, "B", 2, {AddCpt(plain, "A", 2, {}, kUniform)}, kCopy);
    plain.SetOptions(ZUN_network::OPTION_RELEVANCE);
    run(plain, {{0, 1, "1 -"}});
}

// Propagation runs after arc and table changes while the relevance option is on.
TEST(EvidencePropagation, FollowsArcAndTableChanges) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {}, {1, 0});  // B is State0 for sure
    ASSERT_EQ(Value(net, a).SetEvidence(0), ZUN_OK);
    EXPECT_EQ(Describe(net), "0 -");
    ASSERT_EQ(net.AddArc(a, b), ZUN_OK);  // once A is its parent, A's evidence forces it
    EXPECT_EQ(Describe(net), "0 0p");
    ZUN_intArray evidence;
    net.GetEvidenceNodes(evidence);
    EXPECT_EQ(ToVector(evidence), (std::vector<int>{a, b}));
    ASSERT_EQ(net.RemoveArc(a, b), ZUN_OK);  // without the arc nothing forces B any more
    EXPECT_EQ(Describe(net), "0 -");
    EXPECT_EQ(net.HasEvidence(), 1);
    // Evidence on a child forces the only parent outcome it allows.
    ASSERT_TRUE(AllOk({Value(net, a).ClearEvidence(), net.AddArc(a, b), Def(net, b).SetDefinition(kCopy)}));
    EXPECT_EQ(Describe(net), "- -");
    ASSERT_EQ(Value(net, b).SetEvidence(1), ZUN_OK);
    EXPECT_EQ(Describe(net), "1p 1");

    // An outcome the observed parent makes impossible is refused; the refusal
    // withdrew B's evidence, after which A forces B to State0.
    Quietly(net, [&] {
        Value(net, b).ClearEvidence();
        Value(net, a).ClearPropagatedEvidence();
        Value(net, a).SetEvidence(0);
    });
    EXPECT_EQ(Value(net, b).SetEvidence(1), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Outcome [State1] of node [B] is impossible");
    EXPECT_EQ(Describe(net), "0 0p");

    // Contradicting observations made with relevance off are reported when it runs.
    Quietly(net, [&] {
        Value(net, b).ClearPropagatedEvidence();
        Value(net, b).SetEvidence(1);
    });
    EXPECT_EQ(net.PropagateEvidence(b), ZUN_OK);
    ASSERT_GE(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(net.Logger().GetErrorCode(0), ZUN_CONFLICTING_EVIDENCE);
    EXPECT_STREQ(net.Logger().GetErrorMessage(0), "ERROR: conficting evidence between nodes [A] and [B]");
}

// Each value is marked valid, evidence is set or withdrawn, and every value
// whose exact posterior moved must have lost its valid flag.
TEST(EvidencePropagation, RelevanceOffChangesNothing) {
    ZUN_network n;
    const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "B", 2, {a}, kCopy);
    n.EnableRelevance(false);
    for (int h : {a, b}) Value(n, h).SetFlags(ZUN_VALUE_VALID);
    ASSERT_TRUE(AllOk({Value(n, a).SetEvidence(1),
                       Value(n, b).SetVirtualEvidence(std::vector<double>{0.3, 0.7})}));
    for (int status : {n.PropagateEvidence(b), n.OnEvidenceCleared(a), n.OnVirtualEvidenceSet(b),
                       n.PropagateAfterDefinitionChange(b, ZUN_CHANGE_TABLE), n.PropagateEvidence(99)})
        EXPECT_EQ(status, ZUN_OK);
    EXPECT_TRUE(Value(n, b).IsValueValid());
    EXPECT_FALSE(Value(n, b).HasEvidenceOrPropagated());
}

// The chain A -> B -> C and a lone X, updated; an arc added into or removed
// from B: B and every descendant lose their values, the parents keep theirs,
// with and without evidence on a lone node Z elsewhere.
TEST(EvidencePropagation, AnArcChangeInvalidatesTheChildAndItsDescendants) {
    for (const bool evidenceElsewhere : {false, true})
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(std::string(adding ? "AddArc(X, B)" : "RemoveArc(A, B)") +
                         (evidenceElsewhere ? " with evidence on Z" : ""));
            ZUN_network net;
            const int a = AddCpt(net, "A", 2, {}, {0.3, 0.7});
            const int b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.2, 0.8});
            const int c = AddCpt(net, "C", 2, {b}, {0.6, 0.4, 0.1, 0.9});
            const int x = AddCpt(net, "X", 2, {}, {0.5, 0.5});
            const int z = AddCpt(net, "Z", 2, {}, {0.5, 0.5});
            if (evidenceElsewhere) {
                ASSERT_EQ(Value(net, z).SetEvidence(1), ZUN_OK);
            }
            ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
            for (int h : {a, b, c, x, z}) ASSERT_TRUE(Value(net, h).IsValueValid()) << h;
            ASSERT_EQ(adding ? net.AddArc(x, b) : net.RemoveArc(a, b), ZUN_OK);
            for (int h : {b, c}) EXPECT_FALSE(Value(net, h).IsValueValid()) << net.GetNode(h)->GetId();
            for (int h : {a, x, z}) EXPECT_TRUE(Value(net, h).IsValueValid()) << net.GetNode(h)->GetId();
        }
}

TEST(EvidencePropagation, InvalidationCoversEveryChangedPosterior) {
    OracleRandom random(2024);
    int checkedChanges = 0, keptValid = 0;
    for (int round = 0; round < 40; ++round) {
        ZUN_network net;
        RandomNetworkOptions options;
        options.nodeCount = random.Between(3, 8);
        options.maxParents = 2;
        options.deterministicShare = 0.4;
        const std::vector<int> handles = BuildRandomNetwork(net, options, 500 + round);
        for (int step = 0; step < 6; ++step) {
            const OracleResult oldResult = JointOracleFromNetwork(net).Solve(EvidenceFromNetwork(net));
            for (int h : handles) Value(net, h).SetFlags(ZUN_VALUE_VALID);
            const int h = handles[random.Index(static_cast<int>(handles.size()))];
            ZUN_nodeVal& value = Value(net, h);
            if (value.HasFlags(ZUN_VALUE_EVIDENCE)) {
                ASSERT_EQ(value.ClearEvidence(), ZUN_OK);
            } else if (value.HasFlags(ZUN_VALUE_PROPAGATED)) {
                continue;
            } else {
                // An outcome of positive probability under the evidence so far.
                const std::vector<double>& belief = oldResult.posteriors.at(h);
                int outcome = random.Index(static_cast<int>(belief.size()));
                while (belief[outcome] <= 0.0) outcome = (outcome + 1) % static_cast<int>(belief.size());
                ASSERT_EQ(value.SetEvidence(outcome), ZUN_OK) << net.Logger().GetLastErrorMessage();
            }
            const OracleResult newResult = JointOracleFromNetwork(net).Solve(EvidenceFromNetwork(net));
            for (int n : handles) {
                const ZUN_nodeVal& v = Value(net, n);
                if (v.HasEvidenceOrPropagated()) continue;
                double moved = 0.0;
                for (size_t s = 0; s < newResult.posteriors.at(n).size(); ++s)
                    moved = std::max(moved, std::fabs(newResult.posteriors.at(n)[s] - oldResult.posteriors.at(n)[s]));
                if (moved > 1e-12) {
                    ++checkedChanges;
                    EXPECT_FALSE(v.IsValueValid()) << "round " << round << " step " << step << " node " << n;
                } else if (v.IsValueValid()) {
                    ++keptValid;
                }
            }
        }
    }
    EXPECT_GT(checkedChanges, 100);
    EXPECT_GT(keptValid, 20);  // the walk does keep unaffected values
}
