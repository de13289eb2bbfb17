/*
 * Chooses how many threads record-parallel learning uses, from the OpenMP thread limit, the number
 * of work pieces and physical memory. It also estimates the memory of a network's working copy
 * from its table entries and tells whether the network's default algorithm and listener let
 * updates run on copies.
 */
#include "learning/data/learningThreads.h"

#include <unistd.h>

#include <algorithm>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr std::size_t kCopyOverhead = std::size_t{1} << 20;

std::size_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::size_t{1} << 32;  // unknown: reckon with 4 GiB
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

}  // namespace

int LearningThreadCount(int pieces, std::size_t perCopyBytes) {
#if defined(_OPENMP)
    if (omp_in_parallel()) return 1;
    int threads = std::min(omp_get_max_threads(), pieces);
    if (perCopyBytes > 0 && threads > 1) {
        const std::size_t copies = PhysicalMemory() / 4 / perCopyBytes;
        // The first thread needs no copy, hence copies + 1: with 8 GiB of memory and 1 GiB per
        // copy, a quarter holds 2 copies, so at most 3 threads run.
        threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), copies + 1));
    }
    // Keeps one thread when pieces is zero or negative.
    return std::max(threads, 1);
#else
    (void)pieces;
    (void)perCopyBytes;
    return 1;
#endif
}

std::size_t WorkingCopyBytes(ZUN_network& network) {
    std::size_t entries = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_doubleMatrix* table = network.GetNode(h)->GetDefinition()->GetDefinition();
        if (table != nullptr) entries += static_cast<std::size_t>(table->GetSize());
    }
    // Each table entry is reckoned at four doubles: 1000 entries give 32000 bytes plus the 1 MiB
    // overhead.
    return 4 * sizeof(double) * entries + kCopyOverhead;
}

bool UpdatesRepeatOnCopies(const ZUN_network& network) {
    if (network.GetUpdateListener() != nullptr) return false;
    // Clustering, polytree, clique tree and the two relevance decompositions.
    const int exact[] = {ZUN_BN_CLUSTERING, ZUN_BN_POLYTREE, ZUN_BN_CLIQUE_TREE, ZUN_BN_RELEVANCE_DECOMPOSITION,
                         ZUN_BN_RELEVANCE_DECOMPOSITION_2};
    return std::find(std::begin(exact), std::end(exact), network.GetDefaultBNAlgorithm()) != std::end(exact);
}

int LearningThreadIndex() {
#if defined(_OPENMP)
    return omp_get_thread_num();
#else
    return 0;
#endif
}
