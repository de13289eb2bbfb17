/*
 * Records a network's targets and, unless only targets are asked for, each node's outcome or
 * continuous evidence at construction, and puts them back at destruction. Outcome evidence is kept
 * by handle as an outcome index, with -1 for none. Continuous values go to a second array that is
 * allocated on first need and filled with NaN. The destructor clears all targets and evidence
 * before restoring, so anything set in between is dropped.
 */
#include "network/evidenceSnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

ZUN_evidenceSnapshot::ZUN_evidenceSnapshot(ZUN_network& network, bool targetsOnly)
    : network_(&network), targetsOnly_(targetsOnly ? 1 : 0) {
    if (!targetsOnly_) {
        outcomeEvidence_.SetSize(network.GetNodeHandleLimit());
        std::fill(outcomeEvidence_.begin(), outcomeEvidence_.end(), -1);
    }
    // Room for every target; the count is raised again as targets are found.
    targets_.SetSize(network.GetTargetCount());
    targets_.Flush();

    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (network.GetNode(h)->IsTarget()) targets_.Add(h);
        if (!targetsOnly_) Record(h);
    }
    relevanceWasOn_ = network.IsRelevanceEnabled() ? 1 : 0;
}

void ZUN_evidenceSnapshot::Record(int h) {
    const ZUN_node& node = *network_->GetNode(h);
    const ZUN_nodeVal& value = *node.GetValue();
    // Nodes with neither evidence nor propagated evidence keep -1 and NaN.
    if (!value.HasEvidenceOrPropagated()) return;

    double held = 0.0;
    const bool holdsValue = value.GetEvidence(held) == 0;
    // A node with two or more outcomes and no held value stores its outcome index; any other node
    // falls through to the continuous array.
    if (node.GetDefinition()->GetNumberOfOutcomes() >= 2 && !holdsValue) {
        outcomeEvidence_[h] = value.GetEvidence();
        return;
    }
    if (continuousEvidence_.GetSize() == 0) {
        // Sized like the outcome array, so one handle indexes both arrays.
        continuousEvidence_.SetSize(outcomeEvidence_.GetSize());
        std::fill(continuousEvidence_.begin(), continuousEvidence_.end(), std::numeric_limits<double>::quiet_NaN());
    }
    value.GetEvidence(continuousEvidence_[h]);
}

ZUN_evidenceSnapshot::~ZUN_evidenceSnapshot() {
    ZUN_network& network = *network_;
    network.ClearAllTargets();
    if (!targetsOnly_) {
        network.ClearAllEvidence();
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) Restore(h);
    }
    for (int h : targets_) network.SetTarget(h, true);
    // Relevance is only switched back on here; it is left alone when it was off at construction.
    if (relevanceWasOn_) network.EnableRelevance(true);
}

void ZUN_evidenceSnapshot::Restore(int h) const {
    // Nodes added while the snapshot was held have nothing recorded.
    ZUN_nodeVal& value = *network_->GetNode(h)->GetValue();
    if (h < outcomeEvidence_.GetSize() && outcomeEvidence_[h] >= 0) {
        value.SetEvidence(outcomeEvidence_[h]);
    } else if (h < continuousEvidence_.GetSize() && !std::isnan(continuousEvidence_[h])) {
        value.SetEvidence(continuousEvidence_[h]);
    }
}
