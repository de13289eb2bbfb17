// velom.Network: the parameters of DeMorgan nodes — the prior belief, and the
// type and weight of each parent; inside the plate of a dynamic network also
// of each temporal parent of an order. An ordinary parent is given by its
// position in the node's parent list or by its id; a temporal parent by its
// position among the node's temporal parents of the order or by its id. The
// String forms map node and parent and call the all-int forms; a parent is
// mapped before the node's definition type is checked.
#include <stdexcept>
#include <string>

#include "core/arrays.h"
#include "core/numbers.h"
#include "core/status.h"
#include "defs/demorgan.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// The first position of the parent id among the child's temporal parents of
// the order; an order or child without temporal parents has none.
int TemporalParentIdToIndex(JNIEnv* env, jobject self, jint child, jint order, jstring parent) {
    ZUN_network& network = GetJavaNetwork(env, self);
    // The child is validated before the parent id is looked at, so a bad child handle is what gets
    // reported when both are wrong. The record also supplies the child's id for the message below.
    const ZUN_node& node = ValidateNodeHandle(network, child);
    // Kept only to quote the parent id in the refusal text below.
    const JavaStringToUtf8 parentId(env, parent);
    // The search compares handles, so the parent id is turned into its handle before the temporal
    // parent list is read.
    const int parentHandle = NodeIdToHandle(env, network, parent);
    ZUN_intArray parents;
    // A refused order or child leaves the list empty, which the search below reports.
    network.GetTemporalParents(child, order, parents);
    // IndexOf gives the first matching position, or a negative value when the handle is absent.
    // For a temporal parent list of handles [4, 9, 4] and parent handle 4, the result is 0.
    const int position = parents.IndexOf(parentHandle);
    if (position < 0)
        throw std::invalid_argument("Node '" + NodeIdText(node) + "' is not a temporal child of node '" +
                                    parentId.str() + "' with order " + std::to_string(order));
    // The position counts only the temporal parents of this order. That is the index the (node,
    // order, index) forms take, not a position in the ordinary parent list.
    return position;
}

// Calls the (node, order, temporal parent index) form with the position of
// the parent id; when it does not resolve, the Java exception is left pending
// and the result is Result{}.
template <typename Result, typename... Params, typename... Args>
Result CallWithTemporalParentIndex(Result (*indexForm)(JNIEnv*, jobject, jint, jint, jint, Params...), JNIEnv* env,
                                   jobject self, jint node, jint order, jstring parent, Args... args) {
    // TemporalParentIdToIndex throws rather than return a negative position. So -1 can only come
    // from RunEntryPoint's fallback, after the exception was left pending in Java.
    constexpr jint kUnresolved = -1;
    const jint index =
        RunEntryPoint(env, kUnresolved, [&] { return TemporalParentIdToIndex(env, self, node, order, parent); });
    // Returning here keeps the index form from running with a pending exception. A default-built
    // Result is 0 for jint and jdouble, and a plain return when Result is void.
    if (index == kUnresolved) return Result();
    // Extra arguments, such as the new type or weight, follow the index in the order the index
    // form declares them.
    return indexForm(env, self, node, order, index, args...);
}

// The texts of the parameters the definition refuses, the engine logging nothing.
std::string ParentIndexText(JNIEnv* env, jobject self, jint node, jint parentIndex) {
    // The reason lambdas call this to build their text, so the node record is fetched again to
    // read its parent count.
    ZUN_network& network = GetJavaNetwork(env, self);
    const ZUN_node& record = ValidateNodeHandle(network, node);
    // The bound is the size of the node's ordinary parent list, qualified by the quoted node id.
    // With three parents and index 5, the text names index 5 against a size of 3.
    return InvalidIndexText("parent index", parentIndex, record.GetParents().GetSize(), "node " + QuotedId(record));
}

// Separates two causes of a temporal refusal: an order with no temporal definition, and an index
// outside the temporal parents of an order that has one.
std::string TemporalParentText(JNIEnv* env, jobject self, jint node, jint order, jint parentIndex) {
    ZUN_network& network = GetJavaNetwork(env, self);
    const ZUN_node& record = ValidateNodeHandle(network, node);
    // Checked first because the temporal parent list of such an order is empty, which would
    // otherwise be reported as an index past a list of size 0.
    if (record.GetDefinition()->GetTemporalDefinition(order) == nullptr) return NoTemporalDefinitionText(record, order);
    ZUN_intArray parents;
    // The count of temporal parents of this order is the bound named in the text.
    network.GetTemporalParents(node, order, parents);
    return InvalidIndexText("temporal parent index", parentIndex, parents.GetSize(),
                            "node " + QuotedId(record) + " and order " + std::to_string(order));
}

std::string UnitWeightText(JNIEnv* env, jobject self, jint node, const std::string& what, double value) {
    // Shared range text for the prior belief and both weight setters. It names the quantity, the
    // quoted node and the refused value, and says the value is not within 0..1.
    return what + " of node " + QuotedNode(GetJavaNetwork(env, self), node) + " (" + DoubleText(value) +
           ") is not within 0..1";
}

// A weight read answers -1.0 for a position it does not know.
template <typename Reason>
jdouble CheckedWeight(const CallLog& log, const char* operation, double weight, Reason&& reason) {
    // Any negative weight counts as a failure, not just -1.0. The read carries no status of its
    // own, so -1 is handed to Fail and the reason lambda ignores it.
    if (weight < 0.0) log.Fail(operation, -1, [&](int) { return reason(); });
    // A weight that passes the sign check goes back to Java unchanged.
    return weight;
}

}  // namespace

// ---- Prior belief ----

// A belief outside [0, 1] is refused by the engine, which keeps the old one;
// the refusal is reported rather than dropped.
JNIEXPORT void JNICALL Java_velom_Network_setDeMorganPriorBelief__ID(JNIEnv* env, jobject self, jint node,
                                                                    jdouble belief) {
    // Exceptions thrown inside the lambda, such as from the handle or definition lookup, become a
    // pending Java exception instead of crossing the JNI boundary.
    RunVoidEntryPoint(env, [&] {
        // The log is tied to the network of the Java object and reports a refusal under the
        // operation name it is given.
        const CallLog log(GetJavaNetwork(env, self));
        // The engine's status decides success, and the reason lambda is evaluated to build text
        // for a refusal. Its status argument is ignored because the range text is the only one
        // given here.
        log.Check("SetPriorBelief", GetDeMorganDefinition(env, self, node).SetPriorBelief(belief),
                  [&](int) { return UnitWeightText(env, self, node, "Prior belief", belief); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganPriorBelief__Ljava_lang_String_2D(JNIEnv* env, jobject self,
                                                                                      jstring node,
                                                                                      jdouble belief) {
    // Maps the node id to its handle and forwards the belief to the int form, so both forms share
    // one set of checks.
    CallWithNodeHandle(Java_velom_Network_setDeMorganPriorBelief__ID, env, self, node, belief);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganPriorBelief__I(JNIEnv* env, jobject self, jint node) {
    // 0.0 is the fallback returned when the lambda throws; Java then sees the pending exception.
    return RunEntryPoint(env, jdouble{0.0}, [&] { return GetDeMorganDefinition(env, self, node).GetPriorBelief(); });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganPriorBelief__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                        jstring node) {
    // Node id mapped to its handle; the int form does the read.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganPriorBelief__I, env, self, node);
}

// ---- Parent types ----

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentType__III(JNIEnv* env, jobject self, jint node,
                                                                    jint parentIndex, jint type) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // The type value is passed through unchecked here. Whatever status the engine refuses with
        // is reported as a bad parent index.
        log.Check("SetParentType", GetDeMorganDefinition(env, self, node).SetParentType(parentIndex, type),
                  [&](int) { return ParentIndexText(env, self, node, parentIndex); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentType__Ljava_lang_String_2II(JNIEnv* env, jobject self,
                                                                                      jstring node,
                                                                                      jint parentIndex, jint type) {
    // Node id mapped first; the parent index is passed on as given.
    CallWithNodeHandle(Java_velom_Network_setDeMorganParentType__III, env, self, node, parentIndex, type);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentType__ILjava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                      jint node, jstring parent,
                                                                                      jint type) {
    // The parent id is turned into its position in the node's parent list. The (int, int, int)
    // form then checks that position against the parent count.
    CallWithParentIndex(Java_velom_Network_setDeMorganParentType__III, env, self, node, parent, type);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentType__Ljava_lang_String_2Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring node, jstring parent, jint type) {
    // Two hops: this maps the node id, then the (int, String) form maps the parent id.
    CallWithNodeHandle(Java_velom_Network_setDeMorganParentType__ILjava_lang_String_2I, env, self, node, parent, type);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganParentType__II(JNIEnv* env, jobject self, jint node,
                                                                   jint parentIndex) {
    // 0 is the fallback returned when the lambda throws; Java sees the exception.
    return RunEntryPoint(env, jint{0}, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // A type read fails with its negative answer as the status.
        return log.CheckAnswer("GetParentType", GetDeMorganDefinition(env, self, node).GetParentType(parentIndex),
                               [&](int) { return ParentIndexText(env, self, node, parentIndex); });
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganParentType__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                     jstring node,
                                                                                     jint parentIndex) {
    // Node id mapped; the parent index is passed on as given.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganParentType__II, env, self, node, parentIndex);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganParentType__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jint node, jstring parent) {
    // Parent id mapped to its index in the ordinary parent list before the read.
    return CallWithParentIndex(Java_velom_Network_getDeMorganParentType__II, env, self, node, parent);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganParentType__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring parent) {
    // Node id first, then the (int, String) form maps the parent id.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganParentType__ILjava_lang_String_2, env, self, node,
                              parent);
}

// ---- Parent weights ----

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentWeight__IID(JNIEnv* env, jobject self, jint node,
                                                                      jint parentIndex, jdouble weight) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        ZUN_demorgan& definition = GetDeMorganDefinition(env, self, node);
        // The status tells the two refusals apart. ZUN_INVALID_VALUE means the weight is out of
        // range, and any other failing status is blamed on the index.
        log.CheckAnswer("SetParentWeight", definition.SetParentWeight(parentIndex, weight), [&](int status) {
            // With parent index 2 and weight 1.3, a range refusal gives text naming "Weight of
            // parent 2", the node and the value 1.3.
            if (status == ZUN_INVALID_VALUE)
                return UnitWeightText(env, self, node, "Weight of parent " + std::to_string(parentIndex), weight);
            return ParentIndexText(env, self, node, parentIndex);
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentWeight__Ljava_lang_String_2ID(JNIEnv* env, jobject self,
                                                                                        jstring node,
                                                                                        jint parentIndex,
                                                                                        jdouble weight) {
    // Node id mapped; index and weight passed on unchanged.
    CallWithNodeHandle(Java_velom_Network_setDeMorganParentWeight__IID, env, self, node, parentIndex, weight);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentWeight__ILjava_lang_String_2D(JNIEnv* env, jobject self,
                                                                                        jint node, jstring parent,
                                                                                        jdouble weight) {
    // Parent id mapped to its position in the ordinary parent list, then the weight is set by
    // index.
    CallWithParentIndex(Java_velom_Network_setDeMorganParentWeight__IID, env, self, node, parent, weight);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganParentWeight__Ljava_lang_String_2Ljava_lang_String_2D(
    JNIEnv* env, jobject self, jstring node, jstring parent, jdouble weight) {
    // Node id first, then the (int, String) form maps the parent id.
    CallWithNodeHandle(Java_velom_Network_setDeMorganParentWeight__ILjava_lang_String_2D, env, self, node, parent,
                       weight);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganParentWeight__II(JNIEnv* env, jobject self, jint node,
                                                                        jint parentIndex) {
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // The definition's answer is judged by its sign, since a weight read has no separate
        // status.
        return CheckedWeight(log, "GetParentWeight",
                             GetDeMorganDefinition(env, self, node).GetParentWeight(parentIndex),
                             [&] { return ParentIndexText(env, self, node, parentIndex); });
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganParentWeight__Ljava_lang_String_2I(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node,
                                                                                          jint parentIndex) {
    // Node id mapped; the int form reads and checks the weight.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganParentWeight__II, env, self, node, parentIndex);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganParentWeight__ILjava_lang_String_2(JNIEnv* env,
                                                                                          jobject self, jint node,
                                                                                          jstring parent) {
    // Parent id mapped to its ordinary parent index before the read.
    return CallWithParentIndex(Java_velom_Network_getDeMorganParentWeight__II, env, self, node, parent);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganParentWeight__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring parent) {
    // Node id first, then the parent id through the (int, String) form.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganParentWeight__ILjava_lang_String_2, env, self, node,
                              parent);
}

// ---- Temporal parent types ----

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganTemporalParentType__III(JNIEnv* env, jobject self, jint node,
                                                                            jint order, jint parentIndex) {
    return RunEntryPoint(env, jint{0}, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // A negative answer is the failure. The text says whether the order lacks a temporal
        // definition or the index is out of range for it.
        return log.CheckAnswer("GetTemporalParentType",
                               GetDeMorganDefinition(env, self, node).GetTemporalParentType(order, parentIndex),
                               [&](int) { return TemporalParentText(env, self, node, order, parentIndex); });
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganTemporalParentType__Ljava_lang_String_2II(
    JNIEnv* env, jobject self, jstring node, jint order, jint parentIndex) {
    // Node id mapped; order and temporal parent index passed on as given.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganTemporalParentType__III, env, self, node, order,
                              parentIndex);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganTemporalParentType__IILjava_lang_String_2(
    JNIEnv* env, jobject self, jint node, jint order, jstring parent) {
    // The parent id is looked up among the temporal parents of this order, not the ordinary
    // parents. A failed lookup leaves a pending exception and returns 0 without reading the type.
    return CallWithTemporalParentIndex(Java_velom_Network_getDeMorganTemporalParentType__III, env, self, node, order,
                                       parent);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDeMorganTemporalParentType__Ljava_lang_String_2ILjava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jint order, jstring parent) {
    // Node id first, then the temporal parent id within the given order.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganTemporalParentType__IILjava_lang_String_2, env, self,
                              node, order, parent);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentType__IIII(JNIEnv* env, jobject self, jint node,
                                                                             jint order, jint parentIndex,
                                                                             jint type) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // For any refusal status the text comes from TemporalParentText; the type value is not
        // named in it.
        log.Check("SetTemporalParentType",
                  GetDeMorganDefinition(env, self, node).SetTemporalParentType(order, parentIndex, type),
                  [&](int) { return TemporalParentText(env, self, node, order, parentIndex); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentType__Ljava_lang_String_2III(
    JNIEnv* env, jobject self, jstring node, jint order, jint parentIndex, jint type) {
    // Node id mapped; order, index and type forwarded unchanged.
    CallWithNodeHandle(Java_velom_Network_setDeMorganTemporalParentType__IIII, env, self, node, order, parentIndex,
                       type);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentType__IILjava_lang_String_2I(
    JNIEnv* env, jobject self, jint node, jint order, jstring parent, jint type) {
    // The temporal parent id is mapped within the order. If it does not resolve, the setter is not
    // called.
    CallWithTemporalParentIndex(Java_velom_Network_setDeMorganTemporalParentType__IIII, env, self, node, order,
                                parent, type);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentType__Ljava_lang_String_2ILjava_lang_String_2I(
    JNIEnv* env, jobject self, jstring node, jint order, jstring parent, jint type) {
    // Node id first, then the (int, int, String) form maps the temporal parent id.
    CallWithNodeHandle(Java_velom_Network_setDeMorganTemporalParentType__IILjava_lang_String_2I, env, self, node,
                       order, parent, type);
}

// ---- Temporal parent weights ----

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganTemporalParentWeight__III(JNIEnv* env, jobject self,
                                                                                 jint node, jint order,
                                                                                 jint parentIndex) {
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // Same sign check as the ordinary weight read, with the temporal text distinguishing a
        // missing order from a bad index.
        return CheckedWeight(log, "GetTemporalParentWeight",
                             GetDeMorganDefinition(env, self, node).GetTemporalParentWeight(order, parentIndex),
                             [&] { return TemporalParentText(env, self, node, order, parentIndex); });
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganTemporalParentWeight__Ljava_lang_String_2II(
    JNIEnv* env, jobject self, jstring node, jint order, jint parentIndex) {
    // Node id mapped; order and index forwarded to the int form.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganTemporalParentWeight__III, env, self, node, order,
                              parentIndex);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getDeMorganTemporalParentWeight__IILjava_lang_String_2(
    JNIEnv* env, jobject self, jint node, jint order, jstring parent) {
    // Temporal parent id mapped within the order; 0.0 is returned with a pending exception if it
    // does not resolve.
    return CallWithTemporalParentIndex(Java_velom_Network_getDeMorganTemporalParentWeight__III, env, self, node,
                                       order, parent);
}

JNIEXPORT jdouble JNICALL
Java_velom_Network_getDeMorganTemporalParentWeight__Ljava_lang_String_2ILjava_lang_String_2(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node, jint order,
                                                                                          jstring parent) {
    // Node id first, then the temporal parent id through the (int, int, String) form.
    return CallWithNodeHandle(Java_velom_Network_getDeMorganTemporalParentWeight__IILjava_lang_String_2, env, self,
                              node, order, parent);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentWeight__IIID(JNIEnv* env, jobject self,
                                                                               jint node, jint order,
                                                                               jint parentIndex, jdouble weight) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetTemporalParentWeight",
                  GetDeMorganDefinition(env, self, node).SetTemporalParentWeight(order, parentIndex, weight),
                  [&](int status) {
                      // Same split as the ordinary weight setter. ZUN_INVALID_VALUE gives the
                      // range text naming both the temporal parent index and the order, and other
                      // statuses go to TemporalParentText.
                      if (status == ZUN_INVALID_VALUE)
                          return UnitWeightText(env, self, node,
                                                "Weight of temporal parent " + std::to_string(parentIndex) +
                                                    " of order " + std::to_string(order),
                                                weight);
                      return TemporalParentText(env, self, node, order, parentIndex);
                  });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentWeight__Ljava_lang_String_2IID(
    JNIEnv* env, jobject self, jstring node, jint order, jint parentIndex, jdouble weight) {
    // Node id mapped; order, index and weight passed on unchanged.
    CallWithNodeHandle(Java_velom_Network_setDeMorganTemporalParentWeight__IIID, env, self, node, order, parentIndex,
                       weight);
}

JNIEXPORT void JNICALL Java_velom_Network_setDeMorganTemporalParentWeight__IILjava_lang_String_2D(
    JNIEnv* env, jobject self, jint node, jint order, jstring parent, jdouble weight) {
    // The temporal parent id is mapped within the order before the weight is set by index.
    CallWithTemporalParentIndex(Java_velom_Network_setDeMorganTemporalParentWeight__IIID, env, self, node, order,
                                parent, weight);
}

JNIEXPORT void JNICALL
Java_velom_Network_setDeMorganTemporalParentWeight__Ljava_lang_String_2ILjava_lang_String_2D(JNIEnv* env,
                                                                                           jobject self,
                                                                                           jstring node, jint order,
                                                                                           jstring parent,
                                                                                           jdouble weight) {
    // Node id first, then the temporal parent id through the (int, int, String) form.
    CallWithNodeHandle(Java_velom_Network_setDeMorganTemporalParentWeight__IILjava_lang_String_2D, env, self, node,
                       order, parent, weight);
}
