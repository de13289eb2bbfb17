// The PC learner: its data checks and their order, progress and the time
// limit, the level limit, the skeleton against the true one on sampled
// discrete and linear-Gaussian networks, and the orientation of hand
// skeletons.
#include "learning/structure/pc.h"

#include <cmath>

#include "core/status.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/pcRun.h"
#include "learning/structure/pcTests.h"
#include "pc_data.h"
#include "structure_data.h"

namespace {

using velom_test::ArcMatrix;

// A 2 x 2 pattern that no run would leave: a refused run must keep it.
ZUN_pattern Marker() { return velom_test::MakePattern(2, {{0, 1, 2}, {1, 0, 2}}); }

// A refused run must leave both cells of the marker's single pair at code 2, exactly as Marker
// made them.
void ExpectMarker(const ZUN_pattern& pattern, const std::string& what) {
    EXPECT_EQ(velom_test::Cells(pattern), velom_test::Cells(Marker())) << what;
}

// Every row must be refused with ZUN_GENERAL_ERROR and its exact text; several rows trip two
// checks at once, so the message shows which check runs first.
TEST(Pc, DataChecksRunInOrderWithTheirTexts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Takes its state counts from records[0], so records must not be empty; each column is then
    // stored again with marker as its missing value, so a cell equal to marker (-1 unless given)
    // counts as missing.
    const auto discrete = [](std::vector<std::vector<int>> records, int marker = -1) {
        ZUN_dataset data = velom_test::DiscreteDataset(records, std::vector<int>(records[0].size(), 0));
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
            std::vector<int> cells = data.IntColumn(v);
            // With marker -9 in the negative row, the -2 cell is an ordinary negative value rather
            // than a missing one.
            data.ReplaceWithIntColumn(v, marker, cells);
        }
        return data;
    };
    const std::vector<std::vector<int>> good = {{0, 1, 0}, {1, 0, 1}, {1, 1, 0}};
    ZUN_pc outside;
    // The good records have three columns, so variable 3 lies outside the data set.
    outside.bkKnowledge.forbiddenArcs = {{0, 3}};
    ZUN_pc negativeTier;
    // A tier entry naming variable -1.
    negativeTier.bkKnowledge.tierEntries = {{-1, 2}};
    ZUN_dataset firstNaN = velom_test::ContinuousDataset({{0.0, 1.0}, {0.0, 2.0}, {0.0, 3.0}});
    // Column 0 becomes NaN, 0, 0; the row expects the constant check to let it through, so the
    // missing-value check is the one that refuses it.
    firstNaN.SetFloatValue(0, 0, nan);
    ZUN_dataset pastStates = velom_test::DiscreteDataset(good, {2, 2, 2});
    // Variable 1 of record 2 set to 2, one past the two states 0 and 1.
    pastStates.SetIntValue(1, 2, 2);
    // Record count is checked before variable count (two records fail first, three reach the
    // variable check); constants are listed by name in column order, V0 then V2.
    const struct {
        const char* what;
        ZUN_dataset data;
        ZUN_pc options;
        const char* message;
    } rows[] = {
        {"two records, one variable", discrete({{0}, {1}}), {}, "PC: too few data points"},
        {"three records, one variable", discrete({{0}, {1}, {0}}), {}, "PC: too few variables"},
        {"a mix, one column constant", velom_test::RefusalDataset({{0, 1, 1}, {1, 1, 2}, {2, 1, 0}}, {2}), {},
         "PC: a mix of continuous and discrete variables is not allowed"},
        {"two constants", discrete({{4, 0, 1, 2}, {4, 1, 1, 0}, {4, 0, 1, 1}}), {}, "PC: constant not allowed: V0 V2"},
        {"a constant beats a missing cell", discrete({{0, 2}, {-1, 2}, {1, 2}}), {}, "PC: constant not allowed: V1"},
        {"a missing cell", discrete({{0, 2}, {1, -1}, {1, 0}}), {}, "PC: missing values not allowed"},
        {"a first NaN passes the constant check", firstNaN, {}, "PC: missing values not allowed"},
        {"a negative cell", discrete({{0, 2}, {-2, 1}, {1, 0}}, -9), {}, "PC: negative values not allowed"},
        {"a cell past the state names", pastStates, {}, "PC: values past the state names not allowed"},
        {"an arc outside the data set", discrete(good), outside,
         "PC: background knowledge refers to a variable outside the data set"},
        {"a tier outside the data set", discrete(good), negativeTier,
         "PC: background knowledge refers to a variable outside the data set"},
    };
    // Each row is run twice, once with an error string and once with a null one, and both calls
    // must give the same status.
    for (const auto& row : rows) {
        const ZUN_dataset& data = row.data;
        ZUN_pattern pattern = Marker();
        std::string error;
        // row is const, so Learn must be callable on const options.
        EXPECT_EQ(row.options.Learn(data, pattern, nullptr, &error), ZUN_GENERAL_ERROR) << row.what;
        EXPECT_EQ(error, row.message) << row.what;
        ExpectMarker(pattern, row.what);
        EXPECT_EQ(row.options.Learn(data, pattern, nullptr, nullptr), ZUN_GENERAL_ERROR) << row.what;
    }
    // Exactly three records and two variables pass.
    ZUN_pattern pattern;
    // Two records would fail the first row's check, so three records and two variables are the
    // smallest input accepted.
    EXPECT_EQ(ZUN_pc().Learn(discrete({{0, 1}, {1, 0}, {1, 1}}), pattern, nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(pattern.GetSize(), 2);
}

// x0 -> x1 -> x2, strong enough that x0 and x2 are marginally dependent and
// independent given x1.
velom_test::SampledNetwork Chain(int records) {
    // Arcs 0 -> 1 and 1 -> 2 only.
    ArcMatrix dag(3, std::vector<char>(3, 0));
    dag[0][1] = dag[1][2] = 1;
    velom_test::SampledNetwork sampled;
    // Fixed seeds (5 for the model, 6 for sampling) make every call with the same record count
    // return the same records.
    sampled.records = velom_test::ForwardSample(velom_test::StrongBinaryModel(dag, 5), records, 6);
    sampled.states = {2, 2, 2};
    sampled.data = velom_test::DiscreteDataset(sampled.records, sampled.states);
    return sampled;
}

TEST(Pc, ProgressCancelsAndTheTimeLimitStopsTheSearch) {
    const velom_test::SampledNetwork chain = Chain(2000);
    ZUN_pc pc;
    // A full run counts the reports (set-up, one per test, one per
    // v-structure step, one per propagation pass); each in turn cancels.
    velom_test::CountingProgress counter;
    ZUN_pattern full;
    ASSERT_EQ(pc.Learn(chain.data, full, &counter, nullptr), ZUN_OK);
    // The chain has three pairs and at least one propagation pass, so a full run makes more than
    // six reports.
    ASSERT_GT(counter.values.size(), 6u);
    for (const double value : counter.values) EXPECT_EQ(value, -1.0);
    for (const std::string& text : counter.texts) EXPECT_EQ(text, "(null)");
    // Cancelling at every report in turn: the run must return ZUN_CANCELLED having made exactly
    // cancelAt reports, so no report follows the one that cancelled.
    for (int cancelAt = 1; cancelAt <= static_cast<int>(counter.values.size()); ++cancelAt) {
        velom_test::CountingProgress progress(cancelAt);
        ZUN_pattern pattern = Marker();
        EXPECT_EQ(pc.Learn(chain.data, pattern, &progress, nullptr), ZUN_CANCELLED) << cancelAt;
        EXPECT_EQ(static_cast<int>(progress.values.size()), cancelAt);
        // Only a cancel at the first report is checked against the marker; later cancels are not.
        if (cancelAt == 1) ExpectMarker(pattern, "cancelled at once");
    }
    // Without a limit level 1 separates x0 and x2; a clock that passes the
    // limit after the second test leaves them joined, and the run still
    // succeeds with an oriented pattern.
    EXPECT_EQ(full.GetEdge(0, 2), 0);
    ZUN_pc timed = pc;
    timed.maxSearchTime = 1;
    timed.clock = velom_test::SteppingClock;
    // Set just before the run, so the stepping clock starts from the same value each time this
    // test runs.
    velom_test::steppingTime = 100;
    ZUN_pattern pattern;
    EXPECT_EQ(timed.Learn(chain.data, pattern, nullptr, nullptr), ZUN_OK);
    // A sum of the two cells is non-zero for an arc either way or an undirected pair, so the check
    // holds whichever way orientation went.
    EXPECT_NE(pattern.GetEdge(0, 2) + pattern.GetEdge(2, 0), 0);
    EXPECT_NE(pattern.GetEdge(0, 1) + pattern.GetEdge(1, 0), 0);
}

// With true as the first argument the limit depends on the record count (19 and 40 records give 0,
// 20000 give 9, with 8 as the third argument); with false, 40 records return the third argument,
// 5, as it stands.
TEST(Pc, LevelLimitFollowsTheDoublePrecisionFormula) {
    const struct {
        int records;
        int limit;
    } rows[] = {{19, 0}, {40, 0}, {80, 2}, {160, 3}, {320, 3}, {1280, 6}, {20000, 9}};
    for (const auto& row : rows) EXPECT_EQ(ZUN_pcRun::LevelLimit(true, row.records, 8), row.limit) << row.records;
    EXPECT_EQ(ZUN_pcRun::LevelLimit(false, 40, 5), 5);
    // maxAdjacency 0 runs level 0 only: the chain keeps x0 - x2.
    ZUN_pc pc;
    pc.maxAdjacency = 0;
    ZUN_pattern pattern;
    ASSERT_EQ(pc.Learn(Chain(2000).data, pattern, nullptr, nullptr), ZUN_OK);
    // x0 and x2 are dependent marginally, so only a level-1 test given x1 could remove their edge.
    EXPECT_NE(pattern.GetEdge(0, 2) + pattern.GetEdge(2, 0), 0);
}

// Ten networks of 5 to 8 nodes each: discrete runs count exact recoveries and tolerate one miss,
// while every Gaussian skeleton must match.
TEST(Pc, SkeletonsOfStrongDiscreteAndLinearGaussianNetworks) {
    // At 0.05 one non-adjacent pair in twenty keeps its edge by chance, so
    // whole Gaussian skeletons are compared at 0.01.
    ZUN_pc gaussian;
    gaussian.significance = 0.01;
    int exact = 0;
    for (int k = 0; k < 10; ++k) {
        // n cycles 5, 6, 7, 8 as k runs from 0 to 9.
        const int n = 5 + k % 4;
        // Each kind of draw has its own seed offset (900, 950, 970 discrete; 300, 330 Gaussian),
        // so each k gets a different DAG and sample.
        const std::uint64_t seed = static_cast<std::uint64_t>(k);
        const ArcMatrix dag = velom_test::RandomDag(n, 2, 900 + seed);
        const auto records =
            velom_test::ForwardSample(velom_test::StrongBinaryModel(dag, 950 + seed), 20000, 970 + seed);
        const ZUN_dataset data = velom_test::DiscreteDataset(records, std::vector<int>(static_cast<size_t>(n), 2));
        ZUN_pattern pattern;
        ASSERT_EQ(ZUN_pc().Learn(data, pattern, nullptr, nullptr), ZUN_OK);
        // PatternArcs turns any non-zero cell into an arc, so this compares adjacency only,
        // whatever the directions.
        bool vStructures = velom_test::Skeleton(velom_test::PatternArcs(pattern)) == velom_test::Skeleton(dag);
        // Each true v-structure a -> c <- b must appear as two arcs into c with nothing back; one
        // failure marks the whole network as not exact.
        for (const auto& v : velom_test::VStructures(dag))
            vStructures = vStructures && pattern.GetEdge(v.a, v.c) == 2 && pattern.GetEdge(v.c, v.a) == 0 &&
                          pattern.GetEdge(v.b, v.c) == 2 && pattern.GetEdge(v.c, v.b) == 0;
        exact += vStructures ? 1 : 0;

        // The Gaussian DAG is drawn independently of the discrete one.
        const ArcMatrix linear = velom_test::RandomDag(n, 2, 300 + seed);
        const ZUN_dataset samples =
            velom_test::ContinuousDataset(velom_test::LinearGaussianSample(linear, 5000, 330 + seed));
        ZUN_pattern learned;
        // Runs at significance 0.01, unlike the discrete runs, which use the default options.
        ASSERT_EQ(gaussian.Learn(samples, learned, nullptr, nullptr), ZUN_OK) << k;
        EXPECT_EQ(velom_test::Skeleton(velom_test::PatternArcs(learned)), velom_test::Skeleton(linear)) << k;
    }
    EXPECT_GE(exact, 9);
}

// PC's orientation of hand skeletons: background knowledge, tiers,
// v-structures from the separating sets, cycle breaking, propagation.

struct Skeleton {
    // Node count; Orient resizes the pattern to it before any cell is written.
    int n;
    std::vector<std::pair<int, int>> undirected;
    // Written after the undirected pairs, so a pair in both lists keeps 1 at (b, a) and gets 2 at
    // (a, b).
    std::vector<std::pair<int, int>> directed;
    // Separating sets of non-adjacent pairs (empty when not listed).
    std::vector<std::pair<std::pair<int, int>, std::vector<int>>> separated;
};

// The pattern after orientation, as its n x n cells.
std::vector<std::vector<int>> Orient(const Skeleton& skeleton, const ZUN_pc& options, int& status) {
    ZUN_pattern pattern;
    pattern.SetSize(skeleton.n);
    for (const auto& [a, b] : skeleton.undirected) {
        pattern.SetEdge(a, b, 1);
        pattern.SetEdge(b, a, 1);
    }
    // Only a -> b is set; the reverse cell stays as the undirected loop left it.
    for (const auto& [a, b] : skeleton.directed) pattern.SetEdge(a, b, 2);
    // The tester is not consulted by the orientation.
    const ZUN_dataset data = velom_test::DiscreteDataset({std::vector<int>(static_cast<size_t>(skeleton.n), 0)},
                                                         std::vector<int>(static_cast<size_t>(skeleton.n), 2));
    // Built from one all-zero record with two states per variable, which is all the tester's
    // constructor needs here.
    ZUN_countsTree tree(data);
    ZUN_pcTester tester(&tree, nullptr);
    ZUN_pcRun run(options, pattern, tester, nullptr);
    // Sets must be in place before Orient reads them; unlisted non-adjacent pairs keep empty sets,
    // which make v-structures.
    for (const auto& [pair, set] : skeleton.separated) run.SetSeparatingSet(pair.first, pair.second, set);
    // The status comes back through the out parameter while the cells are read from pattern, which
    // Orient changes in place.
    status = run.Orient();
    return velom_test::Cells(pattern);
}

// Default options apart from the three lists of background knowledge, moved in as given.
ZUN_pc WithKnowledge(std::vector<ZUN_bkArc> forced, std::vector<ZUN_bkArc> forbidden,
                     std::vector<ZUN_bkTierEntry> tiers) {
    ZUN_pc pc;
    pc.bkKnowledge.forcedArcs = std::move(forced);
    pc.bkKnowledge.forbiddenArcs = std::move(forbidden);
    pc.bkKnowledge.tierEntries = std::move(tiers);
    return pc;
}

using CellRows = std::vector<std::vector<int>>;

// Same table as the orientation suite, each row oriented on its own fresh pattern and compared
// cell for cell.
TEST(PcOrientation, EveryStepOnHandSkeletons) {
    const struct {
        const char* what;
        Skeleton skeleton;
        ZUN_pc options;
        // Row node to column node: 2 an arc, 1 one half of an undirected pair, 0 no edge.
        CellRows expected;
    } rows[] = {
        {"a v-structure from an empty separating set", {3, {{0, 2}, {1, 2}}, {}, {}}, {},
         {{0, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
        {"no v-structure when the middle node separates", {3, {{0, 2}, {1, 2}}, {}, {{{0, 1}, {2}}}}, {},
         {{0, 0, 1}, {0, 0, 1}, {1, 1, 0}}},
        {"a forced arc between separated variables", {2, {}, {}, {}}, WithKnowledge({{1, 0}}, {}, {}),
         {{0, 0}, {2, 0}}},
        {"a forbidden direction orients the other", {2, {{0, 1}}, {}, {}}, WithKnowledge({}, {{0, 1}}, {}),
         {{0, 0}, {2, 0}}},
        {"both directions forbidden: unjoined, and a v-structure at the common neighbour",
         {3, {{0, 1}, {0, 2}, {1, 2}}, {}, {}}, WithKnowledge({}, {{0, 1}, {1, 0}}, {}),
         {{0, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
        {"tiers orient an undirected edge, the last entry counting",
         {3, {{0, 1}, {1, 2}}, {}, {{{0, 2}, {1}}}}, WithKnowledge({}, {}, {{1, 2}, {1, 0}, {2, 1}}),
         {{0, 1, 0}, {1, 0, 2}, {0, 0, 0}}},
        {"a forced arc against the tiers is deleted, not reversed",
         {2, {}, {}, {}}, WithKnowledge({{0, 1}}, {}, {{0, 1}}), {{0, 0}, {0, 0}}},
        {"a v-structure arc into an earlier tier gives way to the tiers' arc",
         {3, {{0, 2}, {1, 2}}, {}, {}}, WithKnowledge({}, {}, {{0, 1}}), {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}}},
        {"a directed cycle: its first pair made undirected, then rule B", {3, {}, {{0, 1}, {1, 2}, {2, 0}}, {}}, {},
         {{0, 0, 0}, {2, 0, 2}, {2, 0, 0}}},
        {"rule A: an arc into a node with an unjoined neighbour", {3, {{1, 2}}, {{0, 1}}, {{{0, 2}, {1}}}}, {},
         {{0, 2, 0}, {0, 0, 2}, {0, 0, 0}}},
        {"rule B: an undirected edge along a directed path", {3, {{0, 2}}, {{0, 1}, {1, 2}}, {}}, {},
         {{0, 2, 2}, {0, 0, 2}, {0, 0, 0}}},
        {"conflicting v-structures leave a bidirected pair",
         {4, {{0, 1}, {1, 2}, {2, 3}}, {}, {{{0, 2}, {}}, {{1, 3}, {}}}}, {},
         {{0, 2, 0, 0}, {0, 0, 2, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}},
    };
    // Every row must also return ZUN_OK: conflicts such as the bidirected pair still count as
    // success.
    for (const auto& row : rows) {
        int status = 1;
        EXPECT_EQ(Orient(row.skeleton, row.options, status), row.expected) << row.what;
        EXPECT_EQ(status, ZUN_OK) << row.what;
    }
}

}  // namespace
