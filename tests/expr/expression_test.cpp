// Expression trees: the evaluation context, evaluation, nodes and builders,
// constant folding, solve steps, and the visitors with the operations they run.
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
using velom_test::SameTree;
using velom_test::Text;
using velom_test::Tree;
using velom_test::Var;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// A leaf of another subsystem: returns a fixed value and counts evaluations.
class CountingLeaf : public ZUN_leafExpression {
public:
    CountingLeaf(double value, int* evaluations) : value_(value), evaluations_(evaluations) {}
    ZUN_expression* Clone() const override { return new CountingLeaf(*this); }
    double Evaluate(ZUN_evalContext*) const override { return ++*evaluations_, value_; }
    void Write(std::string& text) const override { text = "leaf"; }

private:
    double value_;
    int* evaluations_;
};

// Applies FoldConstants once to the tree held by `tree`; true when it changed anything.
bool FoldOnce(Tree& tree) {
    ZUN_expression* root = tree.release();
    const bool changed = root->FoldConstants(&root);
    tree.reset(root);
    return changed;
}

double Value(const Tree& tree) { return EvaluateArgument(tree.get(), nullptr); }

// Sets a flag when deleted.
class TrackedItem : public ZUN_evalContextCacheItem {
public:
    explicit TrackedItem(bool* deleted) : deleted_(deleted) {}
    ~TrackedItem() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Binds variables as the plain binder does and gives each text literal the
// number of its text's letters as a substitute.
class LiteralBinder : public ZUN_expressionBinder {
public:
    using ZUN_expressionBinder::ZUN_expressionBinder;
    void VisitTextLiteral(ZUN_textLiteral& literal) override {
        GetContext().AddExpression(literal, std::make_unique<ZUN_constant>(static_cast<double>(literal.GetText().size())));
    }
};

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

TEST(ExpressionEvaluate, OperatorsMatchDirectComputation) {
    // Slots a, b, c; x has no slot and stays unbound (NaN).
    const double a = 1.75, b = -0.4, c = 3.25;
    ZUN_evalContext context(3);
    for (const char* name : {"a", "b", "c"}) context.AddVariable(name);
    context.GetValues() = {a, b, c};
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
        BindExpression(*tree, context);
        const double got = EvaluateArgument(tree.get(), &context);
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_DOUBLE_EQ(got, row.expected);
        }
    }
    // Evaluate leaves the root's own sign out.
    EXPECT_EQ(Parse("-(2^2)")->Evaluate(nullptr), 4.0);
}

TEST(ExpressionEvaluate, ConditionalEvaluatesOnlyTheChosenBranch) {
    struct Case { ZUN_expression* condition; double expected; };
    // 0 and -0 choose the else-branch; NaN (an unset variable) and 2 the then-branch.
    const Case cases[] = {{Num(0), 20}, {Neg(Num(0)), 20}, {Var("unset"), 10}, {Num(2), 10}};
    for (const Case& row : cases) {
        int thenCount = 0, elseCount = 0;
        Tree tree(new ZUN_operatorConditional(row.condition, new CountingLeaf(10, &thenCount),
                                              new CountingLeaf(20, &elseCount)));
        SCOPED_TRACE(Text(*tree));
        EXPECT_EQ(Value(tree), row.expected);
        EXPECT_EQ(thenCount, row.expected == 10 ? 1 : 0);
        EXPECT_EQ(elseCount, row.expected == 20 ? 1 : 0);
    }
}

TEST(ExpressionEvaluate, LeavesVariablesAndSubstitutes) {
    EXPECT_TRUE(std::isnan(Value(Tree(new ZUN_textLiteral("low")))));
    Tree unknown(new ZUN_unknownFunction("f"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Num(5));
    EXPECT_EQ(Value(unknown), 0.0);
    // Unbound variable: own value (NaN until assigned); bound: the context's slot.
    ZUN_variable x("x");
    EXPECT_TRUE(std::isnan(x.Evaluate(nullptr)));
    x.SetValue(2.5);
    EXPECT_EQ(x.Evaluate(nullptr), 2.5);
    ZUN_evalContext context(2);
    context.AddVariable("y");
    context.AddVariable("x");
    context.GetValues()[1] = 7.0;
    EXPECT_EQ(x.Bind(context.GetSlots()), 1);
    EXPECT_EQ(x.Evaluate(&context), 7.0);
    x.SetSign(-1);
    EXPECT_EQ(EvaluateArgument(&x, &context), -7.0);
    EXPECT_EQ(ZUN_variable("z").Bind(context.GetSlots()), -1);
    // A node with a substitute evaluates through it, with its own sign; without
    // a context the node evaluates itself.
    Tree literal(Neg(new ZUN_textLiteral("high")));
    context.AddExpression(*literal, std::make_unique<ZUN_constant>(3.0));
    EXPECT_EQ(literal->GetBoundExpressionIndex(), 0);
    EXPECT_EQ(EvaluateArgument(literal.get(), &context), -3.0);
    EXPECT_TRUE(std::isnan(Value(literal)));
    // Without context the process-wide generator serves random calls.
    Tree uniform = Parse("Uniform(0, 10)");
    for (int i = 0; i < 5; ++i) {
        const double u = Value(uniform);
        EXPECT_TRUE(u >= 0.0 && u < 10.0) << u;
    }
    EXPECT_EQ(&FallbackRandomGenerator(), &FallbackRandomGenerator());
}

TEST(ExpressionNodes, CloneDeterminismAndBuilders) {
    // Clone copies sign, index, subscript and children, sharing nothing.
    ZUN_subscript sub{-1, "t"};
    auto* x = new ZUN_variable("x", &sub);
    x->SetSign(-1);
    x->SetBoundExpressionIndex(4);
    Tree original(new ZUN_operatorPlus(x, Num(2)));
    Tree copy(original->Clone());
    std::string difference;
    EXPECT_TRUE(SameTree(original.get(), copy.get(), &difference)) << difference;
    auto& copiedX = static_cast<ZUN_variable&>(*static_cast<ZUN_binaryOperator&>(*copy).GetLeft());
    EXPECT_NE(&copiedX, x);
    copiedX.SetSubscript(3, "k");
    copiedX.SetName("y");
    EXPECT_EQ(x->GetName(), "x");
    EXPECT_EQ(*x->GetSubscript(), sub);
    EXPECT_EQ(x->GetBoundExpressionIndex(), 4);
    copiedX.ClearSubscript();
    EXPECT_EQ(copiedX.GetSubscript(), nullptr);
    // Random library calls anywhere make a tree random.
    struct Kind { const char* text; bool deterministic, isOperator; };
    const Kind kinds[] = {{"Sin(a)", true, false},
                          {"a+Normal(0,1)", false, true},
                          {"a ? 1 : Max(1,Uniform(0,1))", false, true},
                          {"a<1", true, true}};
    for (const Kind& row : kinds) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Parse(row.text)->IsDeterministic(), row.deterministic);
        EXPECT_EQ(Parse(row.text)->IsOperator(), row.isOperator);
    }
    EXPECT_FALSE(static_cast<ZUN_function&>(*Parse("Max(1,2)")).IsRandom());
    // A fresh call node has no arguments and the table's (at least) count.
    std::unique_ptr<ZUN_stdFunction> maxCall = LookupStdFunction("max");
    ASSERT_TRUE(maxCall);
    EXPECT_EQ(maxCall->GetArgumentCount(), 0);
    EXPECT_EQ(maxCall->GetParameterCount(), -2);
    EXPECT_FALSE(LookupStdFunction("NoSuchFunction"));
    // Sums of variables; adding a term to a constant 0 (of either sign) replaces it.
    const std::vector<ZUN_subscript> subs{{0, "t"}, {-1, "t"}, {2, ""}};
    Tree none(MakeSumOfVariables({}));
    ASSERT_EQ(none->GetType(), ZUN_EXPR_CONSTANT);
    EXPECT_EQ(Value(none), 0.0);
    EXPECT_EQ(Tree(MakeSumOfVariables({"p"}))->GetType(), ZUN_EXPR_VARIABLE);
    EXPECT_EQ(Text(*Tree(MakeSumOfVariables({"p", "q", "r"}, &subs))), "p{t}+q{t-1}+r{2}");
    EXPECT_EQ(Text(*Tree(AddVariableTerm(Neg(Num(0)), "v", &subs[1]))), "v{t-1}");
    EXPECT_EQ(Text(*Tree(AddVariableTerm(Num(1), "v", nullptr))), "1+v");
    EXPECT_EQ(Text(*Tree(AddVariableTerm(Parse("a+b").release(), "v", nullptr))), "a+b+v");
    // Write leaves the node's own sign out and replaces the text; calls of
    // unknown functions write their arguments.
    std::string own = "old content";
    Parse("-(a+b)")->Write(own);
    EXPECT_EQ(own, "a+b");
    Tree unknown(new ZUN_unknownFunction("myFun"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Var("a"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Neg(Num(2)));
    EXPECT_EQ(Text(*unknown), "myFun(a,-2)");
    // Numbers are written with six significant digits.
    EXPECT_EQ(Text(*Tree(Num(3.14159265))), "3.14159");
    EXPECT_EQ(Text(*Tree(Num(1234567))), "1.23457e+06");
    EXPECT_EQ(Text(*Tree(Num(1e-07))), "1e-07");
}

TEST(ExpressionFold, EachRuleInOrder) {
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
        EXPECT_EQ(FoldOnce(tree), row.changed);
        EXPECT_EQ(Text(*tree), row.text);
    }
}

TEST(ExpressionFold, ResultSignsAndSingleRewrite) {
    // -(2^2) folds to a constant with sign -1 and value 4.
    Tree folded = Parse("-(2^2)");
    EXPECT_TRUE(FoldOnce(folded));
    ASSERT_EQ(folded->GetType(), ZUN_EXPR_CONSTANT);
    EXPECT_EQ(folded->GetSign(), -1);
    EXPECT_EQ(static_cast<ZUN_constant&>(*folded).GetValue(), 4.0);
    // Dividing by a negative constant: the reciprocal keeps sign 1 and a negative value.
    Tree product = Parse("a/-4");
    EXPECT_TRUE(FoldOnce(product));
    const auto* reciprocal = static_cast<ZUN_binaryOperator&>(*product).GetLeft();
    EXPECT_EQ(reciprocal->GetSign(), 1);
    EXPECT_EQ(static_cast<const ZUN_constant*>(reciprocal)->GetValue(), -0.25);
    // (2*x)*3 becomes 3*(2*x), and a second call changes nothing.
    Tree swapped = Parse("2*x*3");
    EXPECT_TRUE(FoldOnce(swapped));
    EXPECT_FALSE(FoldOnce(swapped));
    EXPECT_EQ(Text(*swapped), "3*(2*x)");
    // (x+1)*(x-1): one call distributes, the second removes every unit factor
    // at once, the third finds nothing.
    Tree simplified = Parse("(x+1)*(x-1)");
    EXPECT_TRUE(FoldOnce(simplified));
    EXPECT_EQ(Text(*simplified), "x*x-x*1+1*x-1*1");
    EXPECT_TRUE(FoldOnce(simplified));
    EXPECT_EQ(Text(*simplified), "x*x-x+x-1");
    EXPECT_FALSE(FoldOnce(simplified));
}

namespace {

// |a| summed over the tree's terms: a bound on the size of the rounding
// errors that rewriting the tree may change.
double Magnitude(const ZUN_expression& node) {
    const int type = node.GetType();
    if (type < ZUN_EXPR_PLUS || type > ZUN_EXPR_MULTIPLY) return std::fabs(EvaluateArgument(&node, nullptr));
    const auto& op = static_cast<const ZUN_binaryOperator&>(node);
    const double left = Magnitude(*op.GetLeft());
    if (type == ZUN_EXPR_DIVIDE) return left / std::fabs(EvaluateArgument(op.GetRight(), nullptr));
    return type == ZUN_EXPR_MULTIPLY ? left * Magnitude(*op.GetRight()) : left + Magnitude(*op.GetRight());
}

// A random tree of + - * / over variables and constants whose divisors are
// never sums, so that no rewrite divides by a cancelling difference.
ZUN_expression* ArithmeticTree(velom_test::RandomTreeMaker& maker, int depth, bool divisor = false) {
    if (depth <= 0 || maker.Below(4) == 0) {
        static const double kValues[] = {0.0, 1.0, 2.0, 3.0, 0.5, 4.0};
        // Divisors never hold the constant 0.
        ZUN_expression* leaf = maker.Below(2) == 0 ? Var(std::string(1, static_cast<char>('a' + maker.Below(3))))
                                                   : Num(divisor ? kValues[1 + maker.Below(5)] : kValues[maker.Below(6)]);
        if (maker.Below(3) == 0) leaf->FlipSign();
        return leaf;
    }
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
            node = new ZUN_operatorDivide(ArithmeticTree(maker, depth - 1, divisor), ArithmeticTree(maker, depth - 1, true));
            break;
    }
    if (maker.Below(4) == 0) node->FlipSign();
    return node;
}

}  // namespace

TEST(ExpressionFold, KeepsTheValueOfRandomTrees) {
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
            EXPECT_NEAR(Value(folded), Value(original), 1e-9 * (1.0 + Magnitude(*original)))
                << Text(*original) << "  folded to  " << Text(*folded);
        }
    }
    EXPECT_GT(rewrites, 400);  // the trees did get rewritten
}

TEST(ExpressionSolve, StepsBuildTheInverseOnTheOtherSide) {
    // Each row solves (tree = y) for the name by one step: "remaining = other".
    struct Case { const char* tree; const char* name; bool solved; const char* text; };
    const Case cases[] = {
        {"x+a", "x", true, "x = y-a"}, {"a+x", "x", true, "x = y-a"}, {"x-a", "x", true, "x = y+a"},
        {"a-x", "x", true, "x = a-y"}, {"x*a", "x", true, "x = y/a"}, {"a*x", "x", true, "x = y/a"},
        {"x/a", "x", true, "x = y*a"}, {"a/x", "x", true, "x = a/y"}, {"x^a", "x", true, "x = y^(1/a)"},
        {"a^x", "x", true, "x = Ln(y)/Ln(a)"}, {"2*x+a", "x", true, "2*x = y-a"},
        {"x+-a", "x", true, "x = y--a"}, {"-x", "x", false, "-x = y"}, {"-(x+a)", "x", true, "x = y-a"},
        {"-(a-x)", "x", true, "x = a-y"}, {"-Exp(x)", "x", true, "x = Ln(y)"},
        {"Exp(x)", "x", true, "x = Ln(y)"}, {"Ln(x)", "x", true, "x = Exp(y)"},
        {"Sin(-x)", "x", true, "-x = Asin(y)"}, {"Asin(x)", "x", true, "x = Sin(y)"},
        {"Cos(x)", "x", true, "x = Acos(y)"}, {"Acos(x)", "x", true, "x = Cos(y)"},
        {"Tan(x)", "x", true, "x = Atan(y)"}, {"Atan(x)", "x", true, "x = Tan(y)"},
        {"Sqr(x)", "x", true, "x = Sqrt(y)"}, {"Sqrt(x)", "x", true, "x = Sqr(y)"},
        {"Pow10(x)", "x", true, "x = Log10(y)"}, {"Log10(x)", "x", true, "x = Pow10(y)"},
        {"Log(x,2)", "x", true, "x = 2^y"}, {"Log(8,b)", "b", true, "b = 8^(1/y)"},
        {"Abs(x)", "x", false, "Abs(x) = y"}, {"Max(x,1)", "x", false, "Max(x,1) = y"},
        {"x<a", "x", false, "x<a = y"}, {"x=a", "x", false, "x=a = y"},
        {"x ? a : b", "x", false, "x ? a : b = y"}, {"x", "x", false, "x = y"}, {"1", "x", false, "1 = y"},
    };
    // A step rewrites by the node's kind alone and ignores its own sign.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tree);
        ZUN_expression* remaining = Parse(row.tree).release();
        ZUN_expression* other = Var("y");
        EXPECT_EQ(remaining->SolveStep(row.name, &remaining, &other), row.solved);
        const Tree left(remaining), right(other);
        EXPECT_EQ(Text(*left) + " = " + Text(*right), row.text);
    }
}

TEST(ExpressionLeaf, ForeignLeavesActAsLeaves) {
    int evaluations = 0;
    auto* leaf = new CountingLeaf(4.0, &evaluations);
    Tree tree(new ZUN_operatorMultiply(leaf, Neg(new CountingLeaf(0.5, &evaluations))));
    EXPECT_EQ(leaf->GetType(), ZUN_EXPR_FOREIGN_LEAF);
    EXPECT_TRUE(leaf->IsDeterministic());
    EXPECT_EQ(Value(tree), -2.0);
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(Text(*tree), "leaf*-leaf");
    EXPECT_FALSE(FoldOnce(tree));
    ZUN_expression* leafHolder = leaf;
    ZUN_expression* other = Var("y");
    const Tree otherOwner(other);
    EXPECT_FALSE(leaf->SolveStep("x", &leafHolder, &other));
    std::vector<std::string> names;
    GetVariableNames(*tree, names);
    EXPECT_TRUE(names.empty());
}

TEST(EvalContext, SlotsAndBinding) {
    ZUN_evalContext context(4);
    EXPECT_EQ(context.GetGenerator(), nullptr);
    EXPECT_EQ(context.AddVariable("p"), 0);
    EXPECT_EQ(context.AddVariable("q"), 1);
    EXPECT_EQ(context.AddVariable("p"), 0);  // existing: no value appended
    EXPECT_EQ(context.GetValues().size(), 2u);
    EXPECT_EQ(context.GetValues()[1], 0.0);
    EXPECT_EQ(context.FindVariable("q"), 1);
    EXPECT_EQ(context.FindVariable("r"), -1);
    EXPECT_GE(context.GetValues().capacity(), 4u);
    Tree tree = Parse("p*q+r");
    BindExpression(*tree, context);
    // r has no slot: it stays unbound and evaluates to its own value.
    EXPECT_TRUE(std::isnan(EvaluateArgument(tree.get(), &context)));
    EXPECT_EQ(context.FindVariable("r"), -1);  // binding creates no slot
    SetVariableValue(*tree, "r", 0.5);
    for (double p : {1.0, -2.0}) {
        for (double q : {3.0, 0.25}) {
            context.GetValues() = {p, q};
            EXPECT_EQ(EvaluateArgument(tree.get(), &context), p * q + 0.5);
        }
    }
}

TEST(EvalContext, SubstitutesAndBinders) {
    ZUN_evalContext context(1);
    context.AddVariable("x");
    context.GetValues()[0] = 2.0;
    Tree substitute = Parse("x*10");
    Tree node = Parse("-\"unused\"");
    EXPECT_EQ(context.AddExpression(*node, std::move(substitute)), 0);
    EXPECT_EQ(context.GetExpressionCount(), 1);
    // The substitute is not bound yet: x is its own value (NaN).
    EXPECT_TRUE(std::isnan(context.EvaluateExpression(0)));
    // A binder subclass installed in the context binds text literals too.
    context.SetBinder(std::make_unique<LiteralBinder>(context));
    Tree formula = Parse("x+(\"abc\"=3)*100-\"hello\"");
    BindExpression(*formula, context);
    EXPECT_EQ(context.GetExpressionCount(), 3);
    EXPECT_EQ(EvaluateArgument(formula.get(), &context), 2.0 + 100.0 - 5.0);
    context.GetValues()[0] = -1.0;
    EXPECT_EQ(EvaluateArgument(formula.get(), &context), -1.0 + 100.0 - 5.0);
    // Outside the context the literals have no value.
    EXPECT_TRUE(std::isnan(EvaluateArgument(formula.get(), nullptr)));
}

TEST(EvalContext, CacheItemsAreOwnedAndShared) {
    bool firstDeleted = false, secondDeleted = false, childDeleted = false;
    const Tree key1 = Parse("Sqrt(1)"), key2 = Parse("Sqrt(2)");
    {
        ZUN_evalContext context(0);
        EXPECT_EQ(context.GetCacheItem(key1.get()), nullptr);
        ZUN_evalContextCacheItem* stored = context.SetCacheItem(key1.get(), std::make_unique<TrackedItem>(&firstDeleted));
        EXPECT_EQ(context.GetCacheItem(key1.get()), stored);
        // Setting the same key again deletes the first item.
        context.SetCacheItem(key1.get(), std::make_unique<TrackedItem>(&secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
        {
            // A child context that uses the caller's cache sees and adds items there.
            ZUN_evalContext child(0);
            child.UseCacheOf(context);
            EXPECT_NE(child.GetCacheItem(key1.get()), nullptr);
            child.SetCacheItem(key2.get(), std::make_unique<TrackedItem>(&childDeleted));
        }
        EXPECT_FALSE(childDeleted);  // the child's destructor deletes only its own map's items
        EXPECT_NE(context.GetCacheItem(key2.get()), nullptr);
        EXPECT_EQ(context.GetCacheItem(nullptr), nullptr);
    }
    EXPECT_TRUE(secondDeleted);
    EXPECT_TRUE(childDeleted);
}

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
