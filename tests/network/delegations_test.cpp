// The network's delegations: bulk parameter changes against draws made here
// with the same generator, the replacement of user-defined functions with its
// roll-back, and the temporal forwarders of a network without plate nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "defs/cpt.h"
#include "expr/userFunctions.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// A -> C <- B, with 2, 3 and 4 outcomes.
struct ThreeNodes {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 3), c = AddCpt(net, "C", 4, {a, b});
    // The tables the listed nodes get when each column of k outcomes, in
    // storage order, takes the next NextDistribution(k) of a generator with
    // this seed.
    void ExpectDrawn(std::uint32_t seed, const std::vector<int>& order, const std::vector<std::vector<double>>& before) {
        std::vector<std::vector<double>> tables = before;
        ZUN_random reference(seed);
        for (int h : order) {
            const int k = Def(net, h).GetNumberOfOutcomes();
            for (size_t start = 0; start < tables[h].size(); start += k) reference.NextDistribution(k, &tables[h][start]);
        }
        for (int h = 0; h < 3; ++h) EXPECT_EQ(Table(net, h), tables[h]) << h;
    }
    std::vector<std::vector<double>> Tables() { return {Table(net, a), Table(net, b), Table(net, c)}; }
};

// A CPT that refuses any set of user functions holding "bad" and counts rebinds.
class PickyCpt : public ZUN_cpt {
public:
    PickyCpt(ZUN_network* network, int handle, int* rebinds) : ZUN_cpt(network, handle), rebinds_(rebinds) {}
    int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                          std::string& message) override {
        functionIndex = functions.IndexOf("bad");
        if (functionIndex < 0) return ZUN_OK;
        message = "function bad is not deterministic";
        return ZUN_INVALID_VALUE;
    }
    int RebindExtFunctions(const ZUN_extFunctionContainer&) override { return ++*rebinds_, ZUN_OK; }

private:
    int* rebinds_;
};

}  // namespace

TEST(Delegations, RandomizeParametersDrawsColumnByColumn) {
    {
        ThreeNodes t;
        ZUN_random generator(12345);
        const auto before = t.Tables();
        EXPECT_EQ(t.net.RandomizeParameters(&generator, nullptr), ZUN_OK);
        t.ExpectDrawn(12345, {0, 1, 2}, before);
    }
    {
        // The network's own generator, seeded with the network's seed; a list
        // in its own order, cut at the first bad handle.
        ThreeNodes t;
        t.net.SetRandomSeed(77);
        const auto before = t.Tables();
        const std::vector<int> list{2, 0, -1, 1};
        EXPECT_EQ(t.net.RandomizeParameters(nullptr, &list), ZUN_OK);
        t.ExpectDrawn(77, {2, 0}, before);
    }
    ThreeNodes t;
    const auto before = Table(t.net, 2);
    const std::vector<int> list{0, 9, 2};
    ZUN_random generator(5);
    t.net.RandomizeParameters(&generator, &list);
    EXPECT_EQ(Table(t.net, 2), before);
}

TEST(Delegations, BulkChangesDropPropagatedEvidenceInOneBatch) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a}, {1, 0, 0, 1}), c = AddCpt(net, "C", 2, {a}, {0, 1, 1, 0});
    ASSERT_EQ(Value(net, a).SetEvidence(0), ZUN_OK);
    ASSERT_TRUE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED) && Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    const std::vector<int> onlyB{b};
    EXPECT_EQ(net.UniformizeParameters(&onlyB), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 1);
    EXPECT_EQ(Table(net, b), std::vector<double>(4, 0.5));
    EXPECT_FALSE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));  // not visited
    EXPECT_TRUE(net.IsRelevanceEnabled());
    ZUN_random generator(3);
    EXPECT_EQ(net.RandomizeParameters(&generator), ZUN_OK);
    EXPECT_EQ(listener.Calls(), 2);
    EXPECT_FALSE(Value(net, c).HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(Value(net, a).HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_FALSE(net.HasDecisionOrUtilityNodes());
}

TEST(Delegations, SetExtFunctionsRollsBackOnRefusal) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), picky = AddCpt(net, "Picky");
    int rebinds = 0;
    net.GetNode(picky)->ReplaceDefinition(std::make_unique<PickyCpt>(&net, picky, &rebinds));
    int index = -1, position = -1;
    std::string message;
    std::vector<std::string> list{"stale"};
    net.GetExtFunctionList(list, true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(net.ExtFunctions(), nullptr);

    // Accepted: rebound, cache emptied, values without evidence invalidated.
    net.EnableMatrixCache(true);
    net.AddCachedMatrix({a});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    for (int h : {a, picky}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    const std::vector<std::string> good{"f(x) = 2*x", "r(x) = x + Normal(0, 1)"};
    ASSERT_EQ(net.SetExtFunctions(good, index, position, message), ZUN_OK) << message;
    EXPECT_EQ(rebinds, 1);
    ZUN_extFunctionContainer reference;
    ASSERT_TRUE(reference.SetDefinitions(good, index, position, message));
    std::vector<std::string> expected;
    reference.GetDefinitions(expected, true);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    net.GetExtFunctionList(list, false);
    EXPECT_EQ(list, std::vector<std::string>{expected[0]});
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(a, cached);
    EXPECT_TRUE(cached.empty());
    EXPECT_TRUE(Value(net, a).IsValueValid());
    EXPECT_FALSE(Value(net, picky).IsValueValid());

    // Refused by the node: the old functions stay, the message names the node.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(net.SetExtFunctions({"g(y) = y", "bad(z) = z"}, index, position, message), ZUN_INVALID_VALUE);
    EXPECT_EQ(std::make_pair(index, position), std::make_pair(1, 0));
    EXPECT_EQ(message, "function bad is not deterministic in node Picky");
    EXPECT_EQ(net.ExtFunctions(), kept);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(rebinds, 1);

    // Not parsed: the container's own error outputs.
    message.clear();
    EXPECT_EQ(net.SetExtFunctions({"p(x) = x", "q(y) = y + z"}, index, position, message), ZUN_INVALID_VALUE);
    EXPECT_EQ(std::make_pair(index, position), std::make_pair(1, 11));
    EXPECT_EQ(message, "z: not a function parameter");
    EXPECT_EQ(net.ExtFunctions(), kept);
}

// Without plate nodes every temporal change is refused by the temporal
// structure, so only its refusals and the queries can be checked here.
TEST(Delegations, TemporalForwardersOfAStaticNetwork) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a});
    ZUN_network out;
    std::vector<std::pair<int, int>> mapping;
    ExpectCodes({{"slices", net.GetSliceCount(), 0}, {"max order", net.GetMaxTemporalOrder(), 0},
                 {"temporal nodes", net.HasTemporalNodes(), 0},
                 {"unroll without structure", net.UnrollNetwork(out, mapping), ZUN_OUT_OF_RANGE},
                 {"normal", net.SetTemporalType(a, ZUN_TEMPORAL_NORMAL), ZUN_OK},
                 {"bad node", net.SetTemporalType(5, ZUN_TEMPORAL_PLATE), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.GetMaxNodeTemporalOrder(a), ZUN_OUT_OF_RANGE);
    ASSERT_NE(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.UnrollNetwork(out, mapping), ZUN_OK);
    EXPECT_EQ(out.GetNumberOfNodes(), 2);
    Value(net, b).SetFlags(ZUN_VALUE_VALID);
    ExpectCodes({{"plate", net.SetTemporalType(a, ZUN_TEMPORAL_PLATE), ZUN_WRONG_NODE_TYPE},
                 {"type kept", net.GetTemporalType(a), ZUN_TEMPORAL_NORMAL},
                 {"slice count", net.SetSliceCount(4), ZUN_WRONG_NODE_TYPE},
                 {"nothing invalidated", Value(net, b).IsValueValid(), 1},
                 {"temporal arc", net.AddTemporalArc(a, b, 1), ZUN_WRONG_NODE_TYPE},
                 {"slices", net.GetSliceCount(), 0}, {"parent position", net.FindTemporalParentPosition(a, b, 1), -1}});
}
