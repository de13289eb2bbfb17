// Discretisation: the refusals, interval names, data set columns with missing
// cells, and random samples against brute-force cluster merging and binning.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/sampleDiscretizer.h"

using dataset_test::Describe;

namespace {

// The refusals the random samples below do not reach.
TEST(Discretize, DocumentedCases) {
    // Each case gives samples, a method, an interval count and the status Discretize must return.
    // Every case is a refusal, so both output vectors must come back as they went in.
    const struct {
        const char* name;
        std::vector<float> samples;
        int method;
        int intervals;
        int status;
    } cases[] = {
        {"interval count 1", {1, 2, 3}, 0, 1, ZUN_WRONG_NUM_STATES},
        {"one sample", {1}, 1, 2, ZUN_NO_ITEM},
        {"one sample and a bad method", {1}, 3, 2, ZUN_NO_ITEM},
        {"method 3", {1, 2}, 3, 2, ZUN_ILLEGAL_IDENTIFIER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZUN_sampleDiscretizer discretizer(c.samples);
        std::vector<double> edges = {-99.0};  // edges are appended
        std::vector<int> indices;
        EXPECT_EQ(discretizer.Discretize(c.method, c.intervals, &edges, &indices), c.status);
        // A refusal leaves the preset -99 edge alone and adds no index, so this catches an output
        // that was cleared as well as one that was extended.
        EXPECT_EQ(edges, std::vector<double>{-99.0});
        EXPECT_TRUE(indices.empty());
    }
}

TEST(Discretize, DataSetColumnsAndIntervalNames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZUN_dataset data;
    data.AddFloatVariable("f", nan);
    data.AddIntVariable("i", -1);
    data.AddFloatVariable("g", nan);
    data.SetNumberOfRecords(5);
    data.FloatColumn(0) = {7, nan, 1, 2.5f, INFINITY};
    data.IntColumn(1) = {-3, -1, 0, -1, -1};
    data.FloatColumn(2) = {1, 2, 3, 4, 5};
    std::vector<double> edges;
    // Method 2 takes sorted[k*m/n] as in the brute force below. With three intervals, the edges
    // 2.5 and 7 are the second and third sorted present values of column f.
    ASSERT_EQ(data.Discretize(0, 2, 3, "x", edges), 0);
    EXPECT_EQ(edges, (std::vector<double>{2.5, 7}));
    EXPECT_EQ(data.GetMissingInt(0), -1);
    // Names are prefix, 1-based interval number, then "below" the first edge, both edges, or the
    // last edge and "up", with the point written as '_': 2.5 becomes 2_5. The infinite cell of
    // record 4 comes out missing, like the NaN.
    EXPECT_EQ(Describe(data), "f:t[x1_below_2_5|x2_2_5_7|x3_7_up] i:i g:f / x3_7_up -3 1 / ? ? 2 / x1_below_2_5 0 3 / "
                              "x2_2_5_7 ? 4 / ? ? 5");
    EXPECT_EQ(data.GetIntValue(0, 1), -1);

    // Interval names are refused as SetStateNames refuses them, with its text.
    const std::string before = Describe(data);
    // Row 1 asks for three clusters from column i, whose present values -3 and 0 give only two
    // distinct values. Row 3 names a column that does not exist. The name rows use method 1 on g
    // (1..5), whose single edge is 1 + 4/2 = 3, hence "1_below_3".
    const struct {
        int variable, method, intervals;
        std::string prefix;
        int status;
        std::string message;
    } failures[] = {
        {1, 0, 3, "p", ZUN_OUT_OF_RANGE, ""},
        {2, 4, 2, "p", ZUN_ILLEGAL_IDENTIFIER, ""},
        {7, 0, 2, "p", ZUN_OUT_OF_RANGE, ""},
        {2, 1, 2, "p\n", ZUN_OUT_OF_RANGE, "State name can't hold a line break: 'p\\n1_below_3' (index 0)"},
        {2, 1, 2, "\rp", ZUN_OUT_OF_RANGE, "State name can't hold a line break: '\\rp1_below_3' (index 0)"},
        {2, 1, 2, "p\xff", ZUN_OUT_OF_RANGE,
         "State name can't hold a byte that is not UTF-8, nor U+FFFE or U+FFFF: 'p\xff" "1_below_3' (index 0)"},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.prefix + " " + std::to_string(row.variable));
        std::vector<double> none;
        std::string message;
        EXPECT_EQ(data.Discretize(row.variable, row.method, row.intervals, row.prefix, none, &message), row.status);
        EXPECT_EQ(message, row.message);
        EXPECT_TRUE(none.empty());
        // A refused call leaves the data set unchanged, column kinds and names included.
        EXPECT_EQ(Describe(data), before);
    }
    data.SetRecordIndex({2});
    EXPECT_EQ(data.Discretize(1, 1, 2, "p"), ZUN_NO_ITEM);  // one non-missing visible value
    // Every record is visible again before the next call.
    data.ClearRecordIndex();

    // An integer column: negative edges in the names; missing cells keep their value.
    ASSERT_EQ(data.Discretize(1, 2, 2, "n"), 0);
    // Method 2 on the present values -3 and 0 gives sorted[2*1/2] = sorted[1] = 0 as the only
    // edge.
    EXPECT_EQ(data.GetStateNames(1), (std::vector<std::string>{"n1_below_0", "n2_0_up"}));
    ZUN_dataset neg;
    neg.AddFloatVariable("v", nan);
    neg.SetNumberOfRecords(2);
    neg.FloatColumn(0) = {-3, -1.5f};
    ASSERT_EQ(neg.Discretize(0, 2, 2, "x"), 0);
    // The edge -1.5 prints as _1_5, because the minus sign also turns into '_'. That gives the
    // double underscore after "below".
    EXPECT_EQ(Describe(neg), "v:t[x1_below__1_5|x2__1_5_up] / x1_below__1_5 / x2__1_5_up");
    // Without a prefix there are no state names.
    ASSERT_EQ(data.Discretize(2, 1, 2, ""), 0);
    // g gets the edge 3, as in the name rows above. The value 3 lands in the upper interval, since
    // a sample equal to an edge bins upward.
    EXPECT_EQ(Describe(data), "f:t[x1_below_2_5|x2_2_5_7|x3_7_up] i:t[n1_below_0|n2_0_up] g:i / x3_7_up n1_below_0 0 / "
                              "? ? 0 / x1_below_2_5 n2_0_up 1 / x2_2_5_7 ? 1 / ? ? 1");
}

// ---- Random samples against brute force ----

std::vector<double> BruteClusterEdges(std::vector<double> sorted, int n) {
    // Each cluster is a run of equal sorted values, with its sum and count for the mean and its
    // first and last values for the edges.
    struct Cluster {
        double sum;
        int count;
        double first, last;
    };
    std::vector<Cluster> clusters;
    for (const double v : sorted) {
        // The input is sorted, so equal values are adjacent and join one cluster.
        if (clusters.empty() || clusters.back().last != v) clusters.push_back({0, 0, v, v});
        clusters.back().sum += v;
        ++clusters.back().count;
    }
    // Fewer distinct values than intervals gives no edges, which the test reads as a refusal.
    if (static_cast<int>(clusters.size()) < n) return {};
    while (static_cast<int>(clusters.size()) > n) {
        size_t best = 0;
        double bestGap = 0;
        for (size_t k = 0; k + 1 < clusters.size(); ++k) {
            const double gap = clusters[k + 1].sum / clusters[k + 1].count - clusters[k].sum / clusters[k].count;
            // The strict < means a tie keeps the leftmost pair.
            if (k == 0 || gap < bestGap) {
                best = k;
                bestGap = gap;
            }
        }
        clusters[best].sum += clusters[best + 1].sum;
        clusters[best].count += clusters[best + 1].count;
        clusters[best].last = clusters[best + 1].last;
        clusters.erase(clusters.begin() + static_cast<long>(best) + 1);
    }
    std::vector<double> edges;
    // Example: {0, 1, 5, 6} with n = 2 merges 0 with 1 (gap 1), then 5 with 6 (gap 1 beats 4.5),
    // giving the edge (1 + 5) / 2 = 3.
    for (size_t k = 0; k + 1 < clusters.size(); ++k) edges.push_back((clusters[k].last + clusters[k + 1].first) * 0.5);
    return edges;
}

TEST(Discretize, RandomSamplesAgreeWithBruteForce) {
    velom_test::OracleRandom random(104);
    int checked = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int m = random.Between(2, 60);
        const int n = random.Between(2, 6);
        const int method = random.Index(3);
        const bool useInts = random.Chance(0.5);
        const int spread = random.Between(1, 20);
        std::vector<float> floats;
        std::vector<int> ints;
        for (int k = 0; k < m; ++k) {
            const int v = random.Between(-spread, spread);
            ints.push_back(v);
            // Float samples are the same integers scaled by 0.37, so both kinds share the same
            // ties and order.
            floats.push_back(static_cast<float>(v) * 0.37f);
        }
        std::vector<double> sorted(floats.begin(), floats.end());
        if (useInts) sorted.assign(ints.begin(), ints.end());
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> expected;
        bool fails = false;
        if (method == 0) {
            expected = BruteClusterEdges(sorted, n);
            fails = expected.empty();
        } else if (sorted.front() == sorted.back()) {
            fails = true;
        } else if (method == 1) {
            const double low = sorted.front();
            // For float samples the span is rounded as a float subtraction, so the 1e-12 relative
            // tolerance below can hold.
            const double width = useInts ? sorted.back() - sorted.front()
                                         : static_cast<double>(static_cast<float>(sorted.back()) -
                                                               static_cast<float>(sorted.front()));
            for (int k = 1; k < n; ++k) expected.push_back(low + width * k / n);
        } else {
            // Example: m = 10 and n = 3 take sorted[3] and sorted[6].
            for (int k = 1; k < n; ++k) expected.push_back(sorted[static_cast<size_t>(k * m / n)]);
        }
        // Integer samples through the constructor, or set after float ones.
        ZUN_sampleDiscretizer discretizer =
            useInts && trial % 2 == 0 ? ZUN_sampleDiscretizer(ints) : ZUN_sampleDiscretizer(floats);
        // Odd trials build from floats and then replace them with the integers, which checks that
        // SetIntSamples overrides the float samples.
        if (useInts && trial % 2 == 1) discretizer.SetIntSamples(ints);
        std::vector<double> edges;
        std::vector<int> indices;
        const int status = discretizer.Discretize(method, n, &edges, &indices);
        SCOPED_TRACE("trial " + std::to_string(trial));
        if (fails) {
            // Refusals of these random samples return ZUN_OUT_OF_RANGE, unlike the cases
            // documented above.
            EXPECT_EQ(status, ZUN_OUT_OF_RANGE);
            EXPECT_TRUE(edges.empty());
            EXPECT_TRUE(indices.empty());
            continue;
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(edges.size(), expected.size());
        for (size_t k = 0; k < edges.size(); ++k)
            EXPECT_NEAR(edges[k], expected[k], 1e-12 * (1 + std::fabs(expected[k])));
        // Binning by a linear scan: the first edge above the sample.
        for (int k = 0; k < m; ++k) {
            const double sample = useInts ? ints[k] : floats[k];
            int bin = 0;
            while (bin < n - 1 && edges[static_cast<size_t>(bin)] <= sample) ++bin;
            EXPECT_EQ(indices[static_cast<size_t>(k)], bin);
        }
        ++checked;
    }
    // At least 401 of the 600 trials must reach the full comparison rather than the refusal path.
    EXPECT_GT(checked, 400);
}

}  // namespace
