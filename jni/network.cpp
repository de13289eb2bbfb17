// velom.Network: creating and freeing the network, files and strings, belief
// updating, the algorithm settings and the network's id, name and description.
#include "network/network.h"

#include <memory>
#include <string>

#include "core/status.h"
#include "formats/xml/xmlWriterExtension.h"
#include "jni/glue.h"
#include "velom_Network.h"

// ---- Lifecycle ----

JNIEXPORT jlong JNICALL Java_velom_Network_createNative(JNIEnv* env, jobject) {
    // Nothing from Java is needed, so the lambda captures nothing. If allocation or the
    // constructor throws, Java gets RunEntryPoint's fallback value of 0.
    return RunEntryPoint(env, jlong{0}, [] {
        // Ownership passes to the Java object, which frees it through deleteNative.
        return reinterpret_cast<jlong>(std::make_unique<ZUN_network>().release());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteNative(JNIEnv* env, jclass, jlong address) {
    // A zero address means there is no native network, so there is nothing to free and
    // RunVoidEntryPoint is not entered.
    if (address == 0) return;
    // The unique_ptr takes the raw address back and deletes the network when the lambda's scope
    // ends.
    RunVoidEntryPoint(env,
                      [address] { const std::unique_ptr<ZUN_network> owned(reinterpret_cast<ZUN_network*>(address)); });
}

// ---- Files and strings ----

JNIEXPORT void JNICALL Java_velom_Network_readFile(JNIEnv* env, jobject self, jstring path) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        CallWithEmptiedLog(network, "ReadFile", [&] {
            // The path conversion and the NumericLocaleGuard sit inside the lambda, so whatever
            // the guard sets lasts only as long as ReadFile runs.
            const JavaStringToUtf8 fileName(env, path);
            const NumericLocaleGuard locale;
            return network.ReadFile(fileName.c_str(), 0, nullptr);
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_readString(JNIEnv* env, jobject self, jstring text) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        CallWithEmptiedLog(network, "ReadString", [&] {
            // Same pattern as readFile, but with the whole XML document given as UTF-8 text
            // instead of a path.
            const JavaStringToUtf8 xml(env, text);
            const NumericLocaleGuard locale;
            return network.ReadString(xml.c_str(), nullptr);
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_writeFile(JNIEnv* env, jobject self, jstring path) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Converted outside the call lambda because the failure text below also names the file.
        const JavaStringToUtf8 fileName(env, path);
        CallWithEmptiedLog(
            network, "WriteFile",
            [&] {
                // The guard covers only the write itself, not the building of the failure text.
                const NumericLocaleGuard locale;
                return network.WriteFile(fileName.c_str(), 0, nullptr);
            },
            // The XML writers log nothing when the file cannot be written.
            [&](int) { return "Cannot write the file: " + fileName.str(); });
    });
}

namespace {

// writeString and writeMinString: the network as XML text, with the given
// extension argument (null: the default front-end extension element).
jstring WriteNetworkString(JNIEnv* env, jobject self, void* extension) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Filled by WriteString. As in the other calls, the NumericLocaleGuard covers only the
        // write.
        std::string text;
        CallWithEmptiedLog(network, "WriteString", [&] {
            const NumericLocaleGuard locale;
            return network.WriteString(text, extension);
        });
        // Passed as c_str, so the Java string ends at the first NUL character if the text holds
        // one.
        return NewJavaString(env, text.c_str());
    });
}

}  // namespace

JNIEXPORT jstring JNICALL Java_velom_Network_writeString(JNIEnv* env, jobject self) {
    return WriteNetworkString(env, self, nullptr);
}

// The same document without the front-end extension element.
JNIEXPORT jstring JNICALL Java_velom_Network_writeMinString(JNIEnv* env, jobject self) {
    return WriteNetworkString(env, self, kNoXmlExtension);
}

// ---- Inference ----

JNIEXPORT void JNICALL Java_velom_Network_updateBeliefs(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Like the file and string calls, the status goes through CallWithEmptiedLog under the
        // name UpdateBeliefs.
        CallWithEmptiedLog(network, "UpdateBeliefs", [&] { return network.UpdateBeliefs(); });
    });
}

JNIEXPORT jdouble JNICALL Java_velom_Network_probEvidence(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jdouble{0.0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The log is bound to the network before the call, and any nonzero status from
        // ProbEvidence counts as a failure.
        const CallLog log(network);
        double probability = 0.0;
        // Reported as "OUT OF MEMORY" whatever the engine's status was.
        if (network.ProbEvidence(probability, false) != 0) log.Fail("ProbEvidence", ZUN_OUT_OF_MEMORY);
        return probability;
    });
}

// ---- Settings ----
// Values the network refuses are dropped without an error.

JNIEXPORT jint JNICALL Java_velom_Network_getRandSeed(JNIEnv* env, jobject self) {
    // The settings getters and setters take no monitor and read or write the network directly,
    // without CallWithLog.
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetRandomSeed(); });
}

JNIEXPORT void JNICALL Java_velom_Network_setRandSeed(JNIEnv* env, jobject self, jint seed) {
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetRandomSeed(seed); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getSampleCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetNumberOfSamples(); });
}

JNIEXPORT void JNICALL Java_velom_Network_setSampleCount(JNIEnv* env, jobject self, jint count) {
    // count goes through as a jint, with no check here.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetNumberOfSamples(count); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getDiscretizationSampleCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetNumberOfDiscretizationSamples(); });
}

JNIEXPORT void JNICALL Java_velom_Network_setDiscretizationSampleCount(JNIEnv* env, jobject self, jint count) {
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetNumberOfDiscretizationSamples(count); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isOutlierRejectionEnabled(JNIEnv* env, jobject self) {
    // ToJavaBoolean turns the engine's answer into JNI_TRUE or JNI_FALSE.
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetJavaNetwork(env, self).IsOutlierRejectionEnabled()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutlierRejectionEnabled(JNIEnv* env, jobject self, jboolean on) {
    // on != JNI_FALSE treats any nonzero jboolean as true, not only JNI_TRUE.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).EnableOutlierRejection(on != JNI_FALSE); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isZeroAvoidanceEnabled(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetJavaNetwork(env, self).IsZeroAvoidanceEnabled()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setZeroAvoidanceEnabled(JNIEnv* env, jobject self, jboolean on) {
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).EnableZeroAvoidance(on != JNI_FALSE); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNoisyDecompositionEnabled(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(GetJavaNetwork(env, self).IsNoisyDecompEnabled()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyDecompositionEnabled(JNIEnv* env, jobject self, jboolean on) {
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).EnableNoisyDecomp(on != JNI_FALSE); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNoisyDecompositionLimit(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetNoisyDecompLimit(); });
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyDecompositionLimit(JNIEnv* env, jobject self, jint limit) {
    // limit reaches SetNoisyDecompLimit unchanged.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetNoisyDecompLimit(limit); });
}

JNIEXPORT void JNICALL Java_velom_Network_setBayesianAlgorithm(JNIEnv* env, jobject self, jint algorithm) {
    // algorithm is an int code passed unchanged, and getBayesianAlgorithm returns the network's
    // current default.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetDefaultBNAlgorithm(algorithm); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getBayesianAlgorithm(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetDefaultBNAlgorithm(); });
}

JNIEXPORT void JNICALL Java_velom_Network_setInfluenceDiagramAlgorithm(JNIEnv* env, jobject self, jint algorithm) {
    // Same as setBayesianAlgorithm, but for the influence diagram default.
    RunVoidEntryPoint(env, [&] { GetJavaNetwork(env, self).SetDefaultIDAlgorithm(algorithm); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getInfluenceDiagramAlgorithm(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetDefaultIDAlgorithm(); });
}

// ---- Identification ----

JNIEXPORT void JNICALL Java_velom_Network_setId(JNIEnv* env, jobject self, jstring id) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Only the id is checked with ValidateIdentifier, and the check comes before its
        // conversion to UTF-8. The name and description take any text.
        ValidateIdentifier(env, id);
        const JavaStringToUtf8 text(env, id);
        // Unlike the file, string and inference calls, the header setters use CallWithLog rather
        // than CallWithEmptiedLog.
        CallWithLog(network, "SetId", [&] { return network.Header().SetId(text.c_str()); });
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getId(JNIEnv* env, jobject self) {
    // The id is copied from the header's text into a new Java string.
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, GetJavaNetwork(env, self).Header().GetId()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setName(JNIEnv* env, jobject self, jstring name) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const JavaStringToUtf8 text(env, name);
        CallWithLog(network, "SetName", [&] { return network.Header().SetName(text.c_str()); });
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getName(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, GetJavaNetwork(env, self).Header().GetName()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setDescription(JNIEnv* env, jobject self, jstring description) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const JavaStringToUtf8 text(env, description);
        // The Java description is stored as the header's comment, so getDescription reads it back
        // with GetComment.
        CallWithLog(network, "SetComment", [&] { return network.Header().SetComment(text.c_str()); });
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getDescription(JNIEnv* env, jobject self) {
    // Reads the header comment that setDescription writes.
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, GetJavaNetwork(env, self).Header().GetComment()); });
}
