// Noisy-MAX decomposition in the reduced network of clustering: the record
// layout against the worked examples, the bound on parent dimensions, the
// beliefs against the same network without decomposition and against the
// oracles on the full CPT, the size of the join trees, and the cases that
// must change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "defs/noisyMax.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "samplingChecks.h"
#include "support/joint_oracle.h"
#include "support/noisy_networks.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

namespace {

using sampling_test::Update;
using velom_test::OracleEvidence;

void Decompose(ZUN_network& net, bool on, int limit) {
    net.EnableNoisyDecomp(on);
    net.SetNoisyDecompLimit(limit);
}

// One noisy-MAX node over `parents` root causes; the handles, its own last.
std::vector<int> BuildStar(ZUN_network& net, int parents, std::uint64_t seed, int maxStates = 3) {
    velom_test::NoisyNetworkOptions options;
    options.causes = options.minParents = options.maxParents = parents;
    options.effects = 1;
    options.maxStates = maxStates;
    return velom_test::BuildNoisyMaxNetwork(net, options, seed);
}

// ceil((p - k) / (k - 1)) records of at most k inputs; none for p <= k or k < 2.
TEST(NoisyMaxDecomposition, AuxiliaryRecordCounts) {
    for (const auto& [parents, limit] : {std::pair{4, 4}, {3, 4}, {9, 1}, {9, -5}})
        EXPECT_EQ(0, NoisyMaxAuxiliaryCount(parents, limit)) << parents << " " << limit;
    for (int k = 2; k <= 6; ++k)
        for (int p = k + 1; p <= 40; ++p)
            EXPECT_EQ((p - k + k - 2) / (k - 1), NoisyMaxAuxiliaryCount(p, k)) << p << " " << k;
}

// The layout of one build: auxiliary records (no node) directly in front of
// the node's record, and no table with more than k parent dimensions. With
// nine parents at limit 4: X's table has the dimensions (n, n, |P8|, n).
TEST(NoisyMaxDecomposition, RecordLayoutOfTheWorkedExample) {
    ZUN_network net;
    const int x = BuildStar(net, 9, 5).back();
    const int n = net.GetNode(x)->GetDefinition()->GetNumberOfOutcomes();
    for (const int limit : {2, 3, 4, 5}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        Decompose(net, true, limit);
        ZUN_rnet reduced;
        ASSERT_EQ(0, reduced.Build(net, true, true));
        const int auxiliaries = NoisyMaxAuxiliaryCount(9, limit);
        ASSERT_EQ(10 + auxiliaries, reduced.GetNumberOfNodes());
        const int own = reduced.GetNumberOfNodes() - 1;  // X has the last handle
        ASSERT_EQ(net.GetNode(x), reduced[own]->GetNode());
        for (int i = 0; i < reduced.GetNumberOfNodes(); ++i) {
            const ZUN_rnetNode& record = *reduced[i];
            const bool auxiliary = i >= own - auxiliaries && i < own;
            EXPECT_EQ(auxiliary, record.GetNode() == nullptr) << i;
            ASSERT_NE(nullptr, record.GetTable()) << i;
            EXPECT_LE(record.GetTable()->GetNumberOfDimensions() - 1, limit) << i;
            if (auxiliary) {
                EXPECT_EQ(1, record.GetNumberOfChildren()) << i;
                EXPECT_EQ(n, record.GetNumberOfOutcomes()) << i;
            }
        }
        if (limit == 4) {
            const int p8 = net.GetNode(x)->GetParents()[8];
            const ZUN_doubleMatrix& table = *reduced[own]->GetTable();
            ASSERT_EQ(4, table.GetNumberOfDimensions());
            EXPECT_EQ(n, table.GetSizeOfDimension(0));
            EXPECT_EQ(n, table.GetSizeOfDimension(1));
            EXPECT_EQ(net.GetNode(p8)->GetDefinition()->GetNumberOfOutcomes(), table.GetSizeOfDimension(2));
            EXPECT_EQ(reduced[own - 2], reduced[own]->GetParent(0));
            EXPECT_EQ(reduced[own - 1], reduced[own]->GetParent(1));
            EXPECT_EQ(net.GetNode(p8), reduced[own]->GetParent(2)->GetNode());
        }
    }
}

// Evidence cases on a network with noisy-MAX nodes: none, on a noisy-MAX
// node, on its parents, virtual evidence on it.
OracleEvidence ApplyCase(ZUN_network& net, const std::vector<int>& handles, int causes, int kind) {
    OracleEvidence evidence;
    const int effect = handles.back();
    if (kind == 1) evidence.states[effect] = 0;
    if (kind == 2)
        for (const int p : net.GetNode(effect)->GetParents())
            if (evidence.states.size() < 3) evidence.states[p] = 1;
    if (kind == 3) {
        const int n = net.GetNode(effect)->GetDefinition()->GetNumberOfOutcomes();
        std::vector<double> likelihoods(static_cast<size_t>(n), 0.2 / (0.6 + 0.2 * (n - 1)));
        likelihoods[0] = 0.6 / (0.6 + 0.2 * (n - 1));
        evidence.likelihoods[effect] = likelihoods;
        evidence.states[handles[static_cast<size_t>(causes) - 1]] = 0;
    }
    EXPECT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    return evidence;
}

// Decomposition on equals decomposition off to 1e-12 and the oracle on the
// full CPT to 1e-10, for ids 0, 11 and 12, limits 2 to 5 and every evidence case.
TEST(NoisyMaxDecomposition, BeliefsEqualTheFullTables) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", evidence case " + std::to_string(kind));
            ZUN_network net;
            velom_test::NoisyNetworkOptions options;
            options.causes = seed <= 3 ? 9 : 12;
            options.effects = seed <= 3 ? 2 : 3;
            options.effectParentShare = 0.2;
            const std::vector<int> handles = velom_test::BuildNoisyMaxNetwork(net, options, 40 + seed);
            const OracleEvidence evidence = ApplyCase(net, handles, options.causes, kind);
            const velom_test::OracleResult expected = seed <= 3
                                                          ? velom_test::JointOracleFromNetwork(net).Solve(evidence)
                                                          : velom_test::VeOracleFromNetwork(net).Solve(evidence);
            Decompose(net, false, 4);
            ASSERT_EQ(ZUN_OK, Update(net, 0));
            const auto whole = sampling_test::ReadBeliefs(net);
            sampling_test::ExpectWithin(expected.posteriors, whole, 1e-10, "whole tables");
            for (const int algorithm : {0, 11, 12}) {
                for (int limit = 2; limit <= 5; ++limit) {
                    Decompose(net, true, limit);
                    ASSERT_EQ(ZUN_OK, Update(net, algorithm));
                    const auto decomposed = sampling_test::ReadBeliefs(net);
                    const std::string label = "id " + std::to_string(algorithm) + " limit " + std::to_string(limit);
                    sampling_test::ExpectWithin(whole, decomposed, 1e-12, label);
                    sampling_test::ExpectWithin(expected.posteriors, decomposed, 1e-10, label + " oracle");
                }
            }
        }
    }
}

// Total clique entries of the join trees of clustering's components.
double CliqueEntries(ZUN_network& net) {
    std::unique_ptr<ZUN_rnetList> list =
        SplitIntoRelevantComponents(net, ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION);
    double total = 0.0;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        if (list->GetComponent(i)->GetNumberOfNodes() < 2) continue;
        ZUN_jtModel model(list->GetComponent(i), nullptr);
        ZUN_joinTree tree(model);
        EXPECT_TRUE(tree.BuildCliques(ZUN_UNLIMITED_CLIQUES));
        for (int k = 0; k < tree.GetNumberOfCliques(); ++k) total += static_cast<double>(tree.GetClique(k)->tableSize);
    }
    return total;
}

// A node with 20 binary parents: its family clique of 2^21 entries becomes
// a chain of cliques of a few hundred entries in all.
TEST(NoisyMaxDecomposition, TheStarOfTwentyParentsShrinks) {
    ZUN_network net;
    BuildStar(net, 20, 9, 2);
    Decompose(net, false, 2);
    const double whole = CliqueEntries(net);
    EXPECT_GE(whole, 2097152.0);
    Decompose(net, true, 2);
    const double decomposed = CliqueEntries(net);
    EXPECT_LE(decomposed, 500.0);
    EXPECT_GT(decomposed, 0.0);
}

// A limit below 2, a controlled node, p <= k and the switch off change
// nothing; the network's definitions are never touched; only clustering's
// split (flag 4) decomposes.
TEST(NoisyMaxDecomposition, CasesThatChangeNothing) {
    ZUN_network net;
    const int x = BuildStar(net, 6, 13).back();
    const auto& definition = static_cast<const ZUN_noisyMAX&>(*net.GetNode(x)->GetDefinition());
    const ZUN_doubleMatrix parameters = *definition.GetTable();
    const auto records = [&net](bool decompose) {
        ZUN_rnet reduced;
        EXPECT_EQ(0, reduced.Build(net, true, decompose));
        return reduced.GetNumberOfNodes();
    };
    struct Row {
        const char* label;
        bool on;
        int limit;
        bool builderOption;
        int expectedRecords;
    };
    const Row rows[] = {{"decomposed", true, 2, true, 7 + 4},  {"switch off", false, 2, true, 7},
                        {"limit 1", true, 1, true, 7},         {"limit -5", true, -5, true, 7},
                        {"p equals k", true, 6, true, 7},      {"builder option off", true, 2, false, 7}};
    for (const Row& row : rows) {
        Decompose(net, row.on, row.limit);
        EXPECT_EQ(row.expectedRecords, records(row.builderOption)) << row.label;
    }
    Decompose(net, true, 2);
    ASSERT_EQ(ZUN_OK, Update(net, 0));
    for (int i = 0; i < parameters.GetSize(); ++i) EXPECT_EQ(parameters[i], (*definition.GetTable())[i]) << i;
    // A controlled noisy-MAX node keeps no parents and is not decomposed.
    net.SetOptions(0);
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, OracleEvidence({}, {}, {{x, 0}})));
    EXPECT_EQ(7, records(true)) << "controlled";
}

}  // namespace
