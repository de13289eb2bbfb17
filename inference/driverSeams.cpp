// Bodies of the belief-updating drivers whose algorithms are not in the
// engine yet: each logs which algorithm is missing and returns -51. When an
// algorithm lands, its function is deleted here and defined in its own file.
#include "core/logger.h"
#include "core/status.h"
#include "inference/drivers.h"
#include "inference/equationSampler.h"
#include "network/network.h"

namespace {

// The message names the algorithm and the id the network has chosen.
int RefuseAlgorithm(ZUN_network& network, const char* algorithm) {
    return network.Logger().LogFormat(ZUN_WRONG_NODE_TYPE, "Belief updating by %s (algorithm %d) is not available yet",
                                      algorithm, network.GetDefaultBNAlgorithm());
}

}  // namespace

int UpdateBeliefsAdaptiveImportance(ZUN_network& network) {
    return RefuseAlgorithm(network, "adaptive importance sampling");
}

int UpdateBeliefsEvidenceImportance(ZUN_network& network) {
    return RefuseAlgorithm(network, "evidence importance sampling");
}

// The equation sampler is not in the engine yet. The single-value pass
// answers true so that an equation network reaches Run, which refuses the
// update with a message, rather than going to a Bayesian algorithm that
// cannot handle equation nodes.
bool ZUN_equationSampler::ComputeSingleValues() { return true; }

int ZUN_equationSampler::Run(int) {
    return network_.Logger().LogError(ZUN_WRONG_NODE_TYPE,
                                      "Belief updating of networks with equation nodes is not available yet", nullptr);
}
