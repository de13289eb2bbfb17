// velom.Network: a full copy into a new Java object, the expectation step of
// an externally driven EM, the error log's redirection, the library's
// version, the user-defined functions, the relevance switch and confidence
// intervals of beliefs from instance counts.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/random.h"
#include "jni/glueLearning.h"
#include "learning/data/em.h"
#include "learning/data/instanceCounts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// Status carried by the exception when RedirectToFile refuses the path.
constexpr int kRedirectFailed = -103;
// Status carried by the exception for a descriptor other than 1 or 2.
constexpr int kInvalidDescriptor = -2;

}  // namespace

JNIEXPORT jobject JNICALL Java_velom_Network_cloneme(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const ZUN_network& network = GetJavaNetwork(env, self);
        // A fresh Java network object is created first; its native network is then overwritten by
        // assignment from self's network, which is only read.
        const jobject copy = NewJavaNetwork(env);
        // The new network is not reachable from any other thread yet.
        GetJavaNetwork(env, copy) = network;
        return copy;
    });
}

// Expected family counts of every node for the evidence now set, one block per
// node in handle order, each laid out as the node's table.
JNIEXPORT void JNICALL Java_velom_Network_distributedHelperEM(JNIEnv* env, jobject self, jdoubleArray counts) {
    RunVoidEntryPoint(env, [&] {
        if (counts == nullptr) throw std::invalid_argument("missing counts array");
        ZUN_network& network = GetJavaNetwork(env, self);
        // Indexed by handle, with room for every handle below GetNodeHandleLimit. Entries for
        // unused handles, or for nodes without a table, stay null.
        std::vector<std::unique_ptr<ZUN_doubleMatrix>> owned(static_cast<size_t>(network.GetNodeHandleLimit()));
        // Each entry holds either the node's single count matrix or nothing. UpdateCounts receives
        // this handle-indexed layout.
        std::vector<std::vector<ZUN_doubleMatrix*>> perNode(owned.size());
        jsize needed = 0;
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            ZUN_node& node = *network.GetNode(h);
            // A node without a definition or without a table is skipped, and it takes up no space
            // in the counts array.
            const ZUN_doubleMatrix* table = node.HasDefinition() ? node.GetDefinition()->GetDefinition() : nullptr;
            if (table == nullptr) continue;
            auto& matrix = owned[static_cast<size_t>(h)];
            // The copy gives the matrix the table's shape; it is zeroed next so that only the
            // expected counts end up in it.
            matrix = std::make_unique<ZUN_doubleMatrix>(*table);
            matrix->FillWith(0.0);
            perNode[static_cast<size_t>(h)] = {matrix.get()};
            // Sums the block sizes. For example, tables of 4 and 8 values need 12 elements.
            needed += matrix->GetSize();
        }
        // Checked first, so that no element is written past the array's end.
        if (env->GetArrayLength(counts) < needed)
            throw std::invalid_argument("Counts array too short: " + std::to_string(needed) + " values needed");
        // A network without nodes has nothing to count: the pass would only log that it found no component.
        if (network.GetNumberOfNodes() == 0) return;
        // Fills each zeroed matrix in perNode with the expected counts for the evidence currently
        // set.
        ZUN_em::UpdateCounts(network, false, perNode);
        jsize offset = 0;
        // Walks the matrices in handle order, the same order used to sum needed, so each block
        // lands at the offset the caller expects.
        for (const auto& matrix : owned) {
            if (!matrix) continue;
            // Copies one block and advances the offset by its size. Elements beyond needed are
            // left untouched.
            env->SetDoubleArrayRegion(counts, offset, matrix->GetSize(), matrix->GetItems());
            offset += matrix->GetSize();
        }
    });
}

JNIEXPORT void JNICALL Java_velom_Network_redirectLog__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The path is converted to UTF-8 once; its text is used for both the call and the failure
        // message.
        const JavaStringToUtf8 file(env, path);
        // Any nonzero return from RedirectToFile becomes an exception that carries kRedirectFailed
        // and the path.
        if (network.Logger().RedirectToFile(file.c_str(), nullptr) != 0)
            ThrowVelomExceptionWithText(env, "RedirectToFile", kRedirectFailed,
                                        "Cannot open the log file for writing: " + file.str());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_redirectLog__I(JNIEnv* env, jobject self, jint descriptor) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        if (descriptor != 1 && descriptor != 2)
            ThrowVelomExceptionWithText(env, "RedirectToFile", kInvalidDescriptor,
                                        "Invalid file descriptor, only 1 (stdout) or 2 (stderr) are valid");
        // Descriptor 1 selects stdout and 2 selects stderr.
        network.Logger().RedirectToStream(descriptor == 1 ? stdout : stderr, nullptr, false);
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getLibraryBuild(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        // Called only so that an invalid Java network object is refused; the version text does not
        // come from the network.
        GetJavaNetwork(env, self);
        return NewJavaString(env, kLibraryVersion);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getExtFunctions(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        std::vector<std::string> definitions;
        // The engine fills the list with the text of each user-defined function.
        GetJavaNetwork(env, self).GetExtFunctionList(definitions, true);
        return ToJavaStringArray(env, definitions);
    });
}

// On a refusal the engine keeps the previous functions.
JNIEXPORT void JNICALL Java_velom_Network_setExtFunctions(JNIEnv* env, jobject self, jobjectArray definitions) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        if (definitions == nullptr) throw std::invalid_argument("Function definition array cannot be null");
        std::vector<std::string> texts;
        FromJavaStringArray(env, definitions, texts);
        // Filled by SetExtFunctions on failure with the failing function's number and the position
        // within it, so the message can point at both.
        int index = 0;
        int position = 0;
        std::string message;
        const int status = network.SetExtFunctions(texts, index, position, message);
        if (status != 0)
            ThrowVelomExceptionWithText(env, "SetExtFunctions", status,
                                        "Error in function #" + std::to_string(index) + " at position " +
                                            std::to_string(position) + ": " + message);
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isRelevanceEnabled(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        // Reads only the relevance bit of the options word.
        return ToJavaBoolean((GetJavaNetwork(env, self).GetOptions() & ZUN_network::OPTION_RELEVANCE) != 0);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setRelevanceEnabled(JNIEnv* env, jobject self, jboolean on) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Clears only the relevance bit, so every other option survives the update.
        const int others = network.GetOptions() & ~ZUN_network::OPTION_RELEVANCE;
        // Only JNI_TRUE switches relevance on; any other jboolean value switches it off.
        network.SetOptions(on == JNI_TRUE ? others | ZUN_network::OPTION_RELEVANCE : others);
    });
}

// The network's monitor is held (the method is synchronized); the counts'
// monitor is taken after it.
JNIEXPORT jobjectArray JNICALL Java_velom_Network_calcConfidenceIntervals___3ILvelom_InstanceCounts_2DII(
    JNIEnv* env, jobject self, jintArray nodes, jobject counts, jdouble confidence, jint sampleCount, jint seed) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // A null array counts as length 0, so a null array and an empty one get the same refusal.
        const jsize n = nodes == nullptr ? 0 : env->GetArrayLength(nodes);
        if (n < 1) throw std::invalid_argument("No nodes specified for confidence intervals calculation.");
        std::vector<int> handles(static_cast<size_t>(n));
        // The handles are copied as given; it is CalcConfidenceIntervals that judges them.
        env->GetIntArrayRegion(nodes, 0, n, handles.data());
        if (counts == nullptr) throw std::invalid_argument("InstanceCounts cannot be null");
        // The generator is reseeded from the caller's seed on every call. The cast to uint32 keeps
        // the bit pattern of a negative seed.
        network.GetRandomGenerator().Seed(static_cast<std::uint32_t>(seed));
        // Holds the counts object's monitor until the end of the lambda, covering both the native
        // read and the computation.
        const JavaMonitor countsLock(env, counts);
        const ZUN_instanceCounts& instances = GetOwnedNative<ZUN_instanceCounts>(env, counts, "InstanceCounts");
        std::vector<std::vector<std::pair<double, double>>> intervals;
        CallWithLog(network, "CalcConfidenceIntervals", [&] {
            return network.CalcConfidenceIntervals(handles, instances, sampleCount, intervals, confidence);
        });
        // "[D" is the class of double[], so the result is a double[][] with one row per requested
        // node.
        const LocalRef<jclass> rowType(env, env->FindClass("[D"));
        if (rowType.get() == nullptr) throw java_exception_pending();
        const jobjectArray result = env->NewObjectArray(n, rowType.get(), nullptr);
        if (result == nullptr) throw java_exception_pending();
        for (jsize i = 0; i < n; ++i) {
            std::vector<double> bounds;
            // Each row flattens its intervals into lower, upper pairs. For example, intervals
            // (0.1, 0.3) and (0.6, 0.9) become [0.1, 0.3, 0.6, 0.9].
            for (const auto& [lower, upper] : intervals[static_cast<size_t>(i)]) {
                bounds.push_back(lower);
                bounds.push_back(upper);
            }
            // Each row's local reference is released once it is stored, so a long node list does
            // not pile up local references.
            const LocalRef<jdoubleArray> row(env, ToJavaDoubleArray(env, bounds.data(), static_cast<jsize>(bounds.size())));
            env->SetObjectArrayElement(result, i, row.get());
        }
        return result;
    });
}

JNIEXPORT jobjectArray JNICALL
Java_velom_Network_calcConfidenceIntervals___3Ljava_lang_String_2Lvelom_InstanceCounts_2DII(
    JNIEnv* env, jobject self, jobjectArray ids, jobject counts, jdouble confidence, jint sampleCount, jint seed) {
    jintArray handles = nullptr;
    const bool resolved = RunEntryPoint(env, false, [&] {
        // A null or empty id array resolves to a null handle array. The int form then refuses it
        // with its own "No nodes specified" message.
        if (ids == nullptr || env->GetArrayLength(ids) == 0) return true;
        // Every id must map to a node; the mapped handles keep the order of the ids.
        const std::vector<int> mapped = NodeIdsToHandles(env, GetJavaNetwork(env, self), ids, "Node id");
        handles = env->NewIntArray(static_cast<jsize>(mapped.size()));
        if (handles == nullptr) throw java_exception_pending();
        env->SetIntArrayRegion(handles, 0, static_cast<jsize>(mapped.size()), mapped.data());
        return true;
    });
    // A false result means a Java exception is already pending from the mapping step.
    if (!resolved) return nullptr;
    // Releases the handle array's local reference once the int form returns.
    const LocalRef<jintArray> owned(env, handles);
    return Java_velom_Network_calcConfidenceIntervals___3ILvelom_InstanceCounts_2DII(env, self, owned.get(), counts,
                                                                                     confidence, sampleCount, seed);
}
