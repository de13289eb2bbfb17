// Relevance decomposition (algorithm ids 11 and 12): the nodes whose beliefs
// are needed are solved in batches, each batch made the network's targets so
// that clustering works on the batch's relevant part only; a batch that
// cannot be clustered within its limit is halved until single nodes remain.
// The user's targets are cleared for the run and restored afterwards.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "inference/clustering.h"
#include "inference/drivers.h"
#include "inference/joinTree.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// The targets the run took away, set again.
void RestoreTargets(ZUN_network& network, const std::vector<unsigned char>& savedTargets) {
    for (std::size_t h = 0; h < savedTargets.size(); ++h)
        if (savedTargets[h] && !network.GetNode(static_cast<int>(h))->IsTarget())
            network.SetTarget(static_cast<int>(h), true);
}

// The network's topological order, last node first: the nodes deepest in the
// network are batched first, so that their ancestors are solved with them.
std::vector<int> ReverseTopologicalOrder(ZUN_network& network) {
    const ZUN_intArray& order = network.PartialOrdering();
    std::vector<int> reversed(order.begin(), order.end());
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

int SolveInBatches(ZUN_network& network, std::vector<unsigned char>& need) {
    const int batchSize = network.Properties().GetPropertyInt(ZUN_PROP_REL_DECOMP_THRESHOLD,
                                                              ZUN_DEFAULT_DECOMPOSITION_BATCH);
    const std::uint64_t batchLimit = ReadClusteringLimit(network, ZUN_PROP_REL_DECOMP_THRESHOLD3);
    const std::uint64_t halfLimit =
        batchLimit != 0 ? batchLimit : ReadClusteringLimit(network, ZUN_PROP_REL_DECOMP_THRESHOLD2);
    std::vector<int> batch;
    for (const int h : ReverseTopologicalOrder(network)) {
        if (!need[static_cast<std::size_t>(h)]) continue;
        batch.push_back(h);
        if (static_cast<int>(batch.size()) != batchSize) continue;
        if (!SolveBatch(network, need.data(), batch, batchLimit, halfLimit)) return ZUN_OUT_OF_MEMORY;
        batch.clear();
    }
    if (!batch.empty() && !SolveBatch(network, need.data(), batch, batchLimit, halfLimit)) return ZUN_OUT_OF_MEMORY;
    return 0;
}

int SolveAsOneList(ZUN_network& network, std::vector<unsigned char>& need) {
    const std::uint64_t halfLimit = ReadClusteringLimit(network, ZUN_PROP_REL_DECOMP_THRESHOLD2);
    std::vector<int> list;
    for (const int h : ReverseTopologicalOrder(network))
        if (need[static_cast<std::size_t>(h)]) list.push_back(h);
    return SolveHalf(network, need.data(), list.data(), static_cast<int>(list.size()), halfLimit, 0)
               ? 0
               : ZUN_OUT_OF_MEMORY;
}

// Runs one of the two decompositions with the need flags prepared and the
// targets restored on every way out; a failure is logged once, with the
// code's own text.
int Decompose(ZUN_network& network, int (*solve)(ZUN_network&, std::vector<unsigned char>&)) {
    const ZUN_tableBufferUpdate update(network.TableBuffers());
    std::vector<unsigned char> need;
    std::vector<unsigned char> savedTargets;
    if (!PrepareNeedFlags(network, need, savedTargets))
        return network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    int status = 0;
    try {
        status = solve(network, need);
    } catch (const std::bad_alloc&) {
        status = ZUN_OUT_OF_MEMORY;
    } catch (...) {
        network.ClearAllTargets();
        RestoreTargets(network, savedTargets);
        throw;
    }
    network.ClearAllTargets();
    RestoreTargets(network, savedTargets);
    if (status == ZUN_OUT_OF_MEMORY) network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    return status;
}

}  // namespace

bool PrepareNeedFlags(ZUN_network& network, std::vector<unsigned char>& need,
                      std::vector<unsigned char>& savedTargets) {
    try {
        const std::size_t size = static_cast<std::size_t>(network.GetNodeHandleLimit());
        need.assign(size, 0);
        savedTargets.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool countsTargets = network.GetTargetCount() > 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const bool target = network.GetNode(h)->IsTarget();
        need[static_cast<std::size_t>(h)] = !countsTargets || target ? 1 : 0;
        savedTargets[static_cast<std::size_t>(h)] = countsTargets && target ? 1 : 0;
    }
    if (countsTargets) network.ClearAllTargets();
    return true;
}

bool SolveBatch(ZUN_network& network, unsigned char* needFlags, const std::vector<int>& batch,
                std::uint64_t batchLimit, std::uint64_t halfLimit) {
    const int count = static_cast<int>(batch.size());
    for (const int h : batch) network.SetTarget(h, true);
    int zeroPotentials = 0;
    const bool solved = ClusterComponents(network, needFlags, count == 1 ? 0 : batchLimit, &zeroPotentials);
    for (const int h : batch) network.SetTarget(h, false);
    if (solved || count == 1) return solved;
    const int half = count / 2;
    return SolveHalf(network, needFlags, batch.data() + half, count - half, halfLimit, zeroPotentials) &&
           SolveHalf(network, needFlags, batch.data(), half, halfLimit, zeroPotentials);
}

bool SolveHalf(ZUN_network& network, unsigned char* needFlags, const int* handles, int count,
               std::uint64_t limit, int zeroPotentials) {
    if (count <= 0) return true;
    bool anyNeeded = false;
    for (int k = 0; k < count; ++k) {
        if (!needFlags[handles[k]]) continue;
        network.SetTarget(handles[k], true);
        anyNeeded = true;
    }
    if (!anyNeeded) return true;
    const bool solved = ClusterComponents(network, needFlags, limit, &zeroPotentials);
    network.ClearAllTargets();
    if (solved || count < 2) return solved;
    const int half = count / 2;
    return SolveHalf(network, needFlags, handles + half, count - half, limit, zeroPotentials) &&
           SolveHalf(network, needFlags, handles, half, limit, zeroPotentials);
}

int UpdateBeliefsRelevanceDecomposition(ZUN_network& network) { return Decompose(network, SolveInBatches); }

int UpdateBeliefsRelevanceDecomposition2(ZUN_network& network) { return Decompose(network, SolveAsOneList); }
