// velom.Network: what belief updating left in a node's value — beliefs,
// expected utilities, policy values or an equation node's samples, means and
// deviations, per-slice means and deviations of plate nodes, sample statistics
// and histograms — and the nodes that index a value. The String forms map the
// node id to the handle and call the int forms.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/numbers.h"
#include "core/status.h"
#include "defs/equationEvaluation.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

// The histogram code passes counts.data(), an int pointer, to SetIntArrayRegion, which expects
// jint. This assertion stops the build wherever the two types differ.
static_assert(std::is_same<jint, int>::value, "histogram counts are copied to Java as they are");

// An equation node's value: the discretised distribution when there is one;
// else the sample mean alone when the samples' deviation is exactly 0, or
// every sample in stored order (a NaN deviation included).
jdoubleArray EquationValueToJava(JNIEnv* env, const ZUN_equationEvaluation& value) {
    // The discretised check comes first, so a discretised node returns its matrix whatever samples
    // it may also hold.
    if (value.IsDiscretized()) {
        const ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        return ToJavaDoubleArray(env, beliefs.GetItems(), beliefs.GetSize());
    }
    // The comparison is exact. For example, samples that are all 2.5 have deviation 0 and give the
    // one-element array {2.5}.
    if (value.GetSampleStdDev() == 0.0) {
        const double mean = value.GetSampleMean();
        return ToJavaDoubleArray(env, &mean, 1);
    }
    // The array then has one entry per stored sample.
    const std::vector<double>& samples = value.GetSamples();
    return ToJavaDoubleArray(env, samples.data(), static_cast<jsize>(samples.size()));
}

// The record of an equation node; else the handle's failure or the node-type message.
const ZUN_node& GetEquationNode(JNIEnv* env, jobject self, int handle) {
    // GetEquationDefinition validates the handle and the node type. The node record is then
    // fetched back from the definition's network by its handle.
    const ZUN_nodeDef& definition = GetEquationDefinition(env, self, handle);
    return *definition.GetNetwork()->GetNode(definition.GetHandle());
}

// An equation definition always gives its node an equation evaluation.
const ZUN_equationEvaluation& EquationValueOf(const ZUN_node& node) {
    // Every caller in this file passes a node obtained from GetEquationNode, which is what makes
    // this unchecked downcast hold.
    return static_cast<const ZUN_equationEvaluation&>(*node.GetValue());
}

// Why the node's value gives no mean or standard deviation, the engine having
// logged nothing.
std::string NoStatisticsText(const ZUN_node& node, int status) {
    // Each status the engine is known to return here gets its own text; any other status gets an
    // empty one.
    switch (status) {
        case ZUN_INVALID_VALUE:
            return "The value of node " + QuotedId(node) + " is not valid: update the beliefs first";
        case ZUN_NO_ITEM:
            return "Node " + QuotedId(node) + " has neither intervals nor point values to give a mean";
        case ZUN_WRONG_NODE_TYPE:
            // A non-plate node with outcomes is told it is not in the plate. A plate node, or a
            // node without outcomes, gets the node-kind text instead.
            if (node.GetTemporalType() != ZUN_TEMPORAL_PLATE && node.GetDefinition()->GetNumberOfOutcomes() > 0)
                return "Node " + QuotedId(node) + " is not in the plate: it has no results per time slice";
            return NodeWithTypeText(node) + " has no mean or standard deviation";
        case ZUN_OUT_OF_RANGE:
            // This status means the value has no per-slice results yet, for example because
            // beliefs were not updated after the node joined the plate.
            return "The value of node " + QuotedId(node) + " holds no results per time slice: update the beliefs first";
        default:
            return std::string();
    }
}

// One number of the node's value (its mean or its standard deviation); a
// failing status is thrown under the operation name.
double ReadValueStatistic(JNIEnv* env, jobject self, int handle, int (ZUN_nodeVal::*read)(double&) const,
                          const char* operation) {
    // The member-function pointer lets the mean and the standard deviation share one path for
    // validation, logging and failure messages.
    ZUN_network& network = GetJavaNetwork(env, self);
    const ZUN_node& record = ValidateNodeHandle(network, handle);
    double result = 0.0;
    // CallWithLog runs the engine read under the operation name. The lambda handles wrong node
    // type itself because NoStatisticsText would speak of time slices, which a plain mean does not
    // involve.
    CallWithLog(network, operation, [&] { return (record.GetValue()->*read)(result); }, [&](int status) {
        // Only a node of the plate has results per slice; a mean asks none of that.
        return status == ZUN_WRONG_NODE_TYPE ? NodeWithTypeText(record) + " has no mean or standard deviation"
                                             : NoStatisticsText(record, status);
    });
    return result;
}

// One mean and one standard deviation per time slice of a plate node.
struct TemporalMeanStdDev {
    ZUN_doubleArray means;
    ZUN_doubleArray deviations;
};

// Both temporal getters call this helper; the engine fills both arrays in one call, and each
// getter keeps one of them.
TemporalMeanStdDev ReadTemporalMeanStdDev(JNIEnv* env, jobject self, int handle) {
    ZUN_network& network = GetJavaNetwork(env, self);
    const ZUN_node& record = ValidateNodeHandle(network, handle);
    TemporalMeanStdDev result;
    CallWithLog(network, "GetTemporalMeanStdDev",
                [&] { return record.GetValue()->GetTemporalMeanStdDev(result.means, result.deviations); },
                [&](int status) { return NoStatisticsText(record, status); });
    return result;
}

}  // namespace

// ---- The value itself ----

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeValue__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const ZUN_node& record = ValidateNodeHandle(network, node);
        const ZUN_nodeVal& value = *record.GetValue();
        // Validity is checked before the value's kind, so an invalid equation node is refused here
        // too.
        if (!value.HasFlags(ZUN_VALUE_VALID))
            throw std::runtime_error("Value not valid - node '" + NodeIdText(record) + "'");
        // Equation values are answered by the helper above and never reach the matrix path.
        if (value.GetType() == ZUN_EQUATIONEVALUATION)
            return EquationValueToJava(env, static_cast<const ZUN_equationEvaluation&>(value));
        const CallLog log(network);
        const ZUN_doubleMatrix* matrix = value.GetMatrix();
        // A value with no matrix is reported through the log as the wrong node type for
        // "GetValue".
        if (matrix == nullptr) log.Fail("GetValue", ZUN_WRONG_NODE_TYPE);
        // The Java array gets the matrix's items in their stored order, GetSize of them.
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
        // Only the flag is read, so this works for a node of any kind.
        return ToJavaBoolean(record.GetValue()->HasFlags(ZUN_VALUE_VALID));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isValueValid__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isValueValid__I, env, self, node);
}

// ---- Mean and standard deviation ----

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeMean__I(JNIEnv* env, jobject self, jint node) {
    // GetMean is passed along with its log name; a refusal reaches Java as an exception and 0.0.
    return RunEntryPoint(env, jdouble{0.0},
                         [&] { return ReadValueStatistic(env, self, node, &ZUN_nodeVal::GetMean, "GetMean"); });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeMean__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                             jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeMean__I, env, self, node);
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeStdDev__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdouble{0.0},
                         [&] { return ReadValueStatistic(env, self, node, &ZUN_nodeVal::GetStdDev, "GetStdDev"); });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_getNodeStdDev__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                               jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeStdDev__I, env, self, node);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalMean__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // The whole pair is read and only the means are kept.
        const TemporalMeanStdDev result = ReadTemporalMeanStdDev(env, self, node);
        return ToJavaDoubleArray(env, result.means);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalMean__Ljava_lang_String_2(JNIEnv* env,
                                                                                          jobject self,
                                                                                          jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeTemporalMean__I, env, self, node);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalStdDev__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        // The whole pair is read and only the deviations are kept.
        const TemporalMeanStdDev result = ReadTemporalMeanStdDev(env, self, node);
        return ToJavaDoubleArray(env, result.deviations);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalStdDev__Ljava_lang_String_2(JNIEnv* env,
                                                                                            jobject self,
                                                                                            jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeTemporalStdDev__I, env, self, node);
}

// ---- Samples of equation nodes ----

JNIEXPORT jboolean JNICALL Java_velom_Network_isValueDiscretized__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // The valid flag is not looked at.
        const ZUN_equationEvaluation& value = EquationValueOf(GetEquationNode(env, self, node));
        // Only equation nodes get this far; a node of any other kind is refused by
        // GetEquationNode.
        return ToJavaBoolean(value.IsDiscretized());
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isValueDiscretized__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isValueDiscretized__I, env, self, node);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeSampleStats__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_node& record = GetEquationNode(env, self, node);
        const ZUN_equationEvaluation& value = EquationValueOf(record);
        const std::string id = NodeIdText(record);
        // Validity is tested before discretisation, so a node that is both invalid and discretised
        // is reported as not valid.
        if (!value.HasFlags(ZUN_VALUE_VALID)) throw std::runtime_error("Value of node " + id + " is not valid");
        if (value.IsDiscretized()) throw std::runtime_error("Node " + id + " was discretized and has no samples");
        // The four slots receive GetStats's outputs in order and start at zero.
        double stats[4] = {0.0, 0.0, 0.0, 0.0};
        value.GetStats(stats[0], stats[1], stats[2], stats[3]);
        // The Java array always has length 4.
        return ToJavaDoubleArray(env, stats, 4);
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeSampleStats__Ljava_lang_String_2(JNIEnv* env,
                                                                                         jobject self,
                                                                                         jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeSampleStats__I, env, self, node);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getNodeSampleHistogram__IDDI(JNIEnv* env, jobject self, jint node,
                                                                            jdouble low, jdouble high,
                                                                            jint binCount) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const ZUN_equationEvaluation& value = EquationValueOf(GetEquationNode(env, self, node));
        std::vector<int> counts;
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("GetHistogram", value.GetHistogram(binCount, counts, low, high), [&](int status) {
            const std::string name = "node " + QuotedNode(GetJavaNetwork(env, self), node);
            switch (status) {
                case ZUN_INVALID_VALUE:
                    // One text covers both causes the message names, because the status does not
                    // tell them apart.
                    return "The value of " + name + " holds no samples: it is not valid or is discretized";
                case ZUN_OUT_OF_RANGE:
                    // For example, low 5 and high 5 are refused with this text, since the low end
                    // is not below the high end.
                    return "Invalid histogram range " + DoubleText(low) + ".." + DoubleText(high) +
                           ": the low end must be below the high end";
                case ZUN_NO_ITEM:
                    // For example, a binCount of 1 is refused with this text.
                    return "A histogram needs two bins or more, and " + std::to_string(binCount) + " are asked";
                default:
                    return std::string();
            }
        });
        // The Java array is sized by the requested binCount, not by the counts vector; JNI
        // zero-fills a new int array.
        const jintArray result = env->NewIntArray(binCount);
        if (result == nullptr) throw java_exception_pending();
        // The copy is capped at the shorter of the two lengths. For example, 10 bins and 10 counts
        // copy all 10, and with fewer counts the remaining bins stay 0.
        const jsize filled = std::min(binCount, static_cast<jint>(counts.size()));
        env->SetIntArrayRegion(result, 0, filled, counts.data());
        return result;
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getNodeSampleHistogram__Ljava_lang_String_2DDI(
    JNIEnv* env, jobject self, jstring node, jdouble low, jdouble high, jint binCount) {
    return CallWithNodeHandle(Java_velom_Network_getNodeSampleHistogram__IDDI, env, self, node, low, high, binCount);
}

// ---- Nodes indexing the value ----

JNIEXPORT jintArray JNICALL Java_velom_Network_getValueIndexingParents__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        // The handles are copied to Java in the order the value lists its indexing parents.
        return ToJavaIntArray(env, record.GetValue()->GetIndexingParents());
    });
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getValueIndexingParents__Ljava_lang_String_2(JNIEnv* env,
                                                                                           jobject self,
                                                                                           jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getValueIndexingParents__I, env, self, node);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getValueIndexingParentIds__I(JNIEnv* env, jobject self,
                                                                              jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const ZUN_node& record = ValidateNodeHandle(network, node);
        // This is the same list as the handle form, converted to ids in the same order.
        return NodeHandlesToJavaIds(env, network, record.GetValue()->GetIndexingParents());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getValueIndexingParentIds__Ljava_lang_String_2(JNIEnv* env,
                                                                                                jobject self,
                                                                                                jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getValueIndexingParentIds__I, env, self, node);
}
