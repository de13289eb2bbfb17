// velom.learning.PC and Pattern: the options of the PC structure learner, its
// run on a data set giving a pattern of undirected and directed edges, and the
// pattern's edges, tests and conversion into a network.
#include <string>
#include <vector>

#include "jni/glueLearning.h"
#include "jni/refusalTexts.h"
#include "learning/data/dataset.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "network/network.h"
#include "velom_learning_PC.h"
#include "velom_learning_Pattern.h"

namespace {

// Class names for the owned records of PC and Pattern, passed wherever GetOwnedNative, WriteOption
// or ReadOption need them.
constexpr const char* kPc = "PC";
constexpr const char* kPattern = "Pattern";

ZUN_pattern& PatternOf(JNIEnv* env, jobject self) { return GetOwnedNative<ZUN_pattern>(env, self, kPattern); }

// Valid indices run from 0 to GetSize() - 1: for a pattern of size 4, index 3 passes while 4 and
// -1 throw with the index in the message.
void ValidatePatternIndex(const ZUN_pattern& pattern, int index) {
    if (index < 0 || index >= pattern.GetSize())
        throw std::invalid_argument("Invalid edge index: " + std::to_string(index));
}

}  // namespace

// ---- PC ----

JNIEXPORT jlong JNICALL Java_velom_learning_PC_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_pc>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_PC_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_pc>(address);
}

// Plain fields of the PC record, each written and read through WriteOption and ReadOption under
// kPc.
JNIEXPORT void JNICALL Java_velom_learning_PC_setMaxAdjacency(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kPc, &ZUN_pc::maxAdjacency, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_PC_getMaxAdjacency(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kPc, &ZUN_pc::maxAdjacency);
}

JNIEXPORT void JNICALL Java_velom_learning_PC_setMaxSearchTime(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kPc, &ZUN_pc::maxSearchTime, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_PC_getMaxSearchTime(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kPc, &ZUN_pc::maxSearchTime);
}

JNIEXPORT void JNICALL Java_velom_learning_PC_setSignificance(JNIEnv* env, jobject self, jdouble value) {
    WriteOption(env, self, kPc, &ZUN_pc::significance, double{value});
}

JNIEXPORT jdouble JNICALL Java_velom_learning_PC_getSignificance(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kPc, &ZUN_pc::significance);
}

// The background knowledge is embedded in the PC record's bkKnowledge field; this pair reads and
// replaces it through the shared helpers.
JNIEXPORT jobject JNICALL Java_velom_learning_PC_getBkKnowledge(JNIEnv* env, jobject self) {
    return GetEmbeddedBkKnowledge(env, self, kPc, &ZUN_pc::bkKnowledge);
}

JNIEXPORT void JNICALL Java_velom_learning_PC_setBkKnowledge(JNIEnv* env, jobject self, jobject knowledge) {
    SetEmbeddedBkKnowledge(env, self, kPc, &ZUN_pc::bkKnowledge, knowledge);
}

// PC logs nothing: its refusal comes back as a text, which the exception carries.
JNIEXPORT jobject JNICALL Java_velom_learning_PC_learn(JNIEnv* env, jobject self, jobject data) {
    // The data set's monitor is taken before the learner's, the same order the other learners and
    // makeNetwork use.
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        const ZUN_pc& options = GetOwnedNative<ZUN_pc>(env, self, kPc);
        // The result is built as a Java Pattern first, so that Learn writes into the native record
        // that Java object owns.
        const jobject pattern = NewJavaObject(env, "velom/learning/Pattern");
        std::string refusal;
        const int status = options.Learn(dataset, PatternOf(env, pattern), nullptr, &refusal);
        // Any nonzero status is a failure; the refusal text Learn filled in goes into the
        // exception along with the status.
        if (status != 0) ThrowVelomExceptionWithText(env, "Learn", status, refusal);
        return pattern;
    });
}

// ---- Pattern ----

JNIEXPORT jlong JNICALL Java_velom_learning_Pattern_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_pattern>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_Pattern_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_pattern>(address);
}

JNIEXPORT jint JNICALL Java_velom_learning_Pattern_getSize(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return PatternOf(env, self).GetSize(); });
}

JNIEXPORT void JNICALL Java_velom_learning_Pattern_setSize(JNIEnv* env, jobject self, jint size) {
    RunVoidEntryPoint(env, [&] {
        ZUN_pattern& pattern = PatternOf(env, self);
        // A negative size is refused before the memory estimate, so the estimate below only sees
        // values of zero or more.
        if (size < 0) throw std::invalid_argument("Invalid pattern size: " + std::to_string(size));
        // One row of size edge marks per variable.
        const double n = size;
        RequireMemoryFor(env, "SetSize", n * n * sizeof(int) + n * sizeof(std::vector<int>),
                         "A pattern of " + std::to_string(size) + " variables");
        // SetSize runs only once RequireMemoryFor has returned.
        pattern.SetSize(size);
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_Pattern_getEdge(JNIEnv* env, jobject self, jint from, jint to) {
    return RunEntryPoint(env, jint{0}, [&] {
        const ZUN_pattern& pattern = PatternOf(env, self);
        // Both indices are checked against the current size before GetEdge reads the mark stored
        // for from to.
        ValidatePatternIndex(pattern, from);
        ValidatePatternIndex(pattern, to);
        return pattern.GetEdge(from, to);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_Pattern_setEdge(JNIEnv* env, jobject self, jint from, jint to,
                                                          jint code) {
    RunVoidEntryPoint(env, [&] {
        ZUN_pattern& pattern = PatternOf(env, self);
        ValidatePatternIndex(pattern, from);
        ValidatePatternIndex(pattern, to);
        // Only the three codes None, Undirected and Directed are accepted; any other number throws
        // before the pattern is touched.
        if (code != ZUN_pattern::None && code != ZUN_pattern::Undirected && code != ZUN_pattern::Directed)
            throw std::invalid_argument("Invalid edge type: " + std::to_string(code));
        pattern.SetEdge(from, to, code);
    });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_Pattern_hasCycle(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] { return ToJavaBoolean(PatternOf(env, self).HasCycle()); });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_Pattern_isDAG(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] { return ToJavaBoolean(PatternOf(env, self).IsDAG()); });
}

// Not synchronized in Java: the data set's monitor is taken before this pattern's.
JNIEXPORT jobject JNICALL Java_velom_learning_Pattern_makeNetwork(JNIEnv* env, jobject self, jobject data) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        ZUN_pattern& pattern = PatternOf(env, self);
        // The new network gets its own CallLog, so a failure is reported with the reasons logged
        // on this network.
        const jobject net = NewJavaNetwork(env);
        ZUN_network& network = GetJavaNetwork(env, net);
        const CallLog log(network);
        constexpr int kMakeNetworkFailed = -1;
        // The pattern is left as it was by a failure before its edges are oriented.
        const int size = pattern.GetSize();
        const bool cyclic = pattern.HasCycle();
        if (!pattern.MakeNetwork(dataset, network)) {
            // The reason is chosen in order: too few variables first, then a directed cycle, then
            // orientation; a 5-variable pattern on a 3-variable data set gives the first text,
            // even if it is also cyclic.
            log.Fail("MakeNetwork", kMakeNetworkFailed, [&](int) {
                if (dataset.GetNumberOfVariables() < size)
                    return "The pattern has " + std::to_string(size) + " variables, and the data set only " +
                           std::to_string(dataset.GetNumberOfVariables());
                if (cyclic) return std::string("The pattern holds a directed cycle");
                return std::string("The pattern cannot be oriented into a directed acyclic graph");
            });
        }
        return net;
    });
}
