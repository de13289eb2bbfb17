// velom.learning.BayesianSearch, GreedyThickThinning, NaiveBayes and TAN: the
// options of the structure learners that make a network, and their runs on a
// data set, each returning a new velom.Network.
//
// A run borrows the data set for its length: its monitor is held, then the
// learner's (the learn methods are not synchronized in Java).
#include "jni/glueLearning.h"
#include "learning/data/dataset.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "network/network.h"
#include "velom_learning_BayesianSearch.h"
#include "velom_learning_GreedyThickThinning.h"
#include "velom_learning_NaiveBayes.h"
#include "velom_learning_TAN.h"

namespace {

// Class names for the four learners; GreedyThickThinning's name reaches a ZUN_bayesianSearch
// record, the same record type BayesianSearch uses.
constexpr const char* kBayesianSearch = "BayesianSearch";
constexpr const char* kGreedyThickThinning = "GreedyThickThinning";
constexpr const char* kNaiveBayes = "NaiveBayes";
constexpr const char* kTan = "TAN";

// Runs learn(options, data set, network) on a new Java Network under the
// monitors of the data set and the learner; a nonzero status fails as "Learn",
// with the reasons the learner logged on the new network.
template <typename Record, typename Learn>
jobject LearnNetwork(JNIEnv* env, jobject self, jobject data, const char* className, Learn&& learn) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        // options is not const, so a learn lambda may change the record; GreedyThickThinning uses
        // this to set its mode flag.
        Record& options = GetOwnedNative<Record>(env, self, className);
        // A fresh Java Network is made for every run, so a learner never writes into a network the
        // caller already holds.
        const jobject net = NewJavaNetwork(env);
        // The new network is not reachable from any other thread yet.
        ZUN_network& network = GetJavaNetwork(env, net);
        // The status that learn returns is what CallWithLog receives under the name "Learn".
        CallWithLog(network, "Learn", [&] { return learn(options, dataset, network); });
        return net;
    });
}

}  // namespace

// ---- BayesianSearch ----

JNIEXPORT jlong JNICALL Java_velom_learning_BayesianSearch_createNative(JNIEnv* env, jobject) {
    // Each learner's createNative and deleteNative pair makes and frees the record type named in
    // its template argument.
    return CreateOwnedNative<ZUN_bayesianSearch>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_bayesianSearch>(address);
}

// The search options are plain fields of ZUN_bayesianSearch, each written and read through
// WriteOption and ReadOption under kBayesianSearch.
JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setMaxParents(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::maxParents, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_BayesianSearch_getMaxParents(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::maxParents);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setMaxSearchTime(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::maxSearchTime, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_BayesianSearch_getMaxSearchTime(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::maxSearchTime);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setIterationCount(JNIEnv* env, jobject self,
                                                                           jint value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::iterationCount, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_BayesianSearch_getIterationCount(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::iterationCount);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setPriorSampleSize(JNIEnv* env, jobject self,
                                                                            jint value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::priorSampleSize, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_BayesianSearch_getPriorSampleSize(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::priorSampleSize);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setRandSeed(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::randSeed, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_BayesianSearch_getRandSeed(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::randSeed);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setLinkProbability(JNIEnv* env, jobject self,
                                                                            jdouble value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::linkProbability, double{value});
}

JNIEXPORT jdouble JNICALL Java_velom_learning_BayesianSearch_getLinkProbability(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::linkProbability);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setPriorLinkProbability(JNIEnv* env, jobject self,
                                                                                 jdouble value) {
    WriteOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::priorLinkProbability, double{value});
}

JNIEXPORT jdouble JNICALL Java_velom_learning_BayesianSearch_getPriorLinkProbability(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kBayesianSearch, &ZUN_bayesianSearch::priorLinkProbability);
}

// The background knowledge embedded in the record is read and replaced whole through the shared
// helpers.
JNIEXPORT jobject JNICALL Java_velom_learning_BayesianSearch_getBkKnowledge(JNIEnv* env, jobject self) {
    return GetEmbeddedBkKnowledge(env, self, kBayesianSearch, &ZUN_bayesianSearch::bkKnowledge);
}

JNIEXPORT void JNICALL Java_velom_learning_BayesianSearch_setBkKnowledge(JNIEnv* env, jobject self,
                                                                        jobject knowledge) {
    SetEmbeddedBkKnowledge(env, self, kBayesianSearch, &ZUN_bayesianSearch::bkKnowledge, knowledge);
}

// The score of a successful run goes into the field "lastScore".
JNIEXPORT jobject JNICALL Java_velom_learning_BayesianSearch_learn(JNIEnv* env, jobject self, jobject data) {
    return LearnNetwork<ZUN_bayesianSearch>(
        env, self, data, kBayesianSearch,
        [&](const ZUN_bayesianSearch& options, const ZUN_dataset& dataset, ZUN_network& net) {
            // The lambda captures env and self by reference, so it can store the score on the Java
            // object; a nonzero status leaves lastScore as it was.
            double score = 0.0;
            const int status = ZUN_bs::Learn(options, dataset, net, nullptr, &score, nullptr, nullptr);
            if (status == 0) SetLastScore(env, self, score);
            return status;
        });
}

// ---- GreedyThickThinning: the Bayesian Search record run in its mode ----

JNIEXPORT jlong JNICALL Java_velom_learning_GreedyThickThinning_createNative(JNIEnv* env, jobject) {
    // GreedyThickThinning owns a ZUN_bayesianSearch record of its own; from Java only maxParents
    // and bkKnowledge are reachable, and the other fields keep what the record was made with.
    return CreateOwnedNative<ZUN_bayesianSearch>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_GreedyThickThinning_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_bayesianSearch>(address);
}

JNIEXPORT void JNICALL Java_velom_learning_GreedyThickThinning_setMaxParents(JNIEnv* env, jobject self,
                                                                            jint value) {
    WriteOption(env, self, kGreedyThickThinning, &ZUN_bayesianSearch::maxParents, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_GreedyThickThinning_getMaxParents(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kGreedyThickThinning, &ZUN_bayesianSearch::maxParents);
}

JNIEXPORT jobject JNICALL Java_velom_learning_GreedyThickThinning_getBkKnowledge(JNIEnv* env, jobject self) {
    return GetEmbeddedBkKnowledge(env, self, kGreedyThickThinning, &ZUN_bayesianSearch::bkKnowledge);
}

JNIEXPORT void JNICALL Java_velom_learning_GreedyThickThinning_setBkKnowledge(JNIEnv* env, jobject self,
                                                                             jobject knowledge) {
    SetEmbeddedBkKnowledge(env, self, kGreedyThickThinning, &ZUN_bayesianSearch::bkKnowledge, knowledge);
}

// The mode flag stays set on the record.
JNIEXPORT jobject JNICALL Java_velom_learning_GreedyThickThinning_learn(JNIEnv* env, jobject self, jobject data) {
    return LearnNetwork<ZUN_bayesianSearch>(
        env, self, data, kGreedyThickThinning,
        [](ZUN_bayesianSearch& options, const ZUN_dataset& dataset, ZUN_network& net) {
            // The flag is set on every run before Learn, and nothing here clears it; no score
            // pointer is passed, so this learner stores no lastScore.
            options.greedyThickThinning = true;
            return ZUN_bs::Learn(options, dataset, net, nullptr, nullptr, nullptr, nullptr);
        });
}

// ---- NaiveBayes ----

JNIEXPORT jlong JNICALL Java_velom_learning_NaiveBayes_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_naiveBayes>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_NaiveBayes_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_naiveBayes>(address);
}

// The class variable id is a text field written and read through WriteTextOption and
// ReadTextOption; TAN keeps the same pair.
JNIEXPORT void JNICALL Java_velom_learning_NaiveBayes_setClassVariableId(JNIEnv* env, jobject self, jstring id) {
    WriteTextOption(env, self, kNaiveBayes, &ZUN_naiveBayes::classVariableId, id);
}

JNIEXPORT jstring JNICALL Java_velom_learning_NaiveBayes_getClassVariableId(JNIEnv* env, jobject self) {
    return ReadTextOption(env, self, kNaiveBayes, &ZUN_naiveBayes::classVariableId);
}

// The learner works on a private copy, so nothing it does reaches the caller's data set.
JNIEXPORT jobject JNICALL Java_velom_learning_NaiveBayes_learn(JNIEnv* env, jobject self, jobject data) {
    return LearnNetwork<ZUN_naiveBayes>(
        env, self, data, kNaiveBayes, [](const ZUN_naiveBayes& options, const ZUN_dataset& dataset, ZUN_network& net) {
            // The copy lives only until Learn returns, and it is made while the data set's monitor
            // is held.
            const ZUN_dataset copy(dataset);
            return options.Learn(copy, net, nullptr, nullptr);
        });
}

// ---- TAN ----

JNIEXPORT jlong JNICALL Java_velom_learning_TAN_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_tan>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_TAN_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_tan>(address);
}

// Plain fields of the TAN record, written and read through WriteOption and ReadOption under kTan.
JNIEXPORT void JNICALL Java_velom_learning_TAN_setMaxSearchTime(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kTan, &ZUN_tan::maxSearchTime, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_TAN_getMaxSearchTime(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kTan, &ZUN_tan::maxSearchTime);
}

JNIEXPORT void JNICALL Java_velom_learning_TAN_setRandSeed(JNIEnv* env, jobject self, jint value) {
    WriteOption(env, self, kTan, &ZUN_tan::randSeed, int{value});
}

JNIEXPORT jint JNICALL Java_velom_learning_TAN_getRandSeed(JNIEnv* env, jobject self) {
    return ReadOption(env, self, kTan, &ZUN_tan::randSeed);
}

JNIEXPORT void JNICALL Java_velom_learning_TAN_setClassVariableId(JNIEnv* env, jobject self, jstring id) {
    WriteTextOption(env, self, kTan, &ZUN_tan::classVariableId, id);
}

JNIEXPORT jstring JNICALL Java_velom_learning_TAN_getClassVariableId(JNIEnv* env, jobject self) {
    return ReadTextOption(env, self, kTan, &ZUN_tan::classVariableId);
}

JNIEXPORT jobject JNICALL Java_velom_learning_TAN_learn(JNIEnv* env, jobject self, jobject data) {
    return LearnNetwork<ZUN_tan>(env, self, data, kTan,
                                 [](const ZUN_tan& options, const ZUN_dataset& dataset, ZUN_network& net) {
                                     // TAN learns from the data set itself, not from a copy as
                                     // NaiveBayes does, and is passed no score pointer.
                                     return options.Learn(dataset, net, nullptr, nullptr);
                                 });
}
