// The annealed MAP and MPE search against the enumeration oracle on small
// random networks, a hand-worked two-node network, its determinism under a
// seed, and how the tuning block steers the number of node visits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "inference/annealedMapSolver.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using velom_test::OracleEvidence;

// A generous search for networks of a handful of nodes.
ZUN_annealedMapTuning ThoroughTuning() {
    ZUN_annealedMapTuning tuning;
    tuning.numCycle = 4;
    tuning.iReheatSteps = 5;
    tuning.iStopSteps = 30;
    return tuning;
}

std::map<int, int> AsMap(const std::vector<std::pair<int, int>>& assignment) {
    return {assignment.begin(), assignment.end()};
}

// A -> B with P(A) = (0.6, 0.4), P(B | a0) = (0.5, 0.5), P(B | a1) = (0.9, 0.1).
// Joint: a0b0 0.30, a0b1 0.30, a1b0 0.36, a1b1 0.04. The MPE is (a1, b0), the
// MAP of A alone is a0 (0.6 against 0.4).
void BuildTwoNodeNetwork(ZUN_network& net) {
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(0, a);
    ASSERT_EQ(1, b);
    ASSERT_EQ(0, net.AddArc(a, b));
    ASSERT_EQ(0, net.GetNode(a)->GetDefinition()->SetDefinition(std::vector<double>{0.6, 0.4}));
    ASSERT_EQ(0, net.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5, 0.9, 0.1}));
}

// Counts the network's belief updates.
class UpdateCounter : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++count; }
    int count = 0;
};

TEST(AnnealedMapTest, HandWorkedTwoNodeNetwork) {
    ZUN_network net;
    BuildTwoNodeNetwork(net);
    net.SetRandomSeed(11);
    const ZUN_annealedMapTuning tuning = ThoroughTuning();

    std::vector<std::pair<int, int>> assignment;
    double first = -1.0;
    double second = -1.0;
    ASSERT_EQ(0, net.AnnealedMPE(assignment, first, second, tuning));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}), assignment);
    EXPECT_NEAR(0.36, first, 1e-12);
    EXPECT_NEAR(1.0, second, 1e-12);  // no evidence

    ASSERT_EQ(0, net.AnnealedMAP({0}, assignment, first, second, tuning));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), assignment);
    EXPECT_NEAR(0.6, first, 1e-12);
    EXPECT_NEAR(1.0, second, 1e-12);

    ASSERT_EQ(0, net.AnnealedMAP({1, 0}, assignment, first, second, tuning));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}), assignment);
    EXPECT_NEAR(0.36, first, 1e-12);

    // B = b1 observed: P(e) = 0.34, A given b1 is (0.30, 0.04) / 0.34.
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    ASSERT_EQ(0, net.AnnealedMPE(assignment, first, second, tuning));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), assignment);
    EXPECT_NEAR(0.30 / 0.34, first, 1e-12);
    EXPECT_NEAR(0.34, second, 1e-12);
    // The caller's network keeps its evidence and nothing else is observed.
    EXPECT_EQ(1, net.GetNode(1)->GetValue()->GetEvidence());
    EXPECT_FALSE(net.GetNode(0)->GetValue()->HasEvidenceOrPropagated());

    // The solver itself replaces the network's evidence by the given pairs.
    ZUN_network working(net);
    ZUN_annealedMapSolver solver(5);
    std::vector<int> outcomes;
    ASSERT_EQ(0, solver.Solve(working, {0}, {{1, 0}}, tuning, outcomes, first, second));
    // Given b0 (P = 0.66): a0 0.30 / 0.66, a1 0.36 / 0.66.
    EXPECT_EQ(std::vector<int>{1}, outcomes);
    EXPECT_NEAR(0.36 / 0.66, first, 1e-12);
    EXPECT_NEAR(0.66, second, 1e-12);
    // The working network is left with the search's findings.
    EXPECT_EQ(0, working.GetNode(1)->GetValue()->GetEvidence());
    EXPECT_EQ(1, working.GetNode(0)->GetValue()->GetEvidence());
}

TEST(AnnealedMapTest, MpeMatchesOracleOnRandomNetworks) {
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 6 + static_cast<int>(seed % 2);
        options.maxParents = 3;
        options.maxStates = 4;
        velom_test::BuildRandomNetwork(net, options, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        velom_test::RandomEvidenceOptions evidenceOptions;
        evidenceOptions.observed = 1 + static_cast<int>(seed % 3);
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, evidenceOptions, seed + 100);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));

        const velom_test::OracleAssignment expected = oracle.Mpe(evidence);
        const double pe = oracle.ProbabilityOfEvidence(evidence);
        // A near tie could be decided either way by the search's tolerance.
        if (expected.runnerUpProbability > 0.999 * expected.probability) continue;
        ++compared;

        net.SetRandomSeed(static_cast<int>(seed) + 3);
        std::vector<std::pair<int, int>> assignment;
        double first = -1.0;
        double second = -1.0;
        ASSERT_EQ(0, net.AnnealedMPE(assignment, first, second, ThoroughTuning())) << "seed " << seed;
        EXPECT_EQ(expected.states, AsMap(assignment)) << "seed " << seed;
        EXPECT_NEAR(expected.probability / pe, first, 1e-9 * first) << "seed " << seed;
        EXPECT_NEAR(pe, second, 1e-9 * pe) << "seed " << seed;
        // Observed nodes are not searched, and the caller's evidence stays.
        for (const auto& finding : evidence.states) EXPECT_EQ(0u, AsMap(assignment).count(finding.first));
        EXPECT_EQ(evidence, velom_test::EvidenceFromNetwork(net)) << "seed " << seed;
    }
    EXPECT_GE(compared, 30);
}

TEST(AnnealedMapTest, MapMatchesOracleOnRandomNetworks) {
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        ZUN_network net;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 7;
        options.maxParents = 3;
        options.maxStates = 4;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, seed + 500);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        velom_test::RandomEvidenceOptions evidenceOptions;
        evidenceOptions.observed = static_cast<int>(seed % 2);
        const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, evidenceOptions, seed + 700);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));

        // Two or three unobserved MAP nodes, the rest summed out.
        std::vector<int> mapNodes;
        for (size_t i = seed % 2; i < handles.size() && mapNodes.size() < 3 + seed % 2; ++i)
            if (evidence.states.count(handles[i]) == 0) mapNodes.push_back(handles[i]);
        const velom_test::OracleAssignment expected = oracle.Map(mapNodes, evidence);
        const double pe = oracle.ProbabilityOfEvidence(evidence);
        if (expected.runnerUpProbability > 0.999 * expected.probability) continue;
        ++compared;

        net.SetRandomSeed(static_cast<int>(seed));
        std::vector<std::pair<int, int>> assignment;
        double first = -1.0;
        double second = -1.0;
        ASSERT_EQ(0, net.AnnealedMAP(mapNodes, assignment, first, second, ThoroughTuning())) << "seed " << seed;
        EXPECT_EQ(expected.states, AsMap(assignment)) << "seed " << seed;
        EXPECT_TRUE(std::is_sorted(assignment.begin(), assignment.end()));
        EXPECT_NEAR(expected.probability / pe, first, 1e-9 * first) << "seed " << seed;
        EXPECT_NEAR(pe, second, 1e-9 * pe) << "seed " << seed;
        EXPECT_EQ(evidence, velom_test::EvidenceFromNetwork(net)) << "seed " << seed;
    }
    EXPECT_GE(compared, 30);
}

// The score the search reports is the probability of the assignment it
// reports, whatever the tuning, also with deterministic rows (where single-node
// moves need not reach the optimum), and a seed repeats the search exactly.
void ExpectRepeatableAndConsistent(double deterministicShare, std::uint64_t networkSeed) {
    ZUN_network net;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 7;
    options.maxParents = 3;
    options.maxStates = 3;
    options.deterministicShare = deterministicShare;
    velom_test::BuildRandomNetwork(net, options, networkSeed);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    const OracleEvidence evidence = velom_test::PickRandomEvidence(oracle, {}, networkSeed + 1);
    const std::vector<std::pair<int, int>> pairs(evidence.states.begin(), evidence.states.end());
    const double pe = oracle.ProbabilityOfEvidence(evidence);
    std::vector<int> searchNodes;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (evidence.states.count(h) == 0) searchNodes.push_back(h);

    // A short search, which need not find the optimum.
    ZUN_annealedMapTuning quick;
    quick.iReheatSteps = 1;
    quick.iStopSteps = 1;
    quick.speed = 0.5;
    for (const ZUN_annealedMapTuning& tuning : {quick, ThoroughTuning()}) {
        for (std::uint32_t seed : {1u, 77u, 123456u}) {
            std::vector<int> outcomes[2];
            double first[2];
            double second[2];
            for (int run = 0; run < 2; ++run) {
                ZUN_network working(net);
                ZUN_annealedMapSolver solver(seed);
                ASSERT_EQ(0, solver.Solve(working, searchNodes, pairs, tuning, outcomes[run], first[run], second[run]));
                if (run == 0) continue;
                // A second call on the same solver starts over from the seed.
                ZUN_network again(net);
                std::vector<int> repeated;
                double f = 0.0;
                double s = 0.0;
                ASSERT_EQ(0, solver.Solve(again, searchNodes, pairs, tuning, repeated, f, s));
                EXPECT_EQ(outcomes[run], repeated);
                EXPECT_EQ(first[run], f);
            }
            EXPECT_EQ(outcomes[0], outcomes[1]) << "seed " << seed;
            EXPECT_EQ(first[0], first[1]);
            EXPECT_EQ(second[0], second[1]);

            ASSERT_EQ(searchNodes.size(), outcomes[0].size());
            std::map<int, int> full(evidence.states);
            for (size_t i = 0; i < searchNodes.size(); ++i) full[searchNodes[i]] = outcomes[0][i];
            EXPECT_GT(first[0], 0.0);
            EXPECT_NEAR(oracle.JointProbability(full) / pe, first[0], 1e-9 * first[0]) << "seed " << seed;
            EXPECT_NEAR(pe, second[0], 1e-9 * pe);
        }
    }
}

TEST(AnnealedMapTest, SeedRepeatsTheSearchAndScoresMatchAssignments) {
    ExpectRepeatableAndConsistent(0.0, 42);
    ExpectRepeatableAndConsistent(0.4, 43);
    ExpectRepeatableAndConsistent(0.4, 44);
}

// With one MAP node the greedy start is already the best assignment, so no
// temperature step improves it and the search runs iStopSteps + 1 steps of
// numCycle visits, each visit one belief update.
TEST(AnnealedMapTest, TuningSetsTheNumberOfVisits) {
    ZUN_network net;
    BuildTwoNodeNetwork(net);
    auto updatesFor = [&net](int numCycle, int iReheatSteps, int iStopSteps) {
        ZUN_network working(net);
        UpdateCounter counter;
        working.SetUpdateListener(&counter);
        ZUN_annealedMapTuning tuning;
        tuning.numCycle = numCycle;
        tuning.iReheatSteps = iReheatSteps;
        tuning.iStopSteps = iStopSteps;
        ZUN_annealedMapSolver solver(3);
        std::vector<int> outcomes;
        double first = 0.0;
        double second = 0.0;
        EXPECT_EQ(0, solver.Solve(working, {0}, {}, tuning, outcomes, first, second));
        EXPECT_EQ(std::vector<int>{0}, outcomes);
        EXPECT_NEAR(0.6, first, 1e-12);
        working.SetUpdateListener(nullptr);
        return counter.count;
    };
    // iStopSteps = iReheatSteps = 1: two temperature steps, reheating after each.
    const int base = updatesFor(1, 1, 1);
    EXPECT_EQ(2 * 3 - 2, updatesFor(3, 1, 1) - base);   // 3 x 2 visits against 2
    EXPECT_EQ(2 * 5 - 2, updatesFor(2, 2, 4) - base);   // 2 x 5 visits
    EXPECT_EQ(21 - 2, updatesFor(1, 10, 20) - base);    // the defaults' 21 steps
    // Set-up (entropy pass, greedy start, probability of evidence) plus the visits.
    EXPECT_GE(base, 2 + 2);
}

TEST(AnnealedMapTest, NetworkValidatesTheTuningBlock) {
    // A refused block leaves the defaults (checked with the network's other
    // defaults in the network tests) in place.
    ZUN_network net;
    auto refused = [&net](void (*change)(ZUN_annealedMapTuning&)) {
        ZUN_annealedMapTuning tuning;
        change(tuning);
        const int status = net.SetAnnealedMapTuning(tuning);
        const ZUN_annealedMapTuning& kept = net.GetAnnealedMapTuning();
        return status == -2 && kept.speed == 0.8 && kept.numCycle == 1 && kept.iStopSteps == 20;
    };
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.speed = 0.49; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.speed = 0.991; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.Tmin = 0.0; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.kReheat = 0.0; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.Tinit = 0.001; }));  // not above Tmin
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.numCycle = 0; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.iReheatSteps = 0; }));
    EXPECT_TRUE(refused([](ZUN_annealedMapTuning& t) { t.iStopSteps = 9; }));  // below iReheatSteps

    ZUN_annealedMapTuning edges;
    edges.speed = 0.5;
    edges.Tinit = 0.0011;
    edges.numCycle = 2;
    edges.iReheatSteps = 3;
    edges.iStopSteps = 3;
    ASSERT_EQ(0, net.SetAnnealedMapTuning(edges));
    EXPECT_EQ(0.5, net.GetAnnealedMapTuning().speed);
    EXPECT_EQ(2, net.GetAnnealedMapTuning().numCycle);
    EXPECT_EQ(3, net.GetAnnealedMapTuning().iStopSteps);
    edges.speed = 0.99;
    EXPECT_EQ(0, net.SetAnnealedMapTuning(edges));

    // The stored block travels with a copy.
    const ZUN_network copy(net);
    EXPECT_EQ(0.99, copy.GetAnnealedMapTuning().speed);
    EXPECT_EQ(0.0011, copy.GetAnnealedMapTuning().Tinit);
}

}  // namespace
