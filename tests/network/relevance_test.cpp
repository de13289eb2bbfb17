// Relevance reasoning: deterministic evidence propagation on hand-worked
// tables, its two messages, and invalidation checked against exact
// posteriors on random networks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/logger.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace velom_test;

namespace {

struct Net {
    ZUN_network net;
    int Add(const char* id, std::vector<int> parents, std::vector<double> table) {
        const int h = net.AddNode(ZUN_CPT, id);
        EXPECT_GE(h, 0);
        for (int p : parents) EXPECT_EQ(net.AddArc(p, h), 0);
        EXPECT_EQ(net.GetNode(h)->GetDefinition()->SetDefinition(table), 0);
        return h;
    }
    ZUN_nodeVal& Value(int h) { return *net.GetNode(h)->GetValue(); }
    // The outcome the node is observed or forced in, -1 when neither.
    int Observed(int h) { return Value(h).HasEvidenceOrPropagated() ? Value(h).GetEvidence() : -1; }
    bool Propagated(int h) { return Value(h).HasFlags(ZUN_VALUE_PROPAGATED); }
};

const std::vector<double> kUniform{0.5, 0.5};
const std::vector<double> kCopy{1, 0, 0, 1};
// C = A or B; table rows (A, B) = 00, 01, 10, 11.
const std::vector<double> kOr{1, 0, 0, 1, 0, 1, 0, 1};

}  // namespace

TEST(EvidencePropagation, ForcesDownwardAndUpwardAlongDeterministicChains) {
    {
        Net n;  // A -> B -> C, each a copy of its parent
        const int a = n.Add("A", {}, kUniform), b = n.Add("B", {a}, kCopy), c = n.Add("C", {b}, kCopy);
        ASSERT_EQ(n.Value(a).SetEvidence(1), 0);
        EXPECT_TRUE(n.Propagated(b) && n.Propagated(c));
        EXPECT_EQ(n.Observed(b), 1);
        EXPECT_EQ(n.Observed(c), 1);
        ASSERT_EQ(n.Value(a).ClearEvidence(), 0);  // withdrawing takes the forced outcomes back
        EXPECT_EQ(n.Observed(b), -1);
        EXPECT_EQ(n.Observed(c), -1);

        ASSERT_EQ(n.Value(c).SetEvidence(0), 0);  // the leaf forces its ancestors
        EXPECT_TRUE(n.Propagated(a) && n.Propagated(b));
        EXPECT_EQ(n.Observed(b), 0);
        EXPECT_EQ(n.Observed(a), 0);
    }
    {
        Net n;  // C = A or B
        const int a = n.Add("A", {}, kUniform), b = n.Add("B", {}, kUniform), c = n.Add("C", {a, b}, kOr);
        ASSERT_EQ(n.Value(c).SetEvidence(1), 0);  // either parent may be true: nothing forced
        EXPECT_EQ(n.Observed(a), -1);
        EXPECT_EQ(n.Observed(b), -1);
        ASSERT_EQ(n.Value(c).ClearEvidence(), 0);
        ASSERT_EQ(n.Value(c).SetEvidence(0), 0);  // only A = B = 0 gives "false"
        EXPECT_EQ(n.Observed(a), 0);
        EXPECT_EQ(n.Observed(b), 0);
        ASSERT_EQ(n.Value(c).ClearEvidence(), 0);
        ASSERT_EQ(n.Value(a).SetEvidence(1), 0);  // one true parent makes the child true
        EXPECT_TRUE(n.Propagated(c));
        EXPECT_EQ(n.Observed(c), 1);
        EXPECT_EQ(n.Observed(b), -1);
    }
    {
        Net n;  // without the consistency option nothing is forced
        const int a = n.Add("A", {}, kUniform), b = n.Add("B", {a}, kCopy);
        n.net.SetOptions(ZUN_network::OPTION_RELEVANCE);
        ASSERT_EQ(n.Value(a).SetEvidence(1), 0);
        EXPECT_EQ(n.Observed(b), -1);
    }
}

TEST(EvidencePropagation, ConflictAndImpossibleOutcomeMessages) {
    Net n;
    const int a = n.Add("A", {}, kUniform), b = n.Add("Bee", {a}, kCopy);
    ASSERT_EQ(n.net.GetNode(b)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"low", "high"}), 0);

    // Observed with relevance off, the child contradicts what A forces.
    n.net.EnableRelevance(false);
    ASSERT_EQ(n.Value(b).SetEvidence(1), 0);
    n.net.EnableRelevance(true);
    n.net.Logger().Flush();
    EXPECT_EQ(n.Value(a).SetEvidence(0), -26);
    ASSERT_EQ(n.net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(n.net.Logger().GetErrorCode(0), -26);
    EXPECT_STREQ(n.net.Logger().GetErrorMessage(0), "ERROR: conficting evidence between nodes [A] and [Bee]");

    // An outcome of probability 0 under the observed parent.
    n.net.EnableRelevance(false);
    ASSERT_EQ(n.Value(b).ClearEvidence(), 0);
    // Whatever A holds after the refusal (B's observation may force it) goes.
    if (n.Propagated(a)) n.Value(a).ClearPropagatedEvidence();
    else n.Value(a).ClearEvidence();
    ASSERT_EQ(n.Observed(a), -1);
    ASSERT_EQ(n.Value(a).SetEvidence(0), 0);
    n.net.EnableRelevance(true);
    n.net.Logger().Flush();
    EXPECT_EQ(n.net.OnEvidenceSet(a), 0);
    EXPECT_EQ(n.Observed(b), 0);
    n.net.EnableRelevance(false);
    ASSERT_EQ(n.Value(b).ClearPropagatedEvidence(), 0);
    ASSERT_EQ(n.Value(b).SetEvidence(1), 0);
    n.net.EnableRelevance(true);
    EXPECT_EQ(n.net.OnEvidenceSet(b), -2);
    EXPECT_EQ(n.net.Logger().GetLastErrorCode(), -2);
    EXPECT_STREQ(n.net.Logger().GetLastErrorMessage(), "Outcome [high] of node [Bee] is impossible");
    EXPECT_EQ(n.net.OnEvidenceSet(99), -2);
}

TEST(EvidencePropagation, RelevanceOffChangesNothing) {
    Net n;
    const int a = n.Add("A", {}, kUniform), b = n.Add("B", {a}, kCopy);
    n.net.EnableRelevance(false);
    for (int h : {a, b}) n.Value(h).SetFlags(ZUN_VALUE_VALID);
    ASSERT_EQ(n.Value(a).SetEvidence(1), 0);
    ASSERT_EQ(n.Value(b).SetVirtualEvidence(std::vector<double>{0.3, 0.7}), 0);
    EXPECT_TRUE(n.Value(b).IsValueValid());
    EXPECT_EQ(n.Observed(b), -1);
    for (int status : {n.net.PropagateEvidence(b), n.net.OnEvidenceCleared(a), n.net.OnVirtualEvidenceSet(b),
                       n.net.PropagateAfterDefinitionChange(b, ZUN_CHANGE_TABLE), n.net.PropagateEvidence(99)})
        EXPECT_EQ(status, 0);
    EXPECT_TRUE(n.Value(b).IsValueValid());
    EXPECT_EQ(n.Observed(b), -1);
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
            JointOracle before = JointOracleFromNetwork(net);
            const OracleEvidence oldEvidence = EvidenceFromNetwork(net);
            const OracleResult oldResult = before.Solve(oldEvidence);
            for (int h : handles) net.GetNode(h)->GetValue()->SetFlags(ZUN_VALUE_VALID);

            const int h = handles[random.Index(static_cast<int>(handles.size()))];
            ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
            if (value.HasFlags(ZUN_VALUE_EVIDENCE)) {
                ASSERT_EQ(value.ClearEvidence(), 0);
            } else if (value.HasFlags(ZUN_VALUE_PROPAGATED)) {
                continue;
            } else {
                // An outcome of positive probability under the evidence so far.
                const std::vector<double>& belief = oldResult.posteriors.at(h);
                int outcome = random.Index(static_cast<int>(belief.size()));
                while (belief[outcome] <= 0.0) outcome = (outcome + 1) % static_cast<int>(belief.size());
                ASSERT_EQ(value.SetEvidence(outcome), 0) << net.Logger().GetLastErrorMessage();
            }

            const OracleResult newResult = JointOracleFromNetwork(net).Solve(EvidenceFromNetwork(net));
            for (int n : handles) {
                const ZUN_nodeVal& v = *net.GetNode(n)->GetValue();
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
