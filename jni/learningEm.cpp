// velom.learning.EM: the options of parameter learning by expectation
// maximisation, and its run on a network from a data set through a matching.
#include <vector>

#include "jni/glueLearning.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "network/network.h"
#include "velom_learning_EM.h"

namespace {

// The class name passed to GetOwnedNative, WriteOption and ReadOption; every accessor in this file
// uses this same text so that all of them reach the one ZUN_em record the Java object owns.
constexpr const char* kEm = "EM";

// Every entry point that goes through a setter or getter of ZUN_em fetches the record here, by the
// same name kEm that WriteOption and ReadOption use for the plain fields.
ZUN_em& EmOf(JNIEnv* env, jobject self) { return GetOwnedNative<ZUN_em>(env, self, kEm); }

// Learns the network's parameters under the monitors of the network, the data
// set and this object, in that order; the fixed nodes come from fixedNodes
// once the network is held. The score of a success goes into "lastScore".
template <typename FixedNodes>
void LearnEmAndStoreScore(JNIEnv* env, jobject self, jobject data, jobject net, jobjectArray matching,
                          FixedNodes&& fixedNodes) {
    // All the locking, lookups, checks and the run sit inside one lambda, so the monitors are
    // taken before any native record is fetched and nothing is read from the network, data set or
    // options before all three are held.
    RunVoidEntryPoint(env, [&] {
        const JavaMonitor networkLock(env, net);
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        ZUN_network& network = GetJavaNetwork(env, net);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        const ZUN_em& em = EmOf(env, self);
        // fixedNodes runs only after the network's monitor is taken, because the string form
        // resolves node ids against this network.
        const std::vector<int> fixed = fixedNodes(network);
        // The matching is copied out of the Java array and checked against both the data set and
        // the network before Learn, so Learn only sees a matching that passed CheckJavaMatching
        // under the operation name "Learn".
        const std::vector<ZUN_dataMatch> matches = ReadDataMatchArray(env, matching);
        CheckJavaMatching(env, "Learn", dataset, network, matches);
        // score starts at 0.0 and is written to the Java object only on the line after
        // CallWithLog, once the call has returned.
        double score = 0.0;
        CallWithLog(network, "Learn", [&] { return em.Learn(dataset, network, matches, fixed, &score, nullptr); });
        SetLastScore(env, self, score);
    });
}

}  // namespace

JNIEXPORT jlong JNICALL Java_velom_learning_EM_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_em>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_EM_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_em>(address);
}

// Refused by the engine, and so without effect, while randomize or uniformize is on.
JNIEXPORT void JNICALL Java_velom_learning_EM_setEqSampleSize(JNIEnv* env, jobject self, jint size) {
    // The Java int is widened to float for the engine; the getter casts back with truncation
    // toward zero, so a size held as 7.9 reads back as 7.
    RunVoidEntryPoint(env, [&] { EmOf(env, self).SetEqSampleSize(static_cast<float>(size)); });
}

JNIEXPORT jint JNICALL Java_velom_learning_EM_getEqSampleSize(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return static_cast<jint>(EmOf(env, self).GetEqSampleSize()); });
}

// Only JNI_TRUE counts as on: any other jboolean value, such as 2, is passed as false.
JNIEXPORT void JNICALL Java_velom_learning_EM_setRandomizeParameters(JNIEnv* env, jobject self, jboolean on) {
    RunVoidEntryPoint(env, [&] { EmOf(env, self).SetRandomizeParameters(on == JNI_TRUE); });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_EM_getRandomizeParameters(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(EmOf(env, self).GetRandomizeParameters()); });
}

JNIEXPORT void JNICALL Java_velom_learning_EM_setUniformizeParameters(JNIEnv* env, jobject self, jboolean on) {
    RunVoidEntryPoint(env, [&] { EmOf(env, self).SetUniformizeParameters(on == JNI_TRUE); });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_EM_getUniformizeParameters(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(EmOf(env, self).GetUniformizeParameters()); });
}

// The seed is written straight into the record's field by WriteOption rather than through a
// setter, so nothing here refuses it.
JNIEXPORT void JNICALL Java_velom_learning_EM_setSeed(JNIEnv* env, jobject self, jint seed) {
    WriteOption(env, self, kEm, &ZUN_em::seed, int{seed});
}

JNIEXPORT jint JNICALL Java_velom_learning_EM_getSeed(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kEm, &ZUN_em::seed);
}

// Like autoSlices below, a plain bool field of the record written through WriteOption, with only
// JNI_TRUE read as true.
JNIEXPORT void JNICALL Java_velom_learning_EM_setRelevance(JNIEnv* env, jobject self, jboolean on) {
    WriteOption(env, self, kEm, &ZUN_em::relevance, on == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_velom_learning_EM_getRelevance(JNIEnv* env, jobject self) {
    return ToJavaBoolean(ReadOption(env, self, kEm, &ZUN_em::relevance));
}

JNIEXPORT void JNICALL Java_velom_learning_EM_setAutoSlices(JNIEnv* env, jobject self, jboolean on) {
    WriteOption(env, self, kEm, &ZUN_em::autoSlices, on == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_velom_learning_EM_getAutoSlices(JNIEnv* env, jobject self) {
    return ToJavaBoolean(ReadOption(env, self, kEm, &ZUN_em::autoSlices));
}

// The string overload: fixed nodes arrive as node ids and are turned into handles against the
// network held by LearnEmAndStoreScore.
JNIEXPORT void JNICALL
Java_velom_learning_EM_learn__Lvelom_learning_DataSet_2Lvelom_Network_2_3Lvelom_learning_DataMatch_2_3Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject data, jobject net, jobjectArray matching, jobjectArray fixedNodes) {
    LearnEmAndStoreScore(env, self, data, net, matching, [&](ZUN_network& network) {
        std::vector<int> handles;
        // A null array means no fixed nodes and gives an empty list rather than a failure.
        if (fixedNodes == nullptr) return handles;
        const jsize count = env->GetArrayLength(fixedNodes);
        // reserve sizes the vector once for count handles; the loop then appends one handle per
        // element in array order, and duplicate ids are kept as given.
        handles.reserve(static_cast<size_t>(count));
        for (jsize i = 0; i < count; ++i) {
            // Each element is wrapped in LocalRef for one turn of the loop before its id is
            // resolved by NodeIdToHandle.
            const LocalRef<jstring> id(env, static_cast<jstring>(env->GetObjectArrayElement(fixedNodes, i)));
            handles.push_back(NodeIdToHandle(env, network, id.get()));
        }
        return handles;
    });
}

// The int overload: the handles are taken as given and not resolved here, so the network argument
// of the lambda is unused.
JNIEXPORT void JNICALL
Java_velom_learning_EM_learn__Lvelom_learning_DataSet_2Lvelom_Network_2_3Lvelom_learning_DataMatch_2_3I(
    JNIEnv* env, jobject self, jobject data, jobject net, jobjectArray matching, jintArray fixedNodes) {
    LearnEmAndStoreScore(env, self, data, net, matching, [&](ZUN_network&) {
        std::vector<int> handles;
        if (fixedNodes == nullptr) return handles;
        // The vector is sized to the Java array and the whole region is copied into it in one
        // call; for a null array the earlier return leaves it empty.
        handles.resize(static_cast<size_t>(env->GetArrayLength(fixedNodes)));
        env->GetIntArrayRegion(fixedNodes, 0, static_cast<jsize>(handles.size()), handles.data());
        return handles;
    });
}
