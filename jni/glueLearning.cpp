// The services of glueLearning.h.
#include "jni/glueLearning.h"

#include "learning/data/dataset.h"
#include "learning/data/matchingCheck.h"
#include "learning/structure/bkKnowledge.h"

// A null object is refused before MonitorEnter. If entering fails, the constructor throws
// java_exception_pending, so no destructor runs and MonitorExit is never called for a monitor that
// was not entered.
JavaMonitor::JavaMonitor(JNIEnv* env, jobject object) : env_(env), object_(object) {
    if (object == nullptr) throw std::invalid_argument("Unexpected null object argument.");
    if (env->MonitorEnter(object) != JNI_OK) throw java_exception_pending();
}

JavaMonitor::~JavaMonitor() {
    // MonitorExit is one of the calls allowed while a Java exception is pending.
    env_->MonitorExit(object_);
}

ZUN_dataset& GetJavaDataSet(JNIEnv* env, jobject data) {
    return GetOwnedNative<ZUN_dataset>(env, data, "DataSet");
}

void ReadDataMatchArray(JNIEnv* env, jobjectArray array, std::vector<ZUN_dataMatch>& matches) {
    // A null array counts as length 0, so a null array and an empty one both fail with the same
    // message.
    const jsize count = array == nullptr ? 0 : env->GetArrayLength(array);
    if (count == 0) throw std::invalid_argument("No matching specified");
    // The class and its three field ids are looked up once, before the loop. A failed lookup
    // leaves its JNI error pending, and java_exception_pending keeps the entry point from raising
    // a second exception.
    const LocalRef<jclass> type(env, env->FindClass("velom/learning/DataMatch"));
    if (type.get() == nullptr) throw java_exception_pending();
    const jfieldID column = env->GetFieldID(type.get(), "column", "I");
    const jfieldID node = env->GetFieldID(type.get(), "node", "I");
    const jfieldID slice = env->GetFieldID(type.get(), "slice", "I");
    if (column == nullptr || node == nullptr || slice == nullptr) throw java_exception_pending();
    // Entries are written in place into the resized vector. If a later element fails, the earlier
    // entries stay filled.
    matches.resize(static_cast<size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jobject> element(env, env->GetObjectArrayElement(array, i));
        // The index is zero-based, so a null third element reports "(index 2)".
        if (element.get() == nullptr) throw std::invalid_argument("DataMatch can't be null (index " + std::to_string(i) + ")");
        ZUN_dataMatch& entry = matches[static_cast<size_t>(i)];
        entry.node = env->GetIntField(element.get(), node);
        entry.slice = env->GetIntField(element.get(), slice);
        entry.column = env->GetIntField(element.get(), column);
    }
}

std::vector<ZUN_dataMatch> ReadDataMatchArray(JNIEnv* env, jobjectArray array) {
    std::vector<ZUN_dataMatch> matches;
    ReadDataMatchArray(env, array, matches);
    return matches;
}

void CheckJavaMatching(JNIEnv* env, const char* operation, const ZUN_dataset& data, const ZUN_network& network,
                       const std::vector<ZUN_dataMatch>& matches) {
    std::string message;
    const int status = CheckDataMatching(data, network, matches, message);
    if (status != 0) ThrowVelomExceptionWithText(env, operation, status, message);
}

jobject NewJavaBkKnowledge(JNIEnv* env, const ZUN_bkKnowledge& knowledge) {
    // The no-argument constructor has already given the object a default native record; the
    // assignment below overwrites it.
    const jobject made = NewJavaObject(env, "velom/learning/BkKnowledge");
    // Nobody else holds the new object yet, so its record is written unlocked.
    GetOwnedNative<ZUN_bkKnowledge>(env, made, "BkKnowledge") = knowledge;
    return made;
}

void SetLastScore(JNIEnv* env, jobject object, double score) {
    // GetFieldID also searches superclasses, so an object of a subclass still finds an inherited
    // lastScore.
    const LocalRef<jclass> type(env, env->GetObjectClass(object));
    const jfieldID field = env->GetFieldID(type.get(), "lastScore", "D");
    if (field == nullptr) throw java_exception_pending();
    env->SetDoubleField(object, field, score);
}

void CopyBkKnowledge(JNIEnv* env, jobject knowledge, ZUN_bkKnowledge& into) {
    // The knowledge's monitor is held during the copy, so its close() cannot free the record while
    // it is being read.
    const JavaMonitor knowledgeLock(env, knowledge);
    into = GetOwnedNative<ZUN_bkKnowledge>(env, knowledge, "BkKnowledge");
}
