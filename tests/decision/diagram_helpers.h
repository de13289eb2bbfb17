// Generated influence diagrams as engine networks: building them with their
// evidence, and reading which nodes the solvers treat as decisions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "influence_diagram_oracle.h"
#include "network/network.h"
#include "support/random_diagrams.h"

namespace decision_test {

// The diagram's nodes and the findings (ids and outcomes) on them.
void BuildWithEvidence(const velom_test::RandomDiagram& diagram, const Assignments& evidence, ZUN_network& net);

// Ids of the decisions without evidence, in the network's decision order.
std::vector<std::string> UndecidedDecisions(ZUN_network& net);

// The diagram's evidence plus, from its sample, every parent of the first
// decision of the decision order that has no finding yet.
Assignments WithFirstDecisionParentsObserved(const velom_test::RandomDiagram& diagram, ZUN_network& net);

// After policy evaluation of net (built from plan, with the evidence): the
// expected utilities of the utility node, indexed by its informational
// nodes, and every decision's policy values over those before it, against
// backward induction over that order. Returns the number of cells checked.
int CheckAgainstBackwardInduction(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence,
                                  const std::string& utility);

// Whether the node is a descendant of some decision.
bool BelowADecision(ZUN_network& net, const std::string& id);

}  // namespace decision_test
