// Noisy-MAX decomposition: random noisy-MAX nodes in both forms against the
// definition's CPT (JointOracle on the decomposed network), recomposition
// right after decomposition, and EM recovering a noisy-MAX node's CPT.

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "core/random.h"
#include "dataset_text.h"
#include "defs/noisyMax.h"
#include "learning/data/em.h"
#include "learning/data/noisyMaxDecomposer.h"
#include "support/matrix_reference.h"
#include "support/sanitizer_scale.h"

namespace {

using namespace dataset_test;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;

ZUN_noisyMAX& NoisyMax(ZUN_network& net, int h) {
    return static_cast<ZUN_noisyMAX&>(*net.GetNode(h)->GetDefinition());
}

// Y, noisy-MAX over k parents with random outcome counts, parameters and
// strength orders (kind 0 natural, 1 the distinguished outcome swapped with
// the last, 2 any permutation).
int BuildNoisyMax(ZUN_network& net, velom_test::OracleRandom& random, int kind, const char* form) {
    const int y = net.AddNode(ZUN_NOISY_MAX, "Y");
    EXPECT_EQ(net.GetNode(y)->GetDefinition()->SetNumberOfOutcomes(random.Between(2, 4)), 0);
    const int k = random.Between(2, 4);
    for (int i = 0; i < k; ++i) {
        const int parent = AddNode(net, ("P" + std::to_string(i)).c_str(), random.Between(2, 4));
        EXPECT_EQ(net.AddArc(parent, y), 0);
    }
    if (form != nullptr) net.GetNode(y)->Header().Properties().SetProperty("ZUN_MAXDECOMP", form);
    ZUN_random generator(static_cast<std::uint32_t>(random.Index(1000) + 1));
    net.RandomizeParameters(&generator);
    for (int i = 0; i < k; ++i) {
        const int m = NoisyMax(net, y).GetParentOutcomeCount(i);
        std::vector<int> order(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) order[static_cast<size_t>(j)] = j;
        if (kind == 1) std::swap(order[static_cast<size_t>(random.Index(m))], order.back());
        for (int j = m - 1; kind == 2 && j > 0; --j)
            std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(random.Index(j + 1))]);
        EXPECT_EQ(NoisyMax(net, y).SetParentOutcomeStrengths(i, ToIntArray(order)), 0);
    }
    return y;
}

// P(Y | parents) for every parent configuration, parents in parent order, Y last.
std::vector<double> ConditionalOfY(ZUN_network& net, int y, const std::vector<int>& parents) {
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
    std::vector<int> sizes;
    for (const int p : parents) sizes.push_back(oracle.GetStateCount(p));
    std::vector<double> table;
    matrix_reference::ForEachCoords(sizes, [&](const matrix_reference::Coords& states) {
        velom_test::OracleEvidence evidence;
        for (size_t i = 0; i < parents.size(); ++i) evidence.states[parents[i]] = states[i];
        const std::vector<double> row = oracle.Marginal(y, evidence);
        table.insert(table.end(), row.begin(), row.end());
    });
    return table;
}

TEST(NoisyMaxDecomposition, BothFormsGiveTheDefinitionsCptAndRecomposeRestoresIt) {
    velom_test::OracleRandom random(111);
    for (int trial = 0; trial < velom_test::SweepCount(60); ++trial) {
        const int kind = trial % 3;
        const bool ladder = trial % 2 == 1;
        SCOPED_TRACE("trial " + std::to_string(trial));
        ZUN_network net;
        const int y = BuildNoisyMax(net, random, kind, ladder ? "LADDER" : nullptr);
        const std::vector<int> parents = ToVector(net.GetNode(y)->GetParents());
        const std::vector<double> cpt = TableOf(net, y);
        const std::vector<double> parameters = ValuesOf(*NoisyMax(net, y).GetTable());
        std::vector<std::vector<int>> strengths;
        for (size_t i = 0; i < parents.size(); ++i)
            strengths.push_back(ToVector(NoisyMax(net, y).GetParentOutcomeStrengths(static_cast<int>(i))));
        const int nodes = net.GetNumberOfNodes();
        const int k = static_cast<int>(parents.size());

        ZUN_noisyMaxDecomposer::Decompose(net, y);
        EXPECT_EQ(net.GetNumberOfNodes(), nodes + k + 2 + (ladder ? k - 1 : 0));
        EXPECT_EQ(net.GetNode(y)->GetParents().GetSize(), ladder ? 2 : k + 1);
        EXPECT_EQ(net.GetNode(y)->GetDefinition()->GetType(), ZUN_CPT);
        ExpectNear(ConditionalOfY(net, y, parents), cpt, 1e-12, "decomposed");

        EXPECT_EQ(ZUN_noisyMaxDecomposer::Recompose(net, y), 1);
        EXPECT_EQ(net.GetNumberOfNodes(), nodes);
        ASSERT_EQ(net.GetNode(y)->GetDefinition()->GetType(), ZUN_NOISY_MAX);
        EXPECT_EQ(ToVector(net.GetNode(y)->GetParents()), parents);
        EXPECT_EQ(net.GetNode(y)->Header().Properties().FindProperty("ZUN_NOLEARN"), -2);
        ExpectNear(TableOf(net, y), cpt, 1e-12, "recomposed");
        if (kind == 2) continue;  // other orders come back relabelled: same CPT, other rows
        EXPECT_EQ(ValuesOf(*NoisyMax(net, y).GetTable()), parameters);
        for (int i = 0; i < k; ++i)
            EXPECT_EQ(ToVector(NoisyMax(net, y).GetParentOutcomeStrengths(i)), strengths[static_cast<size_t>(i)]);
    }
}

TEST(NoisyMaxDecomposition, FormsAndRefusals) {
    // "ladder" in lower case is not the ladder form; a CPT node is left alone.
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int b = AddNode(net, "B", 2);
    const int y = net.AddNode(ZUN_NOISY_MAX, "Y");
    ASSERT_EQ(net.AddArc(a, y), 0);
    ASSERT_EQ(net.AddArc(b, y), 0);
    net.GetNode(y)->Header().Properties().SetProperty("ZUN_MAXDECOMP", "ladder");
    ZUN_noisyMaxDecomposer::Decompose(net, a);
    EXPECT_EQ(net.GetNumberOfNodes(), 3);
    ZUN_noisyMaxDecomposer::Decompose(net, y);
    EXPECT_EQ(net.GetNumberOfNodes(), 7);
    EXPECT_EQ(net.GetNode(y)->GetParents().GetSize(), 3);
    const int leakChild = net.FindNode("LEAK_CHILD_Y");
    ASSERT_GE(leakChild, 0);
    EXPECT_EQ(TableOf(net, net.FindNode("LEAK_PARENT_Y")), (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(TableOf(net, leakChild)[2], 0.0);
    EXPECT_EQ(TableOf(net, leakChild)[3], 1.0);
    EXPECT_EQ(ZUN_noisyMaxDecomposer::Recompose(net, y), 1);

    // A ladder chain it did not build: 0, nothing changed.
    net.GetNode(y)->Header().Properties().SetProperty("ZUN_MAXDECOMP", "LADDER");
    ZUN_noisyMaxDecomposer::Decompose(net, y);
    EXPECT_EQ(net.GetNumberOfNodes(), 8);
    const int ladder = net.FindNode("LADDER_Y_A");
    ASSERT_GE(ladder, 0);
    net.GetNode(ladder)->Header().Properties().SetProperty("ZUN_DECOMPTYPE", "OTHER");
    EXPECT_EQ(ZUN_noisyMaxDecomposer::Recompose(net, y), 0);
    net.GetNode(ladder)->Header().Properties().SetProperty("ZUN_DECOMPTYPE", "LADDER");
    net.GetNode(y)->Header().Properties().SetProperty("ZUN_DECOMPTYPE", "X");
    EXPECT_EQ(ZUN_noisyMaxDecomposer::Recompose(net, y), 0);
    EXPECT_EQ(net.GetNumberOfNodes(), 8);
}

// Records of the parents and Y sampled from a noisy-MAX network: EM, through
// the decomposition, learns a CPT within four standard errors of the
// generating one in every row, in both forms. (EM on the inhibitors'
// hidden outputs converges slowly: the stopping rule ends it well before
// the likelihood of the generating parameters is reached.)
TEST(NoisyMaxDecomposition, EmRecoversTheGeneratingCpt) {
    VELOM_SKIP_UNDER_SANITIZER();
    for (const char* form : {"INHIBITOR", "LADDER"}) {
        SCOPED_TRACE(form);
        velom_test::OracleRandom random(7);
        ZUN_network net;
        const int y = BuildNoisyMax(net, random, 1, form);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        std::vector<ZUN_dataMatch> matching;
        const ZUN_dataset data = SampledData(net, oracle, 4000, 8, 0.0, matching);
        const std::vector<double> truth = TableOf(net, y);
        ZUN_network learned(net);
        ZUN_em em;
        em.seed = 3;
        double score = 0.0;
        ASSERT_EQ(em.Learn(data, learned, matching, &score, nullptr), 0) << learned.Logger().GetLastErrorMessage();
        ASSERT_EQ(learned.GetNumberOfNodes(), net.GetNumberOfNodes());
        ASSERT_EQ(learned.GetNode(y)->GetDefinition()->GetType(), ZUN_NOISY_MAX);
        const std::vector<double> cpt = TableOf(learned, y);
        const int n = net.GetNode(y)->GetDefinition()->GetNumberOfOutcomes();
        const std::vector<double> rows = RowCounts(net, data, matching, y);
        for (size_t c = 0; c < truth.size(); ++c) {
            const double records = std::max(rows[c / static_cast<size_t>(n)], 1.0);
            const double variance = std::max(truth[c] * (1.0 - truth[c]), 0.05);  // floored for rare outcomes
            EXPECT_NEAR(cpt[c], truth[c], 4.0 * std::sqrt(variance / records)) << c;
        }
    }
}

// Without records EM keeps the start parameters: through decomposition,
// recomposition and the write-back under the node's own strength orders.
TEST(NoisyMaxDecomposition, EmWithoutRecordsKeepsAnyStrengthOrder) {
    velom_test::OracleRandom random(9);
    for (int trial = 0; trial < 20; ++trial) {
        ZUN_network net;
        const int y = BuildNoisyMax(net, random, 2, trial % 2 == 0 ? "LADDER" : nullptr);
        const std::vector<double> parameters = ValuesOf(*NoisyMax(net, y).GetTable());
        std::vector<ZUN_dataMatch> matching;
        const ZUN_dataset data = SampledData(net, velom_test::JointOracleFromNetwork(net), 0, 1, 0.0, matching);
        ZUN_em em;
        em.SetRandomizeParameters(false);
        ASSERT_EQ(em.Learn(data, net, matching, nullptr, nullptr), 0);
        ExpectNear(ValuesOf(*NoisyMax(net, y).GetTable()), parameters, 1e-15, "trial " + std::to_string(trial));
    }
}

}  // namespace
