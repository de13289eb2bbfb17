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
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

namespace {

std::vector<double> Table(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*net.GetNode(h)->GetDefinition()->GetTable());
}

// A -> C <- B, with 2, 3 and 4 outcomes.
struct ThreeNodes {
    ThreeNodes() {
        for (const char* id : {"A", "B", "C"}) net.AddNode(ZUN_CPT, id);
        net.GetNode(1)->GetDefinition()->SetNumberOfOutcomes(3);
        net.GetNode(2)->GetDefinition()->SetNumberOfOutcomes(4);
        net.AddArc(0, 2);
        net.AddArc(1, 2);
    }
    // The tables the listed nodes get when each column of k outcomes, in
    // storage order, takes the next NextDistribution(k) of a generator with
    // this seed.
    std::vector<std::vector<double>> Expected(std::uint32_t seed, const std::vector<int>& order) {
        std::vector<std::vector<double>> tables(3);
        for (int h = 0; h < 3; ++h) tables[h] = Table(net, h);
        ZUN_random reference(seed);
        for (int h : order) {
            const int k = net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
            for (size_t start = 0; start < tables[h].size(); start += k)
                reference.NextDistribution(k, tables[h].data() + start);
        }
        return tables;
    }
    ZUN_network net;
};

// A CPT that refuses any set of user functions holding "bad" and counts rebinds.
class PickyCpt : public ZUN_cpt {
public:
    PickyCpt(ZUN_network* network, int handle, int* rebinds) : ZUN_cpt(network, handle), rebinds_(rebinds) {}
    int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                          std::string& message) override {
        functionIndex = functions.IndexOf("bad");
        if (functionIndex < 0) return 0;
        message = "function bad is not deterministic";
        return -4;
    }
    int RebindExtFunctions(const ZUN_extFunctionContainer&) override {
        ++*rebinds_;
        return 0;
    }

private:
    int* rebinds_;
};

class CountingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network&, int) override { ++calls; }
    int calls = 0;
};

}  // namespace

TEST(Delegations, RandomizeParametersDrawsColumnByColumn) {
    {
        ThreeNodes t;
        ZUN_random generator(12345);
        const auto expected = t.Expected(12345, {0, 1, 2});
        EXPECT_EQ(t.net.RandomizeParameters(&generator, nullptr), 0);
        for (int h = 0; h < 3; ++h) EXPECT_EQ(Table(t.net, h), expected[h]) << h;
    }
    {
        // The network's own generator, seeded with the network's seed; a list
        // in its own order, cut at the first bad handle.
        ThreeNodes t;
        t.net.SetRandomSeed(77);
        const auto expected = t.Expected(77, {2, 0});
        const std::vector<int> list{2, 0, -1, 1};
        EXPECT_EQ(t.net.RandomizeParameters(nullptr, &list), 0);
        for (int h = 0; h < 3; ++h) EXPECT_EQ(Table(t.net, h), expected[h]) << h;
    }
    {
        ThreeNodes t;
        const auto before = Table(t.net, 2);
        const std::vector<int> list{0, 9, 2};
        ZUN_random generator(5);
        t.net.RandomizeParameters(&generator, &list);
        EXPECT_EQ(Table(t.net, 2), before);
    }
}

TEST(Delegations, BulkChangesDropPropagatedEvidenceInOneBatch) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    net.AddArc(a, b);
    net.AddArc(a, c);
    net.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{1, 0, 0, 1});
    net.GetNode(c)->GetDefinition()->SetDefinition(std::vector<double>{0, 1, 1, 0});
    ASSERT_EQ(net.GetNode(a)->GetValue()->SetEvidence(0), 0);
    ASSERT_TRUE(net.GetNode(b)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    ASSERT_TRUE(net.GetNode(c)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));

    CountingListener listener;
    net.SetUpdateListener(&listener);
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    const std::vector<int> onlyB{b};
    EXPECT_EQ(net.UniformizeParameters(&onlyB), 0);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(Table(net, b), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    EXPECT_FALSE(net.GetNode(b)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(net.GetNode(c)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));  // not visited
    EXPECT_TRUE(net.IsRelevanceEnabled());

    ZUN_random generator(3);
    EXPECT_EQ(net.RandomizeParameters(&generator), 0);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_FALSE(net.GetNode(c)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_TRUE(net.GetNode(a)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_FALSE(net.HasDecisionOrUtilityNodes());
}

TEST(Delegations, SetExtFunctionsRollsBackOnRefusal) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int picky = net.AddNode(ZUN_CPT, "Picky");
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
    ASSERT_EQ(net.GetNode(a)->GetValue()->SetEvidence(1), 0);
    for (int h : {a, picky}) net.GetNode(h)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    const std::vector<std::string> good{"f(x) = 2*x", "r(x) = x + Normal(0, 1)"};
    ASSERT_EQ(net.SetExtFunctions(good, index, position, message), 0) << message;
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
    EXPECT_TRUE(net.GetNode(a)->GetValue()->IsValueValid());
    EXPECT_FALSE(net.GetNode(picky)->GetValue()->IsValueValid());

    // Refused by the node: the old functions stay, the message names the node.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(net.SetExtFunctions({"g(y) = y", "bad(z) = z"}, index, position, message), -4);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(message, "function bad is not deterministic in node Picky");
    EXPECT_EQ(net.ExtFunctions(), kept);
    net.GetExtFunctionList(list, true);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(rebinds, 1);

    // Not parsed: the container's own error outputs.
    message.clear();
    EXPECT_EQ(net.SetExtFunctions({"p(x) = x", "q(y) = y + z"}, index, position, message), -4);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(position, 11);
    EXPECT_EQ(message, "z: not a function parameter");
    EXPECT_EQ(net.ExtFunctions(), kept);
}

// Without plate nodes every temporal change is refused by the temporal
// structure, so only its refusals and the queries can be checked here.
TEST(Delegations, TemporalForwardersOfAStaticNetwork) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    net.AddArc(a, b);
    EXPECT_EQ(net.GetSliceCount(), 0);
    EXPECT_EQ(net.GetMaxTemporalOrder(), 0);
    EXPECT_FALSE(net.HasTemporalNodes());
    ZUN_network out;
    std::vector<std::pair<int, int>> mapping;
    EXPECT_EQ(net.UnrollNetwork(out, mapping), -2);
    EXPECT_EQ(net.SetTemporalType(a, ZUN_TEMPORAL_NORMAL), 0);
    EXPECT_EQ(net.SetTemporalType(5, ZUN_TEMPORAL_PLATE), -2);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);

    EXPECT_EQ(net.GetMaxNodeTemporalOrder(a), -2);
    ASSERT_NE(net.FindTemporalStructure(), nullptr);
    EXPECT_EQ(net.UnrollNetwork(out, mapping), 0);
    EXPECT_EQ(out.GetNumberOfNodes(), 2);

    net.GetNode(b)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    EXPECT_EQ(net.SetTemporalType(a, ZUN_TEMPORAL_PLATE), -51);
    EXPECT_EQ(net.GetTemporalType(a), ZUN_TEMPORAL_NORMAL);
    EXPECT_EQ(net.SetSliceCount(4), -51);
    EXPECT_TRUE(net.GetNode(b)->GetValue()->IsValueValid());  // refused: nothing invalidated
    EXPECT_EQ(net.AddTemporalArc(a, b, 1), -51);
    EXPECT_EQ(net.GetSliceCount(), 0);
    EXPECT_EQ(net.FindTemporalParentPosition(a, b, 1), -1);
}
