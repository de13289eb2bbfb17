// velom.Network: targets of belief updating, evidence (ordinary, virtual and
// propagated) and controlled values. The String forms map the ids to the
// handle and outcome index and call the int forms.
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "defs/discreteValues.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

// Handle given to the int form of setVirtualEvidence when the array is null. That form converts
// the array before it looks at the handle, so the refusal concerns the array and the node is never
// looked up.
constexpr jint kUnresolved = -1;

// Callers pass only nodes returned by ValidateNodeHandle or ValidateOutcomeIndex, so the handle
// behind the node has already been checked.
ZUN_nodeVal& ValueOf(ZUN_node& node) { return *node.GetValue(); }

bool HasEvidence(const ZUN_nodeVal& value) {
    // Tests the evidence and propagated flags as one mask, whereas isRealEvidence and
    // isPropagatedEvidence each test a single flag. isEvidence and IsControlledValue both rely on
    // this combined test.
    return value.HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED);
}

// The node's value when it is a belief vector, the only kind that can be controlled.
ZUN_beliefVector& GetBeliefVectorValue(JNIEnv* env, jobject network, int handle) {
    // Validates the handle before it touches the value, so a bad handle is refused before any type
    // check.
    ZUN_node& node = ValidateNodeHandle(GetJavaNetwork(env, network), handle);
    ZUN_nodeVal& value = ValueOf(node);
    const int type = value.GetType();
    // Any other value type is refused with an invalid_argument that names the node and the type id
    // found. isControlled therefore throws for such a node rather than answering false.
    if (type != ZUN_BELIEFVECTOR)
        throw std::invalid_argument("Node " + NodeIdText(node) + " has invalid value type id: " + std::to_string(type) +
                                    ", belief vector expected");
    // The downcast is sound only because the type id was checked just above; moving it before the
    // check would reinterpret another value kind.
    return static_cast<ZUN_beliefVector&>(value);
}

// Needs both the controlled flag and the evidence test to hold. A value flagged controlled but
// without evidence reads as not controlled, both in isControlled and in getControlledValue.
bool IsControlledValue(const ZUN_nodeVal& value) { return value.HasFlags(ZUN_VALUE_CONTROLLED) && HasEvidence(value); }

// The Id getters call other entry points directly. Those entry points report failure by leaving a
// Java exception pending and returning a default, so this check tells a failure apart from a real
// outcome 0.
bool HasPendingException(JNIEnv* env) { return env->ExceptionCheck() == JNI_TRUE; }

// The binding's text for a node whose value takes no evidence of this kind.
std::string NoEvidenceText(const ZUN_node& node, int status) {
    // Only ZUN_WRONG_NODE_TYPE gets a text. Every other status yields an empty string, which
    // leaves the message to the logging helper that called this.
    return status == ZUN_WRONG_NODE_TYPE ? NodeWithTypeText(node) + " takes no evidence" : std::string();
}

// Why the likelihoods were refused for the node.
std::string RefusedLikelihoodsText(const ZUN_node& node, const std::vector<double>& likelihoods, int status) {
    // The outcome count is read for every status but is used only in the ZUN_OUT_OF_RANGE text.
    const int count = node.GetDefinition()->GetNumberOfOutcomes();
    switch (status) {
        // A size mismatch: for example, a node with 3 outcomes given 2 values reports that it has
        // 3 outcomes and that 2 likelihoods were given.
        case ZUN_OUT_OF_RANGE:
            return "Node " + QuotedId(node) + " has " + std::to_string(count) + " outcomes, and " +
                   GivenCountText(likelihoods.size(), "likelihood", "likelihoods");
        case ZUN_INVALID_VALUE:
            // Names the first value outside 0..1 and stops there. A NaN fails both comparisons, so
            // it is never named here; that case reaches the caller through the log. If no value is
            // out of range, the text is empty.
            for (std::size_t i = 0; i < likelihoods.size(); ++i)
                if (likelihoods[i] < 0.0 || likelihoods[i] > 1.0)
                    return "Likelihood " + std::to_string(i) + " of node " + QuotedId(node) + " (" +
                           DoubleText(likelihoods[i]) + ") is not within 0..1";
            return std::string();
        case ZUN_NO_ITEM:
            // ZUN_NO_ITEM is read as every likelihood being zero, which leaves no outcome with any
            // weight.
            return "The likelihoods of node " + QuotedId(node) + " are all zero";
        default:
            // The remaining statuses get the shared wrong-node-type text or an empty string.
            return NoEvidenceText(node, status);
    }
}

}  // namespace

// ---- Targets ----

JNIEXPORT void JNICALL Java_velom_Network_setTarget__IZ(JNIEnv* env, jobject self, jint node, jboolean target) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Validating first refuses a bad handle before SetTarget runs. The node record is kept
        // only so the failure message can name it.
        const ZUN_node& record = ValidateNodeHandle(network, node);
        // Any nonzero return from SetTarget becomes a runtime_error naming the node. The engine's
        // status value itself is not passed on.
        if (network.SetTarget(node, target != JNI_FALSE) != 0)
            throw std::runtime_error("Cannot change target status for node '" + NodeIdText(record) + "'");
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setTarget__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring node,
                                                                         jboolean target) {
    // Maps the node id to its handle and forwards to the int form, so both forms share one set of
    // checks and messages.
    CallWithNodeHandle(Java_velom_Network_setTarget__IZ, env, self, node, target);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTarget__I(JNIEnv* env, jobject self, jint node) {
    // JNI_FALSE is only the return value used when an exception is left pending for Java.
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The handle is validated so that an unknown handle throws instead of reading as "not a
        // target".
        ValidateNodeHandle(network, node);
        return ToJavaBoolean(network.IsTarget(node) != 0);
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isTarget__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isTarget__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_clearAllTargets(JNIEnv* env, jobject self) {
    // Needs no handle, so the only check made is on the Java network object.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).ClearAllTargets(); });
}

// ---- Evidence ----

JNIEXPORT void JNICALL Java_velom_Network_setEvidence__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Checks the handle and the outcome index together and returns the node, so SetEvidence
        // never sees an index outside the node's outcomes.
        ZUN_node& record = ValidateOutcomeIndex(network, node, outcome);
        // A failed SetEvidence goes through the log helper; only a wrong node type gets its own
        // text.
        CallWithLog(network, "SetEvidence", [&] { return ValueOf(record).SetEvidence(static_cast<int>(outcome)); },
                    [&](int status) { return NoEvidenceText(record, status); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setEvidence__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node,
                                                                           jint outcome) {
    CallWithNodeHandle(Java_velom_Network_setEvidence__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setEvidence__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                           jstring outcome) {
    // Maps the outcome id within the given node's outcomes and forwards the index to the int-int
    // form.
    CallWithOutcomeIndex(Java_velom_Network_setEvidence__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setEvidence__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jstring node,
                                                                                             jstring outcome) {
    // Resolves in two steps: first the node id is mapped here, then the int-String form maps the
    // outcome id against that node.
    CallWithNodeHandle(Java_velom_Network_setEvidence__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setVirtualEvidence__I_3D(JNIEnv* env, jobject self, jint node,
                                                                  jdoubleArray likelihoods) {
    RunVoidEntryPoint(env, [&] {
        // Converted before the network or handle is touched, so a null or bad array is refused
        // first. The string overload relies on this order when it passes kUnresolved.
        const std::vector<double> values = FromJavaDoubleArray(env, likelihoods, "Virtual evidence");
        ZUN_network& network = GetJavaNetwork(env, self);
        ZUN_node& record = ValidateNodeHandle(network, node);
        // A likelihood that is not a number is logged: the log is emptied first
        // and carried by the exception.
        CallWithEmptiedLog(
            network, "SetVirtualEvidence", [&] { return ValueOf(record).SetVirtualEvidence(values); },
            [&](int status) { return RefusedLikelihoodsText(record, values, status); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setVirtualEvidence__Ljava_lang_String_2_3D(JNIEnv* env, jobject self,
                                                                                    jstring node,
                                                                                    jdoubleArray likelihoods) {
    // A null array skips the id lookup entirely; otherwise an unknown id would be reported instead
    // of the missing array.
    if (likelihoods == nullptr) {
        // The null array is refused before the id is looked at, as in the int form.
        Java_velom_Network_setVirtualEvidence__I_3D(env, self, kUnresolved, likelihoods);
        return;
    }
    CallWithNodeHandle(Java_velom_Network_setVirtualEvidence__I_3D, env, self, node, likelihoods);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getVirtualEvidence__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const ZUN_node& record = ValidateNodeHandle(network, node);
        // Filled by the engine; it stays empty if the call fails.
        std::vector<double> values;
        const CallLog log(network);
        log.CheckAnswer("GetVirtualEvidence", record.GetValue()->GetVirtualEvidence(values), [&](int status) {
            // ZUN_OUT_OF_RANGE here means the node currently holds no virtual evidence. Other
            // statuses fall back to the shared wrong-node-type text.
            if (status == ZUN_OUT_OF_RANGE) return "Node " + QuotedId(record) + " has no virtual evidence";
            return NoEvidenceText(record, status);
        });
        // The Java array has exactly as many elements as the engine wrote, and the size is
        // narrowed to jsize for the JNI call.
        return ToJavaDoubleArray(env, values.data(), static_cast<jsize>(values.size()));
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getVirtualEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                         jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getVirtualEvidence__I, env, self, node);
}

JNIEXPORT jint JNICALL Java_velom_Network_getEvidence__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const ZUN_node& record = ValidateNodeHandle(network, node);
        // A node without evidence is refused before GetEvidence runs, so the engine is never asked
        // for an outcome that does not exist.
        ValidateHasEvidence(record);
        const CallLog log(network);
        // CheckAnswer passes a valid outcome index through unchanged. It turns an engine error
        // status into a failure through the log.
        return log.CheckAnswer("GetEvidence", record.GetValue()->GetEvidence());
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getEvidence__I, env, self, node);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getEvidenceId__I(JNIEnv* env, jobject self, jint node) {
    // Calls the int entry point directly, so any failure arrives as a pending exception plus a
    // default value of 0.
    const jint outcome = Java_velom_Network_getEvidence__I(env, self, node);
    // Without this check, a failed lookup would go on to name outcome 0 and hide the real error.
    if (HasPendingException(env)) return nullptr;
    // The outcome index is turned into its id by the outcome-id entry point, which does its own
    // validation.
    return Java_velom_Network_getOutcomeId__II(env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getEvidenceId__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getEvidenceId__I, env, self, node);
}

namespace {

// The answer of a test of the value's flags word for a node given by handle.
template <typename Test>
jboolean TestValueFlags(JNIEnv* env, jobject self, jint node, Test&& test) {
    // Shared by the four is...Evidence queries. It validates the handle, then applies the given
    // test to the node's value. JNI_FALSE is returned only alongside a pending exception.
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        return ToJavaBoolean(test(*record.GetValue()));
    });
}

}  // namespace

JNIEXPORT jboolean JNICALL Java_velom_Network_isEvidence__I(JNIEnv* env, jobject self, jint node) {
    // Uses the combined evidence/propagated test, unlike the two single-flag queries below.
    return TestValueFlags(env, self, node, [](const ZUN_nodeVal& value) { return HasEvidence(value); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isEvidence__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isRealEvidence__I(JNIEnv* env, jobject self, jint node) {
    // Tests only the evidence flag, so propagated evidence alone is not reported here.
    return TestValueFlags(env, self, node,
                          [](const ZUN_nodeVal& value) { return value.HasFlags(ZUN_VALUE_EVIDENCE); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isRealEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isRealEvidence__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isPropagatedEvidence__I(JNIEnv* env, jobject self, jint node) {
    // Tests only the propagated flag.
    return TestValueFlags(env, self, node,
                          [](const ZUN_nodeVal& value) { return value.HasFlags(ZUN_VALUE_PROPAGATED); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isPropagatedEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                       jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isPropagatedEvidence__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isVirtualEvidence__I(JNIEnv* env, jobject self, jint node) {
    // Tests only the virtual flag, which is separate from both the evidence and the propagated
    // flags.
    return TestValueFlags(env, self, node,
                          [](const ZUN_nodeVal& value) { return value.HasFlags(ZUN_VALUE_VIRTUAL); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isVirtualEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isVirtualEvidence__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_clearEvidence__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ZUN_node& record = ValidateNodeHandle(network, node);
        // Clearing a node that has no evidence is refused rather than ignored.
        CallWithLog(network, "ClearEvidence", [&] { return ValueOf(record).ClearEvidence(); }, [&](int status) {
            // ZUN_OUT_OF_RANGE is read as there being nothing to clear; other statuses get the
            // shared wrong-node-type text.
            if (status == ZUN_OUT_OF_RANGE) return "Node " + QuotedId(record) + " has no evidence to clear";
            return NoEvidenceText(record, status);
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_clearEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    CallWithNodeHandle(Java_velom_Network_clearEvidence__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_clearAllEvidence(JNIEnv* env, jobject self) {
    // Clears evidence on every node at once; no per-node checks or texts are involved.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).ClearAllEvidence(); });
}

// ---- Controlled values ----

JNIEXPORT jboolean JNICALL Java_velom_Network_isControlled__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // A node whose value is not a belief vector throws instead of answering false.
        return ToJavaBoolean(IsControlledValue(GetBeliefVectorValue(env, self, node)));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isControlled__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isControlled__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setControlledValue__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Checks the outcome index against the node first. GetBeliefVectorValue then revalidates
        // the handle and checks the value type, so an index error is reported ahead of a type
        // error.
        ValidateOutcomeIndex(network, node, outcome);
        ZUN_beliefVector& value = GetBeliefVectorValue(env, self, node);
        CallWithLog(network, "ControlValue", [&] { return value.ControlValue(outcome); }, [&](int status) {
            // The check that refused the control says why.
            std::string why;
            // Only a ZUN_OUT_OF_RANGE refusal asks CheckControlValue to fill in the reason. Any
            // other status leaves the text empty.
            if (status == ZUN_OUT_OF_RANGE) value.CheckControlValue(&why);
            return why;
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setControlledValue__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                  jstring node, jint outcome) {
    CallWithNodeHandle(Java_velom_Network_setControlledValue__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setControlledValue__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jint node, jstring outcome) {
    CallWithOutcomeIndex(Java_velom_Network_setControlledValue__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setControlledValue__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jstring node,
                                                                                                    jstring outcome) {
    CallWithNodeHandle(Java_velom_Network_setControlledValue__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT jint JNICALL Java_velom_Network_getControlledValue__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        // A non-belief-vector node is refused before the log is opened.
        const ZUN_beliefVector& value = GetBeliefVectorValue(env, self, node);
        const CallLog log(GetJavaNetwork(env, self));
        // A value that fails the controlled test is reported through log.Fail with
        // ZUN_OUT_OF_RANGE, before GetEvidence is asked for an outcome.
        if (!IsControlledValue(value)) {
            log.Fail("GetControlledValue", ZUN_OUT_OF_RANGE, [&](int) {
                return "Node " + QuotedNode(GetJavaNetwork(env, self), node) + " has no controlled value";
            });
        }
        // The controlled outcome is read through GetEvidence, so it is the value's evidence index.
        return log.CheckAnswer("GetControlledValue", value.GetEvidence());
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getControlledValue__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getControlledValue__I, env, self, node);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getControlledValueId__I(JNIEnv* env, jobject self, jint node) {
    // Same chain as getEvidenceId: a pending exception from the controlled-value lookup stops the
    // outcome id from being requested.
    const jint outcome = Java_velom_Network_getControlledValue__I(env, self, node);
    if (HasPendingException(env)) return nullptr;
    return Java_velom_Network_getOutcomeId__II(env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getControlledValueId__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getControlledValueId__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_clearControlledValue__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        ZUN_beliefVector& value = GetBeliefVectorValue(env, self, node);
        // No translation lambda is passed, so a refusal carries only what CallWithLog itself
        // provides.
        CallWithLog(GetJavaNetwork(env, self), "ClearControlledValue", [&] { return value.ClearControlledValue(); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_clearControlledValue__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    CallWithNodeHandle(Java_velom_Network_clearControlledValue__I, env, self, node);
}
