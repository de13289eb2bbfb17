// Equation definitions: the formula keeps the parents, refusals change
// nothing, bounds and type changes; the equation value's statistics and
// histogram against plain references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "defs/equation.h"
#include "defs/equationEvaluation.h"
#include "defs_test_util.h"

namespace {

using defs_test::AddCpt;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

ZUN_equation& Eq(ZUN_network& net, int h) { return defs_test::DefinitionOf<ZUN_equation>(net, h); }
ZUN_equationEvaluation& Val(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_equationEvaluation&>(*net.GetNode(h)->GetValue());
}

std::vector<std::string> ParentIds(ZUN_network& net, int h) {
    std::vector<std::string> ids;
    for (int p : net.GetNode(h)->GetParents()) ids.emplace_back(net.GetNode(p)->GetId());
    return ids;
}

int AddEquation(ZUN_network& net, const char* id) {
    const int h = net.AddNode(ZUN_EQUATION, id);
    EXPECT_GE(h, 0);
    return h;
}

TEST(EquationDefinition, FormulaKeepsTheParents) {
    ZUN_network net;
    const int a = AddEquation(net, "a"), b = AddEquation(net, "b"), c = AddEquation(net, "c");
    const int x = AddEquation(net, "x");
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=0");  // a new node's equation is <id>=0
    ASSERT_EQ(net.AddArc(c, x), ZUN_OK);
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=c");

    ASSERT_EQ(Eq(net, x).SetEquation("x = b*a + b", nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(ParentIds(net, x), (std::vector<std::string>{"b", "a"}));  // first appearance, c gone
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=b*a+b");
    ASSERT_EQ(Eq(net, x).SetEquation("x = a + b", nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(ParentIds(net, x), (std::vector<std::string>{"b", "a"}));  // kept parents keep their order

    // Renaming a parent rewrites the text; removing an arc leaves the sum of the others.
    ASSERT_EQ(net.GetNode(a)->Header().SetId("alpha"), ZUN_OK);
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=alpha+b");
    ASSERT_EQ(net.RemoveArc(b, x), ZUN_OK);
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=alpha");

    ASSERT_EQ(Eq(net, x).SetEquation("x = 3", nullptr, nullptr), ZUN_OK);
    EXPECT_TRUE(ParentIds(net, x).empty());
    EXPECT_TRUE(Eq(net, x).IsConstant());
    double v = 0;
    EXPECT_EQ(Eq(net, x).EvaluateConstant(v), ZUN_OK);
    EXPECT_EQ(v, 3.0);
    ASSERT_EQ(Eq(net, x).SetEquation("x = Normal(0, 1)", nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(Eq(net, x).EvaluateConstant(v), ZUN_WRONG_NODE_TYPE);
    (void)c;
}

TEST(EquationDefinition, RefusedTextsChangeNothing) {
    ZUN_network net;
    AddEquation(net, "a");
    const int d = AddCpt(net, "d");
    ASSERT_EQ(net.GetNode(d)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"yes", "no"}), ZUN_OK);
    const int x = AddEquation(net, "x");
    const int child = AddEquation(net, "kid");
    ASSERT_EQ(Eq(net, x).SetEquation("x = a + d", nullptr, nullptr), ZUN_OK);
    ASSERT_EQ(Eq(net, child).SetEquation("kid = x", nullptr, nullptr), ZUN_OK);
    struct Row {
        const char* text;
        const char* message;
        int position;
    };
    const Row rows[] = {
        {"", "Equation cannot be empty.", 0},
        {"y = a + 1", "Can't solve equation for 'x'", 0},
        {"x = x + 1", "Can't solve equation for 'x'", 0},
        {"x = a + qq", "Unknown node identifier: 'qq'", 8},
        {"x = a + kid",
         "Node 'kid' cannot be used in equation for current node, because it would result in a cycle.", 8},
        {"x = If(d = \"maybe\", 1, 2)", "Invalid text literal: 'maybe'", 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int position = -1;
        std::string message;
        EXPECT_EQ(Eq(net, x).SetEquation(row.text, &position, &message), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(position, row.position);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.message);
        EXPECT_EQ(Eq(net, x).GetEquationText(), "x=a+d");
        EXPECT_EQ(ParentIds(net, x), (std::vector<std::string>{"a", "d"}));
    }
    // A parser error is refused the same way.
    EXPECT_EQ(Eq(net, x).SetEquation("x = (a + ", nullptr, nullptr), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=a+d");
    // A literal that names an outcome is accepted.
    EXPECT_EQ(Eq(net, x).SetEquation("x = If(d = \"no\", a, 2)", nullptr, nullptr), ZUN_OK);

    // The alternate-id checks of the validation alone.
    std::vector<std::string> names;
    std::string error;
    int position = -1;
    EXPECT_FALSE(Eq(net, x).BindEquation("x2 = a", names, error, &position, nullptr, "a"));
    EXPECT_EQ(error, "Alternate id is already used by another node in the network");
    EXPECT_FALSE(Eq(net, x).BindEquation("x2 = a + x", names, error, &position, nullptr, "x2"));
    EXPECT_EQ(error, "Identifier 'x' by 'x2 and cannot be used");
    EXPECT_EQ(position, 9);
    bool constant = false;
    EXPECT_TRUE(Eq(net, x).BindEquation("x2 = 4", names, error, &position, &constant, "x2"));
    EXPECT_TRUE(constant);
}

TEST(EquationDefinition, EvaluateMatchesArithmetic) {
    ZUN_network net;
    const int a = AddEquation(net, "a"), b = AddEquation(net, "b"), x = AddEquation(net, "x");
    (void)a;
    (void)b;
    struct Row {
        const char* text;
        double (*reference)(double, double);
    };
    const Row rows[] = {
        {"x = a*b - 3/a", [](double p, double q) { return p * q - 3 / p; }},
        {"x = (a + b)^2", [](double p, double q) { return std::pow(p + q, 2); }},
        {"x = -a + Sqrt(Abs(b)) * 2", [](double p, double q) { return -p + std::sqrt(std::fabs(q)) * 2; }},
        {"x = If(a < b, a, b)", [](double p, double q) { return p < q ? p : q; }},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> draw(-5, 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_EQ(Eq(net, x).SetEquation(row.text, nullptr, nullptr), ZUN_OK);
        for (int k = 0; k < 20; ++k) {
            const double p = draw(rng), q = draw(rng);
            double v = 0;
            ASSERT_EQ(Eq(net, x).Evaluate({{"a", p}, {"b", q}}, v), ZUN_OK);
            EXPECT_DOUBLE_EQ(v, row.reference(p, q));
        }
        double v = 1;
        EXPECT_EQ(Eq(net, x).Evaluate({{"a", 1.0}}, v), ZUN_OUT_OF_RANGE);  // b missing
        EXPECT_EQ(v, 0.0);
    }
}

TEST(EquationDefinition, BoundsRangesAndTypeChanges) {
    ZUN_network net;
    const int x = AddEquation(net, "x");
    ZUN_equation& e = Eq(net, x);
    EXPECT_EQ(e.GetLowerBound(), -1.0);
    EXPECT_EQ(e.GetUpperBound(), 1.0);
    EXPECT_EQ(e.SetBounds(2, 1), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(e.SetBounds(0, 10), ZUN_OK);
    ASSERT_EQ(e.SetUniformDiscIntervals(4), ZUN_OK);
    EXPECT_EQ(e.SetBounds(0, 10), ZUN_OK);  // equal bounds: no-op
    ASSERT_EQ(e.SetBounds(0, 12), ZUN_OK);
    EXPECT_EQ(e.GetDiscIntervals().back().bound, 12.0);
    EXPECT_EQ(e.SetNominalRange(3, 2), ZUN_OUT_OF_RANGE);
    double v = 0;
    EXPECT_EQ(e.GetDefaultValue(v), ZUN_INVALID_VALUE);
    e.SetDefaultValue(4.0);
    EXPECT_EQ(e.GetDefaultValue(v), ZUN_OK);
    EXPECT_EQ(v, 4.0);

    // A CPT with intervals becomes an equation over its bounds and ids, and back.
    const int c = AddCpt(net, "c", 3);
    auto& cpt = defs_test::Cpt(net, c);
    ASSERT_EQ(cpt.SetIntervals(std::vector<double>{0, 2, 4, 6}, false), ZUN_OK);
    ASSERT_EQ(net.GetNode(c)->ChangeType(ZUN_EQUATION), ZUN_OK);
    ZUN_equation& converted = Eq(net, c);
    EXPECT_EQ(converted.GetEquationText(), "c=0");
    EXPECT_EQ(converted.GetLowerBound(), 0.0);
    EXPECT_EQ(converted.GetUpperBound(), 6.0);
    ASSERT_EQ(converted.GetDiscIntervals().size(), 3u);
    EXPECT_EQ(converted.GetDiscIntervals()[1].id, "State1");
    EXPECT_EQ(converted.GetDiscIntervals()[1].bound, 4.0);
    ASSERT_EQ(net.GetNode(c)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_EQ(defs_test::Cpt(net, c).GetNumberOfOutcomes(), 3);
    std::vector<double> bounds;
    defs_test::Cpt(net, c).GetIntervals(bounds);
    EXPECT_EQ(bounds, (std::vector<double>{0, 2, 4, 6}));

    // The nominal range marks the intervals outside it as faults; the default
    // value gives the default outcome; the table is the discretised one.
    const int q = AddEquation(net, "q");
    ASSERT_EQ(Eq(net, q).SetEquation("q = 3", nullptr, nullptr), ZUN_OK);
    ASSERT_EQ(Eq(net, q).SetDiscIntervals({{"lo", 2}, {"mid", 4}, {"hi", 6}}, 0, 6), ZUN_OK);
    ASSERT_EQ(Eq(net, q).SetNominalRange(1, 5), ZUN_OK);
    Eq(net, q).SetDefaultValue(3.5);
    EXPECT_EQ(net.GetNode(q)->GetDiagType(), ZUN_DIAG_AUXILIARY);  // a node without outcomes
    ASSERT_EQ(net.GetNode(q)->SetDiagType(0), ZUN_OK);           // fault flags need diagnostic type 0
    ASSERT_EQ(net.GetNode(q)->ChangeType(ZUN_CPT), ZUN_OK);
    const ZUN_cpt& made = defs_test::Cpt(net, q);
    EXPECT_STREQ(made.GetOutcomeId(2), "hi");
    EXPECT_EQ(made.GetDefaultOutcome(), 1);
    EXPECT_TRUE(made.IsFaultOutcome(0));
    EXPECT_FALSE(made.IsFaultOutcome(1));
    EXPECT_TRUE(made.IsFaultOutcome(2));
    EXPECT_EQ(defs_test::CptOf(net, q), (std::vector<double>{0, 1, 0}));  // q = 3 lies in [2, 4)

    // An equation without intervals becomes a CPT with State0, State1 and the default table.
    const int y = AddEquation(net, "y");
    ASSERT_EQ(net.GetNode(y)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_STREQ(defs_test::Cpt(net, y).GetOutcomeId(1), "State1");
    EXPECT_EQ(defs_test::CptOf(net, y), (std::vector<double>{0.5, 0.5}));
}

// Two-pass reference in long double over the finite samples.
struct Reference {
    double mean = kNaN, deviation = kNaN, minimum = kNaN, maximum = kNaN;
};
Reference TwoPass(const std::vector<double>& xs) {
    std::vector<long double> finite;
    for (double x : xs)
        if (std::isfinite(x)) finite.push_back(x);
    Reference r;
    if (finite.empty()) return r;
    long double sum = 0, squares = 0;
    for (long double x : finite) sum += x;
    const long double mean = sum / finite.size();
    for (long double x : finite) squares += (x - mean) * (x - mean);
    r.mean = static_cast<double>(mean);
    r.deviation = finite.size() > 1 ? static_cast<double>(std::sqrt(squares / (finite.size() - 1))) : 0.0;
    r.minimum = static_cast<double>(*std::min_element(finite.begin(), finite.end()));
    r.maximum = static_cast<double>(*std::max_element(finite.begin(), finite.end()));
    return r;
}

void ExpectNearOrBothNaN(double expected, double actual, double tolerance) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_NEAR(actual, expected, tolerance);
    }
}

TEST(EquationValue, StatisticsAndHistogramAgainstReferences) {
    ZUN_network net;
    const int x = AddEquation(net, "x");
    ZUN_equationEvaluation& value = Val(net, x);
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int n = static_cast<int>(rng() % 40);
        std::vector<double> xs;
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(rng() % 20);
            xs.push_back(kind == 0 ? kNaN : kind == 1 ? kInf : kind == 2 ? -kInf : (rng() % 2001) / 100.0 - 10);
        }
        std::vector<int> slices;
        for (int left = n; left > 0;) {
            const int take = std::min(left, 1 + static_cast<int>(rng() % 8));
            slices.push_back(take);
            left -= take;
        }
        value.SetSamples(xs);
        value.SetWeights(slices);
        const Reference all = TwoPass(xs);
        double m, d, lo, hi;
        value.GetStats(m, d, lo, hi);
        ExpectNearOrBothNaN(all.mean, m, 1e-12);
        ExpectNearOrBothNaN(all.deviation, d, 1e-10);
        ExpectNearOrBothNaN(all.minimum, lo, 0);
        ExpectNearOrBothNaN(all.maximum, hi, 0);

        // Histogram: edges low + k (high - low) / bins, a value on an edge in the lower bin.
        const double low = -4, high = 6;
        const int bins = 2 + static_cast<int>(rng() % 5);
        std::vector<int> counts, expected(static_cast<size_t>(bins), 0);
        for (double s : xs) {
            if (!std::isfinite(s)) continue;
            int bin = bins - 1;
            for (int k = bins; k >= 1; --k)
                if (low + k * (high - low) / bins >= s) bin = k - 1;
            ++expected[static_cast<size_t>(bin)];
        }
        ASSERT_EQ(value.GetHistogram(bins, counts, low, high), ZUN_OK);
        EXPECT_EQ(counts, expected);
    }
    // The per-slice statistics of one hand case (plate nodes read them through the temporal calls).
    value.SetSamples({1, 2, 3, kNaN, 5, 7});
    value.SetWeights({4, 2});
    double m, d, lo, hi;
    value.GetStats(m, d, lo, hi);
    EXPECT_DOUBLE_EQ(m, 3.6);
    value.SetSamples({1, 2, 3, kNaN});
    value.GetStats(m, d, lo, hi);
    EXPECT_EQ(m, 2.0);
    EXPECT_EQ(d, 1.0);
    std::vector<int> counts;
    value.SetSamples({0.5, 1, 3.9, 7, -2});
    ASSERT_EQ(value.GetHistogram(4, counts, 0, 4), ZUN_OK);
    EXPECT_EQ(counts, (std::vector<int>{3, 0, 0, 2}));
    EXPECT_EQ(value.GetHistogram(4, counts, 4, 4), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(value.GetHistogram(1, counts, 0, 4), ZUN_NO_ITEM);
    double got = 0;
    EXPECT_EQ(value.GetValue(got), ZUN_INVALID_VALUE);  // spread: not a constant
    value.SetConstant(4.5);
    EXPECT_EQ(value.GetValue(got), ZUN_OK);
    EXPECT_EQ(got, 4.5);
    value.SetSamples({kNaN});
    EXPECT_EQ(value.Validate(), ZUN_NO_USEFUL_SAMPLES);

    // Evidence: the same value twice changes nothing; clearing without evidence is -2.
    ASSERT_EQ(value.SetEvidence(2.5), ZUN_OK);
    EXPECT_EQ(value.GetValue(got), ZUN_OK);
    EXPECT_EQ(got, 2.5);
    EXPECT_EQ(value.SetEvidence(2.5), ZUN_OK);
    EXPECT_EQ(value.ClearEvidence(), ZUN_OK);
    EXPECT_EQ(value.ClearEvidence(), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(value.GetEvidence(got), ZUN_OUT_OF_RANGE);
}

}  // namespace
