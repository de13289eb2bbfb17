// The function table and its evaluators through real call nodes, and the metalog
// functions against a basis written out term by term.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/functionEvaluators.h"
#include "expr/functionTable.h"
#include "expr/metalog.h"
#include "expr/randomVariates.h"
#include "support/expression_trees.h"

using velom_test::Call;
using velom_test::Parse;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Returns a new heap node; ownership passes to whatever call or tree receives it, and the tree as
// a whole is released by Eval's unique_ptr.
ZUN_expression* C(double value) { return new ZUN_constant(value); }

// Evaluates (and deletes) a tree in a context drawing from `generator`.
double Eval(ZUN_expression* tree, ZUN_random& generator) {
    // Holding the tree in a unique_ptr deletes it once Eval returns, so every case table can hand
    // over Parse(...).release() or Call(...) results without leaking.
    std::unique_ptr<ZUN_expression> owned(tree);
    ZUN_evalContext context(0);
    // The context draws from the caller's generator, so random rows advance that generator and a
    // test can compare it with a reference of the same seed.
    context.SetGenerator(&generator);
    return EvaluateArgument(owned.get(), &context);
}

double Eval(ZUN_expression* tree) {
    // A fresh generator with the fixed seed 1 on each call makes random rows in the deterministic
    // table repeatable and independent of one another.
    ZUN_random generator(1);
    return Eval(tree, generator);
}

// How many NextDouble draws evaluating the tree used (a copy advanced by Skip tells).
int CountDraws(ZUN_expression* tree, double* value) {
    // Evaluates with seed 2024, takes the next raw value, then searches for the reference that
    // reproduces it; each NextDouble is counted as two raw steps, hence Skip(2 * draws).
    ZUN_random used(2024);
    *value = Eval(tree, used);
    const std::uint32_t next = used.Next();
    // Example: a tree that drew once leaves `used` two raw steps ahead, so the reference matches
    // at draws = 1; more than 64 draws, or a step count that is not even, returns -1 and fails any
    // expected count.
    for (int draws = 0; draws <= 64; ++draws) {
        ZUN_random reference(2024);
        reference.Skip(2 * draws);
        if (reference.Next() == next) return draws;
    }
    return -1;
}

// The library's rows by hand: name, count (negative = at least), random.
struct ExpectedRow { const char* name; int count; bool random; };
// Must list the same names in the same order as the library table, because the test pairs
// kExpectedRows[i] with table[i]; a count of -2 means two or more arguments.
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

// Metalog(lower, upper, terms, x..., p...); with firstIsVariable the first x is the variable x1.
std::unique_ptr<ZUN_stdFunction> MetalogCall(double lower, double upper, double terms, std::vector<double> xs,
                                             const std::vector<double>& ps, bool firstIsVariable = false) {
    // Parameters are appended in the order lower, upper, terms, the x values, then the
    // probabilities; three points give nine parameters.
    std::unique_ptr<ZUN_stdFunction> node = LookupStdFunction("Metalog");
    for (double v : {lower, upper, terms}) node->AddParameter(C(v));
    for (size_t i = 0; i < xs.size(); ++i)
        node->AddParameter(i == 0 && firstIsVariable ? new ZUN_variable("x1") : C(xs[i]));
    for (double p : ps) node->AddParameter(C(p));
    return node;
}

// The metalog quantile at y by its basis spelled out: 1, L, cL, c, c^2, c^2 L, c^3, c^3 L, c^4, c^4 L.
double ReferenceQuantile(const std::vector<double>& a, double y) {
    // L is the logit of y and c its offset from the median; at y = 0.5 both are 0, so only a[0]
    // contributes.
    const double L = std::log(y / (1 - y));
    const double c = y - 0.5;
    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    const double terms[] = {1, L, c * L, c, c2, c2 * L, c3, c3 * L, c4, c4 * L};
    // Only as many basis terms as `a` has entries are used, so `a` may hold between one and ten
    // coefficients.
    return std::inner_product(a.begin(), a.end(), terms, 0.0);
}

// Prefixes of length k are the known answers that the k-term fits must recover.
const std::vector<double> kCoefficients = {1.5, 0.8, 0.3, -0.2, 0.15, 0.05, -0.1, 0.02, 0.03, -0.01};

}  // namespace

TEST(FunctionLibrary, TableIsSortedCompleteAndFoundIgnoringCase) {
    // The table must hold exactly the 64 rows listed above; a wrong size stops the test before
    // anything indexes past the end.
    ASSERT_EQ(GetFunctionTableSize(), 64);
    const ZUN_functionRow* table = GetFunctionTable();
    const std::set<std::string> validated = {"CustomPDF", "Discrete", "Metalog", "Steps", "TruncNormal"};
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(table[i].name);
        if (i > 0) {
            // A strict case-insensitive order also rules out two names that differ only in case,
            // which would make case-insensitive lookup ambiguous.
            EXPECT_LT(strcasecmp(table[i - 1].name, table[i].name), 0);
        }
        // Only the five list-taking rows carry a validator; every other row must have none.
        EXPECT_EQ(table[i].validator != nullptr, validated.count(table[i].name) == 1);
        const ExpectedRow& expected = kExpectedRows[i];
        const ZUN_functionRow* row = FindFunctionRow(expected.name);
        // Lookup must return a pointer into the table itself, not a copy; ASSERT stops here
        // because the checks below dereference `row`.
        ASSERT_EQ(row, &table[i]);
        EXPECT_STREQ(row->name, expected.name);
        EXPECT_EQ(row->parameterCount, expected.count);
        EXPECT_EQ(row->random, expected.random);
        EXPECT_NE(row->evaluator, nullptr);
        // Upper case, lower case and every second letter in upper case.
        std::string upper = expected.name, lower = expected.name, mixed = expected.name;
        for (size_t j = 0; j < upper.size(); ++j) {
            // The cast to unsigned char keeps toupper and tolower defined for any char value.
            upper[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[j])));
            lower[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[j])));
            // Odd positions are raised, so "Normal" is tried as "NOrMaL".
            if (j % 2 == 1) mixed[j] = upper[j];
        }
        for (const std::string& spelling : {upper, lower, mixed}) EXPECT_EQ(FindFunctionRow(spelling.c_str()), row);
    }
    // Near misses: prefixes and extensions of real names, a trailing space and names that are not
    // in the table.
    for (const char* absent : {"", "A", "Abss", "Zzz", "Log2", "Normal ", "Truncat", "aaa", "xor2"}) {
        EXPECT_EQ(FindFunctionRow(absent), nullptr) << absent;
    }
    // A null name must give null rather than a crash.
    EXPECT_EQ(FindFunctionRow(nullptr), nullptr);
}

TEST(FunctionLibrary, DeterministicCallsMatchTheCLibraryAndPublishedValues) {
    // Tolerance 0: exact. n is a variable without a value (NaN; as an int, INT_MIN). Erf, NormalCDF/PDF:
    // published tables. Round is floor(x + 0.5); Mod is fmod; Atan2(y, x). Max/Min replace only on a
    // strict comparison, so a leading NaN stays. Choose takes argument i + 1. Last rows: random, out of range.
    struct Case { const char* call; double expected, tolerance; };
    // Worked selections: Choose(1.9, ...) truncates to 1 and returns argument 2, that is 20;
    // Choose(-0.9, ...) truncates to 0 and gives 10; Choose(3, ...) has no argument 4 and gives 0.
    // Fact(-0.5) truncates to 0, giving 1, while Fact(-1) gives 0. Round(0.49999999999999994)
    // gives 1 because the sum with 0.5 rounds to 1.0 in double. Mod(-7,3) is -1 because fmod keeps
    // the dividend's sign.
    const Case cases[] = {
        {"Erf(0.5)", 0.5204998778130465, 1e-15}, {"Erf(1)", 0.8427007929497149, 1e-15},
        {"Erf(2)", 0.9953222650189527, 1e-15}, {"Erf(-1)", -0.8427007929497149, 1e-15},
        {"NormalCDF(1.96,0,1)", 0.9750021048517795, 1e-14}, {"NormalCDF(-1,0,1)", 0.15865525393145707, 1e-14},
        {"NormalPDF(0,0,1)", 0.3989422804014327, 1e-16}, {"Abs(-2.5)", 2.5, 0},
        {"Acos(0.5)", M_PI / 3, 1e-15}, {"Asin(0.5)", M_PI / 6, 1e-15}, {"Atan(1)", M_PI / 4, 1e-15},
        {"Atan2(1,0)", M_PI / 2, 1e-15}, {"Atan2(0,-1)", M_PI, 1e-15}, {"Atan2(-1,-1)", -3 * M_PI / 4, 1e-15},
        {"Cos(Pi()/3)", 0.5, 1e-15}, {"Cosh(1)", (M_E + 1 / M_E) / 2, 1e-15},
        {"Sinh(1)", (M_E - 1 / M_E) / 2, 1e-15}, {"Tanh(1)", (M_E * M_E - 1) / (M_E * M_E + 1), 1e-15},
        {"Sin(Pi()/6)", 0.5, 1e-15}, {"Tan(Pi()/4)", 1.0, 1e-15}, {"Exp(1)", M_E, 1e-15},
        {"Exp(-1)", 1 / M_E, 1e-16}, {"Sum(5,-Sum(1,2))", 2, 0}, {"Ln(Exp(1))", 1.0, 1e-15},
        {"Log(8,2)", 3.0, 1e-15}, {"Log(0.01,10)", -2.0, 1e-15}, {"Log10(1000)", 3.0, 1e-15},
        {"Pow10(2)", 100, 0}, {"Sqr(-3)", 9, 0}, {"Sqrt(16)", 4, 0},
        {"SqrtPi(4)", 2 * std::sqrt(M_PI), 1e-15}, {"Pi()", 3.141592653589793, 0}, {"Inf()", kInf, 0},
        {"Sqrt(-1)", kNaN, 0}, {"Ln(0)", -kInf, 0}, {"Round(2.5)", 3, 0}, {"Round(-2.5)", -2, 0},
        {"Round(-2.6)", -3, 0}, {"Round(0.49999999999999994)", 1, 0}, {"Truncate(-2.7)", -2, 0},
        {"Truncate(2.7)", 2, 0}, {"Truncate(-0.2)", 0, 0}, {"Truncate(1e300)", 1e300, 0},
        {"Mod(-7,3)", -1, 0}, {"Mod(7,-3)", 1, 0}, {"Mod(5.5,2)", 1.5, 0}, {"Mod(1,0)", kNaN, 0},
        {"Sign(-0)", 0, 0}, {"Sign(n)", 0, 0}, {"Sign(-3)", -1, 0}, {"Sign(1e-300)", 1, 0},
        {"Trim(5,0,3)", 3, 0}, {"Trim(-1,0,3)", 0, 0}, {"Trim(2,0,3)", 2, 0}, {"Trim(n,0,3)", kNaN, 0},
        {"Fact(3.9)", 6, 0}, {"Fact(-1)", 0, 0}, {"Fact(-0.5)", 1, 0}, {"Fact(20)", 2432902008176640000.0, 0},
        {"Fact(171)", kInf, 0}, {"Fact(n)", 0, 0}, {"FactDouble(7)", 105, 0}, {"FactDouble(8)", 384, 0},
        {"FactDouble(1)", 1, 0}, {"FactDouble(-2)", 0, 0}, {"Combin(5,2)", 10, 0}, {"Combin(-5,2)", 10, 0},
        {"Combin(5.7,-2.2)", 10, 0}, {"Combin(52,5)", 2598960, 0}, {"Combin(10,0)", 1, 0},
        {"Combin(2,5)", 0, 0}, {"Combin(5,n)", kNaN, 0}, {"Combin(5,1e10)", kNaN, 0}, {"Combin(n,2)", 0, 0},
        {"Multinomial(2,3,1)", 60, 0}, {"Multinomial(4.9,0)", 1, 0}, {"GCD(12,-18)", 6, 0},
        {"GCD(7,0)", 7, 0}, {"GCD(12.9,18.2)", 6, 0}, {"LCM(5,0)", 0, 0}, {"LCM(-4,6.5)", 12, 0},
        {"Max(1,5,3)", 5, 0}, {"Min(4,-2,3)", -2, 0}, {"Max(n,1)", kNaN, 0}, {"Max(1,n)", 1, 0},
        {"Min(1,n)", 1, 0}, {"Sum(1,2,3.5)", 6.5, 0}, {"SumSq(1,-2,3)", 14, 0}, {"Xor(1,0,0)", 1, 0},
        {"Xor(1,2)", 0, 0}, {"Xor(1,n,3)", 1, 0}, {"And(1,n)", 1, 0}, {"Or(0,n)", 1, 0}, {"Or(0,0)", 0, 0},
        {"And(2,-0)", 0, 0}, {"Choose(1.9,10,20,30)", 20, 0}, {"Choose(3,10,20,30)", 0, 0},
        {"Choose(-1,10,20)", 0, 0}, {"Choose(-0.9,10,20)", 10, 0}, {"Choose(n,10,20)", 0, 0},
        {"Switch(2,1,10,2,20)", 20, 0}, {"Switch(5,1,10,2,20,99)", 99, 0}, {"Switch(5,1,10)", 0, 0},
        {"Switch(99,1,10,99)", 99, 0}, {"Switch(n,n,1,2)", 2, 0}, {"Binomial(0,0.5)", 0, 0},
        {"Poisson(0)", -1, 0}, {"Bernoulli(Inf())", kNaN, 0}, {"Normal(0,-1)", kNaN, 0},
        {"Gamma(0,1)", kNaN, 0}, {"Beta(1,-1)", kNaN, 0},
    };
    for (const Case& row : cases) {
        const double got = Eval(Parse(row.call).release());
        // NaN never equals itself, so expected NaN is checked with isnan; tolerance 0 demands the
        // exact double.
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(got)) << row.call << ": " << got;
        } else if (row.tolerance == 0) {
            EXPECT_EQ(got, row.expected) << row.call;
        } else {
            EXPECT_NEAR(got, row.expected, row.tolerance) << row.call;
        }
    }
    // The six-term Lanczos series: relative error against lgamma below 1e-10,
    // absolute 2e-10 near the zeros at 1 and 2.
    for (double x = 0.05; x < 200.0; x *= 1.07) {
        const double expected = std::lgamma(x);
        EXPECT_NEAR(Eval(Call("Gammaln", {C(x)})), expected, 1e-10 * std::fabs(expected) + 2e-10) << "x " << x;
    }
    for (double x : {-3.0, -0.4, 0.0, 1.3, 4.0}) {
        const double z = (x - 2.0) / 1.5;
        // Φ(z) is written as erfc(-z/√2)/2, which keeps accuracy in the lower tail where 1 - erfc
        // would lose digits.
        EXPECT_NEAR(Eval(Call("NormalCDF", {C(x), C(2.0), C(1.5)})), 0.5 * std::erfc(-z / std::sqrt(2.0)), 1e-14) << x;
        const double density = std::exp(-z * z / 2) / (1.5 * std::sqrt(2 * M_PI));
        EXPECT_NEAR(Eval(Call("NormalPDF", {C(x), C(2.0), C(1.5)})), density, 1e-15) << x;
    }
    // a starts at 0, so the grid covers GCD(0, b) = b and LCM(0, b) = 0 next to ordinary pairs
    // such as 56 and 89.
    for (int a = 0; a <= 60; a += 7) {
        for (int b = 1; b <= 90; b += 11) {
            EXPECT_EQ(Eval(Call("GCD", {C(a), C(b)})), std::gcd(a, b)) << a << "," << b;
            EXPECT_EQ(Eval(Call("LCM", {C(a), C(b)})), std::lcm(a, b)) << a << "," << b;
        }
    }
}

TEST(FunctionLibrary, SelectionFunctionsEvaluateOnlyWhatTheyNeed) {
    // U is a draw, Uniform(1, 2), seen in the generator's state. And stops at the first zero, Or at the first
    // nonzero; If, Choose and Switch evaluate only the chosen branch (NaN counts as true); Discrete its
    // weights, one draw, then the chosen value. Value NaN: not checked.
    struct Case { const char* call; int draws; double value; };
    const Case cases[] = {
        {"And(1,0,U)", 0, 0}, {"And(1,2,U)", 1, 1}, {"Or(0,2,U)", 0, 1}, {"Or(0,0,U)", 1, 1}, {"If(0,U,5)", 0, 5},
        {"If(n,1,U)", 0, 1}, {"If(3,U,U)", 1, kNaN}, {"Choose(1,U,7,U)", 0, 7}, {"Choose(2,U,7,U)", 1, kNaN},
        {"Switch(1,1,10,U,U,U)", 0, 10}, {"Switch(2,1,U,2,20,U)", 0, 20}, {"Switch(2,U,10,2,20)", 1, 20},
        {"Switch(3,1,U,2,U,U)", 1, kNaN}, {"Xor(1,U,0)", 1, 0}, {"Max(U,U,0)", 2, kNaN},
        {"Discrete(U,5,0,1)", 1, 5}, {"Discrete(3,U,1,0)", 1, 3}, {"Discrete(3,4,U,0)", 2, 3},
        // the shortest lists: Steps still takes two draws, CustomPDF three
        {"Steps(0,1,2)", 2, kNaN}, {"CustomPDF(0,1,1,1)", 3, kNaN},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        std::string text = row.call;
        // Searching again from at + 1 skips the U that starts the inserted "Uniform(1,2)", which
        // has no other upper-case U, so each original U is replaced once.
        for (size_t at = text.find('U'); at != std::string::npos; at = text.find('U', at + 1))
            text.replace(at, 1, "Uniform(1,2)");
        double value = 0;
        // The draw count shows which arguments were evaluated, since each Uniform(1,2) takes
        // exactly one NextDouble.
        EXPECT_EQ(CountDraws(Parse(text).release(), &value), row.draws);
        // A NaN expectation means the value depends on a draw, so only the count is checked.
        if (!std::isnan(row.value)) {
            EXPECT_EQ(value, row.value);
        }
    }
    // Weights 1, 3 and 6 over a total of 10 should give the values 10, 20 and 30 with
    // probabilities 0.1, 0.3 and 0.6.
    ZUN_random generator(7);
    int counts[3] = {0, 0, 0};
    const int n = 30000;
    for (int i = 0; i < n; ++i) {
        const double v = Eval(Call("Discrete", {C(10), C(20), C(30), C(1), C(3), C(6)}), generator);
        ASSERT_TRUE(v == 10 || v == 20 || v == 30);
        // Maps 10, 20 and 30 to the slots 0, 1 and 2.
        ++counts[static_cast<int>(v) / 10 - 1];
    }
    const double p[3] = {0.1, 0.3, 0.6};
    // The bound is five standard errors of a proportion; for p = 0.1 and n = 30000 that is about
    // 0.0087.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(counts[j] / double(n), p[j], 5 * std::sqrt(p[j] * (1 - p[j]) / n));
}

TEST(FunctionLibrary, RandomRowsDrawAsTheirSamplers) {
    // Each row against a generator of the same seed used by hand, which pins
    // the argument order too. `exact`: same bits; else the formula's rounding.
    using Reference = double (*)(ZUN_random&);
    struct Case { const char* call; bool exact; Reference reference; };
    // Static storage lets the captureless lambdas below use these arrays; a capture would stop
    // them converting to the Reference function pointer.
    static const double kSteps[] = {0, 1, 3}, kDensities[] = {2, 0.5}, kXs[] = {0, 1, 2}, kYs[] = {1, 3, 0};
    // Each reference spells out the sampler: Weibull(3,2) is 3·(-ln U)^(1/2), Gamma with shape 1
    // is an exponential with scale 2, Exponential(4) uses rate 4 and Triangular(0,1,1) is √U.
    const Case cases[] = {
        {"Uniform(2,5)", false, [](ZUN_random& r) { return 2 + r.NextDouble() * 3; }},
        {"Weibull(3,2)", false, [](ZUN_random& r) { return 3 * std::sqrt(-std::log(r.NextDouble())); }},
        {"Gamma(1,2)", false, [](ZUN_random& r) { return -2 * std::log(r.NextDouble()); }},
        {"Exponential(4)", false, [](ZUN_random& r) { return -std::log(r.NextDouble()) / 4; }},
        {"Bernoulli(0.3)", true, [](ZUN_random& r) { return r.NextDouble() < 0.3 ? 1.0 : 0.0; }},
        {"Triangular(0,1,1)", false, [](ZUN_random& r) { return std::sqrt(r.NextDouble()); }},
        {"Normal(10,2)", false, [](ZUN_random& r) { return 10 + 2 * r.SampleNormal(0, 1); }},
        {"Lognormal(1,0.5)", false, [](ZUN_random& r) { return std::exp(1 + 0.5 * r.SampleNormal(0, 1)); }},
        {"Binomial(6.8,0.4)", true,
         [](ZUN_random& r) {
             // Binomial(6.8, 0.4) runs 6 trials, so the count argument is truncated.
             int hits = 0;
             for (int i = 0; i < 6; ++i) hits += r.NextDouble() < 0.4;
             return double(hits);
         }},
        {"Poisson(1.5)", true,
         [](ZUN_random& r) {
             int k = 0;
             // Multiplies uniforms until the product falls to e^-1.5 or below; k counts the
             // factors taken before that.
             for (double p = r.NextDouble(); p > std::exp(-1.5); p *= r.NextDouble()) ++k;
             return double(k);
         }},
        {"UniformInt(-2.7,3.9)", true, [](ZUN_random& r) { return -2.0 + static_cast<int>(r.Next() % 6u); }},
        // The list samplers get their arguments in halves.
        {"Steps(0,1,3,2,0.5)", true, [](ZUN_random& r) { return SampleSteps(r, 3, kSteps, kDensities); }},
        {"CustomPDF(0,1,2,1,3,0)", true, [](ZUN_random& r) { return SampleCustomPdf(r, 3, kXs, kYs); }},
        {"TruncNormal(1,2,4)", true, [](ZUN_random& r) { return SampleTruncNormal(r, 1, 2, 4); }},
        {"TruncNormal(1,2,0,3)", true, [](ZUN_random& r) { return SampleTruncNormal2(r, 1, 2, 0, 3); }},
        {"Beta(2,3)", true, [](ZUN_random& r) { return SampleBeta(r, 2, 3); }},
    };
    // g and r start equal for each seed; each row's reference must consume exactly what its
    // evaluation drew, or every later row in the same seed fails.
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        ZUN_random g(seed), r(seed);
        for (const Case& row : cases) {
            SCOPED_TRACE(row.call);
            const double got = Eval(Parse(row.call).release(), g);
            const double expected = row.reference(r);
            if (row.exact) {
                EXPECT_EQ(got, expected) << "seed " << seed;
            } else {
                EXPECT_DOUBLE_EQ(got, expected) << "seed " << seed;
            }
        }
        // Equal raw values after all rows prove that the total number of draws matched as well as
        // the results.
        EXPECT_EQ(g.Next(), r.Next());
    }
}

TEST(FunctionLibrary, MetalogKeepsItsFitPerCallAndContext) {
    // Three points of the logistic quantile, the first read from the variable x1.
    const double logistic[] = {0.0, 1.0, 0.0};
    const std::vector<double> ps = {0.2, 0.5, 0.7};
    std::vector<double> xs;
    for (double p : ps) xs.push_back(MetalogQuantile(3, logistic, p));
    std::unique_ptr<ZUN_stdFunction> node = MetalogCall(-kInf, kInf, 3, xs, ps, true);
    ZUN_random generator(5), reference(5);
    ZUN_evalContext context(1);
    context.SetGenerator(&generator);
    // The node reads x1 from the slot AddVariable returns, after BindExpression ties the tree to
    // this context.
    const int slot = context.AddVariable("x1");
    context.GetValues()[slot] = xs[0];
    BindExpression(*node, context);

    double u = reference.NextDouble();
    // One NextDouble per evaluation: the reference draws the same u and maps it through the logit.
    EXPECT_NEAR(EvaluateArgument(node.get(), &context), std::log(u / (1 - u)), 1e-9);
    // The fitted coefficients are cached per node in the context, looked up by the node's address.
    auto* item = dynamic_cast<MetalogCacheItem*>(context.GetCacheItem(node.get()));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->coefficients.GetSize(), 3);
    EXPECT_NEAR(item->coefficients[1], 1.0, 1e-9);

    // Unchanged arguments reuse the stored coefficients: overwritten ones show through.
    item->coefficients[0] = 42.0;
    // With coefficients {42, 0, 0} the quantile is 42 for any u, so an unchanged call that skips
    // the refit returns exactly 42.
    item->coefficients[1] = item->coefficients[2] = 0.0;
    // Keeps the reference in step, since the cached evaluation still draws once.
    reference.NextDouble();
    EXPECT_EQ(EvaluateArgument(node.get(), &context), 42.0);
    EXPECT_EQ(context.GetCacheItem(node.get()), item);

    // A changed argument refits, to what a direct fit of the new points gives.
    xs[0] += 1.0;
    context.GetValues()[slot] = xs[0];
    double refit[3];
    // A negative tolerance never refuses the fit, so the direct fit cannot fail on the determinant
    // test.
    ASSERT_EQ(MetalogFit(3, xs.data(), ps.data(), 3, refit, -kInf, kInf, -1.0), 0);
    u = reference.NextDouble();
    EXPECT_NEAR(EvaluateArgument(node.get(), &context), MetalogQuantile(3, refit, u), 1e-9);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(item->coefficients[j], refit[j], 1e-12);
    // Matching raw values show that each of the three context evaluations took exactly one draw.
    EXPECT_EQ(generator.Next(), reference.Next());

    // Without a context nothing is cached and every evaluation fits afresh.
    std::unique_ptr<ZUN_stdFunction> plain = MetalogCall(-kInf, kInf, 3, xs, ps);
    // A null context is accepted; the result must still be finite each time.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(EvaluateArgument(plain.get(), nullptr)));
}

TEST(Metalog, FitAndDerivativeOfKnownCoefficientsAndSingularSystems) {
    // A central difference with h = 1e-6 has error of order h², well under the 1e-6 relative
    // bound.
    const double h = 1e-6;
    for (int k = 2; k <= 10; ++k) {
        const std::vector<double> a(kCoefficients.begin(), kCoefficients.begin() + k);
        for (double y : {0.05, 0.3, 0.5, 0.62, 0.9}) {
            const double* terms = a.data();
            const double numeric = (MetalogQuantile(k, terms, y + h) - MetalogQuantile(k, terms, y - h)) / (2 * h);
            const double exact = MetalogQuantileDerivative(k, terms, y);
            EXPECT_NEAR(exact, numeric, 1e-6 * std::fabs(exact)) << "k " << k << " y " << y;
            // The density is checked as exactly the reciprocal of the quantile derivative, within
            // a few ulps.
            EXPECT_DOUBLE_EQ(MetalogDensity(k, terms, y), 1.0 / exact);
        }
        // m = k gives a square, interpolating fit; m = k + 5 gives a least-squares fit to extra
        // points on the same curve.
        for (int m : {k, k + 5}) {
            std::vector<double> ps(m), xs(m), xsLower(m), xsUpper(m), xsBoth(m);
            for (int i = 0; i < m; ++i) {
                // (i + 0.7)/(m + 0.5) keeps every p inside (0, 1); for m = 3 the points are 0.2,
                // about 0.486 and about 0.771.
                ps[i] = (i + 0.7) / (m + 0.5);
                const double q = ReferenceQuantile(a, ps[i]);
                xs[i] = q;
                // Each bounded data set is built so that undoing its bound gives back q: log(x +
                // 2) for the lower bound -2, -log(5 - x) for the upper bound 5, and the logit of
                // (x - 1)/3 for the range 1 to 4. Every fit should therefore recover `a`.
                xsLower[i] = -2.0 + std::exp(q);
                xsUpper[i] = 5.0 - std::exp(-q);
                xsBoth[i] = (1.0 + 4.0 * std::exp(q)) / (1.0 + std::exp(q));
            }
            struct Bounded { const std::vector<double>& data; double lower, upper; };
            const Bounded fits[] = {
                {xs, -kInf, kInf}, {xsLower, -2.0, kInf}, {xsUpper, -kInf, 5.0}, {xsBoth, 1.0, 4.0}};
            for (const Bounded& fit : fits) {
                // NaN prefill makes any coefficient the fit leaves unwritten fail the comparison.
                std::vector<double> found(k, std::nan(""));
                ASSERT_EQ(MetalogFit(m, fit.data.data(), ps.data(), k, found.data(), fit.lower, fit.upper, -1), 0);
                // The basis matrix's condition number nears 1e7 at ten terms, squared
                // in Y^T Y (2e11 at ten terms, fifteen points); the coefficients come
                // back to about eps times it. The tolerances leave a margin of 10 to 20.
                const double coefficientTolerance = k < 7 ? 1e-10 : m == k ? 5e-8 : 1e-4;
                const double quantileTolerance = k < 7 ? 1e-10 : m == k ? 1e-9 : 1e-5;
                for (int j = 0; j < k; ++j) {
                    EXPECT_NEAR(found[j], a[j], coefficientTolerance) << "k " << k << " m " << m << " term " << j + 1;
                }
                for (int i = 0; i < m; ++i) {
                    EXPECT_NEAR(MetalogQuantile(k, found.data(), ps[i]), ReferenceQuantile(a, ps[i]), quantileTolerance)
                        << "k " << k << " m " << m << " point " << i;
                }
            }
        }
    }
    // The published logistic pair: (-1, 1/(1+e)) and (1, e/(1+e)) give {0, 1}.
    const double xs[] = {-1.0, 1.0};
    // The logit of these probabilities is -1 and 1, so x = a0 + a1·L is met by a0 = 0 and a1 = 1.
    const double ps[] = {0.2689414213699951, 0.7310585786300049};
    double a[2];
    ASSERT_EQ(MetalogFit(2, xs, ps, 2, a, -kInf, kInf, 0.0), 0);
    EXPECT_NEAR(a[0], 0.0, 1e-12);
    EXPECT_NEAR(a[1], 1.0, 1e-12);
    // Equal probabilities make the basis singular; a tolerance above a regular
    // system's determinant refuses it too, a negative one never refuses. No terms:
    // determinant 1. A refusal leaves the coefficients alone.
    const double points[] = {1.0, 2.0, 3.0}, singular[] = {0.3, 0.3, 0.8}, regular[] = {0.2, 0.5, 0.8};
    struct Case { const double* ps; int terms; double tolerance; int result; };
    // -3 marks a refusal. With no terms the determinant is 1, so a tolerance of 1.0 is refused and
    // 0.999 is accepted: a determinant equal to the tolerance counts as refused.
    const Case cases[] = {{singular, 3, 0.0, -3},  {regular, 3, 1e6, -3},   {regular, 3, 1e-12, 0},
                          {singular, 3, -1.0, 0},  {regular, 0, 1.0, -3},   {regular, 0, 0.999, 0},
                          {regular, 0, -1.0, 0}};
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.terms) + " terms, tolerance " + std::to_string(row.tolerance));
        // The value 7 in every slot detects any write made by a refused fit.
        double a[3] = {7, 7, 7};
        EXPECT_EQ(MetalogFit(3, points, row.ps, row.terms, a, -kInf, kInf, row.tolerance), row.result);
        if (row.result != 0) {
            EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(3, 7.0));
        }
    }
}

TEST(Metalog, SampleIsTheBoundedQuantileOfOneUniform) {
    const std::vector<double> a = {0.3, 0.9, 0.2, -0.1};
    // map: the bounded value of the unbounded quantile x.
    struct Bounds { double lower, upper; double (*map)(double x); };
    // Each map undoes the transform of its bounds: lower-bounded x = 2 + e^q, upper-bounded x = 2
    // - e^-q, and the range 0 to 1 uses the logistic function.
    const Bounds bounds[] = {{-kInf, kInf, [](double x) { return x; }},
                             {2.0, kInf, [](double x) { return 2.0 + std::exp(x); }},
                             {-kInf, 2.0, [](double x) { return 2.0 - std::exp(-x); }},
                             {0.0, 1.0, [](double x) { return std::exp(x) / (1.0 + std::exp(x)); }}};
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        ZUN_random generator(seed), reference(seed);
        for (const Bounds& b : bounds) {
            const double value = MetalogSample(generator, 4, a.data(), b.lower, b.upper);
            EXPECT_NEAR(value, b.map(ReferenceQuantile(a, reference.NextDouble())), 1e-12) << b.lower << " " << b.upper;
            // The bounded transforms keep each sample strictly inside its bounds, never equal to
            // either one.
            EXPECT_TRUE(value > b.lower && value < b.upper) << value;
        }
        // Equal raw values confirm that each sample took exactly one uniform.
        EXPECT_EQ(generator.Next(), reference.Next());
    }
    // Empty range or too few terms: NaN without drawing.
    ZUN_random generator(5), reference(5);
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 4, a.data(), 1.0, 1.0)));
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 4, a.data(), 2.0, 1.0)));
    EXPECT_TRUE(std::isnan(MetalogSample(generator, 1, a.data(), -kInf, kInf)));
    // The generator still matches the untouched reference, so none of the three NaN cases drew.
    EXPECT_EQ(generator.Next(), reference.Next());
}
