// The conditional-independence tests of the PC learner: the G2 test with a
// chi-square tail on counts from a counting tree (discrete data), Fisher's z
// test on partial correlations (continuous data), and the tail functions
// they use. ZUN_pcTester owns the scratch space of one run, so that a test
// allocates nothing once the run is under way.
#pragma once

#include <utility>
#include <vector>

class ZUN_countsTree;
class ZUN_partialCorrelationCache;

// The regularised upper incomplete gamma function Q(a, x) by the series
// (x < a + 1) or the continued fraction, at most 100 steps each, with ln
// Gamma by Lanczos' series; -1 when x < 0, a <= 0 or the series has not
// converged.
double ZUN_pcGammaQ(double a, double x);
// The two-sided p-value of Fisher's z for the partial correlation r over
// records records and conditioningSize conditioning variables: 0 for |z| >
// 6, else twice the normal tail (Abramowitz and Stegun 26.2.17); not a
// number when z is not.
double ZUN_pcFisherP(double r, int records, int conditioningSize);

class ZUN_pcTester {
public:
    // Exactly one of tree (discrete data) and cache (continuous data) is set;
    // neither is owned.
    ZUN_pcTester(ZUN_countsTree* tree, ZUN_partialCorrelationCache* cache);

    bool IsDiscrete() const { return tree_ != nullptr; }
    int GetNumberOfVariables() const { return variableCount_; }
    int GetNumberOfRecords() const;

    // The p-value of x and y independent given z (ascending): -1 when no
    // test is possible. For discrete data strength receives the conditional
    // mutual information in bits and degreesOfFreedom the zero-margin
    // adjusted df whenever the table was counted; both are left alone
    // otherwise.
    double Test(int x, int y, const std::vector<int>& z, double& strength, int& degreesOfFreedom);

    // Scratch of the edge tests, sized for the variables at construction.
    std::vector<int> candidates;
    std::vector<int> positions;
    std::vector<int> subset;
    std::vector<char> visited;
    std::vector<char> reaching;
    std::vector<int> sideX;
    std::vector<int> sideY;

private:
    double GSquare(int x, int y, const std::vector<int>& z, double& strength, int& degreesOfFreedom);

    ZUN_countsTree* tree_;
    ZUN_partialCorrelationCache* cache_;
    int variableCount_ = 0;
    std::vector<std::pair<int, int>> query_;
    std::vector<int> zStates_;
    std::vector<int> xMargins_;
    std::vector<int> yMargins_;
};
