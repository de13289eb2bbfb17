// Visitors over expression trees and the free operations that run them.
#include "expr/visitors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expr/evalContext.h"
#include "expr/expression.h"
#include "support/expression_trees.h"

using velom_test::Parse;
using velom_test::Text;
using velom_test::Tree;

namespace {

// Records the kind of every visit, in order.
class TraceVisitor : public ZUN_constExpressionVisitor {
public:
    void VisitVariable(const ZUN_variable& node) override { trace += "v:" + node.GetName() + " "; }
    void VisitConstant(const ZUN_constant& node) override {
        std::string text;
        node.Write(text);
        trace += "c:" + text + " ";
    }
    void VisitTextLiteral(const ZUN_textLiteral& node) override { trace += "t:" + node.GetText() + " "; }
    void VisitFunction(const ZUN_function& node) override { trace += std::string("f:") + node.GetName() + " "; }
    void VisitOperator(const ZUN_operator& node) override { trace += std::string("o:") + node.GetSymbol() + " "; }
    std::string trace;
};

// Counts calls by class.
class CallKinds : public ZUN_constFunctionVisitor {
public:
    void VisitStdFunction(const ZUN_stdFunction&) override { ++library; }
    void VisitExtFunction(const ZUN_extFunction&) override { ++user; }
    void VisitUnknownFunction(const ZUN_unknownFunction&) override { ++unknown; }
    int library = 0, user = 0, unknown = 0;
};

// Replaces every "+" node by the constant 0 (a visit that replaces an
// operator: the walk must not go into the replaced node).
class PlusEraser : public ZUN_mutatingExpressionVisitor {
public:
    void VisitOperator(ZUN_operator& node, ZUN_expression** holder) override {
        if (node.GetType() != ZUN_EXPR_PLUS) return;
        *holder = new ZUN_constant(0.0);
        delete &node;
        ++replaced;
    }
    void VisitVariable(ZUN_variable&, ZUN_expression**) override { ++variables; }
    int replaced = 0, variables = 0;
};

}  // namespace

TEST(ExpressionVisitors, WalkOrder) {
    Tree tree = Parse("a*(b+2) ? Max(c, \"s\") : -d");
    TraceVisitor trace;
    tree->Walk(trace);
    EXPECT_EQ(trace.trace, "o: ?  o:* v:a o:+ v:b c:2 f:Max v:c t:s v:d ");
    // Accept visits the node alone.
    TraceVisitor single;
    tree->Accept(single);
    EXPECT_EQ(single.trace, "o: ?  ");

    ZUN_unknownFunction unknown("u");
    unknown.AddParameter(Parse("Sin(x)").release());
    CallKinds kinds;
    unknown.Walk(kinds);
    EXPECT_EQ(std::vector<int>({kinds.library, kinds.user, kinds.unknown}), std::vector<int>({1, 0, 1}));

    // A replaced operator is not descended into; its siblings still are.
    ZUN_expression* root = Parse("(a+b)*(c-(d+e))").release();
    PlusEraser eraser;
    root->Walk(eraser, &root);
    Tree erased(root);
    EXPECT_EQ(Text(*erased), "0*(c-0)");
    EXPECT_EQ(eraser.replaced, 2);
    EXPECT_EQ(eraser.variables, 1);  // only c
}

TEST(ExpressionVisitors, RenameCountCollectFind) {
    Tree tree = Parse("x+x1*x");
    RenameVariable(*tree, "x", "y");
    EXPECT_EQ(Text(*tree), "y+x1*y");

    Tree counted = Parse("x^x+Sin(x)+x{t-1}-X");
    EXPECT_EQ(CountVariableOccurrences(*counted, "x"), 4);
    EXPECT_EQ(CountVariableOccurrences(*counted, "X"), 1);
    EXPECT_EQ(CountVariableOccurrences(*counted, "t"), 0);  // subscript names are not variables

    std::vector<std::string> names{"stale"};
    GetVariableNames(*Parse("a+b*a+If(c,b,\"a\")"), names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    // The first occurrence is found.
    Tree twice = Parse("2*z+z{1}");
    ASSERT_NE(FindVariableNode(*twice, "z"), nullptr);
    EXPECT_EQ(FindVariableNode(*twice, "z")->GetSubscript(), nullptr);
    EXPECT_EQ(FindVariableNode(*twice, "w"), nullptr);
}

TEST(ExpressionVisitors, AssignAndReplaceValues) {
    // Assigning gives the own value and unbinds.
    Tree tree = Parse("a*10+b");
    ZUN_evalContext context(2);
    for (const char* name : {"a", "b"}) context.AddVariable(name);
    context.GetValues() = {1.0, 2.0};
    BindExpression(*tree, context);
    EXPECT_EQ(EvaluateArgument(tree.get(), &context), 12.0);
    SetVariableValue(*tree, "a", 5.0);
    EXPECT_EQ(FindVariableNode(*tree, "a")->GetSlot(), -1);
    EXPECT_EQ(FindVariableNode(*tree, "b")->GetSlot(), 1);
    EXPECT_EQ(EvaluateArgument(tree.get(), &context), 52.0);

    // -x+1 with x = 2: the constant keeps the variable's sign.
    ZUN_expression* root = Parse("-x+1").release();
    ReplaceVariablesByConstants(&root, {{"x", 2.0}});
    Tree replaced(root);
    const auto* constant = static_cast<ZUN_binaryOperator&>(*replaced).GetLeft();
    ASSERT_EQ(constant->GetType(), ZUN_EXPR_CONSTANT);
    EXPECT_EQ(constant->GetSign(), -1);
    EXPECT_EQ(static_cast<const ZUN_constant*>(constant)->GetValue(), 2.0);
    EXPECT_EQ(EvaluateArgument(replaced.get(), nullptr), -1.0);

    // A root variable is replaced through the holder, the first pair winning;
    // names not listed stay variables, inside calls and subscripted ones too.
    struct Case { const char* tree; std::vector<std::pair<std::string, double>> values; const char* text; };
    const Case cases[] = {{"-y", {{"y", 3.0}, {"y", 4.0}}, "-3"}, {"Max(p{t-1},q)", {{"p", 7.0}}, "Max(7,q)"}};
    for (const Case& row : cases) {
        root = Parse(row.tree).release();
        ReplaceVariablesByConstants(&root, row.values);
        const Tree result(root);
        EXPECT_EQ(Text(*result), row.text);
    }
}
