// Networks with equation nodes: forward sampling against exact moments and
// interval masses, and, where the sampler declines, the Bayesian algorithms
// on the discretised equation nodes against the enumeration oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/cpt.h"
#include "defs/equation.h"
#include "defs/equationEvaluation.h"
#include "exactCases.h"
#include "inference/equationSampler.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_hybrid.h"
#include "support/random_networks.h"

namespace {

ZUN_equation& Eq(ZUN_network& net, int h) { return dynamic_cast<ZUN_equation&>(*net.GetNode(h)->GetDefinition()); }
ZUN_equationEvaluation& Val(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_equationEvaluation&>(*net.GetNode(h)->GetValue());
}

int AddEquation(ZUN_network& net, const char* id, const char* text, double lower = -1e6, double upper = 1e6) {
    const int h = net.AddNode(ZUN_EQUATION, id);
    EXPECT_GE(h, 0);
    EXPECT_EQ(Eq(net, h).SetEquation(text, nullptr, nullptr), ZUN_OK) << text;
    EXPECT_EQ(Eq(net, h).SetBounds(lower, upper), ZUN_OK);
    return h;
}

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// |estimate - exact| <= 4.9 standard errors: false alarm 1e-6 per check.
void ExpectWithinZ(double exact, double estimate, double standardError, const char* what) {
    EXPECT_LE(std::fabs(estimate - exact), 4.9 * standardError) << what << ": exact " << exact << " estimate "
                                                                << estimate;
}

std::vector<double> Beliefs(ZUN_network& net, int h) {
    const ZUN_doubleMatrix& m = *net.GetNode(h)->GetValue()->GetMatrix();
    return std::vector<double>(m.GetItems(), m.GetItems() + m.GetSize());
}

TEST(EquationSampling, LinearGaussianMomentsMatch) {
    ZUN_network net;
    net.SetRandomSeed(17);
    const int a = AddEquation(net, "a", "a = Normal(1, 2)");
    const int b = AddEquation(net, "b", "b = 3*a + Normal(0, 1)");
    const int c = AddEquation(net, "c", "c = b - a + Normal(2, 0.5)");
    const int d = AddEquation(net, "d", "d = 0.5*a + Normal(0, 1)");  // a tree: two children of a
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    const int n = net.GetNumberOfSamples();
    // Exact moments: a ~ N(1, 4); b = 3a + e; c = 2a + e_b + e_c + 2; d = a/2 + e_d.
    struct Moment {
        int node;
        double mean, variance;
    };
    const Moment moments[] = {{a, 1, 4}, {b, 3, 37}, {c, 4, 17.25}, {d, 0.5, 2}};
    for (const Moment& m : moments) {
        const std::vector<double>& xs = Val(net, m.node).GetSamples();
        ASSERT_EQ(static_cast<int>(xs.size()), n);
        ExpectWithinZ(m.mean, Val(net, m.node).GetSampleMean(), std::sqrt(m.variance / n), "mean");
        const double sd = Val(net, m.node).GetSampleStdDev();
        ExpectWithinZ(m.variance, sd * sd, m.variance * std::sqrt(2.0 / (n - 1)), "variance");
    }
    // Covariances from the aligned sample lists.
    struct Pair {
        int x, y;
        double covariance, vx, vy;
    };
    const Pair pairs[] = {{a, b, 12, 4, 37}, {a, c, 8, 4, 17.25}, {b, d, 6, 37, 2}, {c, d, 4, 17.25, 2}};
    for (const Pair& p : pairs) {
        const std::vector<double>& xs = Val(net, p.x).GetSamples();
        const std::vector<double>& ys = Val(net, p.y).GetSamples();
        const double mx = std::accumulate(xs.begin(), xs.end(), 0.0) / n;
        const double my = std::accumulate(ys.begin(), ys.end(), 0.0) / n;
        double sxy = 0;
        for (int i = 0; i < n; ++i) sxy += (xs[i] - mx) * (ys[i] - my);
        ExpectWithinZ(p.covariance, sxy / (n - 1), std::sqrt((p.vx * p.vy + p.covariance * p.covariance) / n),
                      "covariance");
    }
    // A non-zero seed repeats bit for bit.
    const std::vector<double> first = Val(net, c).GetSamples();
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    EXPECT_EQ(Val(net, c).GetSamples(), first);
}

TEST(EquationSampling, PointValuedParentGivesItsValues) {
    ZUN_network net;
    net.SetRandomSeed(5);
    // A point-valued root X (1, 3) feeding y = x: y's samples are X's draws.
    const int x = net.AddNode(ZUN_CPT, "X");
    auto& cpt = dynamic_cast<ZUN_cpt&>(*net.GetNode(x)->GetDefinition());
    ASSERT_EQ(cpt.SetPointValues(std::vector<double>{1, 3}), ZUN_OK);
    ASSERT_EQ(cpt.SetDefinition(std::vector<double>{0.3, 0.7}), ZUN_OK);
    const int y = AddEquation(net, "y", "y = X");
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);

    const std::vector<double>& ys = Val(net, y).GetSamples();
    const int n = net.GetNumberOfSamples();
    ASSERT_EQ(static_cast<int>(ys.size()), n);
    int threes = 0;
    for (double v : ys) {
        ASSERT_TRUE(v == 1 || v == 3) << v;
        threes += v == 3;
    }
    EXPECT_EQ(Beliefs(net, x)[1], threes / static_cast<double>(n));  // the same draws, counted twice
    ExpectWithinZ(0.7, Beliefs(net, x)[1], std::sqrt(0.21 / n), "X");
    std::vector<int> histogram;
    ASSERT_EQ(Val(net, y).GetHistogram(2, histogram, 0, 4), ZUN_OK);
    EXPECT_EQ(histogram, (std::vector<int>{n - threes, threes}));
}

TEST(EquationSampling, SingleValuesAndRefusals) {
    ZUN_network net;
    net.SetRandomSeed(3);
    const int a = AddEquation(net, "a", "a = Normal(0, 1)");
    const int b = AddEquation(net, "b", "b = a*3 + 1");
    // Every node fixed: constants, no samples.
    ASSERT_EQ(Val(net, a).SetEvidence(2.0), ZUN_OK);
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    double v = 0;
    ASSERT_EQ(Val(net, b).GetValue(v), ZUN_OK);
    EXPECT_EQ(v, 7.0);
    EXPECT_TRUE(Val(net, b).GetSamples().empty());

    // Evidence on a node whose parent is sampled: the sampler declines.
    ASSERT_EQ(Val(net, a).ClearEvidence(), ZUN_OK);
    ASSERT_EQ(Val(net, b).SetEvidence(1.0), ZUN_OK);
    EXPECT_FALSE(ZUN_equationSampler(net).ComputeSingleValues());
    ASSERT_EQ(Val(net, b).ClearEvidence(), ZUN_OK);
    // Virtual evidence anywhere: it declines too.
    const int d = net.AddNode(ZUN_CPT, "d");
    EXPECT_TRUE(ZUN_equationSampler(net).ComputeSingleValues());
    ASSERT_EQ(net.GetNode(d)->GetValue()->SetVirtualEvidence(std::vector<double>{0.2, 0.8}), ZUN_OK);
    EXPECT_FALSE(ZUN_equationSampler(net).ComputeSingleValues());
    ASSERT_EQ(net.GetNode(d)->GetValue()->ClearVirtualEvidence(), ZUN_OK);

    // The probability of evidence and influence diagrams refuse equation nodes.
    double probability = 0;
    EXPECT_EQ(net.ProbEvidence(probability), ZUN_WRONG_NODE_TYPE);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(),
                 "The probability of evidence cannot be computed with node 'a' of type EQUATION");
    const int decision = net.AddNode(ZUN_LIST, "choice");
    EXPECT_EQ(net.UpdateBeliefs(), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Equation nodes cannot be used in influence diagrams.");
    ASSERT_EQ(net.DeleteNode(decision), ZUN_OK);

    // An equation that cannot be solved for its node: -6.
    net.GetNode(b)->ReplaceDefinition(std::make_unique<ZUN_equation>(&net, b, "b = b + a"));
    EXPECT_EQ(net.UpdateBeliefs(), ZUN_UNSOLVABLE_EQUATION);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Can't solve the equation for b : b=b+a");
}

TEST(EquationSampling, RejectionAndFailureMessages) {
    ZUN_network net;
    net.SetRandomSeed(9);
    net.EnableOutlierRejection(true);
    const int a = AddEquation(net, "a", "a = Normal(0, 1)", -1, 1);
    const int b = AddEquation(net, "b", "b = 2*a + Normal(0, 0.1)", -100, 100);
    const int c = net.AddNode(ZUN_CPT, "c");
    ASSERT_EQ(net.AddArc(b, c), ZUN_OK);
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    const size_t kept = Val(net, a).GetSamples().size();
    const int n = net.GetNumberOfSamples();
    ExpectWithinZ(Phi(1) - Phi(-1), kept / static_cast<double>(n), std::sqrt(0.25 / n), "accepted share");
    for (double x : Val(net, a).GetSamples()) ASSERT_LE(std::fabs(x), 1.0);
    EXPECT_EQ(Val(net, b).GetSamples().size(), kept);  // rejected below a rejected node

    // A non-finite value under rejection: the message lists the inputs with %g.
    const int f = net.AddNode(ZUN_EQUATION, "f");
    ASSERT_EQ(Val(net, a).SetEvidence(-0.25), ZUN_OK);
    ASSERT_EQ(Eq(net, f).SetEquation("f = Sqrt(a) + Normal(0, 1)", nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(net.UpdateBeliefs(), ZUN_NO_USEFUL_SAMPLES);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(),
                 "No valid samples were generated for node f. First invalid sample generated with the following "
                 "inputs: a=-0.25");
    // No sample within a's bounds: a, b below it and the discrete c fail, each
    // with the plain message (no non-finite value was seen).
    ASSERT_EQ(net.DeleteNode(f), ZUN_OK);
    ASSERT_EQ(Val(net, a).ClearEvidence(), ZUN_OK);
    ASSERT_EQ(Eq(net, a).SetBounds(5, 6), ZUN_OK);
    const int before = net.Logger().GetNumberOfErrors();
    EXPECT_EQ(net.UpdateBeliefs(), ZUN_NO_USEFUL_SAMPLES);
    ASSERT_EQ(net.Logger().GetNumberOfErrors(), before + 3);
    const char* const messages[] = {"No valid samples were generated for node a",
                                    "No valid samples were generated for node b",
                                    "No valid samples were generated for node c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(net.Logger().GetErrorCode(before + i), ZUN_NO_USEFUL_SAMPLES);
        EXPECT_STREQ(net.Logger().GetErrorMessage(before + i), messages[i]);
    }
    EXPECT_FALSE(net.GetNode(c)->GetValue()->IsValueValid());
}

TEST(EquationSampling, IntervalEvidenceAndNonFiniteValues) {
    ZUN_network net;
    net.SetRandomSeed(13);
    // Outcome evidence on a discrete node with intervals: the equation below
    // sees a value drawn inside that interval; the node's beliefs stay one-hot.
    const int d = net.AddNode(ZUN_CPT, "d");
    auto& intervals = dynamic_cast<ZUN_cpt&>(*net.GetNode(d)->GetDefinition());
    ASSERT_EQ(intervals.SetIntervals(std::vector<double>{0, 1, 3}, false), ZUN_OK);
    const int y = AddEquation(net, "y", "y = d + Normal(0, 1)*0");
    ASSERT_EQ(net.GetNode(d)->GetValue()->SetEvidence(1), ZUN_OK);
    // Without outlier rejection a non-finite value is kept, and a discrete
    // child counts nothing in that sample.
    AddEquation(net, "x", "x = Normal(0, 1)");
    const int r = AddEquation(net, "r", "r = Sqrt(x)", 0, 10);
    ASSERT_EQ(Eq(net, r).SetDiscIntervals({{"low", 0.5}, {"mid", 1}, {"high", 10}}, 0, 10), ZUN_OK);
    const int c = net.AddNode(ZUN_CPT, "c");
    ASSERT_EQ(net.AddArc(r, c), ZUN_OK);
    ASSERT_EQ(net.GetNode(c)->GetDefinition()->SetDefinition(std::vector<double>{0.9, 0.1, 0.5, 0.5, 0.2, 0.8}),
              ZUN_OK);
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    const int n = net.GetNumberOfSamples();
    for (double v : Val(net, y).GetSamples()) ASSERT_TRUE(v >= 1 && v < 3) << v;
    ExpectWithinZ(2, Val(net, y).GetSampleMean(), std::sqrt(4.0 / 12 / n), "interval mean");
    EXPECT_EQ(Beliefs(net, d), (std::vector<double>{0, 1}));

    int finite = 0;
    for (double v : Val(net, r).GetSamples()) finite += std::isfinite(v) ? 1 : 0;
    EXPECT_EQ(static_cast<int>(Val(net, r).GetSamples().size()), n);  // NaN samples kept
    ExpectWithinZ(0.5, finite / static_cast<double>(n), std::sqrt(0.25 / n), "finite share");
    // r = sqrt(x) given x >= 0: P(r < t) = 2 Phi(t^2) - 1.
    const double mass[3] = {2 * Phi(0.25) - 1, 2 * Phi(1) - 2 * Phi(0.25), 2 - 2 * Phi(1)};
    const double p0 = mass[0] * 0.9 + mass[1] * 0.5 + mass[2] * 0.2;
    ExpectWithinZ(p0, Beliefs(net, c)[0], std::sqrt(p0 * (1 - p0) / finite), "child of r");
}

TEST(EquationSampling, TextLiteralsAgreeWithNumbers) {
    ZUN_network net;
    net.SetRandomSeed(21);
    const int d = net.AddNode(ZUN_CPT, "d");
    ASSERT_EQ(net.GetNode(d)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"lo", "hi"}), ZUN_OK);
    auto& intervals = dynamic_cast<ZUN_cpt&>(*net.GetNode(d)->GetDefinition());
    ASSERT_EQ(intervals.SetIntervals(std::vector<double>{0, 1, 2}, false), ZUN_OK);
    const int s = AddEquation(net, "s", "s = Switch(d, \"lo\", 10, \"hi\", 20)");
    const int t = AddEquation(net, "t", "t = If(d < 1, 10, 20)");
    const int u = AddEquation(net, "u", "u = Choose(d, 10, 20)");
    const int w = AddEquation(net, "w", "w = If(d = \"hi\", 20, 10)");
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    const std::vector<double>& reference = Val(net, t).GetSamples();
    ASSERT_EQ(static_cast<int>(reference.size()), net.GetNumberOfSamples());
    EXPECT_EQ(Val(net, s).GetSamples(), reference);
    EXPECT_EQ(Val(net, u).GetSamples(), reference);
    EXPECT_EQ(Val(net, w).GetSamples(), reference);
}

TEST(EquationSampling, DiscretisingLeavesTheNetworkGeneratorAlone) {
    auto build = [](ZUN_network& net) {
        net.SetRandomSeed(33);
        AddEquation(net, "a", "a = Normal(0, 1)", -3, 3);
        const int b = AddEquation(net, "b", "b = a + Normal(0, 1)", -5, 5);
        return b;
    };
    ZUN_network plain, discretised;
    build(plain);
    const int b = build(discretised);
    ASSERT_NE(Eq(discretised, b).GetDiscretizedDefinition(), nullptr);
    ZUN_random& one = plain.GetRandomGenerator();
    ZUN_random& two = discretised.GetRandomGenerator();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one.Next(), two.Next());
}

// Random hybrid networks with evidence the sampler cannot take: the Bayesian
// algorithms on the discretised equation nodes against the oracle on the
// same tables (polytree propagation on the singly connected ones).
TEST(EquationNetworks, BayesianAlgorithmsMatchTheDiscretisedOracle) {
    const int algorithms[] = {0, 11, 12, 10, 2};
    int compared = 0, singlyConnected = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network net;
        net.SetRandomSeed(static_cast<int>(seed));
        net.SetNumberOfDiscretizationSamples(100);
        net.EnableMatrixCache(seed % 2 == 0);  // the cache sizes an equation by its intervals
        velom_test::OracleRandom random(seed * 7919);
        velom_test::RandomHybridOptions options;
        options.discreteCount = random.Between(1, 4);
        options.equationCount = random.Between(1, 4);
        options.childCount = random.Between(0, 3);
        options.maxStates = random.Between(2, 4);
        const velom_test::RandomHybridNetwork built = velom_test::BuildRandomHybridNetwork(net, options, seed);
        // Continuous evidence on an equation node (with sampled parents the
        // sampler declines), or virtual evidence on a discrete node.
        const int e = built.equations[static_cast<size_t>(random.Index(static_cast<int>(built.equations.size())))];
        const ZUN_equation& observed = Eq(net, e);
        const double x = observed.GetLowerBound() + (0.25 + 0.5 * random.Uniform()) *
                                                        (observed.GetUpperBound() - observed.GetLowerBound());
        ASSERT_EQ(Val(net, e).SetEvidence(x), ZUN_OK);
        if (random.Chance(0.5)) {
            const int v = built.discrete[static_cast<size_t>(random.Index(static_cast<int>(built.discrete.size())))];
            const int states = net.GetNode(v)->GetDefinition()->GetNumberOfOutcomes();
            std::vector<double> likelihoods;
            for (int s = 0; s < states; ++s) likelihoods.push_back(0.1 + random.Uniform());
            const double sum = std::accumulate(likelihoods.begin(), likelihoods.end(), 0.0);
            for (double& l : likelihoods) l /= sum;
            ASSERT_EQ(net.GetNode(v)->GetValue()->SetVirtualEvidence(likelihoods), ZUN_OK);
        }
        if (!built.discrete.empty() && random.Chance(0.5)) {
            const int o = built.discrete[static_cast<size_t>(random.Index(static_cast<int>(built.discrete.size())))];
            if (!net.GetNode(o)->GetValue()->HasFlags(ZUN_VALUE_VIRTUAL)) {
                ASSERT_EQ(net.GetNode(o)->GetValue()->SetEvidence(0), ZUN_OK);
            }
        }
        if (ZUN_equationSampler(net).ComputeSingleValues()) continue;  // sampled, not this test's case

        velom_test::OracleResult expected;
        bool possible = true, loops = false;
        for (int algorithm : algorithms) {
            SCOPED_TRACE(algorithm);
            if (algorithm == 2 && loops) continue;
            net.SetDefaultBNAlgorithm(algorithm);
            const int status = net.UpdateBeliefs();
            if (algorithm == algorithms[0]) {
                const velom_test::JointOracle oracle = velom_test::DiscretizedOracle(net);
                const velom_test::OracleEvidence evidence = velom_test::DiscretizedEvidence(net);
                if (oracle.ProbabilityOfEvidence(evidence) == 0) {
                    possible = false;
                    break;
                }
                expected = oracle.Solve(evidence);
                // The network's own arcs, some of which the discretised tables may drop.
                velom_test::OracleModel graph;
                for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
                    const ZUN_intArray& parents = net.GetNode(h)->GetParents();
                    graph.AddNode(h, 2, std::vector<int>(parents.begin(), parents.end()), {});
                }
                loops = exact_cases::HasUndirectedLoop(graph);
            }
            ASSERT_EQ(status, ZUN_OK) << net.Logger().GetLastErrorMessage();
            std::map<int, std::vector<double>> actual;
            for (const auto& entry : expected.posteriors) actual[entry.first] = Beliefs(net, entry.first);
            EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, actual, 1e-10));
            for (int h : built.equations) EXPECT_TRUE(Val(net, h).IsDiscretized());
        }
        compared += possible;
        singlyConnected += possible && !loops;
    }
    EXPECT_GE(compared, 200);
    EXPECT_GE(singlyConnected, 100);
}

// A discrete parent p with the intervals (-inf, 0) and [0, +inf) feeding
// y = p cut at 0: the discretisation draws p inside each interval, so every
// draw of the lower one is negative and every draw of the upper one is not;
// y's columns are one-hot and evidence on either side of 0 leaves p only the
// interval on that side.
TEST(EquationNetworks, DrawsInHalfOpenIntervalsStayOnTheirSide) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double evidence;
        std::vector<double> posterior;
    } rows[] = {{0.5, {0, 1}}, {-0.5, {1, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.evidence);
        ZUN_network net;
        net.SetRandomSeed(7);
        const int p = net.AddNode(ZUN_CPT, "p");
        auto& cpt = dynamic_cast<ZUN_cpt&>(*net.GetNode(p)->GetDefinition());
        ASSERT_EQ(cpt.SetIntervals(std::vector<double>{-infinity, 0, infinity}, false), ZUN_OK);
        ASSERT_EQ(cpt.SetDefinition(std::vector<double>{0.3, 0.7}), ZUN_OK);
        const int y = AddEquation(net, "y", "y = p", -10, 10);
        ASSERT_EQ(Eq(net, y).SetDiscIntervals({{"neg", 0}, {"pos", 10}}, -10, 10), ZUN_OK);
        ASSERT_EQ(Val(net, y).SetEvidence(row.evidence), ZUN_OK);
        ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK) << net.Logger().GetLastErrorMessage();
        EXPECT_EQ(velom_test::ValuesOf(*Eq(net, y).GetDiscretizedDefinition()), (std::vector<double>{1, 0, 0, 1}));
        EXPECT_EQ(Beliefs(net, p), row.posterior);
    }
}

}  // namespace
