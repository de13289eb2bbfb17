// Long chains on a 256 KB stack: building, relevance reasoning after
// evidence, deterministic propagation through the whole chain, the cycle
// check, and updates by clustering and by polytree propagation, against the
// forward-backward recursion.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbn_test_util.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/sanitizer_scale.h"
#include "support/small_stack.h"

namespace {

// Deep enough to overrun the small stack by far with one frame per node.
const int kChainLength = velom_test::kUnderSanitizer ? 100000 : 1000000;
constexpr int kObservedEvery = 1000;

constexpr double kPrior[2] = {0.6, 0.4};
constexpr double kMove[2][2] = {{0.9, 0.1}, {0.25, 0.75}};

std::vector<int> BuildChain(ZUN_network& net, int length, const double (&move)[2][2]) {
    std::vector<int> handles;
    handles.reserve(static_cast<size_t>(length));
    const std::vector<double> prior{kPrior[0], kPrior[1]};
    const std::vector<double> table{move[0][0], move[0][1], move[1][0], move[1][1]};
    for (int i = 0; i < length; ++i) {
        const int h = net.AddNode(ZUN_CPT, ("x" + std::to_string(i)).c_str());
        EXPECT_GE(h, 0);
        if (i > 0) {
            EXPECT_EQ(ZUN_OK, net.AddArc(handles.back(), h));
        }
        EXPECT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetDefinition(i == 0 ? prior : table));
        handles.push_back(h);
        if (testing::Test::HasFailure()) break;
    }
    return handles;
}

// The observed state of chain position i, -1 when it is unobserved.
int ObservedState(int i, int length) {
    if (i == length - 1) return 1;
    return i % kObservedEvery == kObservedEvery - 1 ? (i / kObservedEvery) % 2 : -1;
}

}  // namespace

TEST(DeepChain, EvidenceAndUpdatesOnASmallStack) {
    velom_test::RunOnSmallStack([] {
        const int length = kChainLength;
        ZUN_network net;
        const std::vector<int> x = BuildChain(net, length, kMove);
        ASSERT_EQ(static_cast<size_t>(length), x.size());
        // A cycle through the whole chain is refused; a shortcut is not a cycle.
        EXPECT_EQ(ZUN_CYCLE, net.AddArc(x.back(), x.front()));
        ASSERT_EQ(ZUN_OK, net.AddArc(x.front(), x[2]));
        ASSERT_EQ(ZUN_OK, net.RemoveArc(x.front(), x[2]));

        // Evidence at the far end: relevance reasoning marks and invalidates
        // the whole chain above it.
        ASSERT_EQ(ZUN_OK, net.GetNode(x.back())->GetValue()->SetEvidence(1));
        // The rest of the evidence without relevance reasoning (each of its
        // walks is linear in the chain), which is then switched back on.
        net.EnableRelevance(false);
        std::vector<std::array<double, 2>> weight(static_cast<size_t>(length), {1.0, 1.0});
        for (int i = 0; i < length; ++i) {
            const int state = ObservedState(i, length);
            if (state < 0) continue;
            weight[static_cast<size_t>(i)] = {state == 0 ? 1.0 : 0.0, state == 1 ? 1.0 : 0.0};
            if (i == length - 1) continue;
            ASSERT_EQ(ZUN_OK, net.GetNode(x[static_cast<size_t>(i)])->GetValue()->SetEvidence(state));
        }
        net.EnableRelevance(true);
        std::vector<double> posterior;
        dbn_test::ForwardBackward(kPrior, kMove, weight, posterior);

        for (int algorithm : {0, 2}) {
            net.SetDefaultBNAlgorithm(algorithm);
            ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << algorithm << ": " << net.Logger().GetLastErrorMessage();
            for (int i = 0; i < length; i += 997) {
                if (ObservedState(i, length) >= 0) continue;
                const ZUN_doubleMatrix& beliefs = *net.GetNode(x[static_cast<size_t>(i)])->GetValue()->GetMatrix();
                EXPECT_NEAR(posterior[static_cast<size_t>(i)], beliefs[0], 1e-9)
                    << "algorithm " << algorithm << ", x" << i;
            }
        }
    });
}

// Identity tables: evidence at the end forces every node of the chain, one
// consistency check leading to the next.
TEST(DeepChain, DeterministicPropagationThroughTheWholeChain) {
    velom_test::RunOnSmallStack([] {
        const int length = kChainLength;
        ZUN_network net;
        const double identity[2][2] = {{1.0, 0.0}, {0.0, 1.0}};
        const std::vector<int> x = BuildChain(net, length, identity);
        ASSERT_EQ(static_cast<size_t>(length), x.size());
        ASSERT_EQ(ZUN_OK, net.GetNode(x.back())->GetValue()->SetEvidence(1));
        for (int i = 0; i < length - 1; i += 1009) {
            const ZUN_nodeVal& value = *net.GetNode(x[static_cast<size_t>(i)])->GetValue();
            ASSERT_TRUE(value.HasFlags(ZUN_VALUE_PROPAGATED)) << "x" << i;
            EXPECT_EQ(1, value.GetEvidence()) << "x" << i;
        }
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
        const ZUN_doubleMatrix& first = *net.GetNode(x.front())->GetValue()->GetMatrix();
        EXPECT_EQ(0.0, first[0]);
        EXPECT_EQ(1.0, first[1]);
    });
}
