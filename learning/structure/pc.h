// PC: the structure of a Bayesian network learned from all-discrete or
// all-continuous data by conditional-independence tests, delivered as a
// pattern. ZUN_pc is the option record; ZUN_pc::Learn does one run: data
// checks, the skeleton search level by level in the size of the
// conditioning set, then the orientation (background knowledge,
// v-structures, tiers, cycle breaking and propagation). PC logs nothing: a
// refusal's message goes into the caller's error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learning/structure/bkKnowledge.h"
#include "learning/structure/learningClock.h"

class ZUN_dataset;
class ZUN_pattern;
class ZUN_pcTester;
class ZUN_progress;

class ZUN_pc {
public:
    // Handed to the counting tree (units of 65,536 entries) or to the
    // partial-correlation cache (units of 256 KiB) when not 0.
    std::uint64_t sizeLimit = 2048;
    // The largest conditioning set tried.
    int maxAdjacency = 8;
    // Seconds of skeleton search; 0 or less: no limit.
    int maxSearchTime = 0;
    // A test whose p-value is strictly greater shows independence.
    double significance = 0.05;
    // Indices are data set columns as they stand.
    ZUN_bkKnowledge bkKnowledge;
    // Columns never used as conditioning variables.
    std::vector<int> excludedVariables;
    // The clock of the time limit; null means TimeNow.
    ZUN_learningClock clock = nullptr;

    // 0; ZUN_GENERAL_ERROR (or ZUN_OUT_OF_MEMORY, see CheckData) when a data check fails (its message in
    // errorText when given, the pattern untouched); ZUN_CANCELLED when the progress callback asks to stop.
    // pattern becomes n x n over the data set's variables.
    int Learn(const ZUN_dataset& data, ZUN_pattern& pattern, ZUN_progress* progress, std::string* errorText) const;

    // The data checks of Learn in their order: 0, or -1 with the message;
    // ZUN_OUT_OF_MEMORY (OUT OF MEMORY) for a discrete variable with more states than the
    // counting tree's table limit allows.
    int CheckData(const ZUN_dataset& data, std::string& message) const;

    // Untestable marks: marks[x][y] set means side x of the pair (x, y) is
    // not tried again; an empty vector keeps no marks.
    using Marks = std::vector<std::vector<bool>>;

    // Is there a set of `level` conditioning variables, taken from the
    // neighbours of x or (from level 1 on) of y, given which x and y test
    // independent? separatingSet receives the set of the best p-value (side
    // y winning ties), strength the larger of the two sides' strengths.
    static bool TestEdge(double significance, ZUN_pattern& pattern, ZUN_pcTester& tester, int level,
                         const std::vector<char>& excluded, int x, int y, std::vector<int>& separatingSet,
                         double& strength, Marks& marks);
    // Side x of the pair: every level-element subset of its candidates is
    // tested; the best p-value above the significance and its set kept.
    static void TestIndependence(ZUN_pattern& pattern, ZUN_pcTester& tester, int level,
                                 const std::vector<char>& excluded, int x, int y, double& bestP,
                                 std::vector<int>& separatingSet, double& strength, Marks& marks, double significance);
    // Depth-first search from v towards t, not stepping back to u: marks the
    // nodes visited and those from which t is reached.
    static bool MarkPathNodes(const ZUN_pattern& pattern, std::vector<char>& visited, std::vector<char>& reaching,
                              int v, int t, int u);
};
