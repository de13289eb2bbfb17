// Set-up shared by the decision tests: influence diagrams written as plain
// tables and built as engine networks with their evidence, the solvers'
// results read back, and small diagnostic networks built by hand.
#pragma once

#include <string>
#include <vector>

#include "network/network.h"
#include "network/nodeVal.h"
#include "support/influence_diagram_oracle.h"
#include "support/random_diagrams.h"

namespace decision_test {

using velom_test::Assignments;
using Kind = velom_test::DiagramKind;
using DiagramPlan = std::vector<velom_test::DiagramNode>;

// Weather, a three-way forecast of it, the umbrella decision (take 0, leave
// 1) made on the forecast, and the satisfaction of weather and decision.
DiagramPlan Umbrella();

// Adds the nodes, arcs and tables, then the evidence.
void BuildNetwork(const DiagramPlan& plan, ZUN_network& net, const Assignments& evidence = {});
void Observe(ZUN_network& net, const Assignments& evidence);

// The ids of the plan's nodes of the kind, in plan order.
std::vector<std::string> IdsOf(const DiagramPlan& plan, Kind kind);
// Generated diagrams with two or three utility nodes, small enough to sweep.
velom_test::RandomDiagramOptions SeveralUtilityOptions();

ZUN_nodeVal& ValueOf(ZUN_network& net, const std::string& id);
// The node's value matrix in flat order, and one entry of it.
std::vector<double> ValuesAt(ZUN_network& net, const std::string& id);
double At(ZUN_network& net, const std::string& id, const std::vector<int>& coordinates);
bool LogHas(const ZUN_network& net, int code, const std::string& text);
bool IsDecision(ZUN_network& net, int h);
// Gap between the two largest entries (the whole entry with one).
double TopGap(std::vector<double> values);
// What an evaluation must leave as it found it: the node count, then every
// node's handle, id, definition type, target flag, parents (unless left out:
// solving may add arcs of assumed order between decisions), table (a MAU
// node's weights; an equation's text, nominal range and interval bounds) and
// evidence.
std::string Fingerprint(ZUN_network& net, bool withParents = true);

// The findings on nodes that descend from no decision (a finding below one
// would weigh the decision's choices).
Assignments AboveDecisions(ZUN_network& net, const Assignments& findings);

// Adds the MAU node: arcs from its decisions, then its attributes, and its
// weights when given. Its handle.
int AddMau(ZUN_network& net, const velom_test::MauNode& plan);

// The faults in handle order: the fault outcomes of discrete targets, and
// both sides (-1, 1) of the nominal range of the equation target given.
std::vector<std::pair<int, int>> ExpectedFaults(ZUN_network& net, int equationTarget = -1);

// A diagnostic node on the parents, with the given table (the default one
// when empty): a target when it has fault outcomes, else an observation.
int AddDiagNode(ZUN_network& net, const std::string& id, const std::vector<int>& parents, int states,
                const std::vector<double>& table, const std::vector<int>& faults = {}, bool ranked = true);

}  // namespace decision_test
