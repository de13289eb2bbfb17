// Validated setters of the network's algorithm settings, the parameter blocks
// and the clustering algorithm's matrix cache.
#include <algorithm>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

// ---- Parameter blocks ----

void ZUN_episParams::SetDefaults() { *this = ZUN_episParams(); }

// Holds when proplen is at least 1, the three state counts rise strictly and eps1, eps2, eps3 do
// not rise; eps4 is not checked here. For example, 2 < 4 < 8 with eps 0.1, 0.1, 0.05 passes.
bool ZUN_episParams::IsValid() const {
    return proplen >= 1 && numstates1 < numstates2 && numstates2 < numstates3 && eps1 >= eps2 && eps2 >= eps3;
}

// Compares all eight fields, eps4 included, although IsValid ignores eps4.
bool ZUN_episParams::operator==(const ZUN_episParams& other) const {
    return proplen == other.proplen && numstates1 == other.numstates1 && numstates2 == other.numstates2 &&
           numstates3 == other.numstates3 && eps1 == other.eps1 && eps2 == other.eps2 && eps3 == other.eps3 &&
           eps4 == other.eps4;
}

// Restores every field to its constructed default except kMAP and kRFC, which are saved first and
// written back after the reset.
void ZUN_annealedMapTuning::SetDefaults() {
    const int keptMap = kMAP;
    const double keptRfc = kRFC;
    *this = ZUN_annealedMapTuning();
    kMAP = keptMap;
    kRFC = keptRfc;
}

// Speed must lie in [0.5, 0.99], Tinit must exceed Tmin and both must be positive, and the stop
// step count may not be below the reheat step count.
bool ZUN_annealedMapTuning::IsValid() const {
    return speed >= 0.5 && speed <= 0.99 && Tmin > 0 && kReheat > 0 && Tinit > 0 && Tinit > Tmin && numCycle >= 1 &&
           iReheatSteps >= 1 && iStopSteps >= iReheatSteps;
}

// ---- Settings ----

int ZUN_network::SetNumberOfSamples(int n) {
    if (n < 1) return ZUN_OUT_OF_RANGE;
    sampleCount_ = n;
    return 0;
}

int ZUN_network::SetNumberOfDiscretizationSamples(int n) {
    if (n < 1) return ZUN_OUT_OF_RANGE;
    discretizationSampleCount_ = n;
    return 0;
}

// An id outside [0, ZUN_BN_ALGORITHM_COUNT) is ignored without any status, and the previous
// algorithm stays.
void ZUN_network::SetDefaultBNAlgorithm(int id) {
    if (id >= 0 && id < ZUN_BN_ALGORITHM_COUNT) bnAlgorithm_ = id;
}

void ZUN_network::SetDefaultIDAlgorithm(int id) {
    if (id >= 0 && id < ZUN_ID_ALGORITHM_COUNT) idAlgorithm_ = id;
}

void ZUN_network::EnableRelevance(bool on) {
    if (on) options_ |= OPTION_RELEVANCE;
    else options_ &= ~OPTION_RELEVANCE;
}

// Turning off only clears the bit. Turning on an already enabled option returns 0 without
// updating.
int ZUN_network::SetAutoUpdate(bool on) {
    if (!on) {
        options_ &= ~OPTION_AUTO_UPDATE;
        return 0;
    }
    if (options_ & OPTION_AUTO_UPDATE) return 0;
    options_ |= OPTION_AUTO_UPDATE;
    // The option stays set even when this first update fails; the caller gets the update's status.
    return UpdateBeliefs();
}

// An invalid block leaves the stored parameters unchanged.
int ZUN_network::SetEpisParams(const ZUN_episParams& params) {
    if (!params.IsValid()) return ZUN_OUT_OF_RANGE;
    episParams_ = params;
    return 0;
}

int ZUN_network::SetAnnealedMapTuning(const ZUN_annealedMapTuning& tuning) {
    if (!tuning.IsValid()) return ZUN_OUT_OF_RANGE;
    annealedMapTuning_ = tuning;
    return 0;
}

int ZUN_network::SetIntegerParameter(int n) {
    if (n < 1) return ZUN_OUT_OF_RANGE;
    integerParameter_ = n;
    return 0;
}

// ---- Matrix cache ----

void ZUN_network::EnableMatrixCache(bool on) {
    // Enabling an enabled cache keeps its entries. Disabling destroys every entry, so matrices
    // returned by AddCachedMatrix are gone afterwards.
    if (on) {
        if (!matrixCache_) matrixCache_ = std::make_unique<std::vector<std::unique_ptr<ZUN_matrixCacheEntry>>>();
    } else {
        matrixCache_.reset();
    }
}

// Keeps the cache enabled and only drops its entries; each Bayesian belief update does this first.
void ZUN_network::ClearMatrixCache() {
    if (matrixCache_) matrixCache_->clear();
}

// Returns nullptr while the cache is disabled. Each handle must name an existing node, because
// nodes_ is indexed without a check.
ZUN_doubleMatrix* ZUN_network::AddCachedMatrix(const std::vector<int>& nodes) {
    if (!matrixCache_) return nullptr;
    auto entry = std::make_unique<ZUN_matrixCacheEntry>();
    entry->nodes = nodes;
    entry->matrix = std::make_unique<ZUN_doubleMatrix>();
    ZUN_intArray sizes;
    // An equation member has no outcomes; its intervals are its states here.
    for (int h : nodes) {
        const ZUN_nodeDef& definition = *nodes_[static_cast<size_t>(h)]->GetDefinition();
        // For example, nodes {3, 7} with 2 and 4 outcomes give a 2 x 4 matrix, with one dimension
        // per handle in the given order.
        sizes.Add(definition.GetType() == ZUN_EQUATION ? definition.GetSize() : definition.GetNumberOfOutcomes());
    }
    entry->matrix->Setup(sizes.Items(), sizes.GetSize());
    ZUN_doubleMatrix* matrix = entry->matrix.get();
    // The cache owns the entry; the returned pointer stays valid until the cache is cleared or
    // disabled.
    matrixCache_->push_back(std::move(entry));
    return matrix;
}

// The handle is checked before the cache state, so a bad handle gives ZUN_OUT_OF_RANGE even when
// caching is off. Matching entries are appended to out without clearing it, and 0 is returned even
// when none match.
int ZUN_network::GetCachedMatrices(int node, std::vector<const ZUN_matrixCacheEntry*>& out) const {
    if (!IsValidNodeHandle(node)) return ZUN_OUT_OF_RANGE;
    if (!matrixCache_) return ZUN_NO_ITEM;
    for (const auto& entry : *matrixCache_)
        if (std::find(entry->nodes.begin(), entry->nodes.end(), node) != entry->nodes.end()) out.push_back(entry.get());
    return 0;
}
