// Exact updating on all cores and with kept table buffers:
//  - the table kernels cut large tables into pieces fixed by the tables
//    alone: a sum into a subset and a product of factors agree with a plain
//    walk of the index arithmetic, bit for bit between 1 and 4 threads;
//  - every network of the cross-algorithm suite (its seeded builders, a
//    large complete network and the public networks) gives the same bits of
//    every posterior and of P(e) at 1 and at 4 threads, for every exact
//    algorithm;
//  - the network keeps its clique and separator buffer across updates and
//    releases it by the rule of core/tableBuffers.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/doubleMatrix.h"
#include "core/identifiers.h"
#include "exactCases.h"
#include "inference/drivers.h"
#include "inference/stepTables.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/shared_data.h"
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

// A table over variables 0 .. 7 (first fastest) of 1,058,400 entries, past
// the size from which operations are cut into pieces.
const int kStates[] = {3, 2, 5, 4, 7, 3, 2, 210};
constexpr int kVariables = 8;

std::vector<double> RandomEntries(std::size_t size, std::uint64_t seed) {
    velom_test::OracleRandom random(seed);
    std::vector<double> entries(size);
    for (double& x : entries) x = 0.25 + random.Uniform();
    return entries;
}

// The subset entry of every larger entry, from the coordinates alone.
std::vector<std::size_t> SubsetIndex(const std::vector<int>& subset, std::size_t size) {
    std::vector<std::size_t> index(size);
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t rest = i, j = 0, stride = 1;
        std::size_t coordinate[kVariables];
        for (int v = 0; v < kVariables; ++v) coordinate[v] = rest % kStates[v], rest /= kStates[v];
        for (const int v : subset) j += coordinate[v] * stride, stride *= static_cast<std::size_t>(kStates[v]);
        index[i] = j;
    }
    return index;
}

TEST(TableKernelThreads, PiecesAgreeWithThePlainWalkAndAcrossThreadCounts) {
    int variables[kVariables];
    for (int v = 0; v < kVariables; ++v) variables[v] = v;
    ZUN_potentialTable larger;
    ResizePotentialTable(larger, kVariables, variables, kStates);
    const std::size_t size = larger.GetSize();
    ASSERT_GE(size, ZUN_kParallelTableEntries);
    const std::vector<double> entries = RandomEntries(size, 7);
    std::copy(entries.begin(), entries.end(), larger.GetItems());
    // Subsets: none, the fastest, the slowest, both ends, scattered, all but
    // the slowest, all but the fastest.
    const std::vector<std::vector<int>> subsets = {
        {}, {0}, {7}, {0, 7}, {1, 3, 6}, {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {2, 4, 7}};
    for (const std::vector<int>& subset : subsets) {
        SCOPED_TRACE("subset of " + std::to_string(subset.size()) + " variables, first " +
                     (subset.empty() ? std::string("-") : std::to_string(subset[0])));
        std::vector<int> states;
        for (const int v : subset) states.push_back(kStates[v]);
        ZUN_stepTable steps;
        BuildSubsetStepTable(larger, steps, variables, kVariables, subset.data(), static_cast<int>(subset.size()));
        const std::vector<std::size_t> index = SubsetIndex(subset, size);
        std::size_t subsetSize = 1;
        for (const int s : states) subsetSize *= static_cast<std::size_t>(s);
        // The sums, summed plainly in long double.
        std::vector<long double> plain(subsetSize, 0.0L);
        for (std::size_t i = 0; i < size; ++i) plain[index[i]] += entries[i];
        std::vector<std::vector<double>> sums;
        for (const int threads : {1, 4}) {
            std::vector<double> sum(subsetSize, 0.0);
            AtThreads(threads, [&] { AddIntoSubsetTable(larger.GetItems(), size, sum.data(), steps); });
            sums.push_back(sum);
        }
        for (std::size_t k = 0; k < subsetSize; ++k) {
            EXPECT_NEAR(static_cast<double>(plain[k]), sums[0][k], 1e-12 * static_cast<double>(plain[k])) << k;
            EXPECT_EQ(Bits(sums[0][k]), Bits(sums[1][k])) << k;
        }
        // The product of three factors over this subset: exact, since each
        // entry is the same products in the same order.
        const std::vector<double> first = RandomEntries(subsetSize, 11);
        const std::vector<double> second = RandomEntries(subsetSize, 12);
        const std::vector<double> third = RandomEntries(subsetSize, 13);
        const double* factors[] = {first.data(), second.data(), third.data()};
        const ZUN_stepTable* maps[] = {&steps, &steps, &steps};
        for (const int threads : {1, 4}) {
            std::vector<double> product(size, -1.0);
            AtThreads(threads, [&] { MultiplyFamiliesThroughSteps(product.data(), size, factors, maps, 3); });
            for (std::size_t i = 0; i < size; ++i) {
                const std::size_t j = index[i];
                ASSERT_EQ(Bits(first[j] * second[j] * third[j]), Bits(product[i])) << "entry " << i << ", " << threads;
            }
        }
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
        Outcome one, four;
        AtThreads(1, [&] { one = UpdateOnce(net, algorithm); });
        AtThreads(4, [&] { four = UpdateOnce(net, algorithm); });
        EXPECT_TRUE(one == four) << name << ", algorithm " << algorithm;
    }
}

// The observations of an evidence file: one "node<TAB>state" a line.
void ObserveFile(ZUN_network& net, const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        ASSERT_NE(std::string::npos, tab) << line;
        const int h = net.FindNode(line.substr(0, tab).c_str());
        ASSERT_GE(h, 0) << line;
        std::string state = line.substr(tab + 1);
        RepairIdentifier(state, 'x');
        ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(state.c_str())) << line;
    }
}

TEST(ExactUpdatingThreads, SameBitsAtOneAndFourThreads) {
    struct Builder {
        const char* name;
        velom_test::OracleEvidence (*build)(ZUN_network&, std::uint64_t);
        std::uint64_t first, last;
    };
    const Builder builders[] = {{"random DAG", exact_cases::BuildRandomDag, 1, 60},
                                {"polytree", exact_cases::BuildPolytreeCase, 1, 40},
                                {"narrow", exact_cases::BuildNarrowNetwork, 1, 24},
                                {"wide narrow", exact_cases::BuildNarrowNetwork, 100, 105}};
    for (const Builder& builder : builders) {
        for (std::uint64_t seed = builder.first; seed <= builder.last; ++seed) {
            ZUN_network net;
            builder.build(net, seed);
            ExpectSameBitsAtOneAndFourThreads(net, std::string(builder.name) + " " + std::to_string(seed));
        }
    }
    // A clique of 3^13 (1,594,323) entries: every kernel is cut into pieces.
    {
        static_assert(1594323 >= ZUN_kParallelTableEntries, "the clique must be cut");
        ZUN_network net;
        jointree_test::BuildComplete(net, 13, 3);
        ASSERT_NO_FATAL_FAILURE(jointree_test::RandomizeTables(net, 17));
        ExpectSameBitsAtOneAndFourThreads(net, "complete 13");
        ASSERT_EQ(0, net.GetNode(20)->GetValue()->SetEvidence(1));
        ExpectSameBitsAtOneAndFourThreads(net, "complete 13 with evidence");
    }
    VELOM_REQUIRE_SHARED_DATA();
    // The suite's public networks (the complete network above is the one
    // whose tables are cut into pieces: a larger public network would make
    // this test slow on a busy machine).
    for (const char* name : {"alarm", "insurance", "child", "hailfinder", "win95pts", "hepar2"}) {
        for (const bool withEvidence : {false, true}) {
            ZUN_network net;
            const std::string path = velom_test::SharedDataPath(std::string("networks/hugin-bnlearn/") + name + ".net");
            ASSERT_EQ(0, net.ReadFile(path.c_str())) << path;
            const std::string evidence =
                velom_test::SharedDataPath(std::string("networks/xmlbif-bnlearn/") + name + ".evid");
            if (withEvidence && !std::ifstream(evidence)) continue;
            if (withEvidence) {
                ASSERT_NO_FATAL_FAILURE(ObserveFile(net, evidence));
            }
            ExpectSameBitsAtOneAndFourThreads(net, std::string(name) + (withEvidence ? " with evidence" : ""));
        }
    }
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
