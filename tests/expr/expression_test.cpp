// Expression trees: evaluation, writing, constant folding and solve steps.
#include "expr/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "expr/evalContext.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using velom_test::Call;
using velom_test::Neg;
using velom_test::Num;
using velom_test::SameTree;
using velom_test::Text;
using velom_test::Tree;
using velom_test::Var;

namespace {

// A leaf of another subsystem: returns a fixed value and counts evaluations.
class CountingLeaf : public ZUN_leafExpression {
public:
    CountingLeaf(double value, int* evaluations) : value_(value), evaluations_(evaluations) {}
    ZUN_expression* Clone() const override { return new CountingLeaf(*this); }
    double Evaluate(ZUN_evalContext*) const override {
        ++*evaluations_;
        return value_;
    }
    void Write(std::string& text) const override { text = "leaf"; }

private:
    double value_;
    int* evaluations_;
};

// A context with slots a, b, c holding the given values.
struct ThreeSlots {
    ZUN_evalContext context{3};
    ThreeSlots(double a, double b, double c) {
        context.AddVariable("a");
        context.AddVariable("b");
        context.AddVariable("c");
        context.GetValues() = {a, b, c};
    }
    double Eval(ZUN_expression& tree) {
        BindExpression(tree, context);
        return EvaluateArgument(&tree, &context);
    }
};

}  // namespace

TEST(ExpressionEvaluate, ArithmeticMatchesDirectComputation) {
    const double a = 1.75, b = -0.4, c = 3.25;
    ThreeSlots slots(a, b, c);

    // (a + b) * c - a / b
    Tree t1(new ZUN_operatorMinus(new ZUN_operatorMultiply(new ZUN_operatorPlus(Var("a"), Var("b")), Var("c")),
                                  new ZUN_operatorDivide(Var("a"), Var("b"))));
    EXPECT_DOUBLE_EQ(slots.Eval(*t1), (a + b) * c - a / b);

    // c ^ a and a ^ -b (negated operand)
    Tree t2(new ZUN_operatorPlus(new ZUN_operatorExp(Var("c"), Var("a")), new ZUN_operatorExp(Var("a"), Neg(Var("b")))));
    EXPECT_DOUBLE_EQ(slots.Eval(*t2), std::pow(c, a) + std::pow(a, -b));

    // -(a - c) * b: the sign of an operator node negates its value as operand
    Tree t3(new ZUN_operatorMultiply(Neg(new ZUN_operatorMinus(Var("a"), Var("c"))), Var("b")));
    EXPECT_DOUBLE_EQ(slots.Eval(*t3), -(a - c) * b);

    // (-2)^2 = 4 while -(2^2) = -4; Evaluate leaves the root's own sign out.
    Tree t4(new ZUN_operatorExp(Neg(Num(2)), Num(2)));
    EXPECT_EQ(EvaluateArgument(t4.get(), nullptr), 4.0);
    Tree t5(Neg(new ZUN_operatorExp(Num(2), Num(2))));
    EXPECT_EQ(EvaluateArgument(t5.get(), nullptr), -4.0);
    EXPECT_EQ(t5->Evaluate(nullptr), 4.0);

    // Division by zero is plain IEEE arithmetic.
    Tree t6(new ZUN_operatorDivide(Num(1), Num(0)));
    EXPECT_EQ(EvaluateArgument(t6.get(), nullptr), std::numeric_limits<double>::infinity());
    Tree t7(new ZUN_operatorDivide(Num(0), Num(0)));
    EXPECT_TRUE(std::isnan(EvaluateArgument(t7.get(), nullptr)));
    Tree t8(new ZUN_operatorDivide(Neg(Num(1)), Num(0)));
    EXPECT_EQ(EvaluateArgument(t8.get(), nullptr), -std::numeric_limits<double>::infinity());
}

TEST(ExpressionEvaluate, ComparisonsIncludingNaN) {
    struct Case {
        int type;
        double left, right, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {ZUN_EXPR_LT, 1, 2, 1},   {ZUN_EXPR_LT, 2, 2, 0},   {ZUN_EXPR_GT, 3, 2, 1},  {ZUN_EXPR_GT, 2, 2, 0},
        {ZUN_EXPR_LE, 2, 2, 1},   {ZUN_EXPR_LE, 3, 2, 0},   {ZUN_EXPR_GE, 2, 2, 1},  {ZUN_EXPR_GE, 1, 2, 0},
        {ZUN_EXPR_EQ, 2, 2, 1},   {ZUN_EXPR_EQ, 2, 3, 0},   {ZUN_EXPR_NE, 2, 3, 1},  {ZUN_EXPR_NE, 2, 2, 0},
        {ZUN_EXPR_LT, nan, 1, 0}, {ZUN_EXPR_GT, 1, nan, 0}, {ZUN_EXPR_LE, nan, nan, 0},
        {ZUN_EXPR_GE, nan, 1, 0}, {ZUN_EXPR_EQ, nan, nan, 0}, {ZUN_EXPR_NE, nan, nan, 1}, {ZUN_EXPR_NE, nan, 1, 1},
        // signed operands: -3 < -2
        {ZUN_EXPR_LT, -3, -2, 1},
    };
    for (const Case& c : cases) {
        // Negative values as constants with sign -1, as the parser makes them.
        auto operand = [](double v) { return v < 0 ? Neg(Num(-v)) : Num(v); };
        ZUN_expression* l = operand(c.left);
        ZUN_expression* r = operand(c.right);
        Tree node;
        switch (c.type) {
            case ZUN_EXPR_LT: node.reset(new ZUN_operatorLT(l, r)); break;
            case ZUN_EXPR_GT: node.reset(new ZUN_operatorGT(l, r)); break;
            case ZUN_EXPR_LE: node.reset(new ZUN_operatorLE(l, r)); break;
            case ZUN_EXPR_GE: node.reset(new ZUN_operatorGE(l, r)); break;
            case ZUN_EXPR_EQ: node.reset(new ZUN_operatorEQ(l, r)); break;
            default: node.reset(new ZUN_operatorNE(l, r)); break;
        }
        EXPECT_EQ(EvaluateArgument(node.get(), nullptr), c.expected)
            << "type " << c.type << " on " << c.left << ", " << c.right;
    }

    // An unassigned variable: x<>x is 1 and x=x is 0.
    Tree ne(new ZUN_operatorNE(Var("x"), Var("x")));
    Tree eq(new ZUN_operatorEQ(Var("x"), Var("x")));
    EXPECT_EQ(EvaluateArgument(ne.get(), nullptr), 1.0);
    EXPECT_EQ(EvaluateArgument(eq.get(), nullptr), 0.0);
}

TEST(ExpressionEvaluate, ConditionalEvaluatesOnlyTheChosenBranch) {
    int thenCount = 0, elseCount = 0;
    auto make = [&](ZUN_expression* condition) {
        return Tree(new ZUN_operatorConditional(condition, new CountingLeaf(10, &thenCount),
                                                new CountingLeaf(20, &elseCount)));
    };
    Tree zero = make(Num(0));
    EXPECT_EQ(EvaluateArgument(zero.get(), nullptr), 20.0);
    EXPECT_EQ(thenCount, 0);
    EXPECT_EQ(elseCount, 1);

    Tree negativeZero = make(Neg(Num(0)));  // -0 equals 0: else-branch
    EXPECT_EQ(EvaluateArgument(negativeZero.get(), nullptr), 20.0);

    Tree nanCondition = make(Var("unset"));  // NaN selects the then-branch
    EXPECT_EQ(EvaluateArgument(nanCondition.get(), nullptr), 10.0);
    Tree two = make(Num(2));
    EXPECT_EQ(EvaluateArgument(two.get(), nullptr), 10.0);
    EXPECT_EQ(thenCount, 2);
    EXPECT_EQ(elseCount, 2);
}

TEST(ExpressionEvaluate, LeavesVariablesAndSubstitutes) {
    EXPECT_TRUE(std::isnan(EvaluateArgument(Tree(new ZUN_textLiteral("low")).get(), nullptr)));
    Tree unknown(new ZUN_unknownFunction("f"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Num(5));
    EXPECT_EQ(EvaluateArgument(unknown.get(), nullptr), 0.0);

    // Unbound variable: own value (NaN until assigned).
    ZUN_variable x("x");
    EXPECT_TRUE(std::isnan(x.Evaluate(nullptr)));
    x.SetValue(2.5);
    EXPECT_EQ(x.Evaluate(nullptr), 2.5);

    // Bound variable: the context's slot value.
    ZUN_evalContext context(2);
    context.AddVariable("y");
    context.AddVariable("x");
    context.GetValues()[1] = 7.0;
    EXPECT_EQ(x.Bind(context.GetSlots()), 1);
    EXPECT_EQ(x.Evaluate(&context), 7.0);
    x.SetSign(-1);
    EXPECT_EQ(EvaluateArgument(&x, &context), -7.0);
    ZUN_variable z("z");
    EXPECT_EQ(z.Bind(context.GetSlots()), -1);

    // A node with a substitute evaluates through it, with its own sign.
    Tree literal(Neg(new ZUN_textLiteral("high")));
    context.AddExpression(*literal, std::make_unique<ZUN_constant>(3.0));
    EXPECT_EQ(literal->GetBoundExpressionIndex(), 0);
    EXPECT_EQ(EvaluateArgument(literal.get(), &context), -3.0);
    // Without a context the node evaluates itself.
    EXPECT_TRUE(std::isnan(EvaluateArgument(literal.get(), nullptr)));
}

TEST(ExpressionEvaluate, LibraryCallsWithAndWithoutAContext) {
    ZUN_evalContext context(1);
    context.AddVariable("a");
    context.GetValues()[0] = 2.25;
    Tree root(Call("Sqrt", {Var("a")}));
    ASSERT_TRUE(root);
    BindExpression(*root, context);
    EXPECT_EQ(EvaluateArgument(root.get(), &context), 1.5);

    // Without context the process-wide generator serves random calls.
    Tree uniform(Call("Uniform", {Num(0), Num(10)}));
    ASSERT_TRUE(uniform);
    for (int i = 0; i < 5; ++i) {
        const double u = EvaluateArgument(uniform.get(), nullptr);
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 10.0);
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

    // Determinism: random library calls anywhere make a tree random.
    Tree sine(Call("Sin", {Var("a")}));
    ASSERT_TRUE(sine);
    EXPECT_TRUE(sine->IsDeterministic());
    Tree sum(new ZUN_operatorPlus(Var("a"), Call("Normal", {Num(0), Num(1)})));
    EXPECT_FALSE(sum->IsDeterministic());
    Tree nested(new ZUN_operatorConditional(Var("a"), Num(1), Call("Max", {Num(1), Call("Uniform", {Num(0), Num(1)})})));
    EXPECT_FALSE(nested->IsDeterministic());
    EXPECT_FALSE(static_cast<ZUN_function&>(*Tree(Call("Max", {Num(1), Num(2)}))).IsRandom());
    EXPECT_TRUE(Tree(new ZUN_operatorLT(Var("a"), Num(1)))->IsOperator());
    EXPECT_FALSE(sine->IsOperator());

    // A fresh call node has no arguments and the table's (at least) count.
    std::unique_ptr<ZUN_stdFunction> maxCall = LookupStdFunction("max");
    ASSERT_TRUE(maxCall);
    EXPECT_EQ(maxCall->GetArgumentCount(), 0);
    EXPECT_EQ(maxCall->GetParameterCount(), -2);
    EXPECT_FALSE(LookupStdFunction("NoSuchFunction"));

    // Sums of variables.
    Tree none(MakeSumOfVariables({}));
    ASSERT_EQ(none->GetType(), ZUN_EXPR_CONSTANT);
    EXPECT_EQ(EvaluateArgument(none.get(), nullptr), 0.0);
    Tree one(MakeSumOfVariables({"p"}));
    EXPECT_EQ(one->GetType(), ZUN_EXPR_VARIABLE);
    const std::vector<ZUN_subscript> subs{{0, "t"}, {-1, "t"}, {2, ""}};
    Tree three(MakeSumOfVariables({"p", "q", "r"}, &subs));
    EXPECT_EQ(Text(*three), "p{t}+q{t-1}+r{2}");

    // Adding a term: a constant 0 (of either sign) gives way to the variable.
    Tree fromZero(AddVariableTerm(Neg(Num(0)), "v", &subs[1]));
    EXPECT_EQ(Text(*fromZero), "v{t-1}");
    Tree fromOne(AddVariableTerm(Num(1), "v", nullptr));
    EXPECT_EQ(Text(*fromOne), "1+v");
    Tree fromSum(AddVariableTerm(new ZUN_operatorPlus(Var("a"), Var("b")), "v", nullptr));
    EXPECT_EQ(Text(*fromSum), "a+b+v");
}

TEST(ExpressionWrite, BracketsSignsAndNumbers) {
    struct Case {
        ZUN_expression* tree;
        const char* text;
    };
    ZUN_subscript t0{0, "t"}, tm1{-1, "t"}, tp2{2, "t"}, two{2, ""}, minusOne{-1, ""}, zero{0, ""};
    const Case cases[] = {
        {new ZUN_operatorPlus(Var("a"), new ZUN_operatorMultiply(Var("b"), Var("c"))), "a+b*c"},
        {new ZUN_operatorMultiply(new ZUN_operatorPlus(Var("a"), Var("b")), Var("c")), "(a+b)*c"},
        {new ZUN_operatorMinus(Var("a"), new ZUN_operatorMinus(Var("b"), Var("c"))), "a-(b-c)"},
        {new ZUN_operatorMinus(new ZUN_operatorMinus(Var("a"), Var("b")), Var("c")), "a-b-c"},
        {new ZUN_operatorExp(new ZUN_operatorExp(Var("a"), Var("b")), Var("c")), "a^b^c"},
        {new ZUN_operatorExp(Var("a"), new ZUN_operatorExp(Var("b"), Var("c"))), "a^(b^c)"},
        {new ZUN_operatorMultiply(Neg(new ZUN_operatorPlus(Var("a"), Var("b"))), Var("c")), "(-(a+b))*c"},
        {new ZUN_operatorMultiply(Var("a"), Neg(new ZUN_operatorPlus(Var("b"), Var("c")))), "a*(-(b+c))"},
        {new ZUN_operatorPlus(Neg(new ZUN_operatorMultiply(Var("a"), Var("b"))), Var("c")), "-(a*b)+c"},
        {new ZUN_operatorMinus(Var("a"), Neg(Var("b"))), "a--b"},
        {new ZUN_operatorExp(Neg(Num(2)), Num(2)), "-2^2"},
        {Neg(new ZUN_operatorExp(Num(2), Num(2))), "-(2^2)"},
        {Neg(Var("a")), "-a"},
        {new ZUN_operatorLE(new ZUN_operatorPlus(Var("a"), Num(1)), Var("b")), "a+1<=b"},
        {new ZUN_operatorEQ(Var("a"), new ZUN_operatorEQ(Var("b"), Var("c"))), "a=(b=c)"},
        {new ZUN_operatorNE(new ZUN_operatorLT(Var("a"), Var("b")), Var("c")), "a<b<>c"},
        {new ZUN_operatorPlus(new ZUN_operatorGT(Var("a"), Var("b")), Var("c")), "(a>b)+c"},
        {new ZUN_operatorConditional(Var("a"), Var("b"), Var("c")), "a ? b : c"},
        {new ZUN_operatorConditional(new ZUN_operatorConditional(Var("a"), Var("b"), Var("c")), Var("d"), Var("e")),
         "(a ? b : c) ? d : e"},
        {new ZUN_operatorConditional(Var("a"), new ZUN_operatorConditional(Var("b"), Var("c"), Var("d")),
                                     new ZUN_operatorConditional(Var("e"), Var("f"), Var("g"))),
         "a ? b ? c : d : e ? f : g"},
        {new ZUN_operatorConditional(new ZUN_operatorGE(Var("a"), Num(0)), Var("b"), Neg(Var("c"))), "a>=0 ? b : -c"},
        {new ZUN_operatorPlus(new ZUN_operatorConditional(Var("a"), Var("b"), Var("c")), Num(1)), "(a ? b : c)+1"},
        {new ZUN_variable("x", &t0), "x{t}"},
        {new ZUN_variable("x", &tm1), "x{t-1}"},
        {new ZUN_variable("x", &tp2), "x{t+2}"},
        {new ZUN_variable("x", &two), "x{2}"},
        {new ZUN_variable("x", &minusOne), "x{-1}"},
        {new ZUN_variable("x", &zero), "x{0}"},
        {Num(3.14159265), "3.14159"},
        {Num(1234567), "1.23457e+06"},
        {Num(1e-07), "1e-07"},
        {new ZUN_textLiteral("High state"), "\"High state\""},
        {Neg(new ZUN_textLiteral("x")), "-\"x\""},
    };
    for (const Case& c : cases) {
        Tree tree(c.tree);
        EXPECT_EQ(Text(*tree), c.text);
    }

    // Write leaves the node's own sign out.
    Tree negated(Neg(new ZUN_operatorPlus(Var("a"), Var("b"))));
    std::string own = "old content";
    negated->Write(own);
    EXPECT_EQ(own, "a+b");
    EXPECT_EQ(Text(*negated), "-(a+b)");

    // Calls: arguments with sign brackets only, never precedence brackets.
    Tree call(Call("Max", {Neg(Var("a")), Neg(new ZUN_operatorPlus(Var("a"), Var("b"))),
                           new ZUN_operatorConditional(Var("a"), Num(1), Num(2)), new ZUN_operatorEQ(Var("a"), Var("b"))}));
    ASSERT_TRUE(call);
    EXPECT_EQ(Text(*call), "Max(-a,-(a+b),a ? 1 : 2,a=b)");
    Tree pi(Call("pi", {}));
    ASSERT_TRUE(pi);
    EXPECT_EQ(Text(*pi), "Pi()");
    Tree unknown(new ZUN_unknownFunction("myFun"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Var("a"));
    static_cast<ZUN_function&>(*unknown).AddParameter(Num(2));
    EXPECT_EQ(Text(*unknown), "myFun(a,2)");
}

namespace {

// Folds once and reports (changed, text after).
std::pair<bool, std::string> FoldOnce(ZUN_expression* tree) {
    Tree holder(tree);
    ZUN_expression* root = holder.release();
    const bool changed = root->FoldConstants(&root);
    holder.reset(root);
    return {changed, Text(*holder)};
}

}  // namespace

TEST(ExpressionFold, EachRuleInOrder) {
    struct Case {
        const char* what;
        ZUN_expression* tree;
        bool changed;
        const char* text;
    };
    const Case cases[] = {
        // "+"
        {"plus sign", Neg(new ZUN_operatorPlus(Var("a"), Var("b"))), true, "-a+-b"},
        {"plus constants", new ZUN_operatorPlus(Num(2), Neg(Num(5))), true, "-3"},
        {"plus left zero", new ZUN_operatorPlus(Num(0), Neg(Var("a"))), true, "-a"},
        {"plus right zero", new ZUN_operatorPlus(Var("a"), Neg(Num(0))), true, "a"},
        {"plus negative constant", new ZUN_operatorPlus(Var("a"), Neg(Num(2))), true, "a-2"},
        {"plus constant first", new ZUN_operatorPlus(Num(2), Var("a")), true, "a+2"},
        {"plus merge plus", new ZUN_operatorPlus(new ZUN_operatorPlus(Var("a"), Num(1)), Num(2)), true, "a+3"},
        {"plus merge minus", new ZUN_operatorPlus(new ZUN_operatorMinus(Var("a"), Num(1)), Num(3)), true, "a+2"},
        {"plus merge to negative", new ZUN_operatorPlus(new ZUN_operatorMinus(Var("a"), Num(5)), Num(3)), true, "a+-2"},
        {"plus no rule", new ZUN_operatorPlus(Var("a"), Var("b")), false, "a+b"},
        {"plus folds children", new ZUN_operatorPlus(Var("a"), new ZUN_operatorMultiply(Num(2), Num(3))), true, "a+6"},
        // "-"
        {"minus sign", Neg(new ZUN_operatorMinus(Var("a"), Var("b"))), true, "b-a"},
        {"minus constants", new ZUN_operatorMinus(Num(3), Num(5)), true, "-2"},
        {"minus left zero", new ZUN_operatorMinus(Num(0), new ZUN_operatorPlus(Var("a"), Var("b"))), true, "-(a+b)"},
        {"minus right zero", new ZUN_operatorMinus(Var("a"), Num(0)), true, "a"},
        {"minus negative constant", new ZUN_operatorMinus(Var("a"), Neg(Num(2))), true, "a+2"},
        {"minus negative variable", new ZUN_operatorMinus(Num(2), Neg(Var("a"))), true, "2+a"},
        {"minus both negative variables", new ZUN_operatorMinus(Var("b"), Neg(Var("a"))), false, "b--a"},
        {"minus merge plus", new ZUN_operatorMinus(new ZUN_operatorPlus(Var("a"), Num(5)), Num(2)), true, "a+3"},
        {"minus merge minus", new ZUN_operatorMinus(new ZUN_operatorMinus(Var("a"), Num(5)), Num(2)), true, "a-7"},
        // "*"
        {"times sign", Neg(new ZUN_operatorMultiply(Var("a"), Var("b"))), true, "-a*b"},
        {"times constants", new ZUN_operatorMultiply(Neg(Num(2)), Num(3)), true, "-6"},
        {"times left zero", new ZUN_operatorMultiply(Num(0), Var("a")), true, "0"},
        {"times right zero", new ZUN_operatorMultiply(Var("a"), Neg(Num(0))), true, "0"},
        {"times left one", new ZUN_operatorMultiply(Num(1), Var("a")), true, "a"},
        {"times right one", new ZUN_operatorMultiply(Var("a"), Num(1)), true, "a"},
        {"times left minus one", new ZUN_operatorMultiply(Neg(Num(1)), Var("a")), true, "-a"},
        {"times right minus one", new ZUN_operatorMultiply(Neg(Var("a")), Neg(Num(1))), true, "a"},
        {"times distributes right", new ZUN_operatorMultiply(Var("a"), new ZUN_operatorMinus(Var("b"), Var("c"))), true,
         "a*b-a*c"},
        {"times distributes left", new ZUN_operatorMultiply(new ZUN_operatorPlus(Var("a"), Var("b")), Var("c")), true,
         "a*c+b*c"},
        {"times distributes both minus",
         new ZUN_operatorMultiply(new ZUN_operatorMinus(Var("a"), Var("b")), new ZUN_operatorMinus(Var("c"), Var("d"))),
         true, "a*c-a*d-b*c+b*d"},
        // "/"
        {"divide sign", Neg(new ZUN_operatorDivide(Var("a"), Var("b"))), true, "-a/b"},
        {"divide constants", new ZUN_operatorDivide(Num(6), Neg(Num(4))), true, "-1.5"},
        {"divide zero by", new ZUN_operatorDivide(Num(0), Var("a")), true, "0"},
        {"divide by one", new ZUN_operatorDivide(Var("a"), Num(1)), true, "a"},
        {"divide by zero stops", new ZUN_operatorDivide(new ZUN_operatorPlus(Num(1), Num(2)), Num(0)), false, "(1+2)/0"},
        {"divide by zero kept, variable", new ZUN_operatorDivide(Var("a"), Num(0)), false, "a/0"},
        {"divide by constant", new ZUN_operatorDivide(Var("a"), Num(4)), true, "0.25*a"},
        {"divide distributes", new ZUN_operatorDivide(new ZUN_operatorMinus(Var("a"), Var("b")), Var("c")), true,
         "a/c-b/c"},
        {"divide same variable", new ZUN_operatorDivide(Var("x"), Var("x")), true, "1"},
        {"divide opposite variables", new ZUN_operatorDivide(Var("x"), Neg(Var("x"))), false, "x/-x"},
        {"divide different variables", new ZUN_operatorDivide(Var("x"), Var("y")), false, "x/y"},
        // "^"
        {"power constants", new ZUN_operatorExp(Num(2), Num(3)), true, "8"},
        {"power zero", new ZUN_operatorExp(Var("a"), Num(0)), true, "1"},
        {"power zero negated", Neg(new ZUN_operatorExp(Var("a"), Neg(Num(0)))), true, "-1"},
        {"power no rule", new ZUN_operatorExp(Var("a"), Num(2)), false, "a^2"},
        // comparisons
        {"less constants", new ZUN_operatorLT(Num(2), Num(3)), true, "1"},
        {"less negated", Neg(new ZUN_operatorLT(Num(2), Num(3))), true, "-1"},
        {"equal constants", new ZUN_operatorEQ(Num(2), Num(3)), true, "0"},
        {"not-equal constants", new ZUN_operatorNE(Num(2), Num(3)), true, "1"},
        {"less keeps children", new ZUN_operatorLT(Var("a"), new ZUN_operatorPlus(Num(1), Num(2))), false, "a<1+2"},
        // conditional and calls fold their parts
        {"conditional", new ZUN_operatorConditional(new ZUN_operatorPlus(Num(1), Num(2)), Var("a"),
                                                    new ZUN_operatorMultiply(Var("b"), Num(1))),
         true, "3 ? a : b"},
        {"conditional unchanged", new ZUN_operatorConditional(Var("a"), Var("b"), Var("c")), false, "a ? b : c"},
        {"call", Call("Max", {new ZUN_operatorPlus(Num(1), Num(2)), Var("a")}), true, "Max(3,a)"},
        {"leaf", Var("a"), false, "a"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.tree, nullptr) << c.what;
        const auto result = FoldOnce(c.tree);
        EXPECT_EQ(result.first, c.changed) << c.what;
        EXPECT_EQ(result.second, c.text) << c.what;
    }
}

TEST(ExpressionFold, ResultSignsAndSingleRewrite) {
    // -(2^2) folds to a constant with sign -1 and value 4.
    ZUN_expression* root = Neg(new ZUN_operatorExp(Num(2), Num(2)));
    EXPECT_TRUE(root->FoldConstants(&root));
    Tree folded(root);
    ASSERT_EQ(folded->GetType(), ZUN_EXPR_CONSTANT);
    EXPECT_EQ(folded->GetSign(), -1);
    EXPECT_EQ(static_cast<ZUN_constant&>(*folded).GetValue(), 4.0);

    // Dividing by a negative constant: the reciprocal keeps sign 1 and a negative value.
    root = new ZUN_operatorDivide(Var("a"), Neg(Num(4)));
    EXPECT_TRUE(root->FoldConstants(&root));
    Tree product(root);
    const auto* reciprocal = static_cast<ZUN_binaryOperator&>(*product).GetLeft();
    EXPECT_EQ(reciprocal->GetSign(), 1);
    EXPECT_EQ(static_cast<const ZUN_constant*>(reciprocal)->GetValue(), -0.25);

    // (2*x)*3 becomes 3*(2*x), and a second call changes nothing.
    root = new ZUN_operatorMultiply(new ZUN_operatorMultiply(Num(2), Var("x")), Num(3));
    EXPECT_TRUE(root->FoldConstants(&root));
    EXPECT_FALSE(root->FoldConstants(&root));
    Tree swapped(root);
    EXPECT_EQ(Text(*swapped), "3*(2*x)");

    // (x+1)*(x-1): one call distributes, later calls simplify the unit products.
    root = new ZUN_operatorMultiply(new ZUN_operatorPlus(Var("x"), Num(1)), new ZUN_operatorMinus(Var("x"), Num(1)));
    EXPECT_TRUE(root->FoldConstants(&root));
    EXPECT_EQ(Text(*root), "x*x-x*1+1*x-1*1");
    // The second call removes every unit factor at once; the third finds nothing.
    EXPECT_TRUE(root->FoldConstants(&root));
    EXPECT_EQ(Text(*root), "x*x-x+x-1");
    EXPECT_FALSE(root->FoldConstants(&root));
    Tree simplified(root);
    for (double x : {-2.0, 0.5, 3.0}) {
        SetVariableValue(*simplified, "x", x);
        EXPECT_DOUBLE_EQ(EvaluateArgument(simplified.get(), nullptr), (x + 1) * (x - 1));
    }

    // Signed factors of a distributed product keep the product's value.
    root = new ZUN_operatorMultiply(Neg(new ZUN_operatorPlus(Var("a"), Var("b"))), new ZUN_operatorMinus(Var("c"), Var("d")));
    EXPECT_TRUE(root->FoldConstants(&root));
    Tree distributed(root);
    SetVariableValue(*distributed, "a", 1.5);
    SetVariableValue(*distributed, "b", 2.0);
    SetVariableValue(*distributed, "c", 7.0);
    SetVariableValue(*distributed, "d", 3.0);
    EXPECT_DOUBLE_EQ(EvaluateArgument(distributed.get(), nullptr), -(1.5 + 2.0) * (7.0 - 3.0));

    // A negated inner sum is not merged with the outer constant as if unsigned.
    root = new ZUN_operatorPlus(Neg(new ZUN_operatorPlus(Var("a"), Num(1))), Num(2));
    root->FoldConstants(&root);
    Tree merged(root);
    SetVariableValue(*merged, "a", 5.0);
    EXPECT_DOUBLE_EQ(EvaluateArgument(merged.get(), nullptr), -(5.0 + 1) + 2);
}

namespace {

// |a| summed over the tree's terms: a bound on the size of the rounding
// errors that rewriting the tree may change.
double Magnitude(const ZUN_expression& node) {
    switch (node.GetType()) {
        case ZUN_EXPR_PLUS:
        case ZUN_EXPR_MINUS: {
            const auto& op = static_cast<const ZUN_binaryOperator&>(node);
            return Magnitude(*op.GetLeft()) + Magnitude(*op.GetRight());
        }
        case ZUN_EXPR_MULTIPLY: {
            const auto& op = static_cast<const ZUN_binaryOperator&>(node);
            return Magnitude(*op.GetLeft()) * Magnitude(*op.GetRight());
        }
        case ZUN_EXPR_DIVIDE: {
            const auto& op = static_cast<const ZUN_binaryOperator&>(node);
            return Magnitude(*op.GetLeft()) / std::fabs(EvaluateArgument(op.GetRight(), nullptr));
        }
        default: return std::fabs(EvaluateArgument(&node, nullptr));
    }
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
        ZUN_expression* root = original->Clone();
        int calls = 0;
        while (calls < 50 && root->FoldConstants(&root)) ++calls;
        Tree folded(root);
        rewrites += calls;
        for (int point = 0; point < 3; ++point) {
            for (const char* name : {"a", "b", "c"}) {
                // |values| in [0.5, 2]: divisors stay away from zero.
                const double value = maker.Uniform(0.5, 2.0) * (maker.Below(2) == 0 ? 1 : -1);
                SetVariableValue(*original, name, value);
                SetVariableValue(*folded, name, value);
            }
            const double before = EvaluateArgument(original.get(), nullptr);
            const double after = EvaluateArgument(folded.get(), nullptr);
            const double tolerance = 1e-9 * (1.0 + Magnitude(*original));
            EXPECT_NEAR(after, before, tolerance) << Text(*original) << "  folded to  " << Text(*folded);
        }
    }
    EXPECT_GT(rewrites, 400);  // the trees did get rewritten
}

namespace {

// Solves (node = y) for `name` by one step and writes "remaining = other".
std::string StepText(ZUN_expression* node, const std::string& name, bool* solved) {
    ZUN_expression* remaining = node;
    ZUN_expression* other = Var("y");
    *solved = remaining->SolveStep(name, &remaining, &other);
    Tree left(remaining), right(other);
    return Text(*left) + " = " + Text(*right);
}

}  // namespace

TEST(ExpressionSolve, StepsBuildTheInverseOnTheOtherSide) {
    struct Case {
        ZUN_expression* node;
        const char* name;
        bool solved;
        const char* text;
    };
    const Case cases[] = {
        {new ZUN_operatorPlus(Var("x"), Var("a")), "x", true, "x = y-a"},
        {new ZUN_operatorPlus(Var("a"), Var("x")), "x", true, "x = y-a"},
        {new ZUN_operatorMinus(Var("x"), Var("a")), "x", true, "x = y+a"},
        {new ZUN_operatorMinus(Var("a"), Var("x")), "x", true, "x = a-y"},
        {new ZUN_operatorMultiply(Var("x"), Var("a")), "x", true, "x = y/a"},
        {new ZUN_operatorMultiply(Var("a"), Var("x")), "x", true, "x = y/a"},
        {new ZUN_operatorDivide(Var("x"), Var("a")), "x", true, "x = y*a"},
        {new ZUN_operatorDivide(Var("a"), Var("x")), "x", true, "x = a/y"},
        {new ZUN_operatorExp(Var("x"), Var("a")), "x", true, "x = y^(1/a)"},
        {new ZUN_operatorExp(Var("a"), Var("x")), "x", true, "x = Ln(y)/Ln(a)"},
        {new ZUN_operatorPlus(new ZUN_operatorMultiply(Num(2), Var("x")), Var("a")), "x", true, "2*x = y-a"},
        {new ZUN_operatorPlus(Var("x"), Neg(Var("a"))), "x", true, "x = y--a"},
        {Neg(Var("x")), "x", false, "-x = y"},
        // A step rewrites by the node's kind alone and ignores its own sign.
        {Neg(new ZUN_operatorPlus(Var("x"), Var("a"))), "x", true, "x = y-a"},
        {Neg(new ZUN_operatorMinus(Var("a"), Var("x"))), "x", true, "x = a-y"},
        {Neg(Call("Exp", {Var("x")})), "x", true, "x = Ln(y)"},
        {Call("Exp", {Var("x")}), "x", true, "x = Ln(y)"},
        {Call("Ln", {Var("x")}), "x", true, "x = Exp(y)"},
        {Call("Sin", {Neg(Var("x"))}), "x", true, "-x = Asin(y)"},
        {Call("Asin", {Var("x")}), "x", true, "x = Sin(y)"},
        {Call("Cos", {Var("x")}), "x", true, "x = Acos(y)"},
        {Call("Acos", {Var("x")}), "x", true, "x = Cos(y)"},
        {Call("Tan", {Var("x")}), "x", true, "x = Atan(y)"},
        {Call("Atan", {Var("x")}), "x", true, "x = Tan(y)"},
        {Call("Sqr", {Var("x")}), "x", true, "x = Sqrt(y)"},
        {Call("Sqrt", {Var("x")}), "x", true, "x = Sqr(y)"},
        {Call("Pow10", {Var("x")}), "x", true, "x = Log10(y)"},
        {Call("Log10", {Var("x")}), "x", true, "x = Pow10(y)"},
        {Call("Log", {Var("x"), Num(2)}), "x", true, "x = 2^y"},
        {Call("Log", {Num(8), Var("b")}), "b", true, "b = 8^(1/y)"},
        {Call("Abs", {Var("x")}), "x", false, "Abs(x) = y"},
        {Call("Max", {Var("x"), Num(1)}), "x", false, "Max(x,1) = y"},
        {new ZUN_operatorLT(Var("x"), Var("a")), "x", false, "x<a = y"},
        {new ZUN_operatorEQ(Var("x"), Var("a")), "x", false, "x=a = y"},
        {new ZUN_operatorConditional(Var("x"), Var("a"), Var("b")), "x", false, "x ? a : b = y"},
        {new ZUN_unknownFunction("f"), "x", false, "f() = y"},
        {Var("x"), "x", false, "x = y"},
        {Num(1), "x", false, "1 = y"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.node, nullptr) << c.text;
        bool solved = false;
        EXPECT_EQ(StepText(c.node, c.name, &solved), c.text);
        EXPECT_EQ(solved, c.solved) << c.text;
    }
}

TEST(ExpressionLeaf, ForeignLeavesActAsLeaves) {
    int evaluations = 0;
    auto* leaf = new CountingLeaf(4.0, &evaluations);
    Tree tree(new ZUN_operatorMultiply(leaf, Neg(new CountingLeaf(0.5, &evaluations))));
    EXPECT_EQ(tree->GetType(), ZUN_EXPR_MULTIPLY);
    EXPECT_EQ(leaf->GetType(), -1);
    EXPECT_TRUE(leaf->IsDeterministic());
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), -2.0);
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(Text(*tree), "leaf*-leaf");
    ZUN_expression* root = tree.release();
    EXPECT_FALSE(root->FoldConstants(&root));
    tree.reset(root);
    ZUN_expression* leafHolder = leaf;
    ZUN_expression* other = Var("y");
    Tree otherOwner(other);
    EXPECT_FALSE(leaf->SolveStep("x", &leafHolder, &other));
    std::vector<std::string> names;
    GetVariableNames(*tree, names);
    EXPECT_TRUE(names.empty());
}
