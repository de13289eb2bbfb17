// velom.Network: the most probable explanation and the maximum a posteriori
// assignment of chosen nodes, both found by the engine's annealed search.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "velom_Network.h"

namespace {

constexpr const char* kMapNodesName = "MAP nodes";

jfieldID FieldOf(JNIEnv* env, jclass type, const char* name, const char* signature) {
    const jfieldID field = env->GetFieldID(type, name, signature);
    if (field == nullptr) throw java_exception_pending();
    return field;
}

// The tuning record of a velom.AnnealedMapTuning, starting from the defaults
// and overwritten field by field.
ZUN_annealedMapTuning ReadTuning(JNIEnv* env, jobject tuning) {
    const LocalRef<jclass> type(env, env->GetObjectClass(tuning));
    ZUN_annealedMapTuning record;
    record.SetDefaults();
    record.speed = env->GetDoubleField(tuning, FieldOf(env, type.get(), "speed", "D"));
    record.Tmin = env->GetDoubleField(tuning, FieldOf(env, type.get(), "Tmin", "D"));
    record.Tinit = env->GetDoubleField(tuning, FieldOf(env, type.get(), "Tinit", "D"));
    record.kReheat = env->GetDoubleField(tuning, FieldOf(env, type.get(), "kReheat", "D"));
    record.kMAP = env->GetIntField(tuning, FieldOf(env, type.get(), "kMAP", "I"));
    record.kRFC = env->GetDoubleField(tuning, FieldOf(env, type.get(), "kRFC", "D"));
    record.numCycle = env->GetIntField(tuning, FieldOf(env, type.get(), "numCycle", "I"));
    record.iReheatSteps = env->GetIntField(tuning, FieldOf(env, type.get(), "iReheatSteps", "I"));
    record.iStopSteps = env->GetIntField(tuning, FieldOf(env, type.get(), "iStopSteps", "I"));
    return record;
}

// The seed a velom.AnnealedMapTuning hands to the search.
int ReadSeed(JNIEnv* env, jobject tuning) {
    const LocalRef<jclass> type(env, env->GetObjectClass(tuning));
    return env->GetIntField(tuning, FieldOf(env, type.get(), "randSeed", "I"));
}

// Seed 0 asks the search for a stream drawn from the clock.
constexpr int kClockSeed = 0;

// The engine reports (handle, outcome) pairs in handle order, each node once;
// the caller gets one outcome per given node, in the given order (a node
// given twice gets its outcome twice).
ZUN_intArray OutcomesInGivenOrder(const ZUN_intArray& mapNodes, const std::vector<std::pair<int, int>>& assignment) {
    ZUN_intArray outcomes(mapNodes.GetSize());
    for (int i = 0; i < mapNodes.GetSize(); ++i) {
        const int handle = mapNodes[i];
        const auto found = std::lower_bound(
            assignment.begin(), assignment.end(), handle,
            [](const std::pair<int, int>& entry, int wanted) { return entry.first < wanted; });
        if (found == assignment.end() || found->first != handle)
            throw std::logic_error("The annealed search gave no outcome for MAP node " + std::to_string(handle));
        outcomes[i] = found->second;
    }
    return outcomes;
}

// A result object built with the constructor of that signature.
template <typename... Args>
jobject NewResults(JNIEnv* env, const char* className, const char* signature, Args... args) {
    const LocalRef<jclass> type(env, env->FindClass(className));
    if (type.get() == nullptr) throw java_exception_pending();
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", signature);
    if (constructor == nullptr) throw java_exception_pending();
    const jobject result = env->NewObject(type.get(), constructor, args...);
    if (result == nullptr) throw java_exception_pending();
    return result;
}

}  // namespace

JNIEXPORT jobject JNICALL Java_velom_Network_mostProbableExplanation(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        std::vector<std::pair<int, int>> assignment;
        double firstScore = 0.0;
        double secondScore = 0.0;
        CallWithLog(network, "AnnealedMPE", [&] {
            return network.AnnealedMPE(assignment, firstScore, secondScore, network.GetAnnealedMapTuning(), kClockSeed);
        });

        const int count = static_cast<int>(assignment.size());
        ZUN_intArray handles(count);
        ZUN_intArray outcomes(count);
        for (int i = 0; i < count; ++i) {
            handles[i] = assignment[static_cast<size_t>(i)].first;
            outcomes[i] = assignment[static_cast<size_t>(i)].second;
        }
        const LocalRef<jintArray> javaHandles(env, ToJavaIntArray(env, handles));
        const LocalRef<jintArray> javaOutcomes(env, ToJavaIntArray(env, outcomes));
        return NewResults(env, "velom/MpeResults", "(DD[I[I)V", firstScore, secondScore,
                          javaHandles.get(), javaOutcomes.get());
    });
}

JNIEXPORT jobject JNICALL Java_velom_Network_annealedMap___3ILvelom_AnnealedMapTuning_2(JNIEnv* env, jobject self,
                                                                                      jintArray mapNodes,
                                                                                      jobject tuning) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // A null array is refused before the tuning is touched.
        const ZUN_intArray handles = FromJavaIntArray(env, mapNodes, kMapNodesName);
        // A tuning the network refuses leaves its tuning as it was, silently;
        // its seed is used all the same. Without a tuning the seed is 0.
        int seed = kClockSeed;
        if (tuning != nullptr) {
            network.SetAnnealedMapTuning(ReadTuning(env, tuning));
            seed = ReadSeed(env, tuning);
        }

        const std::vector<int> searchNodes(handles.Items(), handles.Items() + handles.GetSize());
        std::vector<std::pair<int, int>> assignment;
        double firstScore = 0.0;
        double secondScore = 0.0;
        CallWithLog(network, "AnnealedMAP", [&] {
            return network.AnnealedMAP(searchNodes, assignment, firstScore, secondScore, network.GetAnnealedMapTuning(),
                                       seed);
        });

        const LocalRef<jintArray> outcomes(env, ToJavaIntArray(env, OutcomesInGivenOrder(handles, assignment)));
        return NewResults(env, "velom/AnnealedMapResults", "(DD[I)V", firstScore, secondScore, outcomes.get());
    });
}

JNIEXPORT jobject JNICALL Java_velom_Network_annealedMap___3Ljava_lang_String_2Lvelom_AnnealedMapTuning_2(
    JNIEnv* env, jobject self, jobjectArray mapNodes, jobject tuning) {
    // Every id is resolved before the tuning or the search is touched.
    const LocalRef<jintArray> handles(env, RunEntryPoint(env, jintArray{nullptr}, [&] {
        const std::vector<int> resolved = NodeIdsToHandles(env, GetJavaNetwork(env, self), mapNodes, kMapNodesName);
        ZUN_intArray array(static_cast<int>(resolved.size()));
        std::copy(resolved.begin(), resolved.end(), array.Items());
        return ToJavaIntArray(env, array);
    }));
    if (handles.get() == nullptr) return nullptr;
    return Java_velom_Network_annealedMap___3ILvelom_AnnealedMapTuning_2(env, self, handles.get(), tuning);
}
