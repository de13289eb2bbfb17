// Arc reversal and node marginalisation: the joint distribution of the nodes
// that remain, enumerated by the brute-force oracle, is the same before and
// after (the removed node summed out), on hand-worked and on random networks;
// refusals change nothing; evidence and targets come back; the progress
// callback sees every step and can stop the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

constexpr double kTolerance = 1e-9;

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, const char* what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], kTolerance) << what << " " << i;
}

// Everything a refused or stopped operation must leave as it was.
struct NetworkState {
    std::map<int, std::vector<int>> parents;
    std::map<int, std::vector<double>> tables;
    std::map<int, int> types;
    OracleEvidence evidence;
    std::vector<int> targets;
    bool operator==(const NetworkState& o) const {
        return parents == o.parents && tables == o.tables && types == o.types && evidence == o.evidence &&
               targets == o.targets;
    }
};

NetworkState StateOf(ZUN_network& net) {
    NetworkState state;
    for (int h : NodesOf(net)) {
        state.parents[h] = Parents(net, h);
        state.types[h] = Def(net, h).GetType();
        if (Def(net, h).GetDefinition() != nullptr) state.tables[h] = Table(net, h);
    }
    state.evidence = EvidenceFromNetwork(net);
    state.targets = Targets(net);
    return state;
}

// P(the kept nodes in each joint state), the other nodes summed out, by the
// oracle; the states of keep run like an odometer, the first fastest.
std::vector<double> MarginalJoint(ZUN_network& net, const std::vector<int>& keep) {
    const JointOracle oracle = JointOracleFromNetwork(net);
    std::map<int, int> states;
    for (int k : keep) states[k] = 0;
    std::vector<double> out;
    for (;;) {
        out.push_back(oracle.ProbabilityOfEvidence(OracleEvidence(states)));
        size_t i = 0;
        for (; i < keep.size() && ++states[keep[i]] == oracle.GetStateCount(keep[i]); ++i) states[keep[i]] = 0;
        if (i == keep.size()) return out;
    }
}

// Whether b can be reached from a along a directed path other than the arc a -> b.
bool HasLongerPath(const ZUN_network& net, int a, int b) {
    std::vector<int> stack;
    for (int c : net.GetNode(a)->GetChildren())
        if (c != b) stack.push_back(c);
    std::map<int, bool> seen;
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (n == b) return true;
        if (!seen[n]) {
            seen[n] = true;
            for (int c : net.GetNode(n)->GetChildren()) stack.push_back(c);
        }
    }
    return false;
}

// A random network, at most two parents each, with evidence on up to two
// nodes and one target.
void BuildWithEvidence(ZUN_network& net, int nodeCount, std::uint64_t seed) {
    RandomNetworkOptions options;
    options.nodeCount = nodeCount;
    options.maxParents = 2;
    BuildRandomNetwork(net, options, seed);
    RandomEvidenceOptions evidence;
    evidence.observed = 1 + static_cast<int>(seed % 2);
    ASSERT_EQ(ApplyEvidence(net, PickRandomEvidence(OracleModelFromNetwork(net), evidence, seed)), ZUN_OK);
    OracleRandom random(seed * 7 + 1);
    const std::vector<int> nodes = NodesOf(net);
    ASSERT_EQ(net.SetTarget(nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))], true), ZUN_OK);
}

class RecordingProgress : public ZUN_progress {
public:
    explicit RecordingProgress(int stopAt = -1) : stopAt_(stopAt) {}
    bool Report(const char* text, double percentage) override {
        reports.emplace_back(text == nullptr ? "<null>" : text, percentage);
        return static_cast<int>(reports.size()) != stopAt_;
    }
    std::vector<std::pair<std::string, double>> reports;

private:
    int stopAt_;
};

}  // namespace

TEST(ArcReversal, TwoNodesHandWorked) {
    // P(A) = [0.3, 0.7], P(B | A0) = [0.9, 0.1], P(B | A1) = [0.2, 0.8]:
    // P(A, B) = 0.27, 0.03 / 0.14, 0.56, so P(B) = [0.41, 0.59],
    // P(A | B0) = [0.27, 0.14] / 0.41, P(A | B1) = [0.03, 0.56] / 0.59.
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.3, 0.7}), b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.2, 0.8});
    ASSERT_EQ(Value(net, b).SetEvidence(1), ZUN_OK);
    ASSERT_EQ(net.SetTarget(a, true), ZUN_OK);
    // Automatic updating: the updates of the table computations (two columns
    // for A, one for B) start no update of their own; the batch ends with one.
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    ASSERT_EQ(net.SetAutoUpdate(true), ZUN_OK);
    listener.statuses.clear();

    ASSERT_EQ(net.ReverseArc(a, b), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 4);
    EXPECT_EQ(Parents(net, a), std::vector<int>{b});
    EXPECT_TRUE(Parents(net, b).empty());
    EXPECT_EQ(Children(net, b), std::vector<int>{a});
    ExpectNear({0.41, 0.59}, Table(net, b), "P(B)");
    ExpectNear({0.27 / 0.41, 0.14 / 0.41, 0.03 / 0.59, 0.56 / 0.59}, Table(net, a), "P(A | B)");
    // Evidence and targets as before: P(A | B1) is A's posterior.
    EXPECT_EQ(Value(net, b).GetEvidence(), 1);
    EXPECT_EQ(Targets(net), std::vector<int>{a});
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    EXPECT_NEAR((*Value(net, a).GetMatrix())[0], 0.03 / 0.59, kTolerance);
    net.SetUpdateListener(nullptr);
}

TEST(ArcReversal, RefusalsChangeNothing) {
    // A -> C -> B and A -> B; N noisy-MAX child of A and parent of M.
    ZUN_network net;
    const int a = AddCpt(net, "A"), c = AddCpt(net, "C", 2, {a}, {0.2, 0.8, 0.7, 0.3}), b = AddCpt(net, "B", 3, {c, a});
    const int n = net.AddNode(ZUN_NOISY_MAX, "N");
    ASSERT_EQ(net.AddArc(a, n), ZUN_OK);
    const int m = AddCpt(net, "M", 2, {n});
    ASSERT_EQ(Value(net, c).SetEvidence(0), ZUN_OK);
    ASSERT_EQ(net.SetTarget(b, true), ZUN_OK);
    const NetworkState before = StateOf(net);
    ExpectCodes({{"no node", net.ReverseArc(a, 99), ZUN_OUT_OF_RANGE},
                 {"negative", net.ReverseArc(-1, b), ZUN_OUT_OF_RANGE},
                 {"other direction", net.ReverseArc(b, a), ZUN_OUT_OF_RANGE},
                 {"other direction 2", net.ReverseArc(b, c), ZUN_OUT_OF_RANGE},
                 {"not direct", net.ReverseArc(a, m), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(net.ReverseArc(a, b), ZUN_CYCLE);  // the other path A -> C -> B
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(net.ReverseArc(a, n), ZUN_WRONG_NODE_TYPE);  // noisy-MAX as the child
    EXPECT_EQ(net.ReverseArc(n, m), ZUN_WRONG_NODE_TYPE);  // or as the parent
    ASSERT_EQ(net.Logger().GetNumberOfErrors(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(net.Logger().GetErrorCode(i), ZUN_WRONG_NODE_TYPE);
        EXPECT_STREQ(net.Logger().GetErrorMessage(i), "Arc reversal is only supported for the CPT nodes.");
    }
    EXPECT_TRUE(before == StateOf(net));
}

TEST(ArcReversal, RandomNetworksKeepTheJoint) {
    int reversed = 0, refused = 0;
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildWithEvidence(net, 5, seed);
        OracleRandom random(seed);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::pair<int, int>> arcs;
            for (int h : NodesOf(net))
                for (int child : Children(net, h)) arcs.emplace_back(h, child);
            if (arcs.empty()) break;
            const auto [a, b] = arcs[static_cast<size_t>(random.Index(static_cast<int>(arcs.size())))];
            const NetworkState before = StateOf(net);
            const std::vector<int> keys = NodesOf(net);
            const std::vector<double> jointBefore = MarginalJoint(net, keys);
            if (HasLongerPath(net, a, b)) {
                EXPECT_EQ(net.ReverseArc(a, b), ZUN_CYCLE);
                EXPECT_TRUE(before == StateOf(net));
                ++refused;
                continue;
            }
            ASSERT_EQ(net.ReverseArc(a, b), ZUN_OK);
            ++reversed;
            // b: its parents without a, then a's it lacked; a: its own, then
            // b's others it lacked, then b.
            const auto has = [](const std::vector<int>& list, int h) {
                return std::find(list.begin(), list.end(), h) != list.end();
            };
            std::vector<int> parentsOfB, parentsOfA = before.parents.at(a);
            for (int p : before.parents.at(b))
                if (p != a) parentsOfB.push_back(p);
            for (int p : before.parents.at(a))
                if (!has(parentsOfB, p)) parentsOfB.push_back(p);
            for (int p : before.parents.at(b))
                if (p != a && !has(parentsOfA, p)) parentsOfA.push_back(p);
            parentsOfA.push_back(b);
            EXPECT_EQ(Parents(net, a), parentsOfA);
            EXPECT_EQ(Parents(net, b), parentsOfB);
            for (int h : keys) {
                if (h != a && h != b) {
                    EXPECT_EQ(Parents(net, h), before.parents.at(h));
                }
            }
            ExpectNear(jointBefore, MarginalJoint(net, keys), "joint");
            EXPECT_TRUE(before.evidence == EvidenceFromNetwork(net));
            EXPECT_EQ(Targets(net), before.targets);
        }
    }
    EXPECT_GT(reversed, 20);
    EXPECT_GT(refused, 0);
}

TEST(Marginalization, HandWorkedRootAndLeaf) {
    // P(R) = [0.4, 0.6]; P(X | R0) = [0.9, 0.1], P(X | R1) = [0.3, 0.7];
    // P(Y | R0) = [0.2, 0.8], P(Y | R1) = [0.6, 0.4].
    // P(X0) = 0.36 + 0.18 = 0.54; P(X0, Y0) = 0.072 + 0.108 = 0.18;
    // P(X1, Y0) = 0.008 + 0.252 = 0.26.
    ZUN_network net;
    const int r = AddCpt(net, "R", 2, {}, {0.4, 0.6}), x = AddCpt(net, "X", 2, {r}, {0.9, 0.1, 0.3, 0.7});
    const int y = AddCpt(net, "Y", 2, {r}, {0.2, 0.8, 0.6, 0.4});
    ASSERT_EQ(net.SetTarget(r, true), ZUN_OK);
    ASSERT_EQ(net.SetTarget(y, true), ZUN_OK);
    ASSERT_EQ(net.MarginalizeNode(r), ZUN_OK);
    EXPECT_EQ(NodesOf(net), (std::vector<int>{x, y}));
    EXPECT_TRUE(Parents(net, x).empty());
    EXPECT_EQ(Parents(net, y), std::vector<int>{x});
    ExpectNear({0.54, 0.46}, Table(net, x), "P(X)");
    ExpectNear({0.18 / 0.54, 0.36 / 0.54, 0.26 / 0.46, 0.20 / 0.46}, Table(net, y), "P(Y | X)");
    EXPECT_EQ(Targets(net), std::vector<int>{y});
    EXPECT_EQ(net.GetTargetCount(), 1);

    // A leaf is deleted; the others keep their tables.
    const int leaf = AddCpt(net, "L", 2, {y}, {0.1, 0.9, 0.5, 0.5});
    NetworkState state = StateOf(net);
    ASSERT_EQ(net.MarginalizeNode(leaf), ZUN_OK);
    state.parents.erase(leaf);
    state.tables.erase(leaf);
    state.types.erase(leaf);
    EXPECT_TRUE(state == StateOf(net));
}

TEST(Marginalization, RandomNetworksKeepTheJoint) {
    for (std::uint64_t seed = 101; seed <= 125; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        BuildWithEvidence(net, 6, seed);
        OracleRandom random(seed);
        const std::vector<int> nodes = NodesOf(net);
        // The node with most children, so that several reversals are sequenced.
        int h = nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))];
        for (int n : nodes)
            if (net.GetNode(n)->GetChildren().GetSize() > net.GetNode(h)->GetChildren().GetSize()) h = n;
        std::vector<int> keep;
        for (int n : nodes)
            if (n != h) keep.push_back(n);
        const std::vector<double> jointBefore = MarginalJoint(net, keep);
        OracleEvidence evidence = EvidenceFromNetwork(net);
        evidence.states.erase(h);
        std::vector<int> targets = Targets(net);
        targets.erase(std::remove(targets.begin(), targets.end(), h), targets.end());

        ASSERT_EQ(net.MarginalizeNode(h), ZUN_OK);
        EXPECT_EQ(NodesOf(net), keep);
        EXPECT_EQ(net.GetNumberOfNodes(), static_cast<int>(keep.size()));
        ExpectNear(jointBefore, MarginalJoint(net, keep), "joint");
        EXPECT_TRUE(evidence == EvidenceFromNetwork(net));
        EXPECT_EQ(Targets(net), targets);
        EXPECT_EQ(net.GetTargetCount(), static_cast<int>(targets.size()));
    }
}

TEST(Marginalization, ChildrenOfOtherTypes) {
    // A -> B -> N with N noisy-MAX: N becomes a CPT child of A.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3, {}, {0.2, 0.5, 0.3}), b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.4, 0.6, 0.25, 0.75});
    const int n = net.AddNode(ZUN_NOISY_MAX, "N");
    ASSERT_EQ(net.AddArc(b, n), ZUN_OK);
    const std::vector<double> tableN = Table(net, n);  // P(N | B) of the noisy-MAX parameters
    ASSERT_EQ(tableN.size(), 4u);
    ASSERT_EQ(net.MarginalizeNode(b), ZUN_OK);
    EXPECT_EQ(Def(net, n).GetType(), ZUN_CPT);
    EXPECT_EQ(Parents(net, n), std::vector<int>{a});
    std::vector<double> expected;
    for (double pB0 : {0.9, 0.4, 0.25})
        for (int k = 0; k < 2; ++k) expected.push_back(pB0 * tableN[k] + (1 - pB0) * tableN[2 + k]);
    ExpectNear(expected, Table(net, n), "P(N | A)");

    // A utility child has no conditional table: refused, nothing changed.
    ZUN_network id;
    const int p = AddCpt(id, "P"), q = AddCpt(id, "Q", 2, {p});
    const int u = id.AddNode(ZUN_TABLE, "U");
    ASSERT_EQ(id.AddArc(q, u), ZUN_OK);
    ASSERT_EQ(Value(id, p).SetEvidence(1), ZUN_OK);
    const NetworkState before = StateOf(id);
    EXPECT_EQ(id.MarginalizeNode(q), ZUN_WRONG_NODE_TYPE);
    EXPECT_EQ(id.GetNumberOfNodes(), 3);
    EXPECT_TRUE(before == StateOf(id));
}

TEST(Marginalization, AnImpossibleParentConfigurationStillKeepsTheJoint) {
    // A -> B -> C with P(A1) = 0: C's new column for A = 1 comes from an
    // update with impossible evidence, and weighs nothing in the joint.
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {1.0, 0.0}), b = AddCpt(net, "B", 2, {a}, {0.3, 0.7, 0.6, 0.4});
    const int c = AddCpt(net, "C", 2, {b}, {0.1, 0.9, 0.8, 0.2});
    ASSERT_EQ(Value(net, c).SetEvidence(0), ZUN_OK);
    const std::vector<double> jointBefore = MarginalJoint(net, {a, c});
    ASSERT_EQ(net.MarginalizeNode(b), ZUN_OK);
    EXPECT_EQ(Parents(net, c), std::vector<int>{a});
    ExpectNear(jointBefore, MarginalJoint(net, {a, c}), "joint");
    EXPECT_NEAR(Table(net, c)[0], 0.59, kTolerance);  // P(C0 | A0) = 0.3 * 0.1 + 0.7 * 0.8
    EXPECT_EQ(Value(net, c).GetEvidence(), 0);
}

TEST(Marginalization, ProgressSeesEveryUpdateAndCanStop) {
    // P -> R, R -> X, R -> Y; marginalising R: X gets P (3 columns), Y gets
    // P and X (6 columns): 9 updates in all.
    auto build = [](ZUN_network& net) {
        const int p = AddCpt(net, "P", 3), r = AddCpt(net, "R", 2, {p}, {0.1, 0.9, 0.5, 0.5, 0.8, 0.2});
        const int x = AddCpt(net, "X", 2, {r});
        AddCpt(net, "Y", 3, {r});
        EXPECT_EQ(Value(net, x).SetEvidence(1), ZUN_OK);
        EXPECT_EQ(net.SetTarget(p, true), ZUN_OK);
        return r;
    };
    {
        ZUN_network net;
        RecordingProgress progress;
        ASSERT_EQ(net.MarginalizeNode(build(net), &progress), ZUN_OK);
        std::vector<std::pair<std::string, double>> expected = {{"Sequencing...", -1.0},
                                                                {"Total updates: 9, now running 3 for X", -1.0}};
        for (int k = 0; k < 9; ++k) {
            if (k == 3) expected.emplace_back("Total updates: 9, now running 6 for Y", -1.0);
            expected.emplace_back("<null>", k * 100.0 / 9);
        }
        ASSERT_EQ(progress.reports.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(progress.reports[i].first, expected[i].first) << i;
            EXPECT_NEAR(progress.reports[i].second, expected[i].second, 1e-12) << i;
        }
        EXPECT_EQ(Parents(net, net.FindNode("Y")), (std::vector<int>{net.FindNode("P"), net.FindNode("X")}));
    }
    for (int stopAt : {1, 3, 12}) {  // at "Sequencing...", at the first update and at the last
        SCOPED_TRACE(stopAt);
        ZUN_network net;
        const int r = build(net);
        const NetworkState before = StateOf(net);
        RecordingProgress progress(stopAt);
        EXPECT_EQ(net.MarginalizeNode(r, &progress), ZUN_CANCELLED);
        EXPECT_EQ(progress.reports.size(), static_cast<size_t>(stopAt));
        EXPECT_TRUE(before == StateOf(net));
    }
}

TEST(Marginalization, AddMissingParentsAndTablesBeyondTheIntRange) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C"), d = AddCpt(net, "D", 2, {b});
    ASSERT_EQ(net.AddMissingParents(d, ToIntArray({c, b, a})), ZUN_OK);  // in list order
    EXPECT_EQ(Parents(net, d), (std::vector<int>{b, c, a}));
    // C -> A is added, then D -> A is refused (the arc A -> D exists): stops there.
    EXPECT_EQ(net.AddMissingParents(a, ToIntArray({c, d, b})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Parents(net, a), std::vector<int>{c});

    // X's new parents would be A, B and C of 1,100 outcomes each: 2.66e9 entries.
    ZUN_network big;
    const int ba = AddCpt(big, "A", 1100), bb = AddCpt(big, "B", 1100), bc = AddCpt(big, "C", 1100);
    const int h = AddCpt(big, "H", 2, {ba, bb}), x = AddCpt(big, "X", 2, {bc, h});
    big.Logger().Flush();
    EXPECT_EQ(big.MarginalizeNode(h), ZUN_OUT_OF_MEMORY);
    EXPECT_STREQ(big.Logger().GetLastErrorMessage(), "Can't make the new table, exception: ZUN_smulThrowOnOverflow");
    EXPECT_TRUE(big.IsValidNodeHandle(h));
    EXPECT_EQ(Parents(big, x), (std::vector<int>{bc, h}));
}
