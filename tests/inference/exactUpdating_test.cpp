// Exact belief updating, one suite for every algorithm: each family of cases
// (random DAGs, polytrees, narrow networks, hand-built networks, impossible
// evidence and the public networks, crossed with no, hard, virtual and
// controlled evidence and with target sets) is solved by each algorithm and
// compared once with the enumeration oracle, or with variable elimination
// where enumeration is out of reach. An algorithm is one row of Algorithms();
// a family it cannot handle checks its refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "allocationMeter.h"
#include "core/logger.h"
#include "core/status.h"
#include "exactCases.h"
#include "inference/drivers.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/pearl_order_oracle.h"
#include "support/random_networks.h"
#include "support/shared_data.h"
#include "support/ve_oracle.h"

namespace {

using exact_cases::BuildNarrowNetwork;
using exact_cases::BuildPolytreeCase;
using exact_cases::BuildRandomDag;
using velom_test::OracleEvidence;
using velom_test::OracleResult;

// What an algorithm leaves in a node that is not a target (when there are targets).
enum class Others { kPosteriorOrUntouched, kPointMassOrUntouched, kPosterior };

struct Algorithm {
    int id;
    const char* name;
    double tolerance;  // of posteriors; a family may allow more
    Others others;
    const char* loopRefusal;  // the message refusing a network with loops; null when loops are fine
    bool interventions;       // controlled values cut the arcs from their parents
    int impossibleStatus;     // on evidence of probability 0 (see the ImpossibleEvidence family)
    bool logsZeroPotentials;  // ... reported one message per node left without beliefs
    bool messageOrderBeliefs;  // ... every node given the beliefs of Pearl's message order
    double (*probabilityOfEvidence)(ZUN_network&);  // null when the algorithm has none
};

const std::vector<Algorithm>& Algorithms() {
    static const std::vector<Algorithm> algorithms = {
        {0, "clustering", 1e-10, Others::kPointMassOrUntouched, nullptr, true, ZUN_IMPOSSIBLE_EVIDENCE, true, false,
         ProbEvidenceClustering},
        // Polytree propagation takes a controlled value for an observation
        // (its parents learn from it), so the cases with interventions are
        // not run for it.
        {2, "polytree", 1e-12, Others::kPosterior,
         "PolyTree algorithm can not be applied to this network, because it is not singly connected.", false, ZUN_OK,
         false, true, nullptr},
        {10, "cliqueTree", 1e-12, Others::kPosteriorOrUntouched, nullptr, true, ZUN_IMPOSSIBLE_EVIDENCE, true, false,
         nullptr},
        // The decomposition logs the zero potentials of a batch but still succeeds.
        {11, "relevanceDecomposition", 1e-10, Others::kPointMassOrUntouched, nullptr, true, ZUN_OK, true, false,
         nullptr},
        {12, "relevanceDecomposition2", 1e-10, Others::kPointMassOrUntouched, nullptr, true, ZUN_OK, true, false,
         nullptr},
    };
    return algorithms;
}

// The parents of the observed nodes as the only targets, as the network's
// probability-of-evidence entry sets them.
void TargetParentsOfEvidence(ZUN_network& net) {
    net.ClearAllTargets();
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE))
            for (int p : net.GetNode(h)->GetParents()) net.SetTarget(p, true);
}

// Updates with the algorithm over poisoned beliefs and an empty log; the status.
int PoisonedUpdate(ZUN_network& net, int algorithm) {
    net.SetDefaultBNAlgorithm(algorithm);
    jointree_test::PoisonBeliefs(net);
    net.Logger().Flush();
    return net.UpdateBeliefs();
}

// An algorithm that needs a singly connected network refuses one with loops
// with one logged message and leaves every belief poisoned. True when it
// did so (or should have).
bool Refused(ZUN_network& net, const Algorithm& algorithm) {
    if (algorithm.loopRefusal == nullptr ||
        !exact_cases::HasUndirectedLoop(velom_test::OracleModelFromNetwork(net)))
        return false;
    EXPECT_EQ(ZUN_GENERAL_ERROR, PoisonedUpdate(net, algorithm.id));
    EXPECT_EQ(std::multiset<std::string>{algorithm.loopRefusal}, jointree_test::LoggedErrors(net, ZUN_GENERAL_ERROR));
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        if (value.HasEvidenceOrPropagated()) continue;
        EXPECT_FALSE(value.IsValueValid()) << "node " << h;
        for (int s = 0; s < value.GetMatrix()->GetSize(); ++s) EXPECT_EQ(-1.0, (*value.GetMatrix())[s]);
    }
    return true;
}

// Solves the network through the dispatch of the algorithm's id: success,
// nothing logged, the targets kept, every needed posterior within the
// tolerance (at least the algorithm's unless exact), the other nodes as the
// algorithm's row says.
void ExpectSolved(ZUN_network& net, const Algorithm& algorithm, const OracleResult& expected, double tolerance,
                  bool exact = false) {
    const std::vector<int> targets = jointree_test::Targets(net);
    EXPECT_EQ(ZUN_OK, PoisonedUpdate(net, algorithm.id));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors())
        << (net.Logger().GetNumberOfErrors() ? net.Logger().GetLastErrorMessage() : "");
    jointree_test::ExpectPosteriors(net, expected,
                                    algorithm.others == Others::kPosterior ? std::vector<int>{} : targets,
                                    exact ? tolerance : std::max(tolerance, algorithm.tolerance),
                                    algorithm.others == Others::kPointMassOrUntouched);
    EXPECT_EQ(targets, jointree_test::Targets(net));
}

// The algorithm's probability of evidence, if it has one: of the hard
// evidence with the parents of the observed nodes as targets, then of all
// the evidence (virtual too) without targets. Interventions are not evidence.
template <class Oracle>
void ExpectProbabilityOfEvidence(ZUN_network& net, const Algorithm& algorithm, const OracleEvidence& evidence,
                                 const Oracle& oracle, double tolerance) {
    if (algorithm.probabilityOfEvidence == nullptr || !evidence.controlled.empty()) return;
    tolerance = std::max(tolerance, algorithm.tolerance);
    for (const auto& soft : evidence.likelihoods) net.GetNode(soft.first)->GetValue()->ClearVirtualEvidence();
    TargetParentsOfEvidence(net);
    const double hard = oracle.ProbabilityOfEvidence(OracleEvidence(evidence.states));
    EXPECT_NEAR(hard, algorithm.probabilityOfEvidence(net), tolerance * hard) << "hard evidence";
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence({}, evidence.likelihoods)));
    net.ClearAllTargets();
    const double all = oracle.ProbabilityOfEvidence(evidence);
    EXPECT_NEAR(all, algorithm.probabilityOfEvidence(net), tolerance * all) << "all evidence";
}

// Seeds first .. last compared with the enumeration oracle (or the elimination
// oracle when enumerate is false); repeat also clears the first observation
// afterwards and checks a second update.
void RunSeeded(const Algorithm& algorithm, OracleEvidence (*build)(ZUN_network&, std::uint64_t), std::uint64_t first,
               std::uint64_t last, bool enumerate, double tolerance, bool repeat = false) {
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        const OracleEvidence evidence = build(net, seed);
        if (Refused(net, algorithm) || (!algorithm.interventions && !evidence.controlled.empty())) continue;
        if (enumerate) {
            const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
            ExpectSolved(net, algorithm, oracle.Solve(evidence), tolerance);
            if (repeat && !evidence.states.empty()) {
                ASSERT_EQ(0, net.GetNode(evidence.states.begin()->first)->GetValue()->ClearEvidence());
                ExpectSolved(net, algorithm, oracle.Solve(velom_test::EvidenceFromNetwork(net)), tolerance);
                continue;
            }
            ExpectProbabilityOfEvidence(net, algorithm, evidence, oracle, tolerance);
        } else {
            const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(net);
            ExpectSolved(net, algorithm, oracle.Solve(evidence), tolerance);
        }
    }
}

// Two networks the seeded families never build: the empty network, and
// A -> B, A -> C, B -> D with D observed under a flat table. The messages
// up from D are (0.5, 0.5) and the one from A to B is exactly (1, 1): sent,
// though it looks untouched. The observation informs nothing, so every node
// keeps its prior and D holds an exact point mass.
void RunHandCases(const Algorithm& algorithm) {
    ZUN_network empty;
    ExpectSolved(empty, algorithm, OracleResult(), 0.0, true);
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(
        jointree_test::BuildCptNetwork(net, {2, 2, 2, 2}, {{}, {0}, {0}, {1}},
                                       {{0.5, 0.5}, {0.3, 0.7, 0.6, 0.4}, {0.9, 0.1, 0.2, 0.8}, {0.5, 0.5, 0.5, 0.5}}));
    ASSERT_EQ(0, net.GetNode(3)->GetValue()->SetEvidence(0));
    OracleResult expected;
    expected.posteriors = {{0, {0.5, 0.5}}, {1, {0.45, 0.55}}, {2, {0.55, 0.45}}, {3, {1, 0}}};
    ExpectSolved(net, algorithm, expected, 1e-15, true);
    EXPECT_EQ(1.0, (*net.GetNode(3)->GetValue()->GetMatrix())[0]);
}

// Pearl's message order on the network's hard evidence: what polytree
// propagation gives every node, also when the evidence has probability 0.
OracleResult MessageOrderBeliefs(ZUN_network& net) {
    OracleResult result;
    result.posteriors = velom_test::PearlOrderBeliefs(velom_test::PearlOrderModelFromNetwork(net),
                                                      velom_test::EvidenceFromNetwork(net).states);
    return result;
}

// Evidence of probability 0. A join tree or clique tree finds the
// potentials of the unobserved nodes all zeros, logs each and leaves them
// without beliefs; polytree propagation gives them uniform beliefs.
void RunImpossibleEvidence(const Algorithm& algorithm) {
    struct Case {
        const char* label;
        std::vector<int> states;
        std::vector<std::vector<int>> parents;
        std::vector<std::vector<double>> tables;
        int clearedOptions;  // of the network's options, so that nothing refuses the findings
        std::map<int, int> observed;
        std::vector<int> zeroNodes;
    };
    const Case cases[] = {
        // A has 4 states; B = 1 needs A in {0, 1}, C = 1 needs A in {2, 3}:
        // each observation is possible alone but not both; D is A's child.
        {"two observations at odds", {4, 2, 2, 3}, {{}, {0}, {0}, {0}},
         {{0.25, 0.25, 0.25, 0.25}, {0.5, 0.5, 0.3, 0.7, 1, 0, 1, 0}, {1, 0, 1, 0, 0.4, 0.6, 0.2, 0.8}},
         ZUN_network::OPTION_CONSISTENCY, {{1, 1}, {2, 1}}, {0, 3}},
        // B is always in its first state; B = 1 is observed (no consistency
        // check or evidence propagation).
        {"one impossible observation", {3, 2}, {{}, {0}}, {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {1, 0, 1, 0, 1, 0}}, ~0,
         {{1, 1}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZUN_network net;
        ASSERT_NO_FATAL_FAILURE(jointree_test::BuildCptNetwork(net, c.states, c.parents, c.tables));
        net.SetOptions(net.GetOptions() & ~c.clearedOptions);
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence(c.observed)));
        EXPECT_EQ(algorithm.impossibleStatus, PoisonedUpdate(net, algorithm.id));
        std::multiset<std::string> messages;
        OracleResult uniform;
        for (const int h : c.zeroNodes) {
            if (algorithm.logsZeroPotentials) {
                messages.insert("All potential entries are zeros for node n" + std::to_string(h));
                EXPECT_FALSE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
            }
            const int states = c.states[static_cast<std::size_t>(h)];
            uniform.posteriors[h].assign(static_cast<std::size_t>(states), 1.0 / states);
        }
        EXPECT_EQ(messages, jointree_test::LoggedErrors(net, ZUN_IMPOSSIBLE_EVIDENCE));
        if (!algorithm.logsZeroPotentials) jointree_test::ExpectPosteriors(net, uniform, {}, 0.0, false);
        if (algorithm.messageOrderBeliefs)
            jointree_test::ExpectPosteriors(net, MessageOrderBeliefs(net), {}, 1e-15, false);
    }
}

// Polytrees whose evidence has probability 0 (the enumeration oracle's P(e)
// is 0 and it has no posteriors). Polytree propagation must give every node
// the beliefs of Pearl's recursive message order: a node whose pi x lambda
// sums to 0 becomes uniform, and its neighbours get what it then sends;
// nodes of trees whose own evidence is possible get their posteriors. It
// reports success and marks every value valid. The hand-worked rows give
// those beliefs; the seeded rows compare with the message-order reference,
// which on the rows of positive probability is checked against the oracle
// first. The other algorithms succeed or return their status for impossible
// evidence, and their probability of evidence, where they have one, is 0.
void RunImpossiblePolytrees(const Algorithm& algorithm) {
    struct Row {
        const char* label;
        std::vector<int> states;
        std::vector<std::vector<int>> parents;
        std::vector<std::vector<double>> tables;
        std::map<int, int> observed;
        std::map<int, std::vector<double>> beliefs;  // in the message order
    };
    const std::vector<double> identity = {1, 0, 0, 1}, certain = {1, 0}, noisy = {0.9, 0.1, 0.2, 0.8};
    const std::vector<double> half = {0.5, 0.5};
    const Row rows[] = {
        // C = 1 updates B from below while B's pi is still (1, 0): B's
        // pi x lambda is 0, so B is uniform, and so is A updated from B; D
        // (propagated after B became uniform) gets 0.5 (0.9, 0.1) + 0.5 (0.2, 0.8).
        {"chain with a side child", {2, 2, 2, 2}, {{}, {0}, {1}, {1}}, {certain, identity, identity, noisy}, {{2, 1}},
         {{0, half}, {1, half}, {2, {0, 1}}, {3, {0.55, 0.45}}}},
        // B = A whatever C is: the lambda message from B to C is (0, 0), so C
        // is uniform too.
        {"two parents", {2, 2, 2}, {{}, {}, {0, 1}}, {certain, {0.4, 0.6}, {1, 0, 1, 0, 0, 1, 0, 1}}, {{2, 1}},
         {{0, half}, {1, half}, {2, {0, 1}}}},
        // A -> B impossible, D -> E possible: P(D, E = 1) = (0.3 0.5, 0.7 0.9).
        {"beside a possible tree", {2, 2, 2, 2}, {{}, {0}, {}, {2}},
         {certain, identity, {0.3, 0.7}, {0.5, 0.5, 0.1, 0.9}},
         {{1, 1}, {3, 1}}, {{0, half}, {1, {0, 1}}, {2, {0.15 / 0.78, 0.63 / 0.78}}, {3, {0, 1}}}},
    };
    const auto expectImpossible = [&algorithm](ZUN_network& net, const OracleResult* beliefs) {
        EXPECT_EQ(0.0,
                  velom_test::JointOracleFromNetwork(net).ProbabilityOfEvidence(velom_test::EvidenceFromNetwork(net)));
        const int status = PoisonedUpdate(net, algorithm.id);
        if (algorithm.messageOrderBeliefs) {
            EXPECT_EQ(ZUN_OK, status);
        } else {
            // The relevance reduction may take the impossible part out of every component.
            EXPECT_TRUE(status == ZUN_OK || status == algorithm.impossibleStatus) << status;
        }
        if (algorithm.probabilityOfEvidence != nullptr) {
            EXPECT_EQ(0.0, algorithm.probabilityOfEvidence(net));
        }
        if (!algorithm.messageOrderBeliefs) return;
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
        jointree_test::ExpectPosteriors(net, beliefs != nullptr ? *beliefs : MessageOrderBeliefs(net), {}, 1e-14,
                                        false);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ZUN_network net;
        ASSERT_NO_FATAL_FAILURE(jointree_test::BuildCptNetwork(net, row.states, row.parents, row.tables));
        net.SetOptions(0);  // no consistency check or evidence propagation to refuse the findings
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence(row.observed)));
        OracleResult expected;
        expected.posteriors = row.beliefs;
        EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, MessageOrderBeliefs(net).posteriors, 1e-15));
        expectImpossible(net, &expected);
    }
    // Seeded polytrees with many deterministic rows and 1 to 3 observations
    // in random states.
    int possible = 0, impossible = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        exact_cases::BuildRandomPolytree(net, 2 + static_cast<int>(seed % 9), 1 + static_cast<int>(seed % 3), 0.6,
                                         seed);
        net.SetOptions(0);
        velom_test::OracleRandom random(seed * 13 + 5);
        ZUN_intArray handles;
        net.GetAllNodes(handles);
        OracleEvidence evidence;
        for (int k = random.Between(1, 3); k > 0; --k) {
            const int h = handles[random.Index(handles.GetSize())];
            evidence.states[h] = random.Index(net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes());
        }
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        if (oracle.ProbabilityOfEvidence(evidence) > 0.0) {
            ++possible;
            const OracleResult expected = oracle.Solve(evidence);
            EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, MessageOrderBeliefs(net).posteriors, 1e-12));
            ExpectSolved(net, algorithm, expected, 0);
            continue;
        }
        ++impossible;
        expectImpossible(net, nullptr);
    }
    EXPECT_GE(possible, 50);
    EXPECT_GE(impossible, 50);
}

// k binary roots married pairwise by one observed child per pair: the
// clique of all roots holds 2^k entries, and the cliques of the children 4
// (8 while the clique tree still holds them at full size). At k = 16 the
// update succeeds with a peak heap within three times the clique tables; at
// k = 28 the cliques pass the 268,435,456 entries every join tree keeps to,
// and each algorithm refuses at once with one "OUT OF MEMORY", asking for no
// block near the 2 GiB the table of all roots would take, with no target as
// with one.
void RunCliqueLimit(const Algorithm& algorithm) {
    constexpr std::size_t kCap = std::size_t{64} << 20;
    for (const int k : {16, 28}) {
        SCOPED_TRACE("k = " + std::to_string(k));
        ZUN_network net;
        jointree_test::BuildComplete(net, k);
        ASSERT_NO_FATAL_FAILURE(jointree_test::RandomizeTables(net, static_cast<std::uint64_t>(k)));
        net.SetOptions(0);
        for (int h = k; h < net.GetNumberOfNodes(); ++h) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(0));
        if (Refused(net, algorithm)) return;
        const double tableBytes = 8.0 * (std::ldexp(1.0, k) + 8.0 * (k * (k - 1) / 2));
        if (k == 16) {
            const OracleResult expected =
                velom_test::VeOracleFromNetwork(net).Solve(velom_test::EvidenceFromNetwork(net));
            const allocation_meter::Scope meter(kCap);
            ExpectSolved(net, algorithm, expected, 0);
            if (allocation_meter::Available()) {
                EXPECT_LE(meter.PeakAboveStart(), 3.0 * tableBytes);
            }
            continue;
        }
        // Without targets, then with one target (whose limit is lifted, but
        // no further than the default).
        for (const int target : {-1, 0}) {
            SCOPED_TRACE("target " + std::to_string(target));
            if (target >= 0) net.SetTarget(target, true);
            {
                const allocation_meter::Scope meter(kCap);
                EXPECT_EQ(ZUN_OUT_OF_MEMORY, PoisonedUpdate(net, algorithm.id));
                if (allocation_meter::Available()) {
                    EXPECT_LE(meter.LargestRequest(), kCap);
                }
            }
            EXPECT_EQ(std::multiset<std::string>{"OUT OF MEMORY"},
                      jointree_test::LoggedErrors(net, ZUN_OUT_OF_MEMORY));
            for (int h = 0; h < k; ++h) EXPECT_FALSE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
        }
    }
}

// ---- the public networks ----

constexpr double kPublicTolerance = 1e-9;  // of posteriors, and relative of P(e)
// Seed of the random observations (the same for every network).
constexpr std::uint64_t kEvidenceSeed = 20261205;

// Water is left out: its min-fill factors of about 1.8 million entries and
// one elimination per node take seconds per case in a Debug build.
const std::vector<std::string> kPublicNetworks = {"alarm", "insurance", "child", "hailfinder", "win95pts", "hepar2"};

// Reads networks/hugin/NAME.net, observes about a tenth of its nodes (when
// observe is true) and compares every node's posterior and the probability
// of the evidence with the elimination oracle.
void RunPublicNetwork(const Algorithm& algorithm, const std::string& name, bool observe) {
    VELOM_REQUIRE_SHARED_DATA();
    ZUN_network net;
    const std::string path = velom_test::SharedDataPath("networks/hugin/" + name + ".net");
    ASSERT_EQ(0, net.ReadFile(path.c_str())) << path;
    ASSERT_GT(net.GetNumberOfNodes(), 0) << path;
    OracleEvidence evidence;
    if (observe) {
        // In the states of one forward sample.
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = std::max(1, (net.GetNumberOfNodes() + 5) / 10);
        evidence = velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds, kEvidenceSeed);
        ASSERT_EQ(kinds.observed, static_cast<int>(evidence.states.size()));
        ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    }
    if (Refused(net, algorithm)) return;
    const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(net);
    const OracleResult expected = oracle.Solve(evidence);
    ASSERT_EQ(static_cast<std::size_t>(net.GetNumberOfNodes()), expected.posteriors.size());
    ExpectSolved(net, algorithm, expected, kPublicTolerance);
    // The network's entry restores the evidence and targets it changes.
    double probability = -1.0;
    EXPECT_EQ(ZUN_OK, net.ProbEvidence(probability));
    EXPECT_NEAR(expected.probabilityOfEvidence, probability, kPublicTolerance * expected.probabilityOfEvidence);
    EXPECT_EQ(evidence, velom_test::EvidenceFromNetwork(net));
    ExpectProbabilityOfEvidence(net, algorithm, evidence, oracle, kPublicTolerance);
}

// ---- the suite ----

struct Family {
    std::string name;
    std::function<void(const Algorithm&)> run;
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = [] {
        std::vector<Family> list = {
            {"RandomDags", [](const Algorithm& a) { RunSeeded(a, BuildRandomDag, 1, 400, true, 0); }},
            {"Polytrees", [](const Algorithm& a) { RunSeeded(a, BuildPolytreeCase, 1, 400, true, 0, true); }},
            {"LargePolytrees", [](const Algorithm& a) { RunSeeded(a, BuildPolytreeCase, 500, 529, false, 0); }},
            {"NarrowNetworks", [](const Algorithm& a) { RunSeeded(a, BuildNarrowNetwork, 1, 24, false, 0); }},
            {"WideNarrowNetworks", [](const Algorithm& a) { RunSeeded(a, BuildNarrowNetwork, 100, 105, false, 1e-9); }},
            {"HandBuilt", RunHandCases},
            {"ImpossibleEvidence", RunImpossibleEvidence},
            {"ImpossiblePolytrees", RunImpossiblePolytrees},
            {"CliqueLimit", RunCliqueLimit},
        };
        for (const std::string& name : kPublicNetworks)
            for (const bool observe : {false, true})
                list.push_back({name + (observe ? "RandomObservations" : "Prior"),
                                [&name, observe](const Algorithm& a) { RunPublicNetwork(a, name, observe); }});
        return list;
    }();
    return families;
}

// The test's name already names the algorithm and the family; ctest shows this after it.
void PrintTo(const std::tuple<Algorithm, Family>& param, std::ostream* out) { *out << "id " << std::get<0>(param).id; }

class ExactUpdating : public ::testing::TestWithParam<std::tuple<Algorithm, Family>> {};

TEST_P(ExactUpdating, MatchesTheOracle) { std::get<1>(GetParam()).run(std::get<0>(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Algorithms, ExactUpdating,
                         ::testing::Combine(::testing::ValuesIn(Algorithms()), ::testing::ValuesIn(Families())),
                         [](const ::testing::TestParamInfo<ExactUpdating::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
