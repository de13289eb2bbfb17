// Bodies of the belief-updating entries whose algorithms are not in the
// engine yet. When one lands, its function is deleted here and defined in
// its own file.
#include "core/logger.h"
#include "core/status.h"
#include "inference/equationSampler.h"
#include "network/network.h"

// The equation sampler is not in the engine yet. The single-value pass
// answers true so that an equation network reaches Run, which refuses the
// update with a message, rather than going to a Bayesian algorithm that
// cannot handle equation nodes.
bool ZUN_equationSampler::ComputeSingleValues() { return true; }

int ZUN_equationSampler::Run(int) {
    return network_.Logger().LogError(ZUN_WRONG_NODE_TYPE,
                                      "Belief updating of networks with equation nodes is not available yet", nullptr);
}
