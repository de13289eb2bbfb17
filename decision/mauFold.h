// A multi-attribute utility node of a solver's working copy folded into a
// merged utility table. Its value is a function of the chance and decision
// nodes beneath its attributes and of its own decision parents: at every
// configuration of them, each attribute parent gives its utility there (a
// utility node its table entry, a MAU node its own value, found the same
// way) and the node combines them with the weights, or the expression, of
// its decision parents' choices there.
#pragma once

#include "core/arrays.h"

class ZUN_doubleMatrix;
class ZUN_mau;
class ZUN_network;

// True when the node has no expressions and every combination of its
// decision parents' choices carries the same weights: it then scales each
// attribute by one number, whatever the decisions.
bool ZUN_HasOneWeightPerAttribute(const ZUN_mau& mau);

// Appends to scope, each once, the nodes the value of MAU node h depends on:
// for every attribute parent in parent order its parents (a utility node) or
// its own such nodes (a MAU node), then h's decision parents.
void ZUN_AppendMauScope(const ZUN_network& network, int h, ZUN_intArray& scope);

// Adds the value of MAU node h to every entry of merged, whose dimensions
// are the nodes of mergedParents, in that order; they hold h's scope.
void ZUN_AddMauInto(const ZUN_network& network, int h, ZUN_doubleMatrix& merged, const ZUN_intArray& mergedParents);
