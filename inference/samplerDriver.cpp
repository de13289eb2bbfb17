// The common driver of the per-component samplers (ids 7, 8 and 9) and their
// three entries.
#include <memory>

#include "core/logger.h"
#include "core/status.h"
#include "inference/componentSampler.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "inference/sampling.h"
#include "network/network.h"

// Runs one sampler engine on each relevant component of the network, inside the out-of-memory
// guard; the three belief updates differ only in which ZUN_sampler member they pass. Before the
// split, beliefs are invalidated and the generator is reseeded, so components draw in list order
// from one shared generator.
int RunSamplerOnSubmodels(ZUN_network& network, ZUN_samplerEngine engine) {
    return RunGuardedSampler(network, [&]() {
        network.InvalidateAllBeliefs();
        network.ReseedGenerator();
        ZUN_random& generator = network.GetRandomGenerator();
        std::unique_ptr<ZUN_rnetList> list =
            SplitIntoRelevantComponents(network, ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC);
        // With no list there is nothing to sample, and 0 is returned with all beliefs already
        // invalidated.
        if (!list) return 0;
        for (int i = 0; i < list->GetCount(); ++i) {
            ZUN_componentView view(network, *list->GetComponent(i), generator);
            int status;
            {
                // The sampler lives in its own scope, so it is destroyed before its component is
                // released; Finish runs even when the engine fails.
                ZUN_sampler sampler(view);
                sampler.Prepare();
                status = (sampler.*engine)();
                sampler.Finish();
            }
            // A negative status stops the loop at this component, so later components are neither
            // sampled nor released.
            if (status < 0)
                return network.Logger().LogError(ZUN_NO_USEFUL_SAMPLES, ZUN_NO_USEFUL_SAMPLES_TEXT, nullptr);
            list->ReleaseComponent(i);
        }
        return 0;
    });
}

int UpdateBeliefsLearnedImportance(ZUN_network& network) {
    return RunSamplerOnSubmodels(network, &ZUN_sampler::RunLearnedImportance);
}

int UpdateBeliefsPropagatedImportance(ZUN_network& network) {
    return RunSamplerOnSubmodels(network, &ZUN_sampler::RunPropagatedImportance);
}

int UpdateBeliefsPropagationOnly(ZUN_network& network) {
    return RunSamplerOnSubmodels(network, &ZUN_sampler::RunPropagationOnly);
}
