// The temporal structure while dynamic networks are not available: every
// query answers "nothing temporal", every mutator is refused with -51 and a
// logged message, the edit hooks leave the network working, and unrolling a
// network without plate nodes gives a plain copy.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "defs/discDef.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

using velom_test::ToVector;

namespace {

// A -> B -> C, all CPT nodes.
struct Chain {
    ZUN_network net;
    int a = -1, b = -1, c = -1;
    Chain() {
        a = net.AddNode(ZUN_CPT, "A");
        b = net.AddNode(ZUN_CPT, "B");
        c = net.AddNode(ZUN_CPT, "C");
        EXPECT_EQ(net.AddArc(a, b), 0);
        EXPECT_EQ(net.AddArc(b, c), 0);
    }
};

// Parents of every node, in handle order, as a comparable snapshot.
std::vector<std::vector<int>> Structure(const ZUN_network& net) {
    std::vector<std::vector<int>> parents;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) parents.push_back(ToVector(net.GetNode(h)->GetParents()));
    return parents;
}

}  // namespace

TEST(DbnSeam, QueriesAnswerNothingTemporalAndLogNothing) {
    Chain m;
    EXPECT_EQ(m.net.FindTemporalStructure(), nullptr) << "a static network has no temporal structure";
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();
    EXPECT_EQ(m.net.FindTemporalStructure(), &dbn);
    EXPECT_EQ(&m.net.GetTemporalStructure(), &dbn) << "made once, then reused";
    EXPECT_EQ(dbn.GetNetwork(), &m.net);

    EXPECT_EQ(dbn.GetSliceCount(), 0);
    EXPECT_EQ(dbn.GetMaxTemporalOrder(), 0);
    EXPECT_EQ(dbn.GetMaxNodeTemporalOrder(m.b), -2);
    EXPECT_FALSE(dbn.TemporalArcExists(m.a, m.b, 1));
    EXPECT_FALSE(dbn.TemporalArcExists(m.a, m.b, 0));
    EXPECT_EQ(dbn.FindTemporalParentPosition(m.a, m.b, 1), -1);

    ZUN_intArray orders;
    orders.Add(4);
    EXPECT_EQ(dbn.GetTemporalOrders(m.b, orders), -2);
    EXPECT_EQ(orders.GetSize(), 0);
    std::vector<std::pair<int, int>> pairs{{1, 1}};
    EXPECT_EQ(dbn.GetTemporalParents(m.b, pairs), -2);
    EXPECT_TRUE(pairs.empty());
    pairs.assign(1, {1, 1});
    EXPECT_EQ(dbn.GetTemporalChildren(m.a, pairs), -2);
    EXPECT_TRUE(pairs.empty());
    pairs.assign(1, {1, 1});
    int definition = 5;
    EXPECT_EQ(dbn.GetUnrolledParents(m.b, 2147483647, pairs, definition), -2);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(definition, -1);

    EXPECT_EQ(dbn.GetTemporalDefinition(m.b, 1), nullptr);
    EXPECT_EQ(dbn.GetNodeTemporalDefinition(m.net.GetNode(m.b)->GetDefinition(), 1), nullptr);
    EXPECT_EQ(m.net.GetNode(m.b)->GetDefinition()->GetTemporalDefinition(1), nullptr);

    double value = 7.0;
    std::vector<double> likelihoods{0.5};
    ZUN_doubleArray likelihoodArray;
    EXPECT_LT(dbn.GetTemporalEvidence(m.a, 1), 0);
    EXPECT_NE(dbn.GetTemporalContEvidence(m.a, 1, value), 0);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(dbn.GetTemporalVirtualEvidence(m.a, 1, likelihoods), -2);
    EXPECT_EQ(dbn.GetTemporalVirtualEvidence(m.a, 1, likelihoodArray), -2);
    EXPECT_FALSE(dbn.IsTemporalEvidence(m.a, 1));
    EXPECT_FALSE(dbn.IsTemporalVirtualEvidence(m.a, 1));
    EXPECT_FALSE(dbn.HasTemporalEvidence(m.a));
    EXPECT_EQ(dbn.ClearTemporalEvidence(m.a, 1), -2) << "there is nothing to clear";
    dbn.ClearNodeTemporalEvidence(m.a);
    dbn.ClearAllTemporalEvidence();

    ZUN_random generator(5);
    EXPECT_EQ(dbn.RandomizeTemporalDefinitions(m.a, generator), 0);
    EXPECT_EQ(dbn.UniformizeTemporalDefinitions(m.a), 0);

    // The network's own temporal forwarders pass the answers on.
    EXPECT_FALSE(m.net.TemporalArcExists(m.a, m.b, 1));
    EXPECT_EQ(m.net.GetTemporalOrders(m.b, orders), -2);
    EXPECT_EQ(m.net.GetUnrolledParents(m.b, pairs), -2);
    EXPECT_EQ(m.net.GetTemporalType(m.b), 0);

    EXPECT_EQ(m.net.Logger().GetNumberOfErrors(), 0);
}

TEST(DbnSeam, MutatorsAreRefusedWithALoggedReason) {
    Chain m;
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();
    const auto before = Structure(m.net);
    ZUN_logger& log = m.net.Logger();

    struct Refusal {
        const char* operation;
        int status;
    };
    const std::vector<Refusal> refusals = {
        {"SetSliceCount", dbn.SetSliceCount(5)},
        {"SetTemporalType", dbn.SetNodeTemporalType(m.b, 3)},
        {"AddTemporalArc", dbn.AddTemporalArc(m.b, m.b, 1)},
        {"RemoveTemporalArc", dbn.RemoveTemporalArc(m.a, m.b, 1)},
        {"SetTemporalEvidence", dbn.SetTemporalEvidence(m.a, 1, 0)},
        {"SetTemporalContEvidence", dbn.SetTemporalContEvidence(m.a, 1, 0.5)},
        {"SetTemporalVirtualEvidence", dbn.SetTemporalVirtualEvidence(m.a, 1, {0.5, 0.5})},
        {"UpdateBeliefs", dbn.UpdateBeliefs()},
    };
    ASSERT_EQ(log.GetNumberOfErrors(), static_cast<int>(refusals.size()));
    for (size_t i = 0; i < refusals.size(); ++i) {
        EXPECT_EQ(refusals[i].status, -51) << refusals[i].operation;
        EXPECT_EQ(log.GetErrorCode(static_cast<int>(i)), -51);
        const std::string message = log.GetErrorMessage(static_cast<int>(i));
        EXPECT_NE(message.find("Dynamic networks are not available yet"), std::string::npos) << message;
        EXPECT_NE(message.find(refusals[i].operation), std::string::npos) << message;
    }

    // The network is as it was.
    EXPECT_EQ(Structure(m.net), before);
    EXPECT_EQ(dbn.GetSliceCount(), 0);
    for (int h = m.net.GetFirstNode(); h >= 0; h = m.net.GetNextNode(h)) {
        EXPECT_EQ(m.net.GetTemporalType(h), 0);
        EXPECT_FALSE(m.net.GetNode(h)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE));
    }
    EXPECT_FALSE(dbn.TemporalArcExists(m.b, m.b, 1));
    EXPECT_FALSE(dbn.IsTemporalEvidence(m.a, 1));
}

TEST(DbnSeam, NetworkEditsWorkWithTheStructurePresent) {
    Chain m;
    m.net.GetTemporalStructure();
    ZUN_discDef* a = dynamic_cast<ZUN_discDef*>(m.net.GetNode(m.a)->GetDefinition());
    ASSERT_NE(a, nullptr);

    // Each of these runs one of the structure's hooks.
    ASSERT_EQ(a->AddOutcome("More"), 0);
    EXPECT_EQ(m.net.GetNode(m.b)->GetDefinition()->GetTable()->GetSizeOfDimension(0), 3);
    ASSERT_EQ(a->RemoveOutcome(0), 0);
    ZUN_intArray order;
    order.Add(1);
    order.Add(0);
    ASSERT_EQ(a->ChangeOrderOfOutcomes(order), 0);
    EXPECT_EQ(m.net.GetNode(m.b)->GetDefinition()->GetTable()->GetSizeOfDimension(0), 2);
    ASSERT_EQ(m.net.GetNode(m.c)->Header().SetId("Renamed"), 0);
    EXPECT_EQ(m.net.FindNode("Renamed"), m.c);
    ASSERT_EQ(m.net.AddArc(m.a, m.c), 0);
    ASSERT_EQ(m.net.RemoveArc(m.b, m.c), 0);
    EXPECT_EQ(ToVector(m.net.GetNode(m.c)->GetParents()), std::vector<int>{m.a});
    ASSERT_EQ(m.net.GetNode(m.a)->GetValue()->SetEvidence(1), 0);
    ASSERT_EQ(m.net.ClearAllEvidence(), 0);
    EXPECT_FALSE(m.net.GetNode(m.a)->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE));
    ASSERT_EQ(m.net.DeleteNode(m.b), 0);
    EXPECT_EQ(m.net.GetNumberOfNodes(), 2);
    EXPECT_TRUE(m.net.GetNode(m.a)->GetChildren().GetSize() == 1);
    EXPECT_EQ(m.net.Logger().GetNumberOfErrors(), 0) << "the hooks have nothing to refuse";

    // Per-slice evidence of the values stays refused for nodes outside the plate.
    EXPECT_EQ(m.net.GetNode(m.a)->GetValue()->SetTemporalEvidence(1, 0), -51);
}

TEST(DbnSeam, CopiesKeepOrDropTheStructure) {
    Chain m;
    ZUN_network plain(m.net);
    EXPECT_EQ(plain.FindTemporalStructure(), nullptr);

    m.net.GetTemporalStructure();
    ZUN_network copy(m.net);
    ASSERT_NE(copy.FindTemporalStructure(), nullptr);
    EXPECT_NE(copy.FindTemporalStructure(), m.net.FindTemporalStructure());
    EXPECT_EQ(copy.FindTemporalStructure()->GetNetwork(), &copy);
    EXPECT_EQ(copy.FindTemporalStructure()->SetSliceCount(3), -51);
    EXPECT_EQ(copy.Logger().GetNumberOfErrors(), 1) << "a copy logs into its own log";
    EXPECT_EQ(m.net.Logger().GetNumberOfErrors(), 0);

    ZUN_network withoutTemporal(m.net, ZUN_network::COPY_NO_TEMPORAL);
    EXPECT_EQ(withoutTemporal.FindTemporalStructure(), nullptr);

    m.net.DeleteAllNodes();
    EXPECT_EQ(m.net.FindTemporalStructure(), nullptr);
}

TEST(DbnSeam, UnrollingWithoutPlateNodesCopiesTheNetwork) {
    Chain m;
    ASSERT_EQ(m.net.GetNode(m.a)->GetValue()->SetEvidence(1), 0);
    ASSERT_EQ(m.net.SetTarget(m.c, true), 0);
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();

    ASSERT_EQ(m.net.DeleteNode(m.b), 0);  // a free handle in the middle
    const int d = m.net.AddNode(ZUN_CPT, "D");
    const int e = m.net.AddNode(ZUN_CPT, "E");
    ASSERT_EQ(d, m.b);
    ASSERT_EQ(m.net.DeleteNode(d), 0);
    ASSERT_EQ(m.net.AddArc(m.a, e), 0);
    ASSERT_EQ(m.net.AddArc(e, m.c), 0);

    ZUN_network out;
    ASSERT_GE(out.AddNode(ZUN_CPT, "Leftover"), 0);
    std::vector<std::pair<int, int>> map{{7, 7}};
    dbn.UnrollNetwork(out, map);

    // Every unrolled node stands for the node of the same handle in slice 0.
    const std::vector<std::pair<int, int>> expectedMap{{m.a, 0}, {-1, -1}, {m.c, 0}, {e, 0}};
    EXPECT_EQ(map, expectedMap);
    EXPECT_EQ(out.GetNumberOfNodes(), 3);
    EXPECT_EQ(out.FindNode("Leftover"), -2);
    EXPECT_EQ(out.FindNode("A"), m.a);
    EXPECT_EQ(out.FindNode("C"), m.c);
    EXPECT_EQ(Structure(out), Structure(m.net));
    EXPECT_EQ(out.FindTemporalStructure(), nullptr);
    EXPECT_FALSE(out.IsAutoUpdate());
    EXPECT_EQ(out.IsRelevanceEnabled(), m.net.IsRelevanceEnabled());
    EXPECT_EQ(out.IsTarget(m.c), 1);
    const ZUN_nodeVal& evidence = *out.GetNode(m.a)->GetValue();
    EXPECT_TRUE(evidence.HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ(evidence.GetEvidence(), 1);
    EXPECT_FALSE(out.GetNode(e)->GetValue()->IsValueValid());

    // The owner is untouched.
    EXPECT_EQ(m.net.GetNumberOfNodes(), 3);
    EXPECT_EQ(m.net.GetNode(m.a)->GetValue()->GetEvidence(), 1);
    EXPECT_NE(m.net.FindTemporalStructure(), nullptr);
}

TEST(DbnSeam, AnUnrolledNetworkOutlivesItsSource) {
    ZUN_network out;
    {
        Chain m;
        std::vector<std::pair<int, int>> map;
        m.net.GetTemporalStructure().UnrollNetwork(out, map);
        ASSERT_EQ(out.GetNumberOfNodes(), 3);
    }
    // The unrolled network keeps a log of its own, usable after the source is gone.
    out.Logger().LogError(-4, "after the source", nullptr);
    ASSERT_EQ(out.Logger().GetNumberOfErrors(), 1);
    EXPECT_STREQ(out.Logger().GetLastErrorMessage(), "after the source");
    EXPECT_EQ(out.AddArc(0, 2), 0);
    EXPECT_EQ(out.Logger().GetNumberOfErrors(), 1);
}
