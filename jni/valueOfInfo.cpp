// velom.ValueOfInfo: value of information over the network of its "net"
// field. Each call holds the network's monitor, then the object's; the String
// forms map the node id and call the int forms.
#include <memory>
#include <stdexcept>
#include <string>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "decision/valueOfInfo.h"
#include "jni/dependent.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_ValueOfInfo.h"

namespace {

// Passed to GetDependentNative with each lookup of the request.
constexpr const char* kClassName = "ValueOfInfo";

// Every call of this below is made while a DependentMonitors is held.
ZUN_valueOfInfo& RequestOf(JNIEnv* env, jobject self) {
    return GetDependentNative<ZUN_valueOfInfo>(env, self, kClassName);
}

// Runs an edit of the request on a checked node; a refusal becomes
// std::runtime_error with the text before and after the node's id.
template <typename Edit>
void EditRequest(JNIEnv* env, jobject self, jint node, const char* before, const char* after, Edit edit) {
    // The monitors stay held until the function returns or throws, so they cover the lookup, the
    // node check and the edit.
    const DependentMonitors monitors(env, self);
    ZUN_valueOfInfo& request = RequestOf(env, self);
    // An unknown handle is stopped here, before the edit runs. The record also supplies the id for
    // the refusal text.
    const ZUN_node& record = ValidateNodeHandle(GetNativeNetwork(env, self), node);
    // Any nonzero status from the edit counts as a refusal. The message is the before text, the
    // node's id text and the after text, so an empty after text leaves the id at the end.
    if (edit(request) != 0) throw std::runtime_error(before + NodeIdText(record) + after);
}

// The id of a node the request names; null while it names none.
jstring IdOfNamedNode(JNIEnv* env, jobject self, int handle) {
    // A negative handle means the request names no node, so Java gets null rather than an error.
    if (handle < 0) return nullptr;
    return NewJavaString(env, ValidateNodeHandle(GetNativeNetwork(env, self), handle).GetId());
}

// Runs the selector on the request and copies its handles into a new Java int array, still under
// the monitors.
template <typename List>
jintArray HandlesOf(JNIEnv* env, jobject self, List list) {
    const DependentMonitors monitors(env, self);
    return ToJavaIntArray(env, list(RequestOf(env, self)));
}

// Like HandlesOf, but each handle is turned into its node id through the network the request
// belongs to.
template <typename List>
jobjectArray IdsOf(JNIEnv* env, jobject self, List list) {
    const DependentMonitors monitors(env, self);
    const ZUN_valueOfInfo& request = RequestOf(env, self);
    return NodeHandlesToJavaIds(env, GetNativeNetwork(env, self), list(request));
}

// These selectors are passed to HandlesOf and IdsOf, so each handle getter and its id getter read
// the same list.
const ZUN_intArray& ObservedNodes(const ZUN_valueOfInfo& request) { return request.GetNodes(); }
const ZUN_intArray& Decisions(const ZUN_valueOfInfo& request) { return request.GetAllDecisions(); }
const ZUN_intArray& Actions(const ZUN_valueOfInfo& request) { return request.GetAllActions(); }
const ZUN_intArray& IndexingNodes(const ZUN_valueOfInfo& request) { return request.GetIndexingNodes(); }

}  // namespace

// The request is bound to the network of the net argument. release hands ownership to the Java
// side as a jlong, and RunEntryPoint gives 0 if a step throws.
JNIEXPORT jlong JNICALL Java_velom_ValueOfInfo_createNative(JNIEnv* env, jobject, jobject net) {
    return RunEntryPoint(env, jlong{0}, [&] {
        auto request = std::make_unique<ZUN_valueOfInfo>(&GetJavaNetwork(env, net));
        return reinterpret_cast<jlong>(request.release());
    });
}

// Frees the request that createNative handed out. Each pointer may be passed here only once, and
// no other entry point may use it afterwards.
JNIEXPORT void JNICALL Java_velom_ValueOfInfo_deleteNative(JNIEnv*, jclass, jlong ptr) {
    delete reinterpret_cast<ZUN_valueOfInfo*>(ptr);
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_update(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        ZUN_valueOfInfo& request = RequestOf(env, self);
        // The engine would name the missing decision by its handle, -1.
        if (request.GetDecision() < 0)
            ThrowVelomExceptionWithText(env, "Update", ZUN_OUT_OF_RANGE,
                                        "No decision is set; choose one with setDecision");
        // Update runs through CallWithLog with the network, under the same "Update" name used for
        // the missing-decision refusal above.
        CallWithLog(GetNativeNetwork(env, self), "Update", [&] { return request.Update(); });
    });
}

// All the refusal handling of an addition lives in EditRequest; this form only names the text and
// the engine call.
JNIEXPORT void JNICALL Java_velom_ValueOfInfo_addNode__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        EditRequest(env, self, node, "Cannot add node ", " to ValueOfInfo object",
                    [node](ZUN_valueOfInfo& request) { return request.AddNode(node); });
    });
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_addNode__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    CallDependentWithNodeHandle(Java_velom_ValueOfInfo_addNode__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_removeNode__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        EditRequest(env, self, node, "Cannot remove node ", " to ValueOfInfo object",
                    [node](ZUN_valueOfInfo& request) { return request.RemoveNode(node); });
    });
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_removeNode__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                             jstring node) {
    CallDependentWithNodeHandle(Java_velom_ValueOfInfo_removeNode__I, env, self, node);
}

// Handles from GetNodes; getAllNodeIds gives the same list as ids.
JNIEXPORT jintArray JNICALL Java_velom_ValueOfInfo_getAllNodes(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] { return HandlesOf(env, self, ObservedNodes); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_ValueOfInfo_getAllNodeIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return IdsOf(env, self, ObservedNodes); });
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_setDecision__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        // The empty after text gives "Cannot set decision on ValueOfInfo object to node " followed
        // by the id.
        EditRequest(env, self, node, "Cannot set decision on ValueOfInfo object to node ", "",
                    [node](ZUN_valueOfInfo& request) { return request.SetDecision(node); });
    });
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_setDecision__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    CallDependentWithNodeHandle(Java_velom_ValueOfInfo_setDecision__I, env, self, node);
}

// The raw handle, which is negative while no decision is set; getDecisionId turns that case into
// null.
JNIEXPORT jint JNICALL Java_velom_ValueOfInfo_getDecision(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return RequestOf(env, self).GetDecision();
    });
}

JNIEXPORT jstring JNICALL Java_velom_ValueOfInfo_getDecisionId(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        return IdOfNamedNode(env, self, RequestOf(env, self).GetDecision());
    });
}

// A list from GetAllDecisions, read under the monitors like the other lists; Java gets null if a
// step throws.
JNIEXPORT jintArray JNICALL Java_velom_ValueOfInfo_getAllDecisions(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] { return HandlesOf(env, self, Decisions); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_ValueOfInfo_getAllDecisionIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return IdsOf(env, self, Decisions); });
}

JNIEXPORT jintArray JNICALL Java_velom_ValueOfInfo_getAllActions(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] { return HandlesOf(env, self, Actions); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_ValueOfInfo_getAllActionIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return IdsOf(env, self, Actions); });
}

// Same checks and refusal form as setDecision, with the point-of-view text.
JNIEXPORT void JNICALL Java_velom_ValueOfInfo_setPointOfView__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        EditRequest(env, self, node, "Cannot set point of view on ValueOfInfo object to node ", "",
                    [node](ZUN_valueOfInfo& request) { return request.SetPointOfView(node); });
    });
}

JNIEXPORT void JNICALL Java_velom_ValueOfInfo_setPointOfView__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    CallDependentWithNodeHandle(Java_velom_ValueOfInfo_setPointOfView__I, env, self, node);
}

// Negative while no point of view is set; getPointOfViewId maps that to null through
// IdOfNamedNode.
JNIEXPORT jint JNICALL Java_velom_ValueOfInfo_getPointOfView(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return RequestOf(env, self).GetPointOfView();
    });
}

JNIEXPORT jstring JNICALL Java_velom_ValueOfInfo_getPointOfViewId(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        return IdOfNamedNode(env, self, RequestOf(env, self).GetPointOfView());
    });
}

// Handles from GetIndexingNodes; getIndexingNodeIds gives the same list as ids.
JNIEXPORT jintArray JNICALL Java_velom_ValueOfInfo_getIndexingNodes(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] { return HandlesOf(env, self, IndexingNodes); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_ValueOfInfo_getIndexingNodeIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return IdsOf(env, self, IndexingNodes); });
}

// The value matrix goes to Java flat, all GetSize() items in GetItems order and without its
// dimensions, copied while the monitors are held.
JNIEXPORT jdoubleArray JNICALL Java_velom_ValueOfInfo_getValues(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        const ZUN_doubleMatrix& values = RequestOf(env, self).GetValues();
        return ToJavaDoubleArray(env, values.GetItems(), values.GetSize());
    });
}
