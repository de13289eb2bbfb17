// Evidence pre-propagation: a fixed number of synchronous pi/lambda message
// iterations over the component's directed graph (loopy belief propagation).
// Propagation only (id 9) writes the beliefs of the last iteration; the
// propagated importance sampler (id 8) turns the lambdas into importance
// tables, cuts small entries up to an epsilon and runs the final sampling
// phase. Messages written in an iteration go to the next-iteration buffers,
// so the visiting order does not change the result.
#include <algorithm>
#include <numeric>

#include "core/status.h"
#include "inference/componentSampler.h"
#include "network/networkParams.h"

namespace {

// Divides the run by its sum when the sum is positive (or, with
// nonZeroIsEnough, not exactly 0); a run that cannot be divided becomes uniform.
void NormalizeRun(double* run, int n, bool nonZeroIsEnough) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += run[i];
    // For example, the run {2, 6} becomes {0.25, 0.75}, and {0, 0} becomes {0.5, 0.5}. With
    // nonZeroIsEnough, a negative sum also divides.
    if (nonZeroIsEnough ? sum != 0.0 : sum > 0.0) {
        for (int i = 0; i < n; ++i) run[i] /= sum;
    } else {
        for (int i = 0; i < n; ++i) run[i] = 1.0 / n;
    }
}

}  // namespace

void ZUN_samplerNode::InitMessages() {
    // Messages start at 1, which is neutral in products, and beliefs at 0. The indicator is 1 for
    // every state of an unobserved node and one-hot on the evidence of an observed one.
    std::fill(currentLambda.begin(), currentLambda.end(), 1.0);
    std::fill(previousLambda.begin(), previousLambda.end(), 1.0);
    std::fill(currentPi.begin(), currentPi.end(), 1.0);
    std::fill(previousPi.begin(), previousPi.end(), 1.0);
    std::fill(currentBelief.begin(), currentBelief.end(), 0.0);
    std::fill(previousBelief.begin(), previousBelief.end(), 0.0);
    std::fill(indicator.begin(), indicator.end(), IsObserved() ? 0.0 : 1.0);
    if (IsObserved()) indicator[static_cast<size_t>(evidence)] = 1.0;
    for (std::vector<double>* buffer : {&childMessages, &nextChildMessages, &parentMessages, &nextParentMessages})
        std::fill(buffer->begin(), buffer->end(), 1.0);
    std::fill(previousParentProduct.begin(), previousParentProduct.end(), 1.0);
    std::fill(currentParentProduct.begin(), currentParentProduct.end(), 1.0);
}

void ZUN_samplerNode::NormalizeMessages() {
    // Parent messages sit in slots of widestParent entries each; only the first parentOutcomes[k]
    // entries of slot k are normalized.
    for (size_t k = 0; k < parentOutcomes.size(); ++k)
        NormalizeRun(&parentMessages[k * static_cast<size_t>(widestParent)], parentOutcomes[k], false);
    NormalizeRun(previousLambda.data(), outcomes, true);
    NormalizeRun(previousPi.data(), outcomes, true);
    for (size_t j = 0; j < childPositions.size(); ++j)
        NormalizeRun(&childMessages[j * static_cast<size_t>(outcomes)], outcomes, false);
}

int ZUN_sampler::PropagateOnce(bool propagationOnly) {
    for (int i = 0; i < GetNumberOfNodes(); ++i) {
        // Each node reads the previous iteration's buffers and writes into its neighbours' next
        // buffers. EndIteration swaps them only after every node is done.
        ZUN_samplerNode& x = Node(i);
        const int o = x.outcomes;
        const size_t parents = x.parentPositions.size();
        // parentStrides[0] is the number of parent configurations. The table holds o outcomes per
        // configuration, at p[c * o + s].
        const int configurations = x.parentStrides[0];
        const double* p = x.table->GetItems();
        x.NormalizeMessages();
        for (int s = 0; s < o; ++s) {
            double lambda = x.indicator[static_cast<size_t>(s)];
            // An observed node's lambda is its indicator alone; child messages are ignored.
            if (!x.IsObserved())
                for (size_t j = 0; j < x.childPositions.size(); ++j) lambda *= x.childMessages[j * o + s];
            x.currentLambda[static_cast<size_t>(s)] = lambda;
        }
        for (int c = 0; c < configurations; ++c) {
            double product = 1.0;
            for (size_t k = 0; k < parents; ++k) {
                // Extracts parent k's state from configuration c. With parentStrides {6, 3, 1} for
                // parents of 2 and 3 states, c = 4 gives states 1 and 1.
                const int u = c / x.parentStrides[k + 1] % x.parentOutcomes[k];
                product *= x.parentMessages[k * x.widestParent + u];
            }
            // EndIteration resets this buffer to 1, so multiplying in leaves the product of
            // incoming pi messages per configuration.
            x.currentParentProduct[static_cast<size_t>(c)] *= product;
        }
        for (int s = 0; s < o; ++s) {
            double pi = 0.0;
            if (parents == 0) {
                // A node without parents uses its prior as pi.
                pi = p[s];
            } else {
                for (int c = 0; c < configurations; ++c) pi += x.currentParentProduct[static_cast<size_t>(c)] * p[c * o + s];
            }
            x.currentPi[static_cast<size_t>(s)] = pi;
        }
        double sum = 0.0;
        for (int s = 0; s < o; ++s) {
            x.currentBelief[static_cast<size_t>(s)] = x.currentLambda[static_cast<size_t>(s)] * x.currentPi[static_cast<size_t>(s)];
            sum += x.currentBelief[static_cast<size_t>(s)];
        }
        // Under propagation only, zero belief mass means the evidence conflicts and the run stops.
        // The sampler path falls back to a uniform belief instead.
        if (propagationOnly && sum == 0.0) return ZUN_CONFLICTING_EVIDENCE;
        for (double& b : x.currentBelief) b = sum > 0.0 || propagationOnly ? b / sum : 1.0 / o;
        // Lambda messages to the parents that are not observed.
        for (size_t k = 0; k < parents; ++k) {
            ZUN_samplerNode& parent = Node(x.parentPositions[k]);
            if (parent.IsObserved()) continue;
            // x's index among the parent's children selects the parent's message slot that x
            // writes.
            double* out = &parent.nextChildMessages[static_cast<size_t>(x.placeAmongParentsChildren[k]) * parent.outcomes];
            for (int u = 0; u < x.parentOutcomes[k]; ++u) {
                const double received = x.parentMessages[k * x.widestParent + u];
                // A zero incoming pi message gives a zero lambda message instead of a division by
                // zero.
                if (received == 0.0) {
                    out[u] = 0.0;
                    continue;
                }
                double message = 0.0;
                for (int c = 0; c < configurations; ++c) {
                    if (c / x.parentStrides[k + 1] % x.parentOutcomes[k] != u) continue;
                    // Dividing by the message from this parent removes that parent's own
                    // contribution from the configuration's product.
                    const double weight = x.currentParentProduct[static_cast<size_t>(c)] / received;
                    for (int s = 0; s < o; ++s) message += x.currentLambda[static_cast<size_t>(s)] * p[c * o + s] * weight;
                }
                out[u] = message;
            }
        }
        // Pi messages to the children.
        for (size_t j = 0; j < x.childPositions.size(); ++j) {
            ZUN_samplerNode& child = Node(x.childPositions[j]);
            double* out = &child.nextParentMessages[static_cast<size_t>(x.placeAmongChildrensParents[j]) * child.widestParent];
            for (int s = 0; s < o; ++s) {
                const double received = x.childMessages[j * o + s];
                // The pi message to a child is the unnormalized belief divided by that child's own
                // lambda message, or 0 when that message is 0.
                out[s] = received != 0.0
                             ? x.currentLambda[static_cast<size_t>(s)] * x.currentPi[static_cast<size_t>(s)] / received
                             : 0.0;
            }
        }
    }
    EndIteration();
    return 0;
}

void ZUN_sampler::EndIteration() {
    // Swaps each next buffer into the current one and resets next to 1. The current lambda, pi and
    // belief become previous ones, and the parent-configuration products also move to the previous
    // buffer.
    for (auto& owned : nodes_) {
        ZUN_samplerNode& x = *owned;
        if (!x.childPositions.empty()) {
            x.childMessages.swap(x.nextChildMessages);
            std::fill(x.nextChildMessages.begin(), x.nextChildMessages.end(), 1.0);
        }
        if (!x.parentPositions.empty()) {
            x.parentMessages.swap(x.nextParentMessages);
            std::fill(x.nextParentMessages.begin(), x.nextParentMessages.end(), 1.0);
            x.previousParentProduct.swap(x.currentParentProduct);
            std::fill(x.currentParentProduct.begin(), x.currentParentProduct.end(), 1.0);
        }
        // An observed node's lambdas are not swapped; its previousLambda keeps its earlier
        // contents.
        if (!x.IsObserved()) {
            x.previousLambda.swap(x.currentLambda);
            std::fill(x.currentLambda.begin(), x.currentLambda.end(), 1.0);
        }
        x.previousPi.swap(x.currentPi);
        std::fill(x.currentPi.begin(), x.currentPi.end(), 0.0);
        x.previousBelief.swap(x.currentBelief);
        std::fill(x.currentBelief.begin(), x.currentBelief.end(), 0.0);
    }
}

int ZUN_sampler::RunPropagationOnly() {
    ResetSums();
    for (auto& node : nodes_) node->InitMessages();
    // Runs proplen iterations and stops on the first conflict. The last iteration's beliefs are in
    // previousBelief after EndIteration's swap.
    const int iterations = view_.GetEpisParams().proplen;
    for (int r = 0; r < iterations; ++r)
        if (const int status = PropagateOnce(true); status < 0) return status;
    for (int i = 0; i < GetNumberOfNodes(); ++i) {
        ZUN_samplerNode& x = Node(i);
        x.distribution = x.previousBelief;
        const double sum = std::accumulate(x.distribution.begin(), x.distribution.end(), 0.0);
        if (sum > 0.0)
            for (double& v : x.distribution) v /= sum;
        view_.WriteDistribution(i, x.distribution);
    }
    return 0;
}

void ZUN_sampler::ApplyEpsilonCutoff(int position) {
    ZUN_samplerNode& x = Node(position);
    const ZUN_episParams& params = view_.GetEpisParams();
    const int o = x.outcomes;
    // Epsilon depends on the outcome count, chosen against three ascending thresholds with eps4
    // beyond the third.
    const double epsilon = o <= params.numstates1   ? params.eps1
                           : o <= params.numstates2 ? params.eps2
                           : o <= params.numstates3 ? params.eps3
                                                    : params.eps4;
    double* q = x.importance->GetItems();
    for (int c = 0; c < x.importance->GetSize(); c += o) {
        int nonZero = 0, raised = 0;
        double deficit = 0.0;
        for (int k = 0; k < o; ++k) {
            if (q[c + k] != 0.0) ++nonZero;
            // In each column, positive entries below epsilon are raised to it, and the added mass
            // is taken evenly from the entries above it. For example, with epsilon 0.05, {0.02,
            // 0.38, 0.6} becomes {0.05, 0.365, 0.585}.
            if (q[c + k] > 0.0 && q[c + k] < epsilon) {
                deficit += epsilon - q[c + k];
                q[c + k] = epsilon;
                ++raised;
            }
        }
        // When every nonzero entry was raised, nothing remains to take the deficit from, and the
        // column stays as raised.
        if (nonZero == raised) continue;
        const double share = deficit / (nonZero - raised);
        for (int k = 0; k < o; ++k)
            if (q[c + k] > epsilon) q[c + k] -= share;
    }
}

int ZUN_sampler::RunPropagatedImportance() {
    ResetSums();
    for (auto& node : nodes_) node->InitMessages();
    // Iterations are capped by the network's maximum path length as well as proplen.
    // PropagateOnce(false) never returns a conflict, so its status is not checked.
    const int iterations = std::min(view_.GetMaxPathLength(), view_.GetEpisParams().proplen);
    for (int r = 0; r < iterations; ++r) PropagateOnce(false);
    for (auto& owned : nodes_) {
        ZUN_samplerNode& x = *owned;
        x.NormalizeMessages();
        // Final lambdas are rebuilt from the indicator and the last child messages.
        x.previousLambda = x.indicator;
        if (!x.IsObserved())
            for (size_t j = 0; j < x.childPositions.size(); ++j)
                for (int s = 0; s < x.outcomes; ++s) x.previousLambda[static_cast<size_t>(s)] *= x.childMessages[j * x.outcomes + s];
    }
    for (int i = 0; i < GetNumberOfNodes(); ++i) {
        ZUN_samplerNode& x = Node(i);
        const int o = x.outcomes;
        double* q = x.importance->GetItems();
        const double* p = x.table->GetItems();
        for (int c = 0; c < x.table->GetSize(); c += o) {
            // The importance row is the table row times lambda, normalized. For example, p {0.5,
            // 0.5} with lambda {0.2, 0.6} gives {0.25, 0.75}.
            for (int s = 0; s < o; ++s) q[c + s] = p[c + s] * x.previousLambda[static_cast<size_t>(s)];
            NormalizeRun(q + c, o, false);
        }
    }
    for (int i = 0; i < GetNumberOfNodes(); ++i)
        if (!Node(i).IsObserved() && Node(i).ancestor) ApplyEpsilonCutoff(i);
    // The final sampling phase then draws using these importance tables.
    return RunFinalPhase();
}
