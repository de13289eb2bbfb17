// The belief-update entry: decides which kind of network it faces and hands it
// to the matching solver, with the in-update flag set and the update listener
// told the status.
#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "defs/equation.h"
#include "inference/dispatch.h"
#include "inference/equationSampler.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/solverTable.h"
#include "network/temporalStructure.h"

namespace {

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

// The Bayesian algorithm over the discretised equation nodes.
int UpdateDiscretizedEquations(ZUN_network& network) {
    // The reduction borrows each equation's discretised table: every equation
    // must be solvable for its node first (EnsureSolved logs why not).
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition();
        if (definition->GetType() == ZUN_EQUATION && static_cast<ZUN_equation*>(definition)->EnsureSolved() == nullptr)
            return ZUN_UNSOLVABLE_EQUATION;
    }
    return network.UpdateBeliefsByAlgorithm();
}

}  // namespace

int ZUN_network::UpdateBeliefs() {
    InUpdateScope updating(inUpdate_);
    const int status = UpdateBody();
    if (updateListener_ != nullptr) updateListener_->OnUpdate(*this, status);
    return status;
}

int ZUN_network::UpdateBody() {
    ZUN_updateKind kind;
    for (auto& node : nodes_)
        if (node && !kind.AddNode(node->GetTemporalType(), node->GetDefinition()->GetType())) break;

    switch (kind.Get()) {
        case ZUN_updateKind::DYNAMIC_NETWORK:
            return TemporalStructure().UpdateBeliefs();
        case ZUN_updateKind::INFLUENCE_DIAGRAM_WITH_EQUATIONS:
            return log_->LogError(ZUN_OUT_OF_RANGE, "Equation nodes cannot be used in influence diagrams.", nullptr);
        case ZUN_updateKind::INFLUENCE_DIAGRAM:
            return UpdateInfluenceDiagram();
        case ZUN_updateKind::EQUATION_NETWORK: {
            // Networks whose nodes all get single values are sampled; the
            // others go to the Bayesian algorithm.
            ZUN_equationSampler sampler(*this);
            if (sampler.ComputeSingleValues()) return sampler.Run(0);
            return UpdateDiscretizedEquations(*this);
        }
        case ZUN_updateKind::BAYESIAN_NETWORK:
            break;
    }
    return UpdateBeliefsByAlgorithm();
}

int ZUN_network::UpdateBeliefsByAlgorithm() {
    ClearMatrixCache();
    const ZUN_networkSolver solver = solvers_->GetBayesianSolver(bnAlgorithm_);
    if (solver == nullptr) return ZUN_OUT_OF_RANGE;
    return solver(*this);
}

int ZUN_network::UpdateInfluenceDiagram() {
    ResetValuesForDecision();
    const ZUN_networkSolver solver = solvers_->GetInfluenceDiagramSolver(idAlgorithm_);
    if (solver == nullptr) return ZUN_OUT_OF_RANGE;
    return solver(*this);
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
            // A node with evidence keeps showing it: a decision observed after an
            // earlier solve indexed its policy table would otherwise read all zeros.
            const int observed = value.GetEvidence();
            if (observed >= 0 && observed < outcomes) matrix[observed] = 1.0;
        }
        value.Invalidate();
    }
}
