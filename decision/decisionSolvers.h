// The influence-diagram solvers of this folder as built-in entries of the
// network's solver table.
#pragma once

class ZUN_network;
struct ZUN_engineBuiltins;

// The solvers as table entries: each builds its solver on the stack, solves
// the network and destroys the solver.
int SolveByPolicyEvaluation(ZUN_network& network);
int SolveByBestPolicy(ZUN_network& network);

// Puts policy evaluation and best policy under their influence-diagram
// algorithm ids.
void RegisterDecisionSolvers(ZUN_engineBuiltins& builtins);
