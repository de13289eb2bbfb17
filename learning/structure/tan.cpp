/*
 * Learns a tree-augmented naive Bayes network. Learn checks the data and creates the nodes from a
 * copy of the dataset. It then weights every pair of non-class variables by their conditional
 * mutual information given the class and takes a maximum-weight spanning tree of those weights.
 * The tree is directed away from a random root, and an arc is added from the class to every other
 * node. Finally the parameters are estimated over the copy. Between steps a checkpoint ends the
 * run with ZUN_CANCELLED on cancellation or once maxSearchTime is exceeded.
 */
#include "learning/structure/tan.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"
#include "learning/data/estimateCpt.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/discreteDataCheck.h"
#include "network/network.h"

namespace {

// 1/ln 2, which turns natural logarithms into bits.
constexpr double kInverseLn2 = 1.4426950408889634;

}  // namespace

int ZUN_tan::CheckData(ZUN_network& net, const ZUN_dataset& data, int& classIndex) const {
    ZUN_logger& log = net.Logger();
    classIndex = data.FindVariable(classVariableId);
    if (classIndex < 0) {
        const std::string text = "TAN: class variable not found - " + classVariableId;
        return log.LogError(ZUN_ILLEGAL_IDENTIFIER, text.c_str(), nullptr);
    }
    const int checked = CheckDiscreteLearningData(log, data, "TAN");
    if (checked != ZUN_OK) return checked;
    // Every pair of other variables is counted over all its cells with the
    // class, and the one the tree keeps gets a table of that size.
    const int v = data.GetNumberOfVariables();
    std::vector<std::int64_t> states(static_cast<size_t>(v));
    for (int i = 0; i < v; ++i) states[static_cast<size_t>(i)] = data.CountNodeOutcomes(i);
    // The first non-class pair over the limit ends the check with ZUN_OUT_OF_MEMORY and names both
    // variables.
    const std::int64_t limit = ZUN_countsTree::TableLimit(sizeLimit);
    for (int i = 0; i < v; ++i)
        for (int j = i + 1; j < v; ++j) {
            if (i == classIndex || j == classIndex) continue;
            const std::int64_t cells = ZUN_countsTree::CellProduct(
                ZUN_countsTree::CellProduct(states[static_cast<size_t>(i)], states[static_cast<size_t>(j)]),
                states[static_cast<size_t>(classIndex)]);
            if (cells <= limit) continue;
            const std::string text = "TAN: family table too large (" + std::to_string(cells) + " cells; at most " +
                                     std::to_string(limit) + "); variables: " + data.GetVariableId(i) + ", " +
                                     data.GetVariableId(j);
            return log.LogError(ZUN_OUT_OF_MEMORY, text.c_str(), nullptr);
        }
    return ZUN_OK;
}

void ZUN_tan::ComputeMutualInformation(const ZUN_dataset& data, int classIndex,
                                       std::vector<ZUN_mstEdge>& edges) const {
    ZUN_countsTree tree(data);
    // A sizeLimit of 0 keeps the tree's own limit.
    if (sizeLimit != 0) tree.sizeLimit = sizeLimit;
    const int v = data.GetNumberOfVariables();
    const auto states = [&data](int variable) { return static_cast<int>(data.GetStateNames(variable).size()); };
    const int classStates = states(classIndex);
    // Class counts are fetched once, because every term below needs N_c.
    std::vector<double> classCounts(static_cast<size_t>(classStates));
    std::vector<std::pair<int, int>> query;
    for (int c = 0; c < classStates; ++c) {
        query.assign({{classIndex, c}});
        classCounts[static_cast<size_t>(c)] = tree.GetCount(query);
    }
    for (int i = 0; i < v; ++i) {
        if (i == classIndex) continue;
        // j runs over all variables, so each unordered pair gets two edges, (i, j) and (j, i),
        // with the same weight. The spanning tree keeps at most one of them, because the second
        // finds its ends already joined.
        for (int j = 0; j < v; ++j) {
            if (j == classIndex || j == i) continue;
            double weight = 0.0;
            for (int xi = 0; xi < states(i); ++xi)
                for (int c = 0; c < classStates; ++c) {
                    query.assign({{i, xi}, {classIndex, c}});
                    const double nic = tree.GetCount(query);
                    for (int xj = 0; xj < states(j); ++xj) {
                        query.assign({{i, xi}, {j, xj}, {classIndex, c}});
                        const double n = tree.GetCount(query);
                        if (n <= 0.0) continue;
                        query.assign({{j, xj}, {classIndex, c}});
                        const double njc = tree.GetCount(query);
                        // Each term is n log2(n N_c / (N_ic N_jc)), so weight is N times I(X_i;
                        // X_j | C) in bits. Cells with n = 0 add nothing and are skipped before
                        // the division.
                        weight += n * (std::log(n * classCounts[static_cast<size_t>(c)] / (nic * njc)) * kInverseLn2);
                    }
                }
            edges.push_back({weight, i, j});
        }
    }
}

void ZUN_tan::BuildNetwork(std::vector<ZUN_mstEdge> tree, const ZUN_dataset& data, ZUN_network& net,
                           int classIndex, int seed) const {
    ZUN_random random(static_cast<std::uint32_t>(seed));
    const int v = data.GetNumberOfVariables();
    int root = classIndex;
    while (root == classIndex) root = random.NextInt(v);
    std::set<int> visited{root};
    while (!tree.empty()) {
        size_t k = 0;
        // Takes the first remaining edge with an end already reached and points it away from that
        // end. Edges in other components never touch the reached set, so the loop stops and they
        // get no arc.
        for (; k < tree.size(); ++k)
            if (visited.count(tree[k].a) || visited.count(tree[k].b)) break;
        if (k == tree.size()) break;
        const ZUN_mstEdge edge = tree[k];
        if (visited.count(edge.a)) {
            net.AddArc(edge.a, edge.b);
            visited.insert(edge.b);
        } else {
            net.AddArc(edge.b, edge.a);
            visited.insert(edge.a);
        }
        tree.erase(tree.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Every non-class node also gets the class as a parent.
    for (int node = 0; node < v; ++node)
        if (node != classIndex) net.AddArc(classIndex, node);
}

int ZUN_tan::Learn(const ZUN_dataset& data, ZUN_network& net, ZUN_progress* progress, double* logLikelihood) const {
    const ZUN_learningClock now = clock ? clock : TimeNow;
    const std::time_t start = now();
    // Cancellation and timeout both make the checkpoint fail, and both end the run with
    // ZUN_CANCELLED.
    const auto checkpoint = [&]() {
        if (progress && !progress->Report(nullptr, -1.0)) return false;
        return !(maxSearchTime > 0 && std::difftime(now(), start) > maxSearchTime);
    };
    int classIndex = -1;
    const int checked = CheckData(net, data, classIndex);
    if (checked != ZUN_OK) return checked;
    ZUN_dataset copy(data);
    copy.CreateNetworkNodes(net);
    if (!checkpoint()) return ZUN_CANCELLED;
    std::vector<ZUN_mstEdge> edges;
    ComputeMutualInformation(copy, classIndex, edges);
    if (!checkpoint()) return ZUN_CANCELLED;
    // With minimize false, Run builds the maximum-weight tree and leaves the weights of the copy
    // unchanged.
    std::vector<ZUN_mstEdge> candidates = edges;
    std::vector<ZUN_mstEdge> tree;
    ZUN_mst_kruskal().Run(tree, candidates, false);
    if (!checkpoint()) return ZUN_CANCELLED;
    BuildNetwork(tree, copy, net, classIndex, randSeed);
    if (!checkpoint()) return ZUN_CANCELLED;
    std::vector<ZUN_dataMatch> matching;
    std::string errorText;
    const int matched = copy.MatchNetwork(net, matching, errorText);
    // A match failure is logged with its text, and its code is returned.
    if (matched != ZUN_OK) return net.Logger().LogError(matched, errorText.c_str(), nullptr);
    const int estimated = EstimateCptParameters(net, copy, matching, logLikelihood, 0.0);
    // Nodes are laid out only when estimation succeeded; the estimation status is returned either
    // way.
    if (estimated == ZUN_OK) net.LayoutLearnedNodes(classIndex);
    return estimated;
}
