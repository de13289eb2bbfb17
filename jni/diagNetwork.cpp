// velom.DiagNetwork: troubleshooting over the network of its "net" field. Each
// call holds the network's monitor, then the object's; the String forms map
// the ids and call the int forms.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/stringArrays.h"
#include "decision/diagNetwork.h"
#include "jni/dependent.h"
#include "jni/diagOrder.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_DiagNetwork.h"

namespace {

// This name goes into the closed-object text of GetDependentNative, giving "The DiagNetwork has
// been closed".
constexpr const char* kClassName = "DiagNetwork";

// The network of the "net" field is checked before this object's own pointer, so a closed network
// is reported even while this object is still open.
ZUN_diagNetwork& DiagnosisOf(JNIEnv* env, jobject self) {
    return GetDependentNative<ZUN_diagNetwork>(env, self, kClassName);
}

// "Invalid fault index <i>; valid indices are 0..<count - 1>", or "; the network has no faults".
std::string InvalidFaultIndexText(const ZUN_diagNetwork& diagnosis, int index) {
    // With 3 faults and index 5 the text is "Invalid fault index 5; valid indices are 0..2". With
    // no faults there is no range to give, so the other ending is used.
    const int count = static_cast<int>(diagnosis.GetFaults().size());
    const std::string text = "Invalid fault index " + std::to_string(index);
    if (count == 0) return text + "; the network has no faults";
    return text + "; valid indices are 0.." + std::to_string(count - 1);
}

// The fault at the index; else the text above.
const std::pair<int, int>& ValidateFaultIndex(const ZUN_diagNetwork& diagnosis, int index) {
    // The pair is the fault's node handle and outcome index, returned by reference into the list
    // GetFaults gives.
    const auto& faults = diagnosis.GetFaults();
    const int count = static_cast<int>(faults.size());
    // Negative indices and indices at or past the count both throw. With 3 faults, both -1 and 3
    // fail.
    if (index < 0 || index >= count) throw std::invalid_argument(InvalidFaultIndexText(diagnosis, index));
    return faults[static_cast<std::size_t>(index)];
}

// This is a linear scan of the pursued list; it answers false when nothing is pursued.
bool IsPursued(const ZUN_diagNetwork& diagnosis, int index) {
    const ZUN_intArray& pursued = diagnosis.GetPursuedFaults();
    for (int i = 0; i < pursued.GetSize(); ++i)
        if (pursued[i] == index) return true;
    return false;
}

// The fault's probability when its node's belief is valid, else the value given.
double FaultProbabilityOr(const ZUN_diagNetwork& diagnosis, int index, double invalid) {
    // GetFaultProbability answers 0 when it has written the probability, and any other answer
    // picks the fallback. getFault passes 0.0 as the fallback, and FaultEntries passes
    // kUndefinedProbabilityMarker so the sort can tell the case apart.
    double probability = 0.0;
    return diagnosis.GetFaultProbability(index, probability) == 0 ? probability : invalid;
}

// The argument order follows the constructor signature "(IIIDZ)V": index, node, outcome,
// probability, pursued. A null result means the JVM has an exception pending, so
// java_exception_pending is thrown instead of a new error.
jobject NewFaultInfo(JNIEnv* env, jclass type, jmethodID constructor, const DiagFaultEntry& fault) {
    const jobject info = env->NewObject(type, constructor, fault.index, fault.node, fault.outcome, fault.probability,
                                        ToJavaBoolean(fault.pursued));
    if (info == nullptr) throw java_exception_pending();
    return info;
}

// A block of the result buffer as a new double[count]; null for a negative offset.
jdoubleArray ResultBlock(JNIEnv* env, const std::vector<double>& buffer, int offset, int count) {
    if (offset < 0) return nullptr;
    // Offset and count are widened to size_t before adding. With a buffer of 10 doubles, offset 8
    // and count 3 reach 11 and throw instead of reading past the end.
    if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > buffer.size())
        throw std::logic_error("Diagnosis result block beyond the result buffer");
    return ToJavaDoubleArray(env, buffer.data() + offset, count);
}

// A null array means the JVM could not make it and has an exception pending.
jobjectArray NewObjectArray(JNIEnv* env, jsize count, jclass type) {
    const jobjectArray array = env->NewObjectArray(count, type, nullptr);
    if (array == nullptr) throw java_exception_pending();
    return array;
}

// One velom.ObservationInfo is built per entry, in the entries' order. The offsets inside each
// entry, not its position, locate its blocks in the shared result buffer, so the entries may be
// sorted beforehand.
jobjectArray ObservationArray(JNIEnv* env, const ZUN_diagNetwork& diagnosis,
                              const std::vector<DiagObservationEntry>& observations) {
    const LocalRef<jclass> type(env, FindJavaClass(env, "velom/ObservationInfo"));
    const jmethodID constructor = FindConstructor(env, type.get(), "(IDDD[D[D[D)V");
    const jobjectArray array = NewObjectArray(env, static_cast<jsize>(observations.size()), type.get());
    const std::vector<double>& buffer = diagnosis.GetResultData();
    // The fault block holds one value per pursued fault and outcome. For example, 2 pursued faults
    // on a node of 3 outcomes give a block of 6 doubles.
    const int pursued = diagnosis.GetPursuedFaults().GetSize();
    for (std::size_t i = 0; i < observations.size(); ++i) {
        const DiagObservationEntry& entry = observations[i];
        const int outcomes = diagnosis.GetNetwork().GetNode(entry.node)->GetDefinition()->GetNumberOfOutcomes();
        // With no result data at all, every block is null and ResultBlock's bounds check is never
        // reached.
        const bool empty = buffer.empty();
        const LocalRef<jdoubleArray> probabilities(
            env, empty ? nullptr : ResultBlock(env, buffer, entry.outcomeProbabilitiesOffset, outcomes));
        const LocalRef<jdoubleArray> faults(
            env, empty ? nullptr : ResultBlock(env, buffer, entry.faultProbabilitiesOffset, pursued * outcomes));
        const LocalRef<jdoubleArray> changes(
            env, empty ? nullptr : ResultBlock(env, buffer, entry.outcomeChangesOffset, outcomes));
        // The arguments match "(IDDD[D[D[D)V": node, measure, cost, ranking value, then the
        // outcome, fault and change blocks.
        const LocalRef<jobject> info(env, env->NewObject(type.get(), constructor, entry.node, entry.measure, entry.cost,
                                                         entry.rankingValue, probabilities.get(), faults.get(),
                                                         changes.get()));
        if (info.get() == nullptr) throw java_exception_pending();
        env->SetObjectArrayElement(array, static_cast<jsize>(i), info.get());
    }
    return array;
}

// The class and constructor are looked up once per array, then each FaultInfo is built and stored
// in turn.
jobjectArray FaultArray(JNIEnv* env, const std::vector<DiagFaultEntry>& faults) {
    const LocalRef<jclass> type(env, FindJavaClass(env, "velom/FaultInfo"));
    const jmethodID constructor = FindConstructor(env, type.get(), "(IIIDZ)V");
    const jobjectArray array = NewObjectArray(env, static_cast<jsize>(faults.size()), type.get());
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const LocalRef<jobject> info(env, NewFaultInfo(env, type.get(), constructor, faults[i]));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), info.get());
    }
    return array;
}

// The i-th unperformed node is paired with the i-th result record, and the loop stops at the
// shorter of the two lists.
std::vector<DiagObservationEntry> ObservationEntries(const ZUN_diagNetwork& diagnosis) {
    const ZUN_intArray& unperformed = diagnosis.GetUnperformed();
    const auto& results = diagnosis.GetResults();
    std::vector<DiagObservationEntry> entries;
    for (int i = 0; i < unperformed.GetSize() && static_cast<std::size_t>(i) < results.size(); ++i) {
        const ZUN_diagObservationRecord& result = results[static_cast<std::size_t>(i)];
        // A negative gain is replaced by the strength as the measure, while the ranking value is
        // the strength in every case.
        entries.push_back({unperformed[i], result.gain < 0 ? result.strength : result.gain, result.cost,
                           result.strength, result.outcomeProbIndex, result.faultProbIndex,
                           result.outcomeGainIndex});
    }
    return entries;
}

// Each entry keeps its position in the fault list as its index. After sorting, Java still receives
// the same index that setPursuedFault and getFault take.
std::vector<DiagFaultEntry> FaultEntries(const ZUN_diagNetwork& diagnosis) {
    const auto& faults = diagnosis.GetFaults();
    std::vector<DiagFaultEntry> entries;
    entries.reserve(faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const int index = static_cast<int>(i);
        entries.push_back({index, faults[i].first, faults[i].second,
                           FaultProbabilityOr(diagnosis, index, kUndefinedProbabilityMarker), false});
    }
    // Pursued indices outside the fault list are skipped and mark nothing.
    const ZUN_intArray& pursued = diagnosis.GetPursuedFaults();
    for (int i = 0; i < pursued.GetSize(); ++i)
        if (pursued[i] >= 0 && static_cast<std::size_t>(pursued[i]) < entries.size())
            entries[static_cast<std::size_t>(pursued[i])].pursued = true;
    return entries;
}

}  // namespace

// The diagnosis is built on the native object of the network argument, which GetJavaNetwork
// refuses when closed. Ownership passes to the Java object as the returned address, which
// deleteNative later frees.
JNIEXPORT jlong JNICALL Java_velom_DiagNetwork_createNative(JNIEnv* env, jobject, jobject net) {
    return RunEntryPoint(env, jlong{0}, [&] {
        auto diagnosis = std::make_unique<ZUN_diagNetwork>(GetJavaNetwork(env, net));
        // A network without faults gives a diagnosis that pursues nothing.
        diagnosis->UpdateFaultBeliefs();
        // Beliefs are updated first, so the most likely fault chosen to pursue reflects the
        // network's current state.
        diagnosis->SetPursuedFault(diagnosis->FindMostLikelyFault());
        return reinterpret_cast<jlong>(diagnosis.release());
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_deleteNative(JNIEnv*, jclass, jlong ptr) {
    // Nothing is locked or checked here, and deleting a zero address does nothing.
    delete reinterpret_cast<ZUN_diagNetwork*>(ptr);
}

// ---- Algorithms ----

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getSingleFaultAlgorithm(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        // The monitors are entered before DiagnosisOf, so the open checks and the call itself run
        // under the same monitors.
        const DependentMonitors monitors(env, self);
        return DiagnosisOf(env, self).GetSingleFaultAlgorithm();
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getMultiFaultAlgorithm(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return DiagnosisOf(env, self).GetMultiFaultAlgorithm();
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_setSingleFaultAlgorithm(JNIEnv* env, jobject self, jint algorithm) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        // The log mark is taken before the setter runs, so a failure reports only what the setter
        // logged, with the rejected algorithm number as the text.
        const CallLog log(GetNativeNetwork(env, self));
        log.Check("SetSingleFaultAlgorithm", DiagnosisOf(env, self).SetSingleFaultAlgorithm(algorithm),
                  [algorithm](int) { return "Invalid single-fault algorithm " + std::to_string(algorithm); });
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_setMultiFaultAlgorithm(JNIEnv* env, jobject self, jint algorithm) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        const CallLog log(GetNativeNetwork(env, self));
        log.Check("SetMultiFaultAlgorithm", DiagnosisOf(env, self).SetMultiFaultAlgorithm(algorithm),
                  [algorithm](int) { return "Invalid multi-fault algorithm " + std::to_string(algorithm); });
    });
}

JNIEXPORT jboolean JNICALL Java_velom_DiagNetwork_getDSep(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const DependentMonitors monitors(env, self);
        return ToJavaBoolean(DiagnosisOf(env, self).GetDSep());
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_setDSep(JNIEnv* env, jobject self, jboolean dSep) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        DiagnosisOf(env, self).SetDSep(dSep != JNI_FALSE);
    });
}

// ---- Faults ----

JNIEXPORT void JNICALL Java_velom_DiagNetwork_setPursuedFault(JNIEnv* env, jobject self, jint faultIndex) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        // The index is checked first, so an index out of range gets the range text and not just
        // the engine's status.
        ValidateFaultIndex(diagnosis, faultIndex);
        const CallLog log(GetNativeNetwork(env, self));
        log.Check("SetPursuedFault", diagnosis.SetPursuedFault(faultIndex));
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_setPursuedFaults(JNIEnv* env, jobject self, jintArray faultIndices) {
    RunVoidEntryPoint(env, [&] {
        // The null check comes before the monitors and needs neither the network nor the native
        // object.
        if (faultIndices == nullptr) throw std::invalid_argument("Fault indices array cannot be null");
        const DependentMonitors monitors(env, self);
        ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        const jsize count = env->GetArrayLength(faultIndices);
        ZUN_intArray indices;
        // Elements are copied one at a time into the engine's own integer array.
        for (jsize i = 0; i < count; ++i) {
            jint index = 0;
            env->GetIntArrayRegion(faultIndices, i, 1, &index);
            indices.Add(index);
        }
        const CallLog log(GetNativeNetwork(env, self));
        // The text names the first index outside the fault list. For example, {1, 5} with 3 faults
        // gives "Invalid fault index 5; valid indices are 0..2". When every index is in range, the
        // case left is an empty array.
        log.Check("SetPursuedFaults", diagnosis.SetPursuedFaults(indices), [&](int) {
            const int faults = static_cast<int>(diagnosis.GetFaults().size());
            for (const int index : indices)
                if (index < 0 || index >= faults) return InvalidFaultIndexText(diagnosis, index);
            return std::string("No fault index is given");
        });
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getPursuedFault(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return DiagnosisOf(env, self).GetPursuedFault();
    });
}

JNIEXPORT jintArray JNICALL Java_velom_DiagNetwork_getPursuedFaults(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        return ToJavaIntArray(env, DiagnosisOf(env, self).GetPursuedFaults());
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_findMostLikelyFault(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return DiagnosisOf(env, self).FindMostLikelyFault();
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return static_cast<jint>(DiagnosisOf(env, self).GetFaults().size());
    });
}

JNIEXPORT jobject JNICALL Java_velom_DiagNetwork_getFault(JNIEnv* env, jobject self, jint faultIndex) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        const ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        // Unlike FaultEntries, a node without a valid belief gives probability 0.0 here, not the
        // marker.
        const auto& [node, outcome] = ValidateFaultIndex(diagnosis, faultIndex);
        const DiagFaultEntry fault{faultIndex, node, outcome, FaultProbabilityOr(diagnosis, faultIndex, 0.0),
                                   IsPursued(diagnosis, faultIndex)};
        const LocalRef<jclass> type(env, FindJavaClass(env, "velom/FaultInfo"));
        // The class and constructor are looked up again on each call.
        return NewFaultInfo(env, type.get(), FindConstructor(env, type.get(), "(IIIDZ)V"), fault);
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultNode(JNIEnv* env, jobject self, jint faultIndex) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return ValidateFaultIndex(DiagnosisOf(env, self), faultIndex).first;
    });
}

JNIEXPORT jstring JNICALL Java_velom_DiagNetwork_getFaultNodeId(JNIEnv* env, jobject self, jint faultIndex) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        const int node = ValidateFaultIndex(DiagnosisOf(env, self), faultIndex).first;
        // The fault's node handle is validated against the network again before its id is read.
        return NewJavaString(env, ValidateNodeHandle(GetNativeNetwork(env, self), node).GetId());
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultOutcome(JNIEnv* env, jobject self, jint faultIndex) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return ValidateFaultIndex(DiagnosisOf(env, self), faultIndex).second;
    });
}

JNIEXPORT jstring JNICALL Java_velom_DiagNetwork_getFaultOutcomeId(JNIEnv* env, jobject self, jint faultIndex) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        const auto& [node, outcome] = ValidateFaultIndex(DiagnosisOf(env, self), faultIndex);
        // The pair is checked against the network before the id list is indexed. A definition
        // without outcome ids passes nullptr to NewJavaString.
        const ZUN_node& record = ValidateOutcomeIndex(GetNativeNetwork(env, self), node, outcome);
        const ZUN_idArray* ids = record.GetDefinition()->GetOutcomeIds();
        return NewJavaString(env, ids == nullptr ? nullptr : ids->GetString(outcome));
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultIndex__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        const CallLog log(GetNativeNetwork(env, self));
        // Node and outcome are not checked beforehand, so the failure text rereads the node. A bad
        // handle gives "Invalid node handle: <n>". The outcome is quoted by its id when ids exist
        // and it is in range, otherwise shown by number, as in "Outcome 7 of node ... is not a
        // fault".
        return log.CheckAnswer("FindFault", DiagnosisOf(env, self).FindFault(node, outcome), [&](int) {
            const ZUN_node* record = GetNativeNetwork(env, self).GetNode(node);
            if (record == nullptr) return "Invalid node handle: " + std::to_string(node);
            const ZUN_nodeDef& definition = *record->GetDefinition();
            const ZUN_idArray* ids = definition.GetOutcomeIds();
            const bool named = ids != nullptr && outcome >= 0 && outcome < definition.GetNumberOfOutcomes();
            const std::string what = named ? "'" + std::string(ids->GetString(outcome)) + "'" : std::to_string(outcome);
            return "Outcome " + what + " of node " + QuotedId(*record) + " is not a fault";
        });
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultIndex__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jint node, jstring outcome) {
    // The outcome id is resolved under the monitors, then the int form runs and enters the same
    // monitors again, which the per-thread count allows.
    return CallDependentWithOutcomeIndex(Java_velom_DiagNetwork_getFaultIndex__II, env, self, node, outcome);
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultIndex__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                 jstring node, jint outcome) {
    // The node id is resolved to a handle under the monitors before the int form is called. An
    // unknown id leaves its exception pending and returns 0.
    return CallDependentWithNodeHandle(Java_velom_DiagNetwork_getFaultIndex__II, env, self, node, outcome);
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getFaultIndex__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome) {
    // This works in two steps: the node id becomes a handle, then the (int, String) form resolves
    // the outcome id and calls the int form. A failing step returns 0 with its exception pending.
    return CallDependentWithNodeHandle(Java_velom_DiagNetwork_getFaultIndex__ILjava_lang_String_2, env, self, node,
                                       outcome);
}

// ---- Session ----

JNIEXPORT void JNICALL Java_velom_DiagNetwork_restart(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        DiagnosisOf(env, self).Restart();
    });
}

JNIEXPORT jobject JNICALL Java_velom_DiagNetwork_update(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        const CallLog log(GetNativeNetwork(env, self));
        // Fault beliefs are refreshed before test strengths are computed from them.
        diagnosis.UpdateFaultBeliefs();
        log.Check("UpdateTestStrengths", diagnosis.UpdateTestStrengths());
        // The entries are copied out of the diagnosis before sorting, so the engine's own lists
        // keep their order.
        std::vector<DiagObservationEntry> observations = ObservationEntries(diagnosis);
        std::vector<DiagFaultEntry> faults = FaultEntries(diagnosis);
        // Sorting reorders the entries, not the buffer. Each observation carries its own offsets,
        // so its blocks are still found after reordering.
        SortDiagEntries(faults, observations);
        const LocalRef<jobjectArray> observationArray(env, ObservationArray(env, diagnosis, observations));
        const LocalRef<jobjectArray> faultArray(env, FaultArray(env, faults));
        const LocalRef<jclass> type(env, FindJavaClass(env, "velom/DiagResults"));
        const jmethodID constructor =
            FindConstructor(env, type.get(), "([Lvelom/ObservationInfo;[Lvelom/FaultInfo;)V");
        // The result object is made only after both arrays have been built.
        const jobject results = env->NewObject(type.get(), constructor, observationArray.get(), faultArray.get());
        if (results == nullptr) throw java_exception_pending();
        return results;
    });
}

JNIEXPORT jint JNICALL Java_velom_DiagNetwork_getUnperformedTestCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] {
        const DependentMonitors monitors(env, self);
        return DiagnosisOf(env, self).GetUnperformed().GetSize();
    });
}

JNIEXPORT jintArray JNICALL Java_velom_DiagNetwork_getUnperformedObservations(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        return ToJavaIntArray(env, DiagnosisOf(env, self).GetUnperformed());
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_DiagNetwork_getUnperformedObservationIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        const DependentMonitors monitors(env, self);
        const ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        // Handles are turned into ids against the network, in the order GetUnperformed lists them.
        return NodeHandlesToJavaIds(env, GetNativeNetwork(env, self), diagnosis.GetUnperformed());
    });
}

JNIEXPORT jboolean JNICALL Java_velom_DiagNetwork_mandatoriesInstantiated(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const DependentMonitors monitors(env, self);
        // Any nonzero answer counts as true.
        return ToJavaBoolean(DiagnosisOf(env, self).MandatoriesInstantiated() != 0);
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_instantiateObservation__II(JNIEnv* env, jobject self, jint node,
                                                                        jint outcome) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        // The pair is validated first, so GetNode in the failure text below is dereferenced
        // without a null check.
        ValidateOutcomeIndex(GetNativeNetwork(env, self), node, outcome);
        const CallLog log(GetNativeNetwork(env, self));
        // ZUN_INVALID_VALUE and ZUN_WRONG_NODE_TYPE get their own texts, and any other status
        // gives an empty text.
        log.Check("InstantiateObservation", diagnosis.InstantiateObservation(node, outcome), [&](int status) {
            const ZUN_node& record = *GetNativeNetwork(env, self).GetNode(node);
            if (status == ZUN_INVALID_VALUE)
                return "Node " + QuotedId(record) + " holds evidence propagated from other nodes";
            return status == ZUN_WRONG_NODE_TYPE ? NodeWithTypeText(record) + " takes no outcome as its observation"
                                                 : std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_instantiateObservation__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                          jint node,
                                                                                          jstring outcome) {
    // The outcome id is resolved under the monitors before this calls the int form, whose own
    // monitors nest inside them.
    CallDependentWithOutcomeIndex(Java_velom_DiagNetwork_instantiateObservation__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_instantiateObservation__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                          jstring node,
                                                                                          jint outcome) {
    CallDependentWithNodeHandle(Java_velom_DiagNetwork_instantiateObservation__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_instantiateObservation__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome) {
    // The node id is resolved first, then the (int, String) form resolves the outcome id and calls
    // the int form. The monitors are entered three times, each time counted for the same thread.
    CallDependentWithNodeHandle(Java_velom_DiagNetwork_instantiateObservation__ILjava_lang_String_2, env, self, node,
                                outcome);
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_releaseObservation__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        const DependentMonitors monitors(env, self);
        ZUN_diagNetwork& diagnosis = DiagnosisOf(env, self);
        // The handle is validated before the release, so the failure text can dereference GetNode
        // directly.
        ValidateNodeHandle(GetNativeNetwork(env, self), node);
        const CallLog log(GetNativeNetwork(env, self));
        log.Check("ReleaseObservation", diagnosis.ReleaseObservation(node), [&](int status) {
            const ZUN_node& record = *GetNativeNetwork(env, self).GetNode(node);
            // ZUN_OUT_OF_RANGE means there is no observation to release, ZUN_WRONG_NODE_TYPE a
            // node that takes none, and any other status gives an empty text.
            if (status == ZUN_OUT_OF_RANGE) return "Node " + QuotedId(record) + " has no observation to release";
            return status == ZUN_WRONG_NODE_TYPE ? NodeWithTypeText(record) + " takes no observation" : std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_DiagNetwork_releaseObservation__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    // The node id is resolved to a handle under the monitors. An unknown id leaves the exception
    // pending and the int form is not called.
    CallDependentWithNodeHandle(Java_velom_DiagNetwork_releaseObservation__I, env, self, node);
}
