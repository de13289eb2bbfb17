// velom.Network: the cost layer: cost arcs (arc layer 1), which make a node's
// observation cost depend on the outcomes of its cost parents, and the cost
// values. The String forms map the ids and call the int forms.
#include <stdexcept>
#include <string>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "jni/arcs.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_Network.h"

namespace {

// Returns a const node after validating the handle; the getters below use it. setNodeCost
// validates on its own because it needs a node it can change.
const ZUN_node& NodeOf(JNIEnv* env, jobject self, jint node) {
    return ValidateNodeHandle(GetJavaNetwork(env, self), node);
}

}  // namespace

// This follows the same path as addArc but in the cost layer, so a refusal is explained by
// CheckCostArc and the log is emptied first.
JNIEXPORT void JNICALL Java_velom_Network_addCostArc__II(JNIEnv* env, jobject self, jint parent, jint child) {
    RunVoidEntryPoint(env, [&] { AddArcInLayer(env, self, parent, child, ZUN_network::ARC_LAYER_COST); });
}

JNIEXPORT void JNICALL Java_velom_Network_addCostArc__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jstring parent,
                                                                                             jstring child) {
    CallWithArcHandles(Java_velom_Network_addCostArc__II, env, self, parent, child);
}

// Deleting a cost arc that does not exist gives the "There is no cost arc" text built by ArcText.
JNIEXPORT void JNICALL Java_velom_Network_deleteCostArc__II(JNIEnv* env, jobject self, jint parent, jint child) {
    RunVoidEntryPoint(env, [&] { DeleteArcInLayer(env, self, parent, child, ZUN_network::ARC_LAYER_COST); });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteCostArc__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                                jobject self,
                                                                                                jstring parent,
                                                                                                jstring child) {
    CallWithArcHandles(Java_velom_Network_deleteCostArc__II, env, self, parent, child);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getCostParents__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr},
                         [&] { return ToJavaIntArray(env, NodeOf(env, self, node).GetCostParents()); });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getCostParents__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getCostParents__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getCostParentIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        // The network is looked up twice, once here and once inside NodeOf; both lookups use the
        // same Java object.
        return NodeHandlesToJavaIds(env, GetJavaNetwork(env, self), NodeOf(env, self, node).GetCostParents());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getCostParentIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                       jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getCostParentIds__I, env, self, node);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getCostChildren__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr},
                         [&] { return ToJavaIntArray(env, NodeOf(env, self, node).GetCostChildren()); });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getCostChildren__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getCostChildren__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getCostChildIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        return NodeHandlesToJavaIds(env, GetJavaNetwork(env, self), NodeOf(env, self, node).GetCostChildren());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getCostChildIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getCostChildIds__I, env, self, node);
}

// The cost matrix is copied whole into a flat Java array of GetSize values, in the order of the
// matrix's items.
JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeCost__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_doubleMatrix& costs = NodeOf(env, self, node).GetCost();
        return ToJavaDoubleArray(env, costs.GetItems(), costs.GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeCost__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeCost__I, env, self, node);
}

// The costs of a node are replaced whole: the array must have one value per
// entry of its cost table.
JNIEXPORT void JNICALL Java_velom_Network_setNodeCost__I_3D(JNIEnv* env, jobject self, jint node, jdoubleArray costs) {
    RunVoidEntryPoint(env, [&] {
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        // The expected size is read from the node's current cost table, so a change to the table's
        // shape changes how many values this call needs.
        const int expected = record.GetCost().GetSize();
        const std::vector<double> values = FromJavaDoubleArray(env, costs, "Cost");
        const int given = static_cast<int>(values.size());
        // For example, a table with 4 entries given 3 values throws "expected 4 and got 3". The
        // node's costs are left unchanged because SetCost is never reached.
        if (given != expected)
            throw std::invalid_argument("Invalid cost array size for node '" + NodeIdText(record) + "': expected " +
                                        std::to_string(expected) + " and got " + std::to_string(given));
        // The costs are replaced only after the size check passes, so a failed call never leaves a
        // partial table.
        record.SetCost(values);
    });
}

// The id is mapped to a handle and the cost array is passed on unchanged to the int form, which
// checks its size.
JNIEXPORT void JNICALL Java_velom_Network_setNodeCost__Ljava_lang_String_2_3D(JNIEnv* env, jobject self,
                                                                             jstring node, jdoubleArray costs) {
    CallWithNodeHandle(Java_velom_Network_setNodeCost__I_3D, env, self, node, costs);
}
