// Bayesian Search and Greedy Thick Thinning: the best score against the
// lgamma BDeu optimum over every DAG on up to five nodes, move legality
// against a transitive closure; the learner's controls. Its refusals:
// naiveBayes_test.cpp.

#include <bitset>
#include <cmath>

#include "core/status.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/bayesianSearchGraph.h"
#include "structure_data.h"

namespace {

using velom_test::ParentMasks;

int PopCount(std::uint32_t mask) { return static_cast<int>(std::bitset<32>(mask).count()); }

// The oracle's score of a DAG from the family scores, each computed once.
struct OracleScores {
    std::vector<std::vector<double>> table;  // [node][parent mask]

    OracleScores(const velom_test::SampledNetwork& s, double ess, double x) {
        const int n = static_cast<int>(s.states.size());
        for (int v = 0; v < n; ++v) {
            table.emplace_back(size_t{1} << n, 0.0);
            for (std::uint32_t mask = 0; mask < (1u << n); ++mask)
                if (!(mask & (1u << v)))
                    table.back()[mask] = velom_test::BdeuFamilyScore(s.records, s.states, v, mask, ess) +
                                         velom_test::ArcPrior(PopCount(mask), n, x);
        }
    }
    double operator()(const ParentMasks& dag) const {
        double score = 0.0;
        for (size_t v = 0; v < dag.size(); ++v) score += table[v][dag[v]];
        return score;
    }
};

// A forced arc may only be added and a forbidden one only deleted; a free arc
// may be added or deleted unless its reverse is forced; a reversal needs both
// directions free.
bool ConstraintsAllow(int ab, int ba, int type) {
    if (type == 1) return ab == 0 && ba == 0;
    if (type == 0) return ab == 1 || (ab == 0 && ba != 1);
    if (type == 2) return ab == 2 || (ab == 0 && ba != 1);
    return false;
}

TEST(BayesianSearchGraph, MoveLegalityMatchesClosureAndConstraintRules) {
    const std::vector<ParentMasks> dags = velom_test::EnumerateDags(5);
    ASSERT_EQ(dags.size(), 29281u);
    velom_test::OracleRandom random(2024);
    for (int trial = 0; trial < 300; ++trial) {
        const ParentMasks& dag = dags[static_cast<size_t>(random.Index(static_cast<int>(dags.size())))];
        const int maxParents = random.Between(1, 4);
        const bool constrained = trial % 2 == 1;
        std::vector<std::uint8_t> f(25, 0);
        if (constrained)
            for (int k = 0; k < 25; ++k) f[static_cast<size_t>(k)] = static_cast<std::uint8_t>(random.Index(3));
        ZUN_structureMatrix s(25, 0);
        std::vector<std::uint32_t> reach(5, 0);  // reach[x]: the nodes x reaches by one or more arcs
        for (int v = 0; v < 5; ++v)
            for (int p = 0; p < 5; ++p)
                if (dag[static_cast<size_t>(v)] & (1u << p)) {
                    s[static_cast<size_t>(p * 5 + v)] = 1;
                    reach[static_cast<size_t>(p)] |= 1u << v;
                }
        for (int round = 0; round < 5; ++round)
            for (int x = 0; x < 5; ++x)
                for (int y = 0; y < 5; ++y)
                    if (reach[static_cast<size_t>(x)] & (1u << y)) reach[static_cast<size_t>(x)] |= reach[static_cast<size_t>(y)];
        ZUN_bayesianSearchGraph graph(5, maxParents);
        if (constrained) graph.SetConstraints(f);
        graph.SetStructure(s);
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b) {
                if (a == b) continue;
                const bool room = PopCount(dag[static_cast<size_t>(b)]) < maxParents;
                const bool bReachesA = reach[static_cast<size_t>(b)] & (1u << a);
                bool longPath = false;  // b reaches a through another parent of a
                for (int c = 0; c < 5; ++c)
                    if (c != b && (dag[static_cast<size_t>(a)] & (1u << c)) && (reach[static_cast<size_t>(b)] & (1u << c)))
                        longPath = true;
                const bool expected[4] = {!bReachesA && room, !longPath && room, true, false};
                for (int t = 0; t < 4; ++t) {
                    const bool allowed =
                        !constrained || ConstraintsAllow(f[static_cast<size_t>(a * 5 + b)], f[static_cast<size_t>(b * 5 + a)], t);
                    EXPECT_EQ(graph.IsMoveLegal(a, b, t), expected[t] && allowed)
                        << "trial " << trial << " a " << a << " b " << b << " type " << t;
                }
            }
    }
    // A cyclic structure allows nothing.
    ZUN_bayesianSearchGraph graph(3, 5);
    graph.SetStructure({0, 1, 0, 0, 0, 1, 1, 0, 0});
    EXPECT_FALSE(graph.IsAcyclic());
    for (int t = 0; t < 4; ++t) EXPECT_FALSE(graph.IsMoveLegal(0, 2, t));
}

struct SearchCase {
    const char* name;
    std::uint64_t seed;
    int nodes;
    int records;
    int maxParents;
    bool greedyThickThinning;
    std::vector<ZUN_bkArc> forced;
    std::vector<ZUN_bkArc> forbidden;
    std::vector<ZUN_bkTierEntry> tiers;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// Whether the DAG keeps the background knowledge as the learner reads it:
// tiers forbid arcs from a higher to a lower tier among the variables that
// have one, overriding forced arcs; a forbidden arc overrides a forced one.
bool Admissible(const ParentMasks& dag, const SearchCase& c) {
    const auto has = [&dag](int from, int to) { return (dag[static_cast<size_t>(to)] >> from) & 1u; };
    const auto tierForbids = [&c](int from, int to) {
        for (const auto& x : c.tiers)
            for (const auto& y : c.tiers)
                if (x.variable == from && y.variable == to && x.tier > y.tier) return true;
        return false;
    };
    const auto forbidden = [&](int from, int to) {
        if (tierForbids(from, to)) return true;
        for (const ZUN_bkArc& arc : c.forbidden)
            if (arc.from == from && arc.to == to) return true;
        return false;
    };
    for (const std::uint32_t parents : dag)
        if (PopCount(parents) > c.maxParents) return false;
    for (const ZUN_bkArc& arc : c.forced)
        if (!forbidden(arc.from, arc.to) && !has(arc.from, arc.to)) return false;
    for (int from = 0; from < c.nodes; ++from)
        for (int to = 0; to < c.nodes; ++to)
            if (from != to && forbidden(from, to) && has(from, to)) return false;
    return true;
}

class BayesianSearchOptimum : public ::testing::TestWithParam<SearchCase> {};

TEST_P(BayesianSearchOptimum, TwentyRestartsReachTheEnumeratedOptimum) {
    const SearchCase& c = GetParam();
    const velom_test::SampledNetwork s = velom_test::SampleRandomNetwork(c.seed, c.nodes, c.records);
    ZUN_bayesianSearch options;
    options.randSeed = 17;
    // The prior sample size and link probability vary with the seed: the
    // families are scored at several of each.
    options.priorSampleSize = 5 + static_cast<int>(c.seed % 5) * 10;
    options.priorLinkProbability = 0.0005 * static_cast<double>(c.seed);
    options.maxParents = c.maxParents;
    options.greedyThickThinning = c.greedyThickThinning;
    options.bkKnowledge.forcedArcs = c.forced;
    options.bkKnowledge.forbiddenArcs = c.forbidden;
    options.bkKnowledge.tierEntries = c.tiers;
    ZUN_network net;
    double score = 0.0;
    int best = -2;
    ASSERT_EQ(ZUN_bs::Learn(options, s.data, net, nullptr, &score, &best, nullptr), 0)
        << net.Logger().GetLastErrorMessage();
    const ParentMasks learned = velom_test::LearnedMasks(net);
    const double ess = options.priorSampleSize, x = options.priorLinkProbability;
    const OracleScores oracle(s, ess, x);
    const double learnedScore = oracle(learned);
    EXPECT_NEAR(score, learnedScore, 1e-8 * std::fabs(learnedScore));
    EXPECT_GE(best, 0);
    EXPECT_TRUE(Admissible(learned, c));

    double optimum = -std::numeric_limits<double>::infinity();
    for (const ParentMasks& dag : velom_test::EnumerateDags(c.nodes))
        if (Admissible(dag, c)) optimum = std::max(optimum, oracle(dag));
    EXPECT_LE(learnedScore, optimum + 1e-8 * std::fabs(optimum));
    if (!c.greedyThickThinning) {
        EXPECT_NEAR(learnedScore, optimum, 1e-8 * std::fabs(optimum));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SeededSamples, BayesianSearchOptimum,
    ::testing::Values(SearchCase{"three", 3, 3, 500, 5, false, {}, {}, {}},
                      SearchCase{"five", 5, 5, 2000, 5, false, {}, {}, {}},
                      SearchCase{"oneParent", 6, 5, 2000, 1, false, {}, {}, {}},
                      SearchCase{"twoParents", 12, 5, 3000, 2, false, {}, {}, {}},
                      SearchCase{"forced", 7, 4, 1500, 5, false, {{0, 3}, {2, 1}}, {}, {}},
                      SearchCase{"forbidden", 8, 5, 2000, 5, false, {}, {{0, 1}, {1, 0}, {2, 4}}, {}},
                      SearchCase{"tiers", 9, 5, 2500, 5, false, {{4, 0}}, {}, {{0, 1}, {1, 1}, {2, 0}, {4, 2}}},
                      SearchCase{"everything", 10, 5, 4000, 2, false, {{1, 2}}, {{3, 0}}, {{0, 2}, {3, 1}}},
                      SearchCase{"greedyThickThinning", 5, 5, 2000, 5, true, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using velom_test::ArcCount;
using velom_test::CountingProgress;

TEST(BayesianSearch, ProgressCancelRestartsAndTimeLimit) {
    const ZUN_dataset data = velom_test::SampleRandomNetwork(21, 5, 800).data;
    ZUN_bayesianSearch options;
    options.randSeed = 99;

    CountingProgress progress;
    ZUN_network first;
    double score = 0.0;
    ASSERT_EQ(ZUN_bs::Learn(options, data, first, &progress, &score, nullptr, nullptr), 0);
    ASSERT_EQ(progress.values.size(), 23u);
    EXPECT_EQ(progress.texts[0], "Bayesian Search: initializing...");
    EXPECT_EQ(progress.texts[1], "Bayesian Search: searching...");
    EXPECT_EQ(progress.texts[22], "Bayesian Search: learning parameters...");
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(progress.texts[static_cast<size_t>(k + 2)], "(null)");
        EXPECT_DOUBLE_EQ(progress.values[static_cast<size_t>(k + 2)], (k + 1) * 100.0 / 21.0);
    }

    // Cancelling at each kind of point: -99; no arcs unless the search ended.
    for (const int at : {1, 2, 3, 12, 22, 23}) {
        CountingProgress cancelling(at);
        ZUN_network net;
        EXPECT_EQ(ZUN_bs::Learn(options, data, net, &cancelling, nullptr, nullptr, nullptr), ZUN_CANCELLED) << at;
        EXPECT_EQ(ArcCount(net), at == 23 ? ArcCount(first) : 0) << at;
    }

    // No restart: nodes and tables, no arcs, the lowest score and restart -1.
    options.iterationCount = 0;
    ZUN_network none;
    int best = 5;
    ASSERT_EQ(ZUN_bs::Learn(options, data, none, nullptr, &score, &best, nullptr), 0);
    EXPECT_EQ(none.GetNumberOfNodes(), 5);
    EXPECT_EQ(ArcCount(none), 0);
    EXPECT_EQ(score, std::numeric_limits<double>::lowest());
    EXPECT_EQ(best, -1);

    // The clock starts at 100 and reads 101 + k after restart k: 103 - 100 > 2
    // ends the search after three restarts, six reports in all.
    options.iterationCount = 20;
    options.maxSearchTime = 2;
    options.clock = velom_test::SteppingClock;
    velom_test::steppingTime = 100;
    CountingProgress timed;
    ZUN_network net;
    ASSERT_EQ(ZUN_bs::Learn(options, data, net, &timed, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(timed.values.size(), 3u + 3u);
}

// A forced chain 2 -> 1 -> 0 stays whole whatever the restarts draw, even
// from random starts that take every arc they can (link probability 1.0): a
// start arc that would close a cycle through the chain (0 -> 2, or 0 -> 3 ->
// 2 on four nodes) is never drawn, so no restart begins from a cyclic graph.
// Three restarts on four nodes: too few for another restart to outscore a
// broken one and hide the lost arc.
TEST(BayesianSearch, AForcedChainKeepsBothArcs) {
    const struct {
        int nodes, records, iterations;
        std::uint64_t dataSeed;
        std::vector<int> seeds;
    } rows[] = {{3, 500, 20, 4, {1, 2, 11}}, {4, 200, 3, 11, {1, 11, 14, 15, 17}}};
    for (const auto& row : rows) {
        const ZUN_dataset data = velom_test::SampleRandomNetwork(row.dataSeed, row.nodes, row.records).data;
        for (const int seed : row.seeds) {
            ZUN_bayesianSearch options;
            options.randSeed = seed;
            options.iterationCount = row.iterations;
            options.linkProbability = 1.0;
            options.bkKnowledge.forcedArcs = {{2, 1}, {1, 0}};
            ZUN_network net;
            ASSERT_EQ(ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr), 0) << seed;
            const ParentMasks learned = velom_test::LearnedMasks(net);
            EXPECT_TRUE((learned[1] & 4u) && (learned[0] & 2u))
                << row.nodes << " nodes, seed " << seed << " masks " << learned[0] << " " << learned[1] << " "
                << learned[2];
        }
    }
}

TEST(BayesianSearch, GreedyThickThinningAddsThenDeletesAndNeverReverses) {
    for (std::uint64_t seed = 30; seed < 36; ++seed) {
        ZUN_dataset data = velom_test::SampleRandomNetwork(seed, 6, 1500, 3).data;
        ZUN_network net;
        data.CreateNetworkNodes(net);
        ZUN_bayesianSearchSettings settings;
        settings.iterationCount = 1;
        settings.priorSampleSize = 1;
        const std::vector<ZUN_dataMatch> matching;
        const std::vector<std::uint8_t> constraints;
        ZUN_bayesianSearchState state(net, data, matching, constraints, settings);
        ASSERT_EQ(state.Run(nullptr, true), 0);
        const std::int64_t* moves = state.GetAppliedMoves();
        EXPECT_EQ(moves[ZUN_bayesianSearchGraph::REVERSE], 0) << seed;
        EXPECT_GT(moves[ZUN_bayesianSearchGraph::ADD], 0) << seed;
        EXPECT_EQ(ArcCount(net), moves[ZUN_bayesianSearchGraph::ADD] - moves[ZUN_bayesianSearchGraph::DELETE]) << seed;
    }
}

}  // namespace
