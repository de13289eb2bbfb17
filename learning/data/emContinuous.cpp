/*
 * Fits a linear-Gaussian equation by ordinary least squares to each learnable equation node that
 * the matching maps to a data column. It regresses the node's column on its matched parents'
 * columns and writes the result back as equation text. LearnContinuous first refuses any missing
 * cell, then builds the columns for each node, calls FitLinearGaussian, formats the fit with
 * LinearGaussianText and sets the node's equation. The whole run sits under one change guard.
 */
#include "learning/data/emContinuous.h"

#include <cmath>
#include <string>

#include "core/inversion.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "defs/equation.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

ZUN_linearFit FitLinearGaussian(const ZUN_dataset& data, int target, const std::vector<int>& parents) {
    const int n = data.GetNumberOfVisibleRecords();
    // Column 0 of the design matrix is the constant 1 for the intercept, so one parent gives m = 2
    // and a 2x2 normal matrix.
    const int m = static_cast<int>(parents.size()) + 1;
    auto x = [&](int r, int j) {
        return j == 0 ? 1.0 : static_cast<double>(data.GetFloatValue(parents[static_cast<size_t>(j - 1)], r));
    };
    // normal collects X'X and xty collects X'y over the visible records; after inversion, b =
    // (X'X)^-1 X'y holds the intercept in b[0] and the parent weights after it, in the order of
    // parents.
    ZUN_rowMatrix normal(m, m);
    std::vector<double> xty(static_cast<size_t>(m), 0.0);
    for (int r = 0; r < n; ++r) {
        const double y = data.GetFloatValue(target, r);
        for (int i = 0; i < m; ++i) {
            xty[static_cast<size_t>(i)] += x(r, i) * y;
            for (int j = 0; j < m; ++j) normal[i][j] += x(r, i) * x(r, j);
        }
    }
    InvertMatrix(normal);
    std::vector<double> b(static_cast<size_t>(m), 0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) b[static_cast<size_t>(i)] += normal[i][j] * xty[static_cast<size_t>(j)];
    double rss = 0.0;
    for (int r = 0; r < n; ++r) {
        double predicted = 0.0;
        for (int j = 0; j < m; ++j) predicted += x(r, j) * b[static_cast<size_t>(j)];
        const double residual = data.GetFloatValue(target, r) - predicted;
        rss += residual * residual;
    }
    ZUN_linearFit fit;
    fit.intercept = b[0];
    fit.weights.assign(b.begin() + 1, b.end());
    // The residual sum of squares is divided by n - 1, so a single visible record divides by zero.
    fit.sd = std::sqrt(rss / (n - 1));
    return fit;
}

std::string LinearGaussianText(const std::string& node, const std::vector<std::string>& parents,
                               const ZUN_linearFit& fit) {
    std::string text = node + "=";
    // The first weight keeps its own sign, and later ones get an explicit sign and their absolute
    // value: weights 2 and -3 on a and b, intercept 1 and sd 0.5 give "y=2*a-3*b+Normal(1,0.5)",
    // and no parents give "y=Normal(1,0.5)".
    for (size_t j = 0; j < parents.size(); ++j) {
        const double weight = fit.weights[j];
        if (j > 0) text += weight >= 0.0 ? "+" : "-";
        AppendDouble(text, j > 0 ? std::fabs(weight) : weight);
        text += "*" + parents[j];
    }
    if (!parents.empty()) text += "+";
    text += "Normal(";
    AppendDouble(text, fit.intercept);
    text += ",";
    AppendDouble(text, fit.sd);
    return text + ")";
}

int ZUN_em::LearnContinuous(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                            const std::vector<int>& fixedNodes, double* score) {
    // Every variable is checked over every visible record, including columns that no node is
    // matched to.
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
            const bool missing = data.IsDiscrete(v) ? data.GetIntValue(v, r) == data.GetMissingInt(v)
                                                    : data.IsMissingFloat(v, r, data.GetMissingFloat(v));
            if (missing)
                return network.Logger().LogError(ZUN_INVALID_VALUE,
                                                 "EM: missing values not allowed for continuous case\n", nullptr);
        }
    }
    ZUN_changeGuard guard(network);
    const std::vector<bool> learnable = GetLearnableNodes(network, fixedNodes);
    for (const ZUN_dataMatch& m : matching) {
        // Entries naming no node (a network without nodes reaches here) are skipped.
        ZUN_node* node = network.GetNode(m.node);
        // learnable is indexed by the handle, and only after GetNode has accepted that handle.
        if (node == nullptr || !learnable[static_cast<size_t>(m.node)]) continue;
        if (node->GetDefinition()->GetType() != ZUN_EQUATION) continue;
        std::vector<int> columns;
        std::vector<std::string> ids;
        const ZUN_intArray& parents = node->GetParents();
        // Columns follow the parent order, so each weight lines up with its id; a parent matched
        // to several columns contributes each of them, and an unmatched parent is left out of the
        // fit.
        for (int k = 0; k < parents.GetSize(); ++k) {
            for (const ZUN_dataMatch& p : matching) {
                if (p.node != parents[k]) continue;
                columns.push_back(p.column);
                ids.emplace_back(network.GetNode(parents[k])->GetId());
            }
        }
        const std::string text = LinearGaussianText(node->GetId(), ids, FitLinearGaussian(data, m.column, columns));
        // SetEquation keeps the parents the text names; a refusal (logged
        // there) leaves this node as it was and the run goes on.
        static_cast<ZUN_equation&>(*node->GetDefinition()).SetEquation(text, nullptr, nullptr);
    }
    if (score != nullptr) *score = 0.0;
    return ZUN_OK;
}
