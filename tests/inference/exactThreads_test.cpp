// The table kernels, exact updating on all cores and kept table buffers:
//  - every kernel agrees with a plain walk of the index arithmetic, on small
//    tables and on a large one (cut into blocks fixed by the tables alone),
//    and a sum into a subset and a product of factors agree bit for bit at 1
//    and 4 threads;
//  - a network whose clique is cut into blocks gives the same bits of every
//    posterior and of P(e) at 1 and at 4 threads, for every exact algorithm;
//  - the network keeps its clique and separator buffer across updates and
//    releases it by the rule of core/tableBuffers.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/doubleMatrix.h"
#include "inference/drivers.h"
#include "inference/stepTables.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/ve_oracle.h"

namespace {

// Runs body at the given thread count and restores the previous one.
template <class Body>
void AtThreads(int threads, const Body& body) {
#if defined(_OPENMP)
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    body();
    omp_set_num_threads(before);
#else
    (void)threads;
    body();
#endif
}

std::uint64_t Bits(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// ---- the kernels against the plain index arithmetic ----

std::vector<double> RandomEntries(std::size_t size, std::uint64_t seed) {
    velom_test::OracleRandom random(seed);
    std::vector<double> entries(size);
    for (double& x : entries) x = 0.25 + random.Uniform();
    return entries;
}

// Index in the table over `subset` of every entry of the table over `vars`
// (both ascending, the first variable fastest), by decoding coordinates.
std::vector<std::size_t> NaiveMap(const std::vector<int>& vars, const std::vector<int>& states,
                                  const std::vector<int>& subset) {
    std::size_t size = 1;
    for (int s : states) size *= static_cast<std::size_t>(s);
    std::vector<std::size_t> map(size);
    for (std::size_t index = 0; index < size; ++index) {
        std::size_t rest = index, target = 0, stride = 1;
        for (std::size_t k = 0; k < vars.size(); ++k) {
            const std::size_t coordinate = rest % static_cast<std::size_t>(states[k]);
            rest /= static_cast<std::size_t>(states[k]);
            if (std::find(subset.begin(), subset.end(), vars[k]) != subset.end()) {
                target += coordinate * stride;
                stride *= static_cast<std::size_t>(states[k]);
            }
        }
        map[index] = target;
    }
    return map;
}

// Runs body at 1 and at 4 threads; the two results.
template <class Result, class Body>
std::vector<Result> AtOneAndFourThreads(const Body& body) {
    std::vector<Result> results;
    for (const int threads : {1, 4}) AtThreads(threads, [&] { results.push_back(body()); });
    return results;
}

// Every kernel on the table over vars (ascending, the first fastest) and the
// subset against the plain walk of NaiveMap: the sums within 1e-12 of long
// double sums, the products and copies exact; the raw sum and the product of
// three factors give the same bits at 1 and at 4 threads.
void ExpectKernelsMatch(const std::vector<int>& vars, const std::vector<int>& states,
                        const std::vector<int>& subset, std::uint64_t seed) {
    std::vector<int> subsetStates;
    for (const int v : subset)
        subsetStates.push_back(states[static_cast<std::size_t>(std::find(vars.begin(), vars.end(), v) - vars.begin())]);
    ZUN_potentialTable large, small;
    ResizePotentialTable(large, static_cast<int>(vars.size()), vars.data(), states.data());
    ResizePotentialTable(small, static_cast<int>(subset.size()), subset.data(), subsetStates.data());
    const std::vector<std::size_t> map = NaiveMap(vars, states, subset);
    ASSERT_EQ(map.size(), large.GetSize());
    ZUN_stepTable steps;
    BuildSubsetStepTable(large, steps, vars.data(), static_cast<int>(vars.size()), subset.data(),
                         static_cast<int>(subset.size()));
    ASSERT_FALSE(steps.IsEmpty());
    const std::vector<double> a = RandomEntries(large.GetSize(), seed);
    const std::vector<double> b = RandomEntries(small.GetSize(), seed + 1);
    const auto load = [](ZUN_potentialTable& t, const std::vector<double>& v) {
        std::copy(v.begin(), v.end(), t.GetItems());
    };
    std::vector<long double> sums(b.size(), 0.0L), scaled(b.size(), 1.0L);
    for (std::size_t i = 0; i < a.size(); ++i) {
        sums[map[i]] += a[i];
        scaled[map[i]] += a[i] / 3.0L;
    }
    const auto expectNear = [](const std::vector<long double>& plain, const double* items) {
        for (std::size_t j = 0; j < plain.size(); ++j) {
            const double expected = static_cast<double>(plain[j]);
            ASSERT_NEAR(expected, items[j], 1e-12 * expected) << j;
        }
    };
    load(large, a);
    small.Fill(0.0);
    AddIntoSubsetTable(large, small, steps);
    expectNear(sums, small.GetItems());
    small.Fill(1.0);
    AddScaledIntoSubsetTable(large, small, steps, 3.0);
    expectNear(scaled, small.GetItems());
    const auto raw = AtOneAndFourThreads<std::vector<double>>([&] {
        std::vector<double> sum(b.size(), 0.0);
        AddIntoSubsetTable(a.data(), a.size(), sum.data(), steps);
        return sum;
    });
    expectNear(sums, raw[0].data());
    for (std::size_t j = 0; j < b.size(); ++j) ASSERT_EQ(Bits(raw[0][j]), Bits(raw[1][j])) << j;

    load(small, b);
    MultiplyThroughSteps(large, small, steps);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i] * b[map[i]], large.GetItems()[i]);
    CopyThroughSteps(large, small, steps);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(b[map[i]], large.GetItems()[i]);
    // The table's sum, a double sum over up to a million entries.
    long double total = 0.0L;
    for (std::size_t i = 0; i < a.size(); ++i) total += b[map[i]];
    EXPECT_NEAR(static_cast<double>(total), SumPotentialTable(large), 1e-9 * static_cast<double>(total));
    // The product of three factors over the subset: exact, since each entry
    // is the same products in the same order.
    const std::vector<double> second = RandomEntries(b.size(), seed + 2), third = RandomEntries(b.size(), seed + 3);
    const double* factors[] = {b.data(), second.data(), third.data()};
    const ZUN_stepTable* maps[] = {&steps, &steps, &steps};
    const auto products = AtOneAndFourThreads<std::vector<double>>([&] {
        std::vector<double> product(a.size(), -1.0);
        MultiplyFamiliesThroughSteps(product.data(), product.size(), factors, maps, 3);
        return product;
    });
    for (const std::vector<double>& product : products)
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::size_t j = map[i];
            ASSERT_EQ(Bits(b[j] * second[j] * third[j]), Bits(product[i])) << "entry " << i;
        }
}

TEST(TableKernels, MatchThePlainWalkAtOneAndFourThreads) {
    // Random small shapes (variables of 1 to 4 states), every fiftieth
    // subset empty and every fiftieth full.
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<int> vars, states, subset;
        for (int v = 0; v < 9; ++v) {
            if (random() % 3 == 0) continue;
            vars.push_back(v);
            states.push_back(1 + static_cast<int>(random() % 4));
            if (random() % 2 == 0 || trial % 50 == 1) subset.push_back(v);
        }
        if (trial % 50 == 0) subset.clear();
        ASSERT_NO_FATAL_FAILURE(ExpectKernelsMatch(vars, states, subset, static_cast<std::uint64_t>(trial)));
    }
    // A table over variables 0 .. 7 of 1,058,400 entries, past the size from
    // which operations are cut into blocks, with the subsets: none, the
    // fastest, the slowest, both ends, scattered, all but the slowest, all
    // but the fastest.
    const std::vector<int> variables = {0, 1, 2, 3, 4, 5, 6, 7}, states = {3, 2, 5, 4, 7, 3, 2, 210};
    ASSERT_GE(PotentialTableEntries(8, states.data()), ZUN_kParallelTableEntries);
    const std::vector<std::vector<int>> subsets = {
        {}, {0}, {7}, {0, 7}, {1, 3, 6}, {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {2, 4, 7}};
    for (const std::vector<int>& subset : subsets) {
        SCOPED_TRACE("subset of " + std::to_string(subset.size()) + " variables, first " +
                     (subset.empty() ? std::string("-") : std::to_string(subset[0])));
        ASSERT_NO_FATAL_FAILURE(ExpectKernelsMatch(variables, states, subset, 11));
    }
}

// ---- whole networks at 1 and 4 threads ----

// What one update leaves: the status, every node's value bits, and P(e).
struct Outcome {
    int status = 0;
    std::vector<std::uint64_t> bits;
    std::uint64_t probability = 0;
    bool operator==(const Outcome& other) const {
        return status == other.status && bits == other.bits && probability == other.probability;
    }
};

// P(e) is left out with withProbability false (its own entry runs a
// clustering update of its own).
Outcome UpdateOnce(ZUN_network& net, int algorithm, bool withProbability = true) {
    Outcome outcome;
    net.SetDefaultBNAlgorithm(algorithm);
    net.InvalidateAllBeliefs();
    outcome.status = net.UpdateBeliefs();
    // The valid values (a value left invalid may hold what an earlier call
    // left in it).
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        outcome.bits.push_back(value.IsValueValid() ? 1 : 0);
        if (!value.IsValueValid()) continue;
        const ZUN_doubleMatrix& matrix = *value.GetMatrix();
        for (int i = 0; i < matrix.GetSize(); ++i) outcome.bits.push_back(Bits(matrix[i]));
    }
    double probability = -1.0;
    if (withProbability && net.ProbEvidence(probability) == 0) outcome.probability = Bits(probability);
    return outcome;
}

void ExpectSameBitsAtOneAndFourThreads(ZUN_network& net, const std::string& name) {
    for (const int algorithm : {0, 10, 11, 12}) {
        const auto runs = AtOneAndFourThreads<Outcome>([&] { return UpdateOnce(net, algorithm); });
        EXPECT_TRUE(runs[0] == runs[1]) << name << ", algorithm " << algorithm;
    }
}

// Only a table of at least ZUN_kParallelTableEntries entries is cut into
// blocks for the threads (smaller ones run on the calling thread alone): a
// clique of 3^13 (1,594,323) entries, with and without evidence.
TEST(ExactUpdatingThreads, SameBitsAtOneAndFourThreads) {
    static_assert(1594323 >= ZUN_kParallelTableEntries, "the clique must be cut");
    ZUN_network net;
    jointree_test::BuildComplete(net, 13, 3);
    ASSERT_NO_FATAL_FAILURE(jointree_test::RandomizeTables(net, 17));
    ExpectSameBitsAtOneAndFourThreads(net, "complete 13");
    ASSERT_EQ(0, net.GetNode(20)->GetValue()->SetEvidence(1));
    ExpectSameBitsAtOneAndFourThreads(net, "complete 13 with evidence");
}

// ---- the kept buffer ----

TEST(KeptTableBuffers, ReusedAcrossUpdatesAndReleasedByTheRule) {
    constexpr int kRoots = 15;
    const std::size_t rootClique = std::size_t{1} << kRoots;
    ZUN_network net;
    jointree_test::BuildComplete(net, kRoots);
    ASSERT_NO_FATAL_FAILURE(jointree_test::RandomizeTables(net, 5));
    const ZUN_tableBuffers& buffers = net.TableBuffers();
    EXPECT_EQ(0u, buffers.GetCapacity());

    // Kept: the second update takes the same buffer and gives the same bits,
    // and the results match the elimination oracle.
    const Outcome first = UpdateOnce(net, 0, false);
    ASSERT_EQ(0, first.status);
    const std::size_t capacity = buffers.GetCapacity();
    const double* items = buffers.GetItems();
    EXPECT_GE(capacity, rootClique);
    const Outcome second = UpdateOnce(net, 0, false);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(capacity, buffers.GetCapacity());
    EXPECT_EQ(items, buffers.GetItems());
    const velom_test::OracleResult expected =
        velom_test::VeOracleFromNetwork(net).Solve(velom_test::EvidenceFromNetwork(net));
    jointree_test::ExpectPosteriors(net, expected, {}, 1e-10, false);

    // Released by an update whose trees need less than a quarter of it: ten
    // observed roots leave a clique of 2^5 entries; the next update keeps
    // its own small buffer.
    for (int h = 0; h < 10; ++h) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, UpdateOnce(net, 0, false).status);
    EXPECT_EQ(0u, buffers.GetCapacity());
    ASSERT_EQ(0, UpdateOnce(net, 0, false).status);
    EXPECT_GT(buffers.GetCapacity(), 0u);
    EXPECT_LT(buffers.GetCapacity(), rootClique / 4);
    // Grown again when the evidence goes.
    ASSERT_EQ(0, net.ClearAllEvidence());
    EXPECT_TRUE(first == UpdateOnce(net, 0, false));
    EXPECT_GE(buffers.GetCapacity(), rootClique);

    // Released when the structure changes and when the network is emptied.
    struct Change {
        const char* name;
        int (*apply)(ZUN_network&);
    };
    const Change changes[] = {
        {"arc removed", [](ZUN_network& n) { return n.RemoveArc(0, kRoots); }},
        {"arc added", [](ZUN_network& n) { return n.AddArc(0, 1); }},
        {"node deleted", [](ZUN_network& n) { return n.DeleteNode(n.GetLastNode()); }},
        {"network emptied", [](ZUN_network& n) { n.DeleteAllNodes(); return 0; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        if (net.GetNumberOfNodes() > 0) {
            ASSERT_EQ(0, UpdateOnce(net, 0, false).status);
        }
        EXPECT_GT(buffers.GetCapacity(), 0u);
        ASSERT_EQ(0, change.apply(net));
        EXPECT_EQ(0u, buffers.GetCapacity());
    }
}

}  // namespace
