// The checker of temporal equation lists: every rule with its exact message,
// index and position, the orders and references of accepted lists, and what
// installing a list does to the node.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"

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
        for (const auto& [id, type] : nodes) {
            h[id] = net.AddNode(ZUN_EQUATION, id);
            EXPECT_EQ(ZUN_OK, net.SetTemporalType(h[id], type)) << id;
        }
    }
    ZUN_equation& Eq(const std::string& id) {
        return static_cast<ZUN_equation&>(*net.GetNode(h.at(id))->GetDefinition());
    }
    std::string Text(const std::string& id) { return Eq(id).GetEquationText(); }
    std::vector<std::string> Parents(const std::string& id) {
        std::vector<std::string> out;
        for (int p : net.GetNode(h.at(id))->GetParents()) out.push_back(net.GetNode(p)->GetId());
        return out;
    }
};

struct Row {
    const char* node;
    std::vector<std::string> texts;
    bool accepted;
    int index;
    int position;
    std::string message;
    std::vector<int> orders;                               // accepted lists
    std::vector<std::pair<int, std::string>> references;  // (delta, id), ascending by delta then handle
};

TEST(TemporalEquationCheck, EveryRuleWithItsMessageIndexAndPosition) {
    const std::string anchorMessage = "a: Anchor nodes can only be referenced in the first equation";
    const std::vector<Row> rows = {
        {"x", {"x{0}=1", "x{t}=x{t-1}*2"}, true, -1, -1, "", {0, 1}, {{1, "x"}}},
        {"x", {"x{t}=x{t-1}", "x{t}=x{t-1}+1"}, false, 0, 0, "First equation must specify initial conditions", {}, {}},
        {"x", {"x{0}=1", "x{1}=2", "x{t}=x{t-1}+x{t-2}"}, true, -1, -1, "", {0, 1, 2}, {{1, "x"}, {2, "x"}}},
        {"x", {"x{0}=1", "x{t}=x{t-1}", "x{t}=x{t-1}+1"}, false, 2, 0, "Duplicate equation of order 1", {}, {}},
        {"x", {"x{0}=1", "x{t}=x{t-2}", "x{t}=x{t-1}"}, false, 2, 0,
         "Invalid equation order 1, expected value greater than 2", {}, {}},
        {"x", {"x{0}=1", "x{1}=x{t-1}"}, false, 1, 5, "x{t-1}: Constant subscript expression expected", {}, {}},
        {"x", {"x{0}=a", "x{t}=a"}, false, 1, 5, anchorMessage, {}, {}},
        {"x", {"x{0}=1", "x{t}=x{t+1}"}, false, 1, 5,
         "x{t+1}: Subscript expression cannot contain time delta greater than 0", {}, {}},
        {"x", {"x{0}=1", "x{t+2}=x{t}+u{t+3}"}, false, 1, 12,
         "u{t+3}: Subscript expression cannot contain time delta greater than 2", {}, {}},
        {"x", {"x=u+1"}, true, -1, -1, "", {}, {}},
        {"x", {"x{t}=1"}, false, 0, 0, "Subscripts are not allowed in single equation for a plate node", {}, {}},
        {"x", {"x=u{t}+1"}, false, 0, 2, "Subscripts are not allowed in single equation for a plate node", {}, {}},
        {"x", {"x=qq"}, false, 0, 2, "Unknown node identifier: 'qq'", {}, {}},
        {"x", {}, false, -1, -1, "No equations", {}, {}},
        {"y", {"y{0}=1", "y{t}=y{t-1}"}, false, -1, -1, "y is not a temporal plate node", {}, {}},
        {"x", {"x{0}=1", "2=x{t}"}, false, 1, 0, "Variable expected on the LHS", {}, {}},
        {"x", {"x{0}=1", "u{t}=1"}, false, 1, 0, "Invalid variable on the LHS, expected 'x'", {}, {}},
        {"x", {"x{0}=1", "x=1"}, false, 1, 0, "LHS subscript expression missing", {}, {}},
        {"x", {"x{0}=1", "x{t-1}=1"}, false, 1, 0,
         "Negative subscript expressions are not allowed on the LHS of this equation", {}, {}},
        {"x", {"x{1}=1", "x{t}=x{t-1}"}, false, 0, 0, "0 expected as subscript expression", {}, {}},
        {"x", {"x{0}=1", "x{2}=1"}, false, 1, 0, "1 expected as subscript expression", {}, {}},
        {"x", {"x{t}=1", "x{1}=2"}, false, 1, 0,
         "Constant subscript expression is not allowed on the LHS of this equation", {}, {}},
        {"x", {"x{t}=1", "x{s}=x{s-1}"}, false, 1, 0, "Subscript expression variable is invalid, expected 't'", {}, {}},
        {"x", {"x{0}=1", "x{t}=qq"}, false, 1, 5, "qq: Unknown node identifier", {}, {}},
        {"x", {"x{0}=1", "x{t}=1+n{t}"}, false, 1, 7,
         "n{t}: Subscript expressions are not allowed for non-plate nodes", {}, {}},
        {"x", {"x{0}=1", "x{t}=x{t-1}+u"}, false, 1, 12, "u: Subscript expressions are required for plate nodes", {}, {}},
        {"x", {"x{0}=1", "x{t}=e"}, false, 1, 5, "e: Terminal nodes cannot be referenced in temporal equations", {}, {}},
        {"x", {"x{0}=1", "x{t}=u{s-1}"}, false, 1, 5, "u{s-1}: Invalid subscript expression variable, expected t", {}, {}},
        {"x", {"x{0}=1", "x{t}=(1"}, false, 1, 7, "')' expected", {}, {}},
        // The time variable on its own is the slice number, not a node.
        {"x", {"x{0}=1", "x{t}=x{t-1}+t"}, true, -1, -1, "", {0, 1}, {{1, "x"}}},
        // Same-slice references of every kind, anchors in the first equation;
        // a constant left subscript with same-slice references only is that order.
        {"x", {"x{0}=n+a+y", "x{1}=u{1}+2", "x{t}=x{t-2}+u{t}*n"}, true, -1, -1, "", {0, 1, 2},
         {{0, "a"}, {0, "n"}, {0, "u"}, {0, "y"}, {2, "x"}}},
        {"x", {"x{0}=1", "x{t+1}=x{t}+u{t-1}"}, true, -1, -1, "", {0, 2}, {{1, "x"}, {2, "u"}}},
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
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(index, row.index);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(message, row.message);
        if (!row.accepted) continue;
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
        {{"x{t}=1"}, ZUN_OUT_OF_RANGE, "x{0}=n+a", {"a", "n", "u"}, first, true, true},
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
        EXPECT_EQ(m.Parents("x"), row.parents);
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

}  // namespace
