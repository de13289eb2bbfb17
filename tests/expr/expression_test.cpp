// Expression trees: evaluation and its context, constant folding, visitors.
#include "expr/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "expr/evalContext.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using velom_test::Neg;
using velom_test::Num;
using velom_test::Parse;
using velom_test::Text;
using velom_test::Tree;
using velom_test::Var;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// FoldConstants may replace the root through the pointer it is given, so the tree releases the
// root first and then adopts whatever root comes back, never freeing the old one twice.
bool FoldOnce(Tree& tree) {
    ZUN_expression* root = tree.release();
    const bool changed = root->FoldConstants(&root);
    tree.reset(root);
    return changed;
}

// With no context, variables use their own values (NaN until set) and text literals give NaN.
double Value(const Tree& tree) { return EvaluateArgument(tree.get(), nullptr); }

// Each visited node is recorded as kind:text followed by a space, which shows the walk order.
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

// Replaces every "+" node by the constant 0: the walk must not go into a replaced node.
class PlusEraser : public ZUN_mutatingExpressionVisitor {
public:
    // The new constant is written into the parent's slot through holder before the old node is
    // deleted, so the parent never points at freed memory. Only plus nodes are replaced.
    void VisitOperator(ZUN_operator& node, ZUN_expression** holder) override {
        if (node.GetType() != ZUN_EXPR_PLUS) return;
        *holder = new ZUN_constant(0.0);
        delete &node;
        ++replaced;
    }
    void VisitVariable(ZUN_variable&, ZUN_expression**) override { ++variables; }
    int replaced = 0, variables = 0;
};

// |a| summed over the tree's terms: a bound on the size of the rounding
// errors that rewriting the tree may change.
double Magnitude(const ZUN_expression& node) {
    const int type = node.GetType();
    // Types from plus to multiply count as binary arithmetic, and anything else counts as a leaf
    // valued by its absolute value. Example: (a - b) * c gives (|a| + |b|) × |c|.
    if (type < ZUN_EXPR_PLUS || type > ZUN_EXPR_MULTIPLY) return std::fabs(EvaluateArgument(&node, nullptr));
    const auto& op = static_cast<const ZUN_binaryOperator&>(node);
    const double left = Magnitude(*op.GetLeft());
    if (type == ZUN_EXPR_DIVIDE) return left / std::fabs(EvaluateArgument(op.GetRight(), nullptr));
    return type == ZUN_EXPR_MULTIPLY ? left * Magnitude(*op.GetRight()) : left + Magnitude(*op.GetRight());
}

// A random tree of + - * / over variables and constants whose divisors are
// never sums, so that no rewrite divides by a cancelling difference.
ZUN_expression* ArithmeticTree(velom_test::RandomTreeMaker& maker, int depth, bool divisor = false) {
    // The recursion stops at depth 0, or with a chance of 1 in 4 at any level.
    if (depth <= 0 || maker.Below(4) == 0) {
        static const double kValues[] = {0.0, 1.0, 2.0, 3.0, 0.5, 4.0};
        // Divisors never hold the constant 0.
        ZUN_expression* leaf = maker.Below(2) == 0 ? Var(std::string(1, static_cast<char>('a' + maker.Below(3))))
                                                   : Num(divisor ? kValues[1 + maker.Below(5)] : kValues[maker.Below(6)]);
        // One leaf in three has its sign flipped.
        if (maker.Below(3) == 0) leaf->FlipSign();
        return leaf;
    }
    // A divisor subtree picks only kind 2 or 3 (multiply or divide), so sums and differences never
    // reach a divisor.
    const int kind = divisor ? maker.Below(2) + 2 : maker.Below(4);
    ZUN_expression* node = nullptr;
    switch (kind) {
        case 0: node = new ZUN_operatorPlus(ArithmeticTree(maker, depth - 1), ArithmeticTree(maker, depth - 1)); break;
        case 1: node = new ZUN_operatorMinus(ArithmeticTree(maker, depth - 1), ArithmeticTree(maker, depth - 1)); break;
        case 2:
            node = new ZUN_operatorMultiply(ArithmeticTree(maker, depth - 1, divisor),
                                            ArithmeticTree(maker, depth - 1, divisor));
            break;
        default:
            // The right operand is always built as a divisor, while the left one inherits the
            // current flag.
            node = new ZUN_operatorDivide(ArithmeticTree(maker, depth - 1, divisor), ArithmeticTree(maker, depth - 1, true));
            break;
    }
    // One operator node in four is negated as a whole.
    if (maker.Below(4) == 0) node->FlipSign();
    return node;
}

}  // namespace

TEST(ExpressionEvaluate, OperatorsLeavesAndSubstitutes) {
    // Slots a, b, c; x has no slot and stays unbound (NaN).
    const double a = 1.75, b = -0.4, c = 3.25;
    // With three slots a, b and c, x has none. In the cases, every comparison involving NaN is
    // false, so they give 0, except <>, which gives 1.
    ZUN_evalContext abc(3);
    for (const char* name : {"a", "b", "c"}) abc.AddVariable(name);
    abc.GetValues() = {a, b, c};
    struct Case { const char* text; double expected; };
    // -2^2: the sign belongs to the factor 2.
    const Case cases[] = {
        {"(a+b)*c-a/b", (a + b) * c - a / b}, {"c^a+a^-b", std::pow(c, a) + std::pow(a, -b)},
        {"-(a-c)*b", -(a - c) * b}, {"-2^2", 4}, {"-(2^2)", -4}, {"1/0", kInf}, {"0/0", kNaN},
        {"-1/0", -kInf}, {"1<2", 1}, {"2<2", 0}, {"3>2", 1}, {"2>2", 0}, {"2<=2", 1}, {"3<=2", 0},
        {"2>=2", 1}, {"1>=2", 0}, {"2=2", 1}, {"2=3", 0}, {"2<>3", 1}, {"2<>2", 0}, {"-3<-2", 1}, {"x<1", 0},
        {"1>x", 0}, {"x<=x", 0}, {"x>=1", 0}, {"x=x", 0}, {"x<>x", 1}, {"x<>1", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        Tree tree = Parse(row.text);
        BindExpression(*tree, abc);
        const double got = EvaluateArgument(tree.get(), &abc);
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_DOUBLE_EQ(got, row.expected);
        }
    }
    // Evaluate leaves the root's own sign out.
    EXPECT_EQ(Parse("-(2^2)")->Evaluate(nullptr), 4.0);
    EXPECT_TRUE(std::isnan(Value(Tree(new ZUN_textLiteral("low")))));
    Tree unknown(new ZUN_unknownFunction("f"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Num(5));
    // An unknown function evaluates to 0 whatever its parameter is.
    EXPECT_EQ(Value(unknown), 0.0);
    // Unbound variable: own value (NaN until assigned); bound: the context's slot.
    ZUN_variable x("x");
    EXPECT_TRUE(std::isnan(x.Evaluate(nullptr)));
    x.SetValue(2.5);
    EXPECT_EQ(x.Evaluate(nullptr), 2.5);
    ZUN_evalContext context(3);
    EXPECT_EQ(context.GetGenerator(), nullptr);
    EXPECT_EQ(context.AddVariable("y"), 0);
    EXPECT_EQ(context.AddVariable("x"), 1);
    EXPECT_EQ(context.AddVariable("y"), 0);  // existing: no value appended
    EXPECT_EQ(context.GetValues(), (std::vector<double>{0.0, 0.0}));
    EXPECT_GE(context.GetValues().capacity(), 3u);
    EXPECT_EQ(context.FindVariable("x"), 1);
    EXPECT_EQ(context.FindVariable("z"), -1);
    context.GetValues()[1] = 7.0;
    // Bind returns the slot index it found, and Evaluate then reads slot 1 (7.0) instead of the
    // variable's own 2.5.
    EXPECT_EQ(x.Bind(context.GetSlots()), 1);
    EXPECT_EQ(x.Evaluate(&context), 7.0);
    // The sign is applied by EvaluateArgument; Evaluate leaves it out, as the check after the
    // cases shows.
    x.SetSign(-1);
    EXPECT_EQ(EvaluateArgument(&x, &context), -7.0);
    // A name with no slot binds to -1.
    EXPECT_EQ(ZUN_variable("z").Bind(context.GetSlots()), -1);
    // A substitute evaluates with the node's sign; without a context the node evaluates itself.
    Tree literal(Neg(new ZUN_textLiteral("high")));
    // The first substitute added receives index 0, which the literal records as its bound
    // expression.
    context.AddExpression(*literal, std::make_unique<ZUN_constant>(3.0));
    EXPECT_EQ(literal->GetBoundExpressionIndex(), 0);
    EXPECT_EQ(EvaluateArgument(literal.get(), &context), -3.0);
    // Without a context the literal evaluates itself, which gives NaN.
    EXPECT_TRUE(std::isnan(Value(literal)));
    // Without context the process-wide generator serves random calls.
    const double u = Value(Parse("Uniform(0, 10)"));
    EXPECT_TRUE(u >= 0.0 && u < 10.0) << u;
}

TEST(ExpressionFold, EachRuleInOrderAndRandomTreesKeepTheirValue) {
    struct Case { const char* what; const char* tree; bool changed; const char* text; };
    const Case cases[] = {
        {"plus sign", "-(a+b)", true, "-a+-b"}, {"plus constants", "2+-5", true, "-3"},
        {"plus left zero", "0+-a", true, "-a"}, {"plus right zero", "a+-0", true, "a"},
        {"plus negative constant", "a+-2", true, "a-2"}, {"plus constant first", "2+a", true, "a+2"},
        {"plus merge plus", "a+1+2", true, "a+3"}, {"plus merge minus", "a-1+3", true, "a+2"},
        {"plus merge to negative", "a-5+3", true, "a+-2"}, {"plus no rule", "a+b", false, "a+b"},
        {"plus folds children", "a+2*3", true, "a+6"}, {"minus sign", "-(a-b)", true, "b-a"},
        {"minus constants", "3-5", true, "-2"}, {"minus left zero", "0-(a+b)", true, "-(a+b)"},
        {"minus right zero", "a-0", true, "a"}, {"minus negative constant", "a--2", true, "a+2"},
        {"minus negative variable", "2--a", true, "2+a"}, {"minus both variables", "b--a", false, "b--a"},
        {"minus merge plus", "a+5-2", true, "a+3"}, {"minus merge minus", "a-5-2", true, "a-7"},
        {"times sign", "-(a*b)", true, "-a*b"}, {"times constants", "-2*3", true, "-6"},
        {"times left zero", "0*a", true, "0"}, {"times right zero", "a*-0", true, "0"},
        {"times left one", "1*a", true, "a"}, {"times right one", "a*1", true, "a"},
        {"times left minus one", "-1*a", true, "-a"}, {"times right minus one", "-a*-1", true, "a"},
        {"times distributes right", "a*(b-c)", true, "a*b-a*c"},
        {"times distributes left", "(a+b)*c", true, "a*c+b*c"},
        {"times distributes both", "(a-b)*(c-d)", true, "a*c-a*d-b*c+b*d"}, {"divide sign", "-(a/b)", true, "-a/b"},
        {"divide constants", "6/-4", true, "-1.5"}, {"divide zero by", "0/a", true, "0"},
        {"divide by one", "a/1", true, "a"}, {"divide by zero stops", "(1+2)/0", false, "(1+2)/0"},
        {"divide variable by zero", "a/0", false, "a/0"}, {"divide by constant", "a/4", true, "0.25*a"},
        {"divide distributes", "(a-b)/c", true, "a/c-b/c"}, {"divide same variable", "x/x", true, "1"},
        {"divide opposite variables", "x/-x", false, "x/-x"}, {"divide different variables", "x/y", false, "x/y"},
        {"power constants", "2^3", true, "8"}, {"power zero", "a^0", true, "1"},
        {"power zero negated", "-(a^-0)", true, "-1"}, {"power no rule", "a^2", false, "a^2"},
        {"less constants", "2<3", true, "1"}, {"less negated", "-(2<3)", true, "-1"},
        {"equal constants", "2=3", true, "0"}, {"not-equal constants", "2<>3", true, "1"},
        {"less keeps children", "a<1+2", false, "a<1+2"}, {"conditional", "1+2 ? a : b*1", true, "3 ? a : b"},
        {"conditional unchanged", "a ? b : c", false, "a ? b : c"}, {"call", "Max(1+2,a)", true, "Max(3,a)"},
        {"leaf", "a", false, "a"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Tree tree = Parse(row.tree);
        // The table lists one rule per case, checked after a single FoldConstants pass.
        EXPECT_EQ(FoldOnce(tree), row.changed);
        EXPECT_EQ(Text(*tree), row.text);
    }
    // A fixed seed makes the 400 random trees, and so any failure, repeatable.
    velom_test::RandomTreeMaker maker(20240611u);
    int rewrites = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Tree original(ArithmeticTree(maker, 5));
        Tree folded(original->Clone());
        int calls = 0;
        while (calls < 50 && FoldOnce(folded)) ++calls;
        rewrites += calls;
        for (int point = 0; point < 3; ++point) {
            for (const char* name : {"a", "b", "c"}) {
                // |values| in [0.5, 2]: divisors stay away from zero.
                const double value = maker.Uniform(0.5, 2.0) * (maker.Below(2) == 0 ? 1 : -1);
                SetVariableValue(*original, name, value);
                SetVariableValue(*folded, name, value);
            }
            // The tolerance grows with Magnitude, since reordering terms changes rounding in
            // proportion to the summed absolute terms.
            EXPECT_NEAR(Value(folded), Value(original), 1e-9 * (1.0 + Magnitude(*original)))
                << Text(*original) << "  folded to  " << Text(*folded);
        }
    }
    // The requirement is more than one changing pass per tree on average.
    EXPECT_GT(rewrites, 400);  // the trees did get rewritten
}

TEST(ExpressionVisitors, WalkOrder) {
    Tree tree = Parse("a*(b+2) ? Max(c, \"s\") : -d");
    TraceVisitor trace;
    tree->Walk(trace);
    // Pre-order: the conditional, then its condition, the function node before its arguments. -d
    // appears as v:d alone, because the sign sits on the variable.
    EXPECT_EQ(trace.trace, "o: ?  o:* v:a o:+ v:b c:2 f:Max v:c t:s v:d ");
    // Accept visits the node alone.
    TraceVisitor single;
    // Accept visits only the root and does not descend.
    tree->Accept(single);
    EXPECT_EQ(single.trace, "o: ?  ");
    // A replaced operator is not descended into; its siblings still are.
    ZUN_expression* root = Parse("(a+b)*(c-(d+e))").release();
    PlusEraser eraser;
    // Walk receives the root's address so that the root itself could be replaced.
    root->Walk(eraser, &root);
    Tree erased(root);
    // Both sums become 0, and their a, b, d and e are never visited, so only c is counted.
    EXPECT_EQ(Text(*erased), "0*(c-0)");
    EXPECT_EQ(eraser.replaced, 2);
    EXPECT_EQ(eraser.variables, 1);  // only c
}
