// Temporal equations of equation plate nodes: the checker's rules with their
// exact messages, installing a list, the edits that rewrite the equations
// (texts worked out by hand from the rewriting rules), the patchers, and
// unrolling and updating: the slice equations against hand-written texts, the
// per-slice results against closed forms, and temporal equations across a
// change of the user-defined functions.
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "dbn/equationPatchers.h"
#include "dbn_test_util.h"
#include "defs/equationEvaluation.h"
#include "expr/parsedEquation.h"

using namespace dbn_test;

namespace {

// The node's own equation, then its temporal equations of orders 1, 2, ...
std::vector<std::string> Equations(ZUN_network& net, int h) {
    std::vector<std::string> texts;
    EXPECT_EQ(ZUN_OK, Eq(net, h).GetTemporalEquations(texts));
    return texts;
}

// x, u: equation plate nodes; a: anchor; n: normal; e: terminal; y: an
// equation node outside the plate.
struct Model {
    ZUN_network net;
    std::map<std::string, int> h;

    Model() {
        const std::pair<const char*, int> nodes[] = {{"a", ZUN_TEMPORAL_ANCHOR}, {"n", ZUN_TEMPORAL_NORMAL},
                                                     {"u", ZUN_TEMPORAL_PLATE},  {"x", ZUN_TEMPORAL_PLATE},
                                                     {"e", ZUN_TEMPORAL_TERMINAL}, {"y", ZUN_TEMPORAL_NORMAL}};
        for (const auto& [id, type] : nodes) h[id] = AddNode(net, id, type, {}, ZUN_EQUATION);
    }
    ZUN_equation& Eq(const std::string& id) { return dbn_test::Eq(net, h.at(id)); }
};

// Refusals carry their message; a list is accepted exactly when the message is
// empty, and then index and position are -1.
struct Row {
    std::vector<std::string> texts;
    int index;
    int position;
    std::string message;
    std::vector<int> orders = {};                               // accepted lists
    std::vector<std::pair<int, std::string>> references = {};  // (delta, id), ascending by delta then handle
    const char* node = "x";
};

TEST(TemporalEquationCheck, EveryRuleWithItsMessageIndexAndPosition) {
    const std::string anchorMessage = "a: Anchor nodes can only be referenced in the first equation";
    const std::vector<Row> rows = {
        {{"x{0}=1", "x{t}=x{t-1}*2"}, -1, -1, "", {0, 1}, {{1, "x"}}},
        {{"x{t}=x{t-1}", "x{t}=x{t-1}+1"}, 0, 0, "First equation must specify initial conditions"},
        {{"x{0}=1", "x{1}=2", "x{t}=x{t-1}+x{t-2}"}, -1, -1, "", {0, 1, 2}, {{1, "x"}, {2, "x"}}},
        {{"x{0}=1", "x{t}=x{t-1}", "x{t}=x{t-1}+1"}, 2, 0, "Duplicate equation of order 1"},
        {{"x{0}=1", "x{t}=x{t-2}", "x{t}=x{t-1}"}, 2, 0, "Invalid equation order 1, expected value greater than 2"},
        {{"x{0}=1", "x{1}=x{t-1}"}, 1, 5, "x{t-1}: Constant subscript expression expected"},
        {{"x{0}=a", "x{t}=a"}, 1, 5, anchorMessage},
        {{"x{0}=1", "x{t}=x{t+1}"}, 1, 5, "x{t+1}: Subscript expression cannot contain time delta greater than 0"},
        {{"x{0}=1", "x{t+2}=x{t}+u{t+3}"}, 1, 12,
         "u{t+3}: Subscript expression cannot contain time delta greater than 2"},
        {{"x=u+1"}, -1, -1, ""},
        {{"x{t}=1"}, 0, 0, "Subscripts are not allowed in single equation for a plate node"},
        {{"x=u{t}+1"}, 0, 2, "Subscripts are not allowed in single equation for a plate node"},
        {{"x=qq"}, 0, 2, "Unknown node identifier: 'qq'"},
        {{}, -1, -1, "No equations"},
        {{"y{0}=1", "y{t}=y{t-1}"}, -1, -1, "y is not a temporal plate node", {}, {}, "y"},
        {{"x{0}=1", "2=x{t}"}, 1, 0, "Variable expected on the LHS"},
        {{"x{0}=1", "u{t}=1"}, 1, 0, "Invalid variable on the LHS, expected 'x'"},
        {{"x{0}=1", "x=1"}, 1, 0, "LHS subscript expression missing"},
        {{"x{0}=1", "x{t-1}=1"}, 1, 0, "Negative subscript expressions are not allowed on the LHS of this equation"},
        {{"x{1}=1", "x{t}=x{t-1}"}, 0, 0, "0 expected as subscript expression"},
        {{"x{0}=1", "x{2}=1"}, 1, 0, "1 expected as subscript expression"},
        {{"x{t}=1", "x{1}=2"}, 1, 0, "Constant subscript expression is not allowed on the LHS of this equation"},
        {{"x{t}=1", "x{s}=x{s-1}"}, 1, 0, "Subscript expression variable is invalid, expected 't'"},
        {{"x{0}=1", "x{t}=qq"}, 1, 5, "qq: Unknown node identifier"},
        {{"x{0}=1", "x{t}=1+n{t}"}, 1, 7, "n{t}: Subscript expressions are not allowed for non-plate nodes"},
        {{"x{0}=1", "x{t}=x{t-1}+u"}, 1, 12, "u: Subscript expressions are required for plate nodes"},
        {{"x{0}=1", "x{t}=e"}, 1, 5, "e: Terminal nodes cannot be referenced in temporal equations"},
        {{"x{0}=1", "x{t}=u{s-1}"}, 1, 5, "u{s-1}: Invalid subscript expression variable, expected t"},
        {{"x{0}=1", "x{t}=(1"}, 1, 7, "')' expected"},
        // The time variable on its own is the slice number, not a node.
        {{"x{0}=1", "x{t}=x{t-1}+t"}, -1, -1, "", {0, 1}, {{1, "x"}}},
        // Same-slice references of every kind, anchors in the first equation;
        // a constant left subscript with same-slice references only is that order.
        {{"x{0}=n+a+y", "x{1}=u{1}+2", "x{t}=x{t-2}+u{t}*n"}, -1, -1, "", {0, 1, 2},
         {{0, "a"}, {0, "n"}, {0, "u"}, {0, "y"}, {2, "x"}}},
        {{"x{0}=1", "x{t+1}=x{t}+u{t-1}"}, -1, -1, "", {0, 2}, {{1, "x"}, {2, "u"}}},
    };
    for (const Row& row : rows) {
        std::string label = row.node;
        for (const auto& text : row.texts) label += " | " + text;
        SCOPED_TRACE(label);
        Model m;
        ZUN_temporalEquationSet record;
        record.references[5].insert(0);  // emptied by the checker
        int index = 7, position = 7;
        std::string message = "stale";
        const bool accepted =
            CheckTemporalEquations(record, m.net, m.Eq(row.node), row.texts, index, position, message);
        EXPECT_EQ(accepted, row.message.empty());
        EXPECT_EQ(index, row.index);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(message, row.message);
        if (!row.message.empty()) continue;
        std::vector<int> orders;
        for (const auto& entry : record.equations) orders.push_back(entry.first);
        EXPECT_EQ(orders, row.orders);
        std::vector<std::pair<int, std::string>> references;
        for (const auto& [delta, handle] : record.AllReferences())
            references.emplace_back(delta, m.net.GetNode(handle)->GetId());
        EXPECT_EQ(references, row.references);
    }
}

// Installing: several texts make the same-slice references the parents and
// the order-0 equation the own one; one text is the plain equation; refusals
// (-51 for the whole list, -2 for one equation) change nothing.
TEST(TemporalEquationCheck, InstallingSetsTheOwnEquationAndParentsAndRefusalsChangeNothing) {
    using Strings = std::vector<std::string>;
    struct Install {
        Strings texts;
        int status;
        std::string own;
        Strings parents, list;  // list: GetTemporalEquations of the definition
        bool deterministic, kept;
    };
    const Strings first = {"x{0}=n+a", "x{t}=0.5*x{t-1}+u{t}"};
    const std::vector<Install> rows = {
        {first, ZUN_OK, "x{0}=n+a", {"a", "n", "u"}, first, true, true},
        {{}, ZUN_WRONG_NODE_TYPE, "x{0}=n+a", {"a", "n", "u"}, first, true, true},
        {{"x{0}=1", "x{t}=x{t+1}"}, ZUN_OUT_OF_RANGE, "x{0}=n+a", {"a", "n", "u"}, first, true, true},
        {{"x{0}=1", "x{t}=x{t-1}+Normal(0,1)"}, ZUN_OK, "x{0}=1", {}, {"x{0}=1", "x{t}=x{t-1}+Normal(0,1)"}, false,
         true},
        {{"x=n+1"}, ZUN_OK, "x=n+1", {"n"}, {"x=n+1"}, true, false},
    };
    Model m;
    ZUN_dbnImpl& dbn = m.net.GetTemporalStructure();
    for (const Install& row : rows) {
        SCOPED_TRACE(row.texts.empty() ? std::string("(none)") : row.texts.front());
        int index = 0, position = 0;
        std::string message = "stale";
        EXPECT_EQ(row.status, dbn.SetTemporalEquations(m.Eq("x"), row.texts, index, position, message));
        if (row.status == ZUN_OK) {
            EXPECT_EQ(message, "");
        }
        EXPECT_EQ(m.Eq("x").GetEquationText(), row.own);
        EXPECT_EQ(ParentIds(m.net, m.h.at("x")), row.parents);
        EXPECT_EQ(Equations(m.net, m.h.at("x")), row.list);
        EXPECT_EQ(dbn.AreTemporalEquationsDeterministic(m.Eq("x")), row.deterministic);
        EXPECT_EQ(dbn.HasTemporalEquations(m.Eq("x")), row.kept);
        EXPECT_EQ(m.net.GetMaxTemporalOrder(), row.kept ? 1 : -1);
    }
    Strings none;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, m.Eq("y").GetTemporalEquations(none));
    // The check alone installs nothing; another name is the one the left sides carry.
    int index = 0, position = 0;
    std::string message;
    EXPECT_TRUE(dbn.ValidateTemporalEquations(m.Eq("x"), {"z{0}=1", "z{t}=z{t-1}"}, index, position, message, "z"));
    EXPECT_FALSE(dbn.ValidateTemporalEquations(m.Eq("x"), {"z{0}=1", "z{t}=z{t-1}"}, index, position, message));
    EXPECT_EQ(message, "Invalid variable on the LHS, expected 'x'");
    EXPECT_EQ(m.Eq("x").GetEquationText(), "x=n+1");
}

struct Step {
    std::string what;
    std::function<int(ZUN_network&)> edit;
    // x's list: its own equation, then the temporal equations of orders 1, 2, ...
    std::vector<std::string> texts;
    std::vector<int> orders;   // GetTemporalOrders of x
    Pairs unrolledParents;     // GetUnrolledParents of x for all slices, as (handle, order)
};

TEST(TemporalEquationEdits, ArcsHooksAndRenamesRewriteTheEquations) {
    ZUN_network net;
    const int y = AddNode(net, "y", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int x = AddNode(net, "x", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int z = AddNode(net, "z", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int q = net.AddNode(ZUN_EQUATION, "q");
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetEquation("x=y+1", nullptr, nullptr));
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();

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
        EXPECT_EQ(Equations(net, x), step.texts);
        EXPECT_EQ(Orders(net, x), step.orders);
        EXPECT_EQ(Unrolled(net, x, ZUN_dbnImpl::ALL_SLICES), step.unrolledParents);
        for (const auto& [parent, order] : step.unrolledParents) {
            if (order == 0) continue;
            EXPECT_TRUE(net.TemporalArcExists(parent, x, order)) << parent << " " << order;
        }
        EXPECT_EQ(dbn.HasTemporalEquations(Eq(net, x)), step.texts.size() > 1);
    }
}

TEST(TemporalEquationEdits, QueriesRefusalsCopiesAndParentsMovedIntoThePlate) {
    ZUN_network net;
    const int p = AddNode(net, "p", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int c = AddNode(net, "c", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int n = net.AddNode(ZUN_EQUATION, "n");
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, c, 2));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(c, c, 1));
    // A repeated arc, a missing arc, and type changes of nodes in temporal
    // arcs, read through the child's equations.
    for (int status : {net.AddTemporalArc(p, c, 2), net.RemoveTemporalArc(p, c, 1),
                       net.SetTemporalType(p, ZUN_TEMPORAL_NORMAL), net.SetTemporalType(c, ZUN_TEMPORAL_NORMAL)})
        EXPECT_EQ(status, ZUN_OUT_OF_RANGE);
    for (const auto& [parent, child, order, exists] : std::vector<std::tuple<int, int, int, bool>>{
             {p, c, 2, true}, {c, c, 1, true}, {p, c, 1, false}, {c, c, 2, false}, {c, p, 1, false}})
        EXPECT_EQ(net.TemporalArcExists(parent, child, order), exists) << parent << " " << order;
    Pairs children;
    ASSERT_EQ(ZUN_OK, net.GetTemporalChildren(p, children));
    EXPECT_EQ(children, (Pairs{{c, 2}}));
    EXPECT_EQ(TemporalParents(net, c, 2), std::vector<int>{p});
    // Equation nodes answer their unrolled parents only for all slices.
    Pairs unrolled{{9, 9}};
    ASSERT_EQ(ZUN_OK, net.GetTemporalStructure().GetUnrolledParents(c, 3, unrolled));
    EXPECT_TRUE(unrolled.empty());

    // A normal node named in the temporal equations moves into the plate:
    // its references take the left sides' subscripts.
    ASSERT_EQ(ZUN_OK, Eq(net, c).SetTemporalEquation({"c{0}=n", "c{t}=c{t-1}+p{t-2}+2*n"}));
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(n, ZUN_TEMPORAL_PLATE));
    const std::vector<std::string> moved = {"c{0}=n", "c{t}=c{t-1}+p{t-2}+2*n{t}"};
    EXPECT_EQ(Equations(net, c), moved);
    // A copy keeps its own equations; removing a reference rebuilds the right
    // side as the sum of the others.
    ZUN_network copy;
    ASSERT_EQ(ZUN_OK, copy.CopyFrom(net, 0));
    ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(p, c, 2));
    EXPECT_EQ(Equations(net, c), (std::vector<std::string>{"c{0}=n", "c{t}=c{t-1}+n{t}"}));
    EXPECT_TRUE(copy.TemporalArcExists(p, c, 2));
    EXPECT_EQ(Equations(copy, c), moved);
}

// Temporal arcs from an equation node into a discrete one go through the
// equation's intervals; a definition-type change keeps a node's temporal
// arcs in the form its new type uses.
TEST(TemporalEquationEdits, DiscreteChildrenAndTypeChangesKeepTheTemporalArcs) {
    ZUN_network net;
    const int e = AddNode(net, "e", ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    const int c = AddNode(net, "c", ZUN_TEMPORAL_PLATE);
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
    EXPECT_EQ(Equations(net, c), (std::vector<std::string>{"c{0}=0", "c{t+1}=e{t}"}));
    EXPECT_EQ(net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes(), 0);
    ASSERT_EQ(ZUN_OK, net.GetNode(c)->ChangeType(ZUN_CPT));
    EXPECT_TRUE(net.TemporalArcExists(e, c, 1));
    EXPECT_EQ(order1Size(), 3 * 2);
    ASSERT_EQ(ZUN_OK, net.DeleteNode(e));
    EXPECT_EQ(order1Size(), -1);
    EXPECT_EQ(net.GetMaxTemporalOrder(), -1);
}

ZUN_parsedEquation Parse(const std::string& text) {
    ZUN_parsedEquation equation("x");
    std::string message;
    EXPECT_EQ(ZUN_OK, equation.Parse(text, nullptr, &message, nullptr, nullptr)) << text << ": " << message;
    return equation;
}

TEST(EquationPatchers, Rewrites) {
    // Plate nodes x, y, p, q and normal nodes z, u, unrolled over 4 slices.
    ZUN_network net, unrolled;
    std::vector<int> map;
    for (const char* id : {"x", "y", "p", "q", "z", "u"}) {
        const int h = net.AddNode(ZUN_CPT, id);
        const int type = id[0] == 'z' || id[0] == 'u' ? ZUN_TEMPORAL_NORMAL : ZUN_TEMPORAL_PLATE;
        ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, type));
    }
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    ASSERT_EQ(ZUN_OK, net.UnrollNetwork(unrolled, map));
    const ZUN_parsedEquation source = Parse("y=3*z");
    using Make = std::function<std::unique_ptr<ZUN_equationPatcher>()>;
    const auto removing = [](const char* name, int order) -> Make {
        return [=] { return std::make_unique<ZUN_patchRemoveVariable>(name, order); };
    };
    const auto slice = [&](int s) -> Make {
        return [&, s] { return std::make_unique<ZUN_patchSliceEquation>(s, net, unrolled, map, 4); };
    };
    const struct {
        const char* what;
        Make patcher;
        const char* input;
        const char* output;
    } rows[] = {
        {"an order-1 reference goes", removing("p", 1), "x{t}=2*p{t-1}+q{t}", "x{t}=q{t}"},
        {"nothing to remove", removing("p", 1), "x{t}=q{t}*2", "x{t}=q{t}*2"},
        {"the last reference goes", removing("p", 1), "x{t}=p{t-1}", "x{t}=0"},
        {"order 0 takes the left offset", removing("p", 0), "x{t}=p{t}+q*p{t-1}", "x{t}=p{t-1}+q"},
        {"order 0 takes the unsubscripted", removing("p", 0), "x=p+q", "x=q"},
        {"every order", removing("p", -1), "x{t}=p{t}+p{t-2}+r{t}", "x{t}=r{t}"},
        {"order 2 only", removing("p", 2), "x{t}=p{t-1}+p{t-2}", "x{t}=p{t-1}"},
        {"distinct references once", removing("p", 1), "x{t}=q{t}*q{t}+p{t-1}+a", "x{t}=a+q{t}"},
        {"slice 0 form", [&] { return std::make_unique<ZUN_patchZeroOrder>(net); }, "x=y+z", "x{0}=y{0}+z"},
        {"subscripts go", [] { return std::make_unique<ZUN_patchRemoveSubscript>(); }, "x{t}=x{t-1}+1", "x=x+1"},
        {"a parent moved into the plate",
         [] { return std::make_unique<ZUN_patchAfterParentMovedIntoPlate>("q"); }, "x{t+1}=q+x{t}",
         "x{t+1}=q{t+1}+x{t}"},
        {"an unsubscripted equation stays",
         [] { return std::make_unique<ZUN_patchAfterParentMovedIntoPlate>("q"); }, "x=q", "x=q"},
        {"a new plate parent", [] { return std::make_unique<ZUN_patchZeroOrderParent>("q"); }, "x{t}=x{t-1}+q",
         "x{t}=x{t-1}+q{0}"},
        {"replaced", [&] { return std::make_unique<ZUN_patchReplaceEquation>(source); }, "x=1", "y=3*z"},
        {"slice 0 keeps the plate ids", slice(0), "x{t}=y{t}", "x=y"},
        {"slice 2", slice(2), "x{t}=y{t}+x{t-1}*u", "x_2=y_2+x_1*u"},
        {"a left offset", slice(3), "x{t+1}=x{t}+p{t-1}", "x_3=x_2+p_1"},
        {"a constant left side", slice(1), "x{1}=x{0}", "x_1=x"},
    };
    for (const auto& row : rows) {
        ZUN_parsedEquation equation = Parse(row.input);
        const auto patcher = row.patcher();
        equation.ApplyPatcher(*patcher);
        std::string text;
        equation.ToString(text);
        EXPECT_EQ(row.output, text) << row.what;
    }
}

ZUN_equationEvaluation& Val(ZUN_network& net, int h) {
    return static_cast<ZUN_equationEvaluation&>(*net.GetNode(h)->GetValue());
}

// An equation plate node with its temporal equations (one text: its own equation).
int AddPlateEquation(ZUN_network& net, const char* id, const std::vector<std::string>& texts) {
    const int h = AddNode(net, id, ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    std::string message;
    EXPECT_EQ(ZUN_OK, Eq(net, h).SetTemporalEquation(texts, nullptr, nullptr, &message)) << id << ": " << message;
    return h;
}

TEST(TemporalEquationUnroll, SliceEquationsNameTheCopiesAndTheSliceNumber) {
    ZUN_network net;
    AddNode(net, "a", ZUN_TEMPORAL_ANCHOR, {}, ZUN_EQUATION);
    const int u = AddPlateEquation(net, "u", {"u=Normal(0,1)"});
    const int x = AddPlateEquation(net, "x", {"x{0}=a+1", "x{t}=0.5*x{t-1}+u{t}+t"});
    // Only an order-2 equation: slice 1 uses w's own equation.
    AddPlateEquation(net, "w", {"w{0}=x{0}", "w{t}=w{t-2}-x{t}"});
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    ZUN_network out;
    std::vector<int> map;
    ASSERT_EQ(ZUN_OK, net.UnrollNetwork(out, map));
    ASSERT_EQ(map.size(), 12u);
    const std::vector<std::vector<std::string>> expected = {
        {"u=Normal(0,1)", "x=a+1", "w=x"},
        {"u_1=Normal(0,1)", "x_1=0.5*x+u_1+1", "w_1=x_1"},
        {"u_2=Normal(0,1)", "x_2=0.5*x_1+u_2+2", "w_2=w-x_2"},
        {"u_3=Normal(0,1)", "x_3=0.5*x_2+u_3+3", "w_3=w_1-x_3"},
    };
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Eq(out, map[static_cast<size_t>(s * 3 + i)]).GetEquationText(), expected[s][i])
                << "slice " << s;
    // Each copy's parents are the nodes its equation names; slice 0 keeps the
    // owner's, the nodes referenced in the same slice.
    EXPECT_EQ(ParentIds(out, map[3 * 3 + 1]), (std::vector<std::string>{"x_2", "u_3"}));
    EXPECT_EQ(ParentIds(out, x), (std::vector<std::string>{"a", "u"}));
    // Random copies are not constant, parents or not.
    for (int h : map) EXPECT_FALSE(Eq(out, h).IsConstant()) << Eq(out, h).GetEquationText();
    // The owner's equations keep their subscripts.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x{0}=a+1");
    EXPECT_EQ(Eq(net, u).GetEquationText(), "u=Normal(0,1)");
}

TEST(TemporalEquationUnroll, TemporalEquationsFollowTheUserDefinedFunctions) {
    ZUN_network net;
    int index = 0, position = 0;
    std::string message;
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(v) = 2*v"}, index, position, message)) << message;
    const int x = AddPlateEquation(net, "x", {"x{0}=1", "x{t}=f(x{t-1})"});
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetBounds(0, 1000));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    const auto orderOne = [&]() {
        std::vector<std::pair<const ZUN_parsedEquation*, int>> stored;
        EXPECT_EQ(ZUN_OK, net.GetTemporalStructure().GetTemporalEquations(Eq(net, x), stored));
        ZUN_parsedEquation copy = *stored.back().first;
        copy.SetVariableValue("x", 5.0);
        return copy.GetRight()->Evaluate(nullptr);
    };
    EXPECT_EQ(orderOne(), 10.0);

    // Refused: f is missing; the message names the node, nothing changes.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(ZUN_INVALID_VALUE, net.SetExtFunctions({"g(v) = v"}, index, position, message));
    EXPECT_EQ(message, "f: function not found in node x");
    EXPECT_EQ(net.ExtFunctions(), kept);
    EXPECT_EQ(orderOne(), 10.0);

    // Accepted: the stored temporal equation calls the new f.
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(v) = 3*v"}, index, position, message)) << message;
    EXPECT_EQ(orderOne(), 15.0);
    // An ordinary equation node beside the plate keeps its own value: with
    // X observed at 4.5, Y = 2X + 1 is exactly 10.
    const int observed = net.AddNode(ZUN_EQUATION, "X");
    ASSERT_EQ(ZUN_OK, Eq(net, observed).SetEquation("X=Normal(0,1)", nullptr, nullptr));
    const int y = net.AddNode(ZUN_EQUATION, "Y");
    ASSERT_EQ(ZUN_OK, Eq(net, y).SetEquation("Y=2*X+1", nullptr, nullptr));
    ASSERT_EQ(ZUN_OK, net.GetNode(observed)->GetValue()->SetEvidence(4.5));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    std::vector<double> means, deviations;
    ASSERT_EQ(ZUN_OK, Val(net, x).GetTemporalMeanStdDev(means, deviations));
    EXPECT_EQ(means, (std::vector<double>{1, 3, 9, 27}));
    EXPECT_EQ(deviations, std::vector<double>(4, 0.0));
    double mean = 0.0;
    ASSERT_EQ(ZUN_OK, Val(net, y).GetMean(mean));
    EXPECT_EQ(mean, 10.0);
}

// x_0 = n, x_t = x_{t-1} + n, T = 2 x_{S-1} with n ~ N(0, 1) outside the
// plate: every draw of the slices and of T follows from the same draw of n,
// so the copied-back samples must agree draw by draw, slice by slice.
TEST(TemporalEquationUnroll, SamplesOfAllSlicesComeBackInSliceOrderWithTheirDraws) {
    ZUN_network net;
    net.SetRandomSeed(3);
    const int n = net.AddNode(ZUN_EQUATION, "n");
    ASSERT_EQ(ZUN_OK, Eq(net, n).SetEquation("n=Normal(0,1)", nullptr, nullptr));
    const int x = AddPlateEquation(net, "x", {"x{0}=n", "x{t}=x{t-1}+n"});
    const int terminal = AddNode(net, "T", ZUN_TEMPORAL_TERMINAL, {}, ZUN_EQUATION);
    ASSERT_EQ(ZUN_OK, Eq(net, terminal).SetEquation("T=2*x", nullptr, nullptr));
    for (int h : {n, x, terminal}) ASSERT_EQ(ZUN_OK, Eq(net, h).SetBounds(-1000, 1000));
    const int slices = 5;
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());

    const std::vector<double>& draws = Val(net, n).GetSamples();
    const size_t count = draws.size();
    ASSERT_EQ(count, static_cast<size_t>(net.GetNumberOfSamples()));
    const std::vector<double>& xs = Val(net, x).GetSamples();
    ASSERT_EQ(xs.size(), count * slices);
    EXPECT_EQ(Val(net, x).GetSliceCounts(), std::vector<int>(slices, static_cast<int>(count)));
    const std::vector<double>& ts = Val(net, terminal).GetSamples();
    ASSERT_EQ(ts.size(), count);
    for (size_t i = 0; i < count; ++i) {
        double expected = draws[i];
        for (int s = 0; s < slices; ++s) {
            if (s > 0) expected += draws[i];
            ASSERT_EQ(xs[static_cast<size_t>(s) * count + i], expected) << "draw " << i << ", slice " << s;
        }
        ASSERT_EQ(ts[i], 2 * expected) << "draw " << i;
    }
}

// With evidence in one slice the sampler declines and the unrolled network
// is updated over the intervals: the plate node's value becomes one row per
// slice over its intervals, the observed slice the unit vector at the
// interval of its value, and no samples.
TEST(TemporalEquationUnroll, DiscretisedSlicesComeBackAsRowsOverTheIntervals) {
    ZUN_network net;
    net.SetRandomSeed(5);
    const int x = AddPlateEquation(net, "x", {"x{0}=Normal(0,1)", "x{t}=x{t-1}+Normal(0,1)"});
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetDiscIntervals({{"a", -1}, {"b", 0}, {"c", 1}, {"d", 20}}, -20, 20));
    const int slices = 4;
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
    ASSERT_EQ(ZUN_OK, net.GetTemporalStructure().SetTemporalContEvidence(x, 2, 0.5));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());

    const ZUN_doubleMatrix& rows = *Val(net, x).GetMatrix();
    ASSERT_EQ(rows.GetNumberOfDimensions(), 2);
    ASSERT_EQ(rows.GetSize(), slices * 4);
    EXPECT_TRUE(Val(net, x).GetSamples().empty());
    EXPECT_EQ(std::vector<double>(rows.GetItems() + 8, rows.GetItems() + 12), (std::vector<double>{0, 0, 1, 0}));
    std::vector<double> means, deviations;
    ASSERT_EQ(ZUN_OK, Val(net, x).GetTemporalMeanStdDev(means, deviations));
    EXPECT_DOUBLE_EQ(means[2], 0.5);  // the middle of [0, 1)
    // The other rows are the beliefs of the copies in the unrolled network
    // updated on its own (the same seed gives the same tables).
    ZUN_network unrolled;
    std::vector<int> map;
    ASSERT_EQ(ZUN_OK, net.UnrollNetwork(unrolled, map));
    ASSERT_EQ(ZUN_OK, unrolled.UpdateBeliefs());
    for (int s : {0, 1, 3}) {
        const ZUN_doubleMatrix& copy = *Val(unrolled, map[static_cast<size_t>(s)]).GetMatrix();
        ASSERT_EQ(copy.GetSize(), 4) << s;
        EXPECT_EQ(std::vector<double>(rows.GetItems() + 4 * s, rows.GetItems() + 4 * s + 4),
                  std::vector<double>(copy.GetItems(), copy.GetItems() + 4))
            << "slice " << s;
    }
}

}  // namespace
