// Texts of the binding that say why the engine refused a call it logged
// nothing for, shared by the entry points of several files.
#pragma once

#include <cstddef>
#include <string>

#include "core/textRoutines.h"  // GivenCountText
#include "network/node.h"        // QuotedId, QuotedNode

class ZUN_network;
class ZUN_node;

// "Invalid node type <type>".
std::string InvalidNodeTypeText(int type);
// "Node identifier '<id>' is already in use", naming a submodel holding it.
std::string NodeIdInUseText(const ZUN_network& network, const std::string& id);
// "Node '<id>' of type <type>", naming the node with its definition type.
std::string NodeWithTypeText(const ZUN_node& node);
// "Invalid <what> <index> for <owner>, valid indices are 0..<count - 1>", or
// ", which has none" when count is 0.
std::string InvalidIndexText(const std::string& what, int index, int count, const std::string& owner);
// "Node '<id>' has no temporal definition of order <order>".
std::string NoTemporalDefinitionText(const ZUN_node& node, int order);
// "... must list each of the <count> outcomes of <parent> once", for a strength order that is no permutation.
std::string StrengthOrderText(const std::string& strengths, int count, const std::string& parent);
