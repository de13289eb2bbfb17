// Checks shared by the native methods on definition tables, equation values,
// noisy-MAX, DeMorgan and MAU definitions, and a node's parents.
#include "jni/definitionChecks.h"

#include <stdexcept>
#include <string>

#include "core/doubleMatrix.h"
#include "defs/demorgan.h"
#include "defs/mau.h"
#include "defs/noisyMax.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The definition of the node of the handle when its type code is the
// required one; else "Node '<id>' must be of type <typeName>".
ZUN_nodeDef& RequireDefinitionType(JNIEnv* env, jobject network, int handle, int type, const char* typeName) {
    ZUN_node& node = ValidateNodeHandle(GetJavaNetwork(env, network), handle);
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (definition.GetType() != type)
        throw std::invalid_argument("Node '" + NodeIdText(node) + "' must be of type " + typeName);
    return definition;
}

}  // namespace

void ValidateDefinitionArraySize(JNIEnv* env, const ZUN_node& node, const ZUN_doubleMatrix& table,
                                 jdoubleArray values) {
    const jsize length = env->GetArrayLength(values);
    const int count = table.GetSize();
    if (length == count) return;
    std::string message = "Invalid definition array size for node '" + NodeIdText(node) + "': expected " +
                          std::to_string(count) + " and got " + std::to_string(length);
    if (node.GetDefinition()->GetType() == ZUN_NOISY_MAX)
        message +=
            "(the type of this node is NoisyMax -- you need to pass noisy weights as parameter, including "
            "constrained columns)";
    throw std::invalid_argument(message);
}

ZUN_nodeDef& GetEquationDefinition(JNIEnv* env, jobject network, int handle) {
    return RequireDefinitionType(env, network, handle, ZUN_EQUATION, "Equation");
}

ZUN_demorgan& GetDeMorganDefinition(JNIEnv* env, jobject network, int handle) {
    // Only the DeMorgan class carries the type code 82.
    return static_cast<ZUN_demorgan&>(RequireDefinitionType(env, network, handle, ZUN_DEMORGAN, "DeMorgan"));
}

ZUN_mau& GetMauDefinition(JNIEnv* env, jobject network, int handle) {
    // Only the MAU class carries the type code 520.
    return static_cast<ZUN_mau&>(RequireDefinitionType(env, network, handle, ZUN_MAU, "MAU"));
}

ZUN_noisyMAX& GetNoisyMaxDefinition(JNIEnv* env, jobject network, int handle) {
    // Only the noisy-MAX class carries the type code 146.
    return static_cast<ZUN_noisyMAX&>(RequireDefinitionType(env, network, handle, ZUN_NOISY_MAX, "NoisyMax"));
}

void ValidateParentIndex(ZUN_network& network, int handle, int parentIndex) {
    const ZUN_node& node = ValidateNodeHandle(network, handle);
    if (parentIndex < 0 || parentIndex >= node.GetParents().GetSize())
        throw std::invalid_argument("Invalid parent index " + std::to_string(parentIndex) + " for node " +
                                    NodeIdText(node));
}

int ParentIdToIndex(JNIEnv* env, jobject network, int handle, jstring parent) {
    ZUN_network& model = GetJavaNetwork(env, network);
    const ZUN_node& node = ValidateNodeHandle(model, handle);
    const JavaStringToUtf8 parentId(env, parent);
    const int parentHandle = NodeIdToHandle(env, model, parent);
    const int position = node.GetParents().IndexOf(parentHandle);
    if (position < 0)
        throw std::invalid_argument("Node '" + NodeIdText(node) + "' is not a child of node '" + parentId.str() + "'");
    return position;
}
