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

// Builds the text that names an arc for refusal messages. Only ARC_LAYER_COST reads as "cost arc";
// every other layer reads as plain "arc". The two node names come from QuotedNode.
std::string ArcText(const ZUN_network& network, int parent, int child, int layer) {
    return std::string(layer == ZUN_network::ARC_LAYER_COST ? "cost arc" : "arc") + " from " +
           QuotedNode(network, parent) + " to " + QuotedNode(network, child);
}

}  // namespace

// Both ids are resolved inside one void entry point, and the int form is called only when both
// lookups returned. The int form runs after that entry point, so it reports its own failures.
void CallWithArcHandles(ArcEntryPoint intForm, JNIEnv* env, jobject self, jstring parent, jstring child) {
    bool resolved = false;
    jint parentHandle = 0;
    jint childHandle = 0;
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        parentHandle = NodeIdToHandle(env, network, parent);
        childHandle = NodeIdToHandle(env, network, child);
        // This flag is set last, so a failed lookup of either id leaves it false and the int form
        // is skipped. A failing parent id also means the child id is never looked up.
        resolved = true;
    });
    if (resolved) intForm(env, self, parentHandle, childHandle);
}

// Empties the log, checks both handles, then asks the engine to add the arc. A refusal is
// explained by the second lambda.
void AddArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer) {
    ZUN_network& target = GetJavaNetwork(env, network);
    // Only adding empties the log; DeleteArcInLayer leaves it as it was.
    EmptyLog(target);
    // Both handles are validated before AddArc, so a bad handle throws before the engine is
    // called.
    ValidateNodeHandle(target, parent);
    ValidateNodeHandle(target, child);
    CallWithLog(target, "AddArc", [&] { return target.AddArc(parent, child, layer); },
                [&](int) {
                    // The check that refused the arc says why.
                    std::string why;
                    // The check is picked by the same layer passed to AddArc: the cost layer uses
                    // CheckCostArc, and any other layer uses CheckArc. The status passed to the
                    // lambda is ignored.
                    if (layer == ZUN_network::ARC_LAYER_COST)
                        target.CheckCostArc(parent, child, &why);
                    else
                        target.CheckArc(parent, child, &why);
                    // This stays empty when the check writes no reason.
                    return why;
                });
}

void DeleteArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer) {
    ZUN_network& target = GetJavaNetwork(env, network);
    ValidateNodeHandle(target, parent);
    ValidateNodeHandle(target, child);
    CallWithLog(target, "RemoveArc", [&] { return target.RemoveArc(parent, child, layer); }, [&](int status) {
        // Only ZUN_OUT_OF_RANGE gets a text, for example "There is no cost arc from " followed by
        // the two quoted nodes. Any other failing status gets an empty string.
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

// The parent handles are returned in the order GetParents gives them.
JNIEXPORT jintArray JNICALL Java_velom_Network_getParents__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        return ToJavaIntArray(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).GetParents());
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getParents__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getParents__I, env, self, node);
}

// The network is fetched once and used both to validate the node and to turn its parent handles
// into ids.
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

// This works like getParentIds, using the node's children instead of its parents.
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
