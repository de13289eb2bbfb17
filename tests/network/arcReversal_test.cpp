// Arc reversal and node marginalisation: the joint distribution of the nodes
// that remain, enumerated by the brute-force oracle, is the same before and
// after (the removed node summed out), on hand-worked and on random networks;
// refusals change nothing; evidence and targets come back; the progress
// callback sees every step and can stop the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

using namespace velom_test;

namespace {

constexpr double kTolerance = 1e-9;

std::vector<int> Parents(const ZUN_network& net, int h) {
    const ZUN_intArray& list = net.GetNode(h)->GetParents();
    return std::vector<int>(list.begin(), list.end());
}

std::vector<double> Table(ZUN_network& net, int h) {
    const ZUN_doubleMatrix* table = net.GetNode(h)->GetDefinition()->GetDefinition();
    return std::vector<double>(table->GetItems(), table->GetItems() + table->GetSize());
}

void SetTable(ZUN_network& net, int h, std::vector<double> values) {
    ASSERT_EQ(0, net.GetNode(h)->GetDefinition()->SetDefinition(values));
}

int AddCpt(ZUN_network& net, const char* id, int outcomes) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0);
    EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes));
    return h;
}

// Two-outcome CPT nodes named by ids, the arcs as (parent, child) positions
// in that list, and the tables in the same order; the handles in that order.
std::vector<int> BuildBinaryNetwork(ZUN_network& net, const std::vector<const char*>& ids,
                                    const std::vector<std::pair<int, int>>& arcs,
                                    const std::vector<std::vector<double>>& tables) {
    std::vector<int> handles;
    for (const char* id : ids) handles.push_back(AddCpt(net, id, 2));
    for (const auto& arc : arcs)
        EXPECT_EQ(0, net.AddArc(handles[static_cast<size_t>(arc.first)], handles[static_cast<size_t>(arc.second)]));
    for (size_t i = 0; i < tables.size(); ++i) SetTable(net, handles[i], tables[i]);
    return handles;
}

// Everything a refused or stopped operation must leave as it was.
struct NetworkState {
    std::map<int, std::vector<int>> parents;
    std::map<int, std::vector<double>> tables;
    std::map<int, int> types;
    OracleEvidence evidence;
    std::vector<int> targets;
    bool operator==(const NetworkState& other) const {
        return parents == other.parents && tables == other.tables && types == other.types &&
               evidence == other.evidence && targets == other.targets;
    }
};

std::vector<int> Targets(const ZUN_network& net) {
    std::vector<int> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.IsTarget(h) == 1) out.push_back(h);
    return out;
}

NetworkState StateOf(ZUN_network& net) {
    NetworkState state;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        state.parents[h] = Parents(net, h);
        state.types[h] = net.GetNode(h)->GetDefinition()->GetType();
        if (net.GetNode(h)->GetDefinition()->GetDefinition() != nullptr) state.tables[h] = Table(net, h);
    }
    state.evidence = EvidenceFromNetwork(net);
    state.targets = Targets(net);
    return state;
}

// P(states of keep) for every assignment of the nodes in keep, the other nodes
// of the oracle summed out, from the full joint enumerated state by state.
std::map<std::vector<int>, double> MarginalJoint(const JointOracle& oracle, const std::vector<int>& keep) {
    const std::vector<int> keys = oracle.GetKeys();
    std::map<int, int> assignment;
    for (int key : keys) assignment[key] = 0;
    std::map<std::vector<int>, double> result;
    while (true) {
        std::vector<int> kept;
        for (int key : keep) kept.push_back(assignment.at(key));
        result[kept] += oracle.JointProbability(assignment);
        size_t i = 0;
        for (; i < keys.size(); ++i) {
            if (++assignment[keys[i]] < oracle.GetStateCount(keys[i])) break;
            assignment[keys[i]] = 0;
        }
        if (i == keys.size()) return result;
    }
}

::testing::AssertionResult SameJoint(const std::map<std::vector<int>, double>& expected,
                                     const std::map<std::vector<int>, double>& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " assignments expected, " << actual.size() << " found";
    for (const auto& [assignment, probability] : expected) {
        const auto found = actual.find(assignment);
        if (found == actual.end()) return ::testing::AssertionFailure() << "an assignment is missing";
        if (std::fabs(found->second - probability) > kTolerance)
            return ::testing::AssertionFailure() << "P = " << found->second << ", expected " << probability;
    }
    return ::testing::AssertionSuccess();
}

std::vector<int> NodesOf(const ZUN_network& net) {
    std::vector<int> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) out.push_back(h);
    return out;
}

// Whether b can be reached from a along a directed path other than the arc a -> b.
bool HasLongerPath(const ZUN_network& net, int a, int b) {
    std::vector<int> stack;
    std::map<int, bool> seen;
    for (int c : net.GetNode(a)->GetChildren())
        if (c != b) stack.push_back(c);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (n == b) return true;
        if (seen[n]) continue;
        seen[n] = true;
        for (int c : net.GetNode(n)->GetChildren()) stack.push_back(c);
    }
    return false;
}

// Random evidence on up to two nodes and one or two targets.
void PutEvidenceAndTargets(ZUN_network& net, std::uint64_t seed) {
    RandomEvidenceOptions options;
    options.observed = 1 + static_cast<int>(seed % 2);
    ASSERT_EQ(0, ApplyEvidence(net, PickRandomEvidence(OracleModelFromNetwork(net), options, seed)));
    OracleRandom random(seed * 7 + 1);
    const std::vector<int> nodes = NodesOf(net);
    ASSERT_EQ(0, net.SetTarget(nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))], true));
}

// A random network of nodeCount nodes, at most two parents each, with random
// evidence and targets.
void BuildWithEvidence(ZUN_network& net, int nodeCount, std::uint64_t seed) {
    RandomNetworkOptions options;
    options.nodeCount = nodeCount;
    options.maxParents = 2;
    BuildRandomNetwork(net, options, seed);
    PutEvidenceAndTargets(net, seed);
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

class CountingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++updates; }
    int updates = 0;
};

}  // namespace

TEST(ArcReversal, TwoNodesHandWorked) {
    // P(A) = [0.3, 0.7], P(B | A0) = [0.9, 0.1], P(B | A1) = [0.2, 0.8]:
    // P(A, B) = 0.27, 0.03 / 0.14, 0.56, so P(B) = [0.41, 0.59],
    // P(A | B0) = [0.27, 0.14] / 0.41, P(A | B1) = [0.03, 0.56] / 0.59.
    ZUN_network net;
    const std::vector<int> h = BuildBinaryNetwork(net, {"A", "B"}, {{0, 1}}, {{0.3, 0.7}, {0.9, 0.1, 0.2, 0.8}});
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int a = h[0], b = h[1];
    ASSERT_EQ(0, net.GetNode(b)->GetValue()->SetEvidence(1));
    ASSERT_EQ(0, net.SetTarget(a, true));

    // Automatic updating: the updates of the table computations (two columns
    // for A, one for B) start no update of their own; the batch ends with one.
    CountingListener listener;
    net.SetUpdateListener(&listener);
    ASSERT_EQ(0, net.SetAutoUpdate(true));
    listener.updates = 0;

    ASSERT_EQ(0, net.ReverseArc(a, b));
    EXPECT_EQ(4, listener.updates);
    EXPECT_EQ(std::vector<int>{b}, Parents(net, a));
    EXPECT_TRUE(Parents(net, b).empty());
    EXPECT_EQ(std::vector<int>{a}, std::vector<int>(net.GetNode(b)->GetChildren().begin(),
                                                   net.GetNode(b)->GetChildren().end()));
    const std::vector<double> tableB = Table(net, b);
    ASSERT_EQ(2u, tableB.size());
    EXPECT_NEAR(0.41, tableB[0], kTolerance);
    EXPECT_NEAR(0.59, tableB[1], kTolerance);
    const std::vector<double> tableA = Table(net, a);
    const std::vector<double> expectedA = {0.27 / 0.41, 0.14 / 0.41, 0.03 / 0.59, 0.56 / 0.59};
    ASSERT_EQ(4u, tableA.size());
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(expectedA[i], tableA[i], kTolerance) << i;

    // Evidence and targets as before: P(A | B1) is A's posterior.
    EXPECT_EQ(1, net.GetNode(b)->GetValue()->GetEvidence());
    EXPECT_EQ(std::vector<int>{a}, Targets(net));
    ASSERT_EQ(0, net.UpdateBeliefs());
    EXPECT_NEAR(0.03 / 0.59, (*net.GetNode(a)->GetValue()->GetMatrix())[0], kTolerance);
    net.SetUpdateListener(nullptr);
}

TEST(ArcReversal, RefusalsChangeNothing) {
    // A -> C -> B and A -> B; N noisy-MAX child of A and parent of M.
    ZUN_network net;
    const int a = AddCpt(net, "A", 2);
    const int b = AddCpt(net, "B", 3);
    const int c = AddCpt(net, "C", 2);
    const int n = net.AddNode(ZUN_NOISY_MAX, "N");
    const int m = AddCpt(net, "M", 2);
    ASSERT_GE(n, 0);
    for (auto [p, q] : std::vector<std::pair<int, int>>{{a, c}, {c, b}, {a, b}, {a, n}, {n, m}})
        ASSERT_EQ(0, net.AddArc(p, q));
    SetTable(net, c, {0.2, 0.8, 0.7, 0.3});
    ASSERT_EQ(0, net.GetNode(c)->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, net.SetTarget(b, true));
    const NetworkState before = StateOf(net);

    EXPECT_EQ(-2, net.ReverseArc(a, 99));
    EXPECT_EQ(-2, net.ReverseArc(-1, b));
    EXPECT_EQ(-2, net.ReverseArc(b, a));  // the arc runs the other way
    EXPECT_EQ(-2, net.ReverseArc(b, c));
    EXPECT_EQ(-2, net.ReverseArc(a, m));  // not a direct arc
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
    // The other path A -> C -> B would close a cycle.
    EXPECT_EQ(-11, net.ReverseArc(a, b));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
    // Noisy-MAX as the child or as the parent.
    EXPECT_EQ(-51, net.ReverseArc(a, n));
    EXPECT_EQ(-51, net.ReverseArc(n, m));
    ASSERT_EQ(2, net.Logger().GetNumberOfErrors());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(-51, net.Logger().GetErrorCode(i));
        EXPECT_STREQ("Arc reversal is only supported for the CPT nodes.", net.Logger().GetErrorMessage(i));
    }
    EXPECT_TRUE(before == StateOf(net));
}

TEST(ArcReversal, RandomNetworksKeepTheJoint) {
    int reversed = 0, refused = 0;
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        ZUN_network net;
        BuildWithEvidence(net, 5, seed);
        OracleRandom random(seed);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::pair<int, int>> arcs;
            for (int h : NodesOf(net))
                for (int child : net.GetNode(h)->GetChildren()) arcs.emplace_back(h, child);
            if (arcs.empty()) break;
            const auto [a, b] = arcs[static_cast<size_t>(random.Index(static_cast<int>(arcs.size())))];
            const NetworkState before = StateOf(net);
            const std::vector<int> keys = NodesOf(net);
            const auto jointBefore = MarginalJoint(JointOracleFromNetwork(net), keys);

            if (HasLongerPath(net, a, b)) {
                EXPECT_EQ(-11, net.ReverseArc(a, b)) << "seed " << seed;
                EXPECT_TRUE(before == StateOf(net)) << "seed " << seed;
                ++refused;
                continue;
            }
            ASSERT_EQ(0, net.ReverseArc(a, b)) << "seed " << seed;
            ++reversed;
            // b: its parents without a, then a's it lacked; a: its own, then
            // b's others it lacked, then b.
            std::vector<int> parentsOfB, parentsOfA = before.parents.at(a);
            for (int p : before.parents.at(b))
                if (p != a) parentsOfB.push_back(p);
            for (int p : before.parents.at(a))
                if (std::find(parentsOfB.begin(), parentsOfB.end(), p) == parentsOfB.end()) parentsOfB.push_back(p);
            for (int p : before.parents.at(b))
                if (p != a && std::find(parentsOfA.begin(), parentsOfA.end(), p) == parentsOfA.end())
                    parentsOfA.push_back(p);
            parentsOfA.push_back(b);
            EXPECT_EQ(parentsOfA, Parents(net, a)) << "seed " << seed;
            EXPECT_EQ(parentsOfB, Parents(net, b)) << "seed " << seed;
            for (int h : keys) {
                if (h != a && h != b) {
                    EXPECT_EQ(before.parents.at(h), Parents(net, h));
                }
            }
            EXPECT_TRUE(SameJoint(jointBefore, MarginalJoint(JointOracleFromNetwork(net), keys))) << "seed " << seed;
            EXPECT_TRUE(before.evidence == EvidenceFromNetwork(net)) << "seed " << seed;
            EXPECT_EQ(before.targets, Targets(net)) << "seed " << seed;
        }
    }
    EXPECT_GT(reversed, 20);
    EXPECT_GT(refused, 0);
}

TEST(Marginalization, RootWithTwoChildrenHandWorked) {
    // P(R) = [0.4, 0.6]; P(X | R0) = [0.9, 0.1], P(X | R1) = [0.3, 0.7];
    // P(Y | R0) = [0.2, 0.8], P(Y | R1) = [0.6, 0.4].
    // P(X0) = 0.36 + 0.18 = 0.54; P(X0, Y0) = 0.072 + 0.108 = 0.18;
    // P(X1, Y0) = 0.008 + 0.252 = 0.26.
    ZUN_network net;
    const std::vector<int> h = BuildBinaryNetwork(net, {"R", "X", "Y"}, {{0, 1}, {0, 2}},
                                                  {{0.4, 0.6}, {0.9, 0.1, 0.3, 0.7}, {0.2, 0.8, 0.6, 0.4}});
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int r = h[0], x = h[1], y = h[2];
    ASSERT_EQ(0, net.SetTarget(r, true));
    ASSERT_EQ(0, net.SetTarget(y, true));

    ASSERT_EQ(0, net.MarginalizeNode(r));
    EXPECT_EQ(2, net.GetNumberOfNodes());
    EXPECT_EQ(nullptr, net.GetNode(r));
    EXPECT_TRUE(Parents(net, x).empty());
    EXPECT_EQ(std::vector<int>{x}, Parents(net, y));
    const std::vector<double> tableX = Table(net, x);
    EXPECT_NEAR(0.54, tableX[0], kTolerance);
    EXPECT_NEAR(0.46, tableX[1], kTolerance);
    const std::vector<double> tableY = Table(net, y);
    const std::vector<double> expectedY = {0.18 / 0.54, 0.36 / 0.54, 0.26 / 0.46, 0.20 / 0.46};
    ASSERT_EQ(4u, tableY.size());
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(expectedY[i], tableY[i], kTolerance) << i;
    EXPECT_EQ(std::vector<int>{y}, Targets(net));
    EXPECT_EQ(1, net.GetTargetCount());
}

TEST(Marginalization, LeafIsDeletedAndOthersKeepTheirTables) {
    ZUN_network net;
    RandomNetworkOptions options;
    options.nodeCount = 4;
    BuildRandomNetwork(net, options, 77);
    int leaf = -1;
    for (int h : NodesOf(net))
        if (net.GetNode(h)->GetChildren().GetSize() == 0 && net.GetNode(h)->GetParents().GetSize() > 0) leaf = h;
    ASSERT_GE(leaf, 0);
    NetworkState before = StateOf(net);
    ASSERT_EQ(0, net.MarginalizeNode(leaf));
    before.parents.erase(leaf);
    before.tables.erase(leaf);
    before.types.erase(leaf);
    EXPECT_TRUE(before == StateOf(net));
}

TEST(Marginalization, RandomNetworksKeepTheJoint) {
    for (std::uint64_t seed = 101; seed <= 125; ++seed) {
        ZUN_network net;
        BuildWithEvidence(net, 6, seed);
        OracleRandom random(seed);
        std::vector<int> nodes = NodesOf(net);
        // The node with most children, so that several reversals are sequenced.
        int h = nodes[static_cast<size_t>(random.Index(static_cast<int>(nodes.size())))];
        for (int n : nodes)
            if (net.GetNode(n)->GetChildren().GetSize() > net.GetNode(h)->GetChildren().GetSize()) h = n;
        std::vector<int> keep;
        for (int n : nodes)
            if (n != h) keep.push_back(n);
        const auto jointBefore = MarginalJoint(JointOracleFromNetwork(net), keep);
        OracleEvidence evidence = EvidenceFromNetwork(net);
        evidence.states.erase(h);
        std::vector<int> targets = Targets(net);
        targets.erase(std::remove(targets.begin(), targets.end(), h), targets.end());

        ASSERT_EQ(0, net.MarginalizeNode(h)) << "seed " << seed;
        EXPECT_EQ(static_cast<int>(keep.size()), net.GetNumberOfNodes());
        EXPECT_EQ(keep, NodesOf(net));
        EXPECT_TRUE(SameJoint(jointBefore, MarginalJoint(JointOracleFromNetwork(net), keep))) << "seed " << seed;
        EXPECT_TRUE(evidence == EvidenceFromNetwork(net)) << "seed " << seed;
        EXPECT_EQ(targets, Targets(net)) << "seed " << seed;
        EXPECT_EQ(static_cast<int>(targets.size()), net.GetTargetCount());
    }
}

TEST(Marginalization, ChildrenOfOtherTypes) {
    // A -> B -> N with N noisy-MAX: N becomes a CPT child of A.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    const int b = AddCpt(net, "B", 2);
    const int n = net.AddNode(ZUN_NOISY_MAX, "N");
    ASSERT_GE(n, 0);
    ASSERT_EQ(0, net.AddArc(a, b));
    ASSERT_EQ(0, net.AddArc(b, n));
    SetTable(net, a, {0.2, 0.5, 0.3});
    SetTable(net, b, {0.9, 0.1, 0.4, 0.6, 0.25, 0.75});
    const std::vector<double> tableN = Table(net, n);  // P(N | B) of the noisy-MAX parameters
    ASSERT_EQ(4u, tableN.size());
    ASSERT_EQ(0, net.MarginalizeNode(b));
    EXPECT_EQ(ZUN_CPT, net.GetNode(n)->GetDefinition()->GetType());
    EXPECT_EQ(std::vector<int>{a}, Parents(net, n));
    const std::vector<double> after = Table(net, n);
    const std::vector<double> pB0 = {0.9, 0.4, 0.25};
    ASSERT_EQ(6u, after.size());
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(pB0[s] * tableN[k] + (1 - pB0[s]) * tableN[2 + k], after[static_cast<size_t>(2 * s + k)], kTolerance);

    // A utility child has no conditional table: refused, nothing changed.
    ZUN_network id;
    const int p = AddCpt(id, "P", 2);
    const int q = AddCpt(id, "Q", 2);
    const int u = id.AddNode(ZUN_TABLE, "U");
    ASSERT_GE(u, 0);
    ASSERT_EQ(0, id.AddArc(p, q));
    ASSERT_EQ(0, id.AddArc(q, u));
    ASSERT_EQ(0, id.GetNode(p)->GetValue()->SetEvidence(1));
    const NetworkState before = StateOf(id);
    EXPECT_EQ(-51, id.MarginalizeNode(q));
    EXPECT_EQ(3, id.GetNumberOfNodes());
    EXPECT_TRUE(before == StateOf(id));
}

TEST(Marginalization, AnImpossibleParentConfigurationStillKeepsTheJoint) {
    // A -> B -> C with P(A1) = 0: C's new column for A = 1 comes from an
    // update with impossible evidence, and weighs nothing in the joint.
    ZUN_network net;
    const std::vector<int> h = BuildBinaryNetwork(net, {"A", "B", "C"}, {{0, 1}, {1, 2}},
                                                  {{1.0, 0.0}, {0.3, 0.7, 0.6, 0.4}, {0.1, 0.9, 0.8, 0.2}});
    ASSERT_FALSE(::testing::Test::HasFailure());
    const int a = h[0], b = h[1], c = h[2];
    ASSERT_EQ(0, net.GetNode(c)->GetValue()->SetEvidence(0));
    const auto jointBefore = MarginalJoint(JointOracleFromNetwork(net), {a, c});
    ASSERT_EQ(0, net.MarginalizeNode(b));
    EXPECT_EQ(std::vector<int>{a}, Parents(net, c));
    EXPECT_TRUE(SameJoint(jointBefore, MarginalJoint(JointOracleFromNetwork(net), {a, c})));
    // P(C0 | A0) = 0.3 * 0.1 + 0.7 * 0.8 = 0.59.
    EXPECT_NEAR(0.59, Table(net, c)[0], kTolerance);
    EXPECT_EQ(0, net.GetNode(c)->GetValue()->GetEvidence());
}

TEST(Marginalization, ProgressSeesEveryUpdateAndCanStop) {
    // P -> R, R -> X, R -> Y; marginalising R: X gets P (3 columns), Y gets
    // P and X (6 columns): 9 updates in all.
    auto build = [](ZUN_network& net) {
        const int p = AddCpt(net, "P", 3);
        const int r = AddCpt(net, "R", 2);
        const int x = AddCpt(net, "X", 2);
        const int y = AddCpt(net, "Y", 3);
        EXPECT_EQ(0, net.AddArc(p, r));
        EXPECT_EQ(0, net.AddArc(r, x));
        EXPECT_EQ(0, net.AddArc(r, y));
        SetTable(net, r, {0.1, 0.9, 0.5, 0.5, 0.8, 0.2});
        EXPECT_EQ(0, net.GetNode(x)->GetValue()->SetEvidence(1));
        EXPECT_EQ(0, net.SetTarget(p, true));
        return r;
    };
    {
        ZUN_network net;
        const int r = build(net);
        RecordingProgress progress;
        ASSERT_EQ(0, net.MarginalizeNode(r, &progress));
        std::vector<std::pair<std::string, double>> expected = {{"Sequencing...", -1.0},
                                                                {"Total updates: 9, now running 3 for X", -1.0}};
        for (int k = 0; k < 3; ++k) expected.emplace_back("<null>", k * 100.0 / 9);
        expected.emplace_back("Total updates: 9, now running 6 for Y", -1.0);
        for (int k = 3; k < 9; ++k) expected.emplace_back("<null>", k * 100.0 / 9);
        ASSERT_EQ(expected.size(), progress.reports.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].first, progress.reports[i].first) << i;
            EXPECT_NEAR(expected[i].second, progress.reports[i].second, 1e-12) << i;
        }
        EXPECT_EQ((std::vector<int>{net.FindNode("P"), net.FindNode("X")}), Parents(net, net.FindNode("Y")));
    }
    // Stopping at "Sequencing...", at the first update and at the last.
    for (int stopAt : {1, 3, 12}) {
        ZUN_network net;
        const int r = build(net);
        const NetworkState before = StateOf(net);
        RecordingProgress progress(stopAt);
        EXPECT_EQ(-99, net.MarginalizeNode(r, &progress)) << stopAt;
        EXPECT_EQ(static_cast<size_t>(stopAt), progress.reports.size());
        EXPECT_TRUE(before == StateOf(net)) << stopAt;
    }
}

TEST(Marginalization, AddMissingParentsKeepsListOrderAndStopsAtTheFirstFailure) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2);
    const int b = AddCpt(net, "B", 2);
    const int c = AddCpt(net, "C", 2);
    const int d = AddCpt(net, "D", 2);
    ASSERT_EQ(0, net.AddArc(b, d));
    ZUN_intArray list;
    for (int h : {c, b, a}) list.Add(h);
    ASSERT_EQ(0, net.AddMissingParents(d, list));
    EXPECT_EQ((std::vector<int>{b, c, a}), Parents(net, d));
    // C -> A is added, then D -> A is refused (the arc A -> D exists): -2.
    ZUN_intArray second;
    for (int h : {c, d, b}) second.Add(h);
    EXPECT_EQ(-2, net.AddMissingParents(a, second));
    EXPECT_EQ(std::vector<int>{c}, Parents(net, a));
}

TEST(Marginalization, TableBeyondTheIntRangeIsRefusedBeforeAnyChange) {
    // X's new parents would be A, B and C of 1,100 outcomes each: 2.66e9 entries.
    ZUN_network net;
    const int a = AddCpt(net, "A", 1100);
    const int b = AddCpt(net, "B", 1100);
    const int c = AddCpt(net, "C", 1100);
    const int h = AddCpt(net, "H", 2);
    const int x = AddCpt(net, "X", 2);
    ASSERT_EQ(0, net.AddArc(a, h));
    ASSERT_EQ(0, net.AddArc(b, h));
    ASSERT_EQ(0, net.AddArc(c, x));
    ASSERT_EQ(0, net.AddArc(h, x));
    net.Logger().Flush();
    EXPECT_EQ(-42, net.MarginalizeNode(h));
    EXPECT_STREQ("Can't make the new table, exception: ZUN_smulThrowOnOverflow", net.Logger().GetLastErrorMessage());
    EXPECT_TRUE(net.IsValidNodeHandle(h));
    EXPECT_EQ((std::vector<int>{c, h}), Parents(net, x));
}
