// velom.learning.Validator: how well a network predicts its class nodes on a
// data set, by testing, leave-one-out or k-fold cross validation with EM, and
// the statistics of the last run as Java values.
//
// The validator points at the native network and data set of the Java objects
// held in its "net" and "data" fields. Every call holds the monitors of that
// network, that data set and the validator, in this order (and then an EM
// object's), and fails with the closed object's text when either of the two
// has been closed since, so freed memory is never reached.
#include <string>
#include <vector>

#include "core/status.h"
#include "jni/glueLearning.h"
#include "jni/refusalTexts.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/structure/validator.h"
#include "network/network.h"
#include "velom_learning_Validator.h"

namespace {

// Class name handed to GetOwnedNative when it looks up this validator's native object;
// CrossValidate passes "EM" the same way for the EM object.
constexpr const char* kValidator = "Validator";

// Reads an object field of self by name and JNI signature, looked up on self's runtime class.
// GetFieldID leaves a Java error pending when no such field exists, and throwing
// java_exception_pending lets the entry point return with that error still pending. The class
// reference is freed on return, and the field value comes back as a new local reference that
// callers wrap in LocalRef.
jobject ObjectField(JNIEnv* env, jobject self, const char* name, const char* signature) {
    const LocalRef<jclass> type(env, env->GetObjectClass(self));
    const jfieldID field = env->GetFieldID(type.get(), name, signature);
    if (field == nullptr) throw java_exception_pending();
    return env->GetObjectField(self, field);
}

// Runs body(validator, network) under the monitors of the network, the data
// set and the validator.
template <typename Body>
auto WithValidator(JNIEnv* env, jobject self, Body&& body) {
    // Both fields are read afresh on every call, so each call uses whichever network and data set
    // objects the fields hold at that moment.
    const LocalRef<jobject> net(env, ObjectField(env, self, "net", "Lvelom/Network;"));
    const LocalRef<jobject> data(env, ObjectField(env, self, "data", "Lvelom/learning/DataSet;"));
    // The monitors are taken network first, then data set, then validator, the same order
    // createNative uses for the first two. Keeping one order means two threads locking the same
    // objects cannot each wait on the other. The guards release the monitors in reverse order once
    // body has returned.
    const JavaMonitor networkLock(env, net.get());
    const JavaMonitor dataLock(env, data.get());
    const JavaMonitor selfLock(env, self);
    // Resolved only after all three monitors are held, so the network cannot be closed between
    // this check and body's use of it.
    ZUN_network& network = GetJavaNetwork(env, net.get());
    // Called only for its check that the data set is still open; the result is not needed here
    // because the validator was given its data set at construction.
    GetJavaDataSet(env, data.get());
    // body runs with all three monitors held, and its result is passed straight back to the
    // caller.
    return body(GetOwnedNative<ZUN_validator>(env, self, kValidator), network);
}

// A node given by handle or by id, an outcome by index or by id.
int Handle(JNIEnv*, ZUN_network&, jint handle) { return handle; }
// These overloads are picked by the template's Node type, so the handle form and the id form of a
// Java method share one body. A jint handle passes through unchanged, leaving any range check to
// the caller, while the id form is looked up in the network by NodeIdToHandle.
int Handle(JNIEnv* env, ZUN_network& network, jstring id) { return NodeIdToHandle(env, network, id); }
// An outcome index also passes through unchanged; only the id form needs the node handle, which is
// why WithClassOutcome resolves the node first.
int Outcome(JNIEnv*, ZUN_network&, int, jint index) { return index; }
int Outcome(JNIEnv* env, ZUN_network& network, int handle, jstring id) {
    return OutcomeIdToIndex(env, network, handle, id);
}

// Why the validator has no results for the node, having logged nothing: it
// is no class node, or the validation has not run since it became one.
std::string NoResultsText(const ZUN_validator& validator, const ZUN_network& network, int handle) {
    // A negative answer from FindClassNode picks the first text, and zero or more picks the
    // second.
    if (validator.FindClassNode(handle) < 0) return "Node " + QuotedNode(network, handle) + " is not a class node";
    return "There are no results for class node " + QuotedNode(network, handle) +
           ": run a validation after adding it";
}

// Shared by both addClassNode overloads. The node handle is checked by ValidateNodeHandle before
// the engine call.
template <typename Node>
void AddClassNode(JNIEnv* env, jobject self, Node node) {
    RunVoidEntryPoint(env, [&] {
        WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network& network) {
            const int handle = Handle(env, network, node);
            ValidateNodeHandle(network, handle);
            CallWithLog(network, "AddClassNode", [&] { return validator.AddClassNode(handle); }, [&](int status) {
                const std::string name = "Node " + QuotedNode(network, handle);
                // Maps the failing status to a text naming the node. Any status not listed maps to
                // an empty string, which is left for CallWithLog to handle.
                switch (status) {
                    case ZUN_OUT_OF_RANGE:
                        return name + " has no outcomes and cannot be a class node";
                    case ZUN_DUPLICATED_IDENTIFIER:
                        return name + " is a class node already";
                    case ZUN_ILLEGAL_IDENTIFIER:
                        return name + " is matched to no column of the data";
                    default:
                        return std::string();
                }
            });
        });
    });
}

// The engine itself answers ZUN_OUT_OF_RANGE for a node that is no class node.
template <typename Node>
jobjectArray ConfusionMatrix(JNIEnv* env, jobject self, Node node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        return WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network& network) {
            // Filled by the engine. The copy below treats it as square and uses n, the number of
            // rows, as each row's length too. For example, with 3 rows each Java int[] gets 3
            // values from the matching vector.
            std::vector<std::vector<int>> matrix;
            const int handle = Handle(env, network, node);
            CallWithLog(network, "GetConfusionMatrix", [&] { return validator.GetConfusionMatrix(handle, matrix); },
                        [&](int) { return NoResultsText(validator, network, handle); });
            // "[I" is the JNI name of int[], the element class of the outer array.
            const LocalRef<jclass> rowType(env, env->FindClass("[I"));
            if (rowType.get() == nullptr) throw java_exception_pending();
            const jsize n = static_cast<jsize>(matrix.size());
            // Not wrapped in LocalRef, because this local reference is the value handed back to
            // Java.
            const jobjectArray rows = env->NewObjectArray(n, rowType.get(), nullptr);
            if (rows == nullptr) throw java_exception_pending();
            for (jsize i = 0; i < n; ++i) {
                // Each row's local reference is released at the end of its iteration, so a large
                // matrix does not pile up local references. The outer array keeps the row alive.
                const LocalRef<jintArray> row(env, env->NewIntArray(n));
                if (row.get() == nullptr) throw java_exception_pending();
                // SetIntArrayRegion copies the n ints, so the vector may be destroyed when the
                // lambda returns.
                env->SetIntArrayRegion(row.get(), 0, n, matrix[static_cast<size_t>(i)].data());
                env->SetObjectArrayElement(rows, i, row.get());
            }
            return rows;
        });
    });
}

// Runs body(validator, network, handle, outcome) once the outcome of the node is valid.
template <typename Result, typename Node, typename OutcomeRef, typename Body>
Result WithClassOutcome(JNIEnv* env, jobject self, Node node, OutcomeRef outcome, Body&& body) {
    // Result{} is RunEntryPoint's fallback value, 0.0 or null, for a failed call.
    return RunEntryPoint(env, Result{}, [&] {
        return WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network& network) {
            const int handle = Handle(env, network, node);
            // The outcome is resolved after the node because an outcome id is looked up on that
            // node. ValidateOutcomeIndex then checks the index against the node, so body only sees
            // an outcome index that passed that check.
            const int index = Outcome(env, network, handle, outcome);
            ValidateOutcomeIndex(network, handle, index);
            return body(validator, network, handle, index);
        });
    });
}

// Splits the points into parallel x and y arrays and builds a velom.learning.Curve from them plus
// one extra value: the ROC area, the binned calibration statistic, or 0.0 for the moving-average
// curve. No points give two empty arrays. The array references are freed on return, and the
// curve's local reference goes back to Java through the caller.
jobject MakeJavaCurve(JNIEnv* env, const std::vector<ZUN_curvePoint>& points, double value) {
    std::vector<double> x, y;
    for (const ZUN_curvePoint& point : points) {
        x.push_back(point.x);
        y.push_back(point.y);
    }
    const LocalRef<jdoubleArray> xs(env, ToJavaDoubleArray(env, x.data(), static_cast<jsize>(x.size())));
    const LocalRef<jdoubleArray> ys(env, ToJavaDoubleArray(env, y.data(), static_cast<jsize>(y.size())));
    const LocalRef<jclass> type(env, env->FindClass("velom/learning/Curve"));
    if (type.get() == nullptr) throw java_exception_pending();
    // The signature takes two double[] and a double, matching xs, ys and value in that order.
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "([D[DD)V");
    if (constructor == nullptr) throw java_exception_pending();
    const jobject curve = env->NewObject(type.get(), constructor, xs.get(), ys.get(), value);
    if (curve == nullptr) throw java_exception_pending();
    return curve;
}

template <typename Node, typename OutcomeRef>
jdouble Accuracy(JNIEnv* env, jobject self, Node node, OutcomeRef outcome) {
    return WithClassOutcome<jdouble>(
        env, self, node, outcome, [&](ZUN_validator& validator, ZUN_network& network, int handle, int index) {
            // Written by GetAccuracy for the given outcome. The failure text comes from
            // NoResultsText, which covers both a node that is not a class node and a class node
            // without results.
            double accuracy = 0.0;
            CallWithLog(network, "GetAccuracy", [&] { return validator.GetAccuracy(handle, index, accuracy); },
                        [&](int) { return NoResultsText(validator, network, handle); });
            return accuracy;
        });
}

template <typename Node, typename OutcomeRef>
jobject Roc(JNIEnv* env, jobject self, Node node, OutcomeRef outcome) {
    return WithClassOutcome<jobject>(
        env, self, node, outcome, [&](ZUN_validator& validator, ZUN_network& network, int handle, int index) {
            std::vector<ZUN_curvePoint> points;
            std::vector<double> thresholds;
            // The area filled in by GetROC becomes the Curve's extra value.
            double area = 0.0;
            CallWithLog(network, "GetROC", [&] { return validator.GetROC(handle, index, points, thresholds, area); },
                        [&](int) { return NoResultsText(validator, network, handle); });
            return MakeJavaCurve(env, points, area);
        });
}

template <typename Node, typename OutcomeRef>
jobject CalibrationCurveB(JNIEnv* env, jobject self, Node node, OutcomeRef outcome, jint bins) {
    return WithClassOutcome<jobject>(
        env, self, node, outcome, [&](ZUN_validator& validator, ZUN_network& network, int handle, int index) {
            std::vector<ZUN_curvePoint> points;
            // bins goes to the engine unchanged, and the statistic it fills in becomes the Curve's
            // extra value.
            double statistic = 0.0;
            CallWithLog(
                network, "GetCalibrationCurveB",
                [&] { return validator.GetCalibrationCurveB(handle, index, bins, points, statistic); },
                [&](int) { return NoResultsText(validator, network, handle); });
            return MakeJavaCurve(env, points, statistic);
        });
}

template <typename Node, typename OutcomeRef>
jobject CalibrationCurveMA(JNIEnv* env, jobject self, Node node, OutcomeRef outcome, jint window) {
    return WithClassOutcome<jobject>(
        env, self, node, outcome, [&](ZUN_validator& validator, ZUN_network& network, int handle, int index) {
            std::vector<ZUN_curvePoint> points;
            CallWithLog(
                network, "GetCalibrationCurveMA",
                [&] { return validator.GetCalibrationCurveMA(handle, index, window, points); },
                [&](int) { return NoResultsText(validator, network, handle); });
            // window goes to the engine unchanged. This curve comes with no statistic, so its
            // extra value is 0.0.
            return MakeJavaCurve(env, points, 0.0);
        });
}

// Cross validation re-learns with the EM object's options, under its monitor
// too; run gives the status, reported under the operation name.
template <typename Run>
void CrossValidate(JNIEnv* env, jobject self, jobject em, const char* operation, Run&& run) {
    // Shared by leaveOneOut and kFold. Unlike the class-node calls, no text mapping is given to
    // CallWithLog here.
    RunVoidEntryPoint(env, [&] {
        WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network& network) {
            // Taken inside WithValidator, so the EM monitor is the last of the four, after the
            // validator's.
            const JavaMonitor emLock(env, em);
            // The options are passed on as a const reference and used only while the EM monitor is
            // held.
            const ZUN_em& options = GetOwnedNative<ZUN_em>(env, em, "EM");
            CallWithLog(network, operation, [&] { return run(validator, options); });
        });
    });
}

}  // namespace

// Called by the constructor with {Network, DataSet, DataMatch[]}; the entries
// are copied.
JNIEXPORT jlong JNICALL Java_velom_learning_Validator_createNative(JNIEnv* env, jobject, jobjectArray parts) {
    // parts must hold the network at index 0, the data set at 1 and a DataMatch[] at 2. Only the
    // network and data set are locked, in the same order as WithValidator. The validator's own
    // Java object gets its native address only from the value returned here.
    return RunEntryPoint(env, jlong{0}, [&] {
        const LocalRef<jobject> net(env, env->GetObjectArrayElement(parts, 0));
        const LocalRef<jobject> data(env, env->GetObjectArrayElement(parts, 1));
        const LocalRef<jobjectArray> matching(env, static_cast<jobjectArray>(env->GetObjectArrayElement(parts, 2)));
        const JavaMonitor networkLock(env, net.get());
        const JavaMonitor dataLock(env, data.get());
        ZUN_network& network = GetJavaNetwork(env, net.get());
        ZUN_dataset& dataset = GetJavaDataSet(env, data.get());
        const std::vector<ZUN_dataMatch> matches = ReadDataMatchArray(env, matching.get());
        // CheckJavaMatching runs before anything native is allocated, so a bad matching leaves
        // nothing to free.
        CheckJavaMatching(env, "Validator", dataset, network, matches);
        // make_unique followed by release: if the constructor throws, nothing is leaked. Once
        // released, the Java object owns the validator until deleteNative frees it.
        return reinterpret_cast<jlong>(std::make_unique<ZUN_validator>(dataset, network, matches).release());
    });
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_deleteNative(JNIEnv*, jclass, jlong address) {
    // Static and takes no monitors; the Java side passes the address that createNative returned.
    DeleteOwnedNative<ZUN_validator>(address);
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_addClassNode__I(JNIEnv* env, jobject self, jint node) {
    AddClassNode(env, self, node);
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_addClassNode__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    AddClassNode(env, self, node);
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_test(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] {
        WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network& network) {
            // Test needs no EM options, unlike leaveOneOut and kFold, so it goes through
            // WithValidator directly.
            CallWithLog(network, "Test", [&] { return validator.Test(nullptr); });
        });
    });
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_leaveOneOut(JNIEnv* env, jobject self, jobject em) {
    // The lambda forwards the EM options to the engine's LeaveOneOut, and CrossValidate supplies
    // them under the EM monitor.
    CrossValidate(env, self, em, "LeaveOneOut", [&](ZUN_validator& validator, const ZUN_em& options) {
        return validator.LeaveOneOut(options, nullptr);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_Validator_kFold(JNIEnv* env, jobject self, jobject em, jint folds,
                                                          jint seed) {
    CrossValidate(env, self, em, "KFold", [&](ZUN_validator& validator, const ZUN_em& options) {
        // folds and seed reach the engine unchanged, so any check on them is the engine's.
        return validator.KFold(options, folds, seed, nullptr);
    });
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getResultDataSet(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        return WithValidator(env, self, [&](ZUN_validator& validator, ZUN_network&) {
            // The new Java DataSet is created while the validator's monitors are held, and
            // GetResultDataSet then fills its native data set.
            const jobject result = NewJavaObject(env, "velom/learning/DataSet");
            // The new data set is not reachable from any other thread yet.
            validator.GetResultDataSet(GetJavaDataSet(env, result));
            return result;
        });
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_learning_Validator_getConfusionMatrix__I(JNIEnv* env, jobject self,
                                                                                  jint node) {
    // The jint overload resolves the node through Handle(jint), and the jstring overload below
    // through NodeIdToHandle. Both share ConfusionMatrix.
    return ConfusionMatrix(env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_learning_Validator_getConfusionMatrix__Ljava_lang_String_2(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jstring node) {
    return ConfusionMatrix(env, self, node);
}

JNIEXPORT jdouble JNICALL Java_velom_learning_Validator_getAccuracy__II(JNIEnv* env, jobject self, jint node,
                                                                       jint outcome) {
    // The four getAccuracy overloads cover each mix of handle or id for the node and index or id
    // for the outcome. The argument types choose Handle and Outcome.
    return Accuracy(env, self, node, outcome);
}

JNIEXPORT jdouble JNICALL Java_velom_learning_Validator_getAccuracy__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                         jint node, jstring outcome) {
    return Accuracy(env, self, node, outcome);
}

JNIEXPORT jdouble JNICALL Java_velom_learning_Validator_getAccuracy__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                         jstring node, jint outcome) {
    return Accuracy(env, self, node, outcome);
}

JNIEXPORT jdouble JNICALL Java_velom_learning_Validator_getAccuracy__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return Accuracy(env, self, node, outcome);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getROC__II(JNIEnv* env, jobject self, jint node,
                                                                  jint outcome) {
    // Same four combinations as getAccuracy, each returning a Curve that carries the ROC area.
    return Roc(env, self, node, outcome);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getROC__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jint node, jstring outcome) {
    return Roc(env, self, node, outcome);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getROC__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                    jstring node, jint outcome) {
    return Roc(env, self, node, outcome);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getROC__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return Roc(env, self, node, outcome);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveB__III(JNIEnv* env, jobject self,
                                                                                 jint node, jint outcome, jint bins) {
    // bins is forwarded as it is in all four forms.
    return CalibrationCurveB(env, self, node, outcome, bins);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveB__ILjava_lang_String_2I(
    JNIEnv* env, jobject self, jint node, jstring outcome, jint bins) {
    return CalibrationCurveB(env, self, node, outcome, bins);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveB__Ljava_lang_String_2II(
    JNIEnv* env, jobject self, jstring node, jint outcome, jint bins) {
    return CalibrationCurveB(env, self, node, outcome, bins);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveB__Ljava_lang_String_2Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring node, jstring outcome, jint bins) {
    return CalibrationCurveB(env, self, node, outcome, bins);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveMA__III(JNIEnv* env, jobject self,
                                                                                  jint node, jint outcome,
                                                                                  jint window) {
    // window is forwarded as it is, and the returned Curve's extra value is 0.0.
    return CalibrationCurveMA(env, self, node, outcome, window);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveMA__ILjava_lang_String_2I(
    JNIEnv* env, jobject self, jint node, jstring outcome, jint window) {
    return CalibrationCurveMA(env, self, node, outcome, window);
}

JNIEXPORT jobject JNICALL Java_velom_learning_Validator_getCalibrationCurveMA__Ljava_lang_String_2II(
    JNIEnv* env, jobject self, jstring node, jint outcome, jint window) {
    return CalibrationCurveMA(env, self, node, outcome, window);
}

JNIEXPORT jobject JNICALL
Java_velom_learning_Validator_getCalibrationCurveMA__Ljava_lang_String_2Ljava_lang_String_2I(JNIEnv* env,
                                                                                            jobject self,
                                                                                            jstring node,
                                                                                            jstring outcome,
                                                                                            jint window) {
    // Last of the four moving-average forms, with both node and outcome given by id.
    return CalibrationCurveMA(env, self, node, outcome, window);
}
