// PC's orientation of hand skeletons: background knowledge, tiers,
// v-structures from the separating sets, cycle breaking, propagation.

#include "core/status.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/pcRun.h"
#include "learning/structure/pcTests.h"
#include "pc_data.h"
#include "structure_data.h"

namespace {

// Input for one orientation run, written straight into pattern cells: code 1 both ways for each
// undirected pair, code 2 one way for each directed pair, and 0 for every pair in neither list.
struct Skeleton {
    // Number of nodes; the pattern is resized to it, so every index in the lists below must be
    // less than n.
    int n;
    std::vector<std::pair<int, int>> undirected;
    // Each (a, b) sets only the cell a -> b, so b -> a stays 0 unless the pair is also listed as
    // undirected.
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
    // Directed pairs are written after undirected ones, so a pair in both lists ends with 2 at (a,
    // b) and 1 at (b, a).
    for (const auto& [a, b] : skeleton.directed) pattern.SetEdge(a, b, 2);
    // The tester is not consulted by the orientation.
    const ZUN_dataset data = velom_test::DiscreteDataset({std::vector<int>(static_cast<size_t>(skeleton.n), 0)},
                                                         std::vector<int>(static_cast<size_t>(skeleton.n), 2));
    // One record of zeros with two states per variable is enough to build the counts tree and
    // tester that the run's constructor takes.
    ZUN_countsTree tree(data);
    ZUN_pcTester tester(&tree, nullptr);
    // The run is given pattern and Orient changes it, which is why the cells are read back from
    // pattern itself once Orient returns.
    ZUN_pcRun run(options, pattern, tester, nullptr);
    // Separating sets go in before Orient, which decides v-structures from them; the first row
    // shows that an unlisted pair, left with an empty set, yields a v-structure.
    for (const auto& [pair, set] : skeleton.separated) run.SetSeparatingSet(pair.first, pair.second, set);
    status = run.Orient();
    return velom_test::Cells(pattern);
}

// Options with the given forced arcs, forbidden arcs and tier entries; every other option keeps
// its default.
ZUN_pc WithKnowledge(std::vector<ZUN_bkArc> forced, std::vector<ZUN_bkArc> forbidden,
                     std::vector<ZUN_bkTierEntry> tiers) {
    ZUN_pc pc;
    pc.bkKnowledge.forcedArcs = std::move(forced);
    pc.bkKnowledge.forbiddenArcs = std::move(forbidden);
    pc.bkKnowledge.tierEntries = std::move(tiers);
    return pc;
}

using Cells = std::vector<std::vector<int>>;

// Each row runs one skeleton through Orient with its options and compares the whole matrix of
// cells, so any stray change to an unlisted pair also fails.
TEST(PcOrientation, EveryStepOnHandSkeletons) {
    const struct {
        const char* what;
        Skeleton skeleton;
        ZUN_pc options;
        // Rows of cells, from row node to column node: 2 an arc, 1 half of an undirected pair, 0
        // nothing.
        Cells expected;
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
    // Orient builds a fresh pattern and run for each row, so no row's separating sets or knowledge
    // leak into the next.
    for (const auto& row : rows) {
        int status = 1;
        EXPECT_EQ(Orient(row.skeleton, row.options, status), row.expected) << row.what;
        EXPECT_EQ(status, ZUN_OK) << row.what;
    }
}

}  // namespace
