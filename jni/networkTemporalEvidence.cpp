// velom.Network: the evidence of a plate node in one time slice — a state, a
// continuous value or one likelihood per outcome. Slice 0 is the node's
// ordinary evidence, held by its value; later slices are held by the
// network's temporal structure. The String forms map the node id (and the
// outcome id) and call the int forms.
#include <string>
#include <vector>

#include "core/status.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

// The value of the node of the handle once the slice has been checked too.
ZUN_nodeVal& SliceValue(JNIEnv* env, jobject self, jint node, jint slice) {
    ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
    ValidateSliceIndex(record, slice);
    // The value is reached through the checked record's pointer; every caller below uses the
    // reference at once, inside the same entry point, and does not keep it.
    return *record.GetValue();
}

// "Node '<id>' has no <kind> in slice <slice>", for reads and clears of evidence the slice does not hold.
std::string NoSliceEvidenceText(JNIEnv* env, jobject self, jint node, jint slice, const char* kind) {
    // QuotedNode receives only the handle and looks the node up in the network again. For example,
    // node 3, slice 2 and kind "virtual evidence" give "Node <quoted id of node 3> has no virtual
    // evidence in slice 2".
    return "Node " + QuotedNode(GetJavaNetwork(env, self), node) + " has no " + kind + " in slice " +
           std::to_string(slice);
}

// Why the slice refused the evidence: the node is outside the plate, or its
// kind takes no evidence of this sort (what, e.g. "an outcome").
std::string RefusedSliceEvidenceText(JNIEnv* env, jobject self, jint node, int status, const char* what) {
    // The handle is validated again because this builder receives only the handle and the engine
    // status, not the record the setter already checked.
    const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
    // Only the wrong-node-type refusal is explained here; for every other status an empty text is
    // returned and the caller gets no specific message.
    if (status != ZUN_WRONG_NODE_TYPE) return std::string();
    // Plate membership is tested first. A node outside the plate gets this text whatever its kind,
    // and only a plate node reaches the kind-based text below.
    if (record.GetTemporalType() != ZUN_TEMPORAL_PLATE)
        return "Node " + QuotedId(record) + " is not in the plate: only plate nodes take evidence in time slices";
    // The noun comes from the caller. For example, "number" from the continuous setter gives
    // "<node with its type> takes no number as evidence".
    return NodeWithTypeText(record) + " takes no " + what + " as evidence";
}

// Calls the (node, slice, outcome index) form with the index of the outcome
// id; when it does not resolve, the Java exception is left pending.
void CallWithSliceOutcomeIndex(JNIEnv* env, jobject self, jint node, jint slice, jstring outcome) {
    // -1 is never a valid outcome index, so it also marks a failed id lookup: it is the default
    // RunEntryPoint returns when the lambda throws.
    constexpr jint kUnresolved = -1;
    // The id lookup runs inside its own RunEntryPoint so a thrown failure becomes the -1 default
    // rather than leaving this function.
    const jint index = RunEntryPoint(
        env, kUnresolved, [&] { return OutcomeIdToIndex(env, GetJavaNetwork(env, self), node, outcome); });
    // The int form is reached only after a successful lookup, because JNI calls must not be made
    // while a Java exception is pending. It validates the node, outcome and slice again itself.
    if (index != kUnresolved) Java_velom_Network_setTemporalEvidence__III(env, self, node, slice, index);
}

}  // namespace

// ---- Queries ----

JNIEXPORT jboolean JNICALL Java_velom_Network_hasTemporalEvidence__I(JNIEnv* env, jobject self, jint node) {
    // Unlike the per-slice queries below, this one takes no slice and asks the node's value
    // whether it holds evidence in any later slice. JNI_FALSE is what Java sees when the handle is
    // refused.
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        return ToJavaBoolean(ValidateNodeHandle(GetJavaNetwork(env, self), node).GetValue()->HasTemporalEvidence());
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasTemporalEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    // CallWithNodeHandle resolves the id to a handle and forwards the remaining arguments to the
    // int form. Every String overload in this file follows the same pattern.
    return CallWithNodeHandle(Java_velom_Network_hasTemporalEvidence__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                    jint slice) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // The same slice is passed twice: to SliceValue to be range-checked, and to the value as
        // the slice being asked about.
        return ToJavaBoolean(SliceValue(env, self, node, slice).IsTemporalEvidence(slice));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalEvidence__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                      jstring node, jint slice) {
    return CallWithNodeHandle(Java_velom_Network_isTemporalEvidence__II, env, self, node, slice);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalVirtualEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                           jint slice) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // This asks whether the slice holds likelihoods, one per outcome, rather than a single
        // outcome or number.
        return ToJavaBoolean(SliceValue(env, self, node, slice).IsTemporalVirtualEvidence(slice));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalVirtualEvidence__Ljava_lang_String_2I(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jstring node,
                                                                                             jint slice) {
    return CallWithNodeHandle(Java_velom_Network_isTemporalVirtualEvidence__II, env, self, node, slice);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalContEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                        jint slice) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // This asks whether the slice holds a continuous number; it uses the same checks as the
        // outcome and likelihood queries above.
        return ToJavaBoolean(SliceValue(env, self, node, slice).IsTemporalContEvidence(slice));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTemporalContEvidence__Ljava_lang_String_2I(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node,
                                                                                          jint slice) {
    return CallWithNodeHandle(Java_velom_Network_isTemporalContEvidence__II, env, self, node, slice);
}

// ---- Reading ----

JNIEXPORT jint JNICALL Java_velom_Network_getTemporalEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                 jint slice) {
    // 0 is returned to Java on failure. Since 0 is also a valid outcome index, Java can tell a
    // failure apart only by the pending exception.
    return RunEntryPoint(env, jint{0}, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        ZUN_nodeVal& value = SliceValue(env, self, node, slice);
        // On success the engine's answer is the outcome index itself. The message lambda ignores
        // its status argument, so every refusal is reported as the slice holding no outcome
        // evidence.
        return jint{log.CheckAnswer("GetTemporalEvidence", value.GetTemporalEvidence(slice), [&](int) {
            return NoSliceEvidenceText(env, self, node, slice, "outcome evidence");
        })};
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getTemporalEvidence__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                   jstring node, jint slice) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalEvidence__II, env, self, node, slice);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getTemporalEvidenceId__II(JNIEnv* env, jobject self, jint node,
                                                                      jint slice) {
    // The int entry point is reused rather than the engine, so its checks and its exception come
    // along. On failure it returns 0 with an exception pending.
    const jint outcome = Java_velom_Network_getTemporalEvidence__II(env, self, node, slice);
    // Without this check, the 0 returned on failure would be looked up as outcome 0, and a second
    // JNI call would run with the exception still pending.
    if (env->ExceptionCheck()) return nullptr;
    // getOutcomeId validates the node and the outcome index again and turns the index into its id.
    return Java_velom_Network_getOutcomeId__II(env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getTemporalEvidenceId__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                        jstring node, jint slice) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalEvidenceId__II, env, self, node, slice);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getTemporalVirtualEvidence__II(JNIEnv* env, jobject self,
                                                                                jint node, jint slice) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // The engine fills this vector through the reference, and its size becomes the length of
        // the Java array.
        std::vector<double> likelihoods;
        const CallLog log(GetJavaNetwork(env, self));
        ZUN_nodeVal& value = SliceValue(env, self, node, slice);
        // The engine's int answer is only checked. The likelihoods come back through the out
        // parameter, and the log uses the same engine name for all three read overloads.
        log.CheckAnswer("GetTemporalEvidence", value.GetTemporalEvidence(slice, likelihoods),
                        [&](int) { return NoSliceEvidenceText(env, self, node, slice, "virtual evidence"); });
        return ToJavaDoubleArray(env, likelihoods.data(), static_cast<jsize>(likelihoods.size()));
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getTemporalVirtualEvidence__Ljava_lang_String_2I(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring node,
                                                                                                  jint slice) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalVirtualEvidence__II, env, self, node, slice);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getTemporalContEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                        jint slice) {
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        // The number starts at 0.0 and is overwritten by the engine through the reference.
        double value = 0.0;
        const CallLog log(GetJavaNetwork(env, self));
        // Here the message speaks of "numeric evidence", so a refusal tells Java that the slice
        // holds no continuous value.
        log.CheckAnswer("GetTemporalEvidence", SliceValue(env, self, node, slice).GetTemporalEvidence(slice, value),
                        [&](int) { return NoSliceEvidenceText(env, self, node, slice, "numeric evidence"); });
        return jdouble{value};
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getTemporalContEvidence__Ljava_lang_String_2I(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node,
                                                                                          jint slice) {
    return CallWithNodeHandle(Java_velom_Network_getTemporalContEvidence__II, env, self, node, slice);
}

// ---- Setting and clearing ----

JNIEXPORT void JNICALL Java_velom_Network_setTemporalEvidence__III(JNIEnv* env, jobject self, jint node,
                                                                  jint slice, jint outcome) {
    RunVoidEntryPoint(env, [&] {
        // The outcome is checked with the node, before the slice.
        ZUN_node& record = ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        // The slice is checked against the record that the outcome check returned, so the node is
        // not looked up a second time.
        ValidateSliceIndex(record, slice);
        const CallLog log(GetJavaNetwork(env, self));
        // int{outcome} explicitly selects the int overload of SetTemporalEvidence, apart from the
        // vector and double overloads used below. Only a wrong-node-type refusal gets an
        // explaining text.
        log.Check("SetTemporalEvidence", record.GetValue()->SetTemporalEvidence(slice, int{outcome}),
                  [&](int status) { return RefusedSliceEvidenceText(env, self, node, status, "outcome"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalEvidence__Ljava_lang_String_2II(JNIEnv* env, jobject self,
                                                                                    jstring node, jint slice,
                                                                                    jint outcome) {
    // The slice and outcome go through unchanged; only the node id is mapped.
    CallWithNodeHandle(Java_velom_Network_setTemporalEvidence__III, env, self, node, slice, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalEvidence__IILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jint node, jint slice,
                                                                                    jstring outcome) {
    // The node arrives as a handle and the outcome as an id. The helper wraps the lookup itself,
    // so no RunEntryPoint is needed here.
    CallWithSliceOutcomeIndex(env, self, node, slice, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalEvidence__Ljava_lang_String_2ILjava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jint slice, jstring outcome) {
    // Two lookups happen in order: the node id here, then the outcome id inside the mixed form,
    // which needs the resolved handle.
    CallWithNodeHandle(Java_velom_Network_setTemporalEvidence__IILjava_lang_String_2, env, self, node, slice,
                       outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalVirtualEvidence__II_3D(JNIEnv* env, jobject self, jint node,
                                                                           jint slice, jdoubleArray evidence) {
    RunVoidEntryPoint(env, [&] {
        // A null array is refused before the node is looked at; the engine
        // judges whether the length fits the node.
        const std::vector<double> likelihoods = FromJavaDoubleArray(env, evidence, "Virtual evidence");
        const CallLog log(GetJavaNetwork(env, self));
        // The vector overload of SetTemporalEvidence receives the likelihoods as copied, in
        // outcome order.
        log.Check("SetTemporalEvidence", SliceValue(env, self, node, slice).SetTemporalEvidence(slice, likelihoods),
                  [&](int status) { return RefusedSliceEvidenceText(env, self, node, status, "likelihoods"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalVirtualEvidence__Ljava_lang_String_2I_3D(
    JNIEnv* env, jobject self, jstring node, jint slice, jdoubleArray evidence) {
    CallWithNodeHandle(Java_velom_Network_setTemporalVirtualEvidence__II_3D, env, self, node, slice, evidence);
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalContEvidence__IID(JNIEnv* env, jobject self, jint node,
                                                                      jint slice, jdouble value) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        // double{value} explicitly selects the double overload of SetTemporalEvidence, apart from
        // the int outcome overload.
        log.Check("SetTemporalEvidence", SliceValue(env, self, node, slice).SetTemporalEvidence(slice, double{value}),
                  [&](int status) { return RefusedSliceEvidenceText(env, self, node, status, "number"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setTemporalContEvidence__Ljava_lang_String_2ID(JNIEnv* env, jobject self,
                                                                                        jstring node, jint slice,
                                                                                        jdouble value) {
    CallWithNodeHandle(Java_velom_Network_setTemporalContEvidence__IID, env, self, node, slice, value);
}

JNIEXPORT void JNICALL Java_velom_Network_clearTemporalEvidence__II(JNIEnv* env, jobject self, jint node,
                                                                   jint slice) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("ClearTemporalEvidence", SliceValue(env, self, node, slice).ClearTemporalEvidence(slice),
                  [&](int status) {
                      // A wrong-node-type refusal gets the plate or node-kind explanation. Every
                      // other refusal is reported as nothing to clear; for example, clearing slice
                      // 2 when nothing was set there gives "... has no evidence in slice 2".
                      if (status == ZUN_WRONG_NODE_TYPE)
                          return RefusedSliceEvidenceText(env, self, node, status, "evidence in later slices");
                      return NoSliceEvidenceText(env, self, node, slice, "evidence");
                  });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_clearTemporalEvidence__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                     jstring node, jint slice) {
    CallWithNodeHandle(Java_velom_Network_clearTemporalEvidence__II, env, self, node, slice);
}
