/*
 * Builds the informational-node list and the assumed temporal arcs that the influence-diagram
 * solvers start from. Both walk the network's decision order and tell decisions by the decision
 * type bit.
 */
#include "decision/decisionSequence.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

bool IsDecision(const ZUN_network& network, int h) {
    return (network.GetNode(h)->GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0;
}

}  // namespace

void ZUN_CollectInformationalNodes(ZUN_network& network, ZUN_intArray& out) {
    out.Flush();
    ZUN_intArray order;
    network.GetDecisionOrder(order);
    for (int h : order) {
        const ZUN_node& node = *network.GetNode(h);
        if (node.GetValue()->HasEvidenceOrPropagated()) continue;
        if (out.IndexOf(h) >= 0) continue;
        // A chance node counts only through a decision child; a decision always counts.
        bool informs = IsDecision(network, h);
        for (int child : node.GetChildren())
            if (IsDecision(network, child)) informs = true;
        if (informs) out.Add(h);
    }
}

void ZUN_AssumeTemporalOrder(ZUN_network& network, const ZUN_intArray& informational, ZUN_intArray& assumedOrder) {
    int current = -1;
    int position = 0;
    for (; position < informational.GetSize(); ++position) {
        if (IsDecision(network, informational[position])) {
            current = informational[position];
            break;
        }
    }
    while (current >= 0) {
        int next = -1;
        bool linked = false;
        // Scans from just after the current decision up to and including the next one; a neighbour
        // anywhere in that span counts as a link.
        for (++position; position < informational.GetSize(); ++position) {
            const int member = informational[position];
            if (network.IsNeighbour(current, member) == 1) linked = true;
            if (IsDecision(network, member)) {
                next = member;
                break;
            }
        }
        if (next < 0) break;
        // Only an arc that AddArc accepts with 0 is recorded and logged; either way the walk moves
        // on to the next decision. For D1, C, D2 with C neighbouring D1, no arc is added.
        if (!linked && network.AddArc(current, next) == 0) {
            assumedOrder.Add(current);
            assumedOrder.Add(next);
            network.Logger().LogFormat(ZUN_OUT_OF_RANGE, "Temporal order assumed: node [%s] before node [%s]",
                                       network.GetNode(current)->GetId(), network.GetNode(next)->GetId());
        }
        current = next;
    }
}
