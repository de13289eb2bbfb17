// The services every exported function of the Java binding is built from:
// reaching the native object behind a Java object, reporting engine failures
// as velom.VELOMException, converting strings and arrays between Java and the
// engine, resolving nodes and outcomes given by handle or identifier, and the
// numeric-locale scope of calls that read or write numbers as text.
//
// An exported function runs its whole body through RunEntryPoint, which turns
// a velom_exception into a VELOMException carrying the status, and any other
// std::exception into a VELOMException carrying only its message.
//
// The engine takes no locks, and the entry points take none of their own: the
// native methods of velom.Network are declared synchronized, so the JVM holds
// the monitor of the Java object for the whole of each call, the monitor
// Wrapper.close() takes too. Calls on one network therefore run one at a time,
// close() waits for a running call, and a call after close() finds ptrNative
// 0 and fails. A class whose native object works on a network (through its
// "net" field) must hold that network's monitor as well.
#pragma once

#include <jni.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"

class ZUN_logger;
class ZUN_network;
class ZUN_node;
class ZUN_stringArray;

// The library's version text.
inline constexpr const char* kLibraryVersion = "2.4.0";

// An engine failure on its way to Java: "VELOM error <status> in function
// <operation>", then ". " and the detail when there is one.
class velom_exception : public std::runtime_error {
public:
    velom_exception(const char* operation, int status, const char* detail);
    ~velom_exception() override;

    const int status;
};

// Each throws a velom_exception of the operation name and status; the detail
// is the given text, or messages of the log.
[[noreturn]] void ThrowVelomException(JNIEnv* env, const char* operation, int status);
[[noreturn]] void ThrowVelomExceptionWithText(JNIEnv* env, const char* operation, int status,
                                              const std::string& detail);
// The log's messages from entry firstEntry on, each after a newline; every message when
// firstEntry is past the log's end (the log has been emptied or replaced since).
[[noreturn]] void ThrowVelomExceptionWithLog(JNIEnv* env, const char* operation, int status, const ZUN_logger& log,
                                             int firstEntry = 0);

// What the network's log receives during one engine call, for the exception
// that reports the call's failure: made just before the call, it marks the
// log's end and removes nothing. A failure carries every message logged since,
// so the Java caller reads the reason the engine gave. A log found shorter
// than the mark (emptied, or made anew when the call rebuilt the network) is
// reported whole; the calls that rebuild a network work on a new one or
// empty its log first, so the mark is 0 for them. Every entry point that calls the engine on a network reports
// its failures through one of these; marginalizeNode alone reports the whole log.
class CallLog {
public:
    explicit CallLog(const ZUN_network& network);

    // Returns on status 0; otherwise fails as Fail does.
    void Check(const char* operation, int status) const {
        if (status != 0) Fail(operation, status);
    }
    // The same, except that a failure the engine logged nothing for carries
    // reason(status) as its detail: the binding's text of what was wrong,
    // found from the arguments and the state the refused call left as it was.
    template <typename Reason>
    void Check(const char* operation, int status, Reason&& reason) const {
        if (status != 0) Fail(operation, status, std::forward<Reason>(reason));
    }
    // For calls that answer a handle, an index or a count, or a negative
    // status: returns the answer when it is 0 or more, else fails with it as
    // Check does (with reason(status) as the detail when nothing was logged).
    int CheckAnswer(const char* operation, int answer) const {
        if (answer < 0) Fail(operation, answer);
        return answer;
    }
    template <typename Reason>
    int CheckAnswer(const char* operation, int answer, Reason&& reason) const {
        if (answer < 0) Fail(operation, answer, std::forward<Reason>(reason));
        return answer;
    }
    // Throws the velom_exception of the operation and status, the messages
    // logged since the mark as its detail.
    [[noreturn]] void Fail(const char* operation, int status) const;
    // The same, with reason(status) as the detail when nothing was logged.
    template <typename Reason>
    [[noreturn]] void Fail(const char* operation, int status, Reason&& reason) const {
        if (LoggedNothing())
            ThrowVelomExceptionWithText(nullptr, operation, status, std::forward<Reason>(reason)(status));
        Fail(operation, status);
    }

private:
    // True when the log holds no message past the mark (a redirected log
    // keeps none).
    bool LoggedNothing() const;

    const ZUN_network& network_;
    int mark_;
};

// Runs call() (an engine status) and reports its failure as CallLog does.
template <typename Call>
void CallWithLog(const ZUN_network& network, const char* operation, Call&& call) {
    const CallLog log(network);
    log.Check(operation, std::forward<Call>(call)());
}
// The same, with reason(status) as the detail of a failure the engine logged
// nothing for.
template <typename Call, typename Reason>
void CallWithLog(const ZUN_network& network, const char* operation, Call&& call, Reason&& reason) {
    const CallLog log(network);
    log.Check(operation, std::forward<Call>(call)(), std::forward<Reason>(reason));
}

// EmptyLog empties the network's log; CallWithEmptiedLog empties it before
// CallWithLog, for the operations after which the log holds their own
// messages only.
void EmptyLog(ZUN_network& network);
template <typename Call>
void CallWithEmptiedLog(ZUN_network& network, const char* operation, Call&& call) {
    EmptyLog(network);
    CallWithLog(network, operation, std::forward<Call>(call));
}
template <typename Call, typename Reason>
void CallWithEmptiedLog(ZUN_network& network, const char* operation, Call&& call, Reason&& reason) {
    EmptyLog(network);
    CallWithLog(network, operation, std::forward<Call>(call), std::forward<Reason>(reason));
}

// Raise velom.VELOMException in Java: with message and status, or with the
// message alone (code 0). Nothing is raised over an exception already pending.
void ThrowJavaVelomException(JNIEnv* env, const velom_exception& error);
void ThrowJavaStdException(JNIEnv* env, const std::exception& error);

// Runs an exported function's body, returning onFailure with the Java
// exception pending when the body throws.
template <typename Result, typename Body>
Result RunEntryPoint(JNIEnv* env, Result onFailure, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const velom_exception& error) {
        ThrowJavaVelomException(env, error);
    } catch (const std::exception& error) {
        ThrowJavaStdException(env, error);
    }
    return onFailure;
}

template <typename Body>
void RunVoidEntryPoint(JNIEnv* env, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const velom_exception& error) {
        ThrowJavaVelomException(env, error);
    } catch (const std::exception& error) {
        ThrowJavaStdException(env, error);
    }
}

// Thrown when a JNI call has failed and left its own Java exception pending;
// the entry point then returns without raising another.
class java_exception_pending : public std::exception {
public:
    const char* what() const noexcept override { return "Java exception pending"; }
};

// Owns one JNI local reference and deletes it at the end of its scope, so
// loops over array elements stay within the local-reference capacity.
template <typename Reference>
class LocalRef {
public:
    LocalRef(JNIEnv* env, Reference reference) : env_(env), reference_(reference) {}
    ~LocalRef() {
        if (reference_ != nullptr) env_->DeleteLocalRef(reference_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    Reference get() const { return reference_; }

private:
    JNIEnv* env_;
    Reference reference_;
};

// ---- Strings ----

// A Java string of UTF-8 text (null for null). Text that is not valid UTF-8
// fails with utfcpp's exception.
jstring NewJavaString(JNIEnv* env, const char* text);
// The same, with invalid UTF-8 sequences replaced by U+FFFD instead of failing.
jstring NewJavaStringLenient(JNIEnv* env, const char* text);

// The UTF-8 form of a Java string, NUL-terminated, for the length of a scope.
// A null string fails with "Unexpected null Java string.", an unpaired
// surrogate with utfcpp's "Invalid UTF-16", a string holding U+0000 with a
// message naming the Java method called.
class JavaStringToUtf8 {
public:
    JavaStringToUtf8(JNIEnv* env, jstring text);
    JavaStringToUtf8(const JavaStringToUtf8&) = delete;
    JavaStringToUtf8& operator=(const JavaStringToUtf8&) = delete;

    const char* c_str() const { return bytes_.data(); }
    std::string str() const { return std::string(bytes_.data(), bytes_.size() - 1); }

private:
    std::vector<char> bytes_;
};

// Returns when a table of about bytes can be held; a table larger than the
// machine's physical memory could only end with the process killed when its
// pages are touched, so it throws ZUN_OUT_OF_MEMORY (-42) in function
// operation first, its reason "<request> would need <bytes> bytes, more than
// the <memory> bytes of physical memory". The request says what was asked,
// such as "A pattern of 1000000 variables".
void RequireMemoryFor(JNIEnv* env, const char* operation, double bytes, const std::string& request);

// Throws JavaStringToUtf8's refusal when the Java string holds U+0000; a null
// string passes. For readers that store element by element and must check
// every string before the first is stored.
void RefuseNulInJavaString(JNIEnv* env, jstring text);

// ---- Native objects ----

// Stores the field id of Wrapper.ptrNative; called once, by staticInitNative.
void SetNativePointerField(jfieldID field);
// The object's ptrNative value, unchecked.
jlong GetNativePtr(JNIEnv* env, jobject object);
// The network owned by a velom.Network object; fails when the object has been
// closed (ptrNative 0), so a released network is never touched. Only valid
// while the object's monitor is held, which the synchronized native methods
// do, so that close() cannot free the network while it is in use.
ZUN_network& GetJavaNetwork(JNIEnv* env, jobject network);
// The network of the velom.Network held in the object's "net" field (a
// diagnostic network, a value-of-information object, a validator); fails as
// GetJavaNetwork does when that network has been closed. The caller holds the
// network's monitor, as for GetJavaNetwork.
ZUN_network& GetNativeNetwork(JNIEnv* env, jobject object);
// A Java class by its JNI name ("velom/FaultInfo") and one of its
// constructors by signature; each fails with the pending Java exception when
// the lookup does.
jclass FindJavaClass(JNIEnv* env, const char* name);
jmethodID FindConstructor(JNIEnv* env, jclass type, const char* signature);
// A new object of the Java class made by its no-argument constructor (which
// gives an owner its native object); fails with the pending Java exception
// when it cannot.
jobject NewJavaObject(JNIEnv* env, const char* className);
// A new velom.Network made that way, with an empty native network.
jobject NewJavaNetwork(JNIEnv* env);

// ---- Nodes and outcomes ----

// The record of a used handle; else "Invalid node handle: <handle>".
ZUN_node& ValidateNodeHandle(ZUN_network& network, int handle);
// The handle of the node with that id; else "Invalid node identifier: null"
// or "Invalid node identifier: '<id>'".
int NodeIdToHandle(JNIEnv* env, ZUN_network& network, jstring id);
// The node record when outcome indexes one of its outcomes; else the handle's
// failure or "Invalid outcome index <i> for node '<id>', valid indices are 0..<count - 1>".
ZUN_node& ValidateOutcomeIndex(ZUN_network& network, int handle, int outcome);
// The index of the outcome with that id; a null id fails first.
int OutcomeIdToIndex(JNIEnv* env, ZUN_network& network, int handle, jstring id);
// The index of the outcome of node whose id is the UTF-8 text; else "Invalid
// outcome identifier '<id>' for node '<node id>'".
int FindOutcomeIndex(const ZUN_node& node, const char* id);
// The node's id for messages; empty when it has none.
std::string NodeIdText(const ZUN_node& node);
// Returns when slice is below the slice count of the node's network.
void ValidateSliceIndex(const ZUN_node& node, int slice);
// Returns when the node's value holds evidence, set or propagated; else
// "Node '<id>' has no evidence set".
void ValidateHasEvidence(const ZUN_node& node);
// Returns when the text obeys the identifier rule; else fails with
// InvalidIdentifierText: "Identifier '<id>' is invalid - it should start with
// a letter and contain only letters, digits and underscores".
void ValidateIdentifier(JNIEnv* env, jstring id);
std::string InvalidIdentifierText(const std::string& id);

// Calls the int form of an exported function with the handle of the node id
// in place of the id. When the id does not resolve, the Java exception is left
// pending and the result is Result{}: nothing, 0, false or null.
template <typename Result, typename... Params, typename... Args>
Result CallWithNodeHandle(Result (*intForm)(JNIEnv*, jobject, jint, Params...), JNIEnv* env, jobject self,
                          jstring node, Args... args) {
    constexpr jint kUnresolved = -1;
    const jint handle =
        RunEntryPoint(env, kUnresolved, [&] { return NodeIdToHandle(env, GetJavaNetwork(env, self), node); });
    if (handle == kUnresolved) return Result();
    return intForm(env, self, handle, args...);
}

// Calls the (node, outcome index) form of an exported function with the index
// of the outcome id in place of the id (a null id fails before the handle is
// looked at). When the id does not resolve, the Java exception is left pending
// and the result is Result{}.
template <typename Result, typename... Params, typename... Args>
Result CallWithOutcomeIndex(Result (*indexForm)(JNIEnv*, jobject, jint, jint, Params...), JNIEnv* env,
                            jobject self, jint node, jstring outcome, Args... args) {
    constexpr jint kUnresolved = -1;
    const jint index = RunEntryPoint(
        env, kUnresolved, [&] { return OutcomeIdToIndex(env, GetJavaNetwork(env, self), node, outcome); });
    if (index == kUnresolved) return Result();
    return indexForm(env, self, node, index, args...);
}

// ---- Arrays ----

// The elements of a Java array; a null array fails with "<what> array cannot
// be null" (what is the caller's name for it, for example "Point values").
std::vector<double> FromJavaDoubleArray(JNIEnv* env, jdoubleArray values, const char* what);
ZUN_intArray FromJavaIntArray(JNIEnv* env, jintArray values, const char* what);
// The handles of the node ids, in array order; an id that no node has fails
// with NodeIdToHandle's message.
// The texts of a Java String[], in order, as UTF-8; the vector is resized to
// the array's length. A null element fails as JavaStringToUtf8 does.
void FromJavaStringArray(JNIEnv* env, jobjectArray texts, std::vector<std::string>& result);
std::vector<int> NodeIdsToHandles(JNIEnv* env, ZUN_network& network, jobjectArray ids, const char* what);

jintArray ToJavaIntArray(JNIEnv* env, const ZUN_intArray& values);
jdoubleArray ToJavaDoubleArray(JNIEnv* env, const double* values, jsize count);
jdoubleArray ToJavaDoubleArray(JNIEnv* env, const ZUN_doubleArray& values);
inline jboolean ToJavaBoolean(bool value) { return value ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE}; }
jobjectArray ToJavaStringArray(JNIEnv* env, const ZUN_stringArray& texts);
jobjectArray ToJavaStringArray(JNIEnv* env, const std::vector<std::string>& texts);
// The ids of the nodes of valid handles, in array order.
jobjectArray NodeHandlesToJavaIds(JNIEnv* env, const ZUN_network& network, const ZUN_intArray& handles);

// ---- Numbers as text ----

// Sets LC_NUMERIC to "C" for its scope and puts back the locale that was in
// force (when it had a name). LC_NUMERIC is one setting for the whole process,
// while guards run on the threads of separate networks and may overlap
// without nesting: a count of the running guards, under a mutex, lets the
// first one save the locale and the last one put it back.
class NumericLocaleGuard {
public:
    NumericLocaleGuard();
    ~NumericLocaleGuard();
    NumericLocaleGuard(const NumericLocaleGuard&) = delete;
    NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

private:
    // The locale in force before the first of the running guards started.
    std::string saved_;
};
