/*
 * Runs one Bayesian Search learning. It checks the data and background knowledge, copies the data
 * set, creates network nodes and matches them to the columns, and turns the knowledge into a V x V
 * arc-code matrix. It then runs the search state, estimates CPT parameters on the learned
 * structure, and can lay the nodes out in a grid. Progress is reported with the value -1 before
 * each stage, and a false answer returns ZUN_CANCELLED.
 */
#include "learning/structure/bayesianSearch.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/estimateCpt.h"
#include "learning/structure/discreteDataCheck.h"
#include "network/gridLayoutParams.h"
#include "network/network.h"

namespace {

// Without a progress callback the work always continues.
bool Continue(ZUN_progress* progress, const char* text) { return !progress || progress->Report(text, -1.0); }

}  // namespace

int ZUN_bayesianSearch::CheckData(ZUN_network& network, const ZUN_dataset& data) const {
    return CheckDiscreteLearningData(network.Logger(), data, "BS");
}

void ZUN_bayesianSearch::BuildArcConstraints(const ZUN_dataset& data, std::vector<std::uint8_t>& k) const {
    k.clear();
    const ZUN_bkKnowledge& bk = bkKnowledge;
    // Linked pairs alone do not build a matrix; the empty result is what the search receives as
    // unconstrained.
    if (bk.forcedArcs.empty() && bk.forbiddenArcs.empty() && bk.tierEntries.empty()) return;
    const size_t n = static_cast<size_t>(data.GetNumberOfVariables());
    k.assign(n * n, 0);
    const auto at = [&k, n](int from, int to) -> std::uint8_t& {
        return k[static_cast<size_t>(from) * n + static_cast<size_t>(to)];
    };
    // The diagonal is forbidden, so no variable can be its own parent.
    for (size_t v = 0; v < n; ++v) k[v * n + v] = 2;
    for (const ZUN_bkArc& arc : bk.forcedArcs) at(arc.from, arc.to) = 1;
    // Forbidden codes are written after forced ones, and linked pairs after both, so a later list
    // overrides an earlier one for the same cell.
    for (const ZUN_bkArc& arc : bk.forbiddenArcs) at(arc.from, arc.to) = 2;
    for (const auto& [a, b] : bk.linkedPairs) {
        at(a, b) = 1;
        at(b, a) = 1;
    }
    std::vector<ZUN_bkTierEntry> tiers = bk.tierEntries;
    // Sorted by descending tier, so every variable in a higher tier gets a forbidden arc to every
    // variable in a lower tier. For example, x in tier 2 and y in tier 1 set the code [x][y] to 2.
    // Entries in equal tiers get no code.
    std::stable_sort(tiers.begin(), tiers.end(), [](const auto& x, const auto& y) { return x.tier > y.tier; });
    for (size_t i = 0; i < tiers.size(); ++i)
        for (size_t j = i + 1; j < tiers.size(); ++j)
            if (tiers[i].tier > tiers[j].tier) at(tiers[i].variable, tiers[j].variable) = 2;
}

int ZUN_bs::Learn(const ZUN_bayesianSearch& options, const ZUN_dataset& data, ZUN_network& net,
                  ZUN_progress* progress, double* score, int* bestRestart, double* logLikelihood) {
    if (!Continue(progress, "Bayesian Search: initializing...")) return ZUN_CANCELLED;
    // The checks below read the caller's data; only node creation, matching, search and estimation
    // use the copy.
    ZUN_dataset copy(data);
    const int checked = options.CheckData(net, data);
    if (checked != ZUN_OK) return checked;
    if (!options.bkKnowledge.IndicesBelow(data.GetNumberOfVariables()))
        return net.Logger().LogError(ZUN_GENERAL_ERROR,
                                     "BS: background knowledge refers to a variable outside the data set", nullptr);
    // The search keeps every node's outcome count in 16 bits.
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        const int states = data.CountNodeOutcomes(v);
        // INT16_MAX is 32767, so a variable with 40000 outcomes stops here, logged with the status
        // ZUN_OUT_OF_MEMORY.
        if (states > INT16_MAX) {
            const std::string text = "BS: too many states (" + std::to_string(states) + "; at most " +
                                     std::to_string(INT16_MAX) + "); variable: " + data.GetVariableId(v);
            return net.Logger().LogError(ZUN_OUT_OF_MEMORY, text.c_str(), nullptr);
        }
    }
    // Nodes are created from the copy first, and matching then maps the copy's columns onto the
    // network's nodes.
    copy.CreateNetworkNodes(net);
    std::vector<ZUN_dataMatch> matching;
    std::string errorText;
    const int matched = copy.MatchNetwork(net, matching, errorText);
    if (matched != ZUN_OK) {
        net.Logger().LogError(matched, errorText.c_str(), nullptr);
        // The matcher's own status goes to the log, but the caller always receives
        // ZUN_GENERAL_ERROR.
        return ZUN_GENERAL_ERROR;
    }
    std::vector<std::uint8_t> constraints;
    options.BuildArcConstraints(copy, constraints);
    if (!Continue(progress, "Bayesian Search: searching...")) return ZUN_CANCELLED;

    ZUN_bayesianSearchSettings settings;
    settings.iterationCount = options.iterationCount;
    settings.maxParents = options.maxParents;
    settings.priorSampleSize = options.priorSampleSize;
    settings.randSeed = options.randSeed;
    settings.maxSearchTime = options.maxSearchTime;
    settings.sizeLimit = options.sizeLimit;
    settings.linkProbability = options.linkProbability;
    settings.priorLinkProbability = options.priorLinkProbability;
    settings.clock = options.clock;
    double bestScore = 0.0;
    int best = -1;
    {
        ZUN_bayesianSearchState state(net, copy, matching, constraints, settings);
        const int status = state.Run(progress, options.greedyThickThinning);
        if (status != ZUN_OK) return status;
        bestScore = state.GetBestScore();
        best = state.GetBestRestart();
    }
    if (!Continue(progress, "Bayesian Search: learning parameters...")) return ZUN_CANCELLED;
    // Score and best restart are written only after an uncancelled search, and they stay written
    // even if estimation then fails.
    if (score) *score = bestScore;
    if (bestRestart) *bestRestart = best;
    const int estimated = EstimateCptParameters(net, copy, matching, logLikelihood, 0.0);
    if (estimated != ZUN_OK) return estimated;
    if (options.layoutResult) {
        ZUN_gridLayoutParams layout;
        layout.SetDefaults();
        // Fixed-size grid cells of 72 by 48.
        layout.fixedSize = 1;
        layout.width = 72;
        layout.height = 48;
        net.LayoutLearnedNodesInGrid(&layout);
    }
    return ZUN_OK;
}
