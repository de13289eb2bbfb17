// Learned importance sampling (id 7): the importance tables of the ancestors
// of the evidence start from a heuristic (small entries raised to a
// threshold, the parents of observed nodes uniform) and learn from 25,000
// weighted samples, every 2,500 at a decaying rate; the final phase then
// samples with the learned tables.
#include "inference/componentSampler.h"

namespace {

constexpr int kLearningSamples = 25000;
constexpr int kUpdateInterval = 2500;
constexpr double kInitialRate = 0.4;
constexpr double kRateDecay = 0.9;

}  // namespace

int ZUN_sampler::RunLearnedImportance() {
    rate_ = kInitialRate;
    ResetSums();
    for (int i = 0; i < GetNumberOfNodes(); ++i)
        if (!Node(i).IsObserved()) InitImportanceHeuristic(i, false);
    for (int i = 0; i < GetNumberOfNodes(); ++i)
        if (Node(i).IsObserved())
            for (const int parent : Node(i).parentPositions) InitImportanceHeuristic(parent, true);

    for (int n = 1; n <= kLearningSamples; ++n) {
        double w = 1.0;
        for (auto& owned : nodes_) {
            ZUN_samplerNode& node = *owned;
            w *= node.IsObserved() ? (*node.table)[node.FamilyIndex()] : node.DrawFromImportance();
            if (w == 0.0) break;
        }
        if (w > 0.0) {
            for (auto& owned : nodes_) {
                ZUN_samplerNode& node = *owned;
                if (node.IsObserved()) continue;
                const int index = node.FamilyIndex();
                const double scaled = (*node.importance)[index] * w;
                (*node.learned)[index] += scaled * scaled;
            }
        }
        if (n % kUpdateInterval == 0) {
            for (int i = 0; i < GetNumberOfNodes(); ++i)
                if (Node(i).ancestor) UpdateImportanceTable(i);
            rate_ *= kRateDecay;
        }
    }
    return RunFinalPhase();
}
