// velom.InstanceCounts: per node of a network, how many data records fall
// into each row of its table. The counts keep no pointer to a network or data
// set; each call takes them as arguments and holds their monitors, network
// first, then data set, then the counts.
#include <string>
#include <vector>

#include "jni/glueLearning.h"
#include "jni/refusalTexts.h"
#include "learning/data/dataset.h"
#include "learning/data/instanceCounts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_InstanceCounts.h"

namespace {

constexpr const char* kInstanceCounts = "InstanceCounts";

}  // namespace

JNIEXPORT jlong JNICALL Java_velom_InstanceCounts_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_instanceCounts>(env);
}

JNIEXPORT void JNICALL Java_velom_InstanceCounts_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_instanceCounts>(address);
}

JNIEXPORT void JNICALL Java_velom_InstanceCounts_setUniform(JNIEnv* env, jobject self, jobject net, jint value) {
    RunVoidEntryPoint(env, [&] {
        const JavaMonitor networkLock(env, net);
        const JavaMonitor selfLock(env, self);
        const ZUN_network& network = GetJavaNetwork(env, net);
        ZUN_instanceCounts& counts = GetOwnedNative<ZUN_instanceCounts>(env, self, kInstanceCounts);
        CallWithLog(network, "SetUniform", [&] { return counts.SetUniform(network, value); }, [&](int) {
            // Counts are kept for the tables of chance nodes only.
            for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
                const int type = network.GetNode(h)->GetDefinition()->GetType();
                if (type != ZUN_CPT && type != ZUN_TRUTHTABLE)
                    return NodeWithTypeText(*network.GetNode(h)) + " has no table to count instances for";
            }
            return std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_InstanceCounts_calculate(JNIEnv* env, jobject self, jobject net, jobject data,
                                                          jobjectArray matching) {
    RunVoidEntryPoint(env, [&] {
        const JavaMonitor networkLock(env, net);
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        const ZUN_network& network = GetJavaNetwork(env, net);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        ZUN_instanceCounts& counts = GetOwnedNative<ZUN_instanceCounts>(env, self, kInstanceCounts);
        const std::vector<ZUN_dataMatch> matches = ReadDataMatchArray(env, matching);
        CheckJavaMatching(env, "Calculate", dataset, network, matches);
        CallWithLog(network, "Calculate", [&] { return counts.Calculate(network, dataset, matches); });
    });
}
