// The temporal structure while dynamic networks are not available: every
// query answers "nothing temporal", every mutator is refused with a logged
// message, and unrolling a network without plate nodes gives a plain copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

using velom_test::ToVector;

namespace {

// A -> B -> C, all CPT nodes.
struct Chain {
    // Members are initialised in declaration order, so net must stay declared before the handles,
    // whose initialisers call net.AddNode; on a fresh network they come out as 0, 1, 2.
    ZUN_network net;
    int a = net.AddNode(ZUN_CPT, "A"), b = net.AddNode(ZUN_CPT, "B"), c = net.AddNode(ZUN_CPT, "C");
    Chain() {
        EXPECT_EQ(ZUN_OK, net.AddArc(a, b));
        EXPECT_EQ(ZUN_OK, net.AddArc(b, c));
    }
};

// Parents of every node, in handle order.
std::vector<std::vector<int>> Structure(const ZUN_network& net) {
    // Parent lists of the live nodes only, since GetNextNode skips freed handles; the entries are
    // parent handles, so equal results from two networks also mean the same handles were kept.
    std::vector<std::vector<int>> parents;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        parents.push_back(ToVector(net.GetNode(h)->GetParents()));
    return parents;
}

}  // namespace

TEST(DbnSeam, QueriesAnswerNothingTemporalAndMutatorsAreRefused) {
    Chain m;
    // Before the first GetTemporalStructure call, the finder returns null; the call below creates
    // the structure and later calls return the same object.
    EXPECT_EQ(nullptr, m.net.FindTemporalStructure()) << "a static network has no temporal structure";
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();
    EXPECT_EQ(&dbn, &m.net.GetTemporalStructure()) << "made once, then reused";
    EXPECT_EQ(&m.net, dbn.GetNetwork());
    // Outputs filled with something first must come back emptied.
    ZUN_intArray orders;
    orders.Add(4);
    std::vector<std::pair<int, int>> parents{{1, 1}}, children{{1, 1}}, unrolled{{1, 1}};
    int definition = 5;
    double value = 7.0;
    std::vector<double> likelihoods{0.5};
    ZUN_random generator(5);
    // The elements of a braced list are evaluated left to right, so every query runs once here, in
    // this order. Rows whose exact code is not fixed compare a truth value with 1 or 0, for
    // example any negative state counts.
    const struct { const char* query; int actual, expected; } answers[] = {
        {"GetTemporalOrders", dbn.GetTemporalOrders(m.b, orders), ZUN_OUT_OF_RANGE},
        {"GetTemporalParents", dbn.GetTemporalParents(m.b, parents), ZUN_OUT_OF_RANGE},
        {"GetTemporalChildren", dbn.GetTemporalChildren(m.a, children), ZUN_OUT_OF_RANGE},
        {"GetUnrolledParents", dbn.GetUnrolledParents(m.b, 2147483647, unrolled, definition), ZUN_OUT_OF_RANGE},
        {"GetTemporalEvidence", dbn.GetTemporalEvidence(m.a, 1) < 0, 1},
        {"GetTemporalContEvidence", dbn.GetTemporalContEvidence(m.a, 1, value) != 0, 1},
        {"GetTemporalVirtualEvidence", dbn.GetTemporalVirtualEvidence(m.a, 1, likelihoods), ZUN_OUT_OF_RANGE},
        {"ClearTemporalEvidence (nothing to clear)", dbn.ClearTemporalEvidence(m.a, 1), ZUN_OUT_OF_RANGE},
        {"RandomizeTemporalDefinitions", dbn.RandomizeTemporalDefinitions(m.a, generator), 0},
        {"UniformizeTemporalDefinitions", dbn.UniformizeTemporalDefinitions(m.a), 0},
        {"TemporalArcExists", dbn.TemporalArcExists(m.a, m.b, 1), 0},
        {"IsTemporalEvidence", dbn.IsTemporalEvidence(m.a, 1), 0},
    };
    for (const auto& answer : answers) EXPECT_EQ(answer.expected, answer.actual) << answer.query;
    EXPECT_EQ(0, orders.GetSize());
    for (const auto* list : {&parents, &children, &unrolled}) EXPECT_TRUE(list->empty());
    EXPECT_EQ(-1, definition);
    // The continuous value is not reset on failure, unlike the lists and the definition handle.
    EXPECT_EQ(7.0, value);
    ZUN_logger& log = m.net.Logger();
    // Queries that answer nothing temporal must log no error.
    EXPECT_EQ(0, log.GetNumberOfErrors());

    const auto before = Structure(m.net);
    // Each refused call logs exactly one error, in table order, so log entry i belongs to
    // refusals[i]; the count check guards that indexing.
    const std::pair<const char*, int> refusals[] = {
        {"SetSliceCount", dbn.SetSliceCount(5)},
        {"SetTemporalType", dbn.SetNodeTemporalType(m.b, 3)},
        {"AddTemporalArc", dbn.AddTemporalArc(m.b, m.b, 1)},
        {"RemoveTemporalArc", dbn.RemoveTemporalArc(m.a, m.b, 1)},
        {"SetTemporalEvidence", dbn.SetTemporalEvidence(m.a, 1, 0)},
        {"SetTemporalContEvidence", dbn.SetTemporalContEvidence(m.a, 1, 0.5)},
        {"SetTemporalVirtualEvidence", dbn.SetTemporalVirtualEvidence(m.a, 1, {0.5, 0.5})},
        {"UpdateBeliefs", dbn.UpdateBeliefs()},
    };
    ASSERT_EQ(static_cast<int>(std::size(refusals)), log.GetNumberOfErrors());
    for (int i = 0; i < log.GetNumberOfErrors(); ++i) {
        const auto& [operation, status] = refusals[i];
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, status) << operation;
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, log.GetErrorCode(i));
        const std::string message = log.GetErrorMessage(i);
        EXPECT_NE(std::string::npos, message.find("Dynamic networks are not available yet")) << message;
        // The message names the operation as listed, for instance SetTemporalType for
        // SetNodeTemporalType.
        EXPECT_NE(std::string::npos, message.find(operation)) << message;
    }
    // A refused mutator must leave every parent list as it was.
    EXPECT_EQ(before, Structure(m.net));
    EXPECT_EQ(0, dbn.GetSliceCount());
    EXPECT_FALSE(dbn.TemporalArcExists(m.b, m.b, 1));
    // Per-slice evidence of the values is refused too for nodes outside the plate.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, m.net.GetNode(m.a)->GetValue()->SetTemporalEvidence(1, 0));
}

TEST(DbnSeam, UnrollingWithoutPlateNodesCopiesTheNetwork) {
    // Held by a unique_ptr so the source can be destroyed partway through, to show the copy does
    // not depend on it.
    auto source = std::make_unique<Chain>();
    Chain& m = *source;
    ASSERT_EQ(ZUN_OK, m.net.GetNode(m.a)->GetValue()->SetEvidence(1));
    ASSERT_EQ(ZUN_OK, m.net.SetTarget(m.c, true));
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();
    // Deleting B frees handle 1. D reuses it, as the check below requires, and is deleted again,
    // so the copy must cope with a hole between A (0) and C (2) while E sits at 3.
    ASSERT_EQ(ZUN_OK, m.net.DeleteNode(m.b));  // a free handle in the middle
    const int d = m.net.AddNode(ZUN_CPT, "D");
    const int e = m.net.AddNode(ZUN_CPT, "E");
    ASSERT_EQ(m.b, d);
    ASSERT_EQ(ZUN_OK, m.net.DeleteNode(d));
    ASSERT_EQ(ZUN_OK, m.net.AddArc(m.a, e));
    ASSERT_EQ(ZUN_OK, m.net.AddArc(e, m.c));
    const int a = m.a, c = m.c;

    ZUN_network out;
    // The output starts with a node and the map starts with a junk pair; unrolling must discard
    // both.
    ASSERT_GE(out.AddNode(ZUN_CPT, "Leftover"), 0);
    std::vector<std::pair<int, int>> map{{7, 7}};
    dbn.UnrollNetwork(out, map);
    // Every unrolled node stands for the node of the same handle in slice 0.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{m.a, 0}, {-1, -1}, {m.c, 0}, {e, 0}}), map);
    EXPECT_EQ(3, out.GetNumberOfNodes());
    // Leftover is gone, and A and C keep their source handles in the copy.
    EXPECT_EQ((std::vector<int>{ZUN_OUT_OF_RANGE, m.a, m.c}),
              (std::vector<int>{out.FindNode("Leftover"), out.FindNode("A"), out.FindNode("C")}));
    EXPECT_EQ(Structure(m.net), Structure(out));
    EXPECT_EQ(nullptr, out.FindTemporalStructure());
    EXPECT_FALSE(out.IsAutoUpdate());
    EXPECT_EQ(m.net.IsRelevanceEnabled(), out.IsRelevanceEnabled());
    EXPECT_EQ(1, out.IsTarget(m.c));
    EXPECT_EQ(1, out.GetNode(m.a)->GetValue()->GetEvidence());
    // E has no evidence and no update has run in the copy, so its value is not valid.
    EXPECT_FALSE(out.GetNode(e)->GetValue()->IsValueValid());
    // The owner is untouched.
    EXPECT_EQ(3, m.net.GetNumberOfNodes());
    EXPECT_EQ(1, m.net.GetNode(m.a)->GetValue()->GetEvidence());

    // The unrolled network keeps a log of its own, usable after the source is gone.
    source.reset();
    out.Logger().LogError(ZUN_INVALID_VALUE, "after the source", nullptr);
    ASSERT_EQ(1, out.Logger().GetNumberOfErrors());
    EXPECT_STREQ("after the source", out.Logger().GetLastErrorMessage());
    // A successful edit logs nothing, so the count stays at the one error logged above.
    EXPECT_EQ(ZUN_OK, out.AddArc(a, c));
    EXPECT_EQ(1, out.Logger().GetNumberOfErrors());
}
