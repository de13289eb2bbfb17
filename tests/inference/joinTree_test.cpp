// Join-tree propagation (its posteriors and probability of evidence are
// checked for every algorithm in exactUpdating_test): the step-table kernels
// against naive coordinate loops, the invariants of the trees of the random
// cases, a silent separator, and the bookkeeping of a run (need flags,
// targets, impossible evidence, the matrix cache, memory exhaustion).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "exactCases.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "inference/stepTables.h"
#include "joinTreeChecks.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using jointree_test::BuildCptNetwork;
using jointree_test::JoinTreeIsValid;
using velom_test::OracleEvidence;

// ---- step tables ----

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

TEST(StepTables, KernelsMatchCoordinateLoops) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<int> vars, states, subset, subsetStates;
        for (int v = 0; v < 9; ++v) {
            if (random() % 3 == 0) continue;
            vars.push_back(v);
            states.push_back(1 + static_cast<int>(random() % 4));
            if (random() % 2 == 0 || trial % 50 == 1) {  // trial 1, 51, ...: the full subset
                subset.push_back(v);
                subsetStates.push_back(states.back());
            }
        }
        if (trial % 50 == 0) subset.clear(), subsetStates.clear();  // the empty subset
        ZUN_potentialTable large, small;
        ResizePotentialTable(large, static_cast<int>(vars.size()), vars.data(), states.data());
        ResizePotentialTable(small, static_cast<int>(subset.size()), subset.data(), subsetStates.data());
        const std::vector<std::size_t> map = NaiveMap(vars, states, subset);
        ASSERT_EQ(map.size(), large.GetSize());
        ZUN_stepTable steps;
        BuildSubsetStepTable(large, steps, vars.data(), static_cast<int>(vars.size()), subset.data(),
                             static_cast<int>(subset.size()));
        ASSERT_FALSE(steps.IsEmpty());

        std::vector<double> a(large.GetSize()), b(small.GetSize());
        for (double& x : a) x = 0.25 + static_cast<double>(random() % 1000) / 100.0;
        for (double& x : b) x = 0.5 + static_cast<double>(random() % 1000) / 100.0;
        const auto load = [](ZUN_potentialTable& t, const std::vector<double>& v) {
            std::copy(v.begin(), v.end(), t.GetItems());
        };

        std::vector<double> sums(b.size(), 0.0), scaled(b.size(), 1.0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            sums[map[i]] += a[i];
            scaled[map[i]] += a[i] * (1.0 / 3.0);
        }
        load(large, a);
        small.Fill(0.0);
        AddIntoSubsetTable(large, small, steps);
        for (std::size_t j = 0; j < b.size(); ++j) ASSERT_NEAR(sums[j], small.GetItems()[j], 1e-12 * sums[j]);
        small.Fill(1.0);
        AddScaledIntoSubsetTable(large, small, steps, 3.0);
        for (std::size_t j = 0; j < b.size(); ++j) ASSERT_NEAR(scaled[j], small.GetItems()[j], 1e-12 * scaled[j]);

        load(small, b);
        MultiplyThroughSteps(large, small, steps);
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i] * b[map[i]], large.GetItems()[i]);
        CopyThroughSteps(large, small, steps);
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(b[map[i]], large.GetItems()[i]);
        double total = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) total += b[map[i]];
        EXPECT_NEAR(total, SumPotentialTable(large), 1e-12 * total);
    }
}

TEST(StepTables, ResizingRules) {
    ZUN_potentialTable table;
    EXPECT_EQ(0u, table.GetSize());
    EXPECT_EQ(0.0, SumPotentialTable(table));
    ResizePotentialTable(table, 0, nullptr, nullptr);
    EXPECT_EQ(1u, table.GetSize());  // no variable: one entry
    const int vars[3] = {1, 4, 6}, states[3] = {3, 2, 4};
    ResizePotentialTable(table, 3, vars, states);
    EXPECT_EQ(24u, table.GetSize());
    const double* buffer = table.GetItems();
    ResizePotentialTable(table, 2, vars, states);  // shrinking keeps the buffer
    EXPECT_EQ(6u, table.GetSize());
    EXPECT_EQ(buffer, table.GetItems());
    const int huge[30] = {1 << 30, 1 << 30, 1 << 30, 1 << 30};
    const int many[30] = {};
    EXPECT_THROW(ResizePotentialTable(table, 4, many, huge), std::bad_alloc);  // 2^120 entries
}

// ---- trees and runs ----

// Solves every component of the split as clustering does (one-record
// components copy their table) and checks the invariants of each tree on an
// extra build.
void SolveByJoinTrees(ZUN_network& net, int* zeroCounter, unsigned char* need = nullptr) {
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, 7);
    if (!list) return;
    for (int c = 0; c < list->GetCount(); ++c) {
        ZUN_rnet* component = list->GetComponent(c);
        if (component->GetNumberOfNodes() == 1) {
            component->GetNode(0)->CopyBeliefsToNode();
            continue;
        }
        {
            ZUN_jtModel model(component, nullptr);
            ZUN_joinTree tree(model);
            ASSERT_TRUE(tree.BuildCliques(0));
            tree.AssignNodesToCliques();
            EXPECT_TRUE(JoinTreeIsValid(tree));
            tree.InitializePotentials();
            for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
                const ZUN_clique& clique = *tree.GetClique(k);
                EXPECT_EQ(!clique.assigned.GetSize(), !clique.initialised);  // no family: still all ones
            }
        }
        ZUN_jtModel model(component, zeroCounter);
        ZUN_joinTree tree(model);
        EXPECT_TRUE(tree.Run(need, 0));
    }
}

// The join trees of the random DAG cases (every triangulation heuristic,
// interventions) and of the wide narrow networks meet their invariants and
// find no zero potential; their posteriors are checked in exactUpdating_test.
TEST(JoinTreePropagation, RandomTreesKeepTheirInvariants) {
    for (std::uint64_t seed = 1; seed <= 105; seed = seed == 40 ? 100 : seed + 1) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZUN_network net;
        if (seed < 100) {
            exact_cases::BuildRandomDag(net, seed);
        } else {
            exact_cases::BuildNarrowNetwork(net, seed);
        }
        net.ClearAllTargets();
        int zeros = 0;
        SolveByJoinTrees(net, &zeros);
        EXPECT_EQ(0, zeros);
    }
}

TEST(JoinTreePropagation, ObservedSeparatorPassesNothing) {
    // A -> E -> B with E observed and its arcs kept: the clique {A, E} meets
    // the rest only in E, so its separator carries no message; A and B still
    // get their posteriors (given E they are independent).
    ZUN_network net;
    BuildCptNetwork(net, {3, 2, 2}, {{}, {0}, {1}});
    ASSERT_EQ(0, net.GetNode(0)->GetDefinition()->SetDefinition(std::vector<double>{0.2, 0.5, 0.3}));
    ASSERT_EQ(0, net.GetNode(1)->GetDefinition()->SetDefinition(std::vector<double>{0.9, 0.1, 0.4, 0.6, 0.25, 0.75}));
    ASSERT_EQ(0, net.GetNode(2)->GetDefinition()->SetDefinition(std::vector<double>{0.7, 0.3, 0.2, 0.8}));
    ASSERT_EQ(0, net.GetNode(1)->GetValue()->SetEvidence(1));
    ZUN_rnet rnet;
    ASSERT_EQ(0, rnet.Build(net, false, false));
    ZUN_jtModel model(&rnet, nullptr);
    ZUN_joinTree tree(model);
    ASSERT_TRUE(tree.BuildCliques(0));
    tree.AssignNodesToCliques();
    ASSERT_TRUE(JoinTreeIsValid(tree));
    tree.InitializePotentials();
    int silent = 0;
    for (int k = 0; k < tree.GetNumberOfCliques(); ++k) {
        const ZUN_clique& c = *tree.GetClique(k);
        if (c.parent != nullptr && c.separatorCount == 0) {
            ++silent;
            EXPECT_TRUE(c.toSeparator.IsEmpty());
            EXPECT_TRUE(c.parentToSeparator.IsEmpty());
        }
    }
    EXPECT_EQ(1, silent);
    tree.CollectEvidence();
    tree.DistributeEvidence();
    tree.ComputeMarginals(nullptr);
    tree.ReleaseCliques();
    // P(A | E=1) ∝ (0.2*0.1, 0.5*0.6, 0.3*0.75); P(B | E=1) = (0.2, 0.8).
    const double z = 0.02 + 0.30 + 0.225;
    const std::vector<double> a = {0.02 / z, 0.30 / z, 0.225 / z}, b = {0.2, 0.8};
    for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(a[static_cast<std::size_t>(s)], (*net.GetNode(0)->GetValue()->GetMatrix())[s], 1e-15);
    for (int s = 0; s < 2; ++s)
        EXPECT_NEAR(b[static_cast<std::size_t>(s)], (*net.GetNode(2)->GetValue()->GetMatrix())[s], 1e-15);
}

TEST(JoinTreeRun, ImpossibleEvidenceIsReported) {
    // A has 4 states; B = 1 needs A in {0, 1}, C = 1 needs A in {2, 3}, so
    // each observation is possible alone (and forces nothing) but not both.
    ZUN_network net;
    ASSERT_NO_FATAL_FAILURE(jointree_test::BuildImpossibleEvidence(net));
    const std::vector<double> before = {0.125, 0.875};
    ZUN_doubleMatrix& aBeliefs = *net.GetNode(0)->GetValue()->GetMatrix();
    aBeliefs.SetSize(2);  // not even of the right size: nothing may touch it
    aBeliefs[0] = before[0];
    aBeliefs[1] = before[1];
    net.Logger().Flush();
    int zeros = 0;
    SolveByJoinTrees(net, &zeros);
    EXPECT_EQ(2, zeros);
    ASSERT_EQ(2, net.Logger().GetNumberOfErrors());
    EXPECT_EQ(jointree_test::ImpossibleEvidenceMessages(), jointree_test::LoggedErrors(net, ZUN_IMPOSSIBLE_EVIDENCE));
    ASSERT_EQ(2, aBeliefs.GetSize());  // left as they were
    EXPECT_EQ(before[0], aBeliefs[0]);
    EXPECT_EQ(before[1], aBeliefs[1]);
}

TEST(JoinTreeRun, NeedFlagsAndTargets) {
    // A -> B, A -> C, B and C -> D -> E, E observed, D the only target and B
    // flagged as needed: both are computed (B's flag cleared), A and C keep
    // their old beliefs.
    ZUN_network net;
    BuildCptNetwork(net, {2, 3, 2, 3, 2}, {{}, {0}, {0}, {1, 2}, {3}});
    jointree_test::RandomizeTables(net, 3);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    OracleEvidence evidence;
    evidence.states[4] = 1;
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    ASSERT_EQ(0, net.SetTarget(3, true));
    net.InvalidateAllBeliefs();
    std::vector<unsigned char> need(5, 0);
    need[1] = 1;
    SolveByJoinTrees(net, nullptr, need.data());
    const velom_test::OracleResult expected = oracle.Solve(evidence);
    for (int h : {1, 3}) {
        const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
        ASSERT_TRUE(value.IsValueValid()) << h;
        for (int s = 0; s < 3; ++s)
            EXPECT_NEAR(expected.posteriors.at(h)[static_cast<std::size_t>(s)], (*value.GetMatrix())[s], 1e-12);
    }
    EXPECT_EQ(0, need[1]);
    EXPECT_FALSE(net.GetNode(2)->GetValue()->IsValueValid());
    EXPECT_FALSE(net.GetNode(0)->GetValue()->IsValueValid());
}

TEST(JoinTreeRun, MatrixCacheHoldsNormalisedCliqueJoints) {
    ZUN_network net;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 6;
    velom_test::BuildRandomNetwork(net, options, 77);
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    OracleEvidence evidence;
    evidence.states[5] = 0;
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    net.EnableMatrixCache(true);
    SolveByJoinTrees(net, nullptr);
    // Each entry is the joint of its nodes given the evidence: P(nodes = x, e) / P(e).
    const double pe = oracle.ProbabilityOfEvidence(evidence);
    int checked = 0;
    for (int h : oracle.GetKeys()) {
        std::vector<const ZUN_matrixCacheEntry*> entries;
        ASSERT_EQ(0, net.GetCachedMatrices(h, entries));
        for (const ZUN_matrixCacheEntry* entry : entries) {
            ASSERT_TRUE(std::is_sorted(entry->nodes.rbegin(), entry->nodes.rend()));
            const ZUN_doubleMatrix& matrix = *entry->matrix;
            ASSERT_EQ(static_cast<int>(entry->nodes.size()), matrix.GetNumberOfDimensions());
            ZUN_intArray x;
            for (std::size_t k = 0; k < entry->nodes.size(); ++k) x.Add(0);
            for (int e = 0; e < matrix.GetSize(); ++e) {
                OracleEvidence joint = evidence;
                bool possible = true;
                for (std::size_t k = 0; k < entry->nodes.size(); ++k) {
                    const int node = entry->nodes[k], state = x[static_cast<int>(k)];
                    possible &= evidence.states.count(node) == 0 || evidence.states.at(node) == state;
                    joint.states[node] = state;
                }
                EXPECT_NEAR(possible ? oracle.ProbabilityOfEvidence(joint) / pe : 0.0, matrix.Subscript(x), 1e-12);
                for (int k = x.GetSize() - 1; k >= 0 && ++x[k] == matrix.GetSizeOfDimension(k); --k) x[k] = 0;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(JoinTreeRun, MemoryExhaustionFailsTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer allocator aborts on oversized requests";
#else
    // Thirty 3-state nodes pairwise married: one clique of 3^30 entries,
    // within the unlimited total but not within memory.
    ZUN_network net;
    jointree_test::BuildMarriedRoots(net);
    ZUN_rnet rnet;
    ASSERT_EQ(0, rnet.Build(net, false, false));
    ZUN_jtModel model(&rnet, nullptr);
    ZUN_joinTree tree(model);
    EXPECT_FALSE(tree.Run(nullptr, ZUN_UNLIMITED_CLIQUES));
    EXPECT_EQ(-1.0, tree.ProbabilityOfEvidence());
#endif
}

}  // namespace
