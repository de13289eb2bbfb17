// Background knowledge: the binding of the indices to the columns of a data
// set.
#include "core/status.h"
#include "learning/structure/bkKnowledge.h"
#include "structure_data.h"

namespace {

// Record variable ids map record indices to data columns; entries are renumbered through that map
// and dropped where an index has no column.
TEST(BkKnowledge, MatchDataRenumbersTheEntriesToDataSetColumns) {
    const ZUN_dataset data = velom_test::DiscreteDataset({}, {2, 2, 2});  // V0, V1, V2
    // Without variable records: one per data set variable, in order.
    ZUN_bkKnowledge empty;
    EXPECT_EQ(empty.MatchData(data, nullptr), ZUN_OK);
    ASSERT_EQ(empty.variables.size(), 3u);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(empty.variables[static_cast<size_t>(v)].id, "V" + std::to_string(v));
    // An empty record with an empty data set succeeds, while a record whose only id matches no
    // column is refused.
    EXPECT_EQ(ZUN_bkKnowledge().MatchData(ZUN_dataset(), nullptr), ZUN_OK);

    ZUN_bkKnowledge bk;
    // X matches no column; V2, V0 and V1 send indices 0, 2 and 3 to columns 2, 0 and 1.
    bk.variables = {{"V2", "", {}}, {"X", "", {}}, {"V0", "", {}}, {"V1", "", {}}};
    bk.forcedArcs = {{0, 2}, {1, 2}, {3, 0}, {2, 9}};
    bk.forbiddenArcs = {{2, 0}, {0, 1}, {3, 2}};
    bk.tierEntries = {{1, 4}, {3, 2}, {0, 1}, {-1, 3}};
    bk.tierWidths = {10, 20};
    const ZUN_bkKnowledge before = bk;
    std::string error;
    ASSERT_EQ(bk.MatchData(data, &error), ZUN_OK);
    // Traced: {0,2} becomes {2,0} and {3,0} becomes {1,2}; {1,2} touches X and {2,9} has no
    // variable 9, so both go.
    EXPECT_EQ(bk.forcedArcs, (std::vector<ZUN_bkArc>{{2, 0}, {1, 2}}));
    EXPECT_EQ(bk.forbiddenArcs, (std::vector<ZUN_bkArc>{{0, 2}, {1, 0}}));
    EXPECT_EQ(bk.tierEntries, (std::vector<ZUN_bkTierEntry>{{1, 2}, {2, 1}}));
    EXPECT_EQ(bk.variables, before.variables);
    EXPECT_EQ(bk.tierWidths, before.tierWidths);

    ZUN_bkKnowledge none;
    none.variables = {{"Y", "", {}}};
    none.forcedArcs = {{0, 0}};
    // Refused, with the arcs left as they were.
    EXPECT_EQ(none.MatchData(data, &error), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(error, "MatchData: there are no matches between dataset and background knowledge.");
    EXPECT_EQ(none.forcedArcs, (std::vector<ZUN_bkArc>{{0, 0}}));
}

}  // namespace
