// The dynamic update end to end: copy ids, the unrolled network's log,
// copy-back of partial and failed updates, bulk parameter changes.
#include <memory>

#include "core/random.h"
#include "dbn_test_util.h"

using namespace dbn_test;

namespace {

// A two-state chain X with X -> X order 1 and a normal child-free node N; 5 slices.
struct Chain {
    ZUN_network net;
    int x = 0, n = 1;
    Chain() {
        DbnDescription model;
        model.slices = 5;
        model.nodes = {{"X", ZUN_TEMPORAL_PLATE, 2, {}, {0.75, 0.25}}, {"N", ZUN_TEMPORAL_NORMAL, 2, {}, {0.5, 0.5}}};
        model.arcs = {{x, x, 1}};
        model.temporalTables[{x, 1}] = {0.5, 0.5, 0.125, 0.875};
        velom_test::BuildDbn(net, model);
    }
    ZUN_nodeVal& Value(int h) { return *net.GetNode(h)->GetValue(); }
};

}  // namespace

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
    for (int order : {1, 2}) {
        EXPECT_EQ(std::vector<double>(4u << order, 0.5), ValuesOf(*own.GetTemporalDefinitionMatrix(order))) << order;
    }
    const ZUN_nodeDef& x = *c.net.GetNode(c.x)->GetDefinition();
    EXPECT_EQ(std::vector<double>(4, 0.5), ValuesOf(*x.GetTemporalDefinitionMatrix(1)));
}
