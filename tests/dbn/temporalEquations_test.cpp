// Temporal equations of equation plate nodes: the checker's rules with their
// exact messages, installing a list, the edits that rewrite the equations
// (texts worked out by hand from the rewriting rules) and the patchers.
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "dbn/equationPatchers.h"
#include "dbn_test_util.h"
#include "expr/parsedEquation.h"

using namespace dbn_test;

namespace {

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
    std::string Text(const std::string& id) { return Eq(id).GetEquationText(); }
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
        EXPECT_EQ(m.Text("x"), row.own);
        EXPECT_EQ(ParentIds(m.net, m.h.at("x")), row.parents);
        Strings list;
        ASSERT_EQ(ZUN_OK, m.Eq("x").GetTemporalEquations(list));
        EXPECT_EQ(list, row.list);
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
    EXPECT_EQ(m.Text("x"), "x=n+1");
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
    const int y = net.AddNode(ZUN_EQUATION, "y");
    const int x = net.AddNode(ZUN_EQUATION, "x");
    const int z = net.AddNode(ZUN_EQUATION, "z");
    const int q = net.AddNode(ZUN_EQUATION, "q");
    for (int h : {y, x, z}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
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
        std::vector<std::string> texts;
        ASSERT_EQ(ZUN_OK, Eq(net, x).GetTemporalEquations(texts));
        EXPECT_EQ(texts, step.texts);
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
    const int p = net.AddNode(ZUN_EQUATION, "p");
    const int c = net.AddNode(ZUN_EQUATION, "c");
    const int n = net.AddNode(ZUN_EQUATION, "n");
    for (int h : {p, c}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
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
        {"nothing to remove", removing("p", 1), "x{t}=q{t}*2", "x{t}=q{t}*2"},
        {"order 0 takes the left offset", removing("p", 0), "x{t}=p{t}+q*p{t-1}", "x{t}=p{t-1}+q"},
        {"order 0 takes the unsubscripted", removing("p", 0), "x=p+q", "x=q"},
        {"distinct references once", removing("p", 1), "x{t}=q{t}*q{t}+p{t-1}+a", "x{t}=a+q{t}"},
        {"slice 0 form", [&] { return std::make_unique<ZUN_patchZeroOrder>(net); }, "x=y+z", "x{0}=y{0}+z"},
        {"an unsubscripted equation stays",
         [] { return std::make_unique<ZUN_patchAfterParentMovedIntoPlate>("q"); }, "x=q", "x=q"},
        {"replaced", [&] { return std::make_unique<ZUN_patchReplaceEquation>(source); }, "x=1", "y=3*z"},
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

}  // namespace
