// velom.Network: the outcome count and outcome ids of a node, its value matrix
// and whether that value is valid. The String forms map the node id to the
// handle and call the int forms.
#include <string>

#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

constexpr int kNoMatrix = -51;

std::string IdOf(const ZUN_node& node) { return node.GetId() == nullptr ? std::string() : node.GetId(); }

const ZUN_idArray& OutcomeIdsOf(const ZUN_node& node) {
    const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds();
    if (ids == nullptr) throw std::runtime_error("NULL array returned from GetOutcomeIds");
    return *ids;
}

}  // namespace

JNIEXPORT jint JNICALL Java_velom_Network_getOutcomeCount__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        return ValidateNodeHandle(GetJavaNetwork(env, self), node).GetDefinition()->GetNumberOfOutcomes();
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getOutcomeCount__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeCount__I, env, self, node);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeId__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const ZUN_node& record = ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        const char* id = OutcomeIdsOf(record).GetString(outcome);
        return NewJavaString(env, id == nullptr ? "" : id);
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeId__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                               jstring node, jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeId__II, env, self, node, outcome);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        return ToJavaStringArray(env, OutcomeIdsOf(ValidateNodeHandle(GetJavaNetwork(env, self), node)));
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeIds__I, env, self, node);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeValue__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        const ZUN_nodeVal& value = *record.GetValue();
        if (!value.HasFlags(ZUN_VALUE_VALID)) throw std::runtime_error("Value not valid - node '" + IdOf(record) + "'");
        const ZUN_doubleMatrix* matrix = value.GetMatrix();
        if (matrix == nullptr) ThrowVelomException(env, "GetValue", kNoMatrix);
        return ToJavaDoubleArray(env, matrix->GetItems(), matrix->GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeValue__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeValue__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isValueValid__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        return record.GetValue()->HasFlags(ZUN_VALUE_VALID) ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isValueValid__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isValueValid__I, env, self, node);
}
