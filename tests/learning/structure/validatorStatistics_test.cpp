// The validator's statistics on stored probabilities: ROC area against the
// Mann-Whitney AUC, worked curves, Hosmer-Lemeshow and the moving average
// against direct sums, the result data set and the statuses.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/status.h"
#include "learning/data/dataset_text.h"
#include "learning/structure/validator.h"

namespace {

// Stands for an untested record's probability and is also the missing value of both probability
// columns, so an untested cell reads as NaN.
constexpr float kUntested = std::numeric_limits<float>::quiet_NaN();

// Class node "C" with two outcomes; column 0 holds the class value (-1
// missing), columns C_s0 and C_s1 the probabilities (NaN: not tested).
struct Stored {
    ZUN_network net;
    ZUN_dataset data;
    int c = -1;

    // Classes and p1 run in parallel: p1[r] is the probability of outcome s1 for record r and must
    // have at least as many entries as classes. Column 1 gets the complement, so a tested record's
    // two columns add up to 1.
    Stored(const std::vector<int>& classes, const std::vector<float>& p1) {
        c = dataset_test::AddNode(net, "C", 2);
        data.AddIntVariable("C", -1);
        data.SetStateNames(0, {"s0", "s1"});
        data.AddFloatVariable("C_s0", kUntested);
        data.AddFloatVariable("C_s1", kUntested);
        data.SetNumberOfRecords(static_cast<int>(classes.size()));
        for (size_t r = 0; r < classes.size(); ++r) {
            const int record = static_cast<int>(r);
            data.SetIntValue(0, record, classes[r]);
            data.SetFloatValue(1, record, std::isnan(p1[r]) ? kUntested : 1.0f - p1[r]);
            data.SetFloatValue(2, record, p1[r]);
        }
    }
};

struct Roc {
    std::vector<ZUN_curvePoint> points;
    std::vector<double> thresholds;
    // Starts at -1 so that an area GetROC never wrote stays distinguishable from any real one.
    double area = -1.0;
};

struct StoredRun {
    // The fields are built in the order they are declared, so stored must come before validator:
    // the validator's constructor is handed stored.data and stored.net.
    Stored stored;
    ZUN_validator validator;
    StoredRun(const std::vector<int>& classes, const std::vector<float>& p1)
        : stored(classes, p1), validator(stored.data, stored.net, {{0, 0, 0}}) {
        // The class node is registered first; TestStoredProbabilities then reads that node's
        // probability columns from the data set.
        EXPECT_EQ(validator.AddClassNode(stored.c), 0);
        EXPECT_EQ(validator.TestStoredProbabilities(), 0);
    }
    // The curve of outcome 1, or (status) what GetROC returned.
    Roc CurveOfOne(int status = 0) {
        Roc roc;
        // A status other than 0 lets the refusal cases reuse this helper while ignoring the partly
        // filled result.
        EXPECT_EQ(validator.GetROC(stored.c, 1, roc.points, roc.thresholds, roc.area), status);
        return roc;
    }
};

// One coordinate of the points: Along(points, &ZUN_curvePoint::x) or ::y.
std::vector<double> Along(const std::vector<ZUN_curvePoint>& points, double ZUN_curvePoint::*coordinate) {
    std::vector<double> out;
    for (const ZUN_curvePoint& p : points) out.push_back(p.*coordinate);
    return out;
}

TEST(ValidatorStatistics, RocAreaIsTheMannWhitneyAucWithTiesCountingHalfAndWorkedCurves) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        velom_test::OracleRandom random(seed);
        std::vector<int> classes;
        std::vector<float> p1;
        // Each seed uses between 25 and 34 records.
        for (int r = 0; r < 25 + static_cast<int>(seed % 10); ++r) {
            classes.push_back(random.Chance(0.1) ? -1 : random.Index(2));
            // A coarse grid makes ties; some records are untested.
            p1.push_back(random.Chance(0.1) ? kUntested : static_cast<float>(random.Index(11)) / 10.0f);
        }
        // This is the Mann-Whitney count over every ordered pair of a class-1 record i and a
        // class-0 record j. A win scores 1 and a tie scores 0.5. Untested scores count as -1,
        // which is below every grid value from 0 to 1. Records of class -1 never enter a pair.
        double pairs = 0.0, wins = 0.0;
        for (size_t i = 0; i < classes.size(); ++i)
            for (size_t j = 0; j < classes.size(); ++j)
                if (classes[i] == 1 && classes[j] == 0) {
                    const double si = std::isnan(p1[i]) ? -1.0 : p1[i], sj = std::isnan(p1[j]) ? -1.0 : p1[j];
                    pairs += 1.0;
                    wins += si > sj ? 1.0 : si == sj ? 0.5 : 0.0;
                }
        // Without at least one positive and one negative the AUC is 0/0, so the seed is skipped.
        if (pairs == 0.0) continue;
        const Roc roc = StoredRun(classes, p1).CurveOfOne();
        EXPECT_NEAR(roc.area, wins / pairs, 1e-12);
        ASSERT_EQ(roc.points.size(), roc.thresholds.size());
        // Untested positives alone leave the first point below (1, 1): only x is made 1.
        EXPECT_EQ(roc.points.front().x, 1.0);
        EXPECT_EQ(roc.points.back().x, 0.0);
        EXPECT_EQ(roc.points.back().y, 0.0);
        EXPECT_EQ(roc.thresholds.back(), 1.0);
    }

    // Worked curves.
    const struct {
        const char* what;
        std::vector<int> classes;
        std::vector<float> p1;
        std::vector<double> x, y, thresholds;
        double area;
    } rows[] = {
        {"a perfect ranking: along y = 1 to (0, 1), then down x = 0", {1, 0, 1, 0}, {0.8f, 0.1f, 0.9f, 0.3f},
         {1.0, 0.5, 0.0, 0.0, 0.0}, {1.0, 1.0, 1.0, 0.5, 0.0}, {0.1f, 0.3f, 0.8f, 0.9f, 1.0}, 1.0},
        {"one probability; the untested record still counts as a negative", {1, 0, 1, 0},
         {0.4f, 0.4f, 0.4f, kUntested}, {1.0, 0.5, 0.0}, {1.0, 1.0, 0.0}, {0.0, 0.4f, 1.0}, 0.75},
        {"one probability, every record tested", {1, 0, 1}, {0.4f, 0.4f, 0.4f}, {1.0, 0.0}, {1.0, 0.0},
         {0.4f, 1.0}, 0.5},
    };
    for (const auto& row : rows) {
        const Roc roc = StoredRun(row.classes, row.p1).CurveOfOne();
        EXPECT_EQ(Along(roc.points, &ZUN_curvePoint::x), row.x) << row.what;
        EXPECT_EQ(Along(roc.points, &ZUN_curvePoint::y), row.y) << row.what;
        EXPECT_EQ(roc.thresholds, row.thresholds) << row.what;
        EXPECT_EQ(roc.area, row.area) << row.what;
    }
}

TEST(ValidatorStatistics, CalibrationBinsAndHosmerLemeshowAgainstDirectSums) {
    const std::vector<float> p1 = {0.9f, 0.05f, 0.6f, 0.2f, 0.3f, kUntested, 0.5f, 0.1f, 0.7f, 0.4f, 0.8f};
    // Record 5 is untested, so it falls out of sorted. Record 6 is tested but has no class, so it
    // sits in sorted at position 5 and counts toward n without adding to o.
    const std::vector<int> classes = {1, 0, 1, 0, 1, 1, -1, 0, 0, 1, 1};
    StoredRun run(classes, p1);
    // The tested records by ascending p: record numbers.
    const std::vector<int> sorted = {1, 7, 3, 4, 9, 6, 2, 8, 10, 0};
    struct Case {
        int bins;
        std::vector<std::pair<int, int>> ranges;  // [lo, hi) positions in sorted
    };
    // With 3 bins the last bin takes the remainder (3, 3, 4). With 14 bins, more than the 10
    // tested records, each record gets a bin of its own. With 0 or -2 bins there are no points and
    // the statistic is 0.
    const Case cases[] = {{3, {{0, 3}, {3, 6}, {6, 10}}},
                          {1, {{0, 10}}},
                          {14, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}}},
                          {0, {}},
                          {-2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bins " + std::to_string(c.bins));
        std::vector<ZUN_curvePoint> points;
        double statistic = -1.0;
        ASSERT_EQ(run.validator.GetCalibrationCurveB(run.stored.c, 1, c.bins, points, statistic), 0);
        std::vector<double> xs, ys;
        double expected = 0.0;
        for (const auto& [lo, hi] : c.ranges) {
            double o = 0.0, e = 0.0;
            for (int k = lo; k < hi; ++k) {
                const size_t r = static_cast<size_t>(sorted[static_cast<size_t>(k)]);
                e += p1[r];
                o += classes[r] == 1 ? 1.0 : 0.0;
            }
            const double n = hi - lo;
            // Each bin adds two points at the same height o/n, one at its lowest p and one at its
            // highest p.
            xs.push_back(p1[static_cast<size_t>(sorted[static_cast<size_t>(lo)])]);
            xs.push_back(p1[static_cast<size_t>(sorted[static_cast<size_t>(hi - 1)])]);
            ys.insert(ys.end(), 2, o / n);
            // This is the Hosmer-Lemeshow term (E - O)^2 / (E (1 - E/n)). For the first of 3 bins,
            // records 1, 7 and 3 give e = 0.35, o = 0 and n = 3, so the term is 0.1225 / (0.35 ·
            // 0.883) ≈ 0.396.
            expected += (e - o) * (e - o) / ((1.0 - e / n) * e);
        }
        EXPECT_EQ(Along(points, &ZUN_curvePoint::x), xs);
        EXPECT_EQ(Along(points, &ZUN_curvePoint::y), ys);
        EXPECT_NEAR(statistic, expected, 1e-12 * (1.0 + std::fabs(expected)));
        // Every tested p lies strictly between 0 and 1, so no denominator reaches 0, even in
        // one-record bins.
        EXPECT_TRUE(std::isfinite(statistic));
    }
}

TEST(ValidatorStatistics, MovingAverageOverGroupsOfEqualProbability) {
    velom_test::OracleRandom random(11);
    std::vector<int> classes;
    std::vector<float> p1;
    for (int r = 0; r < 60; ++r) {
        classes.push_back(random.Chance(0.1) ? -1 : random.Index(2));
        p1.push_back(random.Chance(0.1) ? kUntested : static_cast<float>(random.Index(9)) / 8.0f);
    }
    StoredRun run(classes, p1);
    std::vector<float> distinct;
    for (const float p : p1)
        if (!std::isnan(p)) distinct.push_back(p);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The window counts groups of equal p, not records. Point g pools every tested record whose
    // group index lies within the window of g. Window 0 keeps each group alone, and window 100
    // pools all groups, so every y equals the overall rate.
    for (const int window : {0, 1, 3, 100}) {
        SCOPED_TRACE("window " + std::to_string(window));
        std::vector<ZUN_curvePoint> points;
        ASSERT_EQ(run.validator.GetCalibrationCurveMA(run.stored.c, 1, window, points), 0);
        ASSERT_EQ(points.size(), distinct.size());
        for (size_t g = 0; g < distinct.size(); ++g) {
            double records = 0.0, hits = 0.0;
            for (size_t r = 0; r < p1.size(); ++r) {
                if (std::isnan(p1[r])) continue;
                const auto at = std::find(distinct.begin(), distinct.end(), p1[r]) - distinct.begin();
                if (std::abs(static_cast<long>(at) - static_cast<long>(g)) > window) continue;
                records += 1.0;
                // Records without a class still count in records but never in hits.
                hits += classes[r] == 1 ? 1.0 : 0.0;
            }
            EXPECT_EQ(points[g].x, distinct[g]);
            EXPECT_NEAR(points[g].y, hits / records, 1e-15);
        }
    }
    std::vector<ZUN_curvePoint> points;
    // With a negative window no group lies within reach, so the first point's y is 0/0.
    ASSERT_EQ(run.validator.GetCalibrationCurveMA(run.stored.c, 1, -1, points), 0);
    ASSERT_EQ(points.size(), distinct.size());
    EXPECT_TRUE(std::isnan(points[0].y));
}

TEST(ValidatorStatistics, AccuracyConfusionAndSortStatuses) {
    // Predicted: s1, s0 (0.5 ties to s0), s1, s0, untested.
    StoredRun run({1, 1, 0, 0, 1}, {0.7f, 0.5f, 0.9f, 0.2f, kUntested});
    std::vector<std::vector<int>> matrix;
    ASSERT_EQ(run.validator.GetConfusionMatrix(run.stored.c, matrix), 0);
    // Every cell holds 1 under either orientation, and the untested record 4 stays out.
    EXPECT_EQ(matrix, (std::vector<std::vector<int>>{{1, 1}, {1, 1}}));
    double accuracy = 0.0;
    ASSERT_EQ(run.validator.GetAccuracy(run.stored.c, 1, accuracy), 0);
    // Accuracy is taken over the tested records of class s1 (records 0 and 1, one of them right).
    // Counting the untested record 4 as well would give 1/3.
    EXPECT_EQ(accuracy, 0.5);
    StoredRun empty({1, 1}, {0.3f, 0.6f});
    ASSERT_EQ(empty.validator.GetAccuracy(empty.stored.c, 0, accuracy), 0);
    EXPECT_TRUE(std::isnan(accuracy));  // no record of class s0

    std::vector<int> order;
    int first = 0;
    EXPECT_EQ(run.validator.SortByProbability(run.stored.c, 1, order, first), 0);
    // The untested record comes first, then the tested records by ascending p. first is the
    // position of the first tested record.
    EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 0, 2}));
    EXPECT_EQ(first, 1);
    // stored.c + 1 is not a registered class node, and outcome 2 lies beyond C's two outcomes.
    EXPECT_EQ(run.validator.SortByProbability(run.stored.c + 1, 1, order, first), ZUN_ILLEGAL_IDENTIFIER);
    EXPECT_EQ(run.validator.SortByProbability(run.stored.c, 2, order, first), ZUN_OUT_OF_RANGE);
    StoredRun untested({1, 0}, {kUntested, kUntested});
    untested.CurveOfOne(ZUN_NO_ITEM);
    std::vector<ZUN_curvePoint> points;
    double value = 0.0;
    EXPECT_EQ(untested.validator.GetCalibrationCurveB(untested.stored.c, 1, 2, points, value), ZUN_NO_ITEM);
    EXPECT_EQ(untested.validator.GetCalibrationCurveMA(untested.stored.c, 1, 2, points), ZUN_NO_ITEM);

    // A missing probability column.
    Stored stored({0, 1}, {0.2f, 0.8f});
    // Renaming C_s1 leaves outcome s1 without its probability column, which
    // TestStoredProbabilities refuses.
    stored.data.SetVariableId(2, "other");
    ZUN_validator missing(stored.data, stored.net, {{0, 0, 0}});
    ASSERT_EQ(missing.AddClassNode(stored.c), 0);
    EXPECT_EQ(missing.TestStoredProbabilities(), ZUN_OUT_OF_RANGE);
}

TEST(ValidatorStatistics, ResultDataSetCarriesThePredictions) {
    // Two class nodes C (2 outcomes) and D (3 outcomes) and a column "class" already there.
    Stored stored({0, 1, -1}, {0.3f, 0.9f, kUntested});
    ZUN_network& net = stored.net;
    ZUN_dataset& data = stored.data;
    const int d = dataset_test::AddNode(net, "D", {"a", "b", "c"});
    data.AddIntVariable("D", -1);
    data.AddIntVariable("class", -1);
    const std::vector<std::vector<float>> pd = {{0.5f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.8f}, {0.2f, 0.7f, 0.1f}};
    for (int o = 0; o < 3; ++o) {
        // The "abc"[o] expression appends a, b or c to name the columns D_a, D_b and D_c.
        data.AddFloatVariable(std::string("D_") + "abc"[o], kUntested);
        for (int r = 0; r < 3; ++r) data.SetFloatValue(data.GetNumberOfVariables() - 1, r, pd[static_cast<size_t>(r)][static_cast<size_t>(o)]);
    }
    // Column 3 is D, whose records hold the classes 2, 1 and 0.
    for (int r = 0; r < 3; ++r) data.SetIntValue(3, r, 2 - r);
    ZUN_validator validator(data, net, {{stored.c, 0, 0}, {d, 0, 3}});
    ASSERT_EQ(validator.AddClassNode(stored.c), 0);
    ASSERT_EQ(validator.AddClassNode(d), 0);
    ASSERT_EQ(validator.TestStoredProbabilities(), 0);
    ZUN_dataset out;
    validator.GetResultDataSet(out);
    const int base = data.GetNumberOfVariables();
    // Names that already exist in the input (class, C_s0, C_s1, D_a and so on) come back with "_1"
    // appended. The two predicted columns are new names and keep theirs.
    const std::vector<std::string> names = {"class_1", "C_s0_1", "C_s1_1", "C_predicted", "D_a_1",
                                            "D_b_1",   "D_c_1",  "D_predicted"};
    ASSERT_EQ(out.GetNumberOfVariables(), base + static_cast<int>(names.size()));
    for (size_t k = 0; k < names.size(); ++k) EXPECT_EQ(out.GetVariableId(base + static_cast<int>(k)), names[k]);
    EXPECT_EQ(out.GetStateNames(base), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(out.GetStateNames(base + 3), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(out.GetStateNames(base + 7), (std::vector<std::string>{"a", "b", "c"}));
    // class: C's 0.7 beats D's 0.5 and C's 0.9 D's 0.8; record 2 has D's prediction only.
    EXPECT_EQ(out.IntColumn(base), (std::vector<int>{0, 0, 1}));
    // The untested record 2 gets -1 as C's prediction. D's predictions are each record's largest
    // probability: 0.5, 0.8 and 0.7.
    EXPECT_EQ(out.IntColumn(base + 3), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(out.IntColumn(base + 7), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(out.FloatColumn(base + 2)[1], 0.9f);
    EXPECT_TRUE(std::isnan(out.FloatColumn(base + 2)[2]));
    EXPECT_EQ(out.FloatColumn(base + 6)[1], 0.8f);
    // The input columns stay in front under their own names.
    for (int v = 0; v < base; ++v) EXPECT_EQ(out.GetVariableId(v), data.GetVariableId(v));

    // One class node: no "class" column.
    ZUN_validator single(data, net, {{stored.c, 0, 0}});
    ASSERT_EQ(single.AddClassNode(stored.c), 0);
    ASSERT_EQ(single.TestStoredProbabilities(), 0);
    // Out is replaced rather than appended to, so only C's three columns follow the input columns.
    single.GetResultDataSet(out);
    EXPECT_EQ(out.GetNumberOfVariables(), base + 3);
    EXPECT_EQ(out.FindVariable("class_1"), -1);
}

// A class node whose outcomes are known by their intervals alone: its
// "predicted" column's states are its outcome ids, empty as they are, and its
// probability columns are named after them.
TEST(ValidatorStatistics, ResultDataSetNamesThePredictedStatesByEmptyOutcomeIds) {
    ZUN_network net;
    const int c = dataset_test::AddNode(net, "C", 3);
    dataset_test::ClearOutcomeIds(net, c);
    ASSERT_EQ(net.GetNode(c)->GetDefinition()->SetDefinition(std::vector<double>{0.25, 0.5, 0.25}), 0);
    ZUN_dataset data = dataset_test::Columns({{"C", {0, 1, 2}}});
    ZUN_validator validator(data, net, {{c, 0, 0}});
    ASSERT_EQ(validator.AddClassNode(c), 0);
    ASSERT_EQ(validator.Test(nullptr), 0);
    ZUN_dataset out;
    validator.GetResultDataSet(out);
    ASSERT_EQ(out.GetNumberOfVariables(), 5);
    // The empty outcome ids make every probability column "C_". Repeats are told apart by "_1" and
    // "_2".
    const std::vector<std::string> ids = {"C", "C_", "C__1", "C__2", "C_predicted"};
    for (int v = 0; v < 5; ++v) EXPECT_EQ(out.GetVariableId(v), ids[static_cast<size_t>(v)]);
    EXPECT_EQ(out.GetStateNames(4), (std::vector<std::string>{"", "", ""}));
    // Without evidence every record is predicted the prior's most probable outcome.
    EXPECT_EQ(out.IntColumn(4), (std::vector<int>{1, 1, 1}));
    // Outcome 1 carries the prior's 0.5 in every record.
    EXPECT_EQ(out.FloatColumn(2), (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

}  // namespace
