// Nodes, outcomes, time slices and identifiers given by the Java caller,
// checked before any engine object is touched.
#include <string>

#include "core/identifiers.h"
#include "core/stringArrays.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Turns a null engine text into an empty string, so the refusal messages below can be built for a
// node whose id is null without constructing a std::string from a null pointer.
std::string TextOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace

// A handle for which network.GetNode yields null is refused with its number in the message, so
// every caller gets a reference it can use without a null check.
ZUN_node& ValidateNodeHandle(ZUN_network& network, int handle) {
    ZUN_node* node = network.GetNode(handle);
    if (node == nullptr) throw std::invalid_argument("Invalid node handle: " + std::to_string(handle));
    return *node;
}

// Null is refused before conversion, and the converter itself refuses text holding U+0000. A
// negative FindNode result means no node has that id, and the message quotes the converted UTF-8
// text.
int NodeIdToHandle(JNIEnv* env, ZUN_network& network, jstring id) {
    if (id == nullptr) throw std::invalid_argument("Invalid node identifier: null");
    const JavaStringToUtf8 text(env, id);
    const int handle = network.FindNode(text.c_str());
    if (handle < 0) throw std::invalid_argument("Invalid node identifier: '" + text.str() + "'");
    return handle;
}

std::string NodeIdText(const ZUN_node& node) { return TextOf(node.GetId()); }

// The handle is checked first, then the range [0, count): a node with 3 outcomes accepts 0, 1 and
// 2, and outcome 3 is refused with "valid indices are 0..2".
ZUN_node& ValidateOutcomeIndex(ZUN_network& network, int handle, int outcome) {
    ZUN_node& node = ValidateNodeHandle(network, handle);
    const int count = node.GetDefinition()->GetNumberOfOutcomes();
    if (count < 0)
        throw std::invalid_argument("Invalid outcome index " + std::to_string(outcome) + " for node '" +
                                    NodeIdText(node) + "', which has no outcomes");
    if (outcome < 0 || outcome >= count)
        throw std::invalid_argument("Invalid outcome index " + std::to_string(outcome) + " for node '" +
                                    NodeIdText(node) + "', valid indices are 0.." + std::to_string(count - 1));
    return node;
}

int OutcomeIdToIndex(JNIEnv* env, ZUN_network& network, int handle, jstring id) {
    if (id == nullptr) throw std::invalid_argument("Invalid outcome identifier: null");
    const ZUN_node& node = ValidateNodeHandle(network, handle);
    const JavaStringToUtf8 text(env, id);
    return FindOutcomeIndex(node, text.c_str());
}

// An absent id array is mapped to -2, so it falls into the same refusal as an id that FindString
// does not find.
int FindOutcomeIndex(const ZUN_node& node, const char* id) {
    const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds();
    const int index = ids == nullptr ? -2 : ids->FindString(id);
    if (index < 0)
        throw std::invalid_argument("Invalid outcome identifier '" + TextOf(id) + "' for node '" +
                                    NodeIdText(node) + "'");
    return index;
}

// Negative slices are refused before the count is read; with a slice count of 4, slices 0 to 3
// pass and 4 is refused.
void ValidateSliceIndex(const ZUN_node& node, int slice) {
    if (slice < 0) throw std::invalid_argument("Slice cannot be negative");
    const int count = node.GetNetwork()->GetSliceCount();
    if (slice >= count)
        throw std::invalid_argument("Slice index must be less than slice count, which is set to " +
                                    std::to_string(count));
}

std::string InvalidIdentifierText(const std::string& id) {
    return "Identifier '" + id + "' is invalid - it should start with a letter and contain only letters, digits and "
           "underscores";
}

// Converting first means a string holding U+0000 gets the NUL refusal rather than the
// identifier-rule text.
void ValidateIdentifier(JNIEnv* env, jstring id) {
    const JavaStringToUtf8 text(env, id);
    if (!IsValidIdentifier(text.c_str())) throw std::invalid_argument(InvalidIdentifierText(text.str()));
}

// Passes when the node's value holds evidence or a propagated value; this refusal is a
// runtime_error, unlike the invalid_argument of the checks above.
void ValidateHasEvidence(const ZUN_node& node) {
    if (!node.GetValue()->HasEvidenceOrPropagated())
        throw std::runtime_error("Node '" + NodeIdText(node) + "' has no evidence set");
}
