// Equation definitions: random edit sequences against a model of names and
// parents, refusals that change nothing, bounds and type changes; the
// equation value's statistics and histogram against plain references; the
// interval rules, the split point of an automatic discretisation, and the
// discretised tables against closed forms (normal CDFs, uniform overlaps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "defs/equationEvaluation.h"
#include "defs_test_util.h"
#include "expr/expression.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using namespace defs_test;

namespace {

// An infinite bound marks an open-ended range, used in the split-point rows and to make uniform
// intervals impossible.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is both a sample the statistics must skip and the value Reference keeps when no finite
// sample exists.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Collects the variables named on the formula's right side as a set, so order and repeats are
// dropped; a missing right side gives an empty set.
std::set<std::string> RightNames(const ZUN_equation& e) {
    std::vector<std::string> names;
    if (e.GetEquation().GetRight() != nullptr) GetVariableNames(*e.GetEquation().GetRight(), names);
    return std::set<std::string>(names.begin(), names.end());
}

// Walks the tree with a visitor that only flags text literals. The random model counts any formula
// that holds one as refused.
bool HasTextLiteral(const ZUN_expression& tree) {
    struct Finder : ZUN_constExpressionVisitor {
        bool found = false;
        void VisitTextLiteral(const ZUN_textLiteral&) override { found = true; }
    } finder;
    tree.Walk(finder);
    return finder.found;
}

TEST(EquationDefinition, TextFollowsArcsRenamesAndConstants) {
    ZUN_network net;
    const int a = AddEquation(net, "a"), b = AddEquation(net, "b"), c = AddEquation(net, "c");
    const int x = AddEquation(net, "x");
    // A fresh node's formula text is "x=0", stored without spaces.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=0");
    ASSERT_EQ(net.AddArc(c, x), ZUN_OK);
    // Adding an arc to a node with the default formula rewrites the formula to name the new
    // parent.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=c");
    ASSERT_EQ(Eq(net, x).SetEquation("x = a + b", nullptr, nullptr), ZUN_OK);
    ASSERT_EQ(net.GetNode(a)->Header().SetId("alpha"), ZUN_OK);
    // Renaming a parent reaches the formula text.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=alpha+b");
    ASSERT_EQ(net.RemoveArc(b, x), ZUN_OK);
    // Removing an arc drops that parent's name from the formula.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x=alpha");

    ASSERT_EQ(Eq(net, x).SetEquation("x = 3", nullptr, nullptr), ZUN_OK);
    EXPECT_TRUE(Eq(net, x).IsConstant());
    double v = 0;
    EXPECT_EQ(Eq(net, x).EvaluateConstant(v), ZUN_OK);
    EXPECT_EQ(v, 3.0);
    ASSERT_EQ(Eq(net, x).SetEquation("x = Normal(0, 1)", nullptr, nullptr), ZUN_OK);
    // A random formula has no single value, so EvaluateConstant reports ZUN_WRONG_NODE_TYPE.
    EXPECT_EQ(Eq(net, x).EvaluateConstant(v), ZUN_WRONG_NODE_TYPE);

    // Evaluate binds the parents by name.
    ASSERT_EQ(Eq(net, x).SetEquation("x = alpha*c - 3/alpha", nullptr, nullptr), ZUN_OK);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> draw(-5, 5);
    for (int k = 0; k < 20; ++k) {
        const double p = draw(rng), q = draw(rng);
        // Values are bound by id in whatever order they come. The draws lie in [-5, 5], and c
        // becomes a parent when the formula names it.
        ASSERT_EQ(Eq(net, x).Evaluate({{"c", q}, {"alpha", p}}, v), ZUN_OK);
        EXPECT_DOUBLE_EQ(v, p * q - 3 / p);
    }
    // v is set to 1 first so that the check sees Evaluate overwrite it with 0 on failure.
    v = 1;
    EXPECT_EQ(Eq(net, x).Evaluate({{"alpha", 1.0}}, v), ZUN_OUT_OF_RANGE);  // c missing
    EXPECT_EQ(v, 0.0);
}

TEST(EquationDefinition, RefusedTextsChangeNothing) {
    ZUN_network net;
    AddEquation(net, "a");
    const int d = AddCpt(net, "d");
    ASSERT_EQ(net.GetNode(d)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"yes", "no"}), ZUN_OK);
    const int x = AddEquation(net, "x", "x = a + d");
    // kid is fed by x, so naming kid in x's formula would close a cycle.
    AddEquation(net, "kid", "kid = x");
    struct Row {
        const char* text;
        const char* message;
        int position;
    };
    // Positions are character offsets into the given text: in "x = a + qq" the q starts at 8, the
    // opening quote of "maybe" sits at 11, and "x = (a + " ends at 9, where a factor is expected.
    // Errors about the formula as a whole report 0.
    const Row rows[] = {
        {"", "Equation cannot be empty.", 0},
        {"y = a + 1", "Can't solve equation for 'x'", 0},
        {"x = x + 1", "Can't solve equation for 'x'", 0},
        {"x = a + qq", "Unknown node identifier: 'qq'", 8},
        {"x = a + kid",
         "Node 'kid' cannot be used in equation for current node, because it would result in a cycle.", 8},
        {"x = If(d = \"maybe\", 1, 2)", "Invalid text literal: 'maybe'", 11},
        {"x = (a + ", "Factor expected", 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int position = -1;
        std::string message;
        // Each refusal returns ZUN_OUT_OF_RANGE and hands the message back through both the out
        // parameter and the logger. It leaves the text and the parents as they were.
        EXPECT_EQ(Eq(net, x).SetEquation(row.text, &position, &message), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(position, row.position);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.message);
        EXPECT_EQ(Eq(net, x).GetEquationText(), "x=a+d");
        EXPECT_EQ(ParentIds(net, x), (std::vector<std::string>{"a", "d"}));
    }
    // A literal that names an outcome is accepted.
    EXPECT_EQ(Eq(net, x).SetEquation("x = If(d = \"no\", a, 2)", nullptr, nullptr), ZUN_OK);

    // The alternate-id checks of the validation alone.
    std::vector<std::string> names;
    std::string error;
    int position = -1;
    // BindEquation checks a formula without storing it. Its last argument is the alternate id,
    // which may not be another node's id.
    EXPECT_FALSE(Eq(net, x).BindEquation("x2 = a", names, error, &position, nullptr, "a"));
    EXPECT_EQ(error, "Alternate id is already used by another node in the network");
    EXPECT_FALSE(Eq(net, x).BindEquation("x2 = a + x", names, error, &position, nullptr, "x2"));
    EXPECT_EQ(error, "Identifier 'x' by 'x2 and cannot be used");
    // Offset 9 is the x after the plus in "x2 = a + x": under the alternate id, the node's own id
    // is refused on the right side.
    EXPECT_EQ(position, 9);
    bool constant = false;
    // Accepted formulas fill the constant flag, here true for "x2 = 4".
    EXPECT_TRUE(Eq(net, x).BindEquation("x2 = 4", names, error, &position, &constant, "x2"));
    EXPECT_TRUE(constant);
}

// The parents always equal the names on the right side, new ones in
// first-appearance order, and a refused formula changes nothing.
TEST(EquationDefinition, RandomEditSequencesMatchTheModel) {
    const std::vector<std::string> pool = {"a", "b", "c", "x_1", "Yy"};
    int accepted = 0, refused = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        velom_test::RandomTreeMaker maker(seed);
        ZUN_network net;
        std::map<std::string, int> handleOf;  // model id -> handle of the pool nodes
        for (const std::string& id : pool) handleOf[id] = net.AddNode(ZUN_EQUATION, id.c_str());
        const int x = net.AddNode(ZUN_EQUATION, "x");
        std::map<int, std::string> idOf;  // current ids by handle
        for (const auto& entry : handleOf) idOf[entry.second] = entry.first;
        std::vector<int> parents;  // model: x's parents in order
        std::set<int> children;    // model: pool nodes that x feeds
        auto ids = [&](const std::vector<int>& handles) {
            std::vector<std::string> out;
            for (int h : handles) out.push_back(idOf[h]);
            return out;
        };
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const int op = maker.Below(100);
            // Each step picks one pool node as the target of arc, rename and type operations.
            const int node = handleOf[pool[static_cast<size_t>(maker.Below(static_cast<int>(pool.size())))]];
            const std::string before = Eq(net, x).GetEquationText();
            if (op < 45) {
                std::unique_ptr<ZUN_expression> tree(maker.Make(3));
                const std::string text = "x = (" + velom_test::Text(*tree) + ")";
                std::vector<std::string> names;
                GetVariableNames(*tree, names);
                // A formula is expected to pass only if it has no text literal, every name is the
                // current id of a node that x does not feed, and it does not name x.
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
                // The id toggles between the original and the original plus "r"; the model's
                // parents keep their handles, and only their ids change.
                const std::string target = idOf[node] == original ? original + "r" : original;
                ASSERT_EQ(net.GetNode(node)->Header().SetId(target.c_str()), ZUN_OK);
                idOf[node] = target;
            } else if (children.count(node) == 0) {
                // A parent retyped between equation and CPT keeps its arc.
                const int type = net.GetNode(node)->GetDefinition()->GetType() == ZUN_EQUATION ? ZUN_CPT : ZUN_EQUATION;
                ASSERT_EQ(net.GetNode(node)->ChangeType(type), ZUN_OK);
            }
            const std::vector<std::string> expected = ids(parents);
            // After every step the parents match the model in order, and the right side names
            // exactly them. Arc changes must therefore rewrite the formula, and renames must reach
            // its text.
            ASSERT_EQ(ParentIds(net, x), expected) << Eq(net, x).GetEquationText();
            EXPECT_EQ(RightNames(Eq(net, x)), std::set<std::string>(expected.begin(), expected.end()))
                << Eq(net, x).GetEquationText();
        }
    }
    // More than 200 each across all seeds, so both the accepted and the refused paths are
    // exercised.
    EXPECT_GT(accepted, 200);
    EXPECT_GT(refused, 200);
}

TEST(EquationDefinition, TypeChanges) {
    ZUN_network net;
    // A CPT with intervals becomes an equation over its bounds and ids, and back.
    const int c = AddCpt(net, "c", 3);
    // Four edges for three outcomes: 0 and 6 become the equation's bounds, and 2 and 4 become the
    // ends of the first two intervals.
    ASSERT_EQ(Cpt(net, c).SetIntervals(std::vector<double>{0, 2, 4, 6}, false), ZUN_OK);
    ASSERT_EQ(net.GetNode(c)->ChangeType(ZUN_EQUATION), ZUN_OK);
    ZUN_equation& converted = Eq(net, c);
    // The converted node gets the default formula.
    EXPECT_EQ(converted.GetEquationText(), "c=0");
    EXPECT_EQ(converted.GetLowerBound(), 0.0);
    EXPECT_EQ(converted.GetUpperBound(), 6.0);
    ASSERT_EQ(converted.GetDiscIntervals().size(), 3u);
    // Interval ids follow the StateN pattern; interval 1 ends at the edge 4.
    EXPECT_EQ(converted.GetDiscIntervals()[1].id, "State1");
    EXPECT_EQ(converted.GetDiscIntervals()[1].bound, 4.0);
    ASSERT_EQ(net.GetNode(c)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_EQ(Cpt(net, c).GetNumberOfOutcomes(), 3);
    std::vector<double> bounds;
    Cpt(net, c).GetIntervals(bounds);
    // Converting back restores the three outcomes and all four edges.
    EXPECT_EQ(bounds, (std::vector<double>{0, 2, 4, 6}));

    // The nominal range marks the intervals outside it as faults; the default
    // value gives the default outcome; the table is the discretised one.
    const int q = AddEquation(net, "q", "q = 3");
    // q = 3 is cut into lo [0, 2), mid [2, 4) and hi [4, 6).
    ASSERT_EQ(Eq(net, q).SetDiscIntervals({{"lo", 2}, {"mid", 4}, {"hi", 6}}, 0, 6), ZUN_OK);
    ASSERT_EQ(Eq(net, q).SetNominalRange(1, 5), ZUN_OK);
    // 3.5 lies in mid, which becomes the default outcome 1 after conversion.
    Eq(net, q).SetDefaultValue(3.5);
    EXPECT_EQ(net.GetNode(q)->GetDiagType(), ZUN_DIAG_AUXILIARY);  // a node without outcomes
    ASSERT_EQ(net.GetNode(q)->SetDiagType(0), ZUN_OK);           // fault flags need diagnostic type 0
    ASSERT_EQ(net.GetNode(q)->ChangeType(ZUN_CPT), ZUN_OK);
    const ZUN_cpt& made = Cpt(net, q);
    EXPECT_STREQ(made.GetOutcomeId(2), "hi");
    EXPECT_EQ(made.GetDefaultOutcome(), 1);
    // lo and hi reach outside the nominal range [1, 5] and are flagged as faults; mid [2, 4) lies
    // inside it.
    for (int outcome : {0, 1, 2}) EXPECT_EQ(made.IsFaultOutcome(outcome), outcome != 1) << outcome;
    EXPECT_EQ(CptOf(net, q), (std::vector<double>{0, 1, 0}));  // q = 3 lies in [2, 4)

    // An equation without intervals becomes a CPT with State0, State1 and the default table.
    const int y = AddEquation(net, "y");
    ASSERT_EQ(net.GetNode(y)->ChangeType(ZUN_CPT), ZUN_OK);
    EXPECT_STREQ(Cpt(net, y).GetOutcomeId(1), "State1");
    EXPECT_EQ(CptOf(net, y), (std::vector<double>{0.5, 0.5}));
}

// Two-pass reference in long double over the finite samples.
struct Reference {
    // The fields stay NaN when there is no finite sample.
    double mean = kNaN, deviation = kNaN, minimum = kNaN, maximum = kNaN;
};
// Keeps only the finite samples, then computes the mean first and the squared deviations from it
// second, in long double. The deviation divides by n - 1 and is 0 for a single sample. For
// example, {1, 3, inf} gives mean 2, deviation sqrt(2) ≈ 1.414, minimum 1 and maximum 3.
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
    // A NaN expectation needs a NaN result, since NaN compares unequal to everything. A tolerance
    // of 0 demands an exact match, as used for the extremes.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_NEAR(actual, expected, tolerance);
    }
}

TEST(EquationValue, StatisticsAndHistogramAgainstReferences) {
    ZUN_network net;
    // dynamic_cast to a reference throws std::bad_cast on another value type, ending the test at
    // once.
    auto& value = dynamic_cast<ZUN_equationEvaluation&>(*net.GetNode(AddEquation(net, "x"))->GetValue());
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // n may be 0, which leaves no finite sample and an all-NaN reference.
        const int n = static_cast<int>(rng() % 40);
        std::vector<double> xs;
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(rng() % 20);
            // One draw in twenty each is NaN, +inf or -inf; the rest lie on a 0.01 grid over [-10,
            // 10].
            xs.push_back(kind == 0 ? kNaN : kind == 1 ? kInf : kind == 2 ? -kInf : (rng() % 2001) / 100.0 - 10);
        }
        std::vector<int> slices;
        // The slices split the n samples into runs of 1 to 8, so their sizes add up to n.
        for (int left = n; left > 0;) {
            const int take = std::min(left, 1 + static_cast<int>(rng() % 8));
            slices.push_back(take);
            left -= take;
        }
        value.SetSamples(xs);
        value.SetWeights(slices);
        // The reference ignores the slices, so the statistics must equal those of all the finite
        // samples taken together.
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
            // The bin is the first k - 1 whose upper edge is at or above the sample. Samples below
            // low land in bin 0, and samples above high fall through to the last bin. With low -4,
            // high 6 and 5 bins the edges are -2, 0, 2, 4, 6, so 0 goes to bin 1, -10 to bin 0 and
            // 9 to bin 4.
            for (int k = bins; k >= 1; --k)
                if (low + k * (high - low) / bins >= s) bin = k - 1;
            ++expected[static_cast<size_t>(bin)];
        }
        ASSERT_EQ(value.GetHistogram(bins, counts, low, high), ZUN_OK);
        EXPECT_EQ(counts, expected);
    }
    std::vector<int> counts;
    value.SetSamples({0.5, 1, 3.9, 7, -2});
    // An empty range with low equal to high is refused.
    EXPECT_EQ(value.GetHistogram(4, counts, 4, 4), ZUN_OUT_OF_RANGE);
    // A single bin is refused with ZUN_NO_ITEM.
    EXPECT_EQ(value.GetHistogram(1, counts, 0, 4), ZUN_NO_ITEM);
    double got = 0;
    EXPECT_EQ(value.GetValue(got), ZUN_INVALID_VALUE);  // spread: not a constant
    value.SetConstant(4.5);
    // After SetConstant the value is a single number, so GetValue succeeds.
    EXPECT_EQ(value.GetValue(got), ZUN_OK);
    EXPECT_EQ(got, 4.5);
    value.SetSamples({kNaN});
    // With only NaN samples, Validate reports that none is useful.
    EXPECT_EQ(value.Validate(), ZUN_NO_USEFUL_SAMPLES);

    // Evidence: the same value twice changes nothing; clearing without evidence is -2.
    ASSERT_EQ(value.SetEvidence(2.5), ZUN_OK);
    EXPECT_EQ(value.GetValue(got), ZUN_OK);
    EXPECT_EQ(got, 2.5);
    // Setting the same evidence value again still succeeds.
    EXPECT_EQ(value.SetEvidence(2.5), ZUN_OK);
    EXPECT_EQ(value.ClearEvidence(), ZUN_OK);
    EXPECT_EQ(value.ClearEvidence(), ZUN_OUT_OF_RANGE);
    // Reading evidence when there is none fails with the same code as the second clear.
    EXPECT_EQ(value.GetEvidence(got), ZUN_OUT_OF_RANGE);
}


// Builds intervals from their upper ends, naming an interval without a given id "s" plus its
// index. The last end is taken over by the upper bound passed alongside.
std::vector<ZUN_discInterval> Intervals(const std::vector<double>& bounds, const std::vector<std::string>& ids = {}) {
    std::vector<ZUN_discInterval> out;
    for (size_t i = 0; i < bounds.size(); ++i) {
        out.push_back({i < ids.size() ? ids[i] : "s" + std::to_string(i), bounds[i]});
    }
    return out;
}

// An equation node (with this formula when given) cut at these bounds over [lower, upper].
int AddCut(ZUN_network& net, const char* id, const char* text, const std::vector<double>& bounds, double lower,
           double upper) {
    // Without text the node keeps its default formula. EXPECT records a refused cut but still
    // returns the handle.
    const int h = AddEquation(net, id, text);
    EXPECT_EQ(Eq(net, h).SetDiscIntervals(Intervals(bounds), lower, upper), ZUN_OK) << id;
    return h;
}

// Lists each interval's upper end in order, the last one included.
std::vector<double> InnerBounds(const ZUN_equation& e) {
    std::vector<double> b;
    for (const ZUN_discInterval& i : e.GetDiscIntervals()) b.push_back(i.bound);
    return b;
}

// Standard normal CDF: Phi(z) = erfc(-z / sqrt 2) / 2, so Phi(0) = 0.5 and Phi(-1) is about 0.159.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// |p_hat - p| within 4.9 binomial deviations (false alarm 1e-6 per check).
void ExpectBinomialNear(double expected, double observed, int n) {
    // The 1e-12 floor keeps the deviation above zero when the expected share is 0 or 1. For p =
    // 0.5 and n = 10000, sd = 0.005 and the allowed gap is 0.0245.
    const double sd = std::sqrt(std::max(expected * (1 - expected), 1e-12) / n);
    EXPECT_LE(std::fabs(observed - expected), 4.9 * sd + 1e-12) << "expected " << expected << " observed " << observed;
}

TEST(EquationIntervals, BoundsRulesAndCodes) {
    ZUN_network net;
    const int x = AddEquation(net, "x");
    ZUN_equation& e = Eq(net, x);
    // A new node's bounds are [-1, 1].
    EXPECT_EQ(e.GetLowerBound(), -1.0);
    EXPECT_EQ(e.GetUpperBound(), 1.0);
    // A lower bound above the upper one is refused, and the nominal range obeys the same rule.
    EXPECT_EQ(e.SetBounds(2, 1), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(e.SetNominalRange(3, 2), ZUN_OUT_OF_RANGE);
    double v = 0;
    // No default value has been set yet.
    EXPECT_EQ(e.GetDefaultValue(v), ZUN_INVALID_VALUE);
    ASSERT_EQ(e.SetBounds(0, 10), ZUN_OK);
    ASSERT_EQ(e.SetUniformDiscIntervals(4), ZUN_OK);
    EXPECT_EQ(InnerBounds(e), (std::vector<double>{2.5, 5, 7.5, 10}));
    for (const ZUN_discInterval& i : e.GetDiscIntervals()) EXPECT_EQ(i.id, "");
    EXPECT_EQ(e.SetBounds(0, 10), ZUN_OK);  // equal bounds: no-op
    ASSERT_EQ(e.SetBounds(0, 12), ZUN_OK);
    // Moving the upper bound moves only the end of the last interval; 2.5, 5 and 7.5 stay.
    EXPECT_EQ(InnerBounds(e), (std::vector<double>{2.5, 5, 7.5, 12}));
    // A refused bound leaves both bounds and the last interval as they were.
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Each row must be refused by CheckBounds with its reason and by SetBounds with the same
    // status, and it must leave bounds and intervals untouched. With both bounds NaN, the lower
    // one is named first.
    const struct {
        double lower, upper;
        std::string why;
    } refusedBounds[] = {
        {kNaN, 12, "The lower bound of node 'x' is NaN"},
        {0, kNaN, "The upper bound of node 'x' is NaN"},
        {kNaN, kNaN, "The lower bound of node 'x' is NaN"},
        {2, 1, "The lower bound 2 of node 'x' is above its upper bound 1"},
    };
    for (const auto& row : refusedBounds) {
        SCOPED_TRACE(row.why);
        std::string why;
        EXPECT_EQ(e.CheckBounds(row.lower, row.upper, &why), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(e.SetBounds(row.lower, row.upper), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(e.GetLowerBound(), 0.0);
        EXPECT_EQ(e.GetUpperBound(), 12.0);
        EXPECT_EQ(InnerBounds(e), (std::vector<double>{2.5, 5, 7.5, 12}));
    }

    struct Row {
        std::vector<double> bounds;
        std::vector<std::string> ids;
        double lower, upper;
        int status;
        std::string why;  // the check's reason for a refusal
    };
    // The reasons name the offending interval by index. With a NaN upper bound, the check compares
    // interval 1's end 6 to it, since the last end is taken from the upper bound itself. A NaN
    // fails both the above and the below comparison, so it is refused wherever it appears.
    const Row rows[] = {
        {{5}, {"a"}, 0, 10, ZUN_OUT_OF_RANGE, "A discretization needs two intervals or more, and 1 is given"},
        {{3, 6, 10}, {"x", "y", "x"}, 0, 10, ZUN_DUPLICATED_IDENTIFIER,
         "Interval identifier 'x' of node 'x' is given twice"},
        {{3, 3, 10}, {}, 0, 10, ZUN_INVALID_VALUE,
         "Interval 1 of node 'x' ends at 3, not above the end of interval 0 (3)"},
        {{0, 6, 10}, {}, 0, 10, ZUN_INVALID_VALUE, "Interval 0 of node 'x' ends at 0, not above the lower bound 0"},
        {{3, 10, 10}, {}, 0, 10, ZUN_INVALID_VALUE,
         "Interval 1 of node 'x' ends at 10, not below the upper bound 10"},
        // A NaN end, or a NaN lower or upper bound, fits no order.
        {{kNaN, 6, 10}, {}, 0, 10, ZUN_INVALID_VALUE,
         "Interval 0 of node 'x' ends at nan, not above the lower bound 0"},
        {{3, 6, 10}, {}, 0, kNaN, ZUN_INVALID_VALUE, "Interval 1 of node 'x' ends at 6, not below the upper bound nan"},
        {{3, 6, 99}, {"a b", "a_b", ""}, 0, 10, ZUN_OK, ""},  // made ids differ; last bound becomes upper
    };
    for (const Row& row : rows) {
        const std::vector<double> before = InnerBounds(e);
        std::string why;
        // CheckDiscIntervals must give the same status as SetDiscIntervals, with an empty reason
        // on success.
        EXPECT_EQ(e.CheckDiscIntervals(Intervals(row.bounds, row.ids), row.lower, row.upper, &why), row.status);
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(e.SetDiscIntervals(Intervals(row.bounds, row.ids), row.lower, row.upper), row.status);
        if (row.status != ZUN_OK) {
            EXPECT_EQ(InnerBounds(e), before);
        }
    }
    // Only the last row was accepted: 99 was replaced by the upper bound 10, and the first id kept
    // its space.
    EXPECT_EQ(InnerBounds(e), (std::vector<double>{3, 6, 10}));
    EXPECT_EQ(e.GetDiscIntervals()[0].id, "a b");

    // One interval is not a discretisation and gives ZUN_WRONG_NUM_STATES.
    EXPECT_EQ(e.SetUniformDiscIntervals(1), ZUN_WRONG_NUM_STATES);
    ASSERT_EQ(e.SetBounds(0, kInf), ZUN_OK);
    // An infinite upper bound leaves no width to divide, so uniform intervals are refused.
    EXPECT_EQ(e.SetUniformDiscIntervals(3), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(e.ClearDiscIntervals(), ZUN_OK);
    // Clearing when no intervals are left reports ZUN_OUT_OF_RANGE.
    EXPECT_EQ(e.ClearDiscIntervals(), ZUN_OUT_OF_RANGE);
    ASSERT_EQ(e.SetBounds(0, 10), ZUN_OK);
    const int c = AddCpt(net, "c");
    ASSERT_EQ(net.AddArc(x, c), ZUN_OK);  // the child's table asks for the size: x is discretised
    EXPECT_EQ(e.GetDiscIntervals().size(), 2u);
    // While a child depends on x's states, its intervals cannot be cleared.
    EXPECT_EQ(e.ClearDiscIntervals(), ZUN_WRONG_NODE_TYPE);
}

TEST(EquationIntervals, AutomaticSplitPoints) {
    struct Row {
        double lower, upper;
        bool constant;
        double split;
    };
    // A finite range splits at its midpoint. Open below with upper u, the split is -u for u > 0,
    // 2u for u < 0 and -1 for u = 0. Open above with lower l, it is 2l for l > 0, -l for l < 0 and
    // 1 for l = 0. A fully open range splits at 0.
    const Row rows[] = {
        {0, 10, false, 5},  {-kInf, 5, false, -5}, {-kInf, -2, false, -4}, {-kInf, 0, false, -1},
        {3, kInf, false, 6}, {-3, kInf, false, 3}, {0, kInf, false, 1},    {-kInf, kInf, false, 0},
        {0, 10, true, 0},
    };
    for (const Row& row : rows) {
        ZUN_network net;
        // a exists only so that "x = a" names a known node and x is not constant.
        AddEquation(net, "a");
        const int x = AddEquation(net, "x", row.constant ? "x = 2" : "x = a");
        ZUN_equation& e = Eq(net, x);
        ASSERT_EQ(e.SetBounds(row.lower, row.upper), ZUN_OK);
        EXPECT_EQ(e.GetSize(), 2);  // the size asks for a discretisation
        // The automatic cut is reported through the logger, not through the return value.
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_WRONG_NUM_STATES);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Equation node x was discretized.");
        EXPECT_EQ(e.GetDiscIntervals()[0].bound, row.split);
        EXPECT_EQ(e.GetDiscIntervals()[0].id, "State0");
        EXPECT_EQ(e.GetDiscIntervals()[1].id, "State1");
        // For the constant formula the split is 0 and the lower bound reads minus infinity,
        // whatever bounds were set.
        EXPECT_EQ(e.GetLowerBound(), row.constant ? -kInf : row.lower);
        EXPECT_TRUE(net.IsRelevanceEnabled());  // switched off only for the discretisation
    }
}

TEST(EquationIntervals, ChildrenAreToldOfChangedPositions) {
    // The worked case: a bound inserted between bounds 0 and 1 is position 1.
    EXPECT_EQ(ZUN_equation::DiffIntervalPositions(Intervals({1, 2, 3}), Intervals({1, 1.5, 2, 3})),
              (std::vector<int>{1}));
    // Random insertions against the positions of the bounds not in the subset.
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        const int n = 2 + static_cast<int>(rng() % 8);
        std::vector<double> longer;
        for (int i = 0; i < n; ++i) longer.push_back(i + 1);
        std::vector<double> shorter;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            // A bound may be dropped only if it is not the last one and at least two bounds still
            // remain. With n = 2 nothing is dropped and the expected list is empty.
            if (i < n - 1 && rng() % 3 == 0 && static_cast<int>(shorter.size()) + (n - i) > 2)
                expected.push_back(i);
            else
                shorter.push_back(longer[static_cast<size_t>(i)]);
        }
        // The expected positions are indices into the longer list, in increasing order.
        EXPECT_EQ(ZUN_equation::DiffIntervalPositions(Intervals(shorter), Intervals(longer)), expected);
    }

    // Seen from a CPT child: the inserted state's column is new, the others kept.
    ZUN_network net;
    const int x = AddEquation(net, "x");
    ASSERT_EQ(Eq(net, x).SetBounds(0, 4), ZUN_OK);
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1, 2, 4}), 0, 4), ZUN_OK);
    const int c = AddCpt(net, "c");
    ASSERT_EQ(net.AddArc(x, c), ZUN_OK);
    // c is binary, so its table holds one pair per state of x: {0.1, 0.9}, {0.2, 0.8} and {0.3,
    // 0.7}.
    ASSERT_EQ(net.GetNode(c)->GetDefinition()->SetDefinition(std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7}),
              ZUN_OK);
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1, 1.5, 2, 4}), 0, 4), ZUN_OK);
    // The new interval [1, 1.5) gets a uniform column, while the old columns keep their values in
    // their shifted places.
    EXPECT_EQ(Table(net, c), (std::vector<double>{0.1, 0.9, 0.5, 0.5, 0.2, 0.8, 0.3, 0.7}));
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1.5, 4}), 0, 4), ZUN_OK);  // removes positions 2, 0
    // Only the columns of the ends still present survive: the uniform one of 1.5 and {0.3, 0.7} of
    // 4.
    EXPECT_EQ(Table(net, c), (std::vector<double>{0.5, 0.5, 0.3, 0.7}));
}

// x in [0, 4) cut at 1 and 2; y = 2 x (uniform overlap) or y = d + Normal(0, 1)
// for a parent d with point values (normal CDF differences).
TEST(EquationTables, ColumnsMatchClosedForms) {
    ZUN_network net;
    AddCut(net, "x", "x = Normal(0, 1)", {1, 2, 4}, 0, 4);  // not constant: a dimension of y's table
    const int y = AddCut(net, "y", "y = 2*x", {1, 3, 5, 8}, 0, 8);
    const std::vector<double> yBounds = {0, 1, 3, 5, 8};
    const int samples = net.GetNumberOfDiscretizationSamples();
    const ZUN_doubleMatrix* table = Eq(net, y).GetDiscretizedDefinition();
    ASSERT_NE(table, nullptr);
    // The table runs over x's three states, each holding y's four probabilities, so a cell sits at
    // index s * 4 + k.
    ASSERT_EQ(ToVector(table->GetSizes()), (std::vector<int>{3, 4}));
    const double xBounds[] = {0, 1, 2, 4};
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k) {
            const double a = 2 * xBounds[s], b = 2 * xBounds[s + 1];
            // The closed form takes x as spread evenly over its interval. For s = 2, y runs over
            // [4, 8), and [5, 8) gets 3 / 4 = 0.75.
            const double overlap = std::max(0.0, std::min(b, yBounds[k + 1]) - std::max(a, yBounds[k]));
            ExpectBinomialNear(overlap / (b - a), (*table)[s * 4 + k], samples);
        }

    const int d = AddCpt(net, "d");
    ASSERT_EQ(Cpt(net, d).SetPointValues(std::vector<double>{0, 1.5}), ZUN_OK);
    const int z = AddCut(net, "z", "z = d + Normal(0, 1)", {-1, 0.5, 2, 10}, -10, 10);
    table = Eq(net, z).GetDiscretizedDefinition();
    ASSERT_NE(table, nullptr);
    const double zBounds[] = {-10, -1, 0.5, 2, 10};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k) {
            const double mean = s == 0 ? 0 : 1.5;
            // For d = 0 and z's first interval [-10, -1), the expectation is Phi(-1) - Phi(-10),
            // about 0.159.
            ExpectBinomialNear(Phi(zBounds[k + 1] - mean) - Phi(zBounds[k] - mean), (*table)[s * 4 + k], samples);
        }

    // A point value through a deterministic equation: one-hot columns, no zero avoidance.
    const int w = AddCut(net, "w", "w = 2*d + 0.5", {1, 3, 5, 8}, 0, 8);
    // d = 0 gives w = 0.5 in [0, 1), and d = 1.5 gives w = 3.5 in [3, 5), so each column holds a
    // single 1.
    EXPECT_EQ(ValuesOf(*Eq(net, w).GetDiscretizedDefinition()),
              (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0}));
    // A random one that lands in one interval gets count 1 in the others.
    const int v = AddCut(net, "v", "v = Normal(2*d + 0.5, 0.001)", {1, 3, 5, 8}, 0, 8);
    // Each column has the samples in the interval that is hit plus one in each of the other three.
    const double n = samples + 3.0;
    EXPECT_EQ(ValuesOf(*Eq(net, v).GetDiscretizedDefinition()),
              (std::vector<double>{samples / n, 1 / n, 1 / n, 1 / n, 1 / n, 1 / n, samples / n, 1 / n}));
}

TEST(EquationTables, OutOfBoundsSamplesAreReported) {
    ZUN_network net;
    // 100 samples per configuration of d, so 200 in all for its two point values.
    net.SetNumberOfDiscretizationSamples(100);
    const int d = AddCpt(net, "d");
    ASSERT_EQ(Cpt(net, d).SetPointValues(std::vector<double>{0.25, 1.75}), ZUN_OK);
    struct Row {
        const char* text;
        const char* report;
    };
    // d + 100 is above 8 for every sample, so no configuration has a valid one. If(d > 1, d, -d)
    // gives -0.25 for d = 0.25, below 0, while d = 1.75 stays inside [0, 8].
    const Row rows[] = {
        {"y = d + 100",
         "Discretization problem in node y:\n  Overflow samples: 200, max=101.75 hiBound=8\n"
         "  Total valid samples: 0 of 200\n  CPT configs with no valid samples: 2 of 2"},
        {"y = If(d > 1, d, -d)",
         "Discretization problem in node y:\n  Underflow samples: 100, min=-0.25 loBound=0\n"
         "  Total valid samples: 100 of 200\n  CPT configs with no valid samples: 1 of 2"},
    };
    const int y = AddCut(net, "y", nullptr, {1, 3, 5, 8}, 0, 8);
    for (const Row& row : rows) {
        ASSERT_EQ(Eq(net, y).SetEquation(row.text, nullptr, nullptr), ZUN_OK);
        const int errors = net.Logger().GetNumberOfErrors();
        const ZUN_doubleMatrix* table = Eq(net, y).GetDiscretizedDefinition();
        ASSERT_NE(table, nullptr);
        // Building the table must log exactly one error, which is checked by the count.
        ASSERT_EQ(net.Logger().GetNumberOfErrors(), errors + 1);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_INVALID_VALUE);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.report);
        // The first configuration, d = 0.25, has no valid sample in either row.
        for (int k = 0; k < 4; ++k) EXPECT_EQ((*table)[k], 0.25);  // the empty configuration is uniform
    }
}

TEST(EquationTables, CacheStandsWhileTheSignatureHolds) {
    ZUN_network net;
    const int root = AddCut(net, "root", "root = Normal(0, 1)", {0, 3}, -3, 3);
    const int d = AddCpt(net, "d");
    const int y = AddCut(net, "y", "y = root + d", {0, 1, 5}, -5, 5);
    ZUN_equation& e = Eq(net, y);
    auto build = [&] {
        const ZUN_doubleMatrix* table = e.GetDiscretizedDefinition();
        EXPECT_NE(table, nullptr);
        return table;
    };
    const ZUN_doubleMatrix* first = build();
    EXPECT_EQ(build(), first);  // nothing changed: the same table
    // The sizes are root's two intervals, d's two states and y's three intervals.
    EXPECT_EQ(ToVector(first->GetSizes()), (std::vector<int>{2, 2, 3}));

    // Evidence on the discrete parent: the table is rebuilt without its dimension.
    ASSERT_EQ(net.GetNode(d)->GetValue()->SetEvidence(1), ZUN_OK);
    EXPECT_EQ(ToVector(build()->GetSizes()), (std::vector<int>{2, 3}));
    ASSERT_EQ(net.GetNode(d)->GetValue()->ClearEvidence(), ZUN_OK);
    EXPECT_EQ(ToVector(build()->GetSizes()), (std::vector<int>{2, 2, 3}));

    // Each change drops the cache.
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Some entries rely on the one before: "cleared again" removes the first entry's evidence, and
    // "intervals" keeps the bounds that "bounds" set.
    const std::vector<Change> changes = {
        {"evidence on a root parent", [&] { ASSERT_EQ(net.GetNode(root)->GetValue()->SetEvidence(0.5), ZUN_OK); }},
        {"cleared again", [&] { ASSERT_EQ(net.GetNode(root)->GetValue()->ClearEvidence(), ZUN_OK); }},
        {"equation", [&] { ASSERT_EQ(e.SetEquation("y = root - d", nullptr, nullptr), ZUN_OK); }},
        {"bounds", [&] { ASSERT_EQ(e.SetBounds(-6, 6), ZUN_OK); }},
        {"intervals", [&] { ASSERT_EQ(e.SetDiscIntervals(Intervals({0, 6}), -6, 6), ZUN_OK); }},
        {"parent outcome", [&] { ASSERT_EQ(net.GetNode(d)->GetDefinition()->AddOutcome("more"), ZUN_OK); }},
        {"parent intervals", [&] { ASSERT_EQ(Eq(net, root).SetDiscIntervals(Intervals({-1, 1, 3}), -3, 3), ZUN_OK); }},
        {"parent order", [&] { ASSERT_EQ(net.ChangeOrderOfParents(y, ToIntArray({1, 0})), ZUN_OK); }},
        {"explicit", [&] { e.ClearDiscretizationCache(); }},
    };
    // For each change, a build fills the cache, which must be present before the change and gone
    // after it. A failing ASSERT inside a lambda returns only from that lambda.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        build();
        ASSERT_NE(e.GetCachedDiscretization(), nullptr);
        change.apply();
        EXPECT_EQ(e.GetCachedDiscretization(), nullptr);
    }
}

TEST(EquationTables, PlateCopiesShareOneTable) {
    ZUN_network net;
    const int x = AddCut(net, "x", nullptr, {0, 1}, -1, 1);
    const int a = AddCut(net, "a", "a = x + 0.5", {0, 2}, -2, 2);
    const int b = AddCut(net, "b", "b = x - 0.5", {0, 2}, -2, 2);  // another formula: only the shortcut gives a's table
    const int c = AddCut(net, "c", "c = x - 0.5", {0, 2}, -2, 2);
    // b's property value starts with the same field as a's, and c's does not. The expectations
    // below make b reuse a's table and c build its own.
    ASSERT_EQ(net.GetNode(a)->Header().Properties().SetProperty("ZUN_PLATE_NODE", "7 1"), ZUN_OK);
    ASSERT_EQ(net.GetNode(b)->Header().Properties().SetProperty("ZUN_PLATE_NODE", "7 2"), ZUN_OK);
    ASSERT_EQ(net.GetNode(c)->Header().Properties().SetProperty("ZUN_PLATE_NODE", "8 2"), ZUN_OK);
    const ZUN_doubleMatrix* shared = Eq(net, a).GetDiscretizedDefinition();
    EXPECT_EQ(Eq(net, b).GetDiscretizedDefinition(), shared);
    const ZUN_doubleMatrix* own = Eq(net, c).GetDiscretizedDefinition();  // another plate
    EXPECT_NE(own, shared);
    // c = x - 0.5 and a = x + 0.5 give different tables, so differing values confirm that c did
    // not reuse a's.
    EXPECT_NE(ValuesOf(*own), ValuesOf(*shared));
    // Evidence on the root parent drops the copies' tables: b computes its own,
    // with x fixed at 0.5 (b = 0 lies in the upper interval).
    ASSERT_EQ(net.GetNode(x)->GetValue()->SetEvidence(0.5), ZUN_OK);
    // With x's dimension gone, b's table holds just its own two entries.
    EXPECT_EQ(ValuesOf(*Eq(net, b).GetDiscretizedDefinition()), (std::vector<double>{0, 1}));
}

}  // namespace
