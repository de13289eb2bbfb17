// Equation discretisation: the interval rules and codes, the split point of
// an automatic discretisation, the positions children are told of, and the
// discretised tables against closed forms (normal CDFs, uniform overlaps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "defs/equation.h"
#include "defs/equationEvaluation.h"
#include "defs_test_util.h"

namespace {

using defs_test::AddCpt;

// An infinite bound marks an open-ended range, which the split-point rows below use on one side or
// both.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reaches node h's definition as an equation through the shared test helper; every test here gets
// to an equation's formula and intervals this way.
ZUN_equation& Eq(ZUN_network& net, int h) { return defs_test::DefinitionOf<ZUN_equation>(net, h); }

// Adds an equation node and, when text is given, sets its formula; with no text the node keeps the
// formula it was created with. Failures are recorded with EXPECT, not ASSERT, so the handle is
// still returned and the caller's own checks report what follows.
int AddEquation(ZUN_network& net, const char* id, const char* text = nullptr) {
    const int h = net.AddNode(ZUN_EQUATION, id);
    EXPECT_GE(h, 0);
    if (text != nullptr) {
        EXPECT_EQ(Eq(net, h).SetEquation(text, nullptr, nullptr), ZUN_OK) << text;
    }
    return h;
}

// Builds intervals from their upper ends. An interval without a given id is named "s" plus its
// index, so bounds {1, 2, 3} become s0, s1, s2. The last end is taken over by the upper bound
// passed alongside, as the {3, 6, 99} row below shows.
std::vector<ZUN_discInterval> Intervals(const std::vector<double>& bounds, const std::vector<std::string>& ids = {}) {
    std::vector<ZUN_discInterval> out;
    for (size_t i = 0; i < bounds.size(); ++i) {
        out.push_back({i < ids.size() ? ids[i] : "s" + std::to_string(i), bounds[i]});
    }
    return out;
}

// Lists each interval's upper end in order, the last one included, so four uniform intervals on
// [0, 10] give {2.5, 5, 7.5, 10}.
std::vector<double> InnerBounds(const ZUN_equation& e) {
    std::vector<double> b;
    for (const ZUN_discInterval& i : e.GetDiscIntervals()) b.push_back(i.bound);
    return b;
}

// Standard normal CDF through the complementary error function: Phi(z) = erfc(-z / sqrt 2) / 2, so
// Phi(0) = 0.5 and Phi(-1) is about 0.159.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// |p_hat - p| within 4.9 binomial deviations (false alarm 1e-6 per check).
void ExpectBinomialNear(double expected, double observed, int n) {
    // The 1e-12 floor keeps the deviation above zero when the expected share is 0 or 1, so such
    // cells get a tiny tolerance instead of none. For p = 0.5 and n = 10000, sd = 0.005 and the
    // allowed gap is 0.0245.
    const double sd = std::sqrt(std::max(expected * (1 - expected), 1e-12) / n);
    EXPECT_LE(std::fabs(observed - expected), 4.9 * sd + 1e-12) << "expected " << expected << " observed " << observed;
}

TEST(EquationIntervals, RulesAndCodes) {
    ZUN_network net;
    const int x = AddEquation(net, "x");
    ZUN_equation& e = Eq(net, x);
    ASSERT_EQ(e.SetBounds(0, 10), ZUN_OK);
    // Uniform intervals split [0, 10] into four of width 2.5, and the intervals made this way
    // carry empty ids.
    ASSERT_EQ(e.SetUniformDiscIntervals(4), ZUN_OK);
    EXPECT_EQ(InnerBounds(e), (std::vector<double>{2.5, 5, 7.5, 10}));
    for (const ZUN_discInterval& i : e.GetDiscIntervals()) EXPECT_EQ(i.id, "");

    struct Row {
        std::vector<double> bounds;
        std::vector<std::string> ids;
        double lower, upper;
        int status;
    };
    // Every row but the last must be refused and leave the intervals as they were. The causes are
    // a single interval, a repeated id, two equal ends, a first end on the lower bound, and a
    // middle end on the upper bound, each with its own status.
    const Row rows[] = {
        {{5}, {"a"}, 0, 10, ZUN_OUT_OF_RANGE},
        {{3, 6, 10}, {"x", "y", "x"}, 0, 10, ZUN_DUPLICATED_IDENTIFIER},
        {{3, 3, 10}, {}, 0, 10, ZUN_INVALID_VALUE},
        {{0, 6, 10}, {}, 0, 10, ZUN_INVALID_VALUE},
        {{3, 10, 10}, {}, 0, 10, ZUN_INVALID_VALUE},
        {{3, 6, 99}, {"a b", "a_b", ""}, 0, 10, ZUN_OK},  // made ids differ; last bound becomes upper
    };
    for (const Row& row : rows) {
        const std::vector<double> before = InnerBounds(e);
        EXPECT_EQ(e.SetDiscIntervals(Intervals(row.bounds, row.ids), row.lower, row.upper), row.status);
        if (row.status != ZUN_OK) {
            EXPECT_EQ(InnerBounds(e), before);
        }
    }
    // Only the last row was accepted: its 99 was replaced by the upper bound 10, and its first id
    // was kept as given, space included.
    EXPECT_EQ(InnerBounds(e), (std::vector<double>{3, 6, 10}));
    EXPECT_EQ(e.GetDiscIntervals()[0].id, "a b");

    // One interval is not a discretisation, and the status is ZUN_WRONG_NUM_STATES rather than
    // ZUN_OUT_OF_RANGE.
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
    // The new child forces an automatic two-interval cut of [0, 10].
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
    // A finite range splits at its midpoint. A range open below with upper u splits at -u for u >
    // 0, at 2u for u < 0 and at -1 for u = 0. A range open above with lower l splits at 2l for l >
    // 0, at -l for l < 0 and at 1 for l = 0. A fully open range splits at 0. For example, (-inf,
    // -2] gives -4 and [3, inf) gives 6.
    const Row rows[] = {
        {0, 10, false, 5},  {-kInf, 5, false, -5}, {-kInf, -2, false, -4}, {-kInf, 0, false, -1},
        {3, kInf, false, 6}, {-3, kInf, false, 3}, {0, kInf, false, 1},    {-kInf, kInf, false, 0},
        {0, 10, true, 0},
    };
    for (const Row& row : rows) {
        ZUN_network net;
        // a exists only so that "x = a" names a known node and x is not constant.
        const int a = AddEquation(net, "a");
        const int x = AddEquation(net, "x", row.constant ? "x = 2" : "x = a");
        (void)a;
        ZUN_equation& e = Eq(net, x);
        ASSERT_EQ(e.SetBounds(row.lower, row.upper), ZUN_OK);
        EXPECT_EQ(e.GetSize(), 2);  // the size asks for a discretisation
        // The automatic cut is reported through the logger as an error code and a fixed message,
        // not through the return value.
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_WRONG_NUM_STATES);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Equation node x was discretized.");
        EXPECT_EQ(e.GetDiscIntervals()[0].bound, row.split);
        // Automatic intervals are named State0 and State1, unlike the empty ids that uniform
        // intervals get.
        EXPECT_EQ(e.GetDiscIntervals()[0].id, "State0");
        EXPECT_EQ(e.GetDiscIntervals()[1].id, "State1");
        // For the constant formula the split is 0 and the lower bound reads minus infinity,
        // whatever bounds were set; a formula of a keeps the bounds it was given.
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
        // Each round builds the bounds 1..n with n from 2 to 9.
        const int n = 2 + static_cast<int>(rng() % 8);
        std::vector<double> longer;
        for (int i = 0; i < n; ++i) longer.push_back(i + 1);
        std::vector<double> shorter;
        std::vector<int> expected;
        for (int i = 0; i < n; ++i) {
            // A bound may be dropped only if it is not the last (upper) one and at least two
            // bounds still remain. With n = 3, dropping position 0 forces positions 1 and 2 to
            // stay, since 0 + (3 - 1) is not above 2. With n = 2 nothing is dropped and the
            // expected list is empty.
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
    // c is binary, so its table holds one pair per state of x: {0.1, 0.9} for [0, 1), {0.2, 0.8}
    // for [1, 2) and {0.3, 0.7} for [2, 4).
    ASSERT_EQ(net.GetNode(c)->GetDefinition()->SetDefinition(std::vector<double>{0.1, 0.9, 0.2, 0.8, 0.3, 0.7}),
              ZUN_OK);
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1, 1.5, 2, 4}), 0, 4), ZUN_OK);
    // The new interval [1, 1.5) gets a uniform column, while the old columns keep their values in
    // their shifted places.
    EXPECT_EQ(defs_test::Table(net, c), (std::vector<double>{0.1, 0.9, 0.5, 0.5, 0.2, 0.8, 0.3, 0.7}));
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1.5, 4}), 0, 4), ZUN_OK);  // removes positions 2, 0
    // Only the columns of the ends still present survive: the uniform one of 1.5 and {0.3, 0.7} of
    // 4.
    EXPECT_EQ(defs_test::Table(net, c), (std::vector<double>{0.5, 0.5, 0.3, 0.7}));
}

// x in [0, 4) cut at 1 and 2; y = 2 x (uniform overlap) or y = d + Normal(0, 1)
// for a parent d with point values (normal CDF differences).
TEST(EquationTables, ColumnsMatchClosedForms) {
    ZUN_network net;
    const int x = AddEquation(net, "x", "x = Normal(0, 1)");  // not constant: a dimension of y's table
    // x's states are [0, 1), [1, 2) and [2, 4).
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({1, 2, 4}), 0, 4), ZUN_OK);
    const int y = AddEquation(net, "y", "y = 2*x");
    const std::vector<double> yBounds = {0, 1, 3, 5, 8};
    ASSERT_EQ(Eq(net, y).SetDiscIntervals(Intervals({1, 3, 5, 8}), 0, 8), ZUN_OK);
    const int samples = net.GetNumberOfDiscretizationSamples();
    const ZUN_doubleMatrix* table = Eq(net, y).GetDiscretizedDefinition();
    ASSERT_NE(table, nullptr);
    // The table runs over x's three states, and each holds y's four interval probabilities, so a
    // cell sits at index s * 4 + k.
    ASSERT_EQ(defs_test::ToVector(table->GetSizes()), (std::vector<int>{3, 4}));
    const double xBounds[] = {0, 1, 2, 4};
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 4; ++k) {
            const double a = 2 * xBounds[s], b = 2 * xBounds[s + 1];
            // The closed form takes x as spread evenly over its interval, which makes y = 2x even
            // over [2a, 2b). For s = 2, y runs over [4, 8), and [5, 8) gets 3 / 4 = 0.75.
            const double overlap = std::max(0.0, std::min(b, yBounds[k + 1]) - std::max(a, yBounds[k]));
            ExpectBinomialNear(overlap / (b - a), (*table)[s * 4 + k], samples);
        }

    const int d = AddCpt(net, "d");
    // d's two states stand for the values 0 and 1.5, which become the means of z's two columns.
    ASSERT_EQ(defs_test::Cpt(net, d).SetPointValues(std::vector<double>{0, 1.5}), ZUN_OK);
    const int z = AddEquation(net, "z", "z = d + Normal(0, 1)");
    ASSERT_EQ(Eq(net, z).SetDiscIntervals(Intervals({-1, 0.5, 2, 10}), -10, 10), ZUN_OK);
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
    const int w = AddEquation(net, "w", "w = 2*d + 0.5");
    ASSERT_EQ(Eq(net, w).SetDiscIntervals(Intervals({1, 3, 5, 8}), 0, 8), ZUN_OK);
    // d = 0 gives w = 0.5 in [0, 1), and d = 1.5 gives w = 3.5 in [3, 5), so each column holds a
    // single 1.
    EXPECT_EQ(defs_test::ValuesOf(*Eq(net, w).GetDiscretizedDefinition()),
              (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0}));
    // A random one that lands in one interval gets count 1 in the others.
    const int v = AddEquation(net, "v", "v = Normal(2*d + 0.5, 0.001)");
    ASSERT_EQ(Eq(net, v).SetDiscIntervals(Intervals({1, 3, 5, 8}), 0, 8), ZUN_OK);
    // Each column has the samples in the interval that is hit plus one in each of the other three,
    // so it is normalised by samples + 3.
    const double n = samples + 3.0;
    EXPECT_EQ(defs_test::ValuesOf(*Eq(net, v).GetDiscretizedDefinition()),
              (std::vector<double>{samples / n, 1 / n, 1 / n, 1 / n, 1 / n, 1 / n, samples / n, 1 / n}));
}

TEST(EquationTables, OutOfBoundsSamplesAreReported) {
    ZUN_network net;
    // 100 samples per configuration of d, so 200 in all for its two point values.
    net.SetNumberOfDiscretizationSamples(100);
    const int d = AddCpt(net, "d");
    ASSERT_EQ(defs_test::Cpt(net, d).SetPointValues(std::vector<double>{0.25, 1.75}), ZUN_OK);
    struct Row {
        const char* text;
        const char* report;
    };
    const Row rows[] = {
        {"y = d + 100",
         "Discretization problem in node y:\n  Overflow samples: 200, max=101.75 hiBound=8\n"
         "  Total valid samples: 0 of 200\n  CPT configs with no valid samples: 2 of 2"},
        {"y = If(d > 1, d, -d)",
         "Discretization problem in node y:\n  Underflow samples: 100, min=-0.25 loBound=0\n"
         "  Total valid samples: 100 of 200\n  CPT configs with no valid samples: 1 of 2"},
    };
    // y starts with no formula of its own; each row sets one before the table is built.
    const int y = AddEquation(net, "y");
    ASSERT_EQ(Eq(net, y).SetDiscIntervals(Intervals({1, 3, 5, 8}), 0, 8), ZUN_OK);
    for (const Row& row : rows) {
        ASSERT_EQ(Eq(net, y).SetEquation(row.text, nullptr, nullptr), ZUN_OK);
        const int errors = net.Logger().GetNumberOfErrors();
        const ZUN_doubleMatrix* table = Eq(net, y).GetDiscretizedDefinition();
        ASSERT_NE(table, nullptr);
        // Building the table must log exactly one error, which is checked by the count and not
        // only by the last message.
        ASSERT_EQ(net.Logger().GetNumberOfErrors(), errors + 1);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_INVALID_VALUE);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.report);
        // The first configuration, d = 0.25, has no valid sample in either row.
        for (int k = 0; k < 4; ++k) EXPECT_EQ((*table)[k], 0.25);  // the empty configuration is uniform
    }
}

TEST(EquationTables, CacheStandsWhileTheSignatureHolds) {
    ZUN_network net;
    const int root = AddEquation(net, "root", "root = Normal(0, 1)");
    ASSERT_EQ(Eq(net, root).SetDiscIntervals(Intervals({0, 3}), -3, 3), ZUN_OK);
    const int d = AddCpt(net, "d");
    // y's table runs over root's two intervals, d's two states and y's three intervals, the sizes
    // checked below.
    const int y = AddEquation(net, "y", "y = root + d");
    ASSERT_EQ(Eq(net, y).SetDiscIntervals(Intervals({0, 1, 5}), -5, 5), ZUN_OK);
    ZUN_equation& e = Eq(net, y);
    auto build = [&] {
        const ZUN_doubleMatrix* table = e.GetDiscretizedDefinition();
        EXPECT_NE(table, nullptr);
        return table;
    };
    const ZUN_doubleMatrix* first = build();
    // As long as nothing changed, a second build returns the very same table pointer.
    EXPECT_EQ(build(), first);  // nothing changed: the same table
    EXPECT_EQ(defs_test::ToVector(first->GetSizes()), (std::vector<int>{2, 2, 3}));

    // Evidence on the discrete parent: the table is rebuilt without its dimension.
    ASSERT_EQ(net.GetNode(d)->GetValue()->SetEvidence(1), ZUN_OK);
    EXPECT_EQ(defs_test::ToVector(build()->GetSizes()), (std::vector<int>{2, 3}));
    ASSERT_EQ(net.GetNode(d)->GetValue()->ClearEvidence(), ZUN_OK);
    EXPECT_EQ(defs_test::ToVector(build()->GetSizes()), (std::vector<int>{2, 2, 3}));

    // Each change drops the cache.
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The entries run in order, and some rely on the one before. "cleared again" removes the
    // evidence that the first entry set, and "intervals" keeps the bounds that "bounds" set.
    const std::vector<Change> changes = {
        {"evidence on a root parent", [&] { ASSERT_EQ(net.GetNode(root)->GetValue()->SetEvidence(0.5), ZUN_OK); }},
        {"cleared again", [&] { ASSERT_EQ(net.GetNode(root)->GetValue()->ClearEvidence(), ZUN_OK); }},
        {"equation", [&] { ASSERT_EQ(e.SetEquation("y = root - d", nullptr, nullptr), ZUN_OK); }},
        {"bounds", [&] { ASSERT_EQ(e.SetBounds(-6, 6), ZUN_OK); }},
        {"intervals", [&] { ASSERT_EQ(e.SetDiscIntervals(Intervals({0, 6}), -6, 6), ZUN_OK); }},
        {"parent outcome", [&] { ASSERT_EQ(net.GetNode(d)->GetDefinition()->AddOutcome("more"), ZUN_OK); }},
        {"parent intervals", [&] { ASSERT_EQ(Eq(net, root).SetDiscIntervals(Intervals({-1, 1, 3}), -3, 3), ZUN_OK); }},
        {"parent order", [&] { ASSERT_EQ(net.ChangeOrderOfParents(y, defs_test::ToIntArray({1, 0})), ZUN_OK); }},
        {"explicit", [&] { e.ClearDiscretizationCache(); }},
    };
    // For each change, a build fills the cache, its presence is checked, the change is applied,
    // and the cache must then be gone. An ASSERT failing inside a lambda returns only from that
    // lambda, so the check after it still runs.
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
    const int x = AddEquation(net, "x");
    // x has no formula; it only supplies the two-interval parent dimension.
    ASSERT_EQ(Eq(net, x).SetDiscIntervals(Intervals({0, 1}), -1, 1), ZUN_OK);
    const int a = AddEquation(net, "a", "a = x + 0.5");
    const int b = AddEquation(net, "b", "b = x - 0.5");  // another formula: only the shortcut gives a's table
    const int c = AddEquation(net, "c", "c = x - 0.5");
    for (int h : {a, b, c}) ASSERT_EQ(Eq(net, h).SetDiscIntervals(Intervals({0, 2}), -2, 2), ZUN_OK);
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
    EXPECT_NE(defs_test::ValuesOf(*own), defs_test::ValuesOf(*shared));
    // Evidence on the root parent drops the copies' tables: b computes its own,
    // with x fixed at 0.5 (b = 0 lies in the upper interval).
    ASSERT_EQ(net.GetNode(x)->GetValue()->SetEvidence(0.5), ZUN_OK);
    // With x's dimension gone, b's table holds just its own two entries.
    EXPECT_EQ(defs_test::ValuesOf(*Eq(net, b).GetDiscretizedDefinition()), (std::vector<double>{0, 1}));
}

}  // namespace
