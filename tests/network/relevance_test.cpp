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
    {
        ZUN_network n;  // A -> B -> C, each a copy of its parent
        const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "B", 2, {a}, kCopy);
        const int c = AddCpt(n, "C", 2, {b}, kCopy);
        ASSERT_EQ(Value(n, a).SetEvidence(1), ZUN_OK);
        EXPECT_TRUE(Propagated(n, b) && Propagated(n, c));
        EXPECT_EQ(Observed(n, b) + Observed(n, c), 2);
        ASSERT_EQ(Value(n, a).ClearEvidence(), ZUN_OK);  // withdrawing takes the forced outcomes back
        EXPECT_EQ(Observed(n, b) + Observed(n, c), -2);
        ASSERT_EQ(Value(n, c).SetEvidence(0), ZUN_OK);  // the leaf forces its ancestors
        EXPECT_TRUE(Propagated(n, a) && Propagated(n, b));
        EXPECT_EQ(Observed(n, b), 0);
        EXPECT_EQ(Observed(n, a), 0);
    }
    {
        ZUN_network n;  // C = A or B
        const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "B", 2, {}, kUniform);
        const int c = AddCpt(n, "C", 2, {a, b}, kOr);
        ASSERT_EQ(Value(n, c).SetEvidence(1), ZUN_OK);  // either parent may be true: nothing forced
        EXPECT_EQ(Observed(n, a), -1);
        EXPECT_EQ(Observed(n, b), -1);
        ASSERT_EQ(Value(n, c).ClearEvidence(), ZUN_OK);
        ASSERT_EQ(Value(n, c).SetEvidence(0), ZUN_OK);  // only A = B = 0 gives "false"
        EXPECT_EQ(Observed(n, a), 0);
        EXPECT_EQ(Observed(n, b), 0);
        ASSERT_EQ(Value(n, c).ClearEvidence(), ZUN_OK);
        ASSERT_EQ(Value(n, a).SetEvidence(1), ZUN_OK);  // one true parent makes the child true
        EXPECT_TRUE(Propagated(n, c));
        EXPECT_EQ(Observed(n, c), 1);
        EXPECT_EQ(Observed(n, b), -1);
    }
    {
        ZUN_network n;  // without the consistency option nothing is forced
        const int a = AddCpt(n, "A", 2, {}, kUniform), b = AddCpt(n, "B", 2, {a}, kCopy);
        n.SetOptions(ZUN_network::OPTION_RELEVANCE);
        ASSERT_EQ(Value(n, a).SetEvidence(1), ZUN_OK);
        EXPECT_EQ(Observed(n, b), -1);
    }
}

// Propagation runs after arc and table changes while the relevance option is on.
TEST(EvidencePropagation, FollowsArcAndTableChanges) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {}, {1, 0});  // B is State0 for sure
    ASSERT_EQ(Value(net, a).SetEvidence(0), ZUN_OK);
    EXPECT_FALSE(Propagated(net, b));
    ASSERT_EQ(net.AddArc(a, b), ZUN_OK);  // once A is its parent, A's evidence forces it
    EXPECT_TRUE(Propagated(net, b));
    EXPECT_EQ(Value(net, b).GetEvidence(), 0);
    ZUN_intArray evidence;
    net.GetEvidenceNodes(evidence);
    EXPECT_EQ(ToVector(evidence), (std::vector<int>{a, b}));
    ASSERT_EQ(net.RemoveArc(a, b), ZUN_OK);  // without the arc nothing forces B any more
    EXPECT_FALSE(Propagated(net, b));
    EXPECT_EQ(net.HasEvidence(), 1);

    // Evidence on a child forces the only parent outcome it allows.
    ASSERT_EQ(Value(net, a).ClearEvidence(), ZUN_OK);
    ASSERT_EQ(net.AddArc(a, b), ZUN_OK);
    ASSERT_EQ(Def(net, b).SetDefinition(kCopy), ZUN_OK);
    EXPECT_FALSE(Propagated(net, a));
    ASSERT_EQ(Value(net, b).SetEvidence(1), ZUN_OK);
    EXPECT_TRUE(Propagated(net, a));
    EXPECT_EQ(Value(net, a).GetEvidence(), 1);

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
    EXPECT_TRUE(Propagated(net, b));
    EXPECT_EQ(Value(net, b).GetEvidence(), 0);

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
