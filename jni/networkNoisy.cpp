// velom.Network: what is particular to noisy-MAX nodes — the strength order of
// each parent's outcomes, the CPT expanded from the noisy parameters, and the
// parameters in Henrion's form. A parent is given by its position in the
// node's parent list or by its id; String nodes and parents are mapped to the
// handle and position and the (int, int) forms called.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/status.h"
#include "defs/noisyMax.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// Looks up the node record that owns a definition, through the definition's own network and
// handle. Every caller uses it only while composing a refusal message, so the lookup happens just
// on the failure paths.
const ZUN_node& NodeOf(const ZUN_noisyMAX& definition) {
    return *definition.GetNetwork()->GetNode(definition.GetHandle());
}

// The synchronisation methods below neither look at the node nor change
// anything, but like every call they fail once the network has been closed.
// A node given by id must at least be given: null is refused as every other
// method refuses it, though the id is not looked up.
void RequireNodeId(jstring node) {
    // Only nullness is tested. An id that names no node in this network still passes, and the
    // synchronisation call succeeds.
    if (node == nullptr) throw std::invalid_argument("Invalid node identifier: null");
}

// The network is fetched and discarded so that a closed network raises its error inside
// RunEntryPoint. Otherwise the body reaches its return and the answer is JNI_TRUE; JNI_FALSE is
// the value passed for a failed call.
jboolean TrueWhileOpen(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        static_cast<void>(GetJavaNetwork(env, self));
        return jboolean{JNI_TRUE};
    });
}

// The network is checked before the id. On a closed network that failure is the one reported, even
// when the id is also null.
jboolean TrueWhileOpen(JNIEnv* env, jobject self, jstring node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        static_cast<void>(GetJavaNetwork(env, self));
        RequireNodeId(node);
        return jboolean{JNI_TRUE};
    });
}

// Same check as the boolean form, with no result: a closed network fails, and anything else
// returns with no effect.
void NothingWhileOpen(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] { static_cast<void>(GetJavaNetwork(env, self)); });
}

// Same order as in the boolean form: the network first, then the null id.
void NothingWhileOpen(JNIEnv* env, jobject self, jstring node) {
    RunVoidEntryPoint(env, [&] {
        static_cast<void>(GetJavaNetwork(env, self));
        RequireNodeId(node);
    });
}

}  // namespace

// ---- Strength orders of the parents' outcomes ----

JNIEXPORT jintArray JNICALL Java_velom_Network_getNoisyParentStrengths__II(JNIEnv* env, jobject self, jint node,
                                                                           jint parentIndex) {
    // The definition is fetched before the parent index is checked, so a node that is not
    // noisy-MAX is reported ahead of a bad index. The index is checked against the network's
    // parent list before GetParentOutcomeStrengths sees it.
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        ValidateParentIndex(GetJavaNetwork(env, self), node, parentIndex);
        return ToJavaIntArray(env, definition.GetParentOutcomeStrengths(parentIndex));
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getNoisyParentStrengths__Ljava_lang_String_2I(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jstring node,
                                                                                             jint parentIndex) {
    // CallWithNodeHandle turns the node id into its handle and forwards the remaining arguments
    // unchanged to the (int, int) form.
    return CallWithNodeHandle(Java_velom_Network_getNoisyParentStrengths__II, env, self, node, parentIndex);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getNoisyParentStrengths__ILjava_lang_String_2(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jint node,
                                                                                             jstring parent) {
    // CallWithParentIndex turns the parent id into that parent's position in the node's parent
    // list, then calls the (int, int) form.
    return CallWithParentIndex(Java_velom_Network_getNoisyParentStrengths__II, env, self, node, parent);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getNoisyParentStrengths__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring parent) {
    // Two steps: the node id becomes a handle here, and the (int, String) form then turns the
    // parent id into a position.
    return CallWithNodeHandle(Java_velom_Network_getNoisyParentStrengths__ILjava_lang_String_2, env, self, node,
                              parent);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyParentStrengths__II_3I(JNIEnv* env, jobject self, jint node,
                                                                        jint parentIndex, jintArray strengths) {
    RunVoidEntryPoint(env, [&] {
        // A null array is refused before anything else.
        const ZUN_intArray order = FromJavaIntArray(env, strengths, "Parent strenghts");
        // Taken non-const because the strength order is changed on this definition. The index
        // check comes after it, so a wrong node type is reported before a bad index.
        ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        ValidateParentIndex(GetJavaNetwork(env, self), node, parentIndex);
        // The array must hold one entry per outcome of the parent. For a parent with 3 outcomes,
        // an array of 2 entries is refused here with "expected 3 and got 2", before the definition
        // is asked.
        const int count = definition.GetParentOutcomeCount(parentIndex);
        if (order.GetSize() != count)
            throw std::invalid_argument("Invalid parent strength array size for node '" +
                                        NodeIdText(NodeOf(definition)) + "': expected " + std::to_string(count) +
                                        " and got " + std::to_string(order.GetSize()));
        // An order that is not a permutation of the parent's outcomes is refused
        // by the definition; that refusal is reported rather than dropped.
        CallWithLog(
            *definition.GetNetwork(), "SetParentOutcomeStrengths",
            [&] { return definition.SetParentOutcomeStrengths(parentIndex, order); }, [&](int) {
                // This message builder runs only after the definition refused the order.
                const ZUN_network& network = *definition.GetNetwork();
                // parentIndex was validated before the set call, so indexing the node's parent
                // list here stays in range and yields the parent's handle for naming it.
                const int parent = NodeOf(definition).GetParents()[parentIndex];
                return StrengthOrderText("The strengths of parent " + std::to_string(parentIndex) + " of node " +
                                             QuotedId(NodeOf(definition)),
                                         count, "node " + QuotedNode(network, parent));
            });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyParentStrengths__Ljava_lang_String_2I_3I(JNIEnv* env, jobject self,
                                                                                          jstring node,
                                                                                          jint parentIndex,
                                                                                          jintArray strengths) {
    // Maps the node id to its handle and forwards to the (int, int, int[]) form.
    CallWithNodeHandle(Java_velom_Network_setNoisyParentStrengths__II_3I, env, self, node, parentIndex, strengths);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyParentStrengths__ILjava_lang_String_2_3I(JNIEnv* env, jobject self,
                                                                                          jint node, jstring parent,
                                                                                          jintArray strengths) {
    // Maps the parent id to its position among the node's parents, then forwards.
    CallWithParentIndex(Java_velom_Network_setNoisyParentStrengths__II_3I, env, self, node, parent, strengths);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyParentStrengths__Ljava_lang_String_2Ljava_lang_String_2_3I(
    JNIEnv* env, jobject self, jstring node, jstring parent, jintArray strengths) {
    // The node id is resolved here first; the (int, String) form then resolves the parent id.
    CallWithNodeHandle(Java_velom_Network_setNoisyParentStrengths__ILjava_lang_String_2_3I, env, self, node, parent,
                       strengths);
}

// ---- Synchronisation: the expanded CPT is brought up to date whenever it is
// read, so these look at neither the node nor its tables. ----

JNIEXPORT jboolean JNICALL Java_velom_Network_isNoisySynchronized__I(JNIEnv* env, jobject self, jint) {
    // The node handle is unnamed and ignored. The answer is JNI_TRUE for any handle, valid or not,
    // while the network is open.
    return TrueWhileOpen(env, self);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNoisySynchronized__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    return TrueWhileOpen(env, self, node);
}

// Answers like isNoisySynchronized: the handle is ignored, and the result is true while the
// network is open.
JNIEXPORT jboolean JNICALL Java_velom_Network_isNoisyExpanded__I(JNIEnv* env, jobject self, jint) {
    return TrueWhileOpen(env, self);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNoisyExpanded__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return TrueWhileOpen(env, self, node);
}

// Both the handle and the flag are ignored. The call changes nothing and fails only on a closed
// network.
JNIEXPORT void JNICALL Java_velom_Network_setNoisySynchronized__IZ(JNIEnv* env, jobject self, jint, jboolean) {
    NothingWhileOpen(env, self);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisySynchronized__Ljava_lang_String_2Z(JNIEnv* env, jobject self,
                                                                                    jstring node, jboolean) {
    // The flag is ignored. Only a null id or a closed network makes the call fail.
    NothingWhileOpen(env, self, node);
}

// ---- The expanded CPT and Henrion's form ----

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNoisyExpandedDefinition__I(JNIEnv* env, jobject self,
                                                                               jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // Taken non-const because GetDefinition may recompute the stored table before returning
        // it.
        ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        // The log is set up on the definition's network ahead of the read, so a failed read can be
        // reported through it.
        const CallLog log(*definition.GetNetwork());
        // Computes the CPT from the noisy parameters when it is out of date.
        const ZUN_doubleMatrix* table = definition.GetDefinition();
        // A null table is reported through the log as ZUN_WRONG_NODE_TYPE, under the name
        // GetCurrentTable.
        if (table == nullptr) log.Fail("GetCurrentTable", ZUN_WRONG_NODE_TYPE);
        // The table's items are copied flat into a new Java array: GetSize entries, in the
        // matrix's own storage order.
        return ToJavaDoubleArray(env, table->GetItems(), table->GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNoisyExpandedDefinition__Ljava_lang_String_2(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNoisyExpandedDefinition__I, env, self, node);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNoisyHenrionDefinition__I(JNIEnv* env, jobject self,
                                                                              jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // Only read here, so a const reference suffices. A node that is not noisy-MAX is refused
        // by GetNoisyMaxDefinition.
        const ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        // Starts empty and takes its shape and values from GetHenrionProbabilities. Its size after
        // that call sets the length of the returned array.
        ZUN_doubleMatrix henrion;
        definition.GetHenrionProbabilities(henrion);
        return ToJavaDoubleArray(env, henrion.GetItems(), henrion.GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNoisyHenrionDefinition__Ljava_lang_String_2(JNIEnv* env,
                                                                                                jobject self,
                                                                                                jstring node) {
    // Maps the node id to its handle and forwards to the int form.
    return CallWithNodeHandle(Java_velom_Network_getNoisyHenrionDefinition__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyHenrionDefinition__I_3D(JNIEnv* env, jobject self, jint node,
                                                                         jdoubleArray probabilities) {
    RunVoidEntryPoint(env, [&] {
        // The array is tested for null before the node is looked up, so a null array is refused
        // even when the handle is also wrong.
        if (probabilities == nullptr) throw std::invalid_argument("Henrion probabilities array cannot be null");
        ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        const ZUN_doubleMatrix* parameters = nullptr;
        const CallLog log(*definition.GetNetwork());
        // The cast to ZUN_nodeDef reaches the base overload that hands back the stored parameter
        // table through the pointer; the noisy class's own GetDefinition() would otherwise hide
        // it. A nonzero status is logged as a wrong node type.
        if (static_cast<const ZUN_nodeDef&>(definition).GetDefinition(parameters) != 0)
            log.Fail("GetDefinition", ZUN_WRONG_NODE_TYPE);
        // A copy of the parameter table gives the shape Henrion's form must have.
        ZUN_doubleMatrix henrion(*parameters);
        // Lengths must match exactly. If the parameter table holds 12 entries, an array of 10 is
        // refused with "expected 12 and got 10".
        const jsize length = env->GetArrayLength(probabilities);
        if (length != henrion.GetSize())
            throw std::invalid_argument("Invalid Henrion probabilities array size for node '" +
                                        NodeIdText(NodeOf(definition)) + "': expected " +
                                        std::to_string(henrion.GetSize()) + " and got " + std::to_string(length));
        // The Java values are written straight into the copy's storage. This replaces the copied
        // parameters while keeping the table's shape, and nothing reaches the definition until the
        // set call below.
        env->GetDoubleArrayRegion(probabilities, 0, length, henrion.GetItems());
        // A refused entry is logged: the log is emptied first and carried by the exception.
        CallWithEmptiedLog(
            *definition.GetNetwork(), "SetHenrionProbabilities",
            [&] { return definition.SetHenrionProbabilities(henrion); }, [&](int status) {
                // Only ZUN_OUT_OF_RANGE gets its own text; for any other status the builder
                // returns an empty string.
                if (status != ZUN_OUT_OF_RANGE) return std::string();
                return "Each column of the Henrion probabilities of node " + QuotedId(NodeOf(definition)) +
                       " for the strongest outcome of a parent must be 1 in its last entry and 0 elsewhere";
            });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyHenrionDefinition__Ljava_lang_String_2_3D(
    JNIEnv* env, jobject self, jstring node, jdoubleArray probabilities) {
    // Maps the node id to its handle and forwards to the (int, double[]) form.
    CallWithNodeHandle(Java_velom_Network_setNoisyHenrionDefinition__I_3D, env, self, node, probabilities);
}
