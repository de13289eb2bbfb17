// The monitors of a dependent's call.
#include "jni/dependent.h"

// The network's monitor is entered before the object's. If entering the object's fails, Leave
// exits the network's at once, because a constructor that throws never reaches the destructor.
DependentMonitors::DependentMonitors(JNIEnv* env, jobject self) : env_(env), self_(self), network_(nullptr) {
    const LocalRef<jclass> type(env, env->GetObjectClass(self));
    const jfieldID field = env->GetFieldID(type.get(), "net", "Lvelom/Network;");
    if (field == nullptr) throw java_exception_pending();
    network_ = env->GetObjectField(self, field);
    if (network_ != nullptr && env->MonitorEnter(network_) != JNI_OK) {
        env->DeleteLocalRef(network_);
        throw java_exception_pending();
    }
    if (env->MonitorEnter(self) != JNI_OK) {
        Leave();
        throw java_exception_pending();
    }
    selfEntered_ = true;
}

DependentMonitors::~DependentMonitors() { Leave(); }

void DependentMonitors::Leave() {
    // selfEntered_ stays false until both monitors are held, so Leave never exits the object's
    // monitor when it was not entered.
    if (selfEntered_) env_->MonitorExit(self_);
    selfEntered_ = false;
    if (network_ != nullptr) {
        env_->MonitorExit(network_);
        env_->DeleteLocalRef(network_);
        network_ = nullptr;
    }
}
