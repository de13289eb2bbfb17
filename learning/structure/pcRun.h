// The working state of one PC run and its two phases: the skeleton search,
// which removes the edges of the complete graph whose ends test
// independent, level by level in the size of the conditioning set, and the
// orientation of the skeleton into a pattern.
#pragma once

#include <ctime>
#include <vector>

#include "learning/structure/pc.h"

class ZUN_pattern;
class ZUN_pcTester;
class ZUN_progress;

class ZUN_pcRun {
public:
    ZUN_pcRun(const ZUN_pc& options, ZUN_pattern& pattern, ZUN_pcTester& tester, ZUN_progress* progress);

    // 0, or ZUN_CANCELLED when the progress callback asks to stop.
    int SearchSkeleton();
    int Orient();
    // The separating set of x and y (both orders), for orienting a skeleton
    // found elsewhere.
    void SetSeparatingSet(int x, int y, const std::vector<int>& set);

    // The largest level the search may reach: maxAdjacency for continuous
    // data, trunc(log2(N / 5) - 2) in double precision for discrete data.
    static int LevelLimit(bool discrete, int records, int maxAdjacency);

private:
    bool Continue() const;
    bool TimedOut() const;
    int Tier(int v) const { return tiers_[static_cast<size_t>(v)]; }
    bool Adjacent(int a, int b) const;
    bool ApplyRules();

    const ZUN_pc& options_;
    ZUN_pattern& pattern_;
    ZUN_pcTester& tester_;
    ZUN_progress* progress_;
    int n_;
    std::vector<int> order_;
    std::vector<int> degree_;
    std::vector<std::vector<double>> strength_;
    std::vector<double> strengthSum_;
    std::vector<std::vector<std::vector<int>>> separatingSets_;
    ZUN_pc::Marks marks_;
    std::vector<char> excluded_;
    // The tier of the last entry naming each variable; 0 without one.
    std::vector<int> tiers_;
    ZUN_learningClock clock_;
    std::time_t start_ = 0;
};
