// Relevance reasoning: deterministic evidence propagation on hand-worked
// tables, after arc and table changes, its two messages, and invalidation
// checked against exact posteriors on random networks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

// The outcome the node is observed or forced in, -1 when neither.
int Observed(ZUN_network& net, int h) {
    return Value(net, h).HasEvidenceOrPropagated() ? Value(net, h).GetEvidence() : -1;
}
bool Propagated(ZUN_network& net, int h) { return Value(net, h).HasFlags(ZUN_VALUE_PROPAGATED); }

// Every node's state by handle: its outcome, "p" appended when propagated, "-" when neither.
std::string Describe(ZUN_network& net) {
    std::string out;
    for (int h : NodesOf(net))
        out += (out.empty() ? "" : " ") + (Observed(net, h) < 0 ? std::string("-") : std::to_string(Observed(net, h))) +
               (Propagated(net, h) ? "p" : "");
    return out;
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

TEST(EvidencePropagation, ConflictAndImpossibleOutcomeMessages) {
    ZUN_network n;
    const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "Bee", 2, {a}, kCopy);
    ASSERT_EQ(Def(n, b).RenameOutcomes(std::vector<std::string>{"low", "high"}), ZUN_OK);

    // Observed with relevance off, the child contradicts what A forces.
    Quietly(n, [&] { Value(n, b).SetEvidence(1); });
    EXPECT_EQ(Value(n, a).SetEvidence(0), ZUN_CONFLICTING_EVIDENCE);
    ASSERT_EQ(n.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(n.Logger().GetErrorCode(0), ZUN_CONFLICTING_EVIDENCE);
    EXPECT_STREQ(n.Logger().GetErrorMessage(0), "ERROR: conficting evidence between nodes [A] and [Bee]");

    // An outcome of probability 0 under the observed parent.
    Quietly(n, [&] {
        ASSERT_EQ(Value(n, b).ClearEvidence(), ZUN_OK);
        // Whatever A holds after the refusal (B's observation may force it) goes.
        if (Propagated(n, a)) Value(n, a).ClearPropagatedEvidence();
        else Value(n, a).ClearEvidence();
        ASSERT_EQ(Observed(n, a), -1);
        ASSERT_EQ(Value(n, a).SetEvidence(0), ZUN_OK);
    });
    EXPECT_EQ(n.OnEvidenceSet(a), ZUN_OK);
    EXPECT_EQ(Observed(n, b), 0);
    Quietly(n, [&] {
        ASSERT_EQ(Value(n, b).ClearPropagatedEvidence(), ZUN_OK);
        ASSERT_EQ(Value(n, b).SetEvidence(1), ZUN_OK);
    });
    EXPECT_EQ(n.OnEvidenceSet(b), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(n.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(n.Logger().GetLastErrorMessage(), "Outcome [high] of node [Bee] is impossible");
    EXPECT_EQ(n.OnEvidenceSet(99), ZUN_OUT_OF_RANGE);
}

TEST(EvidencePropagation, RelevanceOffChangesNothing) {
    ZUN_network n;
    const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "B", 2, {a}, kCopy);
    n.EnableRelevance(false);
    for (int h : {a, b}) Value(n, h).SetFlags(ZUN_VALUE_VALID);
    ASSERT_EQ(Value(n, a).SetEvidence(1), ZUN_OK);
    ASSERT_EQ(Value(n, b).SetVirtualEvidence(std::vector<double>{0.3, 0.7}), ZUN_OK);
    for (int status : {n.PropagateEvidence(b), n.OnEvidenceCleared(a), n.OnVirtualEvidenceSet(b),
                       n.PropagateAfterDefinitionChange(b, ZUN_CHANGE_TABLE), n.PropagateEvidence(99)})
        EXPECT_EQ(status, ZUN_OK);
    EXPECT_TRUE(Value(n, b).IsValueValid());
    EXPECT_EQ(Observed(n, b), -1);
}

// Each value is marked valid, evidence is set or withdrawn, and every value
// whose exact posterior moved must have lost its valid flag.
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
