// The belief-update entry: decides which kind of network it faces and hands it
// to the matching solver, with the in-update flag set and the update listener
// told the status.
//
// The solvers themselves (the Bayesian algorithms, the influence-diagram
// solvers and the equation sampler) are not part of this engine yet: choosing
// one of them logs which one is missing and gives -51. The dispatch, the
// in-update flag and the listener are complete.
#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "dbn/dbnImpl.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

constexpr int kNotAvailable = -51;

const char* const kBayesianAlgorithmNames[] = {
    "clustering",
    "logic sampling",
    "polytree",
    "likelihood weighting",
    "adaptive importance sampling",
    "likelihood weighting",
    "evidence importance sampling",
    "learned importance sampling",
    "propagated importance sampling",
    "propagated importance sampling 2",
    "clique tree",
    "relevance decomposition",
    "relevance decomposition 2",
};
constexpr int kBayesianAlgorithmCount = static_cast<int>(sizeof(kBayesianAlgorithmNames) / sizeof(kBayesianAlgorithmNames[0]));

// Clears the in-update flag on every way out of an update.
class InUpdateScope {
public:
    explicit InUpdateScope(unsigned char& flag) : flag_(flag) { flag_ = 1; }
    ~InUpdateScope() { flag_ = 0; }
    InUpdateScope(const InUpdateScope&) = delete;
    InUpdateScope& operator=(const InUpdateScope&) = delete;

private:
    unsigned char& flag_;
};

}  // namespace

int ZUN_network::UpdateBeliefs() {
    InUpdateScope updating(inUpdate_);
    const int status = UpdateBody();
    if (updateListener_ != nullptr) updateListener_->OnUpdate(*this, status);
    return status;
}

int ZUN_network::UpdateBody() {
    bool hasEquations = false;
    bool isInfluenceDiagram = false;
    for (auto& node : nodes_) {
        if (!node) continue;
        if (node->GetTemporalType() == ZUN_TEMPORAL_PLATE) return GetTemporalStructure().UpdateBeliefs();
        const int type = node->GetDefinition()->GetType();
        if (type == ZUN_EQUATION) hasEquations = true;
        if (type == ZUN_TABLE || type == ZUN_LIST || type == ZUN_MAU) isInfluenceDiagram = true;
    }
    if (isInfluenceDiagram && hasEquations)
        return log_->LogError(-2, "Equation nodes cannot be used in influence diagrams.", nullptr);
    if (isInfluenceDiagram) return UpdateInfluenceDiagram();
    if (hasEquations)
        return log_->LogError(kNotAvailable, "Belief updating of networks with equation nodes is not available yet",
                              nullptr);
    return UpdateBeliefsByAlgorithm();
}

int ZUN_network::UpdateBeliefsByAlgorithm() {
    ClearMatrixCache();
    if (bnAlgorithm_ < 0 || bnAlgorithm_ >= kBayesianAlgorithmCount) return -2;
    return log_->LogFormat(kNotAvailable, "Belief updating algorithm %d (%s) is not available yet", bnAlgorithm_,
                           kBayesianAlgorithmNames[bnAlgorithm_]);
}

int ZUN_network::UpdateInfluenceDiagram() {
    ResetValuesForDecision();
    switch (idAlgorithm_) {
        case 0:
            return log_->LogError(kNotAvailable,
                                  "Influence diagram algorithm 0 (policy evaluation) is not available yet", nullptr);
        case 1:
            return log_->LogError(kNotAvailable, "Influence diagram algorithm 1 (best policy) is not available yet",
                                  nullptr);
        default:
            return -2;
    }
}

void ZUN_network::ResetValuesForDecision() {
    for (auto& node : nodes_) {
        if (!node) continue;
        int outcomes = node->GetDefinition()->GetNumberOfOutcomes();
        if (outcomes < 0) outcomes = 1;
        ZUN_nodeVal& value = *node->GetValue();
        const bool hadIndexing = value.ClearIndexingParents();
        ZUN_doubleMatrix& matrix = *value.GetMatrix();
        if (hadIndexing || matrix.GetNumberOfDimensions() != 1 || matrix.GetSizeOfDimension(0) != outcomes) {
            matrix.CleanUp();
            matrix.SetSize(outcomes);
            matrix.FillWith(0.0);
        }
        value.Invalidate();
    }
}
