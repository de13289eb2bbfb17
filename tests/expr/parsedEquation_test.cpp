// Parsed equations: parsing, flags, the side operations, and solving.
#include "expr/parsedEquation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "expr/evalContext.h"
#include "expr/parser.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using velom_test::Call;
using velom_test::Neg;
using velom_test::Num;
using velom_test::Tree;
using velom_test::Var;

namespace {

std::string Text(const ZUN_parsedEquation& equation) {
    std::string text;
    equation.ToString(text);
    return text;
}

ZUN_parsedEquation Parsed(const std::string& text) {
    ZUN_parsedEquation equation("unused");
    int position = -1;
    std::string message;
    EXPECT_EQ(equation.Parse(text, &position, &message, nullptr, nullptr), 0) << text << ": " << message;
    return equation;
}

// The value of the right side with the given variable values.
double RightValue(ZUN_parsedEquation& equation, const std::vector<std::pair<std::string, double>>& values) {
    for (const auto& entry : values) SetVariableValue(*equation.GetRight(), entry.first, entry.second);
    return EvaluateArgument(equation.GetRight(), nullptr);
}

// Swaps the two sides and renames every variable "old" to "new".
class SwappingPatcher : public ZUN_equationPatcher {
public:
    void VisitVariable(ZUN_variable& variable) override {
        if (variable.GetName() == "old") variable.SetName("new");
    }
    void Patch(ZUN_expression** left, ZUN_expression** right) override {
        std::swap(*left, *right);
        (*left)->Walk(*this);
        // Replace the right side by a random call: the flags must follow.
        delete *right;
        *right = Call("Normal", {Num(0), Num(1)});
    }
};

}  // namespace

TEST(ParsedEquation, ParseFlagsAndErrors) {
    ZUN_parsedEquation initial("x");
    EXPECT_EQ(Text(initial), "x=0");
    EXPECT_TRUE(initial.IsConstant());
    EXPECT_FALSE(initial.IsRandom());

    // Constant: fewer than two distinct names, counted per side. A conditional
    // binds looser than "=": not an equation.
    struct Case { const char* text; int result; bool constant, random; const char* written; };
    const Case cases[] = {
        {"y = a*2 + Sqrt(b)", 0, false, false, "y=a*2+Sqrt(b)"}, {"x = 5", 0, true, false, "x=5"},
        {"x = x*2", 0, false, false, "x=x*2"},      {"3 = x*x", 0, true, false, "3=x*x"},
        {"x = Normal(0, 1)", 0, false, true, "x=Normal(0,1)"},
        {"y", -3, false, false, ""},               {"y = x ? 1 : 2", -3, false, false, ""},
        {"x = (a", -2, false, false, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        ZUN_parsedEquation equation("x");
        EXPECT_EQ(equation.Parse(row.text, nullptr, nullptr, nullptr, nullptr), row.result);
        EXPECT_EQ(Text(equation), row.written);
        if (row.result != 0) {
            EXPECT_EQ(equation.GetLeft(), nullptr);
            EXPECT_EQ(equation.GetRight(), nullptr);
            EXPECT_EQ(equation.SolveFor("x"), -2);
            continue;
        }
        EXPECT_EQ(equation.IsConstant(), row.constant);
        EXPECT_EQ(equation.IsRandom(), row.random);
    }

    ZUN_parsedEquation equation("x");
    int position = -1;
    std::string message;
    ZUN_nodePositions positions;
    EXPECT_EQ(equation.Parse("y = a*2 + Sqrt(b)", &position, &message, &positions, nullptr), 0);
    std::map<int, int> typeAt;  // y, a, 2, Sqrt, b
    for (const auto& entry : positions) typeAt[entry.second] = entry.first->GetType();
    EXPECT_EQ(typeAt, (std::map<int, int>{{0, ZUN_EXPR_VARIABLE}, {4, ZUN_EXPR_VARIABLE}, {6, ZUN_EXPR_CONSTANT},
                                          {10, ZUN_EXPR_FUNCTION}, {15, ZUN_EXPR_VARIABLE}}));
    EXPECT_EQ(positions.size(), 5u);
    EXPECT_EQ(equation.Parse("y", &position, &message, nullptr, nullptr), -3);
    EXPECT_EQ(message, "Toplevel '=' sign missing in equation");
    EXPECT_EQ(equation.Parse("x = (a", &position, &message, nullptr, nullptr), -2);
    EXPECT_EQ(message, "')' expected");
    EXPECT_EQ(position, 6);

    // A factory resolves user-defined calls.
    ZUN_extFunctionContainer functions;
    ASSERT_TRUE(functions.AddDefinition("half(v) = v/2", position, message)) << message;
    EXPECT_EQ(equation.Parse("z = half(w)", &position, &message, nullptr, &functions), 0);
    EXPECT_EQ(RightValue(equation, {{"w", 9.0}}), 4.5);
}

TEST(ParsedEquation, SideOperations) {
    ZUN_parsedEquation equation("s");
    ZUN_subscript t1{-1, "t"};
    equation.SetSumOfVariables("s", {"a", "b"}, &t1);
    EXPECT_EQ(Text(equation), "s{t-1}=a+b");
    EXPECT_FALSE(equation.IsConstant());
    equation.SetSumOfVariables("s", {}, nullptr);
    EXPECT_EQ(Text(equation), "s=0");
    EXPECT_TRUE(equation.IsConstant());
    equation.AddVariableToRight("c", &t1);
    EXPECT_EQ(Text(equation), "s=c{t-1}");
    EXPECT_FALSE(equation.IsConstant());
    equation.AddVariableToRight("d", nullptr);
    EXPECT_EQ(Text(equation), "s=c{t-1}+d");
    EXPECT_TRUE(equation.ContainsVariable("c"));
    EXPECT_TRUE(equation.ContainsVariable("s"));
    EXPECT_FALSE(equation.ContainsVariable("t"));
    equation.RenameVariable("c", "cc");
    EXPECT_EQ(Text(equation), "s=cc{t-1}+d");

    ZUN_parsedEquation mixed = Parsed("b + a*q = a - c + b");
    std::vector<std::string> names{"junk"};
    mixed.CollectVariables(names);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "q", "c"}));
    // Replacing by constants: a name occurring nowhere changes nothing.
    EXPECT_EQ(mixed.ReplaceVariablesByConstants({{"a", 1.0}, {"zz", 2.0}}), -3);
    EXPECT_EQ(Text(mixed), "b+a*q=a-c+b");
    ZUN_parsedEquation single = Parsed("x = -y");
    EXPECT_EQ(single.ReplaceVariablesByConstants({{"x", 4.0}, {"y", 3.0}}), 0);
    EXPECT_EQ(Text(single), "4=-3");
    EXPECT_FALSE(single.IsConstant());  // no names left
    ZUN_parsedEquation moved = Parsed("y = 2*x");
    moved.MoveToRight();
    EXPECT_EQ(Text(moved), "0=2*x-y");

    // Binding both sides to one context.
    ZUN_parsedEquation bound = Parsed("y = a*b");
    ZUN_evalContext context(3);
    for (const char* name : {"a", "b", "y"}) context.AddVariable(name);
    bound.Bind(context);
    context.GetValues() = {3.0, 4.0, 0.0};
    EXPECT_EQ(EvaluateArgument(bound.GetRight(), &context), 12.0);
    EXPECT_EQ(static_cast<ZUN_variable*>(bound.GetLeft())->GetSlot(), 2);

    // Copies are deep; assignment too.
    ZUN_parsedEquation copy(bound);
    bound.RenameVariable("a", "q");
    EXPECT_EQ(Text(copy), "y=a*b");
    copy = bound;
    EXPECT_EQ(Text(copy), "y=q*b");
    copy = copy;
    EXPECT_EQ(Text(copy), "y=q*b");

    // A patcher rewrites the sides; the flags follow.
    ZUN_parsedEquation patched = Parsed("y = old + 1");
    SwappingPatcher patcher;
    patched.ApplyPatcher(patcher);
    EXPECT_EQ(Text(patched), "new+1=Normal(0,1)");
    EXPECT_TRUE(patched.IsRandom());

    // Relinking user-defined calls refreshes the random flag.
    ZUN_extFunctionContainer before, after;
    int position = 0;
    std::string message;
    ASSERT_TRUE(before.AddDefinition("f(v) = v", position, message));
    ASSERT_TRUE(after.AddDefinition("f(v) = v + Uniform(0, 1)", position, message));
    ZUN_parsedEquation user("u");
    ASSERT_EQ(user.Parse("u = f(2)", nullptr, nullptr, nullptr, &before), 0);
    EXPECT_FALSE(user.IsRandom());
    user.PatchFunctionReferences(after);
    EXPECT_TRUE(user.IsRandom());
}

TEST(ParsedEquation, SolveForTheCasesOfTheLanguage) {
    // Solved for the name, the left side is the bare variable with sign 1 and
    // the right side has the expected value at each y. A negated sum at the
    // top: folding moves its sign into the operands before the steps.
    struct Solvable {
        const char* text;
        const char* name;
        double (*expected)(double y);
        bool constant, random;
        const char* written;
    };
    const Solvable solvable[] = {
        {"x + y = 10", "y", [](double x) { return 10 - x; }, false, false, nullptr},
        {"-x = y", "x", [](double y) { return -y; }, false, false, "x=-y"},
        {"-(x+1) = y", "x", [](double y) { return -y - 1; }, false, false, nullptr},
        {"x = 5", "x", [](double) { return 5.0; }, true, false, "x=5"},
        {"x = Normal(y, 1)", "x", nullptr, false, true, nullptr},
    };
    for (const Solvable& row : solvable) {
        SCOPED_TRACE(row.text);
        ZUN_parsedEquation equation = Parsed(row.text);
        ASSERT_EQ(equation.SolveFor(row.name), 0);
        ASSERT_EQ(equation.GetLeft()->GetType(), ZUN_EXPR_VARIABLE);
        EXPECT_EQ(static_cast<ZUN_variable*>(equation.GetLeft())->GetName(), row.name);
        EXPECT_EQ(equation.GetLeft()->GetSign(), 1);
        EXPECT_EQ(equation.IsConstant(), row.constant);
        EXPECT_EQ(equation.IsRandom(), row.random);
        EXPECT_EQ(Text(equation), row.written != nullptr ? row.written : Text(equation));
        const char* other = row.name[0] == 'x' ? "y" : "x";
        for (double y : {-2.5, 0.0, 0.5, 4.0}) {
            if (row.expected == nullptr) break;
            EXPECT_EQ(RightValue(equation, {{other, y}}), row.expected(y)) << y;
        }
    }

    // Cases that cannot be solved, a call of a user function among them.
    ZUN_extFunctionContainer functions;
    int position = 0;
    std::string message;
    ASSERT_TRUE(functions.AddDefinition("g(v) = v*3", position, message));
    for (const char* text : {"x*x = y", "y = If(x>0, 1, 2)", "y = a + b", "y = (x < 2) + 1", "y = Abs(x)",
                             "y = (x ? 1 : 2)", "y = g(x)"}) {
        ZUN_parsedEquation equation("y");
        ASSERT_EQ(equation.Parse(text, nullptr, nullptr, nullptr, &functions), 0) << text;
        EXPECT_EQ(equation.SolveFor("x"), -2) << text;
    }
}

namespace {

// Builds f(x, a, b, c) along a random path of invertible steps, keeping track
// of the path's value at the chosen point so that every step stays inside
// the domain where the forward operation is defined.
class InvertibleMaker {
public:
    explicit InvertibleMaker(std::uint32_t seed) : engine_(seed) {}

    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

    // A small tree over a, b, c and nonzero constants, never a sum at its root
    // when `product` is set (so that folding never copies the path).
    ZUN_expression* OffPath(int depth, bool product) {
        if (depth <= 0 || Below(3) == 0) {
            static const double kConstants[] = {0.5, 1.5, 2.0, 3.0, 1.0};
            ZUN_expression* leaf = Below(2) == 0 ? Var(std::string(1, static_cast<char>('a' + Below(3))))
                                                 : Num(kConstants[Below(5)]);
            if (Below(3) == 0) leaf->FlipSign();
            return leaf;
        }
        const int kind = product ? 2 + Below(2) : Below(4);
        ZUN_expression* left = OffPath(depth - 1, kind >= 2);
        ZUN_expression* right = OffPath(depth - 1, kind >= 2);
        ZUN_expression* node = kind == 0   ? static_cast<ZUN_expression*>(new ZUN_operatorPlus(left, right))
                               : kind == 1 ? static_cast<ZUN_expression*>(new ZUN_operatorMinus(left, right))
                               : kind == 2 ? static_cast<ZUN_expression*>(new ZUN_operatorMultiply(left, right))
                                           : static_cast<ZUN_expression*>(new ZUN_operatorDivide(left, right));
        if (Below(4) == 0) node->FlipSign();
        return node;
    }

    // One step around the path (value v at the point); null when the chosen
    // step does not fit the value.
    ZUN_expression* Step(ZUN_expression* path, double v, double& next) {
        const int kind = Below(12);
        if (kind <= 3) {  // + and -, either side
            ZUN_expression* other = OffPath(2, false);
            const double w = Value(*other);
            if (kind == 0) { next = v + w; return new ZUN_operatorPlus(path, other); }
            if (kind == 1) { next = w + v; return new ZUN_operatorPlus(other, path); }
            if (kind == 2) { next = v - w; return new ZUN_operatorMinus(path, other); }
            next = w - v;
            return new ZUN_operatorMinus(other, path);
        }
        if (kind <= 6) {  // * and /, with a factor that is not a sum
            ZUN_expression* other = OffPath(2, true);
            const double w = Value(*other);
            // A constant factor -1 would fold into a sign on the path node,
            // which the solve steps do not carry over.
            const bool minusOne = other->GetType() == ZUN_EXPR_CONSTANT && w == -1.0;
            if (minusOne || std::fabs(w) < 0.3 || std::fabs(w) > 20 || (kind == 6 && std::fabs(v) < 0.3)) {
                delete other;
                return nullptr;
            }
            if (kind == 4) {
                next = v * w;
                return Below(2) == 0 ? new ZUN_operatorMultiply(path, other) : new ZUN_operatorMultiply(other, path);
            }
            if (kind == 5) { next = v / w; return new ZUN_operatorDivide(path, other); }
            next = w / v;
            return new ZUN_operatorDivide(other, path);
        }
        if (kind == 7) {  // path ^ w with a positive base
            static const double kExponents[] = {0.5, 1.5, 2.0, 3.0};
            const double w = kExponents[Below(4)];
            if (v < 0.3 || v > 4) return nullptr;
            next = std::pow(v, w);
            return new ZUN_operatorExp(path, Num(w));
        }
        if (kind == 8) {  // w ^ path
            static const double kBases[] = {1.5, 2.0, 3.0};
            const double w = kBases[Below(3)];
            if (std::fabs(v) > 4) return nullptr;
            next = std::pow(w, v);
            return new ZUN_operatorExp(Num(w), path);
        }
        // Library functions with an inverse, on the range where the inverse
        // gives the argument back (the principal branch).
        struct Function {
            const char* name;
            double low, high;
            double (*apply)(double);
        };
        static const Function kFunctions[] = {
            {"Sin", -1.5, 1.5, [](double x) { return std::sin(x); }},
            {"Cos", 0.1, 3.0, [](double x) { return std::cos(x); }},
            {"Tan", -1.2, 1.2, [](double x) { return std::tan(x); }},
            {"Atan", -1e9, 1e9, [](double x) { return std::atan(x); }},
            {"Asin", -0.9, 0.9, [](double x) { return std::asin(x); }},
            {"Exp", -3, 3, [](double x) { return std::exp(x); }},
            {"Ln", 0.3, 1e9, [](double x) { return std::log(x); }}, {"Sqr", 0.1, 5, [](double x) { return x * x; }},
            {"Sqrt", 0.1, 1e9, [](double x) { return std::sqrt(x); }},
            {"Pow10", -2, 2, [](double x) { return std::pow(10.0, x); }},
            {"Log10", 0.3, 1e9, [](double x) { return std::log10(x); }},
        };
        if (kind == 9) {  // Log(path, base) or Log(base, path)
            if (Below(2) == 0) {
                if (v < 0.3) return nullptr;
                next = std::log(v) / std::log(2.0);
                return Call("Log", {path, Num(2)});
            }
            if (v < 1.3 || v > 50) return nullptr;
            next = std::log(5.0) / std::log(v);
            return Call("Log", {Num(5), path});
        }
        const Function& f = kFunctions[Below(static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]))];
        if (v < f.low || v > f.high) return nullptr;
        next = f.apply(v);
        return Call(f.name, {path});
    }

    void SetPoint(ZUN_expression& tree) const {
        for (int i = 0; i < 3; ++i) SetVariableValue(tree, std::string(1, static_cast<char>('a' + i)), point_[i]);
    }
    void ChoosePoint() {
        for (double& value : point_) value = Uniform(0.5, 2.0) * (Below(2) == 0 ? 1 : -1);
    }

private:
    double Value(ZUN_expression& tree) { return SetPoint(tree), EvaluateArgument(&tree, nullptr); }

    std::mt19937 engine_;
    double point_[3] = {1, 1, 1};
};

}  // namespace

TEST(ParsedEquation, RandomInvertibleEquationsSolveExactly) {
    InvertibleMaker maker(424242u);
    int solved = 0;
    for (int trial = 0; trial < 300; ++trial) {
        maker.ChoosePoint();
        double v = maker.Uniform(0.5, 2.0);
        const double x0 = v;
        ZUN_expression* path = Var("x");
        if (maker.Below(3) == 0) path->FlipSign(), v = -v;
        const int steps = 1 + maker.Below(5);
        for (int s = 0; s < steps; ++s) {
            double next = 0;
            ZUN_expression* wrapped = maker.Step(path, v, next);
            if (wrapped != nullptr && std::isfinite(next) && std::fabs(next) <= 1e3) {
                path = wrapped, v = next;
            } else if (wrapped != nullptr) {
                delete wrapped;  // owns the path now: start over with a fresh one
                path = Var("x"), v = x0;
            }
        }
        // path(x) = other + y, with y chosen so that x0 solves it.
        const Tree pathOwner(path), other(maker.OffPath(2, false));
        maker.SetPoint(*other);
        const double y0 = v - EvaluateArgument(other.get(), nullptr);
        const std::string left = velom_test::Text(*pathOwner), right = velom_test::Text(*other);
        const std::string text = maker.Below(2) == 0 ? left + " = " + right + " + y" : right + " + y = " + left;

        ZUN_parsedEquation equation = Parsed(text);
        ASSERT_EQ(equation.SolveFor("x"), 0) << text;
        ASSERT_EQ(equation.GetLeft()->GetType(), ZUN_EXPR_VARIABLE) << text;
        EXPECT_EQ(equation.GetLeft()->GetSign(), 1);
        maker.SetPoint(*equation.GetRight());
        SetVariableValue(*equation.GetRight(), "y", y0);
        const double x1 = EvaluateArgument(equation.GetRight(), nullptr);
        const std::string solution = Text(equation);
        ASSERT_TRUE(std::isfinite(x1)) << text << "  solved as  " << solution;

        // Substitute the solution back into the original equation.
        ZUN_parsedEquation original = Parsed(text);
        for (ZUN_expression* side : {original.GetLeft(), original.GetRight()}) {
            maker.SetPoint(*side);
            SetVariableValue(*side, "y", y0);
            SetVariableValue(*side, "x", x1);
        }
        const double l = EvaluateArgument(original.GetLeft(), nullptr), r = EvaluateArgument(original.GetRight(), nullptr);
        EXPECT_LT(std::fabs(l - r), 1e-9) << text << "  solved as  " << solution << "  x1=" << x1;
        ++solved;
    }
    EXPECT_EQ(solved, 300);
}
