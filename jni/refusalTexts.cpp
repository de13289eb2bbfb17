// Shared texts of the binding for engine refusals that log nothing.
#include "jni/refusalTexts.h"

#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

std::string InvalidNodeTypeText(int type) { return "Invalid node type " + std::to_string(type); }

std::string NodeIdInUseText(const ZUN_network& network, const std::string& id) {
    const std::string text = "Node identifier '" + id + "' is already in use";
    // A negative FindNode result means no node of this network holds the id, so the clash is
    // reported as one with a submodel by appending " by a submodel".
    return network.FindNode(id.c_str()) >= 0 ? text : text + " by a submodel";
}

std::string NodeWithTypeText(const ZUN_node& node) {
    return "Node " + QuotedId(node) + " of type " + NodeTypeName(node.GetDefinition()->GetType());
}

std::string InvalidIndexText(const std::string& what, int index, int count, const std::string& owner) {
    const std::string text = "Invalid " + what + " " + std::to_string(index) + " for " + owner;
    // Example: what "state", index 5, count 3, owner "node X" gives "Invalid state 5 for node X,
    // valid indices are 0..2". A count of 0 or less gives "Invalid state 5 for node X, which has
    // none".
    return count > 0 ? text + ", valid indices are 0.." + std::to_string(count - 1) : text + ", which has none";
}

std::string NoTemporalDefinitionText(const ZUN_node& node, int order) {
    return "Node " + QuotedId(node) + " has no temporal definition of order " + std::to_string(order);
}

std::string StrengthOrderText(const std::string& strengths, int count, const std::string& parent) {
    return strengths + " must list each of the " + std::to_string(count) + " outcomes of " + parent + " once";
}
