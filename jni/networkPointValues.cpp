// velom.Network: the numbers attached to a discrete node's outcomes, either
// one point value per outcome or the bounds of consecutive intervals. The
// String forms map the node id to the handle and call the int forms.
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "jni/discreteDefinition.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "velom_Network.h"

namespace {

// "Node '<id>' has no <what>", for the reads and removals of numbers it does not have.
std::string NoNumbersText(JNIEnv* env, jobject self, jint node, const char* what) {
    // QuotedNode looks the node up through the network the Java object holds, so the message names
    // the node as the caller knows it. For example, what "intervals" on a node with id A gives
    // "Node 'A' has no intervals".
    return "Node " + QuotedNode(GetJavaNetwork(env, self), node) + " has no " + what;
}

}  // namespace

// ---- Point values ----

JNIEXPORT jboolean JNICALL Java_velom_Network_hasPointValues__I(JNIEnv* env, jobject self, jint node) {
    // GetDiscreteDefinition turns the handle into the node's discrete definition, and the answer
    // is that definition's own flag converted to a Java boolean. JNI_FALSE is the answer
    // RunEntryPoint is given to fall back on.
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetDiscreteDefinition(env, self, node).HasPointValues()); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasPointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    // CallWithNodeHandle maps the String id to a handle and then runs the int form above, so both
    // forms share one lookup and one set of checks.
    return CallWithNodeHandle(Java_velom_Network_hasPointValues__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_removePointValues__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        // The log is built on the network before the call, so Check can report the status under
        // the engine name given as its first argument.
        const CallLog log(GetJavaNetwork(env, self));
        // The text supplier receives the status code and ignores it. It explains any refusal in
        // one way only: the node holds no point values.
        log.Check("RemovePointValues", GetDiscreteDefinition(env, self, node).RemovePointValues(),
                  [&](int) { return NoNumbersText(env, self, node, "point values"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_removePointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                jstring node) {
    CallWithNodeHandle(Java_velom_Network_removePointValues__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setPointValues__I_3D(JNIEnv* env, jobject self, jint node,
                                                              jdoubleArray values) {
    RunVoidEntryPoint(env, [&] {
        // The definition is fetched before the array is converted, so a bad node is reported
        // before the Java array is read.
        ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
        // "Point values" names the array in any message the conversion raises.
        const std::vector<double> points = FromJavaDoubleArray(env, values, "Point values");
        const CallLog log(GetJavaNetwork(env, self));
        // The refusal text sets the outcome count against the number given. For example, a node A
        // with 3 outcomes given 2 values reads "Node 'A' has 3 outcomes, and " followed by
        // GivenCountText's wording for 2.
        log.Check("SetPointValues", definition.SetPointValues(points), [&](int) {
            return "Node " + QuotedNode(GetJavaNetwork(env, self), node) + " has " +
                   std::to_string(definition.GetNumberOfOutcomes()) + " outcomes, and " +
                   GivenCountText(points.size(), "point value", "point values");
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setPointValues__Ljava_lang_String_2_3D(JNIEnv* env, jobject self,
                                                                                jstring node, jdoubleArray values) {
    // Only the node id is mapped. The values array goes through to the int form as it is.
    CallWithNodeHandle(Java_velom_Network_setPointValues__I_3D, env, self, node, values);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getPointValues__I(JNIEnv* env, jobject self, jint node) {
    // nullptr is the array RunEntryPoint is given to fall back on.
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // GetPointValues fills this as an output argument. It is converted for Java only after
        // Check has seen the status.
        ZUN_doubleArray points;
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("GetPointValues", GetDiscreteDefinition(env, self, node).GetPointValues(points),
                  [&](int) { return NoNumbersText(env, self, node, "point values"); });
        return ToJavaDoubleArray(env, points);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getPointValues__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getPointValues__I, env, self, node);
}

// ---- Intervals ----

JNIEXPORT jboolean JNICALL Java_velom_Network_hasIntervals__I(JNIEnv* env, jobject self, jint node) {
    // This is the interval twin of hasPointValues, with the same JNI_FALSE fallback.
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
        // A refusal is explained as the node having no intervals, in the same form as the
        // point-value removal.
        log.Check("RemoveIntervals", GetDiscreteDefinition(env, self, node).RemoveIntervals(),
                  [&](int) { return NoNumbersText(env, self, node, "intervals"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_removeIntervals__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    CallWithNodeHandle(Java_velom_Network_removeIntervals__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setIntervals__I_3DZ(JNIEnv* env, jobject self, jint node,
                                                             jdoubleArray bounds, jboolean clearIds) {
    RunVoidEntryPoint(env, [&] {
        // The node is resolved first, so a bad handle stops the call before the bounds array is
        // read.
        ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
        // The bounds go over as they are: the definition judges their count and
        // order before it fits the number of outcomes to them.
        const std::vector<double> values = FromJavaDoubleArray(env, bounds, "Interval bounds");
        const CallLog log(GetJavaNetwork(env, self));
        std::string why;  // the setter's reason for a refusal
        // Comparing with JNI_FALSE makes any non-zero jboolean count as true. The lambda captures
        // why by reference, so it reads the reason SetIntervals wrote during the call.
        log.Check("SetIntervals", definition.SetIntervals(values, clearIds != JNI_FALSE, &why),
                  [&](int) { return why; });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setIntervals__Ljava_lang_String_2_3DZ(JNIEnv* env, jobject self,
                                                                               jstring node, jdoubleArray bounds,
                                                                               jboolean clearIds) {
    // The bounds and the clearIds flag pass through unchanged. Only the node id is mapped.
    CallWithNodeHandle(Java_velom_Network_setIntervals__I_3DZ, env, self, node, bounds, clearIds);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getIntervals__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // This is filled by GetIntervals and converted only after Check has judged the status, as
        // in getPointValues.
        ZUN_doubleArray values;
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("GetIntervals", GetDiscreteDefinition(env, self, node).GetIntervals(values),
                  [&](int) { return NoNumbersText(env, self, node, "intervals"); });
        return ToJavaDoubleArray(env, values);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getIntervals__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getIntervals__I, env, self, node);
}
