// Clustering (algorithm id 0): every relevant component of the network solved
// on its own join tree, with the relevance decomposition as the fallback when
// a tree cannot be built within the initial limit.
#include <cstdint>
#include <memory>
#include <new>

#include "inference/clustering.h"
#include "core/logger.h"
#include "core/status.h"
#include "inference/drivers.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Reduction flags of clustering: absorb roots, force evidence through
// deterministic tables, allow noisy-MAX decomposition.
constexpr int kClusteringSplitFlags =
    ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION;

bool SolveComponent(ZUN_rnet& component, unsigned char* needFlags, std::uint64_t limit, int* zeroPotentials) {
    if (component.GetNumberOfNodes() == 1) {
        ZUN_rnetNode& record = *component.GetNode(0);
        record.CopyBeliefsToNode();
        if (needFlags != nullptr && record.GetNode() != nullptr) needFlags[record.GetNode()->GetHandle()] = 0;
        return true;
    }
    ZUN_jtModel model(&component, zeroPotentials);
    ZUN_joinTree tree(model);
    return tree.Run(needFlags, limit);
}

}  // namespace

std::uint64_t ReadClusteringLimit(const ZUN_network& network, const char* property, int defaultValue) {
    const std::int64_t value = network.Properties().GetPropertyInt(property, defaultValue);
    return static_cast<std::uint64_t>(value);
}

bool ClusterComponents(ZUN_network& network, unsigned char* needFlags, std::uint64_t limit, int* zeroPotentials) {
    // The kept table buffer follows the release rule of core/tableBuffers.h
    // once the outermost update ends.
    const ZUN_tableBufferUpdate update(network.TableBuffers());
    std::unique_ptr<ZUN_rnetList> list;
    if (!TrySplitIntoRelevantComponents(list, network, kClusteringSplitFlags)) return false;
    if (!list) return true;
    // One target cannot be split further, so its limit is lifted, but to no
    // less than the default rather than to none: a lower limit becomes the
    // default, a higher one (all ones included) is kept. A tree the default
    // refuses is then refused here too, instead of being built at any size.
    if (network.GetTargetCount() == 1 && CliqueLimitTotal(limit) < ZUN_DEFAULT_CLIQUE_LIMIT) limit = 0;
    try {
        for (int i = 0; i < list->GetCount(); ++i) {
            ZUN_rnet* component = list->GetComponent(i);
            if (component == nullptr) continue;
            if (!SolveComponent(*component, needFlags, limit, zeroPotentials)) return false;
            ReleaseComponent(list.get(), i);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int UpdateBeliefsClustering(ZUN_network& network) {
    const ZUN_tableBufferUpdate update(network.TableBuffers());
    int zeroPotentials = 0;
    const std::uint64_t limit = ReadClusteringLimit(network, ZUN_PROP_CLUSTERING_INITIAL_THRESHOLD);
    if (ClusterComponents(network, nullptr, limit, &zeroPotentials))
        return zeroPotentials > 0 ? ZUN_IMPOSSIBLE_EVIDENCE : 0;
    // A single target already had the limit lifted: smaller batches cannot
    // help. The refusal is logged with the code's own text; the fallback
    // logs its own.
    if (network.GetTargetCount() == 1 ||
        network.Properties().FindProperty(ZUN_PROP_REL_DECOMP_DISABLE_FALLBACK) >= 0)
        return network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    return UpdateBeliefsRelevanceDecomposition(network);
}
