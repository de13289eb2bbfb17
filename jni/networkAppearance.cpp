// velom.Network: how a node is drawn: its rectangle, its bar chart, its
// background, text and border colours and its border width. These methods
// work on the node's screen attributes alone: they call no engine operation,
// leave the error log and the beliefs as they are, and fail only for a bad
// node or a null argument. The String form of a method maps the id to the
// handle and calls the int form.
#include "jni/glue.h"
#include "jni/screenGeometry.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_Network.h"

namespace {

using ColorField = int ZUN_visualAttributes::*;

// Every entry point in this file reaches a node through this helper. The handle is validated
// against the network of the Java object first, so a bad handle throws before any attribute is
// read or written. It then returns a reference to the attributes kept in the node's header, so
// writes through it change the node in place.
ZUN_visualAttributes& ScreenOf(JNIEnv* env, jobject self, jint node) {
    return ValidateNodeHandle(GetJavaNetwork(env, self), node).Header().ScreenAttributes();
}

// The node is checked before the colour is looked at.
void SetColor(JNIEnv* env, jobject self, jint node, jobject color, ColorField field) {
    // The whole body runs inside one void entry point, so a failure in either the node check or
    // the colour conversion ends the call with nothing stored.
    RunVoidEntryPoint(env, [&] {
        ZUN_visualAttributes& screen = ScreenOf(env, self, node);
        // The member pointer picks which int colour field is written, so one helper serves the
        // background, text and border colours; the field keeps whatever int ReadJavaColor
        // produced.
        screen.*field = ReadJavaColor(env, color);
    });
}

// This reads the same field that SetColor writes for a given member pointer, so a colour set and
// then read with the same pointer passes through ReadJavaColor and then NewJavaColor. The null
// object is the value handed to RunEntryPoint for this entry point.
jobject GetColor(JNIEnv* env, jobject self, jint node, ColorField field) {
    return RunEntryPoint(env, jobject{nullptr}, [&] { return NewJavaColor(env, ScreenOf(env, self, node).*field); });
}

}  // namespace

// The four ints are read as a corner plus a width and height through ScreenRectangle::FromCorner,
// and StoreRectangle writes the result into the node's screen attributes. No range check on the
// width or height is made here.
JNIEXPORT void JNICALL Java_velom_Network_setNodePosition__IIIII(JNIEnv* env, jobject self, jint node, jint x, jint y,
                                                                 jint width, jint height) {
    RunVoidEntryPoint(env, [&] {
        StoreRectangle(ScreenRectangle::FromCorner(x, y, width, height), ScreenOf(env, self, node));
    });
}

// CallWithNodeHandle passes x, y, width and height on unchanged after the id has been mapped to a
// handle.
JNIEXPORT void JNICALL Java_velom_Network_setNodePosition__Ljava_lang_String_2IIII(JNIEnv* env, jobject self,
                                                                                   jstring node, jint x, jint y,
                                                                                   jint width, jint height) {
    CallWithNodeHandle(Java_velom_Network_setNodePosition__IIIII, env, self, node, x, y, width, height);
}

// The rectangle is rebuilt from the stored attributes by RectangleOf, the reading counterpart of
// StoreRectangle used by the setter.
JNIEXPORT jobject JNICALL Java_velom_Network_getNodePosition__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobject{nullptr},
                         [&] { return NewJavaRectangle(env, RectangleOf(ScreenOf(env, self, node))); });
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodePosition__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodePosition__I, env, self, node);
}

// Any non-zero stored flag reads as true, not just 1.
JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeChartEnabled__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE},
                         [&] { return ToJavaBoolean(ScreenOf(env, self, node).barChartShown != 0); });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_isNodeChartEnabled__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring node) {
    return CallWithNodeHandle(Java_velom_Network_isNodeChartEnabled__I, env, self, node);
}

// The stored flag is always 0 or 1: any jboolean other than JNI_FALSE, for example 2, is stored as
// 1.
JNIEXPORT void JNICALL Java_velom_Network_setNodeChartEnabled__IZ(JNIEnv* env, jobject self, jint node,
                                                                  jboolean enabled) {
    RunVoidEntryPoint(env, [&] { ScreenOf(env, self, node).barChartShown = enabled == JNI_FALSE ? 0 : 1; });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeChartEnabled__Ljava_lang_String_2Z(JNIEnv* env, jobject self,
                                                                                    jstring node, jboolean enabled) {
    CallWithNodeHandle(Java_velom_Network_setNodeChartEnabled__IZ, env, self, node, enabled);
}

// Width and height are stored as given, with no range check here. Both are written inside one
// entry point after the node check, so a bad node leaves both unchanged.
JNIEXPORT void JNICALL Java_velom_Network_setNodeChartSize__III(JNIEnv* env, jobject self, jint node, jint width,
                                                                jint height) {
    RunVoidEntryPoint(env, [&] {
        ZUN_visualAttributes& screen = ScreenOf(env, self, node);
        screen.barChartWidth = width;
        screen.barChartHeight = height;
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeChartSize__Ljava_lang_String_2II(JNIEnv* env, jobject self,
                                                                                  jstring node, jint width,
                                                                                  jint height) {
    CallWithNodeHandle(Java_velom_Network_setNodeChartSize__III, env, self, node, width, height);
}

// The bar chart's width and height come back as one dimension object, read from the two fields the
// size setter writes.
JNIEXPORT jobject JNICALL Java_velom_Network_getNodeChartSize__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const ZUN_visualAttributes& screen = ScreenOf(env, self, node);
        return NewJavaDimension(env, screen.barChartWidth, screen.barChartHeight);
    });
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeChartSize__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeChartSize__I, env, self, node);
}

// The background colour lives in the field named color.
JNIEXPORT void JNICALL Java_velom_Network_setNodeBgColor__ILjava_awt_Color_2(JNIEnv* env, jobject self, jint node,
                                                                             jobject color) {
    SetColor(env, self, node, color, &ZUN_visualAttributes::color);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeBgColor__Ljava_lang_String_2Ljava_awt_Color_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring node,
                                                                                               jobject color) {
    CallWithNodeHandle(Java_velom_Network_setNodeBgColor__ILjava_awt_Color_2, env, self, node, color);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeBgColor__I(JNIEnv* env, jobject self, jint node) {
    return GetColor(env, self, node, &ZUN_visualAttributes::color);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeBgColor__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeBgColor__I, env, self, node);
}

// The text colour lives in the fontColor field.
JNIEXPORT void JNICALL Java_velom_Network_setNodeTextColor__ILjava_awt_Color_2(JNIEnv* env, jobject self, jint node,
                                                                               jobject color) {
    SetColor(env, self, node, color, &ZUN_visualAttributes::fontColor);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTextColor__Ljava_lang_String_2Ljava_awt_Color_2(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jstring node,
                                                                                                 jobject color) {
    CallWithNodeHandle(Java_velom_Network_setNodeTextColor__ILjava_awt_Color_2, env, self, node, color);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeTextColor__I(JNIEnv* env, jobject self, jint node) {
    return GetColor(env, self, node, &ZUN_visualAttributes::fontColor);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeTextColor__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeTextColor__I, env, self, node);
}

// The border colour lives in the borderColor field.
JNIEXPORT void JNICALL Java_velom_Network_setNodeBorderColor__ILjava_awt_Color_2(JNIEnv* env, jobject self,
                                                                                 jint node, jobject color) {
    SetColor(env, self, node, color, &ZUN_visualAttributes::borderColor);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeBorderColor__Ljava_lang_String_2Ljava_awt_Color_2(JNIEnv* env,
                                                                                                   jobject self,
                                                                                                   jstring node,
                                                                                                   jobject color) {
    CallWithNodeHandle(Java_velom_Network_setNodeBorderColor__ILjava_awt_Color_2, env, self, node, color);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeBorderColor__I(JNIEnv* env, jobject self, jint node) {
    return GetColor(env, self, node, &ZUN_visualAttributes::borderColor);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getNodeBorderColor__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeBorderColor__I, env, self, node);
}

// The width is stored in borderThickness as given; no range check is made here.
JNIEXPORT void JNICALL Java_velom_Network_setNodeBorderWidth__II(JNIEnv* env, jobject self, jint node, jint width) {
    RunVoidEntryPoint(env, [&] { ScreenOf(env, self, node).borderThickness = width; });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeBorderWidth__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                   jstring node, jint width) {
    CallWithNodeHandle(Java_velom_Network_setNodeBorderWidth__II, env, self, node, width);
}

// The 0 given to RunEntryPoint is returned when the call fails. Since a stored width of 0 is also
// possible, a 0 result alone does not show a failure.
JNIEXPORT jint JNICALL Java_velom_Network_getNodeBorderWidth__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] { return ScreenOf(env, self, node).borderThickness; });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeBorderWidth__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeBorderWidth__I, env, self, node);
}
