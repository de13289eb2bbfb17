// The sequence of decisions both influence-diagram solvers start from: the
// informational nodes (decisions and the chance parents of decisions, without
// evidence, in decision order), and the arcs that put consecutive decisions in
// a temporal order where nothing links them.
#pragma once

#include "core/arrays.h"

class ZUN_network;

// out is replaced by the informational nodes of the network's decision
// order: decisions and chance nodes with a decision child, none with
// evidence or propagated evidence, none twice.
void ZUN_CollectInformationalNodes(ZUN_network& network, ZUN_intArray& out);

// From the first decision of informational on: when the current decision
// neighbours none of the informational nodes up to and including the next
// decision, the arc current -> next is added to the network, the pair is
// appended to assumedOrder and "Temporal order assumed: ..." is logged (ZUN_OUT_OF_RANGE,
// not returned).
void ZUN_AssumeTemporalOrder(ZUN_network& network, const ZUN_intArray& informational, ZUN_intArray& assumedOrder);
