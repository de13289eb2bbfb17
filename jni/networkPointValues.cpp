// velom.Network: the numbers attached to a discrete node's outcomes, either
// one point value per outcome or the bounds of consecutive intervals. The
// String forms map the node id to the handle and call the int forms.
#include <vector>

#include "core/arrays.h"
#include "defs/discDef.h"
#include "jni/discreteDefinition.h"
#include "jni/glue.h"
#include "velom_Network.h"

// ---- Point values ----

JNIEXPORT jboolean JNICALL Java_velom_Network_hasPointValues__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetDiscreteDefinition(env, self, node).HasPointValues()); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasPointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_hasPointValues__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_removePointValues__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("RemovePointValues", GetDiscreteDefinition(env, self, node).RemovePointValues());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_removePointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                jstring node) {
    CallWithNodeHandle(Java_velom_Network_removePointValues__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setPointValues__I_3D(JNIEnv* env, jobject self, jint node,
                                                              jdoubleArray values) {
    RunVoidEntryPoint(env, [&] {
        ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
        const std::vector<double> points = FromJavaDoubleArray(env, values, "Point values");
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetPointValues", definition.SetPointValues(points));
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setPointValues__Ljava_lang_String_2_3D(JNIEnv* env, jobject self,
                                                                                jstring node, jdoubleArray values) {
    CallWithNodeHandle(Java_velom_Network_setPointValues__I_3D, env, self, node, values);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getPointValues__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        ZUN_doubleArray points;
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("GetPointValues", GetDiscreteDefinition(env, self, node).GetPointValues(points));
        return ToJavaDoubleArray(env, points);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getPointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getPointValues__I, env, self, node);
}

// ---- Intervals ----

JNIEXPORT jboolean JNICALL Java_velom_Network_hasIntervals__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetDiscreteDefinition(env, self, node).HasIntervals()); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasIntervals__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_hasIntervals__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_removeIntervals__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("RemoveIntervals", GetDiscreteDefinition(env, self, node).RemoveIntervals());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_removeIntervals__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    CallWithNodeHandle(Java_velom_Network_removeIntervals__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setIntervals__I_3DZ(JNIEnv* env, jobject self, jint node,
                                                             jdoubleArray bounds, jboolean clearIds) {
    RunVoidEntryPoint(env, [&] {
        ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
        // The bounds go over as they are: the definition judges their count and
        // order, and fits the number of outcomes to them first.
        const std::vector<double> values = FromJavaDoubleArray(env, bounds, "Interval bounds");
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetIntervals", definition.SetIntervals(values, clearIds != JNI_FALSE));
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setIntervals__Ljava_lang_String_2_3DZ(JNIEnv* env, jobject self,
                                                                               jstring node, jdoubleArray bounds,
                                                                               jboolean clearIds) {
    CallWithNodeHandle(Java_velom_Network_setIntervals__I_3DZ, env, self, node, bounds, clearIds);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getIntervals__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        ZUN_doubleArray values;
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("GetIntervals", GetDiscreteDefinition(env, self, node).GetIntervals(values));
        return ToJavaDoubleArray(env, values);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getIntervals__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getIntervals__I, env, self, node);
}
