// Strings and arrays between Java and the engine. Engine text is UTF-8; Java
// strings are UTF-16, converted by utfcpp.
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/stringArrays.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Each byte is read as unsigned char because, where char is signed, a byte of 0x80 or above would
// be negative and pass the >= 0x80 test unnoticed.
bool IsAscii(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// JNI string constructors return null only with an exception such as OutOfMemoryError already
// pending; this turns that null into java_exception_pending so the C++ caller stops.
jstring CheckedString(jstring made) {
    if (made == nullptr) throw java_exception_pending();
    return made;
}

// Builds the Java string straight from UTF-16 code units, so no modified UTF-8 is involved.
jstring NewStringFromUtf16(JNIEnv* env, const std::vector<jchar>& units) {
    return CheckedString(env->NewString(units.data(), static_cast<jsize>(units.size())));
}

// The class reference is local and released by LocalRef on return; the new array's elements all
// start as null.
jobjectArray NewStringArray(JNIEnv* env, jsize count) {
    const LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (stringClass.get() == nullptr) throw java_exception_pending();
    const jobjectArray array = env->NewObjectArray(count, stringClass.get(), nullptr);
    if (array == nullptr) throw java_exception_pending();
    return array;
}

// Each element's local reference is dropped right after it is stored, so filling a long array does
// not pile up local references; a null text leaves the element null.
void SetStringElement(JNIEnv* env, jobjectArray array, jsize index, const char* text) {
    const LocalRef<jstring> element(env, NewJavaString(env, text));
    env->SetObjectArrayElement(array, index, element.get());
}

}  // namespace

// Null text gives a null Java string. Non-ASCII text goes through UTF-16 because modified UTF-8
// writes characters above U+FFFF as surrogate pairs, unlike the engine's standard UTF-8; utf8to16
// throws on malformed input.
jstring NewJavaString(JNIEnv* env, const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // Pure ASCII is the same in modified UTF-8: no conversion needed.
    if (IsAscii(text, length)) return CheckedString(env->NewStringUTF(text));
    std::vector<jchar> units;
    // One UTF-16 unit per byte is an upper bound, since every UTF-8 sequence takes at least as
    // many bytes as UTF-16 units.
    units.reserve(length);
    utf8::utf8to16(text, text + length, std::back_inserter(units));
    return NewStringFromUtf16(env, units);
}

// Unlike NewJavaString, malformed bytes do not fail: replace_invalid substitutes utfcpp's
// replacement character U+FFFD, and a null result from either JNI call is returned as is rather
// than thrown.
jstring NewJavaStringLenient(JNIEnv* env, const char* text) {
    if (text == nullptr) return nullptr;
    try {
        const std::size_t length = std::strlen(text);
        if (IsAscii(text, length)) return env->NewStringUTF(text);
        std::string repaired;
        repaired.reserve(length);
        utf8::replace_invalid(text, text + length, std::back_inserter(repaired));
        std::vector<jchar> units;
        units.reserve(repaired.size());
        utf8::utf8to16(repaired.begin(), repaired.end(), std::back_inserter(units));
        return env->NewString(units.data(), static_cast<jsize>(units.size()));
    } catch (const std::exception&) {
        // Only memory exhaustion gets here; an empty message still carries the status.
        return env->ExceptionCheck() ? nullptr : env->NewStringUTF("");
    }
}

namespace {

// A failed lookup or call leaves its exception pending: it is cleared, so that
// the caller's refusal is the exception that reaches Java.
bool Failed(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The text of a Java string of plain ASCII (a class or method name); empty for null.
std::string AsciiText(JNIEnv* env, jstring text) {
    if (text == nullptr) return std::string();
    // For the ASCII class and method names read here, modified UTF-8 is plain ASCII; a failed
    // fetch clears its exception and yields empty, which RunningJavaMethod turns into its neutral
    // name.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        Failed(env);
        return std::string();
    }
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// The result of a no-argument method returning an object; null when it fails.
jobject CallObject(JNIEnv* env, jobject object, const char* method, const char* signature) {
    // The returned local reference belongs to the caller, which wraps it in LocalRef; a missing
    // method's exception is cleared rather than left pending.
    if (object == nullptr) return nullptr;
    const LocalRef<jclass> type(env, env->GetObjectClass(object));
    const jmethodID id = env->GetMethodID(type.get(), method, signature);
    if (id == nullptr) {
        Failed(env);
        return nullptr;
    }
    const jobject result = env->CallObjectMethod(object, id);
    return Failed(env) ? nullptr : result;
}

// "Class.method" of the Java native method running now: the top frame of a
// stack trace taken here, with the package left out; a neutral name when a
// lookup fails (it should not).
std::string RunningJavaMethod(JNIEnv* env) {
    const std::string unknown = "a native method";
    const LocalRef<jclass> throwable(env, env->FindClass("java/lang/Throwable"));
    const jmethodID constructor =
        throwable.get() == nullptr ? nullptr : env->GetMethodID(throwable.get(), "<init>", "()V");
    // Failed covers both the FindClass and the GetMethodID lookup, clearing whichever exception
    // either left.
    if (Failed(env) || constructor == nullptr) return unknown;
    const LocalRef<jobject> trace(env, env->NewObject(throwable.get(), constructor));
    if (Failed(env)) return unknown;
    const jobject stack = CallObject(env, trace.get(), "getStackTrace", "()[Ljava/lang/StackTraceElement;");
    const LocalRef<jobjectArray> frames(env, static_cast<jobjectArray>(stack));
    if (frames.get() == nullptr || env->GetArrayLength(frames.get()) == 0) return unknown;
    const LocalRef<jobject> top(env, env->GetObjectArrayElement(frames.get(), 0));
    if (Failed(env)) return unknown;
    const LocalRef<jstring> className(
        env, static_cast<jstring>(CallObject(env, top.get(), "getClassName", "()Ljava/lang/String;")));
    const LocalRef<jstring> methodName(
        env, static_cast<jstring>(CallObject(env, top.get(), "getMethodName", "()Ljava/lang/String;")));
    std::string shortClass = AsciiText(env, className.get());
    // The package is cut at the last dot: "velom.learning.DataSet" becomes "DataSet", and with
    // method "addIntVariable" the result reads "DataSet.addIntVariable". With no dot, find_last_of
    // gives npos, npos + 1 wraps to 0, and nothing is erased.
    shortClass.erase(0, shortClass.find_last_of('.') + 1);
    const std::string method = AsciiText(env, methodName.get());
    return shortClass.empty() || method.empty() ? unknown : shortClass + "." + method;
}

}  // namespace

namespace {

bool HoldsNul(const jchar* chars, jsize length) {
    return std::find(chars, chars + length, jchar{0}) != chars + length;
}

// Engine texts end at their first NUL, so such a text would reach the engine
// cut short and name or store something else: it is refused before any
// engine object is touched.
[[noreturn]] void ThrowNulRefusal(JNIEnv* env) {
    // The message names the running Java method because the refusal itself does not say which
    // string argument held the NUL.
    throw std::invalid_argument("A string argument of " + RunningJavaMethod(env) +
                                " holds the character U+0000, which no native text can hold");
}

}  // namespace

JavaStringToUtf8::JavaStringToUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) throw std::invalid_argument("Unexpected null Java string.");
    const jsize length = env->GetStringLength(text);
    // One byte per UTF-16 unit plus the terminator; non-ASCII characters take more bytes, and the
    // vector grows past this as needed.
    bytes_.reserve(static_cast<std::size_t>(length) + 1);
    bool holdsNul = false;
    {
        const jchar* chars = env->GetStringChars(text, nullptr);
        if (chars == nullptr) throw java_exception_pending();
        // Released on every way out, the failing conversion included.
        struct Release {
            JNIEnv* env;
            jstring text;
            const jchar* chars;
            ~Release() { env->ReleaseStringChars(text, chars); }
        } release{env, text, chars};
        // The NUL check runs on the UTF-16 units before conversion, so nothing is written to
        // bytes_ for such a string.
        holdsNul = HoldsNul(chars, length);
        // utf16to8 throws on an unpaired surrogate; the Release destructor still hands the
        // characters back to the JVM.
        if (!holdsNul) utf8::utf16to8(chars, chars + length, std::back_inserter(bytes_));
    }
    // Raised after the block has closed, so the characters are already released when
    // RunningJavaMethod makes its own JNI calls.
    if (holdsNul) ThrowNulRefusal(env);
    // The terminator makes the buffer usable as a C string; only accepted strings reach this line.
    bytes_.push_back('\0');
}

// Unlike the converter, null is accepted here and only the NUL rule is checked; no UTF-8 is
// produced.
void RefuseNulInJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) return;
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (chars == nullptr) throw java_exception_pending();
    const bool holdsNul = HoldsNul(chars, length);
    // The release comes before the refusal, and HoldsNul cannot throw, so the characters are
    // always handed back.
    env->ReleaseStringChars(text, chars);
    if (holdsNul) ThrowNulRefusal(env);
}

jintArray ToJavaIntArray(JNIEnv* env, const ZUN_intArray& values) {
    const jsize count = values.GetSize();
    const jintArray result = env->NewIntArray(count);
    if (result == nullptr) throw java_exception_pending();
    // The Java array receives a copy of count ints; the engine array keeps its own storage.
    env->SetIntArrayRegion(result, 0, count, values.Items());
    return result;
}

jdoubleArray ToJavaDoubleArray(JNIEnv* env, const double* values, jsize count) {
    const jdoubleArray result = env->NewDoubleArray(count);
    if (result == nullptr) throw java_exception_pending();
    env->SetDoubleArrayRegion(result, 0, count, values);
    return result;
}

jdoubleArray ToJavaDoubleArray(JNIEnv* env, const ZUN_doubleArray& values) {
    return ToJavaDoubleArray(env, values.Items(), values.GetSize());
}

jobjectArray ToJavaStringArray(JNIEnv* env, const ZUN_stringArray& texts) {
    const jsize count = texts.GetSize();
    const jobjectArray result = NewStringArray(env, count);
    // A null text from GetString leaves that element null in the Java array.
    for (jsize i = 0; i < count; ++i) SetStringElement(env, result, i, texts.GetString(i));
    return result;
}

jobjectArray ToJavaStringArray(JNIEnv* env, const std::vector<std::string>& texts) {
    const jsize count = static_cast<jsize>(texts.size());
    const jobjectArray result = NewStringArray(env, count);
    for (jsize i = 0; i < count; ++i) SetStringElement(env, result, i, texts[static_cast<std::size_t>(i)].c_str());
    return result;
}

// Each handle is passed to GetNode and dereferenced without a check, so every handle in the array
// must name a node of this network.
jobjectArray NodeHandlesToJavaIds(JNIEnv* env, const ZUN_network& network, const ZUN_intArray& handles) {
    const jsize count = handles.GetSize();
    const jobjectArray result = NewStringArray(env, count);
    for (jsize i = 0; i < count; ++i) SetStringElement(env, result, i, network.GetNode(handles[i])->GetId());
    return result;
}

namespace {

// what names the array in the message: "Weight" gives "Weight array cannot be null".
void RequireArray(jarray array, const char* what) {
    if (array == nullptr) throw std::invalid_argument(std::string(what) + " array cannot be null");
}

}  // namespace

std::vector<double> FromJavaDoubleArray(JNIEnv* env, jdoubleArray values, const char* what) {
    RequireArray(values, what);
    // The vector is sized from the Java length, so an empty Java array yields an empty vector.
    std::vector<double> result(static_cast<std::size_t>(env->GetArrayLength(values)));
    env->GetDoubleArrayRegion(values, 0, static_cast<jsize>(result.size()), result.data());
    return result;
}

ZUN_intArray FromJavaIntArray(JNIEnv* env, jintArray values, const char* what) {
    RequireArray(values, what);
    ZUN_intArray result(env->GetArrayLength(values));
    env->GetIntArrayRegion(values, 0, result.GetSize(), result.Items());
    return result;
}

// Elements are converted in order into a result already resized to the array length; a null or
// NUL-holding element throws after the earlier slots are filled, and the later slots keep what
// resize left there.
void FromJavaStringArray(JNIEnv* env, jobjectArray texts, std::vector<std::string>& result) {
    RequireArray(texts, "String");
    const jsize count = env->GetArrayLength(texts);
    result.resize(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jstring> text(env, static_cast<jstring>(env->GetObjectArrayElement(texts, i)));
        result[static_cast<std::size_t>(i)] = JavaStringToUtf8(env, text.get()).str();
    }
}

// Each id goes through NodeIdToHandle, so a null element or an unknown id stops the whole
// conversion with that refusal.
std::vector<int> NodeIdsToHandles(JNIEnv* env, ZUN_network& network, jobjectArray ids, const char* what) {
    RequireArray(ids, what);
    const jsize count = env->GetArrayLength(ids);
    std::vector<int> handles(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jstring> id(env, static_cast<jstring>(env->GetObjectArrayElement(ids, i)));
        handles[static_cast<std::size_t>(i)] = NodeIdToHandle(env, network, id.get());
    }
    return handles;
}
