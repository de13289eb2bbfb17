// velom.Network: adding and deleting arcs, and the parents and children of a
// node. The String forms map the ids to handles and call the int forms.
#include "jni/arcs.h"

#include "core/arrays.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_Network.h"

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
    CallWithLog(target, "AddArc", [&] { return target.AddArc(parent, child, layer); });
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
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, parent);
        ValidateNodeHandle(network, child);
        CallWithLog(network, "RemoveArc",
                    [&] { return network.RemoveArc(parent, child, ZUN_network::ARC_LAYER_NORMAL); });
    });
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
