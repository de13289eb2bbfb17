/*
 * Builds and reads java.awt Rectangle, Dimension and Color values through JNI. Each function first
 * finds the class; ReadJavaColor uses the object's own class. It then finds the constructor, field
 * or method. A null JNI result becomes a thrown java_exception_pending, which leaves the Java
 * exception to the caller. Colours pass through SwapRedAndBlue in both directions, and rectangles
 * pass through ScreenRectangle, which turns the corner into a centre and back.
 */
#include "jni/screenGeometry.h"

#include <stdexcept>
#include <string>

#include "jni/glue.h"

namespace {

constexpr unsigned kByte = 0xff;
constexpr unsigned kGreen = 0xff00;

// Red and blue change places, green stays, bits 24-31 are dropped: the same
// swap turns a Java RGB value into an engine colour and back.
int SwapRedAndBlue(int value) {
    // Working on unsigned bits keeps the shifts defined for negative values. Example: 0xFF112233
    // (red 0x11, blue 0x33) gives 0x00332211.
    const auto bits = static_cast<unsigned>(value);
    return static_cast<int>(((bits >> 16) & kByte) | ((bits & kByte) << 16) | (bits & kGreen));
}

// NewObject returns null when construction fails, with a Java exception pending; throwing keeps
// that null from reaching Java as a result.
jobject Checked(jobject made) {
    if (made == nullptr) throw java_exception_pending();
    return made;
}

jfieldID IntField(JNIEnv* env, jclass type, const char* name) {
    const jfieldID field = env->GetFieldID(type, name, "I");
    if (field == nullptr) throw java_exception_pending();
    return field;
}

}  // namespace

jobject NewJavaRectangle(JNIEnv* env, const ScreenRectangle& rectangle) {
    const LocalRef<jclass> type(env, FindJavaClass(env, "java/awt/Rectangle"));
    const jmethodID constructor = FindConstructor(env, type.get(), "(IIII)V");
    return Checked(env->NewObject(type.get(), constructor, jint{rectangle.Left()}, jint{rectangle.Top()},
                                  jint{rectangle.width}, jint{rectangle.height}));
}

ScreenRectangle ReadJavaRectangle(JNIEnv* env, jobject rectangle, const char* what) {
    // The null check comes first because the field reads below need a non-null object.
    if (rectangle == nullptr) throw std::invalid_argument(std::string(what) + " cannot be null");
    const LocalRef<jclass> type(env, FindJavaClass(env, "java/awt/Rectangle"));
    const jint width = env->GetIntField(rectangle, IntField(env, type.get(), "width"));
    const jint height = env->GetIntField(rectangle, IntField(env, type.get(), "height"));
    const jint x = env->GetIntField(rectangle, IntField(env, type.get(), "x"));
    const jint y = env->GetIntField(rectangle, IntField(env, type.get(), "y"));
    return ScreenRectangle::FromCorner(x, y, width, height);
}

jobject NewJavaDimension(JNIEnv* env, int width, int height) {
    const LocalRef<jclass> type(env, FindJavaClass(env, "java/awt/Dimension"));
    const jmethodID constructor = FindConstructor(env, type.get(), "(II)V");
    return Checked(env->NewObject(type.get(), constructor, jint{width}, jint{height}));
}

int ReadJavaColor(JNIEnv* env, jobject color) {
    if (color == nullptr) throw std::invalid_argument("Color cannot be null");
    const LocalRef<jclass> type(env, env->GetObjectClass(color));
    const jmethodID getRgb = env->GetMethodID(type.get(), "getRGB", "()I");
    if (getRgb == nullptr) throw java_exception_pending();
    const jint rgb = env->CallIntMethod(color, getRgb);
    // A getRGB that throws leaves its exception pending; this check keeps the meaningless result
    // from being swapped and returned.
    if (env->ExceptionCheck()) throw java_exception_pending();
    return SwapRedAndBlue(rgb);
}

jobject NewJavaColor(JNIEnv* env, int color) {
    const LocalRef<jclass> type(env, FindJavaClass(env, "java/awt/Color"));
    const jmethodID constructor = FindConstructor(env, type.get(), "(I)V");
    return Checked(env->NewObject(type.get(), constructor, jint{SwapRedAndBlue(color)}));
}
