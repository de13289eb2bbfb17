// Random edit sequences on an equation node against a model of names and
// parents: formulas from the random tree maker, arcs in and out, renames and
// type changes. The parents always equal the names on the right side, new
// ones in first-appearance order, and a refused formula changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "defs/equation.h"
#include "defs_test_util.h"
#include "expr/expression.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

namespace {

// Reaches node h's definition as an equation through the shared test helper.
ZUN_equation& Eq(ZUN_network& net, int h) { return defs_test::DefinitionOf<ZUN_equation>(net, h); }

// Lists the parent ids in the order the network holds them, which the model compares exactly,
// order included.
std::vector<std::string> ParentIds(ZUN_network& net, int h) {
    std::vector<std::string> ids;
    for (int p : net.GetNode(h)->GetParents()) ids.emplace_back(net.GetNode(p)->GetId());
    return ids;
}

// Collects the variables named on the formula's right side as a set, so order and repeats are
// dropped; a missing right side gives an empty set.
std::set<std::string> RightNames(const ZUN_equation& e) {
    std::vector<std::string> names;
    if (e.GetEquation().GetRight() != nullptr) GetVariableNames(*e.GetEquation().GetRight(), names);
    return std::set<std::string>(names.begin(), names.end());
}

// Walks the tree with a visitor that only flags text literals. The model counts any formula that
// holds one as refused.
bool HasTextLiteral(const ZUN_expression& tree) {
    struct Finder : ZUN_constExpressionVisitor {
        bool found = false;
        void VisitTextLiteral(const ZUN_textLiteral&) override { found = true; }
    } finder;
    tree.Walk(finder);
    return finder.found;
}

TEST(EquationEdits, RandomSequencesMatchTheModel) {
    const std::vector<std::string> pool = {"a", "b", "c", "x_1", "Yy"};
    int accepted = 0, refused = 0;
    // 20 seeds of 300 steps each. The op thresholds 45, 60, 72, 80 and 92 choose between a new
    // formula, an arc into x, removal of that arc, toggling an arc out of x, a rename and a type
    // change.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        velom_test::RandomTreeMaker maker(seed);
        ZUN_network net;
        std::map<std::string, int> handleOf;  // model id -> handle of the pool nodes
        for (const std::string& id : pool) handleOf[id] = net.AddNode(ZUN_EQUATION, id.c_str());
        const int x = net.AddNode(ZUN_EQUATION, "x");
        std::map<int, std::string> idOf;  // current ids by handle
        for (const auto& entry : handleOf) idOf[entry.second] = entry.first;
        std::vector<int> parents;   // model: x's parents in order
        std::set<int> children;     // model: pool nodes that x feeds
        auto ids = [&](const std::vector<int>& handles) {
            std::vector<std::string> out;
            for (int h : handles) out.push_back(idOf[h]);
            return out;
        };
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const int op = maker.Below(100);
            const int node = handleOf[pool[static_cast<size_t>(maker.Below(static_cast<int>(pool.size())))]];
            const std::string before = Eq(net, x).GetEquationText();
            if (op < 45) {
                std::unique_ptr<ZUN_expression> tree(maker.Make(3));
                const std::string text = "x = (" + velom_test::Text(*tree) + ")";
                std::vector<std::string> names;
                GetVariableNames(*tree, names);
                // A formula is expected to pass only if it has no text literal, every name is the
                // current id of a node that x does not feed, and it does not name x itself.
                bool ok = !HasTextLiteral(*tree);
                std::vector<int> named;
                for (const std::string& name : names) {
                    auto found =
                        std::find_if(idOf.begin(), idOf.end(), [&](const auto& e) { return e.second == name; });
                    if (found == idOf.end() || children.count(found->first) != 0) {
                        ok = false;
                    } else {
                        named.push_back(found->first);
                    }
                }
                if (std::find(names.begin(), names.end(), "x") != names.end()) ok = false;
                const int status = Eq(net, x).SetEquation(text, nullptr, nullptr);
                ASSERT_EQ(status, ok ? ZUN_OK : ZUN_OUT_OF_RANGE) << text;
                if (ok) {
                    // On success the parents become the old parents still named, in their old
                    // order, followed by the newly named ones in first-appearance order. Parents
                    // [b, a] with a formula naming c and then a give [a, c]. A repeated name is
                    // added once.
                    std::vector<int> next;
                    for (int p : parents)
                        if (std::find(named.begin(), named.end(), p) != named.end()) next.push_back(p);
                    for (int p : named)
                        if (std::find(next.begin(), next.end(), p) == next.end()) next.push_back(p);
                    parents = next;
                    ++accepted;
                } else {
                    EXPECT_EQ(Eq(net, x).GetEquationText(), before);
                    ++refused;
                }
            } else if (op < 60) {
                const bool cycle = children.count(node) != 0;
                const bool present = std::find(parents.begin(), parents.end(), node) != parents.end();
                const int status = net.AddArc(node, x);
                // Adding the arc is refused both when it would close a cycle through a node x
                // feeds and when the node is already a parent.
                if (cycle || present) {
                    EXPECT_LT(status, 0);
                } else {
                    ASSERT_EQ(status, ZUN_OK);
                    parents.push_back(node);
                }
            } else if (op < 72) {
                const auto at = std::find(parents.begin(), parents.end(), node);
                const int status = net.RemoveArc(node, x);
                // Removing an arc that is absent must fail.
                if (at == parents.end()) {
                    EXPECT_LT(status, 0);
                } else {
                    ASSERT_EQ(status, ZUN_OK);
                    parents.erase(at);
                }
            } else if (op < 80) {
                // x feeds a pool node that is not its parent: that node becomes a descendant.
                const bool parent = std::find(parents.begin(), parents.end(), node) != parents.end();
                if (!parent && children.count(node) == 0) {
                    // The arc out of x is recorded only if the network accepts it.
                    if (net.AddArc(x, node) == ZUN_OK) children.insert(node);
                } else if (children.count(node) != 0) {
                    if (net.RemoveArc(x, node) == ZUN_OK) children.erase(node);
                }
            } else if (op < 92) {
                // Rename to a fresh id and back: formulas naming the old id no longer match.
                std::string original;
                for (const auto& entry : handleOf)
                    if (entry.second == node) original = entry.first;
                // The id toggles between the original and the original plus "r", so "a" becomes
                // "ar" and then "a" again. The model's parents keep their handles; only their ids
                // change.
                const std::string target = idOf[node] == original ? original + "r" : original;
                ASSERT_EQ(net.GetNode(node)->Header().SetId(target.c_str()), ZUN_OK);
                idOf[node] = target;
            } else {
                // A parent retyped between equation and CPT keeps its arc.
                const int type = net.GetNode(node)->GetDefinition()->GetType() == ZUN_EQUATION ? ZUN_CPT : ZUN_EQUATION;
                // A node that x feeds is left alone, so the type change applies only to nodes that
                // may be parents.
                if (children.count(node) == 0) {
                    ASSERT_EQ(net.GetNode(node)->ChangeType(type), ZUN_OK);
                }
            }
            // After every step the network's parents match the model in order, and the right side
            // names exactly those parents. Arc changes must therefore rewrite the formula, and a
            // rename must reach its text.
            ASSERT_EQ(ParentIds(net, x), ids(parents)) << Eq(net, x).GetEquationText();
            const std::vector<std::string> expected = ids(parents);
            EXPECT_EQ(RightNames(Eq(net, x)), std::set<std::string>(expected.begin(), expected.end()))
                << Eq(net, x).GetEquationText();
        }
    }
    // More than 200 each across all seeds, so both the accepted and the refused paths are
    // exercised.
    EXPECT_GT(accepted, 200);
    EXPECT_GT(refused, 200);
}

TEST(EquationEdits, RandomAndTruncatedTextsEndCleanly) {
    ZUN_network net;
    for (const char* id : {"a", "b", "c", "x_1", "Yy"}) net.AddNode(ZUN_EQUATION, id);
    const int x = net.AddNode(ZUN_EQUATION, "x");
    velom_test::RandomTreeMaker maker(77);
    // Accepted formulas add parents among the five nodes along the way, so later attempts run
    // against a changing parent set.
    for (int round = 0; round < 1000; ++round) {
        std::unique_ptr<ZUN_expression> tree(maker.Make(4));
        const std::string text = "x = (" + velom_test::Text(*tree) + ")";
        // cut runs from 0 to the full length, so the prefix may be empty or the whole text.
        const size_t cut = static_cast<size_t>(maker.Below(static_cast<int>(text.size()) + 1));
        // The full text and its prefix face the same checks. A refusal must leave the formula
        // unchanged, point inside the attempted text and give a message.
        for (const std::string& attempt : {text, text.substr(0, cut)}) {
            const std::string before = Eq(net, x).GetEquationText();
            int position = -1;
            std::string message;
            const int status = Eq(net, x).SetEquation(attempt, &position, &message);
            // Any status other than these two fails at once.
            ASSERT_TRUE(status == ZUN_OK || status == ZUN_OUT_OF_RANGE) << attempt;
            if (status != ZUN_OK) {
                EXPECT_EQ(Eq(net, x).GetEquationText(), before) << attempt;
                EXPECT_GE(position, 0);
                EXPECT_LE(position, static_cast<int>(attempt.size()));
                EXPECT_FALSE(message.empty());
            }
        }
    }
}

}  // namespace
