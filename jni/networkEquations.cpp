// velom.Network: equation nodes — the equation and, inside the plate of a
// dynamic network, the temporal equations; whether the equation is a constant
// or deterministic; the bounds of the node's domain and its discretisation
// intervals; and continuous evidence, which any node's value may take. The
// String forms map the node id and call the int forms.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "defs/equation.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

constexpr const char* kIntervalClass = "velom/DiscretizationInterval";

// Only the equation class carries the type code that the check requires.
ZUN_equation& EquationOf(JNIEnv* env, jobject self, jint node) {
    return static_cast<ZUN_equation&>(GetEquationDefinition(env, self, node));
}

// The equation of a node inside the plate; temporal equations belong to those alone.
ZUN_equation& PlateEquationOf(JNIEnv* env, jobject self, jint node) {
    ZUN_equation& definition = EquationOf(env, self, node);
    if (GetJavaNetwork(env, self).GetTemporalType(node) != ZUN_TEMPORAL_PLATE)
        throw std::invalid_argument("Only equation plate nodes have temporal equations");
    return definition;
}


// The intervals of a Java DiscretizationInterval[]; a null element is
// refused, a null id taken as empty.
std::vector<ZUN_discInterval> FromJavaIntervals(JNIEnv* env, jobjectArray intervals) {
    // FindClass returns null and leaves a NoClassDefFoundError pending when the class is missing,
    // so throwing java_exception_pending unwinds the helper while the JVM's own exception stays
    // the one Java sees.
    const LocalRef<jclass> type(env, env->FindClass(kIntervalClass));
    if (type.get() == nullptr) throw java_exception_pending();
    // The field lookups mirror the constructor signature used in getNodeEquationDiscretization (a
    // String and a double), so an array read back from a node can be passed to the setter
    // unchanged.
    const jfieldID idField = env->GetFieldID(type.get(), "id", "Ljava/lang/String;");
    const jfieldID boundaryField = env->GetFieldID(type.get(), "boundary", "D");
    if (idField == nullptr || boundaryField == nullptr) throw java_exception_pending();
    // The caller must pass a non-null array; the setter below turns a null array into an empty
    // list and never calls this helper with it.
    const jsize count = env->GetArrayLength(intervals);
    // The vector is sized up front and filled by index, so each entry starts default-constructed,
    // and an element whose id is null keeps that default id.
    std::vector<ZUN_discInterval> result(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        // Each element's local reference is freed at the end of its iteration, so a long array
        // does not pile up local references in one native frame.
        const LocalRef<jobject> interval(env, env->GetObjectArrayElement(intervals, i));
        if (interval.get() == nullptr)
            throw std::runtime_error("Discretization interval is null at index " + std::to_string(i));
        ZUN_discInterval& entry = result[static_cast<std::size_t>(i)];
        const LocalRef<jstring> id(env, static_cast<jstring>(env->GetObjectField(interval.get(), idField)));
        // The UTF-8 text is copied into the entry, so it outlives the temporary JavaStringToUtf8
        // and the local reference to the Java string.
        if (id.get() != nullptr) entry.id = JavaStringToUtf8(env, id.get()).str();
        // The boundary is copied as it is; whether it lies in range or in order is left to the
        // engine's check against the node's bounds.
        entry.bound = env->GetDoubleField(interval.get(), boundaryField);
    }
    return result;
}

// Gives the "node <quoted name>" phrase that the refusal texts below build on.
std::string NodeText(JNIEnv* env, jobject self, jint node) {
    return "node " + QuotedNode(GetJavaNetwork(env, self), node);
}

}  // namespace

// ---- The equation ----

JNIEXPORT void JNICALL Java_velom_Network_setNodeEquation__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jint node, jstring equation) {
    // The body runs inside RunVoidEntryPoint's lambda, the form every int entry point here uses,
    // so the exceptions the helpers throw end there and do not cross the JNI boundary.
    RunVoidEntryPoint(env, [&] {
        ZUN_equation& definition = EquationOf(env, self, node);
        const JavaStringToUtf8 text(env, equation);
        // Numbers in the text are read with a '.' decimal point whatever the
        // process's locale.
        const NumericLocaleGuard locale;
        // Both out-parameters are filled by SetEquation only to describe a failure; position is
        // where the parser stopped in the text.
        int position = 0;
        std::string message;
        const int status = definition.SetEquation(text.str(), &position, &message);
        // Any nonzero status is a refusal. For example, a failure at position 7 with the message
        // "x" reads "Invalid equation, error at position 7: x".
        if (status != 0)
            ThrowVelomExceptionWithText(env, "SetEquation", status,
                                        "Invalid equation, error at position " + std::to_string(position) + ": " +
                                            message);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeEquation__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring equation) {
    // The String form resolves the node id to its int handle and forwards the same arguments to
    // the int form, as do all the String forms below.
    CallWithNodeHandle(Java_velom_Network_setNodeEquation__ILjava_lang_String_2, env, self, node, equation);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeEquation__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        std::string text;
        // The text is rebuilt from the stored equation by ToString rather than read back from the
        // last string passed to the setter.
        EquationOf(env, self, node).GetEquation().ToString(text);
        return NewJavaString(env, text.c_str());
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeEquation__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeEquation__I, env, self, node);
}

// The list is the initial-conditions equation followed by the temporal ones;
// the temporal structure checks it whole before it installs any of it.
JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalEquations__I_3Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                          jint node,
                                                                                          jobjectArray equations) {
    RunVoidEntryPoint(env, [&] {
        // The node is checked before the array, so a node outside the plate is refused even when
        // the array is null.
        ZUN_equation& definition = PlateEquationOf(env, self, node);
        if (equations == nullptr) throw std::invalid_argument("Equations array cannot be null");
        std::vector<std::string> texts;
        FromJavaStringArray(env, equations, texts);
        // The index starts at -1 and stays negative when the failure concerns the list as a whole.
        // Otherwise, following the list order, index 0 is the initial-conditions equation and
        // index 1 is the first temporal one.
        int index = -1;
        int position = 0;
        std::string message;
        const int status = definition.SetTemporalEquation(texts, &index, &position, &message);
        if (status == 0) return;
        // With no index there is no single equation to point at, so only the engine's message is
        // reported, without an index or position.
        if (index < 0) ThrowVelomExceptionWithText(env, "SetTemporalEquations", status, message);
        ThrowVelomExceptionWithText(env, "SetTemporalEquations", status,
                                    "Invalid equation at index " + std::to_string(index) + ", error at position " +
                                        std::to_string(position) + ": " + message);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalEquations__Ljava_lang_String_2_3Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jobjectArray equations) {
    CallWithNodeHandle(Java_velom_Network_setNodeTemporalEquations__I_3Ljava_lang_String_2, env, self, node,
                       equations);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeTemporalEquations__I(JNIEnv* env, jobject self,
                                                                             jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        std::vector<std::string> texts;
        const CallLog log(GetJavaNetwork(env, self));
        // PlateEquationOf runs inside the argument list, so its exception for a non-plate node
        // comes before any engine call is logged.
        log.Check("GetTemporalEquations", PlateEquationOf(env, self, node).GetTemporalEquations(texts));
        // The texts come back in the order the engine filled them.
        return ToJavaStringArray(env, texts);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeTemporalEquations__Ljava_lang_String_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeTemporalEquations__I, env, self, node);
}

// ---- Properties of the equation ----

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeEquationConstant__I(JNIEnv* env, jobject self, jint node) {
    // 0.0 is the value the entry point returns when the lambda ends in an exception.
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        double value = 0.0;
        const CallLog log(GetJavaNetwork(env, self));
        // Only the two statuses below get a specific text; for any other status the lambda returns
        // an empty string.
        log.Check("EvaluateConstant", EquationOf(env, self, node).EvaluateConstant(value), [&](int status) {
            if (status == ZUN_WRONG_NODE_TYPE)
                return "The equation of " + NodeText(env, self, node) + " is not constant";
            if (status == ZUN_UNSOLVABLE_EQUATION)
                return "The equation of " + NodeText(env, self, node) + " cannot be solved for the node";
            return std::string();
        });
        return jdouble{value};
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeEquationConstant__Ljava_lang_String_2(JNIEnv* env,
                                                                                         jobject self,
                                                                                         jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeEquationConstant__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeEquationConstant__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(EquationOf(env, self, node).GetEquation().IsConstant()); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeEquationConstant__Ljava_lang_String_2(JNIEnv* env,
                                                                                         jobject self,
                                                                                         jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isNodeEquationConstant__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeEquationDeterministic__I(JNIEnv* env, jobject self,
                                                                            jint node) {
    // Deterministic is the negation of IsRandom, so any equation that is not random counts as
    // deterministic.
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(!EquationOf(env, self, node).GetEquation().IsRandom()); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeEquationDeterministic__Ljava_lang_String_2(JNIEnv* env,
                                                                                              jobject self,
                                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isNodeEquationDeterministic__I, env, self, node);
}

// ---- Bounds and discretisation ----

// A NaN bound, or a lower bound above the upper one, is refused by the engine,
// which keeps the old bounds; the refusal is reported rather than dropped.
JNIEXPORT void JNICALL Java_velom_Network_setNodeEquationBounds__IDD(JNIEnv* env, jobject self, jint node,
                                                                    jdouble lower, jdouble upper) {
    RunVoidEntryPoint(env, [&] {
        ZUN_equation& equation = EquationOf(env, self, node);
        // The reason is filled only when SetBounds refuses, and the message lambda returns it
        // whatever the status.
        std::string why;  // the setter's reason for a refusal
        CallWithLog(GetJavaNetwork(env, self), "SetBounds", [&] { return equation.SetBounds(lower, upper, &why); },
                    [&](int) { return why; });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeEquationBounds__Ljava_lang_String_2DD(JNIEnv* env, jobject self,
                                                                                      jstring node, jdouble lower,
                                                                                      jdouble upper) {
    CallWithNodeHandle(Java_velom_Network_setNodeEquationBounds__IDD, env, self, node, lower, upper);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeEquationBounds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_equation& definition = EquationOf(env, self, node);
        // The array order is fixed: index 0 is the lower bound and index 1 the upper, so bounds
        // 0..10 come back as {0.0, 10.0}.
        const double bounds[] = {definition.GetLowerBound(), definition.GetUpperBound()};
        return ToJavaDoubleArray(env, bounds, 2);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeEquationBounds__Ljava_lang_String_2(JNIEnv* env,
                                                                                            jobject self,
                                                                                            jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeEquationBounds__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeEquationDiscretization__I(JNIEnv* env, jobject self,
                                                                                  jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        // This is a reference into the node's own interval list; nothing in the loop below changes
        // the node, so the reference stays valid while the array is built.
        const std::vector<ZUN_discInterval>& intervals = EquationOf(env, self, node).GetDiscIntervals();
        const LocalRef<jclass> type(env, env->FindClass(kIntervalClass));
        if (type.get() == nullptr) throw java_exception_pending();
        const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(Ljava/lang/String;D)V");
        if (constructor == nullptr) throw java_exception_pending();
        const jsize count = static_cast<jsize>(intervals.size());
        // The array starts with null elements, and each slot is set once in the loop. A node
        // without discretization gives a zero-length array, not null.
        const jobjectArray result = env->NewObjectArray(count, type.get(), nullptr);
        if (result == nullptr) throw java_exception_pending();
        for (jsize i = 0; i < count; ++i) {
            const ZUN_discInterval& interval = intervals[static_cast<std::size_t>(i)];
            // The id and element references are released each iteration; only the result array is
            // left as a local reference, because it is returned to Java.
            const LocalRef<jstring> id(env, NewJavaString(env, interval.id.c_str()));
            const LocalRef<jobject> element(env, env->NewObject(type.get(), constructor, id.get(), interval.bound));
            // NewObject returns null with an exception pending, and the partly filled array is
            // dropped.
            if (element.get() == nullptr) throw java_exception_pending();
            env->SetObjectArrayElement(result, i, element.get());
        }
        return result;
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeEquationDiscretization__Ljava_lang_String_2(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeEquationDiscretization__I, env, self, node);
}

// A null or empty array removes the discretisation; the node's current bounds stay.
JNIEXPORT void JNICALL Java_velom_Network_setNodeEquationDiscretization__I_3Lvelom_DiscretizationInterval_2(
    JNIEnv* env, jobject self, jint node, jobjectArray intervals) {
    RunVoidEntryPoint(env, [&] {
        ZUN_equation& definition = EquationOf(env, self, node);
        // A null array and an empty one reach SetDiscIntervals as the same empty list, and so as
        // the same removal request.
        const std::vector<ZUN_discInterval> list =
            intervals == nullptr ? std::vector<ZUN_discInterval>() : FromJavaIntervals(env, intervals);
        const CallLog log(GetJavaNetwork(env, self));
        // The intervals are judged against the bounds the node has at this moment, so a caller
        // changing both should set the bounds first.
        const double lower = definition.GetLowerBound();
        const double upper = definition.GetUpperBound();
        log.Check("SetDiscIntervals", definition.SetDiscIntervals(list, lower, upper), [&](int status) {
            if (!list.empty()) {
                // The check that refused the intervals says why.
                std::string why;
                // The check is run again only after a refusal, to recover its reason; the status
                // it returns is not used.
                definition.CheckDiscIntervals(list, lower, upper, &why);
                return why;
            }
            // An empty list removes the discretization, which discrete children need.
            if (status == ZUN_OUT_OF_RANGE)
                return "Node " + QuotedNode(GetJavaNetwork(env, self), node) + " has no discretization to remove";
            if (status == ZUN_WRONG_NODE_TYPE)
                return "The discretization of " + NodeText(env, self, node) +
                       " cannot be removed while it has discrete children";
            return std::string();
        });
    });
}

JNIEXPORT void JNICALL
Java_velom_Network_setNodeEquationDiscretization__Ljava_lang_String_2_3Lvelom_DiscretizationInterval_2(
    JNIEnv* env, jobject self, jstring node, jobjectArray intervals) {
    CallWithNodeHandle(Java_velom_Network_setNodeEquationDiscretization__I_3Lvelom_DiscretizationInterval_2, env,
                       self, node, intervals);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeEquationUniformDiscretization__II(JNIEnv* env, jobject self,
                                                                                  jint node, jint count) {
    RunVoidEntryPoint(env, [&] {
        ZUN_equation& equation = EquationOf(env, self, node);
        // Each interval keeps its bound and its generated id.
        RequireMemoryFor(env, "SetUniformDiscIntervals", static_cast<double>(count) * (sizeof(double) + 64),
                         "A discretization of " + NodeText(env, self, node) + " into " + std::to_string(count) +
                             " intervals");
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetUniformDiscIntervals", equation.SetUniformDiscIntervals(count), [&](int status) {
            // A count of 0 or 1 gets this text, with the requested number shown.
            if (status == ZUN_WRONG_NUM_STATES)
                return "A discretization needs two intervals or more, and " + std::to_string(count) + " are asked";
            // The current bounds are printed so the caller sees which one is not finite.
            if (status == ZUN_OUT_OF_RANGE)
                return "A uniform discretization needs finite bounds, and " + NodeText(env, self, node) + " has " +
                       DoubleText(equation.GetLowerBound()) + ".." + DoubleText(equation.GetUpperBound());
            return std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeEquationUniformDiscretization__Ljava_lang_String_2I(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jstring node,
                                                                                                    jint count) {
    CallWithNodeHandle(Java_velom_Network_setNodeEquationUniformDiscretization__II, env, self, node, count);
}

// ---- Continuous evidence ----

// Whether the value takes a number is its class's decision: an equation
// stores it, a discrete node takes the outcome of the interval holding it.
JNIEXPORT void JNICALL Java_velom_Network_setContEvidence__ID(JNIEnv* env, jobject self, jint node,
                                                             jdouble value) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Any node type is accepted here, unlike the equation entry points above; the type matters
        // only to SetEvidence.
        ZUN_node& record = ValidateNodeHandle(network, node);
        CallWithLog(network, "SetEvidence", [&] { return record.GetValue()->SetEvidence(double{value}); },
                    [&](int status) {
                        switch (status) {
                            // A discrete node with no intervals has nowhere to put the number.
                            case ZUN_NO_ITEM:
                                return "Node " + QuotedId(record) + " has no intervals to place the value " +
                                       DoubleText(value) + " in";
                            // For example, a value of 15 on a node whose intervals span 0..10 gets
                            // this text.
                            case ZUN_OUT_OF_RANGE:
                                return "The value " + DoubleText(value) + " is outside the intervals of node " +
                                       QuotedId(record);
                            case ZUN_WRONG_NODE_TYPE:
                                // Nodes whose value class neither stores a number nor maps it to
                                // an interval are refused with this status.
                                return NodeWithTypeText(record) + " takes no number as evidence";
                            default:
                                return std::string();
                        }
                    });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setContEvidence__Ljava_lang_String_2D(JNIEnv* env, jobject self,
                                                                               jstring node, jdouble value) {
    // The String form resolves the node id and forwards the value unchanged.
    CallWithNodeHandle(Java_velom_Network_setContEvidence__ID, env, self, node, value);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getContEvidence__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const ZUN_node& record = ValidateNodeHandle(network, node);
        // A node with no evidence is refused here, before GetEvidence is asked for a number.
        ValidateHasEvidence(record);
        double value = 0.0;
        const CallLog log(network);
        // Evidence exists at this point, so any failing status from GetEvidence is reported as
        // evidence that was set as an outcome rather than as a number.
        log.CheckAnswer("GetEvidence", record.GetValue()->GetEvidence(value), [&](int) {
            return "The evidence of node " + QuotedId(record) + " is an outcome, not a number";
        });
        // The value is returned only when GetEvidence succeeded; otherwise the entry point's
        // default of 0.0 is returned.
        return jdouble{value};
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getContEvidence__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    // The String form resolves the node id and calls the int form.
    return CallWithNodeHandle(Java_velom_Network_getContEvidence__I, env, self, node);
}
