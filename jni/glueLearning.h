// Services of the exported functions of the velom.learning classes and of the
// other natives that use more than one Java object: the native object behind
// an owner that may have been closed, the monitors of the objects a call uses,
// matchings given as DataMatch[], and new Java owners made from native code.
//
// Lock order. A native method that works on several Java objects holds the
// monitor of each for the whole call, taken in one fixed order: the Network
// first, then the DataSet, then the object the method is called on, then any
// other object argument (background knowledge, an EM object, instance
// counts). Every call that takes two of these monitors takes them in this
// order, so no two calls can wait for each other. Wrapper.close() takes the
// monitor of its object, so an object in use is never freed under a call, and
// a call after close() finds ptrNative 0 and fails with "The <class> has been
// closed".
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jni/glue.h"
#include "learning/data/dataMatch.h"

class ZUN_bkKnowledge;
class ZUN_dataset;
class ZUN_network;

// Holds the monitor of a Java object for its scope; a null object is refused
// with "Unexpected null object argument.".
class JavaMonitor {
public:
    JavaMonitor(JNIEnv* env, jobject object);
    ~JavaMonitor();
    JavaMonitor(const JavaMonitor&) = delete;
    JavaMonitor& operator=(const JavaMonitor&) = delete;

private:
    JNIEnv* env_;
    jobject object_;
};

// Throws the engine's failure with reason(status), the binding's text of its
// cause, as the detail; 0 returns. For the data set's own operations, which
// have no log to report.
template <typename Reason>
void ThrowOnStatus(JNIEnv* env, const char* operation, int status, Reason&& reason) {
    if (status != 0) ThrowVelomExceptionWithText(env, operation, status, std::forward<Reason>(reason)(status));
}

// The native object of an owner; "The <className> has been closed" when its
// ptrNative is 0. Valid while the owner's monitor is held.
template <typename Native>
Native& GetOwnedNative(JNIEnv* env, jobject owner, const char* className) {
    const jlong address = GetNativePtr(env, owner);
    if (address == 0) throw std::invalid_argument(std::string("The ") + className + " has been closed");
    return *reinterpret_cast<Native*>(address);
}

// The data set of a velom.learning.DataSet; "The DataSet has been closed".
ZUN_dataset& GetJavaDataSet(JNIEnv* env, jobject data);

// The body of a createNative: a new default native object, its address.
template <typename Native>
jlong CreateOwnedNative(JNIEnv* env) {
    return RunEntryPoint(env, jlong{0}, [] { return reinterpret_cast<jlong>(std::make_unique<Native>().release()); });
}

// The body of a deleteNative: frees the object at the address; 0 does nothing.
template <typename Native>
void DeleteOwnedNative(jlong address) {
    std::unique_ptr<Native> owned(reinterpret_cast<Native*>(address));
}

// The entries (node handle, slice, column) of a DataMatch[], in array order,
// into matches (resized to the array's length); a null or empty array fails
// with "No matching specified".
void ReadDataMatchArray(JNIEnv* env, jobjectArray array, std::vector<ZUN_dataMatch>& matches);
std::vector<ZUN_dataMatch> ReadDataMatchArray(JNIEnv* env, jobjectArray array);
// Returns when every entry names a column of the data set, a node of the
// network and a slice of that node; otherwise throws ZUN_OUT_OF_RANGE (-2) in
// function operation with the text of the first bad entry, before any
// learner has read a cell.
void CheckJavaMatching(JNIEnv* env, const char* operation, const ZUN_dataset& data, const ZUN_network& network,
                       const std::vector<ZUN_dataMatch>& matches);

// A new velom.learning.BkKnowledge whose native record is a copy of knowledge.
jobject NewJavaBkKnowledge(JNIEnv* env, const ZUN_bkKnowledge& knowledge);

// Sets the double field "lastScore" of the object.
void SetLastScore(JNIEnv* env, jobject object, double score);

// The bodies of an option's getter and setter: the field of the native
// record of an owner of that class ("The <className> has been closed" once
// closed). Values are stored unchecked.
template <typename Record, typename Value>
Value ReadOption(JNIEnv* env, jobject self, const char* className, Value Record::*field) {
    return RunEntryPoint(env, Value{}, [&] { return GetOwnedNative<Record>(env, self, className).*field; });
}

template <typename Record, typename Value>
void WriteOption(JNIEnv* env, jobject self, const char* className, Value Record::*field, Value value) {
    RunVoidEntryPoint(env, [&] { GetOwnedNative<Record>(env, self, className).*field = value; });
}

// A String option's getter and setter (UTF-8; a null text is refused).
template <typename Record>
jstring ReadTextOption(JNIEnv* env, jobject self, const char* className, std::string Record::*field) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        return NewJavaString(env, (GetOwnedNative<Record>(env, self, className).*field).c_str());
    });
}

template <typename Record>
void WriteTextOption(JNIEnv* env, jobject self, const char* className, std::string Record::*field, jstring value) {
    RunVoidEntryPoint(env, [&] {
        Record& record = GetOwnedNative<Record>(env, self, className);
        record.*field = JavaStringToUtf8(env, value).str();
    });
}

// The background knowledge embedded in a learner's option record: handed out
// as a new BkKnowledge holding a copy, and replaced by a copy of another's.
template <typename Record>
jobject GetEmbeddedBkKnowledge(JNIEnv* env, jobject self, const char* className, ZUN_bkKnowledge Record::*field) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        return NewJavaBkKnowledge(env, GetOwnedNative<Record>(env, self, className).*field);
    });
}

// Not synchronized in Java: the learner's monitor is taken, then the knowledge's.
void CopyBkKnowledge(JNIEnv* env, jobject knowledge, ZUN_bkKnowledge& into);

template <typename Record>
void SetEmbeddedBkKnowledge(JNIEnv* env, jobject self, const char* className, ZUN_bkKnowledge Record::*field,
                            jobject knowledge) {
    RunVoidEntryPoint(env, [&] {
        const JavaMonitor selfLock(env, self);
        CopyBkKnowledge(env, knowledge, GetOwnedNative<Record>(env, self, className).*field);
    });
}
