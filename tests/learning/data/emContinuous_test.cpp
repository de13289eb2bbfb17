// EM on equation networks end to end: the fitted linear-Gaussian equations
// set on the nodes agree with a closed-form least-squares fit from centred
// moments and give a sampled network's weights back.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/equation.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "network/network.h"
#include "network/node.h"

namespace {

std::string EquationText(ZUN_network& network, const char* id) {
    return static_cast<ZUN_equation&>(*network.GetNode(network.FindNode(id))->GetDefinition()).GetEquationText();
}

// Equation nodes with the arcs given as (parent, child) ids; every node a
// column of the data set, matched in the order of the ids.
struct EquationNetwork {
    ZUN_network network;
    ZUN_dataset data;
    std::vector<ZUN_dataMatch> matching;
    EquationNetwork(const std::vector<const char*>& ids, const std::vector<std::pair<const char*, const char*>>& arcs,
                    const std::vector<std::vector<float>>& columns) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const int node = network.AddNode(ZUN_EQUATION, ids[i]);
            EXPECT_EQ(data.AddFloatVariable(ids[i], std::nanf("")), ZUN_OK);
            matching.push_back({node, 0, static_cast<int>(i)});
        }
        data.SetNumberOfRecords(static_cast<int>(columns[0].size()));
        for (size_t i = 0; i < ids.size(); ++i) data.FloatColumn(matching[i].column) = columns[i];
        for (const auto& [from, to] : arcs)
            EXPECT_EQ(network.AddArc(network.FindNode(from), network.FindNode(to)), ZUN_OK) << from << to;
    }
};

// The least-squares fit of y on one or two regressors from centred moments:
// slopes by Cramer's rule on the covariance system, the intercept from the
// means, the residual sd over n - 1; and the standard errors of the slopes
// and intercept for a noise of standard deviation sigma.
struct ClosedFit {
    std::vector<double> slopes, slopeErrors;
    double intercept = 0.0, interceptError = 0.0, sd = 0.0;
};

ClosedFit FitByMoments(const std::vector<std::vector<double>>& xs, const std::vector<double>& y, double sigma) {
    const double n = static_cast<double>(y.size());
    const auto mean = [&](const std::vector<double>& v) {
        double s = 0.0;
        for (double e : v) s += e;
        return s / n;
    };
    const auto cov = [&](const std::vector<double>& a, const std::vector<double>& b) {
        const double ma = mean(a), mb = mean(b);
        double s = 0.0;
        for (size_t r = 0; r < a.size(); ++r) s += (a[r] - ma) * (b[r] - mb);
        return s / n;
    };
    ClosedFit fit;
    const double my = mean(y);
    std::vector<double> means;
    for (const auto& x : xs) means.push_back(mean(x));
    // Inverse covariance of the regressors (1 by 1 or 2 by 2).
    std::vector<std::vector<double>> inverse;
    if (xs.size() == 1) {
        inverse = {{1.0 / cov(xs[0], xs[0])}};
    } else if (xs.size() == 2) {
        const double a = cov(xs[0], xs[0]), b = cov(xs[0], xs[1]), d = cov(xs[1], xs[1]);
        const double det = a * d - b * b;
        inverse = {{d / det, -b / det}, {-b / det, a / det}};
    }
    fit.intercept = my;
    double leverage = 1.0;  // 1 + mean' S^-1 mean
    for (size_t i = 0; i < xs.size(); ++i) {
        double slope = 0.0;
        for (size_t j = 0; j < xs.size(); ++j) {
            slope += inverse[i][j] * cov(xs[j], y);
            leverage += means[i] * inverse[i][j] * means[j];
        }
        fit.slopes.push_back(slope);
        fit.slopeErrors.push_back(sigma * std::sqrt(inverse[i][i] / n));
        fit.intercept -= slope * means[i];
    }
    fit.interceptError = sigma * std::sqrt(leverage / n);
    double rss = 0.0;
    for (size_t r = 0; r < y.size(); ++r) {
        double predicted = fit.intercept;
        for (size_t i = 0; i < xs.size(); ++i) predicted += fit.slopes[i] * xs[i][r];
        rss += (y[r] - predicted) * (y[r] - predicted);
    }
    fit.sd = std::sqrt(rss / (n - 1.0));
    return fit;
}

// The numbers of "<id>=<w1>*<p1><sign><|w2|>*<p2>+Normal(<b0>,<sd>)" in order
// (weights signed), or nothing when the text is not of that form.
std::vector<double> LinearGaussianNumbers(const std::string& text, const std::string& id,
                                          const std::vector<std::string>& parents) {
    const std::string magnitude = R"([0-9.]+(?:e[-+][0-9]+)?)";
    const std::string number = "([-+]?" + magnitude + ")";
    std::string pattern = id + "=";
    for (size_t j = 0; j < parents.size(); ++j)
        pattern += (j > 0 ? "([-+])(" + magnitude + ")" : number) + "\\*" + parents[j];
    if (!parents.empty()) pattern += "\\+";
    pattern += "Normal\\(" + number + "," + number + "\\)";
    std::smatch m;
    if (!std::regex_match(text, m, std::regex(pattern))) return {};
    std::vector<double> numbers;
    for (size_t g = 1; g < m.size(); ++g) {
        if (m[g] == "+" || m[g] == "-") {
            numbers.push_back((m[g] == "-" ? -1.0 : 1.0) * std::stod(m[g + 1].str()));
            ++g;
        } else {
            numbers.push_back(std::stod(m[g].str()));
        }
    }
    return numbers;
}

}  // namespace

// The rows of the documented cases through Learn: a line, a root, a fixed node, the score.
TEST(EmContinuous, LearnSetsTheFittedEquations) {
    EquationNetwork e({"X", "Y", "Z"}, {{"X", "Y"}}, {{0, 1, 2}, {2, 5, 8}, {1, 2, 3}});
    double score = 1.0;
    ASSERT_EQ(ZUN_em().Learn(e.data, e.network, e.matching, &score, nullptr), ZUN_OK)
        << e.network.Logger().GetLastErrorMessage();
    EXPECT_EQ(score, 0.0);
    // Y = 3 X + 2 exactly: the residual sd is 0 or a rounding residue of it.
    const std::vector<double> y = LinearGaussianNumbers(EquationText(e.network, "Y"), "Y", {"X"});
    ASSERT_EQ(y.size(), 3u) << EquationText(e.network, "Y");
    EXPECT_EQ(EquationText(e.network, "Y").rfind("Y=3*X+Normal(2,", 0), 0u);
    EXPECT_LT(y[2], 1e-5);
    EXPECT_EQ(EquationText(e.network, "X"), "X=Normal(1,1)");
    EXPECT_EQ(EquationText(e.network, "Z"), "Z=Normal(2,1)");

    // A fixed node keeps its equation; the others are fitted all the same.
    EquationNetwork f({"X", "Y"}, {{"X", "Y"}}, {{0, 1, 2}, {2, 5, 8}});
    const std::string before = EquationText(f.network, "Y");
    ASSERT_EQ(ZUN_em().Learn(f.data, f.network, f.matching, {f.network.FindNode("Y")}, nullptr, nullptr), ZUN_OK);
    EXPECT_EQ(EquationText(f.network, "Y"), before);
    EXPECT_EQ(EquationText(f.network, "X"), "X=Normal(1,1)");
}

// A = N(1, 2); B = 0.5 A + N(-1, 1); C = 1.5 A - 0.75 B + N(2, 0.5), 5000
// records. Every learned number is the closed-form fit to the six digits it
// is printed with, and lies within five standard errors of the generating one.
TEST(EmContinuous, LinearGaussianSampleGivesItsWeightsBack) {
    constexpr int kRecords = 5000;
    std::mt19937_64 engine(20261206);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<std::vector<float>> columns(3, std::vector<float>(kRecords));
    for (int r = 0; r < kRecords; ++r) {
        const float a = static_cast<float>(1.0 + 2.0 * noise(engine));
        const float b = static_cast<float>(0.5 * a - 1.0 + noise(engine));
        columns[0][r] = a;
        columns[1][r] = b;
        columns[2][r] = static_cast<float>(1.5 * a - 0.75 * b + 2.0 + 0.5 * noise(engine));
    }
    EquationNetwork e({"A", "B", "C"}, {{"A", "B"}, {"A", "C"}, {"B", "C"}}, columns);
    ASSERT_EQ(ZUN_em().Learn(e.data, e.network, e.matching, nullptr, nullptr), ZUN_OK);

    const auto widened = [&](int column) { return std::vector<double>(columns[column].begin(), columns[column].end()); };
    const struct {
        const char* id;
        int column;
        std::vector<std::string> parents;
        std::vector<int> parentColumns;
        std::vector<double> weights;  // the generating slopes, intercept and noise sd
        double sigma;
    } rows[] = {
        {"A", 0, {}, {}, {1.0, 2.0}, 2.0},
        {"B", 1, {"A"}, {0}, {0.5, -1.0, 1.0}, 1.0},
        {"C", 2, {"A", "B"}, {0, 1}, {1.5, -0.75, 2.0, 0.5}, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string text = EquationText(e.network, row.id);
        const std::vector<double> learned = LinearGaussianNumbers(text, row.id, row.parents);
        ASSERT_EQ(learned.size(), row.weights.size()) << text;
        std::vector<std::vector<double>> xs;
        for (int column : row.parentColumns) xs.push_back(widened(column));
        const ClosedFit fit = FitByMoments(xs, widened(row.column), row.sigma);
        std::vector<double> closed = fit.slopes, errors = fit.slopeErrors;
        closed.push_back(fit.intercept);
        errors.push_back(fit.interceptError);
        closed.push_back(fit.sd);
        errors.push_back(row.sigma / std::sqrt(2.0 * kRecords));  // of a sample sd
        for (size_t k = 0; k < learned.size(); ++k) {
            EXPECT_NEAR(learned[k], closed[k], 1e-5 * std::fabs(closed[k]) + 1e-9) << text << " number " << k;
            EXPECT_NEAR(learned[k], row.weights[k], 5.0 * errors[k]) << text << " number " << k;
        }
        EXPECT_EQ(e.network.GetNode(e.network.FindNode(row.id))->GetParents().GetSize(),
                  static_cast<int>(row.parents.size()));
    }
}
