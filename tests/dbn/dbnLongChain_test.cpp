// A dynamic network of tens of thousands of slices updated on a 256 KB
// stack against the forward-backward recursion, and slice counts whose
// unrolled network would not fit, refused before anything is copied.
#include <climits>
#include <cstdio>

#include "dbn_test_util.h"
#include "support/sanitizer_scale.h"
#include "support/small_stack.h"

using namespace dbn_test;

namespace {

constexpr double kPrior[2] = {0.7, 0.3};
constexpr double kMove[2][2] = {{0.8, 0.2}, {0.35, 0.65}};
constexpr int kObservedEvery = 500;

// A hidden two-state plate chain X, observed in every kObservedEvery-th slice.
DbnDescription HiddenChain(int slices, std::vector<std::array<double, 2>>& weight) {
    DbnDescription model;
    model.slices = slices;
    model.nodes = {{"X", ZUN_TEMPORAL_PLATE, 2, {}, {kPrior[0], kPrior[1]}}};
    model.arcs = {{0, 0, 1}};
    model.temporalTables[{0, 1}] = {kMove[0][0], kMove[0][1], kMove[1][0], kMove[1][1]};
    weight.assign(static_cast<size_t>(slices), {1.0, 1.0});
    for (int s = kObservedEvery - 1; s < slices; s += kObservedEvery) {
        const int state = (s / kObservedEvery) % 3 == 0 ? 1 : 0;
        model.states[{0, s}] = state;
        weight[static_cast<size_t>(s)] = {state == 0 ? 1.0 : 0.0, state == 1 ? 1.0 : 0.0};
    }
    return model;
}

}  // namespace

TEST(DbnLongChain, FiftyThousandSlicesOnASmallStack) {
    velom_test::RunOnSmallStack([] {
        const int slices = velom_test::kUnderSanitizer ? 20000 : 50000;
        std::vector<std::array<double, 2>> weight;
        ZUN_network net;
        velom_test::BuildDbn(net, HiddenChain(slices, weight));
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
        std::vector<double> posterior;
        ForwardBackward(kPrior, kMove, weight, posterior);
        const ZUN_doubleMatrix& rows = *net.GetNode(0)->GetValue()->GetMatrix();
        ASSERT_EQ(2 * slices, rows.GetSize());
        for (int s = 0; s < slices; s += 331) EXPECT_NEAR(posterior[static_cast<size_t>(s)], rows[2 * s], 1e-9) << s;
    });
}

TEST(DbnLongChain, UnrollingBeyondTheCliqueLimitIsRefusedBeforeAnyCopy) {
    std::vector<std::array<double, 2>> weight;
    ZUN_network net;
    velom_test::BuildDbn(net, HiddenChain(3, weight));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    const std::vector<double> before = ValuesOf(*net.GetNode(0)->GetValue()->GetMatrix());
    const char* const message =
        "Can't unroll the network over %d slices: it would have more than 268435456 nodes or table entries";

    // 2^31 - 1 slices of one node: too many nodes. 2^26 slices of a node with
    // a 4-entry table: just over the entries (2^28 allowed).
    for (int slices : {INT_MAX, (1 << 26) + 1}) {
        ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
        char expected[200];
        std::snprintf(expected, sizeof expected, message, slices);
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, net.UpdateBeliefs()) << slices;
        EXPECT_STREQ(expected, net.Logger().GetLastErrorMessage());
        ZUN_network out;
        std::vector<int> map{7};
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, net.UnrollNetwork(out, map));
        EXPECT_EQ(0, out.GetNumberOfNodes());
        EXPECT_TRUE(map.empty());
        double probability = 0.0;
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, net.ProbEvidence(probability));
        // The network is as it was: one node, its results kept.
        EXPECT_EQ(1, net.GetNumberOfNodes());
        EXPECT_EQ(before, ValuesOf(*net.GetNode(0)->GetValue()->GetMatrix()));
    }
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(3));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
}
