// velom.Network: the temporal structure of a dynamic network — the slice
// count, the nodes' temporal types, temporal arcs with their orders, the
// queries on temporal parents, children and orders, and unrolling into a new
// static network. The String forms map the ids to handles, in the order of the
// Java arguments, and call the int forms.
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/status.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_Network.h"

namespace {

// Every order: the bound the engine takes for "all temporal orders".
constexpr int kAllOrders = 2147483647;

// Why a temporal query on the node was refused: the node outside the plate,
// or an order (a slice for the unrolled parents) below 1.
std::string TemporalQueryText(const ZUN_network& network, int node, int order, const char* what) {
    // The plate test comes first, so a node outside the plate is blamed whatever the order is;
    // only a plate node gets the order text. For example, order 0 with what "slice" gives "Invalid
    // slice 0: it must be 1 or more".
    if (network.GetTemporalType(node) != ZUN_TEMPORAL_PLATE) return NotInPlateText(network, node);
    return std::string("Invalid ") + what + " " + std::to_string(order) + ": it must be 1 or more";
}

// Why the temporal arc was refused, for an arc to add or one to delete: the
// check that refused it says.
std::string TemporalArcText(ZUN_network& network, int parent, int child, int order, bool adding) {
    std::string why;
    // The check is run again only to fill why, and its result is ignored. The adding flag lets one
    // helper serve both addTemporalArc and deleteTemporalArc.
    network.CheckTemporalArc(parent, child, order, adding, &why);
    return why;
}

// Calls the int form with the handles of the parent id, then the child id,
// and the order; when either id does not resolve, the Java exception is left
// pending and the result is Result{}.
template <typename Result>
Result CallWithTwoNodeHandles(Result (*intForm)(JNIEnv*, jobject, jint, jint, jint), JNIEnv* env, jobject self,
                              jstring parent, jstring child, jint order) {
    // resolved is set only after both ids map to handles. If GetJavaNetwork or either
    // NodeIdToHandle throws, the lambda stops early, resolved stays false, and the int form is
    // never called with the zero handles.
    bool resolved = false;
    jint parentHandle = 0;
    jint childHandle = 0;
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        parentHandle = NodeIdToHandle(env, network, parent);
        childHandle = NodeIdToHandle(env, network, child);
        resolved = true;
    });
    // For the void int forms this is a plain return. For jboolean it is JNI_FALSE, matching the
    // defaults the int forms give on failure.
    if (!resolved) return Result();
    // The int form fetches the network again and validates both handles itself, so the handles are
    // passed on without further checks.
    return intForm(env, self, parentHandle, childHandle, order);
}

// The (node, order) pairs of a parent or child query as TemporalInfo[].
using OrderedNodes = std::vector<std::pair<int, int>>;

// TemporalInfo(handle, id, order) per pair, in vector order.
jobjectArray ToJavaTemporalInfoArray(JNIEnv* env, const ZUN_network& network, const OrderedNodes& nodes) {
    // The class and the constructor are looked up on every call. The signature (int, String, int)
    // takes the handle, the node id and the order, in that order.
    const LocalRef<jclass> type(env, env->FindClass("velom/TemporalInfo"));
    if (type.get() == nullptr) throw java_exception_pending();
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(ILjava/lang/String;I)V");
    if (constructor == nullptr) throw java_exception_pending();
    const jsize count = static_cast<jsize>(nodes.size());
    // The slots start null and the loop fills every one. An empty vector gives an empty Java array
    // rather than null.
    const jobjectArray result = env->NewObjectArray(count, type.get(), nullptr);
    if (result == nullptr) throw java_exception_pending();
    for (jsize i = 0; i < count; ++i) {
        // The first item of a pair is the node handle and the second is its temporal order.
        const auto& [handle, order] = nodes[static_cast<std::size_t>(i)];
        // The id is read through the handle the engine returned, so the TemporalInfo carries both
        // the handle and its id string.
        const LocalRef<jstring> id(env, NewJavaString(env, network.GetNode(handle)->GetId()));
        const LocalRef<jobject> info(env, env->NewObject(type.get(), constructor, handle, id.get(), order));
        if (info.get() == nullptr) throw java_exception_pending();
        // The element is stored in the array while info is still in scope, inside the same loop
        // pass.
        env->SetObjectArrayElement(result, i, info.get());
    }
    return result;
}

// This holds the body shared by both int forms of getUnrolledParents. order is the slice bound,
// and the one-argument form passes kAllOrders. It does not catch anything itself: both callers run
// it inside RunEntryPoint, which turns its throws into Java exceptions.
jobjectArray UnrolledParents(JNIEnv* env, jobject self, jint node, int order) {
    ZUN_network& network = GetJavaNetwork(env, self);
    ValidateNodeHandle(network, node);
    OrderedNodes parents;
    // Check is given the engine's status and a lambda that builds the refusal text. Here the
    // lambda ignores the status and calls the order a "slice" in the message.
    const CallLog log(network);
    log.Check("GetUnrolledParents", network.GetUnrolledParents(node, order, parents),
              [&](int) { return TemporalQueryText(network, node, order, "slice"); });
    // The pairs come straight from the engine, so each parent keeps the order the engine gave it,
    // unlike getTemporalParents.
    return ToJavaTemporalInfoArray(env, network, parents);
}

}  // namespace

// ---- Slices and temporal types ----

JNIEXPORT jint JNICALL Java_velom_Network_getSliceCount(JNIEnv* env, jobject self) {
    // When the network cannot be fetched, the entry point returns the default 0.
    return RunEntryPoint(env, jint{0}, [&] { return jint{GetJavaNetwork(env, self).GetSliceCount()}; });
}

// A count below 1 is refused by the engine, which keeps the old count; the
// refusal is reported rather than dropped, so that the caller learns of it.
JNIEXPORT void JNICALL Java_velom_Network_setSliceCount(JNIEnv* env, jobject self, jint count) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // CallWithLog takes the engine call as a lambda. count is captured by value for the text,
        // so 0 gives "Invalid slice count 0: it must be 1 or more".
        CallWithLog(network, "SetSliceCount", [&] { return network.SetSliceCount(count); }, [count](int) {
            return "Invalid slice count " + std::to_string(count) + ": it must be 1 or more";
        });
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeTemporalType__I(JNIEnv* env, jobject self, jint node) {
    // A handle that fails ValidateNodeHandle makes this return the default 0, so the engine is
    // never asked about an unknown node.
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        return jint{network.GetTemporalType(node)};
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeTemporalType__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    // CallWithNodeHandle maps the id to a handle and calls the int form above. The int form
    // repeats the handle check.
    return CallWithNodeHandle(Java_velom_Network_getNodeTemporalType__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalType__II(JNIEnv* env, jobject self, jint node, jint type) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        const CallLog log(network);
        // The type is passed to the engine unchecked. A refused type is explained by the lambda
        // below, which runs only on failure.
        log.Check("setNodeTemporalType", network.SetTemporalType(node, type), [&](int) {
            // The check that refused the type says why.
            std::string why;
            // The engine's check is asked again only to fill why; its return value is not used.
            network.CheckTemporalType(node, type, &why);
            return why;
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalType__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                   jstring node, jint type) {
    CallWithNodeHandle(Java_velom_Network_setNodeTemporalType__II, env, self, node, type);
}

// ---- Temporal arcs ----

JNIEXPORT void JNICALL Java_velom_Network_addTemporalArc__III(JNIEnv* env, jobject self, jint parent, jint child,
                                                             jint order) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Emptied before the handles are checked, so that a failure reports
        // only what this call logged.
        EmptyLog(network);
        // Both handles are validated before the engine call, so a bad handle is reported without
        // AddTemporalArc being called.
        ValidateNodeHandle(network, parent);
        ValidateNodeHandle(network, child);
        // adding is true here, so the text explains a refused addition. The order is passed as
        // given, and any range rule on it is left to the engine.
        CallWithLog(network, "AddTemporalArc", [&] { return network.AddTemporalArc(parent, child, order); },
                    [&](int) { return TemporalArcText(network, parent, child, order, true); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_addTemporalArc__Ljava_lang_String_2Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring parent, jstring child, jint order) {
    // Both ids are resolved, parent first, before the int form empties the log and adds the arc.
    CallWithTwoNodeHandles(Java_velom_Network_addTemporalArc__III, env, self, parent, child, order);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteTemporalArc__III(JNIEnv* env, jobject self, jint parent,
                                                                jint child, jint order) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, parent);
        ValidateNodeHandle(network, child);
        // Here the log is opened only after both handles pass, and the log is not emptied first as
        // it is for adding.
        const CallLog log(network);
        // adding is false, so the same helper explains a refused deletion, for example of an arc
        // that does not exist at that order.
        log.Check("RemoveTemporalArc", network.RemoveTemporalArc(parent, child, order),
                  [&](int) { return TemporalArcText(network, parent, child, order, false); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteTemporalArc__Ljava_lang_String_2Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring parent, jstring child, jint order) {
    CallWithTwoNodeHandles(Java_velom_Network_deleteTemporalArc__III, env, self, parent, child, order);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_temporalArcExists__III(JNIEnv* env, jobject self, jint parent,
                                                                    jint child, jint order) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, parent);
        ValidateNodeHandle(network, child);
        // The engine's bool becomes JNI_TRUE or JNI_FALSE. A handle that fails validation also
        // yields JNI_FALSE, through the entry point's default.
        return ToJavaBoolean(network.TemporalArcExists(parent, child, order));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_temporalArcExists__Ljava_lang_String_2Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring parent, jstring child, jint order) {
    return CallWithTwoNodeHandles(Java_velom_Network_temporalArcExists__III, env, self, parent, child, order);
}

// ---- Orders ----

JNIEXPORT jint JNICALL Java_velom_Network_getMaxTemporalOrder(JNIEnv* env, jobject self) {
    // This is one value for the whole network, with no node or order argument, so nothing needs
    // checking before the call.
    return RunEntryPoint(env, jint{0}, [&] { return jint{GetJavaNetwork(env, self).GetMaxTemporalOrder()}; });
}

// A node outside the plate gets the engine's ZUN_OUT_OF_RANGE as its answer.
JNIEXPORT jint JNICALL Java_velom_Network_getMaxNodeTemporalOrder__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        // The engine's result is returned as it is, with no log check. A negative status therefore
        // reaches Java as an ordinary int, not as an exception.
        return jint{network.GetMaxNodeTemporalOrder(node)};
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getMaxNodeTemporalOrder__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getMaxNodeTemporalOrder__I, env, self, node);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getTemporalOrders__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        // The engine fills orders only when the node is in the plate. Otherwise Check reports the
        // plate refusal and nothing is returned.
        ZUN_intArray orders;
        const CallLog log(network);
        log.Check("GetTemporalOrders", network.GetTemporalOrders(node, orders),
                  [&](int) { return NotInPlateText(network, node); });
        // The array is built only after Check has passed, so a refused query never yields a partly
        // filled array.
        return ToJavaIntArray(env, orders);
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getTemporalOrders__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalOrders__I, env, self, node);
}

// ---- Temporal children and parents ----

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getTemporalChildren__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        OrderedNodes children;
        const CallLog log(network);
        // Unlike the parents query, children come back from the engine already paired with their
        // orders.
        log.Check("GetTemporalChildren", network.GetTemporalChildren(node, children),
                  [&](int) { return NotInPlateText(network, node); });
        return ToJavaTemporalInfoArray(env, network, children);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getTemporalChildren__Ljava_lang_String_2(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalChildren__I, env, self, node);
}

// The engine lists the parents of exactly that order; each gets the order asked for.
JNIEXPORT jobjectArray JNICALL Java_velom_Network_getTemporalParents__II(JNIEnv* env, jobject self, jint node,
                                                                        jint order) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        ZUN_intArray parents;
        const CallLog log(network);
        // The order is passed unchecked. A plate node with order 0 is refused with "Invalid
        // temporal order 0: it must be 1 or more".
        log.Check("GetTemporalParents", network.GetTemporalParents(node, order, parents),
                  [&](int) { return TemporalQueryText(network, node, order, "temporal order"); });
        OrderedNodes withOrders;
        // The reserve matches the engine's count, so the loop below never reallocates.
        withOrders.reserve(static_cast<std::size_t>(parents.GetSize()));
        for (int parent : parents) withOrders.emplace_back(parent, order);
        // The result is built with the same helper as the children and unrolled parents, so all
        // three return TemporalInfo[] of the same shape.
        return ToJavaTemporalInfoArray(env, network, withOrders);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getTemporalParents__Ljava_lang_String_2I(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node,
                                                                                          jint order) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalParents__II, env, self, node, order);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getUnrolledParents__II(JNIEnv* env, jobject self, jint node,
                                                                        jint order) {
    // The entry point catches what UnrolledParents throws and returns null in that case.
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return UnrolledParents(env, self, node, order); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getUnrolledParents__Ljava_lang_String_2I(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node,
                                                                                          jint order) {
    return CallWithNodeHandle(Java_velom_Network_getUnrolledParents__II, env, self, node, order);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getUnrolledParents__I(JNIEnv* env, jobject self, jint node) {
    // kAllOrders is the largest int, so no slice bound excludes a parent.
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] { return UnrolledParents(env, self, node, kAllOrders); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getUnrolledParents__Ljava_lang_String_2(JNIEnv* env,
                                                                                         jobject self,
                                                                                         jstring node) {
    // This follows the same path as the int form, with the id resolved first.
    return CallWithNodeHandle(Java_velom_Network_getUnrolledParents__I, env, self, node);
}

// ---- Unrolling ----

JNIEXPORT jobject JNICALL Java_velom_Network_unroll(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The Java network is created before unrolling, because the engine writes into the native
        // network behind it.
        const LocalRef<jobject> unrolled(env, NewJavaNetwork(env));
        std::vector<int> mapping;
        // On failure the new Java network is dropped, and freed by its cleaner.
        const CallLog log(network);
        // The target is the native network of the new Java object, fetched through its local
        // reference. mapping is filled by the engine alongside the unrolled network.
        log.Check("UnrollNetwork", network.UnrollNetwork(GetJavaNetwork(env, unrolled.get()), mapping),
                  [](int status) {
                      // Only ZUN_OUT_OF_RANGE gets its own text. Every other failing status is
                      // given an empty string.
                      return status == ZUN_OUT_OF_RANGE ? std::string("The network has no temporal structure to unroll")
                                                        : std::string();
                  });
        // The mapping's length is whatever the engine produced, and it is copied into Java as it
        // stands.
        const jsize count = static_cast<jsize>(mapping.size());
        const LocalRef<jintArray> handles(env, env->NewIntArray(count));
        if (handles.get() == nullptr) throw java_exception_pending();
        // This copies the engine's ints straight into the jint array with no conversion step.
        env->SetIntArrayRegion(handles.get(), 0, count, mapping.data());
        const LocalRef<jclass> type(env, env->FindClass("velom/UnrollResults"));
        if (type.get() == nullptr) throw java_exception_pending();
        // UnrollResults is built from the new network and the handle mapping, in that order of
        // arguments.
        const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(Lvelom/Network;[I)V");
        if (constructor == nullptr) throw java_exception_pending();
        // results is not wrapped in a LocalRef because it is the local reference handed back to
        // Java. The unrolled network stays reachable through it after its own LocalRef ends.
        const jobject results = env->NewObject(type.get(), constructor, unrolled.get(), handles.get());
        if (results == nullptr) throw java_exception_pending();
        return results;
    });
}
