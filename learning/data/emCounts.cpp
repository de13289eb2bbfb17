/*
 * Runs one expectation pass and passes each node's expected family counts to a sink. Nodes whose
 * own outcome and parents' outcomes are all observed get 1.0 added directly. The network is then
 * split into relevant components: a one-node component adds its beliefs, and a larger one runs a
 * join tree. A done flag per handle records whose family was counted, and any flag left clear is
 * reported as impossible evidence.
 */
#include "learning/data/emCounts.h"

#include <algorithm>
#include <memory>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// pairs[h] names a set and an index within it; any index out of range gives nullptr, meaning the
// node has no count table.
ZUN_doubleMatrix* CountTable(const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets, int h) {
    if (h < 0 || h >= static_cast<int>(pairs.size())) return nullptr;
    const ZUN_emCountPair& pair = pairs[static_cast<size_t>(h)];
    if (pair.set < 0 || pair.set >= static_cast<int>(sets.size())) return nullptr;
    const std::vector<ZUN_doubleMatrix*>& set = sets[static_cast<size_t>(pair.set)];
    return pair.index >= 0 && pair.index < static_cast<int>(set.size()) ? set[static_cast<size_t>(pair.index)]
                                                                        : nullptr;
}

// -1 means the node has neither evidence nor a propagated outcome.
int ObservedOutcome(const ZUN_network& network, int h) {
    const ZUN_nodeVal& value = *network.GetNode(h)->GetValue();
    return value.HasEvidenceOrPropagated() ? value.GetEvidence() : -1;
}

// The count cell of node h at its parents' observed outcomes and its own
// outcome 0; -1 when a parent is unobserved.
int ObservedRowStart(const ZUN_network& network, int h) {
    const ZUN_intArray& parents = network.GetNode(h)->GetParents();
    int cell = 0;
    for (int k = 0; k < parents.GetSize(); ++k) {
        const int outcome = ObservedOutcome(network, parents[k]);
        if (outcome < 0) return -1;
        // Parents form a mixed-radix number with the first parent most significant: parents with 3
        // and 2 outcomes observed at 2 and 1 give 2*2+1 = 5, and a node with 4 outcomes then
        // starts its row at 20.
        cell = cell * network.GetNode(parents[k])->GetDefinition()->GetNumberOfOutcomes() + outcome;
    }
    return cell * network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
}

}  // namespace

int EmCountPass(ZUN_network& network, const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets,
                bool relevance, ZUN_progress* progress, ZUN_logger& log, const ZUN_emCountSink& sink) {
    // Every handle starts as done, so unused handles pass the final check; only nodes that the
    // direct pass cannot count are cleared.
    std::vector<bool> done(static_cast<size_t>(network.GetNodeHandleLimit()), true);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const int own = ObservedOutcome(network, h);
        const int row = own >= 0 ? ObservedRowStart(network, h) : -1;
        ZUN_doubleMatrix* counts = CountTable(pairs, sets, h);
        if (row >= 0 && counts != nullptr)
            sink.Add((*counts)[row + own], 1.0);
        else
            done[static_cast<size_t>(h)] = false;
    }

    // Deterministic propagation (split flag 2) is left out: it would force
    // records to states without marking their node values, and the families
    // of forced nodes could then be counted by no component.
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(network, ZUN_RNET_ABSORB_ROOTS);
    if (!list) return log.LogError(ZUN_GENERAL_ERROR, "EM: rnet should not be null", nullptr);
    int status = ZUN_OK;
    for (int i = 0; i < list->GetCount() && status == ZUN_OK; ++i) {
        ZUN_rnet& component = *list->GetComponent(i);
        // A lone node is counted only when all its parents are observed: its beliefs are copied to
        // the node, and outcome k adds belief k to cell row + k.
        if (component.GetNumberOfNodes() == 1) {
            ZUN_rnetNode& record = *component[0];
            ZUN_node* node = record.GetNode();
            ZUN_doubleMatrix* counts = node != nullptr ? CountTable(pairs, sets, node->GetHandle()) : nullptr;
            const int row = node != nullptr ? ObservedRowStart(network, node->GetHandle()) : -1;
            if (counts != nullptr && row >= 0) {
                record.CopyBeliefsToNode();
                const ZUN_doubleMatrix& beliefs = *node->GetValue()->GetMatrix();
                for (int k = 0; k < record.GetNumberOfOutcomes(); ++k) sink.Add((*counts)[row + k], beliefs[k]);
                done[static_cast<size_t>(node->GetHandle())] = true;
            }
        } else {
            ZUN_jtModel model(&component, nullptr);
            ZUN_joinTree tree(model);
            // A false result stops the loop through status, although the current component is
            // still released.
            if (!JoinTreeExpectedCounts(model, tree, 0, network, pairs, sets, done, sink))
                status = log.LogError(ZUN_OUT_OF_MEMORY, "EM: inference cannot be performed", nullptr);
        }
        list->ReleaseComponent(i);
    }
    list.reset();
    // A cancelled report returns ZUN_CANCELLED even when a component failed before it.
    if (progress != nullptr && !progress->Report(nullptr, -1.0)) return ZUN_CANCELLED;
    if (status != ZUN_OK) return status;
    // Any node left uncounted fails the pass; the message depends only on whether relevance was
    // set.
    if (std::find(done.begin(), done.end(), false) != done.end())
        return log.LogError(
            ZUN_IMPOSSIBLE_EVIDENCE,
            relevance ? "EM: not all counts updated" : "EM: please run with relevance enabled", nullptr);
    return ZUN_OK;
}
