// Background knowledge: tiers, variable look-up, and the binding of the
// indices to the columns of a data set.
#include "core/status.h"
#include "learning/structure/bkKnowledge.h"
#include "structure_data.h"

namespace {

TEST(BkKnowledge, TiersAndLookUp) {
    ZUN_bkKnowledge bk;
    EXPECT_EQ(bk.FindVariable(""), -1);
    EXPECT_EQ(bk.FindVariable("A"), -1);
    bk.variables = {{"A", "", {}}, {"", "", {}}, {"B", "c", {1, 2, 3, 4}}, {"B", "", {}}};
    bk.tierEntries = {{2, 5}, {0, 1}, {2, 7}};
    const struct {
        int variable;
        int tier;
    } tiers[] = {{2, 5}, {0, 1}, {1, 0}, {3, 0}};
    for (const auto& row : tiers) EXPECT_EQ(bk.GetTier(row.variable), row.tier) << row.variable;
    const struct {
        const char* id;
        int index;
    } ids[] = {{"A", 0}, {"", 1}, {"B", 2}, {"b", -1}, {"AB", -1}};
    for (const auto& row : ids) EXPECT_EQ(bk.FindVariable(row.id), row.index) << row.id;
}

TEST(BkKnowledge, MatchDataRenumbersTheEntriesToDataSetColumns) {
    const ZUN_dataset data = velom_test::DiscreteDataset({}, {2, 2, 2});  // V0, V1, V2
    // Without variable records: one per data set variable, in order.
    ZUN_bkKnowledge empty;
    EXPECT_EQ(empty.MatchData(data, nullptr), ZUN_OK);
    ASSERT_EQ(empty.variables.size(), 3u);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(empty.variables[static_cast<size_t>(v)].id, "V" + std::to_string(v));
    EXPECT_EQ(ZUN_bkKnowledge().MatchData(ZUN_dataset(), nullptr), ZUN_OK);

    ZUN_bkKnowledge bk;
    bk.variables = {{"V2", "", {}}, {"X", "", {}}, {"V0", "", {}}, {"V1", "", {}}};
    bk.forcedArcs = {{0, 2}, {1, 2}, {3, 0}, {2, 9}};
    bk.forbiddenArcs = {{2, 0}, {0, 1}, {3, 2}};
    bk.tierEntries = {{1, 4}, {3, 2}, {0, 1}, {-1, 3}};
    bk.tierWidths = {10, 20};
    const ZUN_bkKnowledge before = bk;
    std::string error;
    ASSERT_EQ(bk.MatchData(data, &error), ZUN_OK);
    EXPECT_EQ(bk.forcedArcs, (std::vector<ZUN_bkArc>{{2, 0}, {1, 2}}));
    EXPECT_EQ(bk.forbiddenArcs, (std::vector<ZUN_bkArc>{{0, 2}, {1, 0}}));
    EXPECT_EQ(bk.tierEntries, (std::vector<ZUN_bkTierEntry>{{1, 2}, {2, 1}}));
    EXPECT_EQ(bk.variables, before.variables);
    EXPECT_EQ(bk.tierWidths, before.tierWidths);

    ZUN_bkKnowledge none;
    none.variables = {{"Y", "", {}}};
    none.forcedArcs = {{0, 0}};
    EXPECT_EQ(none.MatchData(data, &error), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(error, "MatchData: there are no matches between dataset and background knowledge.");
    EXPECT_EQ(none.forcedArcs, (std::vector<ZUN_bkArc>{{0, 0}}));
}

}  // namespace
