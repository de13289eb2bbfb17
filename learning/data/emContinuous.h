// EM on continuous networks: a linear-Gaussian equation per node fitted to
// complete data by ordinary least squares.
#pragma once

#include <string>
#include <vector>

class ZUN_dataset;

// The fit of the target column on the parent columns over the visible
// records: intercept, one weight per parent column, and the residual
// standard deviation over n - 1.
struct ZUN_linearFit {
    double intercept = 0.0;
    std::vector<double> weights;
    double sd = 0.0;
};

// Solves the normal equations (X'X inverted in place); the columns must be
// continuous. Singular systems give infinite or NaN coefficients.
ZUN_linearFit FitLinearGaussian(const ZUN_dataset& data, int target, const std::vector<int>& parents);

// "<node>=<w1>*<p1>-<|w2|>*<p2>+Normal(<intercept>,<sd>)", the numbers with %g.
std::string LinearGaussianText(const std::string& node, const std::vector<std::string>& parents,
                               const ZUN_linearFit& fit);
