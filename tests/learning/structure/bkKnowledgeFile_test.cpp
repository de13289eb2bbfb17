// The background-knowledge file: random records through a write and a read,
// every refusal with its exact text and position, the writer's completion
// of the record, and the binding of the indices to a data set's columns.

#include "core/status.h"
#include "learning/data/dataset_text.h"
#include "learning/structure/bkKnowledge.h"
#include "structure_data.h"

namespace {

using dataset_test::TempFile;

// A path inside a folder the tests never create, so WriteFile cannot open it; the last check of
// TheWriterCompletesTheRecord uses it to see that a failed open leaves the record untouched.
const std::string kNoSuchFolder = testing::TempDir() + "velom_no_such_folder/bk.xml";

// Compares the six fields one at a time so a failure names the field that differs, with what
// labelling the record or trial.
void ExpectEqual(const ZUN_bkKnowledge& actual, const ZUN_bkKnowledge& expected, const std::string& what) {
    EXPECT_EQ(actual.forcedArcs, expected.forcedArcs) << what;
    EXPECT_EQ(actual.forbiddenArcs, expected.forbiddenArcs) << what;
    EXPECT_EQ(actual.tierEntries, expected.tierEntries) << what;
    EXPECT_EQ(actual.variables, expected.variables) << what;
    EXPECT_EQ(actual.tierWidths, expected.tierWidths) << what;
    EXPECT_EQ(actual.arcComments, expected.arcComments) << what;
}

const char* const kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST(BkKnowledgeFile, RandomRecordsSurviveAWriteAndARead) {
    velom_test::OracleRandom random(4242);
    // Comments keep tabs, newlines and backslashes; attribute values (the
    // ids) are written with control characters as '.', so ids take the
    // printable fragments only.
    const char* const fragments[] = {"a", "\\", "<&>", "\"'", " ", "\xc3\xa9", "x y", "\t", "\n"};
    // Joins length fragments drawn from the first kinds entries; kinds 7 leaves out the tab and
    // the newline, the last two, which is how ids avoid control characters.
    const auto text = [&](int length, int kinds = 9) {
        std::string out;
        for (int k = 0; k < length; ++k) out += fragments[random.Index(kinds)];
        return out;
    };
    // One file serves all 40 trials, each write replacing the last.
    const TempFile file("random.xml");
    for (int trial = 0; trial < 40; ++trial) {
        ZUN_bkKnowledge bk;
        const int tiers = random.Between(1, 4);
        // Widths start at 1, since a width of 0 is refused on reading, as the gap case in
        // TheWriterCompletesTheRecord shows.
        for (int t = 0; t < tiers; ++t) bk.tierWidths.push_back(random.Between(1, 500));
        const int n = random.Between(1, 7);
        for (int v = 0; v < n; ++v) {
            ZUN_bkVariable variable;
            // The "v" plus index prefix keeps ids distinct whatever suffix is drawn; a repeated id
            // would be refused as "Duplicated variable id".
            variable.id = "v" + std::to_string(v) + text(random.Between(0, 3), 7);
            if (random.Chance(0.5)) variable.comment = text(random.Between(1, 6));
            // Every variable gets all four numbers, so the writer has nothing to stack and the
            // record stays as built; only the first number may be negative.
            variable.position = {random.Between(-50, 900), random.Between(0, 900), random.Between(0, 900),
                                 random.Between(0, 900)};
            bk.variables.push_back(variable);
            // Tier 0 is written only as an entry, and read back as none.
            const int tier = random.Between(0, tiers - 1);
            if (tier > 0) bk.tierEntries.push_back({v, tier});
        }
        // Both lists get zero to four arcs with any endpoints, self-arcs and repeats included;
        // comments are keyed by (from, to), so a forced and a forbidden arc with the same ends
        // share one comment.
        for (std::vector<ZUN_bkArc>* arcs : {&bk.forcedArcs, &bk.forbiddenArcs})
            for (int k = random.Between(0, 4); k > 0; --k) {
                arcs->push_back({random.Index(n), random.Index(n)});
                if (random.Chance(0.5))
                    bk.arcComments[{arcs->back().from, arcs->back().to}] = text(random.Between(1, 4));
            }
        // Kept before writing because WriteFile can change the record it writes; comparing
        // afterwards shows that a complete record is left alone.
        const ZUN_bkKnowledge before = bk;
        ASSERT_EQ(bk.WriteFile(file.Path()), ZUN_OK) << trial;
        ExpectEqual(bk, before, "completion changed a complete record");
        ZUN_bkKnowledge read;
        read.forcedArcs = {{9, 9}};  // cleared by the read
        std::string error;
        // On failure the reader's message is printed with the trial number.
        ASSERT_EQ(read.ReadFile(file.Path(), &error), ZUN_OK) << trial << " " << error;
        ExpectEqual(read, before, "trial " + std::to_string(trial));
    }
}

TEST(BkKnowledgeFile, EveryRefusalHasItsTextAndPosition) {
    const std::string head = std::string(kProlog) + "<knowledge version=\"1.0\">\n";
    const std::string tier0 = "\t<tier index=\"0\" width=\"320\" />\n";
    const std::string tier1 = "\t<tier index=\"1\" width=\"160\" />\n";
    const std::string varA = "\t<variable id=\"A\" position=\"10 10 82 46\" />\n";
    // B names tier 1, so it is valid only after tier1 has been read; the "tier not yet declared"
    // row puts it before.
    const std::string varB = "\t<variable id=\"B\" tier=\"1\" position=\"10 10 82 46\" />\n";
    const std::string tail = "</knowledge>\n";
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } rows[] = {
        {"version 2.0", std::string(kProlog) + "<knowledge version=\"2.0\">\n" + tier0 + varA + tail,
         "Error at 2, 0: Invalid version attribute '2.0', expected '1.0'"},
        {"a version that is no number", std::string(kProlog) + "<knowledge version=\"one\">\n" + tier0 + varA + tail,
         "Error at 2, 0: Invalid version attribute 'one', expected '1.0'"},
        {"a negative tier index", head + "\t<tier index=\"-1\" width=\"320\" />\n" + varA + tail,
         "Error at 3, 1: Invalid tier index"},
        {"a zero tier width", head + tier0 + "\t<tier index=\"1\" width=\"0\" />\n" + varA + tail,
         "Error at 4, 1: Invalid tier width"},
        {"a repeated id", head + tier0 + varA + varA + tail, "Error at 5, 1: Duplicated variable id: 'A'"},
        {"three ints of position", head + tier0 + "\t<variable id=\"A\" position=\"10 10 82\" />\n" + tail,
         "Error at 4, 1: Invalid variable position specified for 'A'"},
        {"a position with a word", head + tier0 + "\t<variable id=\"A\" position=\"10 10 82 4x\" />\n" + tail,
         "Error at 4, 1: Invalid variable position specified for 'A'"},
        {"a tier not yet declared", head + tier0 + varB + tier1 + tail,
         "Error at 4, 1: Invalid tier index specified for 'B'"},
        {"a negative variable tier", head + tier0 + "\t<variable id=\"A\" tier=\"-1\" position=\"1 2 3 4\" />\n" + tail,
         "Error at 4, 1: Invalid tier index specified for 'A'"},
        {"an arc to a later variable", head + tier0 + tier1 + varA + "\t<force from=\"A\" to=\"B\" />\n" + varB + tail,
         "Error at 6, 1: Invalid arc: 'A' -> 'B'"},
        {"a forbidden arc from nowhere", head + tier0 + varA + "\t<forbid from=\"Z\" to=\"A\" />\n" + tail,
         "Error at 5, 1: Invalid arc: 'Z' -> 'A'"},
    };
    // One file, rewritten for every row.
    TempFile file("refusal.xml");
    for (const auto& row : rows) {
        file.Write(row.text);
        ZUN_bkKnowledge bk;
        std::string error;
        // Read once with an error string and once with nullptr, so the refusal does not depend on
        // having somewhere to put the message.
        EXPECT_EQ(bk.ReadFile(file.Path(), &error), ZUN_FILE_IO_FAILED) << row.what;
        EXPECT_EQ(error, row.error) << row.what;
        EXPECT_EQ(bk.ReadFile(file.Path(), nullptr), ZUN_FILE_IO_FAILED) << row.what;
    }
}

// Records without a position go below every positioned record of their tier, those placed
// before them included, a record's tier being its first entry's; worked by hand.
TEST(BkKnowledgeFile, UnplacedRecordsStackBelowTheirTier) {
    const TempFile file("stack.xml");
    ZUN_bkKnowledge bk;
    // Traced: unplaced boxes are 72 by 36 at x 10, each 10 below what is above it. Tier 1 holds
    // v0, v2 and v3; v3 ends at 100, so v0 gets 110..146 and v2 gets 156..192. Tier 0 holds v1 and
    // v4; v4's bottom of -20 is below 0, so v1 gets 10..46.
    bk.tierWidths = {100, 100};
    bk.variables = {{"v0", "", {}}, {"v1", "", {}}, {"v2", "", {}}, {"v3", "", {0, 50, 70, 100}},
                    {"v4", "", {0, 0, 70, -20}}};
    // v2 has entries for tiers 1 and 0; the first decides, so it stacks in tier 1 and is written
    // there. v1 and v4 have no entry and stack in tier 0.
    bk.tierEntries = {{0, 1}, {2, 1}, {3, 1}, {2, 0}};
    ASSERT_EQ(bk.WriteFile(file.Path()), ZUN_OK);
    // Tier 1 starts below v3 (100), tier 0 at 0 (v4's bottom -20 counts as nothing lower).
    const std::vector<std::vector<int>> positions = {
        {10, 110, 82, 146}, {10, 10, 82, 46}, {10, 156, 82, 192}, {0, 50, 70, 100}, {0, 0, 70, -20}};
    // WriteFile stores the stacked positions back into the record, so they are checked there as
    // well as in the text.
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(bk.variables[i].position, positions[i]) << i;
    const std::string text = file.Read();
    EXPECT_NE(text.find("<variable id=\"v2\" tier=\"1\" position=\"10 156 82 192\" />"), std::string::npos);
    // A variable with no tier entry is written without a tier attribute.
    EXPECT_NE(text.find("<variable id=\"v1\" position=\"10 10 82 46\" />"), std::string::npos);
}

TEST(BkKnowledgeFile, TheWriterCompletesTheRecord) {
    const TempFile file("complete.xml");
    const std::string& path = file.Path();
    // An empty record: the tiers 0 (320) and 1 (160) and no variable, which
    // the reader then refuses.
    ZUN_bkKnowledge empty;
    // Writing adds the default widths 320 and 160 to the record itself, not only to the file.
    ASSERT_EQ(empty.WriteFile(path), ZUN_OK);
    EXPECT_EQ(file.Read(), std::string(kProlog) +
                                  "<knowledge version=\"1.0\">\n"
                                  "\t<tier index=\"0\" width=\"320\" />\n"
                                  "\t<tier index=\"1\" width=\"160\" />\n"
                                  "</knowledge>\n");
    EXPECT_EQ(empty.tierWidths, (std::vector<int>{320, 160}));
    std::string error;
    EXPECT_EQ(ZUN_bkKnowledge().ReadFile(path, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Error at 5, 0: Required element 'variable' not present in element 'knowledge'");

    // Arcs and tiers without variables: var0 .. var3, stacked per tier; the
    // widths extended to the largest tier + 2; the shared comment in both
    // arc elements; tier written only for variables with an entry.
    ZUN_bkKnowledge arcs;
    // Tiers reach index 1, so the widths grow to three: the given 200 and two added at 160.
    arcs.tierWidths = {200};
    arcs.forcedArcs = {{0, 3}};
    arcs.forbiddenArcs = {{0, 3}, {1, 2}};
    // Tier 0 stacks var0, var1 and var3 (var3 by its entry) at tops 10, 56 and 102, each 46 apart;
    // var2, alone in tier 1, starts at 10.
    arcs.tierEntries = {{2, 1}, {3, 0}};
    // The tab is written as a backslash followed by a t inside the comment element; the round-trip
    // test shows the reader turns it back into a tab.
    arcs.arcComments[{0, 3}] = "tab\there";
    ASSERT_EQ(arcs.WriteFile(path), ZUN_OK);
    EXPECT_EQ(file.Read(), std::string(kProlog) +
                                  "<knowledge version=\"1.0\">\n"
                                  "\t<tier index=\"0\" width=\"200\" />\n"
                                  "\t<tier index=\"1\" width=\"160\" />\n"
                                  "\t<tier index=\"2\" width=\"160\" />\n"
                                  "\t<variable id=\"var0\" position=\"10 10 82 46\" />\n"
                                  "\t<variable id=\"var1\" position=\"10 56 82 92\" />\n"
                                  "\t<variable id=\"var2\" tier=\"1\" position=\"10 10 82 46\" />\n"
                                  "\t<variable id=\"var3\" tier=\"0\" position=\"10 102 82 138\" />\n"
                                  "\t<force from=\"var0\" to=\"var3\">\n"
                                  "\t\t<comment>tab\\there</comment>\n"
                                  "\t</force>\n"
                                  "\t<forbid from=\"var0\" to=\"var3\">\n"
                                  "\t\t<comment>tab\\there</comment>\n"
                                  "\t</forbid>\n"
                                  "\t<forbid from=\"var1\" to=\"var2\" />\n"
                                  "</knowledge>\n");
    // The names var0 to var3 follow from the highest index an arc or entry uses, which is 3.
    ASSERT_EQ(arcs.variables.size(), 4u);
    EXPECT_EQ(arcs.variables[3].position, (std::vector<int>{10, 102, 82, 138}));

    // Widths 0 left by a gap in the tier indices are written, then refused.
    ZUN_bkKnowledge gap;
    // Tier 1 is never declared, so reading leaves its width at 0, between 320 and 100.
    file.Write(std::string(kProlog) +
                           "<knowledge version=\"1.0\">\n\t<tier index=\"0\" width=\"320\" />\n"
                           "\t<tier index=\"2\" width=\"100\" />\n\t<variable id=\"A\" position=\"1 2 3 4\" />\n"
                           "</knowledge>\n");
    ASSERT_EQ(gap.ReadFile(path, nullptr), ZUN_OK);
    EXPECT_EQ(gap.tierWidths, (std::vector<int>{320, 0, 100}));
    ASSERT_EQ(gap.WriteFile(path), ZUN_OK);
    EXPECT_EQ(gap.ReadFile(path, &error), ZUN_FILE_IO_FAILED);
    EXPECT_EQ(error, "Error at 4, 1: Invalid tier width");

    // Refused before anything is written, the record unchanged: an output
    // that cannot be opened, an arc outside the variables, a negative tier.
    ZUN_bkKnowledge outside;
    // Variable 1 does not exist, so the forced arc 0 -> 1 points outside the variables.
    outside.variables = {{"A", "", {}}};
    outside.forcedArcs = {{0, 1}};
    ZUN_bkKnowledge negative;
    negative.tierEntries = {{0, -1}};
    for (ZUN_bkKnowledge* bk : {&outside, &negative}) {
        const ZUN_bkKnowledge before = *bk;
        // The file is emptied first, so finding it still empty shows that the refused write
        // produced nothing.
        file.Write("");
        EXPECT_EQ(bk->WriteFile(path), ZUN_FILE_IO_FAILED);
        ExpectEqual(*bk, before, "refused write");
        EXPECT_EQ(file.Read(), "");
    }
    // A default record written to an unopenable path fails, and its widths stay empty: the default
    // tiers are not added when the open fails.
    ZUN_bkKnowledge fine;
    EXPECT_EQ(fine.WriteFile(kNoSuchFolder), ZUN_FILE_IO_FAILED);
    EXPECT_TRUE(fine.tierWidths.empty());
}

TEST(BkKnowledge, MatchDataRenumbersTheEntriesToDataSetColumns) {
    // The data set's columns are named V0, V1 and V2.
    const ZUN_dataset data = velom_test::DiscreteDataset({}, {2, 2, 2});  // V0, V1, V2
    // Without variable records: one per data set variable, in order.
    ZUN_bkKnowledge empty;
    // With no variables, MatchData adds one per data column, named after it and in column order.
    EXPECT_EQ(empty.MatchData(data, nullptr), ZUN_OK);
    ASSERT_EQ(empty.variables.size(), 3u);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(empty.variables[static_cast<size_t>(v)].id, "V" + std::to_string(v));
    // An empty record against an empty data set succeeds, unlike a record whose variables match
    // nothing.
    EXPECT_EQ(ZUN_bkKnowledge().MatchData(ZUN_dataset(), nullptr), ZUN_OK);

    ZUN_bkKnowledge bk;
    // Record indices map to columns by id: 0 (V2) to 2, 2 (V0) to 0 and 3 (V1) to 1; X has no
    // column.
    bk.variables = {{"V2", "", {}}, {"X", "", {}}, {"V0", "", {}}, {"V1", "", {}}};
    bk.forcedArcs = {{0, 2}, {1, 2}, {3, 0}, {2, 9}};
    bk.forbiddenArcs = {{2, 0}, {0, 1}, {3, 2}};
    bk.tierEntries = {{1, 4}, {3, 2}, {0, 1}, {-1, 3}};
    bk.tierWidths = {10, 20};
    const ZUN_bkKnowledge before = bk;
    std::string error;
    // Entries are rewritten in order, and any that touch X or an index outside the variables (9,
    // -1) are dropped. Traced: {0,2} becomes {2,0}, {1,2} goes with X, {3,0} becomes {1,2} and
    // {2,9} is dropped.
    ASSERT_EQ(bk.MatchData(data, &error), ZUN_OK);
    EXPECT_EQ(bk.forcedArcs, (std::vector<ZUN_bkArc>{{2, 0}, {1, 2}}));
    EXPECT_EQ(bk.forbiddenArcs, (std::vector<ZUN_bkArc>{{0, 2}, {1, 0}}));
    // {3,2} becomes {1,2} and {0,1} becomes {2,1}; only the variable index changes, never the
    // tier.
    EXPECT_EQ(bk.tierEntries, (std::vector<ZUN_bkTierEntry>{{1, 2}, {2, 1}}));
    // Only the entries are renumbered; the variable list and the widths stay as they were.
    EXPECT_EQ(bk.variables, before.variables);
    EXPECT_EQ(bk.tierWidths, before.tierWidths);

    ZUN_bkKnowledge none;
    none.variables = {{"Y", "", {}}};
    none.forcedArcs = {{0, 0}};
    // No variable id matches a column, so MatchData refuses with ZUN_OUT_OF_RANGE and leaves the
    // arcs untouched.
    EXPECT_EQ(none.MatchData(data, &error), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(error, "MatchData: there are no matches between dataset and background knowledge.");
    EXPECT_EQ(none.forcedArcs, (std::vector<ZUN_bkArc>{{0, 0}}));
}

}  // namespace
