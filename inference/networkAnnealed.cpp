// The entries of the annealing search for the most probable explanation (every
// node without evidence searched) and the maximum a posteriori assignment (the
// given nodes searched, the others summed out). The search runs on a working
// copy, whose log passes every message on to this network's.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "inference/annealedMapSolver.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Every copy option bit: no documentation, temporal structure, cases or listener.
constexpr int kWorkingCopyOptions = 0xffff;

}  // namespace

int ZUN_network::AnnealedMPE(std::vector<std::pair<int, int>>& assignment, double& firstScore,
                             double& secondScore, const ZUN_annealedMapTuning& tuning, int seed,
                             ZUN_progress* progress) {
    std::vector<int> searchNodes;
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h] && !nodes_[h]->GetValue()->HasEvidenceOrPropagated()) searchNodes.push_back(static_cast<int>(h));
    return AnnealedSearch(searchNodes, assignment, firstScore, secondScore, tuning, seed, progress);
}

int ZUN_network::AnnealedMAP(const std::vector<int>& mapNodes, std::vector<std::pair<int, int>>& assignment,
                             double& firstScore, double& secondScore, const ZUN_annealedMapTuning& tuning,
                             int seed, ZUN_progress* progress) {
    for (const int h : mapNodes)
        if (!IsValidNodeHandle(h))
            return log_->LogFormat(ZUN_OUT_OF_RANGE, "MAP node %d is not a node of the network", h);
    // The assignment is reported in handle order, each node once.
    std::vector<int> searchNodes(mapNodes);
    std::sort(searchNodes.begin(), searchNodes.end());
    searchNodes.erase(std::unique(searchNodes.begin(), searchNodes.end()), searchNodes.end());
    return AnnealedSearch(searchNodes, assignment, firstScore, secondScore, tuning, seed, progress);
}

int ZUN_network::AnnealedSearch(const std::vector<int>& searchNodes, std::vector<std::pair<int, int>>& assignment,
                                double& firstScore, double& secondScore, const ZUN_annealedMapTuning& tuning,
                                int seed, ZUN_progress* progress) {
    try {
        std::vector<std::pair<int, int>> evidence;
        for (size_t h = 0; h < nodes_.size(); ++h) {
            if (!nodes_[h]) continue;
            const ZUN_nodeVal& value = *nodes_[h]->GetValue();
            if (value.HasEvidenceOrPropagated()) evidence.emplace_back(static_cast<int>(h), value.GetEvidence());
        }

        ZUN_network working(*this, kWorkingCopyOptions);
        working.Logger().RedirectToLogger(log_.get());
        // The caller's seed, not the network's: 0 gives a stream from the clock.
        ZUN_annealedMapSolver solver(static_cast<std::uint32_t>(seed));
        std::vector<int> outcomes;
        double first = 0.0;
        double second = 0.0;
        const int status = solver.Solve(working, searchNodes, evidence, tuning, outcomes, first, second, progress);
        // A cancelled search has found the probability of the evidence but no assignment.
        if (status == ZUN_CANCELLED) secondScore = second;
        if (status != 0) return status;

        assignment.clear();
        for (size_t i = 0; i < searchNodes.size() && i < outcomes.size(); ++i)
            assignment.emplace_back(searchNodes[i], outcomes[i]);
        firstScore = first;
        secondScore = second;
        return 0;
    } catch (const std::bad_alloc&) {
        return log_->LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    }
}
