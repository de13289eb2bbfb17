// velom.Network: the diagnostic properties of nodes (type, question, ranked
// and mandatory flags) and of the outcomes of discrete nodes (fault flag,
// label, description, fix text, default outcome). The setters hand the value
// to the engine and do not look at its status: they fail only by their
// checks. The String forms map the node id, then the outcome id, and call the
// int forms.
#include <string>

#include "core/stringArrays.h"
#include "defs/discDef.h"
#include "jni/discreteDefinition.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// Validates the handle in the network of the Java object and returns the node record for the
// node-level properties.
ZUN_node& NodeOf(JNIEnv* env, jobject self, jint node) { return ValidateNodeHandle(GetJavaNetwork(env, self), node); }

// The discrete definition of the node with the outcome checked, in that order.
ZUN_discDef& DefinitionWithOutcome(JNIEnv* env, jobject self, jint node, jint outcome) {
    // The discrete definition is fetched first, so the node's kind is checked before its outcome
    // index is looked at.
    ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
    // The index is checked through the network and node handle, not through the definition
    // reference just obtained.
    ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
    return definition;
}

// An outcome text as the getters give it: null when there is none.
jstring OutcomeText(JNIEnv* env, const char* text) { return NewJavaString(env, text); }

// The outcome text setters: the text is converted after the checks.
template <typename Set>
void SetOutcomeText(JNIEnv* env, jobject self, jint node, jint outcome, jstring text, Set set) {
    // Node and outcome are checked before the Java string is touched, so a bad handle or index
    // fails without converting the text.
    ZUN_discDef& definition = DefinitionWithOutcome(env, self, node, outcome);
    const JavaStringToUtf8 bytes(env, text);
    (definition.*set)(outcome, bytes.c_str());
}

}  // namespace

// ---- Node properties ----

JNIEXPORT jint JNICALL Java_velom_Network_getNodeDiagType__I(JNIEnv* env, jobject self, jint node) {
    // The engine's diagnostic type is returned as is; 0 is the fallback when the lambda throws.
    return RunEntryPoint(env, jint{0}, [&] { return NodeOf(env, self, node).GetDiagType(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeDiagType__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeDiagType__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDiagType__II(JNIEnv* env, jobject self, jint node, jint diagType) {
    // diagType is handed to the engine without a range check here.
    RunVoidEntryPoint(env, [&] { NodeOf(env, self, node).SetDiagType(diagType); });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDiagType__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                               jstring node, jint diagType) {
    CallWithNodeHandle(Java_velom_Network_setNodeDiagType__II, env, self, node, diagType);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeQuestion__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const char* question = NodeOf(env, self, node).GetQuestion();
        // A node without a question gives Java an empty string, not null. The outcome fix and
        // description getters, by contrast, pass null on.
        return NewJavaString(env, question == nullptr ? "" : question);
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeQuestion__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeQuestion__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeQuestion__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                               jstring question) {
    RunVoidEntryPoint(env, [&] {
        // The text is converted before the handle is validated, the opposite order from the
        // outcome text setters.
        const JavaStringToUtf8 text(env, question);
        NodeOf(env, self, node).SetQuestion(text.c_str());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeQuestion__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jstring node,
                                                                                                 jstring question) {
    CallWithNodeHandle(Java_velom_Network_setNodeQuestion__ILjava_lang_String_2, env, self, node, question);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isRanked__I(JNIEnv* env, jobject self, jint node) {
    // The engine's int flag becomes a Java boolean, and any non-zero value is true.
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(NodeOf(env, self, node).IsRanked() != 0); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isRanked__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isRanked__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setRanked__IZ(JNIEnv* env, jobject self, jint node, jboolean ranked) {
    // Any non-zero jboolean is sent as 1, JNI_FALSE as 0.
    RunVoidEntryPoint(env, [&] { NodeOf(env, self, node).SetRanked(ranked != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT void JNICALL Java_velom_Network_setRanked__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring node,
                                                                         jboolean ranked) {
    CallWithNodeHandle(Java_velom_Network_setRanked__IZ, env, self, node, ranked);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isMandatory__I(JNIEnv* env, jobject self, jint node) {
    // Same conversion as isRanked: a non-zero engine flag is true.
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(NodeOf(env, self, node).IsMandatory() != 0); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isMandatory__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isMandatory__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setMandatory__IZ(JNIEnv* env, jobject self, jint node, jboolean mandatory) {
    // Any non-zero jboolean is sent as 1, JNI_FALSE as 0.
    RunVoidEntryPoint(env, [&] { NodeOf(env, self, node).SetMandatory(mandatory != JNI_FALSE ? 1 : 0); });
}

JNIEXPORT void JNICALL Java_velom_Network_setMandatory__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring node,
                                                                            jboolean mandatory) {
    CallWithNodeHandle(Java_velom_Network_setMandatory__IZ, env, self, node, mandatory);
}

// ---- Outcome properties ----
// Each in four forms: (int, int) does the work; (String, int) maps the node,
// (int, String) the outcome, and (String, String) the node and then, through
// the (int, String) form, the outcome.

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeFix__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        // The fix text goes through OutcomeText, so a missing fix reaches Java as null.
        return OutcomeText(env, DefinitionWithOutcome(env, self, node, outcome).GetOutcomeFix(outcome));
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeFix__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node, jint outcome) {
    // Node id mapped; the outcome index is checked by the int form.
    return CallWithNodeHandle(Java_velom_Network_getOutcomeFix__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeFix__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome) {
    // The outcome id is mapped to its index for this node, then the (int, int) form checks and
    // reads.
    return CallWithOutcomeIndex(Java_velom_Network_getOutcomeFix__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeFix__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome) {
    // Node id first, then the (int, String) form maps the outcome id.
    return CallWithNodeHandle(Java_velom_Network_getOutcomeFix__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeFix__IILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jint outcome, jstring fix) {
    RunVoidEntryPoint(env, [&] {
        // The setter is passed as a member pointer, so each outcome text setter shares the same
        // check-then-convert order.
        SetOutcomeText(env, self, node, outcome, fix, &ZUN_discDef::SetOutcomeFix);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeFix__Ljava_lang_String_2ILjava_lang_String_2(JNIEnv* env, jobject self, jstring node, jint outcome, jstring fix) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeFix__IILjava_lang_String_2, env, self, node, outcome, fix);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeFix__ILjava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome, jstring fix) {
    // Outcome id mapped to its index before the checked set.
    CallWithOutcomeIndex(Java_velom_Network_setOutcomeFix__IILjava_lang_String_2, env, self, node, outcome, fix);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeFix__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome, jstring fix) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeFix__ILjava_lang_String_2Ljava_lang_String_2, env, self, node, outcome, fix);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeDescription__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        // As with the fix, a missing description reaches Java as null.
        return OutcomeText(env, DefinitionWithOutcome(env, self, node, outcome).GetOutcomeDescription(outcome));
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeDescription__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node, jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeDescription__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeDescription__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome) {
    return CallWithOutcomeIndex(Java_velom_Network_getOutcomeDescription__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeDescription__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeDescription__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDescription__IILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jint outcome, jstring description) {
    RunVoidEntryPoint(env, [&] {
        // Same member-pointer path as the fix setter.
        SetOutcomeText(env, self, node, outcome, description, &ZUN_discDef::SetOutcomeDescription);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDescription__Ljava_lang_String_2ILjava_lang_String_2(JNIEnv* env, jobject self, jstring node, jint outcome, jstring description) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeDescription__IILjava_lang_String_2, env, self, node, outcome, description);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDescription__ILjava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome, jstring description) {
    CallWithOutcomeIndex(Java_velom_Network_setOutcomeDescription__IILjava_lang_String_2, env, self, node, outcome, description);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDescription__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome, jstring description) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeDescription__ILjava_lang_String_2Ljava_lang_String_2, env, self, node, outcome, description);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeLabel__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const char* label = DefinitionWithOutcome(env, self, node, outcome).GetOutcomeLabel(outcome);
        // Unlike fix and description, a missing label is returned as an empty string.
        return NewJavaString(env, label == nullptr ? "" : label);
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeLabel__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node, jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeLabel__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeLabel__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome) {
    return CallWithOutcomeIndex(Java_velom_Network_getOutcomeLabel__II, env, self, node, outcome);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeLabel__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeLabel__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeLabel__IILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jint outcome, jstring label) {
    RunVoidEntryPoint(env, [&] {
        // Same member-pointer path as the fix and description setters.
        SetOutcomeText(env, self, node, outcome, label, &ZUN_discDef::SetOutcomeLabel);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeLabel__Ljava_lang_String_2ILjava_lang_String_2(JNIEnv* env, jobject self, jstring node, jint outcome, jstring label) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeLabel__IILjava_lang_String_2, env, self, node, outcome, label);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeLabel__ILjava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome, jstring label) {
    CallWithOutcomeIndex(Java_velom_Network_setOutcomeLabel__IILjava_lang_String_2, env, self, node, outcome, label);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeLabel__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome, jstring label) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeLabel__ILjava_lang_String_2Ljava_lang_String_2, env, self, node, outcome, label);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isFaultOutcome__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // The outcome is validated before IsFaultOutcome reads it; false is the fallback on
        // failure.
        return ToJavaBoolean(DefinitionWithOutcome(env, self, node, outcome).IsFaultOutcome(outcome));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isFaultOutcome__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node, jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_isFaultOutcome__II, env, self, node, outcome);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isFaultOutcome__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome) {
    return CallWithOutcomeIndex(Java_velom_Network_isFaultOutcome__II, env, self, node, outcome);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isFaultOutcome__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return CallWithNodeHandle(Java_velom_Network_isFaultOutcome__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setFaultOutcome__IIZ(JNIEnv* env, jobject self, jint node, jint outcome, jboolean fault) {
    RunVoidEntryPoint(env, [&] {
        // The jboolean is reduced to a bool before it is handed to the engine.
        DefinitionWithOutcome(env, self, node, outcome).SetFaultOutcome(outcome, fault != JNI_FALSE);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setFaultOutcome__Ljava_lang_String_2IZ(JNIEnv* env, jobject self, jstring node, jint outcome, jboolean fault) {
    CallWithNodeHandle(Java_velom_Network_setFaultOutcome__IIZ, env, self, node, outcome, fault);
}

JNIEXPORT void JNICALL Java_velom_Network_setFaultOutcome__ILjava_lang_String_2Z(JNIEnv* env, jobject self, jint node, jstring outcome, jboolean fault) {
    CallWithOutcomeIndex(Java_velom_Network_setFaultOutcome__IIZ, env, self, node, outcome, fault);
}

JNIEXPORT void JNICALL Java_velom_Network_setFaultOutcome__Ljava_lang_String_2Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring node, jstring outcome, jboolean fault) {
    CallWithNodeHandle(Java_velom_Network_setFaultOutcome__ILjava_lang_String_2Z, env, self, node, outcome, fault);
}

JNIEXPORT void JNICALL Java_velom_Network_setDefaultOutcome__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    RunVoidEntryPoint(env, [&] {
        // The definition is fetched before any outcome check, the same order as in
        // DefinitionWithOutcome.
        ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
        // Only a non-negative outcome is range-checked. A negative one, say -1, reaches
        // SetDefaultOutcome as is, while 5 on a node with three outcomes is stopped by the check.
        if (outcome >= 0) ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        definition.SetDefaultOutcome(outcome);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setDefaultOutcome__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node, jint outcome) {
    CallWithNodeHandle(Java_velom_Network_setDefaultOutcome__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setDefaultOutcome__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node, jstring outcome) {
    // The outcome id is mapped to an index, which then goes through the same checks.
    CallWithOutcomeIndex(Java_velom_Network_setDefaultOutcome__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setDefaultOutcome__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node, jstring outcome) {
    CallWithNodeHandle(Java_velom_Network_setDefaultOutcome__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT jint JNICALL Java_velom_Network_getDefaultOutcome__I(JNIEnv* env, jobject self, jint node) {
    // Returns the engine's default outcome index as stored, a negative value included.
    return RunEntryPoint(env, jint{0}, [&] { return GetDiscreteDefinition(env, self, node).GetDefaultOutcome(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getDefaultOutcome__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getDefaultOutcome__I, env, self, node);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getDefaultOutcomeId__I(JNIEnv* env, jobject self, jint node) {
    // The lambda names jstring as its return type because it returns both nullptr and a jstring,
    // which would not deduce to one type.
    return RunEntryPoint(env, jstring{nullptr}, [&]() -> jstring {
        const int outcome = GetDiscreteDefinition(env, self, node).GetDefaultOutcome();
        // A negative default has no id to look up, so Java gets null before the id list is read.
        if (outcome < 0) return nullptr;
        // The ids come from the node's definition; a null list is passed on as a null text.
        const ZUN_idArray* ids = NodeOf(env, self, node).GetDefinition()->GetOutcomeIds();
        // The stored default index is used directly to pick the id from the list.
        return NewJavaString(env, ids == nullptr ? nullptr : ids->GetString(outcome));
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getDefaultOutcomeId__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    // Node id mapped; the int form reads the default and its id.
    return CallWithNodeHandle(Java_velom_Network_getDefaultOutcomeId__I, env, self, node);
}
