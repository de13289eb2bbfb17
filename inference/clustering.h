// The pieces the join-tree drivers share: solving every relevant component of
// the network on its own join tree, the limits read from the network's
// properties, and the batches of relevance decomposition (need flags, saved
// targets, batches halved on failure).
//
// The drivers themselves (clustering, relevance decomposition and its second
// variant, the probability of evidence) are declared in inference/drivers.h.
#pragma once

#include <cstdint>
#include <vector>

class ZUN_network;

// Network properties read by the drivers (integers; the fallback switch counts
// by its presence alone).
constexpr const char* ZUN_PROP_CLUSTERING_INITIAL_THRESHOLD = "ZUN_CLUSTERING_INITIAL_THRESHOLD";
constexpr const char* ZUN_PROP_REL_DECOMP_DISABLE_FALLBACK = "ZUN_REL_DECOMP_DISABLE_FALLBACK";
constexpr const char* ZUN_PROP_REL_DECOMP_THRESHOLD = "ZUN_REL_DECOMP_THRESHOLD";
constexpr const char* ZUN_PROP_REL_DECOMP_THRESHOLD2 = "ZUN_REL_DECOMP_THRESHOLD2";
constexpr const char* ZUN_PROP_REL_DECOMP_THRESHOLD3 = "ZUN_REL_DECOMP_THRESHOLD3";

// Default batch size of relevance decomposition.
constexpr int ZUN_DEFAULT_DECOMPOSITION_BATCH = 32;

// The integer property as a join-tree limit: widened to 64 bits with its
// sign, so -1 is the all-ones (unlimited) limit and other negative values
// fail every triangulation. defaultValue when absent or not a whole integer.
std::uint64_t ReadClusteringLimit(const ZUN_network& network, const char* property, int defaultValue = 0);

// Splits the network into its relevant components and solves each: a
// component of one record copies its table into the node's beliefs (and
// clears its need flag), any other runs on its own join tree with the limit
// (raised to at least the default when the network counts exactly one
// target). needFlags (byte per handle, may be null) marks further nodes to
// compute and is cleared for the nodes computed. zeroPotentials (may be null)
// counts the impossible marginals. False when the split failed, a join tree could not be built
// within its limits, or memory ran out.
bool ClusterComponents(ZUN_network& network, unsigned char* needFlags, std::uint64_t limit, int* zeroPotentials);

// Sizes both arrays to highest handle + 1. With targets: need is 1 exactly for
// the targets, savedTargets a copy, and every target is cleared; without:
// need is 1 for every node and savedTargets all 0. False when memory ran out.
bool PrepareNeedFlags(ZUN_network& network, std::vector<unsigned char>& need,
                      std::vector<unsigned char>& savedTargets);

// The batch's nodes become targets for one clustering with batchLimit (the
// default limit for a batch of one node); when that fails, the upper half
// (positions count/2 ... count-1) and then the lower half are solved by
// SolveHalf with halfLimit.
bool SolveBatch(ZUN_network& network, unsigned char* needFlags, const std::vector<int>& batch,
                std::uint64_t batchLimit, std::uint64_t halfLimit);

// The listed nodes still needed become the targets of one clustering with the
// limit; on failure the list is halved (upper part first) down to single
// nodes. True at once for an empty list or when none is still needed.
bool SolveHalf(ZUN_network& network, unsigned char* needFlags, const int* handles, int count,
               std::uint64_t limit, int zeroPotentials);
