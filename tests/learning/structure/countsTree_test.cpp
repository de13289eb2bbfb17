// The counting tree against a direct scan of the records, under the default
// limit, the limit 0 and a tiny one; scans counted where it must reuse counts.

#include "learning/structure/countsTree.h"
#include "structure_data.h"

namespace {

using Query = std::vector<std::pair<int, int>>;

int ScanCount(const ZUN_dataset& data, const Query& query) {
    int count = 0;
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        bool match = true;
        for (const auto& [v, s] : query) match = match && data.GetIntValue(v, r) == s;
        count += match ? 1 : 0;
    }
    return count;
}

struct RandomData {
    ZUN_dataset data;
    std::vector<int> states;
};

// skew: the share of cells forced to state 0, so that some combinations are
// frequent and others absent.
RandomData MakeData(velom_test::OracleRandom& random, int variables, int records, bool withIndex, double skew,
                    int minStates) {
    RandomData made;
    for (int v = 0; v < variables; ++v) made.states.push_back(random.Between(minStates, 4));
    std::vector<std::vector<int>> cells(static_cast<size_t>(records));
    for (auto& record : cells)
        for (int v = 0; v < variables; ++v)
            record.push_back(random.Chance(skew) ? 0 : random.Index(made.states[static_cast<size_t>(v)]));
    made.data = velom_test::DiscreteDataset(cells, made.states);
    if (withIndex) {
        std::vector<int> index;
        for (int k = 0; k < records / 2 + 7; ++k) index.push_back(random.Index(records));
        index.push_back(index.front());
        made.data.SetRecordIndex(index);
    }
    return made;
}

Query RandomQuery(velom_test::OracleRandom& random, const std::vector<int>& states) {
    const std::vector<int> order = velom_test::Shuffled(random, static_cast<int>(states.size()));
    Query query;
    const int size = random.Between(0, static_cast<int>(states.size()));
    for (int k = 0; k < size; ++k) {
        const int v = order[static_cast<size_t>(k)];
        query.emplace_back(v, random.Chance(0.6) ? 0 : random.Index(states[static_cast<size_t>(v)]));
    }
    return query;
}

struct LimitCase {
    const char* name;
    std::uint64_t limit;
    bool resets;  // whether the queries must reach the limit
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CountsTreeLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CountsTreeLimits, RandomQueriesAgreeWithDirectScan) {
    std::int64_t resets = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        velom_test::OracleRandom random(seed * 104729);
        const bool large = seed % 3 == 0;
        RandomData made = MakeData(random, large ? 8 : random.Between(1, 8), large ? 2000 : random.Between(3, 400),
                                   seed % 2 == 0, large ? 0.0 : 0.5, large ? 4 : 2);
        ZUN_countsTree tree(made.data);
        tree.sizeLimit = GetParam().limit;
        EXPECT_EQ(tree.GetNumberOfRecords(), made.data.GetNumberOfVisibleRecords());
        for (int q = 0; q < 300; ++q) {
            const Query query = RandomQuery(random, made.states);
            ASSERT_EQ(tree.GetCount(query), ScanCount(made.data, query))
                << GetParam().name << " seed " << seed << " query " << q;
        }
        resets += tree.GetResetCount();
    }
    EXPECT_EQ(resets > 0, GetParam().resets) << resets;
}

INSTANTIATE_TEST_SUITE_P(Limits, CountsTreeLimits,
                         ::testing::Values(LimitCase{"default", 2048, false}, LimitCase{"zero", 0, true},
                                           LimitCase{"one", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CountsTree, StoredCountsAreReusedAndTheHighestVariableKeysThePath) {
    velom_test::OracleRandom random(77);
    RandomData made = MakeData(random, 5, 300, false, 0.5, 2);
    ZUN_countsTree tree(made.data);
    EXPECT_EQ(tree.GetCount({}), 300);
    EXPECT_EQ(tree.GetScanCount(), 0);

    // Every cell of the family {1, 3, 4}, in descending pair order: one scan.
    for (int a = 0; a < made.states[1]; ++a)
        for (int c = 0; c < made.states[3]; ++c)
            for (int e = 0; e < made.states[4]; ++e) {
                const Query query{{4, e}, {3, c}, {1, a}};
                EXPECT_EQ(tree.GetCount(query), ScanCount(made.data, query));
            }
    EXPECT_EQ(tree.GetScanCount(), 1);
    // The same family again, and its prefixes on the path of the highest variable.
    for (const Query& query : {Query{{1, 0}, {3, 1}, {4, 0}}, Query{{3, 0}, {4, 1}}, Query{{4, 1}}})
        EXPECT_EQ(tree.GetCount(query), ScanCount(made.data, query));
    EXPECT_EQ(tree.GetScanCount(), 1);
    // {1} alone is keyed under the root, not under 4: a new scan.
    EXPECT_EQ(tree.GetCount({{1, 1}}), ScanCount(made.data, {{1, 1}}));
    EXPECT_EQ(tree.GetScanCount(), 2);
    EXPECT_EQ(tree.GetResetCount(), 0);
}

TEST(CountsTree, AQueryTooLargeForTheLimitEndsWithTheRightCount) {
    velom_test::OracleRandom random(5);
    RandomData made = MakeData(random, 10, 4000, false, 0.0, 4);
    ZUN_dataset& data = made.data;
    ZUN_countsTree tree(data);
    tree.sizeLimit = 0;
    Query all;
    for (int v = 0; v < 10; ++v) all.emplace_back(v, data.GetIntValue(v, 3));
    EXPECT_EQ(tree.GetCount(all), ScanCount(data, all));
    // The growth met the limit on the full tree and again on the empty one.
    EXPECT_EQ(tree.GetResetCount(), 2);
    EXPECT_EQ(tree.GetCount({{2, 1}}), ScanCount(data, {{2, 1}}));

    // Integer cells without state names count as state indices.
    for (int v = 0; v < 10; ++v) data.SetStateNames(v, {});
    ZUN_countsTree unnamed(data);
    for (const Query& query : {all, Query{{9, 3}, {0, 3}}}) EXPECT_EQ(unnamed.GetCount(query), ScanCount(data, query));
}

}  // namespace
