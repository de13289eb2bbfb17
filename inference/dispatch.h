// The belief-updating drivers of this folder as built-in entries of the
// network's solver table (network/solverTable.h, included for the table's
// users).
#pragma once

#include "network/solverTable.h"

struct ZUN_engineBuiltins;

// Puts a driver under every Bayesian algorithm id (ZUN_BN_LIKELIHOOD_WEIGHTING
// and ZUN_BN_LIKELIHOOD_WEIGHTING_2 share one).
void RegisterInferenceDrivers(ZUN_engineBuiltins& builtins);
