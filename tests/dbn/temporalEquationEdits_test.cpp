// Temporal arcs into an equation plate node and the edits that reach its
// temporal equations: after each step the equations' texts (worked out by
// hand from the rewriting rules) and the temporal queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"
#include "support/array_conversions.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

struct Step {
    std::string what;
    std::function<int(ZUN_network&)> edit;
    // x's list: its own equation, then the temporal equations of orders 1, 2, ...
    std::vector<std::string> texts;
    std::vector<int> orders;   // GetTemporalOrders of x
    Pairs unrolledParents;     // GetUnrolledParents of x for all slices, as (handle, order)
};

ZUN_equation& Eq(ZUN_network& net, int h) { return static_cast<ZUN_equation&>(*net.GetNode(h)->GetDefinition()); }

TEST(TemporalEquationEdits, ArcsHooksAndRenamesRewriteTheEquations) {
    ZUN_network net;
    const int y = net.AddNode(ZUN_EQUATION, "y");
    const int x = net.AddNode(ZUN_EQUATION, "x");
    const int z = net.AddNode(ZUN_EQUATION, "z");
    const int q = net.AddNode(ZUN_EQUATION, "q");
    for (int h : {y, x, z}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetEquation("x=y+1", nullptr, nullptr));
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    const int all = ZUN_dbnImpl::ALL_SLICES;

    const std::vector<Step> steps = {
        {"self arc of order 1: slice-0 form, a new order-1 equation",
         [&](ZUN_network& n) { return n.AddTemporalArc(x, x, 1); },
         {"x{0}=y{0}+1", "x{t+1}=x{t}"}, {1}, {{y, 0}, {x, 1}}},
        {"a second parent of order 1 joins that equation",
         [&](ZUN_network& n) { return n.AddTemporalArc(y, x, 1); },
         {"x{0}=y{0}+1", "x{t+1}=x{t}+y{t}"}, {1}, {{y, 0}, {y, 1}, {x, 1}}},
        {"order 2: a new equation",
         [&](ZUN_network& n) { return n.AddTemporalArc(y, x, 2); },
         {"x{0}=y{0}+1", "x{t+1}=x{t}+y{t}", "x{t+2}=y{t}"}, {1, 2}, {{y, 0}, {y, 1}, {x, 1}, {y, 2}}},
        {"an ordinary plate parent gets the slice-0 subscript",
         [&](ZUN_network& n) { return n.AddArc(z, x); },
         {"x{0}=y{0}+1+z{0}", "x{t+1}=x{t}+y{t}", "x{t+2}=y{t}"}, {1, 2},
         {{y, 0}, {z, 0}, {y, 1}, {x, 1}, {y, 2}}},
        {"removing the ordinary arc from y: the own equation loses y only",
         [&](ZUN_network& n) { return n.RemoveArc(y, x); },
         {"x{0}=z{0}", "x{t+1}=x{t}+y{t}", "x{t+2}=y{t}"}, {1, 2}, {{z, 0}, {y, 1}, {x, 1}, {y, 2}}},
        {"renaming y renames it in every temporal equation",
         [&](ZUN_network& n) { return n.GetNode(y)->Header().SetId("w"); },
         {"x{0}=z{0}", "x{t+1}=x{t}+w{t}", "x{t+2}=w{t}"}, {1, 2}, {{z, 0}, {y, 1}, {x, 1}, {y, 2}}},
        {"removing the order-2 arc leaves that equation without terms",
         [&](ZUN_network& n) { return n.RemoveTemporalArc(y, x, 2); },
         {"x{0}=z{0}", "x{t+1}=x{t}+w{t}", "x{t+2}=0"}, {1, 2}, {{z, 0}, {y, 1}, {x, 1}}},
        {"a normal parent moved into the plate: the own equation keeps it as written",
         [&](ZUN_network& n) {
             const int status = n.AddArc(q, x);
             return status != 0 ? status : n.SetTemporalType(q, ZUN_TEMPORAL_PLATE);
         },
         {"x{0}=z{0}+q", "x{t+1}=x{t}+w{t}", "x{t+2}=0"}, {1, 2}, {{z, 0}, {q, 0}, {y, 1}, {x, 1}}},
        {"deleting w takes it out of every equation",
         [&](ZUN_network& n) { return n.DeleteNode(y); },
         {"x{0}=z{0}+q", "x{t+1}=x{t}", "x{t+2}=0"}, {1, 2}, {{z, 0}, {q, 0}, {x, 1}}},
        {"the last temporal arc goes: no temporal equations, no subscripts",
         [&](ZUN_network& n) { return n.RemoveTemporalArc(x, x, 1); },
         {"x=z+q"}, {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(ZUN_OK, step.edit(net));
        std::vector<std::string> texts;
        ASSERT_EQ(ZUN_OK, Eq(net, x).GetTemporalEquations(texts));
        EXPECT_EQ(texts, step.texts);
        ZUN_intArray orders;
        ASSERT_EQ(ZUN_OK, net.GetTemporalOrders(x, orders));
        EXPECT_EQ(velom_test::ToVector(orders), step.orders);
        Pairs parents;
        ASSERT_EQ(ZUN_OK, dbn.GetUnrolledParents(x, all, parents));
        EXPECT_EQ(parents, step.unrolledParents);
        // The references behind the temporal queries.
        for (const auto& [parent, order] : step.unrolledParents) {
            if (order == 0) continue;
            EXPECT_TRUE(net.TemporalArcExists(parent, x, order)) << parent << " " << order;
        }
        EXPECT_EQ(dbn.HasTemporalEquations(Eq(net, x)), step.texts.size() > 1);
    }
}

TEST(TemporalEquationEdits, QueriesRefusalsCopiesAndParentsMovedIntoThePlate) {
    ZUN_network net;
    const int p = net.AddNode(ZUN_EQUATION, "p");
    const int c = net.AddNode(ZUN_EQUATION, "c");
    const int n = net.AddNode(ZUN_EQUATION, "n");
    for (int h : {p, c}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, c, 2));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(c, c, 1));
    // Order 0, a repeated arc, a parent outside the plate, a missing arc;
    // nodes in temporal arcs keep their temporal type.
    for (int status : {net.AddTemporalArc(p, c, 0), net.AddTemporalArc(p, c, 2), net.AddTemporalArc(n, c, 1),
                       net.RemoveTemporalArc(p, c, 1), net.SetTemporalType(p, ZUN_TEMPORAL_NORMAL),
                       net.SetTemporalType(c, ZUN_TEMPORAL_NORMAL)})
        EXPECT_EQ(status, ZUN_OUT_OF_RANGE);
    for (const auto& [parent, order, exists] : std::vector<std::tuple<int, int, bool>>{
             {p, 2, true}, {c, 1, true}, {p, 1, false}, {c, 2, false}, {p, 0, false}})
        EXPECT_EQ(net.TemporalArcExists(parent, c, order), exists) << parent << " " << order;
    EXPECT_FALSE(net.TemporalArcExists(c, p, 1));
    std::vector<std::pair<int, int>> children;
    ASSERT_EQ(ZUN_OK, net.GetTemporalChildren(p, children));
    EXPECT_EQ(children, (Pairs{{c, 2}}));
    ZUN_intArray parents;
    ASSERT_EQ(ZUN_OK, net.GetTemporalParents(c, 2, parents));
    EXPECT_EQ(velom_test::ToVector(parents), std::vector<int>{p});
    // Equation nodes answer their unrolled parents only for all slices.
    Pairs unrolled{{9, 9}};
    ASSERT_EQ(ZUN_OK, net.GetTemporalStructure().GetUnrolledParents(c, 3, unrolled));
    EXPECT_TRUE(unrolled.empty());

    // A normal node named in the temporal equations moves into the plate:
    // its references take the left sides' subscripts.
    ASSERT_EQ(ZUN_OK, Eq(net, c).SetTemporalEquation({"c{0}=n", "c{t}=c{t-1}+p{t-2}+2*n"}));
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(n, ZUN_TEMPORAL_PLATE));
    std::vector<std::string> texts;
    ASSERT_EQ(ZUN_OK, Eq(net, c).GetTemporalEquations(texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"c{0}=n", "c{t}=c{t-1}+p{t-2}+2*n{t}"}));
    // A copy keeps its own equations; removing a reference rebuilds the right
    // side as the sum of the others.
    ZUN_network copy;
    ASSERT_EQ(ZUN_OK, copy.CopyFrom(net, 0));
    ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(p, c, 2));
    ASSERT_EQ(ZUN_OK, Eq(net, c).GetTemporalEquations(texts));
    EXPECT_EQ(texts.back(), "c{t}=c{t-1}+n{t}");
    EXPECT_TRUE(copy.TemporalArcExists(p, c, 2));
    ASSERT_EQ(ZUN_OK, Eq(copy, c).GetTemporalEquations(texts));
    EXPECT_EQ(texts.back(), "c{t}=c{t-1}+p{t-2}+2*n{t}");
}

// Temporal arcs from an equation node into a discrete one go through the
// equation's intervals; a definition-type change keeps a node's temporal
// arcs in the form its new type uses.
TEST(TemporalEquationEdits, DiscreteChildrenAndTypeChangesKeepTheTemporalArcs) {
    ZUN_network net;
    const int e = net.AddNode(ZUN_EQUATION, "e");
    const int c = net.AddNode(ZUN_CPT, "c");
    for (int h : {e, c}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, Eq(net, e).SetBounds(0, 4));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(e, c, 1));  // e gets two intervals
    const auto order1Size = [&]() {
        const ZUN_nodeDef* order1 = net.GetTemporalStructure().GetTemporalDefinition(c, 1);
        return order1 == nullptr ? -1 : order1->GetTable()->GetSize();
    };
    EXPECT_EQ(order1Size(), 2 * 2);
    ASSERT_EQ(ZUN_OK, Eq(net, e).SetDiscIntervals({{"a", 1}, {"b", 2}, {"c", 4}}, 0, 4));
    EXPECT_EQ(order1Size(), 3 * 2);  // through e's proxy
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_EQUATION));
    EXPECT_EQ(order1Size(), -1);
    EXPECT_TRUE(net.TemporalArcExists(e, c, 1));
    std::vector<std::string> texts;
    ASSERT_EQ(ZUN_OK, Eq(net, c).GetTemporalEquations(texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"c{0}=0", "c{t+1}=e{t}"}));
    EXPECT_EQ(net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes(), 0);
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_CPT));
    EXPECT_TRUE(net.TemporalArcExists(e, c, 1));
    EXPECT_EQ(order1Size(), 3 * 2);
    ASSERT_EQ(ZUN_OK, net.DeleteNode(e));
    EXPECT_EQ(order1Size(), -1);
    EXPECT_EQ(net.GetMaxTemporalOrder(), -1);
}

}  // namespace
