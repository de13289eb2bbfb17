// Construction, copying, emptying and destruction of the network record.
#include "network/network.h"

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/random.h"
#include "expr/userFunctions.h"
#include "network/cases.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/solverTable.h"
#include "network/submodels.h"
#include "network/temporalStructure.h"

namespace {

// Reserved up front so the first nodes added do not reallocate the node vector.
constexpr size_t kReservedNodeSlots = 64;
constexpr int kDefaultOptions = ZUN_network::OPTION_RELEVANCE | ZUN_network::OPTION_CONSISTENCY;
const char* const kUnnamed = "Unnamed";

}  // namespace

ZUN_matrixCacheEntry::ZUN_matrixCacheEntry() = default;

ZUN_matrixCacheEntry::ZUN_matrixCacheEntry(const ZUN_matrixCacheEntry& other)
    : nodes(other.nodes), matrix(other.matrix ? std::make_unique<ZUN_doubleMatrix>(*other.matrix) : nullptr) {}

ZUN_matrixCacheEntry::~ZUN_matrixCacheEntry() = default;

// The solver table is made here and not in InitMembers, so DeleteAllNodes keeps any solvers
// installed on this network.
ZUN_network::ZUN_network() : solvers_(std::make_unique<ZUN_solverTable>()) { InitMembers(); }

ZUN_network::ZUN_network(const ZUN_network& other, int options) : solvers_(std::make_unique<ZUN_solverTable>()) {
    InitMembers();
    CopyFrom(other, options);
}

// Options 0: documentation, cases, temporal structure and listener are all copied.
ZUN_network& ZUN_network::operator=(const ZUN_network& other) {
    if (this != &other) CopyFrom(other, 0);
    return *this;
}

ZUN_network::~ZUN_network() { FreeOwned(); }

// Creates the submodel table before Header is called, since the root header lives in the table's
// root submodel. The EPIS block, the integer parameter and the annealing tuning are not reset
// here.
void ZUN_network::InitMembers() {
    if (nodes_.capacity() < kReservedNodeSlots) nodes_.reserve(kReservedNodeSlots);
    nodeCount_ = 0;
    targetCount_ = 0;
    bnAlgorithm_ = ZUN_BN_CLUSTERING;
    idAlgorithm_ = ZUN_ID_POLICY_EVALUATION;
    randomSeed_ = 0;
    sampleCount_ = 10000;
    discretizationSampleCount_ = 10000;
    zeroAvoidance_ = true;
    outlierRejection_ = false;
    noisyDecomposition_ = false;
    noisyDecompositionLimit_ = 4;
    submodels_ = std::make_unique<ZUN_submodelTable>(this);
    cases_ = std::make_unique<ZUN_caseManager>(this);
    log_ = std::make_unique<ZUN_logger>();
    random_.reset();
    temporal_.reset();
    matrixCache_.reset();
    extFunctions_.reset();
    updateListener_ = nullptr;
    handleProvider_ = nullptr;
    loadingFlags_ = 0;
    options_ = kDefaultOptions;
    inUpdate_ = 0;
    batchDepth_ = 0;
    orderValid_ = 0;
    idIndex_.Invalidate();
    arcOrder_.Invalidate();
    evidencePossible_ = true;
    ZUN_header& root = Header();
    root.SetId(kUnnamed);
    root.SetName(kUnnamed);
}

// Slots are only emptied, not removed; until the caller recreates the submodel table, Header
// cannot be used.
void ZUN_network::FreeOwned() {
    tableBuffers_.Release();
    for (auto& node : nodes_) node.reset();
    submodels_.reset();
    cases_.reset();
    temporal_.reset();
    matrixCache_.reset();
    extFunctions_.reset();
    random_.reset();
    log_.reset();
}

ZUN_header& ZUN_network::Header() { return submodels_->GetSubmodel(ZUN_ROOT_SUBMODEL)->Header(); }

const ZUN_header& ZUN_network::Header() const { return submodels_->GetSubmodel(ZUN_ROOT_SUBMODEL)->Header(); }

int ZUN_network::CopyFrom(const ZUN_network& other, int options) {
    // Copying a network into itself would free what it is about to read.
    if (&other == this) return 0;
    FreeOwned();

    nodes_.clear();
    // Keeping the source's length, empty slots included, keeps every handle's number: slots [A,
    // empty, C] give a copy with handles 0 and 2.
    nodes_.resize(other.nodes_.size());
    for (size_t h = 0; h < other.nodes_.size(); ++h)
        if (other.nodes_[h]) nodes_[h] = std::make_unique<ZUN_node>(*other.nodes_[h], this, options);

    nodeCount_ = other.nodeCount_;
    targetCount_ = other.targetCount_;
    sampleCount_ = other.sampleCount_;
    discretizationSampleCount_ = other.discretizationSampleCount_;
    randomSeed_ = other.randomSeed_;
    outlierRejection_ = other.outlierRejection_;
    zeroAvoidance_ = other.zeroAvoidance_;
    bnAlgorithm_ = other.bnAlgorithm_;
    idAlgorithm_ = other.idAlgorithm_;
    noisyDecomposition_ = other.noisyDecomposition_;
    noisyDecompositionLimit_ = other.noisyDecompositionLimit_;
    options_ = other.options_;
    loadingFlags_ = other.loadingFlags_;
    // The copy starts outside any update or batch, whatever state the source is in.
    inUpdate_ = 0;
    batchDepth_ = 0;

    // Both indexes describe the old node vector and are rebuilt on their next use.
    idIndex_.Invalidate();
    arcOrder_.Invalidate();
    evidencePossible_ = true;
    orderValid_ = other.orderValid_;
    // The cached order is reused only when the source's was valid; handles keep their numbers, so
    // it still applies.
    if (orderValid_ != 0) cachedOrder_ = other.cachedOrder_;
    else cachedOrder_.Flush();

    properties_ = other.properties_;
    // With the bit set, this network's documentation stays as it was, which is empty for a new
    // copy.
    if ((options & COPY_NO_DOCUMENTATION) == 0) documentation_ = other.documentation_;

    annealedMapTuning_ = other.annealedMapTuning_;
    integerParameter_ = other.integerParameter_;
    episParams_ = other.episParams_;

    if (options & COPY_NO_CASES) cases_ = std::make_unique<ZUN_caseManager>(this);
    else cases_ = std::make_unique<ZUN_caseManager>(*other.cases_, this);

    submodels_ = std::make_unique<ZUN_submodelTable>(*other.submodels_, this);

    // Each entry is copied deeply; without a source cache, this one stays absent after FreeOwned.
    if (other.matrixCache_) {
        matrixCache_ = std::make_unique<std::vector<std::unique_ptr<ZUN_matrixCacheEntry>>>();
        for (const auto& entry : *other.matrixCache_)
            matrixCache_->push_back(std::make_unique<ZUN_matrixCacheEntry>(*entry));
    }
    if (other.extFunctions_) extFunctions_ = std::make_unique<ZUN_extFunctionContainer>(*other.extFunctions_);
    if (other.random_) random_ = std::make_unique<ZUN_random>(*other.random_);
    // A log exists afterwards even when the source had none.
    log_ = other.log_ ? std::make_unique<ZUN_logger>(*other.log_) : std::make_unique<ZUN_logger>();

    if ((options & COPY_NO_TEMPORAL) == 0 && other.temporal_)
        temporal_ = other.temporal_->Clone(this);

    updateListener_ = (options & COPY_NO_LISTENER) ? nullptr : other.updateListener_;
    // The handle provider is shared whatever the options are.
    handleProvider_ = other.handleProvider_;
    return 0;
}

void ZUN_network::DeleteAllNodes() {
    FreeOwned();
    std::vector<std::unique_ptr<ZUN_node>> released;
    // Swapping into a local frees the vector's storage on return; InitMembers then reserves the
    // default slots again.
    released.swap(nodes_);
    cachedOrder_ = ZUN_intArray();
    properties_.Flush();
    documentation_.Flush();
    InitMembers();
}
