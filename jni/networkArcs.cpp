// velom.Network: adding and deleting arcs, and the parents and children of a
// node. The String forms map the ids to handles and call the int forms.
#include "jni/arcs.h"

#include "core/arrays.h"
#include "core/status.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

std::string ArcText(const ZUN_network& network, int parent, int child, int layer) {
    return std::string(layer == ZUN_network::ARC_LAYER_COST ? "cost arc" : "arc") + " from " +
           QuotedNode(network, parent) + " to " + QuotedNode(network, child);
}

// Why the network refused the arc with the status, the engine having logged
// nothing: the handles are valid and the network is as it was before the call.
std::string AddArcRefusal(const ZUN_network& network, int parent, int child, int layer, int status) {
    const ZUN_node& from = *network.GetNode(parent);
    const ZUN_node& to = *network.GetNode(child);
    const std::string arc = ArcText(network, parent, child, layer);
    if (parent == child) return "A node cannot be its own parent: " + QuotedId(from);
    if (layer == ZUN_network::ARC_LAYER_COST) {
        if (status == ZUN_WRONG_NUM_STATES) {
            const ZUN_node& few = from.GetDefinition()->GetNumberOfOutcomes() < 2 ? from : to;
            return "The " + arc + " needs two outcomes or more at both ends, and node " + QuotedId(few) +
                   " has fewer";
        }
        return status == ZUN_DUPLICATED_IDENTIFIER ? "The " + arc + " is there already" : std::string();
    }
    switch (status) {
        case ZUN_OUT_OF_RANGE:
            if (from.GetChildren().IndexOf(child) >= 0) return "The " + arc + " is there already";
            return "The " + arc + " would close a cycle: there is an arc from " + QuotedId(to) + " to " +
                   QuotedId(from);
        case ZUN_CYCLE:
            return "The " + arc + " would close a cycle";
        case ZUN_WRONG_NODE_TYPE: {
            const int parentType = from.GetDefinition()->GetType();
            const int childType = to.GetDefinition()->GetType();
            if (!IsArcAllowed(parentType, childType))
                return std::string("A node of type ") + NodeTypeName(parentType) +
                       " cannot be a parent of a node of type " + NodeTypeName(childType) + ": the " + arc +
                       " is not allowed";
            if (from.GetTemporalType() == ZUN_TEMPORAL_PLATE)
                return "The " + arc + " is not allowed: the child of a plate node must be in the plate or terminal";
            return "The " + arc + " is not allowed: the child of a terminal node must be terminal";
        }
        default:
            return std::string();
    }
}

}  // namespace

void CallWithArcHandles(ArcEntryPoint intForm, JNIEnv* env, jobject self, jstring parent, jstring child) {
    bool resolved = false;
    jint parentHandle = 0;
    jint childHandle = 0;
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        parentHandle = NodeIdToHandle(env, network, parent);
        childHandle = NodeIdToHandle(env, network, child);
        resolved = true;
    });
    if (resolved) intForm(env, self, parentHandle, childHandle);
}

void AddArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer) {
    ZUN_network& target = GetJavaNetwork(env, network);
    EmptyLog(target);
    ValidateNodeHandle(target, parent);
    ValidateNodeHandle(target, child);
    CallWithLog(target, "AddArc", [&] { return target.AddArc(parent, child, layer); },
                [&](int status) { return AddArcRefusal(target, parent, child, layer, status); });
}

void DeleteArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer) {
    ZUN_network& target = GetJavaNetwork(env, network);
    ValidateNodeHandle(target, parent);
    ValidateNodeHandle(target, child);
    CallWithLog(target, "RemoveArc", [&] { return target.RemoveArc(parent, child, layer); }, [&](int status) {
        return status == ZUN_OUT_OF_RANGE ? "There is no " + ArcText(target, parent, child, layer) : std::string();
    });
}

JNIEXPORT void JNICALL Java_velom_Network_addArc__II(JNIEnv* env, jobject self, jint parent, jint child) {
    RunVoidEntryPoint(env, [&] { AddArcInLayer(env, self, parent, child, ZUN_network::ARC_LAYER_NORMAL); });
}

JNIEXPORT void JNICALL Java_velom_Network_addArc__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                         jstring parent,
                                                                                         jstring child) {
    CallWithArcHandles(Java_velom_Network_addArc__II, env, self, parent, child);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteArc__II(JNIEnv* env, jobject self, jint parent, jint child) {
    RunVoidEntryPoint(env, [&] { DeleteArcInLayer(env, self, parent, child, ZUN_network::ARC_LAYER_NORMAL); });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteArc__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                            jobject self,
                                                                                            jstring parent,
                                                                                            jstring child) {
    CallWithArcHandles(Java_velom_Network_deleteArc__II, env, self, parent, child);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getParents__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        return ToJavaIntArray(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).GetParents());
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getParents__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getParents__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getParentIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        return NodeHandlesToJavaIds(env, network, ValidateNodeHandle(network, node).GetParents());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getParentIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getParentIds__I, env, self, node);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getChildren__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        return ToJavaIntArray(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).GetChildren());
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getChildren__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getChildren__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getChildIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        return NodeHandlesToJavaIds(env, network, ValidateNodeHandle(network, node).GetChildren());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getChildIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getChildIds__I, env, self, node);
}
