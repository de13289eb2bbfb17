// Engine failures as Java exceptions, the native object behind a Java object,
// and the numeric-locale scope.
#include "jni/glue.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"

namespace {

constexpr const char* kExceptionClass = "velom/VELOMException";

// Field id of Wrapper.ptrNative, set once by Wrapper.staticInitNative before
// any other native method runs and only read afterwards.
jfieldID nativePointerField = nullptr;

// The value rounded to a whole number, in full digits ("4000024000000"), for byte counts past the range of long.
std::string WholeNumberText(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string BuildMessage(const char* operation, int status, const char* detail) {
    std::string message = "VELOM error " + std::to_string(status) + " in function ";
    message += operation == nullptr ? "" : operation;
    if (detail != nullptr && *detail != '\0') {
        message += ". ";
        message += detail;
    }
    return message;
}

// Throws a new velom.VELOMException with the message and code, unless an
// exception is pending already; a failure on the way leaves its own exception
// pending. A logged message may echo bytes of a file that are not UTF-8, and
// ThrowNew would read modified UTF-8: the message is built from UTF-16, bytes
// that are not UTF-8 carried over as U+FFFD rather than losing the exception.
void ThrowNewVelomException(JNIEnv* env, const char* text, jint code) {
    if (env->ExceptionCheck()) return;
    const LocalRef<jclass> type(env, env->FindClass(kExceptionClass));
    if (type.get() == nullptr) return;
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(Ljava/lang/String;I)V");
    if (constructor == nullptr) return;
    const LocalRef<jstring> message(env, NewJavaStringLenient(env, text));
    if (message.get() == nullptr) return;
    const LocalRef<jobject> exception(env, env->NewObject(type.get(), constructor, message.get(), code));
    if (exception.get() == nullptr) return;
    env->Throw(static_cast<jthrowable>(exception.get()));
}

// The numeric-locale guards running on any thread. The process has one
// LC_NUMERIC setting: the first guard to start saves it and sets "C", the last
// to end puts it back, and the mutex keeps the count and the setlocale calls
// of two threads from interleaving.
struct NumericLocaleUsers {
    std::mutex mutex;
    int running = 0;
    std::string saved;
};

NumericLocaleUsers& LocaleUsers() {
    static NumericLocaleUsers users;
    return users;
}

}  // namespace

velom_exception::velom_exception(const char* operation, int status, const char* detail)
    : std::runtime_error(BuildMessage(operation, status, detail)), status(status) {}

velom_exception::~velom_exception() = default;

void ThrowVelomException(JNIEnv*, const char* operation, int status) {
    throw velom_exception(operation, status, nullptr);
}

void ThrowVelomExceptionWithText(JNIEnv*, const char* operation, int status, const std::string& detail) {
    throw velom_exception(operation, status, detail.c_str());
}

void ThrowVelomExceptionWithLog(JNIEnv*, const char* operation, int status, const ZUN_logger& log, int firstEntry) {
    std::string detail;
    const int count = log.GetNumberOfErrors();
    for (int i = firstEntry <= count ? firstEntry : 0; i < count; ++i) {
        detail += '\n';
        detail += log.GetErrorMessage(i);
    }
    throw velom_exception(operation, status, detail.c_str());
}

CallLog::CallLog(const ZUN_network& network) : network_(network), mark_(network.Logger().GetNumberOfErrors()) {}

void CallLog::Fail(const char* operation, int status) const {
    // The network is read again: a call that rebuilt it has given it a new log.
    ThrowVelomExceptionWithLog(nullptr, operation, status, network_.Logger(), mark_);
}

bool CallLog::LoggedNothing() const {
    const int count = network_.Logger().GetNumberOfErrors();
    // A log shorter than the mark has been emptied or made anew: what it holds was logged since.
    return count == mark_ || (count < mark_ && count == 0);
}

void EmptyLog(ZUN_network& network) { network.Logger().Flush(); }

void ThrowJavaVelomException(JNIEnv* env, const velom_exception& error) {
    ThrowNewVelomException(env, error.what(), static_cast<jint>(error.status));
}

// Errors found by the binding itself carry the code 0. A request for more
// memory than can be had (an allocation or a container past its largest
// size) is ZUN_OUT_OF_MEMORY (-42), told in the engine's words rather than
// the C++ library's.
void ThrowJavaStdException(JNIEnv* env, const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
        dynamic_cast<const std::length_error*>(&error) != nullptr) {
        ThrowNewVelomException(env, "OUT OF MEMORY: the call needed more memory than it could have", ZUN_OUT_OF_MEMORY);
        return;
    }
    ThrowNewVelomException(env, error.what(), 0);
}

void RequireMemoryFor(JNIEnv* env, const char* operation, double bytes, const std::string& request) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Without an answer from the system nothing is refused here.
    if (pages <= 0 || pageSize <= 0) return;
    const double memory = static_cast<double>(pages) * static_cast<double>(pageSize);
    if (bytes > memory)
        ThrowVelomExceptionWithText(env, operation, ZUN_OUT_OF_MEMORY,
                                    request + " would need " + WholeNumberText(bytes) + " bytes, more than the " +
                                        WholeNumberText(memory) + " bytes of physical memory");
}

void SetNativePointerField(jfieldID field) { nativePointerField = field; }

jlong GetNativePtr(JNIEnv* env, jobject object) {
    if (nativePointerField == nullptr) throw std::logic_error("Wrapper.staticInitNative has not been called");
    return env->GetLongField(object, nativePointerField);
}

ZUN_network& GetJavaNetwork(JNIEnv* env, jobject network) {
    const jlong address = GetNativePtr(env, network);
    if (address == 0) throw std::invalid_argument("The Network has been closed");
    return *reinterpret_cast<ZUN_network*>(address);
}

ZUN_network& GetNativeNetwork(JNIEnv* env, jobject object) {
    const LocalRef<jclass> type(env, env->GetObjectClass(object));
    const jfieldID field = env->GetFieldID(type.get(), "net", "Lvelom/Network;");
    if (field == nullptr) throw java_exception_pending();
    const LocalRef<jobject> network(env, env->GetObjectField(object, field));
    if (network.get() == nullptr) throw std::invalid_argument("The Network has been closed");
    return GetJavaNetwork(env, network.get());
}

jclass FindJavaClass(JNIEnv* env, const char* name) {
    const jclass type = env->FindClass(name);
    if (type == nullptr) throw java_exception_pending();
    return type;
}

jmethodID FindConstructor(JNIEnv* env, jclass type, const char* signature) {
    const jmethodID constructor = env->GetMethodID(type, "<init>", signature);
    if (constructor == nullptr) throw java_exception_pending();
    return constructor;
}

jobject NewJavaObject(JNIEnv* env, const char* className) {
    const LocalRef<jclass> type(env, FindJavaClass(env, className));
    const jobject made = env->NewObject(type.get(), FindConstructor(env, type.get(), "()V"));
    if (made == nullptr) throw java_exception_pending();
    return made;
}

jobject NewJavaNetwork(JNIEnv* env) { return NewJavaObject(env, "velom/Network"); }

NumericLocaleGuard::NumericLocaleGuard() {
    NumericLocaleUsers& users = LocaleUsers();
    const std::lock_guard<std::mutex> lock(users.mutex);
    if (users.running++ == 0) {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        users.saved = current == nullptr ? std::string() : std::string(current);
    }
    saved_ = users.saved;
    std::setlocale(LC_NUMERIC, "C");
}

NumericLocaleGuard::~NumericLocaleGuard() {
    NumericLocaleUsers& users = LocaleUsers();
    const std::lock_guard<std::mutex> lock(users.mutex);
    if (--users.running == 0 && !saved_.empty()) std::setlocale(LC_NUMERIC, saved_.c_str());
}
