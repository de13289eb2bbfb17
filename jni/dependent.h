// The calls of objects that work on a velom.Network through their "net" field
// (velom.DiagNetwork, velom.ValueOfInfo): each holds the network's monitor and
// then its own for its whole length, so that it never overlaps a call on the
// network, and reaches its native object only while the network is open.
#pragma once

#include <jni.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "jni/glue.h"

class ZUN_network;

// Enters the monitor of the network held in the object's "net" field (when it
// holds one), then the object's own; leaves both, in the other order, at the
// end of its scope. Entered again by the same thread, a monitor is counted, so
// a String form may hold it around the int form it calls.
class DependentMonitors {
public:
    DependentMonitors(JNIEnv* env, jobject self);
    ~DependentMonitors();
    DependentMonitors(const DependentMonitors&) = delete;
    DependentMonitors& operator=(const DependentMonitors&) = delete;

private:
    void Leave();

    JNIEnv* env_;
    jobject self_;
    jobject network_;
    bool selfEntered_ = false;
};

// The native object of a dependent, after its network's: "The Network has
// been closed" when the network has been (its dependents' native objects were
// freed with it), "The <className> has been closed" when the object itself has.
template <typename Native>
Native& GetDependentNative(JNIEnv* env, jobject self, const char* className) {
    GetNativeNetwork(env, self);
    const jlong address = GetNativePtr(env, self);
    if (address == 0) throw std::invalid_argument(std::string("The ") + className + " has been closed");
    return *reinterpret_cast<Native*>(address);
}

// Calls the int form of a dependent's exported function with the handle of
// the node id, the monitors held around both. When the id does not resolve,
// the Java exception is left pending and the result is Result{}.
template <typename Result, typename... Params, typename... Args>
Result CallDependentWithNodeHandle(Result (*intForm)(JNIEnv*, jobject, jint, Params...), JNIEnv* env, jobject self,
                                   jstring node, Args... args) {
    bool resolved = false;
    jint handle = 0;
    std::optional<DependentMonitors> monitors;
    RunVoidEntryPoint(env, [&] {
        monitors.emplace(env, self);
        handle = NodeIdToHandle(env, GetNativeNetwork(env, self), node);
        resolved = true;
    });
    if (!resolved) return Result();
    return intForm(env, self, handle, args...);
}

// The same for an outcome id of the node of the handle.
template <typename Result, typename... Params, typename... Args>
Result CallDependentWithOutcomeIndex(Result (*indexForm)(JNIEnv*, jobject, jint, jint, Params...), JNIEnv* env,
                                     jobject self, jint node, jstring outcome, Args... args) {
    bool resolved = false;
    jint index = 0;
    std::optional<DependentMonitors> monitors;
    RunVoidEntryPoint(env, [&] {
        monitors.emplace(env, self);
        index = OutcomeIdToIndex(env, GetNativeNetwork(env, self), node, outcome);
        resolved = true;
    });
    if (!resolved) return Result();
    return indexForm(env, self, node, index, args...);
}
