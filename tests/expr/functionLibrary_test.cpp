// The function table and its evaluators, called through real call nodes:
// table order and lookup, deterministic results against the C library and
// published values, lazy evaluation observed through the generator's state,
// the random rows against the samplers' definitions, validators, and the
// Metalog fit cache.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numeric>
#include <set>
#include <string>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/functionEvaluators.h"
#include "expr/functionTable.h"
#include "expr/metalog.h"
#include "expr/randomVariates.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

ZUN_expression* C(double value) { return new ZUN_constant(value); }

ZUN_expression* Call(const char* name, std::initializer_list<ZUN_expression*> arguments) {
    std::unique_ptr<ZUN_stdFunction> call = LookupStdFunction(name);
    EXPECT_NE(call, nullptr) << name;
    for (ZUN_expression* a : arguments) call->AddParameter(a);
    return call.release();
}

// A draw that advances the generator: a visible side effect of evaluation.
ZUN_expression* Draw() { return Call("Uniform", {C(1.0), C(2.0)}); }

// Evaluates (and deletes) a tree in a context drawing from `generator`.
double Eval(ZUN_expression* tree, ZUN_random& generator) {
    std::unique_ptr<ZUN_expression> owned(tree);
    ZUN_evalContext context(0);
    context.SetGenerator(&generator);
    return EvaluateArgument(owned.get(), &context);
}

double Eval(ZUN_expression* tree) {
    ZUN_random generator(1);
    return Eval(tree, generator);
}

// Evaluates a tree and reports how many NextDouble draws it used, by
// comparing the generator with a copy advanced by Skip.
int CountDraws(ZUN_expression* tree, double* value = nullptr) {
    ZUN_random used(2024);
    const double v = Eval(tree, used);
    if (value != nullptr) *value = v;
    const std::uint32_t next = used.Next();
    for (int draws = 0; draws <= 64; ++draws) {
        ZUN_random reference(2024);
        reference.Skip(2 * draws);
        if (reference.Next() == next) return draws;
    }
    return -1;
}

// The library's rows written out by hand: name, count (negative = at least), random.
struct ExpectedRow {
    const char* name;
    int count;
    bool random;
};
const ExpectedRow kExpectedRows[] = {
    {"Abs", 1, false},         {"Acos", 1, false},       {"And", -2, false},       {"Asin", 1, false},
    {"Atan", 1, false},        {"Atan2", 2, false},      {"Bernoulli", 1, true},   {"Beta", 2, true},
    {"Binomial", 2, true},     {"Choose", -3, false},    {"Combin", 2, false},     {"Cos", 1, false},
    {"Cosh", 1, false},        {"CustomPDF", -4, true},  {"Discrete", -4, true},   {"Erf", 1, false},
    {"Exp", 1, false},         {"Exponential", 1, true}, {"Fact", 1, false},       {"FactDouble", 1, false},
    {"Gamma", 2, true},        {"Gammaln", 1, false},    {"GCD", 2, false},        {"If", 3, false},
    {"Inf", 0, false},         {"LCM", 2, false},        {"Ln", 1, false},         {"Log", 2, false},
    {"Log10", 1, false},       {"Lognormal", 2, true},   {"Max", -2, false},       {"Metalog", -7, true},
    {"MetalogA", -4, true},    {"Min", -2, false},       {"Mod", 2, false},        {"Multinomial", -2, false},
    {"Normal", 2, true},       {"NormalCDF", 3, false},  {"NormalPDF", 3, false},  {"Or", -2, false},
    {"Pi", 0, false},          {"Poisson", 1, true},     {"Pow10", 1, false},      {"Round", 1, false},
    {"Sign", 1, false},        {"Sin", 1, false},        {"Sinh", 1, false},       {"Sqr", 1, false},
    {"Sqrt", 1, false},        {"SqrtPi", 1, false},     {"Steps", -3, true},      {"Sum", -2, false},
    {"SumSq", -2, false},      {"Switch", -2, false},    {"Tan", 1, false},        {"Tanh", 1, false},
    {"Triangular", 3, true},   {"Trim", 3, false},       {"Truncate", 1, false},   {"TruncNormal", -3, true},
    {"Uniform", 2, true},      {"UniformInt", 2, true},  {"Weibull", 2, true},     {"Xor", -2, false},
};

}  // namespace

TEST(FunctionLibrary, TableIsSortedCompleteAndFoundIgnoringCase) {
    ASSERT_EQ(GetFunctionTableSize(), 64);
    const ZUN_functionRow* table = GetFunctionTable();
    for (int i = 1; i < 64; ++i) {
        EXPECT_LT(strcasecmp(table[i - 1].name, table[i].name), 0) << table[i - 1].name << " / " << table[i].name;
    }
    std::set<std::string> seen;
    for (const ExpectedRow& expected : kExpectedRows) {
        seen.insert(expected.name);
        const ZUN_functionRow* row = FindFunctionRow(expected.name);
        ASSERT_NE(row, nullptr) << expected.name;
        EXPECT_STREQ(row->name, expected.name);
        EXPECT_EQ(row->parameterCount, expected.count) << expected.name;
        EXPECT_EQ(row->random, expected.random) << expected.name;
        EXPECT_NE(row->evaluator, nullptr) << expected.name;
        std::string upper = expected.name;
        std::string lower = expected.name;
        std::string mixed = expected.name;
        for (size_t i = 0; i < upper.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
            if (i % 2 == 1) mixed[i] = upper[i];
        }
        EXPECT_EQ(FindFunctionRow(upper.c_str()), row) << upper;
        EXPECT_EQ(FindFunctionRow(lower.c_str()), row) << lower;
        EXPECT_EQ(FindFunctionRow(mixed.c_str()), row) << mixed;
    }
    EXPECT_EQ(seen.size(), 64u);
    for (const char* absent : {"", "A", "Abss", "Zzz", "Log2", "Normal ", "Truncat", "aaa", "xor2"}) {
        EXPECT_EQ(FindFunctionRow(absent), nullptr) << absent;
    }
    EXPECT_EQ(FindFunctionRow(nullptr), nullptr);

    // Only these rows carry validators.
    const std::set<std::string> validated = {"CustomPDF", "Discrete", "Metalog", "Steps", "TruncNormal"};
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(table[i].validator != nullptr, validated.count(table[i].name) == 1) << table[i].name;
    }
    // The lookup gives call nodes with the table's spelling and counts.
    int count = 0;
    bool atLeast = false;
    std::unique_ptr<ZUN_stdFunction> node = LookupStdFunction("truncnormal", &count, &atLeast);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "TruncNormal");
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(atLeast);
    EXPECT_TRUE(node->IsRandom());
    node = LookupStdFunction("ATAN2", &count, &atLeast);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(atLeast);
    EXPECT_FALSE(node->IsRandom());
}

TEST(FunctionLibrary, GammalnMatchesTheCLibrary) {
    // The six-term Lanczos series is accurate to about 2e-10 absolute; its
    // relative error against lgamma stays below 1e-10 away from the zeros at 1 and 2.
    for (double x = 0.05; x < 200.0; x *= 1.07) {
        const double expected = std::lgamma(x);
        const double got = Eval(Call("Gammaln", {C(x)}));
        EXPECT_NEAR(got, expected, 1e-10 * std::fabs(expected) + 2e-10) << "x " << x;
    }
}

TEST(FunctionLibrary, ErrorFunctionAndNormalFormulas) {
    // Published values of erf.
    EXPECT_NEAR(Eval(Call("Erf", {C(0.5)})), 0.5204998778130465, 1e-15);
    EXPECT_NEAR(Eval(Call("Erf", {C(1.0)})), 0.8427007929497149, 1e-15);
    EXPECT_NEAR(Eval(Call("Erf", {C(2.0)})), 0.9953222650189527, 1e-15);
    EXPECT_NEAR(Eval(Call("Erf", {C(-1.0)})), -0.8427007929497149, 1e-15);
    // Standard normal table: Phi(1.96) = 0.9750021048517795, Phi(-1) = 0.15865525393145707.
    EXPECT_NEAR(Eval(Call("NormalCDF", {C(1.96), C(0), C(1)})), 0.9750021048517795, 1e-14);
    EXPECT_NEAR(Eval(Call("NormalCDF", {C(-1), C(0), C(1)})), 0.15865525393145707, 1e-14);
    for (double x : {-3.0, -0.4, 0.0, 1.3, 4.0}) {
        EXPECT_NEAR(Eval(Call("NormalCDF", {C(x), C(2.0), C(1.5)})), 0.5 * std::erfc(-(x - 2.0) / (1.5 * std::sqrt(2.0))),
                    1e-14)
            << x;
        const double z = (x - 2.0) / 1.5;
        EXPECT_NEAR(Eval(Call("NormalPDF", {C(x), C(2.0), C(1.5)})),
                    std::exp(-z * z / 2) / (1.5 * std::sqrt(2 * M_PI)), 1e-15)
            << x;
    }
    EXPECT_NEAR(Eval(Call("NormalPDF", {C(0), C(0), C(1)})), 0.3989422804014327, 1e-16);
}

TEST(FunctionLibrary, ElementaryFunctions) {
    EXPECT_EQ(Eval(Call("Abs", {C(-2.5)})), 2.5);
    EXPECT_NEAR(Eval(Call("Acos", {C(0.5)})), M_PI / 3, 1e-15);
    EXPECT_NEAR(Eval(Call("Asin", {C(0.5)})), M_PI / 6, 1e-15);
    EXPECT_NEAR(Eval(Call("Atan", {C(1)})), M_PI / 4, 1e-15);
    // Atan2(first, second): the angle of the point (second, first).
    EXPECT_NEAR(Eval(Call("Atan2", {C(1), C(0)})), M_PI / 2, 1e-15);
    EXPECT_NEAR(Eval(Call("Atan2", {C(0), C(-1)})), M_PI, 1e-15);
    EXPECT_NEAR(Eval(Call("Atan2", {C(-1), C(-1)})), -3 * M_PI / 4, 1e-15);
    EXPECT_NEAR(Eval(Call("Cos", {C(M_PI / 3)})), 0.5, 1e-15);
    EXPECT_NEAR(Eval(Call("Cosh", {C(1)})), (M_E + 1 / M_E) / 2, 1e-15);
    EXPECT_NEAR(Eval(Call("Sinh", {C(1)})), (M_E - 1 / M_E) / 2, 1e-15);
    EXPECT_NEAR(Eval(Call("Tanh", {C(1)})), (M_E * M_E - 1) / (M_E * M_E + 1), 1e-15);
    EXPECT_NEAR(Eval(Call("Sin", {C(M_PI / 6)})), 0.5, 1e-15);
    EXPECT_NEAR(Eval(Call("Tan", {C(M_PI / 4)})), 1.0, 1e-15);
    EXPECT_NEAR(Eval(Call("Exp", {C(1)})), M_E, 1e-15);
    EXPECT_NEAR(Eval(Call("Ln", {C(M_E)})), 1.0, 1e-15);
    EXPECT_NEAR(Eval(Call("Log", {C(8), C(2)})), 3.0, 1e-15);
    EXPECT_NEAR(Eval(Call("Log", {C(0.01), C(10)})), -2.0, 1e-15);
    EXPECT_NEAR(Eval(Call("Log10", {C(1000)})), 3.0, 1e-15);
    EXPECT_EQ(Eval(Call("Pow10", {C(2)})), 100.0);
    EXPECT_EQ(Eval(Call("Sqr", {C(-3)})), 9.0);
    EXPECT_EQ(Eval(Call("Sqrt", {C(16)})), 4.0);
    EXPECT_NEAR(Eval(Call("SqrtPi", {C(4)})), 2 * std::sqrt(M_PI), 1e-15);
    EXPECT_EQ(Eval(Call("Pi", {})), 3.141592653589793);
    EXPECT_EQ(Eval(Call("Inf", {})), kInf);
    EXPECT_TRUE(std::isnan(Eval(Call("Sqrt", {C(-1)}))));
    EXPECT_EQ(Eval(Call("Ln", {C(0)})), -kInf);
    // Arguments are read with the sign of their node.
    ZUN_expression* negated = C(1.0);
    negated->SetSign(-1);
    EXPECT_NEAR(Eval(Call("Exp", {negated})), 1 / M_E, 1e-16);
    ZUN_expression* negatedSum = Call("Sum", {C(1), C(2)});
    negatedSum->SetSign(-1);
    EXPECT_EQ(Eval(Call("Sum", {C(5), negatedSum})), 2.0);
}

TEST(FunctionLibrary, RoundingAndRemainders) {
    EXPECT_EQ(Eval(Call("Round", {C(2.5)})), 3.0);
    EXPECT_EQ(Eval(Call("Round", {C(-2.5)})), -2.0);
    EXPECT_EQ(Eval(Call("Round", {C(-2.6)})), -3.0);
    // floor(x + 0.5): the largest double below 0.5 plus 0.5 rounds up to 1.
    EXPECT_EQ(Eval(Call("Round", {C(0.49999999999999994)})), 1.0);
    EXPECT_EQ(Eval(Call("Truncate", {C(-2.7)})), -2.0);
    EXPECT_EQ(Eval(Call("Truncate", {C(2.7)})), 2.0);
    EXPECT_EQ(Eval(Call("Truncate", {C(-0.2)})), 0.0);
    EXPECT_EQ(Eval(Call("Truncate", {C(1e300)})), 1e300);
    // fmod keeps the sign of the first argument.
    EXPECT_EQ(Eval(Call("Mod", {C(-7), C(3)})), -1.0);
    EXPECT_EQ(Eval(Call("Mod", {C(7), C(-3)})), 1.0);
    EXPECT_EQ(Eval(Call("Mod", {C(5.5), C(2)})), 1.5);
    EXPECT_TRUE(std::isnan(Eval(Call("Mod", {C(1), C(0)}))));
    EXPECT_EQ(Eval(Call("Sign", {C(-0.0)})), 0.0);
    EXPECT_EQ(Eval(Call("Sign", {C(kNaN)})), 0.0);
    EXPECT_EQ(Eval(Call("Sign", {C(-3)})), -1.0);
    EXPECT_EQ(Eval(Call("Sign", {C(1e-300)})), 1.0);
    EXPECT_EQ(Eval(Call("Trim", {C(5), C(0), C(3)})), 3.0);
    EXPECT_EQ(Eval(Call("Trim", {C(-1), C(0), C(3)})), 0.0);
    EXPECT_EQ(Eval(Call("Trim", {C(2), C(0), C(3)})), 2.0);
    EXPECT_TRUE(std::isnan(Eval(Call("Trim", {C(kNaN), C(0), C(3)}))));
}

TEST(FunctionLibrary, IntegerFunctionsTruncateTheirArguments) {
    EXPECT_EQ(Eval(Call("Fact", {C(3.9)})), 6.0);
    EXPECT_EQ(Eval(Call("Fact", {C(-1)})), 0.0);
    EXPECT_EQ(Eval(Call("Fact", {C(-0.5)})), 1.0);  // truncates to 0
    EXPECT_EQ(Eval(Call("Fact", {C(20)})), 2432902008176640000.0);
    EXPECT_EQ(Eval(Call("Fact", {C(171)})), kInf);
    EXPECT_EQ(Eval(Call("Fact", {C(kNaN)})), 0.0);  // no int for NaN: the negative INT_MIN
    EXPECT_EQ(Eval(Call("FactDouble", {C(7)})), 105.0);
    EXPECT_EQ(Eval(Call("FactDouble", {C(8)})), 384.0);
    EXPECT_EQ(Eval(Call("FactDouble", {C(1)})), 1.0);
    EXPECT_EQ(Eval(Call("FactDouble", {C(-2)})), 0.0);
    EXPECT_EQ(Eval(Call("Combin", {C(5), C(2)})), 10.0);
    EXPECT_EQ(Eval(Call("Combin", {C(-5), C(2)})), 10.0);
    EXPECT_EQ(Eval(Call("Combin", {C(5.7), C(-2.2)})), 10.0);
    EXPECT_EQ(Eval(Call("Combin", {C(52), C(5)})), 2598960.0);
    EXPECT_EQ(Eval(Call("Combin", {C(10), C(0)})), 1.0);
    EXPECT_EQ(Eval(Call("Combin", {C(2), C(5)})), 0.0);
    // A second argument without an int truncates to INT_MIN: n - k is then
    // beyond the int range and the result is NaN (0 x infinity below).
    EXPECT_TRUE(std::isnan(Eval(Call("Combin", {C(5), C(kNaN)}))));
    EXPECT_TRUE(std::isnan(Eval(Call("Combin", {C(5), C(1e10)}))));
    EXPECT_EQ(Eval(Call("Combin", {C(kNaN), C(2)})), 0.0);
    EXPECT_EQ(Eval(Call("Multinomial", {C(2), C(3), C(1)})), 60.0);
    EXPECT_EQ(Eval(Call("Multinomial", {C(4.9), C(0)})), 1.0);
    EXPECT_EQ(Eval(Call("GCD", {C(12), C(-18)})), 6.0);
    EXPECT_EQ(Eval(Call("GCD", {C(7), C(0)})), 7.0);
    EXPECT_EQ(Eval(Call("GCD", {C(12.9), C(18.2)})), 6.0);
    EXPECT_EQ(Eval(Call("LCM", {C(5), C(0)})), 0.0);
    EXPECT_EQ(Eval(Call("LCM", {C(-4), C(6.5)})), 12.0);
    // Against the standard library's gcd and lcm over a grid of pairs.
    for (int a = 0; a <= 60; a += 7) {
        for (int b = 1; b <= 90; b += 11) {
            EXPECT_EQ(Eval(Call("GCD", {C(a), C(b)})), std::gcd(a, b)) << a << "," << b;
            EXPECT_EQ(Eval(Call("LCM", {C(a), C(b)})), std::lcm(a, b)) << a << "," << b;
        }
    }
}

TEST(FunctionLibrary, ListFunctions) {
    EXPECT_EQ(Eval(Call("Max", {C(1), C(5), C(3)})), 5.0);
    EXPECT_EQ(Eval(Call("Min", {C(4), C(-2), C(3)})), -2.0);
    // A later argument replaces the current one only when it compares greater
    // (or smaller), so a leading NaN stays and a later NaN is passed over.
    EXPECT_TRUE(std::isnan(Eval(Call("Max", {C(kNaN), C(1)}))));
    EXPECT_EQ(Eval(Call("Max", {C(1), C(kNaN)})), 1.0);
    EXPECT_EQ(Eval(Call("Min", {C(1), C(kNaN)})), 1.0);
    EXPECT_EQ(Eval(Call("Sum", {C(1), C(2), C(3.5)})), 6.5);
    EXPECT_EQ(Eval(Call("SumSq", {C(1), C(-2), C(3)})), 14.0);
    EXPECT_EQ(Eval(Call("Xor", {C(1), C(0), C(0)})), 1.0);
    EXPECT_EQ(Eval(Call("Xor", {C(1), C(2)})), 0.0);
    EXPECT_EQ(Eval(Call("Xor", {C(1), C(kNaN), C(3)})), 1.0);
    EXPECT_EQ(Eval(Call("And", {C(1), C(kNaN)})), 1.0);
    EXPECT_EQ(Eval(Call("Or", {C(0), C(kNaN)})), 1.0);
    EXPECT_EQ(Eval(Call("Or", {C(0), C(0)})), 0.0);
    EXPECT_EQ(Eval(Call("And", {C(2), C(-0.0)})), 0.0);
}

TEST(FunctionLibrary, SelectionFunctionsEvaluateOnlyWhatTheyNeed) {
    double v = 0;
    // And stops at the first zero, Or at the first nonzero.
    EXPECT_EQ(CountDraws(Call("And", {C(1), C(0), Draw()}), &v), 0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(CountDraws(Call("And", {C(1), C(2), Draw()}), &v), 1);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(CountDraws(Call("Or", {C(0), C(2), Draw()}), &v), 0);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(CountDraws(Call("Or", {C(0), C(0), Draw()}), &v), 1);
    EXPECT_EQ(v, 1.0);
    // If evaluates only the chosen branch; NaN counts as true.
    EXPECT_EQ(CountDraws(Call("If", {C(0), Draw(), C(5)}), &v), 0);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(CountDraws(Call("If", {C(kNaN), C(1), Draw()}), &v), 0);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(CountDraws(Call("If", {C(3), Draw(), Draw()}), &v), 1);
    EXPECT_GE(v, 1.0);
    // Choose evaluates only argument i + 1.
    EXPECT_EQ(Eval(Call("Choose", {C(1.9), C(10), C(20), C(30)})), 20.0);
    EXPECT_EQ(Eval(Call("Choose", {C(3), C(10), C(20), C(30)})), 0.0);
    EXPECT_EQ(Eval(Call("Choose", {C(-1), C(10), C(20)})), 0.0);
    EXPECT_EQ(Eval(Call("Choose", {C(-0.9), C(10), C(20)})), 10.0);
    EXPECT_EQ(Eval(Call("Choose", {C(kNaN), C(10), C(20)})), 0.0);
    EXPECT_EQ(CountDraws(Call("Choose", {C(1), Draw(), C(7), Draw()}), &v), 0);
    EXPECT_EQ(v, 7.0);
    EXPECT_EQ(CountDraws(Call("Choose", {C(2), Draw(), C(7), Draw()}), &v), 1);
    // Switch: cases in order up to the first match, then only that result.
    EXPECT_EQ(Eval(Call("Switch", {C(2), C(1), C(10), C(2), C(20)})), 20.0);
    EXPECT_EQ(Eval(Call("Switch", {C(5), C(1), C(10), C(2), C(20), C(99)})), 99.0);
    EXPECT_EQ(Eval(Call("Switch", {C(5), C(1), C(10)})), 0.0);
    EXPECT_EQ(Eval(Call("Switch", {C(99), C(1), C(10), C(99)})), 99.0);
    EXPECT_EQ(Eval(Call("Switch", {C(kNaN), C(kNaN), C(1), C(2)})), 2.0);
    EXPECT_EQ(CountDraws(Call("Switch", {C(1), C(1), C(10), Draw(), Draw(), Draw()}), &v), 0);
    EXPECT_EQ(v, 10.0);
    EXPECT_EQ(CountDraws(Call("Switch", {C(2), C(1), Draw(), C(2), C(20), Draw()}), &v), 0);
    EXPECT_EQ(v, 20.0);
    EXPECT_EQ(CountDraws(Call("Switch", {C(2), Draw(), C(10), C(2), C(20)}), &v), 1);
    EXPECT_EQ(v, 20.0);
    EXPECT_EQ(CountDraws(Call("Switch", {C(3), C(1), Draw(), C(2), Draw(), Draw()}), &v), 1);
    // Xor and the other functions evaluate everything.
    EXPECT_EQ(CountDraws(Call("Xor", {C(1), Draw(), C(0)}), &v), 1);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(CountDraws(Call("Max", {Draw(), Draw(), C(0)})), 2);
    // Discrete evaluates its weights, draws once, then only the chosen value.
    EXPECT_EQ(CountDraws(Call("Discrete", {Draw(), C(5), C(0), C(1)}), &v), 1);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(CountDraws(Call("Discrete", {C(3), Draw(), C(1), C(0)}), &v), 1);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(CountDraws(Call("Discrete", {C(3), C(4), Draw(), C(0)}), &v), 2);
    EXPECT_EQ(v, 3.0);
}

TEST(FunctionLibrary, DiscretePicksByWeight) {
    ZUN_random generator(7);
    int counts[3] = {0, 0, 0};
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        const double v = Eval(Call("Discrete", {C(10), C(20), C(30), C(1), C(3), C(6)}), generator);
        ASSERT_TRUE(v == 10 || v == 20 || v == 30);
        ++counts[static_cast<int>(v) / 10 - 1];
    }
    const double p[3] = {0.1, 0.3, 0.6};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(counts[j] / double(n), p[j], 5 * std::sqrt(p[j] * (1 - p[j]) / n));
}

TEST(FunctionLibrary, RandomRowsDrawAsTheirSamplers) {
    // Each row is compared with a generator of the same seed used by hand,
    // which also pins the argument order of every row.
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        ZUN_random g(seed);
        ZUN_random r(seed);
        double u = r.NextDouble();
        EXPECT_DOUBLE_EQ(Eval(Call("Uniform", {C(2), C(5)}), g), 2 + u * 3);
        u = r.NextDouble();
        EXPECT_DOUBLE_EQ(Eval(Call("Weibull", {C(3), C(2)}), g), 3 * std::sqrt(-std::log(u)));
        u = r.NextDouble();
        EXPECT_DOUBLE_EQ(Eval(Call("Gamma", {C(1), C(2)}), g), -2 * std::log(u));
        u = r.NextDouble();
        EXPECT_DOUBLE_EQ(Eval(Call("Exponential", {C(4)}), g), -std::log(u) / 4);
        u = r.NextDouble();
        EXPECT_EQ(Eval(Call("Bernoulli", {C(0.3)}), g), u < 0.3 ? 1.0 : 0.0);
        u = r.NextDouble();
        EXPECT_DOUBLE_EQ(Eval(Call("Triangular", {C(0), C(1), C(1)}), g), std::sqrt(u));
        double mean = r.SampleNormal(0, 1);
        EXPECT_DOUBLE_EQ(Eval(Call("Normal", {C(10), C(2)}), g), 10 + 2 * mean);
        mean = r.SampleNormal(0, 1);  // the kept spare deviate
        EXPECT_DOUBLE_EQ(Eval(Call("Lognormal", {C(1), C(0.5)}), g), std::exp(1 + 0.5 * mean));
        int hits = 0;
        for (int i = 0; i < 6; ++i) hits += r.NextDouble() < 0.4;
        EXPECT_EQ(Eval(Call("Binomial", {C(6.8), C(0.4)}), g), hits);
        int k = 0;
        for (double p = r.NextDouble(); p > std::exp(-1.5); p *= r.NextDouble()) ++k;
        EXPECT_EQ(Eval(Call("Poisson", {C(1.5)}), g), k);
        const std::uint32_t raw = r.Next();
        EXPECT_EQ(Eval(Call("UniformInt", {C(-2.7), C(3.9)}), g), -2 + static_cast<int>(raw % 6u));
        EXPECT_EQ(g.Next(), r.Next());
    }
    ZUN_random g(3);
    EXPECT_EQ(Eval(Call("Binomial", {C(0), C(0.5)}), g), 0.0);
    EXPECT_EQ(Eval(Call("Poisson", {C(0)}), g), -1.0);
    EXPECT_TRUE(std::isnan(Eval(Call("Bernoulli", {C(kInf)}), g)));
    EXPECT_TRUE(std::isnan(Eval(Call("Normal", {C(0), C(-1)}), g)));
    EXPECT_TRUE(std::isnan(Eval(Call("Gamma", {C(0), C(1)}), g)));
    EXPECT_TRUE(std::isnan(Eval(Call("Beta", {C(1), C(-1)}), g)));
}

TEST(FunctionLibrary, ListSamplersPassTheirArgumentsInHalves) {
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        ZUN_random g(seed);
        ZUN_random r(seed);
        const double bounds[] = {0, 1, 3};
        const double densities[] = {2, 0.5};
        EXPECT_EQ(Eval(Call("Steps", {C(0), C(1), C(3), C(2), C(0.5)}), g), SampleSteps(r, 3, bounds, densities));
        const double xs[] = {0, 1, 2};
        const double ys[] = {1, 3, 0};
        EXPECT_EQ(Eval(Call("CustomPDF", {C(0), C(1), C(2), C(1), C(3), C(0)}), g), SampleCustomPdf(r, 3, xs, ys));
        EXPECT_EQ(Eval(Call("TruncNormal", {C(1), C(2), C(4)}), g), SampleTruncNormal(r, 1, 2, 4));
        EXPECT_EQ(Eval(Call("TruncNormal", {C(1), C(2), C(0), C(3)}), g), SampleTruncNormal2(r, 1, 2, 0, 3));
        EXPECT_EQ(Eval(Call("Beta", {C(2), C(3)}), g), SampleBeta(r, 2, 3));
        EXPECT_EQ(g.Next(), r.Next());
    }
    // The shortest lists: Steps still takes two draws, CustomPDF three.
    EXPECT_EQ(CountDraws(Call("Steps", {C(0), C(1), C(2)})), 2);
    EXPECT_EQ(CountDraws(Call("CustomPDF", {C(0), C(1), C(1), C(1)})), 3);
}

TEST(FunctionLibrary, ValidatorsCheckTheArgumentCount) {
    struct Case {
        const char* name;
        int arguments;
        bool valid;
        const char* message;
    };
    const Case cases[] = {
        {"CustomPDF", 4, true, ""},
        {"CustomPDF", 5, false, "CustomPDF function requires even number of parameters equal or greater than 4"},
        {"Discrete", 6, true, ""},
        {"Discrete", 7, false, "Discrete function requires even number of parameters equal or greater than 4"},
        {"Metalog", 7, true, ""},
        {"Metalog", 8, false, "Metalog function requires odd number of parameters equal or greater than 7"},
        {"Steps", 5, true, ""},
        {"Steps", 4, false, "Steps function requires odd number of parameters equal or greater than 3"},
        {"TruncNormal", 3, true, ""},
        {"TruncNormal", 4, true, ""},
        {"TruncNormal", 5, false, "TruncNormal function requires 3 or 4 parameters"},
        {"Normal", 2, true, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZUN_stdFunction> node = LookupStdFunction(c.name);
        for (int i = 0; i < c.arguments; ++i) node->AddParameter(C(i));
        std::string message;
        EXPECT_EQ(node->CheckParameters(message), c.valid) << c.name << " " << c.arguments;
        EXPECT_EQ(message, c.message) << c.name << " " << c.arguments;
    }
}

TEST(FunctionLibrary, MetalogRowsDrawFromTheFittedDistribution) {
    // Quantile points made from known coefficients, bounded below at 0.
    const double a[] = {0.5, 0.8, 0.2, -0.1};
    const double ps[] = {0.1, 0.35, 0.6, 0.9};
    auto metalogCall = [&]() {
        std::unique_ptr<ZUN_stdFunction> node = LookupStdFunction("Metalog");
        node->AddParameter(C(0.0));
        node->AddParameter(C(kInf));
        node->AddParameter(C(4));
        for (double p : ps) node->AddParameter(C(std::exp(MetalogQuantile(4, a, p))));
        for (double p : ps) node->AddParameter(C(p));
        return node;
    };
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        ZUN_random g(seed);
        ZUN_random r(seed);
        const double expected = std::exp(MetalogQuantile(4, a, r.NextDouble()));
        EXPECT_NEAR(Eval(metalogCall().release(), g), expected, 1e-9 * expected);
        // MetalogA takes the coefficients themselves.
        const double u = r.NextDouble();
        const double bounded = Eval(Call("MetalogA", {C(1.0), C(3.0), C(0.0), C(1.0)}), g);
        EXPECT_NEAR(bounded, (1.0 + 3.0 * u / (1 - u)) / (1.0 + u / (1 - u)), 1e-12);
        EXPECT_EQ(g.Next(), r.Next());
    }
    // Bounds that leave no room give NaN.
    ZUN_random g(1);
    EXPECT_TRUE(std::isnan(Eval(Call("MetalogA", {C(2.0), C(2.0), C(0.0), C(1.0)}), g)));

    // More terms than points: NaN after the one uniform of the draw, with or
    // without a context, even for a term count far beyond any array; fewer
    // than two terms or an empty range give NaN without drawing.
    auto unfit = [](double lower, double upper, double terms) {
        return Call("Metalog", {C(lower), C(upper), C(terms), C(1.0), C(2.0), C(0.3), C(0.6)});
    };
    for (double terms : {3.0, 1e6, 2147483647.0}) {
        double v = 0;
        EXPECT_EQ(CountDraws(unfit(-kInf, kInf, terms), &v), 1) << terms;
        EXPECT_TRUE(std::isnan(v)) << terms;
        ZUN_random used(4);
        ZUN_random reference(4);
        reference.NextDouble();
        std::unique_ptr<ZUN_expression> call(unfit(0.0, kInf, terms));
        EXPECT_TRUE(std::isnan(EvaluateArgument(call.get(), nullptr))) << terms;
        ZUN_evalContext context(0);
        context.SetGenerator(&used);
        EXPECT_TRUE(std::isnan(EvaluateArgument(call.get(), &context))) << terms;
        EXPECT_EQ(used.Next(), reference.Next()) << terms;
        // The kept fit has no room for the unfittable terms.
        auto* item = dynamic_cast<MetalogCacheItem*>(context.GetCacheItem(call.get()));
        ASSERT_NE(item, nullptr);
        ASSERT_LE(item->coefficients.GetCapacity(), 20) << terms;
    }
    for (double terms : {1.0, -5.0, kNaN}) {
        double v = 0;
        EXPECT_EQ(CountDraws(unfit(-kInf, kInf, terms), &v), 0) << terms;
        EXPECT_TRUE(std::isnan(v)) << terms;
    }
    double v = 0;
    EXPECT_EQ(CountDraws(unfit(3.0, 1.0, 1e6), &v), 0);
    EXPECT_TRUE(std::isnan(v));
}

TEST(FunctionLibrary, MetalogKeepsItsFitPerCallAndContext) {
    // Metalog(lower, upper, terms, x1..x3, p1..p3) with its first quantile
    // point read from a variable, so that an argument can change between
    // evaluations of the same call node.
    const double logistic[] = {0.0, 1.0, 0.0};  // three terms: logistic quantile
    const double ps[] = {0.2, 0.5, 0.7};
    std::unique_ptr<ZUN_stdFunction> node = LookupStdFunction("Metalog");
    node->AddParameter(C(-kInf));
    node->AddParameter(C(kInf));
    node->AddParameter(C(3));
    node->AddParameter(new ZUN_variable("x1"));
    for (int i = 1; i < 3; ++i) node->AddParameter(C(MetalogQuantile(3, logistic, ps[i])));
    for (double p : ps) node->AddParameter(C(p));

    ZUN_random generator(5);
    ZUN_random reference(5);
    ZUN_evalContext context(1);
    context.SetGenerator(&generator);
    const int slot = context.AddVariable("x1");
    context.GetValues()[slot] = MetalogQuantile(3, logistic, ps[0]);
    BindExpression(*node, context);

    double u = reference.NextDouble();
    EXPECT_NEAR(EvaluateArgument(node.get(), &context), std::log(u / (1 - u)), 1e-9);
    auto* item = dynamic_cast<MetalogCacheItem*>(context.GetCacheItem(node.get()));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->coefficients.GetSize(), 3);
    EXPECT_NEAR(item->coefficients[1], 1.0, 1e-9);

    // Unchanged arguments reuse the stored coefficients: overwritten ones show
    // through (a constant quantile of 42) because no refit happens.
    item->coefficients[0] = 42.0;
    item->coefficients[1] = 0.0;
    item->coefficients[2] = 0.0;
    reference.NextDouble();
    EXPECT_EQ(EvaluateArgument(node.get(), &context), 42.0);
    EXPECT_EQ(context.GetCacheItem(node.get()), item);

    // A changed argument value refits, to what a direct fit of the new points gives.
    const double newX1 = 1.0 + MetalogQuantile(3, logistic, ps[0]);
    context.GetValues()[slot] = newX1;
    const double xs[] = {newX1, MetalogQuantile(3, logistic, ps[1]), MetalogQuantile(3, logistic, ps[2])};
    double refit[3];
    ASSERT_EQ(MetalogFit(3, xs, ps, 3, refit, -kInf, kInf, -1.0), 0);
    u = reference.NextDouble();
    EXPECT_NEAR(EvaluateArgument(node.get(), &context), MetalogQuantile(3, refit, u), 1e-9);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(item->coefficients[j], refit[j], 1e-12);
    EXPECT_EQ(generator.Next(), reference.Next());

    // Without a context nothing is cached and every evaluation fits afresh.
    std::unique_ptr<ZUN_stdFunction> plain = LookupStdFunction("Metalog");
    plain->AddParameter(C(-kInf));
    plain->AddParameter(C(kInf));
    plain->AddParameter(C(3));
    for (double p : ps) plain->AddParameter(C(MetalogQuantile(3, logistic, p)));
    for (double p : ps) plain->AddParameter(C(p));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(EvaluateArgument(plain.get(), nullptr)));
}
