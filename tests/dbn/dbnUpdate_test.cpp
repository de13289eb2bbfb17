// The dynamic update end to end: a chain of tens of thousands of slices on a
// 256 KB stack against the forward-backward recursion, slice counts whose
// unrolled network would not fit, refused before anything is copied; copy
// ids, the unrolled network's log, copy-back of partial and failed updates,
// bulk parameter changes.
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/random.h"
#include "dbn_test_util.h"
#include "defs/discDef.h"
#include "support/sanitizer_scale.h"
#include "support/small_stack.h"

using namespace dbn_test;

namespace {

constexpr double kPrior[2] = {0.7, 0.3};
constexpr double kMove[2][2] = {{0.8, 0.2}, {0.35, 0.65}};
constexpr int kObservedEvery = 500;

// A hidden two-state plate chain X, observed in every kObservedEvery-th
// slice, and a normal child-free node N.
DbnDescription HiddenChain(int slices, std::vector<std::array<double, 2>>& weight) {
    DbnDescription model;
    model.slices = slices;
    model.nodes = {{"X", ZUN_TEMPORAL_PLATE, 2, {}, {kPrior[0], kPrior[1]}},
                   {"N", ZUN_TEMPORAL_NORMAL, 2, {}, {0.5, 0.5}}};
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

// The chain over 5 slices, X with point values 0 and 10.
struct Chain {
    ZUN_network net;
    int x = 0, n = 1;
    Chain() {
        std::vector<std::array<double, 2>> weight;
        velom_test::BuildDbn(net, HiddenChain(5, weight));
        EXPECT_EQ(ZUN_OK, dynamic_cast<ZUN_discDef*>(net.GetNode(x)->GetDefinition())
                              ->SetPointValues(std::vector<double>{0, 10}));
    }
    ZUN_nodeVal& Value(int h) { return *net.GetNode(h)->GetValue(); }
};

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
    Chain chain;
    ZUN_network& net = chain.net;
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
        // The network is as it was: two nodes, the results kept.
        EXPECT_EQ(2, net.GetNumberOfNodes());
        EXPECT_EQ(before, ValuesOf(*net.GetNode(0)->GetValue()->GetMatrix()));
    }
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(5));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
}

TEST(DbnUpdate, CopyIdsAndTheUnrolledLog) {
    auto owner = std::make_unique<Chain>();
    Chain& c = *owner;
    // Ids already in use by a node or a submodel give the copy a default id.
    ASSERT_GE(c.net.AddNode(ZUN_CPT, "X_1"), 0);
    ASSERT_GE(c.net.CreateSubmodel(0x8000, "X_2"), 0);
    ZUN_network out;
    std::vector<int> map;
    ASSERT_EQ(ZUN_OK, c.net.UnrollNetwork(out, map));
    ASSERT_EQ(5u, map.size());
    const std::string slice1 = out.GetNode(map[1])->GetId(), slice2 = out.GetNode(map[2])->GetId();
    EXPECT_NE("X_1", slice1);
    EXPECT_NE("X_2", slice2);
    EXPECT_EQ(0u, slice1.rfind("Node", 0)) << slice1;
    EXPECT_STREQ("X_3", out.GetNode(map[3])->GetId());
    EXPECT_FALSE(out.IsAutoUpdate());

    // The handed-over network keeps its own log, also once its owner is gone.
    owner.reset();
    out.Logger().LogError(ZUN_INVALID_VALUE, "after the owner", nullptr);
    ASSERT_EQ(1, out.Logger().GetNumberOfErrors());
    EXPECT_STREQ("after the owner", out.Logger().GetLastErrorMessage());
}

TEST(DbnUpdate, PartialFailedAndFullUpdatesAndBulkParameters) {
    Chain c;
    // Only N is a target: the plate node's copies are not updated, so it is
    // not valid, while N gets its result.
    ASSERT_EQ(ZUN_OK, c.net.SetTarget(c.n, true));
    ASSERT_EQ(ZUN_OK, c.net.UpdateBeliefs());
    EXPECT_FALSE(c.Value(c.x).IsValueValid());
    EXPECT_TRUE(c.Value(c.n).IsValueValid());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), ValuesOf(*c.Value(c.n).GetMatrix()));

    ASSERT_EQ(ZUN_OK, c.net.ClearAllTargets());
    ASSERT_EQ(ZUN_OK, c.net.UpdateBeliefs());
    ASSERT_TRUE(c.Value(c.x).IsValueValid());
    const std::vector<double> before = ValuesOf(*c.Value(c.x).GetMatrix());
    ASSERT_EQ(10u, before.size());
    // Without evidence every slice's weights are 1.
    std::vector<double> p0;
    ForwardBackward(kPrior, kMove, std::vector<std::array<double, 2>>(5, {1.0, 1.0}), p0);
    std::vector<double> means, deviations;
    ASSERT_EQ(ZUN_OK, c.Value(c.x).GetTemporalMeanStdDev(means, deviations));
    ASSERT_EQ(5u, means.size());
    for (int s = 0; s < 5; ++s) {
        EXPECT_NEAR(10 * (1 - p0[s]), means[s], 1e-12) << s;
        EXPECT_NEAR(10 * std::sqrt(p0[s] * (1 - p0[s])), deviations[s], 1e-12) << s;
    }
    // A failing update changes no value: polytree propagation refuses the
    // unrolled network, which has loops once Y follows X and itself; the
    // refusal is written to the owner's log.
    const int y = AddNode(c.net, "Y", ZUN_TEMPORAL_PLATE, {c.x});
    ASSERT_EQ(ZUN_OK, c.net.AddTemporalArc(y, y, 1));
    c.net.SetDefaultBNAlgorithm(2);
    c.Value(c.x).SetFlags(ZUN_VALUE_VALID);
    c.net.Logger().Flush();
    EXPECT_EQ(ZUN_GENERAL_ERROR, c.net.UpdateBeliefs());
    ASSERT_EQ(1, c.net.Logger().GetNumberOfErrors());
    EXPECT_STREQ("PolyTree algorithm can not be applied to this network, because it is not singly connected.",
                 c.net.Logger().GetLastErrorMessage());
    EXPECT_TRUE(c.Value(c.x).IsValueValid());
    EXPECT_EQ(before, ValuesOf(*c.Value(c.x).GetMatrix()));

    // Bulk changes reach every order of the temporal definitions.
    ASSERT_EQ(ZUN_OK, c.net.AddTemporalArc(y, y, 2));
    ZUN_random generator(11);
    ASSERT_EQ(ZUN_OK, c.net.RandomizeParameters(&generator));
    const ZUN_nodeDef& own = *c.net.GetNode(y)->GetDefinition();
    for (int order : {1, 2}) {
        // Parents (X, Y one slice back[, Y two slices back]), own outcome last.
        const std::vector<double> random = ValuesOf(*own.GetTemporalDefinitionMatrix(order));
        ASSERT_EQ(4u << order, random.size()) << order;
        EXPECT_NE(std::vector<double>(random.size(), 0.5), random) << order;
        for (std::size_t row = 0; row < random.size(); row += 2)
            EXPECT_NEAR(1.0, random[row] + random[row + 1], 1e-12) << order;
    }
    ASSERT_EQ(ZUN_OK, c.net.UniformizeParameters());
    for (int order : {1, 2})
        EXPECT_EQ(std::vector<double>(4u << order, 0.5), ValuesOf(*own.GetTemporalDefinitionMatrix(order))) << order;
    const ZUN_nodeDef& x = *c.net.GetNode(c.x)->GetDefinition();
    EXPECT_EQ(std::vector<double>(4, 0.5), ValuesOf(*x.GetTemporalDefinitionMatrix(1)));
}
