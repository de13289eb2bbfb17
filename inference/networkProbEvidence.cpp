// The probability of the current evidence: by the clustering computation over
// the relevant part of the network, or by the chain rule, multiplying for
// each observed node in topological order its belief in its outcome given the
// observations before it. Either way the targets and the evidence are handed
// back as they were.
#include <new>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "inference/drivers.h"
#include "network/changeGuard.h"
#include "network/evidenceSnapshot.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/temporalStructure.h"

namespace {

constexpr double kNoResult = -1.0;

bool IsRefusedType(int type) { return type == ZUN_EQUATION || type == ZUN_TABLE || type == ZUN_LIST || type == ZUN_MAU; }

// One finding the chain rule takes out and puts back.
struct Finding {
    int node;
    int outcome;
    bool propagated;
    bool fromValue;  // given as a continuous value, kept in value
    double value;
};

// Evidence or propagated evidence that is not a controlled value.
bool IsFinding(const ZUN_nodeVal& value) {
    return value.HasEvidenceOrPropagated() && !value.HasFlags(ZUN_VALUE_CONTROLLED);
}

Finding FindingOf(int h, const ZUN_nodeVal& value) {
    Finding finding{h, value.GetEvidence(), value.HasFlags(ZUN_VALUE_PROPAGATED), false, 0.0};
    finding.fromValue = value.GetEvidence(finding.value) == 0;
    return finding;
}

void PutBack(ZUN_nodeVal& value, const Finding& finding) {
    if (finding.fromValue) value.SetEvidence(finding.value);
    else value.SetEvidence(finding.outcome);
}

// The node's belief in the outcome after an update; false when the value is
// not valid or holds no entry for it.
bool BeliefIn(const ZUN_nodeVal& value, int outcome, double& belief) {
    if (!value.IsValueValid()) return false;
    const ZUN_doubleMatrix& matrix = *value.GetMatrix();
    if (outcome < 0 || outcome >= matrix.GetSize()) return false;
    belief = matrix.GetItems()[outcome];
    return true;
}

}  // namespace

void ZUN_network::SetEvidenceProbabilityFunction(ZUN_evidenceProbabilityFunction function) {
    evidenceProbability_ = function;
}

int ZUN_network::ProbEvidence(double& probability, bool chainRule) {
    try {
        if (temporal_) {
            for (const auto& node : nodes_) {
                if (!node || node->GetTemporalType() != ZUN_TEMPORAL_PLATE) continue;
                ZUN_network unrolled;
                std::vector<int> mapping;
                // Its messages go to this network's log.
                if (const int status = temporal_->UnrollNetwork(unrolled, mapping); status != 0) return status;
                return unrolled.ProbEvidence(probability, chainRule);
            }
        }
        for (const auto& node : nodes_)
            if (node && IsRefusedType(node->GetDefinition()->GetType()))
                return log_->LogFormat(ZUN_WRONG_NODE_TYPE,
                                       "The probability of evidence cannot be computed with node '%s' of type %s",
                                       node->GetId(), node->GetDefinition()->GetTypeName());

        // One batch for all the target and evidence changes below: with
        // automatic updating on, the network is updated once, when it is back.
        ZUN_changeGuard batch(*this, true);
        const bool relevanceWasOn = IsRelevanceEnabled();
        double p = kNoResult;
        {
            ZUN_evidenceSnapshot targets(*this, true);
            if (!chainRule) p = ProbEvidenceByClustering();
            if (p == kNoResult) p = ProbEvidenceByChainRule();
        }
        // The chain rule switches relevance reasoning on; the caller's choice
        // comes back with the targets.
        EnableRelevance(relevanceWasOn);
        if (p == kNoResult)
            return log_->LogError(ZUN_OUT_OF_MEMORY, "The probability of evidence could not be computed", nullptr);
        probability = p;
        return 0;
    } catch (const std::bad_alloc&) {
        return log_->LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    }
}

double ZUN_network::ProbEvidenceByClustering() {
    ClearAllTargets();
    for (const auto& node : nodes_) {
        if (!node || !node->GetValue()->HasFlags(ZUN_VALUE_EVIDENCE)) continue;
        for (const int parent : node->GetParents())
            if (!nodes_[static_cast<size_t>(parent)]->IsTarget()) SetTarget(parent, true);
    }
    const ZUN_evidenceProbabilityFunction compute =
        evidenceProbability_ != nullptr ? evidenceProbability_ : ProbEvidenceClustering;
    return compute(*this);
}

double ZUN_network::ProbEvidenceByChainRule() {
    // Every finding as it is now, to be put back exactly at the end: the
    // chain rule re-enters the observations in topological order, which may
    // let evidence propagate differently than it did.
    //
    // Controlled values stay in place throughout: they are interventions
    // the probability is conditioned on, not findings it is a product over.
    std::vector<Finding> held;
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h] && IsFinding(*nodes_[h]->GetValue()))
            held.push_back(FindingOf(static_cast<int>(h), *nodes_[h]->GetValue()));
    std::vector<Finding> observed;
    for (const int h : PartialOrdering()) {
        const ZUN_nodeVal& value = *nodes_[static_cast<size_t>(h)]->GetValue();
        if (value.HasFlags(ZUN_VALUE_EVIDENCE) && IsFinding(value)) observed.push_back(FindingOf(h, value));
    }
    ClearFindings();
    ClearAllTargets();
    EnableRelevance(true);

    double p = 1.0;
    bool failed = false;
    for (const Finding& finding : observed) {
        ZUN_nodeVal& value = *nodes_[static_cast<size_t>(finding.node)]->GetValue();
        // A state implied by the findings already put back adds a factor of 1.
        if (value.HasFlags(ZUN_VALUE_PROPAGATED)) continue;
        ClearAllTargets();
        SetTarget(finding.node, true);
        double belief = 0.0;
        if (UpdateBody() != 0 || !BeliefIn(value, finding.outcome, belief)) {
            failed = true;
            break;
        }
        p *= belief;
        PutBack(value, finding);
    }

    ClearFindings();
    {
        ZUN_flagGuard relevanceOff(*this);
        for (const Finding& finding : held) {
            ZUN_nodeVal& value = *nodes_[static_cast<size_t>(finding.node)]->GetValue();
            if (finding.propagated) value.SetPropagatedEvidence(finding.outcome);
            else PutBack(value, finding);
        }
    }
    return failed ? kNoResult : p;
}

void ZUN_network::ClearFindings() {
    // Relevance off, so that clearing one finding propagates nothing into
    // the nodes still to be cleared.
    ZUN_flagGuard relevanceOff(*this);
    for (auto& node : nodes_) {
        if (!node || !IsFinding(*node->GetValue())) continue;
        ZUN_nodeVal& value = *node->GetValue();
        if (value.HasFlags(ZUN_VALUE_PROPAGATED)) value.ClearPropagatedEvidence();
        else if (value.HasFlags(ZUN_VALUE_EVIDENCE)) value.ClearEvidence();
    }
}
