// velom.Network: the expressions of a multi-attribute utility node, one per
// combination of its decision parents' choices, as texts in which the node's
// parents appear by id. The String forms map the node id and call the int
// forms.
#include <string>
#include <vector>

#include "defs/mau.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "velom_Network.h"

// A node without an expression table gives an empty array.
JNIEXPORT jobjectArray JNICALL Java_velom_Network_getMauExpressions__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        std::vector<std::string> texts;
        // Without a table the list stays empty: the refusal is the answer.
        GetMauDefinition(env, self, node).GetExpressions(texts);
        return ToJavaStringArray(env, texts);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getMauExpressions__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                        jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getMauExpressions__I, env, self, node);
}

// A null or empty array removes the node's expression table; otherwise the
// arcs from its attribute parents follow the names the expressions use.
JNIEXPORT void JNICALL Java_velom_Network_setMauExpressions__I_3Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jint node,
                                                                                   jobjectArray expressions) {
    RunVoidEntryPoint(env, [&] {
        ZUN_mau& definition = GetMauDefinition(env, self, node);
        std::vector<std::string> texts;
        if (expressions != nullptr) FromJavaStringArray(env, expressions, texts);
        std::string message;
        const int status = definition.SetExpressions(texts, &message);
        if (status != 0) ThrowVelomExceptionWithText(env, "SetExpressions", status, message);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setMauExpressions__Ljava_lang_String_2_3Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jobjectArray expressions) {
    CallWithNodeHandle(Java_velom_Network_setMauExpressions__I_3Ljava_lang_String_2, env, self, node, expressions);
}
