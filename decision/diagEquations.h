// What diagnosis asks of equation nodes: whether a node is one, whether it
// takes continuous evidence, and whether a nominal bound is finite.
#pragma once

#include <cfloat>

#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"

namespace diag_equations {

inline const ZUN_equation* EquationDefinition(const ZUN_network& network, int h) {
    const ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition();
    return definition->GetType() == ZUN_EQUATION ? static_cast<const ZUN_equation*>(definition) : nullptr;
}

// A constant equation fixes its node's value (the relevance builder leaves
// such a node out of its children's tables alike): it takes no continuous
// evidence, so neither its default value nor its evidence is entered.
inline bool TakesContinuousEvidence(const ZUN_equation& equation) { return !equation.IsConstant(); }

// Within plus or minus the largest double; false for an infinite or NaN bound.
inline bool IsFiniteBound(double x) { return x >= -DBL_MAX && x <= DBL_MAX; }

}  // namespace diag_equations
